/*
 * Lets the user edit a report design in a modal window, working directly on the Report that was
 * passed in. The canvas, the property table, the script and the variable and query tables are
 * views of that design. Canvas items hold raw pointers into it, so steps that replace or remove
 * objects clear the scene first, and rebuild() then creates the items anew. Gestures, inserts,
 * deletions and edits in the tables put the whole design as XML on an undo stack, and undo() reads
 * the last one back through restore(). While m_filling is set, changes in the widgets come from
 * the code and must not be taken for user edits.
 */
#include "platform/report/gui/reportdesigner.h"

#include "platform/report/designfile.h"
#include "platform/report/gui/qttextmeasurer.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::report {

namespace {

    // Rounds to the nearest grid line, halves away from zero as std::round does: 2.4 steps become
    // 2, 2.5 become 3 and -2.5 become -3.
    double snap(double v) { return std::round(v / ReportDesigner::Snap) * ReportDesigner::Snap; }

    // Whole values are written without decimals, others with two and a dot in every locale: 12.0
    // gives "12", 3.14159 gives "3.14". The table can therefore show less precision than the field
    // holds.
    QString num(double v)
    {
        if (std::abs(v - std::round(v)) < 1e-9)
            return QString::number(qint64(std::round(v)));
        return QString::number(v, 'f', 2);
    }

    QString boolText(bool b) { return b ? u"1"_s : u"0"_s; }

    // Anything unrecognised, an empty text included, returns false and leaves `out` alone, so that
    // setProperty() can refuse the value.
    bool parseBool(const QString &v, bool &out)
    {
        const QString t = v.trimmed().toLower();
        if (t == u"1"_s || t == u"true"_s || t == u"evet"_s) {
            out = true;
            return true;
        }
        if (t == u"0"_s || t == u"false"_s || t == u"hayır"_s) {
            out = false;
            return true;
        }
        return false;
    }

    // Takes a decimal comma as well as a dot: "9,75" reads as 9.75. A thousands separator does not
    // pass, since "1.234,5" turns into "1.234.5". `out` is written on success alone.
    bool parseNumber(const QString &v, double &out)
    {
        bool ok = false;
        const double d = QString(v).replace(u',', u'.').trimmed().toDouble(&ok);
        if (ok)
            out = d;
        return ok;
    }

    // The order must match the HAlign and VAlign enums: fillProperties() indexes these arrays with
    // the enum value and setProperty() casts the index back.
    const char16_t *HAligns[] = { u"left", u"right", u"center", u"justify" };
    const char16_t *VAligns[] = { u"top", u"center", u"bottom" };

    // The fallback covers unreadable names too, which do occur: setProperty() stores frame.color
    // as typed.
    QColor colorOf(const QString &text, const QColor &fallback)
    {
        const QColor c = text.isEmpty() ? QColor() : QColor::fromString(text);
        return c.isValid() ? c : fallback;
    }

    // The lookups compare type() with these numbers and then use static_cast, so each item class
    // needs a number of its own. The paper and margin rectangles keep Qt's type and are passed
    // over that way.
    constexpr int ObjectType = QGraphicsItem::UserType + 1;
    constexpr int BandType = QGraphicsItem::UserType + 2;

} // namespace

// A band: a strip the width of the printable page with its name and kind.
class BandItem : public QGraphicsRectItem
{
public:
    BandItem(Band *band, double width)
        : QGraphicsRectItem(0, 0, width, band->height)
        , band(band)
    {
        // Selectable but not movable: a band's place on the canvas follows from its order on the
        // page, not from its top value.
        setFlag(ItemIsSelectable);
        // Width 0 makes a cosmetic pen, one device pixel wide at any zoom.
        setPen(QPen(QColor(0x90, 0x90, 0xC0), 0, Qt::DashLine));
        setBrush(QColor(0xF4, 0xF6, 0xFF));
    }
    int type() const override { return BandType; }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *o, QWidget *w) override
    {
        QGraphicsRectItem::paint(p, o, w);
        QFont f(u"Arial"_s);
        f.setPixelSize(9);
        p->setFont(f);
        p->setPen(isSelected() ? Qt::blue : QColor(0x60, 0x60, 0x90));
        QString caption = band->name + u": "_s + bandKindName(band->kind);
        if (!band->dataset.isEmpty())
            caption += u" ("_s + band->dataset + u')';
        p->drawText(QPointF(2, -2), caption);
    }
    // Belongs to the design, not to the item; the item has to go before the band does.
    Band *band;
};

// An object of a band (or of the page): moved and resized on the grid.
class ObjectItem : public QGraphicsRectItem
{
public:
    ObjectItem(ReportObject *object, ReportDesigner *designer)
        : QGraphicsRectItem(0, 0, object->width, object->height)
        , object(object)
        , designer(designer)
    {
        // ItemSendsGeometryChanges makes Qt report moves to itemChange(). Without it objects would
        // neither snap to the grid nor write their new position into the design.
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
        setPos(object->left, object->top);
    }
    int type() const override { return ObjectType; }

