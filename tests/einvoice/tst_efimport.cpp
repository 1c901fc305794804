// Incoming e-invoices fetched through the UyumSoft service's stand-in and imported into the
// accounting database's FATURA and FATISL, with a general ledger (MUH_HESAP) and without one
// (KVS_CARI, FATTUR), on both engines: the chosen invoices land with their lines, taxes and
// supplier accounts, a failure inside an invoice's transaction leaves nothing of it, does not move
// the last document number and sends no taken mark.
#include "core/tabledefs.h"
#include "core/userinteraction.h"
#include "efsamples.h"
#include "einvoice/controller/efimport.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/uyumsoft/tefaturauyumsoft.h"
#include "einvoice/integrators/uyumsoft/uyumsoftcontract.h"
#include "einvoice/integrators/uyumsoft/uyumsoftmapping.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "platform/soap/soapclient.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/efimportsupport.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/testdatabase.h"
#include "tests/support/uyumsoftserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;
using vp::test::UyumSoftServer;
using namespace vp::test::efimport;

class TestEfImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void importsTheChosen_data();
    void importsTheChosen();
    // Tests with engine rows only, this one among them, start their fixture with the ledger fixed
    // to true; the schema without a ledger is run through addLedgerRows.
    void failureLeavesNothing_data() { vp::test::engineRows("failure"); }
    void failureLeavesNothing();
    void lastNumberStopsBeforeAFailure_data() { vp::test::engineRows("batch"); }
    void lastNumberStopsBeforeAFailure();
    void rules_data();
    void rules();
    void testFile_data();
    void testFile();
    void overLongTextsAreCut_data() { importsTheChosen_data(); }
    void overLongTextsAreCut();
    void hostileDocuments_data();
    void hostileDocuments();
    void barNeedsThePicker_data() { vp::test::engineRows("no screens"); }
    void barNeedsThePicker();

private:
    // The order of the returned samples matters: tests take sent[0] and sent[1] as the first two
    // invoices offered and compare them by position with ui.chosen and the returned ids.
    std::vector<std::unique_ptr<TEFFatura>> offer() { return offerSamples(m_server); }

    // Program folder for the whole run. Tests that point the program at a folder of their own set
    // this one again afterwards, because theirs is deleted when the test ends.
    QTemporaryDir m_folder;
    UyumSoftServer m_server;
};

// Qt Test runs this once before the other tests and skips them all if a check here fails, so no
// test has to ask again whether the folder or the server is there.
void TestEfImport::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    QVERIFY(m_server.start());
    m_server.setAccount(kUser, kPassword);
}

// Qt Test calls this before every data row. It resets only the kind of answer; the invoices on
// offer and the document type set by hostileDocuments stay on the server until somebody replaces
// them.
void TestEfImport::init() { m_server.setAnswer(UyumSoftServer::Answer::Success); }

void TestEfImport::importsTheChosen_data() { addLedgerRows(); }

