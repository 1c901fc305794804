#include "forms/gui/tfstdado.h"

#include "core/gui/stripedgriddelegate.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/tddsetmodel.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfkolond.h"
#include "forms/stdadolist.h"
#include "platform/ini/inifile.h"
#include "platform/sql/sqlconnection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QPushButton *button(QWidget *parent, QLayout *layout, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    layout->addWidget(b);
    return b;
}

/// A command of the record pages, keyboard or output that this form does not run yet.
void markSeam(QWidget *w)
{
    w->setProperty("vpSeam", true);
    w->setEnabled(false);
}

bool isSeam(const QObject *o) { return o->property("vpSeam").toBool(); }

const QString kGenel = u"Genel"_s;
const QString kAlanlar = u"Alanlar"_s;
const QString kZorunlu = u"Zorunlu Alanlar"_s;
const QString kTab = u"Ilk Formdaki Tab Ayarlari"_s;

/// A value read with a default that is written back when missing.
QString readBack(
    vp::IniFile &ini, const QString &section, const QString &key, const QString &def, bool &changed)
{
    const QString stored = ini.value(section, key);
    if (!stored.isEmpty() || ini.contains(section, key))
        return stored.isEmpty() ? def : stored;
    ini.setValue(section, key, def);
    changed = true;
    return def;
}

} // namespace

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

