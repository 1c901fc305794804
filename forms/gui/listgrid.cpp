/*
 * Shows a dataset as a table with rows for filtering, adding and summing, or as a tree of groups
 * over the same rows. setDataSet wraps the dataset in a model whose resets lead to rebuildColumns;
 * that renews editors, footer labels and delegates as needed, then updateFooters refills the sums
 * and the tree, and layoutStrips places the widgets under their columns. A column number is at
 * once the model's column, the field's index and the position in m_fieldNames, m_editors and
 * m_footerLabels. Filtering and sorting are not done here: the grid emits the wish and the
 * listener acts on it. Looks, footer kinds and typed texts are kept by field name, so that they
 * survive a change of columns.
 */
#include "forms/gui/listgrid.h"

#include "core/tddset.h"
#include "core/tddsetmodel.h"
#include "core/userinteraction.h"
#include "forms/gui/fieldeditors.h"
#include "platform/sql/sqlconnection.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp {

/// A column header with room under its sections for the filter row and the new-item row,
/// so that both line up with the columns and scroll with them; a column with a look of its own
/// has its title drawn in that look.
class ListGridHeader : public QHeaderView
{
public:
    ListGridHeader(ListGrid *grid, QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
        , m_grid(grid)
    {
    }

    // Asks the base class explicitly, as the override below includes the extra rows. With titles
    // of 24 pixels and two rows of 22, sizeHint gives 68 while the filter row starts at 24.
    int sectionsHeight() const { return QHeaderView::sizeHint().height(); }
    void setExtraHeight(int height)
    {
        if (m_extra == height)
            return;
        m_extra = height;
        // Announces the new size hint; rebuildColumns then calls relayout so that the table gives
        // the header its room.
        updateGeometry();
    }
    int extraHeight() const { return m_extra; }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.rheight() += m_extra;
        return s;
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The section reaches down over the extra rows. Without the cut, the title would be
        // centred over the whole height and run behind the filter editors.
        const QRect title = rect.adjusted(0, 0, 0, -m_extra);
        const ColumnLook look = m_grid->columnLookAt(logicalIndex);
        // A look that sets nothing for the title goes to the base class, which keeps the style's
        // own drawing with its sort arrow.
        if (!look.titleBackground.isValid() && !look.titleColor.isValid() && !look.hasTitleFont
            && look.titleAlignment == (Qt::AlignLeft | Qt::AlignVCenter)) {
            QHeaderView::paintSection(painter, title, logicalIndex);
            return;
        }
        // The painter is shared by the sections, so pen and font must not leak into the next one.
        painter->save();
        painter->fillRect(title,
            look.titleBackground.isValid() ? look.titleBackground
                                           : palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        // A one-pixel outline is drawn one pixel past the right and bottom edges, hence the
        // smaller rectangle.
        painter->drawRect(title.adjusted(0, 0, -1, -1));
        painter->setPen(
            look.titleColor.isValid() ? look.titleColor : palette().color(QPalette::ButtonText));
        if (look.hasTitleFont)
            painter->setFont(look.titleFont);
        const QString text
            = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        painter->drawText(title.adjusted(3, 0, -3, 0), int(look.titleAlignment), text);
        painter->restore();
    }

private:
    ListGrid *m_grid;
    int m_extra = 0;
};

/// The table part of the grid: shows the empty-list text and lets the grid redo its layout.
class ListGridView : public QTableView
{
public:
    ListGridView(ListGrid *grid)
        : QTableView(grid)
        , m_grid(grid)
    {
    }
    // updateGeometries is protected in the base class; this opens it to ListGrid, which needs it
    // after changing the header's height.
    void relayout() { updateGeometries(); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Alt+Down opens the drop-down of a lookup cell.
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier
            && state() != EditingState && m_grid->openLookupList(currentIndex()))
            return;
        QTableView::keyPressEvent(event);
    }

    // The text is painted over the finished table, and a view without a model counts as empty too.
    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        if (model() && model()->rowCount() > 0)
            return;
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
            m_grid->emptyText());
    }

private:
    ListGrid *m_grid;
};

/// The cells of a column with something of its own: a lookup column is edited through a
/// drop-down of the looked-up rows writing the key field, a Boolean column with display texts
/// through a drop-down of the two texts, a masked column through a masked editor; a coloured
/// column is painted in its colour, and the current cell of an edit-button column shows the
/// ellipsis button. Anything else is left to the view's own delegate.
class ColumnDelegate : public QStyledItemDelegate
{
public:
    ColumnDelegate(ListGrid *grid, QAbstractItemView *view, TDDSet *set)
        : QStyledItemDelegate(view)
        , m_grid(grid)
        , m_view(view)
        , m_set(set)
    {
    }

