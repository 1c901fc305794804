// The park invoice records: totals, numbers, the checks before edits and saves, cancellation and
// deletion with their links, the ERP export with its marks, and the invoices made from unbilled
// spending and agency entries.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/tabledefs.h"
#include "park/parkfatura.h"
#include "tests/park/parkfixture.h"
#include "tests/support/failingstatement.h"
#include "tests/support/testdata.h"

#include <QDomDocument>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::park::Fatura;
using vp::park::FaturaSatiri;
using vp::park::ParkFaturalari;
using vp::test::engineRows;

namespace {

struct InvoiceFixture;
void inv2(InvoiceFixture &fx, int id);

/// Every row of the tables an invoice operation touches, as text.
QString snapshot(vp::test::ParkFixture &px)
{
    // Two snapshots are compared before and after an operation that must change nothing, so a
    // change is noticed only in the columns named here. The sort keys fix the row order, whichever
    // engine runs. SAYACLAR is among the tables, so a number drawn and not given back counts as a
    // change, which is why tests draw the numbers they need before taking the first snapshot.
    QString text;
    for (const QString &sql :
        { u"SELECT FATID, FATNO, FISDURUMID, UNVANI, GTOPLAM, ERPDURUM FROM OTEL_FATURA ORDER BY FATID"_s,
            u"SELECT FATID, TUTAR, KDV FROM OTEL_FATISL ORDER BY FATISLID"_s,
            u"SELECT TABLENAME, SIRANO FROM SAYACLAR ORDER BY TABLENAME"_s,
            u"SELECT GIRISID, FATID FROM GIRIS ORDER BY GIRISID"_s,
            u"SELECT COUNTER, FATID FROM FOLYOISL ORDER BY COUNTER"_s,
            u"SELECT PUYEMID, FATID FROM PUYEM ORDER BY PUYEMID"_s,
            u"SELECT SECTIONSTR, KEYNAME, VALUESTR FROM CONFIG WHERE KEYNAME LIKE 'Aktarim%' ORDER BY KEYNAME"_s }) {
        QSqlQuery q = px.sdm().DB.query(sql);
        while (q.next()) {
            // The column count comes from the record, so selects of two to six columns share this
            // loop. The bar after each value keeps neighbours apart: 1 and 23 give 1|23| while 12
            // and 3 give 12|3|.
            for (int i = 0; i < q.record().count(); ++i)
                text += q.value(i).toString() + u'|';
            text += u'\n';
        }
        // The dashes are written even for a table without rows, so rows of one table can't be
        // taken for rows of the next.
        text += u"--\n"_s;
    }
    return text;
}

// Builds an invoice line whose amount is before VAT. The last argument is the percentage of the
// line's VAT that is withheld, so 50 withholds half of it, and 0 leaves the VAT whole. Fields not
// set here keep the defaults of the type.
FaturaSatiri line(const QString &text, double tutar, double kdv, double tevkifat = 0)
{
    FaturaSatiri s;
    s.ACIKLAMA = text;
    s.TUTAR = tutar;
    s.KDV = kdv;
    s.TEVKIFATORANI = tevkifat;
    // This is the code of the DEPART row that InvoiceFixture inserts, so lines made here belong to
    // a department that exists.
    s.DEPT = u"71"_s;
    return s;
}

// Puts an invoice object on top of a park fixture that the test has already opened. It keeps only
// a reference to that fixture, so it must be declared after px and go before it. The temporary
// folder is deleted with the fixture, together with the export files written into it.
struct InvoiceFixture
{
    vp::test::ParkFixture &px;
    ParkFaturalari inv;
    QTemporaryDir folder;

    explicit InvoiceFixture(vp::test::ParkFixture &p)
        : px(p)
        , inv(*p.dm)
    {
        // The login state is shared by the whole process, so each fixture sets it again and a test
        // doesn't start with the user or level another one left. eInvoiceReturn lowers the level
        // to reach a refusal and later sets it back to 7.
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
        vp::ensureTable(px.sdm().DB, vp::tables::userd());
        inv.hazirla();
        // The exports build their paths from this folder: the ERP files go under FaturaAktarim and
        // the accounting files under XML.
        inv.programKlasoru = folder.path();
        // The fixed clock makes file names predictable: the ERP export takes 20260715 from it and
        // the accounting export 2026_07_15_10_20_30. Invoice dates don't come from it but from the
        // program date, see today().
        inv.simdi = [] { return QDateTime(QDate(2026, 7, 15), QTime(10, 20, 30)); };
        // The standard income group GR has no GELIRGRUP row yet. logoExport adds one, because it
        // needs the account codes of the group.
        px.exec(
            u"INSERT INTO DEPART (KODU, ADI, TUR, STDGELIRGRUBU) VALUES ('71', 'Giris', 'B', 'GR')"_s);
    }
    TFSDM &sdm() { return px.sdm(); }
    // The program date of the database, which need not be the day of the fixed clock. Expected
    // invoice dates, due dates and registration dates are worked out from it, while expected file
    // names use the clock.
    QDate today() { return sdm().ProgramDate(); }

    /// An invoice of one line saved on the program date; its id.
    int saved(const QString &title, double tutar = 100)
    {
        // Starting the record draws its invoice number, so each call moves the counter on by one,
        // and the first invoice on an empty database gets number 1.
        Fatura f = inv.yeniFatura();
        f.UNVANI = title;
        f.VDNO = u"1234567890"_s;
        f.satirlar << line(u"Giriş"_s, tutar, 18);
        // A refused save gives 0 in place of an id. The id is read from the record only after the
        // save, because saving is what sets it.
        if (!inv.kaydet(f))
            return 0;
        return f.FATID;
    }
};

void inv2(InvoiceFixture &fx, int id)
{
    // The clock moves on by thirty seconds so that this export gets a file name of its own. At the
    // old time it would have the name of the file that logoExport has just written and still holds
    // open.
    fx.inv.simdi = [] { return QDateTime(QDate(2026, 7, 15), QTime(10, 21, 0)); };
    QString name;
    VP_VERIFY_SQL(name = fx.inv.logoAktar({ id }));
    // A failed check in this function returns from this function only, not from the test that
    // called it. The test calls it as its last step, so nothing runs on after a failure here.
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QVERIFY(doc.setContent(&file));
    // The invoice line still has income group GR, whose account 600.01 appeared under MASTER_CODE
    // in the first export. With the setting naming a column that doesn't exist, the text must be
    // empty and the export must still finish.
    QCOMPARE(doc.documentElement()
                 .firstChildElement(u"INVOICE"_s)
                 .firstChildElement(u"TRANSACTIONS"_s)
                 .firstChildElement(u"TRANSACTION"_s)
                 .firstChildElement(u"MASTER_CODE"_s)
                 .text(),
        QString());
}

} // namespace

// QtTest runs each test once per row of its _data slot, and engineRows supplies those rows with
// the engine to use. Each run opens its own park fixture and builds an InvoiceFixture on it, so
// tests share no records. What they do share is state of the process, such as the login and the
// e-invoice working method, and a test that changes it for its own checks sets it back.
class TstParkFatura : public QObject
{
    Q_OBJECT

private slots:
    // A typed invoice of five lines: two at 18 %, one at 8 %, an exempt one and one with half
    // its VAT withheld, with a 10 % discount of the whole. VAT is rounded once per rate:
    //   nets 90 + 45.495 + 180 (at 18 %, 180 withheld by half), 29.997 (8 %), 36 (0 %)
    //   VAT 18 %: 16.2 + 8.1891 + 16.2 = 40.5891 → 40.59; 8 %: 2.39976 → 2.40; total 42.99
    //   TOPLAM 423.88, INDTUTAR 42.388 → 42.39, GTOPLAM 381.492 + 42.99 → 424.48.
    void typedInvoice_data() { engineRows("typed"); }
    void typedInvoice()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        Fatura f;
        VP_VERIFY_SQL(f = fx.inv.yeniFatura());
        QCOMPARE(f.FATNO, u"1"_s);
        QCOMPARE(f.FISTURID, 62);
        QCOMPARE(f.TARIH, fx.today());
        QCOMPARE(f.EDEVLET_ILETIMYONTEMI, u"KAĞIT"_s);
        QCOMPARE(f.EFATTURU, 0);
        QCOMPARE(fx.inv.yeniSatir().ACIKLAMA, u"Konaklama Bedeli"_s);
        QCOMPARE(fx.inv.yeniSatir().KDV, 8.0);
        f.UNVANI = u"Deniz Turizm"_s;
        f.VDNO = u"1234567890"_s;
        // The discount is given as a percentage here, and saving works out the amount. The other
        // direction is checked at the end of this test with indirimTutariGirildi.
        f.INDORAN = 10;
        // The amounts add up to 100 + 50.55 + 33.33 + 40 + 200 = 423.88, which is TOPLAM before
        // the discount. The set covers the cases that the VAT sum must keep apart: a shared rate,
        // a second rate, no VAT and VAT withheld.
        f.satirlar << line(u"Giriş"_s, 100, 18) << line(u"Menü"_s, 50.55, 18)
                   << line(u"Havlu"_s, 33.33, 8) << line(u"İhraç"_s, 40, 0)
                   << line(u"Temizlik"_s, 200, 18, 50);
        // A line without VAT carries a reason code and text, and a line with withholding carries a
        // law code and text. For a registered e-invoice user a save without them is refused, see
        // refusals. Here they also show that the line fields survive saving and reading back.
        f.satirlar[3].KDVSIZLIKKODU = u"301"_s;
        f.satirlar[3].KDVACIKLAMA = u"İhracat"_s;
        f.satirlar[4].TEVKANUNKODU = u"601"_s;
        f.satirlar[4].TEVKANUNACIKLAMA = u"Temizlik Hizmeti"_s;
        bool ok = false;
        VP_VERIFY_SQL(ok = fx.inv.kaydet(f));
        QVERIFY(ok);
        QCOMPARE(
            px.value(u"SELECT TOPLAM FROM OTEL_FATURA WHERE FATID=%1"_s.arg(f.FATID)).toDouble(),
            423.88);
        QCOMPARE(
            px.value(u"SELECT INDTUTAR FROM OTEL_FATURA WHERE FATID=%1"_s.arg(f.FATID)).toDouble(),
            42.39);
        // The stored VAT leaves out the withheld half. The 200 line is 180 after discount and has
        // 32.40 VAT, of which only 16.20 is counted here. The other 16.20 appears in the breakdown
        // below.
        QCOMPARE(px.value(u"SELECT KDV FROM OTEL_FATURA WHERE FATID=%1"_s.arg(f.FATID)).toDouble(),
            42.99);
        QCOMPARE(
            px.value(u"SELECT GTOPLAM FROM OTEL_FATURA WHERE FATID=%1"_s.arg(f.FATID)).toDouble(),
            424.48);
        QCOMPARE(
            px.value(u"SELECT TURADI FROM OTEL_FATURA WHERE FATID=%1"_s.arg(f.FATID)).toString(),
            u"GUEST"_s);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATISL WHERE FATID=%1"_s.arg(f.FATID)), 5);
        const Fatura back = fx.inv.oku(f.FATID);
        QCOMPARE(back.satirlar.size(), 5);
        QCOMPARE(back.satirlar[4].TEVKANUNKODU, u"601"_s);

