/*
 * Builds the report tree's widgets and ties them to m_tree, which holds the data: a visible item
 * carries a pointer to its node, and commands work on the node of the current item. Adding, moving
 * and deleting change m_tree first, then rebuild the items from it and set the focus again.
 * OpenTree has to run before a report can be prepared, edited or previewed, because it creates the
 * definition they load into. Preparing fills that one definition from the focused report and binds
 * the filter frame to it; a preview then hands definition, filter and output kind to showPreview.
 * Two flags are shared: m_filling keeps item changes made by code from being taken for edits, and
 * m_busy is up while a report is prepared or opened for design.
 */
#include "reports/tool/gui/tfrmtree.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "platform/sql/sqlconnection.h"
#include "reports/tool/gui/tfrmdesign.h"
#include "reports/tool/gui/tfrmfilter.h"
#include "reports/tool/reportingtool.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vp::reporttool::ReportTreeNode;

namespace {

// Qt leaves the roles from UserRole upwards to the application, so the node pointer cannot collide
// with an item's text or font.
constexpr int NodeRole = Qt::UserRole + 1;

// Gives null for a null item and for one without the role, since an empty QVariant converts to a
// null pointer. The node is borrowed from m_tree and must not be used after it is deleted there.
ReportTreeNode *nodeOf(const QTreeWidgetItem *item)
{
    return item ? static_cast<ReportTreeNode *>(item->data(0, NodeRole).value<void *>()) : nullptr;
}

// A title that holds the searched text shows that text in the highlight colours.
class SearchDelegate : public QStyledItemDelegate
{
public:
    SearchDelegate(QLineEdit *search, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_search(search)
    {
    }

    // Leaves an item without a match to the base class. For a match the style draws all but the
    // text, and the title is then painted in three pieces.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // The percent sign takes no part in the highlight: typing "kas%" marks "kas".
        const QString typed = QString(m_search->text()).remove(u'%');
        const QString text = index.data().toString();
        // indexOf finds an empty string at 0, so an empty search is turned into -1 to keep the
        // ordinary drawing.
        const qsizetype at = typed.isEmpty() ? -1 : text.toUpper().indexOf(typed.toUpper());
        if (at < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        // The option passed in does not yet hold the item's own text and font; they are filled in
        // here, and the text is then emptied so that the style does not draw it under the pieces.
        initStyleOption(&plain, index);
        plain.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &plain, widget);
        // The painter goes on to the next items, so the font and pen set below must be undone by
        // the restore at the end.
        painter->save();
        painter->setFont(plain.font);
        // Measuring needs the font that is drawn with: categories are bold, and other metrics
        // would shift the later pieces.
        const QFontMetrics metrics(plain.font);
        // With the title "Kasa Raporu" and the search "rap" the match is at 5: before is "Kasa ",
        // match is "Rap" in the title's own case, and after is "oru".
        const QString before = text.left(at);
        const QString match = text.mid(at, typed.size());
        const QString after = text.mid(at + typed.size());
        int x = area.left();
        painter->drawText(QRect(x, area.top(), area.width(), area.height()),
            Qt::AlignVCenter | Qt::AlignLeft, before);
        x += metrics.horizontalAdvance(before);
        const int width = metrics.horizontalAdvance(match);
        painter->fillRect(
            QRect(x, area.top(), width, area.height()), option.palette.brush(QPalette::Highlight));
        painter->setPen(option.palette.color(QPalette::HighlightedText));
        painter->drawText(
            QRect(x, area.top(), width, area.height()), Qt::AlignVCenter | Qt::AlignLeft, match);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QRect(x + width, area.top(), area.right() - x - width, area.height()),
            Qt::AlignVCenter | Qt::AlignLeft, after);
        painter->restore();
    }

private:
    // Borrowed, and read at each paint, so the delegate keeps no copy of the search that could go
    // stale.
    QLineEdit *m_search;
};

} // namespace

