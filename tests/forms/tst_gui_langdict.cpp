// The dictionary editor on the screen: Ctrl+Alt+L on a form opens it and its command records the
// form's design texts; rows are exchanged with the central server without overwriting filled
// translations; the dictionary goes to an XML file and comes back from one; duplicate keys are
// merged with every language kept.
#include "core/formrights.h"
#include "forms/gui/languagescreens.h"
#include "forms/gui/listgrid.h"
#include "forms/langdictionary.h"
#include "forms/translationengine.h"
#include "tests/forms/translationsupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using vp::gui::TFormML;

namespace {

/// A form whose design texts are its label and its button.
class TFKaynakForm : public TFormML
{
    Q_OBJECT
public:
    TFKaynakForm(TFSDM *module, vp::TranslationEngine *dictionary)
        : TFormML(module, dictionary)
    {
        setWindowTitle(u"Kaynak Form"_s);
        auto *layout = new QVBoxLayout(this);
        // Dictionary keys are upper case with Turkish letters folded to ASCII, so this text is
        // looked up as TASARIM METNI and the button's as KASAYI KAPAT.
        label = new QLabel(u"Tasarım Metni"_s, this);
        layout->addWidget(label);
        layout->addWidget(new QPushButton(u"Kasayı Kapat"_s, this));
    }
    // Public so that a test can change the text after the form is built and check that the design
    // text is the one recorded.
    QLabel *label = nullptr;
};

// Sets the process-wide state the screens work with (login, rights cache, form registry) and
// cleans up after them. Declare it after the fixture and the translation engine: locals are
// destroyed in reverse order, so forms still open are deleted here while the module and the engine
// they use exist.
struct ScreenScope
{
    explicit ScreenScope(TFSDM &sdm)
    {
        // These tables go into sdm.DB, whereas the dictionary rows of the tests live in
        // sdm.DBSetup.
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
            vp::ensureTable(sdm.DB, t);
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        // Cleared after the login is set, so that rights remembered from an earlier user or test
        // do not apply to this one.
        ClearRightsCache();
        // Windowed forms are top-level widgets, which is how the destructor and the shortcut test
        // find them.
        sdm.startup.windowedForms = true;
        vp::gui::registerLanguageScreens(vp::gui::formRegistry());
        // OpenForm is given a class name only, so the registry needs this function to build the
        // form.
        vp::gui::formRegistry().add(u"TFKaynakForm"_s,
            [](TFSDM *m, vp::TranslationEngine *d) { return new TFKaynakForm(m, d); });
    }
    ~ScreenScope()
    {
        // Windowed forms have no owner: they go before the module they use.
        QList<QPointer<TFormML>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormML *>(w))
                forms << f;
        // The forms are gathered first and deleted afterwards, because topLevelWidgets returns a
        // copy whose plain pointers could dangle once deleting starts. If one form takes another
        // with it, its QPointer turns null and the delete does nothing.
        for (const QPointer<TFormML> &f : std::as_const(forms))
            delete f.data();
        // The registry outlives this scope, so the class names are taken out before the next data
        // row registers them again.
        for (const QString &c :
            { u"TFLangDict"_s, u"TFSabitler"_s, u"TFFormList"_s, u"TFKaynakForm"_s })
            vp::gui::formRegistry().remove(c);
        vp::gui::langDictSourceForm().clear();
        ClearRightsCache();
    }
};

// Serves for a single ID or MAX(ID) as well as for COUNT(*). A null result becomes 0.
int count(vp::sql::SqlConnection &db, const QString &sql) { return db.scalar(sql).toInt(); }

// The program name that marks a dictionary row as belonging to the running program; rows meant to
// match it are added with this as APPNAME.
QString appName()
{
    QString app;
    vp::TranslationEngine::ModuleAppName(app);
    return app;
}

// A null string becomes the SQL word NULL, while an empty but non-null one is quoted. Passing
// QString() as the program therefore creates a row with APPNAME NULL, which serves every program.
QString text(const QString &value) { return value.isNull() ? u"NULL"_s : SqlQuote(value); }

