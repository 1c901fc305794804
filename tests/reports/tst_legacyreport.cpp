// The file-based reports: the .RPR file, the SQL built from the query form's criteria (exact
// texts), typed values that stay literals, and runs into a text file and a workbook.
#include "core/loginstate.h"
#include "platform/print/codepage.h"
#include "remote/ftptransfer.h"
#include "reports/legacy/legacyreport.h"
#include "reports/reportstate.h"
#include "reports/textreport.h"
#include "tests/reports/reportsupport.h"
#include "tests/reports/runnersupport.h"
#include "tests/reports/xlsxsupport.h"
#include "tests/support/testdata.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::test;
using vp::legacy::LegacyReport;
using vp::legacy::RprCriterion;
using vp::legacy::RprQueryInput;

namespace {

const QDate ProgramDay(2026, 3, 5);

const QByteArray SalesReport
    = "\xEF\xBB\xBFSELECT KODU, ADI, TARIH, TUTAR FROM SATIS WHERE 1=1 ORDER BY KODU\r\n"
      "0\r\n"
      "            SATIS RAPORU\r\n"
      " Kodu       Adı                  Tarih      Tutar\r\n"
      " ---------- -------------------- ---------- ----------\r\n"
      "{[KODU    ] [ADI               ] [TARIH:D ] [~2TUTAR:N]}\r\n";

void putReport(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(vp::dataFolder() + u"/RPR"_s);
    QFile f(vp::dataFolder() + u"/RPR/"_s + name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void fillSales(TFSDM &sdm)
{
    VP_VERIFY_SQL(sdm.DB.execute(u"CREATE TABLE SATIS (KODU NVARCHAR(40), ADI NVARCHAR(30), "
                                 u"TARIH DATETIME, TUTAR FLOAT)"_s));
    const struct
    {
        QString kodu, adi;
        QDate day;
        double tutar;
    } rows[] = {
        { u"A1"_s, u"Ahmet"_s, QDate(2024, 1, 5), 10.5 },
        { u"B2"_s, u"Ayşe"_s, QDate(2024, 1, 20), 4.25 },
        { u"C3"_s, u"Ahmet Can"_s, QDate(2024, 2, 2), 7 },
        { u"%"_s, u"Yüzde"_s, QDate(2024, 1, 6), 1 },
        { u"A_B"_s, u"Alt"_s, QDate(2024, 2, 7), 2 },
        { u"BUGUN"_s, u"Makro"_s, QDate(2024, 1, 8), 3 },
        { u"O'NEIL"_s, u"Tırnak"_s, QDate(2024, 1, 9), 4 },
        { u"X\"Y"_s, u"Çift"_s, QDate(2024, 1, 10), 5 },
        { u"'; DELETE FROM SATIS; --"_s, u"Kötü"_s, QDate(2024, 1, 11), 6 },
    };
    for (const auto &r : rows)
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO SATIS (KODU, ADI, TARIH, TUTAR) VALUES (?, ?, ?, ?)"_s,
                { r.kodu, r.adi, QDateTime(r.day, QTime(0, 0)), r.tutar }));
}

/// A report loaded from the bytes under the name.
std::unique_ptr<LegacyReport> loaded(TFSDM &sdm, const QString &name, const QByteArray &bytes)
{
    putReport(name, bytes);
    auto report = std::make_unique<LegacyReport>(sdm);
    report->load(name);
    return report;
}

int rowCount(TFSDM &sdm, const QString &sql)
{
    auto set = openSet(sdm, sql);
    return set->recordCount();
}

} // namespace

class TestLegacyReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::loginState().reset(); }
    void init() { vp::reportState() = vp::ReportState(); }

    void fileLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("twin");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("firstLayoutLine");
        QTest::newRow("kind-7-with-twin")
            << QByteArray("SELECT 1\r\n 7 \r\nL1\r\n") << true << 7 << u"L1"_s;
        QTest::newRow("kind-7-without-twin-excel")
            << QByteArray("SELECT 1\r\n7\r\nL1\r\n") << false << 2 << u"L1"_s;
        QTest::newRow("not-a-number-stays-layout")
            << QByteArray("SELECT 1\r\nRAPOR\r\nL1\r\n") << false << 9 << u"RAPOR"_s;
    }
    void fileLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, twin);
        QFETCH(int, kind);
        QFETCH(QString, firstLayoutLine);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        if (twin) {
            QDir().mkpath(vp::dataFolder() + u"/FR3"_s);
            QFile f(vp::dataFolder() + u"/FR3/K.FR3"_s);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        vp::reportState().initialised = true;
        vp::reportState().ReportOutputKind = 9;
        auto report = loaded(*fx.sdm, u"K.RPR"_s, bytes);
        QCOMPARE(vp::reportState().ReportOutputKind, kind);
        QCOMPARE(report->RprSql, u"SELECT 1"_s);
        const QStringList layout = vp::print::splitTextLines(
            vp::print::decodeTextFile(readAll(vp::layoutFilePath(u"K.RPR"_s))));
        QCOMPARE(layout.value(0), firstLayoutLine);
        QVERIFY(QFileInfo::exists(vp::dataFolder() + u"/Rprs/K.RPR"_s));
    }

    void loadErrors()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        LegacyReport report(*fx.sdm);
        try {
            report.load(u"YOK.RPR"_s);
            QFAIL("a missing file loaded");
        } catch (const vp::ReportError &e) {
            QVERIFY2(e.message().endsWith(u"YOK.RPR Rapor Dosyasi Bulunamadi"_s),
                qPrintable(e.message()));
        }
        putReport(u"TEK.RPR"_s, "SELECT 1\r\n");
        QVERIFY_THROWS_EXCEPTION(vp::ReportError, report.load(u"TEK.RPR"_s));
    }

    void titleAndFields()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        vp::loginState().branchId = u"3"_s;
        auto report = loaded(*fx.sdm, u"F.RPR"_s,
            "\xEF\xBB\xBFSELECT * FROM SATIS WHERE SUBEID=1\r\n0\r\n  SATIŞ LİSTESİ  \r\n"
            "{[#] [~2TUTAR:N] [^KODU] [TARIH:D ]}\r\n");
        vp::loginState().branchId.clear();
        QCOMPARE(report->RprTitle.trimmed(), u"SATIŞ LİSTESİ"_s);
        QCOMPARE(report->fieldNames, QStringList({ u"TUTAR"_s, u"KODU"_s, u"TARIH"_s }));
        QCOMPARE(report->fieldKind(u"TUTAR"_s), vp::legacy::RprFieldKind::Number);
        QCOMPARE(report->fieldKind(u"tarih"_s), vp::legacy::RprFieldKind::Date);
        QCOMPARE(report->fieldKind(u"KODU"_s), vp::legacy::RprFieldKind::Text);
        QVERIFY(report->branchRow);
        QCOMPARE(report->branchRow->first, u"3"_s);
        QCOMPARE(report->branchRow->last, u"3"_s);
        QVERIFY(report->branchRow->locked);
    }

    // The exact texts of a run's SQL: {D:dd.MM.yyyy} stands for the engine's date literal.
    void whereTexts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("workSql");
        QTest::addColumn<QString>("criteria");
        const QString base = u"SELECT KODU, ADI, TARIH, TUTAR FROM SATIS WHERE 1=1"_s;
        for (const QString &engine : vp::test::testEngines()) {
            const auto row = [&](const QString &name) -> QTestData & {
                return QTest::newRow(qPrintable(engine + u'-' + name)) << engine;
            };
            row(u"range-and-from-only"_s)
                << base << QStringList { u"TARIH|01.01.2024|31.01.2024"_s, u"KODU|A|"_s }
                << QString() << QString() << QString()
                << u"TARIH   BETWEEN {D:01.01.2024} AND {D:31.01.2024}    AND  KODU   >= 'A'  "_s
                << base.left(base.size() - 3)
                    + u"TARIH   BETWEEN {D:01.01.2024} AND {D:31.01.2024}    AND  KODU   >= 'A'   AND 1=1"_s
                << u" Koşullar : TARIH: 01.01.2024 .. 31.01.2024, KODU: A .. , "_s;
            row(u"to-only-and-quote"_s)
                << base << QStringList { u"KODU||Z"_s, u"ADI|O'NEIL|"_s } << QString() << QString()
                << QString() << u"KODU   <= 'Z'    AND  ADI   >= 'O''NEIL'  "_s
                << base.left(base.size() - 3)
                    + u"KODU   <= 'Z'    AND  ADI   >= 'O''NEIL'   AND 1=1"_s
                << u" Koşullar : KODU:  .. Z, ADI: O'NEIL .. , "_s;
            row(u"alias-keeps-its-blanks"_s)
                << u"SELECT A.ADI+' '+A.SOYADI AS ISIM, ISNULL(A.X, 0) AS XX FROM K A WHERE A.Y=1"_s
                << QStringList { u"ISIM|B|"_s, u"XX||2"_s } << QString() << QString() << QString()
                << u"A.ADI+' '+A.SOYADI   >= 'B'    AND  ISNULL(A.X, 0)   <= '2'  "_s
                << u"SELECT A.ADI+' '+A.SOYADI AS ISIM, ISNULL(A.X, 0) AS XX FROM K A WHERE "
                   u"A.ADI+' '+A.SOYADI   >= 'B'    AND  ISNULL(A.X, 0)   <= '2'   AND A.Y=1"_s
                << u" Koşullar : ISIM: B .. , XX:  .. 2, "_s;
            row(u"every-where-once-lower-case-too"_s)
                << u"SELECT * FROM T where X=1 AND Y IN (SELECT Y FROM U WHERE Z='WHERE')"_s
                << QStringList { u"K|A|A"_s } << u"AND Y IN (SELECT Y FROM V WHERE W=1)"_s
                << QString() << QString()
                << u"(K   BETWEEN 'A' AND 'A'  AND Y IN (SELECT Y FROM V WHERE W=1))"_s
                << u"SELECT * FROM T where (K   BETWEEN 'A' AND 'A'  AND Y IN (SELECT Y FROM V "
                   u"WHERE "
                   u"W=1)) AND X=1 AND Y IN (SELECT Y FROM U WHERE (K   BETWEEN 'A' AND 'A'  AND Y "
                   u"IN (SELECT Y FROM V WHERE W=1)) AND Z='WHERE')"_s
                << u" Koşullar : K: A .. A, "_s;
            row(u"no-where-gets-one"_s)
                << u"SELECT KODU, SUM(TUTAR) AS T FROM SATIS GROUP BY KODU"_s
                << QStringList { u"KODU|A|"_s } << QString() << QString() << QString()
                << u"KODU   >= 'A'  "_s
                << u"SELECT KODU, SUM(TUTAR) AS T FROM SATIS WHERE KODU   >= 'A'   GROUP BY KODU"_s
                << u" Koşullar : KODU: A .. , "_s;
            row(u"extra-like-star-and-date-macro"_s)
                << base << QStringList { u"TARIH|BUGUN|"_s }
                << u"AND ADI LIKE 'AHMET*' AND TARIH<=BUGUN"_s << QString() << QString()
                << u"(TARIH   >= BUGUN  AND ADI LIKE 'AHMET*' AND TARIH<=BUGUN)"_s
                << base.left(base.size() - 3)
                    + u"(TARIH   >= {D:05.03.2026}  AND ADI LIKE 'AHMET%' AND "
                      u"TARIH<={D:05.03.2026}) AND 1=1"_s
                << u" Koşullar : TARIH: BUGUN .. , "_s;
            row(u"extra-only-drops-its-connector"_s)
                << base << QStringList() << u"OR KODU='A1'"_s << QString() << QString()
                << u"(KODU='A1')"_s << base.left(base.size() - 3) + u"(KODU='A1') AND 1=1"_s
                << QString();
            row(u"number-value"_s)
                << base << QStringList { u"TUTAR|1,5|10"_s } << QString() << QString() << QString()
                << u"TUTAR   BETWEEN 1.5 AND 10  "_s
                << base.left(base.size() - 3) + u"TUTAR   BETWEEN 1.5 AND 10   AND 1=1"_s
                << u" Koşullar : TUTAR: 1,5 .. 10, "_s;
            row(u"group-and-order-replace-order-by"_s)
                << base + u" ORDER BY TUTAR"_s << QStringList() << QString() << u"ADI"_s
                << u"KODU"_s << QString() << base + u"  ORDER BY ADI,KODU"_s << QString();
        }
    }
    void whereTexts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        QFETCH(QString, extra);
        QFETCH(QString, group);
        QFETCH(QString, order);
        QFETCH(QString, where);
        QFETCH(QString, workSql);
        QFETCH(QString, criteria);
        VP_CORE_FIXTURE(fx, engine);
        setProgramDate(*fx.sdm, ProgramDay);
        const QString layout = u"{[KODU] [ADI] [TARIH:D] [TUTAR:N] [ISIM] [XX] [K]}\r\n"_s;
        auto report = loaded(*fx.sdm, u"W.RPR"_s, (sql + u"\r\n0\r\n"_s + layout).toUtf8());
        RprQueryInput input;
        for (const QString &r : rows) {
            const QStringList parts = r.split(u'|');
            input.rows << RprCriterion { .field = parts.at(0),
                .first = parts.at(1),
                .last = parts.at(2),
                .orConnector = false,
                .locked = false };
        }
        input.extraCondition = extra;
        input.groupField = group;
        input.orderField = order;
        report->BuildRprWhere(input);
        const auto dates = [&](QString text) {
            static const QRegularExpression re(u"\\{D:([0-9.]+)\\}"_s);
            for (auto m = re.match(text); m.hasMatch(); m = re.match(text))
                text.replace(m.capturedStart(), m.capturedLength(),
                    fx.sdm->SqlDateLiteral(QDate::fromString(m.captured(1), u"dd.MM.yyyy"_s)));
            return text;
        };
        QCOMPARE(report->RprWhereText, dates(where));
        QCOMPARE(report->expandedWorkSql(), dates(workSql));
        QCOMPARE(vp::reportState().ReportCriteriaText, criteria);
    }

    // The branch row stays outside the user's own conditions: an OR typed in the extra
    // condition cannot reach rows of another branch.
    void branchRowHolds_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : vp::test::testEngines())
            vp::test::newEngineRow(engine, "branch");
    }
    void branchRowHolds()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"CREATE TABLE HAR (SUBEID INT, KODU NVARCHAR(10))"_s));
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"INSERT INTO HAR (SUBEID, KODU) VALUES (3, 'A')"_s));
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"INSERT INTO HAR (SUBEID, KODU) VALUES (4, 'B')"_s));
        vp::loginState().branchId = u"3"_s;
        auto report = loaded(*fx.sdm, u"S.RPR"_s,
            "SELECT SUBEID, KODU FROM HAR WHERE 1=1 ORDER BY KODU\r\n0\r\n{[KODU]}\r\n");
        vp::loginState().branchId.clear();
        QVERIFY(report->branchRow);
        RprQueryInput input;
        input.rows << *report->branchRow;
        input.extraCondition = u"OR 1=1"_s;
        report->BuildRprWhere(input);
        QCOMPARE(report->RprWhereText, u"SUBEID   BETWEEN 3 AND 3  AND (1=1)"_s);
        auto set = openSet(*fx.sdm, report->expandedWorkSql());
        QCOMPARE(set->recordCount(), 1);
        QCOMPARE(set->fieldByName(u"KODU"_s).AsString(), u"A"_s);
    }

    // What a user types into a text row is one literal: quotes, wildcards, macro words and
    // statements find exactly the row holding that text, and the table stays whole.
    void typedValuesStayLiterals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("value");
        for (const QString &engine : vp::test::testEngines())
            for (const QString &value : { u"%"_s, u"A_B"_s, u"BUGUN"_s, u"O'NEIL"_s, u"X\"Y"_s,
                     u"'; DELETE FROM SATIS; --"_s })
                QTest::newRow(qPrintable(engine + u'-' + value)) << engine << value;
    }
    void typedValuesStayLiterals()
    {
        QFETCH(QString, engine);
        QFETCH(QString, value);
        VP_CORE_FIXTURE(fx, engine);
        setProgramDate(*fx.sdm, ProgramDay);
        fillSales(*fx.sdm);
        auto report = loaded(*fx.sdm, u"L.RPR"_s, SalesReport);
        RprQueryInput input;
        input.rows << RprCriterion {
            .field = u"KODU"_s, .first = value, .last = value, .orConnector = false, .locked = false
        };
        report->BuildRprWhere(input);
        vp::reportState().ReportOutputKind = vp::OutputScreen;
        RecordingOutputs outputs;
        QVERIFY(report->RunRprQuery(vp::legacy::KindScreen, outputs));
        QCOMPARE(outputs.viewerShows, 1);
        auto set = openSet(*fx.sdm, report->expandedWorkSql());
        QCOMPARE(set->recordCount(), 1);
        QCOMPARE(set->fieldByName(u"KODU"_s).AsString(), value);
        QCOMPARE(rowCount(*fx.sdm, u"SELECT * FROM SATIS"_s), 9);
    }

    // A value that is no number or no date is refused before anything runs and leaves the
    // built SQL as it was.
    void badValuesRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("number")
            << u"TUTAR"_s << u"1 OR 1=1"_s
            << u"TUTAR alanına girilen \"1 OR 1=1\" bir sayı değil; rapor alınmadı."_s;
        QTest::newRow("date")
            << u"TARIH"_s << u"31.02.2024"_s
            << u"TARIH alanına girilen \"31.02.2024\" bir tarih değil (gg.aa.yyyy); rapor alınmadı."_s;
        QTest::newRow("field-name") << u"KODU=1 OR 1"_s << u"A"_s
                                    << u"\"KODU=1 OR 1\" bir alan adı değil; rapor alınmadı."_s;
    }
    void badValuesRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        auto report = loaded(*fx.sdm, u"L.RPR"_s, SalesReport);
        RprQueryInput good;
        good.rows << RprCriterion {
            .field = u"KODU"_s, .first = u"A"_s, .last = {}, .orConnector = false, .locked = false
        };
        report->BuildRprWhere(good);
        const QString before = report->RprWorkSql;
        RprQueryInput input;
        input.rows << RprCriterion {
            .field = field, .first = value, .last = {}, .orConnector = false, .locked = false
        };
        try {
            report->BuildRprWhere(input);
            QFAIL("a bad value was taken");
        } catch (const vp::ReportError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(report->RprWorkSql, before);
        QCOMPARE(vp::reportState().ReportCriteriaText, u" Koşullar : KODU: A .. , "_s);
    }

    void forbiddenTables()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        auto report = loaded(*fx.sdm, u"U.RPR"_s, "SELECT * FROM USERS\r\n0\r\n{[KODU]}\r\n");
        try {
            report->BuildRprWhere({});
            QFAIL("a report on the users ran");
        } catch (const vp::ReportError &e) {
            QCOMPARE(e.message(), u"Bu tablolarla rapor alinamaz"_s);
        }
    }

    // The run into a text file (the golden bytes) and into a workbook read back, on both engines.
    void runOutputs_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : vp::test::testEngines())
            vp::test::newEngineRow(engine, "outputs");
    }
    void runOutputs()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        setProgramDate(*fx.sdm, ProgramDay);
        fillSales(*fx.sdm);
        auto report = loaded(*fx.sdm, u"SATIS.RPR"_s, SalesReport);
        RprQueryInput input;
        input.rows << RprCriterion { .field = u"TARIH"_s,
            .first = u"01.01.2024"_s,
            .last = u"31.01.2024"_s,
            .orConnector = false,
            .locked = false };
        input.extraCondition = u"AND ADI LIKE 'A*'"_s;
        report->BuildRprWhere(input);

        RecordingOutputs outputs;
        outputs.chosenTextFile = QDir(vp::dataFolder()).filePath(u"satis.txt"_s);
        QVERIFY(report->RunRprQuery(vp::legacy::KindTextFile, outputs));
        const QByteArray written = readAll(outputs.chosenTextFile);
        const QByteArray golden
            = readAll(vp::test::testDataPath(u"reports/legacy/satis-text/expected.txt"_s));
        if (written != golden) {
            QFile dump(QDir::temp().filePath(u"legacy-satis.txt"_s));
            if (dump.open(QIODevice::WriteOnly))
                dump.write(written);
        }
        QVERIFY2(written == golden, written.constData());
        QVERIFY(!fx.sdm->q.isActive());

        fx.sdm->WriteComputerConfigValue(
            u"Excel"_s, u"Excel Ciktisini Once Kaydedip Sonra Goster"_s, u"1"_s);
        vp::loginState().userFolder = vp::dataFolder() + u"/Users/U1/"_s;
        QVERIFY(report->RunRprQuery(vp::legacy::KindExcel, outputs));
        vp::loginState().userFolder.clear();
        QCOMPARE(outputs.opened.size(), 1);
        QCOMPARE(outputs.opened.first(), vp::dataFolder() + u"/Users/U1/SATIS.xlsx"_s);
        const Sheet sheet = readSheet(outputs.opened.first());
        QCOMPARE(sheet.cells.value(u"A1"_s), u"Corvana"_s);
        QCOMPARE(sheet.cells.value(u"A5"_s), u"KODU"_s);
        QCOMPARE(sheet.cells.value(u"A6"_s), u"A1"_s);
        QCOMPARE(sheet.cells.value(u"B6"_s), u"Ahmet"_s);
        QCOMPARE(sheet.cells.value(u"A7"_s), u"B2"_s);
        QCOMPARE(sheet.cells.value(u"D7"_s).toDouble(), 4.25);
        QVERIFY(!sheet.cells.contains(u"A8"_s));
        QCOMPARE(vp::reportState().ReportOutputKind, int(vp::legacy::KindExcel));
    }

    // A statement other than a query runs and shows nothing; a file received from the FTP site
    // runs only one SELECT.
    void statementsAndFtpFiles_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : vp::test::testEngines())
            vp::test::newEngineRow(engine, "statements");
    }
    void statementsAndFtpFiles()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        fillSales(*fx.sdm);
        const QByteArray update
            = "UPDATE SATIS SET TUTAR = 0 WHERE KODU = \"A1\"\r\n0\r\n{[KODU]}\r\n";
        auto report = loaded(*fx.sdm, u"UPD.RPR"_s, update);
        report->BuildRprWhere({});
        RecordingOutputs outputs;
        QVERIFY(report->RunRprQuery(vp::legacy::KindScreen, outputs));
        QCOMPARE(outputs.viewerShows, 0);
        QCOMPARE(rowCount(*fx.sdm, u"SELECT * FROM SATIS WHERE TUTAR = 0"_s), 1);

        vp::remote::markReceivedFromFtp(vp::dataFolder() + u"/RPR/FTP.RPR"_s);
        auto received
            = loaded(*fx.sdm, u"FTP.RPR"_s, "UPDATE SATIS SET TUTAR = 0\r\n0\r\n{[KODU]}\r\n");
        QVERIFY(received->fromFtpSite());
        received->BuildRprWhere({});
        QVERIFY_THROWS_EXCEPTION(vp::ReportError, received->RunRprQuery(0, outputs));
        QCOMPARE(rowCount(*fx.sdm, u"SELECT * FROM SATIS WHERE TUTAR = 0"_s), 1);
        auto readOnly = loaded(*fx.sdm, u"FTP.RPR"_s, SalesReport);
        readOnly->BuildRprWhere({});
        QVERIFY(readOnly->RunRprQuery(0, outputs));
        QCOMPARE(outputs.viewerShows, 1);
    }

    void englishLayout()
    {
        const QHash<QString, QString> words { { u"Kodu"_s, u"Code"_s }, { u"Adı"_s, u"Name"_s },
            { u"SATIŞ LİSTESİ"_s, u"SALES LIST"_s }, { u"Firma"_s, u"Company"_s } };
        const auto translate
            = [&](const QString &t) { return words.value(t.trimmed(), t.trimmed()); };
        const QStringList lines { u"SELECT KODU, ADI FROM T"_s, u"Corvana Firma [UNVAN1]"_s,
            QString(), u"   SATIŞ LİSTESİ"_s, QString(), u" Kodu   Adı   "_s, u" ------ ------"_s,
            u"{[KODU] [ADI  ]}"_s };
        const QStringList english = vp::legacy::translateLayout(lines, translate);
        QCOMPARE(english.at(0), lines.at(0));
        QCOMPARE(english.at(1), u"Corvana Company [UNVAN1]"_s);
        QCOMPARE(english.at(3), QString(8, u' ') + u"SALES LIST"_s);
        QCOMPARE(english.at(5), u" Code   Name  "_s);
        QCOMPARE(english.mid(6), lines.mid(6));
        QCOMPARE(vp::legacy::translateLayout({ u"SELECT 1"_s, u"A"_s }, translate),
            QStringList({ u"SELECT 1"_s, u"A"_s }));
    }

    // A translation the user gives is kept in the dictionary, once per text, and proposed the
    // next time; a cancelled dialog keeps the text.
    void translationsKept_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : vp::test::testEngines())
            vp::test::newEngineRow(engine, "dictionary");
    }
    void translationsKept()
    {
        QFETCH(QString, engine);
        VP_RUNNER_FIXTURE(fx, engine);
        fx.sdm->DBSetup.ensureOpen();
        fx.sdm->ensureLangSentTables();
        fx.ui.words = { u"Sales"_s };
        QCOMPARE(vp::legacy::TranslateLayoutText(*fx.sdm, u" Satışlar  "_s), u"Sales   "_s);
        fx.ui.words = { u"Sales of the day, longer"_s };
        QCOMPARE(vp::legacy::TranslateLayoutText(*fx.sdm, u"Satışlar"_s), u"Sales of"_s);
        QCOMPARE(fx.ui.wordQuestions.last(), u"EN Translation|Satışlar|Sales"_s);
        QCOMPARE(fx.sdm->DBSetup.scalar(u"SELECT COUNT(*) FROM LANGSENT"_s).toInt(), 1);
        QCOMPARE(
            fx.sdm->DBSetup.scalar(u"SELECT TRANSLATION FROM LANGSENTD WHERE LANGCODE = 'EN'"_s)
                .toString(),
            u"Sales of the day, longer"_s);
        QCOMPARE(vp::legacy::TranslateLayoutText(*fx.sdm, u"Satışlar"_s), u"Satışlar"_s);
    }

    void neighbourValues_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : vp::test::testEngines())
            vp::test::newEngineRow(engine, "neighbours");
    }
    void neighbourValues()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        fillSales(*fx.sdm);
        auto report = loaded(*fx.sdm, u"SATIS.RPR"_s, SalesReport);
        auto up = report->neighbourValue(u"KODU"_s, u"B2"_s, true);
        QVERIFY(up.found);
        QCOMPARE(up.value, u"A_B"_s);
        QCOMPARE(up.name, u"Alt"_s);
        auto down = report->neighbourValue(u"KODU"_s, u"B2"_s, false);
        QCOMPARE(down.value, u"BUGUN"_s);
        report->neighbourValue(u"KODU"_s, u"'; DELETE FROM SATIS; --"_s, false);
        QCOMPARE(rowCount(*fx.sdm, u"SELECT * FROM SATIS"_s), 9);
    }
};

QTEST_GUILESS_MAIN(TestLegacyReport)
#include "tst_legacyreport.moc"