// Reads no data: the tree stays empty until OpenTree. The widgets and actions have parents, so Qt
// deletes them with the frame.
TfrmTree::TfrmTree(TFSDM &module, QWidget *parent)
    : QFrame(parent)
    , m_module(module)
    , m_tree(module)
{
    setObjectName(u"frmTree"_s);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *search = new QHBoxLayout;
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(u"txtSearch"_s);
    btnSearchNext = new QPushButton(u"Sonraki"_s, this);
    btnSearchClear = new QPushButton(u"X"_s, this);
    search->addWidget(txtSearch);
    search->addWidget(btnSearchNext);
    search->addWidget(btnSearchClear);
    left->addLayout(search);
    TTree = new QTreeWidget(this);
    TTree->setObjectName(u"TTree"_s);
    TTree->setHeaderHidden(true);
    TTree->setColumnCount(1);
    // Neither a double click nor a key opens the title editor; ATreeRenameExecute opens it by
    // calling editItem.
    TTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A drop moves the node through the tree's rules (only onto a category), never by itself.
    TTree->setDragEnabled(true);
    TTree->setAcceptDrops(true);
    TTree->setDragDropMode(QAbstractItemView::DragDrop);
    TTree->setDefaultDropAction(Qt::MoveAction);
    // Drag events are delivered to the viewport and not to the tree widget itself, so the filter
    // has to sit there.
    TTree->viewport()->installEventFilter(this);
    left->addWidget(TTree);
    layout->addLayout(left, 2);

    RPanel = new QFrame(this);
    RPanel->setObjectName(u"RPanel"_s);
    auto *right = new QVBoxLayout(RPanel);
    frmFilter1 = new TfrmFilter(module, RPanel);
    right->addWidget(frmFilter1);
    // The order carries meaning: a button's index is cast to TCrvReportTypes when it is clicked,
    // so a caption must stand at the value of its kind.
    const QStringList kinds { u"Liste (Grid)"_s, u"Liste (Önizle)"_s, u"Özel Tasarım"_s,
        u"Dinamik (Lazer)"_s, u"Dinamik (Nokta Vuruşlu)"_s, u"Excel'e Gönder"_s };
    auto *buttons = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        btnRType[size_t(i)] = new QPushButton(kinds[i], RPanel);
        btnRType[size_t(i)]->setObjectName(u"btnRType%1"_s.arg(i + 1));
        btnRType[size_t(i)]->setCheckable(true);
        buttons->addWidget(btnRType[size_t(i)]);
        connect(btnRType[size_t(i)], &QPushButton::clicked, this, [this, i] { btnRType1Click(i); });
    }
    right->addLayout(buttons);
    layout->addWidget(RPanel, 3);

    // Creates one action, stores it in the given member and sends its work through guarded, so
    // that the enabled states are refreshed after the command.
    const auto action = [this](QAction *&slot, const QString &name, const QString &caption,
                            std::function<void()> run) {
        slot = new QAction(caption, this);
        slot->setObjectName(name);
        addAction(slot);
        // The function is copied into the connection, as the parameter is gone long before the
        // action is triggered.
        connect(slot, &QAction::triggered, this, [this, run] { guarded(run); });
    };
    action(AEditReport, u"AEditReport"_s, u"Raporu Düzenle"_s, [this] { AEditReportExecute(); });
    action(APreview, u"APreview"_s, u"Önizle"_s, [this] { APreviewExecute(); });
    action(ANewReport, u"ANewReport"_s, u"Yeni Rapor Ekle"_s, [this] { ANewReportExecute(); });
    action(APrepare, u"APrepare"_s, u"Hazırla"_s, [this] { APrepareExecute(); });
    action(ATreeNewNode, u"ATreeNewNode"_s, u"Yeni Kategori"_s,
        [this] { ATreeNewNodeExecute(false); });
    action(ATreeNewSubNode, u"ATreeNewSubNode"_s, u"Yeni Alt Kategori"_s,
        [this] { ATreeNewNodeExecute(true); });
    action(ATreeDeleteNode, u"ATreeDeleteNode"_s, u"Sil"_s, [this] { ATreeDeleteNodeExecute(); });
    action(ATreeExpand, u"ATreeExpand"_s, u"Genişlet"_s, [this] { TTree->expandAll(); });
    action(ATreeColapse, u"ATreeColapse"_s, u"Daralt"_s, [this] { TTree->collapseAll(); });
    action(ATreeMoveUp, u"ATreeMoveUp"_s, u"Yukarı Taşı"_s, [this] { ATreeMoveUpExecute(); });
    action(ATreeMoveDown, u"ATreeMoveDown"_s, u"Aşağı Taşı"_s, [this] { ATreeMoveDownExecute(); });
    action(ATreeNewReport, u"ATreeNewReport"_s, u"Yeni Rapor Ekle"_s,
        [this] { ATreeNewReportExecute(); });
    action(ATreeRename, u"ATreeRename"_s, u"İsim Değiştir"_s, [this] { ATreeRenameExecute(); });
    action(
        ATreeReorderAll, u"ATreeReorderAll"_s, u"Sıralamayı Düzenle"_s, [this] { ReorderAll(); });
    action(ATreeCloneReport, u"ATreeCloneReport"_s, u"Çoğalt"_s,
        [this] { ATreeCloneReportExecute(); });
    action(ATreeMoveLeft, u"ATreeMoveLeft"_s, u"Üst Kategoriye Taşı"_s,
        [this] { ATreeMoveLeftExecute(); });

    connect(TTree, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
    connect(TTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        // The signal comes for any change of an item's data, also for the texts and fonts set
        // while the tree is filled.
        if (!m_filling)
            TTreeEdited(item);
    });
    // setItemDelegate does not take ownership; the parent does the deleting.
    TTree->setItemDelegate(new SearchDelegate(txtSearch, TTree));
    // textEdited comes from typing alone and moves the focus to a match. textChanged also comes
    // from the clear button, so the repaint hangs on that one and old highlights vanish.
    connect(txtSearch, &QLineEdit::textEdited, this, [this] { searchTyped(); });
    connect(txtSearch, &QLineEdit::textChanged, TTree->viewport(), qOverload<>(&QWidget::update));
    connect(btnSearchNext, &QPushButton::clicked, this, [this] { searchNext(); });
    connect(btnSearchClear, &QPushButton::clicked, txtSearch, &QLineEdit::clear);
    updateActions();
}