// Three fetched, two chosen: each lands with its lines; the known supplier is found by its tax
// number stored with blanks, the other is created (on the ledger from the code typed in the
// picker); both are marked taken, the third is not.
void TestEfImport::importsTheChosen()
{
    QFETCH(QString, engine);
    QFETCH(bool, ledger);
    VP_START_FIXTURE(Fixture, fx, engine, ledger, m_server.url());
    const auto sent = offer();
    ChoosingUi ui;
    // Declared after ui and therefore destroyed before it, so the reset runs while the object it
    // points to still exists. Keep this order in every test.
    UiReset uiReset(&ui);
    // The code is typed with a stray quote, and the account checked below is 320.01.005, so the
    // quote must be dropped on the way. Without a ledger the picker is not asked and this answer
    // stays unused.
    fx.chooserAnswers = { u"KD:320.01.'005"_s };

    // The ids come back in the order of the chosen invoices, which lets ids[i], ui.chosen[i] and
    // sent[i] describe the same invoice further down.
    const QList<int> ids = vp::GelenFaturalariAl(*fx.ctl, fx.chooser());
    QCOMPARE(ui.offered, 3);
    QCOMPARE(ids.size(), 2);
    QCOMPARE(fx.ctl->RememberedIds, ids);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 2);
    QCOMPARE(fx.takenUuids(), (QStringList { sent[0]->UUID(), sent[1]->UUID() }));
    // One question only: the first supplier is matched by tax number, so just the second needs a
    // code, and without a ledger the account is created with no question at all.
    QCOMPARE(fx.chooserCaptions,
        ledger ? QStringList { u"Lütfen Ada Gıda Ltd. Şti. için bir kod oluşturun. / 320"_s }
               : QStringList());

    // The supplier accounts.
    const QString accountTable = ledger ? u"MUH_HESAP"_s : u"KVS_CARI"_s;
    const QString idColumn = ledger ? u"HESAPID"_s : u"CARIID"_s;
    const QVariantMap created
        = row(*fx.c, u"SELECT * FROM %1 WHERE VDNO = '1111111111'"_s.arg(accountTable));
    QVERIFY(!created.isEmpty());
    QCOMPARE(created.value(u"UNVANI"_s).toString(), u"Ada Gıda Ltd. Şti."_s);
    QCOMPARE(created.value(u"VD"_s).toString(), ui.chosen[1]->GonderenFirma.VergiDairesi);
    QCOMPARE(created.value(u"ULKE"_s).toString(), u"Türkiye"_s);
    if (ledger) {
        QCOMPARE(created.value(u"KODU"_s).toString(), u"320.01.005"_s);
        QCOMPARE(created.value(u"HESAPTIPID"_s).toString(), u"320"_s);
        QCOMPARE(created.value(u"ACIKLAMA"_s).toString(), u"Ada Gıda Ltd. Şti."_s);
        QCOMPARE(created.value(u"UCHESAP"_s).toInt(), 1);
    } else {
        // Without a ledger nobody types a code, and the new account gets the fixed code 0.
        QCOMPARE(created.value(u"KODU"_s).toString(), u"0"_s);
        QCOMPARE(created.value(u"TIP"_s).toString(), u"CARI"_s);
    }
    const int createdId = created.value(idColumn).toInt();
    // Two accounts in total: the one already there and the new one. A third would mean that the
    // known supplier was not recognised and was created again.
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM %1"_s.arg(accountTable)), 2);

    // The invoices, field by field against what was fetched.
    for (int i = 0; i < 2; ++i) {
        // f is the invoice as it came through the service and sent[i] as it was put there.
        // Comparing the row with both tells a fault in fetching from one in writing.
        const TEFFatura &f = *ui.chosen[i];
        QCOMPARE(f.UUID(), sent[i]->UUID());
        QCOMPARE(f.GenelToplam, sent[i]->GenelToplam);
        const QVariantMap h = row(*fx.c, u"SELECT * FROM FATURA WHERE FATID = ?"_s, { ids[i] });
        QVERIFY(!h.isEmpty());
        QCOMPARE(h.value(u"UUID"_s).toString(), sent[i]->UUID());
        QCOMPARE(h.value(u"FATNO"_s).toString(), sent[i]->EFaturaNo);
        QCOMPARE(h.value(u"EFATNO"_s).toString(), sent[i]->EFaturaNo);
        QCOMPARE(h.value(u"SUBEID"_s).toInt(), 3);
        QCOMPARE(h.value(u"TUR"_s).toInt(), 1);
        QCOMPARE(h.value(u"EFATURADURUM"_s).toInt(), 1);
        QCOMPARE(h.value(u"TARIH"_s).toDateTime().date(), sent[i]->Tarih.date());
        QCOMPARE(h.value(u"UNVANI"_s).toString(), sent[i]->GonderenFirma.Unvani);
        QCOMPARE(h.value(u"VDNO"_s).toString(), sent[i]->GonderenFirma.VergiNosu());
        QCOMPARE(h.value(u"ADRES1"_s).toString(), f.GonderenFirma.AdresText());
        QCOMPARE(h.value(u"TOPLAM"_s).toDouble(), f.Toplam);
        QCOMPARE(h.value(u"KDV"_s).toDouble(), f.KdvTutar);
        QCOMPARE(h.value(u"GTOPLAM"_s).toDouble(), f.GenelToplam);
        QCOMPARE(h.value(u"EFATURA_ENTREFNO"_s).toString(), f.EntRefNo);
        QCOMPARE(h.value(u"EFATTURU"_s).toInt(), static_cast<int>(sent[i]->FaturaTuru));
        // A due date up to the year 2000 counts as no date and must be stored as NULL. An invalid
        // date falls under the same rule, because QDate::year() returns 0 for it.
        QVERIFY(h.value(u"VADE"_s).isNull() == (f.Vade.date().year() <= 2000));
        // Account 17 is the supplier already in the books and belongs to the first invoice; the
        // second must point to the account created during this run.
        const int account = i == 0 ? 17 : createdId;
        if (ledger) {
            QCOMPARE(h.value(u"FISHESAPID"_s).toInt(), account);
            QCOMPARE(h.value(u"FISTURID"_s).toInt(), 51);
            QCOMPARE(h.value(u"FISDURUMID"_s).toInt(), 0);
            QCOMPARE(h.value(u"ULKEKODU"_s).toString(), u"052"_s);
            QCOMPARE(h.value(u"DOVIZ"_s).toString(), u"TRL"_s);
            QCOMPARE(h.value(u"TEVKIFATTOPLAM"_s).toDouble(), f.TevkifatTutar);
        } else {
            QCOMPARE(h.value(u"CARIID"_s).toInt(), account);
            QCOMPARE(h.value(u"TURADI"_s).toString(), u"ALIŞ"_s);
            QCOMPARE(h.value(u"DOVIZKODU"_s).toString(), u"TRL"_s);
            QCOMPARE(h.value(u"KAPALI"_s).toInt(), 0);
        }
        const TEF_ArrayOfFaturaDetay &lines = f.FaturaDetaylari();
        QCOMPARE(lines.size(), sent[i]->FaturaDetaylari().size());
        // The query is held by reference and belongs to the connection, so it is finished after
        // the loop, before the same connection is used for the next invoice.
        QSqlQuery &q
            = fx.c->query(u"SELECT * FROM FATISL WHERE FATID = ? ORDER BY FATISLID"_s, { ids[i] });
        int n = 0;
        while (q.next()) {
            // Stops before lines[n++] would run past the end if the table holds more rows than the
            // invoice; the comparison of n after the loop catches too few rows.
            QVERIFY(n < lines.size());
            const TEFFaturaDetay &l = lines[n++];
            QCOMPARE(q.value(u"STOKID"_s).toInt(), -1);
            QCOMPARE(q.value(u"FADET"_s).toDouble(), l.Adet);
            QCOMPARE(q.value(u"ADET"_s).toDouble(), l.Adet);
            QCOMPARE(q.value(u"FBFIYAT"_s).toDouble(), l.BirimFiyat);
            QCOMPARE(q.value(u"ARATOPLAM"_s).toDouble(), l.AraToplam);
            QCOMPARE(q.value(u"KDV"_s).toDouble(), l.KdvOran);
            // Only the beginning is compared, because the line text can be the name followed by
            // the description, as "Havlu Beyaz" in rules() shows.
            QVERIFY(q.value(u"ACIKLAMA"_s).toString().startsWith(l.UrunAdi));
            QVERIFY(!q.value(u"FBIRIM"_s).toString().isEmpty());
            QCOMPARE(q.value(u"TEVKANUNKODU"_s).toString(), l.TevkifatKodu);
            // The ratio is kept as tenths in text form: a withholding of 70 percent gives 70 / 10
            // = 7 and is stored as "7/10".
            if (l.TevkifatOran > 0)
                QCOMPARE(q.value(u"TEVORAN"_s).toString(),
                    QString::number(l.TevkifatOran / 10) + u"/10"_s);
        }
        q.finish();
        QCOMPARE(n, lines.size());
    }

    // The same invoices fetched again are found in the books: nothing new, nothing marked.
    fx.logged.clear();
    ui.take = 1;
    const QList<int> again = vp::GelenFaturalariAl(*fx.ctl, fx.chooser());
    // The invoice already in the books still yields an id, although no row is added and no mark is
    // sent. The size of the returned list therefore does not count new invoices.
    QCOMPARE(again.size(), 1);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 2);
    QVERIFY(fx.takenUuids().isEmpty());
}