    // A selected cell skips its column colour so that the selection stays visible. Cells without a
    // colour go to the delegate of the whole view, not to the one of the column, so they look like
    // ordinary cells and the call does not come back here.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const ColumnLook look = m_grid->columnLookAt(index.column());
        if (look.color.isValid() && !(option.state & QStyle::State_Selected)) {
            painter->fillRect(option.rect, look.color);
            QStyleOptionViewItem o = option;
            o.backgroundBrush = look.color;
            o.palette.setColor(QPalette::Text, option.palette.color(QPalette::WindowText));
            QStyledItemDelegate::paint(painter, o, index);
        } else {
            m_view->itemDelegate()->paint(painter, option, index);
        }
        // Drawn last, over the right end of the cell. The same rectangle decides in eventFilter
        // whether a press belongs to the button, so what is seen and what is clicked agree.
        const QRect button = m_grid->editButtonRect(index);
        if (!button.isEmpty()) {
            QStyleOptionButton b;
            b.rect = button;
            b.text = u"..."_s;
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            b.palette = option.palette;
            m_view->style()->drawControl(QStyle::CE_PushButton, &b, painter, m_view);
        }
    }

    // The order of the tests, lookup, then Boolean texts, then mask, is repeated in setEditorData
    // and setModelData. Those cast the editor without checking, so a change of order or condition
    // here must be made there as well.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        if (const TDDField *f = lookupField(index)) {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(u"lookup_"_s + f->FieldName);
            // A list that cannot be read offers no choice; the cell stays as it is.
            if (!vp::gui::fillLookupCombo(combo, *f)) {
                // The combo already belongs to the viewport and would stay there as a stray
                // widget; without an editor the view does not start editing.
                delete combo;
                return nullptr;
            }
            return combo;
        }
        if (const QStringList texts = booleanTexts(index); !texts.isEmpty()) {
            auto *combo = new QComboBox(parent);
            // The first text stands for true and sits at position 0, the second for false at
            // position 1; setEditorData counts on these positions.
            combo->addItem(texts[0], true);
            combo->addItem(texts[1], false);
            return combo;
        }
        const ColumnLook look = m_grid->columnLookAt(index.column());
        if (!look.editMask.isEmpty()) {
            auto *line = new QLineEdit(parent);
            line->setInputMask(look.editMask);
            return line;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (lookupField(index)) {
            auto *combo = static_cast<QComboBox *>(editor);
            const QVariant key = index.data(Qt::EditRole);
            int at = -1;
            // Keys are compared as text, so a number 5 finds the entry "5". A null or unknown key
            // leaves -1, an empty choice, and among equal keys the last one wins.
            for (int i = 0; i < combo->count() && !key.isNull(); ++i)
                if (combo->itemData(i).toString() == key.toString())
                    at = i;
            combo->setCurrentIndex(at);
            return;
        }
        if (!booleanTexts(index).isEmpty()) {
            const QVariant v = index.data(Qt::EditRole);
            // Null is neither of the two texts, so it shows as no choice.
            static_cast<QComboBox *>(editor)->setCurrentIndex(
                v.isNull() || !v.isValid() ? -1 : (v.toBool() ? 0 : 1));
            return;
        }
        if (!m_grid->columnLookAt(index.column()).editMask.isEmpty()) {
            // setText also resets the editor's modified flag, and setModelData writes back just
            // when the user has set it again.
            static_cast<QLineEdit *>(editor)->setText(index.data(Qt::DisplayRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (lookupField(index)) {
            auto *combo = static_cast<QComboBox *>(editor);
            // Without a choice, or with the key the cell already holds, nothing is written, so
            // merely opening and leaving the list does not touch the record.
            if (combo->currentIndex() >= 0
                && combo->currentData().toString() != index.data(Qt::EditRole).toString())
                model->setData(index, combo->currentData());
            return;
        }
        if (!booleanTexts(index).isEmpty()) {
            auto *combo = static_cast<QComboBox *>(editor);
            // No choice leaves a null value null instead of turning it into false.
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentData());
            return;
        }
        if (!m_grid->columnLookAt(index.column()).editMask.isEmpty()) {
            auto *line = static_cast<QLineEdit *>(editor);
            // What was typed is read by the field, which refuses what it cannot take.
            if (line->isModified())
                model->setData(index, line->text());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        // The ellipsis button stays in reach beside the editor.
        if (m_grid->columnLookAt(index.column()).editButton)
            editor->setGeometry(editor->geometry().adjusted(0, 0, -buttonWidth(option.rect), 0));
    }

    // Square up to 20 pixels: a cell 16 high gets 16, one 30 high gets 20. The editor's width and
    // the button's rectangle both use it, so they meet without a gap.
    static int buttonWidth(const QRect &cell) { return std::min(cell.height(), 20); }

    // Null stands for no dataset, a column past the fields, a field that is no lookup, or a lookup
    // without a dataset to read from.
    const TDDField *lookupField(const QModelIndex &index) const
    {
        if (!m_set || index.column() >= m_set->fieldCount())
            return nullptr;
        const TDDField &f = m_set->field(index.column());
        return f.role == vp::FieldRole::Lookup && f.LookupDataSet ? &f : nullptr;
    }

    // Exactly two texts are needed: "Evet;Hayir" gives a drop-down, while one text or three give
    // an empty list and the cell goes on to the later kinds of editor.
    QStringList booleanTexts(const QModelIndex &index) const
    {
        if (!m_set || index.column() >= m_set->fieldCount())
            return {};
        const TDDField &f = m_set->field(index.column());
        if (f.kind != vp::FieldKind::Boolean)
            return {};
        const QStringList texts = m_set->displayValues(f.FieldName).split(u';');
        return texts.size() == 2 ? texts : QStringList();
    }

private:
    ListGrid *m_grid;
    QAbstractItemView *m_view;
    // A removed delegate is deleted later and may outlast the dataset; the guarded pointer then
    // reads as null.
    QPointer<TDDSet> m_set;
};

ListGrid::ListGrid(QWidget *parent)
    : QWidget(parent)
    , m_emptyText(u"<Listelenecek Kayit Yok>"_s)
{
    m_view = new ListGridView(this);
    m_header = new ListGridHeader(this, m_view);
    m_view->setHorizontalHeader(m_header);
    // A header made by hand does not react to clicks until told so, and headerClicked depends on
    // it.
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_header->setHighlightSections(false);
    // The view must not sort by itself: headerClicked emits the wish, and the arrow is set there
    // by hand.
    m_view->setSortingEnabled(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts off. openLookupList still works, because a direct call of edit does not ask
    // for the triggers.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The button is a child of the header and lies in the extra height reserved below the titles.
    m_newItem = new QPushButton(u"Yeni bir kayıt eklemek için buraya basınız"_s, m_header);
    m_newItem->setFlat(true);
    m_newItem->setObjectName(u"newItemRow"_s);
    m_newItem->hide();
    connect(m_newItem, &QPushButton::clicked, this, &ListGrid::newItemClicked);

    m_chooser = new QAction(u"Kolon Seçici"_s, this);
    m_header->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_header->addAction(m_chooser);
    connect(m_chooser, &QAction::triggered, this, &ListGrid::columnChooserRequested);

    m_footer = new QWidget(this);
    m_footer->setObjectName(u"footer"_s);
    m_footer->hide();

    m_groupBox = new QLabel(u"Gruplamak istediğiniz kolonun başlığına sağ tıklayınız"_s, this);
    m_groupBox->setObjectName(u"groupByBox"_s);
    m_groupBox->hide();
    m_groupView = new QTreeView(this);
    m_groupView->setObjectName(u"groupView"_s);
    m_groupView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_groupView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_groupView->hide();
    m_groupModel = new QStandardItemModel(this);
    // The selection model exists from here on. The tree's model is later cleared but not replaced,
    // so the connection made below lasts.
    m_groupView->setModel(m_groupModel);
    // A row chosen in the tree is the dataset's current row.
    connect(m_groupView->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) {
            // The first cell of a record holds its dataset row under UserRole. Group headings and
            // footers have nothing there, so choosing one does not move the dataset; the test
            // against the record count catches a number from a longer list.
            const QVariant row = current.siblingAtColumn(0).data(Qt::UserRole);
            if (m_set && m_set->isActive() && row.isValid() && row.toInt() < m_set->recordCount())
                m_set->setCurrentRow(row.toInt());
        });
    auto *groupAction = new QAction(u"Bu Kolona Göre Grupla"_s, this);
    groupAction->setObjectName(u"groupByColumn"_s);
    connect(groupAction, &QAction::triggered, this, [this] {
        // eventFilter has stored the section before the menu opens. Outside any section it is -1,
        // for which fieldNameOf gives an empty name.
        const int section = m_header->property("vpMenuSection").toInt();
        if (!isGroupByBoxVisible())
            return;
        const QString name = fieldNameOf(section);
        if (!name.isEmpty())
            groupBy(name);
    });
    m_header->addAction(groupAction);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupBox);
    layout->addWidget(m_view);
    layout->addWidget(m_groupView);
    layout->addWidget(m_footer);

    m_header->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    // The strips are plain widgets that do not follow the columns by themselves, so every change
    // of width, order, geometry or scroll position places them anew.
    connect(m_header, &QHeaderView::sectionClicked, this, &ListGrid::headerClicked);
    connect(m_header, &QHeaderView::sectionResized, this, &ListGrid::layoutStrips);
    connect(m_header, &QHeaderView::sectionMoved, this, &ListGrid::layoutStrips);
    connect(m_header, &QHeaderView::geometriesChanged, this, &ListGrid::layoutStrips);
    connect(
        m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ListGrid::layoutStrips);
}

ListGrid::~ListGrid()
{
    // The children go after this object: their last signals (a focused editor finishing, the
    // header resizing) must not reach it.
    m_header->disconnect(this);
    m_view->horizontalScrollBar()->disconnect(this);
    for (QLineEdit *e : std::as_const(m_editors))
        e->disconnect(this);
    if (m_model)
        m_model->disconnect(this);
}

bool ListGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A press on the ellipsis button of the current cell is the button's, not the cell's.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex at = m_view->currentIndex();
        // The rectangle is empty for a cell without a button, so the press then goes on to the
        // table. Returning true below keeps a press on the button from selecting or editing.
        if (mouse->button() == Qt::LeftButton
            && editButtonRect(at).contains(mouse->position().toPoint())) {
            emit editButtonClicked(at);
            return true;
        }
    }
    // The header's menu acts on the section it was opened on.
    if (watched == m_header && event->type() == QEvent::ContextMenu)
        m_header->setProperty("vpMenuSection",
            m_header->logicalIndexAt(static_cast<QContextMenuEvent *>(event)->pos()));
    return QWidget::eventFilter(watched, event);
}