// Runs while frmFilter1 still exists, since the child widgets are deleted later by the base class.
// Left to the members, the definition would go before the filter that points to it.
TfrmTree::~TfrmTree() { ReleaseTree(); }

// The common way to run a command. The states are refreshed afterwards because a command may have
// changed the focused node without the current item changing.
template <typename Body> void TfrmTree::guarded(Body &&body)
{
    vp::runUserAction(m_module.ui(), std::forward<Body>(body));
    updateActions();
}

// The connections and the design frame are borrowed and have to outlive their use here. Without a
// list connection the data connection does both jobs.
void TfrmTree::OpenTree(vp::sql::SqlConnection &data, TfrmDesign *design, const QString &rightsCode,
    vp::sql::SqlConnection *list, const QString &databaseName, int moduleId)
{
    m_data = &data;
    m_list = list ? list : &data;
    m_design = design;
    m_moduleId = moduleId;
    DatabaseName = databaseName;
    m_definition = std::make_unique<TCrvReportDesigner>(m_module);
    m_definition->DatabaseName = databaseName;
    m_definition->Cnn = m_data;
    // The tree is read through the list connection, while the filter's probe query runs on Cnn.
    m_definition->CnnList = m_list;
    m_definition->RightsCode = rightsCode;
    m_tree.open(*m_list, databaseName, rightsCode, moduleId);
    rebuild();
}

// The filter holds a plain pointer to the definition, so it must let go before the definition is
// destroyed.
void TfrmTree::ReleaseTree()
{
    frmFilter1->ReleaseFilter();
    m_definition.reset();
}

// Adds the node's item and then, by recursion, those of its children, so the items keep the order
// of m_tree. A null parent makes a top-level item.
void TfrmTree::addItems(QTreeWidgetItem *parent, const ReportTreeNode &node)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TTree);
    item->setText(0, node.title);
    // The const is cast away because commands later rename, move or delete the node through this
    // pointer.
    item->setData(
        0, NodeRole, QVariant::fromValue(static_cast<void *>(const_cast<ReportTreeNode *>(&node))));
    // Without this flag editItem would open no editor.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    QFont font = item->font(0);
    font.setBold(!node.isReport());
    item->setFont(0, font);
    for (const auto &child : node.children)
        addItems(item, *child);
}

void TfrmTree::rebuild()
{
    // The GUID must be taken before clear() drops the current item. This reads the focused node,
    // so whoever has deleted nodes has to empty the widget before calling rebuild.
    const ReportTreeNode *focused = focusedNode();
    const QString keep = focused ? focused->guid : QString();
    // Each text and font set on an item already in the tree raises itemChanged, which would
    // otherwise reach TTreeEdited.
    m_filling = true;
    TTree->clear();
    for (const auto &n : m_tree.topLevel())
        addItems(nullptr, *n);
    m_filling = false;
    if (!keep.isEmpty())
        focusNode(m_tree.findByGuid(keep));
    updateActions();
}