    // Reads the object at each paint and keeps no copy of its text, font or colours. A changed
    // text thus needs a repaint and no new item, which editObjectText() relies on.
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF r = rect();
        switch (object->kind) {
        case ObjectKind::Memo: {
            if (!object->fill.isEmpty())
                p->fillRect(r, colorOf(object->fill, Qt::white));
            QFont f = QtTextMeasurer::qtFont(object->font);
            p->setFont(f);
            p->setPen(colorOf(object->font.color, Qt::black));
            // The canvas simplifies: text starts at the top whatever vAlign says, and justified
            // text appears left aligned.
            int flags = Qt::AlignTop;
            flags |= object->hAlign == HAlign::Right
                ? Qt::AlignRight
                : (object->hAlign == HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft);
            if (object->wordWrap)
                flags |= Qt::TextWordWrap;
            p->save();
            // Text longer than its memo must not run over the neighbouring objects; the clip is
            // undone by restore() before the outline is drawn.
            p->setClipRect(r);
            p->drawText(r.adjusted(2, 2, -2, -2), flags, object->text);
            p->restore();
            break;
        }
        case ObjectKind::Line: {
            QPen pen(colorOf(object->frame.color, Qt::black));
            pen.setWidthF(object->frame.width);
            p->setPen(pen);
            // Drawn from corner to corner: width 100 with height 0 is a horizontal line, and a
            // negative height makes the line rise to the right.
            p->drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case ObjectKind::Picture: {
            const QImage image = QImage::fromData(object->picture);
            // Missing or undecodable bytes give a null image; the caption then keeps the object
            // visible on the canvas.
            if (!image.isNull())
                p->drawImage(r, image);
            else
                p->drawText(r, Qt::AlignCenter, u"Resim"_s);
            break;
        }
        case ObjectKind::Other:
            p->drawText(r, Qt::AlignCenter, object->typeName);
            break;
        }
        // This outline is a design aid and says nothing about the frame sides that the report
        // prints.
        QPen frame(isSelected() ? QColor(Qt::blue) : QColor(0xB0, 0xB0, 0xB0), 0,
            isSelected() ? Qt::SolidLine : Qt::DotLine);
        p->setPen(frame);
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
        // The 4 by 4 corner marks the resize handle; mousePressEvent() grabs a slightly larger
        // area of 6 by 6.
        if (isSelected())
            p->fillRect(QRectF(r.right() - 4, r.bottom() - 4, 4, 4), Qt::blue);
    }

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        // This change is announced before the move, and the returned point replaces the proposed
        // one. ItemPositionHasChanged follows after the move, when pos() is already on the grid
        // and can be stored.
        if (change == ItemPositionChange) {
            const QPointF p = value.toPointF();
            return QPointF(snap(p.x()), snap(p.y()));
        }
        if (change == ItemPositionHasChanged && !updating) {
            object->left = pos().x();
            object->top = pos().y();
            designer->objectMoved(object);
        }
        if (change == ItemSelectedHasChanged)
            designer->itemSelected();
        return QGraphicsRectItem::itemChange(change, value);
    }

    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        const QRectF r = rect();
        // Positions are in item coordinates, counted from the object's top left corner. In an
        // object of 100 by 16, a left press beyond x 94 and y 10 starts resizing.
        resizing = e->button() == Qt::LeftButton && e->pos().x() > r.right() - 6
            && e->pos().y() > r.bottom() - 6;
        start = QRectF(object->left, object->top, object->width, object->height);
        // The snapshot has to be taken on the press, before the first move writes into the object.
        // The release drops it again when the rectangle did not change, so a plain click adds no
        // undo step.
        designer->beginChange();
        if (resizing) {
            // The base handler, which would select the item, is skipped here because it would also
            // start a move; so the selection is made by hand.
            setSelected(true);
            e->accept();
            return;
        }
        QGraphicsRectItem::mousePressEvent(e);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override
    {
        if (!resizing) {
            QGraphicsRectItem::mouseMoveEvent(e);
            return;
        }
        // The pointer's position in the item is the new size, held at one grid step or more so
        // that the object stays large enough to grab. Lines are exempt in height, as 0 and
        // negative heights are valid for them.
        const double w = qMax(Snap, snap(e->pos().x()));
        const double h = object->kind == ObjectKind::Line ? snap(e->pos().y())
                                                          : qMax(Snap, snap(e->pos().y()));
        prepareGeometryChange();
        setRect(0, 0, w, h);
        object->width = w;
        object->height = h;
        // Keeps the property table in step while the corner is dragged.
        designer->objectMoved(object);
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override
    {
        QGraphicsRectItem::mouseReleaseEvent(e);
        resizing = false;
        designer->endChange(
            start != QRectF(object->left, object->top, object->width, object->height));
    }

    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *) override
    {
        // The text editor is for memos; a double click on other kinds does nothing.
        if (object->kind == ObjectKind::Memo)
            designer->editObjectText(object);
    }

    static constexpr double Snap = ReportDesigner::Snap;
    // Belongs to the design. rebuild(), restore() and deleteSelected() clear the scene so that
    // this pointer does not outlive the object.
    ReportObject *object;
    ReportDesigner *designer;
    // The object's rectangle at the press, against which the release tells a change from a mere
    // click.
    QRectF start;
    // Set while the corner is dragged; mouse moves then change the size instead of the position.
    bool resizing = false;
    bool updating = false;
};

// Takes fields dropped from the tree as new memos.
class DesignerScene : public QGraphicsScene
{
public:
    explicit DesignerScene(ReportDesigner *designer)
        : QGraphicsScene(designer)
        , designer(designer)
    {
    }

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *e) override
    {
        // QGraphicsScene hands drags to items that accept drops, and none of the items here do.
        // The scene therefore answers the enter, move and drop events itself, taking text from
        // whatever source.
        e->setAccepted(e->mimeData()->hasText());
    }
    void dragMoveEvent(QGraphicsSceneDragDropEvent *e) override
    {
        e->setAccepted(e->mimeData()->hasText());
    }
    void dropEvent(QGraphicsSceneDragDropEvent *e) override
    {
        designer->dropText(e->scenePos(), e->mimeData()->text());
        e->acceptProposedAction();
    }

private:
    ReportDesigner *designer;
};

namespace {

    // The tree's items carry the text a drag drops: [ds."F"], [NAME] or [Function()].
    class DataTree : public QTreeWidget
    {
    public:
        using QTreeWidget::QTreeWidget;

    protected:
        // Returning null starts no drag. Headings and dataset nodes carry no text under UserRole
        // and so cannot be dragged; the fields, variables and functions below them can.
        QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
        {
            if (items.isEmpty())
                return nullptr;
            const QString text = items.first()->data(0, Qt::UserRole).toString();
            if (text.isEmpty())
                return nullptr;
            auto *m = new QMimeData;
            m->setText(text);
            return m;
        }
    };

} // namespace

