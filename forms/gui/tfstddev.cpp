/*
 * Drives a standard list form with three pages: the list (tDBG in DBG), one record (bound editors
 * and an optional record dataset in RDBD) and a detail list (TDBD in DBD). FormCreate reads the
 * stored design, FormShow opens the list and picks the start page, and setPage followed by
 * PCChange moves between pages and opens or closes their datasets. User commands run through
 * runAction, which refreshes the enabled state afterwards. Handlers stop by throwing an abort, so
 * a failed check also ends its callers. Dataset and grid rows are kept in step under m_syncing.
 */
#include "forms/gui/tfstddev.h"

#include "core/formrights.h"
#include "core/gui/filedialogs.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tddsetmodel.h"
#include "core/tfsdm.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/listreportrequest.h"
#include "forms/gui/tfstdbelge.h"
#include "forms/langdictionary.h"
#include "forms/listformtools.h"
#include "forms/listquery.h"
#include "forms/stddevlist.h"
#include "platform/ini/inifile.h"
#include "platform/report/gui/widgetfrontend.h"
#include "platform/sql/sqlconnection.h"
#include "reports/excelexport.h"
#include "reports/fastreport/griddesign.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/gridexport.h"
#include "reports/reportstate.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using vp::DataSetState;

namespace {

// Stands for no date: presetDates sets both editors to it for codes outside 1 to 4. buildDateBar
// uses the same day as the minimum of both editors.
const QDate ZeroDate(1899, 12, 30);

/// The wait cursor for the length of a step; restored on every way out.
struct WaitCursor
{
    // Qt stacks override cursors, so nested uses, such as PCChange inside FormShow, each take back
    // just their own.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

/// The run colours of the bars, by the index the data module draws once per run.
QColor runColour(int index, const QPalette &palette)
{
    // The table has 15 entries, and an index outside it falls back to entry 0, so 20 gives the
    // first colour. Entry 9 is null and means a colour of the palette, resolved below.
    static const char *const colours[]
        = { "#FFE6E6", "#FFFFD9", "#E0E0FF", "#FF8080", "#FFFF80", "#80FFFF", "#FF6A6A", "#D5FFD5",
              "#00FB00", nullptr, "#6CD975", "#FFE862", "#FF9E46", "#FF66FF", "#FF464A" };
    if (index < 0 || index >= 15)
        index = 0;
    if (!colours[index])
        return palette.color(QPalette::Disabled, QPalette::Text);
    return QColor(QString::fromLatin1(colours[index]));
}

// Browse gives an empty text, so the status bar goes blank while nothing is edited. The last
// return covers a value outside the enumeration.
QString stateText(DataSetState state)
{
    switch (state) {
    case DataSetState::Inactive:
        return u"Aktif Değil"_s;
    case DataSetState::Browse:
        return {};
    case DataSetState::Edit:
        return u"Düzelt"_s;
    case DataSetState::Insert:
        return u"Yeni Kayıt"_s;
    }
    return {};
}

} // namespace

TFStdDev::TFStdDev(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(&module, dictionary, parent)
    , tDBG(nullptr, &module)
    , TDBD(nullptr, &module)
    , m_sdm(module)
{
    // The order of the steps matters: the bars look their actions up by name, so buildActions runs
    // before buildLayout. Both datasets are members without a QObject parent and are destroyed
    // with the form's members, before the child widgets.
    setObjectName(u"FStdDev"_s);
    setWindowTitle(u"Standart Form"_s);
    setSizeGripEnabled(true);
    m_maxRows = module.startup.listRecordCount;
    buildActions();
    buildLayout();
    bindDataSetHooks();
    // The file opens a second after the export has finished. The inner lambda holds just the path,
    // so it still works when the form has gone by then. Another function may be put in its place.
    openExportedFile = [](const QString &path) {
        QTimer::singleShot(1000, [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    };
}

TFStdDev::~TFStdDev()
{
    // Editors losing the focus while the widgets go must not call into the form.
    BESubeler->disconnect(this);
    DBG->disconnect(this);
    TabG->disconnect(this);
    // The grids hold models on the datasets, which go before the widgets do.
    if (DBG)
        DBG->setDataSet(nullptr);
    if (DBD)
        DBD->setDataSet(nullptr);
    if (RDBD)
        RDBD->setDataSet(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Layout and actions

QAction *TFStdDev::addAction(const QString &name, const QString &caption,
    void (TFStdDev::*handler)(), const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    // A shortcut works only for an action that belongs to a widget, so the action is added to the
    // form as well. The context limits it to the form and its children. QWidget::addAction is
    // named in full because the overload of this class hides it.
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QWidget::addAction(a);
    }
    if (handler)
        connect(a, &QAction::triggered, this, [this, handler] { runAction(handler); });
    else
        a->setEnabled(false);
    // "vpSeam" marks an action without a handler. updateActions and ApplyFormRights read it before
    // enabling anything, so such an action stays disabled whatever the rights and the state of the
    // list say.
    a->setProperty("vpSeam", handler == nullptr);
    // The name is the key used throughout: the bars and the tools menu fetch actions by it, and
    // stored labels replace captions by it. m_actionOrder keeps the order of creation beside the
    // map.
    m_actions.insert(name, a);
    m_actionOrder << name;
    return a;
}

void TFStdDev::runAction(void (TFStdDev::*handler)())
{
    runAction([this, handler] { (this->*handler)(); });
}

// The body may close and delete the form, so the QPointer is checked before updateActions touches
// a member. Commands and grid signals go through here, which keeps the enabled state current
// without each handler seeing to it.
void TFStdDev::runAction(const std::function<void()> &body)
{
    const QPointer<TFStdDev> self(this);
    vp::runUserAction(m_sdm.ui(), body);
    if (self)
        updateActions();
}

void TFStdDev::buildActions()
{
    using F = TFStdDev;
    // A name here is a contract: changing one breaks the lookups in the bars, in ApplyFormRights,
    // in updateActions and in the stored labels. Names ending in 2 repeat a command for the tools
    // menu and share the handler of the first.
    addAction(u"AEkle"_s, u"&Ekle "_s, &F::AEkleExecute);
    addAction(u"AYenile"_s, u"&Yenile"_s, &F::AYenileExecute);
    addAction(u"ASil"_s, u"&Sil"_s, &F::ASilExecute);
    addAction(u"ASec"_s, u"Se&ç"_s, &F::ASecExecute);
    addAction(u"ACogalt"_s, u"K&opyala"_s, &F::ACogaltExecute);
    addAction(u"ADetay"_s, u"&Detaylar"_s, &F::ADetayExecute);
    addAction(u"AYazdir"_s, u"Ya&zdır"_s, &F::AYazdirExecute);
    addAction(u"AListele"_s, u"&Gönder"_s, &F::AListeleExecute);
    addAction(u"AFilitre"_s, u"&Filitrele"_s, &F::AFilitreExecute);
    addAction(u"Kapat"_s, u"Kapa&t"_s, &F::KapatExecute, QKeySequence(Qt::Key_Escape));
    addAction(u"Araclar"_s, u"Araçlar"_s, nullptr);
    addAction(u"AYetkiler"_s, u"Form Yetki Tanımları"_s, &F::AYetkilerExecute);
    addAction(u"AYetkiler2"_s, u"Form Yetki Tanımları"_s, &F::AYetkilerExecute);
    addAction(u"AKayitGecmisi"_s, u"Kayıt Geçmişi"_s, &F::AKayitGecmisiExecute);
    addAction(u"AKayitGecmisi2"_s, u"Kayıt Geçmişi"_s, &F::AKayitGecmisiExecute);
    addAction(u"ARaporlama"_s, u"Rapor Tasarım"_s, &F::ARaporlamaExecute);
    addAction(u"AExceleGonder"_s, u"Listeyi Excel e Gonder"_s, &F::AExceleGonderExecute);
    addAction(u"ATextGonder"_s, u"Listeyi Text Olarak Gönder"_s, &F::ATextGonderExecute);
    addAction(u"AHTMLGonder"_s, u"Listeyi HTML Gönder"_s, &F::AHTMLGonderExecute);
    addAction(u"AXMLGonder"_s, u"Listeyi XML e Gönder"_s, &F::AXMLGonderExecute);
    addAction(u"AFormTasKaydet"_s, u"Kolon Tasarımını Kaydet"_s, &F::AFormTasKaydetExecute);
    addAction(u"AFormTasAc"_s, u"Form Tasarımı"_s, &F::AFormTasAcExecute);
    addAction(u"ATumunuSec"_s, u"Listedeki Tüm Kayıtları Seç"_s, &F::ATumunuSecExecute,
        QKeySequence(Qt::CTRL | Qt::Key_A));
    addAction(u"ATumBirak"_s, u"Tüm Seçimleri Kaldır"_s, &F::ATumBirakExecute);
    addAction(u"AOtoKolonGenis"_s, u"Otomatik Kolon Genişliği Ver"_s, &F::AOtoKolonGenisExecute);
    addAction(u"AKolonTasSifirla"_s, u"Kolon Tasarımını Sil"_s, &F::AKolonTasSifirlaExecute);
    addAction(u"ARecSatirSil"_s, u"Satır Sil"_s, &F::ARecSatirSilExecute);
    addAction(u"AKaydet"_s, u"&Kaydet"_s, &F::AKaydetExecute);
    addAction(u"AEkranaSig"_s, u"Tüm Kolonları Ekrana Sığdır"_s, &F::AEkranaSigExecute)
        ->setCheckable(true);
    addAction(u"AElExcel"_s, u"Corvana Excele Gönder"_s, &F::AElExcelExecute);
    addAction(u"ADexcel"_s, u"Excel"_s, &F::ADexcelExecute);
    addAction(u"ADgeri"_s, u"Geri"_s, &F::ADgeriExecute);
    addAction(u"ADYenile"_s, u"Yenile"_s, &F::ADYenileExecute);
    addAction(u"ADYazdir"_s, u"Yazdyr"_s, &F::ADYazdirExecute);
    addAction(u"AZorunlu"_s, u"Zorunlu Alanları Seç"_s, &F::AZorunluExecute);
    addAction(u"AFormDizayn"_s, u"Form Tasarımı Aktif"_s, nullptr);
    addAction(u"AShowSQL"_s, QString(), &F::AShowSQLExecute)->setToolTip(u"SQL"_s);
    addAction(u"AFormSil"_s, u"Form Tasarımını Sil"_s, &F::AFormSilExecute);
    addAction(u"AOnceki"_s, u"Önceki"_s, &F::AOncekiExecute);
    addAction(u"ASonraki"_s, u"Sonraki"_s, &F::ASonrakiExecute);
    addAction(u"ACopyClip"_s, u"Seçili Olanları Clipboarda Kopyala"_s, &F::ACopyClipExecute);
    addAction(u"AOtoEdit"_s, u"Listeden Oto Edit"_s, &F::AOtoEditExecute);
    addAction(u"ADilTablo"_s, u"Language Conversion Table"_s, &F::ADilTabloExecute);
    addAction(u"AEnglish"_s, u"English"_s, nullptr);
    addAction(u"ATurkish"_s, u"Turkish"_s, nullptr);
    addAction(u"AGerman"_s, u"German"_s, nullptr);
    addAction(u"ARussian"_s, u"Russian"_s, nullptr);
    addAction(u"AIlkKayit"_s, u"Ilk Kayit"_s, &F::AIlkKayitExecute);
    addAction(u"ASonKayit"_s, u"Son Kayit"_s, &F::ASonKayitExecute);
    addAction(u"Action1"_s, u"&Gör"_s, nullptr);
    addAction(u"AGor"_s, u"&Göster"_s, &F::AGorExecute);
    addAction(u"AMenuTasarim"_s, u"Menu Olustur"_s, nullptr);
    addAction(u"AGruplama"_s, u"Gruplama"_s, &F::AGruplamaExecute)->setCheckable(true);
    addAction(u"AAltBilgi"_s, u"Liste Alt Bilgi"_s, &F::AAltBilgiExecute)->setCheckable(true);
    addAction(u"AGrupAltBilgi"_s, u"Grup AltBilgi"_s, &F::AGrupAltBilgiExecute)->setCheckable(true);
    addAction(u"AGFilitre"_s, u"Ek Filitre"_s, &F::AGFilitreExecute)->setCheckable(true);
    addAction(u"AExceldenOku"_s, u"Excelden Kopyala ve Yapıştır"_s, &F::AExceldenOkuExecute);
    addAction(u"ABelgeler"_s, u"&Belgeler"_s, &F::ABelgelerExecute);
    addAction(u"AHizliMod"_s, u"Hızlı Mod Aktif"_s, &F::AHizliModExecute)->setCheckable(true);
    addAction(u"BBDosyadanOku"_s, u"Dosyadan Oku"_s, &F::BBDosyadanOkuClick);
    addAction(u"btnFormBoyutlariniKaydet"_s, u"Form Boyutlarını Kaydet"_s,
        &F::btnFormBoyutlariniKaydetClick);
    addAction(u"btnFormCalismaParametreleri"_s, u"Form Çalışma Parametreleri"_s,
        &F::btnFormCalismaParametreleriClick);
    for (const QString &n : { u"AEnglish"_s, u"ATurkish"_s, u"AGerman"_s, u"ARussian"_s })
        m_actions.value(n)->setVisible(false);
    // Printing needs the report chooser, which comes with the report screens.
    if (!vp::gui::formRegistry().contains(u"TFRaporSec"_s))
        for (const QString &n : { u"AYazdir"_s, u"ADYazdir"_s }) {
            // The mark is needed besides the disabling: ApplyFormRights goes through AYazdir as
            // digit 7 and would enable it again for a user who holds that right.
            m_actions.value(n)->setProperty("vpSeam", true);
            m_actions.value(n)->setEnabled(false);
        }

    // The tools menu holds the form's administration and output commands.
    QAction *tools = action(u"Araclar"_s);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"mnuAraclar"_s);
    for (const QString &n : { u"AKayitGecmisi2"_s, u"AYetkiler2"_s, u"ACopyClip"_s,
             u"AExceldenOku"_s, u"BBDosyadanOku"_s, u"ATumunuSec"_s, u"ATumBirak"_s,
             u"AExceleGonder"_s, u"ATextGonder"_s, u"AHTMLGonder"_s, u"AXMLGonder"_s, u"AElExcel"_s,
             u"AFormTasKaydet"_s, u"AKolonTasSifirla"_s, u"AOtoKolonGenis"_s, u"AEkranaSig"_s,
             u"AFormTasAc"_s, u"AFormSil"_s, u"btnFormBoyutlariniKaydet"_s,
             u"btnFormCalismaParametreleri"_s, u"ADilTablo"_s })
        menu->addAction(action(n));
    // Araclar was created without a handler and therefore disabled and marked. It carries the
    // menu, so both are taken back here.
    tools->setMenu(menu);
    tools->setProperty("vpSeam", false);
    tools->setEnabled(true);
}

// Page widgets are added in the order list, record, detail, but later code finds them by widget,
// since FormShow may remove pages. connectListGrid comes last because it needs DBG and TabG, which
// buildListPage creates.
void TFStdDev::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildCaptionBar());
    root->addWidget(buildStandardBar());
    root->addWidget(buildDateBar());
    PC = new QTabWidget(this);
    PC->setObjectName(u"PC"_s);
    PC->setTabPosition(QTabWidget::South);
    // The user never switches pages through tabs; code does it with setPage, which lets PCChange
    // open and close the datasets that belong to the page.
    PC->tabBar()->hide();
    PC->addTab(buildListPage(), u"Liste"_s);
    PC->addTab(buildRecordPage(), u"Kayit"_s);
    PC->addTab(buildDetailPage(), u"Detay"_s);
    root->addWidget(PC, 1);
    root->addWidget(buildNavigationBar());
    SBar = new QStatusBar(this);
    SBar->setObjectName(u"SBar"_s);
    SBar->hide();
    root->addWidget(SBar);
    connectListGrid();
}

QToolBar *TFStdDev::buildCaptionBar()
{
    BMBarCaption = new QToolBar(this);
    BMBarCaption->setObjectName(u"BMBarCaption"_s);
    BMBarCaption->addAction(action(u"AShowSQL"_s));
    BMBarCaption->addAction(action(u"AYetkiler"_s));
    BMBarCaption->addAction(action(u"AKayitGecmisi"_s));
    BMBarCaption->addAction(action(u"Araclar"_s));
    mnuFormCaption = new QLabel(BMBarCaption);
    mnuFormCaption->setObjectName(u"mnuFormCaption"_s);
    mnuFormCaption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    BMBarCaption->addWidget(mnuFormCaption);
    BESubeler = new QLineEdit(BMBarCaption);
    BESubeler->setObjectName(u"BESubeler"_s);
    BESubeler->setPlaceholderText(u"Şubeler"_s);
    BESubeler->setFixedWidth(220);
    QAction *pick = BESubeler->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setObjectName(u"BESubelerButton"_s);
    connect(
        pick, &QAction::triggered, this, [this] { runAction(&TFStdDev::BESubelerButtonClick); });
    // editingFinished also fires when the box just loses the focus; isModified keeps that from
    // running the query again. The flag is cleared before the query, because a message box shown
    // during it takes the focus and would fire the signal a second time.
    connect(BESubeler, &QLineEdit::editingFinished, this, [this] {
        if (BESubeler->isModified() && currentPage() == 0) {
            BESubeler->setModified(false);
            runAction(&TFStdDev::OpenList);
        }
    });
    // The action returned by addWidget says whether the box is part of the bar. openListOrThrow
    // and FormShow ask it, not the widget.
    BESubelerItem = BMBarCaption->addWidget(BESubeler);
    return BMBarCaption;
}

QToolBar *TFStdDev::buildStandardBar()
{
    BMBarSmlStd = new QToolBar(this);
    BMBarSmlStd->setObjectName(u"BMBarSmlStd"_s);
    for (const QString &n :
        { u"AEkle"_s, u"AYenile"_s, u"ASil"_s, u"ASec"_s, u"ACogalt"_s, u"AGor"_s, u"ADetay"_s,
            u"AKaydet"_s, u"AFilitre"_s, u"AYazdir"_s, u"AListele"_s, u"ADgeri"_s, u"Kapat"_s })
        BMBarSmlStd->addAction(action(n));
    return BMBarSmlStd;
}

QToolBar *TFStdDev::buildDateBar()
{
    PStdT = new QToolBar(this);
    PStdT->setObjectName(u"PStdT"_s);
    SDTP1 = new QDateEdit(PStdT);
    SDTP1->setObjectName(u"SDTP1"_s);
    SDTP1->setToolTip(u"Ilk Tarih"_s);
    SDTP1->setCalendarPopup(true);
    SDTP1->setMinimumDate(QDate(1899, 12, 30));
    SDTP1->setDisplayFormat(u"dd.MM.yyyy"_s);
    SDTP2 = new QDateEdit(PStdT);
    SDTP2->setObjectName(u"SDTP2"_s);
    SDTP2->setToolTip(u"Son Tarih"_s);
    SDTP2->setCalendarPopup(true);
    SDTP2->setMinimumDate(QDate(1899, 12, 30));
    SDTP2->setDisplayFormat(u"dd.MM.yyyy"_s);
    m_firstDateItem = PStdT->addWidget(SDTP1);
    m_secondDateItem = PStdT->addWidget(SDTP2);
    mnuDatePeriods = new QMenu(u"Tarih Aralığı"_s, this);
    mnuDatePeriods->setObjectName(u"mnuDatePeriods"_s);
    const QStringList periods = vp::datePeriodCaptions();
    // The position in the menu is passed on as the period and cast to vp::DatePeriod in
    // DatePeriodClick, so the captions must stay in the order of that enumeration.
    for (int i = 0; i < periods.size(); ++i) {
        QAction *item = mnuDatePeriods->addAction(periods.at(i));
        connect(
            item, &QAction::triggered, this, [this, i] { runAction([&] { DatePeriodClick(i); }); });
    }
    PStdT->addAction(mnuDatePeriods->menuAction());
    // The numbers of these two buttons are positions in the period menu, not the codes of
    // presetDates. "Önceki Gün" passes 1, while code 1 in presetDates sets both dates to today.
    BBBuay = new QAction(u"Bu Ay"_s, this);
    BBBuay->setObjectName(u"BBBuay"_s);
    connect(BBBuay, &QAction::triggered, this, [this] { runAction([&] { DatePeriodClick(2); }); });
    PStdT->addAction(BBBuay);
    bbOncekGun = new QAction(u"Önceki Gün"_s, this);
    bbOncekGun->setObjectName(u"bbOncekGun"_s);
    connect(
        bbOncekGun, &QAction::triggered, this, [this] { runAction([&] { DatePeriodClick(1); }); });
    PStdT->addAction(bbOncekGun);
    PStdT->addAction(action(u"AFilitre"_s));
    // Moving the first date past the second pulls the second along: with an end of 5 March,
    // choosing 10 March as the start gives 10 March for both. An earlier second date does not move
    // the first.
    connect(SDTP1, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d > SDTP2->date())
            SDTP2->setDate(d);
    });
    // The bar stays hidden until the stored design names a date field. PCChange later shows it on
    // the list page with a date field and on the detail page.
    PStdT->hide();
    return PStdT;
}

