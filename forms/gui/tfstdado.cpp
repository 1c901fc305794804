/*
 * Runs a standard data form with up to three pages: a filterable list, a record page of bound
 * editors with an optional grid, and a detail grid. On show, the layout file is read into column,
 * caption and filter settings, the list is queried, pages without content are deleted and the
 * start page is chosen by the open mode. OpenList turns the filter row, the tab, the extra filter
 * and the sort column into one SELECT, and most filter and sort handlers end there. The record and
 * detail datasets follow the visible page: PCChange opens them on entry and cancels and closes
 * them on leaving, so saving must come before a page change. The list dataset's state (browse,
 * edit, insert) is shared by the grid, the editors and the save, cancel and close paths.
 */
#include "forms/gui/tfstdado.h"

#include "core/formrights.h"
#include "core/gui/stripedgriddelegate.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/tddsetmodel.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/listreportrequest.h"
#include "forms/gui/tfhelp.h"
#include "forms/gui/tfkolond.h"
#include "forms/listformtools.h"
#include "forms/stdadolist.h"
#include "forms/stddevlist.h"
#include "platform/ini/inifile.h"
#include "platform/sql/sqlconnection.h"
#include "reports/excelexport.h"
#include "reports/fastreport/reportrunners.h"
#include "reports/reportstate.h"
#include "reports/textreport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Qt keeps override cursors on a stack, so nested instances are fine: the arrow returns when the
// outermost one ends. Using the destructor also restores the cursor when a handler leaves by
// exception.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QPushButton *button(QWidget *parent, QLayout *layout, const QString &name, const QString &caption)
{
    // The parent owns the button; callers keep the returned pointer for later enabling and
    // connecting.
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    layout->addWidget(b);
    return b;
}

/// A command of the record pages, keyboard or output that this form does not run yet.
void markSeam(QWidget *w)
{
    // The property outlives the disabled state. AlanlariOku and ApplyFormRights set the enabled
    // state again later and ask isSeam first, so a granted right does not bring a marked button to
    // life.
    w->setProperty("vpSeam", true);
    w->setEnabled(false);
}

// An object without the property gives an invalid variant, which reads as false, so unmarked
// widgets need no setup.
bool isSeam(const QObject *o) { return o->property("vpSeam").toBool(); }

// Section names of the layout file. They are stored in existing files, so changing one here makes
// the settings already saved under it unreachable.
const QString kGenel = u"Genel"_s;
const QString kAlanlar = u"Alanlar"_s;
const QString kZorunlu = u"Zorunlu Alanlar"_s;
const QString kTab = u"Ilk Formdaki Tab Ayarlari"_s;

/// A value read with a default that is written back when missing.
QString readBack(
    vp::IniFile &ini, const QString &section, const QString &key, const QString &def, bool &changed)
{
    // Three cases: a stored text is returned as it is; a key that is present but empty gives the
    // default and the file stays untouched; a missing key gives the default and is also written to
    // the ini.
    const QString stored = ini.value(section, key);
    if (!stored.isEmpty() || ini.contains(section, key))
        return stored.isEmpty() ? def : stored;
    ini.setValue(section, key, def);
    // The flag is raised here and not lowered, so one variable can collect over many calls and the
    // caller saves once at the end.
    changed = true;
    return def;
}

} // namespace