ReportDesigner::ReportDesigner(
    Report &report, const ReportFrontEnd::DesignOptions &options, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_options(options)
{
    setWindowTitle(options.caption.isEmpty() ? u"Rapor Tasarımı"_s : options.caption);
    setModal(true);
    resize(1100, 760);
    // pageSetup() falls back on pages.front(), so the design needs at least one page from the
    // start.
    if (m_report.pages.empty()) {
        auto page = std::make_unique<Page>();
        page->name = u"Page1"_s;
        m_report.pages.push_back(std::move(page));
    }
    // The file, text and page dialogs sit in function members and are reached through them, so
    // replacing a member replaces its dialog. Here an empty path means that the user cancelled.
    chooseFile = [this](const QString &caption, const QString &filter, bool save) {
        return save ? QFileDialog::getSaveFileName(this, caption, m_options.folder, filter)
                    : QFileDialog::getOpenFileName(this, caption, m_options.folder, filter);
    };
    // `text` is written on Ok alone; false means it is unchanged.
    editText = [this](QString &text) {
        QDialog d(this);
        d.setWindowTitle(u"Metin"_s);
        auto *edit = new QPlainTextEdit(text, &d);
        auto *fields = new QListWidget(&d);
        // The fields are offered in the notation that the tree's drags use, for example
        // [Orders."Total"].
        for (const DesignDataset &ds : m_options.datasets)
            for (const QString &f : ds.fields)
                fields->addItem(u"[%1.\"%2\"]"_s.arg(ds.name, f));
        auto *insert = new QPushButton(u"Alan Ekle"_s, &d);
        // Capturing the locals by reference works because d.exec() returns inside this function:
        // they exist for as long as the button can be clicked.
        connect(insert, &QPushButton::clicked, &d, [&] {
            if (fields->currentItem())
                edit->insertPlainText(fields->currentItem()->text());
        });
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        auto *side = new QVBoxLayout;
        side->addWidget(fields);
        side->addWidget(insert);
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 2);
        row->addLayout(side, 1);
        auto *l = new QVBoxLayout(&d);
        l->addLayout(row);
        l->addWidget(buttons);
        if (d.exec() != QDialog::Accepted)
            return false;
        text = edit->toPlainText();
        return true;
    };
    editPage = [this](Page &page) {
        QDialog d(this);
        d.setWindowTitle(u"Sayfa Ayarları"_s);
        auto *form = new QFormLayout(&d);
        // The boxes hold one decimal and clamp to 0..max. A margin of 12.77 mm is therefore shown
        // as 12.8 and written back as 12.8 on Ok.
        const auto spin = [&](double value, double max) {
            auto *s = new QDoubleSpinBox(&d);
            s->setRange(0, max);
            s->setDecimals(1);
            s->setValue(value);
            return s;
        };
        auto *width = spin(page.paperWidth, 2000);
        auto *height = spin(page.paperHeight, 2000);
        auto *orientation = new QComboBox(&d);
        orientation->addItems({ u"Dikey"_s, u"Yatay"_s });
        orientation->setCurrentIndex(page.orientation == Orientation::Landscape ? 1 : 0);
        auto *left = spin(page.leftMargin, 200);
        auto *right = spin(page.rightMargin, 200);
        auto *top = spin(page.topMargin, 200);
        auto *bottom = spin(page.bottomMargin, 200);
        form->addRow(u"Kağıt genişliği (mm)"_s, width);
        form->addRow(u"Kağıt yüksekliği (mm)"_s, height);
        form->addRow(u"Yön"_s, orientation);
        form->addRow(u"Sol kenar (mm)"_s, left);
        form->addRow(u"Sağ kenar (mm)"_s, right);
        form->addRow(u"Üst kenar (mm)"_s, top);
        form->addRow(u"Alt kenar (mm)"_s, bottom);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        form->addRow(buttons);
        if (d.exec() != QDialog::Accepted)
            return false;
        // The page stays untouched until Ok, so pageSetup() can discard its snapshot when the
        // dialog is cancelled.
        page.paperWidth = width->value();
        page.paperHeight = height->value();
        page.orientation
            = orientation->currentIndex() == 1 ? Orientation::Landscape : Orientation::Portrait;
        page.leftMargin = left->value();
        page.rightMargin = right->value();
        page.topMargin = top->value();
        page.bottomMargin = bottom->value();
        return true;
    };

    auto *tools = new QToolBar(this);
    // The object name is the key by which action() finds the entry; the caption is for display and
    // can change freely. The action is returned so that a shortcut can be chained on.
    const auto add = [&](const QString &name, const QString &caption, auto slot) {
        QAction *a = tools->addAction(caption, this, slot);
        a->setObjectName(name);
        m_actions << a;
        return a;
    };
    add(u"insertMemo"_s, u"Metin Ekle"_s, [this] { insertObject(ObjectKind::Memo); });
    add(u"insertLine"_s, u"Çizgi Ekle"_s, [this] { insertObject(ObjectKind::Line); });
    add(u"insertPicture"_s, u"Resim Ekle"_s, [this] { insertObject(ObjectKind::Picture); });
    add(u"delete"_s, u"Sil"_s, [this] { deleteSelected(); })->setShortcut(QKeySequence::Delete);
    tools->addSeparator();
    add(u"pageSetup"_s, u"Sayfa Ayarları"_s, [this] { pageSetup(); });
    add(u"preview"_s, u"Önizle"_s, [this] {
        if (m_options.preview)
            m_options.preview(m_report);
    });
    tools->addSeparator();
    add(u"undo"_s, u"Geri Al"_s, [this] { undo(); })->setShortcut(QKeySequence::Undo);
    add(u"save"_s, u"Kaydet"_s, [this] { save(); })->setShortcut(QKeySequence::Save);
    add(u"saveAs"_s, u"Farklı Kaydet"_s, [this] { saveAs(); });
    // Closing accepts the dialog in either case; whether something was saved is kept in m_saved.
    add(u"close"_s, u"Kapat"_s, [this] { accept(); });

    m_tree = new DataTree(this);
    m_tree->setHeaderLabels({ u"Ad"_s, u"Açıklama"_s });
    m_tree->setDragEnabled(true);
    // Entries can be dragged out, but nothing can be dropped into the tree or reordered in it.
    m_tree->setDragDropMode(QAbstractItemView::DragOnly);

    m_scene = new DesignerScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setAcceptDrops(true);
    m_view->setBackgroundBrush(QColor(0xA0, 0xA0, 0xA0));
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setDragMode(QGraphicsView::NoDrag);
    // Objects report their selection through itemChange() already. Bands have no such override, so
    // this signal is what makes a clicked band the current one.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] { itemSelected(); });

    m_script = new QPlainTextEdit(this);
    m_script->setPlainText(m_report.script);
    connect(m_script, &QPlainTextEdit::textChanged, this, [this] {
        // Typing goes straight into the design without a snapshot of its own; the next snapshot
        // taken for another edit includes it.
        if (!m_filling)
            m_report.script = m_script->toPlainText();
    });
    m_variables = new QTableWidget(0, 2, this);
    m_variables->setHorizontalHeaderLabels({ u"Değişken"_s, u"Değer"_s });
    m_variables->horizontalHeader()->setStretchLastSection(true);
    connect(m_variables, &QTableWidget::cellChanged, this, [this](int row, int) {
        // fillTables() triggers this signal for the cells it sets, and those must not come back as
        // edits.
        if (m_filling)
            return;
        // Taken before the row is written, so that undo brings the old name and value back.
        pushUndo();
        const QString name
            = m_variables->item(row, 0) ? m_variables->item(row, 0)->text() : QString();
        const QString value
            = m_variables->item(row, 1) ? m_variables->item(row, 1)->text() : QString();
        if (row < m_report.variables.size())
            m_report.variables[row] = { name, value };
    });
    m_queries = new QTableWidget(0, 2, this);
    m_queries->setHorizontalHeaderLabels({ u"Sorgu"_s, u"SELECT"_s });
    m_queries->horizontalHeader()->setStretchLastSection(true);
    connect(m_queries, &QTableWidget::cellChanged, this, [this](int row, int) {
        // A row without a query behind it is ignored before the snapshot, so it adds no undo step.
        if (m_filling || row >= m_report.queries.size())
            return;
        pushUndo();
        if (auto *i = m_queries->item(row, 0))
            m_report.queries[row].name = i->text();
        if (auto *i = m_queries->item(row, 1))
            m_report.queries[row].sql = i->text();
    });
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(m_view, u"Tasarım"_s);
    m_tabs->addTab(m_script, u"Betik"_s);
    m_tabs->addTab(m_variables, u"Değişkenler"_s);
    m_tabs->addTab(m_queries, u"Sorgular"_s);

    m_properties = new QTableWidget(0, 2, this);
    m_properties->setHorizontalHeaderLabels({ u"Özellik"_s, u"Değer"_s });
    m_properties->horizontalHeader()->setStretchLastSection(true);
    m_properties->verticalHeader()->hide();
    // Applied after the editor's signal: applying rebuilds the table.
    connect(
        m_properties, &QTableWidget::cellChanged, this,
        [this](int row, int column) {
            // As the call is queued, the table may have been refilled since the edit, hence the
            // check that the row still exists. Column 0 holds the property names and is not an
            // edit.
            if (m_filling || column != 1 || row >= m_properties->rowCount())
                return;
            const QString property = m_properties->item(row, 0)->text();
            if (!setProperty(property, m_properties->item(row, 1)->text()))
                fillProperties();
        },
        Qt::QueuedConnection);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_properties);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tools);
    layout->addWidget(splitter, 1);

    // Filling waits until the widgets exist: rebuild() ends in fillProperties(), which writes to
    // the property table created above.
    fillTree();
    fillTables();
    rebuild();
}

