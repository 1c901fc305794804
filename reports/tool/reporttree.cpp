/*
 * Holds one module's categories and reports as a tree of owned nodes and writes edits to
 * RT_REPORTS as they are made. open() has to come first, since database access goes through
 * list(), which throws until a connection is set. reopen() reads flat rows, and build() links them
 * by GUID and sorts each level. A move takes the node out, inserts it elsewhere and then saves, in
 * that order, because ORDERNO is the node's depth-first index in the tree as it stands after the
 * change. Node pointers handed out stay valid until the node is deleted or the tree is cleared or
 * read again.
 */
#include "reports/tool/reporttree.h"

#include "core/tfsdm.h"
#include "platform/sql/sqlconnection.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using vp::sql::SqlConnection;
using vp::sql::SqlError;

namespace vp::reporttool {

namespace {

    // A rights row below 1 hides the report from the rights code. NOT EXISTS, as a NULL REPORTID
    // in the rights table would make a NOT IN hide every report.
    const QString TreeSql
        = u"SELECT R.PARENTID, R.REPORTID, R.TITLE, R.ORDERNO, R.REPORTTYPE, R.[GUID], "
          u"R.MASTERGUID "
          "FROM %1..RT_REPORTS R WHERE R.MODULEID = ? AND NOT EXISTS (SELECT 1 FROM "
          "%1..RT_USERRIGHTS "
          "UR WHERE UR.REPORTID = R.REPORTID AND UR.USERCODE = ? AND UR.RIGHTS < 1) ORDER BY "
          "R.ORDERNO, R.REPORTID"_s;

    // Used twice in one statement, as the INSERT list and as the SELECT list, so each column is
    // paired with itself. A column of the table that is not named here is not carried into the
    // copy. GUID, TITLE and RPRNAME are set by the statement itself, so naming one here would list
    // it twice.
    const QString CloneColumns
        = u"[KULLANICI_ID], [SOL], [UST], [GENISLIK], [YUKSEKLIK], [BASLIK], [MESAJ], [SILINDI], "
          "[RENK], [GORUNURLUK], [YENI_MI], [TARIH], [FIRMAID], [STAKIPID], [REPORTTYPE], "
          "[MODULEID], "
          "[SQL], [GRIDDESIGN], [FRDESIGN], [PAGEDESIGN], [STYLESNAME], [DEFAULTFORMAT], "
          "[PARENTID], "
          "[VIEW1], [VIEW2], [VIEW3], [VIEW4], [VIEW5], [ORDERNO], [VIEW1_TITLE], [VIEW2_TITLE], "
          "[VIEW3_TITLE], [VIEW4_TITLE], [VIEW5_TITLE], [PIVOTDESIGN], [PIVOT_VIEW1], "
          "[PIVOT_VIEW2], "
          "[PIVOT_VIEW3], [PIVOT_VIEW4], [PIVOT_VIEW5], [MASTERGUID], [KEYFIELDS]"_s;

    // SQL Server sorts NULL first; the engines differ, so the order among siblings is settled here.
    bool before(const std::unique_ptr<ReportTreeNode> &a, const std::unique_ptr<ReportTreeNode> &b)
    {
        // Nodes without an ORDERNO come first, then by number, and ties by REPORTID. Orders NULL,
        // 3, 3 with ids 9, 5, 4 give 9, 4, 5.
        if (a->orderNo.isNull() != b->orderNo.isNull())
            return a->orderNo.isNull();
        if (!a->orderNo.isNull() && a->orderNo.toInt() != b->orderNo.toInt())
            return a->orderNo.toInt() < b->orderNo.toInt();
        // A node not yet written has a null id, which counts as 0 here.
        return a->reportId.toLongLong() < b->reportId.toLongLong();
    }

    void sortChildren(std::vector<std::unique_ptr<ReportTreeNode>> &nodes)
    {
        // Stable, so nodes equal in both order and id keep the order in which they were read.
        std::stable_sort(nodes.begin(), nodes.end(), before);
        for (auto &n : nodes)
            sortChildren(n->children);
    }

