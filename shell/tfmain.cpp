#include "shell/tfmain.h"

#include "core/login.h"
#include "core/loginstate.h"
#include "core/tfsdm.h"
#include "forms/gui/formopener.h"
#include "forms/gui/formtabstrip.h"
#include "forms/gui/formtranslator.h"
#include "forms/gui/languagemenu.h"
#include "forms/translationengine.h"
#include "park/girissatis.h"
#include "park/gunsonu.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "platform/sql/sqldialect.h"
#include "shell/tflogin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    // The design caption of a menu entry; translation always starts again from it.
    constexpr char DesignCaption[] = "vpDesignCaption";

    // A "&" before a blank belongs to the caption ("Anahtar Al & Ver"); any other marks the
    // letter of the shortcut.
    QString menuText(const QString &caption)
    {
        QString text = caption;
        return text.replace(u"& "_s, u"&& "_s);
    }

    QAction *command(QMenu *menu, const QString &caption, const QKeySequence &key = {})
    {
        QAction *a = menu->addAction(menuText(caption));
        a->setProperty(DesignCaption, caption);
        if (!key.isEmpty())
            a->setShortcut(key);
        // A command without a screen behind it yet stays visible, disabled.
        a->setEnabled(false);
        return a;
    }

    QMenu *subMenu(QWidget *parent, const QString &title)
    {
        auto *menu = new QMenu(menuText(title), parent);
        menu->menuAction()->setProperty(DesignCaption, title);
        return menu;
    }

    QMenu *subMenu(QMenu *parent, const QString &title)
    {
        QMenu *menu = subMenu(static_cast<QWidget *>(parent), title);
        parent->addMenu(menu);
        return menu;
    }

    struct ReportCommand
    {
        int tag;
        const char16_t *caption;
        bool hidden = false;
        /// The in-house report file of the agency reports that do not follow "AQ" + tag.
        const char16_t *file = nullptr;
    };

    struct ReportMenu
    {
        const char16_t *title;
        QList<ReportCommand> commands;
    };

    QList<ReportMenu> reportMenus()
    {
        return {
            { u"Günlük Raporlar",
                { { 1001, u"Anlık Durum Raporu" }, { 1002, u"Eski Tarihli Durum İnceleme" },
                    { 1003, u"Satış Toplamları" } } },
            { u"Münferit Raporları",
                { { 3001, u"Ayrıntılı Münferit Giriş Raporu" },
                    { 3002, u"Giriş Sayıları İstatistik" },
                    { 3003, u"Promosyon Numaraları Raporu" },
                    { 3004, u"Giriş Cinslerine Göre Giriş Saat Aralıkları" },
                    { 3005, u"Kasiyer Bazında Kasa Raporu" },
                    { 3006, u"Park Kalış Süreleri Raporu" }, { 3007, u"Giriş İptal Raporu", true },
                    { 3008, u"Free Giriş Raporu" }, { 3009, u"İndirimli Münferit Girişleri" },
                    { 3101, u"Online Alış Listesi" }, { 3102, u"Online Giriş Kullanım Listesi" },
                    { 3103, u"Online Giriş Yapanlar Listesi" } } },
            { u"POS Raporları",
                { { 8101, u"Ürün, Grup Bazında Satış Raporu" }, { 8102, u"Satış Raporu TL" },
                    { 8103, u"Departman Satış Raporu " }, { 8104, u"Satış İade Listesi" } } },
            { u"Acente Raporları",
                { { 0, u"Ayrıntılı Giriş Raporu ( Grupsuz )", false,
                      u"Acente_Ayrintili_Giris_Grupsuz.rpr" },
                    { 0, u"Ayrıntılı Giriş Raporu ( Acente Gruplu )", false,
                        u"Acente_Ayrintili_Giris_AcenteGruplu.rpr" },
                    { 0, u"Özet Giriş Raporu", false, u"Acente_Ozet_Giris.rpr" },
                    { 4003, u"İcmal Raporu" },
                    { 4005, u"Acenta Bazında Uyruklarına Göre Harcama Raporu" },
                    { 4006, u"Free Giriş Raporu" }, { 4008, u"Voucher No Sıralı Kasa Dökümü" },
                    { 4010, u"Acenta Performans Raporu" } } },
            { u"Kredi Yükleme Raporları",
                { { 5001, u"Kasiyer Bazında Kasa Raporu" }, { 5002, u"Kredi Yükleme Saat Aralığı" },
                    { 5003, u"İade Saat Aralığı" } } },
            { u"Genel Raporlar",
                { { 2001, u"Aylık Giriş Toplamları" },
                    { 2003, u"Aylık Giriş Toplamları Yetişkin + Çocuk" },
                    { 6003, u"Satış Raporu (Depo Bazında)" }, { 7002, u"Devreden Bakiye Listesi" },
                    { 7003, u"Genel Gelir Raporu" }, { 7006, u"Günlük Otel+Park Gelir Raporu" },
                    { 7009, u"Virodora Yönetim Raporu" }, { 7008, u"Gün Kapanış Bilgileri" } } },
            { u"Sezon Üyelik Raporları",
                { { 8001, u"Kasiyer Bazında Kasa Raporu" }, { 8002, u"Üye Kayıt Formları Listesi" },
                    { 8003, u"Üye Listesi" }, { 8004, u"Üye Kartı Basılmayan Aktif Üyelerimiz" },
                    { 8005, u"Resmi Olmayan Aktif Üyelerimiz" },
                    { 8006, u"Üye Giriş Raporu - Günlük " }, { 8007, u"Üye Giriş Sayıları" },
                    { 8008, u"Üye Parkta Kalış Süreleri" },
                    { 8009, u"Üye Grup veya Münferit Harcamalar" },
                    { 8010, u"Üyelerin Harcama Listesi En Çok Harcayana Göre" },
                    { 8011, u"Üye Profil Listesi" },
                    { 8012, u"Önümüzdeki 7 Günde Doğan Üyeler Raporu" } } },
            { u"Muhasebe Raporları",
                { { 9001, u"Departman ve Gelir Grupları Bazında Gelir Tahsilat Raporu" },
                    { 9002, u"Departman ve Gelir Grupları Bazında Gelir Tahsilat Raporu (Özet)" },
                    { 9003, u"Eski Tarihli Departman İşlemleri Raporu" },
                    { 9004, u"Günlük İndirim İşlemleri Raporu" },
                    { 9005, u"Park +Otel Gelir Raporu (Aylık Yıllık Toplamlı)", true },
                    { 9006, u"Otel Misafirleri Extra Harcamaları" } } },
            { u"Fatura Raporları",
                { { 9501, u"Fatura Listesi" }, { 9502, u"Munferit Giris Fatura Listesi" },
                    { 9503, u"Sezonluk Uyeler Fatura Listesi" },
                    { 9504, u"Faturalanan Harcama Listesi" },
                    { 9505, u"Kredi Yukleme Fatura Listesi" },
                    { 9506, u"Online Giris Fatura Listesi" },
                    { 9507, u"Acenta Giris Fatura Listesi" },
                    { 9508, u"Yabanci Munferit Giris Fatura Listesi" } } },
            { u"Kasa Raporları",
                { { 9601, u"Münferit Giriş Kasa Raporu" },
                    { 9602, u"Yabancı Münferit Giriş Kasa Raporu" },
                    { 9603, u"Acenta Giriş Kasa Raporu" }, { 9604, u"Kredi Yükleme Kasa Raporu" },
                    { 9605, u"Sezonluk Üye Kayıt Kasa Raporu" },
                    { 9607, u"Kasiyer Bazında Toplam Kasa Raporu" },
                    { 9608, u"Döviz Kuru Raporları" },
                    { 9609, u"Detaylı Kasa İşlem Raporları" } } },
            { u"Log Raporları",
                { { 9901, u"Giris Log Raporu" }, { 9902, u"Folyo Düzeltme Raporu" } } },
        };
    }

    QPlainTextEdit *memo(const QString &name, QWidget *parent)
    {
        auto *edit = new QPlainTextEdit(parent);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        return edit;
    }

    template <typename Body> void guarded(TFSDM &module, Body &&body)
    {
        try {
            vp::runAbortable(body);
        } catch (const vp::sql::SqlError &e) {
            module.ui().showMessage(vp::MessageKind::Error, e.message());
        } catch (const vp::sql::DialectError &e) {
            module.ui().showMessage(vp::MessageKind::Error, e.message());
        } catch (const std::exception &e) {
            // A setting the park cannot work with, among others: told, and the command ends.
            module.ui().showMessage(vp::MessageKind::Error, QString::fromUtf8(e.what()));
        }
    }

} // namespace