ReportTreeNode *TfrmTree::focusedNode() const { return nodeOf(TTree->currentItem()); }

// Nodes know nothing of their items, so the whole widget is walked; null means the node has no
// item.
QTreeWidgetItem *TfrmTree::itemOf(const ReportTreeNode *node) const
{
    if (!node)
        return nullptr;
    for (QTreeWidgetItemIterator it(TTree); *it; ++it) {
        if (nodeOf(*it) == node)
            return *it;
    }
    return nullptr;
}

// A node without an item, or a null one, leaves no item current.
void TfrmTree::focusNode(const ReportTreeNode *node)
{
    QTreeWidgetItem *item = itemOf(node);
    TTree->setCurrentItem(item);
    if (item) {
        // An item inside a collapsed category cannot be seen, so all its ancestors are opened
        // before scrolling.
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        TTree->scrollToItem(item);
    }
}

// Without a focus, or with a reportType of 0, the three report commands are off. The other actions
// are left alone, so their handlers have to cope with a missing or unfitting node.
void TfrmTree::updateActions()
{
    const ReportTreeNode *n = focusedNode();
    const bool report = n && n->reportType != 0;
    AEditReport->setEnabled(report);
    APrepare->setEnabled(report);
    APreview->setEnabled(report);
}

// Loads the focused report into the shared definition, marks its default output kind and builds
// the filter rows for it.
void TfrmTree::APrepareExecute()
{
    const ReportTreeNode *n = focusedNode();
    if (!n || !m_definition)
        return;
    m_busy = true;
    const QString guid = n->guid;
    // Lowers the busy flag on each way out, by return or by exception; a plain reset at the end
    // would be skipped by both.
    struct Down
    {
        bool &flag;
        ~Down() { flag = false; }
    } down { m_busy };
    // Comes before the load. No result is tested here, so a refusal can stop the work only by an
    // exception.
    m_tree.checkRight(n, int(ReportRight::Run));
    if (!m_definition->LoadReport(guid, true))
        return;
    UpdateTypeButtons();
    // Stands outside the try on purpose of effect: an exception from it ends the preparing, while
    // one from InitFilter merely leaves the filter without rows.
    vp::reporttool::CheckStandardReportSql(*m_definition);
    try {
        frmFilter1->InitFilter(*m_definition);
    } catch (const std::exception &) {
        // The filter shows no rows for a report whose SQL does not open; the definition stays.
        frmFilter1->ReleaseFilter();
    }
}

// Like preparing, but it asks for the design right and leaves the filter and the kind buttons as
// they are.
void TfrmTree::AEditReportExecute()
{
    const ReportTreeNode *n = focusedNode();
    if (!n || !n->isReport() || !m_definition)
        return;
    m_tree.checkRight(n, int(ReportRight::Design));
    m_busy = true;
    struct Down
    {
        bool &flag;
        ~Down() { flag = false; }
    } down { m_busy };
    if (!m_definition->LoadReport(n->guid, false))
        return;
    // Both receivers get a plain pointer; the definition stays owned by this frame.
    if (m_design)
        m_design->ShowDesign(m_definition.get());
    if (OnStartDesign)
        OnStartDesign(m_definition.get());
}

void TfrmTree::ANewReportExecute()
{
    const ReportTreeNode *n = focusedNode();
    // A new report goes beside a focused report, into that report's category, or inside a focused
    // category. Without a focus the master is empty.
    const QString master = !n ? QString() : n->isReport() ? n->masterGuid : n->guid;
    // Has to be read before the old definition is replaced below.
    const QString rights = m_definition ? m_definition->RightsCode : QString();
    // The designer may still show the old definition, which the assignment below destroys.
    if (m_design)
        m_design->ClearDesign();
    m_definition = NewReportDesigner(m_module, m_moduleId, u"Yeni Rapor"_s, master);
    m_definition->DatabaseName = DatabaseName;
    m_definition->Cnn = m_data;
    m_definition->CnnList = m_list;
    m_definition->RightsCode = rights;
    if (m_design)
        m_design->ShowDesign(m_definition.get());
    if (OnNewReport)
        OnNewReport(m_definition.get());
}