QWidget *TFStdDev::buildListPage()
{
    // The page has no parent yet; the tab widget takes ownership when buildLayout adds it. TabG
    // stays hidden until BuildTabs has tabs to put in it.
    TSG = new QWidget;
    TSG->setObjectName(u"TSG"_s);
    auto *listLayout = new QVBoxLayout(TSG);
    listLayout->setContentsMargins(0, 0, 0, 0);
    DBG = new vp::ListGrid(TSG);
    DBG->setObjectName(u"DBG"_s);
    listLayout->addWidget(DBG);
    TabG = new QTabBar(TSG);
    TabG->setObjectName(u"TabG"_s);
    TabG->setShape(QTabBar::RoundedSouth);
    TabG->hide();
    listLayout->addWidget(TabG);
    auto *gbAlt = new QLabel(u"Tüm Kayitlar Için % Yazip Filitreleyiniz..."_s, TSG);
    gbAlt->setObjectName(u"LCount"_s);
    gbAlt->hide();
    listLayout->addWidget(gbAlt);
    return TSG;
}

QWidget *TFStdDev::buildRecordPage()
{
    TSR = new QWidget;
    TSR->setObjectName(u"TSR"_s);
    auto *recordLayout = new QVBoxLayout(TSR);
    recordLayout->setContentsMargins(4, 4, 4, 4);
    // LC holds the bound editors and stays hidden until bindEditor gets the first one. FormShow
    // takes a hidden LC as one sign that the record page is not needed.
    LC = new QWidget(TSR);
    LC->setObjectName(u"LC"_s);
    LCLayout = new QVBoxLayout(LC);
    LCLayout->setContentsMargins(0, 0, 0, 0);
    LC->hide();
    recordLayout->addWidget(LC);
    RDBD = new vp::ListGrid(TSR);
    RDBD->setObjectName(u"RDBD"_s);
    RDBD->setFilterRowVisible(false);
    // Shown by setRecordDataSet once there is a dataset. recordGridVisible tests this hidden flag
    // to decide whether commands act on record rows or on the list.
    RDBD->hide();
    // The record grid's own command, on its context menu.
    RDBD->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    RDBD->view()->addAction(action(u"ARecSatirSil"_s));
    recordLayout->addWidget(RDBD, 1);
    return TSR;
}

QWidget *TFStdDev::buildDetailPage()
{
    TSD = new QWidget;
    TSD->setObjectName(u"TSD"_s);
    auto *detailLayout = new QVBoxLayout(TSD);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    // The grid gets its dataset in FormCreate when a detail table is configured. Until then
    // DBD->dataSet() is null, and PCChange, AlanlariOku and others use that as the test for having
    // a detail.
    DBD = new vp::ListGrid(TSD);
    DBD->setObjectName(u"DBD"_s);
    DBD->setFilterRowVisible(false);
    detailLayout->addWidget(DBD);
    return TSD;
}

QToolBar *TFStdDev::buildNavigationBar()
{
    BMBarDBNav = new QToolBar(this);
    BMBarDBNav->setObjectName(u"BMBarDBNav"_s);
    BMBarDBNav->addAction(action(u"AIlkKayit"_s));
    BMBarDBNav->addAction(action(u"AOnceki"_s));
    // The text is written by RecordNoShow, which code that moves, adds or removes list rows has to
    // call.
    mnuRecInfo = new QLabel(u"0/0"_s, BMBarDBNav);
    mnuRecInfo->setObjectName(u"mnuRecInfo"_s);
    BMBarDBNav->addWidget(mnuRecInfo);
    BMBarDBNav->addAction(action(u"ASonraki"_s));
    BMBarDBNav->addAction(action(u"ASonKayit"_s));
    for (const QString &n :
        { u"AGruplama"_s, u"AGrupAltBilgi"_s, u"AAltBilgi"_s, u"AGFilitre"_s, u"AHizliMod"_s })
        BMBarDBNav->addAction(action(n));
    return BMBarDBNav;
}

void TFStdDev::connectListGrid()
{
    // The dataset is set first because the connections below use the grid's data model and the
    // selection model of its view.
    DBG->setDataSet(&tDBG);
    connect(DBG, &vp::ListGrid::filterChanged, this, [this](const vp::FilterGroup &criteria) {
        runAction([&] { DBGDataControllerFilterBeforeChange(criteria); });
    });
    connect(DBG, &vp::ListGrid::sortChanged, this, [this](const QList<vp::SortColumn> &columns) {
        runAction([&] { DBGDataControllerSortingChanged(columns); });
    });
    // A row the grid posts itself (a change of row, Enter) fails like a save does.
    connect(DBG->dataModel(), &TDDSetModel::writeFailed, this, [this](const QString &message) {
        // While the row is still being edited, tDBGPostError shows the error, offers the repair
        // and ends in an abort. The plain message below is therefore for a failure that left the
        // list closed or back in Browse.
        runAction([&] {
            if (tDBG.isActive() && tDBG.state() != DataSetState::Browse)
                tDBGPostError(tDBG, message);
            m_sdm.ui().showMessage(vp::MessageKind::Error, message);
        });
    });
    connect(DBG, &vp::ListGrid::newRowFailed, this, [this](const QString &message) {
        m_sdm.ui().showMessage(vp::MessageKind::Error, message);
    });
    connect(DBG->view(), &QAbstractItemView::doubleClicked, this,
        [this] { runAction(&TFStdDev::AYenileExecute); });
    connect(DBG->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            // Moves made by the program set m_syncing and are ignored here. A row under edit holds
            // the dataset where it is, and an equal row number means that the dataset already
            // stands there, which ends the echo between grid and dataset.
            if (m_syncing || !current.isValid() || !tDBG.isActive()
                || tDBG.state() != DataSetState::Browse || current.row() == tDBG.currentRow())
                return;
            runAction([&] { tDBG.setCurrentRow(current.row()); });
        });
    connect(TabG, &QTabBar::currentChanged, this,
        [this](int index) { runAction([&] { TabGChange(index); }); });
    // The wheel event goes to the viewport and not to the view, so the filter for it is installed
    // there.
    DBG->view()->viewport()->installEventFilter(this);
}

void TFStdDev::bindDataSetHooks()
{
    tDBG.BeforeOpen = [this](TDDSet &s) { tDBGBeforeOpen(s); };
    tDBG.AfterOpen = [this](TDDSet &s) { tDBGAfterOpen(s); };
    tDBG.BeforePost = [this](TDDSet &s) { tDBGBeforePost(s); };
    tDBG.AfterPost = [this](TDDSet &s) { tDBGAfterPost(s); };
    tDBG.BeforeDelete = [this](TDDSet &s) { tDBGBeforeDelete(s); };
    tDBG.OnCalcFields = [this](TDDSet &s) { tDBGCalcFields(s); };
    tDBG.OnNewRecord = [this](TDDSet &s) { tDBGNewRecord(s); };
    tDBG.AfterScroll = [this](TDDSet &s) { tDBGAfterScroll(s); };
    tDBG.AfterCancel = [this](TDDSet &s) { tDBGAfterCancel(s); };
    // A new row has no stored old values, so its values at the time of the insert are kept.
    // listModified compares with them to tell typed input from defaults.
    tDBG.AfterInsert = [this](TDDSet &s) {
        m_insertedValues.clear();
        for (int i = 0; i < s.fieldCount(); ++i)
            m_insertedValues << s.field(i).Value();
    };
    TDBD.BeforeOpen = [this](TDDSet &s) { TDBDBeforeOpen(s); };
    connect(&tDBG, &TDDSet::stateChanged, this, [this] {
        updateStateText();
        updateActions();
    });
    // A reset model loses its current index, so the grid is set back on the row of the dataset.
    connect(&tDBG, &TDDSet::rowsReset, this, [this] {
        syncGridRow();
        updateActions();
    });
}

void TFStdDev::tDBGAfterOpen(TDDSet &) { m_sdm.AddSqlTrace(u"Grid After Open"_s); }

void TFStdDev::tDBGAfterScroll(TDDSet &)
{
    // syncGridRow raises the flag while it moves the grid's current index. A scroll caused by that
    // move must not start another round of reloading.
    if (m_syncing)
        return;
    RecordNoShow();
    syncGridRow();
    // The other pages depend on the current list row: the record dataset or the detail is opened
    // again for the new key, and the editors take the values of the new row. On the list page
    // neither is loaded.
    if (currentPage() == 1) {
        if (m_recordSet && m_recordSet->isActive())
            TDDSet::ReopenDataSet(*m_recordSet);
        loadEditors();
    } else if (currentPage() == 2 && TDBD.isActive()) {
        TDDSet::ReopenDataSet(TDBD);
    }
    updateActions();
}

void TFStdDev::syncGridRow()
{
    QAbstractItemView *v = DBG->view();
    if (!v->model() || !tDBG.isActive())
        return;
    const int row = tDBG.currentRow();
    if (row < 0 || row >= v->model()->rowCount())
        return;
    // The column the user was in is kept; without a current cell it is -1 and becomes 0. NoUpdate
    // below moves the current cell without touching the selected rows, so a selection of several
    // rows survives.
    const int column = qMax(0, v->currentIndex().column());
    const QModelIndex index = v->model()->index(row, column);
    if (v->currentIndex() == index)
        return;
    m_syncing = true;
    v->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_syncing = false;
}

void TFStdDev::updateStateText()
{
    SBar->showMessage(m_sdm.TranslateText(stateText(tDBG.state())));
}

// ---------------------------------------------------------------------------------------------
// Design values and record editors