/// A dictionary row: APPNAME, TYPE, TR and the translations by column.
void addRow(vp::sql::SqlConnection &db, const QString &app, int type, const QString &tr,
    const QList<QPair<QString, QString>> &values)
{
    // Both lists grow in step, so column and value stay paired. For a null program, type 0, key
    // FIS and EN = Receipt the columns are APPNAME, [TYPE], TR, EN and the values NULL, 0, FIS,
    // Receipt, with the two texts quoted. Column names are inserted as given.
    QString columns = u"APPNAME, [TYPE], TR"_s;
    QString literals = text(app) + u", "_s + QString::number(type) + u", "_s + text(tr);
    for (const auto &[column, value] : values) {
        columns += u", "_s + column;
        literals += u", "_s + text(value);
    }
    // ID is not listed, so the table assigns it; translations that are not passed stay unset.
    db.execute(u"INSERT INTO LANGDICT ("_s + columns + u") VALUES ("_s + literals + u')');
}

// The condition should single out one row, since one scalar is read. A NULL column gives a null
// string, which QCOMPARE treats as equal to an empty one: comparing with QString() means "no
// translation", not strictly NULL.
QString valueOf(vp::sql::SqlConnection &db, const QString &column, const QString &where)
{
    return db.scalar(u"SELECT "_s + column + u" FROM LANGDICT WHERE "_s + where).toString();
}

// The caller owns the editor and should declare it after the ScreenScope, so that it is gone
// before the scope deletes the remaining forms. Tests that need no translating pass a null
// dictionary.
std::unique_ptr<TFLangDict> openEditor(TFSDM &sdm, vp::TranslationEngine *dictionary)
{
    auto editor = std::make_unique<TFLangDict>(sdm, dictionary);
    editor->show();
    return editor;
}

