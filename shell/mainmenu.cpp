/*
 * Builds the rows of the main menu as one flat list and checks the screen classes they name.
 * mainMenuRows() starts with a hand-written table, appends the report commands that reportRows()
 * expands from the compact table in reportMenus(), and ends with the cash and integration rows.
 * The tree exists only in the path text: rows share a sub-menu when their paths share the same
 * leading captions, so a prefix has to be spelled alike, ampersands included, wherever it occurs.
 * List order is menu order. Nothing is kept between calls; each call returns a newly built list.
 */
#include "shell/mainmenu.h"

#include "forms/gui/formopener.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    // The table in reportMenus() fills this by position, so the order of the fields is part of the
    // table: a new field belongs at the end with a default, or the existing rows change meaning. A
    // row that names a file has to write out `false` for the hidden flag to reach it.
    struct ReportCommand
    {
        // The report's number, handed on as the row's data. It is 0 in the rows that name a file;
        // there the file is handed on instead and the 0 goes nowhere. The numbers other than 0
        // occur once each.
        int tag;
        // The last part of the menu path. It must not contain "/", which would be read as a
        // further menu level. Trailing spaces are kept, as in the one for 8103. The same caption
        // may stand in several groups (3005, 5001 and 8001 share one), because the group's title
        // keeps the paths apart.
        const char16_t *caption;
        // The opposite sense of MenuRow::visible, so that an ordinary row can leave it out;
        // reportRows() turns it round.
        bool hidden = false;
        /// The in-house report file of the agency reports that do not follow "AQ" + tag.
        const char16_t *file = nullptr;
    };

    // One group of reports, which becomes a sub-menu of its own under "Ra&porlar". The group gets
    // no row itself: it exists through the paths of its commands, so a group with an empty command
    // list would not appear at all.
    struct ReportMenu
    {
        // The middle part of each command's path, so like a caption it must be free of "/".
        const char16_t *title;
        QList<ReportCommand> commands;
    };

    // The groups and their commands in the order they are shown, which is not the order of the
    // numbers: 7009 stands before 7008, and the group of 2001 also holds 6003 and 7002. Move a
    // line to move its command; sorting by number would rearrange the menu.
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

    // Has to equal the number of the first entry in reportMenus(). reportRows() finds the one
    // report it can run by this value, so changing only one of the two leaves that command
    // disabled.
    constexpr int InstantStatusReport = 1001;

    /// The report commands below "Ra&porlar" with their numbers or files.
    QList<MenuRow> reportRows()
    {
        // Two rows traced: 1002 becomes "Ra&porlar/Günlük Raporlar/Eski Tarihli Durum İnceleme"
        // with the integer 1002 as data, and "Özet Giriş Raporu" becomes a row below "Acente
        // Raporları" with the string "Acente_Ozet_Giris.rpr". A reader of the data must therefore
        // tell an integer from a string before using it.
        QList<MenuRow> rows;
        for (const ReportMenu &m : reportMenus()) {
            const QString menu = u"Ra&porlar/"_s + QString::fromUtf16(m.title) + u'/';
            for (const ReportCommand &r : m.commands) {
                MenuRow row { .path = menu + QString::fromUtf16(r.caption),
                    .visible = !r.hidden,
                    .data = r.file ? QVariant(QString::fromUtf16(r.file)) : QVariant(r.tag) };
                // The instant status report runs its design; the others open the legacy
                // query form, which this program does not have yet.
                if (r.tag == InstantStatusReport) {
                    // Without this the row keeps the default MenuOpens::Nothing and is shown
                    // disabled. No className is set, so the command does not depend on a
                    // registered screen. The row still carries 1001 as its data.
                    row.opens = MenuOpens::Command;
                    row.command = u"instantStatusReport"_s;
                }
                // Hidden reports such as 3007 and 9005 are added too, with visible set to false,
                // so they hold their place in the order and unhiding one is a change to its flag
                // alone.
                rows << row;
            }
        }
        return rows;
    }

} // namespace

