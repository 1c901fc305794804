// The main window's menu "Ana Menü" and toolbar "Standart": every command with its caption, key
// and visibility, the report commands with their numbers, the sub-menus hidden as delivered.
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "forms/gui/formopener.h"
#include "shell/mainmenu.h"
#include "shell/program.h"
#include "shell/tfmain.h"
#include "tests/core/coresupport.h"
#include "tests/shell/shellsupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::TFMain;

namespace {

// One expected report command. The menu and the caption are UTF-8 literals that are joined to a
// path later; visible has a default, so a row names it only when the command is hidden.
struct Report
{
    const char *menu;
    // A QVariant, because a report is identified either by a number such as 1001 or by a file name
    // such as Acente_Ozet_Giris.rpr.
    QVariant number;
    const char *caption;
    bool visible = true;
};

} // namespace

class TstGuiMainMenu : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed from the last to the first, so the window goes before its module, the
    // module before this interaction, and the temporary folder last.
    vp::test::ScriptedInteraction m_ui;
    std::unique_ptr<TFSDM> m_module;
    std::unique_ptr<TFMain> m_window;

private slots:
    // Runs once before all tests. Module and window are then shared by every test and data row, so
    // the tests may only read them: a changed action would be seen by all that follow. The window
    // is never shown, and so no login is needed.
    void initTestCase()
    {
        vp::setThisProgramIdentity();
        // Set before the module is made, so that whatever uses the data folder from then on works
        // in a temporary directory that is removed together with m_dir.
        vp::setDataFolder(m_dir.path());
        m_module = std::make_unique<TFSDM>(m_ui);
        m_window = std::make_unique<TFMain>(*m_module, nullptr);
    }
    // Releases the two in the order they depend on each other: the window was built on the module
    // and must be gone before it.
    void cleanupTestCase()
    {
        m_window.reset();
        m_module.reset();
    }

    // Each row holds the path of a command, its key and whether it is visible. A path is made of
    // the captions from the menu bar down, joined by slashes and written with the ampersands that
    // mark their letters.
    void commands_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("visible");
        // Key and visibility have defaults, so a plain command needs only its path. The path is
        // also the name of the row, so a failure names the command and a single row can be run by
        // it.
        const auto row = [](const QString &path, const QString &key = {}, bool visible = true) {
            QTest::newRow(path.toUtf8().constData()) << path << key << visible;
        };
        row(u"&Sistem/&Sisteme Giriş"_s);
        row(u"&Sistem/Sistemden Çıkış"_s, u"Ctrl+Z"_s);
        row(u"&Sistem/Şifre Değistir"_s);
        // These share one sub-menu and have neither a key nor a hidden state, so only their
        // captions are listed.
        for (const QString &c :
            { u"Konfigürasyon Tablosu"_s, u"Kullanıcı Listesi"_s, u"Kullanıcı Grupları"_s,
                u"Kullanıcı Parametreleri"_s, u"Departman Tanımları"_s, u"Yazıcı Tanımları"_s,
                u"Fatura Türleri"_s, u"Park Folyo Türleri"_s, u"Folyo İşlem Türleri"_s })
            row(u"&Sistem/Kuruluş/"_s + c);
        // Only the sub-menu's own action is hidden. The two commands below it are still expected
        // as visible, since an action's flag does not take over the state of the menu it lies in.
        row(u"&Sistem/Gün Sonu"_s, {}, false);
        row(u"&Sistem/Gün Sonu/Gün S R a"_s);
        row(u"&Sistem/Gün Sonu/Günü Kapat"_s);
        row(u"&Sistem/Raporla"_s);
        row(u"&Sistem/Rapor Tasarım"_s, u"Ctrl+F12"_s);
        row(u"&Sistem/Log (Kayıt Izleme)"_s);
        row(u"&Sistem/Servis Programları/Genel Bakım"_s, u"Ctrl+Alt+H"_s);
        row(u"&Sistem/Servis Programları/SQL Mesaj"_s, u"Ctrl+Q"_s);
        row(u"&Sistem/Hesap Makinesi"_s, u"Ctrl+Shift+F12"_s);
        row(u"&Sistem/Adres ve Tel Rehberi"_s, u"Ctrl+T"_s);
        row(u"&Sistem/Çıkış"_s);
        row(u"Aqua Girişleri/Acenta Aqua Giriş"_s, u"F2"_s);
        row(u"Aqua Girişleri/Münferit Giriş"_s, u"F3"_s);
        row(u"Aqua Girişleri/Yabancı Münferit Giriş"_s, u"F4"_s);
        row(u"Aqua Girişleri/Aqua Giriş Listesi"_s, {}, false);
        // The blank at the end is part of the caption, and the path must repeat it.
        row(u"Aqua Girişleri/Giriş Kart Listesi "_s, u"Ctrl+K"_s);
        row(u"Aqua Girişleri/Acente Listesi"_s, u"Ctrl+A"_s);
        for (const QString &c :
            { u"Kayıp Kart Tanımları"_s, u"Kart Tanımları"_s, u"Kart Tip Tanımları"_s,
                u"Promosyon Hakedişleri"_s, u"Promosyon Bilet Tanımları"_s,
                u"Acenta Menü Ürün Tanımları"_s, u"Acenta Piknik Menü Ürün Tanımları"_s })
            row(u"Aqua Girişleri/Tanımlar/"_s + c);
        row(u"Harcama Kartları/Harcama Kartı Alma"_s, u"F5"_s);
        row(u"Harcama Kartları/Müşteri Sorgulama"_s, u"Ctrl+M"_s);
        row(u"Fatura/Fatura Listesi"_s, u"F8"_s);
        row(u"Fatura/Günlük Folyo Balans Listesi"_s);
        row(u"Fatura/Faturalanmamış Harcamalar"_s);
        row(u"Fatura/Faturalanmamış Acenta Girişleri"_s);
        row(u"Üyelik/Üye Listesi"_s, u"Ctrl+U"_s);
        row(u"Üyelik/Üye Fiyat ve Grup Tanımları"_s);
        row(u"Üyelik/Üye Kart Kontrol"_s, u"Ctrl+F"_s);
        row(u"Dolap Anahtarları/Anahtar Al & Ver"_s, u"F6"_s);
        row(u"Dolap Anahtarları/Blok Bazında Anahtar Durumları"_s);
        row(u"Dolap Anahtarları/Anahtar Tanımları"_s);
        row(u"Döviz/Döviz Tanımları"_s);
        row(u"Döviz/Döviz Kurları"_s, u"Ctrl+G"_s);
        row(u"Ra&porlar/Raporlama Programı"_s);
        row(u"Ra&porlar/Kullanici Tanimli Rap&orlar"_s);
        // Whole menus can be hidden too; the command listed under the second one keeps its own
        // visible state, as with the hidden sub-menu above.
        row(u"Kasa"_s, {}, false);
        row(u"Entegrasyon"_s, {}, false);
        row(u"Entegrasyon/Entegrasyon Kodları"_s);
    }
    // Finds the action by its path and compares key and visibility. A wrong caption shows up as an
    // action that is not found, so the path checks the wording and the place in the menu as well.
    void commands()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(bool, visible);
        QAction *a = vp::test::menuCommand(*m_window, path);
        // Comes before the comparisons, because they would otherwise use a null pointer; the path
        // is printed so that the wrong caption can be seen.
        QVERIFY2(a, qPrintable(path));
        // An action without a shortcut returns an empty key sequence, which is also what a row
        // without a key produces.
        QCOMPARE(a->shortcut(), QKeySequence(key));
        QCOMPARE(a->isVisible(), visible);
    }

    // The ampersand of a caption is shown as written, not taken as the mark of a shortcut.
    void ampersandShownAsWritten()
    {
        // In an action's text a single ampersand marks the next letter and a doubled one stands
        // for the character itself. iconText() is derived from the text without the marks, so "Al
        // & Ver" comes out whole only if the text holds "&&". The second action shows the opposite
        // case, where "&S" loses its mark and gives "Sisteme".
        QAction *keys = vp::test::menuCommand(*m_window, u"Dolap Anahtarları/Anahtar Al & Ver"_s);
        QVERIFY(keys);
        QCOMPARE(keys->iconText(), u"Anahtar Al & Ver"_s);
        QAction *login = vp::test::menuCommand(*m_window, u"&Sistem/&Sisteme Giriş"_s);
        QVERIFY(login);
        QCOMPARE(login->iconText(), u"Sisteme Giriş"_s);
    }

    void topLevelOrder()
    {
        QStringList titles;
        // The actions come in the order of the bar. Hidden menus are among them, so Kasa and
        // Entegrasyon are expected here although the command rows list them as not visible.
        for (const QAction *a : m_window->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles,
            QStringList({ u"&Sistem"_s, u"Aqua Girişleri"_s, u"Harcama Kartları"_s, u"Fatura"_s,
                u"Üyelik"_s, u"Dolap Anahtarları"_s, u"Döviz"_s, u"Ra&porlar"_s, u"Kasa"_s,
                u"Entegrasyon"_s }));
    }

    void reports_data()
    {
        QTest::addColumn<QString>("path");
        // The column has the type QVariant so that numbers and file names fit in the same table.
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<bool>("visible");
        // Captions can repeat between menus: "Kasiyer Bazında Kasa Raporu" stands for 3005, 5001
        // and 8001. The menu is therefore part of each row. Two reports are hidden, 3007 and 9005.
        // The order of the rows is not tested, because each command is looked up on its own.
        const Report reports[] = {
            { "Günlük Raporlar", 1001, "Anlık Durum Raporu" },
            { "Günlük Raporlar", 1002, "Eski Tarihli Durum İnceleme" },
            { "Günlük Raporlar", 1003, "Satış Toplamları" },
            { "Münferit Raporları", 3001, "Ayrıntılı Münferit Giriş Raporu" },
            { "Münferit Raporları", 3002, "Giriş Sayıları İstatistik" },
            { "Münferit Raporları", 3003, "Promosyon Numaraları Raporu" },
            { "Münferit Raporları", 3004, "Giriş Cinslerine Göre Giriş Saat Aralıkları" },
            { "Münferit Raporları", 3005, "Kasiyer Bazında Kasa Raporu" },
            { "Münferit Raporları", 3006, "Park Kalış Süreleri Raporu" },
            { "Münferit Raporları", 3007, "Giriş İptal Raporu", false },
            { "Münferit Raporları", 3008, "Free Giriş Raporu" },
            { "Münferit Raporları", 3009, "İndirimli Münferit Girişleri" },
            { "Münferit Raporları", 3101, "Online Alış Listesi" },
            { "Münferit Raporları", 3102, "Online Giriş Kullanım Listesi" },
            { "Münferit Raporları", 3103, "Online Giriş Yapanlar Listesi" },
            { "POS Raporları", 8101, "Ürün, Grup Bazında Satış Raporu" },
            { "POS Raporları", 8102, "Satış Raporu TL" },
            { "POS Raporları", 8103, "Departman Satış Raporu " },
            { "POS Raporları", 8104, "Satış İade Listesi" },
            { "Acente Raporları", u"Acente_Ayrintili_Giris_Grupsuz.rpr"_s,
                "Ayrıntılı Giriş Raporu ( Grupsuz )" },
            { "Acente Raporları", u"Acente_Ayrintili_Giris_AcenteGruplu.rpr"_s,
                "Ayrıntılı Giriş Raporu ( Acente Gruplu )" },
            { "Acente Raporları", u"Acente_Ozet_Giris.rpr"_s, "Özet Giriş Raporu" },
            { "Acente Raporları", 4003, "İcmal Raporu" },
            { "Acente Raporları", 4005, "Acenta Bazında Uyruklarına Göre Harcama Raporu" },
            { "Acente Raporları", 4006, "Free Giriş Raporu" },
            { "Acente Raporları", 4008, "Voucher No Sıralı Kasa Dökümü" },
            { "Acente Raporları", 4010, "Acenta Performans Raporu" },
            { "Kredi Yükleme Raporları", 5001, "Kasiyer Bazında Kasa Raporu" },
            { "Kredi Yükleme Raporları", 5002, "Kredi Yükleme Saat Aralığı" },
            { "Kredi Yükleme Raporları", 5003, "İade Saat Aralığı" },
            { "Genel Raporlar", 2001, "Aylık Giriş Toplamları" },
            { "Genel Raporlar", 2003, "Aylık Giriş Toplamları Yetişkin + Çocuk" },
            { "Genel Raporlar", 6003, "Satış Raporu (Depo Bazında)" },
            { "Genel Raporlar", 7002, "Devreden Bakiye Listesi" },
            { "Genel Raporlar", 7003, "Genel Gelir Raporu" },
            { "Genel Raporlar", 7006, "Günlük Otel+Park Gelir Raporu" },
            { "Genel Raporlar", 7009, "Virodora Yönetim Raporu" },
            { "Genel Raporlar", 7008, "Gün Kapanış Bilgileri" },
            { "Sezon Üyelik Raporları", 8001, "Kasiyer Bazında Kasa Raporu" },
            { "Sezon Üyelik Raporları", 8002, "Üye Kayıt Formları Listesi" },
            { "Sezon Üyelik Raporları", 8003, "Üye Listesi" },
            { "Sezon Üyelik Raporları", 8004, "Üye Kartı Basılmayan Aktif Üyelerimiz" },
            { "Sezon Üyelik Raporları", 8005, "Resmi Olmayan Aktif Üyelerimiz" },
            { "Sezon Üyelik Raporları", 8006, "Üye Giriş Raporu - Günlük " },
            { "Sezon Üyelik Raporları", 8007, "Üye Giriş Sayıları" },
            { "Sezon Üyelik Raporları", 8008, "Üye Parkta Kalış Süreleri" },
            { "Sezon Üyelik Raporları", 8009, "Üye Grup veya Münferit Harcamalar" },
            { "Sezon Üyelik Raporları", 8010, "Üyelerin Harcama Listesi En Çok Harcayana Göre" },
            { "Sezon Üyelik Raporları", 8011, "Üye Profil Listesi" },
            { "Sezon Üyelik Raporları", 8012, "Önümüzdeki 7 Günde Doğan Üyeler Raporu" },
            { "Muhasebe Raporları", 9001,
                "Departman ve Gelir Grupları Bazında Gelir Tahsilat Raporu" },
            { "Muhasebe Raporları", 9002,
                "Departman ve Gelir Grupları Bazında Gelir Tahsilat Raporu (Özet)" },
            { "Muhasebe Raporları", 9003, "Eski Tarihli Departman İşlemleri Raporu" },
            { "Muhasebe Raporları", 9004, "Günlük İndirim İşlemleri Raporu" },
            { "Muhasebe Raporları", 9005, "Park +Otel Gelir Raporu (Aylık Yıllık Toplamlı)",
                false },
            { "Muhasebe Raporları", 9006, "Otel Misafirleri Extra Harcamaları" },
            { "Fatura Raporları", 9501, "Fatura Listesi" },
            { "Fatura Raporları", 9502, "Munferit Giris Fatura Listesi" },
            { "Fatura Raporları", 9503, "Sezonluk Uyeler Fatura Listesi" },
            { "Fatura Raporları", 9504, "Faturalanan Harcama Listesi" },
            { "Fatura Raporları", 9505, "Kredi Yukleme Fatura Listesi" },
            { "Fatura Raporları", 9506, "Online Giris Fatura Listesi" },
            { "Fatura Raporları", 9507, "Acenta Giris Fatura Listesi" },
            { "Fatura Raporları", 9508, "Yabanci Munferit Giris Fatura Listesi" },
            { "Kasa Raporları", 9601, "Münferit Giriş Kasa Raporu" },
            { "Kasa Raporları", 9602, "Yabancı Münferit Giriş Kasa Raporu" },
            { "Kasa Raporları", 9603, "Acenta Giriş Kasa Raporu" },
            { "Kasa Raporları", 9604, "Kredi Yükleme Kasa Raporu" },
            { "Kasa Raporları", 9605, "Sezonluk Üye Kayıt Kasa Raporu" },
            { "Kasa Raporları", 9607, "Kasiyer Bazında Toplam Kasa Raporu" },
            { "Kasa Raporları", 9608, "Döviz Kuru Raporları" },
            { "Kasa Raporları", 9609, "Detaylı Kasa İşlem Raporları" },
            { "Log Raporları", 9901, "Giris Log Raporu" },
            { "Log Raporları", 9902, "Folyo Düzeltme Raporu" },
        };
        for (const Report &r : reports) {
            // The third row, for example, becomes "Ra&porlar/Günlük Raporlar/Satış Toplamları" and
            // is expected to carry 1003. With the menu in the path the row names stay apart even
            // where captions are equal.
            const QString path
                = u"Ra&porlar/"_s + QString::fromUtf8(r.menu) + u'/' + QString::fromUtf8(r.caption);
            QTest::newRow(path.toUtf8().constData()) << path << r.number << r.visible;
        }
    }
    void reports()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, number);
        QFETCH(bool, visible);
        QAction *a = vp::test::menuCommand(*m_window, path);
        QVERIFY2(a, qPrintable(path));
        // The action's data is what tells one report command from another. Three rows hold a file
        // name and the others a number, so the comparison covers the kind of value too.
        QCOMPARE(a->data(), number);
        QCOMPARE(a->isVisible(), visible);
    }

    // Sorts the toolbar's actions into shown and hidden ones and compares both lists in full, so
    // an added, lost or moved button fails the test as well as a changed caption.
    void toolbar()
    {
        QToolBar *bar = m_window->standardToolBar();
        QCOMPARE(bar->objectName(), u"Standart"_s);
        QStringList shown;
        QStringList hidden;
        // The conditional expression yields one of the two lists itself, not a copy, so the
        // caption is appended to that list. A separator is an action too and would appear here as
        // an empty text.
        for (const QAction *a : bar->actions())
            (a->isVisible() ? shown : hidden) << a->text();
        QCOMPARE(shown,
            QStringList({ u"F2: Acenta Girişi"_s, u"F3:Münferit Girişi"_s, u"F4:Yab. Mün. Girişi"_s,
                u"Park Folyo"_s, u"F8:Fatura Listesi"_s, u"F5: Harcama Kartı"_s,
                u"F7: Müşteri Sorgu"_s }));
        // Two buttons exist but are hidden; they must stay in the bar in this order.
        QCOMPARE(hidden, QStringList({ u"Acenta Tahsilat"_s, u"Kasa İşlemleri"_s }));
    }

    // Every class the menu names is one the program registers; a row whose screen is not
    // registered is found.
    void menuClassesAreRegistered_data()
    {
        // Extra rows are added to the real menu in the test, which allows a check of the search
        // itself and not only of the menu as it is.
        QTest::addColumn<QList<vp::gui::MenuRow>>("extraRows");
        QTest::addColumn<QStringList>("unregistered");
        QTest::newRow("menu as built") << QList<vp::gui::MenuRow> {} << QStringList {};
        // One of the two rows names a class that is not registered and the other names TFDoviz,
        // which is. Only the first may be reported, so a search that simply returned every added
        // row would fail.
        QTest::newRow("row of an unregistered class")
            << QList<vp::gui::MenuRow> { { .path = u"Döviz/Yeni Liste"_s,
                                             .opens = vp::gui::MenuOpens::Window,
                                             .className = u"TFYeniListe"_s },
                   { .path = u"Döviz/Döviz Tanımları 2"_s,
                       .opens = vp::gui::MenuOpens::Modal,
                       .className = u"TFDoviz"_s } }
            << QStringList { u"TFYeniListe"_s };
    }
    void menuClassesAreRegistered()
    {
        QFETCH(QList<vp::gui::MenuRow>, extraRows);
        QFETCH(QStringList, unregistered);
        // A fresh registry, filled only by the program's own registration, so nothing that was
        // added to the shared one can hide a gap.
        vp::gui::FormRegistry registry;
        vp::gui::registerProgramScreens(registry);
        // The result must equal the expected list exactly: empty for the menu as built, and one
        // name for the added row.
        QCOMPARE(vp::gui::unregisteredMenuClasses(vp::gui::mainMenuRows() + extraRows, registry),
            unregistered);
    }

    // Groups the actions by key and requires one owner for each. Menu and toolbar are taken
    // together, so a toolbar button with the same key as its menu command would count as a second
    // owner.
    void keysAreNotAmbiguous()
    {
        // Two enabled actions on one key in a window fire neither.
        QHash<QKeySequence, QStringList> owners;
        // findChildren() goes down through all levels, so actions in nested menus are included.
        // Disabled and hidden actions count as well, since they can be switched on later.
        for (QAction *a : m_window->findChildren<QAction *>())
            if (!a->shortcut().isEmpty())
                owners[a->shortcut()] << a->text();
        // On failure the text gives the key and the captions of all its owners, so both sides of
        // the conflict can be seen at once.
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            QVERIFY2(it.value().size() == 1,
                qPrintable(it.key().toString() + u": "_s + it.value().join(u", "_s)));
    }
};

QTEST_MAIN(TstGuiMainMenu)
#include "tst_gui_mainmenu.moc"
