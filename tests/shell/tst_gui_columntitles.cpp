// Every list screen the program registers, opened on a new company database: each visible column
// of its list shows the caption its form design (FORMDETAY) gives it, else the label the screen
// is designed with; the columns with neither keep their field names.
#include "core/companydatabase.h"
#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/setupdatabase.h"
#include "core/sqlquote.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfstddev.h"
#include "park/tfdm.h"
#include "shell/program.h"
#include "tests/shell/shellsupport.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Opens the registered list screens one after another on a freshly made company database and
// compares their visible column headers with the expected captions. The expectation comes from
// FORMDETAY first and from the Labels table second; a column found in neither is passed over.
// While the loop runs, it gathers the screens that did not open and the columns it compared. These
// two lists are checked at the end, so the test also fails when a label in the table is never met
// on a visible column.
struct Label
{
    // The three pointers refer to string literals, which live as long as the program, so nothing
    // is owned or freed. They end in a null character, as QString::fromUtf16 needs when no length
    // is given.
    const char16_t *screen;
    const char16_t *field;
    const char16_t *label;
};

// The labels the screens are designed to show over their list columns.
const Label Labels[] = {
    { u"TFConfig", u"SECTIONSTR", u"Bölüm" },
    { u"TFConfig", u"KEYNAME", u"Parametre Adı" },
    { u"TFConfig", u"VALUESTR", u"Değeri" },
    { u"TFLog", u"LOGID", u"Log No" },
    { u"TFLog", u"TARIH", u"Tarih" },
    { u"TFLog", u"SAAT", u"Saat" },
    { u"TFLog", u"KULLANICI", u"Kullanıcı" },
    { u"TFLog", u"ISLEM", u"İşlem" },
    { u"TFLog", u"TABLOADI", u"Table" },
    { u"TFLog", u"ICERIK1", u"İçerik" },
    { u"TFLog", u"KAYITNO", u"Kayıt No" },
    { u"TFLog", u"DEGISIKLIK", u"Değişiklik" },
    { u"TFDepartman", u"KODU", u"Departman Kodu" },
    { u"TFDepartman", u"TUR", u"Departman Türü" },
    { u"TFDepartman", u"TUMGELIRGRUBU", u"Olası Gelir Grubu" },
    { u"TFDoviz", u"KODU", u"Döviz Kodu" },
    { u"TFDoviz", u"ADI", u"Döviz Adı" },
    { u"TFDoviz", u"TCMBKODU", u"TCMB Döviz Kodu" },
    { u"TFDoviz", u"ISONUM", u"ISO Kodu" },
    { u"TFKurGir2", u"TARIH", u"Tarih" },
    { u"TFKurGir2", u"KODU", u"Döviz" },
    { u"TFKurGir2", u"KUR1", u"Döviz Alış Kuru" },
    { u"TFKurGir2", u"KUR2", u"Döviz Satış Kuru" },
    { u"TFKurGir2", u"KUR3", u"TCMB Döviz Alış" },
    { u"TFKurGir2", u"KUR4", u"Stok Çevirim Kuru" },
    { u"TFFormList", u"FORMADI", u"Formun Adı" },
    { u"TFFormList", u"CAPTION", u"Formun Başlığı" },
    { u"TFFormList", u"WSTATE", u"Büyüklüğü (1:Normal/2:Max)" },
    { u"TFFormList", u"MAXKAYIT", u"Max Kayıt Sayısı" },
    { u"TFFormList", u"LBASLIK", u"Liste Başlığı" },
    { u"TFFormList", u"KBASLIK", u"Kayıt Başlığı" },
    { u"TFFormList", u"DBASLIK", u"Detay Başlığı" },
    { u"TFFormList", u"LGIRIS", u"Listeden Giriş" },
    { u"TFFormList", u"DGIRIS", u"Detaydan Giriş" },
    { u"TFFormList", u"TARIHALANI", u"Açılıştaki Tarih Alanı" },
    { u"TFFormList", u"TABALAN", u"Grup Alanı" },
    { u"TFFormList", u"TABGENISLIK", u"Grup Genişliği" },
    { u"TFFormList", u"TABSQL", u"Grup SQL" },
    { u"TFFormList", u"TABS", u"Gruplar" },
    { u"TFFormList", u"ETABLENAME", u"Table Adı" },
    { u"TFFormList", u"ECOLUMNS", u"Alanları" },
    { u"TFFormList", u"EORDER", u"Sıralaması" },
    { u"TFFormList", u"ZORUNLUALAN", u"Zorunlu Alanlar" },
    { u"TFLangDict", u"APPNAME", u"App" },
    { u"TFLangDict", u"TR", u"Turkish" },
    { u"TFLangDict", u"EN", u"English" },
    { u"TFLangDict", u"FR", u"French" },
    { u"TFPAnahtarTanimlari", u"ANAHTARNO", u"Anahtar No" },
    { u"TFPAnahtarTanimlari", u"BLOK", u"Blok" },
    { u"TFPAnahtarTanimlari", u"DURUM", u"Durum" },
    { u"TFPAnahtarTanimlari", u"SATILABILIR", u"Satılabilir" },
    { u"TFPAnahtarTanimlari", u"VERTARIH", u"Veriliş Tarihi" },
    { u"TFPAnahtarTanimlari", u"REZKISIID", u"RezKisiID" },
    { u"TFRehber", u"COUNTER", u"Counter" },
    { u"TFRehber", u"ADISOYADI", u"Adı Soyadı" },
    { u"TFRehber", u"DYERI", u"D.Yeri" },
    { u"TFRehber", u"BABAADI", u"Baba Adı" },
    { u"TFRehber", u"DTARIHI", u"D. Tarihi" },
    { u"TFRehber", u"CINSIYETI", u"Cins." },
    { u"TFRehber", u"YAZISMA", u"Yazış Adr." },
    { u"TFRehber", u"NOT", u"Notlar" },
    { u"TFRehber", u"FIRMA", u"Firma" },
    { u"TFRehber", u"ISADRES", u"İş Adresi" },
    { u"TFRehber", u"ISADRES2", u"İş Adresi" },
    { u"TFRehber", u"ISADRES3", u"İş Adresi 2" },
    { u"TFRehber", u"ISPKODU", u"İş PKodu" },
    { u"TFRehber", u"VD", u"Vergi D" },
    { u"TFRehber", u"VDNO", u"VD No" },
    { u"TFRehber", u"EMAIL", u"E Mail" },
    { u"TFRehber", u"ISTEL", u"İş Tel" },
    { u"TFRehber", u"ISTEL2", u"İş Tel 2" },
    { u"TFRehber", u"ISTEL3", u"İş Tel 3" },
    { u"TFRehber", u"ISFAXNO", u"İş Fax No" },
    { u"TFRehber", u"CEPTEL", u"Cep Tel" },
    { u"TFRehber", u"EVADRES", u"Ev Adresi" },
    { u"TFRehber", u"EVADRES2", u"Ev Adresi 2" },
    { u"TFRehber", u"EVADRES3", u"Ev Adresi 3" },
    { u"TFRehber", u"EVPKODU", u"Ev P.Kodu" },
    { u"TFRehber", u"EVTEL", u"Ev Tel" },
    { u"TFRehber", u"EVFAX", u"Ev Fax" },
    { u"TFRehber", u"GRUBU", u"Grubu" },
    { u"TFRehber", u"GOREVI", u"Görevi" },
    { u"TFRehber", u"ARACTEL", u"Araç Tel" },
    { u"TFRehber", u"NOTLAR", u"Notlar 2" },
    { u"TFRehber", u"WEB", u"Web Adresi" },
    { u"TFSIRKETLER", u"SIRKETADI", u"Şirket Adı" },
    { u"TFSIRKETLER", u"SIRKETCS", u"Bağlantı Dizesi" },
    { u"TFSabitler", u"NAME", u"Adı" },
    { u"TFSabitler", u"VALUE", u"Değeri" },
    { u"TFYetkiTDev", u"LISTE", u"Liste" },
    { u"TFYetkiTDev", u"EKLE", u"Ekle" },
    { u"TFYetkiTDev", u"YENILE", u"Yenile" },
    { u"TFYetkiTDev", u"SIL", u"Sil" },
    { u"TFYetkiTDev", u"SEC", u"Seç" },
    { u"TFYetkiTDev", u"COGALT", u"Çoğalt" },
    { u"TFYetkiTDev", u"YAZDIR", u"Yazdır" },
    { u"TFYetkiTDev", u"DETAY", u"Detay" },
    { u"TFYetkiTDev", u"RAPOR", u"Listele" },
    // The [USER] columns that users and groups share.
    { u"TFUser", u"YETKISI", u"Yetki Seviyesi (1 Liste,2 Ekle,3 Yenile, 4 Sil)" },
    { u"TFUser", u"SKODU", u"Çalışabildiği Şubeler" },
    { u"TFUser", u"TAKVIMKAYNAK", u"Takvim Kaynağı" },
    { u"TFUser", u"COKLUCALISMA", u"Çoklu Çalışma Modu" },
    { u"TFUser", u"GELIRLERIGOREMEZ", u"Gelirleri Göremez" },
    { u"TFUser", u"PASIF", u"Sisteme Girişi KAPALI" },
    { u"TFUserGrup", u"YETKISI", u"Yetki Seviyesi (1 Liste,2 Ekle,3 Yenile, 4 Sil)" },
    { u"TFUserGrup", u"SKODU", u"Çalışabildiği Şubeler" },
    { u"TFUserGrup", u"TAKVIMKAYNAK", u"Takvim Kaynağı" },
    { u"TFUserGrup", u"COKLUCALISMA", u"Çoklu Çalışma Modu" },
    { u"TFUserGrup", u"GELIRLERIGOREMEZ", u"Gelirleri Göremez" },
    { u"TFUserGrup", u"PASIF", u"Sisteme Girişi KAPALI" },
};