    bool titleMatches(const QString &title, const QString &typed)
    {
        // Turns the typed text into a LIKE-style pattern: "a_b" becomes "a.b.*". It is anchored,
        // so "kas" finds "Kasa" but not "Ana Kasa", for which "%kas" must be typed. Empty text
        // becomes ".*" and matches every title.
        QString pattern;
        for (QChar c : typed + u'%') {
            pattern += c == u'%' ? u".*"_s
                : c == u'_'      ? u"."_s
                                 : QRegularExpression::escape(QString(c));
        }
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
            QRegularExpression::CaseInsensitiveOption
                | QRegularExpression::DotMatchesEverythingOption);
        return re.match(title).hasMatch();
    }

} // namespace

int ReportTreeNode::indexInParent() const
{
    // The top level is owned by the tree and cannot be reached from the node, so a top-level node
    // also gives -1. The moves look the node up through siblings(), which covers that level too.
    if (!parent)
        return -1;
    for (size_t i = 0; i < parent->children.size(); ++i) {
        if (parent->children[i].get() == this)
            return int(i);
    }
    return -1;
}

ReportTree::ReportTree(TFSDM &module)
    : m_rights(std::make_unique<TCrvReportDesigner>(module))
{
}

// Defined here, where TCrvReportDesigner is a complete type; the header only forward-declares it,
// and the unique_ptr needs the full type to delete it.
ReportTree::~ReportTree() = default;

SqlConnection &ReportTree::list() const
{
    if (!m_list)
        throw SqlError(u"Rapor ağacı açılmadı."_s);
    return *m_list;
}

void ReportTree::open(SqlConnection &listConnection, const QString &databaseName,
    const QString &rightsCode, int moduleId)
{
    // The connection is borrowed, not owned: it must live as long as the tree uses it.
    m_list = &listConnection;
    // The name is put into the SQL text with arg(), as a database name cannot be a bound
    // parameter; the checked form is therefore the one kept for all later statements.
    m_database = CheckedDatabaseName(databaseName);
    m_rightsCode = rightsCode;
    m_moduleId = moduleId;
    m_rights->Cnn = m_list;
    m_rights->CnnList = m_list;
    m_rights->DatabaseName = m_database;
    m_rights->RightsCode = rightsCode;
    reopen();
}

void ReportTree::reopen()
{
    SqlConnection &c = list();
    c.ensureOpen();
    // Rows are gathered aside and replace the tree only after the reading is done, so a query that
    // throws leaves the old tree standing. Nodes never written are lost with the old tree.
    std::vector<std::unique_ptr<ReportTreeNode>> nodes;
    QSqlQuery &q = c.query(TreeSql.arg(m_database), { m_moduleId, m_rightsCode });
    while (q.next()) {
        auto n = std::make_unique<ReportTreeNode>();
        n->parentId = q.value(0);
        n->reportId = q.value(1);
        n->title = q.value(2).toString();
        n->orderNo = q.value(3);
        n->reportType = q.value(4).isNull() ? 0 : q.value(4).toInt();
        // GUIDs are compared as plain text when parents are looked up, so padding around either
        // one would break the link.
        n->guid = q.value(5).toString().trimmed();
        n->masterGuid = q.value(6).toString().trimmed();
        n->stored = true;
        nodes.push_back(std::move(n));
    }
    q.finish();
    build(std::move(nodes));
}

void ReportTree::clear() { m_top.clear(); }

