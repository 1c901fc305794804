// The program manual: numbered topics with a text and a picture, kept in MANUAL.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vp::sql {
class SqlConnection;
}

namespace vp {

struct ManualTopic
{
    /// KONUID; 0 for a topic not written yet.
    qint64 id = 0;
    QString number;
    QString topic;
    double page = 0;
    QString text;
    /// The picture as stored: bitmap bytes, empty for none.
    QByteArray picture;
};

/// Reads and writes the topics of the manual on one connection. A topic that does not fit its
/// columns is refused with a message and nothing is written.
class ManualBook
{
public:
    explicit ManualBook(vp::sql::SqlConnection &connection)
        : m_db(connection)
    {
    }

    /// Every topic, ordered by topic number.
    QList<ManualTopic> topics();
    std::optional<ManualTopic> topic(qint64 id);
    /// Writes a new topic; its key, or 0 with the message when refused.
    qint64 add(const ManualTopic &topic, QString *error = nullptr);
    /// Writes the fields of an existing topic; false with the message when refused or gone.
    bool update(const ManualTopic &topic, QString *error = nullptr);
    bool remove(qint64 id);
    /// Stores the picture's bytes; empty bytes (no picture to take) are refused with a message.
    bool setPicture(qint64 id, const QByteArray &picture, QString *error = nullptr);
    bool clearPicture(qint64 id);

private:
    bool check(const ManualTopic &topic, QString *error) const;

    vp::sql::SqlConnection &m_db;
};

} // namespace vp
