// The e-invoice set-up forms on real databases: the account picker on a chart of MUH_HESAP (the
// choice, the typed new code and its checks, the proposed sub-account code, the search) and the
// registered-users list refilled from the UyumSoft stand-in, a failure at any statement leaving
// EFATURA_FIRMA as it was.
#include "core/tabledefs.h"
#include "einvoice/controller/efsetupforms.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/gui/tfhesapsec.h"
#include "einvoice/gui/tfkayitlifirma.h"
#include "einvoice/integrators/uyumsoft/tefaturauyumsoft.h"
#include "einvoice/model/efschema.h"
#include "einvoice/util/effolders.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/park/modalsupport.h"
#include "tests/support/failingstatement.h"
#include "tests/support/testdatabase.h"
#include "tests/support/uyumsoftserver.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;
using vp::test::UyumSoftServer;

namespace {

// The chart: 32 and 320 group accounts, 320.01 with the leaves 320.01.005 to 320.01.012, the
// group 600 without sub-accounts and the leaf 770.12A whose last segment is not a number.
void makeChart(vp::sql::SqlConnection &c)
{
    // HESAPID is a plain key here, not an identity, so the rows below fix their own numbers and
    // the expected results such as ID:20 can name them.
    c.execute(u"CREATE TABLE MUH_HESAP (HESAPID int NOT NULL PRIMARY KEY, KODU nvarchar(50), "
              "ACIKLAMA nvarchar(100), UCHESAP smallint, DOVIZ nvarchar(10), HESAPTIPID int)"_s);
    auto add = [&](int id, const QString &code, const QString &name, int leaf) {
        // The account type is taken from the first three characters of the code: 320.01.005 gives
        // 320 and 770.12A gives 770, while the two-character code 32 gives 32.
        c.execute(u"INSERT INTO MUH_HESAP (HESAPID,KODU,ACIKLAMA,UCHESAP,DOVIZ,HESAPTIPID) "
                  "VALUES (?,?,?,?,?,?)"_s,
            { id, code, name, leaf, u"TL"_s, code.left(3).toInt() });
    };
    add(1, u"32"_s, u"Kısa Vadeli Borçlar"_s, 0);
    add(10, u"320"_s, u"Satıcılar"_s, 0);
    add(11, u"320.01"_s, u"Yurt İçi Satıcılar"_s, 0);
    // The number is padded to three digits and the id is ten more than it: 5 becomes account 15
    // with code 320.01.005, and 12 becomes account 22 with code 320.01.012. The picker cases count
    // on this, since ID:20 is 320.01.010 and ID:21 is 320.01.011.
    for (int i = 5; i <= 12; ++i)
        add(10 + i, u"320.01.%1"_s.arg(i, 3, 10, QChar(u'0')), u"Satıcı %1"_s.arg(i), 1);
    add(30, u"600"_s, u"Yurt İçi Satışlar"_s, 0);
    add(40, u"770"_s, u"Genel Yönetim Giderleri"_s, 0);
    add(41, u"770.12A"_s, u"Kira Gideri"_s, 1);
}

// Looks an account up by its exact code and returns a copy. A code the chart lacks gives a
// default-constructed account instead of a failure, so a mistyped code in a data row shows up
// later, as a wrong proposal.
vp::EfAccount account(const QList<vp::EfAccount> &chart, const QString &code)
{
    for (const vp::EfAccount &a : chart) {
        if (a.KODU == code)
            return a;
    }
    return {};
}

// The codes of the rows a search leaves on show, in grid order. The row count still includes
// hidden rows, so each row has to be asked whether it is hidden; column 0 holds the code.
QStringList visibleCodes(const QTableWidget *grid)
{
    QStringList codes;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (!grid->isRowHidden(row))
            codes << grid->item(row, 0)->text();
    }
    return codes;
}

using Step = std::function<void(TFHesapSec *)>;

// The progress dialog's lines as they were last shown, and whether it was closed.
class ProgressUi : public vp::EfEngineUi
{
public:
    QStringList lines;
    bool closed = false;
    void showProgress(const EfProgress &progress) override
    {
        // Each call replaces the earlier lines, so after a run this holds the last state shown and
        // not a log of the states before it.
        lines = progress.flattened();
        // Showing progress again reopens the dialog, so closed is true at the end of a run only
        // when the close came after the last update.
        closed = false;
    }
    void closeProgress() override { closed = true; }
    // The engine keeps a plain pointer to this object, so it is withdrawn here, before a later
    // test could report progress to an object that is gone.
    ~ProgressUi() override { vp::setEfEngineUi(nullptr); }
};