// The layout comes after the dataset has its name and connection, because buildLayout hands tDBG
// to the list grid.
TFStdAdo::TFStdAdo(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : vp::gui::TFormML(&module, dictionary, parent)
    , tDBG(this, &module)
    , m_sdm(module)
{
    setObjectName(u"FStdAdo"_s);
    setWindowTitle(u"Formun Adı"_s);
    tDBG.setObjectName(u"tDBG"_s);
    tDBG.setConnection(&module.DB);
    buildLayout();
    buildMenu();
}

// tDBG is a member and would be destroyed before the QWidget base deletes its child widgets.
// Deleting the page control by hand makes the grids go while the dataset they point to still
// exists.
TFStdAdo::~TFStdAdo()
{
    // The grids go before the datasets they show.
    delete PC;
    PC = nullptr;
}

// All three pages are built for every form; FormShow later deletes the record and detail pages
// that turn out to be empty. Button handlers that can query or save are connected through
// runGuarded, so their exceptions do not reach Qt's event loop.
void TFStdAdo::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    StdMenu = new QMenuBar(this);
    StdMenu->setObjectName(u"StdMenu"_s);
    root->setMenuBar(StdMenu);

    Panel1 = new QGroupBox(u"Formun Adı"_s, this);
    Panel1->setObjectName(u"Panel1"_s);
    auto *title = new QHBoxLayout(Panel1);
    auto image = [this, title](const QString &name, const QString &hint) {
        auto *l = new QLabel(Panel1);
        l->setObjectName(name);
        l->setToolTip(hint);
        l->setFixedSize(24, 24);
        title->addWidget(l);
        return l;
    };
    LogImage = image(u"LogImage"_s, u"Log Tutma Aktif ; Kayıt Geçmişi İçin Tıklayınız"_s);
    GuvenlikImage
        = image(u"GuvenlikImage"_s, u"Güvenlik Sistemi Devrede, Yetkiler İçin Tıklayınız"_s);
    RapImg = image(u"RapImg"_s, u"Rapor Hazırlamak İçin Tıklayınız"_s);
    title->addStretch();
    LOGO = image(u"LOGO"_s, QString());
    root->addWidget(Panel1);

    PC = new QTabWidget(this);
    PC->setObjectName(u"PC"_s);
    // Pages change only by code.
    PC->tabBar()->hide();
    root->addWidget(PC, 1);

    // The list page.
    TSG = new QWidget;
    TSG->setObjectName(u"TSG"_s);
    PC->addTab(TSG, u"Liste"_s);
    auto *g = new QVBoxLayout(TSG);
    Panel4 = new QGroupBox(TSG);
    Panel4->setObjectName(u"Panel4"_s);
    auto *bar = new QHBoxLayout(Panel4);
    NewRec = button(Panel4, bar, u"NewRec"_s, u"&Ekle"_s);
    EditRec = button(Panel4, bar, u"EditRec"_s, u"&Yenile"_s);
    DeleteRec = button(Panel4, bar, u"DeleteRec"_s, u" &Sil"_s);
    SelectRec = button(Panel4, bar, u"SelectRec"_s, u" Se&ç"_s);
    CloneRec = button(Panel4, bar, u"CloneRec"_s, u"Ç&oğalt"_s);
    PrintRec = button(Panel4, bar, u"PrintRec"_s, u"Ya&z"_s);
    Report = button(Panel4, bar, u"Report"_s, u"&Listele"_s);
    BtnDetay = button(Panel4, bar, u"BtnDetay"_s, u"&Detay"_s);
    btnFilitrele = button(Panel4, bar, u"btnFilitrele"_s, u"&Filtrele"_s);
    BtnPost = button(Panel4, bar, u"BtnPost"_s, u"Kapa&t"_s);
    // The list print is "Listele"; "Yaz" has no command of its own.
    markSeam(PrintRec);
    connect(Report, &QPushButton::clicked, this, [this] { runGuarded([this] { ReportClick(); }); });
    connect(
        btnFilitrele, &QPushButton::clicked, this, [this] { runGuarded([this] { OpenList(); }); });
    // Both the button and the member pointer are captured by value in the loop, because this table
    // is local and gone when the first click arrives.
    const std::pair<QPushButton *, void (TFStdAdo::*)()> listButtons[]
        = { { NewRec, &TFStdAdo::NewRecClick }, { EditRec, &TFStdAdo::EditRecClick },
              { DeleteRec, &TFStdAdo::KayitSil }, { SelectRec, &TFStdAdo::SelectRecClick },
              { CloneRec, &TFStdAdo::CloneRecClick }, { BtnDetay, &TFStdAdo::BtnDetayClick } };
    for (const auto &[b, handler] : listButtons)
        connect(b, &QPushButton::clicked, this,
            [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    connect(BtnPost, &QPushButton::clicked, this, [this] { closeForm(QDialog::Rejected); });
    g->addWidget(Panel4);

    auto *filterBar = new QHBoxLayout;
    filterBar->addStretch();
    SBSil = new QToolButton(TSG);
    SBSil->setObjectName(u"SBSil"_s);
    SBSil->setText(u"X"_s);
    SBSil->setToolTip(u"Filitreleri Kaldırıp Tüm Kayıtları Gösterir"_s);
    connect(SBSil, &QToolButton::clicked, this, [this] { runGuarded([this] { SBSilClick(); }); });
    filterBar->addWidget(SBSil);
    g->addLayout(filterBar);

    DBG = new vp::ListGrid(TSG);
    DBG->setObjectName(u"DBG"_s);
    DBG->setDataSet(&tDBG);
    // A view does not take ownership of its delegate, so the view is passed as the delegate's
    // parent to have it freed.
    DBG->view()->setItemDelegate(new DrawStripedGridCell(DBG->view()));
    DBG->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the request position is in viewport coordinates, hence the mapping through
    // the viewport and not through the view.
    connect(DBG->view(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PupM->popup(DBG->view()->viewport()->mapToGlobal(at)); });
    // The signal's filter group is ignored: OpenList reads the filter editors itself.
    connect(DBG, &vp::ListGrid::filterChanged, this,
        [this](const vp::FilterGroup &) { runGuarded([this] { OpenList(); }); });
    // Just the first sort column counts, as the query sorts by one column. An empty list is
    // ignored, so removing the grid's sort does not query again.
    connect(DBG, &vp::ListGrid::sortChanged, this, [this](const QList<vp::SortColumn> &columns) {
        if (!columns.isEmpty())
            runGuarded([this, name = columns.first().fieldName] { DBGTitleClick(name); });
    });
    // EditRecClick tests the edit button's enabled state itself, so a double click obeys the same
    // right as the button.
    connect(DBG->view(), &QAbstractItemView::doubleClicked, this,
        [this] { runGuarded([this] { EditRecClick(); }); });
    // Entering a lookup column of a row being typed opens its drop-down.
    connect(DBG->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current, const QModelIndex &previous) {
            // Moving within one column must not open a list, and neither must moving about while
            // the row is in browse state. What is left is a change of column, onto a lookup
            // column, in a row being edited or inserted.
            TDDSet *set = listSet();
            if (current.column() == previous.column() || !set || !set->isActive()
                || set->state() == vp::DataSetState::Browse
                || !DBG->isLookupColumn(current.column()))
                return;
            // Queued so that the view finishes changing its current cell before a drop-down
            // appears. By then the grid may be gone or the user may have moved on, so both are
            // tested again.
            QMetaObject::invokeMethod(
                this,
                [grid = QPointer<vp::ListGrid>(DBG), current] {
                    if (grid && grid->view()->currentIndex() == current)
                        grid->openLookupList(current);
                },
                Qt::QueuedConnection);
        });
    g->addWidget(DBG, 1);

    TabG = new QTabBar(TSG);
    TabG->setObjectName(u"TabG"_s);
    TabG->setShape(QTabBar::RoundedSouth);
    TabG->hide();
    // The guard flag is up while readTabSettings rebuilds the tabs; without it each removed or
    // added tab could start a query.
    connect(TabG, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_applyingLayout)
            runGuarded([this, index] { TabGChange(index); });
    });
    g->addWidget(TabG);

    GBALt = new QGroupBox(TSG);
    GBALt->setObjectName(u"GBALt"_s);
    auto *bottom = new QHBoxLayout(GBALt);
    // This hidden label is storage, not display: FormShow writes the first column's field name
    // into it and Bul searches in that field.
    LBul = new QLabel(GBALt);
    LBul->setObjectName(u"LBul"_s);
    LBul->hide();
    EAra = new QLineEdit(GBALt);
    EAra->setObjectName(u"EAra"_s);
    // Enter and the arrow, Home and End keys typed in the search box are handled in eventFilter.
    EAra->installEventFilter(this);
    // textEdited is sent for typing only, so text set by code starts no search.
    connect(EAra, &QLineEdit::textEdited, this, [this] { runGuarded([this] { EAraChange(); }); });
    BBul = new QPushButton(u"&Bul"_s, GBALt);
    BBul->setObjectName(u"BBul"_s);
    connect(BBul, &QPushButton::clicked, this, [this] { runGuarded([this] { BBulClick(); }); });
    LCount = new QLabel(GBALt);
    LCount->setObjectName(u"LCount"_s);
    LCount->setToolTip(u"Tüm Kayıtlar İçin % Yazıp Filitreleyiniz..."_s);
    cbTarihFiltreVar = new QCheckBox(u"Tari&h Filtresi Var"_s, GBALt);
    cbTarihFiltreVar->setObjectName(u"cbTarihFiltreVar"_s);
    // Checked before the form knows whether it has a date filter; AlanlariOku shows the box when
    // the layout file turns the filter on. The clicked signal comes from the user, so setting the
    // state here runs no query.
    cbTarihFiltreVar->setChecked(true);
    cbTarihFiltreVar->hide();
    connect(cbTarihFiltreVar, &QCheckBox::clicked, this,
        [this] { runGuarded([this] { cbTarihFiltreVarClick(); }); });
    EkFilitre = new QLabel(GBALt);
    EkFilitre->setObjectName(u"EkFilitre"_s);
    EkFilitre->setStyleSheet(u"color: white; background: #800000;"_s);
    EkFilitre->hide();
    SBEkFilitre = new QToolButton(GBALt);
    SBEkFilitre->setObjectName(u"SBEkFilitre"_s);
    SBEkFilitre->setText(u"..."_s);
    SBEkFilitre->setToolTip(u"Ek Filitreler Girmenizi Sağlar"_s);
    connect(SBEkFilitre, &QToolButton::clicked, this,
        [this] { runGuarded([this] { SBEkFilitreClick(); }); });
    bottom->addWidget(LBul);
    bottom->addWidget(EAra, 1);
    bottom->addWidget(BBul);
    bottom->addWidget(LCount);
    bottom->addWidget(cbTarihFiltreVar);
    bottom->addWidget(EkFilitre);
    bottom->addWidget(SBEkFilitre);
    g->addWidget(GBALt);

    // The record page.
    TSR = new QWidget;
    TSR->setObjectName(u"TSR"_s);
    PC->addTab(TSR, u"Kayit"_s);
    auto *r = new QVBoxLayout(TSR);
    Panel3 = new QWidget(TSR);
    Panel3->setObjectName(u"Panel3"_s);
    auto *p3 = new QVBoxLayout(Panel3);
    // Holds the editors RFOlustur builds. It stays hidden until then, and FormShow takes a hidden
    // SCB as having no content.
    SCB = new QWidget(Panel3);
    SCB->setObjectName(u"SCB"_s);
    SCB->hide();
    p3->addWidget(SCB);
    p3->addStretch();
    RDBD = new vp::ListGrid(Panel3);
    RDBD->setObjectName(u"RDBD"_s);
    RDBD->setFilterRowVisible(false);
    // Rows with an even record number on a light rose.
    RDBD->view()->setItemDelegate(new DrawStripedGridCell(RDBD->view(), QColor(0xFE, 0xEB, 0xF0)));
    // Shown by FormShow when the form has given the grid a dataset.
    RDBD->hide();
    p3->addWidget(RDBD);
    PAltToplam = new QWidget(Panel3);
    PAltToplam->setObjectName(u"PAltToplam"_s);
    PAltToplam->hide();
    p3->addWidget(PAltToplam);
    r->addWidget(Panel3, 1);
    auto *panel5 = new QWidget(TSR);
    panel5->setObjectName(u"Panel5"_s);
    auto *p5 = new QHBoxLayout(panel5);
    BitBtn10 = button(panel5, p5, u"BitBtn10"_s, u"Kaydet ve &Yeni"_s);
    BitBtn22 = button(panel5, p5, u"BitBtn22"_s, u"Satır &Sil  "_s);
    KYaz = button(panel5, p5, u"KYaz"_s, u"Kaydet ve Ya&zdır"_s);
    p5->addStretch();
    BtnKaydet = button(panel5, p5, u"BtnKaydet"_s, u"&Kaydet"_s);
    BtnVazgec = button(panel5, p5, u"BtnVazgec"_s, u"&Vazgeç"_s);
    // The same scheme as the list buttons: a table of handlers, each run through runGuarded.
    const std::pair<QPushButton *, void (TFStdAdo::*)()> recordButtons[]
        = { { BitBtn10, &TFStdAdo::BitBtn10Click }, { BitBtn22, &TFStdAdo::SatirSil },
              { KYaz, &TFStdAdo::KYazClick }, { BtnKaydet, &TFStdAdo::BtnKaydetClick },
              { BtnVazgec, &TFStdAdo::BtnVazgecClick } };
    for (const auto &[b, handler] : recordButtons)
        connect(b, &QPushButton::clicked, this,
            [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    r->addWidget(panel5);

    // The detail page.
    TSD = new QWidget;
    TSD->setObjectName(u"TSD"_s);
    PC->addTab(TSD, u"Detay"_s);
    auto *d = new QVBoxLayout(TSD);
    auto *panel8 = new QWidget(TSD);
    panel8->setObjectName(u"Panel8"_s);
    auto *p8 = new QHBoxLayout(panel8);
    BtnAdd = button(panel8, p8, u"BtnAdd"_s, u"&Ekle"_s);
    BitBtn3 = button(panel8, p8, u"BitBtn3"_s, u"&Yenile"_s);
    BitBtn4 = button(panel8, p8, u"BitBtn4"_s, u" &Sil  "_s);
    BitBtn5 = button(panel8, p8, u"BitBtn5"_s, u" Se&ç "_s);
    BitBtn6 = button(panel8, p8, u"BitBtn6"_s, u"Ç&oğalt"_s);
    BitBtn7 = button(panel8, p8, u"BitBtn7"_s, u"Ya&zdır"_s);
    BitBtn9 = button(panel8, p8, u"BitBtn9"_s, u"&Yenile"_s);
    BitBtn8 = button(panel8, p8, u"BitBtn8"_s, u"&Excel"_s);
    BitBtn1 = button(panel8, p8, u"BitBtn1"_s, u"&Kapat"_s);
    const std::pair<QPushButton *, void (TFStdAdo::*)()> detailButtons[]
        = { { BitBtn7, &TFStdAdo::BitBtn7Click }, { BitBtn8, &TFStdAdo::BitBtn8Click },
              { BtnAdd, &TFStdAdo::BtnAddClick }, { BitBtn3, &TFStdAdo::BitBtn3Click },
              { BitBtn4, &TFStdAdo::BitBtn4Click }, { BitBtn6, &TFStdAdo::BitBtn6Click },
              { BitBtn9, &TFStdAdo::BitBtn9Click }, { BitBtn1, &TFStdAdo::BitBtn1Click } };
    for (const auto &[b, handler] : detailButtons)
        connect(b, &QPushButton::clicked, this,
            [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    d->addWidget(panel8);
    DBD = new vp::ListGrid(TSD);
    DBD->setObjectName(u"DBD"_s);
    DBD->setFilterRowVisible(false);
    DBD->view()->setItemDelegate(new DrawStripedGridCell(DBD->view()));
    // A double click puts the detail row into edit; unlike the list, no other page opens.
    connect(DBD->view(), &QAbstractItemView::doubleClicked, this,
        [this] { runGuarded([this] { BitBtn3Click(); }); });
    // A value a grid's dataset refuses is shown; the cell keeps the row's value.
    for (vp::ListGrid *grid : { DBG, RDBD.data(), DBD.data() })
        connect(grid, &vp::ListGrid::writeFailed, this,
            [this](const QString &message) { m_sdm.ShowMessageForm(message); });
    d->addWidget(DBD, 1);
    auto *gb1 = new QWidget(TSD);
    gb1->setObjectName(u"GB1"_s);
    auto *g1 = new QHBoxLayout(gb1);
    LCountD = new QLabel(gb1);
    LCountD->setObjectName(u"LCountD"_s);
    EAraD = new QLineEdit(gb1);
    EAraD->setObjectName(u"EAraD"_s);
    DBakiye = new QLabel(gb1);
    DBakiye->setObjectName(u"DBakiye"_s);
    g1->addWidget(LCountD);
    g1->addWidget(EAraD, 1);
    g1->addWidget(DBakiye);
    d->addWidget(gb1);
}

void TFStdAdo::buildMenu()
{
    PupM = new QMenu(this);
    PupM->setObjectName(u"PupM"_s);
    // An entry made without a handler is shown disabled. The handler is copied into the
    // connection, so the caller's temporary function may go.
    auto item = [this](const QString &caption, std::function<void()> handler = {}) {
        QAction *a = PupM->addAction(caption);
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { runGuarded(handler); });
        else
            a->setEnabled(false);
        return a;
    };
    item(u"Kayıt Tarihçesi (Log)"_s, [this] { KaytTarihesiLog1Click(); });
    PupM->addSeparator();
    item(u"Liste Çıktısı Dizaynını Göster"_s, [this] { RaporFormat1Click(); });
    item(u"Liste Çıktısını Otomaik Dizayn Et"_s, [this] { ListektsnOtomaikDizaynEt1Click(); });
    item(u"Kayıt Yaz Formu Dizaynı"_s, [this] { YazdrFormat1Click(); });
    PupM->addSeparator();
    item(u"Detay Listesi Rapor Dizaynı"_s, [this] { DetayRaporFormu1Click(); });
    item(u"Detay Listesi Kayıt Yaz Formu "_s, [this] { DetayYazdrFormu1Click(); });
    PupM->addSeparator();
    item(u"Formda Gözükecek Alanları Seç"_s, [this] { AlanlarListedenSe1Click(); });
    item(u"Form Tasarım Dosyasını Aç"_s, [this] { ListeAlanlar1Click(); });
    item(u"Form Tasarımını Kaydet"_s, [this] { ListeAlanlarnKaydet1Click(); });
    item(u"Language Design"_s, [this] { LanguageDesign1Click(); });
    PupM->addSeparator();
    item(u"Tüm Kayıtları Seçili Yap"_s, [this] { HepsiniSe1Click(); });
    item(u"Aktif Parametreler"_s, [this] { AktifParametrelerClick(); });
    item(u"Telefon Rehberi"_s, [this] { elefonRehberi1Click(); });
    QAction *calc = item(u"Hesap Makinesi"_s, [this] { HesapMakinesi1Click(); });
    calc->setShortcut(QKeySequence(u"Ctrl+Shift+F12"_s));
    item(u"Manual"_s, [this] { Manual1Click(); });
    PupM->addSeparator();
    item(u"Yetki Tanımları"_s, [this] { YetkiTanmlar1Click(); });
    // The designer starts from the SQL the list is showing now, filters included; with a closed
    // list the command does nothing.
    item(u"Rapor Tasarımı"_s, [this] {
        if (TDDSet *set = listSet(); set && set->isActive())
            vp::gui::OpenListReportDesigner(m_sdm, dictionary(), set->CommandText());
    });
}

// Taken from the grid and not from tDBG, so a form that gives the grid another dataset has the
// whole class follow it.
TDDSet *TFStdAdo::listSet() const { return DBG->dataSet(); }

// Must run before the form is shown, since FormShow chooses the page by m_openMode. Picking forces
// the list page; otherwise a negative start page becomes 0, so -1 gives 0 and 2 stays 2.
void TFStdAdo::receiveOpenRequest(const vp::gui::FormOpenRequest &request)
{
    m_pick = request.pick;
    m_openMode = request.pick ? 0 : std::max(0, request.startPage);
    setCallingForm(request.callingForm);
    TDDSet *set = listSet();
    // A blank filter is not taken over, so the dataset keeps the one it was designed with.
    if (set && !request.filter.trimmed().isEmpty())
        set->eFilter = request.filter;
}

// Handlers stop early by throwing, as OpenList does with SilentAbort, and Qt does not support
// exceptions leaving a slot. Code that must run after an abort therefore sits in scope guards and
// not at the end of a handler.
void TFStdAdo::runGuarded(const std::function<void()> &body)
{
    vp::runUserAction(m_sdm.ui(), body);
}

QString TFStdAdo::translated(const QString &text) const { return m_sdm.TranslateText(text, true); }

// ---------------------------------------------------------------------------------------------
// Creation and show

QString TFStdAdo::layoutBaseName() const
{
    return vp::stdado::layoutBaseName(objectName(), windowTitle());
}

QString TFStdAdo::layoutFilePath() const { return vp::stdado::layoutFilePath(layoutBaseName()); }

void TFStdAdo::FormCreate()
{
    // Settings of creation are read under the component name, whatever the file of the layout.
    const QString name = objectName().left(8);
    // Only the stored value 2 maximizes; any other value leaves the window state alone.
    if (m_sdm.ReadTnmSetting(name, u"Gorunum"_s, u"Ilk Form Buyuklugu (1:Normal,2:Max)"_s, u"1"_s)
        == u"2"_s)
        setWindowState(windowState() | Qt::WindowMaximized);
    // The count sits in the module's startup settings, where OpenList takes it as the row limit.
    // Its present value is the default for a form without a setting of its own.
    m_sdm.startup.listRecordCount = m_sdm.ReadTnmSetting(
        name, u"Max"_s, u"Açılırken Max Kayıt"_s, m_sdm.startup.listRecordCount);
}

// The order matters: the layout gives the columns and filters the list query needs, the datasets
// open next, then empty pages go, and only after that can a page be chosen. Rights come after the
// layout because both set edit triggers and button states and the rights must have the last word.
void TFStdAdo::FormShow()
{
    WaitCursor wait;
    // The tab strip is rebuilt on its first tab with its change handler held back, so a filter
    // left from an earlier show has to be cleared by hand.
    m_tabFilter.clear();
    if (BtnVazgec)
        BtnVazgec->setVisible(true);
    AlanlariOku();
    openListAtShow();
    openRecordGridAtShow();

    m_chosen = false;

    // Pages without content go for the form's lifetime.
    if (TSD && (!DBD || !DBD->dataSet())) {
        // The detail grid is deleted with its page. Both are held by guarded pointers that turn
        // null, and detailSet, hasPage and BtnDetayClick test for that, so the detail commands
        // quietly stop working.
        delete TSD.data();
    }
    if (TSR) {
        // Content means any widget in Panel3 besides the three built there in advance. The
        // children also include the layout object, which the cast filters out.
        bool designed = false;
        for (QObject *o : Panel3->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && w != SCB && w != RDBD && w != PAltToplam)
                designed = true;
        }
        // A page built from the fields is content as well.
        if (SCB && !SCB->isHidden() && !SCB->children().isEmpty())
            designed = true;
        // Without this page RecordShow keeps the user in the list grid, and new or edited rows are
        // typed there.
        if (!designed)
            delete TSR.data();
    }
    if (TSR && RDBD)
        RDBD->setVisible(RDBD->dataSet() != nullptr);

    // A start page that was just deleted falls back to the list. With m_openMode 2 and no detail
    // page, page becomes 0 while m_openMode keeps the value 2.
    int page = m_openMode;
    if (page == 1 && !TSR)
        page = 0;
    if (page == 2 && !TSD)
        page = 0;
    // The page is set directly and not by showPage, so PCChange does not run here for the list and
    // record pages; openRecordGridAtShow has already opened the record grid for a start on that
    // page.
    PC->setCurrentWidget(page == 1 ? TSR.data() : page == 2 ? TSD.data() : TSG.data());
    const QString caption = page == 0 ? m_listCaption
        : page == 1                   ? m_cardCaption
                                      : expandedDetailCaption();
    if (!caption.isEmpty())
        Panel1->setTitle(caption);
    // The editors hold nothing until a row is loaded into them. For the detail page BtnDetayClick
    // runs PCChange, which opens the detail dataset.
    if (page == 1)
        loadEditors();
    else if (page == 2)
        BtnDetayClick();
    // Focus by open mode once its page shows; only visible controls.
    if (page == 0 && EAra->isVisible()) {
        EAra->setFocus();
    } else if (page == 1) {
        // The page's first editor, as a record shown from the list has it; the record grid
        // taking the focus would save a row being added.
        QWidget *first = m_editors.first();
        // A first editor that is hidden or disabled cannot take the focus; the walk below then
        // looks for another control.
        const bool focused = first && first->isVisible() && first->isEnabled();
        if (focused)
            first->setFocus();
        // The focus chain is a ring through the whole window, so each candidate is tested for
        // lying inside the record page, and the loop ends when it is back at TSR.
        for (QWidget *w = TSR->nextInFocusChain(); !focused && w && w != TSR;
             w = w->nextInFocusChain()) {
            if (TSR->isAncestorOf(w) && w->isVisible() && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus();
                break;
            }
        }
    } else if (page == 2 && EAraD && EAraD->isVisible()) {
        EAraD->setFocus();
    }

    ApplyFormRights(vp::loginState().userCode, windowTitle(), StdMenu);
    TDDSet *set = listSet();
    // The search field is the first column of the layout or, without one, the dataset's first
    // field. It stays empty when there is neither, and Bul then does nothing.
    const QString first = m_columns.isEmpty()
        ? (set && set->fieldCount() > 0 ? set->field(0).FieldName : QString())
        : m_columns.first();
    LBul->setText(first);
    const QString firstTitle = set && !first.isEmpty() ? set->displayLabel(first) : QString();
    BBul->setText((vp::loginState().notTurkish ? u"&Find "_s : u"&Bul  "_s) + firstTitle);
    m_sdm.RegisterFormCaption(windowTitle());
    // Done only after the layout path, the rights and the registered caption have used the real
    // title.
    if (vp::loginState().notTurkish)
        setWindowTitle(u"Tesma"_s);
    GuvenlikImage->setVisible(m_sdm.startup.rightsCheck);
    LogImage->setVisible(!vp::loginState().userCode.isEmpty());
}

void TFStdAdo::openListAtShow()
{
    TDDSet *set = listSet();
    if (!set)
        return;
    // A list that was open before the show is not queried again. The flag makes FormClose leave it
    // open as well.
    if (set->isActive()) {
        m_listWasOpen = true;
        applyColumnLayout();
        RecordNoShow();
        return;
    }
    m_listWasOpen = false;
    set->setFilter(QString());
    set->setFiltered(false);
    // The old query text is dropped unless the dataset asks to keep it or its filter is exactly "
    // 1=1 ". The comparison includes the blanks, so "1=1" does not count.
    if (!set->eNotClrCT && set->eFilter != u" 1=1 "_s)
        set->setCommandText(QString());
    // Two levels: the inner one handles a lost connection by trying again, the outer one reports
    // whatever is left, including a failure of that second try. SilentAbort is swallowed because
    // its message has been shown already.
    try {
        try {
            OpenList();
        } catch (const vp::sql::SqlError &e) {
            // A lost connection is recognized only by words in the error text, the Turkish one
            // case-sensitive and the English one in any case. Other errors are passed to the outer
            // handler.
            const QString text = e.message();
            if (!text.contains(u"Bağlantı "_s) && !text.toUpper().contains(u"CONNECTION"_s))
                throw;
            // A connection lost meanwhile is opened again once, silently.
            set->connection()->close();
            set->connection()->open();
            m_sdm.SetStatusBarText(u"Bağlantı Açılıp Kapatıldı"_s, 0);
            Panel1->setStyleSheet(u"QGroupBox { background: #800000; color: white; }"_s);
            // OpenList sets the command text just before it opens the dataset, so opening again
            // repeats the same query.
            set->open();
            RecordNoShow();
        }
    } catch (const vp::SilentAbort &) {
    } catch (const vp::sql::SqlError &e) {
        // A true answer lets the dataset add the columns its table lacks. If that fails too, the
        // error is shown and the form still comes up.
        if (m_sdm.AskYesNoCancel(
                translated(u"Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?"_s)
                + u'\n' + translated(u"Hata Mesajı"_s) + u" : "_s + e.message())) {
            try {
                set->AddMissingColumns();
            } catch (const vp::sql::SqlError &again) {
                m_sdm.ShowMessageForm(again.message());
            }
        }
    }
}

void TFStdAdo::openRecordGridAtShow()
{
    TDDSet *set = RDBD ? RDBD->dataSet() : nullptr;
    if (!set)
        return;
    // Remembered for closeRecordDetailUnlessOpen, which leaves a dataset alone that was open
    // before the form.
    m_recordGridWasOpen = set->isActive();
    try {
        // FormShow has not switched to the start page yet at this point, so m_openMode is asked
        // besides the current page.
        if (currentPage() == 1 || m_openMode == 1) {
            if (!set->isActive())
                set->open();
        } else if (!m_recordGridWasOpen) {
            set->close();
        }
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowMessageForm(e.message() + u" :  Table Açılamadı"_s);
    }
}

// ---------------------------------------------------------------------------------------------
// The layout file

void TFStdAdo::writeLayoutFromGrid(vp::IniFile &ini)
{
    // The caller has checked that the list has a dataset. A closed one is opened with a condition
    // that matches no row, since the header has columns only while the dataset is open; its
    // command text is emptied so that the old query is not used.
    TDDSet *set = listSet();
    const bool opened = !set->isActive();
    const QString keptFilter = set->eFilter;
    if (opened) {
        set->eFilter = u"1=0"_s;
        set->setCommandText(QString());
        set->open();
    }
    QHeaderView *header = DBG->view()->horizontalHeader();
    // Walked in the order shown and not in field order, because the order of the keys in the file
    // is the column order when AlanlariOku reads them back.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (header->isSectionHidden(c) || c >= set->fieldCount())
            continue;
        const TDDField &f = set->field(c);
        ini.setValue(kAlanlar, f.FieldName,
            vp::stdado::columnValue(set->displayLabel(f.FieldName), header->sectionSize(c)));
    }
    // Only an opening made here is undone, and the real filter is put back so that 1=0 does not
    // reach the next query.
    if (opened) {
        set->close();
        set->eFilter = keptFilter;
    }
}

