// The dictionary lookup, the recording of missing texts and the caches' comparer.
#include "forms/translationengine.h"
#include "tests/forms/translationsupport.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::countOf;
using vp::test::LanguageScope;

// Tests the engine both directly and through TFSDM's TranslateText and TranslateFormat, which
// answer from the engine made on the same module. The order matters in each test: fixture, rows,
// language, engine, then LoadLanguageDictionary; rows added after the load are not in the text
// cache.
class TstTranslationEngine : public QObject
{
    Q_OBJECT

private:
    // Writes a dictionary row past the engine. TR is stored as passed, so the caller has to give
    // the folded key, MUSTERI and not Müşteri. A null app or translation becomes SQL NULL, while
    // an empty one is stored as an empty text. Type 0 is a form's text, 1 a message.
    static void addRow(
        TFSDM &sdm, const QString &app, int type, const QString &tr, const QString &en)
    {
        sdm.DBSetup.execute(u"INSERT INTO LANGDICT (APPNAME,[TYPE],TR,EN) VALUES ("_s
            + (app.isNull() ? u"NULL"_s : SqlQuote(app)) + u',' + QString::number(type) + u','
            + SqlQuote(tr) + u',' + (en.isNull() ? u"NULL"_s : SqlQuote(en)) + u')');
    }

private slots:
    // QtTest calls this once before the first test, so the program's identity is set before any
    // engine is made.
    void initTestCase() { vp::setThisProgramIdentity(); }