void ReportTree::build(std::vector<std::unique_ptr<ReportTreeNode>> nodes)
{
    m_top.clear();
    QHash<QString, ReportTreeNode *> byGuid;
    for (auto &n : nodes) {
        // With duplicate GUIDs the first row read gets the children; the later ones still show as
        // nodes. An empty GUID is never entered, so an empty MASTERGUID finds no parent and the
        // node goes to the top.
        if (!n->guid.isEmpty() && !byGuid.contains(n->guid))
            byGuid.insert(n->guid, n.get());
    }
    // A parent is taken only when it does not lead back to the node; a node whose parent is
    // missing or would close a loop stands at the top.
    std::vector<ReportTreeNode *> order;
    for (auto &n : nodes)
        order.push_back(n.get());
    QHash<ReportTreeNode *, ReportTreeNode *> parentOf;
    for (ReportTreeNode *n : order) {
        ReportTreeNode *p = byGuid.value(n->masterGuid);
        // Walks up the links accepted so far. If A names B and B names A, A is read first and goes
        // under B; for B the walk goes from A to B, meets the node itself, and B stays at the top.
        // A node naming itself stops at the first step. Accepted links never form a loop, so the
        // walk ends.
        for (ReportTreeNode *up = p; up; up = parentOf.value(up)) {
            if (up == n) {
                p = nullptr;
                break;
            }
        }
        if (p)
            parentOf.insert(n, p);
    }
    // Ownership moves only after all links are settled. The nodes live on the heap, so the raw
    // parent pointers hold even when the parent's own unique_ptr has already been moved.
    for (auto &n : nodes) {
        ReportTreeNode *p = parentOf.value(n.get());
        n->parent = p;
        if (p)
            p->children.push_back(std::move(n));
        else
            m_top.push_back(std::move(n));
    }
    sortChildren(m_top);
}

std::vector<ReportTreeNode *> ReportTree::depthFirst() const
{
    // The position in this list is what gets stored as ORDERNO: a category A with x and y,
    // followed by B, gives A 0, x 1, y 2, B 3.
    std::vector<ReportTreeNode *> out;
    std::function<void(const std::vector<std::unique_ptr<ReportTreeNode>> &)> walk
        = [&](const std::vector<std::unique_ptr<ReportTreeNode>> &nodes) {
              for (const auto &n : nodes) {
                  out.push_back(n.get());
                  walk(n->children);
              }
          };
    walk(m_top);
    return out;
}

int ReportTree::depthFirstIndex(const ReportTreeNode *node) const
{
    const auto all = depthFirst();
    const auto it = std::find(all.begin(), all.end(), node);
    return it == all.end() ? -1 : int(it - all.begin());
}

ReportTreeNode *ReportTree::findByGuid(const QString &guid) const
{
    for (ReportTreeNode *n : depthFirst()) {
        // Exact and case-sensitive, so the caller has to pass the GUID in the same text form as
        // the node holds.
        if (n->guid == guid)
            return n;
    }
    return nullptr;
}

std::vector<std::unique_ptr<ReportTreeNode>> &ReportTree::siblings(ReportTreeNode *parent)
{
    return parent ? parent->children : m_top;
}

std::unique_ptr<ReportTreeNode> ReportTree::take(ReportTreeNode *node)
{
    // The node must stand in the list of its own parent; that is not checked. Its parent field
    // keeps the old value until insert() sets it. A caller that drops the result destroys the node
    // with its whole subtree.
    auto &from = siblings(node->parent);
    const auto it
        = std::find_if(from.begin(), from.end(), [node](const auto &n) { return n.get() == node; });
    std::unique_ptr<ReportTreeNode> owned = std::move(*it);
    from.erase(it);
    return owned;
}

void ReportTree::insert(std::unique_ptr<ReportTreeNode> node, ReportTreeNode *parent, int index)
{
    auto &to = siblings(parent);
    node->parent = parent;
    // Pointer and GUID must change together: the pointer shapes the tree now, the GUID is what is
    // written and what build() links by at the next reading.
    node->masterGuid = parent ? parent->guid : QString();
    // Callers may pass an index counted before the node was taken out of the same list; the clamp
    // turns one past the end into the end.
    const int at = std::clamp(index, 0, int(to.size()));
    to.insert(to.begin() + at, std::move(node));
}

