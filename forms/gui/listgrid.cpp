#include "forms/gui/listgrid.h"

#include "core/tddset.h"
#include "core/tddsetmodel.h"
#include "core/userinteraction.h"
#include "platform/sql/sqlconnection.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp {

/// A column header with room under its sections for the filter row and the new-item row,
/// so that both line up with the columns and scroll with them.
class ListGridHeader : public QHeaderView
{
public:
    explicit ListGridHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

    int sectionsHeight() const { return QHeaderView::sizeHint().height(); }
    void setExtraHeight(int height)
    {
        if (m_extra == height)
            return;
        m_extra = height;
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
        QHeaderView::paintSection(painter, rect.adjusted(0, 0, 0, -m_extra), logicalIndex);
    }

private:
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
    void relayout() { updateGeometries(); }

protected:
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

ListGrid::ListGrid(QWidget *parent)
    : QWidget(parent)
    , m_emptyText(u"<Listelenecek Kayit Yok>"_s)
{
    m_view = new ListGridView(this);
    m_header = new ListGridHeader(m_view);
    m_view->setHorizontalHeader(m_header);
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_header->setHighlightSections(false);
    m_view->setSortingEnabled(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);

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

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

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

QTableView *ListGrid::view() const { return m_view; }

TDDSet *ListGrid::dataSet() const { return m_set; }

void ListGrid::setDataSet(TDDSet *dataSet)
{
    TDDSetModel *old = m_model;
    m_set = dataSet;
    m_model = dataSet ? new TDDSetModel(dataSet, this) : nullptr;
    m_view->setModel(m_model);
    delete old;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &ListGrid::rebuildColumns);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &ListGrid::updateFooters);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ListGrid::updateFooters);
        connect(m_model, &QAbstractItemModel::dataChanged, this, &ListGrid::updateFooters);
    }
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
    if (names != m_fieldNames) {
        // A reopen brings the same columns back: the typed texts stay with their fields.
        QHash<QString, QString> texts;
        for (int c = 0; c < m_editors.size() && c < m_fieldNames.size(); ++c)
            texts.insert(m_fieldNames[c].toUpper(), m_editors[c]->text());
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
        m_emittedTexts = filterTexts();
    }
    const int rowHeight = QLineEdit().sizeHint().height();
    m_header->setExtraHeight((m_filterRow ? rowHeight : 0) + (m_newItemRow ? rowHeight : 0));
    m_footer->setFixedHeight(rowHeight);
    m_view->relayout();
    updateFooters();
    layoutStrips();
}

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
        if (shown)
            l->setGeometry(left + m_header->sectionViewportPosition(c), 0,
                m_header->sectionSize(c) - 4, m_footer->height());
    }
}

void ListGrid::setFilterRowVisible(bool visible)
{
    m_filterRow = visible;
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

void ListGrid::updateFooters()
{
    const QLocale turkish(QLocale::Turkish);
    for (int c = 0; c < m_footerLabels.size(); ++c) {
        const FooterKind kind
            = m_footerKinds.value(m_fieldNames.value(c).toUpper(), FooterKind::None);
        QString text;
        if (kind != FooterKind::None && m_set && m_set->isActive()) {
            const int rows = m_set->recordCount();
            if (kind == FooterKind::Count) {
                text = turkish.toString(rows);
            } else {
                double sum = 0;
                for (int r = 0; r < rows; ++r)
                    sum += m_set->valueAt(r, c).toDouble();
                const vp::FieldKind k = m_set->field(c).kind;
                const bool whole = k == vp::FieldKind::Integer || k == vp::FieldKind::SmallInt
                    || k == vp::FieldKind::Word || k == vp::FieldKind::Int64;
                text = whole ? turkish.toString(qint64(sum)) : turkish.toString(sum, 'f', 2);
            }
        }
        m_footerLabels[c]->setText(text);
    }
}

QLineEdit *ListGrid::filterEditor(int column) const
{
    return column >= 0 && column < m_editors.size() ? m_editors[column] : nullptr;
}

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
    m_emittedTexts = texts;
    try {
        emit filterChanged(filterCriteria());
    } catch (const vp::SilentAbort &) {
    }
}

void ListGrid::clearFilter()
{
    for (QLineEdit *e : std::as_const(m_editors))
        e->clear();
    filterEdited();
}

void ListGrid::headerClicked(int section)
{
    const QString name = fieldNameOf(section);
    if (name.isEmpty())
        return;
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
    m_header->setSortIndicator(m_fieldNames.indexOf(first),
        m_sort.first().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    try {
        emit sortChanged(m_sort);
    } catch (const vp::SilentAbort &) {
    }
}

void ListGrid::newItemClicked()
{
    if (!m_insertingAllowed || !m_set || !m_set->isActive()
        || !m_set->eAllowedUpdateKinds.testFlag(ukInsert))
        return;
    try {
        startNewRow([this] { m_set->append(); });
    } catch (const vp::SilentAbort &) {
        return;
    } catch (const vp::sql::SqlError &e) {
        emit newRowFailed(e.message());
        return;
    }
    emit newRowStarted(m_set->currentRow());
}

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
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ListGrid::selectAllRows() { m_view->selectAll(); }

void ListGrid::clearSelectedRows() { m_view->clearSelection(); }

} // namespace vp