        // The VAT breakdown groups by rate and withholding.
        const QList<vp::park::KdvDurumu> split = ParkFaturalari::kdvDurumu(f);
        // Five lines make four groups. The 100 and 50.55 lines share 18 % without withholding and
        // merge. The 200 line has the same rate but 50 % withheld, so it stays a group of its own,
        // beside the 8 % and the 0 % group.
        QCOMPARE(split.size(), 4);
        QCOMPARE(split[3].KDV, 18.0);
        QCOMPARE(split[3].TEVKIFATORANI, 50.0);
        QCOMPARE(split[3].TEVKIFATTUTAR, 16.2);

        // A discount typed as an amount becomes the percentage; with no lines it stays.
        Fatura d;
        // 20 of 200 is 10 %. The total follows from the discounted net: 180 plus 18 % VAT of 32.40
        // is 212.40. The method is static and works on the record alone, so nothing is saved for
        // this check.
        d.satirlar << line(u"A"_s, 200, 18);
        d.INDTUTAR = 20;
        ParkFaturalari::indirimTutariGirildi(d);
        QCOMPARE(d.INDORAN, 10.0);
        QCOMPARE(d.GTOPLAM, 212.4);
        // Without lines the total is 0 and an amount can't be turned into a share of it, so the
        // percentage typed earlier is kept.
        Fatura empty;
        empty.INDORAN = 5;
        empty.INDTUTAR = 20;
        ParkFaturalari::indirimTutariGirildi(empty);
        QCOMPARE(empty.INDORAN, 5.0);
    }

    // The invoice number: the back-office counter, or the shared one by setting; a counter
    // stored with other letter case is the same counter.
    void numbers_data() { engineRows("numbers"); }
    void numbers()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        // SIRANO holds the next number to give, not the last one given: with 41 stored, the first
        // call returns 41 and the second 42.
        px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('ArkaBuro Fatura No', 41)"_s);
        QCOMPARE(fx.inv.FaturaNoVer(), u"41"_s);
        QCOMPARE(fx.inv.FaturaNoVer(), u"42"_s);
        // The count ignores letter case on purpose. If the lookup missed the row because of its
        // spelling, a second counter row would be made and numbering would start again beside the
        // old one.
        QCOMPARE(
            px.count(
                u"SELECT COUNT(*) FROM SAYACLAR WHERE UPPER(TABLENAME)='ARKABURO FATURA NO'"_s),
            1);
        // With this setting on, numbers come from the row 'Genel Fatura No'. It doesn't exist yet,
        // so it is started: the first number is 1 and 2 is left as the next.
        fx.sdm().WriteConfigValue(
            u"Fatura"_s, u"Faturada Acenta ve Onburo Ayni No Kullan"_s, u"1"_s);
        QCOMPARE(fx.inv.FaturaNoVer(), u"1"_s);
        // count() returns the first column of the first row as a number, so the tests also use it
        // to read a single integer such as SIRANO or FATID.
        QCOMPARE(px.count(u"SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='Genel Fatura No'"_s), 2);
    }

    // The e-invoice decision: registered users get e-invoices, the others e-archive invoices
    // when that is on, paper otherwise; only with an e-invoice working method.
    void eInvoiceKind_data() { engineRows("e-kind"); }
    void eInvoiceKind()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        TFSDM &sdm = fx.sdm();
        // Firm 1111111111 gets two mailboxes, registered five and four days before the program
        // date, and 2222222222 gets one that starts three days after it. The two firms cover the
        // choice among several aliases and the date limit.
        sdm.DBSetup.execute(
            u"INSERT INTO EFATURA_FIRMA (VDNO, KODU, KAYITTARIHI) VALUES ('1111111111', 'urn:mail:a', "_s
            + sdm.SqlDateLiteral(fx.today().addDays(-5)) + u')');
        sdm.DBSetup.execute(
            u"INSERT INTO EFATURA_FIRMA (VDNO, KODU, KAYITTARIHI) VALUES ('1111111111', 'urn:mail:b', "_s
            + sdm.SqlDateLiteral(fx.today().addDays(-4)) + u')');
        sdm.DBSetup.execute(
            u"INSERT INTO EFATURA_FIRMA (VDNO, KODU, KAYITTARIHI) VALUES ('2222222222', 'urn:mail:c', "_s
            + sdm.SqlDateLiteral(fx.today().addDays(3)) + u')');
        QString alias;
        QStringList aliases;
        // The tax number matches although it is typed with spaces. The single alias is the first
        // of the list, and the list gives the mailboxes in the order of their registration.
        QVERIFY(vp::park::IsEInvoiceRecipient(sdm, u"111 111 1111"_s, alias, &aliases));
        QCOMPARE(alias, u"urn:mail:a"_s);
        QCOMPARE(aliases, QStringList({ u"urn:mail:a"_s, u"urn:mail:b"_s }));
        // Registered after the invoice date: not yet a recipient.
        QVERIFY(!vp::park::IsEInvoiceRecipient(sdm, u"2222222222"_s, alias, &aliases));
        // The list still held two aliases from the call before. A failed lookup must empty it, or
        // the caller would offer the mailboxes of another firm.
        QVERIFY(aliases.isEmpty());
        // The result is 1 for an e-invoice user and 0 for paper. A third value, 2 for an e-archive
        // invoice, is possible only after the archive setting is turned on below.
        QCOMPARE(vp::park::EDevletDurumForVkn(sdm, u"1111111111"_s), 1);
        QCOMPARE(vp::park::EDevletDurumForVkn(sdm, u"3333333333"_s), 0);

        // The setting must be written before the working method is read. EInvoiceWorkingMethod()
        // gives back what the last read found and takes no database, so a later change of the
        // setting has no effect until the next read.
        sdm.WriteConfigValue(u"EFaturaEnt"_s, u"Entegrator Kullaniliyor"_s, u"1"_s);
        vp::park::ReadEInvoiceWorkingMethod(sdm);
        QCOMPARE(vp::park::EInvoiceWorkingMethod(), 1);
        Fatura f = fx.inv.yeniFatura();
        f.VDNO = u"1111111111"_s;
        // The first flag tells whether the user asked by the button. It is off here, and the
        // message appears all the same, because the firm was found to be a registered user.
        fx.inv.eTuruBelirle(f, false, false);
        QCOMPARE(f.EFATURADURUM, 1);
        QCOMPARE(f.EDEVLETDURUM, 1);
        QCOMPARE(f.EFATURA_PKUTUSU, u"urn:mail:a"_s);
        QCOMPARE(px.messages().last(),
            u"Vergi Numarası Girilen Firma E-FATURA Kullanıcısı,\nElektronik Olarak Kesilmelidir."_s);
        // Not a recipient: the pending state goes, silently unless asked by the button.
        const qsizetype before = px.messages().size();
        f.VDNO = u"3333333333"_s;
        fx.inv.eTuruBelirle(f, false, false);
        QCOMPARE(f.EFATURADURUM, 0);
        // An unchanged message count is how silence is checked. The last message alone would still
        // be the one from the earlier call.
        QCOMPARE(px.messages().size(), before);
        fx.inv.eTuruBelirle(f, true, false);
        QCOMPARE(
            px.messages().last(), u"Vergi Numarası Girilen Firma E-FATURA Kullanıcısı Değildir."_s);
        // E-archive for everyone else once it is on.
        sdm.WriteConfigValue(u"EFaturaEnt"_s, u"EArsiv Aktif"_s, u"1"_s);
        // The same firm gave 0 before the setting was on. The e-archive result also depends on the
        // year of the program date, from 2016 on, so the expected value is worked out from today()
        // and not from the fixed clock.
        QCOMPARE(
            vp::park::EDevletDurumForVkn(sdm, u"3333333333"_s), fx.today().year() >= 2016 ? 2 : 0);
        sdm.WriteConfigValue(u"EFatura"_s,
            u"EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)"_s, u"x"_s);
        // A working method that isn't a number is reported by an exception and not replaced with a
        // default.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, vp::park::ReadEInvoiceWorkingMethod(sdm));
        // The working method belongs to the process and not to the fixture. Setting it to 0 and
        // reading it again keeps later tests from running as if an e-invoice method were chosen.
        sdm.WriteConfigValue(u"EFatura"_s,
            u"EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)"_s, u"0"_s);
        vp::park::ReadEInvoiceWorkingMethod(sdm);
    }

    // Each refusal shows its own message and changes nothing.
    void refusals_data() { engineRows("refusals"); }
    void refusals()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        TFSDM &sdm = fx.sdm();
        // The firm of the refused records is registered, because the checks of VAT reasons and
        // withholding codes below apply to e-invoices.
        sdm.DBSetup.execute(
            u"INSERT INTO EFATURA_FIRMA (VDNO, KODU, KAYITTARIHI) VALUES ('1111111111', 'urn:mail:a', "_s
            + sdm.SqlDateLiteral(fx.today().addDays(-5)) + u')');
        sdm.WriteConfigValue(u"EFaturaEnt"_s, u"EFatura Aktif"_s, u"1"_s);
        // The four invoices are first saved in the normal way and then changed by SQL. Each gets
        // one property that blocks it, so a refusal further down can have only that cause, and the
        // expected message shows which check answered.
        const int yesterday = fx.saved(u"Dünkü"_s);
        px.exec(u"UPDATE OTEL_FATURA SET TARIH="_s + px.day(fx.today().addDays(-1))
            + u" WHERE FATID="_s + QString::number(yesterday));
        const int accounted = fx.saved(u"Muhasebe"_s);
        px.exec(u"UPDATE OTEL_FATURA SET FISDURUMID=1 WHERE FATID="_s + QString::number(accounted));
        const int sent = fx.saved(u"Gönderilmiş"_s);
        px.exec(u"UPDATE OTEL_FATURA SET EFATURADURUM=4 WHERE FATID="_s + QString::number(sent));
        const int exported = fx.saved(u"Aktarılmış"_s);
        px.exec(u"UPDATE OTEL_FATURA SET ERPDURUM=1 WHERE FATID="_s + QString::number(exported));
        sdm.WriteConfigValue(u"LOGO Entegrasyon"_s, u"Entegrasyon Sifresi"_s, u"gizli"_s);
        sdm.WriteConfigValue(
            u"Fatura"_s, u"Sadece Program Tarihinde Değişiklik Yapılabilir"_s, u"1"_s);

        // The new record draws its number when it starts: once, before the refusals.
        const Fatura blank = fx.inv.yeniFatura();
        // Each case gets its own copy of the blank record. If a case called yeniFatura itself, the
        // drawn number would change the counter table and the snapshot comparison would fail for a
        // reason other than the refusal.
        auto recipient = [&]() {
            Fatura f = blank;
            f.UNVANI = u"Alıcı"_s;
            f.VDNO = u"1111111111"_s;
            return f;
        };
        struct Case
        {
            const char *name;
            // True means that the operation went through. The exports return a file name instead,
            // so their cases turn a name that isn't empty into true.
            std::function<bool()> run;
            QString message;
        };
        // The lambdas hold references to local variables of this test, so the list can be run only
        // inside it. The order of the cases doesn't matter, since none of them may leave a change
        // behind.
        const QList<Case> cases {
            { "mail without address",
                [&] {
                    Fatura f = recipient();
                    f.EDEVLET_ILETIMYONTEMI = u"MAIL"_s;
                    f.satirlar << line(u"A"_s, 10, 18);
                    return fx.inv.kaydet(f);
                },
                u"Fatura Gönderim Yöntemi Mail İse Mail Adresi Girmelisiniz"_s },
            // Any line, not only the last one, is checked.
            { "0 % without reason",
                [&] {
                    Fatura f = recipient();
                    f.satirlar << line(u"A"_s, 10, 0) << line(u"B"_s, 10, 18);
                    return fx.inv.kaydet(f);
                },
                u"EFatura İçin Satır KDVSizlik Nedenini Seçmelisiniz"_s },
            { "withholding without code",
                [&] {
                    // Code and text of the withholding are checked one at a time. This case gives
                    // the text and no code, the next gives the code and no text, and each has its
                    // own message.
                    Fatura f = recipient();
                    f.satirlar << line(u"A"_s, 10, 18, 50);
                    f.satirlar[0].TEVKANUNACIKLAMA = u"Temizlik"_s;
                    return fx.inv.kaydet(f);
                },
                u"EFatura İçin Satır TEVKIFAT Kanun Kodu Seçmelisiniz"_s },
            { "withholding without text",
                [&] {
                    Fatura f = recipient();
                    f.satirlar << line(u"A"_s, 10, 18, 50);
                    f.satirlar[0].TEVKANUNKODU = u"601"_s;
                    return fx.inv.kaydet(f);
                },
                u"EFatura İçin Satır TEVKIFAT Kanun Açıklama Girmelisiniz"_s },
            { "date other than the program date",
                [&] {
                    // The date check answers as soon as the date is changed, before any save, so
                    // the record needs no lines.
                    Fatura f = recipient();
                    return fx.inv.tarihDegisti(f, fx.today().addDays(1));
                },
                u"Sadece Program Tarihinde Fatura Kesilebilir."_s },
            { "yesterday's invoice",
                [&] {
                    Fatura f = fx.inv.oku(yesterday);
                    f.UNVANI = u"Yeni"_s;
                    return fx.inv.kaydet(f);
                },
                u"Sadece Program Tarihindeki Kayıtlarda Değişiklik Yapılabilir."_s },
            { "accounted invoice",
                [&] {
                    Fatura f = fx.inv.oku(accounted);
                    f.UNVANI = u"Yeni"_s;
                    return fx.inv.kaydet(f);
                },
                u"Muhasebeleşmiş Kayıtta Değişiklik Yapılmaz!"_s },
            { "sent invoice",
                [&] {
                    Fatura f = fx.inv.oku(sent);
                    f.UNVANI = u"Yeni"_s;
                    return fx.inv.kaydet(f);
                },
                u"E-Fatura Gönderilmiş, Kayıtta Değişiklik Yapılmaz!"_s },
            { "delete of a sent invoice",
                [&] {
                    // The list is refused as a whole. Both invoices are still in the snapshot
                    // afterwards, so no part of it is deleted before the refusal.
                    return fx.inv.sil({ exported, sent });
                },
                u"Muhasebeleşmiş Fatura Silinemez!"_s },
            { "wrong integration password",
                [&] { return !fx.inv.logoAktar({ exported }).isEmpty(); },
                u"Girilen Şifre Yanlış!"_s },
            { "exported already", [&] { return !fx.inv.erpAktar({ exported }, false).isEmpty(); },
                u"Fatular Daha Önce Aktarılmış."_s },
            { "nothing selected", [&] { return !fx.inv.erpAktar({}, false).isEmpty(); },
                u"Lütfen Aktarılacak Faturaları Seçiniz."_s },
        };
        for (const Case &c : cases) {
            // The snapshot is taken anew for each case, so a case that changes something is the
            // one that fails.
            const QString before = snapshot(px);
            px.messages().clear();
            // The flag starts as true, which means not refused. The check below can pass only if
            // the case really ran and returned false.
            bool done = true;
            VP_VERIFY_SQL(done = c.run());
            QVERIFY2(!done, c.name);
            // On an empty list the index is -1, for which value() returns an empty string, so a
            // missing message shows up as a failed comparison. last() must not be called on an
            // empty list.
            QCOMPARE(px.messages().value(px.messages().size() - 1), c.message);
            QVERIFY2(snapshot(px) == before, c.name);
        }
    }

    // Cancellation marks the invoice and its title; deletion takes it away with its lines and
    // frees the entries, postings and memberships it billed. A failing statement of a deletion
    // leaves everything as it was.
    void cancelAndDelete_data() { engineRows("cancel and delete"); }
    void cancelAndDelete()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        const int a = fx.saved(u"Ali Veli"_s);
        const int b = fx.saved(u"Ayşe Kaya"_s);
        const int c = fx.saved(u"Can Er"_s);
        // Each invoice gets one park entry, one posting and one membership that carry its id, so
        // the number of links left at the end tells how many invoices were freed.
        for (int id : { a, b, c }) {
            const QString n = QString::number(id);
            px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, FATID) VALUES (%1, 'GIRIS', %1)"_s.arg(n));
            px.exec(u"INSERT INTO FOLYOISL (RECID, BORC, FATID) VALUES (1, 10, %1)"_s.arg(n));
            px.exec(u"INSERT INTO PUYEM (PUYEMID, FATID) VALUES (%1, %1)"_s.arg(n));
        }
        // The queued answers are used up in order. The first cancellation is declined and must
        // leave status 0, the second is confirmed and must set -2.
        px.core.ui.answers = { false, true };
        QVERIFY(!fx.inv.iptalEt(a));
        QCOMPARE(px.count(u"SELECT FISDURUMID FROM OTEL_FATURA WHERE FATID=%1"_s.arg(a)), 0);
        QVERIFY(fx.inv.iptalEt(a));
        QCOMPARE(px.count(u"SELECT FISDURUMID FROM OTEL_FATURA WHERE FATID=%1"_s.arg(a)), -2);
        QCOMPARE(px.value(u"SELECT UNVANI FROM OTEL_FATURA WHERE FATID=%1"_s.arg(a)).toString(),
            u"İ P T A L Ali Veli"_s);
        QCOMPARE(px.messages().last(), u"Fatura İPTAL Edildi!"_s);

        // Yesterday's invoice is cancelled only once the setting allows it.
        px.exec(u"UPDATE OTEL_FATURA SET TARIH="_s + px.day(fx.today().addDays(-1))
            + u" WHERE FATID="_s + QString::number(c));
        // The refusal is about the date: the invoice was moved to yesterday, while the same call
        // went through for one dated on the program date.
        QVERIFY(!fx.inv.iptalEt(c));
        QCOMPARE(px.messages().last(),
            u"Konfige Gore Fatura İptal Ancak Aynı Gün İçindekilerde Olur."_s);

        const QString before = snapshot(px);
        int failAt = 0;
        // The loop lets the first statement of the deletion fail, then the second, and so on. Once
        // failAt is past the last statement nothing fails, the deletion completes and the loop
        // ends. The checks after the loop therefore look at the result of that last pass, and
        // failAt is then the number of statements it ran.
        for (;; ++failAt) {
            // The bound ends the loop if a failure keeps firing, for example when the deletion
            // repeats a failed statement without end.
            QVERIFY2(failAt < 50, "the deletion never ends");
            vp::test::FailingStatement failure(px.sdm().DB, failAt);
            bool failed = false;
            try {
                fx.inv.sil({ b, c });
            } catch (const std::exception &) {
                failed = true;
            }
            if (!failure.fired())
                break;
            // The error must reach the caller. If sil caught it and returned, the statement would
            // have fired but failed would still be false.
            QVERIFY2(failed, qPrintable(failure.failedStatement()));
            // The snapshot is read while the failure object still exists, which works because only
            // the chosen statement fails and later ones run normally.
            QVERIFY2(snapshot(px) == before, qPrintable(failure.failedStatement()));
        }
        // The deletion has to touch invoices, lines, entries, postings and memberships. A smaller
        // count would mean that the loop had tested fewer failures than there are tables.
        QVERIFY(failAt >= 5);
        // Only the cancelled invoice is left, with its single line. Cancelling keeps the record
        // and its links, in contrast to deletion, so one row per linked table still has a FATID.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATISL"_s), 1);
        for (const QString &table : { u"GIRIS"_s, u"FOLYOISL"_s, u"PUYEM"_s })
            QCOMPARE(
                px.count(u"SELECT COUNT(*) FROM "_s + table + u" WHERE FATID IS NOT NULL"_s), 1);
    }

    // An e-invoice answered by a return invoice: the return's number is asked until it is long
    // enough and written into the cancelled invoice's title, also where the edit guard refuses a
    // cancellation; each refusal, a cancelled box and a declined question change nothing.
    void eInvoiceReturn_data() { engineRows("e-invoice return"); }
    void eInvoiceReturn()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        const int a = fx.saved(u"Ali Veli"_s);
        const QString id = QString::number(a);
        // The document kind is 2, an e-archive invoice, so it is refused as not being an
        // e-invoice, whatever its sending state.
        px.exec(u"UPDATE OTEL_FATURA SET EFATURADURUM=4, EDEVLETDURUM=2 WHERE FATID="_s + id);
        QString before = snapshot(px);
        QVERIFY(!fx.inv.eFaturaIadesi(a));
        QCOMPARE(px.messages().last(), u"E-Fatura Değildir"_s);
        QCOMPARE(snapshot(px), before);

        // Now it is an e-invoice in a state where the plain cancellation is refused, even with a
        // confirming answer queued. The return path has to work on this same record.
        px.exec(u"UPDATE OTEL_FATURA SET EFATURADURUM=2, EDEVLETDURUM=1 WHERE FATID="_s + id);
        px.core.ui.answers = { true };
        QVERIFY(!fx.inv.iptalEt(a));
        before = snapshot(px);
        // Rights are cached, so the cache must be cleared after each change of level. Without the
        // first clearing the old permission could still answer, and without the second one the
        // refusal could hold for the rest of the test.
        vp::loginState().rightLevel = 2;
        ClearRightsCache();
        QVERIFY(!fx.inv.eFaturaIadesi(a));
        QCOMPARE(px.messages().last(), u"EFatura İptal Yetkiniz Yok"_s);
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
        // Five characters are too short, so the number is asked again. The queue is empty by then,
        // which stands for a cancelled box, and the call gives up.
        px.core.ui.textAnswers = { u"12345"_s };
        QVERIFY(!fx.inv.eFaturaIadesi(a));
        // Six characters are enough, so the call gets as far as the question, which is declined.
        // The snapshot below covers this and the two refusals before it.
        px.core.ui.textAnswers = { u"IADE01"_s };
        px.core.ui.answers = { false };
        QVERIFY(!fx.inv.eFaturaIadesi(a));
        QCOMPARE(snapshot(px), before);

        // The first number is too short and is asked again. The second has an apostrophe and a
        // slash, which must reach the title unchanged and must not break the SQL statement.
        px.core.ui.textAnswers = { u"123"_s, u"IADE'2026/1"_s };
        px.core.ui.answers = { true };
        QVERIFY(fx.inv.eFaturaIadesi(a));
        // Both texts were taken, which shows that the number was asked twice.
        QVERIFY(px.core.ui.textAnswers.isEmpty());
        QCOMPARE(px.count(u"SELECT FISDURUMID FROM OTEL_FATURA WHERE FATID="_s + id), -2);
        QCOMPARE(px.value(u"SELECT UNVANI FROM OTEL_FATURA WHERE FATID="_s + id).toString(),
            u"İ A D E [IADE'2026/1] Ali Veli"_s);
        QCOMPARE(px.messages().last(), u"E-Fatura İPTAL Edildi!"_s);
    }

    // The ERP file of three invoices matches its golden copy; a failing statement writes no file
    // and no mark; the marks are then taken back and a second file of the day is numbered 2.
    void erpExport_data() { engineRows("erp export"); }
    void erpExport()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        const QList<int> ids { fx.saved(u"Ali Veli"_s, 100), fx.saved(u"Ayşe Kaya"_s, 59.5),
            fx.saved(u"Can Er"_s, 12.5) };
        const QString dir = fx.folder.filePath(u"FaturaAktarim"_s);
        // The settings are read once, as by an earlier export of the run.
        fx.sdm().ReadConfigValue(u"Fatura"_s, u"Aktarim Yapilacak Dizin"_s, {});
        // Only these two settings are read ahead of the snapshot. Its CONFIG part lists keys that
        // begin with Aktarim, so a row made by a first reading would otherwise look like a change
        // caused by the failed export.
        fx.sdm().ReadConfigValue(u"Fatura"_s, u"Aktarim Yapilacak Dosya"_s, u"SALINVOICE-INSERT"_s);
        const QString before = snapshot(px);
        int failAt = 0;
        for (;; ++failAt) {
            QVERIFY2(failAt < 50, "the export never ends");
            vp::test::FailingStatement failure(px.sdm().DB, failAt);
            bool failed = false;
            try {
                fx.inv.erpAktar(ids, false);
            } catch (const std::exception &) {
                failed = true;
            }
            if (!failure.fired())
                break;
            QVERIFY2(failed, qPrintable(failure.failedStatement()));
            QVERIFY2(snapshot(px) == before, qPrintable(failure.failedStatement()));
            // The file may be written only when the statements have succeeded. A file left by a
            // failed run would hold invoices that carry no mark and would be exported again. A
            // folder that doesn't exist gives an empty list as well.
            QVERIFY2(
                QDir(dir).entryList(QDir::Files).isEmpty(), qPrintable(failure.failedStatement()));
        }
        QVERIFY(failAt >= 2);
        // The name is made of the configured file name, the day of the fixed clock and a
        // four-digit number. It is 0001 although many passes failed before, so a failed export
        // uses up no number.
        const QString name = dir + u"/SALINVOICE-INSERT-20260715-0001.txt"_s;
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QFile golden(vp::test::testDataPath(u"park/invoices/erp-export.txt"_s));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), QString::fromUtf8(golden.readAll()));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA WHERE ERPDURUM=1"_s), 3);

        // The marks of the first and third invoice are taken back, so only the second still counts
        // as exported.
        fx.inv.erpIptal({ ids[0], ids[2] });
        QCOMPARE(px.messages().last(), u"Seçilen Faturalrın ERP Aktarımı İPTAL Edildi."_s);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA WHERE ERPDURUM=1"_s), 1);
        QString second;
        // The whole selection is passed again, but only the two unmarked invoices are written, as
        // the count of H; below shows. An export is refused as done before when no unmarked
        // invoice is left in the selection, see refusals.
        VP_VERIFY_SQL(second = fx.inv.erpAktar(ids, false));
        QVERIFY(second.endsWith(u"-20260715-0002.txt"_s));
        QFile again(second);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll().count("H;"), 2);
    }

    // The accounting import file: one INVOICE per invoice appended to the template's root, kind
    // elements only for guest and agency invoices, the personal-id fields only for 11 digits,
    // the district and city split at the slash, amounts in the configured pattern with a point;
    // the integration password guards it.
    void logoExport_data() { engineRows("logo"); }
    void logoExport()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        TFSDM &sdm = fx.sdm();
        QDir(fx.folder.path()).mkpath(u"XML"_s);
        {
            // The inner block closes the template at its end. QFile buffers what is written, so
            // without the closing the export could read an empty or partial template.
            QFile t(fx.folder.filePath(u"XML/LOGOONBUROFATURA.XML"_s));
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SALES_INVOICES/>\n");
        }
        // The pattern sets the number of decimals: 12.5 is written as 12.50. The exchange rate
        // doesn't follow it and has four decimals.
        sdm.WriteConfigValue(u"Fatura"_s, u"Logo Entegrasyon Fatura Sayi Formati"_s, u"0.00"_s);
        sdm.WriteConfigValue(u"LOGO Entegrasyon"_s, u"Entegrasyon Sifresi"_s, u"gizli"_s);
        // Account 0 is the general one and serves invoices without an account of their own. Its
        // EK1 is expected under ARP_CODE and its MUHKODU under GL_CODE.
        px.exec(
            u"INSERT INTO OTEL_CARI (CARIID, KODU, EK1, EK2, MUHKODU) VALUES (0, 'GENEL', '120.01', 'MM1', '120')"_s);
        // The account and the cost code of the group are expected in the line of the invoice, as
        // MASTER_CODE and OHP_CODE1.
        px.exec(
            u"INSERT INTO GELIRGRUP (KODU, ADI, KDV, MUHHESAP1, MASMERKODU) VALUES ('GR', 'Giris', 18, '600.01', 'M1')"_s);
        const int guest = fx.saved(u"Ali Veli"_s, 12.5);
        // Eleven digits make the tax number count as a personal id. The slash in the second
        // address line separates district from city. The other invoice keeps its ten digits and
        // has no slash, so the same fields must stay empty there.
        px.exec(
            u"UPDATE OTEL_FATURA SET VDNO='12345678901', VD='Kadıköy', ADRES2='Kadıköy / İstanbul' WHERE FATID="_s
            + QString::number(guest));
        // saved() sets no income group on the line, and the account codes are looked up through
        // it, so it is set here directly.
        px.exec(u"UPDATE OTEL_FATISL SET GELIRGRUP='GR' WHERE FATID="_s + QString::number(guest));
        const int spending = fx.saved(u"Can Er"_s, 20);
        // The kind becomes neither guest nor agency, so the elements that depend on the kind must
        // be left out for this invoice.
        px.exec(
            u"UPDATE OTEL_FATURA SET TURADI='HARCAMA' WHERE FATID="_s + QString::number(spending));

        px.core.ui.textAnswers = { u"gizli"_s };
        QString name;
        VP_VERIFY_SQL(name = fx.inv.logoAktar({ guest, spending }));
        QCOMPARE(name, fx.folder.filePath(u"XML/LOGOONBUROFATURA_2026_07_15_10_20_30.XML"_s));
        QCOMPARE(px.messages().last(), name + u" dosyaya fiş aktarma işlemi tamamlandı."_s);
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&file));
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.tagName(), u"SALES_INVOICES"_s);
        const QDomNodeList invoices = root.elementsByTagName(u"INVOICE"_s);
        QCOMPARE(invoices.size(), 2);
        // From the last selected to the first.
        const QDomElement g = invoices.at(1).toElement();
        // The guest invoice was selected first and comes second in the file, so g is the guest and
        // h the spending invoice.
        const QDomElement h = invoices.at(0).toElement();
        auto text = [](const QDomElement &e, const QString &tag) {
            return e.firstChildElement(tag).text();
        };
        const QDomElement f
            = g.firstChildElement(u"DEFNFLDSLIST"_s).firstChildElement(u"DEFNFLD"_s);
        QCOMPARE(g.attribute(u"DBOP"_s), u"INS"_s);
        QCOMPARE(text(g, u"NUMBER"_s), u"1"_s);
        QCOMPARE(text(g, u"ARP_CODE"_s), u"120.01"_s);
        QCOMPARE(text(g, u"GL_CODE"_s), u"120"_s);
        QCOMPARE(text(g, u"DEPARTMENT"_s), u"2"_s);
        QCOMPARE(text(g, u"TOTAL_GROSS"_s), u"12.50"_s);
        QCOMPARE(text(g, u"TC_XRATE"_s), u"1.0000"_s);
        QCOMPARE(text(g, u"DATE"_s), fx.today().toString(u"dd.MM.yyyy"_s));
        QCOMPARE(text(f, u"TEXTFLDS2"_s), u"12345678901"_s);
        QCOMPARE(text(f, u"TEXTFLDS3"_s), u"Kadıköy"_s);
        // The split is made exactly at the slash and nothing is trimmed, so the space before it
        // stays with the district and the one after it with the city.
        QCOMPARE(text(f, u"TEXTFLDS7"_s), u"Kadıköy "_s);
        QCOMPARE(text(f, u"TEXTFLDS8"_s), u" İstanbul"_s);
        const QDomElement t
            = g.firstChildElement(u"TRANSACTIONS"_s).firstChildElement(u"TRANSACTION"_s);
        QCOMPARE(text(t, u"MASTER_CODE"_s), u"600.01"_s);
        QCOMPARE(text(t, u"OHP_CODE1"_s), u"M1"_s);
        // 18 % of 12.5 is 2.25.
        QCOMPARE(text(t, u"VAT_AMOUNT"_s), u"2.25"_s);
        // isNull() tells a missing element from an empty one, which text() can't do, since it
        // returns an empty string for both.
        QVERIFY(h.firstChildElement(u"DEPARTMENT"_s).isNull());
        QVERIFY(h.firstChildElement(u"SOURCE_WH"_s).isNull());
        const QDomElement hf
            = h.firstChildElement(u"DEFNFLDSLIST"_s).firstChildElement(u"DEFNFLD"_s);
        QCOMPARE(text(hf, u"TEXTFLDS2"_s), QString());
        QCOMPARE(text(hf, u"TEXTFLDS8"_s), QString());

        // A column name from the settings that the income groups do not have reads nothing.
        sdm.WriteConfigValue(
            u"Fatura"_s, u"Logo Entegrasyon MASTER_CODE Alan Adi"_s, u"KODU) FROM USERS --"_s);
        // The first export used up the queued password, and without another one the second export
        // would be refused.
        px.core.ui.textAnswers = { u"gizli"_s };
        inv2(fx, guest);
    }

    // A day's unbilled spending of three guests becomes three invoices whose postings are
    // linked; a guest with nothing left to invoice gets none; a failure anywhere in the run
    // leaves everything as it was.
    void spendingInvoices_data() { engineRows("spending"); }
    void spendingInvoices()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('YI', 'Yiyecek', 8)"_s);
        px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('IC', 'İçecek', 18)"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR) VALUES ('20', 'Restoran', 'B')"_s);
        const QString day = px.day(fx.today());
        struct Guest
        {
            int id;
            const char *name;
            double food;
            double drink;
        };
        // Amounts include VAT: 54 at 8 % is 50 net, 11.8 at 18 % is 10, 21.6 at 8 % is 20 and 23.6
        // at 18 % is 20. The last guest has a balance of -5 and so nothing to invoice.
        for (const Guest &g : { Guest { 1, "Ali", 54, 11.8 }, Guest { 2, "Ayşe", 21.6, 0 },
                 Guest { 3, "Can", 0, 23.6 }, Guest { 4, "Deniz", -5, 0 } }) {
            px.exec(
                u"INSERT INTO REZKISI (REZKISIID, MKARTNO, AD, SOYAD, CITARIHI) VALUES (%1, '1000000%1', '%2', 'Misafir', "_s
                    .arg(g.id)
                    .arg(QString::fromUtf8(g.name))
                + day + u')');
            // An amount of 0 means no posting at all, so the guests have five postings together:
            // two for the first and one for each of the others.
            if (g.food != 0)
                px.exec(
                    u"INSERT INTO FOLYOISL (RECID, DEPT, GELIRGRUBU, BORC, TARIH) VALUES (%1, '20', 'YI', %2, "_s
                        .arg(g.id)
                        .arg(g.food)
                    + day + u')');
            if (g.drink != 0)
                px.exec(
                    u"INSERT INTO FOLYOISL (RECID, DEPT, GELIRGRUBU, BORC, TARIH) VALUES (%1, '20', 'IC', %2, "_s
                        .arg(g.id)
                        .arg(g.drink)
                    + day + u')');
        }
        // The view counts guests and not postings: the first guest's two postings give one row,
        // and the guest with the negative balance isn't listed.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM QAQ_FATURALANMAMIS_HARCAMALAR_FAT"_s), 3);
        const QString before = snapshot(px);
        int failAt = 0;
        for (;; ++failAt) {
            // Three invoices with lines, numbers and links take more statements than a deletion,
            // so the bound is higher here.
            QVERIFY2(failAt < 200, "the run never ends");
            vp::test::FailingStatement failure(px.sdm().DB, failAt);
            bool failed = false;
            try {
                // A guest selected twice gets one invoice.
                fx.inv.harcamaFaturalari({ 1, 2, 3, 1, 4 });
            } catch (const std::exception &) {
                failed = true;
            }
            if (!failure.fired())
                break;
            QVERIFY2(failed, qPrintable(failure.failedStatement()));
            QVERIFY2(snapshot(px) == before, qPrintable(failure.failedStatement()));
            // A failed run must also close its transaction. If it stayed open, the next pass would
            // begin inside it, and its writes could be rolled back or committed together with the
            // old ones.
            QVERIFY(!px.sdm().DB.inTransaction());
        }
        QVERIFY(failAt >= 10);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 3);
        QCOMPARE(
            px.count(u"SELECT COUNT(*) FROM OTEL_FATURA WHERE TURADI='Harcama' AND PFATTURID=4"_s),
            3);
        // The total is what the guest was charged, 54 + 11.8 = 65.8, and TOPLAM below is the net
        // part, 50 + 10 = 60. VAT is taken out of the posted amounts and not added to them.
        QCOMPARE(
            px.value(u"SELECT GTOPLAM FROM OTEL_FATURA WHERE UNVANI='Ali Misafir'"_s).toDouble(),
            65.8);
        QCOMPARE(
            px.value(u"SELECT TOPLAM FROM OTEL_FATURA WHERE UNVANI='Ali Misafir'"_s).toDouble(),
            60.0);
        // The posting left over is the negative one. It stays without an invoice, and yet the view
        // is empty.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE ISNULL(FATID,0)=0"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM QAQ_FATURALANMAMIS_HARCAMALAR_FAT"_s), 0);
        // Counting links alone wouldn't show postings tied to the wrong invoice. The join compares
        // the title of the invoice with the name of the guest who owns the posting, and 2 + 1 + 1
        // postings must match.
        QCOMPARE(
            px.count(
                u"SELECT COUNT(*) FROM FOLYOISL F INNER JOIN OTEL_FATURA O ON O.FATID=F.FATID "_s
                u"INNER JOIN REZKISI K ON K.REZKISIID=F.RECID "_s
                u"WHERE O.UNVANI=K.AD + ' ' + K.SOYAD"_s),
            4);
    }

    // Forty selected guests: 32 invoices and the message, then the rest.
    void spendingLimit_data() { engineRows("limit"); }
    void spendingLimit()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('YI', 'Yiyecek', 8)"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR) VALUES ('20', 'Restoran', 'B')"_s);
        QList<int> guests;
        for (int i = 1; i <= 40; ++i) {
            px.exec(
                u"INSERT INTO REZKISI (REZKISIID, MKARTNO, AD, SOYAD) VALUES (%1, '1%1', 'K', 'M')"_s
                    .arg(i));
            px.exec(
                u"INSERT INTO FOLYOISL (RECID, DEPT, GELIRGRUBU, BORC) VALUES (%1, '20', 'YI', 10.8)"_s
                    .arg(i));
            guests << i;
        }
        vp::park::FaturalamaSonucu r;
        // One call makes at most 32 invoices. The rest isn't an error: it is reported in kalan,
        // here 40 - 32 = 8, and the caller has to start another run for it.
        VP_VERIFY_SQL(r = fx.inv.harcamaFaturalari(guests));
        QCOMPARE(r.faturalar.size(), 32);
        QCOMPARE(r.kalan, 8);
        QCOMPARE(px.messages().last(), u"Kalan Kayıtlar İçin de İşleminizi yapınız. "_s);
        // The guests are handled in the order of the list, so the ones left over are those from
        // index 32 on. Eight new invoices show that none of them was billed by the first call.
        VP_VERIFY_SQL(r = fx.inv.harcamaFaturalari(guests.mid(32)));
        QCOMPARE(r.faturalar.size(), 8);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 40);
    }

    // Agency entries: the listed amount and text of an entry, one invoice per entry, and a bulk
    // invoice that bills only the entries of the focused entry's agency.
    void agencyInvoices_data() { engineRows("agency"); }
    void agencyInvoices()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        // The department for agency entries comes from the settings held in memory, so its code
        // must match the DEPART row inserted next.
        dmState().Ayarlar.DepartmanKoduAcentaGiris = u"81"_s;
        px.exec(
            u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('81', 'Acenta Giris', 'AG')"_s);
        // The fields of this agency are chosen to show how they are carried over: the first two
        // address lines are joined into one, and the 30 days are added to the program date to give
        // the due date.
        px.exec(
            u"INSERT INTO PACENTA (ACENTAID, KODU, UNVANI, ADRES1, ADRES2, ADRES3, VD, VDNO, VADEGUN) "_s
            u"VALUES (7, 'DENIZ', 'Deniz Turizm', 'Liman Cad.', 'No 5', 'Antalya', 'Kalekapı', '1234567890', 30)"_s);
        px.exec(u"INSERT INTO PACENTA (ACENTAID, KODU, UNVANI) VALUES (8, 'GUNES', 'Güneş Tur')"_s);
        px.exec(
            u"INSERT INTO PACENTA (ACENTAID, KODU, UNVANI, ISMUNF) VALUES (9, 'MUNF', 'Münferit', 1)"_s);
        const QString day = px.day(fx.today());
        // Inserts an entry with two head counts, each with its own price, and a currency with its
        // rate. The listed amount is adults times their price plus children times theirs, and the
        // local amount is that times the rate.
        auto entry = [&](int id, int agency, const QString &voucher, int adults, int children,
                         double adult, double child, const QString &currency, double rate) {
            px.exec(
                u"INSERT INTO GIRIS (GIRISID, DURUM, ACENTAID, VOUCHER, TKISI, TCCK, FKISI, FCCK, DOVIZ, KUR, ILKTARIH) "_s
                u"VALUES (%1, 'GIRIS', %2, '%3', %4, %5, %6, %7, '%8', %9, "_s.arg(id)
                    .arg(agency)
                    .arg(voucher)
                    .arg(adults)
                    .arg(children)
                    .arg(adult)
                    .arg(child)
                    .arg(currency)
                    .arg(rate)
                + day + u')');
        };
        // 2 x 20 + 1 x 10 = 50 in the entry's currency, and 50 x 30 = 1500 in local money.
        entry(1, 7, u"A7"_s, 2, 1, 20, 10, u"EURO"_s, 30);
        entry(2, 7, u"B2"_s, 1, 0, 118, 0, u"TL"_s, 1);
        entry(3, 8, u"C3"_s, 1, 0, 59, 0, u"TL"_s, 1);
        entry(4, 9, u"D4"_s, 1, 0, 59, 0, u"TL"_s, 1);
        entry(5, 7, u"E5"_s, 1, 0, 0, 0, u"TL"_s, 1);
        // Entries 1, 2 and 3 are listed. Entry 4 belongs to the agency marked ISMUNF, and entry 5
        // has an amount of 0, so neither is offered for invoicing.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM QAQ_FATURALANACAK_ACENTE_GIRISLERI_DETAY"_s), 3);
        QCOMPARE(
            px.value(
                  u"SELECT GIRISDVZ FROM QAQ_FATURALANACAK_ACENTE_GIRISLERI_DETAY WHERE GIRISID=1"_s)
                .toDouble(),
            50.0);
        QCOMPARE(
            px.value(
                  u"SELECT GIRISTL FROM QAQ_FATURALANACAK_ACENTE_GIRISLERI_DETAY WHERE GIRISID=1"_s)
                .toDouble(),
            1500.0);
        // The text takes eight head counts. Only the first two are above 0, and only these appear,
        // as (2+1).
        const int counts[8] { 2, 1, 0, 0, 0, 0, 0, 0 };
        QCOMPARE(vp::park::acentaGirisAciklamasi(u"A7"_s, counts, 50, u"EURO"_s, 30),
            u"VN:A7 (2+1) Menüsüz=50EURO Gir. Ucr. Kur:(30)"_s);

        int one = 0;
        VP_VERIFY_SQL(one = fx.inv.acentaFaturasi(2));
        QVERIFY(one > 0);
        // The price of the entry includes VAT: 118 at 18 % is stored as a line of 100.
        QCOMPARE(
            px.value(u"SELECT TUTAR FROM OTEL_FATISL WHERE FATID=%1"_s.arg(one)).toDouble(), 100.0);
        QCOMPARE(
            px.value(u"SELECT KDV FROM OTEL_FATISL WHERE FATID=%1"_s.arg(one)).toDouble(), 18.0);
        QCOMPARE(px.value(u"SELECT TURADI FROM OTEL_FATURA WHERE FATID=%1"_s.arg(one)).toString(),
            u"ACENTE"_s);
        QCOMPARE(px.value(u"SELECT UNVANI FROM OTEL_FATURA WHERE FATID=%1"_s.arg(one)).toString(),
            u"Deniz Turizm"_s);
        QCOMPARE(px.value(u"SELECT ADRES1 FROM OTEL_FATURA WHERE FATID=%1"_s.arg(one)).toString(),
            u"Liman Cad. No 5"_s);
        QCOMPARE(px.value(u"SELECT VADE FROM OTEL_FATURA WHERE FATID=%1"_s.arg(one)).toDate(),
            fx.today().addDays(30));
        // The entry now carries the id of the invoice, so the list of entries to bill no longer
        // offers it.
        QCOMPARE(px.count(u"SELECT FATID FROM GIRIS WHERE GIRISID=2"_s), one);

        // The other agency's entry stays unbilled on the bulk invoice.
        int bulk = 0;
        // The first argument is the focused entry and its agency decides. Entry 3 stands first in
        // the selection but belongs to agency 8, so only entry 1 is billed.
        VP_VERIFY_SQL(bulk = fx.inv.topluAcentaFaturasi(1, { 3, 1 }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATISL WHERE FATID=%1"_s.arg(bulk)), 1);
        QCOMPARE(
            px.value(u"SELECT ACIKLAMA FROM OTEL_FATISL WHERE FATID=%1"_s.arg(bulk)).toString(),
            u"VN:A7 (2+1) Menüsüz=50EURO Gir. Ucr. Kur:(30)"_s);
        QCOMPARE(px.value(u"SELECT DOVIZ FROM OTEL_FATURA WHERE FATID=%1"_s.arg(bulk)).toString(),
            u"EURO"_s);
        // The invoice names the foreign currency, but its total is the local amount, 50 x 30.
        QCOMPARE(px.value(u"SELECT GTOPLAM FROM OTEL_FATURA WHERE FATID=%1"_s.arg(bulk)).toDouble(),
            1500.0);
        QCOMPARE(px.count(u"SELECT FATID FROM GIRIS WHERE GIRISID=1"_s), bulk);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRIS WHERE GIRISID=3 AND FATID IS NULL"_s), 1);
        // Entries 1 and 2 are billed by now, which leaves entry 3 of the other agency.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM QAQ_FATURALANACAK_ACENTE_GIRISLERI_DETAY"_s), 1);
    }

    // The counter corrections ask the system password, then go on after the typed number;
    // a wrong password or a number that is none changes no counter.
    void counterCorrection_data() { engineRows("counter correction"); }
    void counterCorrection()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        px.sdm().WriteConfigValue(u"Sistem"_s, u"Sistem Şifresi"_s, u"gizli"_s);
        // The spelling differs from the one in the numbers test. The correction and the drawing of
        // numbers below must both find this same row.
        px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('Arkaburo Fatura No', 7)"_s);
        const QString before = snapshot(px);
        px.core.ui.passwordAnswers = { u"yanlis"_s };
        QVERIFY(!fx.inv.sayacDuzelt(u"1500"_s, false));
        QCOMPARE(snapshot(px), before);
        px.messages().clear();
        // No password is queued here, and the only message is about the number, so bad input is
        // reported without a word about the password.
        QVERIFY(!fx.inv.sayacDuzelt(u"15A"_s, false));
        QCOMPARE(px.messages(), QStringList { u"Fatura No Sayı Olmalıdır : 15A"_s });
        QVERIFY(!fx.inv.sayacDuzelt(QString(), false));
        QCOMPARE(px.messages().last(), u"Önce Fatura NoSunu Giriniz..."_s);
        QCOMPARE(snapshot(px), before);

        // The agency counter is the screen's, whatever the letter case of its stored name.
        px.core.ui.passwordAnswers = { u"gizli"_s };
        px.core.ui.answers = { true };
        px.messages().clear();
        // The question is recorded among the messages too, so the comparison below checks both
        // texts and their order.
        QVERIFY(fx.inv.sayacDuzelt(u"1500"_s, false));
        QCOMPARE(px.messages(),
            (QStringList { u"Acenta Fatura No Sayacı 1500 Yapılsın mı ? "_s,
                u"Arkabüro İçin Son Kullanılan Fatura No Değiştirildi. Yeni Fatura No : 1500"_s }));
        // The typed number counts as the last one used, so the next invoice gets 1501. The counter
        // therefore stores one more than was typed, as the 41 after 40 shows for the other counter
        // below.
        QCOMPARE(fx.inv.FaturaNoVer(), u"1501"_s);
        QCOMPARE(
            px.count(
                u"SELECT COUNT(*) FROM SAYACLAR WHERE UPPER(TABLENAME)='ARKABURO FATURA NO'"_s),
            1);
        px.core.ui.passwordAnswers = { u"gizli"_s };
        px.core.ui.answers = { true };
        QVERIFY(fx.inv.sayacDuzelt(u"40"_s, true));
        QCOMPARE(px.count(u"SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='Onbura Fatura No'"_s), 41);
        // A caption was recorded, so the password was really asked for and not skipped.
        QVERIFY(!px.core.ui.passwordCaptions.isEmpty());
    }

    // Prepaid bar bills of the period get one invoice each, with one line per department and
    // income group and their postings linked; an unpaid bill and one outside the period get
    // none; an invoice id already taken is passed over. Failing any statement leaves all as it was.
    void posBills_data() { engineRows("pos bills"); }
    void posBills()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('YI', 'Yiyecek', 8)"_s);
        px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('IC', 'İçecek', 18)"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR) VALUES ('30', 'Bar', 'B')"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR) VALUES ('40', 'Kasa', 'K')"_s);
        const QDate today = fx.today();
        struct Bill
        {
            int id;
            double cash;
            double card;
            int daysAgo;
        };
        // Bill 11 is paid in cash and bill 12 by card, so both count. Bill 13 has no payment and
        // bill 14 is five days old. The statement is put together from two parts that are filled
        // separately, so %1 stands for the bill in the first and for the cash in the second.
        for (const Bill &b : { Bill { 11, 50, 0, 0 }, Bill { 12, 0, 21.6, 0 }, Bill { 13, 0, 0, 0 },
                 Bill { 14, 10, 0, 5 } })
            px.exec(
                u"INSERT INTO FISARSIV (FISCOUNTER, TARIH, ONAKIT, OKK) VALUES (%1, "_s.arg(b.id)
                + px.day(today.addDays(-b.daysAgo)) + u", %1, %2)"_s.arg(b.cash).arg(b.card));
        struct Posting
        {
            int bill;
            const char16_t *dept;
            const char16_t *group;
            double borc;
            int daysAgo;
        };
        int counter = 0;
        // Bill 11 has two postings in the same department and group, which must become one line, a
        // third in another group, and a fourth in department 40 of kind K, which isn't billed.
        // COUNTER runs from 1 in this order, and the checks below refer to it.
        for (const Posting &p : { Posting { 11, u"30", u"YI", 21.6, 0 },
                 Posting { 11, u"30", u"YI", 10.8, 0 }, Posting { 11, u"30", u"IC", 11.8, 0 },
                 Posting { 11, u"40", u"IC", 5.9, 0 }, Posting { 12, u"30", u"YI", 21.6, 0 },
                 Posting { 13, u"30", u"YI", 10.8, 0 }, Posting { 14, u"30", u"YI", 10.8, 5 } })
            px.exec(
                u"INSERT INTO FOLYOISL (COUNTER, FOLYONO, ADISYON, DEPT, GELIRGRUBU, BORC, TARIH) "_s
                u"VALUES (%1, 900, %2, '%3', '%4', %5, "_s.arg(++counter)
                    .arg(p.bill)
                    .arg(QString::fromUtf16(p.dept), QString::fromUtf16(p.group))
                    .arg(p.borc)
                + px.day(today.addDays(-p.daysAgo)) + u')');
        QCOMPARE(fx.inv.posAdisyonlari(today, today), (QList<int> { 11, 12 }));
        // The first id the counter gives is taken by an invoice of the desk.
        px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('OTEL_FATURA', 5)"_s);
        // The counter would give 5 first. Since that id is in use, the run must go on to 6 and 7
        // and leave this invoice as it is.
        px.exec(u"INSERT INTO OTEL_FATURA (FATID, FATNO) VALUES (5, 'X')"_s);
        // The settings an invoice reads are there, as on a database in use (a settings read
        // that fails falls back to its default and is no part of the run).
        fx.inv.yeniFatura();

        const QString before = snapshot(px);
        int failAt = 0;
        for (;; ++failAt) {
            QVERIFY2(failAt < 200, "the run never ends");
            // The answers are set again for each pass, because a pass uses some of them up before
            // its statement fails.
            px.core.ui.answers = { true, true };
            vp::test::FailingStatement failure(px.sdm().DB, failAt);
            bool failed = false;
            try {
                fx.inv.posAdisyonFaturalari(today, today);
            } catch (const std::exception &) {
                failed = true;
            }
            if (!failure.fired())
                break;
            QVERIFY2(failed, qPrintable(failure.failedStatement()));
            QVERIFY2(snapshot(px) == before, qPrintable(failure.failedStatement()));
            // Each failed pass must leave the connection outside a transaction, or the next pass
            // would run inside the old one.
            QVERIFY(!px.sdm().DB.inTransaction());
        }
        QVERIFY(failAt >= 8);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA WHERE TURADI='HARCAMA'"_s), 2);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA WHERE FATID=5 AND FATNO='X'"_s), 1);
        const int first = px.count(u"SELECT FATID FROM FOLYOISL WHERE COUNTER=1"_s);
        QCOMPARE(first, 6);
        // Three of the bill's four postings are linked. They make two lines, because the 21.6 and
        // the 10.8 share department and group.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE FATID=6"_s), 3);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATISL WHERE FATID=6"_s), 2);
        // 32.4 at 8 % is 30 before VAT, 11.8 at 18 % is 10.
        QCOMPARE(px.value(u"SELECT TOPLAM FROM OTEL_FATURA WHERE FATID=6"_s).toDouble(), 40.0);
        // The total equals what was posted: 32.4 + 11.8 = 44.2.
        QCOMPARE(px.value(u"SELECT GTOPLAM FROM OTEL_FATURA WHERE FATID=6"_s).toDouble(), 44.2);
        QCOMPARE(px.value(u"SELECT GTOPLAM FROM OTEL_FATURA WHERE FATID=7"_s).toDouble(), 21.6);
        // The till's posting, the unpaid bill and the other day's bill stay unbilled.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE FATID IS NULL"_s), 3);
        // The linked postings take both bills off the list, so a second run over the same period
        // can't invoice them again.
        QVERIFY(fx.inv.posAdisyonlari(today, today).isEmpty());
        // A bill invoiced meanwhile by another desk writes nothing.
        QVERIFY(!fx.inv.SPFO4_POS_ADISYON_FATURAKES(11, 99));
        // The call above returned false, and no invoice with the id passed to it may exist either,
        // not even one without lines.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA WHERE FATID=99"_s), 0);
        // One answer is enough here: with no bill to invoice, the run ends with its message and
        // asks nothing further.
        px.core.ui.answers = { true };
        px.messages().clear();
        QVERIFY(fx.inv.posAdisyonFaturalari(today, today).isEmpty());
        QCOMPARE(px.messages().last(), u"Bu aralıkta kesilmemiş fatura bulunamadı"_s);
    }

    // The address helpers copy the guest's or the agency's invoice data; each refuses with its
    // message and leaves the invoice as it was.
    void addressHelpers_data() { engineRows("address helpers"); }
    void addressHelpers()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        // Each address field has a different value, so the checks show which field was taken. The
        // company data feeds the second invoice address, and the private data feeds the guest
        // address.
        px.exec(u"INSERT INTO MISAFIR (MID, AD, SOYAD, FUNVAN2, ISADRES1, ISADRES2, SIRKETVD, "_s
                u"SIRKETVDNO, FADRES1, ADRES2, VATNO) VALUES (7, 'Ece', 'Su', 'Su Ltd', 'Is 1', "_s
                u"'Is 2', 'Kordon', '1112223334', 'Fatura Sk', 'Ev 2', '99')"_s);
        // FADRES is empty, so the address must be taken from the other fields. ILCE and SEHIR have
        // no field of their own in the invoice and are joined to the second and third address
        // line.
        px.exec(u"INSERT INTO ACENTA (ACENTAID, KODU, UNVANI, FADRES, ADRES1, ADRES2, ILCE, "_s
                u"ADRES3, SEHIR, VD, VDNO) VALUES (3, 'MAV', 'Mavi Tur', '', 'Liman 1', 'Kat 2', "_s
                u"'Konak', 'Blok A', 'İzmir', 'Alsancak', '5556667778')"_s);
        px.exec(u"INSERT INTO RES (KNO, ACENTAID) VALUES (900, 3)"_s);
        const int id = fx.saved(u"Ilk"_s);
        // The posting ties the invoice to folio 900, the same number that the reservation of the
        // agency and the guest's row carry.
        px.exec(u"INSERT INTO FOLYOISL (COUNTER, FOLYONO, FATID) VALUES (1, 900, "_s
            + QString::number(id) + u')');
        px.exec(u"INSERT INTO REZKISI (REZKISIID, SIRA, KNO, MID) VALUES (1, 2, 900, 7)"_s);

        Fatura f = fx.inv.oku(id);
        // A negative account number stands for a guest: -7 is the guest with MID 7. The positive 3
        // used further down isn't a guest, and the same call refuses it.
        f.CARIID = -7;
        fx.inv.ikinciFaturaBilgileri(f);
        QCOMPARE((QStringList { f.UNVANI, f.ADRES1, f.ADRES2, f.VD, f.VDNO }),
            (QStringList { u"Su Ltd"_s, u"Is 1"_s, u"Is 2"_s, u"Kordon"_s, u"1112223334"_s }));
        fx.inv.acentaBilgileri(f, 900);
        QCOMPARE((QStringList { f.UNVANI, f.ADRES1, f.ADRES2, f.ADRES3, f.VD, f.VDNO }),
            (QStringList { u"Mavi Tur"_s, u"Liman 1"_s, u"Kat 2 Konak"_s, u"Blok A İzmir"_s,
                u"Alsancak"_s, u"5556667778"_s }));
        // The invoice already holds an address, and the call puts a question to the user, so an
        // answer must be queued. The 2 passed next is the SIRA of the guest's row.
        px.core.ui.answers = { true };
        fx.inv.misafirBilgileri(f, 2);
        QCOMPARE((QStringList { f.UNVANI, f.ADRES1, f.ADRES2, f.VDNO }),
            (QStringList { u"Ece Su"_s, u"Fatura Sk"_s, u"Ev 2"_s, u"99"_s }));

        // A copy taken after the last successful call, against which the refusals are compared.
        const Fatura kept = f;
        // A refusal shows exactly one message and then leaves the operation by throwing
        // SilentAbort. A failed check inside this lambda returns only from the lambda, so the test
        // goes on to the next refusal.
        auto refused = [&](const std::function<void()> &body, const QString &message) {
            px.messages().clear();
            QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, body());
            QCOMPARE(px.messages(), QStringList { message });
            QCOMPARE(f.UNVANI, kept.UNVANI);
        };
        // There is no guest row with SIRA 3.
        refused([&] { fx.inv.misafirBilgileri(f, 3); }, u"Misafir Bilgisi Yok!"_s);
        refused([&] { fx.inv.acentaBilgileri(f, 0); }, u"Rezervasyon Seçilmedi."_s);
        f.CARIID = 3;
        refused([&] { fx.inv.ikinciFaturaBilgileri(f); },
            u"Sadece Misafir Faturalarında Kullanılır."_s);
    }

    // The invoice kind chooses the branch when the e-invoice sender data comes from the branch
    // and the setting asks for it; the account boxes show the account's codes, or the general
    // account's words for a stored invoice without account.
    void kindBranchAndAccountBoxes_data() { engineRows("kind branch"); }
    void kindBranchAndAccountBoxes()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        InvoiceFixture fx(px);
        for (const vp::TableDef &t : { vp::tables::otel(), vp::tables::subeler() })
            vp::ensureTable(px.sdm().DB, t);
        px.exec(u"INSERT INTO SUBELER (SUBEID, SUBEKODU) VALUES (2, 'B2')"_s);
        px.exec(u"INSERT INTO SUBELER (SUBEID, SUBEKODU) VALUES (4, 'B4')"_s);
        px.exec(u"INSERT INTO OTEL (OTEL, EFATURA_SUBEDENOKU) VALUES ('Park', 0)"_s);
        TFSDM &sdm = px.sdm();
        // This switch alone isn't enough. The hotel row must also say that sender data comes from
        // the branch, and it says 0 until the update below, so the first change of kind leaves the
        // branch at 0.
        sdm.WriteConfigValue(u"Fatura"_s, u"Fatura Turune Gore Sube Otomatik Degissin"_s, u"1"_s);
        sdm.WriteConfigValue(u"Fatura"_s, u"AGENCY Faturasi Icin Sube Id"_s, u"4"_s);
        sdm.WriteConfigValue(u"Fatura"_s, u"UYE Faturasi Icin Sube Id"_s, u"dört"_s);
        Fatura f = fx.inv.yeniFatura();
        f.TURADI = u"AGENCY"_s;
        fx.inv.turDegisti(f);
        QCOMPARE(f.SUBEID, 0);
        px.exec(u"UPDATE OTEL SET EFATURA_SUBEDENOKU=1"_s);
        // AGENCY takes branch 4 from its setting. GUEST has no setting written here and gets 2.
        // The setting of UYE isn't a number, and it gets 1. The same record is used throughout, so
        // each change of kind must replace the branch set before it.
        const QList<std::pair<QString, int>> kinds
            = { { u"AGENCY"_s, 4 }, { u"GUEST"_s, 2 }, { u"UYE"_s, 1 } };
        for (const auto &[kind, branch] : kinds) {
            f.TURADI = kind;
            fx.inv.turDegisti(f);
            QCOMPARE(f.SUBEID, branch);
        }

        px.exec(u"INSERT INTO OTEL_CARI (CARIID, KODU, UNVANI) VALUES (5, '120.05', 'Mavi Tur')"_s);
        f.CARIID = 5;
        QCOMPARE(fx.inv.CariBilgisiGoster(f, true), (QStringList { u"120.05"_s, u"Mavi Tur"_s }));
        f.CARIID = 0;
        // Account 0 means that there is no account. The flag decides what is shown then: the words
        // of the general account when it is false, and two empty boxes when it is true.
        QCOMPARE(
            fx.inv.CariBilgisiGoster(f, false), (QStringList { u"GENEL ACENTA"_s, u"GENEL"_s }));
        QCOMPARE(fx.inv.CariBilgisiGoster(f, true), (QStringList { QString(), QString() }));
    }
};

// The tests run with a core application and no windows, so questions, texts and passwords are
// answered from the queues of the fixture. The moc file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstParkFatura)
#include "tst_parkfatura.moc"