// Every statement of an invoice's transaction made to fail in turn: nothing of the invoice is in
// FATURA or FATISL, the last document number stays and the integrator is not told; the run where
// nothing fails imports it, marks it taken and moves the number.
void TestEfImport::failureLeavesNothing()
{
    QFETCH(QString, engine);
    Fixture fx;
    QString whyNot;
    // An engine that cannot be started fails the test when CI is set to "true" and merely skips it
    // elsewhere, so a developer without a PostgreSQL server can still run the rest.
    if (!fx.start(engine, true, m_server.url(), &whyNot)) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(whyNot));
        QSKIP(qPrintable(whyNot));
    }
    const auto sent = offer();
    ChoosingUi ui;
    ui.take = 1;
    ui.numbers = { u"41"_s };
    UiReset uiReset(&ui);
    // The last number starts at 40, one below the invoice's 41, so that any unwanted move shows in
    // the rounds that fail.
    fx.ctl->SetConfigValue(TEFaturaEntegrator::section(), kLastKey, u"40"_s);
    vp::sql::SqlConnection *acc = TEFaturaEntegrator::accountingConnection();
    QVERIFY(acc);
    int failAt = 0;
    // Each round imports the same invoice again with the failure one statement later. With one
    // line there are four statements: rounds 0 to 3 fail, and in round 4 seen ends at 4, so 4 <= 4
    // leaves the loop. That last round is the successful import which the checks after the loop
    // look at.
    for (;; ++failAt) {
        int seen = 0;
        acc->onWillExecute = [&](vp::sql::SqlConnection &c, const QString &) {
            // The order of the two conditions matters: seen grows only inside a transaction, so
            // statements outside it are neither counted nor made to fail. The throw happens once
            // per round, since seen is past failAt afterwards.
            if (c.inTransaction() && seen++ == failAt)
                throw vp::sql::SqlError(u"Test: statement %1 fails"_s.arg(failAt));
        };
        fx.logged.clear();
        vp::GelenFaturalariAl(*fx.ctl, fx.chooser());
        // The hook refers to seen, which lives for one round only, so it must be removed before
        // the round ends, and before the checks run statements of their own.
        acc->onWillExecute = nullptr;
        if (seen <= failAt)
            break;
        // These checks also protect the next round: an invoice left behind would be found in the
        // books and not imported again, and the count of statements would no longer hold.
        QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 0);
        QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATISL"_s), 0);
        QCOMPARE(fx.lastNumber(), u"40"_s);
        QVERIFY(fx.takenUuids().isEmpty());
    }
    // The check that the invoice is not there yet, the header and, for each line, its stock
    // lookup and its insert.
    QCOMPARE(failAt, 2 + 2 * int(sent[0]->FaturaDetaylari().size()));
    // Exactly one invoice after all the rounds, which shows that the failed attempts do not stand
    // in the way of a later one.
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 1);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATISL"_s), int(sent[0]->FaturaDetaylari().size()));
    QCOMPARE(fx.lastNumber(), u"41"_s);
    QCOMPARE(fx.takenUuids(), QStringList { sent[0]->UUID() });
}

