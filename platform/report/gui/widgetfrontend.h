// The report front end of the screens: the preview window, the printers, the painted exports
// and the designer.
#pragma once

#include "platform/report/frontend.h"
#include "platform/report/gui/qttextmeasurer.h"

class QWidget;

namespace vp::report {

class WidgetReportFrontEnd : public ReportFrontEnd
{
public:
    explicit WidgetReportFrontEnd(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }

    const TextMeasurer &textMeasurer() const override { return m_measurer; }
    void showPreview(const PreparedReport &report, const PreviewOptions &options) override;
    bool print(const PreparedReport &report, const PrintOptions &options) override;
    bool exportReport(const PreparedReport &report, ExportKind kind, const QString &path,
        QString *error) override;
    bool design(Report &report, const DesignOptions &options) override;

private:
    QWidget *m_parent;
    QtTextMeasurer m_measurer;
};

} // namespace vp::report
