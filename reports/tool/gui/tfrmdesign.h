// The design frame of the reporting tool: a report's SQL run into a grid, its key fields and
// name, the grid's columns (caption, visibility, width, filter field, default values, editor,
// format, alignment, look-up) and summaries, its report design, page settings and its saving,
// copying, sending to and updating from the central server.
#pragma once

#include "reports/tool/gridview.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QFrame>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableView;
class QTableWidget;
class QToolButton;
class TFSDM;

namespace vp::report {
class ReportFrontEnd;
}
namespace vp::reporttool {
class GridViewModel;
class ServerModeDataSource;
}

class TfrmDesign : public QFrame
{
    Q_OBJECT
public:
    explicit TfrmDesign(TFSDM &module, QWidget *parent = nullptr);
    ~TfrmDesign() override;

    using TCrvReportSaved = std::function<void(TCrvReportDesigner *definition)>;
    using TReportFocustedColumnChanged = std::function<void(vp::reporttool::GridColumn *column)>;

    QString DatabaseName = QStringLiteral("NEMRASETUP");
    TCrvReportSaved OnReportSaved;
    TReportFocustedColumnChanged OnFocusedColumnChanged;
    /// Runs the definition's report (the tool's RunReport); set by the window.
    std::function<void(TCrvReportDesigner &)> runReport;
    /// Asks for a legacy .rpr file to import; a file dialog by default.
    std::function<QString()> chooseRprFile;
    /// The screens of designs and previews; the program's widgets by default.
    vp::report::ReportFrontEnd *frontEnd = nullptr;

    /// Loads the definition (not owned) into the frame and runs its SQL.
    void ShowDesign(TCrvReportDesigner *definition);
    void ClearDesign();
    TCrvReportDesigner *definition() const { return m_definition; }
    bool isLoading() const { return m_loading; }
    TCrvReportTypes DefaultReportType() const;
    void setDefaultReportType(TCrvReportTypes type);

    /// "Çalıştır": the SQL of the editor into the grid; the server's error is thrown.
    void RunDesignQuery();
    vp::reporttool::GridTableView *view() const { return m_view.get(); }
    vp::reporttool::ServerModeDataSource *data() const { return m_q.get(); }
    vp::reporttool::GridColumn *focusedColumn() const;
    void focusColumn(const vp::reporttool::GridColumn *column);
    /// The columns an edit applies to (the focused one when none is selected).
    QList<vp::reporttool::GridColumn *> selectedColumns() const;
    void selectColumns(const QList<vp::reporttool::GridColumn *> &columns);

    /// The property rows of the focused column (or of its summaries) by name, in order.
    QStringList propertyRows() const;
    QString propertyValue(const QString &row) const;
    /// An edit of a property row, as the property grid makes it.
    void setPropertyValue(const QString &row, const QString &value);
    /// The footer menu: kind 0 to 5 on the footer (or, with `groupFooter`, the group footer) of
    /// the selected columns.
    void mnuToplamClick(int kind, bool groupFooter = false);
    /// The page settings of the grid's print, kept in the definition's PreviewDesign.
    vp::reporttool::GridPageSettings pageSettings;

    QPlainTextEdit *FMemo;
    QLineEdit *txtReportTitle;
    QComboBox *cbKeyFields;
    QLineEdit *txtReportId;
    QToolButton *btnReportId;
    QTableView *cxGrid1;
    QTableWidget *cxVerticalGrid1;
    QMenu *popFooter;

    QAction *AExecuteQuery;
    QAction *ASqlWizard;
    QAction *ASaveReport;
    QAction *ASaveToServer;
    QAction *AUpdateFromServer;
    QAction *ACloneReport;
    QAction *AOpenRpr;
    QAction *AShowReport;
    QAction *APageSetup;
    QAction *ACreateFRDesing;
    QAction *ACreateFRDesingDM;
    QAction *ADesignFR;
    QAction *AClearFRDesign;
    QAction *AShowAsFR;
    QAction *AResetColumns;
    QAction *AHideAllColumns;
    QAction *AShowAllColumns;
    QAction *ABestFitAllColumns;
    QAction *AFocusPreColumn;
    QAction *AFocusNextColumn;
    QAction *AMoveColumnLeft;
    QAction *AMoveColumnRight;
    QAction *mnuKopyala;
    QAction *mnuYapistir;

    void ASaveReportExecute();
    void ACloneReportExecute();
    void AUpdateFromServerExecute();
    void AOpenRprExecute();
    void ASqlWizardExecute();
    void CreateDesign(bool dotMatrix);
    void ADesignFRExecute();
    void AClearFRDesignExecute();
    void AShowAsFRExecute();
    void AResetColumnsExecute();
    void mnuYapistirClick();
    void txtReportIdPropertiesButtonClick();
    void updateActions();

private:
    void fillProperties();
    void fillSummaryRows(vp::reporttool::GridColumn &column);
    void addRow(const QString &name, const QString &value, bool readOnly = false);
    void applyEdit(vp::reporttool::GridColumn &column, const QString &row, const QString &value);
    void setSummary(
        vp::reporttool::GridColumn &column, int position, int kind, const QString &format);
    void syncSumItem(const vp::reporttool::GridColumn &column, int position);
    void refreshGrid();
    void setupView();
    template <typename Body> void guarded(Body &&body);

    TFSDM &m_module;
    TCrvReportDesigner *m_definition = nullptr;
    std::unique_ptr<vp::reporttool::ServerModeDataSource> m_q;
    std::unique_ptr<vp::reporttool::GridTableView> m_view;
    vp::reporttool::GridViewModel *m_model = nullptr;
    std::unique_ptr<vp::report::ReportFrontEnd> m_ownFrontEnd;
    QList<vp::reporttool::GridColumn *> m_selection;
    bool m_loading = false;
    bool m_clearing = false;
    bool m_filling = false;
    bool m_summaryRows = false;
};

namespace vp::reporttool {
/// The editor types of the property grid: caption and the editor class they stand for.
QString editorClassOfType(const QString &type);
QString typeOfEditorClass(const QString &className);
} // namespace vp::reporttool