void TFStdDev::setFieldLabel(const QString &field, const QString &label)
{
    // Labels are stored under the upper-case name, so fieldLabel finds them whatever the case. For
    // a field without a label it returns the field name as it was given.
    m_labels.insert(field.toUpper(), label);
    tDBG.setDisplayLabel(field, label);
}

QString TFStdDev::fieldLabel(const QString &field) const
{
    return m_labels.value(field.toUpper(), field);
}

void TFStdDev::setRecordDataSet(TDDSet *set)
{
    m_recordSet = set;
    RDBD->setDataSet(set);
    RDBD->setVisible(set != nullptr);
    if (!set)
        return;
    // The handler already on the dataset is kept and called after the check on the list row, so
    // both apply. A null dataset leaves before this and just empties and hides the grid.
    m_recordBeforeInsert = set->BeforeInsert;
    set->BeforeInsert = [this](TDDSet &s) {
        // A record row needs the key of its list row, which exists only once that row is posted.
        if (tDBG.state() == DataSetState::Insert) {
            try {
                // Editor values go into the fields before the required fields are checked, and the
                // post comes last. When it fails, the error is shown and the abort stops the
                // insert of the record row, so no row without a key appears.
                postEditors();
                ZorunluAlanKontrol();
                tDBG.post();
            } catch (const vp::sql::SqlError &e) {
                m_sdm.ui().showMessage(vp::MessageKind::Error, e.message());
                throw vp::SilentAbort();
            }
        }
        if (m_recordBeforeInsert)
            m_recordBeforeInsert(s);
    };
}

void TFStdDev::bindEditor(QWidget *editor, const QString &fieldName)
{
    m_editors.bind(editor, fieldName);
    LC->show();
}

void TFStdDev::loadEditors()
{
    // With no current row the editors are told so through hasRow. In Browse the whole editor area
    // is disabled unless AutoEdit is on, which is how AGorExecute shows a record without letting
    // it be changed.
    m_editors.load(tDBG, hasRow());
    LC->setEnabled(tDBG.state() != DataSetState::Browse || tDBG.AutoEdit);
}

void TFStdDev::postEditors()
{
    // The condition mirrors loadEditors: a record shown for reading has disabled editors, and
    // their contents must not be written back to the row.
    if (!hasRow() || (tDBG.state() == DataSetState::Browse && !tDBG.AutoEdit))
        return;
    m_editors.store(tDBG);
}

// ---------------------------------------------------------------------------------------------
// The opener's hand-over

void TFStdDev::receiveOpenRequest(const vp::gui::FormOpenRequest &request)
{
    // The opener writes the list dataset's eFilter itself.
    m_filterText = request.filter;
    // This number decides more than the first page. With 1, saving or cancelling closes the form;
    // with 0, both return to the list. With 2, going back from the detail closes or hides the
    // form.
    m_startPage = request.startPage;
    m_shownModally = request.shownModally;
    m_pick = request.pick;
}

void TFStdDev::setOpenerFilter(const QString &filter)
{
    // The text is kept twice, as the opener's filter of the form and as the filter the dataset
    // queries with.
    m_filterText = filter;
    tDBG.eFilter = filter;
}

bool TFStdDev::rightFlag(int digit) const
{
    // Rights have the digits 2 to 9; a digit outside that range counts as granted and never
    // reaches the array.
    return digit >= 2 && digit <= 9 ? m_rights[digit] : true;
}

bool TFStdDev::hasPage(QWidget *page) const { return page && PC->indexOf(page) >= 0; }

int TFStdDev::currentPage() const
{
    // The widget is compared and not the tab index, because FormShow may remove pages: once the
    // record page is gone, the detail page has index 1. An unknown widget counts as the list.
    QWidget *w = PC->currentWidget();
    if (w && w == TSR.data())
        return 1;
    if (w && w == TSD.data())
        return 2;
    return 0;
}

void TFStdDev::setPage(int page)
{
    // A page that was removed is ignored and the current one stays. The method only switches the
    // widget; callers follow with PCChange to open the datasets and set the caption.
    QWidget *w = page == 1 ? TSR.data() : page == 2 ? TSD.data() : TSG;
    if (hasPage(w))
        PC->setCurrentWidget(w);
}

// This upper-case name is the key for the stored design, the layout file, the report folder and
// the documents folder, so renaming the object separates a form from all of them.
QString TFStdDev::formName() const { return objectName().toUpper(); }

QMenuBar *TFStdDev::formMenu() const { return findChild<QMenuBar *>(); }

// ---------------------------------------------------------------------------------------------
// Creation and show

void TFStdDev::presetDates(int code)
{
    const QDate today = QDate::currentDate();
    QDate first = ZeroDate;
    QDate second = ZeroDate;
    // On 15 May, code 1 gives 15 May twice, code 2 gives 1 to 31 May, code 3 gives 1 January to 31
    // December and code 4 gives 15 to 31 May. Other codes leave both at ZeroDate.
    switch (code) {
    case 1:
        first = second = today;
        break;
    case 2:
        first = TFSDM::FirstDayOfMonth(today);
        second = TFSDM::LastDayOfMonth(today);
        break;
    case 3:
        first = TFSDM::FirstDayOfYear(today);
        second = TFSDM::LastDayOfYear(today);
        break;
    case 4:
        first = today;
        second = TFSDM::LastDayOfMonth(today);
        break;
    default:
        break;
    }
    // SDTP1 is blocked because its handler pushes the second date; both dates are set here as a
    // pair.
    const QSignalBlocker b1(SDTP1);
    SDTP1->setDate(first);
    SDTP2->setDate(second);
}

void TFStdDev::FormCreate()
{
    m_sdm.AddSqlTrace(u"FormCreate_1 "_s);
    setDateDataset(&tDBG);
    setPage(0);
    m_sdm.AddSqlTrace(u"FormCreate_2 "_s);
    // A form that still bears the name of the base class loses it here, so formName() is empty for
    // it from this point on.
    if (objectName().toUpper() == u"FSTDDEV"_s)
        setObjectName(QString());
    // The caption is taken before the design is read, since ReadFormValues passes it on as the
    // default. It also remains the name under which the rights are looked up.
    m_formCaption = windowTitle();
    m_sdm.AddSqlTrace(u"FormCreate_3 "_s);
    presetDates(m_periodCode);
    m_dateField = m_designDateField;
    m_dateCondition.clear();
    m_tabCondition.clear();
    m_sdm.AddSqlTrace(u"FormCreate_4 "_s);
    // The dates set just before come from the period in the code. The stored design may bring
    // another period and another date field and then sets the dates again.
    ReadFormValues();
    m_sdm.AddSqlTrace(u"FormCreate_5 "_s);
    // The detail table and keys come from the design, so this follows ReadFormValues. With the
    // keys FISID and ID the filter reads "FISID=:ID", and the parameter takes its value from the
    // current row of the master tDBG.
    if (!m_detailTable.isEmpty()) {
        TDBD.close();
        TDBD.eTableName = m_detailTable;
        TDBD.setMaster(&tDBG);
        TDBD.eFilter = m_detailKey + u"=:"_s + m_masterKey;
        DBD->setDataSet(&TDBD);
    }
    m_sdm.AddSqlTrace(u"FormCreate_6 "_s);
    m_sdm.ReadConfigValue(u"Tasarim"_s, u"Form Tasarimi Aktif"_s, u"1"_s);
    m_sdm.AddSqlTrace(u"FormCreate_7 "_s);
    // The tabs use the group field, SQL and texts that readConfiguration has just stored, so this
    // cannot move ahead of ReadFormValues.
    BuildTabs();
    m_sdm.AddSqlTrace(u"FormCreate_8 "_s);
    TFormML::FormCreate();
    if (m_sdm.ReadConfigValue(
            u"Genel"_s, u"Ayni Anda Acilan Programlarda Renk Ayrimi Kullaniliyor"_s, u"0"_s)
        == u"1"_s) {
        // The index is drawn once per run, so the bars of one running program share a colour and
        // differ from those of another. Without the automatic fill the palette colour would not be
        // painted.
        const QColor c = runColour(m_sdm.startup.listBarColorIndex, palette());
        for (QToolBar *bar : { BMBarSmlStd, BMBarCaption }) {
            QPalette p = bar->palette();
            p.setColor(QPalette::Window, c);
            bar->setPalette(p);
            bar->setAutoFillBackground(true);
        }
    }
    m_growToMainWindow = m_sdm.ReadConfigValue(
                             u"Sistem"_s, u"Standart Ekran Boyutu %70 den kucukse buyut"_s, u"1"_s)
        == u"1"_s;
}

void TFStdDev::ReadFormValues()
{
    // The values set in the code go in as defaults, and what comes back is applied by
    // readConfiguration. An empty result leaves the form as the code set it up.
    vp::stddev::DesignValues design;
    design.caption = m_formCaption;
    design.recordCaption = m_recordCaptionDefault;
    design.detailCaption = m_detailCaptionDefault;
    design.maximized = isMaximized();
    design.maxRows = m_sdm.startup.listRecordCount;
    design.listEditable = m_listEditable;
    design.detailEditable = m_detailEditable;
    design.tableName = tDBG.eTableName;
    design.filter = tDBG.eFilter;
    design.columns = tDBG.eColumns;
    design.order = tDBG.eOrder;
    design.width = width();
    design.height = height();
    design.dateField = m_designDateField;
    design.periodCode = m_periodCode;
    if (const std::optional<vp::stddev::FormRow> row
        = vp::stddev::FormDesign(m_sdm, formName()).readOrCreate(design))
        readConfiguration(*row);
}

void TFStdDev::readConfiguration(const vp::stddev::FormRow &row)
{
    m_recordPageActive = row.recordPageActive;
    m_detailTable = row.detailTable;
    m_detailKey = row.detailKey;
    m_masterKey = row.masterKey;
    m_designActive = row.designActive;
    if (row.maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        // A stored size of 100 or less counts as not set, and the present width or height stays,
        // each judged on its own.
        resize(row.width > 100 ? row.width : width(), row.height > 100 ? row.height : height());
    }
    if (!QCoreApplication::applicationFilePath().contains(u"OWK"_s, Qt::CaseInsensitive)
        && m_sdm.ReadConfigValue(
               u"Sistem"_s, u"Ana Ekranda Formlar ToolBar Altinda Kalsın"_s, u"1"_s)
            == u"1"_s) {
        const QWidgetList tops = QApplication::topLevelWidgets();
        // The form is moved to a fixed place only when some other top-level window holds a child
        // named "MainImage", the sign used here for a main window.
        for (QWidget *w : tops) {
            if (w != this && w->findChild<QWidget *>(u"MainImage"_s)) {
                move(50, 150);
                break;
            }
        }
    }
    m_listCaption = m_sdm.TranslateText(row.listCaption);
    m_recordCaption = row.recordCaption != row.listCaption ? m_sdm.TranslateText(row.recordCaption)
                                                           : m_listCaption;
    // Despite its source this is used as a field name: rowCaption looks it up in the list and
    // shows the value of the current row. A text that names no field leaves the record caption.
    m_captionField = row.detailCaption != row.listCaption ? m_sdm.TranslateText(row.detailCaption)
                                                          : m_listCaption;
    // An absent value keeps the limit from the start-up settings, which is not the same as a
    // stored zero.
    if (row.maxRows)
        m_maxRows = *row.maxRows;
    m_listEditable = row.listEditable;
    m_detailEditable = row.detailEditable;
    DBG->setInsertingAllowed(m_listEditable);
    DBG->setNewItemRowVisible(m_listEditable);
    DBD->setInsertingAllowed(m_detailEditable);
    DBD->setNewItemRowVisible(m_detailEditable);
    m_dateField = row.dateField;
    m_periodCode = row.periodCode;
    // The period may differ from the one FormCreate used, so the dates are set again. Without a
    // date field there is nothing to limit and the bar is hidden.
    presetDates(m_periodCode);
    PStdT->setHidden(m_dateField.isEmpty());
    m_groupField = row.groupField;
    m_tabWidth = row.tabWidth;
    m_groupSql = row.groupSql;
    m_groupTexts = row.groupTexts;
    m_requiredFields = row.requiredFields;
    m_requiredList = m_requiredFields.split(u',', Qt::SkipEmptyParts);
    // The list may be stored with blanks, such as "KOD, AD"; without the trim the second name
    // would match no field.
    for (QString &n : m_requiredList)
        n = n.trimmed();
    // A stored label names a component: the actions are searched first, then the child widgets. A
    // name found in neither is ignored.
    for (const auto &[component, text] : row.labels) {
        if (QAction *a = m_actions.value(component))
            a->setText(text);
        else if (auto *w = findChild<QWidget *>(component))
            vp::gui::setControlCaption(w, text);
    }
}

void TFStdDev::BuildTabs()
{
    if (m_tabWidth > 0)
        TabG->setMinimumWidth(m_tabWidth);
    if (m_groupField.isEmpty())
        return;
    // Adding the first tab makes it current and would fire TabGChange, which runs the query; the
    // blocker holds that back until FormShow opens the list.
    const QSignalBlocker block(TabG);
    while (TabG->count() > 0)
        TabG->removeTab(0);
    const QStringList tabs
        = vp::stddev::FormDesign(m_sdm, formName()).groupTabs(m_groupSql, m_groupTexts);
    // Without tabs the bar stays hidden and no tab condition is set. With tabs it gets its height
    // and is shown.
    if (tabs.isEmpty())
        return;
    for (const QString &t : std::as_const(tabs))
        TabG->addTab(t);
    TabG->setFixedHeight(24);
    TabG->show();
}

void TFStdDev::FormShow()
{
    WaitCursor wait;
    if (const std::optional<vp::stddev::StoredWindow> stored
        = vp::stddev::FormDesign(m_sdm, formName()).storedWindow()) {
        if (stored->maximized) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            // A window stored on a larger screen is cut to the free area of the present one: 1900
            // pixels stored on a screen with 1366 free give 1366. A zero in either size leaves the
            // window as it is.
            QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 4096, 4096);
            if (stored->width != 0 && stored->height != 0)
                resize(qMin(stored->width, area.width()), qMin(stored->height, area.height()));
        }
    }
    if (BESubelerItem->isVisible())
        BESubeler->setText(vp::loginState().allowedBranchCodes);
    PC->tabBar()->hide();
    // The list is opened before AlanlariOku because a header can take its stored layout only when
    // the columns exist.
    OpenListTable();
    AlanlariOku();
    setPage(m_startPage);
    if (m_startPage == 0) {
        if (tDBG.isActive() && !tDBG.isEmpty() && tDBG.state() == DataSetState::Browse)
            tDBG.first();
        DBG->view()->setFocus();
    }
    m_chosen = false;
    // Pages the form does not need leave the page control; their widgets stay for the grids.
    if (m_detailTable.isEmpty() && !DBD->dataSet() && hasPage(TSD))
        PC->removeTab(PC->indexOf(TSD));
    // The record page goes only when the design does not ask for it and there are no editors, no
    // visible editor area and no record dataset. RecordShow then edits in the list grid.
    if (!m_recordPageActive && hasPage(TSR) && LC->isHidden() && m_editors.isEmpty()
        && !m_recordSet)
        PC->removeTab(PC->indexOf(TSR));
    // Called after the removal, so it works with the pages that remain and opens the datasets of
    // the start page.
    PCChange();
    if (m_startPage == 1) {
        // A form opened straight on a record is there to be edited, so the editors are enabled
        // even though the list is in Browse.
        tDBG.AutoEdit = true;
        mnuFormCaption->setText(rowCaption().isEmpty() ? m_recordCaption : rowCaption());
        loadEditors();
        if (QWidget *first = m_editors.first())
            first->setFocus();
    } else if (m_startPage == 2) {
        mnuFormCaption->setText(rowCaption());
        ADetayExecute();
    } else if (!m_listCaption.isEmpty()) {
        mnuFormCaption->setText(m_listCaption);
    }
    if (mnuFormCaption->text().isEmpty())
        mnuFormCaption->setText(m_formCaption);
    // The rights come after the pages are settled: ApplyFormRights asks whether the record page
    // exists and, if not, sets the editing of the list grid by them.
    ApplyFormRights(vp::loginRightsCode(), m_formCaption);
    TFormML::FormShow();
    m_sdm.RegisterFormCaption(m_formCaption);
    updateActions();
}