TFStdAdo::~TFStdAdo()
{
    // The grids go before the datasets they show.
    delete PC;
    PC = nullptr;
}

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
    for (QPushButton *b :
        { NewRec, EditRec, DeleteRec, SelectRec, CloneRec, PrintRec, Report, BtnDetay, BtnPost })
        markSeam(b);
    connect(
        btnFilitrele, &QPushButton::clicked, this, [this] { runGuarded([this] { OpenList(); }); });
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
    DBG->view()->setItemDelegate(new DrawStripedGridCell(DBG->view()));
    DBG->view()->horizontalHeader()->setStyleSheet(
        u"QHeaderView::section { background: #800000; color: white; font-weight: bold; }"_s);
    DBG->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBG->view(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PupM->popup(DBG->view()->viewport()->mapToGlobal(at)); });
    connect(DBG, &vp::ListGrid::filterChanged, this,
        [this](const vp::FilterGroup &) { runGuarded([this] { OpenList(); }); });
    connect(DBG, &vp::ListGrid::sortChanged, this, [this](const QList<vp::SortColumn> &columns) {
        if (!columns.isEmpty())
            runGuarded([this, name = columns.first().fieldName] { DBGTitleClick(name); });
    });
    g->addWidget(DBG, 1);

    TabG = new QTabBar(TSG);
    TabG->setObjectName(u"TabG"_s);
    TabG->setShape(QTabBar::RoundedSouth);
    TabG->hide();
    connect(TabG, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_applyingLayout)
            runGuarded([this, index] { TabGChange(index); });
    });
    g->addWidget(TabG);

    GBALt = new QGroupBox(TSG);
    GBALt->setObjectName(u"GBALt"_s);
    auto *bottom = new QHBoxLayout(GBALt);
    LBul = new QLabel(GBALt);
    LBul->setObjectName(u"LBul"_s);
    LBul->hide();
    EAra = new QLineEdit(GBALt);
    EAra->setObjectName(u"EAra"_s);
    EAra->installEventFilter(this);
    connect(EAra, &QLineEdit::textEdited, this, [this] { runGuarded([this] { EAraChange(); }); });
    BBul = new QPushButton(u"&Bul"_s, GBALt);
    BBul->setObjectName(u"BBul"_s);
    connect(BBul, &QPushButton::clicked, this, [this] { runGuarded([this] { BBulClick(); }); });
    LCount = new QLabel(GBALt);
    LCount->setObjectName(u"LCount"_s);
    LCount->setToolTip(u"Tüm Kayıtlar İçin % Yazıp Filitreleyiniz..."_s);
    cbTarihFiltreVar = new QCheckBox(u"Tari&h Filtresi Var"_s, GBALt);
    cbTarihFiltreVar->setObjectName(u"cbTarihFiltreVar"_s);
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
    SCB = new QWidget(Panel3);
    SCB->setObjectName(u"SCB"_s);
    SCB->hide();
    p3->addWidget(SCB);
    p3->addStretch();
    RDBD = new vp::ListGrid(Panel3);
    RDBD->setObjectName(u"RDBD"_s);
    RDBD->setFilterRowVisible(false);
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
    for (QPushButton *b : { BitBtn10, BitBtn22, KYaz, BtnKaydet, BtnVazgec })
        markSeam(b);
    r->addWidget(panel5);

    // The detail page.
    TSD = new QWidget;
    TSD->setObjectName(u"TSD"_s);
    PC->addTab(TSD, u"Detay"_s);
    auto *d = new QVBoxLayout(TSD);
    auto *panel8 = new QWidget(TSD);
    panel8->setObjectName(u"Panel8"_s);
    auto *p8 = new QHBoxLayout(panel8);
    for (const auto &[name, caption] :
        std::initializer_list<std::pair<QString, QString>> { { u"BtnAdd"_s, u"&Ekle"_s },
            { u"BitBtn3"_s, u"&Yenile"_s }, { u"BitBtn4"_s, u" &Sil  "_s },
            { u"BitBtn5"_s, u" Se&ç "_s }, { u"BitBtn6"_s, u"Ç&oğalt"_s },
            { u"BitBtn7"_s, u"Ya&zdır"_s }, { u"BitBtn9"_s, u"&Yenile"_s },
            { u"BitBtn8"_s, u"&Excel"_s }, { u"BitBtn1"_s, u"&Kapat"_s } })
        markSeam(button(panel8, p8, name, caption));
    d->addWidget(panel8);
    DBD = new vp::ListGrid(TSD);
    DBD->setObjectName(u"DBD"_s);
    DBD->setFilterRowVisible(false);
    DBD->view()->setItemDelegate(new DrawStripedGridCell(DBD->view()));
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
    auto item = [this](const QString &caption, std::function<void()> handler = {}) {
        QAction *a = PupM->addAction(caption);
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { runGuarded(handler); });
        else
            a->setEnabled(false);
        return a;
    };
    item(u"Kayıt Tarihçesi (Log)"_s);
    PupM->addSeparator();
    item(u"Liste Çıktısı Dizaynını Göster"_s);
    item(u"Liste Çıktısını Otomaik Dizayn Et"_s);
    item(u"Kayıt Yaz Formu Dizaynı"_s);
    PupM->addSeparator();
    item(u"Detay Listesi Rapor Dizaynı"_s);
    item(u"Detay Listesi Kayıt Yaz Formu "_s);
    PupM->addSeparator();
    item(u"Formda Gözükecek Alanları Seç"_s, [this] { AlanlarListedenSe1Click(); });
    item(u"Form Tasarım Dosyasını Aç"_s, [this] { ListeAlanlar1Click(); });
    item(u"Form Tasarımını Kaydet"_s, [this] { ListeAlanlarnKaydet1Click(); });
    item(u"Language Design"_s, [this] { LanguageDesign1Click(); });
    PupM->addSeparator();
    item(u"Tüm Kayıtları Seçili Yap"_s);
    item(u"Aktif Parametreler"_s);
    item(u"Telefon Rehberi"_s);
    QAction *calc = item(u"Hesap Makinesi"_s);
    calc->setShortcut(QKeySequence(u"Ctrl+Shift+F12"_s));
    item(u"Manual"_s, [this] { Manual1Click(); });
    PupM->addSeparator();
    item(u"Yetki Tanımları"_s);
    item(u"Rapor Tasarımı"_s, [this] {
        if (TDDSet *set = listSet(); set && set->isActive())
            vp::gui::OpenListReportDesigner(m_sdm, dictionary(), set->CommandText());
    });
}

TDDSet *TFStdAdo::listSet() const { return DBG->dataSet(); }

void TFStdAdo::receiveOpenRequest(const vp::gui::FormOpenRequest &request)
{
    m_pick = request.pick;
    m_openMode = request.pick ? 0 : std::max(0, request.startPage);
    setCallingForm(request.callingForm);
    TDDSet *set = listSet();
    if (set && !request.filter.trimmed().isEmpty())
        set->eFilter = request.filter;
}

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
    if (m_sdm.ReadTnmSetting(name, u"Gorunum"_s, u"Ilk Form Buyuklugu (1:Normal,2:Max)"_s, u"1"_s)
        == u"2"_s)
        setWindowState(windowState() | Qt::WindowMaximized);
    m_sdm.startup.listRecordCount = m_sdm.ReadTnmSetting(
        name, u"Max"_s, u"Açılırken Max Kayıt"_s, m_sdm.startup.listRecordCount);
}