QTableView *ListGrid::view() const { return m_view; }

TDDSet *ListGrid::dataSet() const { return m_set; }

// The order matters: delegates are taken off while the old model still tells the number of
// columns, and the view gets its new model before the old one is deleted. A null dataset leaves
// the view without a model and clears the columns.
void ListGrid::setDataSet(TDDSet *dataSet)
{
    TDDSetModel *old = m_model;
    // The columns' delegates belong to the dataset shown before.
    for (int c = 0; old && c < old->columnCount(); ++c)
        if (auto *own = dynamic_cast<ColumnDelegate *>(m_view->itemDelegateForColumn(c))) {
            // The cast finds the grid's own delegates, so one set by a screen stays. Deletion is
            // put off because the delegate may still be in use further up the call stack.
            m_view->setItemDelegateForColumn(c, nullptr);
            own->deleteLater();
        }
    m_set = dataSet;
    m_model = dataSet ? new TDDSetModel(dataSet, this) : nullptr;
    m_view->setModel(m_model);
    delete old;
    // setModel gives the view a new selection model, so this connection has to be made again for
    // each dataset.
    if (m_view->selectionModel())
        connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ListGrid::currentCellChanged);
    if (m_model) {
        connect(m_model, &TDDSetModel::writeFailed, this, &ListGrid::writeFailed);
        // A reset may bring other columns, so the columns are rebuilt; changes of rows or values
        // need new sums and groups alone.
        connect(m_model, &QAbstractItemModel::modelReset, this, &ListGrid::rebuildColumns);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &ListGrid::updateFooters);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ListGrid::updateFooters);
        connect(m_model, &QAbstractItemModel::dataChanged, this, &ListGrid::updateFooters);
    }
    // The new model was filled before the connections existed, so the first build is called
    // directly.
    rebuildColumns();
}

