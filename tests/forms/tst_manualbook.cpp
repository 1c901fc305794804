// The topics of the program manual on a real database: written, read back in topic order with
// their text and picture bytes, changed, removed; a topic that does not fit is refused and
// nothing changes.
#include "core/tabledefs.h"
#include "forms/manualbook.h"
#include "platform/sql/sqlconnection.h"
#include "tests/support/testdatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The condition is pasted into the SQL as it stands, so callers pass a complete one. The default
// 1=1 keeps the WHERE clause valid and counts all rows.
int count(vp::sql::SqlConnection &db, const QString &where = u"1=1"_s)
{
    return db.scalar(u"SELECT COUNT(*) FROM MANUAL WHERE "_s + where).toInt();
}

// The numbers keep the order in which topics() returned them, so comparing the list checks the
// sorting as well as the content.
QStringList numbers(vp::ManualBook &book)
{
    QStringList all;
    for (const vp::ManualTopic &t : book.topics())
        all << t.number;
    return all;
}

} // namespace

class TstManualBook : public QObject
{
    Q_OBJECT
private slots:
    void topicsRoundTrip_data() { vp::test::engineRows("round trip"); }
    void topicsRoundTrip()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        VP_VERIFY_SQL(vp::ensureTable(*c, vp::tables::manual()));
        vp::ManualBook book(*c);

        // Picture bytes with zeros and high bytes come back as written.
        const QByteArray picture = QByteArray("BM\x00\x01\xff\xfe", 6) + QByteArray(300, '\x80');
        qint64 second = 0;
        qint64 first = 0;
        // Topic 2.1 goes in first and 1.2 last, so the sorted list expected below cannot come from
        // the order of insertion. The leading 0 is the id; the real one is what add returns.
        VP_VERIFY_SQL(second = book.add({ 0, u"2.1"_s, u"Kasa Kapanışı"_s, 12.5,
                          u"Gün sonu:\nkasa sayılır."_s, picture }));
        VP_VERIFY_SQL(first = book.add({ 0, u"1"_s, u"Giriş"_s, 1, u"İlk sayfa"_s, {} }));
        VP_VERIFY_SQL(book.add({ 0, u"1.2"_s, u"Şifreler"_s, 3, {}, {} }));
        QVERIFY(first > 0 && second > 0 && first != second);
        QCOMPARE(numbers(book), (QStringList { u"1"_s, u"1.2"_s, u"2.1"_s }));

        std::optional<vp::ManualTopic> t = book.topic(second);
        QVERIFY(t);
        QCOMPARE(t->topic, u"Kasa Kapanışı"_s);
        // A page with a fraction shows that the column does not round to whole numbers.
        QCOMPARE(t->page, 12.5);
        QCOMPARE(t->text, u"Gün sonu:\nkasa sayılır."_s);
        // All 306 bytes must match: the six of the header, with a zero as the third, and 300 of
        // 0x80. Storage that stops at a zero or converts the bytes as text fails here.
        QCOMPARE(t->picture, picture);
        // No picture is stored as NULL, not as an empty value.
        QCOMPARE(count(*c, u"RESIM IS NULL"_s), 2);

        // A change writes every field; taking the picture away leaves NULL.
        t->number = u"0.9"_s;
        t->topic = u"Kasa"_s;
        t->picture.clear();
        QVERIFY(book.update(*t));
        // The changed topic moves from last place to first, since 0.9 sorts before 1.
        QCOMPARE(numbers(book), (QStringList { u"0.9"_s, u"1"_s, u"1.2"_s }));
        QCOMPARE(count(*c, u"RESIM IS NULL"_s), 3);
        QCOMPARE(book.topic(second)->topic, u"Kasa"_s);

        QVERIFY(book.remove(second));
        QVERIFY(!book.topic(second));
        // Removing the same id again answers false, so the result tells whether a row was really
        // deleted.
        QVERIFY(!book.remove(second));
        QString error;
        // The topic still carries the removed id. The update must report this and not insert the
        // row again, which the count of 2 confirms.
        QVERIFY(!book.update(*t, &error));
        QCOMPARE(error, u"Konu Bulunamadı !"_s);
        QCOMPARE(count(*c), 2);
    }

    void topicThatDoesNotFitIsRefused_data() { vp::test::engineRows("refused"); }
    void topicThatDoesNotFitIsRefused()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        VP_VERIFY_SQL(vp::ensureTable(*c, vp::tables::manual()));
        vp::ManualBook book(*c);
        const vp::ManualTopic kept { 0, u"1"_s, u"Giriş"_s, 1, u"Metin"_s, {} };
        qint64 id = 0;
        VP_VERIFY_SQL(id = book.add(kept));

        const struct
        {
            QString number;
            QString topic;
            QString message;
        } cases[] = {
            { QString(16, u'9'), u"Konu"_s, u"Index En Fazla 15 Karakter Olabilir !"_s },
            { u"2"_s, QString(256, u'ş'), u"Konu En Fazla 255 Karakter Olabilir !"_s },
        };
        // Both add and update are tried with each case, since either could let a long value
        // through. A refused add returns 0 in place of an id.
        for (const auto &bad : cases) {
            QString error;
            QCOMPARE(book.add({ 0, bad.number, bad.topic, 2, {}, {} }, &error), 0);
            QCOMPARE(error, bad.message);
            // Cleared so that the message left by add cannot satisfy the check after update.
            error.clear();
            QVERIFY(!book.update({ id, bad.number, bad.topic, 2, {}, {} }, &error));
            QCOMPARE(error, bad.message);
        }
        QCOMPARE(count(*c), 1);
        QCOMPARE(book.topic(id)->number, u"1"_s);
        QCOMPARE(book.topic(id)->topic, u"Giriş"_s);
        // The longest that fit are taken whole.
        QVERIFY(book.update({ id, QString(15, u'9'), QString(255, u'ş'), 2, {}, {} }));
        // The limit counts characters: 255 of ş take 510 bytes in UTF-8, so a limit in bytes would
        // cut the text.
        QCOMPARE(book.topic(id)->topic, QString(255, u'ş'));
        QCOMPARE(count(*c), 1);
    }
};

QTEST_GUILESS_MAIN(TstManualBook)
#include "tst_manualbook.moc"