void choose(TFHesapSec *f) { f->BtnPost->click(); }

QList<UyumSoftServer::User> serviceUsers()
{
    // The service writes the types with a capital and the registration with a time of day. The
    // refill is expected to store lower-case types and midnight, so these values differ on purpose
    // from the rows refill() expects.
    return { { u"1111111111"_s, u"urn:mail:defaultpk@deniz.example"_s, u"Deniz Gıda A.Ş."_s,
                 u"Ozel"_s, u"2016-04-01T09:15:00"_s },
        { u"2222222222"_s, u"urn:mail:pk@belediye.example"_s, u"Kumsal Belediyesi"_s, u"Kamu"_s,
            u"2017-05-02T10:00:00"_s },
        { u"33333333333"_s, u"urn:mail:pk@yildiz.example"_s, u"Yıldız Turizm Ltd."_s, u"Ozel"_s,
            u"2018-06-03T11:30:45"_s } };
}

QStringList tableRows(vp::sql::SqlConnection &c)
{
    // One string per user, so whole tables compare in one step. ID is left out: rows deleted and
    // inserted again get new identity values and still count as the same content. The time is
    // kept, which tells an old row from one the refill wrote.
    QStringList rows;
    for (const vp::EfRegisteredUser &u : vp::efReadRegisteredUsers(c))
        rows << u"%1|%2|%3|%4|%5"_s.arg(
            u.VDNO, u.KODU, u.UNVANI, u.TIPI, u.KAYITTARIHI.toString(u"yyyy-MM-dd HH:mm:ss"_s));
    return rows;
}

// The configured server and an ADO connection string that reach a test database, as the program
// hands them to the factory.
void makeUserTable(vp::sql::SqlConnection &c)
{
    // The columns apart from ID accept null, which lets the tests insert old rows without a
    // mailbox or a registration date. ID is an identity, so the inserts leave it out.
    vp::efEnsureTable(c, u"NEMRASETUP..EFATURA_FIRMA"_s, u"ID"_s,
        { { u"ID"_s, u"int IDENTITY(1,1) NOT NULL"_s }, { u"VDNO"_s, u"nvarchar(50) NULL"_s },
            { u"KODU"_s, u"nvarchar(250) NULL"_s }, { u"UNVANI"_s, u"nvarchar(500) NULL"_s },
            { u"TIPI"_s, u"nvarchar(10) NULL"_s }, { u"KAYITTARIHI"_s, u"datetime NULL"_s } });
}

} // namespace

// Lets a Step travel as a test column, stored by chooseAccount_data and fetched by chooseAccount.
// The macro has to stand outside the anonymous namespace, as it specialises a template in the
// global one.
Q_DECLARE_METATYPE(Step)

class TestGuiEfSetupForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nextSubAccountCode_data();
    void nextSubAccountCode();
    void chooseAccount_data();
    void chooseAccount();
    void startCodeAfterReopen_data() { vp::test::engineRows("reopen"); }
    void startCodeAfterReopen();
    void refill_data() { vp::test::engineRows("refill"); }
    void refill();
    void refillFailures_data() { vp::test::engineRows("failures"); }
    void refillFailures();
    void throughTheController_data() { vp::test::engineRows("controller"); }
    void throughTheController();

private:
    QTemporaryDir m_folder;
    // One server serves the whole run, so the users and answers one test sets are still there for
    // the next. A test that depends on them sets them itself.
    UyumSoftServer m_server;
};

void TestGuiEfSetupForms::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    QVERIFY(m_server.start());
    // The password holds an ampersand and letters outside ASCII, so a login succeeds only if the
    // adapter escapes and encodes it properly in its request. The refill tests give the adapter
    // the same pair.
    m_server.setAccount(u"kayit"_s, u"Gizli&Şifre"_s);
}