// Loads the layout file into the members, adds the settings it lacks, then applies the columns. It
// runs at each show and again after the layout tools change the file, so the lists are emptied
// before they are filled. An empty path means the form has no layout file and keeps its design.
void TFStdAdo::AlanlariOku()
{
    const QString path = layoutFilePath();
    if (path.isEmpty())
        return;
    vp::IniFile ini(path);
    TDDSet *set = listSet();
    ini.load();
    // A file without list columns is a first show (the creation may already have written its
    // window settings there): the list is written as designed and left so.
    if (!QFileInfo::exists(path) || !ini.sections().contains(kAlanlar)) {
        if (set) {
            writeLayoutFromGrid(ini);
            ini.save();
        }
        // m_columns is not filled on this path, which is why OpenList and FormShow each have a
        // branch for an empty column list.
        return;
    }
    bool changed = false;
    m_dateFilter = readBack(ini, kGenel, u"Tarih Filitresi Aktif"_s, u"0"_s, changed) == u"1"_s;
    if (m_dateFilter) {
        // The date field and its time flag are read only with the filter switched on, so the file
        // of a form without a date filter gets just the switch.
        m_dateField = readBack(ini, kGenel, u"Tablodaki Tarih Alaninin Adi"_s, u"TARIH"_s, changed)
                          .toUpper();
        m_dateHasTime
            = readBack(ini, kGenel, u"Tablodaki Tarih Filtresi Alanı Saat Bilgisi İçeriyor"_s,
                  u"0"_s, changed)
            == u"1"_s;
        cbTarihFiltreVar->setVisible(true);
    }
    // Only the keys matter: they are the names of the fields ZorunluAlanKontrol demands. Their
    // values are not read.
    m_required = ini.keys(kZorunlu);
    m_columns.clear();
    m_captions.clear();
    m_widths.clear();
    // The three lists run in parallel: index i is the name, caption and width of the same column,
    // and the order of the keys is the order on screen.
    for (const QString &key : ini.keys(kAlanlar)) {
        QString value = ini.value(kAlanlar, key);
        if (value.isEmpty())
            value = u"Alan"_s;
        const vp::stdado::ColumnLayout c = vp::stdado::parseColumnValue(value);
        m_columns << key;
        m_captions << c.caption;
        m_widths << c.width;
    }
    const QString caption = windowTitle();
    // All three captions default to the window title and are written to the file with it, so each
    // can then be changed there on its own.
    m_listCaption = readBack(ini, u"Başlık"_s, u"Liste Başlığı"_s, caption, changed);
    m_cardCaption = readBack(ini, u"Başlık"_s, u"Kart Başlığı"_s, caption, changed);
    m_detailCaption = readBack(ini, u"Başlık"_s, u"Detay Başlığı"_s, caption, changed);
    const bool listReadOnly
        = readBack(ini, kGenel, u"Listeden Bilgi Girilemesin"_s, u"0"_s, changed) == u"1"_s;
    DBG->view()->setEditTriggers(listReadOnly
            ? QAbstractItemView::NoEditTriggers
            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    BtnDetay->setEnabled(DBD && DBD->dataSet() && !isSeam(BtnDetay));
    if (DBD && DBD->dataSet()) {
        const bool detailReadOnly
            = readBack(ini, kGenel, u"Detay Listeden Bilgi Girilemesin"_s, u"0"_s, changed)
            == u"1"_s;
        DBD->view()->setEditTriggers(
            detailReadOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::DoubleClicked);
        // The call stands before the "||" on purpose: with changed first, a true value would skip
        // the call and leave the grid without its layout.
        changed = layoutGridColumns(DBD, ini, u"Detay Alanlar"_s) || changed;
    }
    // Emptied first, because a form without a record grid dataset skips the block that sets them.
    m_editButtonColumn.clear();
    m_autoOpenColumn.clear();
    if (RDBD && RDBD->dataSet()) {
        const QString section = u"Record Form Detay Alanlar"_s;
        changed = layoutGridColumns(RDBD, ini, section) || changed;
        // layoutGridColumns has just filled an empty section, so the first two columns can serve
        // as defaults. With fewer columns, value() gives an empty name.
        const QStringList keys = ini.keys(section);
        const QString params = u"Record Form Detay Parametreleri"_s;
        m_editButtonColumn
            = readBack(ini, params, u"Edit Buton Kolonu"_s, keys.value(0), changed).toUpper();
        m_autoOpenColumn
            = readBack(ini, params, u"Otomatik Acilacak Kolon"_s, keys.value(1), changed).toUpper();
        // Names are compared in upper case, so the file is brought to the same form: a stored
        // "Kodu" becomes "KODU" and the file is saved once for it.
        if (ini.value(params, u"Edit Buton Kolonu"_s) != m_editButtonColumn
            || ini.value(params, u"Otomatik Acilacak Kolon"_s) != m_autoOpenColumn) {
            ini.setValue(params, u"Edit Buton Kolonu"_s, m_editButtonColumn);
            ini.setValue(params, u"Otomatik Acilacak Kolon"_s, m_autoOpenColumn);
            changed = true;
        }
    }
    readTabSettings(ini);
    // Called for its side effect: the value is dropped, but a missing key is written so that it
    // can be found and edited in the file.
    readBack(ini, u"Yazdır"_s, u"FRF Dizaynı Kullan"_s, u"1"_s, changed);
    if (changed)
        ini.save();
    if (set && !set->isActive()) {
        // The columns and their filter editors exist only on an open list: opened without rows.
        const QString keptFilter = set->eFilter;
        set->eFilter = u"1=0"_s;
        set->setCommandText(QString());
        try {
            set->open();
            applyColumnLayout();
        } catch (const vp::sql::SqlError &) {
            // The list's own opening reports what is wrong with the table.
        }
        // Runs after a failed opening too, so OpenList, which builds its query on eFilter, does
        // not inherit the 1=0.
        set->eFilter = keptFilter;
        set->close();
        set->setCommandText(QString());
    } else {
        applyColumnLayout();
    }
}

// The number is kept as a dynamic property of the dataset under the upper-case field name, so
// "Tarih" and "TARIH" share one tag. Three values have a meaning here: 99 leaves the field off the
// built record page, 98 starts a new block there, and 9 keeps the date mask away from its column.
void TFStdAdo::setFieldTag(TDDSet &set, const QString &fieldName, int tag)
{
    set.setProperty((u"vpFieldTag:"_s + fieldName.toUpper()).toUtf8().constData(), tag);
}

int TFStdAdo::fieldTag(const TDDSet &set, const QString &fieldName)
{
    // A field that was never tagged reads as 0.
    return set.property((u"vpFieldTag:"_s + fieldName.toUpper()).toUtf8().constData()).toInt();
}

// Builds the record page from the fields of the list dataset. It leaves a page alone that holds
// widgets of its own, apart from the three sample controls named below, and deletes the page for
// fewer than five fields.
void TFStdAdo::RFOlustur()
{
    TDDSet *set = listSet();
    if (!TSR || !Panel3 || !SCB || !set)
        return;
    static const QStringList samples { u"LOrnek"_s, u"EnabledEditOrnek"_s, u"DisabledEditOrnek"_s };
    for (QObject *o : Panel3->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && w != SCB && w != RDBD && w != PAltToplam && !samples.contains(w->objectName()))
            return;
    }
    if (set->fieldCount() < 5) {
        delete TSR.data();
        return;
    }
    // A second build replaces the first.
    for (QObject *o : SCB->children())
        delete o;
    SCB->setVisible(true);
    if (auto *box = qobject_cast<QBoxLayout *>(Panel3->layout()))
        box->setStretchFactor(SCB, 1);

    // Only fields that get an editor count for the vertical placing; those tagged 99 do not.
    int n = 0;
    for (int i = 0; i < set->fieldCount(); ++i)
        n += fieldTag(*set, set->field(i).FieldName) != 99 ? 1 : 0;
    // Centres the block in a height of 400. Two fields share a line of 25, so each counts 12.5: 8
    // fields give (400 - 100) / 2 = 150, while 30 fields give 12.5, which the lower bound raises
    // to 15.
    int top = std::max(15, int(std::nearbyint((400.0 - n * 12.5) / 2.0)));
    int left = 15;
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < set->fieldCount(); ++i) {
        const TDDField &f = set->field(i);
        const int tag = fieldTag(*set, f.FieldName);
        if (tag == 99)
            continue;
        if (tag == 98) {
            // A 98 leaves a gap of 10 before the field. At the start of a line (left is 15) that
            // is all; in the middle of a line (left is 385) the 25 of the unfinished line is
            // added, giving 35.
            top += left <= 100 ? 10 : 35;
            left = 15;
        }
        auto *label = new QLabel(set->displayLabel(f.FieldName) + u' ', SCB);
        label->setObjectName(u"L"_s + f.FieldName);
        // eventFilter knows the labels built here by this property and treats a click on them as a
        // wish to rename.
        label->setProperty("vpBuiltLabel", true);
        label->setFont(bold);
        label->setStyleSheet(u"color: #800000;"_s);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(left, top + 3, 110, 17);
        label->installEventFilter(this);
        left += label->width();
        QWidget *editor = nullptr;
        if (f.role == vp::FieldRole::Lookup) {
            // Filled from the looked-up rows whenever the editors show a row.
            auto *combo = new QComboBox(SCB);
            combo->setGeometry(left, top, 250, 21);
            editor = combo;
        } else if (f.kind == vp::FieldKind::Boolean) {
            auto *check = new QCheckBox(SCB);
            check->setGeometry(left, top + 3, 100, 17);
            editor = check;
        } else {
            auto *edit = new QLineEdit(SCB);
            edit->setGeometry(left, top, 250, 21);
            editor = edit;
        }
        editor->setObjectName(u"E"_s + f.FieldName);
        // SCB may be on screen already, and a child added to a visible parent stays hidden until
        // it is shown itself.
        editor->show();
        label->show();
        bindEditor(editor, f.FieldName);
        // One field takes 110 for the label and 260 for the editor. From 15 the first ends at 385
        // and the second at 755, which is past 500, so each line holds two fields.
        left += 260;
        if (left > 500) {
            top += 25;
            left = 15;
        }
    }
    // SCB has no layout to work out a size, so it is taken from the placed children plus a margin
    // of 15.
    SCB->setMinimumSize(
        SCB->childrenRect().bottomRight().x() + 15, SCB->childrenRect().bottomRight().y() + 15);
    loadEditors();
    update();
}

// askText changes text in place and returns false on cancel. The new caption goes to the label
// only; nothing here stores it.
void TFStdAdo::LClickEvent(QLabel *label)
{
    if (!label)
        return;
    QString text = label->text();
    if (m_sdm.ui().askText(translated(u"Label Adı"_s), translated(u"Adını Giriniz"_s), text)
        && text != label->text())
        label->setText(text);
}

// Gives a detail or record grid the columns of its section and returns true when it had to write
// that section, so the caller knows to save the file. A dataset that cannot be opened returns
// false and keeps any layout remembered earlier.
bool TFStdAdo::layoutGridColumns(vp::ListGrid *grid, vp::IniFile &ini, const QString &section)
{
    TDDSet *set = grid->dataSet();
    bool written = false;
    const bool opened = !set->isActive();
    try {
        if (opened)
            set->open();
    } catch (const vp::sql::SqlError &) {
        // The grid's own opening reports what is wrong with its table.
        return false;
    }
    QHeaderView *header = grid->view()->horizontalHeader();
    // A first use: the grid's designed columns are written in the order shown, then read back
    // below like any stored section.
    if (ini.keys(section).isEmpty()) {
        for (int visual = 0; visual < header->count(); ++visual) {
            const int c = header->logicalIndex(visual);
            if (header->isSectionHidden(c) || c >= set->fieldCount())
                continue;
            const QString name = set->field(c).FieldName;
            ini.setValue(section, name,
                vp::stdado::columnValue(set->displayLabel(name), header->sectionSize(c)));
            written = true;
        }
    }
    QList<std::pair<QString, std::pair<QString, int>>> layout;
    for (const QString &key : ini.keys(section)) {
        QString value = ini.value(section, key);
        if (value.isEmpty())
            value = u"Alan"_s;
        const vp::stdado::ColumnLayout c = vp::stdado::parseColumnValue(value);
        layout.push_back({ key, { c.caption, c.width } });
    }
    // The layout is stored anew on each call but connected once, since a second connection would
    // apply it twice per reset. The model resets when the dataset reopens, and the columns need
    // their looks again then.
    const bool first = !m_gridLayouts.contains(grid);
    m_gridLayouts.insert(grid, layout);
    if (first && grid->dataModel())
        connect(grid->dataModel(), &QAbstractItemModel::modelReset, this,
            [this, grid] { applyGridLayout(grid); });
    applyGridLayout(grid);
    // Closes only what was opened above; a dataset already in use stays open.
    if (opened)
        set->close();
    return written;
}

