// What the dataset's reading and writing halves share: value conversions and name checks.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vp::detail {

using namespace Qt::StringLiterals;

inline bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

/// Names that may stand in SQL text as a table or column.
inline bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return !name.at(0).isDigit();
}

/// A date-time however the engine returned it: a date-time, a date, a time, or ISO text
/// (SQLite keeps date-times as text).
inline QDateTime toDateTime(const QVariant &v)
{
    if (isNullValue(v))
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QTime:
        return QDateTime(QDate(1900, 1, 1), v.toTime());
    default:
        break;
    }
    QString s = v.toString().trimmed();
    if (s.size() > 10 && s.at(10) == u' ')
        s[10] = u'T';
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, u"dd.MM.yyyy HH:mm:ss"_s);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, u"dd.MM.yyyy"_s);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

} // namespace vp::detail
