// The screens of the file-based reports by class name, and the ways other screens open them.
#pragma once

#include <QString>

class TDDSet;
class TFSDM;

namespace vp {
class TranslationEngine;
}

namespace vp::gui {

class FormRegistry;

/// The query form TFFilitre, the designer TFRaporTas and the chart TFGrafik.
void registerLegacyReportScreens(FormRegistry &registry);

/// The query form on a report file (a name of the report folder or a full path), modal; its
/// modal result, 0 when the program has no such form.
int openQueryForm(TFSDM &module, vp::TranslationEngine *dictionary, const QString &fileName);
/// The designer, modal, with its editor loaded from the file (none: empty) and, when given, the
/// SQL of a list as its first line.
int openDesignerForm(TFSDM &module, vp::TranslationEngine *dictionary, const QString &fileName,
    const QString &listSql = {});
/// The chart of a result, modal.
int openChartForm(TFSDM &module, vp::TranslationEngine *dictionary, TDDSet &result);

} // namespace vp::gui