// Starts by hiding every column and then shows the listed ones, so a field absent from the layout
// is not visible.
void TFStdAdo::applyGridLayout(vp::ListGrid *grid)
{
    TDDSet *set = grid->dataSet();
    const auto layout = m_gridLayouts.value(grid);
    if (!set || layout.isEmpty())
        return;
    QHeaderView *header = grid->view()->horizontalHeader();
    // A closed dataset has no columns; their looks wait for its opening.
    if (header->count() == 0)
        return;
    for (int c = 0; c < header->count(); ++c)
        header->setSectionHidden(c, true);
    grid->clearColumnLooks();
    int visual = 0;
    for (const auto &[name, column] : layout) {
        int c = -1;
        // The search stops at the first match. A name the dataset does not know is skipped without
        // using up a visual position, so no gap appears between the columns.
        for (int i = 0; i < set->fieldCount() && c < 0; ++i)
            if (set->field(i).FieldName.compare(name, Qt::CaseInsensitive) == 0)
                c = i;
        if (c < 0 || c >= header->count())
            continue;
        set->setDisplayLabel(name, column.first);
        header->setSectionHidden(c, false);
        // The columns placed so far fill the positions from 0 up to visual, so moving the next one
        // there does not disturb them.
        header->moveSection(header->visualIndex(c), visual++);
        header->resizeSection(c, column.second);
        // The detail grid's titles white on navy, the record grid's white on blue.
        vp::ColumnLook look;
        look.titleBackground = grid == RDBD ? QColor(0x00, 0x00, 0xFF) : QColor(0x00, 0x00, 0x80);
        look.titleColor = Qt::white;
        look.titleFont = QFont(u"Arial"_s, 9);
        look.hasTitleFont = true;
        // The field name is raised to upper case because AlanlariOku stores the button column that
        // way.
        look.editButton = grid == RDBD && set->field(c).FieldName.toUpper() == m_editButtonColumn;
        prepareColumn(grid, name, look);
    }
    if (grid == RDBD)
        grid->setAutoOpenColumn(m_autoOpenColumn);
}

// Completes a look with what the field's kind and role ask for: a date mask, right-aligned number
// titles, texts for booleans and colours for lookup and calculated fields. It works on a copy, so
// the caller's look does not change.
void TFStdAdo::prepareColumn(vp::ListGrid *grid, const QString &fieldName, vp::ColumnLook look)
{
    TDDSet *set = grid->dataSet();
    // A name that is not a field still gets the look as it came in, without the additions.
    const TDDField *f = set ? set->findField(fieldName) : nullptr;
    if (f) {
        using K = vp::FieldKind;
        // A time of day is typed without the date mask.
        if ((f->kind == K::Date || f->kind == K::DateTime)
            && !f->FieldName.toUpper().contains(u"SAAT"_s) && fieldTag(*set, f->FieldName) != 9)
            look.editMask = u"00.00.9999;_"_s;
        if (f->kind == K::SmallInt || f->kind == K::Integer || f->kind == K::Float
            || f->kind == K::Currency || f->kind == K::AutoInc)
            look.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
        // Only booleans without display texts of their own get these, so texts set earlier for the
        // field win.
        if (f->kind == K::Boolean && set->displayValues(f->FieldName).isEmpty())
            set->setDisplayValues(f->FieldName, u"Evet;Hayır"_s);
        // For fields that are not plain data the title turns yellow. Without a cell colour of its
        // own, a lookup gets pale yellow cells, while any other role gets pale cyan cells and a
        // blue title.
        if (f->role != vp::FieldRole::Data) {
            look.titleColor = QColor(0xFF, 0xFF, 0x00);
            if (!look.color.isValid() && f->role == vp::FieldRole::Lookup) {
                look.color = QColor(0xFF, 0xFF, 0x80);
            } else if (!look.color.isValid()) {
                look.color = QColor(0x80, 0xFF, 0xFF);
                look.titleColor = QColor(0x00, 0x00, 0xFF);
            }
        }
    }
    grid->setColumnLook(fieldName, look);
}

// Fills the tab strip from the first column of a query or, without one, from fixed entries in the
// file. Without a tab field the strip is left as it is, hidden at first.
void TFStdAdo::readTabSettings(vp::IniFile &ini)
{
    bool changed = false;
    m_tabField = readBack(ini, kTab, u"Tab de kullanilacak Alan"_s, QString(), changed);
    if (m_tabField.isEmpty())
        return;
    const int width = readBack(ini, kTab, u"Tab Genisligi"_s, u"0"_s, changed).toInt();
    QStringList values;
    const QString sql = ini.value(kTab, u"SQL"_s);
    if (!sql.isEmpty()) {
        WaitCursor wait;
        try {
            TDDSet query(nullptr, &m_sdm);
            query.setConnection(&m_sdm.DB);
            query.setCommandText(sql);
            query.open();
            for (int r = 0; r < query.recordCount(); ++r)
                values << query.valueAt(r, 0).toString();
        } catch (const vp::sql::SqlError &) {
            // A tab query that fails leaves the tabs as they were.
            return;
        }
        // Returning before the old tabs are removed keeps the strip usable when the query finds
        // nothing.
        if (values.isEmpty())
            return;
    } else {
        values = vp::stdado::fixedTabValues(
            [&ini](const QString &key) { return ini.value(kTab, key); });
    }
    // Removing, adding and selecting tabs can each report a change of the current tab; the flag
    // keeps these from starting queries.
    m_applyingLayout = true;
    while (TabG->count() > 0)
        TabG->removeTab(0);
    for (const QString &t : vp::stdado::tabCaptions(values))
        TabG->addTab(t);
    // A width of 0 or 1 lets the tabs share the whole strip. From 2 on it is a fixed width in
    // pixels: 80 gives "width: 80px".
    TabG->setExpanding(width < 2);
    if (width >= 2)
        TabG->setStyleSheet(u"QTabBar::tab { width: %1px; }"_s.arg(width));
    TabG->setFixedHeight(24);
    TabG->setCurrentIndex(0);
    TabG->setVisible(true);
    m_applyingLayout = false;
}