// Three chosen invoices numbered 41 to 43, the second refused by the database: the first and the
// third land and are marked taken, the last number received stops at 41 so that the second is
// fetched again.
void TestEfImport::lastNumberStopsBeforeAFailure()
{
    QFETCH(QString, engine);
    Fixture fx;
    QString whyNot;
    if (!fx.start(engine, true, m_server.url(), &whyNot)) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(whyNot));
        QSKIP(qPrintable(whyNot));
    }
    const auto sent = offer();
    ChoosingUi ui;
    ui.take = 3;
    ui.numbers = { u"41"_s, u"42"_s, u"43"_s };
    UiReset uiReset(&ui);
    fx.chooserAnswers = { u"KD:320.01.005"_s };
    vp::sql::SqlConnection *acc = TEFaturaEntegrator::accountingConnection();
    int headers = 0;
    acc->onWillExecute = [&](vp::sql::SqlConnection &, const QString &sql) {
        // The blank after FATURA keeps out tables whose names merely begin that way. headers grows
        // only on a match, so the first header passes at 1, the second throws at 2 and the third
        // passes at 3.
        if (sql.startsWith(u"INSERT INTO FATURA "_s) && ++headers == 2)
            throw vp::sql::SqlError(u"Test: the second invoice fails"_s);
    };
    const QList<int> ids = vp::GelenFaturalariAl(*fx.ctl, fx.chooser());
    acc->onWillExecute = nullptr;
    // The refused invoice keeps its place in the returned list, so ids[1] can be used below to
    // look for lines it might have left. A returned id is no proof that the invoice was written.
    QCOMPARE(ids.size(), 3);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 2);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATISL WHERE FATID = %1"_s.arg(ids[1])), 0);
    QCOMPARE(fx.takenUuids(), (QStringList { sent[0]->UUID(), sent[2]->UUID() }));
    // Not 43, although the third invoice landed: the number may only advance over an unbroken run
    // of successes, otherwise the second invoice would be passed over at the next fetch.
    QCOMPARE(fx.lastNumber(), u"41"_s);
}

// The kind expected in FISTURID depends on both the text in FisTurID and whether the invoice is a
// return: "Stok" with a return gives 53, "Hizmet" with a purchase 61. The fetched purchases in
// importsTheChosen() give 51.
void TestEfImport::rules_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("fisTur");
    QTest::addColumn<bool>("iade");
    QTest::addColumn<int>("kind");
    for (const QString &e : { u"sqlite"_s, u"postgres"_s }) {
        vp::test::newEngineRow(e, "goods return") << u"Stok"_s << true << 53;
        vp::test::newEngineRow(e, "services purchase") << u"Hizmet"_s << false << 61;
    }
}