QString TFStdDev::rowCaption() const
{
    if (m_captionField.isEmpty())
        return {};
    // The value of the caption field names the record, such as a customer's name in the title. No
    // row, no such field or an empty value falls back to the record caption.
    TDDField *f = hasRow() ? tDBG.findField(m_captionField) : nullptr;
    if (f && !f->IsNull() && !f->AsString().isEmpty())
        return f->AsString();
    return m_recordCaption;
}

void TFStdDev::applyRowCaption()
{
    const int page = currentPage();
    QString caption = page == 0 ? m_listCaption : rowCaption();
    // An empty result falls back to the record caption on the record page, and otherwise to the
    // window title taken in FormCreate, so the bar is not left blank while that title has a text.
    if (caption.isEmpty())
        caption = page == 1 && !m_recordCaption.isEmpty() ? m_recordCaption : m_formCaption;
    mnuFormCaption->setText(caption);
}

// ---------------------------------------------------------------------------------------------
// The list query

void TFStdDev::openListOrThrow()
{
    WaitCursor wait;
    // A changed list row is posted first, because the new query would discard it. An unchanged row
    // is not posted. When the post fails, the abort skips the query and the row stays as typed.
    if (m_startPage == 0 && listEditing() && listModified()) {
        try {
            tDBG.post();
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ui().showMessageFmt(
                vp::MessageKind::Error, u"Kayıt yapılamadı : %s"_s, { e.message() });
            throw vp::SilentAbort();
        }
    }
    vp::ListQueryInput in;
    in.userFilter = m_userFilter;
    in.dateField = m_dateField;
    // The editors' own visibility follows the toolbar's room; their items say whether they are
    // part of the bar.
    in.dateBarVisible = !PStdT->isHidden() && m_firstDateItem->isVisible()
        && m_secondDateItem->isVisible() && !SDTP1->text().trimmed().isEmpty()
        && !SDTP2->text().trimmed().isEmpty();
    in.firstDate = SDTP1->date();
    in.secondDate = SDTP2->date();
    // The date condition of the last run goes in beside the new dates, and the one built now is
    // kept for the next run, so m_dateCondition must be changed only here and where FormCreate
    // resets it.
    in.previousDateCondition = m_dateCondition;
    in.tabCondition = m_tabCondition;
    in.maxRows = m_maxRows;
    in.branch.pickerVisible = BESubelerItem->isVisible();
    in.branch.pickerCodes = BESubeler->text();
    in.branch.allowedCodes = vp::loginState().allowedBranchCodes.split(u',', Qt::SkipEmptyParts);
    for (QString &c : in.branch.allowedCodes)
        c = c.trimmed();
    // The branch rule needs the column names. An open list gives them from its fields without
    // asking the server; a closed one asks the connection for the columns of its table.
    if (tDBG.isActive()) {
        for (int i = 0; i < tDBG.fieldCount(); ++i)
            in.branch.tableFields << tDBG.field(i).FieldName;
    } else if (!tDBG.TableNameFind().isEmpty()) {
        in.branch.tableFields = tDBG.connection()->tableColumns(tDBG.TableNameFind());
    }
    in.branch.branchBound = tDBG.eSubeZorunlu;
    in.literals = vp::SqlLiterals::of(tDBG.connection()->dialect());
    // Building can fail with a ListQueryError and running with a SqlError. Both pass through to
    // the caller, because OpenList and OpenListTable treat them differently.
    const vp::ListQuery q = vp::buildListQuery(in);
    m_dateCondition = q.dateCondition;
    vp::reopenList(q, tDBG);
    RecordNoShow();
}

void TFStdDev::OpenList()
{
    // A bad condition is shown and aborts. A database error is shown too, then the missing columns
    // are added in case the table is older than the form; the abort follows either way, so the
    // query is not repeated here. A failed repair goes to the trace, as the user has already seen
    // the first error.
    try {
        openListOrThrow();
    } catch (const vp::ListQueryError &e) {
        m_sdm.ShowMessageAndAbort(e.message());
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ui().showMessage(vp::MessageKind::Error, e.message());
        try {
            tDBG.AddMissingColumns();
        } catch (const vp::sql::SqlError &repair) {
            m_sdm.AddSqlTrace(repair.message(), true);
        }
        RecordNoShow();
        throw vp::SilentAbort();
    }
}

void TFStdDev::OpenListTable()
{
    // With neither SQL nor a table name there is nothing to query, and a form without a list still
    // opens.
    if (tDBG.CommandText().isEmpty() && tDBG.eTableName.isEmpty())
        return;
    // A closed list starts without the filter of its last use. The SQL is cleared so that it is
    // built from the table name, unless eNotClrCT protects a text set by the form.
    if (!tDBG.isActive()) {
        tDBG.setFiltered(false);
        tDBG.setFilter(QString());
        if (!tDBG.eNotClrCT)
            tDBG.setCommandText(QString());
    }
    // Gives the database error as text, or nothing. A bad condition is shown at once and returns
    // nothing as well, since neither reconnecting nor repairing the table would cure it.
    auto firstError = [this]() -> std::optional<QString> {
        try {
            openListOrThrow();
            return std::nullopt;
        } catch (const vp::ListQueryError &e) {
            m_sdm.ui().showMessage(vp::MessageKind::Error, e.message());
            return std::nullopt;
        } catch (const vp::sql::SqlError &e) {
            return e.message();
        }
    };
    std::optional<QString> error = firstError();
    if (!error)
        return;
    vp::sql::SqlConnection *c = tDBG.connection();
    // An error that speaks of the connection, or a connection that is no longer open, is answered
    // by closing it and trying once more. If that works, the user sees nothing of it.
    if (error->contains(u"Bağlantı "_s) || error->contains(u"Connection"_s, Qt::CaseInsensitive)
        || !c->isOpen()) {
        c->close();
        error = firstError();
        if (!error)
            return;
    }
    const QString question
        = m_sdm.TranslateText(u"Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?"_s)
        + u'\n' + m_sdm.TranslateText(u"Hata Mesajı"_s) + u" : "_s + *error + u' '
        + tDBG.TableNameFind();
    // Changing the table needs the user's consent here, while OpenList adds the columns without
    // asking.
    if (m_sdm.AskYesNoCancel(question)) {
        try {
            tDBG.AddMissingColumns();
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ui().showMessage(vp::MessageKind::Error, e.message());
        }
    }
}

void TFStdDev::DBGDataControllerFilterBeforeChange(const vp::FilterGroup &criteria)
{
    // The conditions go to the server as SQL, so the filter in memory is switched off and cannot
    // hide rows of the new result.
    tDBG.setFiltered(false);
    if (criteria.isEmpty()) {
        m_userFilter.clear();
    } else {
        vp::CriteriaOptions options;
        options.containsSearch
            = m_sdm.ReadConfigValue(u"Rezervasyon"_s,
                  u"Misafir adi filtresinde otomatik iceren aramasi kullan"_s, u"1"_s)
            == u"1"_s;
        options.literals = vp::SqlLiterals::of(tDBG.connection()->dialect());
        // When a condition cannot be translated, the abort comes before the assignment and before
        // OpenList, so the earlier m_userFilter stays in force.
        try {
            m_userFilter = vp::criteriaWhere(criteria, vp::filterFieldsOf(tDBG), options);
        } catch (const vp::ListQueryError &e) {
            m_sdm.ShowMessageAndAbort(e.message());
        }
    }
    OpenList();
}

void TFStdDev::DBGDataControllerSortingChanged(const QList<vp::SortColumn> &columns)
{
    // The fields are needed to turn grid columns into an order clause, so a closed list is opened
    // first.
    if (!tDBG.isActive())
        openListOrThrow();
    const QString order = vp::sortOrder(columns, vp::filterFieldsOf(tDBG));
    // Columns that give no order leave the list as it is. Otherwise eOrder is replaced for good,
    // so later queries of this form keep the order.
    if (order.isEmpty())
        return;
    tDBG.close();
    tDBG.eOrder = order;
    OpenList();
}

void TFStdDev::TabGChange(int index)
{
    // The bar reports -1 when it has lost its last tab.
    if (index < 0)
        return;
    WaitCursor wait;
    try {
        // The tab's text is its value: it is combined with the group field into a condition that
        // stays in m_tabCondition, so later filters and dates work within the chosen tab.
        m_tabCondition = vp::tabCondition(
            TabG->tabText(index), m_groupField, vp::SqlLiterals::of(tDBG.connection()->dialect()));
    } catch (const vp::ListQueryError &e) {
        m_sdm.ShowMessageAndAbort(e.message());
    }
    OpenList();
}

void TFStdDev::AFilitreExecute()
{
    // On the detail page just the detail is read again. Elsewhere the list is closed first, so
    // openListOrThrow takes the column names from the table and not from the old result.
    if (currentPage() == 2) {
        TDDSet::ReopenDataSet(TDBD);
        return;
    }
    tDBG.close();
    OpenList();
}

void TFStdDev::BESubelerButtonClick()
{
    BESubeler->setText(m_sdm.FillBranchChoices(BESubeler->text()));
    // The text was set by the chooser, not typed; clearing the mark keeps editingFinished from
    // running the same query once more when the box loses the focus.
    BESubeler->setModified(false);
    if (currentPage() == 0)
        OpenList();
    else if (currentPage() == 2)
        TDDSet::ReopenDataSet(TDBD);
}

// ---------------------------------------------------------------------------------------------
// Rights and enabling rules

void TFStdDev::ApplyFormRights(const QString &rightsCode, const QString &formCaption)
{
    // Each right starts as granted, so a program without the rights check leaves them all on, and
    // a digit taken away by an earlier call does not linger.
    for (bool &r : m_rights)
        r = true;
    if (m_sdm.startup.rightsCheck) {
        static const char16_t *const names[] = { u"AEkle", u"AYenile", u"ASil", u"ASec", u"ACogalt",
            u"AYazdir", u"AListele", u"ADetay" };
        // The position in the table gives the digit: names[0] is digit 2 and names[5], AYazdir, is
        // digit 7. The order of the names must therefore not change.
        for (int digit = 2; digit <= 9; ++digit) {
            m_rights[digit] = HasFormRight(m_sdm, rightsCode, formCaption, digit);
            if (QAction *a = action(QString::fromUtf16(names[digit - 2])))
                a->setEnabled(m_rights[digit] && !a->property("vpSeam").toBool());
        }
        if (QMenuBar *menu = formMenu()) {
            const QList<QAction *> items = menu->actions();
            // The entries of the form's own menu have rights of their own under the caption plus "
            // MENU". The third entry asks digit 3; the tenth and those after it share digit 9 with
            // the ninth.
            for (int i = 0; i < items.size(); ++i)
                items.at(i)->setEnabled(!items.at(i)->property("vpSeam").toBool()
                    && HasFormRight(
                        m_sdm, rightsCode, formCaption + u" MENU"_s, i < 9 ? i + 1 : 9));
        }
    }
    // Without a record page the rows are typed in the list grid itself, so the right to add
    // governs its new rows and the right to change governs AutoEdit.
    if (!hasPage(TSR)) {
        DBG->setInsertingAllowed(m_rights[2]);
        tDBG.AutoEdit = m_rights[3];
    }
    updateActions();
}

bool TFStdDev::hasRow() const
{
    // Three things must hold before a field of the current row is read: the list is open, it is
    // not empty, and it stands on a row.
    return tDBG.isActive() && !tDBG.isEmpty() && tDBG.currentRow() >= 0;
}

bool TFStdDev::listReadOnly() const
{
    return !(tDBG.eAllowedUpdateKinds & (ukInsert | ukModify | ukDelete));
}

// isHidden tells whether the grid was switched off for this form. isVisible would also be false
// while another page is in front.
bool TFStdDev::recordGridVisible() const { return m_recordSet && RDBD && !RDBD->isHidden(); }

bool TFStdDev::listEditing() const
{
    return tDBG.state() == DataSetState::Edit || tDBG.state() == DataSetState::Insert;
}

bool TFStdDev::listModified() const
{
    // Values are compared as text, so a field set to an equal value of another type does not count
    // as changed. An edited row is held against its old values, and calculated fields are left
    // out.
    if (tDBG.state() == DataSetState::Edit) {
        for (int i = 0; i < tDBG.fieldCount(); ++i) {
            const TDDField &f = tDBG.field(i);
            if (f.isDataField() && f.textOf(f.Value()) != f.textOf(f.OldValue()))
                return true;
        }
        return false;
    }
    // A new row is held against the values it had at the insert, so one with nothing but defaults
    // counts as unchanged and can be dropped without a question.
    if (tDBG.state() == DataSetState::Insert) {
        for (int i = 0; i < tDBG.fieldCount(); ++i) {
            const TDDField &f = tDBG.field(i);
            if (f.isDataField() && f.textOf(f.Value()) != f.textOf(m_insertedValues.value(i)))
                return true;
        }
    }
    return false;
}

void TFStdDev::updateActions()
{
    const bool row = hasRow();
    const bool browsing = tDBG.state() == DataSetState::Browse;
    const bool editing = listEditing();
    const int page = currentPage();
    const bool recordGrid = page == 1 && recordGridVisible();
    const TUpdateKinds kinds = tDBG.eAllowedUpdateKinds;
    const bool batch = tDBG.lockType() == vp::LockType::BatchOptimistic;
    // A closed list gives -1 and 0, which disables the four moves. With five rows and the last one
    // current, 4 < 4 is false, so next and last are off while first and previous are on.
    const int current = tDBG.isActive() ? tDBG.currentRow() : -1;
    const int count = tDBG.isActive() ? tDBG.recordCount() : 0;
    // An action is enabled when its rule holds and it is not marked "vpSeam". A name without an
    // action is skipped.
    auto set = [this](const char16_t *name, bool on) {
        if (QAction *a = action(QString::fromUtf16(name)))
            a->setEnabled(on && !a->property("vpSeam").toBool());
    };
    set(u"AEkle", m_rights[2] && kinds.testFlag(ukInsert) && (page == 0 || recordGrid));
    set(u"AYenile", m_rights[3] && row && kinds.testFlag(ukModify) && !editing);
    set(u"ASil",
        (m_rights[4] && row && kinds.testFlag(ukDelete) && browsing)
            || (kinds.testFlag(ukModify) && recordGrid));
    set(u"ASec", m_rights[5] && row && browsing);
    set(u"ACogalt",
        (m_rights[6] && row && kinds.testFlag(ukInsert) && browsing)
            || (kinds.testFlag(ukModify) && recordGrid));
    set(u"AKaydet", editing || (batch && page == 1));
    set(u"ARecSatirSil",
        kinds.testFlag(ukModify) && recordGrid && m_recordSet->isActive()
            && !m_recordSet->isEmpty());
    set(u"ADetay", m_rights[9] && page != 2 && hasPage(TSD));
    set(u"AGor", row);
    set(u"AOnceki", row && current > 0);
    set(u"AIlkKayit", row && current > 0);
    set(u"ASonraki", row && current < count - 1);
    set(u"ASonKayit", row && current < count - 1);
    set(u"ADgeri", page == 2);
    set(u"ADYenile", page == 2);
    // Grouping, footers and the extra filter row belong to the list grid, so their buttons
    // disappear on the other pages.
    const bool listPage = page == 0;
    for (const char16_t *n : { u"AGruplama", u"AGrupAltBilgi", u"AAltBilgi", u"AGFilitre" })
        action(QString::fromUtf16(n))->setVisible(listPage);
}