// Gives the field's index in the dataset, which callers also use as the grid's logical column. It
// is -1 for a name the dataset does not have, and case does not matter.
int TFStdAdo::columnOf(const QString &fieldName) const
{
    TDDSet *set = listSet();
    if (!set)
        return -1;
    for (int c = 0; c < set->fieldCount(); ++c) {
        if (set->field(c).FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// Can be null for an unknown field or a column without an editor, so every caller tests it.
QLineEdit *TFStdAdo::filterEditor(const QString &fieldName) const
{
    const int c = columnOf(fieldName);
    return c < 0 ? nullptr : DBG->filterEditor(c);
}

// Puts the stored columns on the list grid. It needs an open dataset, since a closed one gives the
// header no columns, and with no stored columns the design stays.
void TFStdAdo::applyColumnLayout()
{
    TDDSet *set = listSet();
    if (!set || m_columns.isEmpty() || !DBG->dataModel() || DBG->dataModel()->columnCount() == 0)
        return;
    QHeaderView *header = DBG->view()->horizontalHeader();
    DBG->clearColumnLooks();
    for (int i = 0; i < m_columns.size(); ++i) {
        // A null caption means none was stored and the field keeps its label; an empty but not
        // null caption is applied.
        if (set->findField(m_columns[i]) && !m_captions[i].isNull())
            set->setDisplayLabel(m_columns[i], m_captions[i]);
    }
    int visual = 0;
    for (int c = 0; c < header->count(); ++c)
        header->setSectionHidden(c, true);
    for (int i = 0; i < m_columns.size(); ++i) {
        const int c = columnOf(m_columns[i]);
        if (c < 0)
            continue;
        header->setSectionHidden(c, false);
        // visual grows only for columns that exist, so stored names without a field leave no hole
        // in the order.
        header->moveSection(header->visualIndex(c), visual++);
        header->resizeSection(c, m_widths[i]);
        vp::ColumnLook look;
        look.titleBackground = QColor(0x80, 0x00, 0x00);
        look.titleColor = Qt::white;
        look.titleFont = DBG->font();
        look.titleFont.setBold(true);
        look.hasTitleFont = true;
        prepareColumn(DBG, m_columns[i], look);
    }
    for (int c = 0; c < set->fieldCount(); ++c) {
        QLineEdit *e = DBG->filterEditor(c);
        if (!e)
            continue;
        const TDDField &f = set->field(c);
        // This method runs after each opening of the list. Installing the same filter object again
        // does not double it, so events still arrive once.
        e->installEventFilter(this);
        e->setToolTip(e->isEnabled()
                ? u"Aramak istediğiniz bilgiyi yazarak Enter a basınız. "_s + f.FieldName
                : QString());
        const bool dateTime = f.kind == vp::FieldKind::Date || f.kind == vp::FieldKind::DateTime;
        // The 99 marks date editors in which eventFilter lets Up and Down change the day. Narrow
        // columns of 55 pixels or less, hidden ones included, get 0.
        e->setProperty("vpTag", dateTime && header->sectionSize(c) > 55 ? 99 : 0);
        // Editors to type in are light yellow, the others in the button face.
        QPalette colours = e->palette();
        colours.setColor(QPalette::Base,
            e->isEnabled() ? QColor(0xFC, 0xFD, 0xC8) : colours.color(QPalette::Button));
        e->setPalette(colours);
        e->setFrame(false);
    }
    // Only a list this form opens itself, as its start page, begins with today's date. Text
    // already in the editor is kept.
    if (!m_listWasOpen && m_openMode == 0 && m_dateFilter && cbTarihFiltreVar->isChecked()) {
        if (QLineEdit *e = filterEditor(m_dateField); e && e->text().isEmpty())
            setFilterToday(e);
    }
}

void TFStdAdo::setFilterToday(QLineEdit *editor)
{
    // The format has to match the one eventFilter and cbTarihFiltreVarClick parse.
    editor->setText(QDate::currentDate().toString(u"dd.MM.yyyy"_s));
}

// ---------------------------------------------------------------------------------------------
// Rights

void TFStdAdo::ApplyFormRights(const QString &userCode, const QString &formCaption, QMenuBar *menu)
{
    // With the check switched off, the buttons and menus keep the state they have.
    if (!m_sdm.startup.rightsCheck)
        return;
    m_sdm.SetStatusBarText(u"User : "_s + userCode + u"    Form : "_s + formCaption + u"  ve  "_s
            + formCaption + u" Menu "_s,
        0);
    const int level = vp::loginState().rightLevel;
    const vp::stdado::ButtonRights r
        = vp::stdado::formButtonRights(m_sdm, userCode, formCaption, level);
    const std::pair<QPushButton *, bool> buttons[] = { { NewRec, r.add }, { EditRec, r.update },
        { DeleteRec, r.remove }, { SelectRec, r.choose }, { CloneRec, r.copy },
        { PrintRec, r.print }, { Report, r.report }, { BtnDetay, r.detail } };
    for (const auto &[b, allowed] : buttons) {
        b->setProperty("vpRight", allowed);
        // Three conditions have to agree: the right, a command that is not marked as a seam, and
        // for the detail button a detail dataset. A user with the detail right still finds that
        // button disabled on a form without details.
        b->setEnabled(allowed && !isSeam(b) && (b != BtnDetay || (DBD && DBD->dataSet())));
    }
    // The right can only take editing away. A list made read-only by its layout file stays so even
    // for a user who may update.
    if (!r.update)
        DBG->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (menu) {
        const QList<QAction *> items = menu->actions();
        // Rights go to the top menu entries by position. value() gives false past the end of the
        // list, so an entry without a stored right is disabled.
        const QList<bool> rights
            = vp::stdado::formMenuRights(m_sdm, userCode, formCaption, level, int(items.size()));
        for (int i = 0; i < items.size(); ++i)
            items[i]->setEnabled(rights.value(i));
    }
}

// ---------------------------------------------------------------------------------------------
// Layout tools

void TFStdAdo::ListeAlanlarnKaydet1Click()
{
    // The password is asked only when the setting is 1.
    if (m_sdm.ReadConfigValue(kGenel, u"Form Tasarımını Kaydet Şifreli"_s, u"0"_s) == u"1"_s
        && !m_sdm.AskSystemPassword())
        return;
    const QString path = layoutFilePath();
    if (path.isEmpty())
        return;
    vp::IniFile ini(path);
    ini.load();
    TDDSet *set = listSet();
    // Columns are rewritten only from an open list that is on screen. From another page, or with a
    // closed list, the file is saved with the columns it had.
    if (currentPage() == 0 && set && set->isActive()) {
        // Emptied first so that the keys follow the new order and columns hidden since then
        // disappear from the file.
        for (const QString &key : ini.keys(kAlanlar))
            ini.removeKey(kAlanlar, key);
        QHeaderView *header = DBG->view()->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int c = header->logicalIndex(visual);
            // A column narrowed to 10 pixels or less counts as removed: 10 goes and 11 stays.
            // Dragging a column nearly shut is thus a way to take it out of the layout.
            if (header->isSectionHidden(c) || header->sectionSize(c) <= 10
                || c >= set->fieldCount())
                continue;
            const QString name = set->field(c).FieldName;
            ini.setValue(kAlanlar, name,
                vp::stdado::columnValue(set->displayLabel(name), header->sectionSize(c)));
        }
    }
    ini.save();
    // Reads the saved file back, so the members and the grid match what the next show will find.
    AlanlariOku();
    update();
}

void TFStdAdo::ListeAlanlar1Click()
{
    if (!m_sdm.AskSystemPassword())
        return;
    const QString path = layoutFilePath();
    if (!path.isEmpty())
        m_sdm.OpenInNotepad(path);
}

// The list goes in as the columns already chosen and comes out in the order picked. On cancel it
// is unchanged and the result is false.
bool TFStdAdo::chooseColumns(QStringList &chosen)
{
    TDDSet *set = listSet();
    if (!set)
        return false;
    vp::gui::TFKolonD chooser(&m_sdm, dictionary(), this);
    chooser.fillFromFields(*set, chosen);
    if (chooser.exec() != vp::gui::TFKolonD::mrOk)
        return false;
    chosen = chooser.chosenNames();
    return true;
}

void TFStdAdo::AlanlarListedenSe1Click()
{
    if (!m_sdm.AskSystemPassword())
        return;
    const QString path = layoutFilePath();
    TDDSet *set = listSet();
    if (path.isEmpty() || !set)
        return;
    vp::IniFile ini(path);
    ini.load();
    QStringList chosen = ini.keys(kAlanlar);
    if (!chooseColumns(chosen))
        return;
    // The section is written again in the chosen order; unchosen columns go.
    QHash<QString, QString> oldValues;
    // The old settings are kept under upper-case names, so a column keeps its caption even if the
    // chooser returns its name in another case.
    for (const QString &key : ini.keys(kAlanlar)) {
        oldValues.insert(key.toUpper(), ini.value(kAlanlar, key));
        ini.removeKey(kAlanlar, key);
    }
    // Columns past the widths given keep what they had.
    const QList<int> widths = vp::stdado::chosenColumnWidths(DBG->width(), int(chosen.size()));
    for (int i = 0; i < chosen.size(); ++i) {
        const QString &name = chosen[i];
        const QString old = oldValues.value(name.toUpper());
        const vp::stdado::ColumnLayout was = vp::stdado::parseColumnValue(old);
        // A column that was in the file keeps its caption, and a new one takes the field's display
        // label.
        const QString caption = old.isEmpty() ? set->displayLabel(name) : was.caption;
        ini.setValue(kAlanlar, name,
            vp::stdado::columnValue(caption, i < widths.size() ? widths[i] : was.width));
    }
    ini.save();
    AlanlariOku();
    update();
}

void TFStdAdo::LanguageDesign1Click()
{
    // The object name becomes part of a file path, so it is used only when it is a plain name
    // without path parts.
    if (!vp::isPlainPathComponent(objectName()))
        return;
    m_sdm.OpenInNotepad(vp::dataPath(u"Lng/"_s + objectName() + u".Lng"_s));
}

// ---------------------------------------------------------------------------------------------
// The list query

bool TFStdAdo::editingWithChanges() const
{
    // True only if some stored field differs from its old value. A row merely put into edit, for
    // example by a double click, does not count, so OpenList does not save it. Texts are compared,
    // so values that read the same are equal.
    TDDSet *set = listSet();
    if (!set)
        return false;
    const vp::DataSetState s = set->state();
    if (s != vp::DataSetState::Edit && s != vp::DataSetState::Insert)
        return false;
    for (int i = 0; i < set->fieldCount(); ++i) {
        const TDDField &f = set->field(i);
        if (f.isDataField() && f.textOf(f.Value()) != f.textOf(f.OldValue()))
            return true;
    }
    return false;
}

// The one place where the list query is put together. It ends without touching the dataset when
// the resulting SQL is the one already showing, so handlers may call it freely.
void TFStdAdo::OpenList()
{
    TDDSet *set = listSet();
    if (!set)
        return;
    WaitCursor wait;
    // Opening again would lose a changed row, so it is posted first. If that fails the user sees
    // why, and the exception keeps the list and the typed values as they are.
    if (m_openMode == 0 && editingWithChanges()) {
        try {
            set->post();
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ShowMessageForm(translated(u"Kayıt yapılamadı : "_s) + e.message());
            throw vp::SilentAbort();
        }
    }
    QList<vp::stdado::FilterCell> cells;
    // Disabled editors do not take part, even if they hold text. The layout's column names are
    // used when there are any, otherwise the branch below walks all fields.
    for (const QString &name : m_columns) {
        QLineEdit *e = filterEditor(name);
        if (e && e->isEnabled() && !e->text().isEmpty())
            cells.push_back({ name, e->text() });
    }
    if (m_columns.isEmpty()) {
        for (int c = 0; c < set->fieldCount(); ++c) {
            QLineEdit *e = DBG->filterEditor(c);
            if (e && e->isEnabled() && !e->text().isEmpty())
                cells.push_back({ set->field(c).FieldName, e->text() });
        }
    }
    vp::stdado::FilterRowOptions options;
    options.literals = vp::SqlLiterals::of(set->connection()->dialect());
    // Searching both names needs the second name field in the dataset as well as the setting,
    // which is on by default.
    options.searchBothNames = set->findField(u"MADI2"_s)
        && m_sdm.ReadConfigValue(
               u"Onburo"_s, u"Listede Isim Ararken 1. ve 2. Kisi de Birlikte Ara"_s, u"1"_s)
            == u"1"_s;
    if (m_dateFilter) {
        options.dateField = m_dateField;
        options.dateFieldHasTime = m_dateHasTime;
    }
    QList<vp::FilterField> filterFields = vp::filterFieldsOf(*set);
    if (filterFields.isEmpty() && !set->TableNameFind().isEmpty()) {
        // A list not opened yet: its columns as the table has them, compared as text.
        for (const QString &c : set->connection()->tableColumns(set->TableNameFind())) {
            vp::FilterField f;
            f.name = c;
            filterFields.push_back(f);
        }
    }
    QString conditions;
    try {
        // A filter text that cannot be turned into a condition stops here with its message, before
        // the dataset is closed.
        conditions = vp::stdado::filterRowWhere(cells, filterFields, options);
    } catch (const vp::ListQueryError &e) {
        m_sdm.ShowMessageAndAbort(e.message());
    }
    // A tab filter joins the typed conditions with AND: "A=1" and "B=2" give "A=1 AND B=2", and
    // alone it stands without the AND.
    if (!m_tabFilter.isEmpty())
        conditions = conditions.isEmpty() ? m_tabFilter : conditions + u" AND "_s + m_tabFilter;
    m_fullFilter = vp::stdado::fullFilter(set->eFilter, conditions, m_extraFilter);
    // The row limit holds only for a list without filter-row or tab conditions, so a search covers
    // every matching row. The dataset's own filter and the extra filter do not lift the limit.
    set->eTop = conditions.isEmpty() ? m_sdm.startup.listRecordCount : QString();
    QString sort = m_sortColumn;
    // DBGTitleClick lets this column sort although it may not be a plain data field; the query
    // orders by the KODU field in its place.
    if (sort.compare(u"HESAPKODU"_s, Qt::CaseInsensitive) == 0)
        sort = u"KODU"_s;
    const QString sql = vp::stdado::listSelect(*set, m_fullFilter, sort);
    m_sdm.SetStatusBarText(sql, 0);
    // Returning here also spares applying the layout and the counter again, and keeps the current
    // row. A rerun with unchanged filters therefore does not fetch rows changed elsewhere.
    if (set->isActive() && sql == set->CommandText())
        return;
    set->close();
    set->setCommandText(sql);
    set->open();
    // Comes after the opening because the header's columns and the filter editors depend on the
    // open dataset.
    applyColumnLayout();
    RecordNoShow();
}

void TFStdAdo::RecordNoShow()
{
    TDDSet *set = listSet();
    // A closed list counts as 0 rows.
    const int rows = set && set->isActive() ? set->recordCount() : 0;
    LCount->setText(vp::stdado::recordCounterText(rows, set ? set->eTop : QString(),
        !vp::loginState().notTurkish, [this](const QString &t) { return translated(t); }));
}

void TFStdAdo::SBSilClick()
{
    // Empties the filter row only. The tab filter and the extra filter stay in force in the query
    // that follows.
    TDDSet *set = listSet();
    for (int c = 0; set && c < set->fieldCount(); ++c) {
        if (QLineEdit *e = DBG->filterEditor(c))
            e->clear();
    }
    OpenList();
}

// The first click on a title sorts by that column and a second click on the same one returns to
// the default order; there is no descending step. Lookup and calculated columns are ignored, apart
// from HESAPKODU, which OpenList translates.
void TFStdAdo::DBGTitleClick(const QString &fieldName)
{
    TDDSet *set = listSet();
    const TDDField *f = set ? set->findField(fieldName) : nullptr;
    if (!f)
        return;
    if (f->role != vp::FieldRole::Data
        && fieldName.compare(u"HESAPKODU"_s, Qt::CaseInsensitive) != 0)
        return;
    if (m_sortColumn.compare(fieldName, Qt::CaseInsensitive) == 0)
        m_sortColumn.clear();
    else
        m_sortColumn = f->FieldName;
    OpenList();
}

void TFStdAdo::TabGChange(int index)
{
    TDDSet *set = listSet();
    // The index is -1 when the strip has no tab left.
    if (index < 0 || !set)
        return;
    WaitCursor wait;
    m_tabFilter = vp::stdado::tabFilter(
        TabG->tabText(index), m_tabField, vp::SqlLiterals::of(set->connection()->dialect()));
    OpenList();
}

// Switching on fills in today only if the editor holds no valid date, so a date typed earlier
// stays and no query runs. Switching off clears the editor and queries only if there was something
// to clear.
void TFStdAdo::cbTarihFiltreVarClick()
{
    QLineEdit *e = m_dateFilter ? filterEditor(m_dateField) : nullptr;
    if (!e)
        return;
    if (cbTarihFiltreVar->isChecked()) {
        if (!QDate::fromString(e->text().trimmed(), u"dd.MM.yyyy"_s).isValid()) {
            setFilterToday(e);
            OpenList();
        }
    } else if (!e->text().isEmpty()) {
        e->clear();
        OpenList();
    }
}

bool TFStdAdo::askExtraFilter(const QString &title, const QString &prompt, QString &text)
{
    bool ok = false;
    // ok tells an empty answer from a cancel: an empty text is passed on and removes the filter,
    // while a cancel leaves text untouched.
    const QString typed = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, text, &ok);
    if (ok)
        text = typed;
    return ok;
}

void TFStdAdo::SBEkFilitreClick()
{
    if (!m_sdm.AskOperationPassword(u"Ek Filitre Şifresi"_s, QString()))
        return;
    QString text = m_extraFilter;
    // An unchanged text ends here, so confirming the dialog without an edit does not query.
    if (!askExtraFilter(translated(u"Ek Filitreyi Giriniz"_s), translated(u"Ek Filitre"_s), text)
        || text == m_extraFilter)
        return;
    m_extraFilter = text.trimmed();
    EkFilitre->setText(m_extraFilter);
    // The coloured label shows on the form that an extra condition is at work; an empty one hides
    // it again.
    EkFilitre->setVisible(!m_extraFilter.isEmpty());
    OpenList();
}

// ---------------------------------------------------------------------------------------------
// The search box

void TFStdAdo::Bul()
{
    // Moves to the first row whose field starts with the typed text. The selection is cleared
    // before the search, so a text without a match leaves no row selected and the current row
    // where it was.
    TDDSet *set = listSet();
    const QString field = LBul->text();
    const QString text = EAra->text();
    if (!set || !set->isActive() || field.isEmpty())
        return;
    const TDDField *f = set->findField(field);
    if (f && (f->kind == vp::FieldKind::Date || f->kind == vp::FieldKind::DateTime)) {
        // Dates are searched only at 5 or 10 characters, such as the lengths of dd.MM and
        // dd.MM.yyyy. Other lengths end silently, because EAraChange may call this after each key
        // and a message for a half-typed date would get in the way.
        if (text.size() != 5 && text.size() != 10)
            return;
        if (!vp::stdado::searchDate(text).isValid()) {
            m_sdm.ShowMessageForm(u"Tarihi Lütfen Tam Giriniz !"_s);
            return;
        }
    }
    DBG->clearSelectedRows();
    const int row = vp::stdado::findRowStartingWith(*set, field, text);
    if (row < 0)
        return;
    // The dataset's current row and the grid's selection are separate, so both are set.
    set->setCurrentRow(row);
    DBG->view()->selectRow(row);
}

// Searches while the user types, but only in lists small enough for it. With the normal default of
// 100, a list of 150 rows waits for Enter or the search button; in pick mode the default is 2000.
void TFStdAdo::EAraChange()
{
    TDDSet *set = listSet();
    if (!set || !set->isActive())
        return;
    const QString setting = m_pick
        ? m_sdm.ReadConfigValue(u"Genel Tanimlar"_s,
            u"SECMODU nda otomatik arama yapilacak maximum kayit sayisi"_s, u"2000"_s)
        : m_sdm.ReadConfigValue(u"Genel Tanimlar"_s,
            u"NORMAL MOD da otomatik arama yapilacak maximum kayit sayisi"_s, u"100"_s);
    if (set->recordCount() > vp::stdado::autoSearchLimit(m_pick, setting))
        return;
    if (EAra->text().isEmpty()) {
        DBG->clearSelectedRows();
        set->first();
        return;
    }
    Bul();
}

void TFStdAdo::BBulClick()
{
    EAra->setFocus();
    if (!EAra->text().isEmpty())
        Bul();
}

// Sees events of the search box, filter editors, built labels, grids and other widgets of the
// form. Returning true swallows the event; whatever is not handled goes on to the base class at
// the end.
bool TFStdAdo::eventFilter(QObject *watched, QEvent *event)
{
    // The cast to QLabel rests on the property, which RFOlustur sets on its labels only.
    if (event->type() == QEvent::MouseButtonRelease && SCB && watched->parent() == SCB
        && watched->property("vpBuiltLabel").toBool()) {
        LClickEvent(static_cast<QLabel *>(watched));
        return true;
    }
    // These keys move through the list while the focus stays in the search box, so typing can go
    // on. Navigation keys are swallowed even with an empty list.
    if (event->type() == QEvent::KeyRelease && watched == EAra) {
        auto *key = static_cast<QKeyEvent *>(event);
        TDDSet *set = listSet();
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!EAra->text().isEmpty()) {
                runGuarded([this] { Bul(); });
                return true;
            }
            break;
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (set && set->isActive() && !set->isEmpty()) {
                if (key->key() == Qt::Key_End)
                    set->last();
                else if (key->key() == Qt::Key_Home)
                    set->first();
                else if (key->key() == Qt::Key_Up)
                    set->prior();
                else
                    set->next();
                DBG->view()->selectRow(set->currentRow());
            }
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        // The search box is left out, as it has its own key handling above. In a date editor, Up
        // on the second of a month gives the first and Down gives the third.
        if (edit && edit != EAra && edit->property("vpTag").toInt() == 99
            && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // The date keys of a date column's filter: a day earlier or later, today when empty.
            const QDate d = QDate::fromString(edit->text().trimmed(), u"dd.MM.yyyy"_s);
            if (edit->text().trimmed().isEmpty() || !d.isValid())
                setFilterToday(edit);
            else
                edit->setText(
                    d.addDays(key->key() == Qt::Key_Up ? -1 : 1).toString(u"dd.MM.yyyy"_s));
            return true;
        }
        auto *w = qobject_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        // A key press that a widget ignores is passed on to its parents and would come by here
        // again for each. Acting only for the focus widget, or for the form when nothing has the
        // focus, handles each press once.
        if (w && w->window() == this && (w == focus || (w == this && !focus))) {
            bool handled = false;
            // If the handler throws, handled stays false and the key goes on as usual.
            runGuarded([&] { handled = FormKeyDown(w, key); });
            if (handled)
                return true;
        }
    }
    // Details can be typed only once the new list row is saved. If saving fails or a required
    // field is empty, the exception keeps entered false and the focus goes back to the control
    // before the grid.
    if (event->type() == QEvent::FocusIn && RDBD && watched == RDBD->view()) {
        bool entered = false;
        runGuarded([&] {
            recordGridEntered();
            entered = true;
        });
        if (!entered)
            focusPreviousChild();
    }
    // A popup, such as a drop-down or a context menu, takes the focus only for a moment and is not
    // a departure. Moving between the grid and its own cell editor is not one either; both are
    // tested by where the focus goes next.
    if (event->type() == QEvent::FocusOut && DBD && watched->isWidgetType()
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        auto *w = static_cast<QWidget *>(watched);
        QWidget *next = QApplication::focusWidget();
        if ((w == DBD->view() || DBD->view()->isAncestorOf(w))
            && !(next && (next == DBD->view() || DBD->view()->isAncestorOf(next))))
            runGuarded([this] { detailGridLeft(); });
    }
    return vp::gui::TFormML::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Pages

int TFStdAdo::currentPage() const
{
    // 0 is the list, 1 the record page, 2 the detail page. The test of w keeps a missing widget
    // from matching a page pointer that is null after its deletion, and anything unknown counts as
    // the list.
    QWidget *w = PC ? PC->currentWidget() : nullptr;
    if (w && w == TSR.data())
        return 1;
    if (w && w == TSD.data())
        return 2;
    return 0;
}

bool TFStdAdo::hasPage(QWidget *page) const { return page && PC->indexOf(page) >= 0; }

void TFStdAdo::Manual1Click()
{
    vp::gui::FormOpener *opener = vp::gui::FormOpener::current();
    if (!opener)
        return;
    QPointer<vp::gui::TFormML> manual;
    opener->OpenForm(u"TFManual"_s, manual, 0, this, true);
}

// ---------------------------------------------------------------------------------------------
// Pages and the record page

namespace {

// With this lock type a post only keeps the change in the dataset; it reaches the database through
// applyUpdates.
bool isBatch(const TDDSet *set) { return set && set->lockType() == vp::LockType::BatchOptimistic; }

/// Writes the changes a batch dataset holds.
void applyBatch(TDDSet &set)
{
    // Does nothing for other lock types, so callers need not test first.
    if (isBatch(&set) && set.eTransaction())
        set.eTransaction()->applyUpdates();
}

/// Takes back the row being edited and, for a batch dataset, every change it holds.
void cancelBatch(TDDSet &set)
{
    // The open row is cancelled before the held changes, because cancelUpdates works on rows
    // already posted to the batch.
    if (set.state() != vp::DataSetState::Browse)
        set.cancel();
    if (isBatch(&set) && set.eTransaction())
        set.eTransaction()->cancelUpdates();
}

bool editing(const TDDSet *set)
{
    // Any state other than browse counts, so edit and insert are treated alike.
    return set && set->isActive() && set->state() != vp::DataSetState::Browse;
}

/// Copies are limited to the first fields, as many as a copy has ever held.
constexpr int kCopiedFields = 256;

/// Inserts a row holding the current row's values. The list's copy leaves the keys to the
/// database; the detail's copy only the auto-increment fields.
void copyIntoNewRow(TDDSet &set, bool leaveKeys)
{
    // The values are read before the insert, since the fields show the new empty row afterwards.
    const int count = std::min(set.fieldCount(), kCopiedFields);
    QVariantList values;
    for (int i = 0; i < count; ++i)
        values << set.field(i).Value();
    set.insert();
    for (int i = 0; i < count; ++i) {
        TDDField &f = set.field(i);
        if (!f.isDataField() || values.value(i).isNull() || f.kind == vp::FieldKind::AutoInc)
            continue;
        const QString name = f.FieldName.toUpper();
        // With leaveKeys, "ID", any name containing "OTOID" and a first field whose name contains
        // "ID" stay empty. "STOKID" is left out as field 0 but copied as field 3, where it is
        // taken as a reference.
        if (leaveKeys
            && (name == u"ID"_s || name.contains(u"OTOID"_s) || (i == 0 && name.contains(u"ID"_s))))
            continue;
        f.setValue(values.value(i));
    }
}

} // namespace

TDDSet *TFStdAdo::recordDetailSet() const { return RDBD ? RDBD->dataSet() : nullptr; }

TDDSet *TFStdAdo::detailSet() const { return DBD ? DBD->dataSet() : nullptr; }

bool TFStdAdo::listHasRow() const
{
    TDDSet *set = listSet();
    // The guard used before reading field values: an open, non-empty dataset can still be without
    // a current row.
    return set && set->isActive() && !set->isEmpty() && set->currentRow() >= 0;
}

void TFStdAdo::bindEditor(QWidget *editor, const QString &fieldName)
{
    m_editors.bind(editor, fieldName);
}

// Without a current row the editors are still told to load, with the flag false, so they do not go
// on showing a row that is gone.
void TFStdAdo::loadEditors()
{
    TDDSet *set = listSet();
    if (set)
        m_editors.load(*set, set->isActive() && set->currentRow() >= 0);
}

// Moves what the editors hold into the current row without posting it. It has to run before
// ZorunluAlanKontrol and before a post, as both look only at the row.
void TFStdAdo::postEditors()
{
    TDDSet *set = listSet();
    // A browsing row goes into edit by a changed value when the dataset edits by itself.
    if (!set || !set->isActive() || set->currentRow() < 0
        || (set->state() == vp::DataSetState::Browse && !set->AutoEdit))
        return;
    m_editors.store(*set);
}

// Replaces each colon and the name after it, up to the next blank, by that field's value in the
// list row. "Cari :ADI Ekstre" with ADI "Demo" gives "Cari Demo Ekstre". A name that is no field,
// or a closed list, leaves the place empty. Punctuation right after a name counts as part of it.
QString TFStdAdo::expandedDetailCaption() const
{
    const QString caption = m_detailCaption;
    TDDSet *set = listSet();
    QString out;
    for (qsizetype i = 0; i < caption.size();) {
        if (caption[i] != u':') {
            out += caption[i++];
            continue;
        }
        qsizetype end = i + 1;
        while (end < caption.size() && caption[end] != u' ')
            ++end;
        const QString name = caption.mid(i + 1, end - i - 1);
        const TDDField *f
            = set && set->isActive() && !name.isEmpty() ? set->findField(name) : nullptr;
        if (f && set->currentRow() >= 0)
            out += f->AsString();
        i = end;
    }
    return out;
}

// Falls back to the list when the page has been deleted. PCChange follows in either case, so the
// datasets are opened or closed to match the page.
void TFStdAdo::showPage(QWidget *page)
{
    if (page && hasPage(page))
        PC->setCurrentWidget(page);
    else
        PC->setCurrentWidget(TSG);
    PCChange();
}

// With both amount fields the module works out the balance text, with BORC alone its sum is shown
// to two decimals, and with neither the label stays as it is. A failing query is told in the
// label, so it does not stop the page change or delete that called this.
void TFStdAdo::showDetailBalance(TDDSet &detail)
{
    if (!DBakiye)
        return;
    try {
        if (detail.findField(u"BORC"_s) && detail.findField(u"ALACAK"_s)) {
            QString text;
            m_sdm.DebitCreditBalanceText(detail, u"BORC"_s, text, u"ALACAK"_s);
            DBakiye->setText(text);
        } else if (detail.findField(u"BORC"_s)) {
            DBakiye->setText(u"Bakiye : "_s
                + QLocale().toString(m_sdm.SumDataSetField(detail, u"BORC"_s), 'f', 2));
        }
    } catch (const vp::sql::SqlError &) {
        DBakiye->setText(u"Bakiye Hesaplanamadı "_s);
    }
}

// Does nothing if the dataset is open. An error from adding the missing columns is not caught here
// and goes to the caller.
void TFStdAdo::openRecordDetail()
{
    TDDSet *rec = recordDetailSet();
    if (!rec || rec->isActive())
        return;
    WaitCursor wait;
    try {
        rec->open();
    } catch (const vp::sql::SqlError &e) {
        if (m_sdm.AskYesNoCancel(
                translated(u"Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?"_s)
                + u'\n' + translated(u"Hata Mesajı"_s) + u" : "_s + e.message()))
            rec->AddMissingColumns();
    }
}

// Unsaved rows and held batch changes are thrown away before closing, so a save path has to post
// and apply first. A dataset that was open before the form is left open with its rows.
void TFStdAdo::closeRecordDetailUnlessOpen()
{
    TDDSet *rec = recordDetailSet();
    if (rec && rec->isActive() && !m_recordGridWasOpen) {
        cancelBatch(*rec);
        rec->close();
    }
}

// Brings the two secondary datasets in line with the visible page and sets the title. Every page
// change after the show has to pass here, or a dataset stays closed on its page or open behind
// another.
void TFStdAdo::PCChange()
{
    WaitCursor wait;
    // Paints the new page at once, since opening a dataset below can take a while.
    repaint();
    const int page = currentPage();
    if (TDDSet *detail = detailSet()) {
        if (page == 2) {
            if (!detail->isActive()) {
                // One second chance: after a failure the missing columns are added and the dataset
                // opened again. A further error goes to the caller.
                try {
                    detail->open();
                } catch (const vp::sql::SqlError &) {
                    detail->AddMissingColumns();
                    detail->open();
                }
            }
            showDetailBalance(*detail);
        } else if (detail->isActive()) {
            // Leaving the detail page drops a row still in edit and any held batch changes.
            cancelBatch(*detail);
            detail->close();
        }
    }
    if (TDDSet *rec = recordDetailSet()) {
        if (page == 1) {
            if (!rec->isActive()) {
                // Opened by the page itself, so leaving the page closes it again.
                m_recordGridWasOpen = false;
                openRecordDetail();
            }
        } else {
            closeRecordDetailUnlessOpen();
        }
    }
    const QString caption = page == 0 ? m_listCaption
        : page == 1                   ? m_cardCaption
                                      : expandedDetailCaption();
    Panel1->setTitle(caption.isEmpty() ? windowTitle() : caption);
}

void TFStdAdo::RecordShow()
{
    RecordNoShow();
    // Forms without a record page edit in the list grid, so the grid gets the focus there.
    if (!TSR) {
        DBG->view()->setFocus();
        return;
    }
    if (BtnVazgec)
        BtnVazgec->setVisible(true);
    PC->setCurrentWidget(TSR);
    // The datasets are opened before the editors load, and the focus moves last, when the editors
    // show the row.
    PCChange();
    loadEditors();
    if (QWidget *first = m_editors.first())
        first->setFocus();
}

void TFStdAdo::BtnDetayClick()
{
    // The page may have been deleted at show; the command is then a no-op.
    if (!TSD)
        return;
    PC->setCurrentWidget(TSD);
    PCChange();
    Panel1->setTitle(expandedDetailCaption());
}

void TFStdAdo::BitBtn1Click()
{
    // A form opened straight on its details closes with them; otherwise the button leads back to
    // the list.
    if (m_openMode == 2) {
        closeForm(QDialog::Accepted);
        return;
    }
    showPage(TSG);
}

// ---------------------------------------------------------------------------------------------
// Record actions on the list

void TFStdAdo::NewRecClick()
{
    TDDSet *set = listSet();
    if (!set)
        return;
    if (!set->isActive())
        OpenList();
    // A dataset that does not allow inserts gets no new row, but the record page is still shown.
    if (set->eAllowedUpdateKinds.testFlag(ukInsert))
        DBG->startNewRow([set] { set->insert(); });
    RecordShow();
    if (TSR) {
        for (QPushButton *b : { BtnKaydet.data(), BitBtn10.data(), KYaz.data(), BitBtn22.data() })
            if (b)
                b->setEnabled(true);
    }
}

void TFStdAdo::EditRecClick()
{
    TDDSet *set = listSet();
    // The button's state is tested because double clicks in the grid also arrive here.
    if (!EditRec->isEnabled() || !listHasRow())
        return;
    // A row already in edit or insert is left as it is. If the dataset does not allow changes, the
    // record page opens in browse state, for viewing.
    if (set->state() == vp::DataSetState::Browse && set->eAllowedUpdateKinds.testFlag(ukModify))
        set->edit();
    RecordShow();
}

void TFStdAdo::CloneRecClick()
{
    TDDSet *set = listSet();
    if (!listHasRow())
        return;
    // An unsaved row must not be the source of a copy: the insert would leave it, so the user is
    // asked to save first.
    if (editing(set))
        m_sdm.ShowMessageAndAbort(translated(u"Önce Kaydı Kaydediniz !"_s));
    DBG->startNewRow([set] { copyIntoNewRow(*set, true); });
    RecordShow();
}

// Deletes the selected rows plus the current one after a question that gives their number. With 3,
// 5 and 9 selected, current row 5 makes three rows and current row 7 makes four. The last argument
// says whether a batch dataset writes the deletions at once.
void TFStdAdo::deleteSelected(vp::ListGrid *grid, TDDSet &set, bool applyBatchAfter)
{
    QList<int> rows = grid->selectedRows();
    if (!rows.contains(set.currentRow()))
        rows << set.currentRow();
    const QString question = QString::number(rows.size()) + u' '
        + translated(u"Adet Seçili Kayıt Silinecektir. Emin misiniz ? "_s);
    if (!m_sdm.AskYesNoCancel(question))
        return;
    // From the highest row down: deleting row 3 first would move the old row 6 into place 5, and
    // the next step would delete the wrong one.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : std::as_const(rows)) {
        set.setCurrentRow(r);
        // Names and values are taken before the delete, as they are needed to find the tables that
        // still refer to the row.
        QStringList names;
        QVariantList values;
        for (int i = 0; i < set.fieldCount(); ++i) {
            names << set.field(i).FieldName;
            values << set.field(i).Value();
        }
        try {
            set.deleteRecord();
        } catch (const vp::sql::SqlError &e) {
            RecordNoShow();
            // Only a refusal because of related rows gets the search for their tables; any other
            // error is shown as it is. Both ways end the loop, and rows deleted before it stay
            // deleted here.
            if (!vp::sql::SqlConnection::isReferenceViolation(e))
                m_sdm.ShowMessageAndAbort(e.message());
            QStringList tables;
            try {
                tables = vp::stddev::tablesHoldingRow(
                    *set.connection(), set.TableNameFind(), names, values);
            } catch (const vp::sql::SqlError &again) {
                // A failed search is only traced, so the user still gets the message, with no
                // table names in it.
                m_sdm.AddSqlTrace(again.message(), true);
            }
            m_sdm.ShowMessageAndAbort(
                translated(
                    u"Silinen kayıtla ilişkili kayıtlar olduğu için kayıt silinemiyor! İlişkili tablo: "_s)
                + tables.join(u", "_s));
        }
    }
    if (applyBatchAfter)
        applyBatch(set);
}