void TFStdAdo::FormShow()
{
    WaitCursor wait;
    m_tabFilter.clear();
    if (BtnVazgec)
        BtnVazgec->setVisible(true);
    AlanlariOku();
    openListAtShow();
    openRecordGridAtShow();

    // Focus by open mode; only visible controls.
    if (m_openMode == 0 && EAra->isVisible())
        EAra->setFocus();
    else if (m_openMode == 2 && EAraD && EAraD->isVisible())
        EAraD->setFocus();
    m_chosen = false;

    // Pages without content go for the form's lifetime.
    if (TSD && (!DBD || !DBD->dataSet())) {
        delete TSD.data();
    }
    if (TSR) {
        bool designed = false;
        for (QObject *o : Panel3->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && w != SCB && w != RDBD && w != PAltToplam)
                designed = true;
        }
        if (!designed)
            delete TSR.data();
    }
    if (TSR && RDBD)
        RDBD->setVisible(RDBD->dataSet() != nullptr);

    int page = m_openMode;
    if (page == 1 && !TSR)
        page = 0;
    if (page == 2 && !TSD)
        page = 0;
    PC->setCurrentWidget(page == 1 ? TSR.data() : page == 2 ? TSD.data() : TSG.data());
    const QString caption = page == 0 ? m_listCaption : page == 1 ? m_cardCaption : m_detailCaption;
    if (!caption.isEmpty())
        Panel1->setTitle(caption);

    ApplyFormRights(vp::loginState().userCode, windowTitle(), StdMenu);
    TDDSet *set = listSet();
    const QString first = m_columns.isEmpty()
        ? (set && set->fieldCount() > 0 ? set->field(0).FieldName : QString())
        : m_columns.first();
    LBul->setText(first);
    const QString firstTitle = set && !first.isEmpty() ? set->displayLabel(first) : QString();
    BBul->setText((vp::loginState().notTurkish ? u"&Find "_s : u"&Bul  "_s) + firstTitle);
    m_sdm.RegisterFormCaption(windowTitle());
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
    if (set->isActive()) {
        m_listWasOpen = true;
        applyColumnLayout();
        RecordNoShow();
        return;
    }
    m_listWasOpen = false;
    set->setFilter(QString());
    set->setFiltered(false);
    if (!set->eNotClrCT && set->eFilter != u" 1=1 "_s)
        set->setCommandText(QString());
    try {
        try {
            OpenList();
        } catch (const vp::sql::SqlError &e) {
            const QString text = e.message();
            if (!text.contains(u"Bağlantı "_s) && !text.toUpper().contains(u"CONNECTION"_s))
                throw;
            // A connection lost meanwhile is opened again once, silently.
            set->connection()->close();
            set->connection()->open();
            m_sdm.SetStatusBarText(u"Bağlantı Açılıp Kapatıldı"_s, 0);
            Panel1->setStyleSheet(u"QGroupBox { background: #800000; color: white; }"_s);
            set->open();
            RecordNoShow();
        }
    } catch (const vp::SilentAbort &) {
    } catch (const vp::sql::SqlError &e) {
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
    m_recordGridWasOpen = set->isActive();
    try {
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
    TDDSet *set = listSet();
    const bool opened = !set->isActive();
    const QString keptFilter = set->eFilter;
    if (opened) {
        set->eFilter = u"1=0"_s;
        set->setCommandText(QString());
        set->open();
    }
    QHeaderView *header = DBG->view()->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (header->isSectionHidden(c) || c >= set->fieldCount())
            continue;
        const TDDField &f = set->field(c);
        ini.setValue(kAlanlar, f.FieldName,
            vp::stdado::columnValue(set->displayLabel(f.FieldName), header->sectionSize(c)));
    }
    if (opened) {
        set->close();
        set->eFilter = keptFilter;
    }
}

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
        return;
    }
    bool changed = false;
    m_dateFilter = readBack(ini, kGenel, u"Tarih Filitresi Aktif"_s, u"0"_s, changed) == u"1"_s;
    if (m_dateFilter) {
        m_dateField = readBack(ini, kGenel, u"Tablodaki Tarih Alaninin Adi"_s, u"TARIH"_s, changed)
                          .toUpper();
        m_dateHasTime
            = readBack(ini, kGenel, u"Tablodaki Tarih Filtresi Alanı Saat Bilgisi İçeriyor"_s,
                  u"0"_s, changed)
            == u"1"_s;
        cbTarihFiltreVar->setVisible(true);
    }
    m_required = ini.keys(kZorunlu);
    m_columns.clear();
    m_captions.clear();
    m_widths.clear();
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
    }
    readTabSettings(ini);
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
        set->eFilter = keptFilter;
        set->close();
        set->setCommandText(QString());
    } else {
        applyColumnLayout();
    }
}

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
        if (values.isEmpty())
            return;
    } else {
        values = vp::stdado::fixedTabValues(
            [&ini](const QString &key) { return ini.value(kTab, key); });
    }
    m_applyingLayout = true;
    while (TabG->count() > 0)
        TabG->removeTab(0);
    for (const QString &t : vp::stdado::tabCaptions(values))
        TabG->addTab(t);
    TabG->setExpanding(width < 2);
    if (width >= 2)
        TabG->setStyleSheet(u"QTabBar::tab { width: %1px; }"_s.arg(width));
    TabG->setFixedHeight(24);
    TabG->setCurrentIndex(0);
    TabG->setVisible(true);
    m_applyingLayout = false;
}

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

