// The prompts that guard sensitive operations: operation password, system password, service code.
#include "core/programfolders.h"
#include "tests/core/coresupport.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// Answers the password and text prompts from lists and records their captions.
class GuardInteraction : public vp::test::ScriptedInteraction
{
public:
    // The caption is recorded before anything else, so a prompt without a scripted answer still
    // counts as asked and acts as cancelled. The typed text is handed over even for a cancelled
    // answer, so the caller has to look at the return value.
    bool askPassword(const QString &caption, QString &typed) override
    {
        captions << caption;
        if (passwords.isEmpty())
            return false;
        const auto answer = passwords.takeFirst();
        typed = answer.second;
        return answer.first;
    }
    // Records the prompt, then passes the label to the answer function, because the label carries
    // the challenge. With no function set, the prompt is cancelled.
    bool askText(const QString &caption, const QString &label, QString &text) override
    {
        captions << caption;
        labels << label;
        if (!textAnswer)
            return false;
        text = textAnswer(label);
        return true;
    }

    /// Confirmed or cancelled, with the typed text.
    QList<QPair<bool, QString>> passwords;
    // A function rather than a list: the right response depends on a number that is known only
    // once the prompt appears.
    std::function<QString(const QString &label)> textAnswer;
    QStringList captions;
    QStringList labels;
};

/// A data module on the test database that asks through GuardInteraction.
struct GuardFixture
{
    // Members are destroyed in reverse order, so the data module goes first, while the interaction
    // it asks through, the data folder and the database still exist. Keep sdm last.
    std::unique_ptr<vp::test::TestDatabase> db;
    QTemporaryDir dataDir;
    GuardInteraction ui;
    std::unique_ptr<TFSDM> sdm;

    // Needs db to be set. The data folder and its connection file come before the data module, and
    // the database is opened before the settings table is created, which the tests need for
    // WriteConfigValue.
    void start()
    {
        vp::setDataFolder(dataDir.path());
        db->writeConnectionFile(dataDir.path());
        sdm = std::make_unique<TFSDM>(ui);
        sdm->setDatabaseNames(db->settings().names);
        sdm->DB.ensureOpen();
        vp::ensureTable(sdm->DB, vp::tables::config());
    }
};

const QString noRight = u"Bu İşlemi Yapmak İçin Yetkiniz Yok !"_s;

} // namespace