// One invoice imported directly: its kind, a zero due date, the note cut after its quotes are
// removed, the line texts, the withholding ratio without a table row, and an existing account
// chosen in the picker, whose address is kept.
void TestEfImport::rules()
{
    QFETCH(QString, engine);
    QFETCH(QString, fisTur);
    QFETCH(bool, iade);
    QFETCH(int, kind);
    Fixture fx;
    QString whyNot;
    if (!fx.start(engine, true, m_server.url(), &whyNot)) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(whyNot));
        QSKIP(qPrintable(whyNot));
    }
    fx.ctl->FisTurID = fisTur;
    auto inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
    // A UUID of its own keeps the invoice from being taken for one already in the books. Swapping
    // the two firms turns the sample's receiver into the sender, which is the side the import
    // books as the supplier.
    inv->setUUID(vp::NewGuidString());
    std::swap(inv->GonderenFirma, inv->AliciFirma);
    // No account carries this tax number, so the import has to ask the picker.
    inv->GonderenFirma.setVergiNosu(u"2222222222"_s);
    inv->GonderenFirma.Sehir = u"Manisa"_s;
    inv->FaturaTipi = iade ? TEFFaturaTip::IADE : TEFFaturaTip::ALIS;
    // 30 December 1899 is day zero of the OLE date type, a valid date that stands for an empty
    // one; the row must hold NULL instead.
    inv->Vade = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // The lengths reveal the order of the steps: 1301 characters lose the quote, leaving 1300, and
    // are cut to 1200 letters. Cutting first and removing the quote afterwards would leave only
    // 1199.
    inv->Aciklama = u"'"_s + QString(1300, u'a');
    TEF_ArrayOfFaturaDetay &lines = inv->FaturaDetaylari();
    QVERIFY(!lines.isEmpty());
    // Both lines are copies of the first sample line, taken before the list is replaced. This one
    // has a name equal to its seller code once the blanks are trimmed and a description of blanks
    // only, so its text must stay the bare "KOD-9".
    TEFFaturaDetay coded = lines[0];
    coded.UrunAdi = u"KOD-9"_s;
    coded.SaticiKodu = u" KOD-9 "_s;
    coded.Aciklama = u"  "_s;
    coded.TevkifatOran = 70;
    coded.TevkifatKodu = u"601"_s;
    TEFFaturaDetay described = lines[0];
    described.UrunAdi = u"Havlu"_s;
    described.SaticiKodu.clear();
    described.Aciklama = u"Beyaz"_s;
    lines = { coded, described };
    // The empty answer is a cancelled picker. The second one names an existing account by its id,
    // again with a stray quote that must not reach the query.
    fx.chooserAnswers = { QString(), u"ID:'17"_s };

    QCOMPARE(vp::GelenFaturaAktar(*fx.ctl, *inv, fx.chooser()), vp::EfImportOutcome::Imported);
    // A cancelled picker asks again after its message.
    QCOMPARE(fx.chooserCaptions.size(), 2);
    QCOMPARE(fx.ui.messages.count(
                 u"Lütfen "_s + inv->GonderenFirma.Unvani + u" için bir kod oluşturun."_s),
        1);
    // value(0) gives 0 on an empty list instead of running out of range; no invoice is then found
    // and the comparisons below report it.
    const int id = fx.ctl->RememberedIds.value(0);
    const QVariantMap h = row(*fx.c,
        u"SELECT FISTURID, FISHESAPID, VADE, EFATURAACIKLAMA FROM FATURA WHERE FATID = ?"_s,
        { id });
    QCOMPARE(h.value(u"FISTURID"_s).toInt(), kind);
    QCOMPARE(h.value(u"FISHESAPID"_s).toInt(), 17);
    QVERIFY(h.value(u"VADE"_s).isNull());
    QCOMPARE(h.value(u"EFATURAACIKLAMA"_s).toString(), QString(1200, u'a'));
    const QVariantMap account = row(*fx.c, u"SELECT * FROM MUH_HESAP WHERE HESAPID = 17"_s);
    // Choosing an existing account fills in the tax number and the city from the invoice but
    // leaves the stored address alone, and no second account appears.
    QCOMPARE(account.value(u"VDNO"_s).toString(), u"2222222222"_s);
    QCOMPARE(account.value(u"ADRES1"_s).toString(), u"Eski adres"_s);
    QCOMPARE(account.value(u"SEHIR"_s).toString(), u"Manisa"_s);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM MUH_HESAP"_s), 1);

    QSqlQuery &q
        = fx.c->query(u"SELECT ACIKLAMA, TEVORAN, TEVKANUNKODU, SATICIKODU FROM FATISL WHERE "
                      u"FATID = ? ORDER BY FATISLID"_s,
            { id });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"KOD-9"_s);
    QCOMPARE(q.value(1).toString(), u"7/10"_s);
    QCOMPARE(q.value(2).toString(), u"601"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"Havlu Beyaz"_s);
    // An empty withholding code and an empty seller code are stored as NULL, not as empty text.
    QVERIFY(q.value(2).isNull());
    QVERIFY(q.value(3).isNull());
    q.finish();
    QCOMPARE(fx.takenUuids(), QStringList { inv->UUID() });
}

void TestEfImport::testFile_data() { importsTheChosen_data(); }