ReportDesigner::~ReportDesigner()
{
    // Items refer to the design's objects: drop them first.
    m_scene->blockSignals(true);
    // Clearing drops the selection. With the signals blocked this does not call itemSelected() on
    // a designer that is going away.
    m_scene->clear();
}

// Looks for the exact object name given when the toolbar was built; null when there is none.
QAction *ReportDesigner::action(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// The selection is passed on as a name because the selected item itself is deleted during the
// rebuild.
void ReportDesigner::rebuild() { rebuild(selectedObject()); }

void ReportDesigner::restore(const QByteArray &xml)
{
    // The items point into the design that is replaced: they go first.
    const QString keep = selectedObject();
    m_scene->blockSignals(true);
    m_scene->clear();
    m_scene->blockSignals(false);
    // Held across the read, so that going back to a snapshot does not change these two.
    const QString foreign = m_report.foreignSource;
    const bool compressed = m_report.compressed;
    QString error;
    readDesign(m_report, xml, &error);
    m_report.foreignSource = foreign;
    m_report.compressed = compressed;
    // The name is looked up among the new items; when the object is not in the restored design,
    // nothing is selected.
    rebuild(keep);
}

// Discards the canvas and builds it again from the design, then selects the named object or, for
// an empty name, the current band. Item pointers taken before the call are invalid after it;
// pointers to objects and bands stay good.
void ReportDesigner::rebuild(const QString &keepObject)
{
    const QString keepBand = m_currentBand;
    // Without the block, clear() would announce the lost selection and itemSelected() would run
    // while the scene is being emptied.
    m_scene->blockSignals(true);
    m_scene->clear();
    m_scene->blockSignals(false);
    double offset = 0;
    // Pages are stacked downwards; `offset` is the scene position of the current page's top edge.
    for (const auto &p : m_report.pages) {
        const double w = pixelsFromMm(p->widthMm());
        const double h = pixelsFromMm(p->heightMm());
        auto *paper = m_scene->addRect(0, offset, w, h, QPen(Qt::black), Qt::white);
        // The paper lies lowest, the margin rectangle above it, and the bands at the default 0
        // above both.
        paper->setZValue(-2);
        const double left = pixelsFromMm(p->leftMargin);
        const double top = offset + pixelsFromMm(p->topMargin);
        // The rectangle starts at 0,0 and is placed by setPos(), so that objects parented to it
        // count their left and top from the corner of the printable area.
        auto *area = m_scene->addRect(0, 0, p->bandWidth(),
            pixelsFromMm(p->heightMm() - p->topMargin - p->bottomMargin),
            QPen(QColor(0xD0, 0xD0, 0xD0), 0, Qt::DotLine));
        area->setPos(left, top);
        area->setZValue(-1);
        // Bands are shown one under the other in their order, with room for their captions.
        double y = top;
        for (const auto &b : p->bands) {
            auto *item = new BandItem(b.get(), p->bandWidth());
            item->setPos(left, y + 12);
            m_scene->addItem(item);
            for (const auto &o : b->objects) {
                auto *child = new ObjectItem(o.get(), this);
                // As a child, the object counts its position from the band's corner, moves with
                // the band and is deleted together with its item.
                child->setParentItem(item);
            }
            // 12 for the caption above the strip and 8 as a gap below it. With y at 50 and a
            // height of 20, the strip lies at 62 to 82 and y becomes 90, which puts the next strip
            // at 102.
            y += 12 + b->height + 8;
        }
        // Page objects lie on the printable area, above the bands.
        for (const auto &o : p->objects) {
            auto *item = new ObjectItem(o.get(), this);
            item->setParentItem(area);
            item->setZValue(2);
        }
        // Bands can need more room than the sheet has, so the taller of the two counts. With a
        // sheet of 1000 and bands ending at 600 the next page starts 1040 lower; with bands ending
        // at 1200 it starts max(1000, 1240) + 40 = 1280 lower.
        offset += qMax(h, y - offset + 40) + 40;
    }
    // Set explicitly because the rectangle that Qt maintains by itself grows but does not shrink
    // when items go.
    m_scene->setSceneRect(m_scene->itemsBoundingRect().adjusted(-20, -20, 20, 20));
    if (!keepObject.isEmpty())
        selectObject(keepObject);
    else if (!keepBand.isEmpty())
        selectBand(keepBand);
    // Needed even when nothing was selected above, as the values shown may be out of date.
    fillProperties();
}

void ReportDesigner::fillTree()
{
    m_tree->clear();
    auto *data = new QTreeWidgetItem(m_tree, { u"Veri Kümeleri"_s });
    // The host's datasets come first, with their fields. Names that the design mentions and the
    // host does not offer follow without fields, so they remain visible; then come the design's
    // own queries.
    QList<DesignDataset> datasets = m_options.datasets;
    for (const QString &name : m_report.datasets) {
        bool known = false;
        // Compared without regard to case, so a different spelling of an offered dataset adds no
        // second node.
        for (const DesignDataset &d : datasets)
            known = known || d.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!known)
            datasets.append({ name, {} });
    }
    for (const QueryDataset &q : m_report.queries)
        datasets.append({ q.name, {} });
    for (const DesignDataset &d : datasets) {
        auto *ds = new QTreeWidgetItem(data, { d.name });
        for (const QString &f : d.fields) {
            auto *field = new QTreeWidgetItem(ds, { f });
            // This is the text a drag drops as a memo. The dataset node above has none and stays
            // undraggable.
            field->setData(0, Qt::UserRole, u"[%1.\"%2\"]"_s.arg(d.name, f));
        }
    }
    auto *vars = new QTreeWidgetItem(m_tree, { u"Değişkenler"_s });
    for (const char16_t *system : { u"Date", u"Time", u"Page#", u"TotalPages#", u"Line#" }) {
        auto *v = new QTreeWidgetItem(vars, { QString::fromUtf16(system), u"Sistem"_s });
        v->setData(0, Qt::UserRole, u"[%1]"_s.arg(QString::fromUtf16(system)));
    }
    for (const Variable &var : m_report.variables) {
        auto *v = new QTreeWidgetItem(vars, { var.name, var.value });
        v->setData(0, Qt::UserRole, u"[%1]"_s.arg(var.name));
    }
    auto *functions = new QTreeWidgetItem(m_tree, { u"İşlevler"_s });
    if (m_options.functions) {
        for (const QString &category : m_options.functions->categories()) {
            auto *c = new QTreeWidgetItem(functions, { category });
            for (const ReportFunction &f : m_options.functions->functions()) {
                // The category names come from the same registry, so an exact comparison places
                // each function under one heading.
                if (f.category != category)
                    continue;
                auto *item = new QTreeWidgetItem(c, { f.name, f.description });
                item->setToolTip(0, f.declaration);
                item->setToolTip(1, f.description);
                // Dropped with empty parentheses; the arguments are for the user to fill in.
                item->setData(0, Qt::UserRole, u"[%1()]"_s.arg(f.name));
            }
        }
    }
    // Depth 0 opens the top headings and leaves datasets and categories closed.
    m_tree->expandToDepth(0);
}