QString ListGrid::fieldNameOf(int column) const
{
    // The header shows the field's caption; criteria and sorting name the field itself.
    if (!m_set || column < 0 || column >= m_set->fieldCount())
        return {};
    return m_set->field(column).FieldName;
}

void ListGrid::rebuildColumns()
{
    const int columns = m_model ? m_model->columnCount() : 0;
    // A reopen closes the dataset first: the filter row keeps its editors and texts until the
    // columns are back.
    if (columns == 0 && m_set && !m_set->isActive() && !m_fieldNames.isEmpty())
        return;
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << fieldNameOf(c);
    // With the same names the editors stay as they are, together with their texts and the focus.
    if (names != m_fieldNames) {
        // A reopen brings the same columns back: the typed texts stay with their fields.
        QHash<QString, QString> texts;
        // If the columns A, B become B, C, the text typed under B moves to the first editor, the
        // one under A is dropped and C starts empty.
        for (int c = 0; c < m_editors.size() && c < m_fieldNames.size(); ++c)
            texts.insert(m_fieldNames[c].toUpper(), m_editors[c]->text());
        // Disconnecting comes first, since hiding a focused editor can make it report its end and
        // filter in the middle of the rebuild. Deletion waits because the rebuild may have been
        // caused by that very editor's signal, through a listener that reopens the dataset.
        for (QLineEdit *e : std::as_const(m_editors)) {
            e->disconnect(this);
            e->deleteLater();
            e->hide();
        }
        m_editors.clear();
        qDeleteAll(m_footerLabels);
        m_footerLabels.clear();
        m_fieldNames = names;
        for (int c = 0; c < columns; ++c) {
            auto *e = new QLineEdit(m_header);
            e->setObjectName(u"filter_"_s + names[c]);
            e->setText(texts.value(names[c].toUpper()));
            const TDDField *f = m_set ? m_set->findField(names[c]) : nullptr;
            // A calculated column has no value on the server to filter on.
            e->setEnabled(!f || f->role != vp::FieldRole::Calculated);
            connect(e, &QLineEdit::editingFinished, this, &ListGrid::filterEdited);
            m_editors << e;
            auto *l = new QLabel(m_footer);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_footerLabels << l;
        }
        if (!m_editors.isEmpty())
            m_editors.first()->setPlaceholderText(u"Filtrelemek için burayi kullaniniz"_s);
        // The texts carried over count as already sent, so the rebuild alone does not lead to a
        // filter request.
        m_emittedTexts = filterTexts();
    }
    updateColumnDelegates();
    // A throwaway editor supplies the row height. layoutStrips measures it the same way, so the
    // reserved room and the placed widgets agree.
    const int rowHeight = QLineEdit().sizeHint().height();
    m_header->setExtraHeight((m_filterRow ? rowHeight : 0) + (m_newItemRow ? rowHeight : 0));
    m_footer->setFixedHeight(rowHeight);
    // Without this the table would keep the old header height, and the strips could lie under the
    // first records.
    m_view->relayout();
    updateFooters();
    layoutStrips();
}

