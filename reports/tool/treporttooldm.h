// The reporting tool's report module: builds a report design from a grid's visible columns,
// groups and summaries for laser or dot-matrix pages, and keeps it in the definition.
#pragma once

#include "platform/report/reportmodel.h"
#include "reports/tool/gridview.h"

#include <QString>
#include <QVariant>

class TCrvReportDesigner;

namespace vp::report {
class ReportFrontEnd;
}

namespace vp::reporttool {

class TfReportToolDM
{
public:
    TfReportToolDM();
    ~TfReportToolDM();
    TfReportToolDM(const TfReportToolDM &) = delete;
    TfReportToolDM &operator=(const TfReportToolDM &) = delete;

    /// The grid the design is built from; not owned.
    GridTableView *View = nullptr;
    /// The definition whose data and design the build and the designer's save use.
    TCrvReportDesigner *Definition = nullptr;
    bool DotMatrix = false;
    /// The page settings of the grid's print: paper, orientation, margins, page texts.
    GridPageSettings CompPrinterLink1;
    /// The design built last.
    vp::report::Report frx;
    /// The template file sablon.fr3 of the program's folder, when there is one.
    vp::report::Report frx2;
    /// Where sablon.fr3 and logo\logo.jpg are looked for (the data folder by default).
    QString programFolder;
    /// The screens that open the designer; without them the design is only stored.
    vp::report::ReportFrontEnd *frontEnd = nullptr;

    /// Builds the design into frx from View and the page settings; with `store` it is saved
    /// into the definition's FastReportDesign (raising Modified) and opened in the designer.
    /// A view without visible width cannot be built: vp::sql::SqlError.
    void BuildFastReportTemplate(TCrvReportDesigner &definition, bool dotMatrix, bool store);
    void SetDefinition(TCrvReportDesigner *definition) { Definition = definition; }
    /// The designer's save: with save-as the designer saves the file itself (false); otherwise
    /// the design goes into the definition's FastReportDesign and Modified is raised.
    bool frxDesigner1SaveReport(const vp::report::Report &report, bool saveAs);
    /// The host values of the tool's designs: ReportFilterText and FirmaUnvanı are empty.
    static bool frxGetValue(const QString &name, QVariant &value);
    static int PixelsFromCm(double cm) { return vp::report::pixelsFromCm(cm); }

private:
    struct Build;
};

} // namespace vp::reporttool
