/*
 * Runs the e-invoice controller that CreateEntegrator returns on real test databases, one run per
 * engine the test support offers, and checks its answers as well as the rows it leaves behind. A
 * database test opens a Fixture through VP_EF_FIXTURE, works on settings and tables through the
 * controller or the fixture's own connection, and compares the two views. The message handler, the
 * key file and the host connection belong to the process, not to a controller. Tests that build a
 * controller therefore install their own handler first and hold an EngineConnectionsReset. The
 * threaded tests use the same calls from several threads to check the key file and the number
 * counters.
 */
#include "core/tabledefs.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/util/eferror.h"
#include "platform/sql/adoconnectionstring.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

/// Records messages and gives the answer it was told to every question.
class AnsweringInteraction : public vp::test::RecordingInteraction
{
public:
    // Stays false unless a test sets it, so a question that no test expected is answered with no.
    bool answer = false;
    // Kept apart from the recorded messages, so that a test can tell a question from a notice.
    QStringList questions;
    // The text is stored before the answer goes back, so it can be checked even when a no makes
    // the caller throw.
    bool confirm(const QString &text) override
    {
        questions.append(text);
        return answer;
    }
};

// Adds nothing but a name to the base class. The account fields a test reads from it, such as
// UserName and Password, were therefore filled through the base.
class DenemeAdapter : public TEFaturaEntegratorBase
{
public:
    QString EntegratorAdi() const override { return u"Deneme"_s; }
};

// Shared by the OTEL and SUBELER tables of setupIntegrator. The order matters: SUBELER takes the
// list from the third entry on by cutting at each comma and blank, which drops VDNO and
// EFATURA_SUBEDENOKU. New columns must come after these two, and no column type may contain a
// comma followed by a blank.
const QString companyColumns = u"VDNO NVARCHAR(20), EFATURA_SUBEDENOKU BIT, "
                               u"EFATURA_GONETIKET NVARCHAR(250), EFATURA_PKUTUSU NVARCHAR(250), "
                               u"EFATURA_SUBEKODU NVARCHAR(50), EFATURA_PREFIKS NVARCHAR(3), "
                               u"EFATURA_ONLINE_PREFIKS NVARCHAR(3), EARSIV_PREFIKS NVARCHAR(3), "
                               u"EARSIV_ONLINE_PREFIKS NVARCHAR(3), EARSIV_KASAKODU NVARCHAR(250), "
                               u"EFATURA_WSDL NVARCHAR(250), EFATURA_KULLANICI NVARCHAR(50), "
                               u"EFATURA_PAROLA NVARCHAR(200), EARSIV_WSDL NVARCHAR(250), "
                               u"EARSIV_KULLANICI NVARCHAR(50), EARSIV_PAROLA NVARCHAR(200)"_s;

/// The configured server and an ADO connection string that reach a test database, as the
/// program hands them to the factory.
/// A park-host controller on a test database with CONFIG and SAYACLAR, its messages recorded and
/// its password key in a folder of its own.
struct Fixture
{
    // Members are destroyed in reverse order, so the database declared first goes last, after the
    // controller and the connection that use it.
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    AnsweringInteraction ui;
    QTemporaryDir keys;
    // As the last member it is destroyed first, while ui, whose address open() has handed out,
    // still exists.
    vp::test::EngineConnectionsReset reset;

    // Fails in two ways that the caller can tell apart: db is empty when no test database could be
    // made, and set when the factory gave no controller. VP_EF_FIXTURE skips or fails according to
    // this.
    bool open(const QString &engine, QString *whyNot, const QString &program = u"CORVANAV4"_s)
    {
        db = vp::test::TestDatabase::create(engine, whyNot);
        if (!db)
            return false;
        // This connection is separate from the one the factory opens from the ADO string, so what
        // is read here is what the controller really stored.
        c = db->connect();
        // Both tables have to exist before the factory runs, because building the controller
        // already writes settings into CONFIG.
        vp::ensureTable(*c, vp::tables::config());
        vp::ensureTable(*c, vp::tables::sayaclar());
        // The handler and the key file are set before the controller is built. Notices given
        // during creation are then recorded, and a password sealed later uses the key in this
        // fixture's folder.
        vp::setEfInteraction(&ui);
        vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
        // Only the host database gets a connection string; the accounting one before it stays
        // empty. The branch number -1 and the text Stok come back from AktifSubeID() and FisTurID
        // in the factory test.
        ctl.reset(CreateEntegrator(nullptr, nullptr, program, QString(), vp::test::efAdoFor(*db),
            nullptr, nullptr, u"-1"_s, u"Stok"_s));
        return ctl != nullptr;
    }

    // Reads past the controller, so a sealed password appears here in its stored form and not
    // opened.
    QVariant stored(const QString &section, const QString &key, const QString &prog)
    {
        return c->scalar(
            u"SELECT VALUESTR FROM CONFIG WHERE PROGNAME = ? AND SECTIONSTR = ? AND KEYNAME = ?"_s,
            { prog, section, key });
    }
    // Counts the key over all programs and sections. A result of 1 thus also rules out a second
    // row written under another program name.
    int rows(const QString &key)
    {
        return c->scalar(u"SELECT COUNT(*) FROM CONFIG WHERE KEYNAME = ?"_s, { key }).toInt();
    }
};

