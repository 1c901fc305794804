// One row of an INSERT as the park's writes compose it: each value a literal of the main
// connection's dialect, texts cut to their column's width and empty texts written as NULL.
#pragma once

#include "core/tfsdm.h"
#include "platform/sql/sqldialect.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vp::park {

/// The columns and values of one INSERT, written as literals of the main connection's dialect.
class Satir
{
public:
    explicit Satir(TFSDM &sdm)
        : m_sdm(sdm)
        , m_d(sdm.DB.dialect())
    {
    }
    /// A text cut to `width`; an empty one is NULL.
    Satir &metin(const QString &column, const QString &text, int width)
    {
        const QString t = text.left(width);
        return add(column, t.isEmpty() ? QStringLiteral("NULL") : m_d.stringLiteral(t, true));
    }
    Satir &sayi(const QString &column, qint64 n) { return add(column, QString::number(n)); }
    /// A key that stays empty while there is none.
    Satir &anahtar(const QString &column, qint64 n)
    {
        return add(column, n > 0 ? QString::number(n) : QStringLiteral("NULL"));
    }
    Satir &tutar(const QString &column, double x) { return add(column, TFSDM::FloatToSqlStr(x)); }
    Satir &gun(const QString &column, const QDate &d)
    {
        return add(column, m_sdm.SqlDateLiteral(d));
    }
    Satir &zaman(const QString &column, const QDateTime &t)
    {
        return add(column, m_d.dateTimeLiteral(t));
    }
    Satir &bayrak(const QString &column, bool b) { return add(column, m_d.booleanLiteral(b)); }
    QString insertInto(const QString &table) const
    {
        return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
            + m_columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + m_values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    QString columns() const { return m_columns.join(QStringLiteral(", ")); }
    QString values() const { return m_values.join(QStringLiteral(", ")); }

private:
    Satir &add(const QString &column, const QString &value)
    {
        m_columns << column;
        m_values << value;
        return *this;
    }
    TFSDM &m_sdm;
    const vp::sql::SqlDialect &m_d;
    QStringList m_columns;
    QStringList m_values;
};

} // namespace vp::park
