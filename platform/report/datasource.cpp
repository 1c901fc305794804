/*
 * Answers questions about a dataset's fields from its name and type lists, and reads values from
 * rows held in memory; a lookup scans the names without regard to case and takes the first match.
 */
#include "platform/report/datasource.h"

namespace vp::report {

int DataSource::fieldIndex(const QString &field) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DataSource::isFloatField(const QString &field) const
{
    const int i = fieldIndex(field);
    return i >= 0 && (fieldType(i) == FieldType::Float || fieldType(i) == FieldType::Currency);
}

bool DataSource::isDateTimeField(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        return false;
    const FieldType t = fieldType(i);
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

MemoryDataSource::MemoryDataSource(const QStringList &fields, const QList<FieldType> &types)
    : m_fields(fields)
    , m_types(types)
{
}

FieldType MemoryDataSource::fieldType(int index) const
{
    if (index >= 0 && index < m_types.size())
        return m_types[index];
    return FieldType::Text;
}

QVariant MemoryDataSource::value(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        return {};
    // With no row the result is a valid but null string, so a caller can tell an empty dataset
    // from an unknown field, which gives an invalid value.
    if (m_row >= m_rows.size())
        return QString();
    return m_rows[m_row].value(i);
}

} // namespace vp::report