// A macro and not a function, because QSKIP and QFAIL leave the function they stand in, which has
// to be the test itself. A missing database skips the test on a developer's machine but fails it
// where CI is "true". A database without a controller fails everywhere, with the recorded messages
// as the reason. The optional last argument is the program name, and __VA_OPT__ drops the comma
// when there is none.
#define VP_EF_FIXTURE(fx, engine, ...)                                                             \
    Fixture fx;                                                                                    \
    {                                                                                              \
        QString whyNot;                                                                            \
        if (!fx.open(engine, &whyNot __VA_OPT__(, ) __VA_ARGS__)) {                                \
            if (!fx.db && qEnvironmentVariable("CI") != QLatin1String("true"))                     \
                QSKIP(qPrintable(whyNot));                                                         \
            QFAIL(qPrintable(whyNot + fx.ui.messages.join(u'\n')));                                \
        }                                                                                          \
    }

} // namespace

// Holds no data of its own: each test makes what it needs. Qt Test runs the private slots and
// feeds the rows of a slot ending in _data to the slot of the same name.
class TestEfEntegrator : public QObject
{
    Q_OBJECT

private slots:
    // The kind -1 with an empty name stands for a program that is not known. "KVS " ends in a
    // blank that belongs to the name, since settings are stored under it. KVSV4 and SERVICE share
    // that name but differ in kind, so the kind cannot be worked out from the name.
    void hostKinds_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("programName");
        QTest::newRow("park, lower case") << u"corvanav4"_s << 1 << u"HOTEL"_s;
        QTest::newRow("accounting") << u"KVSV4"_s << 0 << u"KVS "_s;
        QTest::newRow("hospital") << u"Halvexa"_s << 2 << u"HALVEXA"_s;
        QTest::newRow("standalone") << u"ENTEGRATOR"_s << 3 << u"EFaturaEnt"_s;
        QTest::newRow("service") << u"SERVICE"_s << 4 << u"KVS "_s;
        QTest::newRow("unknown") << u"CORVANAV3"_s << -1 << QString();
    }
    void hostKinds()
    {
        QFETCH(QString, program);
        QFETCH(int, kind);
        QFETCH(QString, programName);
        // An empty result is turned into the -1 and empty name of the table, so known and unknown
        // programs go through the same two comparisons. "corvanav4" has to give 1 and HOTEL, which
        // shows that upper and lower case do not matter.
        const std::optional<EfHostKind> k = efHostKindOf(program);
        QCOMPARE(k ? k->kind : -1, kind);
        QCOMPARE(k ? k->programName : QString(), programName);
    }

    // An unknown program gets its message and none, and the list of the call never shows a
    // connection string.
    void unknownProgramGetsNone()
    {
        vp::test::RecordingInteraction ui;
        vp::test::EngineConnectionsReset reset;
        vp::setEfInteraction(&ui);
        QObject form;
        // The object name is what the call list below shows as Sender.
        form.setObjectName(u"FPFatura"_s);
        // The first connection string carries a password that would be easy to find in a message,
        // the second is empty. This covers both ways of listing one: a filled string is replaced
        // by a notice, an empty one is shown as two quotes.
        std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(nullptr, &form, u"CORVANAV3"_s,
            u"Provider=SQLOLEDB.1;Password=gizli123;Initial Catalog=X"_s, QString(), nullptr,
            nullptr, u"1"_s, QString()));
        QVERIFY(!ctl);
        // The refusal comes first and the list of the call's arguments second; the checks below
        // rely on this order.
        QCOMPARE(ui.messages.size(), 2);
        QCOMPARE(ui.messages[0],
            u"'CORVANAV3' Progamının bu sürümü modülde desteklenmemektedir.\n\nGüncel sürüme "
            u"yükseltmek için bayiniz ile irtibat kurunuz."_s);
        QVERIFY(ui.messages[1].startsWith(u"Entegrator OLUŞTURULAMADI!"_s));
        QVERIFY(ui.messages[1].contains(u"Sender = FPFatura,"_s));
        QVERIFY(ui.messages[1].contains(u"AKVSDB = ** Bağlantı metni gizlenmiştir **,"_s));
        QVERIFY(ui.messages[1].contains(u"AOTELDB = '',"_s));
        QVERIFY(!ui.messages[1].contains(u"gizli123"_s));
        QVERIFY(ui.messages[1].endsWith(u")\r\n\r\nresult: CreateEntegrator = nil"_s));
    }

    // Without connections the controller comes back without connections and adapter.
    void noConnections()
    {
        vp::test::RecordingInteraction ui;
        vp::test::EngineConnectionsReset reset;
        vp::setEfInteraction(&ui);
        std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(nullptr, nullptr, u"CORVANAV4"_s,
            QString(), QString(), nullptr, nullptr, u"5"_s, QString()));
        // Empty connection strings are no reason to refuse a known program: there is a controller,
        // and no message.
        QVERIFY(ctl);
        QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messages.join(u'\n')));
        // Both are asked of the class and not of ctl, because the connections are shared by the
        // whole process. One left over from another test would show up here.
        QVERIFY(!TEFaturaEntegrator::hostConnection());
        QVERIFY(!TEFaturaEntegrator::accountingConnection());
        QVERIFY(!ctl->Entegrator());
        QVERIFY(ctl->EntegratorAdi().isEmpty());
    }

    // The factory opens the host database from its ADO string and writes the rows of the
    // unsent-invoice check; the controller lets the connection go with itself.
    void factoryOnHostDatabase_data() { vp::test::engineRows("factory"); }
    void factoryOnHostDatabase()
    {
        QFETCH(QString, engine);
        VP_EF_FIXTURE(fx, engine);
        // The schema upkeep on the new connection gives its notices, nothing else; a database
        // without the host's invoice tables cannot hold the e-invoice views, which it says.
        for (const QString &m : std::as_const(fx.ui.messages))
            QVERIFY2(
                m.contains(u"oluşturulacak"_s) || m.startsWith(u"View Oluştur ("_s), qPrintable(m));
        QVERIFY(TEFaturaEntegrator::hostConnection());
        QVERIFY(!TEFaturaEntegrator::accountingConnection());
        // Kind 1 is what hostKinds expects for CORVANAV4, the fixture's default program.
        QCOMPARE(TEFaturaEntegrator::hostKind(), 1);
        QCOMPARE(fx.ctl->FisTurID, u"Stok"_s);
        QCOMPARE(fx.ctl->AktifSubeID(), u"-1"_s);
        const QString s = u"EFaturaEnt"_s;
        // The test did not write these two rows. Building the controller looked the settings up
        // and stored their defaults under HOTEL: the check is off (0), and stopping is on (1) for
        // the time the check is switched on.
        QCOMPARE(
            fx.stored(s, u"EFaturalarda Onceki Tarihli Gonderilmemis Fatura Kontrolu Yapilsin"_s,
                  u"HOTEL"_s)
                .toString(),
            u"0"_s);
        QCOMPARE(fx.stored(s, u"EFaturalarda Onceki Tarihli Gonderilmemis Fatura Varsa Durdur"_s,
                       u"HOTEL"_s)
                     .toString(),
            u"1"_s);
        // The controller has to be gone before the class is asked for its connection. The fixture
        // then holds an empty pointer, so nothing is deleted twice.
        fx.ctl.reset();
        QVERIFY(!TEFaturaEntegrator::hostConnection());
    }

    // A missing setting is written with its default under the program name it was looked up
    // with; the next read finds the row and its value.
    void settingsDefaults_data() { vp::test::engineRows("defaults"); }
    void settingsDefaults()
    {
        QFETCH(QString, engine);
        VP_EF_FIXTURE(fx, engine);
        TEFaturaEntegrator &e = *fx.ctl;
        const QString s = u"EFaturaEnt"_s;
        // An empty third argument means the program name of the host, so the new row is found
        // under HOTEL.
        QCOMPARE(e.GetConfigValue(s, u"Arsiv Kasa Kodu"_s, {}, u"MERKEZ"_s), u"MERKEZ"_s);
        QCOMPARE(fx.stored(s, u"Arsiv Kasa Kodu"_s, u"HOTEL"_s).toString(), u"MERKEZ"_s);
        // With a program name given, the default is stored under that name and not under the
        // host's.
        QCOMPARE(
            e.GetConfigValue(s, u"Default XSLT ler Sube Bazli Olsun"_s, u"KVS "_s, u"0"_s), u"0"_s);
        QCOMPARE(
            fx.stored(s, u"Default XSLT ler Sube Bazli Olsun"_s, u"KVS "_s).toString(), u"0"_s);
        // Changes the row behind the controller's back. Getting KASA2 and not MERKEZ shows that
        // the value is read from the table again, and that the default passed in does not
        // overwrite a row that exists.
        fx.c->execute(u"UPDATE CONFIG SET VALUESTR = 'KASA2' WHERE KEYNAME = 'Arsiv Kasa Kodu'"_s);
        QCOMPARE(e.GetConfigValue(s, u"Arsiv Kasa Kodu"_s, {}, u"MERKEZ"_s), u"KASA2"_s);
        QCOMPARE(fx.rows(u"Arsiv Kasa Kodu"_s), 1);

        // The getters' defaults.
        QVERIFY(!e.IsTestMode());
        QVERIFY(e.AutoNumberOnSend());
        QVERIFY(!e.RefreshUuidBeforeSend());
        QCOMPARE(e.ErpKoduSetting(), u"CRV30002"_s);
        QCOMPARE(e.BelgeVersiyonSetting(), u"1.2"_s);
        // Still MERKEZ although Arsiv Kasa Kodu now holds KASA2: the two are separate settings.
        QCOMPARE(e.ArsivSubeKodu(), u"MERKEZ"_s);
        QCOMPARE(e.TimeoutSetting(), 0);
        // An empty text counts as a time-out of 0 and not as an error. The next write changes the
        // same row, which the row count at the end confirms.
        e.SetConfigValue(s, u"Baglanti timeout"_s, QString());
        QCOMPARE(e.TimeoutSetting(), 0);
        e.SetConfigValue(s, u"Baglanti timeout"_s, u"30000"_s);
        QCOMPARE(e.TimeoutSetting(), 30000);
        QCOMPARE(fx.rows(u"Baglanti timeout"_s), 1);
    }

    // Test accounts are read only in test mode, and an empty test value falls back to the
    // production one.
    void testModeAccounts_data() { vp::test::engineRows("testmode"); }
    void testModeAccounts()
    {
        QFETCH(QString, engine);
        VP_EF_FIXTURE(fx, engine);
        TEFaturaEntegrator &e = *fx.ctl;
        const QString s = u"EFaturaEnt"_s;
        const QString t = u"EFaturaEnt - Test"_s;
        // The production values go into section s and the test values into section t, where the
        // same setting has a different key name.
        e.SetConfigValue(s, u"Entegrator Wsdl Adresi"_s, u"https://canli.example/ws"_s);
        e.SetConfigValue(s, u"Kullanici Adi"_s, u"canli"_s);
        e.SetConfigValue(t, u"Test Entegrator Giden Wsdl Adresi"_s, u"https://test.example/ws"_s);
        e.SetConfigValue(t, u"Test Entegrator Alici Vergi No"_s, u"1234567890"_s);
        QCOMPARE(e.GidenWsdl(), u"https://canli.example/ws"_s);
        // The number is stored, but test mode is off, so it is not given out. The count of 0 below
        // shows that the test user was not even looked up, since looking up a missing setting
        // would have written a row.
        QCOMPARE(e.TestAliciVkn(), QString());
        QCOMPARE(fx.rows(u"Test Entegrator Giden Kullanici Adi"_s), 0);

        // The switch works on the controller that already exists, with no new setup: the same
        // getters give other answers from here on.
        e.SetConfigValue(t, u"Test Devrede"_s, u"1"_s);
        QVERIFY(e.IsTestMode());
        QCOMPARE(e.GidenWsdl(), u"https://test.example/ws"_s);
        QCOMPARE(e.TestAliciVkn(), u"1234567890"_s);
        // Test mode looks at the test key first. No test user is stored, so the lookup leaves a
        // row for it and the answer is the production user "canli". Once "deneme" is stored in
        // that row, it wins.
        QCOMPARE(e.GidenKullaniciAdi(), u"canli"_s);
        QCOMPARE(fx.rows(u"Test Entegrator Giden Kullanici Adi"_s), 1);
        e.SetConfigValue(t, u"Test Entegrator Giden Kullanici Adi"_s, u"deneme"_s);
        QCOMPARE(e.GidenKullaniciAdi(), u"deneme"_s);
        // The incoming address has no test value, and the outgoing test address is not used in its
        // place.
        QCOMPARE(e.GelenWsdl(), u"https://canli.example/ws"_s);
    }

    // Passwords are kept sealed with the key file, which only the program's user can read; a
    // value sealed with another key is refused with a message, not given out garbled.
    void passwordsStoredProtected_data() { vp::test::engineRows("passwords"); }
    void passwordsStoredProtected()
    {
        QFETCH(QString, engine);
        VP_EF_FIXTURE(fx, engine);
        TEFaturaEntegrator &e = *fx.ctl;
        const QString s = u"EFaturaEnt"_s;
        // The letter Ş is outside ASCII, so the way there and back also checks that the text
        // encoding survives sealing.
        e.SetConfigValue(s, u"Parola"_s, u"Gizli-Şifre1"_s);
        const QString stored = fx.stored(s, u"Parola"_s, u"HOTEL"_s).toString();
        // The prefix marks a sealed value. Text without it is not opened but returned as it is,
        // which the value "elle" relies on.
        QVERIFY(stored.startsWith(u"ENC1:"_s));
        QVERIFY(!stored.contains(u"Gizli"_s));
        QCOMPARE(e.GetConfigValue(s, u"Parola"_s), u"Gizli-Şifre1"_s);
        QCOMPARE(e.GidenParola(), u"Gizli-Şifre1"_s);
        // Picks out the group and other bits and expects none of them; the owner's bits are not
        // compared. The file exists by now because sealing the password above made the key.
        QCOMPARE(QFileInfo(vp::efSecretKeyFile()).permissions()
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther),
            QFileDevice::Permissions());
        // A value typed into the table by hand is read as it stands.
        fx.c->execute(u"UPDATE CONFIG SET VALUESTR = 'elle' WHERE KEYNAME = 'Parola'"_s);
        QCOMPARE(e.GetConfigValue(s, u"Parola"_s), u"elle"_s);
        // Another key cannot open it.
        e.SetConfigValue(s, u"Parola"_s, u"Gizli-Şifre1"_s);
        // The password was sealed again just before, because "elle" is plain text and would be
        // read under whatever key is set. The new folder is empty, so the key that sealed the
        // value is not at the new path.
        QTemporaryDir other;
        vp::setEfSecretKeyFile(other.filePath(u"baska.key"_s));
        QVERIFY_THROWS_EXCEPTION(vp::EfError, e.GetConfigValue(s, u"Parola"_s));
    }

    // Workstations that seal their first password at the same moment make one key between
    // them: every value sealed then opens with the key left on disk.
    void oneKeyForWorkstationsStartedAtOnce()
    {
        // The folder starts without a key file, so all eight threads begin by needing a new one.
        // No database takes part.
        QTemporaryDir keys;
        vp::setEfSecretKeyFile(keys.filePath(u"yeni.key"_s));
        constexpr int desks = 8;
        // Given its full size before the threads start, so that each thread assigns its own
        // element and none has to grow the list.
        QStringList sealed(desks);
        std::vector<std::thread> threads;
        // The thread takes i by value, because the loop changes it while the threads run.
        for (int i = 0; i < desks; ++i)
            threads.emplace_back([&sealed, i] { sealed[i] = vp::efProtect(u"şifre-%1"_s.arg(i)); });
        for (std::thread &t : threads)
            t.join();
        // Opening starts after all threads have ended, with the one key then on disk. A thread
        // that had sealed with a key another thread later replaced would fail here.
        for (int i = 0; i < desks; ++i)
            QCOMPARE(vp::efUnprotect(sealed[i]), u"şifre-%1"_s.arg(i));
        // The key must be the only file left, so making it may leave no temporary or lock file
        // behind.
        QCOMPARE(QDir(keys.path()).entryList(QDir::Files), QStringList { u"yeni.key"_s });
    }

    // The adapter is set up from the settings: refused with its message when switched off,
    // unnamed or unknown; else it gets the account (the password opened), the time-out and the
    // engine-wide values.
    void setupIntegrator_data()
    {
        // Each case runs once per engine. An empty message marks the case that has to succeed, and
        // the test branches on that.
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        for (const QString &e : vp::test::testEngines()) {
            // The name is a supported one here, so the refusal can come only from the switch being
            // 0. The other cases have the switch at 1 and differ in the name.
            vp::test::newEngineRow(e, "off")
                << u"0"_s << u"izibiz"_s << u"Lütfen entegratör ayarlarınızı kontrol edin."_s;
            vp::test::newEngineRow(e, "unnamed")
                << u"1"_s << QString()
                << u"\"Entegrator Firmasi\" parametresine çalıştığınız firmanın adını yazın."_s;
            vp::test::newEngineRow(e, "unknown")
                << u"1"_s << u"Başka"_s
                << u"Başka isimli entegratör desteklenmiyor yada yanlış yazılmış olabilir."_s;
            vp::test::newEngineRow(e, "izibiz") << u"1"_s << u"izibiz"_s << QString();
        }
    }
    void setupIntegrator()
    {
        QFETCH(QString, engine);
        QFETCH(QString, used);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // The program's own adapters first, so that the stand-in takes the place of one of them.
        vp::registerIntegratorAdapters();
        vp::RegisterIntegratorClass(
            u"TEFaturaIziBiz"_s, [] { return std::make_unique<DenemeAdapter>(); });
        VP_EF_FIXTURE(fx, engine);
        TEFaturaEntegrator &e = *fx.ctl;
        const QString s = u"EFaturaEnt"_s;
        // The settings have to be in place before SetupIntegrator reads them. The password is
        // sealed on its way into the table and must reach the adapter as "p@ss" again.
        e.SetConfigValue(s, u"Entegrator Kullaniliyor"_s, used);
        e.SetConfigValue(s, u"Entegrator Firmasi"_s, name);
        e.SetConfigValue(s, u"Kullanici Adi"_s, u"firma"_s);
        e.SetConfigValue(s, u"Parola"_s, u"p@ss"_s);
        e.SetConfigValue(s, u"Entegrator Wsdl Adresi"_s, u"https://ef.example/ws"_s);
        e.SetConfigValue(s, u"Baglanti timeout"_s, u"30000"_s);
        // With true a refusal is thrown with its message, with false the same refusal is a plain
        // false. No adapter may be left behind after it.
        if (!message.isEmpty()) {
            try {
                e.SetupIntegrator(true);
                QFAIL("set up without an integrator");
            } catch (const vp::EfError &err) {
                QCOMPARE(err.message(), message);
            }
            QVERIFY(!e.Entegrator());
            QVERIFY(!e.SetupIntegrator(false));
            return;
        }
        QVERIFY(e.SetupIntegrator(true));
        // A plain pointer used to the end of the test: the later branch changes have to update the
        // fields of this same adapter.
        TEFaturaEntegratorBase *a = e.Entegrator();
        QVERIFY(a);
        QCOMPARE(e.EntegratorAdi(), u"Deneme"_s);
        QCOMPARE(a->UserName, u"firma"_s);
        QCOMPARE(a->Password, u"p@ss"_s);
        QCOMPARE(a->WsdlAdres, u"https://ef.example/ws"_s);
        QCOMPARE(a->ArsivKasaKodu, u"MERKEZ"_s);
        QCOMPARE(a->Timeout, 30000);
        QVERIFY(!a->TestMode);
        // This flag and BelgeVersiyon are values of the vp namespace and not fields of the
        // adapter, so they hold for the whole process.
        QVERIFY(vp::AlindiIsaretle);
        QCOMPARE(vp::BelgeVersiyon, u"1.2"_s);
        // The setting's name ends in the integrator's name in capitals, so "izibiz" is looked up
        // as IZIBIZ and stored with the default 1.
        QCOMPARE(
            fx.stored(s, u"Entegrator Fatura Alindiginda Isaretle IZIBIZ"_s, u"HOTEL"_s).toString(),
            u"1"_s);
        // The controller has hooked itself into this callback. It puts the document type in front
        // of the key, so FATURA is stored as "FATURA Son Alinan Belge No".
        a->OnSetLastDocumentNo(u"GIB2026000000042"_s, u"FATURA"_s);
        QCOMPARE(e.GetConfigValue(s, u"FATURA Son Alinan Belge No"_s), u"GIB2026000000042"_s);

        // The company's account in OTEL, or its branch's when each branch is its own company.
        fx.c->execute(
            u"CREATE TABLE OTEL ("_s + companyColumns + u", EARSIV_SUBEKODU NVARCHAR(50))"_s);
        // The branch table has SUBEVDNO for its tax number and no EFATURA_SUBEDENOKU, which is why
        // the first two shared columns are cut off.
        fx.c->execute(u"CREATE TABLE SUBELER (SUBEID INT, SUBEKODU NVARCHAR(50), SUBEVDNO "
                      u"NVARCHAR(20), "_s
            + companyColumns.section(u", "_s, 2) + u')');
        // The row bypasses the controller, so the password has to be sealed by hand. The 0 in
        // EFATURA_SUBEDENOKU makes this company row count for its branches too.
        fx.c->execute(u"INSERT INTO OTEL (VDNO, EFATURA_SUBEDENOKU, EFATURA_GONETIKET, "
                      u"EFATURA_PREFIKS, EARSIV_SUBEKODU, EFATURA_KULLANICI, EFATURA_PAROLA) "
                      u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            { u"123 456 7890"_s, 0, u"urn:mail:defaultgb@park.example"_s, u"PRK"_s, u"ANA"_s,
                u"otel"_s, vp::efProtect(u"otel-şifre"_s) });
        fx.c->execute(u"INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEVDNO, EFATURA_PREFIKS) VALUES "
                      u"(?, ?, ?, ?)"_s,
            { 3, u"SB3"_s, u"98765432109"_s, u"SBE"_s });
        // Choosing a branch loads the account again. Branch 3 has a row of its own, but with the
        // flag at 0 all values come from OTEL. The blanks in "123 456 7890" stay in
        // BranchTaxNumber and are gone in the adapter's number.
        e.setAktifSubeID(u"3"_s);
        QCOMPARE(e.BranchTaxNumber(3), u"123 456 7890"_s);
        QCOMPARE(a->VKN_TCKN, u"1234567890"_s);
        QCOMPARE(a->GondericiEtiket, u"urn:mail:defaultgb@park.example"_s);
        QCOMPARE(e.FaturaPre, u"PRK"_s);
        QCOMPARE(a->ArsivSubeKodu, u"ANA"_s);
        QCOMPARE(a->UserName, u"otel"_s);
        QCOMPARE(a->Password, u"otel-şifre"_s);
        // With the flag at 1 the branch row is read instead. For branch -1 the test expects the
        // values of branch 3, the one row SUBELER holds.
        fx.c->execute(u"UPDATE OTEL SET EFATURA_SUBEDENOKU = 1"_s);
        e.setAktifSubeID(u"-1"_s);
        QCOMPARE(a->VKN_TCKN, u"98765432109"_s);
        QCOMPARE(e.FaturaPre, u"SBE"_s);
        QCOMPARE(a->ArsivSubeKodu, u"SB3"_s);
        QCOMPARE(e.BranchTaxNumber(3), u"98765432109"_s);
        // A branch without a row is an error here and does not fall back to the company's number.
        QVERIFY_THROWS_EXCEPTION(vp::EfError, e.BranchTaxNumber(4));
        // Neither number may have been reported so far, so ten digits (1234567890) and eleven
        // (98765432109) both pass.
        QVERIFY2(fx.ui.messages.filter(u"vergi kimlik"_s).isEmpty(),
            qPrintable(fx.ui.messages.join(u'\n')));
        // A tax number of the wrong length is only reported.
        fx.c->execute(u"UPDATE SUBELER SET SUBEVDNO = '12345'"_s);
        // Five digits are neither ten nor eleven. The change of branch goes through without an
        // exception and leaves exactly one message.
        e.setAktifSubeID(u"3"_s);
        QCOMPARE(fx.ui.messages.filter(u"vergi kimlik"_s),
            QStringList { u"12345 vergi kimlik numaranızın doğru olduğundan emin olun."_s });
    }

    void counters_data() { vp::test::engineRows("counters"); }
    void counters()
    {
        QFETCH(QString, engine);
        VP_EF_FIXTURE(fx, engine);
        TEFaturaEntegrator &e = *fx.ctl;
        // Reads the column itself. SIRANO holds the number to be given next, not the last one
        // given.
        auto stored = [&](const QString &name) {
            return fx.c->scalar(u"SELECT SIRANO FROM SAYACLAR WHERE [TABLENAME] = ?"_s, { name });
        };
        // The counter does not exist yet. The first draw makes it, gives 1 and stores 2; the
        // second gives 2 and stores 3, and the peek then shows 3.
        QCOMPARE(e.NextCounterNumber(u"EFAT2026"_s), 1);
        QCOMPARE(stored(u"EFAT2026"_s).toLongLong(), 2);
        QCOMPARE(e.NextCounterNumber(u"EFAT2026"_s), 2);
        QCOMPARE(stored(u"EFAT2026"_s).toLongLong(), 3);
        QCOMPARE(e.PeekCounter(u"EFAT2026"_s), 3);
        // A peek at a missing counter is not a pure read: it answers 1 and leaves a row that holds
        // 2.
        QCOMPARE(e.PeekCounter(u"ARS2026"_s), 1);
        QCOMPARE(stored(u"ARS2026"_s).toLongLong(), 2);
        // A NULL is treated like a new counter: the answer is 1 again, and the existing row is
        // used, with no second one added. The 3 after the increment fits a row that was set back
        // to 2 first.
        fx.c->execute(u"UPDATE SAYACLAR SET SIRANO = NULL WHERE [TABLENAME] = 'ARS2026'"_s);
        QCOMPARE(e.PeekCounter(u"ARS2026"_s), 1);
        QCOMPARE(
            fx.c->scalar(u"SELECT COUNT(*) FROM SAYACLAR WHERE [TABLENAME] = 'ARS2026'"_s).toInt(),
            1);
        e.IncrementCounter(u"ARS2026"_s);
        QCOMPARE(stored(u"ARS2026"_s).toLongLong(), 3);
        // A counter table that is not there: the maintenance message.
        fx.c->execute(u"DROP TABLE SAYACLAR"_s);
        // Only the start of the message is compared; the text after the bracket is left open.
        try {
            e.NextCounterNumber(u"EFAT2026"_s);
            QFAIL("a number without a counter table");
        } catch (const vp::EfError &err) {
            QVERIFY(err.message().startsWith(
                u"Sıradaki Fis No Okunamıyor; Sayaclar Dosyasına Bakım Yaptırınız.("_s));
        }
    }

    // Several workstations draw e-invoice numbers at once: none is given twice.
    void countersAtOnce_data() { vp::test::engineRows("atonce"); }
    void countersAtOnce()
    {
        QFETCH(QString, engine);
        VP_EF_FIXTURE(fx, engine);
        // Four threads with thirty draws each make 120 numbers. The counter EFAT does not exist at
        // the start, so the first draws also compete to create it.
        constexpr int Workstations = 4;
        constexpr int Draws = 30;
        // Guards opening connections and the two result lists. The draws run outside it, because
        // they are what has to compete.
        QMutex lock;
        std::vector<qint64> numbers;
        QStringList failures;
        std::vector<std::thread> threads;
        for (int w = 0; w < Workstations; ++w) {
            threads.emplace_back([&] {
                std::vector<qint64> mine;
                try {
                    // Made, used and destroyed inside the thread, since Qt allows a database
                    // connection to be used only in the thread that created it.
                    std::unique_ptr<vp::sql::SqlConnection> c;
                    {
                        QMutexLocker guard(&lock);
                        c = fx.db->connect();
                    }
                    // The connection is passed along so that the draw runs on this thread's own
                    // one. The numbers are gathered in a local list, which keeps the lock out of
                    // the loop.
                    for (int i = 0; i < Draws; ++i)
                        mine.push_back(fx.ctl->NextCounterNumber(u"EFAT"_s, c.get()));
                } catch (const std::exception &e) {
                    // An exception that left the thread function would end the whole program, so
                    // its text is kept for the main thread to report.
                    QMutexLocker guard(&lock);
                    failures << vp::sql::errorMessage(e);
                }
                // The guard of the catch block has been released by now; QMutex cannot be locked
                // twice by one thread. Numbers drawn before a failure are added too.
                QMutexLocker guard(&lock);
                numbers.insert(numbers.end(), mine.begin(), mine.end());
            });
        }
        for (std::thread &t : threads)
            t.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        const std::set<qint64> distinct(numbers.begin(), numbers.end());
        // 120 different numbers with 1 as the smallest and 120 as the largest leave room for
        // neither a duplicate nor a gap.
        QCOMPARE(int(distinct.size()), Workstations * Draws);
        QCOMPARE(*distinct.begin(), 1);
        QCOMPARE(*distinct.rbegin(), Workstations * Draws);
    }

    // The checks before a send: off, stop, or ask and go on as the answer says.
    void checksBeforeSend_data()
    {
        // The outcome "go" means the call returned, "error" an EfError, "abort" a SilentAbort
        // without a message, and "message" a SilentAbort after one was shown. The two checks stop
        // differently: unsent invoices by "error", a larger number by "message".
        vp::test::addEngineColumn();
        QTest::addColumn<bool>("larger");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("outcome");
        for (const QString &e : vp::test::testEngines()) {
            // Stopping is switched on here, yet the call has to go on: with the check at 0 the
            // stop setting does not count.
            vp::test::newEngineRow(e, "unsent, off")
                << false << u"0"_s << u"1"_s << false << u"go"_s;
            vp::test::newEngineRow(e, "unsent, stop")
                << false << u"1"_s << u"1"_s << false << u"error"_s;
            vp::test::newEngineRow(e, "unsent, ask yes")
                << false << u"1"_s << u"0"_s << true << u"go"_s;
            vp::test::newEngineRow(e, "unsent, ask no")
                << false << u"1"_s << u"0"_s << false << u"abort"_s;
            vp::test::newEngineRow(e, "larger, off")
                << true << u"0"_s << u"1"_s << false << u"go"_s;
            vp::test::newEngineRow(e, "larger, stop")
                << true << u"1"_s << u"1"_s << false << u"message"_s;
            vp::test::newEngineRow(e, "larger, ask no")
                << true << u"1"_s << u"0"_s << false << u"abort"_s;
        }
    }
    void checksBeforeSend()
    {
        QFETCH(QString, engine);
        QFETCH(bool, larger);
        QFETCH(QString, check);
        QFETCH(QString, stop);
        QFETCH(bool, answer);
        QFETCH(QString, outcome);
        VP_EF_FIXTURE(fx, engine);
        TEFaturaEntegrator &e = *fx.ctl;
        fx.c->execute(u"CREATE TABLE TFATURA (FATID INT NOT NULL PRIMARY KEY, TARIH DATETIME, "
                      u"EFATURADURUM INT)"_s);
        // Invoice 7 of 2 March is the one to be found. Invoice 9 carries the very date of the
        // condition and stays out because the comparison is a plain "less than".
        fx.c->execute(u"INSERT INTO TFATURA VALUES (?, ?, ?)"_s,
            { 7, QDateTime(QDate(2026, 3, 2), QTime()), 1 });
        fx.c->execute(u"INSERT INTO TFATURA VALUES (?, ?, ?)"_s,
            { 9, QDateTime(QDate(2026, 3, 9), QTime()), 1 });
        const QString s = u"EFaturaEnt"_s;
        // The settings of the two checks differ only in this middle part of their names.
        const QString what = larger ? u"Buyuk EFaturanosu"_s : u"Gonderilmemis Fatura"_s;
        e.SetConfigValue(
            s, u"EFaturalarda Onceki Tarihli "_s + what + u" Kontrolu Yapilsin"_s, check);
        e.SetConfigValue(s, u"EFaturalarda Onceki Tarihli "_s + what + u" Varsa Durdur"_s, stop);
        // Opening the fixture gave notices of its own. Without clearing them, "abort" could not be
        // told from "message" below.
        fx.ui.messages.clear();
        fx.ui.answer = answer;
        const EfCondition earlier { u"TARIH < ? AND ISNULL(EFATURADURUM, 0) = 1"_s,
            { QDateTime(QDate(2026, 3, 9), QTime()) } };
        const QString text = u"02.03.2026 Tarihli 7"_s
            + (larger ? u" ID li EFaturanosu Aktif Sıradan Büyük Bir "_s
                      : u" ID li Gönderilmemiş Bir "_s)
            + u"EArşiv Faturanız Mevcut!"_s;
        // Stays "go" unless one of the two exceptions arrives, so it also covers a question
        // answered with yes.
        QString got = u"go"_s;
        try {
            if (larger)
                e.CheckLargerNumber(u"TFATURA"_s, earlier, u"2"_s);
            else
                e.CheckOlderUnsent(u"TFATURA"_s, earlier, u"2"_s);
        } catch (const vp::EfError &err) {
            got = u"error"_s;
            QCOMPARE(err.message(), text);
        } catch (const vp::SilentAbort &) {
            got = fx.ui.messages.isEmpty() ? u"abort"_s : u"message"_s;
        }
        QCOMPARE(got, outcome);
        if (outcome == u"message"_s)
            QCOMPARE(fx.ui.messages, QStringList { text });
        // A question belongs to one combination, check on and stop off, and repeats the same text
        // with one line added. With stop on or the check off nothing may be asked.
        if (stop == u"0"_s && check == u"1"_s)
            QCOMPARE(fx.ui.questions, QStringList { text + u"\n Devam Edilsinmi"_s });
        else
            QVERIFY(fx.ui.questions.isEmpty());

        // Nothing earlier: no question, no stop.
        fx.ui.questions.clear();
        // 1 March lies before both invoices, so the condition finds no row. The settings of the
        // case still apply, and an exception from either call would fail the test.
        const EfCondition none { u"TARIH < ? AND ISNULL(EFATURADURUM, 0) = 1"_s,
            { QDateTime(QDate(2026, 3, 1), QTime()) } };
        e.CheckOlderUnsent(u"TFATURA"_s, none, u"1"_s);
        e.CheckLargerNumber(u"TFATURA"_s, none, u"1"_s);
        QVERIFY(fx.ui.questions.isEmpty());
    }
};

// Runs without a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(TestEfEntegrator)
#include "tst_efentegrator.moc"