void TFStdAdo::KayitSil()
{
    TDDSet *set = listSet();
    if (currentPage() != 0 || !set || !set->eAllowedUpdateKinds.testFlag(ukDelete) || !listHasRow())
        return;
    // A row in edit is cancelled first, so its typed values are lost even if the question that
    // follows is answered with no.
    if (editing(set))
        set->cancel();
    deleteSelected(DBG, *set, true);
    RecordNoShow();
}

// Stops the save at the first required field that is null or an empty text; a number 0 passes.
// Names that are not fields are skipped, and so is the whole check while the form is not visible.
void TFStdAdo::ZorunluAlanKontrol()
{
    TDDSet *set = listSet();
    if (!isVisible() || !set || !set->isActive() || set->currentRow() < 0)
        return;
    for (const QString &name : std::as_const(m_required)) {
        const TDDField *f = set->findField(name);
        if (!f || !(f->IsNull() || (f->isText() && f->AsString().isEmpty())))
            continue;
        m_sdm.ShowMessageAndAbort(f->FieldName + translated(u" Alanı Doldurulması Zorunludur"_s)
            + u'\n' + translated(u"Lütfen Kaydetmeden Önce Bu Alanı Doldurunuz"_s));
    }
}

// Saves the list row together with the record grid and then leaves the page. The editors go into
// the row first, then the required fields are checked, so nothing is posted when one is missing.
void TFStdAdo::BtnKaydetClick()
{
    WaitCursor wait;
    TDDSet *set = listSet();
    TDDSet *rec = recordDetailSet();
    postEditors();
    ZorunluAlanKontrol();
    if (editing(set)) {
        try {
            // With a batch list the record grid's rows are posted and applied first and the list
            // row after them. Without a batch the list row is posted at once and the grid's rows
            // follow further down.
            if (isBatch(set)) {
                if (rec && isBatch(rec) && rec->isActive()) {
                    if (editing(rec))
                        rec->post();
                    applyBatch(*rec);
                }
                set->post();
                applyBatch(*set);
            } else {
                set->post();
            }
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ShowMessageAndAbort(translated(u"Kayıt yapılamadı : "_s) + e.message());
        }
    }
    // A row typed into the record-detail grid is saved with its list row, batch or not.
    if (!isBatch(set) && rec && rec->isActive()) {
        try {
            if (editing(rec))
                rec->post();
            applyBatch(*rec);
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ShowMessageAndAbort(translated(u"Detay kaydı yapılamadı : "_s) + e.message());
        }
    }
    RecordNoShow();
    // KYazClick still needs the page, the row and the open record grid for the print and does the
    // rest itself.
    if (m_printing)
        return;
    // Safe only after the posts above, since closing cancels what is still held.
    closeRecordDetailUnlessOpen();
    // A form opened for one record hands the first field of the saved row back as the key, both in
    // the member and in the shared chosenKey.
    if (m_openMode == 1 || m_openMode == -1) {
        m_chosenKey = listHasRow() ? set->field(0).AsString() : QString();
        vp::gui::chosenKey() = m_chosenKey;
        if (!m_saveAndNew)
            closeForm(QDialog::Accepted);
        return;
    }
    showPage(TSG);
}