// Compares the loaded report with the focused one. Preparing the same report again would build the
// filter rows anew and lose the values entered in them.
void TfrmTree::PrepareIfNeeded()
{
    const ReportTreeNode *n = focusedNode();
    if (n && m_definition && GuidText(m_definition->ReportId) != n->guid)
        APrepareExecute();
}

void TfrmTree::APreviewExecute()
{
    const ReportTreeNode *n = focusedNode();
    if (!n || !n->isReport())
        return;
    PrepareIfNeeded();
    // Checked here too, because a report that is already loaded skips the preparing and its check.
    m_tree.checkRight(n, int(ReportRight::Run));
    // If the load did not succeed, the definition may still hold another report, which must not be
    // previewed under this node.
    if (!m_definition || GuidText(m_definition->ReportId) != n->guid)
        return;
    // The buttons are checkable but form no exclusive group: with none checked kind 0 is used,
    // with several the last one counts.
    int kind = 0;
    for (int i = 0; i < 6; ++i) {
        if (btnRType[size_t(i)]->isChecked())
            kind = i;
    }
    if (showPreview)
        showPreview(*m_definition, *frmFilter1, TCrvReportTypes(kind));
}

// The event is raised first and outside guarded, so it is sent even if no report can be previewed.
void TfrmTree::btnRType1Click(int tag)
{
    if (OnReportTypeClick)
        OnReportTypeClick(TCrvReportTypes(tag));
    guarded([&] {
        // Must come before the buttons are set, because preparing checks the report's default
        // kind. With default 0 and a click on 5, preparing checks 0, the loop then leaves 5 alone
        // checked, and the preview reads 5.
        PrepareIfNeeded();
        for (int i = 0; i < 6; ++i)
            btnRType[size_t(i)]->setChecked(i == tag);
        btnRType[size_t(tag)]->setDefault(true);
        APreviewExecute();
    });
}

// Bold marks the report's default kind and stays there when another button is clicked, as a click
// changes the check marks but no font. Without a definition -1 matches no button.
void TfrmTree::UpdateTypeButtons()
{
    const int kind = m_definition ? int(m_definition->DefaultReportType()) : -1;
    for (int i = 0; i < 6; ++i) {
        QPushButton *b = btnRType[size_t(i)];
        b->setChecked(i == kind);
        QFont font = b->font();
        font.setBold(i == kind);
        b->setFont(font);
    }
}

// Prepares without guarded, so an exception reaches the caller. A load that leaves another report
// in the definition gives an empty text.
QString TfrmTree::GetSelectedReportGuid(bool flag)
{
    const ReportTreeNode *n = focusedNode();
    if (!flag || !n || !n->isReport())
        return {};
    PrepareIfNeeded();
    if (!m_definition || GuidText(m_definition->ReportId) != n->guid)
        return {};
    return GuidText(m_definition->ReportId);
}

void TfrmTree::FindOrAddNode(TCrvReportDesigner &definition)
{
    ReportTreeNode *n = m_tree.findOrAddNode(definition, focusedNode());
    // The rebuild goes first: a node just added has no item to focus until then.
    rebuild();
    focusNode(n);
}

void TfrmTree::ReorderAll() { m_tree.reorderAll(); }

void TfrmTree::ATreeNewNodeExecute(bool subCategory)
{
    ReportTreeNode *n = m_tree.newCategory(focusedNode(), subCategory);
    rebuild();
    focusNode(n);
}

void TfrmTree::ATreeNewReportExecute()
{
    ReportTreeNode *n = m_tree.newReport(focusedNode());
    rebuild();
    focusNode(n);
    // Opens the title editor on the new report at once; it edits the current item, so the focus
    // must already be set.
    ATreeRenameExecute();
}

// Starts the editing and nothing more; the typed title is stored by TTreeEdited when the editor
// changes the item.
void TfrmTree::ATreeRenameExecute()
{
    if (QTreeWidgetItem *item = TTree->currentItem())
        TTree->editItem(item, 0);
}

// Stores a typed title in m_tree. An unchanged text is left alone, which also covers changes of an
// item that are not about its title.
void TfrmTree::TTreeEdited(QTreeWidgetItem *item)
{
    ReportTreeNode *n = nodeOf(item);
    if (!n || item->text(0) == n->title)
        return;
    const QString typed = item->text(0);
    const bool done = vp::runUserAction(m_module.ui(), [&] { m_tree.rename(n, typed); });
    if (!done) {
        // A rename that did not go through puts the node's title back; the flag keeps this setText
        // from being handled as another edit.
        m_filling = true;
        item->setText(0, n->title);
        m_filling = false;
    }
}

