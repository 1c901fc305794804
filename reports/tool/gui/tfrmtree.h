// The report tree frame of the reporting tool: the module's categories and reports as the login
// may see them, with the commands that run, prepare, edit, add, rename, clone, delete, move and
// reorder them, a search box and the filter frame with the output-kind buttons.
#pragma once

#include "reports/tool/reporttree.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QFrame>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFSDM;
class TfrmDesign;
class TfrmFilter;

class TfrmTree : public QFrame
{
    Q_OBJECT
public:
    explicit TfrmTree(TFSDM &module, QWidget *parent = nullptr);
    ~TfrmTree() override;

    using TReportDesignEvent = std::function<void(TCrvReportDesigner *ADesigner)>;
    using TReportReportTypeClick = std::function<void(TCrvReportTypes AType)>;

    QString DatabaseName = QStringLiteral("NEMRASETUP");
    TReportDesignEvent OnStartDesign;
    TReportDesignEvent OnNewReport;
    TReportReportTypeClick OnReportTypeClick;
    /// Where a preview is opened for the tree's definition: the window's own entry (the preview
    /// lives above this library). Given the definition, the filter frame and the output kind.
    std::function<void(TCrvReportDesigner &, TfrmFilter &, TCrvReportTypes)> showPreview;

    /// Reads the tree; throws vp::sql::SqlError (the tables may be missing).
    void OpenTree(vp::sql::SqlConnection &data, TfrmDesign *design, const QString &rightsCode,
        vp::sql::SqlConnection *list, const QString &databaseName, int moduleId);
    void ReleaseTree();
    bool IsBusy() const { return m_busy; }
    /// The GUID of the focused report after preparing it; empty for a category, without the
    /// flag, or without a focused node.
    QString GetSelectedReportGuid(bool flag = true);
    void PrepareIfNeeded();
    /// The node of a saved definition renamed, or added where a new report goes.
    void FindOrAddNode(TCrvReportDesigner &definition);
    void UpdateTypeButtons();
    void ReorderAll();

    vp::reporttool::ReportTree &tree() { return m_tree; }
    TCrvReportDesigner *definition() const { return m_definition.get(); }
    vp::reporttool::ReportTreeNode *focusedNode() const;
    void focusNode(const vp::reporttool::ReportTreeNode *node);
    QTreeWidgetItem *itemOf(const vp::reporttool::ReportTreeNode *node) const;
    /// Rebuilds the visible tree from the read nodes.
    void rebuild();

    QTreeWidget *TTree;
    QLineEdit *txtSearch;
    QPushButton *btnSearchNext;
    QPushButton *btnSearchClear;
    QFrame *RPanel;
    TfrmFilter *frmFilter1;
    std::array<QPushButton *, 6> btnRType;

    QAction *AEditReport;
    QAction *APreview;
    QAction *ANewReport;
    QAction *APrepare;
    QAction *ATreeNewNode;
    QAction *ATreeNewSubNode;
    QAction *ATreeDeleteNode;
    QAction *ATreeExpand;
    QAction *ATreeColapse;
    QAction *ATreeMoveUp;
    QAction *ATreeMoveDown;
    QAction *ATreeNewReport;
    QAction *ATreeRename;
    QAction *ATreeReorderAll;
    QAction *ATreeCloneReport;
    QAction *ATreeMoveLeft;

    void APrepareExecute();
    void AEditReportExecute();
    void ANewReportExecute();
    void APreviewExecute();
    void btnRType1Click(int tag);
    void ATreeNewNodeExecute(bool subCategory);
    void ATreeNewReportExecute();
    void ATreeDeleteNodeExecute();
    void ATreeRenameExecute();
    void ATreeMoveUpExecute();
    void ATreeMoveDownExecute();
    void ATreeMoveLeftExecute();
    void ATreeCloneReportExecute();
    /// Drag and drop of the focused node onto another; refused onto a report.
    bool dropOn(vp::reporttool::ReportTreeNode *target);
    void searchTyped();
    void searchNext();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateActions();
    void addItems(QTreeWidgetItem *parent, const vp::reporttool::ReportTreeNode &node);
    void TTreeEdited(QTreeWidgetItem *item);
    void afterMove(const vp::reporttool::ReportTreeNode *node);
    template <typename Body> void guarded(Body &&body);

    TFSDM &m_module;
    vp::reporttool::ReportTree m_tree;
    std::unique_ptr<TCrvReportDesigner> m_definition;
    vp::sql::SqlConnection *m_data = nullptr;
    vp::sql::SqlConnection *m_list = nullptr;
    TfrmDesign *m_design = nullptr;
    int m_moduleId = -1;
    bool m_busy = false;
    bool m_filling = false;
};