ReportTreeNode *ReportTree::placeNew(ReportTreeNode *focused, bool subCategory, int reportType)
{
    ReportTreeNode *parent = nullptr;
    // Under the focused node only when a child is asked for and it is a category, otherwise beside
    // it. The node goes last among its siblings and stays unstored, so no row is written yet.
    if (focused)
        parent = subCategory && !focused->isReport() ? focused : focused->parent;
    auto n = std::make_unique<ReportTreeNode>();
    n->guid = GuidText(QUuid::createUuid());
    n->reportType = reportType;
    n->title = reportType == 1 ? u"Yeni Rapor"_s : u"Yeni Kategori"_s;
    ReportTreeNode *raw = n.get();
    insert(std::move(n), parent, int(siblings(parent).size()));
    return raw;
}

ReportTreeNode *ReportTree::newCategory(ReportTreeNode *focused, bool subCategory)
{
    return placeNew(focused, subCategory, 0);
}

ReportTreeNode *ReportTree::newReport(ReportTreeNode *focused)
{
    return placeNew(focused, true, 1);
}

void ReportTree::checkRight(const ReportTreeNode *node, int needed) const
{
    if (node && node->stored)
        m_rights->CheckRight(node->guid, ReportRight(needed));
}

void ReportTree::writeNode(ReportTreeNode *node, int orderNo)
{
    SqlConnection &c = list();
    const QVariant order = orderNo;
    // The table is asked rather than the stored flag, so a row that has disappeared meanwhile is
    // inserted again. Runs inside the caller's transaction and does not commit.
    QSqlQuery &existing = c.query(
        u"SELECT [GUID] FROM %1..RT_REPORTS WHERE [GUID] = ?"_s.arg(m_database), { node->guid });
    const bool found = existing.next();
    existing.finish();
    if (found) {
        c.execute(u"UPDATE %1..RT_REPORTS SET TITLE = ?, MASTERGUID = ?, REPORTTYPE = ?, "
                  "MODULEID = ?, ORDERNO = ? WHERE [GUID] = ?"_s.arg(m_database),
            { node->title, node->masterGuid, node->reportType, m_moduleId, order, node->guid });
    } else {
        c.execute(u"INSERT INTO %1..RT_REPORTS ([GUID], TITLE, MASTERGUID, REPORTTYPE, MODULEID, "
                  "ORDERNO) VALUES (?, ?, ?, ?, ?, ?)"_s.arg(m_database),
            { node->guid, node->title, node->masterGuid, node->reportType, m_moduleId, order });
    }
    node->orderNo = order;
}

void ReportTree::saveNode(ReportTreeNode *node)
{
    checkRight(node, int(ReportRight::Design));
    SqlConnection &c = list();
    c.ensureOpen();
    vp::sql::ScopedTransaction transaction(c);
    // Held until the transaction ends, so two sessions saving the same GUID cannot both find no
    // row and both insert one.
    c.lockUntilTransactionEnds(u"RT_REPORTS "_s + node->guid);
    // Only this node's row is written; renumbering the nodes around it is left to saveMove() and
    // reorderAll().
    writeNode(node, depthFirstIndex(node));
    transaction.commit();
    // Set only after the commit, so a failed save leaves the node unstored. The server assigns
    // REPORTID, so it is read back.
    if (!node->stored) {
        node->stored = true;
        node->reportId
            = c.scalar(u"SELECT REPORTID FROM %1..RT_REPORTS WHERE [GUID] = ?"_s.arg(m_database),
                { node->guid });
    }
}

void ReportTree::rename(ReportTreeNode *node, const QString &title)
{
    const QString old = node->title;
    // The title must be on the node before saving, as writeNode() reads it from there; any
    // failure, a missing right included, puts the old one back.
    node->title = title;
    try {
        saveNode(node);
    } catch (...) {
        node->title = old;
        throw;
    }
}

