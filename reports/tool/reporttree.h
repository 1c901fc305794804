// The report tree of the reporting tool: the categories and reports of one module from
// RT_REPORTS, filtered by the login's report rights; every change is written to the table at once.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TCrvReportDesigner;
class TFSDM;

namespace vp::sql {
class SqlConnection;
}

namespace vp::reporttool {

struct ReportTreeNode
{
    QString guid;
    /// The GUID of the parent node; empty at the top level.
    QString masterGuid;
    QString title;
    /// 1 a report; 0 (or NULL in the table) a category.
    int reportType = 0;
    QVariant parentId;
    QVariant reportId;
    QVariant orderNo;
    /// Whether the node has its row in RT_REPORTS.
    bool stored = false;

    ReportTreeNode *parent = nullptr;
    std::vector<std::unique_ptr<ReportTreeNode>> children;

    bool isReport() const { return reportType == 1; }
    int indexInParent() const;
};

/// Copies the report's row in the database's RT_REPORTS under a new GUID with the title and
/// without its .rpr name (the server gives the REPORTID); returns the new GUID.
QString CloneReportRow(vp::sql::SqlConnection &list, const QString &databaseName,
    const QString &guid, const QString &title);

class ReportTree
{
public:
    explicit ReportTree(TFSDM &module);
    ~ReportTree();
    ReportTree(const ReportTree &) = delete;
    ReportTree &operator=(const ReportTree &) = delete;

    /// Reads the module's rows of the database's RT_REPORTS through the list connection, leaving
    /// out the rows the rights code is denied (RIGHTS below 1). Throws vp::sql::SqlError.
    void open(vp::sql::SqlConnection &list, const QString &databaseName, const QString &rightsCode,
        int moduleId);
    /// Reads the rows again.
    void reopen();
    void clear();

    const QString &databaseName() const { return m_database; }
    const QString &rightsCode() const { return m_rightsCode; }
    int moduleId() const { return m_moduleId; }
    vp::sql::SqlConnection *listConnection() const { return m_list; }

    const std::vector<std::unique_ptr<ReportTreeNode>> &topLevel() const { return m_top; }
    /// Every node in depth-first order (a parent before its children, siblings in order).
    std::vector<ReportTreeNode *> depthFirst() const;
    int depthFirstIndex(const ReportTreeNode *node) const;
    ReportTreeNode *findByGuid(const QString &guid) const;

    /// A new category beside the focused node ("Yeni Kategori") or under it ("Yeni Alt
    /// Kategori": under a focused category, beside a focused report); at the top without one.
    /// It is written on its first rename or move.
    ReportTreeNode *newCategory(ReportTreeNode *focused, bool subCategory);
    /// A new report node placed as a sub-category is; written on its first rename or move.
    ReportTreeNode *newReport(ReportTreeNode *focused);

    /// Writes the node's row (insert or update): title, GUID, parent, kind, module and its
    /// depth-first place. Needs the design right on a stored report.
    void saveNode(ReportTreeNode *node);
    void rename(ReportTreeNode *node, const QString &title);
    /// Deletes the node's row and takes the node with its children out of the tree (their rows
    /// stay and show at the top when the tree is read again).
    void deleteNode(ReportTreeNode *node);
    /// A copy of the report's row under a new GUID with the title, without its .rpr name; it
    /// shows when the tree is read again. Returns the new GUID.
    QString cloneReport(ReportTreeNode *node, const QString &title);

    /// The moves write the node's new parent and the places of the nodes whose place changed,
    /// in one transaction. False when the node cannot move that way.
    bool moveUp(ReportTreeNode *node);
    bool moveDown(ReportTreeNode *node);
    /// To the front of the grandparent's children (of the top level under a top-level parent).
    bool moveLeft(ReportTreeNode *node);
    /// Drag and drop: only a category takes a node, and never one of the node's own.
    bool canDrop(const ReportTreeNode *node, const ReportTreeNode *target) const;
    bool dropOnto(ReportTreeNode *node, ReportTreeNode *target);
    /// Writes every shown row's ORDERNO as its node's depth-first place.
    void reorderAll();

    /// The node of the definition (by GUID) gets its caption; without one a report node is
    /// added where a new report goes and written. Returns the node.
    ReportTreeNode *findOrAddNode(TCrvReportDesigner &definition, ReportTreeNode *focused);

    /// The first node from `from` on (from the top without it) whose title matches the typed
    /// text followed by "%" ("%" any characters), without regard to case.
    ReportTreeNode *search(const QString &text, const ReportTreeNode *from) const;
    /// "Sonraki": from the node after `from`; when none matches, once more from the top.
    ReportTreeNode *searchNext(const QString &text, const ReportTreeNode *from) const;

    /// Throws vp::sql::SqlError with the system's message when the rights code lacks the right
    /// on the node's report (a node without a row has no rights yet).
    void checkRight(const ReportTreeNode *node, int needed) const;

private:
    void build(std::vector<std::unique_ptr<ReportTreeNode>> nodes);
    std::unique_ptr<ReportTreeNode> take(ReportTreeNode *node);
    void insert(std::unique_ptr<ReportTreeNode> node, ReportTreeNode *parent, int index);
    std::vector<std::unique_ptr<ReportTreeNode>> &siblings(ReportTreeNode *parent);
    ReportTreeNode *placeNew(ReportTreeNode *focused, bool subCategory, int reportType);
    /// Writes the moved node and every node whose place changed, in one transaction.
    void saveMove(ReportTreeNode *node);
    void writeNode(ReportTreeNode *node, int orderNo);
    vp::sql::SqlConnection &list() const;

    vp::sql::SqlConnection *m_list = nullptr;
    QString m_database;
    QString m_rightsCode;
    int m_moduleId = -1;
    std::vector<std::unique_ptr<ReportTreeNode>> m_top;
    std::unique_ptr<TCrvReportDesigner> m_rights;
};

} // namespace vp::reporttool