void ReportDesigner::fillTables()
{
    // setItem() and setPlainText() emit the change signals at once. Without the flag, setting the
    // name cell of a new row would write the variable back with an empty value, before the next
    // line has read that value.
    m_filling = true;
    m_variables->setRowCount(int(m_report.variables.size()));
    for (int i = 0; i < m_report.variables.size(); ++i) {
        m_variables->setItem(i, 0, new QTableWidgetItem(m_report.variables[i].name));
        m_variables->setItem(i, 1, new QTableWidgetItem(m_report.variables[i].value));
    }
    m_queries->setRowCount(int(m_report.queries.size()));
    for (int i = 0; i < m_report.queries.size(); ++i) {
        m_queries->setItem(i, 0, new QTableWidgetItem(m_report.queries[i].name));
        m_queries->setItem(i, 1, new QTableWidgetItem(m_report.queries[i].sql));
    }
    m_script->setPlainText(m_report.script);
    m_filling = false;
}

// The first selected object, or null when there is none or a band alone is selected. The pointer
// leads into the design and is good until the object is removed or the design is restored.
ReportObject *ReportDesigner::selected() const
{
    for (QGraphicsItem *i : m_scene->selectedItems())
        if (i->type() == ObjectType)
            return static_cast<ObjectItem *>(i)->object;
    return nullptr;
}

QString ReportDesigner::selectedObject() const
{
    const ReportObject *o = selected();
    return o ? o->name : QString();
}

QString ReportDesigner::selectedBand() const { return m_currentBand; }

// Goes by name without regard to case, since items do not survive a rebuild. An unknown name
// clears the selection and selects nothing.
void ReportDesigner::selectObject(const QString &name)
{
    m_scene->clearSelection();
    for (QGraphicsItem *i : m_scene->items())
        if (i->type() == ObjectType
            && static_cast<ObjectItem *>(i)->object->name.compare(name, Qt::CaseInsensitive) == 0)
            i->setSelected(true);
}

