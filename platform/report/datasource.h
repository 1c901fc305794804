// The rows a report prints: the engine reads every dataset through this interface.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vp::report {

enum class FieldType { Text, Integer, Float, Currency, Boolean, Date, Time, DateTime, Other };

/// A dataset as the engine reads it: its fields, a cursor and the current row's values.
class DataSource
{
public:
    virtual ~DataSource() = default;
    virtual QStringList fieldNames() const = 0;
    virtual FieldType fieldType(int index) const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    /// The current row's value of the field (compared without regard to case); invalid when
    /// the dataset has no such field.
    virtual QVariant value(const QString &field) const = 0;
    virtual int recordCount() const = 0;

    int fieldIndex(const QString &field) const;
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }
    /// Floating-point fields (float and currency).
    bool isFloatField(const QString &field) const;
    /// Date, time and date-time fields.
    bool isDateTimeField(const QString &field) const;
};

/// Rows held in memory: tests, tools and prepared data.
class MemoryDataSource : public DataSource
{
public:
    MemoryDataSource() = default;
    MemoryDataSource(const QStringList &fields, const QList<FieldType> &types = {});

    void addRow(const QVariantList &values) { m_rows.append(values); }
    void setRows(const QList<QVariantList> &rows)
    {
        m_rows = rows;
        first();
    }

    QStringList fieldNames() const override { return m_fields; }
    FieldType fieldType(int index) const override;
    void first() override
    {
        m_row = 0;
        m_eof = m_rows.isEmpty();
    }
    /// Past the last row the dataset is at its end and the last row stays current, as
    /// datasets do.
    void next() override
    {
        if (m_row + 1 < m_rows.size())
            ++m_row;
        else
            m_eof = true;
    }
    bool eof() const override { return m_eof || m_rows.isEmpty(); }
    QVariant value(const QString &field) const override;
    int recordCount() const override { return int(m_rows.size()); }

private:
    QStringList m_fields;
    QList<FieldType> m_types;
    QList<QVariantList> m_rows;
    qsizetype m_row = 0;
    bool m_eof = false;
};

} // namespace vp::report