QLineEdit *TFStdAdo::filterEditor(const QString &fieldName) const
{
    const int c = columnOf(fieldName);
    return c < 0 ? nullptr : DBG->filterEditor(c);
}

void TFStdAdo::applyColumnLayout()
{
    TDDSet *set = listSet();
    if (!set || m_columns.isEmpty() || !DBG->dataModel() || DBG->dataModel()->columnCount() == 0)
        return;
    QHeaderView *header = DBG->view()->horizontalHeader();
    for (int i = 0; i < m_columns.size(); ++i) {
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
        header->moveSection(header->visualIndex(c), visual++);
        header->resizeSection(c, m_widths[i]);
    }
    for (int c = 0; c < set->fieldCount(); ++c) {
        QLineEdit *e = DBG->filterEditor(c);
        if (!e)
            continue;
        const TDDField &f = set->field(c);
        e->installEventFilter(this);
        e->setToolTip(e->isEnabled()
                ? u"Aramak istediğiniz bilgiyi yazarak Enter a basınız. "_s + f.FieldName
                : QString());
        const bool dateTime = f.kind == vp::FieldKind::Date || f.kind == vp::FieldKind::DateTime;
        e->setProperty("vpTag", dateTime && header->sectionSize(c) > 55 ? 99 : 0);
    }
    if (!m_listWasOpen && m_openMode == 0 && m_dateFilter && cbTarihFiltreVar->isChecked()) {
        if (QLineEdit *e = filterEditor(m_dateField); e && e->text().isEmpty())
            setFilterToday(e);
    }
}

void TFStdAdo::setFilterToday(QLineEdit *editor)
{
    editor->setText(QDate::currentDate().toString(u"dd.MM.yyyy"_s));
}

// ---------------------------------------------------------------------------------------------
// Rights

void TFStdAdo::ApplyFormRights(const QString &userCode, const QString &formCaption, QMenuBar *menu)
{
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
        b->setEnabled(allowed && !isSeam(b) && (b != BtnDetay || (DBD && DBD->dataSet())));
    }
    if (!r.update)
        DBG->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (menu) {
        const QList<QAction *> items = menu->actions();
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
    if (m_sdm.ReadConfigValue(kGenel, u"Form Tasarımını Kaydet Şifreli"_s, u"0"_s) == u"1"_s
        && !m_sdm.AskSystemPassword())
        return;
    const QString path = layoutFilePath();
    if (path.isEmpty())
        return;
    vp::IniFile ini(path);
    ini.load();
    TDDSet *set = listSet();
    if (currentPage() == 0 && set && set->isActive()) {
        for (const QString &key : ini.keys(kAlanlar))
            ini.removeKey(kAlanlar, key);
        QHeaderView *header = DBG->view()->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int c = header->logicalIndex(visual);
            if (header->isSectionHidden(c) || header->sectionSize(c) <= 10
                || c >= set->fieldCount())
                continue;
            const QString name = set->field(c).FieldName;
            ini.setValue(kAlanlar, name,
                vp::stdado::columnValue(set->displayLabel(name), header->sectionSize(c)));
        }
    }
    ini.save();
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
    if (!vp::isPlainPathComponent(objectName()))
        return;
    m_sdm.OpenInNotepad(vp::dataPath(u"Lng/"_s + objectName() + u".Lng"_s));
}

