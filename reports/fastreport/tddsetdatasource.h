// A dataset of the program as report data: the engine reads a TDDSet through it.
#pragma once

#include "platform/report/datasource.h"

class TDDSet;

namespace vp::fastreport {

/// Reads the dataset's fields and rows; moving through the report moves the dataset.
class TDDSetDataSource : public vp::report::DataSource
{
public:
    explicit TDDSetDataSource(TDDSet *set)
        : m_set(set)
    {
    }
    TDDSet *dataSet() const { return m_set; }

    QStringList fieldNames() const override;
    vp::report::FieldType fieldType(int index) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    int recordCount() const override;

private:
    TDDSet *m_set;
};

} // namespace vp::fastreport