// The designated initializers must follow the order in which MenuRow declares its fields (path,
// key, opens, className, command, filter, guard, visible, data), or the row does not compile. Both
// enums are opened with `using enum`, so a name added to both would clash here. A sub-menu's own
// row, such as the hidden "&Sistem/Gün Sonu", stands before the commands below it. Each shortcut
// is used once; Qt treats a key shared by two active actions as ambiguous and triggers neither.
// The report rows are appended after the table's two "Ra&porlar" rows and so follow them in that
// menu.
QList<MenuRow> mainMenuRows()
{
    using enum MenuOpens;
    using enum MenuGuard;
    // A table: one command a row, wrapped by hand.
    // clang-format off
    QList<MenuRow> rows {
        { .path = u"&Sistem/&Sisteme Giriş"_s, .opens = Command, .command = u"login"_s },
        { .path = u"&Sistem/Sistemden Çıkış"_s, .key = u"Ctrl+Z"_s, .opens = Command,
            .command = u"login"_s },
        { .path = u"&Sistem/Şifre Değistir"_s, .opens = Command,
            .command = u"changePassword"_s },
        { .path = u"&Sistem/Kuruluş/Konfigürasyon Tablosu"_s, .opens = Command,
            .className = u"TFConfig"_s, .command = u"programSettings"_s,
            .guard = RightLevel5 },
        { .path = u"&Sistem/Kuruluş/Kullanıcı Listesi"_s, .opens = Window,
            .className = u"TFUser"_s },
        { .path = u"&Sistem/Kuruluş/Kullanıcı Grupları"_s, .opens = Window,
            .className = u"TFUserGrup"_s, .filter = u"ISNULL(YGRUBU,0)=1"_s },
        { .path = u"&Sistem/Kuruluş/Kullanıcı Parametreleri"_s, .opens = Command,
            .className = u"TFConfig"_s, .command = u"computerSettings"_s },
        { .path = u"&Sistem/Kuruluş/Departman Tanımları"_s, .opens = Window,
            .className = u"TFDepartman"_s },
        { .path = u"&Sistem/Kuruluş/Yazıcı Tanımları"_s, .opens = Modal,
            .className = u"TFYazici"_s, .guard = SystemPassword },
        { .path = u"&Sistem/Kuruluş/Fatura Türleri"_s, .opens = Window,
            .className = u"TFPFatTur"_s },
        { .path = u"&Sistem/Kuruluş/Park Folyo Türleri"_s, .opens = Window,
            .className = u"TFPFolyoTur"_s },
        { .path = u"&Sistem/Kuruluş/Folyo İşlem Türleri"_s, .opens = Window,
            .className = u"TFMISLTUR"_s },
        { .path = u"&Sistem/Gün Sonu"_s, .opens = SubMenu, .visible = false },
        { .path = u"&Sistem/Gün Sonu/Gün S R a"_s, .opens = Command,
            .command = u"archiveDayReports"_s },
        { .path = u"&Sistem/Gün Sonu/Günü Kapat"_s, .opens = Command,
            .command = u"closeDay"_s },
        { .path = u"&Sistem/Raporla"_s, .opens = Command, .className = u"TFFilitre"_s,
            .command = u"runReportFile"_s },
        { .path = u"&Sistem/Rapor Tasarım"_s, .key = u"Ctrl+F12"_s, .opens = Command,
            .className = u"TFRaporTas"_s, .command = u"reportDesigner"_s },
        { .path = u"&Sistem/Log (Kayıt Izleme)"_s, .opens = Window, .className = u"TFLog"_s },
        { .path = u"&Sistem/Servis Programları/Genel Bakım"_s, .key = u"Ctrl+Alt+H"_s,
            .opens = Command, .command = u"generalUpkeep"_s },
        { .path = u"&Sistem/Servis Programları/SQL Mesaj"_s, .key = u"Ctrl+Q"_s,
            .opens = Command, .command = u"sqlMessages"_s },
        { .path = u"&Sistem/Hesap Makinesi"_s, .key = u"Shift+Ctrl+F12"_s, .opens = Command,
            .command = u"calculator"_s },
        { .path = u"&Sistem/Adres ve Tel Rehberi"_s, .key = u"Ctrl+T"_s, .opens = Window,
            .className = u"TFRehber"_s },
        { .path = u"&Sistem/Çıkış"_s, .opens = Command, .command = u"exit"_s },
        // The language menu joins the system menu by its caption, after the system's own
        // commands.
        { .path = u"&Sistem/Dil Tanımları"_s, .opens = SubMenu, .command = u"languageMenu"_s },

        // The entry sale of a kind: after the day's preparation, with the day's EURO rate.
        { .path = u"Aqua Girişleri/Acenta Aqua Giriş"_s, .key = u"F2"_s, .opens = Command,
            .className = u"TFAquaGirisKarti"_s, .command = u"agencyEntry"_s },
        { .path = u"Aqua Girişleri/Münferit Giriş"_s, .key = u"F3"_s, .opens = Command,
            .className = u"TFAquaGirisKarti"_s, .command = u"localWalkIn"_s },
        { .path = u"Aqua Girişleri/Yabancı Münferit Giriş"_s, .key = u"F4"_s, .opens = Command,
            .className = u"TFAquaGirisKarti"_s, .command = u"foreignWalkIn"_s },
        { .path = u"Aqua Girişleri/Aqua Giriş Listesi"_s, .opens = Window,
            .className = u"TFAquaGirisListesi"_s, .visible = false },
        { .path = u"Aqua Girişleri/Giriş Kart Listesi "_s, .key = u"Ctrl+K"_s, .opens = Window,
            .className = u"TFAquaGirisListesi2"_s },
        { .path = u"Aqua Girişleri/Acente Listesi"_s, .key = u"Ctrl+A"_s, .opens = Window,
            .className = u"TFParkAcenta"_s },
        { .path = u"Aqua Girişleri/Tanımlar/Kayıp Kart Tanımları"_s, .opens = Modal,
            .className = u"TFKayipKart"_s },
        { .path = u"Aqua Girişleri/Tanımlar/Kart Tanımları"_s, .opens = Modal,
            .className = u"TFKartlar"_s },
        { .path = u"Aqua Girişleri/Tanımlar/Kart Tip Tanımları"_s, .opens = Modal,
            .className = u"TFPKartTipleri"_s },
        { .path = u"Aqua Girişleri/Tanımlar/Promosyon Hakedişleri"_s, .opens = Modal,
            .className = u"TFPPromosyon"_s },
        { .path = u"Aqua Girişleri/Tanımlar/Promosyon Bilet Tanımları"_s, .opens = Modal,
            .className = u"TFPromTanim"_s },
        { .path = u"Aqua Girişleri/Tanımlar/Acenta Menü Ürün Tanımları"_s, .opens = Modal,
            .className = u"TFAcMenu"_s },
        { .path = u"Aqua Girişleri/Tanımlar/Acenta Piknik Menü Ürün Tanımları"_s,
            .opens = Modal, .className = u"TFAcPiknikMenu"_s },

        // The spending-card desk, on the day prepared first.
        { .path = u"Harcama Kartları/Harcama Kartı Alma"_s, .key = u"F5"_s, .opens = Command,
            .className = u"TFPMHarcamaKarti"_s, .command = u"spendingCardDesk"_s },
        { .path = u"Harcama Kartları/Müşteri Sorgulama"_s, .key = u"Ctrl+M"_s, .opens = Modal,
            .className = u"TFMusteriSorgula"_s },

        { .path = u"Fatura/Fatura Listesi"_s, .key = u"F8"_s, .opens = Window,
            .className = u"TFPFatura"_s },
        { .path = u"Fatura/Günlük Folyo Balans Listesi"_s, .opens = Modal,
            .className = u"TFFolyoBalans"_s },
        { .path = u"Fatura/Faturalanmamış Harcamalar"_s, .opens = Modal,
            .className = u"TFFaturalanmamisHarcamalar"_s },
        { .path = u"Fatura/Faturalanmamış Acenta Girişleri"_s, .opens = Modal,
            .className = u"TFFTAcenta"_s },

        { .path = u"Üyelik/Üye Listesi"_s, .key = u"Ctrl+U"_s, .opens = Window,
            .className = u"TFPUyem"_s, .guard = DailyPreparation },
        { .path = u"Üyelik/Üye Fiyat ve Grup Tanımları"_s, .opens = Modal,
            .className = u"TFPUyeFiyat"_s },
        { .path = u"Üyelik/Üye Kart Kontrol"_s, .key = u"Ctrl+F"_s, .opens = Modal,
            .className = u"TFUyeKartKontrol"_s },

        { .path = u"Dolap Anahtarları/Anahtar Al & Ver"_s, .key = u"F6"_s, .opens = Window,
            .className = u"TFPAnahtar"_s, .guard = DailyPreparation },
        { .path = u"Dolap Anahtarları/Blok Bazında Anahtar Durumları"_s, .opens = Window,
            .className = u"TFPAnahtarDurum"_s },
        { .path = u"Dolap Anahtarları/Anahtar Tanımları"_s, .opens = Window,
            .className = u"TFPAnahtarTanimlari"_s },

        { .path = u"Döviz/Döviz Tanımları"_s, .opens = Modal, .className = u"TFDoviz"_s },
        { .path = u"Döviz/Döviz Kurları"_s, .key = u"Ctrl+G"_s, .opens = Window,
            .className = u"TFKurGir2"_s },

        { .path = u"Ra&porlar/Raporlama Programı"_s, .opens = Window,
            .className = u"TFReportingToolMain"_s },
        { .path = u"Ra&porlar/Kullanici Tanimli Rap&orlar"_s, .opens = SubMenu },
    };
    // clang-format on
    rows << reportRows();
    // clang-format off
    rows << QList<MenuRow> {
        { .path = u"Kasa"_s, .opens = SubMenu, .visible = false },
        { .path = u"Entegrasyon"_s, .opens = SubMenu, .visible = false },
        { .path = u"Entegrasyon/Entegrasyon Kodları"_s, .opens = Modal,
            .className = u"TFPDepGGMuh"_s },
    };
    // clang-format on
    return rows;
}

// Looks only at className, whatever the row opens and whether or not it is visible, so a hidden
// command with an unknown class is listed as well. Rows without a class are passed over. The
// registry has to be filled first, as registerProgramScreens() does; against an empty one, every
// class in the table would be reported.
QStringList unregisteredMenuClasses(const QList<MenuRow> &rows, const FormRegistry &registry)
{
    // Searched from the start for each unknown class, which is cheap for a menu of this size.
    // TFAquaGirisKarti, named by three entry commands, is thus added once at most.
    QStringList missing;
    for (const MenuRow &row : rows)
        if (!row.className.isEmpty() && !registry.contains(row.className)
            && !missing.contains(row.className))
            missing << row.className;
    // QString compares by character code here, so capitals come before small letters: TFPUyem is
    // placed ahead of TFParkAcenta. The result no longer depends on the order of the menu, and
    // moving rows about does not change it.
    std::sort(missing.begin(), missing.end());
    return missing;
}

} // namespace vp::gui
