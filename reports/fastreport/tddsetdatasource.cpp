/*
 * Lets the report engine walk a TDDSet row by row and read its fields as typed values. No row
 * position is kept here: first() and next() move the dataset's own cursor, and eof() and value()
 * answer from wherever it stands, so two readers of one dataset share a position. A null or closed
 * dataset counts as having no rows.
 */
#include "reports/fastreport/tddsetdatasource.h"

#include "core/tddset.h"

namespace vp::fastreport {

using vp::report::FieldType;

QStringList TDDSetDataSource::fieldNames() const
{
    QStringList names;
    if (!m_set)
        return names;
    for (int i = 0; i < m_set->fieldCount(); ++i)
        names << m_set->field(i).FieldName;
    return names;
}

FieldType TDDSetDataSource::fieldType(int index) const
{
    if (!m_set || index < 0 || index >= m_set->fieldCount())
        return FieldType::Other;
    switch (m_set->field(index).kind) {
    case vp::FieldKind::Text:
    case vp::FieldKind::Memo:
    case vp::FieldKind::Guid:
        return FieldType::Text;
    case vp::FieldKind::SmallInt:
    case vp::FieldKind::Integer:
    case vp::FieldKind::Word:
    case vp::FieldKind::Int64:
    case vp::FieldKind::AutoInc:
        return FieldType::Integer;
    case vp::FieldKind::Boolean:
        return FieldType::Boolean;
    case vp::FieldKind::Float:
        return FieldType::Float;
    case vp::FieldKind::Currency:
        return FieldType::Currency;
    case vp::FieldKind::Date:
        return FieldType::Date;
    case vp::FieldKind::Time:
        return FieldType::Time;
    case vp::FieldKind::DateTime:
        return FieldType::DateTime;
    // These kinds get no type of their own in the report and share Other with a bad index or a
    // null dataset.
    case vp::FieldKind::Bcd:
    case vp::FieldKind::Blob:
        return FieldType::Other;
    }
    return FieldType::Other;
}

void TDDSetDataSource::first()
{
    if (m_set && m_set->isActive())
        m_set->first();
}

void TDDSetDataSource::next()
{
    if (m_set && m_set->isActive())
        m_set->next();
}

bool TDDSetDataSource::eof() const
{
    // Must be true whenever first() and next() do nothing, or a loop running until eof() would not
    // end.
    return !m_set || !m_set->isActive() || m_set->isEmpty() || m_set->atEnd();
}

QVariant TDDSetDataSource::value(const QString &field) const
{
    if (!m_set)
        return {};
    const TDDField *f = m_set->findField(field);
    if (!f)
        return {};
    // A known field without a current row gives an empty string, whereas an unknown field gives an
    // invalid QVariant.
    if (!m_set->isActive() || m_set->currentRow() < 0)
        return QString();
    return f->Value();
}

int TDDSetDataSource::recordCount() const
{
    return m_set && m_set->isActive() ? m_set->recordCount() : 0;
}

} // namespace vp::fastreport