void TFStdDev::requireRight(int digit)
{
    // Needed besides the disabled buttons, because keys reach the handlers without passing through
    // the actions. The abort ends the caller, which needs no test of its own.
    if (!m_rights[digit])
        m_sdm.ShowMessageAndAbort(u"Yetkiniz Yok"_s);
}

// ---------------------------------------------------------------------------------------------
// Pages

void TFStdDev::RecordShow()
{
    // With a record page the editors take over, and the first one gets the focus. Without it the
    // row is edited in the list grid, and the rest of the method brings that row into view.
    if (hasPage(TSR)) {
        setPage(1);
        PCChange();
        loadEditors();
        if (QWidget *first = m_editors.first())
            first->setFocus();
        return;
    }
    DBG->view()->setFocus();
    if (QAbstractItemModel *m = DBG->view()->model(); m && tDBG.currentRow() >= 0) {
        const QModelIndex index = m->index(tDBG.currentRow(), 0);
        if (DBG->view()->currentIndex().row() != index.row()) {
            // A change of the view's row submits the model, which drops a new row nobody has
            // typed in yet (on an empty list the first row is always such a change).
            const QSignalBlocker block(DBG->view()->selectionModel());
            DBG->view()->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        // The blocked signals also keep the view from noticing its new current row, so the scroll
        // and the repaint are asked for explicitly.
        DBG->view()->scrollTo(index);
        DBG->view()->viewport()->update();
    }
}

void TFStdDev::RecordNoShow()
{
    if (!tDBG.isActive()) {
        mnuRecInfo->setText(u"0 / 0"_s);
        return;
    }
    const int count = tDBG.recordCount();
    // The list counts from 0 and the label from 1, so index 4 of 20 rows shows "5 / 20". A new row
    // takes the total as its number.
    const int number = tDBG.state() == DataSetState::Insert ? count : tDBG.currentRow() + 1;
    mnuRecInfo->setText(u"%1 / %2"_s.arg(number).arg(count));
}

void TFStdDev::PCChange()
{
    WaitCursor wait;
    const int page = currentPage();
    // The date bar is shown on the list page when there is a date field, and on the detail page in
    // any case.
    PStdT->setHidden(!((page == 0 && !m_dateField.isEmpty()) || page == 2));
    if (DBD->dataSet()) {
        try {
            // Entering the detail page reads the rows of the current master row, again if the
            // detail was already open, and goes to the last one. Leaving it closes the detail, so
            // scrolling the list costs no detail queries.
            if (page == 2) {
                if (!m_detailTable.isEmpty() && TDBD.isActive())
                    TDDSet::ReopenDataSet(TDBD);
                if (!TDBD.isActive())
                    TDBD.open();
                TDBD.last();
            } else {
                TDBD.close();
            }
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ui().showMessage(vp::MessageKind::Error, e.message());
            // A detail that cannot be opened gets its missing columns after the message. The page
            // stays in front, with the detail not loaded.
            TDBD.AddMissingColumns();
        }
    }
    if (m_recordSet) {
        try {
            // The record dataset is open just while its page is shown; saving and cancelling rely
            // on isActive to know whether it takes part.
            if (page == 1) {
                if (!m_recordSet->isActive())
                    m_recordSet->open();
            } else {
                m_recordSet->close();
            }
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ui().showMessage(vp::MessageKind::Error, e.message());
            m_recordSet->AddMissingColumns();
        }
    }
    // loadEditors disables the area for a record shown for reading; leaving the page takes that
    // back.
    if (page != 1)
        LC->setEnabled(true);
    applyRowCaption();
    updateActions();
}

void TFStdDev::ADetayExecute()
{
    if (!hasPage(TSD))
        return;
    setPage(2);
    PCChange();
}

// ---------------------------------------------------------------------------------------------
// Record actions

void TFStdDev::AEkleExecute()
{
    requireRight(2);
    // On the record page with its grid visible the new row belongs to the record dataset, whose
    // BeforeInsert first posts a new list row to get its key.
    if (currentPage() == 1 && recordGridVisible()) {
        RDBD->view()->setFocus();
        m_recordSet->append();
        return;
    }
    // A record still being edited is saved before the next one is opened, after a question, since
    // the insert would otherwise take its place. A missing required field or a failed post ends
    // the method here.
    if (currentPage() == 1 && listEditing()) {
        if (!m_sdm.ConfirmMessage(
                u"Girdiğiniz bilgiler kaydedilerek yeni bir kayıt açılacaktır. Emin misiniz?"_s))
            return;
        postEditors();
        ZorunluAlanKontrol();
        tDBG.post();
    }
    if (!tDBG.isActive())
        tDBG.open();
    // The kinds of update the dataset allows are checked apart from the user's rights: a read-only
    // list refuses even a user who may add.
    if (listReadOnly() || !tDBG.eAllowedUpdateKinds.testFlag(ukInsert)) {
        m_sdm.ShowMessageForm(u"Sadece Okuma Modu Aktif"_s);
        return;
    }
    tDBG.insert();
    RecordShow();
}

void TFStdDev::AYenileExecute()
{
    if (!m_rights[3])
        m_sdm.ShowMessageAndAbort(u"Yetkiniz Yok"_s);
    // A new row that is not posted yet is accepted even when hasRow fails; otherwise there must be
    // a current row. A double click on an empty list ends here.
    if (tDBG.state() != DataSetState::Insert && !hasRow())
        m_sdm.ShowMessageAndAbort(u"Kayıt Yok!"_s);
    if (listReadOnly() || !tDBG.eAllowedUpdateKinds.testFlag(ukModify)) {
        m_sdm.ShowMessageForm(u"Sadece Okuma Modu"_s);
        return;
    }
    // A row already under edit or just inserted is not put into edit again; the command then just
    // shows it.
    if (tDBG.state() == DataSetState::Browse)
        tDBG.edit();
    RecordShow();
}

void TFStdDev::AGorExecute()
{
    if (!hasRow())
        m_sdm.ShowMessageAndAbort(u"Kayıt Yok!"_s);
    // Must be off before RecordShow, whose loadEditors reads it to disable the editors.
    tDBG.AutoEdit = false;
    RecordShow();
}

void TFStdDev::ASecExecute()
{
    // Outside a choice the command just shows the record. When another form waits for a choice,
    // the first field of the row is taken as the key, handed over through chosenKey(), and the
    // form closes with mrPicked, which tells the caller that the key counts.
    if (!m_pick) {
        RecordShow();
        return;
    }
    m_chosenKey = hasRow() ? tDBG.field(0).AsString() : QString();
    vp::gui::chosenKey() = m_chosenKey;
    // Cleared before closing because a hidden form may be opened again later, and then not for a
    // choice.
    m_pick = false;
    m_chosen = true;
    closeForm(vp::gui::mrPicked);
}

void TFStdDev::ACogaltExecute()
{
    requireRight(6);
    TDDSet *source = nullptr;
    // On the list page the list row is copied, on the record page the row of the record grid. With
    // neither there is nothing to copy.
    if (currentPage() == 0)
        source = &tDBG;
    else if (currentPage() == 1 && recordGridVisible() && m_recordSet->isActive()
        && !m_recordSet->isEmpty())
        source = m_recordSet;
    if (!source)
        return;
    if (!source->isActive() || source->isEmpty() || source->currentRow() < 0)
        m_sdm.ShowMessageAndAbort(u"Kayıt Yok!"_s);
    // The values are read before the insert, which makes the new, empty row the current one.
    QVariantList values;
    for (int i = 0; i < source->fieldCount(); ++i)
        values << source->field(i).Value();
    source->insert();
    for (int i = 0; i < source->fieldCount(); ++i) {
        TDDField &f = source->field(i);
        const QString name = f.FieldName.toUpper();
        if (!f.isDataField() || !f.isInTable() || values.value(i).isNull())
            continue;
        // Keys must not be copied, or the new row would collide with its source. Left out are ID,
        // names containing OTOID, counter fields, the form's own exclusions, and a first field
        // with ID in its name: STOKID is skipped in column 0 but copied in column 3, where it
        // refers to another table.
        if (name == u"ID"_s || copyExclusions.contains(f.FieldName, Qt::CaseInsensitive)
            || name.contains(u"OTOID"_s) || f.kind == vp::FieldKind::AutoInc
            || (i == 0 && name.contains(u"ID"_s)))
            continue;
        f.setValue(values.value(i));
    }
    if (source == &tDBG) {
        RecordShow();
    } else {
        RDBD->view()->setFocus();
        if (QAbstractItemModel *m = RDBD->view()->model(); m && source->currentRow() >= 0)
            RDBD->view()->setCurrentIndex(m->index(source->currentRow(), 0));
    }
}

void TFStdDev::ASilExecute()
{
    if (currentPage() == 1 && recordGridVisible()) {
        QList<int> rows = RDBD->selectedRows();
        if (rows.isEmpty() && m_recordSet->currentRow() >= 0)
            rows << m_recordSet->currentRow();
        // Rows go from the highest index down, so the indexes still to come stay valid: deleting
        // row 5 first leaves row 2 where it was.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int r : std::as_const(rows)) {
            m_recordSet->setCurrentRow(r);
            m_recordSet->deleteRecord();
        }
        return;
    }
    if (listReadOnly() || currentPage() == 2)
        return;
    requireRight(4);
    if (!hasRow())
        m_sdm.ShowMessageAndAbort(u"Kayıt Yok!"_s);
    QList<int> rows = DBG->selectedRows();
    // With no selection the current row is deleted. A single selected row that is not the current
    // one is joined by the current one, and the question then names 2.
    if (rows.size() <= 1 && !rows.contains(tDBG.currentRow()))
        rows << tDBG.currentRow();
    const QString question = QString::number(rows.size()) + u' '
        + m_sdm.TranslateText(u"Adet Seçili Kayıt Silinecektir. Emin misiniz ? "_s);
    if (!m_sdm.AskYesNoCancel(question))
        return;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : std::as_const(rows)) {
        tDBG.setCurrentRow(r);
        // The names and values are saved before the delete, because reportDeleteError needs them
        // to search for the tables that refer to this row.
        QStringList names;
        QVariantList values;
        for (int i = 0; i < tDBG.fieldCount(); ++i) {
            names << tDBG.field(i).FieldName;
            values << tDBG.field(i).Value();
        }
        try {
            tDBG.deleteRecord();
        } catch (const vp::sql::SqlError &e) {
            RecordNoShow();
            // This aborts, so the rows after the failing one are not tried, and writeBatch below
            // is not reached.
            reportDeleteError(e, names, values);
        }
    }
    // In batch mode the deletions have only been collected so far; this sends them together.
    writeBatch(tDBG);
    RecordNoShow();
}

void TFStdDev::ARecSatirSilExecute()
{
    if (!m_recordSet || !RDBD->dataSet() || !m_recordSet->isActive())
        return;
    const QModelIndex at = RDBD->view()->currentIndex();
    // The row marked in the grid decides, and the dataset is moved to it before the question, so
    // the row deleted is the one the user sees marked.
    if (at.isValid() && at.row() < m_recordSet->recordCount())
        m_recordSet->setCurrentRow(at.row());
    if (m_recordSet->currentRow() < 0)
        return;
    if (!m_sdm.ConfirmMessage(u"Seçili Satır Silinecektir ; Emin misiniz ?"_s))
        return;
    m_recordSet->deleteRecord();
}

// Never returns: each path ends in an abort. An error other than a broken reference is shown as it
// is. For a broken reference the tables that hold the row are named; if that search fails, it goes
// to the trace and the message appears with an empty list.
void TFStdDev::reportDeleteError(
    const vp::sql::SqlError &error, const QStringList &keyFields, const QVariantList &keyValues)
{
    if (!vp::sql::SqlConnection::isReferenceViolation(error))
        m_sdm.ShowMessageAndAbort(error.message());
    QStringList tables;
    try {
        tables = vp::stddev::tablesHoldingRow(
            *tDBG.connection(), tDBG.TableNameFind(), keyFields, keyValues);
    } catch (const vp::sql::SqlError &e) {
        m_sdm.AddSqlTrace(e.message(), true);
    }
    m_sdm.ui().showMessageFmt(vp::MessageKind::Error,
        u"Silinen kayıtla ilişkili kayıtlar olduğu için kayıt silinemiyor! İlişkili tablo: %s"_s,
        { tables.join(u", "_s) });
    throw vp::SilentAbort();
}

void TFStdDev::ZorunluAlanKontrol()
{
    // The list is built again from the text, which a form may have changed since the design was
    // read.
    m_requiredList = m_requiredFields.split(u',', Qt::SkipEmptyParts);
    for (QString &n : m_requiredList)
        n = n.trimmed();
    // A form that is not on screen is not checked, since the user could not fill the field there.
    if (!isVisible())
        return;
    for (const QString &name : std::as_const(m_requiredList)) {
        TDDField *f = tDBG.isActive() ? tDBG.findField(name) : nullptr;
        // A name that is no field of the list is skipped, so an outdated design does not block
        // saving.
        if (!f)
            continue;
        if (f->IsNull() || f->AsString().isEmpty()) {
            m_sdm.ui().showMessageFmt(vp::MessageKind::Error,
                u"%s Alanı Doldurulması Zorunludur. Lütfen Kaydetmeden Önce Bu Alanı Doldurunuz"_s,
                { fieldLabel(f->FieldName) });
            // The first empty field stops everything: callers post right after this check and rely
            // on the exception, not on a result.
            throw vp::SilentAbort();
        }
    }
}

void TFStdDev::AZorunluExecute()
{
    if (vp::loginState().rightLevel < 5)
        m_sdm.ShowMessageAndAbort(u"Yetki Seviyesi 5 ten küçük olduğu için yapılamaz."_s);
    if (!tDBG.isActive())
        return;
    QStringList names;
    QList<bool> ticks;
    for (int i = 0; i < tDBG.fieldCount(); ++i) {
        // Both lists run in step with the fields, and pickFromList changes the ticks in place.
        names << tDBG.field(i).FieldName;
        ticks << m_requiredList.contains(tDBG.field(i).FieldName, Qt::CaseInsensitive);
    }
    if (!m_sdm.ui().pickFromList(names, ticks))
        return;
    QString text;
    for (int i = 0; i < names.size(); ++i)
        if (ticks.value(i))
            text += names.at(i) + u',';
    m_requiredFields = text;
    m_requiredList = text.split(u',', Qt::SkipEmptyParts);
    vp::stddev::FormDesign(m_sdm, formName()).saveRequiredFields(text);
}