void ReportDesigner::selectBand(const QString &name)
{
    m_scene->clearSelection();
    for (QGraphicsItem *i : m_scene->items())
        if (i->type() == BandType
            && static_cast<BandItem *>(i)->band->name.compare(name, Qt::CaseInsensitive) == 0)
            i->setSelected(true);
}

// Selecting an object makes its band the current one as well. An empty selection, or an object
// lying directly on a page, leaves m_currentBand as it was, so inserts and the property table
// still have a band to work with.
void ReportDesigner::itemSelected()
{
    for (QGraphicsItem *i : m_scene->selectedItems()) {
        if (i->type() == BandType)
            m_currentBand = static_cast<BandItem *>(i)->band->name;
        else if (i->type() == ObjectType) {
            if (const Band *b = m_report.bandOf(static_cast<ObjectItem *>(i)->object))
                m_currentBand = b->name;
        }
    }
    fillProperties();
}

// Chooses the band for new objects: that of the selected object, then the current one, then the
// first band of the first page that has bands. Null when the design has no band.
Band *ReportDesigner::targetBand() const
{
    if (ReportObject *o = selected())
        if (Band *b = m_report.bandOf(o))
            return b;
    if (Band *b = m_report.findBand(m_currentBand))
        return b;
    for (const auto &p : m_report.pages)
        if (!p->bands.empty())
            return p->bands.front().get();
    return nullptr;
}

Band *ReportDesigner::bandAt(const QPointF &scenePos) const
{
    // Objects lying on the band are hit at the same point and are skipped by their type. Between
    // the bands nothing matches and the result is null.
    for (QGraphicsItem *i : m_scene->items(scenePos))
        if (i->type() == BandType)
            return static_cast<BandItem *>(i)->band;
    return nullptr;
}

// Has to run before the change it is meant to undo. It stores the complete design as text, so a
// snapshot holds no pointers into the live objects; beyond 100 the oldest is dropped here.
void ReportDesigner::pushUndo()
{
    m_undo.append(writeDesignXml(m_report));
    if (m_undo.size() > 100)
        m_undo.removeFirst();
}

void ReportDesigner::beginChange() { pushUndo(); }

void ReportDesigner::endChange(bool changed)
{
    // Assumes that the last entry is the one beginChange() pushed, so nothing else may push a
    // snapshot during a gesture.
    if (!changed && !m_undo.isEmpty())
        m_undo.removeLast();
    fillProperties();
}

// The argument is not needed: the table is refilled from the selection.
void ReportDesigner::objectMoved(ReportObject *) { fillProperties(); }

void ReportDesigner::undo()
{
    if (m_undo.isEmpty())
        return;
    // The state being left is not stored, so there is no redo. restore() renews the canvas and the
    // properties; the tables, the script and the tree are renewed here.
    restore(m_undo.takeLast());
    fillTables();
    fillTree();
}

// Returns the new object's name, or an empty text when nothing was inserted: no band, no file
// chosen or a file that does not open.
QString ReportDesigner::insertObject(ObjectKind kind, const QString &text)
{
    Band *band = targetBand();
    if (!band)
        return {};
    QByteArray picture;
    QSizeF pictureSize(64, 64);
    // The file is chosen and read before the snapshot is taken, so cancelling leaves no undo step
    // behind.
    if (kind == ObjectKind::Picture) {
        const QString path
            = chooseFile(u"Resim"_s, u"Resimler (*.jpg *.jpeg *.png *.bmp)"_s, false);
        if (path.isEmpty())
            return {};
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        picture = f.readAll();
        // Decoded for its size alone: the object keeps the file's bytes as they are. Bytes that Qt
        // cannot decode are still inserted, at 64 by 64.
        const QImage image = QImage::fromData(picture);
        if (!image.isNull())
            pictureSize = image.size();
    }
    pushUndo();
    ReportObject *o = nullptr;
    switch (kind) {
    case ObjectKind::Memo:
        o = &m_report.addMemo(*band, Snap, Snap, 100, 16, text);
        // 9.75 points are 13 pixels at 96 dpi: 9.75 * 96 / 72 = 13.
        o->font.size = 9.75;
        break;
    case ObjectKind::Line:
        o = &m_report.addObject(*band, ObjectKind::Line, u"Line"_s);
        o->left = Snap;
        o->top = Snap;
        o->width = 100;
        break;
    case ObjectKind::Picture:
        o = &m_report.addObject(*band, ObjectKind::Picture, u"Picture"_s);
        o->left = Snap;
        o->top = Snap;
        o->width = pictureSize.width();
        o->height = pictureSize.height();
        o->picture = picture;
        break;
    case ObjectKind::Other:
        return {};
    }
    const QString name = o->name;
    m_currentBand = band->name;
    // The new object has no item until the scene is rebuilt, so selecting it comes second.
    rebuild();
    selectObject(name);
    return name;
}

void ReportDesigner::dropText(const QPointF &scenePos, const QString &text)
{
    Band *band = bandAt(scenePos);
    if (!band)
        return;
    m_currentBand = band->name;
    const QString name = insertObject(ObjectKind::Memo, text);
    if (name.isEmpty())
        return;
    // insertObject() rebuilt the scene, so the band's item has to be found again; `band` points
    // into the design and is still good. Moving the memo needs no snapshot, because the one taken
    // before the insert covers both steps.
    for (QGraphicsItem *i : m_scene->items())
        if (i->type() == BandType && static_cast<BandItem *>(i)->band == band) {
            const QPointF local = i->mapFromScene(scenePos);
            ReportObject *o = m_report.findObject(name);
            // Held at 0 or more so that the memo does not start left of the band or above it.
            o->left = qMax(0.0, snap(local.x()));
            o->top = qMax(0.0, snap(local.y()));
        }
    // The memo's item was created at the default position, and changing the object does not move
    // it.
    rebuild();
    selectObject(name);
}

void ReportDesigner::deleteSelected()
{
    // Taken as a copy, since neither the item nor the object exists by the time the canvas is
    // rebuilt.
    const QString name = selectedObject();
    if (name.isEmpty())
        return;
    pushUndo();
    // The item of the object goes before the object does.
    m_scene->blockSignals(true);
    m_scene->clear();
    m_scene->blockSignals(false);
    m_report.removeObject(name);
    // With no object to keep, the current band is selected instead.
    rebuild(QString());
}