void ReportTree::deleteNode(ReportTreeNode *node)
{
    checkRight(node, int(ReportRight::Design));
    // The row goes first: if the statement throws, the tree is still whole. Afterwards the node
    // pointer is dead.
    if (node->stored) {
        list().execute(
            u"DELETE FROM %1..RT_REPORTS WHERE [GUID] = ?"_s.arg(m_database), { node->guid });
    }
    take(node);
}

QString CloneReportRow(
    SqlConnection &list, const QString &databaseName, const QString &guid, const QString &title)
{
    const QString copy = GuidText(QUuid::createUuid());
    // The row is copied inside the server, so the layouts and the SQL text never pass through the
    // program. The GUID is made here, so nothing has to be read back.
    list.execute(u"INSERT INTO %1..RT_REPORTS ([GUID], [TITLE], [RPRNAME], %2) SELECT ?, ?, "
                 "NULL, %2 FROM %1..RT_REPORTS WHERE [GUID] = ?"_s.arg(
                     CheckedDatabaseName(databaseName), CloneColumns),
        { copy, title, guid });
    return copy;
}

QString ReportTree::cloneReport(ReportTreeNode *node, const QString &title)
{
    // A copy carries no rights rows of its own: only who may design the report may copy it.
    checkRight(node, int(ReportRight::Design));
    return CloneReportRow(list(), m_database, node->guid, title);
}

void ReportTree::saveMove(ReportTreeNode *node)
{
    checkRight(node, int(ReportRight::Design));
    SqlConnection &c = list();
    c.ensureOpen();
    // The node already stands in its new place, so this list gives the numbers to write.
    const auto all = depthFirst();
    vp::sql::ScopedTransaction transaction(c);
    c.lockUntilTransactionEnds(u"RT_REPORTS "_s + node->guid);
    // The nodes around the moved one changed places too; the next reading keeps the order only
    // when their rows say so.
    for (size_t i = 0; i < all.size(); ++i) {
        ReportTreeNode *n = all[i];
        // With A 0, B 1, C 2, D 3, moving C up writes C as 1 and B as 2 and leaves A and D alone.
        // The moved node is written even at an unchanged index, because its parent may differ: x
        // at 1 dropped onto category A at 0 stays at 1. Other unstored nodes take up an index but
        // get no row.
        if (n == node || (n->stored && (n->orderNo.isNull() || n->orderNo.toInt() != int(i))))
            writeNode(n, int(i));
    }
    transaction.commit();
    if (!node->stored) {
        node->stored = true;
        node->reportId
            = c.scalar(u"SELECT REPORTID FROM %1..RT_REPORTS WHERE [GUID] = ?"_s.arg(m_database),
                { node->guid });
    }
}

bool ReportTree::moveUp(ReportTreeNode *node)
{
    const int i = int(std::find_if(siblings(node->parent).begin(), siblings(node->parent).end(),
                          [node](const auto &n) { return n.get() == node; })
        - siblings(node->parent).begin());
    if (i <= 0)
        return false;
    // Checked before the tree is touched, so a refusal leaves the node where it was.
    checkRight(node, int(ReportRight::Design));
    ReportTreeNode *parent = node->parent;
    insert(take(node), parent, i - 1);
    saveMove(node);
    return true;
}

bool ReportTree::moveDown(ReportTreeNode *node)
{
    auto &from = siblings(node->parent);
    const int i = int(std::find_if(from.begin(), from.end(), [node](const auto &n) {
        return n.get() == node;
    }) - from.begin());
    if (i + 1 >= int(from.size()))
        return false;
    checkRight(node, int(ReportRight::Design));
    ReportTreeNode *parent = node->parent;
    // Taking the node out shifts the next sibling down to i, so i + 1 lands behind it: B in A, B,
    // C leaves A, C and goes in at 2, giving A, C, B.
    insert(take(node), parent, i + 1);
    saveMove(node);
    return true;
}

