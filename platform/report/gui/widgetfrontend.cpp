/*
 * Connects the report front end interface to the preview window, the output functions and the
 * designer, giving each window the stored parent.
 */
#include "platform/report/gui/widgetfrontend.h"

#include "platform/report/gui/reportdesigner.h"
#include "platform/report/gui/reportoutput.h"
#include "platform/report/gui/reportpreview.h"

namespace vp::report {

void WidgetReportFrontEnd::showPreview(const PreparedReport &report, const PreviewOptions &options)
{
    ReportPreviewWindow window(report, options, m_parent);
    // Blocks until the window is closed, so the local object outlives its use.
    window.exec();
}

bool WidgetReportFrontEnd::print(const PreparedReport &report, const PrintOptions &options)
{
    QString error;
    return printReport(report, options, m_parent, &error);
}

bool WidgetReportFrontEnd::exportReport(
    const PreparedReport &report, ExportKind kind, const QString &path, QString *error)
{
    // Qualified, because the plain name would find this method and call itself.
    return vp::report::exportReport(report, kind, path, error);
}

bool WidgetReportFrontEnd::design(Report &report, const DesignOptions &options)
{
    ReportDesigner designer(report, options, m_parent);
    designer.exec();
    // The result tells whether the design was saved, not how the dialog was closed.
    return designer.saved();
}

} // namespace vp::report
