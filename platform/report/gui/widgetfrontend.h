// The report front end of the screens: the preview window, the printers, the painted exports
// and the designer.
#pragma once

#include "platform/report/frontend.h"
#include "platform/report/gui/qttextmeasurer.h"

#include <functional>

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
    /// A progress window with "Durdur" while the pages are prepared.
    bool runPreparation(const QString &caption,
        const std::function<bool(const PrepareOptions &)> &prepare) override;

    /// Tells the user what went wrong in the preview or while printing; the preview's message
    /// box when empty.
    std::function<void(const QString &text)> showError;

private:
    QWidget *m_parent;
    QtTextMeasurer m_measurer;
};

} // namespace vp::report