// ---------------------------------------------------------------------------------------------
// The list query

bool TFStdAdo::editingWithChanges() const
{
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

void TFStdAdo::OpenList()
{
    TDDSet *set = listSet();
    if (!set)
        return;
    WaitCursor wait;
    if (m_openMode == 0 && editingWithChanges()) {
        try {
            set->post();
        } catch (const vp::sql::SqlError &e) {
            m_sdm.ShowMessageForm(translated(u"Kayıt yapılamadı : "_s) + e.message());
            throw vp::SilentAbort();
        }
    }
    QList<vp::stdado::FilterCell> cells;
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
        conditions = vp::stdado::filterRowWhere(cells, filterFields, options);
    } catch (const vp::ListQueryError &e) {
        m_sdm.ShowMessageAndAbort(e.message());
    }
    if (!m_tabFilter.isEmpty())
        conditions = conditions.isEmpty() ? m_tabFilter : conditions + u" AND "_s + m_tabFilter;
    m_fullFilter = vp::stdado::fullFilter(set->eFilter, conditions, m_extraFilter);
    set->eTop = conditions.isEmpty() ? m_sdm.startup.listRecordCount : QString();
    QString sort = m_sortColumn;
    if (sort.compare(u"HESAPKODU"_s, Qt::CaseInsensitive) == 0)
        sort = u"KODU"_s;
    const QString sql = vp::stdado::listSelect(*set, m_fullFilter, sort);
    m_sdm.SetStatusBarText(sql, 0);
    if (set->isActive() && sql == set->CommandText())
        return;
    set->close();
    set->setCommandText(sql);
    set->open();
    applyColumnLayout();
    RecordNoShow();
}

void TFStdAdo::RecordNoShow()
{
    TDDSet *set = listSet();
    const int rows = set && set->isActive() ? set->recordCount() : 0;
    LCount->setText(vp::stdado::recordCounterText(rows, set ? set->eTop : QString(),
        !vp::loginState().notTurkish, [this](const QString &t) { return translated(t); }));
}

void TFStdAdo::SBSilClick()
{
    TDDSet *set = listSet();
    for (int c = 0; set && c < set->fieldCount(); ++c) {
        if (QLineEdit *e = DBG->filterEditor(c))
            e->clear();
    }
    OpenList();
}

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
    if (index < 0 || !set)
        return;
    WaitCursor wait;
    m_tabFilter = vp::stdado::tabFilter(
        TabG->tabText(index), m_tabField, vp::SqlLiterals::of(set->connection()->dialect()));
    OpenList();
}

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
    if (!askExtraFilter(translated(u"Ek Filitreyi Giriniz"_s), translated(u"Ek Filitre"_s), text)
        || text == m_extraFilter)
        return;
    m_extraFilter = text.trimmed();
    EkFilitre->setText(m_extraFilter);
    EkFilitre->setVisible(!m_extraFilter.isEmpty());
    OpenList();
}

// ---------------------------------------------------------------------------------------------
// The search box

void TFStdAdo::Bul()
{
    TDDSet *set = listSet();
    const QString field = LBul->text();
    const QString text = EAra->text();
    if (!set || !set->isActive() || field.isEmpty())
        return;
    const TDDField *f = set->findField(field);
    if (f && (f->kind == vp::FieldKind::Date || f->kind == vp::FieldKind::DateTime)) {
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
    set->setCurrentRow(row);
    DBG->view()->selectRow(row);
}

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

bool TFStdAdo::eventFilter(QObject *watched, QEvent *event)
{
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
    }
    return vp::gui::TFormML::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Pages

int TFStdAdo::currentPage() const
{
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

void TFStdAdo::PCChange()
{
    // The pages' own work (record and detail) belongs to the record commands.
}