TFMain::TFMain(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : QMainWindow(parent)
    , m_module(module)
    , m_dictionary(dictionary)
{
    setObjectName(u"FMain"_s);
    setWindowTitle(u"Corvana ViroDora Otomasyonu"_s);
    buildMenu();
    buildToolBar();
    buildPages();
    buildStatusBar();

    m_module.SqlPanel.setPageControl(true);
    m_module.SqlPanel.setActivePage(0);
    m_module.SqlPanel.setMemoVisible(vp::SqlTracePanel::Memo::Sql, false);
    m_module.SqlPanel.setListener(
        [this](vp::SqlTracePanel::Memo m) { redrawMemo(m == vp::SqlTracePanel::Memo::SqlError); });
    connect(m_sqlPages, &QTabWidget::currentChanged, this,
        [this](int page) { m_module.SqlPanel.setActivePage(page); });
}

TFMain::~TFMain()
{
    // The module outlives the window: nothing may draw into the memos once they are gone.
    m_module.SqlPanelOpen = false;
    m_module.SqlPanel.setListener({});
    m_module.SqlPanel.setPageControl(false);
}

void TFMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"AnaMenu"_s);
    const auto topMenu = [this, bar](const QString &title) {
        QMenu *menu = subMenu(static_cast<QWidget *>(this), title);
        bar->addMenu(menu);
        return menu;
    };
    const auto enable = [this](QAction *action, auto slot) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, slot] { guarded(m_module, slot); });
        return action;
    };

    QMenu *sistem = topMenu(u"&Sistem"_s);
    enable(command(sistem, u"&Sisteme Giriş"_s), [this] { RunLogin(); });
    enable(
        command(sistem, u"Sistemden Çıkış"_s, QKeySequence(u"Ctrl+Z"_s)), [this] { RunLogin(); });
    m_passwordAction = command(sistem, u"Şifre Değistir"_s);
    connect(m_passwordAction, &QAction::triggered, this, [this] {
        if (m_passwordChange)
            guarded(m_module, m_passwordChange);
    });
    // A list screen of the menu opens through the form registry once it is registered there.
    const auto listScreen = [this, enable](QAction *action, const QString &className,
                                const QString &filter = QString()) {
        if (formRegistry().contains(className))
            enable(action, [this, className, filter] {
                if (FormOpener *opener = FormOpener::current())
                    opener->OpenForm(className, m_screens[className], 0, this, false, filter);
            });
    };
    // A modal screen of the menu: shown and freed when it closes.
    const auto modalScreen = [this](const QString &className) {
        if (FormOpener *opener = FormOpener::current()) {
            QPointer<TFormML> reference;
            opener->ShowFormModal(className, reference, 0, this);
        }
    };
    QMenu *kurulus = subMenu(sistem, u"Kuruluş"_s);
    QAction *config = command(kurulus, u"Konfigürasyon Tablosu"_s);
    if (formRegistry().contains(u"TFConfig"_s))
        enable(config, [this] {
            if (vp::loginState().rightLevel < 5)
                m_module.AbortWithMessage(u"Yetki Seviyeniz 4 ten büyük olmalıdır"_s);
            m_module.EditProgramSettings();
        });
    listScreen(command(kurulus, u"Kullanıcı Listesi"_s), u"TFUser"_s);
    listScreen(command(kurulus, u"Kullanıcı Grupları"_s), u"TFUserGrup"_s, u"ISNULL(YGRUBU,0)=1"_s);
    QAction *computerSettings = command(kurulus, u"Kullanıcı Parametreleri"_s);
    if (formRegistry().contains(u"TFConfig"_s))
        enable(computerSettings, [this] { m_module.EditComputerSettings(); });
    listScreen(command(kurulus, u"Departman Tanımları"_s), u"TFDepartman"_s);
    QAction *printers = command(kurulus, u"Yazıcı Tanımları"_s);
    if (formRegistry().contains(u"TFYazici"_s))
        enable(printers, [this, modalScreen] {
            if (!m_module.AskSystemPassword())
                return;
            modalScreen(u"TFYazici"_s);
        });
    listScreen(command(kurulus, u"Fatura Türleri"_s), u"TFPFatTur"_s);
    listScreen(command(kurulus, u"Park Folyo Türleri"_s), u"TFPFolyoTur"_s);
    listScreen(command(kurulus, u"Folyo İşlem Türleri"_s), u"TFMISLTUR"_s);
    QMenu *gunSonu = subMenu(sistem, u"Gün Sonu"_s);
    gunSonu->menuAction()->setVisible(false);
    enable(
        command(gunSonu, u"Gün S R a"_s), [this] { vp::park::ArchiveDayReportsCommand(m_module); });
    enable(command(gunSonu, u"Günü Kapat"_s), [] {
        if (FDM)
            vp::park::CloseDay(*FDM);
    });
    command(sistem, u"Raporla"_s);
    command(sistem, u"Rapor Tasarım"_s, QKeySequence(u"Ctrl+F12"_s));
    listScreen(command(sistem, u"Log (Kayıt Izleme)"_s), u"TFLog"_s);
    QMenu *servis = subMenu(sistem, u"Servis Programları"_s);
    // "Genel Bakım" has no work of its own in this program.
    command(servis, u"Genel Bakım"_s, QKeySequence(u"Ctrl+Alt+H"_s))->setEnabled(true);
    enable(command(servis, u"SQL Mesaj"_s, QKeySequence(u"Ctrl+Q"_s)), [this] { SqlMesajClick(); });
    enable(command(sistem, u"Hesap Makinesi"_s, QKeySequence(u"Shift+Ctrl+F12"_s)),
        [this] { m_module.RunCalculator(); });
    // The address book opens through the form registry once its screen is registered there.
    QAction *rehber = command(sistem, u"Adres ve Tel Rehberi"_s, QKeySequence(u"Ctrl+T"_s));
    if (formRegistry().contains(u"TFRehber"_s))
        enable(rehber, [this] {
            if (FormOpener *opener = FormOpener::current())
                opener->OpenForm(u"TFRehber"_s, m_rehber, 0, this);
        });
    enable(command(sistem, u"Çıkış"_s), [this] { close(); });
    // The language menu joins the system menu by its caption, after the system's own commands.
    if (FormOpener *opener = FormOpener::current())
        fillLanguageMenu(subMenu(sistem, u"Dil Tanımları"_s), *opener);

    QMenu *aqua = topMenu(u"Aqua Girişleri"_s);
    // The entry sale of a kind: after the day's preparation, with the day's EURO rate.
    const auto entrySale = [this, enable](QAction *action, int kind) {
        if (formRegistry().contains(u"TFAquaGirisKarti"_s))
            enable(action, [this, kind] { OpenEntrySale(kind); });
    };
    entrySale(
        command(aqua, u"Acenta Aqua Giriş"_s, QKeySequence(Qt::Key_F2)), vp::park::GirisAcenta);
    entrySale(
        command(aqua, u"Münferit Giriş"_s, QKeySequence(Qt::Key_F3)), vp::park::GirisYerliMunferit);
    entrySale(command(aqua, u"Yabancı Münferit Giriş"_s, QKeySequence(Qt::Key_F4)),
        vp::park::GirisYabanciMunferit);
    command(aqua, u"Aqua Giriş Listesi"_s)->setVisible(false);
    command(aqua, u"Giriş Kart Listesi "_s, QKeySequence(u"Ctrl+K"_s));
    listScreen(command(aqua, u"Acente Listesi"_s, QKeySequence(u"Ctrl+A"_s)), u"TFParkAcenta"_s);
    QMenu *tanimlar = subMenu(aqua, u"Tanımlar"_s);
    // The definition lists open modally, each once it is registered.
    const auto modalCommand = [this, enable, modalScreen](
                                  QMenu *menu, const QString &caption, const QString &className) {
        QAction *a = command(menu, caption);
        if (formRegistry().contains(className))
            enable(a, [modalScreen, className] { modalScreen(className); });
    };
    modalCommand(tanimlar, u"Kayıp Kart Tanımları"_s, u"TFKayipKart"_s);
    modalCommand(tanimlar, u"Kart Tanımları"_s, u"TFKartlar"_s);
    modalCommand(tanimlar, u"Kart Tip Tanımları"_s, u"TFPKartTipleri"_s);
    modalCommand(tanimlar, u"Promosyon Hakedişleri"_s, u"TFPPromosyon"_s);
    modalCommand(tanimlar, u"Promosyon Bilet Tanımları"_s, u"TFPromTanim"_s);
    modalCommand(tanimlar, u"Acenta Menü Ürün Tanımları"_s, u"TFAcMenu"_s);
    modalCommand(tanimlar, u"Acenta Piknik Menü Ürün Tanımları"_s, u"TFAcPiknikMenu"_s);

    QMenu *harcama = topMenu(u"Harcama Kartları"_s);
    command(harcama, u"Harcama Kartı Alma"_s, QKeySequence(Qt::Key_F5));
    command(harcama, u"Müşteri Sorgulama"_s, QKeySequence(u"Ctrl+M"_s));

    QMenu *fatura = topMenu(u"Fatura"_s);
    command(fatura, u"Fatura Listesi"_s, QKeySequence(Qt::Key_F8));
    command(fatura, u"Günlük Folyo Balans Listesi"_s);
    command(fatura, u"Faturalanmamış Harcamalar"_s);
    command(fatura, u"Faturalanmamış Acenta Girişleri"_s);

    QMenu *uyelik = topMenu(u"Üyelik"_s);
    command(uyelik, u"Üye Listesi"_s, QKeySequence(u"Ctrl+U"_s));
    command(uyelik, u"Üye Fiyat ve Grup Tanımları"_s);
    command(uyelik, u"Üye Kart Kontrol"_s, QKeySequence(u"Ctrl+F"_s));

    QMenu *dolap = topMenu(u"Dolap Anahtarları"_s);
    // The key desk works on the day's folio: the day is prepared first.
    QAction *keys = command(dolap, u"Anahtar Al & Ver"_s, QKeySequence(Qt::Key_F6));
    if (formRegistry().contains(u"TFPAnahtar"_s))
        enable(keys, [this] {
            if (FDM)
                FDM->GunlukHazirlik();
            if (FormOpener *opener = FormOpener::current())
                opener->OpenForm(u"TFPAnahtar"_s, m_screens[u"TFPAnahtar"_s], 0, this);
        });
    listScreen(command(dolap, u"Blok Bazında Anahtar Durumları"_s), u"TFPAnahtarDurum"_s);
    listScreen(command(dolap, u"Anahtar Tanımları"_s), u"TFPAnahtarTanimlari"_s);

    QMenu *doviz = topMenu(u"Döviz"_s);
    modalCommand(doviz, u"Döviz Tanımları"_s, u"TFDoviz"_s);
    listScreen(command(doviz, u"Döviz Kurları"_s, QKeySequence(u"Ctrl+G"_s)), u"TFKurGir2"_s);

    QMenu *raporlar = topMenu(u"Ra&porlar"_s);
    command(raporlar, u"Raporlama Programı"_s);
    subMenu(raporlar, u"Kullanici Tanimli Rap&orlar"_s);
    for (const ReportMenu &m : reportMenus()) {
        QMenu *menu = subMenu(raporlar, QString::fromUtf16(m.title));
        for (const ReportCommand &r : m.commands) {
            QAction *a = command(menu, QString::fromUtf16(r.caption));
            a->setData(r.file ? QVariant(QString::fromUtf16(r.file)) : QVariant(r.tag));
            a->setVisible(!r.hidden);
        }
    }

    QMenu *kasa = topMenu(u"Kasa"_s);
    kasa->menuAction()->setVisible(false);
    QMenu *entegrasyon = topMenu(u"Entegrasyon"_s);
    entegrasyon->menuAction()->setVisible(false);
    modalCommand(entegrasyon, u"Entegrasyon Kodları"_s, u"TFPDepGGMuh"_s);

    m_onlineSupport = new QAction(u"Canlı Destek"_s, this);
    m_onlineSupport->setObjectName(u"btnCanliDestek"_s);
    m_onlineSupport->setProperty(DesignCaption, m_onlineSupport->text());
}