void TestGuiEfSetupForms::nextSubAccountCode_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("last");
    for (const QString &e : vp::test::testEngines()) {
        // A leaf is numbered among its siblings: the highest code under 320.01 is 320.01.012, so
        // the proposal is 320.01.013, whichever sibling was current.
        vp::test::newEngineRow(e, "leaf with siblings")
            << u"320.01.005"_s << 3 << u"320.01.013"_s << u"320.01.012"_s;
        // A group is numbered among its own sub-accounts, so 320.01 leads to the same proposal as
        // its leaf above.
        vp::test::newEngineRow(e, "group with sub-accounts")
            << u"320.01"_s << 3 << u"320.01.013"_s << u"320.01.012"_s;
        // With nothing below 600 there is no last code, and the numbering starts at 1, padded to
        // the given digits: 600.001 for three and 600.00001 for five.
        vp::test::newEngineRow(e, "group without sub-accounts")
            << u"600"_s << 3 << u"600.001"_s << QString();
        vp::test::newEngineRow(e, "five digits") << u"600"_s << 5 << u"600.00001"_s << QString();
        // 12A cannot be counted up, so the current code comes back with a plus sign. That sign is
        // not among the characters the refusal message in chooseAccount_data lists, which leaves
        // the user to finish the code.
        vp::test::newEngineRow(e, "segment not a number")
            << u"770.12A"_s << 3 << u"770.12A+"_s << u"770.12A"_s;
    }
}

void TestGuiEfSetupForms::nextSubAccountCode()
{
    QFETCH(QString, engine);
    QFETCH(QString, current);
    QFETCH(int, digits);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    makeChart(*c);
    const QList<vp::EfAccount> chart = vp::efReadAccounts(*c);
    // Three groups from 32 to 320.01, eight numbered leaves, then 600, 770 and 770.12A. The case
    // without any codes relies on 32 being the first row.
    QCOMPARE(chart.size(), 14);
    QCOMPARE(chart.first().KODU, u"32"_s);
    const vp::EfSubAccountCode next = vp::efNextSubAccountCode(*c, account(chart, current), digits);
    QTEST(next.code, "code");
    QTEST(next.last, "last");
}