// The test command imports test.xml of the engine's folder after deleting the earlier copies of
// read invoices there; without the file it says so, a hostile file is refused; neither writes.
void TestEfImport::testFile()
{
    QFETCH(QString, engine);
    QFETCH(bool, ledger);
    VP_START_FIXTURE(Fixture, fx, engine, ledger, m_server.url());
    vp::ensureTable(*fx.c, vp::tables::depo());
    // Only depot 7 is both a main depot and of branch 3; 5 is a main depot of another branch, and
    // 6 is of the right branch but not a main depot. With a ledger the import must pick 7, without
    // one it takes 5, where the branch does not count.
    for (const auto &[depo, main, sube] : { std::tuple { 5, 1, 9 }, { 6, 0, 3 }, { 7, 1, 3 } })
        fx.c->execute(
            u"INSERT INTO DEPO (DEPOID, ANADEPO, SUBEID) VALUES (?, ?, ?)"_s, { depo, main, sube });
    QTemporaryDir folder;
    vp::setEfProgramFolder(folder.path());
    const QString file = folder.filePath(u"test.xml"_s);

    // A missing file gives no outcome at all, which keeps it apart from an import that ran and was
    // refused.
    QCOMPARE(vp::TestFaturaAktar(*fx.ctl, fx.chooser()), std::nullopt);
    QVERIFY(fx.ui.messages.contains(u"test.xml Dosyasi dll ile ayni klasörde değil"_s));

    QVERIFY(QDir(folder.path()).mkpath(u"Actions_EFatura"_s));
    // Only the names matter here, the files stay empty. The first is named like a saved copy of a
    // read invoice and must go; the second shares the folder but not the pattern and must survive.
    const QString stale = folder.filePath(u"Actions_EFatura/Fatura_ESKI_20240101.xml"_s);
    const QString other = folder.filePath(u"Actions_EFatura/Baska.xml"_s);
    for (const QString &path : { stale, other }) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The file object closes at the end of the call, so the text is fully on disk before the
    // import opens it. Truncating matters because the second text replaces the first.
    const auto writeTest = [&](const QByteArray &text) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    writeTest("<?xml version=\"1.0\"?><!DOCTYPE Invoice [<!ENTITY x SYSTEM "
              "\"file:///etc/passwd\">]><Invoice>&x;</Invoice>");
    // A document type ends the command with an exception rather than an outcome, and the count
    // after it shows that nothing was written by then.
    QVERIFY_THROWS_EXCEPTION(vp::EfError, vp::TestFaturaAktar(*fx.ctl, fx.chooser()));
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 0);

    auto inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
    inv->setUUID(vp::NewGuidString());
    std::swap(inv->GonderenFirma, inv->AliciFirma);
    inv->Vade = QDateTime();
    // Line breaks are put between the tags, as in a file saved by an editor, so the reader must
    // not take the white space between elements for content.
    writeTest(inv->UblDocument().toUtf8().replace("><", ">\r\n<"));
    fx.logged.clear();
    QCOMPARE(vp::TestFaturaAktar(*fx.ctl, fx.chooser()), vp::EfImportOutcome::Imported);
    vp::setEfProgramFolder(m_folder.path());
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(other));
    QCOMPARE(fx.takenUuids(), QStringList { inv->UUID() });
    const int id = fx.ctl->RememberedIds.value(0);
    const QVariantMap h = row(*fx.c,
        u"SELECT UUID, DEPOID, TARIH, VADE, EFATURADURUM, EFATNO, SUBEID FROM FATURA WHERE FATID "
        u"= ?"_s,
        { id });
    QCOMPARE(h.value(u"UUID"_s).toString(), inv->UUID());
    QCOMPARE(h.value(u"EFATNO"_s).toString(), inv->EFaturaNo);
    QCOMPARE(h.value(u"SUBEID"_s).toInt(), 3);
    // The expected depots follow from the three rows inserted at the start of the test.
    QCOMPARE(h.value(u"DEPOID"_s).toInt(), ledger ? 7 : 5);
    // An invoice from the test file is stored with status 0, a fetched one with 1.
    QCOMPARE(h.value(u"EFATURADURUM"_s).toInt(), 0);
    // The file has no due date. With a ledger the invoice date takes its place, without one the
    // column stays NULL.
    if (ledger)
        QCOMPARE(h.value(u"VADE"_s).toDateTime(), h.value(u"TARIH"_s).toDateTime());
    else
        QVERIFY(h.value(u"VADE"_s).isNull());
    QSqlQuery &q
        = fx.c->query(u"SELECT ACIKLAMA FROM FATISL WHERE FATID = ? ORDER BY FATISLID"_s, { id });
    for (const TEFFaturaDetay &l : inv->FaturaDetaylari()) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), l.UrunAdi);
    }
    QVERIFY(!q.next());
    q.finish();
}

