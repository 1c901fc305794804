// Start-up: the version guard, command-line switches and the small identity routines.
#include "core/programidentity.h"
#include "tests/core/coresupport.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

// Covers what the program settles at start-up: its identity, its version as text and as a number,
// its switches, and the comparison with the version stored in CONFIG. The small routines are
// called directly with table rows as input, while versionGuard needs a database and runs its six
// cases on every test engine. There a CONFIG row is prepared first, CheckCurrentVersion is called,
// and both its answer and the row it leaves behind are checked.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void identity()
    {
        vp::setThisProgramIdentity();
        const vp::ProgramIdentity &id = vp::programIdentity();
        QCOMPARE(id.moduleCode, 8);
        QCOMPARE(id.programName, u"DOZAZUVORUVIZUZ"_s);
        QCOMPARE(id.accessFileSection, u"VIRODORA"_s);
        QCOMPARE(id.versionText, FileVersionText());
        // Three dots mean four parts, as many as VersionNumberOf takes.
        QCOMPARE(FileVersionText().count(u'.'), 3);
    }

    void versionNumbers_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("d");
        QTest::addColumn<qint64>("number");
        QTest::newRow("1.4.0.0") << 1 << 4 << 0 << 0 << qint64(1400);
        QTest::newRow("4.2.0.118") << 4 << 2 << 0 << 118 << qint64(420118);
        // The parts are joined as decimal digits without padding: 4, 2, 0 and 118 give 420118.
        // Different versions can therefore share a number, as this row and the next do with 11100.
        QTest::newRow("1.1.10.0") << 1 << 1 << 10 << 0 << qint64(11100);
        QTest::newRow("1.11.0.0") << 1 << 11 << 0 << 0 << qint64(11100);
        QTest::newRow("4.10.0.1") << 4 << 10 << 0 << 1 << qint64(41001);
        QTest::newRow("4.9.9.99") << 4 << 9 << 9 << 99 << qint64(49999);
    }
    void versionNumbers()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, d);
        QFETCH(qint64, number);
        // The casts are needed because a braced list does not allow an int variable to be narrowed
        // to quint16.
        QCOMPARE(VersionNumberOf({ quint16(a), quint16(b), quint16(c), quint16(d) }), number);
    }

    void switches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("nover");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("upper") << QStringList { u"NOVER"_s } << true;
        QTest::newRow("lower, second") << QStringList { u"reset"_s, u"nover"_s } << true;
        QTest::newRow("mixed") << QStringList { u"x"_s, u"NoVeR"_s, u"y"_s } << true;
        // A switch must match a whole argument; one that merely begins with the word does not
        // count.
        QTest::newRow("longer word") << QStringList { u"NOVERSION"_s } << false;
        QTest::newRow("dotted i stays") << QStringList { u"NOVİR"_s } << false;
    }
    void switches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, nover);
        // The switch is asked for in upper and in lower case, so letter case must not matter on
        // either side.
        QCOMPARE(HasCommandLineSwitch(u"NOVER"_s, arguments), nover);
        QCOMPARE(HasCommandLineSwitch(u"nover"_s, arguments), nover);
    }

    void guidAndComputer()
    {
        // The anchors rule out surrounding braces, and the character classes demand upper-case
        // digits. QUuid's own default text has braces and lower-case letters.
        static const QRegularExpression form(
            u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
        const QString a = NewGuidText();
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        QVERIFY(a != NewGuidText());
        QUuid id;
        CreateGuidValue(id);
        QVERIFY(!id.isNull());
        QVERIFY(!ComputerNameText().isEmpty());
    }

    // The site's current version against this program's, on a real CONFIG table.
    void versionGuard_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("stored"); // empty: no row
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("storedAfter");
        // The expected values come from the running program's version number, so the rows stay
        // right when the version is raised. "lower" relies on 12 being below it.
        const QString own = QString::number(FileVersionNumber());
        const QString higher = QString::number(FileVersionNumber() + 1);
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "first run") << QString() << QStringList() << false << own;
            vp::test::newEngineRow(e, "not a number") << u"abc"_s << QStringList() << false << own;
            vp::test::newEngineRow(e, "lower") << u"12"_s << QStringList() << false << own;
            vp::test::newEngineRow(e, "same") << own << QStringList() << false << own;
            // A higher stored number makes the guard answer true and must stay untouched. With
            // RESET among the arguments, in the next row, the answer is false and the program's
            // own number replaces it.
            vp::test::newEngineRow(e, "higher") << higher << QStringList() << true << higher;
            vp::test::newEngineRow(e, "higher, reset")
                << higher << QStringList { u"x"_s, u"RESET"_s } << false << own;
        }
    }
    void versionGuard()
    {
        QFETCH(QString, engine);
        QFETCH(QString, stored);
        QFETCH(QStringList, arguments);
        QFETCH(bool, newer);
        QFETCH(QString, storedAfter);
        VP_CORE_FIXTURE(fx, engine);
        const QString section = u"DozazuvOruvIzuz"_s;
        // The section and key written here must be the ones the guard looks up, otherwise each
        // case would behave like a first run.
        if (!stored.isEmpty())
            VP_VERIFY_SQL(fx.sdm->DB.execute(
                u"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ('DOZAZUVORUVIZUZ','DozazuvOruvIzuz','Gecerli Versiyon','"_s
                + stored + u"')"_s));
        QCOMPARE(CheckCurrentVersion(*fx.sdm, section, arguments), newer);
        QVariant value;
        VP_VERIFY_SQL(
            value = fx.sdm->DB.scalar(
                u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='DozazuvOruvIzuz' AND KEYNAME='Gecerli Versiyon'"_s));
        QCOMPARE(value.toString(), storedAfter);
        QVariant rows;
        VP_VERIFY_SQL(rows
            = fx.sdm->DB.scalar(u"SELECT COUNT(*) FROM CONFIG WHERE KEYNAME='Gecerli Versiyon'"_s));
        // A first run adds the row and the other cases reuse the existing one. A second row for
        // the same key would show up here.
        QCOMPARE(rows.toInt(), 1);
        // The guard reports through its return value only; no message may reach the user
        // interface, even when the stored version is higher.
        QVERIFY(fx.ui.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
