// The shared helpers of the data module: sums and balance texts over a dataset, the sentence
// lookup, the record copy of upgrades and the skin rule.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "tests/core/coresupport.h"

#include <QLocale>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the helpers that work on an open dataset or on short texts: totals and balance texts,
// copying a record between tables, sentence translation and the skin decision. Database tests
// create their own tables on each engine, fill them by SQL and hand TDDSet objects to the module.
// The expected texts use Turkish number format, which is set once for the process before the first
// test. Where a helper can ask the user, the fixture's scripted ui supplies the answer and keeps
// the messages for checking.
class TstSchemaHelpers : public QObject
{
    Q_OBJECT

private slots:
    // The workstation's number format: a Turkish one, with grouping and a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void sumsKeepTheCurrentRow_data() { vp::test::engineRows("helpers"); }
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
        // The dataset has not been opened yet. The helper answers with zero totals and must leave
        // it closed, not open it on the caller's behalf.
        sdm.DebitCreditBalanceText(set, u"BORC"_s, text, u"ALACAK"_s);
        QCOMPARE(text, u"Borç :0,00  Alacak :0,00  Bakiye :0,00"_s);
        QVERIFY(!set.isActive());

        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO CARIHAR (ID, BORC, ALACAK) VALUES (1, 100.5, 0)"_s));
        // The NULL debit must count as zero and not spoil the total.
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO CARIHAR (ID, BORC, ALACAK) VALUES (2, NULL, 40.25)"_s));
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO CARIHAR (ID, BORC, ALACAK) VALUES (3, 10, 90)"_s));
        // The fixed order makes row index 1 the record with ID 2, in the middle, so a helper that
        // ended on the first or last record would be noticed.
        set.eOrder = u"ID"_s;
        set.open();
        set.setCurrentRow(1);
        // The result is the first field's sum minus the second's: 100.5 + 0 + 10 = 110.5 and 0 +
        // 40.25 + 90 = 130.25, which leaves -19.75.
        QCOMPARE(sdm.SumDataSetField(set, u"BORC"_s, u"ALACAK"_s), -19.75);
        // Summing has to visit all rows, but the user's position in the list must not move.
        QCOMPARE(set.currentRow(), 1);
        sdm.DebitCreditBalanceText(set, u"BORC"_s, text, u"ALACAK"_s);
        QCOMPARE(text, u"Borç :110,50  Alacak :130,25  Bakiye :-19,75"_s);
        QVERIFY(set.isActive());
    }

    void copyRecordForUpgrade_data() { vp::test::engineRows("helpers"); }
    void copyRecordForUpgrade()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        vp::loginState().userCode = u"KASA1"_s;
        // The source has a column YOK that the targets lack, and its SIRA is a plain integer where
        // theirs is generated. Fields therefore have to be matched by name, and those without a
        // counterpart left out.
        const vp::TableDef source { u"FOLYOISL"_s,
            { { u"KODU"_s, vp::ColumnKind::Text, 10 }, { u"ADI"_s, vp::ColumnKind::Text, 40 },
                { u"TARIH"_s, vp::ColumnKind::DateTime }, { u"COUNTER"_s, vp::ColumnKind::Integer },
                { u"YOK"_s, vp::ColumnKind::Text, 10 }, { u"SIRA"_s, vp::ColumnKind::Integer } } };
        // The targets share one structure, including the DELETE_ columns. Differences between the
        // copies thus come from the table name and the settings, not from the columns available.
        const auto targetDef = [](const QString &name) {
            return vp::TableDef { name,
                { { u"SIRA"_s, vp::ColumnKind::AutoInc }, { u"KODU"_s, vp::ColumnKind::Text, 10 },
                    { u"ADI"_s, vp::ColumnKind::Text, 40 },
                    { u"TARIH"_s, vp::ColumnKind::DateTime },
                    { u"COUNTER"_s, vp::ColumnKind::Integer },
                    { u"DELETE_USER"_s, vp::ColumnKind::Text, 20 },
                    { u"DELETE_DATE"_s, vp::ColumnKind::DateTime } } };
        };
        vp::ensureTable(sdm.DB, source);
        for (const QString &t : { u"FOLYOISLSIL"_s, u"MESAJ"_s, u"KOPYA"_s })
            vp::ensureTable(sdm.DB, targetDef(t));
        // The date is 30 December 1899, the day zero of Delphi and OLE dates, with a time of
        // 08:00. Each engine writes dates differently, so the literal comes from the dialect.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO FOLYOISL (KODU, ADI, TARIH, COUNTER, SIRA) VALUES ('A1', 'Havlu', %1, 7, 99)"_s
                .arg(sdm.DB.dialect().dateTimeLiteral(
                    QDateTime(QDate(1899, 12, 30), QTime(8, 0))))));
        // ZORUNLU must not be NULL and has no counterpart in the source, so any insert of the
        // copied record is bound to fail.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"CREATE TABLE HATALI (KODU NVARCHAR(10) NOT NULL PRIMARY KEY, ZORUNLU NVARCHAR(10) NOT NULL)"_s));
        TDDSet from(nullptr, &sdm);
        from.eTableName = u"FOLYOISL"_s;
        from.open();
        // Opens a fresh target dataset for each copy, while the source stays open on the same
        // record throughout.
        const auto copyInto = [&](const QString &table) {
            TDDSet to(nullptr, &sdm);
            to.eTableName = table;
            to.open();
            sdm.CopyRecordForUpgrade(from, to);
        };
        // If no row is found the list stays empty, and value(i) then gives an empty QVariant, so a
        // missing row shows up as a failed comparison and not as an access out of range.
        const auto row = [&](const QString &table) {
            QSqlQuery q
                = sdm.DB.query(u"SELECT ADI, TARIH, COUNTER, DELETE_USER, DELETE_DATE, SIRA FROM "_s
                    + table + u" WHERE KODU='A1'"_s);
            QVariantList values;
            if (q.next())
                for (int i = 0; i < 6; ++i)
                    values << q.value(i);
            return values;
        };

        // Plain copy: the deleted-rows table is stamped, the others are not; the counter key
        // stays the target's own.
        copyInto(u"FOLYOISLSIL"_s);
        copyInto(u"KOPYA"_s);
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
        QVariantList stamped = row(u"FOLYOISLSIL"_s);
        QCOMPARE(stamped.value(0).toString(), u"Havlu"_s);
        QCOMPARE(stamped.value(1).toDateTime().date(), QDate(1899, 12, 30));
        QCOMPARE(stamped.value(2).toInt(), 7);
        // The stamp takes its user from the login state set at the start of the test.
        QCOMPARE(stamped.value(3).toString(), u"KASA1"_s);
        QCOMPARE(stamped.value(4).toDateTime().date(), QDate::currentDate());
        // The source row has SIRA 99; the value 1 shows that the target's generated number was
        // used.
        QCOMPARE(stamped.value(5).toInt(), 1);
        const QVariantList plain = row(u"KOPYA"_s);
        QCOMPARE(plain.value(0).toString(), u"Havlu"_s);
        QVERIFY(plain.value(3).isNull());
        QVERIFY(plain.value(4).isNull());

        // The upgrade rules: old dates move two days on and the counter of a log table starts
        // again.
        sdm.WriteConfigValue(u"Versiyon Upgrade"_s, u"SQL2000 e aktarim"_s, u"1"_s);
        copyInto(u"MESAJ"_s);
        const QVariantList upgraded = row(u"MESAJ"_s);
        // 30 December 1899 plus two days is 1 January 1900.
        QCOMPARE(upgraded.value(1).toDateTime().date(), QDate(1900, 1, 1));
        // The source value 7, kept in the plain copy, becomes 0 here.
        QCOMPARE(upgraded.value(2).toInt(), 0);

        // A refused insert: "No" skips the record, "Yes" abandons the copy; neither leaves a row.
        fx.ui.messages.clear();
        // The scripted answer "No" gives two messages: the question whether to cancel, then the
        // note that the record was skipped. No exception leaves the copy.
        fx.ui.answers = { false };
        copyInto(u"HATALI"_s);
        QCOMPARE(fx.ui.messages.size(), 2);
        QVERIFY(fx.ui.messages.at(0).endsWith(u" Islem Iptal Edilsin mi ?"_s));
        QCOMPARE(fx.ui.messages.at(1), u"Kopyalama Yapilamadi; Kayit Atlandi"_s);
        fx.ui.answers = { true };
        // With "Yes" the database error itself reaches the caller, so a surrounding upgrade run
        // can stop.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, copyInto(u"HATALI"_s));
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM HATALI"_s).toInt(), 0);
    }

    // The sign of the amount becomes a letter and is dropped from the number: negative gives (A),
    // positive (B), zero (-). With 0 decimals 1234.4 is rounded to 1.234, where the dot separates
    // thousands.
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

    void translateSentence_data() { vp::test::engineRows("helpers"); }
    void translateSentence()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.ensureLangSentTables();
        VP_VERIFY_SQL(
            sdm.DBSetup.execute(u"INSERT INTO LANGSENT (LANGSENT) VALUES ('KASA RAPORU')"_s));
        // The database assigns the sentence number, so it is read back and used to link the
        // translation to its sentence.
        const int id = sdm.DBSetup.scalar(u"SELECT LANGSENTID FROM LANGSENT"_s).toInt();
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGSENTD (LANGSENTID, LANGCODE, TRANSLATION) VALUES ("_s
            + QString::number(id) + u", 'EN', 'Cash report')"_s));
        QString text;
        sdm.TranslateSentence(u"KASA RAPORU"_s, u"EN"_s, text);
        QCOMPARE(text, u"Cash report"_s);
        // The sentence is known but has no German translation, so the original comes back. The
        // variable still held the English text, so this also shows that it is overwritten.
        sdm.TranslateSentence(u"KASA RAPORU"_s, u"DE"_s, text);
        QCOMPARE(text, u"KASA RAPORU"_s);
        // An unknown sentence is returned unchanged as well, and its apostrophe must not break the
        // lookup statement.
        sdm.TranslateSentence(u"O'NUN RAPORU"_s, u"EN"_s, text);
        QCOMPARE(text, u"O'NUN RAPORU"_s);
    }

    // The decision depends on the form's class name alone, so no form and no database are needed.
    // TFKasa is skinned; the other three names are exceptions.
    void skinRule()
    {
        QVERIFY(TFSDM::dxSkinCSkinForm(u"TFKasa"_s));
        QVERIFY(!TFSDM::dxSkinCSkinForm(u"TfrxPreviewForm"_s));
        QVERIFY(!TFSDM::dxSkinCSkinForm(u"TFCrvBloke"_s));
        QVERIFY(!TFSDM::dxSkinCSkinForm(u"TFGirisCikis"_s));
    }
};

// No window is opened, so a QCoreApplication is enough here too.
QTEST_GUILESS_MAIN(TstSchemaHelpers)
#include "tst_schema_helpers.moc"
