// Rights on forms: USERD rows and right levels to the digits text, the menu rows, the group's
// rights code, the cache and the failed query.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "tests/core/coresupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Fills USERD with rows written as short specs and compares what the form rights functions answer
// for a code and a caption. A right's number is its place in this list, counted from 1: LISTE is
// 1, SIL is 4, GORUNTULE is 10, and the rights text strings these numbers together. A matching row
// decides alone; without one the login's right level does. Answers are cached for the whole
// process, so a test creates the table, sets the level and clears the cache through startRights
// before it inserts rows and asks. Reordering the list would break the expected numbers.
const QStringList Switches { u"LISTE"_s, u"EKLE"_s, u"YENILE"_s, u"SIL"_s, u"SEC"_s, u"COGALT"_s,
    u"YAZDIR"_s, u"RAPOR"_s, u"DETAY"_s, u"GORUNTULE"_s };

/// A USERD row written "code|form|switch,switch,...".
void insertRow(TFSDM &sdm, const QString &spec)
{
    // Missing parts come back empty, and empty switch names are skipped. "KASA|Kart Satış|"
    // therefore gives a row with all ten switches at 0, which is not the same as having no row.
    const QStringList parts = spec.split(u'|');
    const QStringList on = parts.value(2).split(u',', Qt::SkipEmptyParts);
    // Builds one value per switch in the order of the column list, each with its own leading comma
    // so it can follow the caption. "LISTE,SIL" starts ", 1, 0, 0, 1" and continues with zeros.
    QString values;
    for (const QString &s : Switches)
        values += on.contains(s) ? u", 1"_s : u", 0"_s;
    // SqlQuote supplies the quotation marks as well as the escaping, so the statement adds none
    // itself; a code such as O'NEIL depends on that. USERID is the same in all rows, so only KODU
    // and FORM tell them apart.
    sdm.DB.execute(u"INSERT INTO USERD (USERID, KODU, FORM, "_s + Switches.join(u", "_s)
        + u") VALUES (1, "_s + SqlQuote(parts.value(0)) + u", "_s + SqlQuote(parts.value(1))
        + values + u")"_s);
}

// Asks about the ten rights one by one instead of reading the digits text. This catches a lookup
// that finds right 1 inside "10". The result is in ascending order even where the text is not, as
// with "125678934".
QList<int> grantedRights(TFSDM &sdm, const QString &code, const QString &caption)
{
    QList<int> granted;
    for (int right = 1; right <= 10; ++right) {
        if (HasFormRight(sdm, code, caption, right))
            granted << right;
    }
    return granted;
}

// Call it before inserting rows, because it creates the table. Clearing the cache matters when the
// same code and caption are asked on the next engine or row, where an old answer would hide the
// new rows.
void startRights(vp::test::CoreFixture &fx, int level)
{
    vp::ensureTable(fx.sdm->DB, vp::tables::userd());
    vp::loginState().rightLevel = level;
    ClearRightsCache();
}

} // namespace

class TstFormRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        vp::setThisProgramIdentity();
        // Nothing has asked yet in this process, so there is no cache to clear.
        QCOMPARE(ClearRightsCache(), false);
        QCOMPARE(ClearRightsCache(), false);
    }
    // Level, user code and group code are process-wide and would otherwise carry over into the
    // next test.
    void cleanup() { vp::loginState().reset(); }

    // Columns give the level, the rows to insert, the question and three expected answers. Without
    // a row, level 1 gives "1", level 2 "1256789", level 3 adds a 3 at the end and level 7 a
    // further 4. A menu caption without a row gets "123456789" from level 1 up, and nothing at
    // level 0.
    void rightsText_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("formText");
        QTest::addColumn<QList<int>>("granted");
        QTest::addColumn<QString>("menuText");
        const QString caption = u"Kart Satış"_s;
        const QList<int> toNine { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "level0-no-rows")
                << 0 << QStringList() << u"KASA"_s << caption << QString() << QList<int>()
                << QString();
            vp::test::newEngineRow(e, "level1-no-rows")
                << 1 << QStringList() << u"KASA"_s << caption << u"1"_s << QList<int> { 1 }
                << u"123456789"_s;
            vp::test::newEngineRow(e, "level2-no-rows")
                << 2 << QStringList() << u"KASA"_s << caption << u"1256789"_s
                << QList<int> { 1, 2, 5, 6, 7, 8, 9 } << u"123456789"_s;
            vp::test::newEngineRow(e, "level3-no-rows")
                << 3 << QStringList() << u"KASA"_s << caption << u"12567893"_s
                << QList<int> { 1, 2, 3, 5, 6, 7, 8, 9 } << u"123456789"_s;
            vp::test::newEngineRow(e, "level7-no-rows")
                << 7 << QStringList() << u"KASA"_s << caption << u"125678934"_s << toNine
                << u"123456789"_s;
            // "10" is the view right alone: it does not grant the list right.
            vp::test::newEngineRow(e, "only-view")
                << 7 << QStringList { u"KASA|Kart Satış|GORUNTULE"_s } << u"KASA"_s << caption
                << u"10"_s << QList<int> { 10 } << u"123456789"_s;
            // "110" is right 1 followed by right 10. Read digit by digit it would look like right
            // 1 twice and a 0.
            vp::test::newEngineRow(e, "list-and-view")
                << 1 << QStringList { u"KASA|Kart Satış|LISTE,GORUNTULE"_s } << u"KASA"_s << caption
                << u"110"_s << QList<int> { 1, 10 } << u"123456789"_s;
            vp::test::newEngineRow(e, "all-switches")
                << 1 << QStringList { u"KASA|Kart Satış|"_s + Switches.join(u',') } << u"KASA"_s
                << caption << u"12345678910"_s << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }
                << u"123456789"_s;
            // At level 7 a missing row would give rights 1 to 9. A row with everything off gives
            // none, while the menu caption, which has no row of its own, keeps its fallback.
            vp::test::newEngineRow(e, "row-all-off-beats-level")
                << 7 << QStringList { u"KASA|Kart Satış|"_s } << u"KASA"_s << caption << QString()
                << QList<int>() << u"123456789"_s;
            // The form and its menu entry have separate rows: the menu's LISTE yields "1" and does
            // not limit the form, which keeps "1289".
            vp::test::newEngineRow(e, "menu-row")
                << 7
                << QStringList { u"KASA|Kart Satış MENU|LISTE"_s,
                       u"KASA|Kart Satış|LISTE,EKLE,RAPOR,DETAY"_s }
                << u"KASA"_s << caption << u"1289"_s << QList<int> { 1, 2, 8, 9 } << u"1"_s;
            // The empty menu row removes only the menu's rights. The form has no row and still
            // gets the level 2 text.
            vp::test::newEngineRow(e, "menu-row-all-off")
                << 2 << QStringList { u"KASA|Kart Satış MENU|"_s } << u"KASA"_s << caption
                << u"1256789"_s << QList<int> { 1, 2, 5, 6, 7, 8, 9 } << QString();
            // Rows stored with the folded caption and rows stored plain are the same form.
            vp::test::newEngineRow(e, "stored-folded")
                << 1 << QStringList { u"KASA|KART SATIS|SIL"_s, u"KASA|KART SATIS MENU|SEC"_s }
                << u"KASA"_s << caption << u"4"_s << QList<int> { 4 } << u"5"_s;
            vp::test::newEngineRow(e, "asked-folded")
                << 1 << QStringList { u"KASA|Kart Satış|SIL"_s } << u"KASA"_s << u"KART SATIS"_s
                << u"4"_s << QList<int> { 4 } << u"123456789"_s;
            // Both captions fold to the same form. The row inserted first supplies the answer,
            // "7", and the second is not merged in, which would add right 4.
            vp::test::newEngineRow(e, "first-row-wins")
                << 1 << QStringList { u"KASA|KART SATIS|YAZDIR"_s, u"KASA|Kart Satış|SIL"_s }
                << u"KASA"_s << caption << u"7"_s << QList<int> { 7 } << u"123456789"_s;
            vp::test::newEngineRow(e, "quote-in-caption")
                << 1 << QStringList { u"O'NEIL|Müşteri'ler|EKLE"_s } << u"O'NEIL"_s
                << u"Müşteri'ler"_s << u"2"_s << QList<int> { 2 } << u"123456789"_s;
            // One row has the right form under another code, the other the right code under
            // another form. Neither may match, so the level answers.
            vp::test::newEngineRow(e, "other-code-and-form")
                << 2 << QStringList { u"MUDUR|Kart Satış|EKLE"_s, u"KASA|Kart İade|SIL"_s }
                << u"KASA"_s << caption << u"1256789"_s << QList<int> { 1, 2, 5, 6, 7, 8, 9 }
                << u"123456789"_s;
        }
    }
    void rightsText()
    {
        QFETCH(QString, engine);
        QFETCH(int, level);
        QFETCH(QStringList, rows);
        QFETCH(QString, code);
        QFETCH(QString, caption);
        QFETCH(QString, formText);
        QFETCH(QList<int>, granted);
        QFETCH(QString, menuText);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        startRights(fx, level);
        for (const QString &row : rows)
            VP_VERIFY_SQL(insertRow(sdm, row));

        // The form is asked before its menu entry here; groupCodeAndCache asks in the opposite
        // order, so both orders through the cache are covered.
        QCOMPARE(vp::formRightsText(sdm, code, caption), formText);
        QCOMPARE(grantedRights(sdm, code, caption), granted);
        QCOMPARE(vp::formRightsText(sdm, code, caption + u" MENU"_s), menuText);
        // Ties the named questions to their numbers: list 1, update 3, delete 4, pick 5.
        QCOMPARE(HasListRight(sdm, code, caption), granted.contains(1));
        QCOMPARE(HasUpdateRight(sdm, code, caption), granted.contains(3));
        QCOMPARE(HasDeleteRight(sdm, code, caption), granted.contains(4));
        QCOMPARE(HasPickRight(sdm, code, caption), granted.contains(5));
        // A failed query also falls back to the level, so an empty message list helps show that
        // the rows were really read.
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
    }

    void groupCodeAndCache_data() { vp::test::engineRows("group"); }
    void groupCodeAndCache()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        startRights(fx, 7);
        vp::loginState().userCode = u"AHMET"_s;
        vp::loginState().rightsCode = u"KASA"_s;
        VP_VERIFY_SQL(insertRow(sdm, u"KASA|Kart Satış|LISTE"_s));
        // The user's own row has all ten switches on while the group's row has only LISTE, so the
        // two sources give different answers for right 4.
        VP_VERIFY_SQL(insertRow(sdm, u"AHMET|Kart Satış|"_s + Switches.join(u',')));

        // The group's row governs its members, whatever their own rows say.
        QCOMPARE(vp::loginRightsCode(), u"KASA"_s);
        QVERIFY(vp::hasLoginFormRight(sdm, u"Kart Satış"_s, 1));
        // Both the user's row and level 7 would grant right 4. Only the group's row refuses it.
        QVERIFY(!vp::hasLoginFormRight(sdm, u"Kart Satış"_s, 4));

        // A menu entry asked before its form still gets the menu's own fallback.
        QCOMPARE(vp::formRightsText(sdm, u"KASA"_s, u"Kart İade MENU"_s), u"123456789"_s);
        // Level 7 text, not the menu's "123456789" cached a moment ago, so the two captions must
        // not share a cache entry.
        QCOMPARE(vp::formRightsText(sdm, u"KASA"_s, u"Kart İade"_s), u"125678934"_s);

        // Rights are read once per run: a changed row counts after the cache is cleared.
        VP_VERIFY_SQL(sdm.DB.execute(u"UPDATE USERD SET SIL = 1 WHERE KODU = 'KASA'"_s));
        QVERIFY(!vp::hasLoginFormRight(sdm, u"Kart Satış"_s, 4));
        // True means there was a cache to drop, unlike at program start. The same question is
        // refused before this call and granted after it.
        QCOMPARE(ClearRightsCache(), true);
        QVERIFY(vp::hasLoginFormRight(sdm, u"Kart Satış"_s, 4));

        // Without a group the user's own code is the rights code.
        vp::loginState().rightsCode.clear();
        QCOMPARE(vp::loginRightsCode(), u"AHMET"_s);
        // Right 10 is not part of the level 7 fallback, so only AHMET's own row can grant it.
        QVERIFY(vp::hasLoginFormRight(sdm, u"Kart Satış"_s, 10));
    }

    // A dialog's add right: its code's first row for the caption (compared folded), else none.
    void dialogAddRight_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("answer");
        // The test runs at level 7, yet a missing row gives "none" instead of the level's rights.
        // "no" needs a row that exists with EKLE off, and an earlier row like that beats a later
        // one that grants it.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "no-row")
                << QStringList { u"MUDUR|Kart Satış|EKLE"_s } << u"none"_s;
            vp::test::newEngineRow(e, "granted-folded")
                << QStringList { u"KASA|KART SATIS|EKLE"_s } << u"yes"_s;
            vp::test::newEngineRow(e, "taken")
                << QStringList { u"KASA|Kart Satış|LISTE,SIL"_s } << u"no"_s;
            vp::test::newEngineRow(e, "first-row-wins")
                << QStringList { u"KASA|Kart Satış|"_s, u"KASA|KART SATIS|EKLE"_s } << u"no"_s;
        }
    }
    void dialogAddRight()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, rows);
        QFETCH(QString, answer);
        VP_CORE_FIXTURE(fx, engine);
        startRights(fx, 7);
        for (const QString &row : rows)
            VP_VERIFY_SQL(insertRow(*fx.sdm, row));
        const std::optional<bool> right = vp::dialogAddRight(*fx.sdm, u"KASA"_s, u"Kart Satış"_s);
        // Flattens the optional into three words, so that "no row" and "row without the right"
        // stay distinct in one text column.
        QCOMPARE(right ? (*right ? u"yes"_s : u"no"_s) : u"none"_s, answer);
    }

    void failedQuery_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<bool>("shown");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "error-shown") << true;
            vp::test::newEngineRow(e, "error-filed") << false;
        }
    }
    void failedQuery()
    {
        QFETCH(QString, engine);
        QFETCH(bool, shown);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // No USERD table: the query fails.
        vp::loginState().rightLevel = 2;
        // startRights is not used because it would create the table. The cache still has to be
        // cleared, or an answer from an earlier test could spare the query that should fail.
        ClearRightsCache();
        sdm.WriteConfigValue(
            u"Error Handling"_s, u"Error Mesajlarini Goster"_s, shown ? u"1"_s : u"0"_s);
        fx.ui.messages.clear();

        bool granted = false;
        // runAbortable returns false when the question was abandoned, which happens exactly when
        // the error is shown. When it is filed, the question runs to its end and sets granted.
        const bool ranToEnd
            = vp::runAbortable([&] { granted = HasListRight(sdm, u"KASA"_s, u"Kart Satış"_s); });
        QCOMPARE(ranToEnd, !shown);
        QCOMPARE(fx.ui.messages.size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(fx.ui.kinds.first(), vp::MessageKind::Error);
            // Nothing was cached by the abandoned question: the next one asks again.
            QVERIFY(!vp::runAbortable([&] { HasListRight(sdm, u"KASA"_s, u"Kart Satış"_s); }));
        } else {
            // The level decides: level 2 lists and picks but does not delete.
            QVERIFY(granted);
            QVERIFY(HasPickRight(sdm, u"KASA"_s, u"Kart Satış"_s));
            QVERIFY(!HasDeleteRight(sdm, u"KASA"_s, u"Kart Satış"_s));
        }
    }
};

QTEST_GUILESS_MAIN(TstFormRights)
#include "tst_formrights.moc"
