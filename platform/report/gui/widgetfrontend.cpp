#include "platform/report/gui/widgetfrontend.h"

#include "platform/report/gui/reportdesigner.h"
#include "platform/report/gui/reportoutput.h"
#include "platform/report/gui/reportpreview.h"

#include <QCoreApplication>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace vp::report {

void WidgetReportFrontEnd::showPreview(const PreparedReport &report, const PreviewOptions &options)
{
    ReportPreviewWindow window(report, options, m_parent);
    if (showError)
        window.showError = showError;
    window.exec();
}

bool WidgetReportFrontEnd::print(const PreparedReport &report, const PrintOptions &options)
{
    QString error;
    if (printReport(report, options, m_parent, &error))
        return true;
    if (showError && !error.isEmpty())
        showError(error);
    return false;
}

bool WidgetReportFrontEnd::exportReport(
    const PreparedReport &report, ExportKind kind, const QString &path, QString *error)
{
    return vp::report::exportReport(report, kind, path, error);
}

bool WidgetReportFrontEnd::design(Report &report, const DesignOptions &options)
{
    ReportDesigner designer(report, options, m_parent);
    designer.exec();
    return designer.saved();
}

bool WidgetReportFrontEnd::runPreparation(
    const QString &caption, const std::function<bool(const PrepareOptions &)> &prepare)
{
    QProgressDialog progress(u"Rapor hazırlanıyor"_s, u"Durdur"_s, 0, 0, m_parent);
    progress.setObjectName(u"ReportProgress"_s);
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    PrepareOptions options;
    options.progress = [&progress](int page) {
        progress.setLabelText(u"Rapor hazırlanıyor: sayfa %1"_s.arg(page));
        QCoreApplication::processEvents();
    };
    options.cancelled = [&progress] {
        QCoreApplication::processEvents();
        return progress.wasCanceled();
    };
    return prepare(options);
}

} // namespace vp::report