// A supplier title, an address and a line name longer than their columns land cut to the
// columns' widths in the invoice, its line and the new account, on both schemas; PostgreSQL
// refused such values before.
void TestEfImport::overLongTextsAreCut()
{
    QFETCH(QString, engine);
    QFETCH(bool, ledger);
    VP_START_FIXTURE(Fixture, fx, engine, ledger, m_server.url());
    auto inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
    inv->setUUID(vp::NewGuidString());
    std::swap(inv->GonderenFirma, inv->AliciFirma);
    inv->GonderenFirma.setVergiNosu(u"4444444444"_s);
    // Seventeen characters repeated 20 times make 340, well over the 200 compared below. The
    // Turkish letters take two bytes each in UTF-8, so a cut that counted bytes would end too
    // early.
    inv->GonderenFirma.Unvani = u"Şile Su Ürünleri "_s.repeated(20);
    inv->GonderenFirma.Cadde = u"Çağlayan Caddesi "_s.repeated(20);
    TEF_ArrayOfFaturaDetay &lines = inv->FaturaDetaylari();
    QVERIFY(!lines.isEmpty());
    // One line only, because the text is read below by a query without a condition.
    lines.resize(1);
    lines[0].UrunAdi = u"Güneş kremi "_s.repeated(50);
    // A description equal to the name must not be added to it. SQLite shows this, since it keeps
    // the whole text: 12 characters times 50 are 600, and a doubled text would be longer.
    lines[0].Aciklama = lines[0].UrunAdi;
    lines[0].SaticiKodu.clear();
    fx.chooserAnswers = { u"KD:320.01.009"_s };

    QCOMPARE(vp::GelenFaturaAktar(*fx.ctl, *inv, fx.chooser()), vp::EfImportOutcome::Imported);
    const TEFFirmaBilgi &p = inv->GonderenFirma;
    // Makes sure that the samples really exceed the width; with shorter texts the comparisons
    // below would pass without any cut.
    QVERIFY(p.Unvani.size() > 200 && p.AdresText().size() > 200);
    // PostgreSQL's columns have the declared widths; SQLite's text columns have none and keep
    // the whole text.
    const bool widths = engine == u"postgres"_s;
    const auto cut
        = [widths](const QString &text, int width) { return widths ? text.left(width) : text; };
    const QVariantMap h
        = row(*fx.c, u"SELECT UNVANI, ADRES1 FROM FATURA WHERE UUID = ?"_s, { inv->UUID() });
    QCOMPARE(h.value(u"UNVANI"_s).toString(), cut(p.Unvani, 200));
    QCOMPARE(h.value(u"ADRES1"_s).toString(), cut(p.AdresText(), 200));
    QCOMPARE(fx.c->scalar(u"SELECT ACIKLAMA FROM FATISL"_s).toString(), cut(lines[0].UrunAdi, 400));
    const QVariantMap account = row(*fx.c,
        u"SELECT * FROM %1 WHERE VDNO = '4444444444'"_s.arg(
            ledger ? u"MUH_HESAP"_s : u"KVS_CARI"_s));
    QCOMPARE(account.value(u"UNVANI"_s).toString(), cut(p.Unvani, 200));
    QCOMPARE(account.value(u"ADRES1"_s).toString(), cut(p.AdresText(), 200));
    if (ledger)
        QCOMPARE(account.value(u"ACIKLAMA"_s).toString(), cut(p.Unvani, 200));
    QCOMPARE(fx.takenUuids(), QStringList { inv->UUID() });
}

// message is a piece of the refusal text that must appear. It ties each row to its own reason, so
// a document refused for some other cause does not pass.
void TestEfImport::hostileDocuments_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    for (const QString &e : { u"sqlite"_s, u"postgres"_s }) {
        vp::test::newEngineRow(e, "outside file") << u"outside file"_s << u"DOCTYPE"_s;
        vp::test::newEngineRow(e, "entity expansion") << u"entity expansion"_s << u"DOCTYPE"_s;
        vp::test::newEngineRow(e, "deep nesting") << u"deep nesting"_s << u"derin iç içe"_s;
        vp::test::newEngineRow(e, "path in number") << u"path in number"_s << u"numarası"_s;
        vp::test::newEngineRow(e, "path in uuid") << u"path in uuid"_s << u"UUID"_s;
    }
}