void TFStdAdo::BtnVazgecClick()
{
    // The record grid's rows are taken back before the list row they belong to.
    if (TDDSet *rec = recordDetailSet(); rec && rec->isActive()) {
        cancelBatch(*rec);
        closeRecordDetailUnlessOpen();
    }
    if (TDDSet *set = listSet(); set && set->isActive())
        cancelBatch(*set);
    RecordNoShow();
    // Opened for one record, the form closes on cancel; otherwise it returns to the list.
    if (m_openMode == 1) {
        closeForm(QDialog::Rejected);
        return;
    }
    showPage(TSG);
}

void TFStdAdo::BitBtn10Click()
{
    // Mode 0 makes BtnKaydetClick return to the list and not close a form that was opened for one
    // record. It stays 0, so later saves of this show also lead to the list.
    m_openMode = 0;
    m_saveAndNew = true;
    // If the save throws, the flag is still lowered and no new row is started.
    const auto reset = qScopeGuard([this] { m_saveAndNew = false; });
    BtnKaydetClick();
    NewRecClick();
}

void TFStdAdo::KYazClick()
{
    TDDSet *set = listSet();
    // Editors are not stored in a browsing row unless the dataset edits by itself, so the row is
    // put into edit to make sure the print shows what is on screen.
    if (set && set->isActive() && set->state() == vp::DataSetState::Browse && listHasRow()
        && set->eAllowedUpdateKinds.testFlag(ukModify))
        set->edit();
    {
        // The block ends the flag right after the save, before the print, and also if the save
        // throws.
        m_printing = true;
        const auto reset = qScopeGuard([this] { m_printing = false; });
        BtnKaydetClick();
    }
    PrintRecClick();
    // Makes up for the closing that BtnKaydetClick left out while printing.
    closeRecordDetailUnlessOpen();
    if (m_openMode == 1) {
        m_chosenKey = listHasRow() ? set->field(0).AsString() : QString();
        vp::gui::chosenKey() = m_chosenKey;
        closeForm(QDialog::Accepted);
        return;
    }
    showPage(TSG);
}

void TFStdAdo::SatirSil()
{
    TDDSet *rec = recordDetailSet();
    if (!rec || !rec->isActive() || rec->isEmpty())
        return;
    // The grid's current cell decides which row goes, because the dataset can stand on another
    // one.
    const QModelIndex at = RDBD->view()->currentIndex();
    if (at.isValid() && at.row() < rec->recordCount())
        rec->setCurrentRow(at.row());
    if (rec->currentRow() < 0)
        return;
    if (!m_sdm.ConfirmMessage(u"Seçili Satır Silinecektir ; Emin misiniz ?"_s))
        return;
    // Nothing is applied here, so with a batch dataset the deletion waits for the save and a
    // cancel brings the row back.
    rec->deleteRecord();
}

// A new list row is saved before its detail rows are typed. It goes straight back into edit, so
// the user can still change it and the final save finds it open.
void TFStdAdo::recordGridEntered()
{
    TDDSet *set = listSet();
    if (!set || !set->isActive() || set->state() != vp::DataSetState::Insert)
        return;
    postEditors();
    ZorunluAlanKontrol();
    set->post();
    set->edit();
}

// ---------------------------------------------------------------------------------------------
// The detail page

void TFStdAdo::BtnAddClick()
{
    TDDSet *detail = detailSet();
    if (!detail || !detail->isActive())
        return;
    // The row is appended through the grid, which lets the grid prepare for typing in it.
    DBD->startNewRow([detail] { detail->append(); });
    DBD->view()->setFocus();
}

void TFStdAdo::BitBtn3Click()
{
    TDDSet *detail = detailSet();
    if (detail && detail->isActive() && !detail->isEmpty()
        && detail->state() == vp::DataSetState::Browse)
        detail->edit();
}

void TFStdAdo::BitBtn9Click()
{
    TDDSet *detail = detailSet();
    if (!detail)
        return;
    // Closing and opening reads the rows anew, so the balance below is taken from fresh data.
    detail->close();
    detail->open();
    showDetailBalance(*detail);
}

void TFStdAdo::BitBtn4Click()
{
    TDDSet *detail = detailSet();
    if (!detail || !detail->isActive() || detail->isEmpty() || detail->currentRow() < 0)
        return;
    // An open edit is cancelled before the selected rows are walked.
    if (editing(detail))
        detail->cancel();
    // The false leaves the changes of a batch dataset held and not written.
    deleteSelected(DBD, *detail, false);
    showDetailBalance(*detail);
}

void TFStdAdo::BitBtn6Click()
{
    TDDSet *detail = detailSet();
    if (!detail || !detail->isActive() || detail->isEmpty() || detail->currentRow() < 0)
        return;
    // A row still being typed is saved first and then copied, where the list's copy would stop
    // with a message.
    if (editing(detail))
        detail->post();
    DBD->startNewRow([detail] { copyIntoNewRow(*detail, false); });
    DBD->view()->setFocus();
}

// The question takes the focus itself and can cause another focus change, which would bring us
// back here; the flag stops that second question. Answering no leaves the row in edit.
void TFStdAdo::detailGridLeft()
{
    TDDSet *detail = detailSet();
    if (m_leavingDetail || !editing(detail))
        return;
    m_leavingDetail = true;
    const auto reset = qScopeGuard([this] { m_leavingDetail = false; });
    if (m_sdm.ConfirmMessage(u"Yaptığınız Değişiklikler Kaydedilmedi; Kaydetmek İster misiniz ?"_s))
        detail->post();
}

// ---------------------------------------------------------------------------------------------
// Pick mode, closing and the keyboard

void TFStdAdo::SelectRecClick()
{
    // Outside pick mode the command only puts the focus on the list.
    if (!m_pick) {
        DBG->view()->setFocus();
        return;
    }
    // While the focus is in a line edit that holds text, the command runs the filter and chooses
    // nothing; the choice takes a second step.
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (edit && edit->window() == this && !edit->text().isEmpty()) {
        OpenList();
        return;
    }
    TDDSet *set = listSet();
    // The key is the first field's value, or empty without a row. It is stored before closeForm,
    // as the form may no longer exist after that.
    m_chosenKey = listHasRow() ? set->field(0).AsString() : QString();
    vp::gui::chosenKey() = m_chosenKey;
    m_pick = false;
    m_chosen = true;
    closeForm(vp::gui::mrPicked);
}

// done() can run FormClose, which may have the form freed, so the guarded pointer is asked before
// a member is touched again. The flag turns a second close during the first into a no-op.
void TFStdAdo::closeForm(int result)
{
    if (m_closing)
        return;
    const QPointer<TFStdAdo> self(this);
    m_closing = true;
    done(result);
    if (self)
        m_closing = false;
}

void TFStdAdo::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    TDDSet *set = listSet();
    // A list row still in edit is saved on closing. If that fails the user is told, the row is
    // cancelled and the form closes all the same.
    if (editing(set)) {
        try {
            postEditors();
            set->post();
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ShowMessageForm(e.message() + u" : Form Kapanacaktır ! Kayıt Yapılamadı."_s);
            set->cancel();
        }
    }
    try {
        if (set && set->Filtered()) {
            // Switching the local filter off changes the row positions, so the bookmark brings
            // back the row that was current.
            const QByteArray at = set->bookmark();
            set->setFiltered(false);
            set->gotoBookmark(at);
        }
        // A list that was open before the form stays open for whoever opened it.
        if (set && set->isActive() && !m_listWasOpen)
            set->close();
        m_sdm.SetStatusBarText(QString(), 0);
        if (TSD) {
            if (TDDSet *detail = detailSet(); detail && detail->isActive()) {
                // Unlike the list row, a detail row still in edit is dropped, not saved.
                if (editing(detail))
                    detail->cancel();
                detail->close();
            }
        }
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowMessageForm(e.message() + u" : Table Kapatılamıyor"_s);
    }
    m_pick = false;
    // Only a windowed form is freed by its close; a modal one belongs to whoever showed it.
    action = CloseAction::Hide;
    if (m_sdm.startup.windowedForms) {
        // The form's tab is removed while the form still exists, as the action set below lets it
        // be freed.
        if (vp::gui::FormOpener *opener = vp::gui::FormOpener::current())
            opener->RemoveFormTab(this);
        action = CloseAction::Free;
    }
}

// Enter moves to the next visible cell in the row and, after the last one, to a new row. With the
// visible columns A and C around a hidden B, Enter goes from A to C and from C to A of an appended
// row.
bool TFStdAdo::gridEnter(vp::ListGrid *grid)
{
    QTableView *view = grid->view();
    TDDSet *set = grid->dataSet();
    QAbstractItemModel *model = view->model();
    if (!set || !model)
        return false;
    QHeaderView *header = view->horizontalHeader();
    const QModelIndex at = view->currentIndex();
    const int row = at.isValid() ? at.row() : std::max(0, set->currentRow());
    // Visual positions are used because the layout may have moved columns away from their field
    // order. Without a current cell the count starts at -1, so the step below begins with position
    // 0.
    int visual = at.isValid() ? header->visualIndex(at.column()) : -1;
    for (++visual; visual < header->count(); ++visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            break;
    }
    int firstVisible = 0;
    while (firstVisible < header->count()
        && header->isSectionHidden(header->logicalIndex(firstVisible)))
        ++firstVisible;
    if (visual < header->count()) {
        view->setCurrentIndex(model->index(row, header->logicalIndex(visual)));
        return true;
    }
    const bool readOnly = view->editTriggers() == QAbstractItemView::NoEditTriggers;
    // In a read-only grid, a closed one or the dataset named here, no row is appended and Enter
    // returns to the first visible cell of the same row.
    if (!readOnly && set->objectName() != u"tHESAPISL"_s && set->isActive()) {
        // The finished row is saved before the next one is begun.
        if (editing(set))
            set->post();
        grid->startNewRow([set] { set->append(); });
    }
    if (firstVisible < header->count() && set->currentRow() >= 0)
        view->setCurrentIndex(model->index(set->currentRow(), header->logicalIndex(firstVisible)));
    return true;
}

// Handles the form-wide keys and returns true if the key is used up. The order of the tests
// counts: global shortcuts, Escape, page keys, combo boxes, lookup cells and last Enter, which
// moves through the form.
bool TFStdAdo::FormKeyDown(QWidget *focus, QKeyEvent *key)
{
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    TDDSet *set = listSet();
    const int page = currentPage();
    // Swallowed everywhere, so no control gets to act on it.
    if (ctrl && k == Qt::Key_Delete)
        return true;
    if (ctrl && shift && k == Qt::Key_F12) {
        HesapMakinesi1Click();
        return true;
    }
    if (ctrl && shift && k == Qt::Key_F11) {
        elefonRehberi1Click();
        return true;
    }
    auto *view = qobject_cast<QAbstractItemView *>(focus);
    // A cell editor sits in the view's viewport, so the view is its grandparent. In that case view
    // is set but differs from focus, which is what cellEditor tells.
    if (!view && focus && focus->parentWidget())
        view = qobject_cast<QAbstractItemView *>(focus->parentWidget()->parentWidget());
    const bool cellEditor = view && focus != view;
    if (k == Qt::Key_Escape && !cellEditor) {
        // A row being typed is left to its own save or cancel.
        if (set && set->isActive() && set->state() != vp::DataSetState::Browse)
            return true;
        // On the list, or in a form opened on another page, Escape closes; from a page reached
        // through the list it goes back there.
        if (page == 0 || m_openMode > 0)
            closeForm(QDialog::Rejected);
        else
            showPage(TSG);
        return true;
    }
    // Line edits keep these keys for their own cursor.
    if (page == 0 && !cellEditor && (k == Qt::Key_End || k == Qt::Key_Home)
        && !qobject_cast<QLineEdit *>(focus) && set && set->isActive() && !set->isEmpty()) {
        k == Qt::Key_End ? set->last() : set->first();
        DBG->view()->selectRow(set->currentRow());
        return true;
    }
    // The search bar's controls keep the remaining keys; the search box has its handling in
    // eventFilter.
    if (GBALt->isAncestorOf(focus))
        return false;
    // Saves the record and starts a new one without leaving the page. The forms named below keep
    // this key for themselves.
    if (page == 1 && ctrl && k == Qt::Key_Insert && set && set->isActive()) {
        static const QStringList excluded = { u"FAdisyon"_s, u"FMuhFisi"_s, u"FStokFis"_s,
            u"FFaturaT"_s, u"FSiparis"_s, u"FUretimTalep"_s };
        if (excluded.contains(objectName()))
            return false;
        // Edit comes first so that postEditors can store, then the check, the post and the new
        // row, and last the editors are emptied by loading it.
        if (set->state() == vp::DataSetState::Browse && listHasRow())
            set->edit();
        postEditors();
        ZorunluAlanKontrol();
        if (editing(set))
            set->post();
        DBG->startNewRow([set] { set->insert(); });
        loadEditors();
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(focus)) {
        if (k == Qt::Key_Delete && mods == Qt::NoModifier && !combo->currentText().isEmpty()) {
            const QString bound = m_editors.fieldOf(combo);
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
            // Without a bound field or a current row only the box itself is emptied.
            if (!bound.isEmpty() && listHasRow()) {
                if (set->state() == vp::DataSetState::Browse)
                    set->edit();
                // The lookup's shown text is derived, so clearing it would change nothing stored;
                // the field named in KeyFields is cleared in its place.
                TDDField *f = set->findField(bound);
                // A lookup value is emptied through its key field.
                if (f && f->role == vp::FieldRole::Lookup)
                    f = set->findField(f->KeyFields);
                if (f && f->isDataField())
                    f->Clear();
            }
            return true;
        }
        // A closed box would change its value on an arrow key without showing the list; opening it
        // makes the choice visible. With the list open, the keys move in it.
        if ((k == Qt::Key_Up || k == Qt::Key_Down) && !combo->view()->isVisible()) {
            combo->showPopup();
            return true;
        }
    }
    // Delete on a lookup cell of a grid empties the row's key field.
    if (k == Qt::Key_Delete && mods == Qt::NoModifier && view && !cellEditor) {
        for (vp::ListGrid *grid : { DBG, RDBD.data(), DBD.data() }) {
            if (!grid || view != grid->view() || !grid->dataModel())
                continue;
            const QModelIndex at = view->currentIndex();
            TDDField *key = at.isValid() ? grid->dataModel()->lookupKey(at.column()) : nullptr;
            TDDSet *gridSet = grid->dataSet();
            // Anything but a lookup cell of a filled, open dataset leaves the key to the grid.
            if (!key || !gridSet || !gridSet->isActive() || gridSet->isEmpty())
                return false;
            // The current row is aligned before the edit, or the key of another row would be
            // cleared.
            if (gridSet->currentRow() != at.row())
                gridSet->setCurrentRow(at.row());
            if (key->IsNull())
                return false;
            if (gridSet->state() == vp::DataSetState::Browse)
                gridSet->edit();
            key->Clear();
            return true;
        }
    }
    if (k != Qt::Key_Return && k != Qt::Key_Enter)
        return false;
    // Enter on the focused select button chooses the row as a click does, but closes with the
    // accepted result.
    if (page == 0 && m_pick && focus == SelectRec) {
        TDDSet *list = listSet();
        m_chosenKey = listHasRow() ? list->field(0).AsString() : QString();
        vp::gui::chosenKey() = m_chosenKey;
        m_pick = false;
        m_chosen = true;
        closeForm(QDialog::Accepted);
        return true;
    }
    // With the list open, Enter belongs to the box and takes the marked entry.
    if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->view()->isVisible())
        return false;
    for (vp::ListGrid *grid : { DBG, RDBD.data(), DBD.data() }) {
        if (!grid || !view || view != grid->view())
            continue;
        // In an open cell editor Enter goes to the editor, which ends the input first.
        if (cellEditor)
            return false;
        const bool moved = gridEnter(grid);
        // gridEnter may have appended a row, which changes the counter.
        if (grid == DBG)
            RecordNoShow();
        return moved;
    }
    // Multi-line editors need Enter for a new line.
    if (view || qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus))
        return false;
    // The filter editors above the list run their filter on Enter.
    if (qobject_cast<QLineEdit *>(focus) && DBG->isAncestorOf(focus))
        return false;
    // In the remaining controls Enter works like Tab and Shift+Enter goes back.
    shift ? focusPreviousChild() : focusNextChild();
    return true;
}