bool ReportTree::moveLeft(ReportTreeNode *node)
{
    if (!node->parent)
        return false;
    checkRight(node, int(ReportRight::Design));
    // Null when the parent is at the top level; insert() then places the node there and empties
    // its masterGuid.
    ReportTreeNode *grandparent = node->parent->parent;
    insert(take(node), grandparent, 0);
    saveMove(node);
    return true;
}

bool ReportTree::canDrop(const ReportTreeNode *node, const ReportTreeNode *target) const
{
    if (!node || !target || target->isReport())
        return false;
    // Starts at the target itself, so a node cannot be dropped on itself or below itself; taking
    // it out would detach the very branch meant to receive it. Its present parent is allowed and
    // moves it to the end.
    for (const ReportTreeNode *up = target; up; up = up->parent) {
        if (up == node)
            return false;
    }
    return true;
}

bool ReportTree::dropOnto(ReportTreeNode *node, ReportTreeNode *target)
{
    if (!canDrop(node, target))
        return false;
    checkRight(node, int(ReportRight::Design));
    // The size may be evaluated before or after take(). For one of three children of the same
    // target that gives 3 or 2, and insert() clamps both to the end.
    insert(take(node), target, int(target->children.size()));
    saveMove(node);
    return true;
}

void ReportTree::reorderAll()
{
    SqlConnection &c = list();
    c.ensureOpen();
    const auto all = depthFirst();
    vp::sql::ScopedTransaction transaction(c);
    for (size_t i = 0; i < all.size(); ++i) {
        // Skipped nodes still count: stored, unstored, stored gives the rows 0 and 2, which keeps
        // their order.
        if (!all[i]->stored)
            continue;
        c.execute(u"UPDATE %1..RT_REPORTS SET ORDERNO = ? WHERE [GUID] = ?"_s.arg(m_database),
            { int(i), all[i]->guid });
    }
    transaction.commit();
    // The numbers in memory follow only after the commit, so they do not run ahead of the table if
    // a statement throws.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i]->stored)
            all[i]->orderNo = int(i);
    }
}

ReportTreeNode *ReportTree::findOrAddNode(TCrvReportDesigner &definition, ReportTreeNode *focused)
{
    const QString guid = GuidText(definition.ReportId);
    if (ReportTreeNode *n = findByGuid(guid)) {
        // Only the shown title changes here; nothing is written for a node already in the tree.
        n->title = definition.ReportCaption();
        return n;
    }
    ReportTreeNode *n = newReport(focused);
    // Replaces the fresh GUID from newReport() before anything is saved, so that saveMove() checks
    // the right on the definition's report and updates its row.
    n->guid = guid;
    n->title = definition.ReportCaption();
    // The saved definition has its row already: the node takes its place and parent in it.
    n->stored = true;
    n->reportId = list().scalar(
        u"SELECT REPORTID FROM %1..RT_REPORTS WHERE [GUID] = ?"_s.arg(m_database), { guid });
    saveMove(n);
    return n;
}

ReportTreeNode *ReportTree::search(const QString &text, const ReportTreeNode *from) const
{
    const auto all = depthFirst();
    // The starting node is tested too, so a longer text can stay on the present match. A node that
    // is not in the tree finds nothing.
    auto it = from ? std::find(all.begin(), all.end(), from) : all.begin();
    for (; it != all.end(); ++it) {
        if (titleMatches((*it)->title, text))
            return *it;
    }
    return nullptr;
}

ReportTreeNode *ReportTree::searchNext(const QString &text, const ReportTreeNode *from) const
{
    const auto all = depthFirst();
    auto it = from ? std::find(all.begin(), all.end(), from) : all.end();
    if (it != all.end()) {
        for (++it; it != all.end(); ++it) {
            if (titleMatches((*it)->title, text))
                return *it;
        }
    }
    // Reached at the end of the list or without a valid start. The search from the top can come
    // back to the starting node when it is the only match.
    return search(text, nullptr);
}

} // namespace vp::reporttool