void TFMain::buildToolBar()
{
    m_toolBar = addToolBar(u"Standart"_s);
    m_toolBar->setObjectName(u"Standart"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto button = [this](const QString &caption) {
        QAction *a = m_toolBar->addAction(menuText(caption));
        a->setProperty(DesignCaption, caption);
        a->setEnabled(false);
        return a;
    };
    // The keys shown on the buttons belong to the menu commands of the same kind; only F7 has
    // no menu command, so only its button carries the key (two actions on one key fire neither).
    const auto entrySale = [this, button](const QString &caption, int kind) {
        QAction *a = button(caption);
        if (!formRegistry().contains(u"TFAquaGirisKarti"_s))
            return;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this,
            [this, kind] { guarded(m_module, [this, kind] { OpenEntrySale(kind); }); });
    };
    entrySale(u"F2: Acenta Girişi"_s, vp::park::GirisAcenta);
    entrySale(u"F3:Münferit Girişi"_s, vp::park::GirisYerliMunferit);
    entrySale(u"F4:Yab. Mün. Girişi"_s, vp::park::GirisYabanciMunferit);
    button(u"Park Folyo"_s);
    button(u"F8:Fatura Listesi"_s);
    button(u"F5: Harcama Kartı"_s);
    button(u"F7: Müşteri Sorgu"_s)->setShortcut(QKeySequence(Qt::Key_F7));
    button(u"Acenta Tahsilat"_s)->setVisible(false);
    button(u"Kasa İşlemleri"_s)->setVisible(false);
}