void ListGrid::updateColumnDelegates()
{
    // Columns with something of their own get their delegate unless the screen set an editor
    // of its own.
    const int columns = m_model ? m_model->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        QAbstractItemDelegate *own = m_view->itemDelegateForColumn(c);
        const TDDField &f = m_set->field(c);
        const ColumnLook look = columnLookAt(c);
        // A Boolean field counts as special with any display text at all; booleanTexts in the
        // delegate decides whether there are two to choose from.
        const bool special = m_model->lookupKey(c) != nullptr || look.color.isValid()
            || look.editButton || !look.editMask.isEmpty()
            || (f.kind == vp::FieldKind::Boolean && !m_set->displayValues(f.FieldName).isEmpty());
        // A delegate already in place is kept even if the look has changed, because it reads the
        // look afresh at each painting and editing.
        if (special && !own)
            m_view->setItemDelegateForColumn(c, new ColumnDelegate(this, m_view, m_set));
        else if (!special && dynamic_cast<ColumnDelegate *>(own)) {
            m_view->setItemDelegateForColumn(c, nullptr);
            own->deleteLater();
        }
    }
    // A look may differ in its title or colour without any change of delegate, so both parts are
    // repainted.
    m_header->viewport()->update();
    m_view->viewport()->update();
}

// May be called before a dataset is set: the look waits under its upper-case name, and
// rebuildColumns applies it once the columns exist.
void ListGrid::setColumnLook(const QString &fieldName, const ColumnLook &look)
{
    m_looks.insert(fieldName.toUpper(), look);
    updateColumnDelegates();
}

ColumnLook ListGrid::columnLook(const QString &fieldName) const
{
    return m_looks.value(fieldName.toUpper());
}

// A column without a field or without an entry gets a default look, so callers need no check.
ColumnLook ListGrid::columnLookAt(int column) const
{
    return m_looks.value(fieldNameOf(column).toUpper());
}

void ListGrid::clearColumnLooks()
{
    m_looks.clear();
    updateColumnDelegates();
}

QRect ListGrid::editButtonRect(const QModelIndex &index) const
{
    if (!index.isValid() || index != m_view->currentIndex()
        || !columnLookAt(index.column()).editButton)
        return {};
    const QRect cell = m_view->visualRect(index);
    const int w = ColumnDelegate::buttonWidth(cell);
    // right() is the last pixel inside the cell, hence the + 1: a cell ending at 199 with a button
    // of 20 gives the pixels 180 to 199.
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

void ListGrid::setAutoOpenColumn(const QString &fieldName) { m_autoOpen = fieldName; }

void ListGrid::currentCellChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The ellipsis button moves with the current cell.
    m_view->viewport()->update();
    // Moving up or down within the column does not open the list; entering it from another column
    // does.
    if (m_autoOpen.isEmpty() || !current.isValid() || current.column() == previous.column()
        || fieldNameOf(current.column()).compare(m_autoOpen, Qt::CaseInsensitive) != 0)
        return;
    // Only a row whose lookup value is still empty.
    const TDDField *key = m_model ? m_model->lookupKey(current.column()) : nullptr;
    // lookupKey gives a field while valueAt wants a column number, so the field is found by its
    // address among the dataset's own. If it is not there, nothing opens.
    int keyAt = -1;
    for (int c = 0; key && c < m_set->fieldCount(); ++c)
        if (&m_set->field(c) == key)
            keyAt = c;
    if (keyAt < 0 || !m_set->valueAt(current.row(), keyAt).isNull())
        return;
    // The view is still changing its current cell, so opening waits for the event loop. By then
    // the row may be gone or the user may have moved on, which the persistent index and the
    // comparison detect.
    QMetaObject::invokeMethod(
        this,
        [this, at = QPersistentModelIndex(current)] {
            if (at.isValid() && m_view->currentIndex() == at)
                openLookupList(at, true);
        },
        Qt::QueuedConnection);
}

