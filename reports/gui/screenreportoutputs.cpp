/*
 * Connects the report code to the program's windows: each output call opens a modal dialog or
 * hands a design to the FastReport code, using the module, dictionary and parent widget given at
 * construction. Layout designs and stored designs share one runner host, which supplies the front
 * end. The registration function installs these outputs as the factory's product and makes the
 * report forms creatable by class name, so it has to run before either is asked for.
 */
#include "reports/gui/screenreportoutputs.h"

#include "core/gui/filedialogs.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listreportrequest.h"
#include "forms/gui/tfmailform.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/gui/tfcikti.h"
#include "reports/gui/tfdoscikti.h"
#include "reports/gui/tflcturu.h"
#include "reports/gui/tfprnsetup.h"
#include "reports/gui/tfraporsec.h"
#include "reports/gui/tfrpfsec.h"
#include "reports/gui/tfrsor.h"

#include <QDir>
#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace vp::gui {

QString chooseTextReportFile(QWidget *parent, const QString &folder, bool save)
{
    // The folder is created first so that the dialog can open in it, even when the user then
    // cancels.
    QDir().mkpath(folder);
    QFileDialog dialog(parent, QString(), folder, vp::qtFileFilter(u"Text|*.txt"_s));
    dialog.setObjectName(save ? u"SD"_s : u"OD"_s);
    // The program's own dialog: the same on every desktop, and one that tests can answer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The suffix is added only to a name typed without one: "list" is returned as "list.TXT".
    if (save)
        dialog.setDefaultSuffix(u"TXT"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

ScreenReportOutputs::ScreenReportOutputs(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : m_module(module)
    , m_dictionary(dictionary)
    , m_parent(parent)
    , m_host(module, dictionary, parent)
{
}

void ScreenReportOutputs::showTextReport(const QString &caption, const QStringList &lines)
{
    TFCikti viewer(&m_module, m_dictionary, m_parent);
    viewer.setReport(caption, lines);
    viewer.exec();
}

QString ScreenReportOutputs::choosePrinter(const QStringList &printers, const QString &preselected)
{
    // No choice comes back as an empty optional and is turned into an empty string, so callers
    // test for emptiness.
    return TFDosCikti::choosePrinter(&m_module, m_dictionary, printers, preselected, m_parent)
        .value_or(QString());
}

QString ScreenReportOutputs::chooseTextFile(const QString &folder)
{
    return chooseTextReportFile(m_parent, folder, true);
}

void ScreenReportOutputs::showLayoutDesign(const QString &layoutName, TDDSet *header)
{
    // The front end is a member of m_host, so the pointer is never null here.
    vp::fastreport::ShowLayoutInFastReport(m_module, *m_host.frontEnd(), layoutName, header);
}

void ScreenReportOutputs::runStoredDesign(const QString &designName, TDDSet *detail)
{
    // Runners that are already current are preferred, so the design runs with their state and
    // host. Otherwise a temporary set is built on m_host and lives only until RunFastReport
    // returns.
    if (vp::fastreport::ReportRunners *runners = vp::fastreport::ReportRunners::current()) {
        runners->RunFastReport(designName, detail);
        return;
    }
    vp::fastreport::ReportRunners(m_module, m_host).RunFastReport(designName, detail);
}

void registerReportScreens(FormRegistry &registry)
{
    // Each call of the factory builds a new object owned by the caller. The module is held by
    // reference and must outlive it.
    reportOutputsFactory() = [](TFSDM &module, vp::TranslationEngine *dictionary,
                                 QWidget *parent) -> std::unique_ptr<vp::ReportOutputs> {
        return std::make_unique<ScreenReportOutputs>(module, dictionary, parent);
    };
    // The creators return a bare new form, so whoever creates one through the registry must take
    // ownership of it.
    registry.add(
        u"TFLCTuru"_s, [](TFSDM *m, vp::TranslationEngine *d) { return new TFLCTuru(m, d); });
    registry.add(
        u"TFPrnSetup"_s, [](TFSDM *m, vp::TranslationEngine *d) { return new TFPrnSetup(m, d); });
    registry.add(
        u"TFDosCikti"_s, [](TFSDM *m, vp::TranslationEngine *d) { return new TFDosCikti(m, d); });
    registry.add(
        u"TFCikti"_s, [](TFSDM *m, vp::TranslationEngine *d) { return new TFCikti(m, d); });
    registry.add(
        u"TFRPFSec"_s, [](TFSDM *m, vp::TranslationEngine *d) { return new TFRPFSec(m, d); });
    registry.add(
        u"TFMailForm"_s, [](TFSDM *m, vp::TranslationEngine *d) { return new TFMailForm(m, d); });
    registry.add(u"TFRSor"_s, [](TFSDM *m, vp::TranslationEngine *d) { return new TFRSor(m, d); });
    registry.add(
        u"TFRaporSec"_s, [](TFSDM *m, vp::TranslationEngine *d) { return new TFRaporSec(m, d); });
}

} // namespace vp::gui
