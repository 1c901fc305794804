/*
 * Reads, writes and deletes rows of MANUAL through the connection ManualBook was given. Both reads
 * share one column list and one row reader, and both full writes pass the length check before any
 * SQL runs. A refusal comes back as the return value plus an optional message. The picture has two
 * statements of its own that leave the other columns alone.
 */
#include "forms/manualbook.h"

#include "platform/sql/sqlconnection.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // readTopic takes the values by position, so a column added or moved here must move there too.
    constexpr auto selectSql = "SELECT KONUID, KONUNO, KONU, SAYFANO, METIN, RESIM FROM MANUAL";

    ManualTopic readTopic(const QSqlQuery &q)
    {
        ManualTopic t;
        t.id = q.value(0).toLongLong();
        t.number = q.value(1).toString();
        t.topic = q.value(2).toString();
        t.page = q.value(3).toDouble();
        t.text = q.value(4).toString();
        t.picture = q.value(5).toByteArray();
        return t;
    }

    void fail(QString *error, const QString &message)
    {
        if (error)
            *error = message;
    }

    /// The picture column takes NULL rather than an empty blob.
    QVariant pictureValue(const QByteArray &bytes)
    {
        // The null keeps the byte array type, so the binding still knows that the value is binary.
        return bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes);
    }

} // namespace

QList<ManualTopic> ManualBook::topics()
{
    QList<ManualTopic> all;
    // KONUID breaks ties, so topics sharing a number keep a fixed order.
    QSqlQuery q = m_db.query(QString::fromLatin1(selectSql) + u" ORDER BY KONUNO, KONUID"_s);
    while (q.next())
        all << readTopic(q);
    return all;
}

std::optional<ManualTopic> ManualBook::topic(qint64 id)
{
    QSqlQuery &q = m_db.query(QString::fromLatin1(selectSql) + u" WHERE KONUID = ?"_s, { id });
    std::optional<ManualTopic> found;
    if (q.next())
        found = readTopic(q);
    // The row is already copied into found; finishing releases the result set, so the statement
    // held by reference is not left open.
    q.finish();
    return found;
}

bool ManualBook::check(const ManualTopic &topic, QString *error) const
{
    // Lengths count UTF-16 units: 15 pass, 16 are refused.
    if (topic.number.size() > 15) {
        fail(error, u"Index En Fazla 15 Karakter Olabilir !"_s);
        return false;
    }
    if (topic.topic.size() > 255) {
        fail(error, u"Konu En Fazla 255 Karakter Olabilir !"_s);
        return false;
    }
    return true;
}

qint64 ManualBook::add(const ManualTopic &topic, QString *error)
{
    if (!check(topic, error))
        return 0;
    return m_db
        .insertReturningKey(
            u"INSERT INTO MANUAL (KONUNO, KONU, SAYFANO, METIN, RESIM) VALUES (?, ?, ?, ?, ?)"_s,
            { topic.number, topic.topic, topic.page, topic.text, pictureValue(topic.picture) },
            u"MANUAL"_s, u"KONUID"_s)
        .toLongLong();
}

bool ManualBook::update(const ManualTopic &topic, QString *error)
{
    if (!check(topic, error))
        return false;
    const int changed = m_db.execute(
        u"UPDATE MANUAL SET KONUNO = ?, KONU = ?, SAYFANO = ?, METIN = ?, RESIM = ? WHERE KONUID = ?"_s,
        { topic.number, topic.topic, topic.page, topic.text, pictureValue(topic.picture),
            topic.id });
    // No row matched the id, for example because the topic was deleted after it was read.
    if (changed == 0) {
        fail(error, u"Konu Bulunamadı !"_s);
        return false;
    }
    return true;
}

bool ManualBook::remove(qint64 id)
{
    return m_db.execute(u"DELETE FROM MANUAL WHERE KONUID = ?"_s, { id }) > 0;
}

bool ManualBook::setPicture(qint64 id, const QByteArray &picture, QString *error)
{
    if (picture.isEmpty()) {
        fail(error, u"Hafızada Resim Yok !"_s);
        return false;
    }
    // An unknown id gives false too, but leaves the message untouched.
    return m_db.execute(u"UPDATE MANUAL SET RESIM = ? WHERE KONUID = ?"_s, { picture, id }) > 0;
}

bool ManualBook::clearPicture(qint64 id)
{
    return m_db.execute(u"UPDATE MANUAL SET RESIM = ? WHERE KONUID = ?"_s, { pictureValue({}), id })
        > 0;
}

} // namespace vp