// Section positions are relative to the header's viewport and already include the scrolling, so
// they serve directly as coordinates of the editors.
void ListGrid::layoutStrips()
{
    const int rowHeight = QLineEdit().sizeHint().height();
    const int top = m_header->sectionsHeight();
    for (int c = 0; c < m_editors.size(); ++c) {
        QLineEdit *e = m_editors[c];
        const bool shown = m_filterRow && !m_header->isSectionHidden(c);
        e->setVisible(shown);
        if (shown)
            e->setGeometry(
                m_header->sectionViewportPosition(c), top, m_header->sectionSize(c), rowHeight);
    }
    m_newItem->setVisible(m_newItemRow);
    // This row takes the full width and does not scroll. With titles of 24 and rows of 22 it
    // starts at 46 below a filter row and at 24 without one.
    if (m_newItemRow)
        m_newItem->setGeometry(
            0, top + (m_filterRow ? rowHeight : 0), m_header->width(), rowHeight);
    // The footer cells sit under their columns, past the row numbers and the frame.
    const int left = m_view->frameWidth()
        + (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
    for (int c = 0; c < m_footerLabels.size(); ++c) {
        QLabel *l = m_footerLabels[c];
        const bool shown = !m_header->isSectionHidden(c);
        l->setVisible(shown);
        // Four pixels are left free so that the right-aligned sums do not touch the next column.
        if (shown)
            l->setGeometry(left + m_header->sectionViewportPosition(c), 0,
                m_header->sectionSize(c) - 4, m_footer->height());
    }
}

void ListGrid::setFilterRowVisible(bool visible)
{
    m_filterRow = visible;
    // Goes through the rebuild because the header's extra height is worked out there; with
    // unchanged names the typed texts stay.
    rebuildColumns();
}

void ListGrid::setNewItemRowVisible(bool visible)
{
    m_newItemRow = visible;
    rebuildColumns();
}

void ListGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
    layoutStrips();
}

// Tells the grid's own setting: isVisible would also be false while the window around it is not
// yet shown.
bool ListGrid::isFooterVisible() const { return !m_footer->isHidden(); }

void ListGrid::setFooterKind(const QString &fieldName, FooterKind kind)
{
    m_footerKinds.insert(fieldName.toUpper(), kind);
    updateFooters();
}

QString ListGrid::footerText(int column) const
{
    return column >= 0 && column < m_footerLabels.size() ? m_footerLabels[column]->text()
                                                         : QString();
}

// Serves the footer with all rows and a group's footer with the rows of that group. A closed
// dataset or a column without a kind gives an empty text.
QString ListGrid::summaryText(int column, const QList<int> &rows) const
{
    const FooterKind kind
        = m_footerKinds.value(m_fieldNames.value(column).toUpper(), FooterKind::None);
    if (kind == FooterKind::None || !m_set || !m_set->isActive())
        return {};
    const QLocale turkish(QLocale::Turkish);
    // Counts rows, whether or not the column has a value in them.
    if (kind == FooterKind::Count)
        return turkish.toString(rows.size());
    double sum = 0;
    // A null value adds 0.
    for (int r : rows)
        sum += m_set->valueAt(r, column).toDouble();
    const vp::FieldKind k = m_set->field(column).kind;
    const bool whole = k == vp::FieldKind::Integer || k == vp::FieldKind::SmallInt
        || k == vp::FieldKind::Word || k == vp::FieldKind::Int64;
    // In the Turkish format a whole sum reads 1.234.567 and any other 1.234,50.
    return whole ? turkish.toString(qint64(sum)) : turkish.toString(sum, 'f', 2);
}

// A closed dataset gives no rows and empty texts. The tree is renewed here as well, so a changed
// value reaches its group.
void ListGrid::updateFooters()
{
    QList<int> all;
    for (int r = 0; m_set && m_set->isActive() && r < m_set->recordCount(); ++r)
        all << r;
    for (int c = 0; c < m_footerLabels.size(); ++c)
        m_footerLabels[c]->setText(summaryText(c, all));
    rebuildGroups();
}

void ListGrid::setGroupByBoxVisible(bool visible) { m_groupBox->setVisible(visible); }

bool ListGrid::isGroupByBoxVisible() const { return !m_groupBox->isHidden(); }

void ListGrid::groupBy(const QString &fieldName)
{
    // The name has to match in case. An unknown name or one already grouped on is ignored; later
    // fields nest inside earlier ones.
    const qsizetype column = m_fieldNames.indexOf(fieldName, 0);
    if (column < 0 || m_groupFields.contains(m_fieldNames[column]))
        return;
    m_groupFields << m_fieldNames[column];
    // The group's heading carries the value, and hiding the column also keeps it out of the tree's
    // columns.
    m_header->setSectionHidden(int(column), true);
    rebuildGroups();
}

void ListGrid::clearGrouping()
{
    // The sections are shown again first, since the list of names is still needed to find them.
    for (const QString &name : std::as_const(m_groupFields))
        if (const qsizetype c = m_fieldNames.indexOf(name); c >= 0)
            m_header->setSectionHidden(int(c), false);
    m_groupFields.clear();
    rebuildGroups();
}

void ListGrid::setGroupFootersVisible(bool visible)
{
    m_groupFooters = visible;
    rebuildGroups();
}