void TfrmTree::ATreeDeleteNodeExecute()
{
    ReportTreeNode *n = focusedNode();
    if (!n)
        return;
    const QString question = n->isReport() ? u"Rapor kaydını silmek istediğinizden emin misiniz ?"_s
                                           : u"Kırılımı silmek istediğinizden emin misiniz ?"_s;
    if (!m_module.ui().confirm(question))
        return;
    m_tree.deleteNode(n);
    // The items still name the freed nodes until the tree is rebuilt.
    m_filling = true;
    // With no current item left, rebuild does not read the deleted node for its GUID, and nothing
    // is focused afterwards.
    TTree->clear();
    m_filling = false;
    rebuild();
}

// Relies on a move keeping the node object and changing just its place, so the same pointer finds
// the new item.
void TfrmTree::afterMove(const ReportTreeNode *node)
{
    rebuild();
    focusNode(node);
}

// As with down and left, a move that m_tree turns down returns false and spares the rebuild.
void TfrmTree::ATreeMoveUpExecute()
{
    if (ReportTreeNode *n = focusedNode(); n && m_tree.moveUp(n))
        afterMove(n);
}

void TfrmTree::ATreeMoveDownExecute()
{
    if (ReportTreeNode *n = focusedNode(); n && m_tree.moveDown(n))
        afterMove(n);
}

void TfrmTree::ATreeMoveLeftExecute()
{
    if (ReportTreeNode *n = focusedNode(); n && m_tree.moveLeft(n))
        afterMove(n);
}

bool TfrmTree::dropOn(ReportTreeNode *target)
{
    ReportTreeNode *n = focusedNode();
    // Stays false if the body ends before the assignment, so a failed drop does not rebuild the
    // tree.
    bool moved = false;
    guarded([&] { moved = m_tree.dropOnto(n, target); });
    if (moved)
        afterMove(n);
    return moved;
}

// Takes over DragMove and Drop on the viewport and returns true for both, which keeps the tree
// widget's own handling out.
bool TfrmTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TTree->viewport()
        && (event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        auto *drop = static_cast<QDropEvent *>(event);
        // Over empty space there is no item, so the target is null and canDrop decides about it.
        ReportTreeNode *target = nodeOf(TTree->itemAt(drop->position().toPoint()));
        if (drop->source() != TTree || !m_tree.canDrop(focusedNode(), target)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        if (event->type() == QEvent::Drop) {
            // The view is rebuilt from the tree: the drag's own move of the item is not wanted.
            drop->setDropAction(Qt::IgnoreAction);
            // Queued because the widget is still inside its drag here; rebuilding now would delete
            // the items it is working with.
            QMetaObject::invokeMethod(
                this, [this, target] { dropOn(target); }, Qt::QueuedConnection);
        }
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TfrmTree::ATreeCloneReportExecute()
{
    ReportTreeNode *n = focusedNode();
    if (!n || !n->isReport())
        return;
    // A suggestion the user may change: "Kasa" is offered as "Kopyası - Kasa". Declining the
    // question clones nothing.
    QString title = u"Kopyası - "_s + n->title;
    if (!m_module.ui().askText(
            u"Rapor Çoğalt"_s, u"Yeni oluşacak rapor için başlık yazınız"_s, title))
        return;
    m_tree.cloneReport(n, title);
    m_module.ShowMessageForm(u"Kopya rapor oluşturuldu!"_s);
}

// Runs at each typed character, so a text without a match leaves the focus where it is.
void TfrmTree::searchTyped()
{
    const QString text = txtSearch->text();
    if (text.isEmpty())
        return;
    if (ReportTreeNode *n = m_tree.search(text, focusedNode()))
        focusNode(n);
}

void TfrmTree::searchNext()
{
    TTree->setFocus();
    const QString text = txtSearch->text();
    ReportTreeNode *n = m_tree.searchNext(text, focusedNode());
    // Unlike typing, a search that finds nothing more clears the current item, so the next press
    // starts without a node.
    if (n)
        focusNode(n);
    else
        TTree->setCurrentItem(nullptr);
}