// A received document with a document type (an outside file or entities that expand without
// end), nesting without end, or a number or UUID that would lead a file name out of its folder:
// refused with a progress line; the database is as it was, nothing is marked taken and every
// file written is in Actions_EFatura with a plain name.
void TestEfImport::hostileDocuments()
{
    QFETCH(QString, engine);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture fx;
    QString whyNot;
    if (!fx.start(engine, true, m_server.url(), &whyNot)) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(whyNot));
        QSKIP(qPrintable(whyNot));
    }
    QTemporaryDir root;
    // Three levels below the root, so that a name with three steps upwards still ends inside the
    // temporary folder, where the search at the end of the test can find it.
    const QString folder = root.filePath(u"a/b/c"_s);
    QVERIFY(QDir().mkpath(folder));
    vp::setEfProgramFolder(folder);
    // A guard, because a failed check returns from the test at once. It is declared after root and
    // so runs before that folder is deleted.
    const auto folderBack = qScopeGuard([this] { vp::setEfProgramFolder(m_folder.path()); });

    auto inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
    inv->setUUID(vp::NewGuidString());
    std::swap(inv->GonderenFirma, inv->AliciFirma);
    inv->GonderenFirma.setVergiNosu(u"5555555555"_s);
    inv->GonderenFirma.Unvani = u"Kıyı Ticaret"_s;
    if (kind == u"path in number"_s)
        inv->EFaturaNo = u"../../../KTC2024/000000001"_s;
    if (kind == u"path in uuid"_s)
        inv->setUUID(u"..\\..\\..\\x/../../y"_s);
    UyumSoftServer::Incoming incoming { u"L-1"_s, invoiceContent(*inv) };
    if (kind == u"outside file"_s || kind == u"entity expansion"_s) {
        incoming.raw = true;
        // The supplier's name becomes a reference to the entity declared in the envelope's
        // document type; the check after it makes sure that the text was found and replaced.
        incoming.invoiceXml.replace("Kıyı Ticaret", "&ad;");
        QVERIFY(incoming.invoiceXml.contains("&ad;"));
        // In the second form each level repeats the one below eight times: a has 16 characters, b
        // 128, c 1024 and ad 8192. Both forms must be refused for the document type itself,
        // whatever the entity holds.
        m_server.setIncomingDoctype(kind == u"outside file"_s
                ? "<!DOCTYPE s:Envelope [<!ENTITY ad SYSTEM \"file:///etc/hostname\">]>"
                : "<!DOCTYPE s:Envelope [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b "
                  "\"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY "
                  "ad \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>");
    } else if (kind == u"deep nesting"_s) {
        incoming.raw = true;
        const int levels = 100000;
        // Every opened element is closed again, so the document is well formed and only its depth
        // can be the reason for the refusal.
        incoming.invoiceXml += QByteArray("<cbc:Note>").repeated(levels)
            + QByteArray("</cbc:Note>").repeated(levels);
    }
    m_server.setIncoming({ incoming });
    // init() does not clear the document type, so without this guard the next rows would get it as
    // well.
    const auto serverBack = qScopeGuard([this] { m_server.setIncomingDoctype({}); });
    ChoosingUi ui;
    UiReset uiReset(&ui);
    // An answer is ready, yet the captions must stay empty: the refusal has to come before anyone
    // is asked for an account.
    fx.chooserAnswers = { u"KD:320.01.077"_s };

    // Takes the row counts together with the counters in SAYACLAR, so a number drawn for an
    // invoice that was then refused shows up as a difference too.
    const auto state = [&fx] {
        QStringList out;
        for (const QString &table : { u"FATURA"_s, u"FATISL"_s, u"MUH_HESAP"_s })
            out << table + u' ' + QString::number(fx.count(u"SELECT COUNT(*) FROM "_s + table));
        QSqlQuery q = fx.c->query(u"SELECT TABLENAME, SIRANO FROM SAYACLAR ORDER BY TABLENAME"_s);
        while (q.next())
            out << q.value(0).toString() + u'=' + q.value(1).toString();
        return out;
    };
    const QStringList before = state();
    // A refused answer ends the command with its error; a refused invoice is a progress line.
    QString refusal;
    try {
        QVERIFY(vp::GelenFaturalariAl(*fx.ctl, fx.chooser()).isEmpty());
    } catch (const std::exception &e) {
        refusal = vp::sql::errorMessage(e);
    }
    QCOMPARE(state(), before);
    QVERIFY(fx.takenUuids().isEmpty());
    QVERIFY(fx.chooserCaptions.isEmpty());
    // The reason may arrive either way, so the progress lines and the caught error are searched as
    // one text.
    const QString lines = ui.progress.join(u'\n') + u'\n' + refusal;
    QVERIFY2(lines.contains(message), qPrintable(lines));

    const QString actions = QDir(folder).absoluteFilePath(u"Actions_EFatura"_s) + u'/';
    // The search starts at the root and not at the program folder, and includes hidden files, so a
    // file written further up is found as well.
    QDirIterator files(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        QVERIFY2(file.absoluteFilePath().startsWith(actions), qPrintable(file.absoluteFilePath()));
        // completeBaseName() drops only the last suffix, so a name with another dot in it fails
        // the pattern just as one with blanks or other signs does.
        static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
        QVERIFY2(plain.match(file.completeBaseName()).hasMatch(), qPrintable(file.fileName()));
    }
}

// Without screens no picker is set: both bar commands refuse before anything is fetched or read.
void TestEfImport::barNeedsThePicker()
{
    QFETCH(QString, engine);
    Fixture fx;
    QString whyNot;
    if (!fx.start(engine, true, m_server.url(), &whyNot)) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(whyNot));
        QSKIP(qPrintable(whyNot));
    }
    // Invoices are on offer, so an empty result could not be mistaken for the refusal.
    offer();
    ChoosingUi ui;
    UiReset uiReset(&ui);
    // The server is shared and its list of calls goes on growing from test to test, so the test
    // compares with the count at this point instead of with zero.
    const qsizetype calls = m_server.calls().size();
    for (const auto &command : { &vp::FetchIncomingCommand, &vp::TestImportCommand }) {
        try {
            command(*fx.ctl, {});
            QFAIL("the command ran without a picker");
        } catch (const vp::EfError &e) {
            QCOMPARE(e.message(),
                u"Hesap seçme ekranı bu programda açılamıyor; gelen faturalar alınamaz."_s);
        }
    }
    QCOMPARE(m_server.calls().size(), calls);
    QCOMPARE(ui.offered, 0);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 0);
}

// Starts a QCoreApplication without the GUI parts, so the tests run on machines with no display.
// The moc file is included after it because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestEfImport)
#include "tst_efimport.moc"