void TFStdDev::saveRecord(bool navigating)
{
    WaitCursor wait;
    // First the editors are written to the row, then the required fields are checked, then the row
    // is posted. Any of these steps can abort, and the form then stays on the record with the
    // input kept.
    postEditors();
    ZorunluAlanKontrol();
    if (tDBG.isActive() && tDBG.state() != DataSetState::Browse) {
        try {
            tDBG.post();
        } catch (const vp::sql::SqlError &e) {
            tDBGPostError(tDBG, e.message());
        }
    }
    // The list goes before the record dataset, so the row whose key the record rows carry is
    // written before them.
    if (tDBG.isActive())
        writeBatch(tDBG);
    if (m_recordSet && m_recordSet->isActive()) {
        if (m_recordSet->state() != DataSetState::Browse)
            m_recordSet->post();
        // A group member is never filtered in memory, so nothing is switched off for the write.
        writeBatch(*m_recordSet);
        // Closed because the page is left or the row changes. Printing stays on the record and
        // needs its rows, so the dataset stays open then.
        if (!m_printing)
            m_recordSet->close();
    }
    DoAfterSave();
    RecordNoShow();
    if (!m_printing) {
        // A form opened on the record hands over the key and closes. When navigating, the key is
        // handed over too but the form stays, since navigate still has to move. A form that
        // started on the list goes back to it.
        if (m_startPage == 1 || navigating) {
            m_chosenKey = hasRow() ? tDBG.field(0).AsString() : QString();
            vp::gui::chosenKey() = m_chosenKey;
            if (!navigating)
                closeForm(QDialog::Accepted);
        } else {
            setPage(0);
            PCChange();
            syncGridRow();
        }
    }
    m_printing = false;
}

void TFStdDev::writeBatch(TDDSet &set)
{
    // Other lock types have already written at post, so there is nothing left to send for them.
    if (set.lockType() == vp::LockType::BatchOptimistic && set.eTransaction())
        set.eTransaction()->applyUpdates();
}

void TFStdDev::cancelBatch(TDDSet &set)
{
    // The row under edit is given up first, then the posted changes that wait in the transaction.
    if (set.state() != DataSetState::Browse)
        set.cancel();
    if (set.lockType() == vp::LockType::BatchOptimistic && set.eTransaction())
        set.eTransaction()->cancelUpdates();
}

void TFStdDev::AKaydetExecute() { saveRecord(false); }

void TFStdDev::BtnVazgecClick()
{
    // Typed text may still be only in the editors; without this listModified would miss it and no
    // question would come. A refusal throws, which also stops KapatExecute and FormCloseQuery when
    // they called this.
    postEditors();
    if (listModified()
        && !m_sdm.ConfirmMessage(u"Yaptığınız değişiklikler kaydedilmeyecek ! Emin misiniz ?"_s))
        throw vp::SilentAbort();
    if (m_recordSet && m_recordSet->isActive()) {
        cancelBatch(*m_recordSet);
        m_recordSet->close();
    }
    if (tDBG.isActive())
        cancelBatch(tDBG);
    RecordNoShow();
    // A form opened on the record has no list to go back to and closes.
    if (m_startPage == 1) {
        closeForm(QDialog::Rejected);
        return;
    }
    setPage(0);
    PCChange();
    syncGridRow();
}

void TFStdDev::KapatExecute()
{
    WaitCursor wait;
    switch (currentPage()) {
    case 1:
        // Closing while a record row is being typed gives up just that row, and the form stays. A
        // second press then cancels the record as a whole.
        if (m_recordSet && m_recordSet->isActive() && m_recordSet->state() == DataSetState::Insert)
            m_recordSet->cancel();
        else
            BtnVazgecClick();
        return;
    case 2:
        ADgeriExecute();
        return;
    default:
        break;
    }
    // A modal form must end its loop, so it closes in any case. Others are only hidden when the
    // setting is "1", which keeps the list loaded for the next use.
    if (m_shownModally) {
        closeForm(QDialog::Rejected);
    } else if (m_sdm.ReadConfigValue(
                   u"Sistem"_s, u"Formlar Kapata Bastıgında Hafizada Kalsın"_s, u"1"_s)
        == u"1"_s) {
        hide();
    } else {
        closeForm(QDialog::Rejected);
    }
}

void TFStdDev::ADgeriExecute()
{
    // From the list the detail is a side step and the way back is a change of page. A form that
    // started on the detail is left for good, by the same rule for hiding as in KapatExecute.
    if (m_startPage != 2) {
        setPage(0);
        PCChange();
        return;
    }
    if (m_shownModally)
        closeForm(QDialog::Accepted);
    else if (m_sdm.ReadConfigValue(
                 u"Sistem"_s, u"Formlar Kapata Bastıgında Hafizada Kalsın"_s, u"1"_s)
        == u"1"_s)
        hide();
    else
        closeForm(QDialog::Accepted);
}

void TFStdDev::ADYenileExecute() { TDDSet::ReopenDataSet(TDBD); }

void TFStdDev::navigate(void (TDDSet::*move)())
{
    if (!tDBG.isActive())
        return;
    // A row under edit is saved before the move. When that fails the abort leaves the method, so
    // the list does not move away from the unsaved row.
    if (tDBG.state() != DataSetState::Browse) {
        m_navigating = true;
        // The guard clears the flag also when saveRecord aborts.
        const auto done = qScopeGuard([this] { m_navigating = false; });
        saveRecord(true);
    }
    (tDBG.*move)();
    DBG->clearSelectedRows();
    if (QAbstractItemModel *m = DBG->view()->model(); m && tDBG.currentRow() >= 0) {
        // The dataset has moved already; the flag keeps the handler of currentRowChanged from
        // treating this selection as the user's and moving it again.
        m_syncing = true;
        DBG->view()->selectionModel()->setCurrentIndex(m->index(tDBG.currentRow(), 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_syncing = false;
    }
    RecordNoShow();
    if (currentPage() == 1)
        loadEditors();
}

void TFStdDev::AOncekiExecute() { navigate(&TDDSet::prior); }

void TFStdDev::ASonrakiExecute()
{
    navigate(&TDDSet::next);
    // Saving on the way closed the record dataset, so the page needs it opened again for the new
    // row. The detail gets the same treatment below.
    if (currentPage() == 1 && m_recordSet && !m_recordSet->isActive())
        m_recordSet->open();
    if (currentPage() == 2 && DBD->dataSet() && !TDBD.isActive())
        TDBD.open();
    if (currentPage() != 0)
        mnuFormCaption->setText(rowCaption());
}

void TFStdDev::AIlkKayitExecute() { navigate(&TDDSet::first); }

void TFStdDev::ASonKayitExecute() { navigate(&TDDSet::last); }

void TFStdDev::AOtoEditExecute() { tDBG.AutoEdit = true; }

// ---------------------------------------------------------------------------------------------
// Closing

void TFStdDev::closeForm(int result)
{
    // done() can lead back here through the close of the dialog. The flag makes that second call
    // harmless and tells reject that the close is already decided.
    if (m_closing)
        return;
    const QPointer<TFStdDev> self(this);
    m_closing = true;
    done(result);
    // A form that is freed on closing no longer exists after done(), so the flag is reset only if
    // the pointer still holds.
    if (self)
        m_closing = false;
}

void TFStdDev::reject()
{
    if (m_closing) {
        TFormML::reject();
        return;
    }
    // Starts as false, so an abort inside the query, a refused cancel for example, leaves the form
    // open, and so does a database error, which is shown.
    bool allowed = false;
    try {
        vp::runAbortable([&] { allowed = FormCloseQuery(); });
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ui().showMessage(vp::MessageKind::Error, e.message());
    }
    if (allowed)
        closeForm(QDialog::Rejected);
}

bool TFStdDev::FormCloseQuery()
{
    if (currentPage() == 1 && tDBG.isActive() && tDBG.state() != DataSetState::Browse) {
        if (!m_sdm.ConfirmMessage(u"Kaydetmeden kapatıyorsunuz. Emin misiniz?"_s))
            return false;
        // A record row that is still being inserted is cancelled by itself; otherwise the record
        // as a whole is given up through BtnVazgecClick.
        if (m_recordSet && m_recordSet->isActive()
            && m_recordSet->state() == DataSetState::Insert) {
            m_recordSet->cancel();
        } else {
            const int start = m_startPage;
            // The form closes here anyway: the cancel only takes the row back.
            m_startPage = 0;
            BtnVazgecClick();
            m_startPage = start;
        }
    }
    return true;
}

void TFStdDev::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    if (tDBG.isActive()) {
        // A changed row is offered for saving once more. At this point the close cannot be
        // stopped, so a failed post is just reported and the row is cancelled below.
        if (tDBG.state() != DataSetState::Browse && listModified()
            && m_sdm.ConfirmMessage(u"Yaptığınız değişiklik kaydedilecektir emin misiniz?"_s)) {
            try {
                tDBG.post();
            } catch (const vp::sql::SqlError &e) {
                m_sdm.ui().showMessage(vp::MessageKind::Error,
                    e.message() + u" : Form Kapanacaktır ! Kayıt Yapılamadı."_s);
            }
        }
        if (tDBG.state() != DataSetState::Browse)
            tDBG.cancel();
        tDBG.close();
    }
    SBar->clearMessage();
    if (DBD->dataSet() && TDBD.isActive()) {
        try {
            if (TDBD.state() != DataSetState::Browse)
                TDBD.cancel();
            TDBD.close();
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ui().showMessage(
                vp::MessageKind::Error, e.message() + u" : Table Kapatılamıyor"_s);
        }
    }
    // A hidden form keeps its members, so the request for a choice must not survive into the next
    // opening.
    m_pick = false;
    action = m_sdm.startup.windowedForms ? CloseAction::Free : CloseAction::Hide;
}

// ---------------------------------------------------------------------------------------------
// Window rules and keyboard

void TFStdDev::resizeEvent(QResizeEvent *event)
{
    TFormML::resizeEvent(event);
    // The move and resize below raise this event again; m_resizing ends that recursion. A
    // maximized form is left alone.
    if (!m_growToMainWindow || m_resizing || isMaximized())
        return;
    const QSize main = m_sdm.ui().mainWindowSize();
    if (!main.isValid())
        return;
    m_resizing = true;
    move(10, 100);
    // For a main window of 1000 by 800 the form gets at least 700 by 560, and its height is cut to
    // 690. The test runs at each resize, so while the setting is on the form cannot be dragged
    // below 70 percent.
    int h = qMax(height(), int(main.height() * 0.7));
    const int w = qMax(width(), int(main.width() * 0.7));
    h = qMin(h, main.height() - 110);
    resize(w, h);
    m_resizing = false;
}

// Returns true when the key has been used up, and eventFilter then stops it. Program-wide keys
// come first, then keys by page, then the rules for combo boxes and Enter.
bool TFStdDev::handleKey(QWidget *focus, QKeyEvent *key)
{
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    m_sdm.SetStatusBarText(focus->objectName(), 0);
    if (ctrl && shift && k == Qt::Key_F12) {
        m_sdm.RunCalculator();
        return true;
    }
    if (ctrl && shift && k == Qt::Key_F11) {
        emit addressBookRequested();
        return true;
    }
    // Taken without any effect, so that no widget below reacts to it.
    if (ctrl && k == Qt::Key_Delete)
        return true;
    const int page = currentPage();
    // In a text widget Home and End must move the cursor. Elsewhere on the list and detail pages
    // they go to the first or last row, unless a row is under edit.
    const bool inText = qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)
        || qobject_cast<QTextEdit *>(focus);
    if (!inText && (k == Qt::Key_Home || k == Qt::Key_End) && (page == 0 || page == 2)) {
        TDDSet &set = page == 0 ? tDBG : TDBD;
        if (set.isActive() && set.state() == DataSetState::Browse) {
            k == Qt::Key_End ? set.last() : set.first();
            return true;
        }
    }
    // Saves the record and starts the next one without leaving the page. A row in Browse is put
    // into edit first, so that postEditors can store what was typed.
    if (page == 1 && ctrl && k == Qt::Key_Insert) {
        requireRight(2);
        if (tDBG.state() == DataSetState::Browse && hasRow())
            tDBG.edit();
        postEditors();
        ZorunluAlanKontrol();
        if (tDBG.state() != DataSetState::Browse)
            tDBG.post();
        tDBG.insert();
        loadEditors();
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(focus ? focus : nullptr)) {
        // Delete empties the box and also clears the bound field, since emptying the widget alone
        // leaves the row unchanged. A box bound to no field opens its list instead, if the form
        // has editors.
        if (k == Qt::Key_Delete && !combo->currentText().isEmpty()) {
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
            const QString bound = m_editors.fieldOf(combo);
            if (!bound.isEmpty() && hasRow())
                if (TDDField *f = tDBG.findField(bound))
                    f->Clear();
            if (!m_editors.isEmpty() && bound.isEmpty())
                combo->showPopup();
            return true;
        }
        // Without an open list the arrows would change the value at once; here they open the list
        // first.
        if ((k == Qt::Key_Up || k == Qt::Key_Down) && !combo->view()->isVisible()) {
            combo->showPopup();
            return true;
        }
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->view()->isVisible())
            return false;
        const bool inGrid = DBG->isAncestorOf(focus) || DBD->isAncestorOf(focus)
            || RDBD->isAncestorOf(focus) || qobject_cast<QAbstractItemView *>(focus);
        const bool memo = qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus);
        // Enter works like Tab and, with Shift, like a step back. In grids and multi-line texts it
        // keeps its own meaning unless Ctrl is held.
        if (ctrl || (!inGrid && !memo)) {
            shift ? focusPreviousChild() : focusNextChild();
            return true;
        }
        if (inGrid && page == 0 && DBG->isAncestorOf(focus)) {
            QAbstractItemView *v = DBG->view();
            // On an editable list, Enter in the last column starts the next row, so rows can be
            // typed one after another from the keyboard.
            if (m_listEditable && focus == v && v->model()
                && v->currentIndex().column() == v->model()->columnCount() - 1) {
                AEkleExecute();
                return true;
            }
            RecordNoShow();
        }
    }
    return false;
}

bool TFStdDev::eventFilter(QObject *watched, QEvent *event)
{
    // One wheel event moves the list by one record, down for a negative delta. While a row is
    // under edit the event passes on, because moving would leave that row.
    if (event->type() == QEvent::Wheel && watched == DBG->view()->viewport()) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta != 0 && tDBG.isActive() && tDBG.state() == DataSetState::Browse) {
            runAction([&] { delta < 0 ? tDBG.next() : tDBG.prior(); });
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        // A key that its widget ignores travels on to the parents and would come past here again.
        // Only the widget with the focus counts, or the form itself when nothing has the focus, so
        // a key is handled once.
        if (w && w->window() == this && (w == focus || (w == this && !focus))) {
            bool handled = false;
            auto *key = static_cast<QKeyEvent *>(event);
            runAction([&] { handled = handleKey(w, key); });
            if (handled)
                return true;
        }
    }
    return TFormML::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Periods, layouts, history and output

