// The report runners' side of the screens: the preview and designer with messages through the
// data module, the action chooser TFRSor and the FTP transfer windows.
#pragma once

#include "platform/report/gui/widgetfrontend.h"
#include "reports/fastreport/reportrunners.h"

class QWidget;
class TFSDM;

namespace vp {
class TranslationEngine;
}

namespace vp::gui {

class ScreenReportRunnerHost : public vp::fastreport::ReportRunnerHost
{
public:
    ScreenReportRunnerHost(
        TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    vp::report::ReportFrontEnd *frontEnd() override { return &m_frontEnd; }
    int chooseReportAction() override;
    bool downloadFtpFiles(const QString &fileList) override;
    bool uploadFtpFiles(const QString &fileList) override;
    bool downloadFtpFolder(const QString &remoteFolder, const QString &localFolder) override;
    /// The query form registered as TFFilitre, modal.
    bool openLegacyQueryForm(const QString &fileName) override;

private:
    TFSDM &m_module;
    vp::TranslationEngine *m_dictionary;
    QWidget *m_parent;
    vp::report::WidgetReportFrontEnd m_frontEnd;
};

} // namespace vp::gui