void ReportDesigner::editObjectText(ReportObject *object)
{
    // The dialog works on a copy, so cancelling or confirming the same text neither changes the
    // design nor adds an undo step.
    QString text = object->text;
    if (!editText || !editText(text) || text == object->text)
        return;
    pushUndo();
    object->text = text;
    // A repaint is enough because items read the text from the object. A rebuild would delete the
    // item whose double-click handler is calling this.
    m_scene->update();
    fillProperties();
}

// The rectangle includes the item's pen and so reaches half a pen width beyond the object on each
// side. Empty when no object has the name.
QRectF ReportDesigner::objectSceneRect(const QString &name) const
{
    for (QGraphicsItem *i : m_scene->items())
        if (i->type() == ObjectType
            && static_cast<ObjectItem *>(i)->object->name.compare(name, Qt::CaseInsensitive) == 0)
            return i->sceneBoundingRect();
    return {};
}

void ReportDesigner::fillProperties()
{
    // No change signals while filling: they would come back queued as edits.
    const QSignalBlocker blocker(m_properties);
    m_filling = true;
    m_properties->setRowCount(0);
    const auto row = [&](const QString &name, const QString &value) {
        const int r = m_properties->rowCount();
        m_properties->insertRow(r);
        auto *key = new QTableWidgetItem(name);
        // The key is read back as the property name when the value beside it is edited, so it must
        // stay as written here.
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        m_properties->setItem(r, 0, key);
        m_properties->setItem(r, 1, new QTableWidgetItem(value));
    };
    // A selected object goes before the current band. setProperty() chooses in the same order, so
    // an edit reaches what the table shows.
    if (const ReportObject *o = selected()) {
        row(u"name"_s, o->name);
        row(u"left"_s, num(o->left));
        row(u"top"_s, num(o->top));
        row(u"width"_s, num(o->width));
        row(u"height"_s, num(o->height));
        row(u"visible"_s, boolText(o->visible));
        if (o->kind == ObjectKind::Memo) {
            row(u"text"_s, o->text);
            row(u"style"_s, o->style);
            row(u"font.name"_s, o->font.name);
            row(u"font.size"_s, num(o->font.size));
            row(u"font.bold"_s, boolText(o->font.bold));
            row(u"font.italic"_s, boolText(o->font.italic));
            row(u"font.underline"_s, boolText(o->font.underline));
            row(u"font.color"_s, o->font.color);
            row(u"fill"_s, o->fill);
            row(u"hAlign"_s, QString::fromUtf16(HAligns[int(o->hAlign)]));
            row(u"vAlign"_s, QString::fromUtf16(VAligns[int(o->vAlign)]));
            row(u"wordWrap"_s, boolText(o->wordWrap));
            row(u"autoWidth"_s, boolText(o->autoWidth));
            row(u"stretch"_s, boolText(o->stretch));
            row(u"hideZeros"_s, boolText(o->hideZeros));
            // The sides are joined by commas, for example "left,bottom", the form that
            // setProperty() splits again.
            QStringList sides;
            if (o->frame.left)
                sides << u"left"_s;
            if (o->frame.top)
                sides << u"top"_s;
            if (o->frame.right)
                sides << u"right"_s;
            if (o->frame.bottom)
                sides << u"bottom"_s;
            row(u"frame"_s, sides.join(u','));
            // No format shows as an empty value, which setProperty() accepts for it alongside
            // "none".
            row(u"format.kind"_s,
                o->format.kind == DisplayFormat::Kind::Numeric
                    ? u"numeric"_s
                    : (o->format.kind == DisplayFormat::Kind::DateTime ? u"dateTime"_s
                                                                       : QString()));
            row(u"format.spec"_s, o->format.spec);
            row(u"highlight.condition"_s, o->highlight.condition);
        } else if (o->kind == ObjectKind::Line) {
            row(u"frame.width"_s, num(o->frame.width));
            row(u"frame.color"_s, o->frame.color);
        }
    } else if (const Band *b = m_report.findBand(m_currentBand)) {
        row(u"name"_s, b->name);
        row(u"top"_s, num(b->top));
        row(u"height"_s, num(b->height));
        row(u"visible"_s, boolText(b->visible));
        row(u"stretch"_s, boolText(b->stretch));
        row(u"condition"_s, b->condition);
        row(u"dataset"_s, b->dataset);
        row(u"reprintOnNewPage"_s, boolText(b->reprintOnNewPage));
    }
    m_filling = false;
}

