// The report outputs of the running program: the text viewer, printer choice and save dialog.
#pragma once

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

/// What the program installs as its report outputs; the report designs stay with their screens.
class ScreenReportOutputs : public vp::ReportOutputs
{
public:
    ScreenReportOutputs(
        TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void showTextReport(const QString &caption, const QStringList &lines) override;
    QString choosePrinter(const QStringList &printers, const QString &preselected) override;
    QString chooseTextFile(const QString &folder) override;

private:
    TFSDM &m_module;
    vp::TranslationEngine *m_dictionary;
    QWidget *m_parent;
};

/// The report screens by class name: TFLCTuru, TFPrnSetup, TFDosCikti, TFCikti, TFRPFSec,
/// TFMailForm.
void registerReportScreens(FormRegistry &registry);

} // namespace vp::gui
