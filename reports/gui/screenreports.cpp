/*
 * Gives the report runners their user interface: error messages go through the module's
 * interaction object, while the action chooser and query form run modally and return when closed.
 * FTP requests are passed on with the module and dictionary.
 */
#include "reports/gui/screenreports.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tfstdftp.h"
#include "reports/gui/tfrsor.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace vp::gui {

ScreenReportRunnerHost::ScreenReportRunnerHost(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : m_module(module)
    , m_dictionary(dictionary)
    , m_parent(parent)
    , m_frontEnd(parent)
{
    // The handler captures this, so the host must stay at its address while the front end can
    // report errors.
    m_frontEnd.showError
        = [this](const QString &text) { m_module.ui().showMessage(vp::MessageKind::Error, text); };
}

int ScreenReportRunnerHost::chooseReportAction()
{
    TFRSor chooser(&m_module, m_dictionary, m_parent);
    chooser.host = this;
    const int result = chooser.exec();
    // A dialog closed without a choice returns 0, which becomes ActionNothing; other codes pass
    // unchanged.
    return result == 0 ? int(vp::fastreport::ActionNothing) : result;
}

bool ScreenReportRunnerHost::downloadFtpFiles(const QString &fileList)
{
    return DownloadFtpFiles(m_module, m_dictionary, fileList);
}

bool ScreenReportRunnerHost::uploadFtpFiles(const QString &fileList)
{
    return UploadFtpFiles(m_module, m_dictionary, fileList);
}

bool ScreenReportRunnerHost::downloadFtpFolder(
    const QString &remoteFolder, const QString &localFolder)
{
    return DownloadFtpFolder(m_module, m_dictionary, remoteFolder, localFolder);
}

bool ScreenReportRunnerHost::openLegacyQueryForm(const QString &fileName)
{
    // An unregistered form gives false. Otherwise the file name is set before exec so the form can
    // read it while running, and true means only that it was shown.
    std::unique_ptr<TFormML> form(formRegistry().create(u"TFFilitre"_s, &m_module, m_dictionary));
    if (!form)
        return false;
    form->setProperty("ReportFileName", fileName);
    form->exec();
    return true;
}

} // namespace vp::gui