// Applies one typed value to the selected object or else the current band. Keys are compared in
// lower case, so the table's "hAlign" arrives as "halign". Branches may write first and judge
// afterwards, because a refusal puts the whole design back.
bool ReportDesigner::setProperty(const QString &property, const QString &value)
{
    const QString p = property.toLower();
    const auto numberInto = [&](double &field) {
        double d = 0;
        if (!parseNumber(value, d))
            return false;
        field = d;
        return true;
    };
    const auto boolInto = [&](bool &field) { return parseBool(value, field); };
    // Taken before anything is touched. It is the way back when the value is refused and the undo
    // step when it is accepted.
    const QByteArray before = writeDesignXml(m_report);
    bool ok = false;
    if (ReportObject *o = selected()) {
        if (p == u"name"_s) {
            // Objects and bands share one set of names, so a new name must be free in both. The
            // object's own name in another case is allowed: "Memo1" may become "MEMO1".
            ok = !value.trimmed().isEmpty()
                && (value.compare(o->name, Qt::CaseInsensitive) == 0
                    || (!m_report.findObject(value) && !m_report.findBand(value)));
            if (ok)
                o->name = value.trimmed();
        } else if (p == u"left"_s) {
            ok = numberInto(o->left);
        } else if (p == u"top"_s) {
            ok = numberInto(o->top);
        } else if (p == u"width"_s) {
            ok = numberInto(o->width);
        } else if (p == u"height"_s) {
            ok = numberInto(o->height);
        } else if (p == u"visible"_s) {
            ok = boolInto(o->visible);
        } else if (p == u"text"_s) {
            o->text = value;
            ok = true;
        } else if (p == u"style"_s) {
            o->style = value;
            ok = true;
        } else if (p == u"font.name"_s) {
            o->font.name = value;
            ok = !value.isEmpty();
        } else if (p == u"font.size"_s) {
            // The size is written before it is judged: typing 0 stores 0, leaves ok false, and
            // restore() below brings the old size back.
            ok = numberInto(o->font.size) && o->font.size > 0;
        } else if (p == u"font.bold"_s) {
            ok = boolInto(o->font.bold);
        } else if (p == u"font.italic"_s) {
            ok = boolInto(o->font.italic);
        } else if (p == u"font.underline"_s) {
            ok = boolInto(o->font.underline);
        } else if (p == u"font.color"_s) {
            // An empty text stands for no colour of its own; anything else has to be readable by
            // QColor.
            ok = value.isEmpty() || QColor::fromString(value).isValid();
            if (ok)
                o->font.color = value;
        } else if (p == u"fill"_s) {
            ok = value.isEmpty() || QColor::fromString(value).isValid();
            if (ok)
                o->fill = value;
        } else if (p == u"halign"_s || p == u"valign"_s) {
            const bool h = p == u"halign"_s;
            // The lengths of HAligns and VAligns; they have to grow with the arrays.
            const int n = h ? 4 : 3;
            for (int i = 0; i < n; ++i)
                if (value.compare(
                        QString::fromUtf16(h ? HAligns[i] : VAligns[i]), Qt::CaseInsensitive)
                    == 0) {
                    if (h)
                        o->hAlign = HAlign(i);
                    else
                        o->vAlign = VAlign(i);
                    ok = true;
                }
        } else if (p == u"wordwrap"_s) {
            ok = boolInto(o->wordWrap);
        } else if (p == u"autowidth"_s) {
            ok = boolInto(o->autoWidth);
        } else if (p == u"stretch"_s) {
            ok = boolInto(o->stretch);
        } else if (p == u"hidezeros"_s) {
            ok = boolInto(o->hideZeros);
        } else if (p == u"frame"_s) {
            const QStringList sides = value.toLower().split(u',', Qt::SkipEmptyParts);
            // The text is the complete list: sides it does not name are switched off, so
            // "left,bottom" clears top and right, and an empty text clears all four.
            o->frame.left = sides.contains(u"left"_s);
            o->frame.top = sides.contains(u"top"_s);
            o->frame.right = sides.contains(u"right"_s);
            o->frame.bottom = sides.contains(u"bottom"_s);
            ok = true;
        } else if (p == u"frame.width"_s) {
            ok = numberInto(o->frame.width);
        } else if (p == u"frame.color"_s) {
            o->frame.color = value;
            ok = true;
        } else if (p == u"format.kind"_s) {
            const QString k = value.trimmed().toLower();
            // Set first and withdrawn in the last branch, where the kind is unknown and the old
            // one has to stay.
            ok = true;
            if (k.isEmpty() || k == u"none"_s)
                o->format.kind = DisplayFormat::Kind::None;
            else if (k == u"numeric"_s)
                o->format.kind = DisplayFormat::Kind::Numeric;
            else if (k == u"datetime"_s)
                o->format.kind = DisplayFormat::Kind::DateTime;
            else
                ok = false;
        } else if (p == u"format.spec"_s) {
            o->format.spec = value;
            ok = true;
        } else if (p == u"highlight.condition"_s) {
            o->highlight.condition = value;
            ok = true;
        }
    } else if (Band *b = m_report.findBand(m_currentBand)) {
        if (p == u"name"_s) {
            ok = !value.trimmed().isEmpty()
                && (value.compare(b->name, Qt::CaseInsensitive) == 0
                    || (!m_report.findObject(value) && !m_report.findBand(value)));
            if (ok) {
                b->name = value.trimmed();
                // The current band is remembered by name. Without this line rebuild() would look
                // for the old name and the property table would come up empty.
                m_currentBand = b->name;
            }
        } else if (p == u"top"_s) {
            ok = numberInto(b->top);
        } else if (p == u"height"_s) {
            ok = numberInto(b->height) && b->height > 0;
        } else if (p == u"visible"_s) {
            ok = boolInto(b->visible);
        } else if (p == u"stretch"_s) {
            ok = boolInto(b->stretch);
        } else if (p == u"condition"_s) {
            b->condition = value;
            ok = true;
        } else if (p == u"dataset"_s) {
            b->dataset = value;
            ok = true;
        } else if (p == u"reprintonnewpage"_s) {
            ok = boolInto(b->reprintOnNewPage);
        }
    }
    if (!ok) {
        // Unknown property names end here too, as does a call with neither an object nor a band to
        // work on. The design's objects are replaced, so o and b must not be used after this.
        restore(before);
        return false;
    }
    m_undo.append(before);
    // Items take over position and size when they are created, so a new value shows after a
    // rebuild.
    rebuild();
    return true;
}

void ReportDesigner::pageSetup()
{
    // The page of the band that an insert would go to, or the first page when there is no such
    // band.
    Page *page = nullptr;
    if (Band *b = targetBand())
        page = m_report.pageOf(b);
    if (!page)
        page = m_report.pages.front().get();
    // editPage() writes straight into the page, so the snapshot comes first; it is kept once the
    // dialog was confirmed.
    const QByteArray before = writeDesignXml(m_report);
    if (!editPage || !editPage(*page))
        return;
    m_undo.append(before);
    rebuild();
}

// Without a save function from the host this becomes a save-as with a file dialog. False when the
// host refused or the user cancelled.
bool ReportDesigner::save()
{
    if (m_options.save) {
        if (!m_options.save(m_report, false, QString()))
            return false;
        m_saved = true;
        return true;
    }
    return saveAs();
}

bool ReportDesigner::saveAs()
{
    const QString path = chooseFile(u"Farklı Kaydet"_s, u"Rapor tasarımı (*.fr3)"_s, true);
    if (path.isEmpty())
        return false;
    bool ok = false;
    if (m_options.save) {
        ok = m_options.save(m_report, true, path);
    } else {
        QString error;
        ok = saveDesignFile(m_report, path, &error);
    }
    // An earlier successful save still counts, so a failed attempt does not clear the flag.
    m_saved = m_saved || ok;
    return ok;
}

} // namespace vp::report