void TFMain::buildPages()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pages = new QTabWidget(central);
    m_pages->setObjectName(u"PC"_s);
    layout->addWidget(m_pages, 1);

    m_startPage = new QWidget(m_pages);
    m_startPage->setObjectName(u"tsAna"_s);
    auto *startLayout = new QVBoxLayout(m_startPage);
    auto *title = new QLabel(u"Corvana ViroDora"_s, m_startPage);
    title->setObjectName(u"lblBaslik"_s);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(font.pointSize() * 3);
    font.setBold(true);
    title->setFont(font);
    startLayout->addWidget(title);
    m_pages->addTab(m_startPage, QString());

    m_sqlPage = new QWidget(m_pages);
    m_sqlPage->setObjectName(u"tsSQL"_s);
    auto *sqlLayout = new QVBoxLayout(m_sqlPage);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    m_sqlPages = new QTabWidget(m_sqlPage);
    m_sqlPages->setObjectName(u"PCMain"_s);
    sqlLayout->addWidget(m_sqlPages);
    m_sqlMemo = memo(u"mmoSQL"_s, m_sqlPages);
    m_sqlMemo->setVisible(false);
    auto *sqlTab = new QWidget(m_sqlPages);
    auto *sqlTabLayout = new QVBoxLayout(sqlTab);
    sqlTabLayout->setContentsMargins(0, 0, 0, 0);
    sqlTabLayout->addWidget(m_sqlMemo);
    m_sqlPages->addTab(sqlTab, u"SQL"_s);
    m_sqlErrorMemo = memo(u"mmoSQLError"_s, m_sqlPages);
    m_sqlPages->addTab(m_sqlErrorMemo, u"Errors"_s);

    // "Run SQL" carries its statement memo, buttons and grid without work of their own.
    auto *runPage = new QWidget(m_sqlPages);
    auto *runLayout = new QVBoxLayout(runPage);
    auto *statement = new QPlainTextEdit(runPage);
    statement->setObjectName(u"mmoRunSQL"_s);
    runLayout->addWidget(statement);
    auto *buttons = new QHBoxLayout;
    for (const QString &c : { u"Oto Genişlik"_s, u"Tümünü Gizle"_s, u"&Run SQL"_s })
        buttons->addWidget(new QPushButton(c, runPage));
    buttons->addStretch();
    buttons->addWidget(new QLabel(u"Kayıt Sayısı"_s, runPage));
    runLayout->addLayout(buttons);
    runLayout->addWidget(new QTableView(runPage), 1);
    m_sqlPages->addTab(runPage, u"Run SQL"_s);
    m_pages->addTab(m_sqlPage, u"SQL Göster"_s);

    auto *calendar = new QWidget(m_pages);
    calendar->setObjectName(u"tsTakvim"_s);
    m_pages->addTab(calendar, u"Takvim"_s);

    // The form tab strip "PCForms" of the windowed screens, along the bottom edge; the form
    // opener finds it on this window.
    m_formTabArea = new QWidget(central);
    m_formTabArea->setObjectName(u"pnlForms"_s);
    auto *formTabs = new QVBoxLayout(m_formTabArea);
    formTabs->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_formTabArea);
    m_formTabs = new FormTabStrip(&m_module, m_formTabArea);

    setCentralWidget(central);
    showPageTabs(false);
}

void TFMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"SB"_s);
    const int widths[] = { 400, 300, 70, 0 };
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(u"SBPanel"_s + QString::number(i));
        if (widths[i] > 0)
            panel->setMinimumWidth(widths[i]);
        bar->addWidget(panel, i == 1 ? 1 : 0);
        m_panels << panel;
    }
    m_panels.at(3)->setVisible(false);
}

void TFMain::OpenEntrySale(int girisTuru)
{
    if (FDM)
        FDM->GunlukHazirlik();
    FormOpener *opener = FormOpener::current();
    if (!opener)
        return;
    if (!vp::park::GirisKuruVar(m_module)) {
        m_module.ShowMessageForm(u"Döviz Kurları Girilmemiş"_s);
        opener->OpenForm(u"TFKurGir2"_s, m_screens[u"TFKurGir2"_s], 0, this);
        return;
    }
    // The opener's filter names the entry kind of the screen; it is shown modally.
    QPointer<TFormML> screen;
    opener->OpenForm(u"TFAquaGirisKarti"_s, screen, 0, this, true, QString::number(girisTuru));
}

void TFMain::setPasswordChange(std::function<void()> change)
{
    m_passwordChange = std::move(change);
    m_passwordAction->setEnabled(bool(m_passwordChange));
}

void TFMain::setStatusPanelText(int panel, const QString &text)
{
    if (QLabel *label = statusPanel(panel))
        label->setText(text);
}

