// The shared helpers of the data module: sums and balance texts over a dataset, the sentence
// lookup and the skin rule.
#include "core/sqlquote.h"
#include "tests/core/coresupport.h"

#include <QLocale>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstSchemaHelpers : public QObject
{
    Q_OBJECT

private:
    static void engineRows()
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, "helpers");
    }

private slots:
    // The workstation's number format: a Turkish one, with grouping and a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void sumsKeepTheCurrentRow_data() { engineRows(); }
    void sumsKeepTheCurrentRow()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const vp::TableDef t { u"CARIHAR"_s,
            { { u"ID"_s, vp::ColumnKind::Integer }, { u"BORC"_s, vp::ColumnKind::Float },
                { u"ALACAK"_s, vp::ColumnKind::Float } } };
        vp::ensureTable(sdm.DB, t);
        TDDSet set(nullptr, &sdm);
        set.eTableName = u"CARIHAR"_s;

        QString text;
        sdm.DebitCreditBalanceText(set, u"BORC"_s, text, u"ALACAK"_s);
        QCOMPARE(text, u"Borç :0,00  Alacak :0,00  Bakiye :0,00"_s);
        QVERIFY(!set.isActive());

        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO CARIHAR (ID, BORC, ALACAK) VALUES (1, 100.5, 0)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO CARIHAR (ID, BORC, ALACAK) VALUES (2, NULL, 40.25)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO CARIHAR (ID, BORC, ALACAK) VALUES (3, 10, 90)"_s));
        set.eOrder = u"ID"_s;
        set.open();
        set.setCurrentRow(1);
        QCOMPARE(sdm.SumDataSetField(set, u"BORC"_s, u"ALACAK"_s), -19.75);
        QCOMPARE(set.currentRow(), 1);
        sdm.DebitCreditBalanceText(set, u"BORC"_s, text, u"ALACAK"_s);
        QCOMPARE(text, u"Borç :110,50  Alacak :130,25  Bakiye :-19,75"_s);
        QVERIFY(set.isActive());
    }

    void balanceMark_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("credit") << 2 << -12.5 << u"12,50 (A)"_s;
        QTest::newRow("debit") << 0 << 1234.4 << u"1.234 (B)"_s;
        QTest::newRow("zero") << 2 << 0.0 << u"0,00 (-)"_s;
    }
    void balanceMark()
    {
        QFETCH(int, decimals);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QString text;
        TFSDM::BalanceMarkText(decimals, text, amount);
        QCOMPARE(text, expected);
    }

    void translateSentence_data() { engineRows(); }
    void translateSentence()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.EnsureLangSentTables();
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"INSERT INTO LANGSENT (LANGSENT) VALUES ('KASA RAPORU')"_s));
        const int id = sdm.DBSetup.scalar(u"SELECT LANGSENTID FROM LANGSENT"_s).toInt();
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGSENTD (LANGSENTID, LANGCODE, TRANSLATION) VALUES ("_s
            + QString::number(id) + u", 'EN', 'Cash report')"_s));
        QString text;
        sdm.TranslateSentence(u"KASA RAPORU"_s, u"EN"_s, text);
        QCOMPARE(text, u"Cash report"_s);
        sdm.TranslateSentence(u"KASA RAPORU"_s, u"DE"_s, text);
        QCOMPARE(text, u"KASA RAPORU"_s);
        sdm.TranslateSentence(u"O'NUN RAPORU"_s, u"EN"_s, text);
        QCOMPARE(text, u"O'NUN RAPORU"_s);
    }

    void skinRule()
    {
        QVERIFY(TFSDM::dxSkinCSkinForm(u"TFKasa"_s));
        QVERIFY(!TFSDM::dxSkinCSkinForm(u"TfrxPreviewForm"_s));
        QVERIFY(!TFSDM::dxSkinCSkinForm(u"TFCrvBloke"_s));
        QVERIFY(!TFSDM::dxSkinCSkinForm(u"TFGirisCikis"_s));
    }
};

QTEST_GUILESS_MAIN(TstSchemaHelpers)
#include "tst_schema_helpers.moc"