void TestGuiEfSetupForms::chooseAccount_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    for (const QString &e : vp::test::testEngines()) {
        // No account is called 320.01.01, so the start code works as a prefix and lands on the
        // first match, 320.01.010 with id 20. It wins over the fallback 600. A result of ID: and a
        // number means an existing account; KD: and a code means a new one.
        vp::test::newEngineRow(e, "start code taken")
            << u"320.01.01"_s << u"600"_s << Step(choose) << u"ID:20"_s << QString();
        // With an empty start code the picker opens at the fallback, and the second button takes
        // the current account without any code being typed.
        vp::test::newEngineRow(e, "fallback taken by the second button")
            << QString() << u"600"_s << Step([](TFHesapSec *f) { f->bEKoduButtons[1]->click(); })
            << u"ID:30"_s << QString();
        vp::test::newEngineRow(e, "first row without codes")
            << QString() << QString() << Step(choose) << u"ID:1"_s << QString();
        vp::test::newEngineRow(e, "proposed code")
            << u"320.01.005"_s << QString() << Step([](TFHesapSec *f) {
                   // The first button moves to the last sibling, 320.01.012, and writes the next
                   // code into the editor. No account has that code yet, so the result is KD: with
                   // the code.
                   f->bEKoduButtons[0]->click();
                   QCOMPARE(f->current()->KODU, u"320.01.012"_s);
                   QCOMPARE(f->bEKodu->text(), u"320.01.013"_s);
                   f->BtnPost->click();
               })
            << u"KD:320.01.013"_s << QString();
        vp::test::newEngineRow(e, "typed code finds its account")
            << u"320"_s << QString() << Step([](TFHesapSec *f) {
                   // Real key events are needed here: they make the picker look for the typed code
                   // and move to 770. Setting the text alone would leave 320 current.
                   QTest::keyClicks(f->bEKodu, u"770"_s);
                   QCOMPARE(f->current()->KODU, u"770"_s);
                   f->BtnPost->click();
               })
            << u"ID:40"_s << QString();
        vp::test::newEngineRow(e, "double click copies the code")
            << u"770.12A"_s << QString() << Step([](TFHesapSec *f) {
                   // Once copied, the code in the editor equals that of the current account, so
                   // posting it returns that account instead of refusing it as a duplicate.
                   f->cxStdGridDblClick();
                   QCOMPARE(f->bEKodu->text(), u"770.12A"_s);
                   f->BtnPost->click();
               })
            << u"ID:41"_s << QString();
        vp::test::newEngineRow(e, "search then choose")
            << QString() << QString() << Step([](TFHesapSec *f) {
                   // The search looks in names, ignoring case, as well as in codes: gider finds
                   // Giderleri and Gideri, while 320.01.01 below finds codes by their beginning.
                   f->edtSearch->setText(u"gider"_s);
                   QCOMPARE(visibleCodes(f->cxStdGrid), (QStringList { u"770"_s, u"770.12A"_s }));
                   f->cxStdGrid->setCurrentCell(f->cxStdGrid->rowCount() - 1, 0);
                   f->edtSearch->setText(u"320.01.01"_s);
                   QCOMPARE(visibleCodes(f->cxStdGrid),
                       (QStringList { u"320.01.010"_s, u"320.01.011"_s, u"320.01.012"_s }));
                   // The last row is 770.12A, which the second search has hidden. A hidden row
                   // must not count as the current account, or posting could return one the user
                   // cannot see.
                   f->cxStdGrid->setCurrentCell(f->cxStdGrid->rowCount() - 1, 0);
                   QVERIFY(!f->current());
                   f->bEKodu->setText(u"320.01.011"_s);
                   // Setting the text sends no key event, so the handler is called directly. It
                   // finds 320.01.011 although no account was current, and posting then gives id
                   // 21.
                   f->bEKoduKeyDown();
                   f->BtnPost->click();
               })
            << u"ID:21"_s << QString();
        vp::test::newEngineRow(e, "cancelled") << u"320"_s << QString() << Step([](TFHesapSec *f) {
            // A code that would be acceptable is typed first, to show that cancelling drops it and
            // returns an empty result.
            f->bEKodu->setText(u"320.02"_s);
            f->BtnVazgec->click();
        }) << QString() << QString();
        vp::test::newEngineRow(e, "bad code refused")
            << u"320"_s << QString() << Step([](TFHesapSec *f) {
                   // The code has an empty segment between its two dots and a blank in the last
                   // one. The form must stay open after the message; the cancel then gives the
                   // empty result.
                   f->bEKodu->setText(u"320..01 x"_s);
                   f->BtnPost->click();
                   QVERIFY(f->isVisible());
                   f->BtnVazgec->click();
               })
            << QString()
            << u"\"320..01 x\" geçerli bir hesap kodu değil: kod harf, rakam, \"-\" ve noktalarla "
               "ayrılmış bölümlerden oluşur."_s;
        vp::test::newEngineRow(e, "existing code refused as a new one")
            << u"320"_s << QString() << Step([](TFHesapSec *f) {
                   // Set without a key event, so 320 stays current and 600 is taken as a new code,
                   // which fails because that account exists. The same form must then accept
                   // 320.02, which is free.
                   f->bEKodu->setText(u"600"_s);
                   f->BtnPost->click();
                   QVERIFY(f->isVisible());
                   f->bEKodu->setText(u"320.02"_s);
                   f->BtnPost->click();
               })
            << u"KD:320.02"_s << u"\"600\" kodlu hesap zaten var: Yurt İçi Satışlar"_s;
    }
}

// The picker on the chart, as the user drives it; a refused code is a message and the form stays.
void TestGuiEfSetupForms::chooseAccount()
{
    QFETCH(QString, engine);
    QFETCH(QString, start);
    QFETCH(QString, fallback);
    QFETCH(Step, step);
    QFETCH(QString, message);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    makeChart(*c);
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    bool ran = false;
    // The callback is set up before ChooseAccount because that call blocks until the form closes.
    // The ran flag proves that the form did open.
    vp::test::whenModal<TFHesapSec>([&](TFHesapSec *f) {
        QCOMPARE(f->Panel3->text(), u"Tedarikçi: Deniz Gıda"_s);
        step(f);
        ran = true;
        // A failed check inside a step leaves just that step, with the form still open. Rejecting
        // it lets ChooseAccount return, so the test reports the failure instead of hanging.
        if (f->isVisible())
            f->reject();
    });
    const QString chosen
        = TFHesapSec::ChooseAccount(nullptr, *c, u"Tedarikçi: Deniz Gıda"_s, fallback, start);
    QVERIFY(ran);
    QTEST(chosen, "result");
    QCOMPARE(ui.messages, message.isEmpty() ? QStringList() : QStringList { message });
}