// Searches the table from the top and returns the first match. The screen name must match exactly,
// the field name in any letter case, since a database may report its columns in another case than
// the table's capitals. TFDoviz with isonum gives "ISO Kodu"; a pair that is not listed gives an
// empty string, which the caller takes as no designed label.
QString partLabel(const QString &screen, const QString &field)
{
    for (const Label &l : Labels)
        if (screen == QString::fromUtf16(l.screen)
            && field.compare(QString::fromUtf16(l.field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(l.label);
    return {};
}

} // namespace

class TstGuiColumnTitles : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the data rows, so the identity is in place before a fixture or a screen
    // is made.
    void initTestCase() { vp::setThisProgramIdentity(); }

    void listColumnsShowTheirLabels_data() { vp::test::engineRows("new company database"); }
    // Runs once for each engine row. A failed check leaves the function at once, so the objects
    // made here must clean up through their destructors.
    void listColumnsShowTheirLabels()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        // The fixture owns the module; this is a short name for it and must not outlive fx.
        TFSDM &sdm = *fx.sdm;
        // What a new company database holds: the standard tables, the set-up tables, the
        // module's views, the park's tables and views.
        VP_VERIFY_SQL(sdm.CreateModuleTables(vp::tables::standardCompanyTables(), sdm.DB));
        VP_VERIFY_SQL(sdm.CreateModuleTables(vp::tables::setup::all(), sdm.DBSetup));
        VP_VERIFY_SQL(sdm.DataModuleCreate());
        // A local object, published through the global FDM for code that reaches the park module
        // that way.
        TFDM park(sdm);
        FDM = &park;
        // Declared after park and so destroyed before it: FDM is back to null by the time park
        // goes, even when a check returns early. Without this the global would keep pointing at a
        // dead object and the next data row would start with it.
        struct ParkEnd
        {
            ~ParkEnd() { FDM = nullptr; }
        } parkEnd;
        VP_VERIFY_SQL(park.DataModuleCreate());
        // The login state is shared by the whole process. It is filled in directly here, with the
        // code and level of the first user, so that no login window is needed.
        vp::LoginState &login = vp::loginState();
        login.userCode = u"S"_s;
        login.rightsCode = u"S"_s;
        login.rightLevel = 7;
        sdm.startup.windowedForms = false;

        vp::gui::FormRegistry registry;
        vp::gui::registerProgramScreens(registry);
        // Counts the list screens found, including those whose list does not open.
        int screens = 0;
        QStringList unopened;
        // Keys in the form screen.FIELD of the columns that had an expected caption, such as
        // TFDoviz.ISONUM.
        QStringList seen;
        for (const QString &className : registry.classNames()) {
            // Created without a parent, so the pointer is the sole owner and the form is deleted
            // at the end of the pass, also on the continue paths below.
            std::unique_ptr<vp::gui::TFormML> form(registry.create(className, &sdm, nullptr));
            // Screens of other kinds give null here and are neither counted nor checked.
            auto *list = qobject_cast<TFStdDev *>(form.get());
            if (!list)
                continue;
            ++screens;
            // Emptied for each screen, so messages left by an earlier one do not pile up.
            fx.ui.messages.clear();
            list->resize(900, 600);
            // The list's dataset is expected to be open once the window is shown; the next test
            // relies on that.
            list->show();
            // Noted instead of failed, so one screen that stays shut does not hide the results of
            // the others. The names are compared as a whole after the loop.
            if (!list->tDBG.isActive()) {
                unopened << className;
                continue;
            }
            QTableView *view = list->DBG->view();
            QVERIFY(view->model());
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                // A hidden column has no header that a user could see. A label from the table that
                // sits on such a column is thus missing from seen and fails the last loop.
                if (view->horizontalHeader()->isSectionHidden(c))
                    continue;
                // The same index is used for the header section, the model column and the dataset
                // field, so the three must keep the same order.
                const QString field = list->tDBG.field(c).FieldName;
                const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
                // The form's object name is put in capitals for the comparison with FORMADI. No
                // row, a null and an empty caption all end as an empty string, which leads on to
                // the designed label.
                QString expected = sdm.DB
                                       .scalar(u"SELECT ALANETIKETI FROM FORMDETAY WHERE FORMADI="_s
                                           + SqlQuote(list->objectName().toUpper())
                                           + u" AND ALANADI="_s + SqlQuote(field))
                                       .toString();
                // Asked second, so a caption from the form design wins over the table.
                if (expected.isEmpty())
                    expected = partLabel(className, field);
                // Neither source names this column, so its header is not checked and its key is
                // not recorded.
                if (expected.isEmpty())
                    continue;
                // The field is raised to capitals because the keys built from Labels below are
                // written that way. The key is added whichever source supplied the caption.
                seen << className + u'.' + field.toUpper();
                // The class name stands on both sides so that a failure tells which screen it came
                // from; it does not affect the result.
                QCOMPARE(className + u": "_s + title, className + u": "_s + expected);
            }
            list->close();
        }
        // A lower bound guards against a registry that yields few or no list screens, for which
        // the loop would have little to compare.
        QVERIFY(screens >= 25);
        // The integration codes belong to the hidden integration menu; their table is not one of
        // a new company database.
        QCOMPARE(unopened, QStringList { u"TFPDepGGMuh"_s });
        // The check in the other direction: an entry whose screen or field is misspelt, gone or
        // hidden was never compared above, and would otherwise go unnoticed.
        for (const Label &l : Labels) {
            const QString key = QString::fromUtf16(l.screen) + u'.' + QString::fromUtf16(l.field);
            QVERIFY2(seen.contains(key), qPrintable(key + u" is not shown"_s));
        }
    }
};

// Real widgets are shown, so this needs the full QApplication that QTEST_MAIN supplies when the
// widgets module is used.
QTEST_MAIN(TstGuiColumnTitles)
#include "tst_gui_columntitles.moc"