QString TFMain::statusPanelText(int panel) const
{
    QLabel *label = statusPanel(panel);
    return label ? label->text() : QString();
}

QLabel *TFMain::statusPanel(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels.at(panel) : nullptr;
}

bool TFMain::sqlPanelOpen() const { return m_sqlMemoShown; }

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The login waits until the window is on the screen and the event loop runs.
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TFMain::FormShow()
{
    vp::loginState().rightLevel = 7;
    if (!RunLogin())
        return;
    guarded(m_module, [this] {
        showPageTabs(m_sqlMemoShown);
        m_module.ApplySkin();
        m_onlineSupport->setVisible(
            m_module.ReadConfigValue(u"Gorunum"_s, u"Online Destek Butonu Aktif"_s, u"1"_s)
            == u"1"_s);
        if (m_module.ReadComputerConfigValue(u"Yedekle"_s, u"Otomatik Yedek Al"_s, u"0"_s)
            == u"1"_s)
            m_module.AutoBackup();
    });
    // Each step stands alone: a currency list that cannot open must not leave the status line
    // and the caption unwritten.
    QString hotel = m_module.Startup.hotelCode;
    guarded(m_module, [this, &hotel] { m_module.ReadHotelCode(hotel); });
    guarded(m_module, [this] {
        m_module.tDoviz.close();
        m_module.tDoviz.open();
    });
    guarded(m_module, [this] { m_module.RefreshStatusLine(); });
    setWindowTitle(u"Corvana Virodora Otomasyonu "_s + hotel);
    if (ready && !m_ending)
        ready();
}