// A start code missing from the first read is looked for once more in a fresh one: an account
// another desk wrote meanwhile is found.
void TestGuiEfSetupForms::startCodeAfterReopen()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    auto other = db->connect();
    makeChart(*c);
    int reads = 0;
    // The hook runs before the statement does, so the row inserted at the second chart read is
    // already there when that read runs. The insert goes through the other connection, as another
    // desk's would, and does not pass through this hook.
    c->onWillExecute = [&](vp::sql::SqlConnection &, const QString &tsql) {
        if (tsql.startsWith(u"SELECT HESAPID"_s) && ++reads == 2)
            other->execute(
                u"INSERT INTO MUH_HESAP (HESAPID,KODU,ACIKLAMA,UCHESAP,DOVIZ,HESAPTIPID) "
                "VALUES (50,'320.02.001','Yeni Satıcı',1,'TL',320)"_s);
    };
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    vp::test::whenModal<TFHesapSec>([](TFHesapSec *f) { f->BtnPost->click(); });
    // 320.02 matches the new 320.02.001 as a prefix, giving id 50. Had the picker stopped after
    // the first read, the fallback 600 would have given ID:30.
    QCOMPARE(TFHesapSec::ChooseAccount(nullptr, *c, u"Hesap"_s, u"600"_s, u"320.02"_s), u"ID:50"_s);
    QCOMPARE(reads, 2);
    // The hook refers to local variables that are destroyed before the connection is, so it is
    // removed while they still exist.
    c->onWillExecute = nullptr;
}

// The list refilled from the service's users: the old rows go, every user is a row with its type
// and registration day (the adapter keeps the day), and the search finds rows by mailbox, title or
// tax number.
void TestGuiEfSetupForms::refill()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    makeUserTable(*c);
    c->execute(u"INSERT INTO NEMRASETUP..EFATURA_FIRMA (VDNO,KODU,UNVANI,TIPI) VALUES (?,?,?,?)"_s,
        { u"9999999999"_s, u"urn:mail:eski@x.example"_s, u"Eski Firma"_s, u"ozel"_s });
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    m_server.setUsers(serviceUsers());
    m_server.setAnswerFor(u"GetEInvoiceUsers"_s, UyumSoftServer::Answer::Success);

    TEFaturaEntegrator ctl;
    auto adapter = std::make_unique<TEFaturaUyumSoft>();
    adapter->WsdlAdres = m_server.url();
    adapter->UserName = u"kayit"_s;
    adapter->Password = u"Gizli&Şifre"_s;
    adapter->Timeout = 30000;
    // The controller takes ownership of the adapter; from here on it is reached through
    // ctl.Entegrator().
    ctl.setEntegrator(std::move(adapter));

    ProgressUi progress;
    vp::setEfEngineUi(&progress);
    TFKayitliFirma form(&ctl, c.get());
    // The first read shows the one old row. The next command must leave the grid empty, so the
    // three rows counted at the end can only have come from the refill.
    form.mnuYenileClick();
    QCOMPARE(form.DBGrid1->rowCount(), 1);
    form.mnuNemraSunucudanGuncelle->trigger();
    QCOMPARE(form.DBGrid1->rowCount(), 0);
    form.mnuFirmalarıGuncelle->trigger();
    QCOMPARE(ui.messages, QStringList());
    QCOMPARE(m_server.refusals(), QStringList());
    // The old row is gone, the types are in lower case and the time is cut off: 11:30:45 in the
    // last user becomes 00:00:00.
    const QStringList expected { u"1111111111|urn:mail:defaultpk@deniz.example|Deniz Gıda A.Ş.|"
                                 "ozel|2016-04-01 00:00:00"_s,
        u"2222222222|urn:mail:pk@belediye.example|Kumsal Belediyesi|kamu|2017-05-02 00:00:00"_s,
        u"33333333333|urn:mail:pk@yildiz.example|Yıldız Turizm Ltd.|ozel|2018-06-03 00:00:00"_s };
    QCOMPARE(tableRows(*c), expected);
    QCOMPARE(form.DBGrid1->rowCount(), 3);
    QCOMPARE(form.DBGrid1->item(1, 3)->text(), u"Kumsal Belediyesi"_s);
    QVERIFY(!ctl.Entegrator()->ProgressDialog());
    QVERIFY(progress.closed);
    // The run ends with the saving notice followed by one line per saved user in the service's
    // order, hence the last four lines for three users.
    QCOMPARE(progress.lines.mid(progress.lines.size() - 4),
        (QStringList { u"Kaydediliyor. Lütfen bekleyiniz..."_s, u"Deniz Gıda A.Ş."_s,
            u"Kumsal Belediyesi"_s, u"Yıldız Turizm Ltd."_s }));

    // Each search reaches a different column: 3333 is found only in a tax number and defaultpk
    // only in a mailbox. YILDIZ shows that case does not matter. The empty search comes last, to
    // prove that the rows hidden before it come back.
    const QList<QPair<QString, QStringList>> searches {
        { u"belediye"_s, { u"Kumsal Belediyesi"_s } },
        { u"YILDIZ"_s, { u"Yıldız Turizm Ltd."_s } },
        { u"3333"_s, { u"Yıldız Turizm Ltd."_s } },
        { u"defaultpk"_s, { u"Deniz Gıda A.Ş."_s } },
        { QString(), { u"Deniz Gıda A.Ş."_s, u"Kumsal Belediyesi"_s, u"Yıldız Turizm Ltd."_s } },
    };
    for (const auto &[search, titles] : searches) {
        form.edtSearch->setText(search);
        QStringList shown;
        for (int row = 0; row < form.DBGrid1->rowCount(); ++row) {
            if (!form.DBGrid1->isRowHidden(row))
                shown << form.DBGrid1->item(row, 3)->text();
        }
        QCOMPARE(shown, titles);
    }
}