void ListGrid::rebuildGroups()
{
    // Fields grouped on that a reopen no longer has leave the grouping.
    QStringList groups;
    QList<int> groupColumns;
    for (const QString &name : std::as_const(m_groupFields))
        if (const qsizetype c = m_fieldNames.indexOf(name); c >= 0) {
            groups << name;
            groupColumns << int(c);
        }
    m_groupFields = groups;
    const bool grouped = !m_groupFields.isEmpty() && m_set && m_set->isActive();
    // Table and tree take turns, and they are switched just when the state differs. With grouping
    // set and the dataset closed, the tree stays in view and is empty.
    if (m_view->isHidden() != !m_groupFields.isEmpty()) {
        m_view->setVisible(m_groupFields.isEmpty());
        m_groupView->setVisible(!m_groupFields.isEmpty());
    }
    if (m_groupModel->rowCount() > 0 || m_groupModel->columnCount() > 0)
        m_groupModel->clear();
    if (!grouped)
        return;
    // The columns of the tree: the list's shown columns in the order shown.
    QList<int> columns;
    QStringList captions;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical) && logical < m_fieldNames.size()) {
            columns << logical;
            captions << m_set->displayLabel(m_fieldNames[logical]);
        }
    }
    m_groupModel->setHorizontalHeaderLabels(captions);
    const int rowCount = m_set->recordCount();
    // Groups in the order their first rows come, so that the list's sort order holds in them.
    std::function<void(QStandardItem *, const QList<int> &, int)> fill
        = [&](QStandardItem *parent, const QList<int> &rows, int level) {
              // Past the last grouping field the remaining rows become the records of the tree,
              // each cell carrying its dataset row for the selection handler in the constructor.
              if (level == groupColumns.size()) {
                  for (int r : rows) {
                      QList<QStandardItem *> cells;
                      for (int c : std::as_const(columns)) {
                          auto *item = new QStandardItem(
                              m_model->data(m_model->index(r, c), Qt::DisplayRole).toString());
                          item->setData(r, Qt::UserRole);
                          cells << item;
                      }
                      parent->appendRow(cells);
                  }
                  return;
              }
              const int gc = groupColumns[level];
              // A hash has no order, so the keys are listed apart. For rows 0 to 3 with Ankara,
              // Bursa, Ankara, Bursa the keys are Ankara, Bursa and the members 0, 2 and 1, 3.
              QStringList keys;
              QHash<QString, QList<int>> members;
              for (int r : rows) {
                  // The displayed text is the key, so values that look alike fall into one group.
                  const QString key
                      = m_model->data(m_model->index(r, gc), Qt::DisplayRole).toString();
                  if (!members.contains(key))
                      keys << key;
                  members[key] << r;
              }
              for (const QString &key : std::as_const(keys)) {
                  // The reference stays good during the recursion, because each level fills a hash
                  // of its own.
                  const QList<int> &in = members[key];
                  // The number counts the records below the heading through all inner levels; the
                  // two rows above give Ankara (2) behind the column's caption.
                  auto *group = new QStandardItem(m_set->displayLabel(m_fieldNames[gc]) + u" : "_s
                      + key + u" ("_s + QString::number(in.size()) + u')');
                  // Kept apart from UserRole, which would make the selection handler take the
                  // heading for a record.
                  group->setData(key, Qt::UserRole + 1);
                  QList<QStandardItem *> cells { group };
                  // Counting starts at 1 because the heading fills the first column.
                  for (int i = 1; i < columns.size(); ++i)
                      cells << new QStandardItem;
                  parent->appendRow(cells);
                  // The members go in before the footer, so that the sums stand below them.
                  fill(group, in, level + 1);
                  if (m_groupFooters) {
                      QList<QStandardItem *> footer;
                      for (int c : std::as_const(columns)) {
                          auto *item = new QStandardItem(summaryText(c, in));
                          item->setData(true, Qt::UserRole + 2);
                          item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                          footer << item;
                      }
                      group->appendRow(footer);
                  }
              }
          };
    QList<int> all;
    for (int r = 0; r < rowCount; ++r)
        all << r;
    fill(m_groupModel->invisibleRootItem(), all, 0);
    // Top-level headings run over the full width instead of being cut off at the first column.
    for (int r = 0; r < m_groupModel->rowCount(); ++r)
        m_groupView->setFirstColumnSpanned(r, QModelIndex(), true);
}

QLineEdit *ListGrid::filterEditor(int column) const
{
    return column >= 0 && column < m_editors.size() ? m_editors[column] : nullptr;
}

// Blanks around a text are dropped, so an editor holding nothing but blanks does not filter.
QStringList ListGrid::filterTexts() const
{
    QStringList texts;
    for (const QLineEdit *e : m_editors)
        texts << e->text().trimmed();
    return texts;
}

vp::FilterGroup ListGrid::filterCriteria() const
{
    vp::FilterGroup criteria;
    const QStringList texts = filterTexts();
    for (int c = 0; c < texts.size(); ++c) {
        // A text carried over into the disabled editor of a calculated column is left out.
        if (!texts[c].isEmpty() && m_editors[c]->isEnabled())
            criteria.add(
                vp::FilterCondition { m_fieldNames[c], vp::FilterOperator::Equal, texts[c], {} });
    }
    return criteria;
}