/// Selects the list rows whose TR is one of the keys.
void selectKeys(TFLangDict &editor, const QStringList &keys)
{
    QTableView *view = editor.DBG->view();
    view->clearSelection();
    // The column is found by name, in any letter case, so the helper does not depend on the order
    // of the fields.
    int tr = -1;
    for (int i = 0; i < editor.tDBG.fieldCount(); ++i)
        if (editor.tDBG.field(i).FieldName.compare(u"TR"_s, Qt::CaseInsensitive) == 0)
            tr = i;
    // Record r is taken to be row r of the view, so the list must show the records in dataset
    // order. The Rows flag selects whole lines, and Select adds to what is already selected. Keys
    // that are not in the list are passed over silently, so callers should check the number
    // selected.
    for (int r = 0; r < editor.tDBG.recordCount(); ++r)
        if (keys.contains(editor.tDBG.valueAt(r, tr).toString()))
            view->selectionModel()->select(view->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// Most tests follow one path: rows are written to the dictionary by SQL, the editor is opened, one
// of its actions is triggered, and the result is read back by SQL. Reading the tables rather than
// the list shows what was stored; the list is checked separately for having been refreshed. Each
// database test runs once per engine, and messages are collected in fx.ui.messages.
class TstGuiLangDict : public QObject
{
    Q_OBJECT

private slots:
    void collectsTheSourceFormTexts_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("recorded");
        // Every engine is paired with both languages: English must record the texts, Turkish must
        // refuse to.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "foreign language") << u"en"_s << true;
            vp::test::newEngineRow(e, "turkish") << u"tr"_s << false;
        }
    }
    void collectsTheSourceFormTexts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, language);
        QFETCH(bool, recorded);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        vp::test::LanguageScope scope(language);
        vp::TranslationEngine dictionary(sdm);
        // Declared after the dictionary so that forms still open at the end are deleted before it.
        ScreenScope screens(sdm);
        QWidget mainWindow;
        vp::gui::FormOpener opener(sdm, &dictionary);
        opener.setMainWindow(&mainWindow);
        // A data module's dataset: its fields' captions are its words.
        TDDSet agencies(nullptr, &sdm);
        agencies.addField(u"ACENTAID"_s, vp::FieldKind::Integer);
        agencies.addField(u"ADI"_s, vp::FieldKind::Text);
        // Only ADI gets a caption. ACENTAID has none, so its field name stands in for it, and the
        // command is expected to add the keys ACENTA ADI and ACENTAID.
        agencies.setDisplayLabel(u"ADI"_s, u"Acenta Adı"_s);
        // The function holds a reference to the local dataset. The guard below is declared later
        // and so runs first, emptying the function before the dataset is destroyed, even if a
        // check fails midway.
        vp::gui::dataModuleDataSets() = [&agencies] { return QList<TDDSet *> { &agencies }; };
        const auto unset = qScopeGuard([] { vp::gui::dataModuleDataSets() = {}; });

        QPointer<TFormML> source;
        opener.OpenForm(u"TFKaynakForm"_s, source);
        QVERIFY(source);
        // What the form shows at run time is not part of its design.
        static_cast<TFKaynakForm *>(source.data())->label->setText(u"Çalışma Metni"_s);
        // Starts from an empty table, so texts recorded while the form was opening cannot pass for
        // the work of the command.
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"DELETE FROM LANGDICT"_s));

        QTest::keyClick(source.data(), Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
        TFLangDict *editor = nullptr;
        // The shortcut hands back no pointer, so the editor is looked for among the top-level
        // windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TFLangDict *>(w))
                editor = e;
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), u"Langauge Dictionary"_s);
        // The source must be the form on which the shortcut was pressed, not the editor that is
        // now in front: its texts are the ones to be added.
        QCOMPARE(vp::gui::langDictSourceForm().data(), static_cast<QWidget *>(source.data()));
        QVERIFY(editor->tDBG.isActive());

        const QString design
            = u"SELECT COUNT(*) FROM LANGDICT WHERE TR IN ('TASARIM METNI', 'KASAYI KAPAT')"_s;
        const QString all = u"SELECT COUNT(*) FROM LANGDICT"_s;
        // Counted once the editor is open, so rows that its opening may have recorded are not
        // blamed on the add commands.
        const int rowsBefore = count(sdm.DBSetup, all);
        fx.ui.messages.clear();
        editor->FormdakiKelimeleriEkle->trigger();
        if (recorded) {
            // Tasarım Metni and Kasayı Kapat arrive as folded keys, one row each. The run-time
            // text would have become CALISMA METNI, which must not be there.
            QCOMPARE(count(sdm.DBSetup, design), 2);
            QCOMPARE(
                count(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT WHERE TR = 'CALISMA METNI'"_s),
                0);
            QCOMPARE(count(sdm.DBSetup,
                         u"SELECT COUNT(*) FROM LANGDICT WHERE APPNAME = "_s + SqlQuote(appName())
                             + u" AND [TYPE] = 0 AND TR = 'TASARIM METNI'"_s),
                1);
            // The list shows the new rows at once.
            QVERIFY(editor->tDBG.locate(u"TR"_s, u"TASARIM METNI"_s));

            QVERIFY(editor->DataModuldekiKelimeleriEkle->isEnabled());
            editor->DataModuldekiKelimeleriEkle->trigger();
            QCOMPARE(fx.ui.messages, QStringList());
            QCOMPARE(count(sdm.DBSetup,
                         u"SELECT COUNT(*) FROM LANGDICT WHERE [TYPE] = 0 AND TR IN "
                         u"('ACENTA ADI', 'ACENTAID')"_s),
                2);
            QVERIFY(editor->tDBG.locate(u"TR"_s, u"ACENTA ADI"_s));
        } else {
            // In Turkish none of the three add commands records anything.
            editor->AnaFormdakiKelimeleriEkle->trigger();
            editor->DataModuldekiKelimeleriEkle->trigger();
            // Three messages: one from the command triggered before the branch and two from the
            // commands triggered in it.
            QCOMPARE(fx.ui.messages,
                QStringList({ u"Türkçe olduğu için çevrilmez."_s,
                    u"Türkçe olduğu için çevrilmez."_s, u"Türkçe olduğu için çevrilmez."_s }));
            QCOMPARE(count(sdm.DBSetup, all), rowsBefore);
        }
    }

    void serverExchangeKeepsFilledTranslations_data() { vp::test::engineRows("dictionary"); }
    void serverExchangeKeepsFilledTranslations()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The central server's dictionary stands in the company database of the test.
        vp::TableDef serverTable = vp::tables::langdict();
        // The server's table lacks the FA column that the local one has, so the exchange must
        // manage with the columns both sides share.
        serverTable.columns.removeIf([](const vp::ColumnDef &c) { return c.name == u"FA"_s; });
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, serverTable));
        // The extra parentheses around the lambda keep the preprocessor from taking the commas
        // inside the braces as separators of macro arguments.
        VP_VERIFY_SQL(([&] {
            // Each key covers one case: KASA has a local EN that differs from the server's, FIS is
            // empty locally, YENI is unknown to the server, and SECILMEDI is on both sides but
            // never selected.
            addRow(sdm.DBSetup, appName(), 0, u"KASA"_s, { { u"EN"_s, u"Till"_s } });
            addRow(sdm.DBSetup, appName(), 0, u"FIS"_s, {});
            addRow(sdm.DBSetup, appName(), 0, u"YENI"_s, { { u"DE"_s, u"Neu"_s } });
            addRow(sdm.DBSetup, appName(), 0, u"SECILMEDI"_s, {});
            // The server rows carry no program name while the local ones do, so the two sides
            // cannot be matched on APPNAME.
            addRow(sdm.DB, QString(), 0, u"KASA"_s,
                { { u"EN"_s, u"Cash desk"_s }, { u"FR"_s, u"Caisse"_s } });
            addRow(sdm.DB, QString(), 0, u"FIS"_s,
                { { u"EN"_s, u"Receipt"_s }, { u"IT"_s, u"Scontrino"_s } });
            addRow(sdm.DB, QString(), 0, u"SECILMEDI"_s, { { u"EN"_s, u"Not selected"_s } });
        })());
        vp::test::LanguageScope scope(u"en"_s);
        vp::TranslationEngine dictionary(sdm);
        ScreenScope screens(sdm);
        auto editor = openEditor(sdm, &dictionary);
        // Must come before the first server command, so that the editor's server dataset reads the
        // test's table.
        editor->tServer.setConnection(&sdm.DB);
        QVERIFY(editor->tDBG.isActive());

        // Without a selection nothing is asked of the server.
        editor->DBG->clearSelectedRows();
        editor->SunucudanCevir->trigger();
        QCOMPARE(valueOf(sdm.DBSetup, u"EN"_s, u"TR = 'FIS'"_s), QString());

        selectKeys(*editor, { u"KASA"_s, u"FIS"_s, u"YENI"_s });
        // Makes sure that all three keys were found; a key missed by selectKeys would otherwise
        // look like a fault of the exchange.
        QCOMPARE(editor->DBG->selectedRows().size(), 3);
        editor->SunucudanCevir->trigger();
        QCOMPARE(fx.ui.messages, QStringList());
        // A filled local translation stays; empty ones are filled; a row the server lacks stays.
        QCOMPARE(valueOf(sdm.DBSetup, u"EN"_s, u"TR = 'KASA'"_s), u"Till"_s);
        QCOMPARE(valueOf(sdm.DBSetup, u"FR"_s, u"TR = 'KASA'"_s), u"Caisse"_s);
        QCOMPARE(valueOf(sdm.DBSetup, u"EN"_s, u"TR = 'FIS'"_s), u"Receipt"_s);
        QCOMPARE(valueOf(sdm.DBSetup, u"IT"_s, u"TR = 'FIS'"_s), u"Scontrino"_s);
        QCOMPARE(valueOf(sdm.DBSetup, u"DE"_s, u"TR = 'YENI'"_s), u"Neu"_s);
        // The server does have an EN text for this key, so an empty value shows that only selected
        // rows are translated.
        QCOMPARE(valueOf(sdm.DBSetup, u"EN"_s, u"TR = 'SECILMEDI'"_s), QString());
        // The server dataset is open only for the length of the command.
        QVERIFY(!editor->tServer.isActive());
        // The wait form's texts name the rows; they are not recorded as texts to translate.
        QCOMPARE(
            count(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT WHERE TR LIKE '%TRANSLATING%'"_s),
            0);

        // Sending asks for the service code first: refused, the server is not touched.
        const int serverRows = count(sdm.DB, u"SELECT COUNT(*) FROM LANGDICT"_s);
        editor->SunucudaGuncelle->trigger();
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM LANGDICT"_s), serverRows);

        // Each selected row fills the server's empty translations and adds the rows it lacks.
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"UPDATE LANGDICT SET EN = 'Till', RU = 'Kassa' WHERE TR = 'KASA'"_s));
        // The rows were changed by SQL behind the editor's back. The sending below works from this
        // dataset, which would otherwise still hold the old EN and RU values.
        TDDSet::ReopenDataSet(editor->tDBG);
        // Calls the sending function directly, without the menu command and its service code. It
        // sends the record the dataset stands on, so each key has to be located first.
        for (const QString &key : { u"KASA"_s, u"YENI"_s }) {
            QVERIFY(editor->tDBG.locate(u"TR"_s, key));
            VP_VERIFY_SQL(vp::sendTranslationsToServer(sdm, editor->tDBG, editor->tServer));
        }
        // EN is filled on both sides and the server's text stays; RU was empty there and takes the
        // local Kassa.
        QCOMPARE(valueOf(sdm.DB, u"EN"_s, u"TR = 'KASA'"_s), u"Cash desk"_s);
        QCOMPARE(valueOf(sdm.DB, u"RU"_s, u"TR = 'KASA'"_s), u"Kassa"_s);
        // The new row is stored without a program name, like the other rows of the server,
        // although the local row has one.
        QCOMPARE(
            count(sdm.DB,
                u"SELECT COUNT(*) FROM LANGDICT WHERE TR = 'YENI' AND DE = 'Neu' AND APPNAME IS NULL"_s),
            1);
        // KASA was updated in place and only YENI was added, so the count rises by exactly one.
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM LANGDICT"_s), serverRows + 1);
    }

    void exportAndImportXml_data() { vp::test::engineRows("dictionary"); }
    void exportAndImportXml()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const QString app = appName();
        VP_VERIFY_SQL(([&] {
            // The four rows differ in what identifies them: one with a program name, one without,
            // and one key stored both as type 1 and as type 0.
            addRow(sdm.DBSetup, app, 0, u"KASA"_s,
                { { u"EN"_s, u"Till"_s }, { u"FR"_s, u"Caisse"_s } });
            addRow(sdm.DBSetup, QString(), 0, u"MUSTERI"_s,
                { { u"EN"_s, u"Customer"_s }, { u"NOTE"_s, u"ortak"_s } });
            addRow(sdm.DBSetup, app, 1, u"KAYIT SILINSIN MI ?"_s,
                { { u"EN"_s, u"Delete the record?"_s } });
            addRow(sdm.DBSetup, app, 0, u"KAYIT SILINSIN MI ?"_s, { { u"EN"_s, u"Delete it?"_s } });
        })());
        ScreenScope screens(sdm);
        auto editor = openEditor(sdm, nullptr);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"dict.xml"_s);
        QStringList titles;
        // Takes the place of the file dialog for saving and opening alike. The path is returned
        // only for the exact filter text; for another one it is empty, and the check for the file
        // would fail.
        editor->chooseFile = [&](bool save, const QString &filter, const QString &title) {
            titles << title;
            return filter == u"XML Data (*.xml)|*.xml"_s ? path : QString();
        };
        editor->XMLOlarakSakla->trigger();
        QCOMPARE(fx.ui.messages, QStringList());
        QVERIFY(QFile::exists(path));
        const vp::RowsetFile file = vp::readRowsetXml(path);
        QCOMPARE(file.rows.size(), 4);
        // None of the rows fills FA, so the file must list the columns themselves, not just those
        // with values.
        QVERIFY(file.fields.contains(u"FA"_s));

        // The dictionary moves on after the export: the file brings back what it held.
        VP_VERIFY_SQL(([&] {
            // Three kinds of change to import over: a translation emptied while another is added,
            // a row deleted, and a translation replaced.
            sdm.DBSetup.execute(u"UPDATE LANGDICT SET EN = NULL, DE = 'Kasse' WHERE TR = 'KASA'"_s);
            sdm.DBSetup.execute(u"DELETE FROM LANGDICT WHERE [TYPE] = 1"_s);
            sdm.DBSetup.execute(u"UPDATE LANGDICT SET EN = 'Client' WHERE TR = 'MUSTERI'"_s);
        })());
        // Taken after the deletion. With IDs handed out in order as 1 to 4, the deleted message
        // had 3 and the maximum is still 4, so a restored row above it cannot have reused the ID
        // from the file.
        const int maxId = count(sdm.DBSetup, u"SELECT MAX(ID) FROM LANGDICT"_s);
        editor->XMLdenGuncelle->trigger();
        QCOMPARE(fx.ui.messages, QStringList());
        QCOMPARE(titles, QStringList({ u"XML Dosyası Oluştur"_s, u"XML Dosyası Aç"_s }));
        // Same key, program and type: updated; empty values in the file leave the local ones.
        QCOMPARE(valueOf(sdm.DBSetup, u"EN"_s, u"TR = 'KASA'"_s), u"Till"_s);
        QCOMPARE(valueOf(sdm.DBSetup, u"DE"_s, u"TR = 'KASA'"_s), u"Kasse"_s);
        // The row that serves every program is found again, not added a second time.
        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT WHERE TR = 'MUSTERI'"_s), 1);
        // Unlike the exchange with the server, the import overwrites a filled translation: Client
        // gives way to the Customer of the file.
        QCOMPARE(valueOf(sdm.DBSetup, u"EN"_s, u"TR = 'MUSTERI'"_s), u"Customer"_s);
        QCOMPARE(count(sdm.DBSetup,
                     u"SELECT COUNT(*) FROM LANGDICT WHERE TR = 'MUSTERI' AND APPNAME IS NULL"_s),
            1);
        // The message and the text of one key stay two rows; the lost message comes back with
        // a new ID.
        QCOMPARE(valueOf(sdm.DBSetup, u"EN"_s, u"[TYPE] = 1"_s), u"Delete the record?"_s);
        QCOMPARE(valueOf(sdm.DBSetup, u"EN"_s, u"[TYPE] = 0 AND TR = 'KAYIT SILINSIN MI ?'"_s),
            u"Delete it?"_s);
        QVERIFY(count(sdm.DBSetup, u"SELECT ID FROM LANGDICT WHERE [TYPE] = 1"_s) > maxId);
        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT"_s), 4);
        QCOMPARE(editor->tDBG.recordCount(), 4);
        // The import must leave the list usable: enabled again and without a filter that would
        // hide rows.
        QVERIFY(editor->DBG->isEnabled());
        QCOMPARE(editor->tDBG.eFilter, QString());

        // A file that is not a rowset changes nothing and names itself.
        QFile bad(path);
        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Not well-formed XML: the root element is never closed and the z prefix is not declared.
        bad.write("<xml><z:row TR='X'/>");
        bad.close();
        editor->XMLdenGuncelle->trigger();
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(fx.ui.messages.constFirst().contains(path));
        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT"_s), 4);
    }

    void importReadsRecordsetFiles()
    {
        // A file as recordsets save it: names that are no XML names, and a changed row with
        // its original values.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ado.xml"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The column EN TEXT cannot be an attribute name because of its space, so the schema calls
        // it c2 and gives the real name in rs:name. The changed row appears twice: with its old
        // values inside rs:original and with the new ones beside it.
        f.write(R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset'
	xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
	<s:ElementType name='row' content='eltOnly' rs:updatable='true'>
		<s:AttributeType name='ID' rs:number='1'><s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>
		<s:AttributeType name='TR' rs:number='2'><s:datatype dt:type='string' dt:maxLength='300'/></s:AttributeType>
		<s:AttributeType name='c2' rs:name='EN TEXT' rs:number='3'><s:datatype dt:type='string'/></s:AttributeType>
		<s:extends type='rs:rowbase'/>
	</s:ElementType>
</s:Schema>
<rs:data>
	<z:row ID='1' TR='KASA' c2='Till &amp; desk'/>
	<rs:update>
		<rs:original><z:row ID='2' TR='ESKI'/></rs:original>
		<z:row ID='2' TR='YENI'/>
	</rs:update>
</rs:data>
</xml>)");
        f.close();
        const vp::RowsetFile file = vp::readRowsetXml(path);
        // The fields come in schema order under their real names, so c2 is reported as EN TEXT.
        QCOMPARE(file.fields, QStringList({ u"ID"_s, u"TR"_s, u"EN TEXT"_s }));
        // The file has three z:row elements, but the one inside rs:original holds former values
        // and is not a row of its own.
        QCOMPARE(file.rows.size(), 2);
        QCOMPARE(file.rows[0].value(u"EN TEXT"_s), u"Till & desk"_s);
        QCOMPARE(file.rows[1].value(u"TR"_s), u"YENI"_s);
        // An attribute that is missing leaves the field out of the row, which keeps "no value"
        // apart from an empty text.
        QVERIFY(!file.rows[1].contains(u"EN TEXT"_s));
    }

    void fixMergesFoldedKeys_data() { vp::test::engineRows("dictionary"); }
    void fixMergesFoldedKeys()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(([&] {
            // The first three rows share program A and type 0, and their keys all fold to KASAYI
            // KAPAT: the & is dropped, letters become upper case and ı becomes I. The next two
            // have the same folded key but another type or program, so they must stay apart.
            addRow(sdm.DBSetup, u"A"_s, 0, u"Kasayı &Kapat"_s,
                { { u"EN"_s, u"Close"_s }, { u"DE"_s, u"Schliessen"_s } });
            addRow(sdm.DBSetup, u"A"_s, 0, u"KASAYI KAPAT"_s,
                { { u"FR"_s, u"Fermer"_s }, { u"NOTE"_s, u"kasa"_s } });
            addRow(sdm.DBSetup, u"A"_s, 0, u"kasayi kapat"_s, { { u"EN"_s, u"Close the till"_s } });
            addRow(
                sdm.DBSetup, u"A"_s, 1, u"KASAYI KAPAT"_s, { { u"EN"_s, u"Close the till?"_s } });
            addRow(sdm.DBSetup, u"B"_s, 0, u"Kasayı Kapat"_s, { { u"EN"_s, u"Shut"_s } });
            addRow(sdm.DBSetup, QString(), 0, u"Müşteri"_s, { { u"EN"_s, u"Customer"_s } });
            addRow(sdm.DBSetup, QString(), 0, u"MUSTERI"_s, { { u"RU"_s, u"Klient"_s } });
        })());
        ScreenScope screens(sdm);
        auto editor = openEditor(sdm, nullptr);
        editor->FixDictonary->trigger();

        QCOMPARE(fx.ui.messages, QStringList { u"Dictonary is fixed !"_s });
        // Seven rows become four: program A with type 0, program A with type 1, program B, and the
        // pair without a program.
        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT"_s), 4);
        // The merged row draws on all three: DE from the first, FR and NOTE from the second, and
        // EN from the third, whose text wins over the Close of the first.
        QCOMPARE(count(sdm.DBSetup,
                     u"SELECT COUNT(*) FROM LANGDICT WHERE APPNAME = 'A' AND [TYPE] = 0 AND TR = "
                     u"'KASAYI KAPAT' "
                     "AND EN = 'Close the till' AND FR = 'Fermer' AND DE = 'Schliessen' AND NOTE = "
                     "'kasa' "
                     "AND RU IS NULL"_s),
            1);
        QCOMPARE(
            valueOf(sdm.DBSetup, u"EN"_s, u"APPNAME = 'A' AND [TYPE] = 1"_s), u"Close the till?"_s);
        QCOMPARE(
            valueOf(sdm.DBSetup, u"EN"_s, u"APPNAME = 'B' AND TR = 'KASAYI KAPAT'"_s), u"Shut"_s);
        // Rows without a program form a group of their own. In SQL, NULL does not equal NULL, so a
        // plain comparison of APPNAME would not bring these two together.
        QCOMPARE(count(sdm.DBSetup,
                     u"SELECT COUNT(*) FROM LANGDICT WHERE APPNAME IS NULL AND TR = 'MUSTERI' "
                     "AND EN = 'Customer' AND RU = 'Klient'"_s),
            1);
        QCOMPARE(editor->tDBG.recordCount(), 4);
    }

    void failedFixKeepsTheDictionary_data() { vp::test::engineRows("dictionary"); }
    void failedFixKeepsTheDictionary()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // A site index that the merged rows break: two programs' keys fold to the same text.
        VP_VERIFY_SQL(([&] {
            // As stored, the three keys are different texts, so the unique index can be created.
            // Merging the two rows of program A gives KASAYI KAPAT, the same TR as the row of
            // program B, and the index refuses it.
            addRow(sdm.DBSetup, u"A"_s, 0, u"Kasayı Kapat"_s, { { u"EN"_s, u"Close"_s } });
            addRow(sdm.DBSetup, u"B"_s, 0, u"KASAYI KAPAT"_s, { { u"EN"_s, u"Shut"_s } });
            addRow(sdm.DBSetup, u"A"_s, 0, u"kasayi kapat"_s, { { u"FR"_s, u"Fermer"_s } });
            sdm.DBSetup.execute(u"CREATE UNIQUE INDEX LANGDICT_TR ON LANGDICT (TR)"_s);
        })());
        ScreenScope screens(sdm);
        auto editor = openEditor(sdm, nullptr);
        editor->FixDictonary->trigger();
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(fx.ui.messages.constFirst() != u"Dictonary is fixed !"_s);
        // All three rows must be back, with TR in its original spelling and each translation in
        // its own row, so a merge that fails halfway leaves no trace.
        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT"_s), 3);
        QCOMPARE(valueOf(sdm.DBSetup, u"EN"_s, u"TR = 'Kasayı Kapat'"_s), u"Close"_s);
        QCOMPARE(valueOf(sdm.DBSetup, u"FR"_s, u"TR = 'kasayi kapat'"_s), u"Fermer"_s);
        // A transaction left open would draw later statements on this connection into it.
        QVERIFY(!sdm.DBSetup.inTransaction());
    }

    void exportThroughTheFileDialog_data() { vp::test::engineRows("dictionary"); }
    void exportThroughTheFileDialog()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(addRow(sdm.DBSetup, appName(), 0, u"KASA"_s, { { u"EN"_s, u"Till"_s } }));
        ScreenScope screens(sdm);
        auto editor = openEditor(sdm, nullptr);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"sozluk.xml"_s);
        QString title;
        // Queued before the command is triggered, because the dialog blocks in its own event loop
        // until it is closed; the timer fires inside that loop. If no file dialog is in front, the
        // title stays empty and the check below fails.
        QTimer::singleShot(0, qApp, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            dialog->selectFile(path);
            // QFileDialog declares accept as protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        });
        // chooseFile is left unset in this test, so the command brings up the real dialog.
        editor->XMLOlarakSakla->trigger();
        QCOMPARE(title, u"XML Dosyası Oluştur"_s);
        QCOMPARE(fx.ui.messages, QStringList());
        const vp::RowsetFile file = vp::readRowsetXml(path);
        QCOMPARE(file.rows.size(), 1);
        QCOMPARE(file.rows[0].value(u"EN"_s), u"Till"_s);
        QCOMPARE(file.rows[0].value(u"APPNAME"_s), appName());
    }
};

QTEST_MAIN(TstGuiLangDict)
#include "tst_gui_langdict.moc"
