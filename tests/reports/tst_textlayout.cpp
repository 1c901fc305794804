// Text layouts against their expected lines, the layout errors and the SQL hand-over.
#include "core/loginstate.h"
#include "platform/print/codepage.h"
#include "reports/reportstate.h"
#include "reports/textlayout.h"
#include "reports/textreport.h"
#include "tests/reports/reportsupport.h"
#include "tests/support/testdata.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::test;

namespace {

// The tests that set a program date all use this day, so a date a layout prints, or a BUGUN in its
// SQL, comes out the same on each run. Another day would no longer match the expected dates.
const QDate ProgramDay(2026, 3, 5);

/// One golden case: the layout file, data.sql (statements ending in ";" on their own lines),
/// optional settings.txt ("section|key|value" of this workstation; "startup|..." and "state|..."
/// set the data module's start-up values and the report state) and expected.txt, or refused.txt
/// with the message of a layout the engine refuses.
struct GoldenCase
{
    // Stays empty when the folder holds no layout file, which golden() reports as a failure of the
    // case.
    QString layoutName;
    QByteArray layout;
    QStringList statements;
    QStringList settings;
    QStringList expected;
    // Empty means the layout must print; any text means it must be refused with exactly this
    // message.
    QString refused;
};

// data.sql and settings.txt are split at bare line feeds, so both need LF line ends. With CRLF,
// the ";" and the line feed are no longer neighbours and all statements stay in one piece. The
// optional files are read without a look at whether they exist, and an absent one has to come back
// as empty bytes.
GoldenCase readCase(const QString &folder)
{
    GoldenCase c;
    const QDir dir(folder);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files)) {
        // The suffix is compared in upper case, so "x.Rpf" counts too. Of several layouts in one
        // folder the last one in directory order wins, so a case should hold one.
        const QString suffix = fi.suffix().toUpper();
        if (suffix == u"RPF"_s || suffix == u"LST"_s || suffix == u"RPR"_s) {
            c.layoutName = fi.fileName();
            c.layout = readAll(fi.filePath());
        }
    }
    const QString sql = QString::fromUtf8(readAll(dir.filePath(u"data.sql"_s)));
    // "A;\nB;\n" gives the statements A and B. A ";" inside a line does not split, and the blank
    // rest after the last separator is dropped so that no empty statement reaches the database.
    for (const QString &s : sql.split(u";\n"_s, Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            c.statements << s.trimmed();
    c.settings = QString::fromUtf8(readAll(dir.filePath(u"settings.txt"_s)))
                     .split(u'\n', Qt::SkipEmptyParts);
    c.expected
        = vp::print::splitTextLines(QString::fromUtf8(readAll(dir.filePath(u"expected.txt"_s))));
    c.refused = QString::fromUtf8(readAll(dir.filePath(u"refused.txt"_s))).trimmed();
    return c;
}

/// The golden cases' folders, sorted.
QStringList goldenFolders()
{
    QDirIterator it(
        vp::test::testDataPath(u"reports/layouts"_s), QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList folders;
    while (it.hasNext())
        folders << it.next();
    // QDirIterator promises no order, and the sort gives the test rows the same order on every
    // machine.
    folders.sort();
    return folders;
}

/// A layout changed at a few places, the same for the same seed: characters of the layout
/// syntax put in, taken out or swapped, lines doubled, dropped or swapped.
QString mutated(const QString &layout, quint32 seed)
{
    // One character is drawn by its index, so a repeated one comes up more often: the run of ">"
    // makes parts of the hand-over mark far likelier than, say, a digit.
    static const QString syntax = u"{}[]<>&&#~|$€^_:.é%*/M+-0123456789 ABx\r\n>>>>>>>>>>>>>>>"_s;
    // Each choice below is a draw from this one sequence, and the place and character are drawn
    // even for changes that do not use them. One draw more, less or in another order gives other
    // layouts for every seed.
    QRandomGenerator random(seed);
    QString text = layout;
    const int changes = 1 + int(random.bounded(4));
    for (int c = 0; c < changes; ++c) {
        // The place runs from 0 to size - 1, so an insertion never lands after the last character.
        // For a text already emptied by earlier changes it is 0, where inserting still works;
        // removing and overwriting are skipped.
        const qsizetype at = text.isEmpty() ? 0 : qsizetype(random.bounded(quint32(text.size())));
        const QChar any = syntax.at(qsizetype(random.bounded(quint32(syntax.size()))));
        // The values 4, 5 and 6 all fall to the default branch, so three changes in seven work on
        // whole lines and the other four kinds get one in seven each.
        switch (random.bounded(7)) {
        case 0:
            text.insert(at, any);
            break;
        case 1:
            // One to three characters go; QString::remove stops at the end of the text when fewer
            // are left.
            if (!text.isEmpty())
                text.remove(at, 1 + qsizetype(random.bounded(3)));
            break;
        case 2:
            if (!text.isEmpty())
                text[at] = any;
            break;
        case 3: {
            // A computed field's operands or a band's minimum, with a sign or more digits.
            static const QStringList pieces { u"&-1+02"_s, u"&&01-99"_s, u"&00/00"_s, u"}99"_s,
                u"{"_s, u"}"_s, u"[.-1]"_s, u"[BUGUN+-"_s, u"<-27>"_s, u"[+&99*-9]"_s };
            text.insert(at, pieces.at(qsizetype(random.bounded(quint32(pieces.size())))));
            break;
        }
        default: {
            // Splitting an empty text still gives one empty line, so bounded() gets at least 1
            // here. A "\r" stays at the end of its line and moves with it.
            QStringList lines = text.split(u'\n');
            const qsizetype a = qsizetype(random.bounded(quint32(lines.size())));
            const qsizetype b = qsizetype(random.bounded(quint32(lines.size())));
            // 0 doubles line a at place b, 1 drops line a, 2 swaps the two. A drop with only one
            // line left becomes a swap of that line with itself, which changes nothing.
            const int kind = int(random.bounded(3));
            if (kind == 0)
                lines.insert(b, lines.at(a));
            else if (kind == 1 && lines.size() > 1)
                lines.removeAt(a);
            else
                lines.swapItemsAt(a, b);
            text = lines.join(u'\n');
            break;
        }
        }
    }
    return text;
}

} // namespace

// Qt Test runs each slot once for every row its _data slot adds. The login state and the report
// state are shared by all tests in the process, so a test that depends on the report state sets it
// anew before it prints.
class TestTextLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once before the first test; the user code then holds for all of them.
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
    }

    void golden_data()
    {
        QTest::addColumn<QString>("folder");
        for (const QString &f : goldenFolders())
            QTest::newRow(QFileInfo(f).fileName().toUtf8().constData()) << f;
    }
    // Fills an empty database from the case, applies its settings, puts the layout in place and
    // renders it, then compares either the lines or the refusal. The statements must run before
    // the sets are opened, because the HDR and DET tables they create decide which sets there are.
    void golden()
    {
        QFETCH(QString, folder);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        const GoldenCase c = readCase(folder);
        QVERIFY2(!c.layoutName.isEmpty(), "no layout file in the case folder");
        setProgramDate(*fx.sdm, ProgramDay);
        for (const QString &s : c.statements)
            VP_VERIFY_SQL(fx.sdm->DB.execute(s));
        for (const QString &line : c.settings) {
            // A line needs exactly three parts, so a value cannot hold a "|" itself; other lines
            // are skipped without a word.
            const QStringList p = line.split(u'|');
            if (p.size() != 3)
                continue;
            if (p.at(0) == u"startup"_s && p.at(1) == u"trialBalanceDifferences"_s)
                fx.sdm->startup.trialBalanceDifferences = p.at(2) == u"1"_s;
            else
                fx.sdm->WriteComputerConfigValue(p.at(0), p.at(1), p.at(2));
        }
        putLayout(c.layoutName, c.layout);
        // Declared after the fixture, so they are destroyed before the data module they were
        // opened on.
        std::unique_ptr<TDDSet> header, detail;
        if (fx.sdm->TableExists(u"HDR"_s))
            header = openSet(*fx.sdm, u"SELECT * FROM HDR"_s);
        if (fx.sdm->TableExists(u"DET"_s))
            detail = openSet(*fx.sdm, u"SELECT * FROM DET ORDER BY SIRA"_s);
        // Clears what an earlier case left behind. The "state" lines are therefore applied in a
        // second pass after this one; set in the first loop, they would be wiped here.
        vp::reportState() = vp::ReportState();
        for (const QString &line : c.settings) {
            const QStringList p = line.split(u'|');
            if (p.size() == 3 && p.at(0) == u"state"_s && p.at(1) == u"ReportCriteriaText"_s)
                vp::reportState().ReportCriteriaText = p.at(2);
        }
        QStringList lines;
        try {
            // A case without a DET table prints its bands from the header set, and one with
            // neither table passes null for both.
            lines = vp::RenderTextReport(
                *fx.sdm, c.layoutName, header.get(), detail ? detail.get() : header.get());
        } catch (const vp::ReportError &e) {
            // An error in a case without refused.txt fails with the engine's message. An expected
            // refusal ends the test here, before anything can be written to expected.txt.
            QVERIFY2(!c.refused.isEmpty(), qPrintable(e.message()));
            QCOMPARE(e.message(), c.refused);
            return;
        }
        QVERIFY2(c.refused.isEmpty(), "a layout that must be refused was printed");
        // The old expected.txt was read before this point, so a run that writes changed lines
        // still fails in the comparison below and only the next run passes.
        if (qEnvironmentVariableIsSet("VP_WRITE_GOLDEN")) {
            QFile out(QDir(folder).filePath(u"expected.txt"_s));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Written without text mode, so line ends are a bare "\n" on every platform.
            out.write(lines.join(u'\n').toUtf8() + '\n');
        }
        QVERIFY2(lines == c.expected, qPrintable(lineDiff(lines, c.expected)));
        // Rendering walks through the detail rows and must leave the set back on row 0.
        if (detail)
            QCOMPARE(detail->currentRow(), 0);
    }

    // Layouts changed at random (a fixed seed, so every run feeds the same ones) are printed or
    // refused with the engine's message, never anything worse; under the sanitizers a read or
    // write out of bounds fails the run. A layout that did becomes a golden case of its own.
    void mutatedLayouts_data() { golden_data(); }
    // The tables and sets are opened once and shared by all mutations of a case, while each
    // mutation gets its own TextLayoutRun. settings.txt is not applied and the printed lines are
    // not compared; what counts is how each run ends.
    void mutatedLayouts()
    {
        QFETCH(QString, folder);
        constexpr int Mutations = 600;
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        const GoldenCase c = readCase(folder);
        setProgramDate(*fx.sdm, ProgramDay);
        for (const QString &s : c.statements)
            VP_VERIFY_SQL(fx.sdm->DB.execute(s));
        std::unique_ptr<TDDSet> header, detail;
        if (fx.sdm->TableExists(u"HDR"_s))
            header = openSet(*fx.sdm, u"SELECT * FROM HDR"_s);
        if (fx.sdm->TableExists(u"DET"_s))
            detail = openSet(*fx.sdm, u"SELECT * FROM DET ORDER BY SIRA"_s);
        TDDSet *band = detail ? detail.get() : header.get();
        vp::TextLayoutEnvironment env = vp::TextLayoutEnvironment::fromModule(*fx.sdm);
        int questions = 0;
        // No dialog may hold up the run. Questions are answered no, yes, no, yes in turn, so both
        // ways through the engine are taken. The count goes on across mutations, so a mutation run
        // alone may get another answer than in the full run.
        env.showMessage = [](const QString &) {};
        env.askYesNo = [&questions](const QString &) { return ++questions % 2 == 0; };
        // Hands back the band set whatever the SQL says, so a mutated statement never reaches the
        // database. The result is null for a case with no tables.
        env.handOverSql = [band](const QString &) { return band; };
        const QString layout = vp::print::decodeTextFile(c.layout);
        // The fixed hash seed keeps the base the same from run to run, and the folder name gives
        // each case its own series. Renaming a folder therefore changes its mutations. The sum
        // with m may wrap, which is well defined for unsigned numbers.
        const quint32 base = qHash(QFileInfo(folder).fileName(), 20260305u);
        // For a case that prints unchanged, more than 150 of the 600 mutations must print as well;
        // otherwise the test would mostly exercise refusals.
        int printed = 0;
        for (int m = 0; m < Mutations; ++m) {
            // Starts from the unchanged layout each time, so changes do not pile up and one seed
            // is enough to rebuild a failing text.
            const QString text = mutated(layout, base + quint32(m));
            QStringList lines = vp::print::splitTextLines(text);
            vp::TextLayoutRun run(env, c.layoutName, header.get(), band);
            try {
                run.process(lines);
                ++printed;
            } catch (const vp::ReportError &) {
                // A refusal with the engine's message is a good end.
            } catch (const std::exception &e) {
                // The message carries the whole layout, ready to be saved as a golden case. The
                // error and the text go into one arg() call, so a "%3" inside the error is not
                // taken for a placeholder.
                QFAIL(qPrintable(
                    u"mutation %1: %2\n%3"_s.arg(m).arg(QString::fromUtf8(e.what()), text)));
            }
        }
        // Most changes of a layout that prints leave one that still prints.
        if (c.refused.isEmpty())
            QVERIFY2(printed > Mutations / 4, qPrintable(QString::number(printed)));
    }

    // A printer code is read in groups of three decimal digits: <027015> gives characters 27 and
    // 15. In <0270x5> the second group is no number, so the message appears but character 27 is
    // kept. In both rows the characters go to the front of the line and the code's own eight
    // places become eight blanks, which keeps the text in its column.
    void layoutErrors_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("bad-printer-code")
            << QByteArray("<0270x5>AB\r\n")
            << u"Yazıcı Komutları Hatalı; Formatı <027015> Şeklinde Olmalı"_s
            << QString(QChar(27)) + u"        AB"_s;
        QTest::newRow("good-printer-code") << QByteArray("<027015>ABC\r\n") << QString()
                                           << QString(QChar(27)) + QChar(15) + u"        ABC"_s;
    }
    void layoutErrors()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QString, message);
        QFETCH(QString, line);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        putLayout(u"KOD.RPR"_s, layout);
        const QStringList lines = vp::RenderTextReport(*fx.sdm, u"KOD.RPR"_s, nullptr, nullptr);
        QCOMPARE(lines.value(0), line);
        if (message.isEmpty())
            QVERIFY(!fx.ui.messages.contains(
                u"Yazıcı Komutları Hatalı; Formatı <027015> Şeklinde Olmalı"_s));
        else
            QVERIFY2(fx.ui.messages.contains(message), qPrintable(fx.ui.messages.join(u'\n')));
    }

    void missingLayout()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        RecordingOutputs outputs;
        // The message names the full path with the platform's own separators, so the expected text
        // is built the same way.
        const QString expected = QDir::toNativeSeparators(vp::dataFolder() + u"/Tsr/YOK.LST"_s)
            + u" Form Dosyasi Bulunamadi"_s;
        try {
            vp::PrintTextReport(*fx.sdm, outputs, u"YOK.LST"_s, nullptr, nullptr, {});
            QFAIL("a missing layout was printed");
        } catch (const vp::ReportError &e) {
            QCOMPARE(e.message(), expected);
        }
        QCOMPARE(outputs.viewerShows, 0);
    }

    // These errors end the report with a ReportError and no question, unlike the unknown band
    // field in badBandFieldAsks. HDR has a single column, which puts field 99 out of range, and
    // the last row ends at the hand-over mark with no SQL line after it.
    void plainFieldErrors_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::newRow("field-number-not-integer") << QByteArray("[.X  ]\r\n");
        QTest::newRow("field-number-out-of-range") << QByteArray("[.99 ]\r\n");
        QTest::newRow("date-offset-not-integer") << QByteArray("[BUGUN+A  ]\r\n");
        QTest::newRow("handover-without-sql") << QByteArray("x\r\n>>>>>>>>>>>>>>>\r\n");
    }
    void plainFieldErrors()
    {
        QFETCH(QByteArray, layout);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"CREATE TABLE HDR (ADI NVARCHAR(10))"_s));
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"INSERT INTO HDR (ADI) VALUES ('A')"_s));
        auto header = openSet(*fx.sdm, u"SELECT * FROM HDR"_s);
        putLayout(u"HATA.RPR"_s, layout);
        QVERIFY_THROWS_EXCEPTION(vp::ReportError,
            vp::RenderTextReport(*fx.sdm, u"HATA.RPR"_s, header.get(), header.get()));
    }

    void badBandFieldAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("continue") << true;
        QTest::newRow("stop") << false;
    }
    // DET has no column YOK, so the band's second field cannot be filled. The user's answer
    // decides whether the report goes on or stops with a ReportError.
    void badBandFieldAsks()
    {
        QFETCH(bool, answer);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"CREATE TABLE DET (SIRA INT, ADI NVARCHAR(10))"_s));
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"INSERT INTO DET (SIRA, ADI) VALUES (1, 'A')"_s));
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"INSERT INTO DET (SIRA, ADI) VALUES (2, 'B')"_s));
        auto detail = openSet(*fx.sdm, u"SELECT * FROM DET ORDER BY SIRA"_s);
        putLayout(u"BANT.RPF"_s, "ADI   YOK\r\n----- -----\r\n{[ADI][YOK]}\r\n");
        fx.ui.answers = { answer };
        QStringList lines;
        bool stopped = false;
        try {
            lines = vp::RenderTextReport(*fx.sdm, u"BANT.RPF"_s, detail.get(), detail.get());
        } catch (const vp::ReportError &) {
            stopped = true;
        }
        QCOMPARE(stopped, !answer);
        // Asked once for the whole report, although two rows meet the bad field.
        QCOMPARE(fx.ui.messages.count(u"YOK isimli alan hatali ; Devam Edilsin mi ?"_s), 1);
        if (answer)
            QCOMPARE(lines.mid(2, 2), QStringList({ u" A          "_s, u" B          "_s }));
    }

    void handOverSql_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : vp::test::testEngines())
            vp::test::newEngineRow(engine, "program-date-rows");
    }
    // No sets are passed in; the rows come from the SELECT that follows the hand-over mark. BUGUN
    // in it becomes the program date, so A and B are printed and C, dated a day earlier, is not.
    // The "$" field is summed: 10.5 + 4.5 gives the 15,00 under the double line, and the last
    // count is the 2 rows listed.
    void handOverSql()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        setProgramDate(*fx.sdm, ProgramDay);
        VP_VERIFY_SQL(fx.sdm->DB.execute(
            u"CREATE TABLE SATIS (KODU NVARCHAR(10), TUTAR FLOAT, TARIH DATETIME)"_s));
        // Each engine writes its own date literal, which lets one test body serve them all.
        const QString day = fx.sdm->SqlDateLiteral(ProgramDay);
        const QString other = fx.sdm->SqlDateLiteral(ProgramDay.addDays(-1));
        // QString::arg writes a double with a decimal point whatever the locale, as SQL needs; the
        // comma appears only in the printed lines.
        for (const auto &[kodu, tutar, date] : { std::tuple { u"A"_s, 10.5, day },
                 std::tuple { u"B"_s, 4.5, day }, std::tuple { u"C"_s, 99.0, other } })
            VP_VERIFY_SQL(fx.sdm->DB.execute(
                u"INSERT INTO SATIS (KODU, TUTAR, TARIH) VALUES ('%1', %2, %3)"_s.arg(kodu)
                    .arg(tutar)
                    .arg(date)));
        putLayout(u"GUNLUK.RPR"_s,
            "KOD   TUTAR\r\n"
            "----- ------\r\n"
            ">>>>>>>>>>>>>>>\r\n"
            "SELECT KODU, TUTAR FROM SATIS WHERE TARIH = BUGUN ORDER BY KODU\r\n"
            "{[KODU][$TUTAR]}\r\n");
        vp::reportState() = vp::ReportState();
        vp::reportState().ReportOutputKind = vp::OutputScreen;
        RecordingOutputs outputs;
        QVERIFY(vp::PrintTextReport(*fx.sdm, outputs, u"GUNLUK.RPR"_s, nullptr, nullptr, {}));
        QCOMPARE(outputs.viewerShows, 1);
        const QStringList expected { u"KOD   TUTAR"_s, u"----- ------"_s, u" A        10,50 "_s,
            u" B         4,50 "_s, u" ==============="_s, u"          15,00 "_s, u" "_s,
            u" _______________"_s, u" Listelenen    2"_s, u" "_s };
        QVERIFY2(
            outputs.viewerLines == expected, qPrintable(lineDiff(outputs.viewerLines, expected)));
    }

    void failedHandOverStops_data() { handOverSql_data(); }
    // Any std::exception is accepted, since only two things matter here: the failed SELECT stops
    // the report and no half-finished output reaches the viewer.
    void failedHandOverStops()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        putLayout(u"BOZUK.RPR"_s,
            "KOD\r\n---\r\n>>>>>>>>>>>>>>>\r\nSELECT KODU FROM OLMAYAN_TABLO\r\n{[KODU]}\r\n");
        vp::reportState() = vp::ReportState();
        RecordingOutputs outputs;
        bool stopped = false;
        try {
            vp::PrintTextReport(*fx.sdm, outputs, u"BOZUK.RPR"_s, nullptr, nullptr, {});
        } catch (const std::exception &) {
            stopped = true;
        }
        QVERIFY(stopped);
        QCOMPARE(outputs.viewerShows, 0);
    }

    // The condition goes in brackets after every upper-case WHERE, the one in a subselect
    // included. Without the brackets, K='A' OR K='B' AND X=1 would bind the AND first and let
    // through all rows with K='A'. A statement without an upper-case WHERE is left as it is, so
    // its rows are not filtered.
    void criteriaJoin_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every-where")
            << u"SELECT A FROM T WHERE X=1 AND Y IN (SELECT Y FROM U WHERE Z=2)"_s
            << u"K='A' OR K='B'"_s
            << u"SELECT A FROM T WHERE (K='A' OR K='B') AND X=1 AND Y IN (SELECT Y FROM U WHERE (K='A' OR K='B') AND Z=2)"_s;
        QTest::newRow("no-where") << u"SELECT A FROM T"_s << u"K=1"_s << u"SELECT A FROM T"_s;
        QTest::newRow("lower-case-where-untouched")
            << u"select a from t where x=1"_s << u"K=1"_s << u"select a from t where x=1"_s;
        QTest::newRow("no-condition-date") << u"SELECT A FROM T WHERE D=BUGUN"_s << QString()
                                           << u"SELECT A FROM T WHERE D='2026-03-05'"_s;
    }
    void criteriaJoin()
    {
        QFETCH(QString, sql);
        QFETCH(QString, condition);
        QFETCH(QString, expected);
        // The date arrives as a finished literal with its quotes and is put in as it stands, so
        // this needs no database.
        QCOMPARE(
            vp::TextLayoutRun::prepareHandOverSql(sql, u"'2026-03-05'"_s, condition), expected);
    }

    void fileOutputs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        // The letter Ş is the single byte DE in code page 1254 and the two bytes C5 9E in UTF-8.
        // The literals are broken before the "1" because a hex escape takes in every hex digit
        // that follows, and "\xDE1" would be read as one character.
        QTest::newRow("text-file-cp1254")
            << int(vp::OutputFile) << u"secilen.txt"_s
            << QByteArray("KOD\r\n---\r\n \xDE"
                          "1     \r\n =======\r\n        \r\n \r\n _______________\r\n Listelenen  "
                          "  1\r\n \r\n");
        QTest::newRow("xml-in-data-folder") << int(vp::OutputXmlOrDesign) << u"XMLDosya.XML"_s
                                            << QByteArray("<z:row KODU=\"\xC5\x9E"
                                                          "1\"/>");
    }
    void fileOutputs()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"CREATE TABLE DET (KODU NVARCHAR(10))"_s));
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"INSERT INTO DET (KODU) VALUES (N'Ş1')"_s));
        auto detail = openSet(*fx.sdm, u"SELECT * FROM DET"_s);
        putLayout(u"KODLAR.RPR"_s, "KOD\r\n---\r\n{[KODU]}\r\n");
        vp::reportState() = vp::ReportState();
        vp::reportState().initialised = true;
        vp::reportState().ReportOutputKind = kind;
        RecordingOutputs outputs;
        outputs.chosenTextFile = QDir(vp::dataFolder()).filePath(file);
        QVERIFY(vp::PrintTextReport(*fx.sdm, outputs, u"KODLAR.RPR"_s, nullptr, detail.get(), {}));
        const QByteArray written = readAll(QDir(vp::dataFolder()).filePath(file));
        if (kind == vp::OutputFile) {
            // The Text folder is only what the file choice is offered; the file itself goes to the
            // path chosen above, here in the data folder.
            QCOMPARE(outputs.textFolder, TFSDM::ProgramSubFolder(u"Text"_s));
            QCOMPARE(written, content);
        } else {
            // Only the row element is checked, so the rest of the XML may change without failing
            // this test.
            QVERIFY2(written.contains(content), written.constData());
        }
        QCOMPARE(outputs.viewerShows, 0);
    }

    // Builds a layout from three grid columns and checks its lines by position. The widths 40, 16
    // and 96 become 6, 10 and 12 characters, brackets included, so headings, dashes and fields
    // stand under each other: [KODU] fills 6, [TARIH   ] 10 and [>TUTAR    ] 12.
    void gridLayout()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        const QList<vp::GridLayoutColumn> columns { { u"KODU"_s, u"Kodu"_s, 40,
                                                        vp::FieldKind::Text },
            { u"TARIH"_s, u"Tarih"_s, 16, vp::FieldKind::DateTime },
            { u"TUTAR"_s, u"Tutarı"_s, 96, vp::FieldKind::Float } };
        QVERIFY(vp::BuildGridTextLayout(columns, u"FLISTE.Lst"_s, u"Satışlar"_s));
        const QStringList lines = vp::print::splitTextLines(
            vp::print::decodeTextFile(readAll(vp::layoutFilePath(u"FLISTE.Lst"_s))));
        QCOMPARE(lines.size(), 9);
        // The date part starts at 87 and is 18 long, so it ends exactly at the line's 105
        // characters.
        QCOMPARE(lines.at(1).size(), 105);
        QCOMPARE(lines.at(1).mid(87, 18), u"Tarih : [BUGUN   ]"_s);
        QCOMPARE(lines.at(2).mid(1, 8), u"[UNVAN1 "_s);
        QCOMPARE(lines.at(2).at(85), u']');
        QCOMPARE(lines.at(3).mid(86), u" Yetki.: [PYETKILI]"_s);
        QCOMPARE(lines.at(4), u" Satışlar"_s);
        QCOMPARE(lines.at(6), u" Kodu   Tarih      Tutarı      "_s);
        QCOMPARE(lines.at(7), u" ------ ---------- ------------"_s);
        QCOMPARE(lines.at(8), u"{[KODU] [TARIH   ] [>TUTAR    ]}"_s);

        // A layout edited by hand is never replaced.
        putLayout(u"FLISTE.Lst"_s, "elle\r\n");
        QVERIFY(!vp::BuildGridTextLayout(columns, u"FLISTE.Lst"_s, u"Satışlar"_s));
        QCOMPARE(readAll(vp::layoutFilePath(u"FLISTE.Lst"_s)), QByteArray("elle\r\n"));
    }
};

// The guiless main creates only a QCoreApplication, so the tests run without a display. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestTextLayout)
#include "tst_textlayout.moc"