void ListGrid::filterEdited()
{
    // Leaving an editor unchanged asks for nothing.
    const QStringList texts = filterTexts();
    if (texts == m_emittedTexts)
        return;
    // Stored before the signal: a listener that reopens the dataset or takes the focus can bring a
    // second call with the same texts, which then ends at the test above.
    m_emittedTexts = texts;
    try {
        // SilentAbort from a listener stops here, as an exception must not travel through Qt's
        // event handling.
        emit filterChanged(filterCriteria());
    } catch (const vp::SilentAbort &) {
    }
}

void ListGrid::clearFilter()
{
    // clear does not report an end of editing, so the single call below sends one request for all
    // columns together.
    for (QLineEdit *e : std::as_const(m_editors))
        e->clear();
    filterEdited();
}

void ListGrid::headerClicked(int section)
{
    const QString name = fieldNameOf(section);
    if (name.isEmpty())
        return;
    // Clicking A sorts by A ascending and clicking it again turns it to descending; Shift with B
    // adds B ascending. A plain click on A then finds two columns and starts over with A
    // ascending.
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_sort.size(); ++i) {
        if (m_sort[i].fieldName.compare(name, Qt::CaseInsensitive) == 0)
            at = i;
    }
    if (QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)) {
        // Shift adds the column to the sort, or turns its direction.
        if (at >= 0)
            m_sort[at].descending = !m_sort[at].descending;
        else
            m_sort.append({ name, false });
    } else if (at >= 0 && m_sort.size() == 1) {
        m_sort[0].descending = !m_sort[0].descending;
    } else {
        m_sort = { { name, false } };
    }
    const QString first = m_sort.first().fieldName;
    // The header has one arrow, which goes to the first sort column; a name no longer among the
    // columns gives -1 and no arrow.
    m_header->setSortIndicator(m_fieldNames.indexOf(first),
        m_sort.first().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    try {
        emit sortChanged(m_sort);
    } catch (const vp::SilentAbort &) {
    }
}

void ListGrid::newItemClicked()
{
    // The grid's own setting and the dataset's allowed updates both have to permit the insertion.
    if (!m_insertingAllowed || !m_set || !m_set->isActive()
        || !m_set->eAllowedUpdateKinds.testFlag(ukInsert))
        return;
    try {
        // An abort ends without a signal and an SQL error goes out as newRowFailed, so
        // newRowStarted means that the row exists.
        startNewRow([this] { m_set->append(); });
    } catch (const vp::SilentAbort &) {
        return;
    } catch (const vp::sql::SqlError &e) {
        emit newRowFailed(e.message());
        return;
    }
    emit newRowStarted(m_set->currentRow());
}

// start has to create the row and leave the dataset on it, because the row to select is read from
// the dataset afterwards.
void ListGrid::startNewRow(const std::function<void()> &start)
{
    if (!m_set)
        return;
    {
        // The view posts the dataset's row when its current row changes; neither the new row
        // shifting the rows below nor moving onto it may post it before anything is typed.
        const QSignalBlocker quiet(m_view->selectionModel());
        start();
        const int row = m_set->currentRow();
        if (row >= 0 && m_model)
            m_view->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // With the signals blocked the view has not heard of its new current row, so it is repainted
    // and scrolled by hand.
    m_view->viewport()->update();
    if (m_model && m_set->currentRow() >= 0)
        m_view->scrollTo(m_model->index(m_set->currentRow(), 0));
}

QList<int> ListGrid::selectedRows() const
{
    QList<int> rows;
    if (!m_view->selectionModel())
        return rows;
    for (const QModelIndex &i : m_view->selectionModel()->selectedRows())
        rows << i.row();
    // The selection comes in no promised order; callers get ascending row numbers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool ListGrid::isLookupColumn(int column) const
{
    return m_model && m_model->lookupKey(column) != nullptr;
}

// True means that the list is open. An invalid cell, a column without a lookup or a cell that may
// not be edited gives false, and the key press in ListGridView then goes on to the table.
bool ListGrid::openLookupList(const QModelIndex &index, bool sorted)
{
    if (!index.isValid() || !isLookupColumn(index.column())
        || !(m_model->flags(index) & Qt::ItemIsEditable))
        return false;
    if (m_view->currentIndex() != index)
        m_view->setCurrentIndex(index);
    m_view->edit(index);
    auto *combo = qobject_cast<QComboBox *>(m_view->indexWidget(index));
    if (!combo) {
        // The open editor is a child of the viewport.
        for (QComboBox *c : m_view->viewport()->findChildren<QComboBox *>())
            if (c->isVisible())
                combo = c;
    }
    // This is also the outcome when createEditor could not read the looked-up rows.
    if (!combo)
        return false;
    // Sorting moves the entries, so the chosen key is noted first and looked up again afterwards;
    // without a key no entry is preselected.
    if (sorted) {
        const QVariant key = combo->currentData();
        combo->model()->sort(0);
        combo->setCurrentIndex(key.isValid() ? combo->findData(key) : -1);
    }
    combo->showPopup();
    return true;
}

void ListGrid::selectAllRows() { m_view->selectAll(); }

void ListGrid::clearSelectedRows() { m_view->clearSelection(); }

} // namespace vp