namespace {

/// The export's hand-over to the desktop: the file opens through the form's own hook.
class ExportOutputs : public vp::ReportOutputs
{
public:
    explicit ExportOutputs(std::function<void(const QString &)> open)
        : m_open(std::move(open))
    {
    }
    // Does nothing because this class serves the two Excel exports of the form, which produce a
    // file and no text report.
    void showTextReport(const QString &, const QStringList &) override { }
    void openWithDesktop(const QString &path) override
    {
        if (m_open)
            m_open(path);
    }

private:
    std::function<void(const QString &)> m_open;
};

/// The columns a grid shows, in the order shown, and the cells of the given rows.
vp::GridTable gridTable(vp::ListGrid *grid, const QList<int> &rows)
{
    vp::GridTable table;
    QTableView *view = grid->view();
    QAbstractItemModel *model = view->model();
    TDDSet *set = grid->dataSet();
    if (!model || !set)
        return table;
    QHeaderView *header = view->horizontalHeader();
    QList<int> columns;
    // Walks the header by screen position and translates each to the column of the model. With
    // column 2 dragged to the front and column 1 hidden, three columns give 2, 0. Columns beyond
    // the dataset's fields are left out, as they have no value to read.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) && logical < set->fieldCount())
            columns << logical;
    }
    for (int c : std::as_const(columns)) {
        table.captions << model->headerData(c, Qt::Horizontal).toString();
        table.fieldNames << set->field(c).FieldName;
    }
    for (int r : rows) {
        QVariantList values;
        QStringList texts;
        for (int c : std::as_const(columns)) {
            const QModelIndex index = model->index(r, c);
            // The raw value and the displayed text are collected side by side, so an export can
            // write a real number or the text the user sees.
            values << set->valueAt(r, c);
            texts << model->data(index, Qt::DisplayRole).toString();
        }
        table.values << values;
        table.texts << texts;
    }
    return table;
}

QList<int> allRows(vp::ListGrid *grid)
{
    QList<int> rows;
    const int count = grid->view()->model() ? grid->view()->model()->rowCount() : 0;
    for (int r = 0; r < count; ++r)
        rows << r;
    return rows;
}

// Saving and restoring must use the same key; the section of the file is the grid's name.
QString layoutKey() { return u"Header"_s; }

} // namespace

void TFStdDev::DatePeriodClick(int item)
{
    const QStringList captions = vp::datePeriodCaptions();
    if (item < 0 || item >= captions.size())
        return;
    const vp::DateRange range
        = vp::datePeriodRange(static_cast<vp::DatePeriod>(item), QDate::currentDate());
    {
        // The handler of the first date would pull the second along while the pair is being set.
        // The list is queried once, at the end, and not per date.
        const QSignalBlocker block(SDTP1);
        SDTP1->setDate(range.first);
        SDTP2->setDate(range.last);
    }
    mnuDatePeriods->setTitle(captions.at(item));
    AFilitreExecute();
}

vp::ListGrid *TFStdDev::activeGrid() const
{
    switch (currentPage()) {
    case 1:
        // A record page without its own grid falls back to the list grid, so exports and column
        // commands still have a grid to work on.
        return recordGridVisible() ? RDBD : DBG;
    case 2:
        return DBD;
    default:
        return DBG;
    }
}

TDDSet *TFStdDev::activeDataSet() const
{
    vp::ListGrid *grid = activeGrid();
    return grid ? grid->dataSet() : nullptr;
}

QString TFStdDev::layoutFilePath() const
{
    const bool perUser = m_sdm.ReadConfigValue(
                             u"Formlar"_s, u"Kolon Dizaynlari Kullaniciya Gore Degissin"_s, u"1"_s)
        == u"1"_s;
    const vp::LoginState &login = vp::loginState();
    // The user's part of the path is the name, or the code when the name is empty. Without the
    // per-user setting the users share one layout.
    const QString user = login.userName.isEmpty() ? login.userCode : login.userName;
    return vp::layoutFilePath(vp::dataFolder(), formName(), perUser, user);
}

void TFStdDev::keepLayoutOverReopen(vp::ListGrid *grid)
{
    QAbstractItemModel *model = grid->dataModel();
    // restoreLayout runs at each show, so the mark on the model keeps the two handlers from being
    // connected twice.
    if (!model || model->property("vpLayoutKept").toBool())
        return;
    model->setProperty("vpLayoutKept", true);
    // A reopen resets the model and with it the header: what the user arranged comes back.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this, grid] {
        QHeaderView *h = grid->view()->horizontalHeader();
        // A closed dataset has no columns, and saving its header would replace the good layout
        // with an empty one. The last layout with columns is therefore kept.
        if (h->count() > 0)
            m_layoutOverReopen.insert(grid, h->saveState());
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this, grid] {
        QHeaderView *h = grid->view()->horizontalHeader();
        const QByteArray state = m_layoutOverReopen.value(grid);
        if (h->count() > 0 && !state.isEmpty())
            h->restoreState(state);
    });
}

void TFStdDev::restoreLayout(vp::ListGrid *grid, const QString &name)
{
    if (!grid || !grid->dataSet())
        return;
    keepLayoutOverReopen(grid);
    vp::IniFile file(layoutFilePath());
    if (!file.load())
        return;
    const QByteArray state = QByteArray::fromBase64(file.value(name, layoutKey()).toLatin1());
    if (state.isEmpty())
        return;
    // Stored before the header is touched: a grid whose dataset is still closed has no columns now
    // and gets the layout at the next reset of its model.
    m_layoutOverReopen.insert(grid, state);
    QHeaderView *h = grid->view()->horizontalHeader();
    // A stored layout that no longer fits the columns is ignored.
    if (h->count() > 0)
        h->restoreState(state);
}

void TFStdDev::AlanlariOku()
{
    // The names given here are the sections AFormTasKaydetExecute writes, so both places have to
    // change together.
    restoreLayout(DBG, u"DBG"_s);
    if (m_recordSet)
        restoreLayout(RDBD, u"RDBD"_s);
    if (DBD->dataSet())
        restoreLayout(DBD, u"DBD"_s);
}

void TFStdDev::AFormTasKaydetExecute()
{
    if (m_sdm.ReadConfigValue(u"Genel"_s, u"Form Tasarımını Kaydet Şifreli"_s, u"0"_s) == u"1"_s
        && !m_sdm.AskSystemPassword())
        return;
    const QString path = layoutFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    vp::IniFile file(path);
    // The existing file is read first, so the layouts of grids that are skipped below stay in it
    // when it is written back.
    file.load();
    const std::pair<vp::ListGrid *, QString> views[]
        = { { DBG, u"DBG"_s }, { DBD, u"DBD"_s }, { RDBD, u"RDBD"_s } };
    for (const auto &[grid, name] : views) {
        if (!grid->dataSet())
            continue;
        QHeaderView *h = grid->view()->horizontalHeader();
        // A closed view keeps what it last showed.
        const QByteArray state = h->count() > 0 ? h->saveState() : m_layoutOverReopen.value(grid);
        if (state.isEmpty())
            continue;
        m_layoutOverReopen.insert(grid, state);
        file.setValue(name, layoutKey(), QString::fromLatin1(state.toBase64()));
    }
    if (!file.save())
        m_sdm.ui().showMessage(
            vp::MessageKind::Error, m_sdm.TranslateText(u"Dosya yazılamadı"_s) + u": "_s + path);
}

void TFStdDev::AKolonTasSifirlaExecute()
{
    QFile::remove(layoutFilePath());
    // The layout in memory has to go as well, or the next reopening of a list would bring the
    // deleted arrangement back.
    m_layoutOverReopen.clear();
    for (vp::ListGrid *grid : { DBG, RDBD, DBD }) {
        QHeaderView *h = grid->view()->horizontalHeader();
        // The loop goes upwards and puts column i at place i. The places before i are final by
        // then, and moving a later column does not disturb them.
        for (int i = 0; i < h->count(); ++i) {
            h->showSection(i);
            h->moveSection(h->visualIndex(i), i);
            h->resizeSection(i, h->defaultSectionSize());
        }
        h->setSortIndicator(-1, Qt::AscendingOrder);
    }
    AlanlariOku();
}

void TFStdDev::AOtoKolonGenisExecute() { activeGrid()->view()->resizeColumnsToContents(); }

void TFStdDev::AEkranaSigExecute()
{
    QHeaderView *h = activeGrid()->view()->horizontalHeader();
    // Setting the mode applies to all columns, so the first one is enough to tell which state the
    // grid is in.
    const bool fit = h->sectionResizeMode(0) != QHeaderView::Stretch || h->count() == 0;
    h->setSectionResizeMode(fit ? QHeaderView::Stretch : QHeaderView::Interactive);
    action(u"AEkranaSig"_s)->setChecked(fit);
}

void TFStdDev::ATumunuSecExecute() { activeGrid()->selectAllRows(); }

void TFStdDev::ATumBirakExecute() { activeGrid()->clearSelectedRows(); }

void TFStdDev::ACopyClipExecute()
{
    vp::ListGrid *grid = activeGrid();
    if (!grid->dataSet() || !grid->dataSet()->isActive())
        return;
    // On the list the selected rows are copied, or the current one when none is selected. The
    // other pages copy all their rows.
    QList<int> rows = currentPage() == 0 ? grid->selectedRows() : allRows(grid);
    if (rows.isEmpty() && currentPage() == 0 && hasRow())
        rows << tDBG.currentRow();
    QGuiApplication::clipboard()->setText(vp::gridClipboardText(gridTable(grid, rows)));
}

void TFStdDev::AAltBilgiExecute()
{
    // A checkable action flips its own tick on a click. The tick is written again from the state
    // of the grid, so the two cannot drift apart when the footer is changed elsewhere.
    const bool on = !DBG->isFooterVisible();
    DBG->setFooterVisible(on);
    action(u"AAltBilgi"_s)->setChecked(on);
    // Totals need every row: grid mode is on exactly while the footer is off.
    DBG->setGridMode(!on);
    action(u"AHizliMod"_s)->setChecked(on);
}

void TFStdDev::AGruplamaExecute()
{
    const bool on = !DBG->isGroupByBoxVisible();
    DBG->setGroupByBoxVisible(on);
    action(u"AGruplama"_s)->setChecked(on);
    // Hiding the box would leave the rows grouped with no means to undo it, so the grouping goes
    // with it.
    if (!on)
        DBG->clearGrouping();
}

void TFStdDev::AGrupAltBilgiExecute()
{
    const bool on = !DBG->isGroupFootersVisible();
    DBG->setGroupFootersVisible(on);
    action(u"AGrupAltBilgi"_s)->setChecked(on);
}

void TFStdDev::AHizliModExecute()
{
    DBG->setGridMode(!DBG->isGridMode());
    // The tick shows that grid mode is off.
    action(u"AHizliMod"_s)->setChecked(!DBG->isGridMode());
}

void TFStdDev::AGFilitreExecute()
{
    // The state of the button is kept in a property of its own, because the filter row may stay
    // visible after the button is up.
    const bool down = !action(u"AGFilitre"_s)->property("vpDown").toBool();
    action(u"AGFilitre"_s)->setProperty("vpDown", down);
    action(u"AGFilitre"_s)->setChecked(down);
    // Up: the filter row stays only while it holds conditions.
    DBG->setFilterRowVisible(down || !DBG->filterCriteria().isEmpty());
}

void TFStdDev::BBDosyadanOkuClick()
{
    // The rows go to the record dataset, so without one the command does nothing. chooseOpenFile,
    // if set, takes the place of the file dialog.
    if (!m_recordSet)
        return;
    const QString filter = u"XML Data (*.xml)|*.xml"_s;
    const QString title = u"Dosyadan Oku"_s;
    const QString path
        = chooseOpenFile ? chooseOpenFile(filter, title) : SelectOpenFile(filter, title, this);
    if (path.isEmpty())
        return;
    // An unreadable file or a value that fits no field is shown, and the dataset stays as it was.
    vp::appendRowsetRows(*m_recordSet, vp::readRowsetXml(path));
}

void TFStdDev::exportActiveGrid(int kind)
{
    vp::ListGrid *grid = activeGrid();
    if (!grid->dataSet() || !grid->dataSet()->isActive())
        return;
    const auto exportKind = static_cast<vp::GridExportKind>(kind);
    const bool excel = exportKind == vp::GridExportKind::Excel;
    // Files go to the user's own folder, or to the common "Users" folder when none is set; it is
    // created if missing.
    QString folder = vp::loginState().userFolder;
    if (folder.isEmpty())
        folder = TFSDM::ProgramSubFolder(u"Users"_s);
    QDir().mkpath(folder);
    // The name carries the date and a random number from 0 to 99, which makes it unlikely that an
    // export meets an earlier file still open in another program.
    const QString name = vp::gridExportBaseName(
        windowTitle(), excel, QDate::currentDate(), int(QRandomGenerator::global()->bounded(100u)));
    const QString path = QDir(folder).filePath(name + vp::gridExportExtension(exportKind));
    const bool shown
        = m_sdm.ReadConfigValue(u"Excel"_s, u"Sayi Formati Griddeki Gibi Olsun"_s, u"0"_s)
        != u"0"_s;
    // A selection limits the export; without one the rows held by the grid's model are written.
    QList<int> rows = grid->selectedRows();
    if (rows.isEmpty())
        rows = allRows(grid);
    try {
        WaitCursor wait;
        // The last argument asks for the displayed texts. Text, HTML and XML get them in any case;
        // Excel gets raw values unless the setting differs from "0".
        vp::writeGridExport(path, exportKind, gridTable(grid, rows), !excel || shown);
    } catch (const vp::ReportError &e) {
        m_sdm.ShowMessageAndAbort(e.message());
    }
    // Reached just after a successful write, since a failure aborts above; m_lastExport therefore
    // names a finished file.
    m_lastExport = path;
    if (openExportedFile)
        openExportedFile(path);
}

void TFStdDev::AExceleGonderExecute() { exportActiveGrid(int(vp::GridExportKind::Excel)); }
void TFStdDev::ATextGonderExecute() { exportActiveGrid(int(vp::GridExportKind::Text)); }
void TFStdDev::AHTMLGonderExecute() { exportActiveGrid(int(vp::GridExportKind::Html)); }
void TFStdDev::AXMLGonderExecute() { exportActiveGrid(int(vp::GridExportKind::Xml)); }

void TFStdDev::AElExcelExecute()
{
    vp::ListGrid *grid = activeGrid();
    TDDSet *set = grid->dataSet();
    if (!set || !set->isActive())
        return;
    ExportOutputs outputs(openExportedFile);
    try {
        WaitCursor wait;
        // This export works from the dataset itself and not from the grid's cells, unlike
        // exportActiveGrid. The finished file goes through `outputs` to openExportedFile.
        m_lastExport = vp::ExportDataSetToExcel(m_sdm, *set, mnuFormCaption->text(), &outputs);
    } catch (const vp::ReportError &e) {
        m_sdm.ShowMessageAndAbort(e.message());
    }
}

void TFStdDev::ADexcelExecute()
{
    if (!TDBD.isActive())
        return;
    ExportOutputs outputs(openExportedFile);
    try {
        WaitCursor wait;
        m_lastExport = vp::ExportDataSetToExcel(m_sdm, TDBD, mnuFormCaption->text(), &outputs);
    } catch (const vp::ReportError &e) {
        m_sdm.ShowMessageAndAbort(e.message());
    }
}

void TFStdDev::AKayitGecmisiExecute()
{
    TDDSet *set = activeDataSet();
    if (!set || !set->isActive() || set->fieldCount() == 0)
        return;
    // The first field is taken as the key, as elsewhere in this form. An empty list passes an
    // empty key along with the table name.
    const QString key = set->isEmpty() ? QString() : set->field(0).AsString();
    m_sdm.openFormByClassName(
        u"TFLog"_s, 0, false, vp::recordHistoryFilter(key, set->TableNameFind()));
}