bool TFMain::RunLogin()
{
    const QString before = vp::loginState().userCode;
    bool loggedIn = false;
    try {
        TFLogin2 login(&m_module, m_dictionary, this);
        m_login = &login;
        login.login().loadDictionary = [this] {
            if (m_dictionary)
                m_dictionary->LoadLanguageDictionary();
        };
        login.login().translateForms = [this] { translateMenus(); };
        login.changePassword = [this] {
            if (m_passwordChange)
                m_passwordChange();
        };
        login.installEventFilter(this);
        loggedIn = login.exec() == QDialog::Accepted;
    } catch (const vp::sql::SqlError &e) {
        m_module.ui().showMessage(vp::MessageKind::Error, e.message());
    }
    if (!loggedIn) {
        requestEnd();
        return false;
    }
    guarded(m_module, [this] { askMonthlyPasswordChange(); });
    if (!before.isEmpty() && before != vp::loginState().userCode)
        closeOtherForms();
    setEnabled(true);
    return true;
}

void TFMain::askMonthlyPasswordChange()
{
    if (m_module.ReadConfigValue(u"Login"_s, u"Aylik Sifre Degistirmek Zorunlu"_s, u"0"_s)
        != u"1"_s)
        return;
    const QString key
        = vp::Login::MonthlyPasswordKey(QDate::currentDate(), vp::loginState().userCode);
    if (m_module.ReadConfigValue(u"Login"_s, key, u"0"_s) == u"0"_s && m_passwordChange)
        m_passwordChange();
}