// The refill fails at each of its statements in turn, the service refuses or has no users: the
// table stays as it was, and a failure is shown as its message.
void TestGuiEfSetupForms::refillFailures()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    makeUserTable(*c);
    // These rows carry a time of day, 03:04:05, which the refill does not write. An equal
    // comparison later therefore means the old rows themselves survived.
    for (const QString &name : { u"Eski Firma"_s, u"Eski Kurum"_s })
        c->execute(u"INSERT INTO NEMRASETUP..EFATURA_FIRMA (VDNO,UNVANI,TIPI,KAYITTARIHI) "
                   "VALUES (?,?,?,?)"_s,
            { u"9999999999"_s, name, u"ozel"_s, QDateTime(QDate(2015, 1, 2), QTime(3, 4, 5)) });
    const QStringList before = tableRows(*c);
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    m_server.setUsers(serviceUsers());
    TEFaturaEntegrator ctl;
    auto adapter = std::make_unique<TEFaturaUyumSoft>();
    adapter->WsdlAdres = m_server.url();
    adapter->UserName = u"kayit"_s;
    adapter->Password = u"Gizli&Şifre"_s;
    adapter->Timeout = 30000;
    ctl.setEntegrator(std::move(adapter));
    TFKayitliFirma form(&ctl, c.get());

    int failAt = 0;
    // The failure moves one statement further in each round: 0 is the truncate, 1 to 3 are the
    // inserts and 4 is the read that follows. The loop has no end condition of its own; it stops
    // at that read or at a failed check.
    for (;; ++failAt) {
        ui.messages.clear();
        vp::test::FailingStatement failing(*c, failAt);
        form.mnuFirmalarıGuncelle->trigger();
        // Ends the otherwise endless loop if the refill runs fewer statements than expected and
        // the planned failure does not come.
        QVERIFY(failing.fired());
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages.first().contains(u"Test: statement %1 fails"_s.arg(failAt)),
            qPrintable(ui.messages.first()));
        // Past the refill's statements the list read after it fails: the refill was committed.
        if (failing.failedStatement().startsWith(u"SELECT"_s))
            break;
        // Even when the last insert fails, the truncate and the earlier inserts must be undone, so
        // the refill has to run as one transaction.
        QCOMPARE(tableRows(*c), before);
        QCOMPARE(form.DBGrid1->rowCount(), 2);
    }
    // The truncate and three rows.
    QCOMPARE(failAt, 4);
    // The failing read came after the commit, so the new users stay although the user saw an
    // error.
    QCOMPARE(tableRows(*c).size(), 3);
    // The last round replaced the old rows, so they are put back for the two cases below. Their
    // new ids do not matter, as tableRows leaves ID out.
    c->execute(u"DELETE FROM NEMRASETUP..EFATURA_FIRMA"_s);
    for (const QString &name : { u"Eski Firma"_s, u"Eski Kurum"_s })
        c->execute(u"INSERT INTO NEMRASETUP..EFATURA_FIRMA (VDNO,UNVANI,TIPI,KAYITTARIHI) "
                   "VALUES (?,?,?,?)"_s,
            { u"9999999999"_s, name, u"ozel"_s, QDateTime(QDate(2015, 1, 2), QTime(3, 4, 5)) });
    QCOMPARE(tableRows(*c), before);

    ui.messages.clear();
    m_server.setAnswerFor(
        u"GetEInvoiceUsers"_s, UyumSoftServer::Answer::Refusal, u"Yetkisiz kullanıcı"_s);
    // The service's own text is the whole message, and the refusal arrives before anything in the
    // table is touched.
    form.mnuFirmalarıGuncelle->trigger();
    QCOMPARE(ui.messages, QStringList { u"Yetkisiz kullanıcı"_s });
    QCOMPARE(tableRows(*c), before);

    ui.messages.clear();
    m_server.setAnswerFor(u"GetEInvoiceUsers"_s, UyumSoftServer::Answer::Success);
    // A successful answer without users must not empty the table: the old rows stay and no message
    // appears.
    m_server.setUsers({});
    form.mnuFirmalarıGuncelle->trigger();
    QCOMPARE(ui.messages, QStringList());
    QCOMPARE(tableRows(*c), before);
    QCOMPARE(form.DBGrid1->rowCount(), 2);
    // The refusal set above is a planned answer and is not expected in this list, which must be
    // empty after the whole test.
    QCOMPARE(m_server.refusals(), QStringList());
}