// Selects from the current row down to the last, added to what is selected already. With 10 rows
// and row 4 current, rows 4 to 9 are taken; rows above are not touched.
void TFStdAdo::HepsiniSe1Click()
{
    TDDSet *set = listSet();
    if (!set || !set->isActive() || set->isEmpty())
        return;
    const int from = std::max(0, set->currentRow());
    QAbstractItemModel *model = DBG->view()->model();
    QItemSelection selection(
        model->index(from, 0), model->index(set->recordCount() - 1, model->columnCount() - 1));
    DBG->view()->selectionModel()->select(
        selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TFStdAdo::elefonRehberi1Click() { m_sdm.openFormByClassName(u"TFRehber"_s, 0, true, {}); }

void TFStdAdo::HesapMakinesi1Click() { m_sdm.RunCalculator(); }

// ---------------------------------------------------------------------------------------------
// Output

QString TFStdAdo::textLayoutName(const QString &prefix, int length, const QString &extension) const
{
    // The lengths 8 and 7 keep both names within eight characters before the extension. For
    // "FMuhFisi" the list file is "FMuhFisi.Lst" and the detail file, with its prefix,
    // "DFMuhFis.Lst".
    return prefix + objectName().left(length) + extension;
}

// Created at the first print and kept for the form's life. Without a registered factory it stays
// null and printText does nothing.
vp::ReportOutputs *TFStdAdo::textOutputs()
{
    if (!m_outputs && vp::gui::reportOutputsFactory())
        m_outputs = vp::gui::reportOutputsFactory()(m_sdm, dictionary(), this);
    return m_outputs.get();
}

// Gives 1 if no chooser is registered, so the caller goes on with printing. Passing the window
// flags along matters: setParent alone would turn the dialog into an embedded child.
int TFStdAdo::chooseOutputKind()
{
    std::unique_ptr<vp::gui::TFormML> chooser(
        vp::gui::formRegistry().create(u"TFLCTuru"_s, &m_sdm, dictionary()));
    if (!chooser)
        return 1;
    chooser->setParent(this, chooser->windowFlags());
    return chooser->exec();
}

// Returns the position in keys, because the list is filled in the same order. A cancel or a
// missing chooser gives -1.
int TFStdAdo::chooseRecordLayout(const QStringList &keys)
{
    std::unique_ptr<vp::gui::TFormML> chooser(
        vp::gui::formRegistry().create(u"TFRPFSec"_s, &m_sdm, dictionary()));
    auto *list = chooser ? chooser->findChild<QListWidget *>(u"LB"_s) : nullptr;
    if (!list)
        return -1;
    chooser->setParent(this, chooser->windowFlags());
    list->clear();
    list->addItems(keys);
    list->setCurrentRow(0);
    // The chooser's cancel result.
    if (chooser->exec() == 10)
        return -1;
    return list->currentRow();
}

// A report error becomes a message and an abort, so commands after a failed print do not run.
void TFStdAdo::printText(const QString &layoutName, TDDSet *header, TDDSet *detail)
{
    vp::ReportOutputs *outputs = textOutputs();
    if (!outputs)
        return;
    try {
        vp::PrintTextReport(m_sdm, *outputs, layoutName, header, detail, QString());
    } catch (const vp::ReportError &e) {
        m_sdm.ShowMessageAndAbort(e.message());
    }
}

// Describes the visible columns in the order shown, with their current widths and labels, and
// returns false for a closed list.
bool TFStdAdo::buildListLayout()
{
    TDDSet *set = listSet();
    if (!set || !set->isActive())
        return false;
    QList<vp::GridLayoutColumn> columns;
    QHeaderView *header = DBG->view()->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (header->isSectionHidden(c) || c >= set->fieldCount())
            continue;
        const TDDField &f = set->field(c);
        columns.push_back(
            { f.FieldName, set->displayLabel(f.FieldName), header->sectionSize(c), f.kind });
    }
    return vp::BuildGridTextLayout(
        columns, textLayoutName(QString(), 8, u".Lst"_s), Panel1->title());
}

void TFStdAdo::ReportClick()
{
    // A result of 2 ends the command before anything is built or asked.
    if (chooseOutputKind() == 2)
        return;
    TDDSet *set = listSet();
    if (!listHasRow())
        m_sdm.ShowMessageAndAbort(translated(u"Yazdırılacak Kayıt Yok ! "_s));
    buildListLayout();
    if (!m_sdm.AskYesNoCancel(
            Panel1->title() + u' ' + translated(u"Yazdırılacaktır. Emin misiniz ? "_s)))
        return;
    // The grid shows the dataset being printed, so it is locked meanwhile. The guard unlocks it
    // even if the print aborts.
    DBG->setEnabled(false);
    const auto restore = qScopeGuard([this] { DBG->setEnabled(true); });
    vp::reportState().ReportHeadingText = Panel1->title();
    printText(textLayoutName(QString(), 8, u".Lst"_s), set, set);
}

void TFStdAdo::ListektsnOtomaikDizaynEt1Click()
{
    if (!m_sdm.ConfirmMessage(u"Mevcut Forma Göre Liste Çıktı Dizaynı Yeniden Yapılacak"_s))
        return;
    const QString path = vp::layoutFilePath(textLayoutName(QString(), 8, u".Lst"_s));
    // If the old layout file cannot be removed, the command stops before building a new one.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        m_sdm.ShowMessageAndAbort(u"Dosya silinemedi: "_s + path);
    buildListLayout();
    m_sdm.ShowMessageForm(u"Mevcut Forma Göre Liste Çıktı Dizaynı Yapıldı"_s);
}

// Prints the current record with a layout listed in the form's settings file. Without that file it
// ends silently, so KYazClick can call it for forms that have no print layout.
void TFStdAdo::PrintRecClick()
{
    TDDSet *set = listSet();
    const QString name = objectName().left(8);
    const QString path = vp::isPlainPathComponent(name)
        ? vp::findFileNoCase(vp::dataPath(u"Tnm"_s), name + u".Tnm"_s)
        : QString();
    if (!set || path.isEmpty() || !QFileInfo::exists(path))
        return;
    vp::IniFile ini(path);
    ini.load();
    const QString section = u"Raporlar"_s;
    // An empty list of layouts gets one entry named after the form, so the file shows how to add
    // more.
    if (ini.keys(section).isEmpty()) {
        ini.setValue(section, objectName() + u" Formu"_s, objectName());
        ini.save();
    }
    const QStringList keys = ini.keys(section);
    QString layout = objectName();
    // The user is asked only if there is a choice; with a single entry the layout is the object's
    // own name.
    if (keys.size() >= 2) {
        const int chosen = chooseRecordLayout(keys);
        if (chosen < 0 || chosen >= keys.size())
            return;
        layout = ini.value(section, keys[chosen]);
    }
    bool changed = false;
    const bool design
        = readBack(ini, u"Yazdır"_s, u"FRF Dizaynı Kullan"_s, u"1"_s, changed) == u"1"_s;
    if (changed)
        ini.save();
    TDDSet *rec = recordDetailSet();
    TDDSet *detail = detailSet();
    // The optional datasets are open for the print only.
    const bool recOpened = rec && !rec->isActive();
    const bool detailOpened = detail && !detail->isActive();
    // Set up before the openings, so if the second one throws, the first dataset is closed again.
    // Datasets that were open already are left open.
    const auto closeAgain = qScopeGuard([&] {
        if (recOpened && rec->isActive())
            rec->close();
        if (detailOpened && detail->isActive())
            detail->close();
    });
    if (recOpened)
        rec->open();
    if (detailOpened)
        detail->open();
    // The setting chooses between a designed report, which gets all three datasets, and a text
    // layout with one header and one detail. Without a report runner the first way prints nothing.
    if (design) {
        if (vp::fastreport::ReportRunners *runners = vp::fastreport::ReportRunners::current())
            runners->RunFastReportSets(
                layout + u".FR3"_s, { set, rec, detail, nullptr, nullptr, nullptr }, false, false);
        return;
    }
    // The lines of the text report come from the detail dataset, else from the record grid's, else
    // from the list itself.
    printText(layout + u".Rpf"_s, set, detail ? detail : rec ? rec : set);
}

void TFStdAdo::BitBtn7Click()
{
    TDDSet *detail = detailSet();
    if (!listHasRow() || !detail || !detail->isActive())
        return;
    const QString layout = textLayoutName(u"D"_s, 7, u".Rpf"_s);
    const QString path = vp::layoutFilePath(layout);
    // The first print writes a simple layout with one line per field, the name padded to 20
    // characters and then the field in brackets, as in "ADI : [ADI]" with the blanks between. An
    // existing file is not touched.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        QStringList lines;
        for (int i = 0; i < detail->fieldCount(); ++i) {
            const QString &n = detail->field(i).FieldName;
            lines << n.leftJustified(20, u' ') + u" : ["_s + n + u']';
        }
        vp::writeTextReportFile(path, lines);
    }
    if (!m_sdm.ConfirmMessage(u"Kayıt Yazdırılacaktır. Emin misiniz ? "_s))
        return;
    printText(layout, detail, nullptr);
}

void TFStdAdo::BitBtn8Click()
{
    TDDSet *detail = detailSet();
    // The code below uses detail without another test, so it relies on this call not returning.
    if (!detail || !detail->isActive() || detail->isEmpty())
        m_sdm.ShowMessageAndAbort(translated(u"Gönderilecek Kayıt Yok ! "_s));
    // Only a setting of 0 turns the export off and leads to the text list below; any other value
    // exports.
    if (m_sdm.ReadConfigValue(u"StdForm"_s, u"Detay Listede Excel Aktif"_s, u"1"_s) != u"0"_s) {
        try {
            vp::ExportDataSetToExcelSimple(m_sdm, *detail, Panel1->title(), textOutputs());
        } catch (const vp::ReportError &e) {
            m_sdm.ShowMessageAndAbort(e.message());
        }
        return;
    }
    QList<vp::GridLayoutColumn> columns;
    QHeaderView *header = DBD->view()->horizontalHeader();
    // Hidden columns are left out and the order on screen is kept, as in buildListLayout.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (header->isSectionHidden(c) || c >= detail->fieldCount())
            continue;
        const TDDField &f = detail->field(c);
        columns.push_back(
            { f.FieldName, detail->displayLabel(f.FieldName), header->sectionSize(c), f.kind });
    }
    const QString layout = textLayoutName(u"D"_s, 7, u".Lst"_s);
    vp::BuildGridTextLayout(columns, layout, Panel1->title() + u" Raporu"_s);
    if (!m_sdm.AskYesNoCancel(
            Panel1->title() + u' ' + translated(u"Yazdırılacaktır. Emin misiniz ? "_s)))
        return;
    printText(layout, detail, detail);
}

// The four commands below name the file, and the system password is asked before any of them is
// opened for editing.
void TFStdAdo::openTextLayout(const QString &layoutName)
{
    if (!m_sdm.AskSystemPassword())
        return;
    m_sdm.OpenInNotepad(vp::layoutFilePath(layoutName));
}

void TFStdAdo::RaporFormat1Click() { openTextLayout(textLayoutName(QString(), 8, u".Lst"_s)); }

void TFStdAdo::YazdrFormat1Click() { openTextLayout(textLayoutName(QString(), 8, u".Rpf"_s)); }

void TFStdAdo::DetayRaporFormu1Click() { openTextLayout(textLayoutName(u"D"_s, 7, u".Lst"_s)); }

void TFStdAdo::DetayYazdrFormu1Click() { openTextLayout(textLayoutName(u"D"_s, 7, u".Rpf"_s)); }

// ---------------------------------------------------------------------------------------------
// Tools

void TFStdAdo::KaytTarihesiLog1Click()
{
    TDDSet *set = listSet();
    if (!set || !set->isActive() || set->fieldCount() == 0)
        return;
    // Without a current row the history is asked for with an empty key.
    const QString key = listHasRow() ? set->field(0).AsString() : QString();
    m_sdm.openFormByClassName(
        u"TFLog"_s, 0, true, vp::recordHistoryFilter(key, set->TableNameFind()));
}

void TFStdAdo::YetkiTanmlar1Click()
{
    if (!m_sdm.AskSystemPassword())
        return;
    vp::gui::FormOpener *opener = vp::gui::FormOpener::current();
    // A registered rights editor takes over completely; the form opened by name is the fallback.
    if (opener && opener->rightsEditor) {
        opener->rightsEditor(windowTitle(), this);
        return;
    }
    // The cached rights are dropped when the call returns or throws, so changed rights are read
    // anew.
    const auto clear = qScopeGuard([] { ClearRightsCache(); });
    m_sdm.openFormByClassName(u"TFYetkiTDev"_s, 0, true, vp::formRightsFilter(windowTitle()));
}

void TFStdAdo::LOGOClick()
{
    TDDSet *set = listSet();
    QString text = set ? set->CommandText() : QString();
    if (TDDSet *detail = detailSet()) {
        text += u'\n' + (detail->isActive() ? u"Detay : (Acık) "_s : u"Detay : (Kapalı) "_s)
            + detail->CommandText();
    }
    m_sdm.ShowMessageForm(text);
}

void TFStdAdo::AktifParametrelerClick()
{
    if (m_sdm.AskSystemPassword())
        m_sdm.ShowMessageForm(activeParameters());
}

// The filter shown is the one OpenList built last, so text typed since then is not in it.
QString TFStdAdo::activeParameters() const
{
    const auto yesNo = [](bool on) { return on ? u"Evet"_s : u"Hayır"_s; };
    TDDSet *set = listSet();
    TDDSet *detail = detailSet();
    QStringList lines;
    lines << u"Form : "_s + objectName() << u"Başlık : "_s + windowTitle()
          << u"Tablo : "_s + (set ? set->TableNameFind() : QString())
          << u"Seçim Modu : "_s + yesNo(m_pick) << u"Tarih Filtresi : "_s + yesNo(m_dateFilter)
          << u"Sekme Filtresi : "_s + m_tabFilter << u"Ek Filtre : "_s + m_extraFilter
          << u"Filtre : "_s + m_fullFilter
          << u"Liste SQL : "_s + (set ? set->CommandText() : QString());
    if (detail)
        lines << u"Detay SQL : "_s + detail->CommandText();
    return lines.join(u'\n');
}

void TFStdAdo::BtncevirClick() { m_sdm.openFormByClassName(u"TFYTLCevir"_s, 0, true, {}); }

void TFStdAdo::SBHelpClick() { TFHelp::showHelp(&m_sdm, dictionary(), objectName(), this); }
