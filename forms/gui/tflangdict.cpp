/*
 * Keeps the dictionary of form texts: collects texts it lacks, fills in translations and exchanges
 * rows with a server and with XML files. The list's dataset tDBG works on the module's set-up
 * database, tServer on its central one. The constructor builds the menu and routes each command
 * through runAction to its handler. Handlers for selected rows go through forSelectedRows, which
 * makes a row current in tDBG before the step works on it. Collecting, importing and repairing
 * write past the open list, so they end by reopening tDBG.
 */
#include "forms/gui/tflangdict.h"

#include "core/gui/filedialogs.h"
#include "core/loadingstate.h"
#include "core/tfsdm.h"
#include "forms/gui/formopener.h"
#include "forms/gui/formtranslator.h"
#include "forms/gui/listgrid.h"
#include "forms/langdictionary.h"
#include "forms/onlinetranslation.h"
#include "forms/translationengine.h"
#include "reports/textreport.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both texts are UTF-16 literals; the constructor turns them into QString when it labels the list.
struct Label
{
    const char16_t *field;
    const char16_t *label;
};

// A field without an entry here, such as ID, gets no caption from this table.
const Label Labels[] = { { u"APPNAME", u"App" }, { u"TYPE", u"Type" }, { u"TR", u"Turkish" },
    { u"EN", u"English" }, { u"NOTE", u"Notes" }, { u"DE", u"German" }, { u"NL", u"Dutch" },
    { u"FR", u"French" }, { u"RU", u"Russian" }, { u"IT", u"Italian" }, { u"AR", u"Arabic" },
    { u"FA", u"Persian" } };

// Caption and pattern are parted by a bar, a form Qt's dialogs do not read, so programFileDialog
// converts it with vp::qtFileFilter.
const QString XmlFilter = u"XML Data (*.xml)|*.xml"_s;

// Makes a disabled placeholder for a command; the vpSeam property tells it apart from an action
// disabled for another reason. The caller still has to put it into a menu, since the owner is just
// its parent.
QAction *seam(QObject *owner, const QString &caption)
{
    // This command comes with the park data module; its place is kept.
    auto *a = new QAction(caption, owner);
    a->setEnabled(false);
    a->setProperty("vpSeam", true);
    return a;
}

// The names form the outer loop, so an open FMain wins over an FMainS wherever the two stand in
// Qt's window list. Failing these names, the form opener's main window is taken, then the active
// window. That one may be null, so the caller has to test the result.
QWidget *mainWindow()
{
    const auto windows = QApplication::topLevelWidgets();
    for (const QString &name : { u"FMain"_s, u"FMainS"_s, u"FOWKMain"_s })
        for (QWidget *w : windows)
            if (w->objectName() == name)
                return w;
    if (vp::gui::FormOpener *opener = vp::gui::FormOpener::current();
        opener && opener->mainWindow())
        return opener->mainWindow();
    return qobject_cast<QWidget *>(QApplication::activeWindow());
}