    void comparer_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same text") << u"MUSTERI"_s << u"MUSTERI"_s << true;
        QTest::newRow("ascii case") << u"Musteri"_s << u"MUSTERI"_s << true;
        // A null string and an empty one are the same key, but a blank is not trimmed away.
        QTest::newRow("both empty") << QString() << u""_s << true;
        QTest::newRow("empty and blank") << QString() << u" "_s << false;
        // Just the ASCII letters are folded by the comparer. Turning ş into S is part of making
        // the dictionary key, not of comparing two keys.
        QTest::newRow("turkish letters keep their case") << u"ışık"_s << u"IŞIK"_s << false;
        QTest::newRow("different") << u"KASA"_s << u"KASAP"_s << false;
    }
    void comparer()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(vp::DictionaryKey { a } == vp::DictionaryKey { b }, equal);
        // Equal keys must have equal hashes, or a QHash would miss an entry it holds. Different
        // keys may share a hash, so nothing is checked for them.
        if (equal)
            QCOMPARE(qHash(vp::DictionaryKey { a }), qHash(vp::DictionaryKey { b }));
    }

    void lookup3KnownValues()
    {
        QCOMPARE(vp::lookup3Hash("", 0, 0), 0xdeadbeefu);
        // 30 is the length without the closing zero, and the last argument is the start value: the
        // same text gives another hash for 0 than for 1.
        QCOMPARE(vp::lookup3Hash("Four score and seven years ago", 30, 0), 0x17770551u);
        QCOMPARE(vp::lookup3Hash("Four score and seven years ago", 30, 1), 0xcd628161u);
    }

    void turkishRunsNoStatement_data() { vp::test::engineRows("dictionary"); }
    void turkishRunsNoStatement()
    {
        QFETCH(QString, engine);
        // No LANGDICT at all: any statement would fail.
        VP_CORE_FIXTURE(fx, engine);
        LanguageScope tr(u"tr"_s);
        vp::TranslationEngine dict(*fx.sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());
        QString out;
        // The result is false as nothing was translated, but out still receives the text, so a
        // caller can show it either way.
        VP_VERIFY_SQL(QVERIFY(!dict.LookupTranslation(u"Müşteri"_s, false, out)));
        QCOMPARE(out, u"Müşteri"_s);
        VP_VERIFY_SQL(dict.AddTranslation(u"Müşteri"_s, false, u"Customer"_s));
        VP_VERIFY_SQL(dict.SaveTranslation(u"Müşteri"_s, false, u"Customer"_s));
        QCOMPARE(fx.sdm->TranslateText(u"Müşteri"_s), u"Müşteri"_s);
        // Neither loading nor saving may create the table while the language is Turkish.
        QVERIFY(!fx.sdm->DBSetup.tableExists(u"LANGDICT"_s));
    }

    void englishByFoldedKey_data() { vp::test::engineRows("dictionary"); }
    void englishByFoldedKey()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(addRow(sdm, u"POS"_s, 0, u"MUSTERI"_s, u"Customer"_s));
        VP_VERIFY_SQL(addRow(sdm, QString(), 0, u"KASA"_s, u"Cash desk"_s));
        VP_VERIFY_SQL(addRow(sdm, u"KVSV4"_s, 0, u"FATURA"_s, u"Invoice"_s));
        VP_VERIFY_SQL(addRow(sdm, u"POS"_s, 0, u"BOS"_s, u""_s));
        LanguageScope en(u"en"_s);
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());
        // Just MUSTERI and KASA are loaded: FATURA belongs to another program and BOS has an empty
        // translation.
        QCOMPARE(dict.textCache().size(), 2);

        // The text is folded before the search: Müşteri and müşteri both become MUSTERI.
        QCOMPARE(sdm.TranslateText(u"Müşteri"_s), u"Customer"_s);
        QCOMPARE(sdm.TranslateText(u"müşteri"_s), u"Customer"_s);
        // This row has no APPNAME, which makes it valid for every program.
        QCOMPARE(sdm.TranslateText(u"Kasa"_s), u"Cash desk"_s);
        // Another program's row and a row without translation leave the text as designed.
        QCOMPARE(sdm.TranslateText(u"Fatura"_s), u"Fatura"_s);
        QCOMPARE(sdm.TranslateText(u"Boş"_s), u"Boş"_s);

        QString key;
        // The way back, from a translation to its key. Here the case counts, and on a miss key is
        // set to the text that was asked for.
        QVERIFY(dict.FindDictionaryKey(u"Cash desk"_s, key));
        QCOMPARE(key, u"KASA"_s);
        QVERIFY(!dict.FindDictionaryKey(u"cash desk"_s, key));
        QCOMPARE(key, u"cash desk"_s);
    }

    void missingTextRecordedOnce_data() { vp::test::engineRows("dictionary"); }
    void missingTextRecordedOnce()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LanguageScope en(u"en"_s);
        // Counts the row a missing text leaves behind: this program's, type 0, with the folded key
        // and an empty translation.
        const QString rows
            = u"SELECT COUNT(*) FROM LANGDICT WHERE APPNAME='POS' AND [TYPE]=0 AND TR='YENI BILET'"
              u" AND EN=''"_s;
        {
            // The block ends this engine's life. What it remembers goes with it, so the engine
            // made after it behaves like a new run of the program.
            vp::TranslationEngine dict(sdm);
            VP_VERIFY_SQL(dict.LoadLanguageDictionary());
            QCOMPARE(sdm.TranslateText(u"Yeni Bilet"_s), u"Yeni Bilet"_s);
            QCOMPARE(countOf(sdm.DBSetup, rows), 1);
            // Removed behind the engine's back: this run does not ask again.
            VP_VERIFY_SQL(sdm.DBSetup.execute(u"DELETE FROM LANGDICT"_s));
            // Another spelling of the same key. The engine remembers it as already recorded, so
            // the deleted row is not written again.
            QCOMPARE(sdm.TranslateText(u"yeni bilet"_s), u"yeni bilet"_s);
            QCOMPARE(countOf(sdm.DBSetup, rows), 0);
        }
        // A new run finds the row already there and adds no second one.
        VP_VERIFY_SQL(addRow(sdm, u"POS"_s, 0, u"YENI BILET"_s, u""_s));
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());
        QCOMPARE(sdm.TranslateText(u"Yeni Bilet"_s), u"Yeni Bilet"_s);
        // An empty translation is not loaded into the cache, so the text counts as missing again;
        // the count shows that the existing row is found in the table.
        QCOMPARE(countOf(sdm.DBSetup, rows), 1);
    }

    void unreachableDictionaryShowsText_data() { vp::test::engineRows("dictionary"); }
    void unreachableDictionaryShowsText()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(addRow(sdm, u"POS"_s, 0, u"MUSTERI"_s, u"Customer"_s));
        LanguageScope en(u"en"_s);
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());
        // Dropped after the load on purpose: what is cached must go on working without the table.
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"DROP TABLE LANGDICT"_s));
        QCOMPARE(sdm.TranslateText(u"Müşteri"_s), u"Customer"_s);
        // This text is not cached, so the table is needed and the statement fails. TranslateText
        // hides the failure and shows the text as designed, whereas LookupTranslation called
        // directly throws.
        QCOMPARE(sdm.TranslateText(u"Yeni Bilet"_s), u"Yeni Bilet"_s);
        QString out;
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, dict.LookupTranslation(u"Kasa"_s, false, out));
    }

    void messagesOnTheirOwnRows_data() { vp::test::engineRows("dictionary"); }
    void messagesOnTheirOwnRows()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The same key is stored as a form's text, and a lookup for a message must not find it.
        VP_VERIFY_SQL(addRow(sdm, u"POS"_s, 0, u"KAYIT SILINSIN MI"_s, u"text row"_s));
        VP_VERIFY_SQL(addRow(sdm, QString(), 1, u"ISLEM TAMAM"_s, u"Done"_s));
        LanguageScope en(u"en"_s);
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());

        QString out;
        VP_VERIFY_SQL(QVERIFY(!dict.LookupTranslation(u"Kayıt silinsin mi"_s, true, out)));
        // The one message row is the ISLEM TAMAM row added above: a message that is not found is
        // not recorded by the lookup.
        QCOMPARE(countOf(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT WHERE [TYPE]=1"_s), 1);
        VP_VERIFY_SQL(QVERIFY(dict.LookupTranslation(u"İşlem tamam"_s, true, out)));
        QCOMPARE(out, u"Done"_s);
        // A message row is not a text of a form.
        QCOMPARE(sdm.TranslateText(u"İşlem tamam"_s), u"İşlem tamam"_s);
        // Two rows were added above; the third was recorded by TranslateText, which missed this
        // key among the form texts.
        QCOMPARE(countOf(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT"_s), 3);

        VP_VERIFY_SQL(addRow(sdm, QString(), 1, u"KAYIT SILINSIN MI"_s, u"Delete the record?"_s));
        // Found without loading again and in spite of the earlier miss, so a missed message is
        // asked for anew.
        VP_VERIFY_SQL(QVERIFY(dict.LookupTranslation(u"Kayıt silinsin mi"_s, true, out)));
        QCOMPARE(out, u"Delete the record?"_s);

        // The module's own routines ask for messages on the message rows, formats included.
        QCOMPARE(sdm.TranslateText(u"İşlem tamam"_s, true), u"Done"_s);
        // The key is folded with its placeholders, so %d becomes %D in TR, while the translation
        // keeps the lower case that the formatting needs.
        VP_VERIFY_SQL(
            addRow(sdm, QString(), 1, u"%D / %D KAYIT AKTARILDI"_s, u"%d of %d rows copied"_s));
        QCOMPARE(sdm.TranslateFormat(u"%d / %d kayıt aktarıldı"_s, { 3, 10 }, true),
            u"3 of 10 rows copied"_s);
        // Without a translation the format itself is filled in, so the user still sees the number.
        QCOMPARE(sdm.TranslateFormat(u"%d satır"_s, { 4 }, true), u"4 satır"_s);
    }

    void saveInsertsThenUpdates_data() { vp::test::engineRows("dictionary"); }
    void saveInsertsThenUpdates()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LanguageScope en(u"en"_s);
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());
        // There is no row yet, so saving inserts one. The apostrophe checks that the value is
        // quoted on its way into the SQL.
        VP_VERIFY_SQL(dict.SaveTranslation(u"Müşteri"_s, false, u"Client's"_s));
        QCOMPARE(
            sdm.DBSetup.scalar(u"SELECT EN FROM LANGDICT WHERE APPNAME='POS' AND TR='MUSTERI'"_s)
                .toString(),
            u"Client's"_s);
        VP_VERIFY_SQL(dict.SaveTranslation(u"Müşteri"_s, false, u"Customer"_s));
        // The second save has to change the existing row; a second row for the key would make the
        // translation ambiguous.
        QCOMPARE(countOf(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT"_s), 1);
        QCOMPARE(sdm.DBSetup.scalar(u"SELECT EN FROM LANGDICT WHERE TR='MUSTERI'"_s).toString(),
            u"Customer"_s);
        // The saved translation is seen at once, without loading the dictionary again.
        QCOMPARE(sdm.TranslateText(u"Müşteri"_s), u"Customer"_s);
        // An empty translation saves nothing.
        VP_VERIFY_SQL(dict.SaveTranslation(u"Kasa"_s, false, u"  "_s));
        QCOMPARE(countOf(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT"_s), 1);
    }

    void languageCodeChecked_data() { vp::test::engineRows("dictionary"); }
    void languageCodeChecked()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        {
            // The language code becomes a column name in the SQL and cannot be quoted like a
            // value, so a code that is not a plain name has to be refused before any use.
            LanguageScope bad(u"EN] = '' OR 1=1 --"_s);
            vp::TranslationEngine dict(sdm);
            QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, dict.LoadLanguageDictionary());
        }
        {
            // The code is well formed, but LANGCODE does not list it. Loading fails and must not
            // add a column for it.
            LanguageScope unknown(u"xx"_s);
            vp::TranslationEngine dict(sdm);
            QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, dict.LoadLanguageDictionary());
            QVERIFY(!sdm.DBSetup.columnExists(u"LANGDICT"_s, u"XX"_s));
        }
        // A language of LANGCODE without a column of its own gets one at login.
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGCODE (LANGCODE,LANGNAME) VALUES ('TH','THAI')"_s));
        // The lower case code has to match TH in LANGCODE, and the new column takes the upper case
        // name.
        LanguageScope thai(u"th"_s);
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());
        QVERIFY(sdm.DBSetup.columnExists(u"LANGDICT"_s, u"TH"_s));
        // Thai letters have to come back unchanged, which needs both the new column and the
        // written literal to hold Unicode text.
        VP_VERIFY_SQL(dict.SaveTranslation(u"Kasa"_s, false, u"แคชเชียร์"_s));
        QCOMPARE(sdm.DBSetup.scalar(u"SELECT TH FROM LANGDICT WHERE TR='KASA'"_s).toString(),
            u"แคชเชียร์"_s);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TstTranslationEngine)
#include "tst_translationengine.moc"
