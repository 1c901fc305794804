// The report outputs of the running program: the text viewer, printer choice and save dialog.
#pragma once

#include "reports/gui/screenreports.h"
#include "reports/reportstate.h"

class QWidget;
class TFSDM;

namespace vp {
class TranslationEngine;
}

namespace vp::gui {

class FormRegistry;

/// The save (or open) dialog of text reports in `folder`: "Text|*.txt", extension TXT. The
/// chosen path, empty when cancelled.
QString chooseTextReportFile(QWidget *parent, const QString &folder, bool save);

/// What the program installs as its report outputs: the text viewer, the printer choice, the
/// save dialog, and the designs shown through the preview or run through the runners.
class ScreenReportOutputs : public vp::ReportOutputs
{
public:
    ScreenReportOutputs(
        TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void showTextReport(const QString &caption, const QStringList &lines) override;
    QString choosePrinter(const QStringList &printers, const QString &preselected) override;
    QString chooseTextFile(const QString &folder) override;
    void showLayoutDesign(const QString &layoutName, TDDSet *header) override;
    /// RunFastReport of the program's runners (or of runners of its own when none is set).
    void runStoredDesign(const QString &designName, TDDSet *detail) override;

private:
    TFSDM &m_module;
    vp::TranslationEngine *m_dictionary;
    QWidget *m_parent;
    ScreenReportRunnerHost m_host;
};

/// The report screens by class name: TFLCTuru, TFPrnSetup, TFDosCikti, TFCikti, TFRPFSec,
/// TFMailForm, TFRSor and the list screens' report chooser TFRaporSec.
void registerReportScreens(FormRegistry &registry);

} // namespace vp::gui