// Asks for one file and returns its path, or an empty string on cancel, which the export and the
// import take as the sign to stop.
QString programFileDialog(QWidget *parent, bool save, const QString &filter, const QString &title)
{
    QFileDialog dialog(parent, title, QString(), vp::qtFileFilter(filter));
    dialog.setObjectName(save ? u"SD"_s : u"OD"_s);
    // The program's own dialog: the same on every desktop, and one that tests can answer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet, while opening insists on a file that
    // does.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an ending gets one: words becomes words.xml.
    if (save)
        dialog.setDefaultSuffix(u"xml"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

// Both datasets get the same dictionary set-up, each on its own connection. The base constructor
// must have set a layout, because layout() is used below without a test.
TFLangDict::TFLangDict(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
    , tServer(this, &module)
{
    setObjectName(u"FLangDict"_s);
    setWindowTitle(u"Langauge Dictionary"_s);
    resize(896, 482);
    vp::setUpDictionaryDataSet(tDBG, &module.DBSetup);
    for (const Label &l : Labels)
        setFieldLabel(QString::fromUtf16(l.field), QString::fromUtf16(l.label));
    tServer.setObjectName(u"tServer"_s);
    vp::setUpDictionaryDataSet(tServer, &module.centralDb, false);

    StdMenu = new QMenuBar(this);
    StdMenu->setObjectName(u"StdMenu"_s);
    FormdakiKelimeleriEkle = StdMenu->addAction(u"Formdaki Kelimeleri Ekle"_s);
    FormdakiKelimeleriEkle->setObjectName(u"FormdakiKelimeleriEkle"_s);
    SunucudanCevir = StdMenu->addAction(u"Sunucudan Çevir"_s);
    SunucudanCevir->setObjectName(u"SunucudanCevir"_s);
    Diger = StdMenu->addMenu(u"Diğer"_s);
    Diger->setObjectName(u"Diger"_s);
    Diger->menuAction()->setObjectName(u"Diger"_s);
    AnaFormdakiKelimeleriEkle = Diger->addAction(u"Ana Formdaki Kelimeleri Ekle"_s);
    AnaFormdakiKelimeleriEkle->setObjectName(u"AnaFormdakiKelimeleriEkle"_s);
    // Looked at once, while the window is built: a provider set later does not enable the command
    // in a window that already exists.
    DataModuldekiKelimeleriEkle = vp::gui::dataModuleDataSets()
        ? new QAction(u"Data Modüldeki Kelimeleri Ekle"_s, Diger)
        : seam(Diger, u"Data Modüldeki Kelimeleri Ekle"_s);
    DataModuldekiKelimeleriEkle->setObjectName(u"DataModuldekiKelimeleriEkle"_s);
    // Having the menu as parent does not put an action into it, so this line adds whichever of the
    // two was made above.
    Diger->addAction(DataModuldekiKelimeleriEkle);
    Diger->addSeparator();
    XMLOlarakSakla = Diger->addAction(u"XML Olarak Sakla"_s);
    XMLOlarakSakla->setObjectName(u"XMLOlarakSakla"_s);
    XMLdenGuncelle = Diger->addAction(u"XML den Güncelle"_s);
    XMLdenGuncelle->setObjectName(u"XMLdenGuncelle"_s);
    FixDictonary = Diger->addAction(u"Fix Dictonary "_s);
    FixDictonary->setObjectName(u"FixDictonary"_s);
    GoogledanCevir = Diger->addAction(u"Seçili Olanları Google'dan Çevir"_s);
    GoogledanCevir->setObjectName(u"GoogledanCevir"_s);
    SunucudaGuncelle = Diger->addAction(u"Seçilli kelimeleri sunucuda güncelle"_s);
    SunucudaGuncelle->setObjectName(u"SunucudaGuncelle"_s);
    layout()->setMenuBar(StdMenu);

    // The default chooser; the member is public and can be replaced, and fileName then calls the
    // replacement.
    chooseFile = [this](bool save, const QString &filter, const QString &title) {
        return programFileDialog(this, save, filter, title);
    };

    // Wraps a handler so that a menu click runs it inside runAction; a direct call of the handler
    // goes without that.
    auto bind = [this](QAction *action, void (TFLangDict::*handler)()) {
        connect(action, &QAction::triggered, this,
            [this, handler] { runAction([this, handler] { (this->*handler)(); }); });
    };
    bind(FormdakiKelimeleriEkle, &TFLangDict::FormdakiKelimeleriEkleClick);
    bind(SunucudanCevir, &TFLangDict::SunucudanCevirClick);
    bind(AnaFormdakiKelimeleriEkle, &TFLangDict::AnaFormdakiKelimeleriEkleClick);
    bind(DataModuldekiKelimeleriEkle, &TFLangDict::DataModuldekiKelimeleriEkleClick);
    bind(XMLOlarakSakla, &TFLangDict::XMLOlarakSaklaClick);
    bind(XMLdenGuncelle, &TFLangDict::XMLdenGuncelleClick);
    bind(FixDictonary, &TFLangDict::FixDictonaryClick);
    bind(SunucudaGuncelle, &TFLangDict::SunucudaGuncelleClick);
    bind(GoogledanCevir, &TFLangDict::GoogledanCevirClick);
}

// Picks the visible columns by name at each opening, so the order of the fields does not matter.
// The others are hidden but stay in the dataset. Names are put in capitals first, because the list
// below is written that way.
void TFLangDict::tDBGAfterOpen(TDDSet &set)
{
    TFStdDev::tDBGAfterOpen(set);
    QTableView *view = DBG->view();
    static const QStringList shown { u"ID"_s, u"APPNAME"_s, u"TR"_s, u"EN"_s, u"FR"_s };
    for (int i = 0; i < set.fieldCount(); ++i) {
        const QString name = set.field(i).FieldName.toUpper();
        view->setColumnHidden(i, !shown.contains(name));
        if (name == u"TR"_s)
            view->setColumnWidth(i, 326);
        else if (name == u"EN"_s)
            view->setColumnWidth(i, 318);
        else if (name == u"FR"_s)
            view->setColumnWidth(i, 314);
    }
}

// With no chooser set the answer is the empty path, the same as after a cancelled dialog.
QString TFLangDict::fileName(bool save, const QString &filter, const QString &title)
{
    return chooseFile ? chooseFile(save, filter, title) : QString();
}

// Goes through a copy of the selected row numbers and tests each against the record count anew,
// since a step may change the list. With rows 2 and 5 selected and five records left, row 5 is
// skipped, as the valid numbers run from 0 to 4. An exception from a step ends the loop and leaves
// the later rows untouched.
void TFLangDict::forSelectedRows(const std::function<void()> &step)
{
    if (!tDBG.isActive())
        return;
    const QList<int> rows = DBG->selectedRows();
    for (const int row : rows) {
        if (row < 0 || row >= tDBG.recordCount())
            continue;
        tDBG.setCurrentRow(row);
        step();
    }
}

// Shared ending of the collecting commands: the window comes back to the front, and the list is
// read again because the new rows were recorded through the engine, not through tDBG.
void TFLangDict::afterCollecting()
{
    activateWindow();
    setFocus();
    TDDSet::ReopenDataSet(tDBG);
    sdm().HideWaitForm();
}

void TFLangDict::FormdakiKelimeleriEkleClick()
{
    vp::requireForeignLanguage(sdm());
    QWidget *source = vp::gui::langDictSourceForm();
    vp::TranslationEngine *engine = dictionary();
    if (!source || !engine)
        return;
    // The design texts come from a fresh form of the source's class: the source itself already
    // shows its translations and what its work put on it.
    const QString className = QString::fromLatin1(source->metaObject()->className());
    TFSDM *module = &sdm();
    // The class name includes its namespace, as in vp::gui::TFLCSecim next to plain TFLog, and the
    // registry must know the form by exactly that name. The factory refers to locals of this
    // method, so it must not be called after the method has returned.
    vp::CollectFormTexts(*engine,
        [&]() -> QWidget * { return vp::gui::formRegistry().create(className, module, engine); });
    afterCollecting();
}

// Works on the live main window, not on a fresh form as the source form's command does. With no
// main window found nothing is looked up, but the list is still reloaded.
void TFLangDict::AnaFormdakiKelimeleriEkleClick()
{
    vp::requireForeignLanguage(sdm());
    vp::TranslationEngine *engine = dictionary();
    if (!engine)
        return;
    // Each text of the main window that the dictionary lacks is recorded by its lookup. The
    // language menu's own form comes with the language tools.
    if (QWidget *main = mainWindow())
        vp::TranslateForm(*engine, main);
    afterCollecting();
}

// The lookup is made for its side effect of recording a missing text; the translation it fills in
// is dropped.
void TFLangDict::DataModuldekiKelimeleriEkleClick()
{
    vp::requireForeignLanguage(sdm());
    vp::TranslationEngine *engine = dictionary();
    if (!engine || !vp::gui::dataModuleDataSets())
        return;
    // A field's words are its caption: the display label, or the field's name without one.
    for (TDDSet *set : vp::gui::dataModuleDataSets()()) {
        // The loop condition passes over a null dataset, and a caption of blanks is empty after
        // trimming and is left out.
        for (int c = 0; set && c < set->fieldCount(); ++c) {
            const QString text = set->displayLabel(set->field(c).FieldName).trimmed();
            QString translation;
            if (!text.isEmpty())
                engine->LookupTranslation(text, false, translation);
        }
    }
    afterCollecting();
}

void TFLangDict::SunucudanCevirClick()
{
    forSelectedRows([this] { vp::takeServerTranslations(sdm(), tDBG, tServer); });
}

// The language is checked once before the loop, not again for each row.
void TFLangDict::GoogledanCevirClick()
{
    vp::requireTranslationLanguage(sdm());
    forSelectedRows([this] { vp::translateDictionaryRow(sdm(), tDBG); });
}

// The code is asked once for the whole selection; without it no row is sent.
void TFLangDict::SunucudaGuncelleClick()
{
    if (!sdm().AskServiceCode())
        return;
    forSelectedRows([this] { vp::sendTranslationsToServer(sdm(), tDBG, tServer); });
}

void TFLangDict::XMLOlarakSaklaClick()
{
    const QString path = fileName(true, XmlFilter, u"XML Dosyası Oluştur"_s);
    if (path.isEmpty())
        return;
    if (!tDBG.isActive())
        tDBG.open();
    // Saving may move the current row, so its place is noted first and taken up again if it is
    // still valid.
    const QByteArray at = tDBG.bookmark();
    vp::SaveDataSetAsXml(tDBG, path);
    if (tDBG.bookmarkValid(at))
        tDBG.gotoBookmark(at);
}

void TFLangDict::XMLdenGuncelleClick()
{
    const QString path = fileName(false, XmlFilter, u"XML Dosyası Aç"_s);
    if (path.isEmpty())
        return;
    // A file that cannot be read stops here, before anything changes.
    const vp::RowsetFile file = vp::readRowsetXml(path);
    TFSDM &m = sdm();
    m.BeginWaitCursor();
    m.ShowLoadingForm(u"Dil dosyası aktarımı başlıyor"_s, true);
    DBG->setEnabled(false);
    // Runs on success and on failure alike, and is set up after the cursor and the grid were
    // switched, so that it has something to undo. An exception must not leave it: the guard's
    // destructor is noexcept, and the program would end. Hence the catch around the reopening.
    const auto end = qScopeGuard([this] {
        try {
            TDDSet::ReopenDataSet(tDBG);
        } catch (...) {
            // The list shows what it can; the import's own error is the one reported.
        }
        DBG->setEnabled(true);
        sdm().EndWaitCursor();
    });
    vp::importDictionaryRows(m, m.DBSetup, file, [&m](int total, int current) {
        // The filled text is shown as it is: only its format is a dictionary text.
        vp::loadingController().show(
            m.TranslateFormat(u"Dil dosyası aktarılıyor...(%d / %d)"_s, { total, current }), false);
    });
}

// The message comes last, so a failure while repairing or reopening does not announce a success.
void TFLangDict::FixDictonaryClick()
{
    vp::fixDictionary(sdm());
    TDDSet::ReopenDataSet(tDBG);
    sdm().ShowMessageForm(u"Dictonary is fixed !"_s);
}

// The holder is created on the first call and returned by reference, so the program installs its
// provider by assigning to the result of this call.
std::function<QList<TDDSet *>()> &vp::gui::dataModuleDataSets()
{
    static std::function<QList<TDDSet *>()> sets;
    return sets;
}