// Opened by a controller on its database: the picker's new segment as long as the controller's
// setting says, the list on the controller's host connection.
void TestGuiEfSetupForms::throughTheController()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::ensureTable(*c, vp::tables::config());
    vp::ensureTable(*c, vp::tables::sayaclar());
    makeChart(*c);
    makeUserTable(*c);
    c->execute(u"INSERT INTO NEMRASETUP..EFATURA_FIRMA (VDNO,KODU,UNVANI,TIPI) VALUES (?,?,?,?)"_s,
        { u"1111111111"_s, u"urn:mail:pk@deniz.example"_s, u"Deniz Gıda A.Ş."_s, u"ozel"_s });
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    QTemporaryDir keys;
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(nullptr, nullptr, u"CORVANAV4"_s,
        QString(), vp::test::efAdoFor(*db), nullptr, nullptr, u"-1"_s, u"Stok"_s));
    // Creation can fail and return null; the recorded messages then give the reason in the test
    // output.
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    ui.messages.clear(); // the schema upkeep's notices

    // The default is written where it was looked for; a changed value is taken.
    QCOMPARE(vp::efSubAccountDigits(*ctl), 3);
    // With four digits the first sub-account of 600 is 600.0001; the default of three would have
    // given 600.001. The picker can learn this only from the controller, which the earlier tests
    // pass as null.
    ctl->SetConfigValue(u"Hesap"_s, u"Hesap Planında Alt Hesap Basamak Sayısı"_s, u"4"_s);
    vp::test::whenModal<TFHesapSec>([](TFHesapSec *f) {
        f->bEKoduButtons[0]->click();
        f->BtnPost->click();
    });
    QCOMPARE(TFHesapSec::ChooseAccount(ctl.get(), *c, u"Hesap"_s, u"600"_s, QString()),
        u"KD:600.0001"_s);

    QStringList shown;
    vp::test::whenModal<TFKayitliFirma>([&](TFKayitliFirma *f) {
        // The titles are collected before the button closes the form, since the grid belongs to
        // it.
        for (int row = 0; row < f->DBGrid1->rowCount(); ++row)
            shown << f->DBGrid1->item(row, 3)->text();
        f->btnOk->click();
    });
    TFKayitliFirma::ShowRegisteredUsers(ctl.get());
    QCOMPARE(shown, QStringList { u"Deniz Gıda A.Ş."_s });
    QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messages.join(u'\n')));
}

// Supplies the application object that the forms need and runs the private slots as tests.
QTEST_MAIN(TestGuiEfSetupForms)
#include "tst_gui_efsetupforms.moc"