namespace {
// One documents window serves all list forms; ABelgelerExecute points it at another record. The
// pointer empties itself when the window is deleted, and the next call creates a new one.
QPointer<TFStdBelge> s_documentsForm;
}

TFStdBelge *TFStdDev::documentsForm() { return s_documentsForm.data(); }

QString TFStdDev::reportFolder() const
{
    const QString folder = TFSDM::RprTsrFolder() + formName() + u'/';
    QDir().mkpath(folder);
    return folder;
}

void TFStdDev::AYazdirExecute()
{
    // Without a selection the current row is selected, so a report that prints the selected rows
    // has one to print.
    if (hasRow() && DBG->selectedRows().isEmpty())
        DBG->view()->selectionModel()->select(
            DBG->view()->model()->index(std::max(tDBG.currentRow(), 0), 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (currentPage() == 1) {
        // Must be set before saveRecord, which then keeps the record dataset open and stays on the
        // page. saveRecord clears it at its end.
        m_printing = true;
        saveRecord(false);
    }
    std::unique_ptr<vp::gui::TFormML> chooser(
        vp::gui::formRegistry().create(u"TFRaporSec"_s, &m_sdm, dictionary()));
    // The chooser must also accept a list report; a form of another kind, or none, ends the
    // command here.
    auto *target = dynamic_cast<vp::gui::ListReportTarget *>(chooser.get());
    if (!target)
        return;
    // The window flags are passed again because setParent without them would turn the dialog into
    // an embedded child. The unique_ptr still deletes it at the end of the method.
    chooser->setParent(this, chooser->windowFlags());
    // The report moves the list through its rows; the screen follows again afterwards.
    const auto afterScroll = std::exchange(tDBG.AfterScroll, {});
    // The guard puts the handler back even after an abort and then calls PCChange, which loads the
    // pages for the row on which the report left the list.
    const auto restore = qScopeGuard([this, &afterScroll] {
        tDBG.AfterScroll = afterScroll;
        PCChange();
    });
    vp::gui::ListReportRequest request;
    request.folder = reportFolder();
    request.list = &tDBG;
    request.record = m_recordSet;
    request.detail = &TDBD;
    request.balance = findChild<TDDSet *>(u"QBAKIYE"_s);
    request.listView = DBG;
    request.recordView = m_recordSet ? RDBD : nullptr;
    target->receiveListReport(request);
    chooser->exec();
}

void TFStdDev::ADYazdirExecute() { AYazdirExecute(); }

void TFStdDev::AListeleExecute()
{
    vp::ListGrid *grid = activeGrid();
    TDDSet *set = activeDataSet();
    if (!grid || !set || !set->isActive())
        return;
    QList<vp::fastreport::GridColumn> columns;
    const QHeaderView *header = grid->view()->horizontalHeader();
    const QAbstractItemModel *model = grid->view()->model();
    // The report takes the columns as shown: hidden ones are left out, moved ones keep their
    // place, and widths and captions come from the header.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column) || column >= set->fieldCount())
            continue;
        const TDDField &f = set->field(column);
        columns.append({ model->headerData(column, Qt::Horizontal).toString(), f.FieldName,
            header->sectionSize(column), f.isNumber() });
    }
    vp::report::WidgetReportFrontEnd frontEnd(this);
    frontEnd.showError
        = [this](const QString &text) { m_sdm.ui().showMessage(vp::MessageKind::Error, text); };
    TFFastReport3 report(m_sdm, &frontEnd);
    vp::fastreport::BuildGridDesign(report.fr, windowTitle(), columns);
    report.bindDataSet(u"frDB"_s, set);
    // The report runs through the rows. Afterwards the row is set back first and the handler
    // second, so the return does not reload the other pages either. A row number that no longer
    // exists is not used.
    const int row = set->currentRow();
    const auto afterScroll = std::exchange(tDBG.AfterScroll, {});
    const auto restore = qScopeGuard([this, set, row, &afterScroll] {
        if (set->isActive() && row >= 0 && row < set->recordCount())
            set->setCurrentRow(row);
        tDBG.AfterScroll = afterScroll;
    });
    if (report.PrepareReport())
        report.ShowPreparedReport();
}

void TFStdDev::ABelgelerExecute()
{
    TDDSet *set = activeDataSet();
    const QString rowKey = set && set->isActive() && !set->isEmpty() && set->fieldCount() > 0
        ? set->field(0).AsString()
        : QString();
    if (!s_documentsForm)
        s_documentsForm = new TFStdBelge(&m_sdm, dictionary());
    TFStdBelge &form = *s_documentsForm;
    // A form may set documentKey to keep its files under another key than the first field. The log
    // still gets the row's own key through recordKey.
    form.documents.locate(formName(), documentKey.isEmpty() ? rowKey : documentKey);
    form.documents.tableName = set ? set->TableNameFind() : QString();
    form.documents.recordKey = rowKey;
    if (!form.documents.prepareFolder())
        return;
    // show() does nothing to a window already on screen, so FormShow is called directly to load
    // the files of the new record.
    if (form.isVisible())
        form.FormShow();
    else
        form.show();
    form.raise();
}

void TFStdDev::AFormTasAcExecute()
{
    if (!m_sdm.AskSystemPassword())
        return;
    m_sdm.openFormByClassName(
        u"TFFormList"_s, 0, false, vp::stddev::FormDesign(m_sdm, formName()).formListFilter());
}

void TFStdDev::AFormSilExecute()
{
    if (!m_sdm.ConfirmMessage(u"Kullanıcı Form Dizaynı Silinecektir; Emin misiniz ?"_s))
        return;
    vp::stddev::FormDesign(m_sdm, formName()).remove();
    // The column layouts are a file of their own and go only after a second question. The open
    // form still works with the old design, hence the request to open it again.
    if (m_sdm.ConfirmMessage(u"Kolon Tasarımları da Silinsin mi ?"_s))
        QFile::remove(layoutFilePath());
    m_sdm.ShowMessageForm(u"Lütfen Formu Kapatıp Tekrar Açınız"_s);
}

void TFStdDev::btnFormBoyutlariniKaydetClick()
{
    if (!m_sdm.ConfirmMessage(u"Form Boyutları Değiştirilecektir; Emin misiniz ?"_s))
        return;
    // FormShow reads these values at the next opening and cuts the size to the screen.
    vp::stddev::FormDesign(m_sdm, formName()).saveWindow({ isMaximized(), width(), height() });
}

void TFStdDev::btnFormCalismaParametreleriClick()
{
    if (!m_sdm.AskSystemPassword())
        return;
    // The settings are read through a cache. It is emptied when the settings form returns, also
    // after an abort, so the next read sees the changed values.
    const auto clear = qScopeGuard([this] { m_sdm.ClearConfigCache(); });
    m_sdm.openFormByClassName(u"TFConfig"_s, 0, true,
        vp::formSettingsFilter(vp::programIdentity().programName, m_formCaption));
}

void TFStdDev::ARaporlamaExecute()
{
    TDDSet *set = activeDataSet();
    if (set && set->isActive())
        vp::gui::OpenListReportDesigner(m_sdm, dictionary(), set->CommandText());
}

void TFStdDev::AYetkilerExecute()
{
    if (!m_sdm.AskSystemPassword())
        return;
    vp::gui::FormOpener *opener = vp::gui::FormOpener::current();
    if (opener && opener->rightsEditor) {
        // The program's editor remembers the form and empties the rights cache itself.
        opener->rightsEditor(m_formCaption, this);
        return;
    }
    // As with the settings, the cached rights are dropped once the editor has returned. The open
    // form keeps the rights it has until ApplyFormRights runs again.
    const auto clear = qScopeGuard([] { ClearRightsCache(); });
    m_sdm.openFormByClassName(u"TFYetkiTDev"_s, 0, true, vp::formRightsFilter(m_formCaption));
}

void TFStdDev::ADilTabloExecute()
{
    if (vp::gui::FormOpener *opener = vp::gui::FormOpener::current())
        opener->OpenLangDictForForm(this);
}

void TFStdDev::AShowSQLExecute()
{
    QString text = tDBG.CommandText();
    if (DBD->dataSet())
        text += u'\n' + (TDBD.isActive() ? u"Detay : (Acık) "_s : u"Detay : (Kapalı) "_s)
            + TDBD.CommandText();
    if (m_recordSet)
        text += u'\n' + (m_recordSet->isActive() ? u"Record : (Acık) "_s : u"Record : (Kapalı) "_s)
            + m_recordSet->CommandText();
    text += u"\nDB: "_s + vp::loginState().databaseName + u"\nFormName "_s + objectName();
    m_sdm.ui().showMessage(vp::MessageKind::Information, text);
}

// Does not return normally: each path ends in an abort, so callers may treat the row as not
// posted. The row stays under edit, and the user can correct it and save again.
void TFStdDev::tDBGPostError(TDDSet &set, const QString &errorText)
{
    TDDField *first = set.fieldCount() > 0 ? &set.field(0) : nullptr;
    bool whole = false;
    // `whole` becomes true for a text like "15" and stays false for "A15" or an empty one. The
    // repair is offered only for a numeric first field with such a value.
    first && first->AsString().trimmed().toLongLong(&whole);
    const bool integer = first && first->isNumeric() && whole;
    if (first && vp::offersKeyRepair(errorText, first->FieldName, integer)
        && m_sdm.ConfirmMessage(u"Sayaç Otomatik Düzeltilsin mi ?"_s)) {
        try {
            // The counter is set right first, then the row takes the next number from it. The row
            // is not posted here; the user saves again with the new key.
            vp::resetTableCounter(m_sdm.DB, set.TableNameFind());
            first->setValue(set.NextTableId());
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ShowMessageAndAbort(e.message());
        }
        m_sdm.ShowMessageForm(m_sdm.TranslateText(errorText) + u" Hatası Düzeltildi"_s);
        throw vp::SilentAbort();
    }
    const QString missing = vp::missingValueField(errorText);
    if (!missing.isEmpty())
        m_sdm.ShowMessageAndAbort(
            m_sdm.TranslateText(missing) + u" alanını doldurmak zorundasınız!"_s);
    // Nothing was repaired: the error is shown as it is.
    m_sdm.ShowMessageAndAbort(errorText);
}

void TFStdDev::AExceldenOkuExecute()
{
    if (!m_sdm.ConfirmMessage(u"Excelden Kolon Başlıkları ile  Hafızaya Aldığınız Satırları "_s
            + mnuFormCaption->text() + u" ne  Kopyalacaktır ; Emin misiniz ?"_s))
        return;
    // The target is fixed once, before the loop: the record rows if their grid is shown, otherwise
    // the list.
    const bool recordView = currentPage() == 1 && recordGridVisible();
    vp::ListGrid *grid = recordView ? RDBD : DBG;
    TDDSet *target = recordView ? m_recordSet : &tDBG;
    if (!target->isActive())
        target->open();
    // One lookup object serves all lines, which would otherwise each build their own.
    vp::stddev::StockLookup stock(m_sdm);
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        m_sdm.ShowMessageAndAbort(u"Önce aktarmak istediğiniz satırları excelden kolon başlıkları "
                                  "ile birlikte hafızaya kopyalayınız!"_s);
    const bool withHeaders = m_sdm.ConfirmMessage(u"İlk satırda kolon başlıkları var mı?"_s);
    // The guard hides the wait window also when an abort in the middle ends the import.
    const auto hide = qScopeGuard([this] { m_sdm.HideWaitForm(); });
    m_sdm.ShowWaitForm(u"Excelden Veriler Okunuyor"_s);
    const vp::PastedRows pasted = vp::parsePastedRows(text, withHeaders);

    // The field of each cell: by header (field name, display label, column caption) or, without
    // headers, the visible columns in the order shown.
    QStringList fields;
    QAbstractItemModel *model = grid->view()->model();
    if (withHeaders) {
        QStringList missing;
        for (const QString &header : pasted.headers) {
            QString name;
            // The three searches run in turn, and each stops as soon as a name is found, so a
            // field name wins over a label and a label over a caption.
            if (TDDField *f = target->findField(header))
                name = f->FieldName;
            for (int i = 0; name.isEmpty() && i < target->fieldCount(); ++i)
                if (target->displayLabel(target->field(i).FieldName)
                        .compare(header, Qt::CaseInsensitive)
                    == 0)
                    name = target->field(i).FieldName;
            for (int c = 0;
                 name.isEmpty() && model && c < model->columnCount() && c < target->fieldCount();
                 ++c)
                if (model->headerData(c, Qt::Horizontal)
                        .toString()
                        .compare(header, Qt::CaseInsensitive)
                    == 0)
                    name = target->field(c).FieldName;
            if (name.isEmpty() && !header.isEmpty())
                missing << u", ["_s + header + u']';
            // An unknown header adds an empty name, because the position in `fields` must stay the
            // position of the cell in the line.
            fields << name;
        }
        if (!missing.isEmpty()
            && !m_sdm.ConfirmMessage(
                m_sdm.TranslateText(
                    u"Aşağıdaki alanlar bulunamadı. Bu alanlar aktarılmadan devam edilsin mi ?"_s)
                + u"\n\n"_s + missing.join(QString())))
            m_sdm.ShowMessageAndAbort(u"Kullanıcı İsteği İle İptal Edildi."_s);
    } else {
        QHeaderView *h = grid->view()->horizontalHeader();
        for (int visual = 0; visual < h->count(); ++visual) {
            const int logical = h->logicalIndex(visual);
            if (!h->isSectionHidden(logical) && logical < target->fieldCount())
                fields << target->field(logical).FieldName;
        }
    }

    const int count = int(pasted.rows.size());
    for (int line = 0; line < count; ++line) {
        m_sdm.SetWaitFormText(u"Excelden Satırlar Alınıyor "_s + QString::number(line + 1) + u'/'
            + QString::number(count));
        // Each line goes through the same command as a typed row, with its rights, hooks and
        // defaults. If no new row came of it, the line is skipped.
        AEkleExecute();
        if (target->state() != DataSetState::Insert)
            continue;
        const QStringList &cells = pasted.rows.at(line);
        // Surplus cells without a field and fields without a cell are both left alone. An empty
        // cell sets the field to null, replacing a default.
        for (int c = 0; c < cells.size() && c < fields.size(); ++c) {
            TDDField *f = fields.at(c).isEmpty() ? nullptr : target->findField(fields.at(c));
            if (!f || !f->isDataField())
                continue;
            QVariant value = cells.at(c).isEmpty() ? QVariant() : QVariant(cells.at(c));
            const QString header = withHeaders ? pasted.headers.value(c) : QString();
            const bool byName = header.compare(u"Stok Adı"_s, Qt::CaseInsensitive) == 0;
            const bool byCode = header.compare(u"Stok Kodu"_s, Qt::CaseInsensitive) == 0;
            // The sheet names the stock item by name or code while the field wants its number, so
            // the text is translated. This applies just when such a header was matched to the
            // field STOKID.
            if ((byName || byCode) && f->FieldName.compare(u"STOKID"_s, Qt::CaseInsensitive) == 0) {
                value = stock.stockId(byName, cells.at(c));
            }
            f->setValue(value);
        }
        if (recordView) {
            target->post();
        } else {
            // The pasted values are in the row but not in the editors. AKaydetExecute starts by
            // writing the editors to the row, so without this step their old contents would
            // overwrite the pasted ones.
            loadEditors();
            // On a form that started on the list, saving also returns to the list page, so the
            // next AEkleExecute begins there and asks nothing.
            AKaydetExecute();
        }
    }
}