// Expands to several statements and declares both the fixture and a database variable named after
// it, so it needs a scope of its own. The database is moved into the fixture first because start()
// uses it.
#define GUARD_FIXTURE(fx, engine)                                                                  \
    VP_TEST_DATABASE(fx##Db, engine);                                                              \
    GuardFixture fx;                                                                               \
    fx.db = std::move(fx##Db);                                                                     \
    VP_VERIFY_SQL(fx.start());

class TstGuards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void operationPassword_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("asked");
        for (const QString &e : vp::test::testEngines()) {
            // The lambda returns a pointer because its deduced return type would drop the
            // reference, and QTestData cannot be copied. The rows dereference it before streaming
            // values in.
            auto row = [&](const char *name) { return &vp::test::newEngineRow(e, name); };
            *row("empty-password-asks-nothing") << QString() << false << QString() << true << false;
            *row("right-password") << u"gişe7"_s << true << u"gişe7"_s << true << true;
            *row("wrong-password") << u"gişe7"_s << true << u"gise7"_s << false << true;
            *row("case-matters") << u"Kasa"_s << true << u"kasa"_s << false << true;
            *row("cancelled-with-right-text") << u"gişe7"_s << false << u"gişe7"_s << false << true;
        }
    }
    void operationPassword()
    {
        QFETCH(QString, engine);
        QFETCH(QString, stored);
        QFETCH(bool, confirmed);
        QFETCH(QString, typed);
        QFETCH(bool, allowed);
        QFETCH(bool, asked);
        GUARD_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const QString title = u"Kasa Kapatma Şifresi"_s;
        // The empty value is written too, so the row exists. That is why the default passed below
        // plays no part: a stored empty password allows the operation without a prompt.
        sdm.WriteConfigValue(u"Sistem"_s, title, stored);
        fx.ui.passwords = { { confirmed, typed } };

        QCOMPARE(sdm.AskOperationPassword(title, u"ignored default"_s), allowed);
        // The title doubles as the setting's key and, with " Giriniz" added, as the prompt's
        // caption. An unasked question leaves the scripted answer unused.
        QCOMPARE(fx.ui.captions, asked ? QStringList { title + u" Giriniz"_s } : QStringList());
        QCOMPARE(fx.ui.messages, allowed ? QStringList() : QStringList { noRight });
        // The stored password never reaches a message or the SQL trace.
        if (!stored.isEmpty()) {
            QVERIFY(!fx.ui.messages.join(u'\n').contains(stored));
            QVERIFY(!sdm.sqlTrace.join(u'\n').contains(stored));
        }
    }

    // Without a stored row the caller's default is the password, kept as a setting.
    void operationPasswordDefault()
    {
        GUARD_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        // Answers are used up in order: "x" is refused by the first call and "1234" accepted by
        // the second.
        fx.ui.passwords = { { true, u"x"_s }, { true, u"1234"_s } };
        QVERIFY(!sdm.AskOperationPassword(u"Fiyat Degistirme Sifresi"_s, u"1234"_s));
        QVERIFY(sdm.AskOperationPassword(u"Fiyat Degistirme Sifresi"_s, u"1234"_s));
        // Queries the table directly, so the value is proven to be in the database and not just in
        // a settings cache.
        QCOMPARE(
            sdm.DB
                .scalar(
                    u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='Sistem' AND KEYNAME='Fiyat Degistirme Sifresi'"_s)
                .toString(),
            u"1234"_s);
    }

    // With the SQL panel open and the settings trace on, a stored operation password stays out
    // of the trace, also when the operation's title does not read like a password.
    void operationPasswordNotTraced()
    {
        GUARD_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(
            u"Sistem"_s, u"Kullanılan konfigurasyon parametreleri ekranda gorunsun"_s, u"1"_s);
        sdm.readSettingsSwitches();
        // Confirms that tracing is really on. Otherwise the missing passwords at the end would
        // prove nothing.
        QVERIFY(sdm.traceConfigValues());
        sdm.sqlPanelActive = true;
        fx.ui.passwords = { { true, u"gizli-1"_s }, { true, u"gizli-2"_s } };
        // Covers the path where no row exists and the default serves as password. The next pair
        // covers a password stored beforehand and asked without a default. Both share the prefix
        // "gizli", so one search finds either.
        QVERIFY(sdm.AskOperationPassword(u"Kasa Kapatma"_s, u"gizli-1"_s));
        sdm.WriteConfigValue(u"Sistem"_s, u"Iade"_s, u"gizli-2"_s);
        QVERIFY(sdm.AskOperationPassword(u"Iade"_s, QString()));
        const QString trace = sdm.sqlTrace.join(u'\n');
        QVERIFY2(!trace.contains(u"gizli"_s), qPrintable(trace));
    }

    void systemPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowed");
        // Unlike an operation password, an unset system password still prompts. Confirming an
        // empty answer passes and any text fails.
        QTest::newRow("none-set-empty-answer") << QString() << QString() << true;
        QTest::newRow("none-set-any-answer") << QString() << u"x"_s << false;
        QTest::newRow("right") << u"S1st"_s << u"S1st"_s << true;
        QTest::newRow("wrong") << u"S1st"_s << u"s1st"_s << false;
    }
    void systemPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, allowed);
        GUARD_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        if (!stored.isEmpty())
            sdm.WriteConfigValue(u"Sistem"_s, u"Sistem Şifresi"_s, stored);
        fx.ui.passwords = { { true, typed } };
        QCOMPARE(sdm.AskSystemPassword(), allowed);
        QCOMPARE(fx.ui.captions, QStringList { u"Please Enter System Password"_s });
        QCOMPARE(fx.ui.messages, allowed ? QStringList() : QStringList { noRight });
    }

    void serviceCode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("allowed");
        // "right" and "other" are markers that the test replaces with computed responses. The
        // remaining answers are passed on as typed.
        QTest::newRow("right-response") << u"site-key"_s << u"right"_s << true;
        QTest::newRow("response-of-another-key") << u"site-key"_s << u"other"_s << false;
        QTest::newRow("empty-answer") << u"site-key"_s << QString() << false;
        QTest::newRow("not-a-number") << u"site-key"_s << u"abc"_s << false;
        // The response is correct for "site-key", but that key is not stored, so even this answer
        // is refused.
        QTest::newRow("no-key-refuses-all") << QString() << u"right"_s << false;
    }
    void serviceCode()
    {
        QFETCH(QString, key);
        QFETCH(QString, answer);
        QFETCH(bool, allowed);
        GUARD_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        if (!key.isEmpty())
            sdm.WriteConfigValue(u"Sistem"_s, u"Servis Kodu Anahtari"_s, key);
        fx.ui.textAnswer = [&](const QString &label) -> QString {
            // Takes the digits at the end of the label and reads them in base 10, so "042317"
            // would become 42317.
            const auto m = QRegularExpression(u"(\\d+)$"_s).match(label);
            const quint32 challenge = m.captured(1).toUInt();
            if (answer == u"right"_s)
                return TFSDM::serviceCodeResponse(u"site-key"_s, challenge);
            if (answer == u"other"_s)
                return TFSDM::serviceCodeResponse(u"another-key"_s, challenge);
            return answer;
        };
        QCOMPARE(sdm.AskServiceCode(), allowed);
        // One prompt in each case, even with no key stored, so a refusal does not reveal
        // beforehand that the key is missing.
        QCOMPARE(fx.ui.labels.size(), 1);
        QVERIFY(fx.ui.labels.first().contains(QRegularExpression(u"\\d{6}$"_s)));
        // The challenge prompt only answers; it shows no message of its own.
        QVERIFY(fx.ui.messages.isEmpty());
        QVERIFY(!sdm.sqlTrace.join(u'\n').contains(u"site-key"_s));
    }

    // Each prompt draws a new challenge, so an answer seen once cannot be replayed.
    void serviceCodeChallengeChanges()
    {
        GUARD_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"Sistem"_s, u"Servis Kodu Anahtari"_s, u"site-key"_s);
        // Outlives the single calls and is captured by reference: the first prompt fills it, and
        // later prompts get the same response whatever their challenge.
        QString first;
        fx.ui.textAnswer = [&](const QString &label) {
            const quint32 challenge
                = QRegularExpression(u"(\\d+)$"_s).match(label).captured(1).toUInt();
            if (first.isEmpty())
                first = TFSDM::serviceCodeResponse(u"site-key"_s, challenge);
            return first;
        };
        QVERIFY(sdm.AskServiceCode());
        int replayed = 0;
        for (int i = 0; i < 5; ++i)
            replayed += sdm.AskServiceCode() ? 1 : 0;
        // A new challenge may by chance accept the old response, so single hits are tolerated. A
        // challenge that stayed the same would accept all five, and that fails the test.
        QVERIFY(replayed < 5);
    }
};

QTEST_GUILESS_MAIN(TstGuards)
#include "tst_guards.moc"