void TFMain::closeOtherForms()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *w = *it;
        if (w == this || !w->isVisible() || qobject_cast<TFLogin *>(w))
            continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        w->hide();
        w->deleteLater();
        if (m_formTabs)
            m_formTabs->RemoveFormTab(w);
    }
    // A screen kept hidden for its next opening was the previous user's too: it goes with its
    // tab, so the next user neither sees nor reopens it.
    if (!m_formTabs)
        return;
    for (int i = m_formTabs->count() - 1; i >= 0; --i) {
        QWidget *form = m_formTabs->formAt(i);
        if (!form || form == this || qobject_cast<TFLogin *>(form))
            continue;
        m_formTabs->RemoveFormTab(form);
        form->hide();
        form->deleteLater();
    }
}

void TFMain::translateMenus()
{
    const auto actions = findChildren<QAction *>();
    for (QAction *a : actions) {
        const QVariant caption = a->property(DesignCaption);
        if (caption.isValid())
            a->setText(menuText(m_module.TranslateText(caption.toString())));
    }
    if (m_dictionary)
        TranslateForm(*m_dictionary, this);
}

bool TFMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == m_login && loginShown) {
        QTimer::singleShot(0, this, [this] {
            if (m_login && m_login->isVisible() && loginShown)
                loginShown(*m_login);
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFMain::SqlMesajClick()
{
    if (vp::loginState().rightLevel < 5)
        return;
    if (!m_sqlMemoShown && !m_module.AskOperationPassword(u"SQL Goster"_s, QString()))
        return;
    m_sqlPages->setCurrentIndex(0);
    m_sqlMemoShown = !m_sqlMemoShown;
    m_sqlMemo->setVisible(m_sqlMemoShown);
    if (!m_sqlMemoShown) {
        // Hiding empties the memos; a fresh panel keeps the window's settings.
        vp::SqlTracePanel::Listener listener = [this](vp::SqlTracePanel::Memo m) {
            redrawMemo(m == vp::SqlTracePanel::Memo::SqlError);
        };
        m_module.SqlPanel = vp::SqlTracePanel();
        m_module.SqlPanel.setPageControl(true);
        m_module.SqlPanel.setActivePage(m_sqlPages->currentIndex());
        m_module.SqlPanel.setListener(std::move(listener));
        m_sqlMemo->clear();
        m_sqlErrorMemo->clear();
    }
    m_module.SqlPanel.setMemoVisible(vp::SqlTracePanel::Memo::Sql, m_sqlMemoShown);
    m_module.SqlPanelOpen = m_sqlMemoShown;
    m_sqlPages->setVisible(m_sqlMemoShown);
    m_pages->setTabVisible(m_pages->indexOf(m_sqlPage), m_sqlMemoShown);
    showPageTabs(m_sqlMemoShown);
    m_pages->setCurrentWidget(m_sqlMemoShown ? m_sqlPage : m_startPage);
}

void TFMain::showPageTabs(bool visible)
{
    m_pages->tabBar()->setVisible(visible);
    if (!visible)
        m_pages->setCurrentWidget(m_startPage);
}

void TFMain::redrawMemo(bool error)
{
    const vp::SqlTracePanel::Memo which
        = error ? vp::SqlTracePanel::Memo::SqlError : vp::SqlTracePanel::Memo::Sql;
    const QStringList &lines = m_module.SqlPanel.lines(which);
    QPlainTextEdit *edit = error ? m_sqlErrorMemo : m_sqlMemo;
    // The newest line goes on top; a memo that was emptied starts again from its one line.
    if (lines.size() <= 1 || edit->document()->isEmpty()) {
        edit->setPlainText(lines.join(u'\n'));
        return;
    }
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(lines.first() + u'\n');
}

void TFMain::requestEnd()
{
    m_ending = true;
    if (endProgram)
        endProgram();
    else
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFMain::closeEvent(QCloseEvent *event)
{
    if (!m_ending) {
        bool yes = false;
        guarded(m_module, [this, &yes] {
            yes = m_module.ConfirmMessage(u"Program Kapanacaktır ; Emin misiniz ?"_s);
        });
        if (!yes) {
            event->ignore();
            return;
        }
        requestEnd();
    }
    QMainWindow::closeEvent(event);
}

} // namespace vp::gui
