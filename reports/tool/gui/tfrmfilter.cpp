/*
 * Puts a fixed number of filter rows on screen, each with a field chooser and up to two value
 * editors, and keeps them in step with a `ReportFilter` that holds the values and builds the
 * condition. A change of chooser goes to the model first, which settles the row's editor kind, and
 * `buildEditors` then replaces the widgets. Values travel from widget to model through `takeValue`
 * and back through `showValue`. `m_filling` mutes the choosers while rows are loaded in bulk.
 * Before a condition is built or copied, `takeAll` collects whatever the widgets hold.
 */
#include "reports/tool/gui/tfrmfilter.h"

#include "core/tddset.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "reports/tool/gridview.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vp::reporttool::FilterEditorKind;
using vp::reporttool::ReportFilter;

namespace {

/// A date editor's empty state: the day before any date a report asks for.
const QDate NoDate(1900, 1, 1);

} // namespace

TfrmFilter::TfrmFilter(TFSDM &module, QWidget *parent)
    : QFrame(parent)
    , m_module(module)
    , m_filter(module)
{
    setObjectName(u"frmFilter"_s);
    auto *outer = new QVBoxLayout(this);
    lblReportTitle = new QLabel(this);
    lblReportTitle->setObjectName(u"lblReportTitle"_s);
    outer->addWidget(lblReportTitle);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    grid->addWidget(new QLabel(u"Alan Adı"_s, this), 0, 1);
    grid->addWidget(new QLabel(u"İlk Değer"_s, this), 0, 2);
    grid->addWidget(new QLabel(u"Son Değer"_s, this), 0, 4);
    for (int n = 0; n < ReportFilter::RowCount; ++n) {
        Row &r = m_rows[size_t(n)];
        // The first row has no row before it to be joined to, so it gets no connector button and
        // `r.op` is not assigned for it.
        if (n > 0) {
            r.op = new QPushButton(u"AND"_s, this);
            r.op->setObjectName(u"butOp%1"_s.arg(n));
            r.op->setVisible(false);
            connect(r.op, &QPushButton::clicked, this, [this, n] {
                m_filter.toggleConnector(n);
                m_rows[size_t(n)].op->setText(m_filter.row(n).connector);
            });
            grid->addWidget(r.op, n + 1, 0);
        }
        r.chooser = new QComboBox(this);
        r.chooser->setObjectName(u"TableCB%1"_s.arg(n));
        r.chooser->setEditable(true);
        r.chooser->setProperty("tag", n);
        // The chooser is editable, so this fires on typing as well as on picking from the list,
        // and the row's editors are rebuilt each time.
        connect(r.chooser, &QComboBox::currentTextChanged, this,
            [this, n] { repFieldsPropertiesEditValueChanged(n); });
        grid->addWidget(r.chooser, n + 1, 1);
        // Row 3, for example, gets the panels EDeger3 and EDeger3s in columns 2 and 4, which
        // leaves column 3 for the copy button.
        for (int which = 0; which < 2; ++which) {
            auto *panel = new QFrame(this);
            // The first row's panels keep the names the hosts look them up by.
            panel->setObjectName(
                (n == 0 ? u"Edeger%1"_s : u"EDeger%1"_s).arg(n) + (which ? u"s"_s : QString()));
            // `buildEditors` adds its widgets through `p->layout()`, so each panel needs its
            // layout from the start.
            auto *layout = new QVBoxLayout(panel);
            layout->setContentsMargins(0, 0, 0, 0);
            grid->addWidget(panel, n + 1, which ? 4 : 2);
            (which ? r.second : r.first) = panel;
        }
        r.copy = new QPushButton(u">"_s, this);
        r.copy->setObjectName(u"BtnCopy%1"_s.arg(n));
        connect(r.copy, &QPushButton::clicked, this, [this, n] {
            if (!m_filter.row(n).hasEditors())
                return;
            // The first value is read from its editor before it is copied. The second is set in
            // the model explicitly because `showValue` blocks the editor's signals and so stores
            // nothing itself.
            takeValue(n, 0);
            m_filter.setValue(n, 1, m_filter.row(n).first);
            showValue(n, 1);
        });
        grid->addWidget(r.copy, n + 1, 3);
    }
    auto *extra = new QHBoxLayout;
    cxButton1 = new QPushButton(u"AND"_s, this);
    cxButton1->setObjectName(u"cxButton1"_s);
    cxButton1->setVisible(false);
    connect(cxButton1, &QPushButton::clicked, this, [this] {
        m_filter.extraConnector = m_filter.extraConnector == u"AND"_s ? u"OR"_s : u"AND"_s;
        cxButton1->setText(m_filter.extraConnector);
    });
    txtEkKosul = new QLineEdit(this);
    txtEkKosul->setObjectName(u"txtEkKosul"_s);
    txtEkKosul->setPlaceholderText(u"<Özel Filtreleme Yapmak İçin Buraya Tıklayın.>"_s);
    extra->addWidget(cxButton1);
    extra->addWidget(txtEkKosul);
    outer->addLayout(extra);
    auto *hotels = new QHBoxLayout;
    txtOtelAdi = new QLineEdit(this);
    txtOtelAdi->setObjectName(u"txtOtelAdi"_s);
    txtOtelAdi->setPlaceholderText(u"<Otel Seçimi>"_s);
    txtOtelAdi->addAction(new QAction(u"..."_s, txtOtelAdi), QLineEdit::TrailingPosition);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setToolTip(u"Raporun Yetkilerini Düzenle"_s);
    hotels->addWidget(txtOtelAdi);
    hotels->addWidget(SpeedButton1);
    outer->addLayout(hotels);
    mnuProgress = new QProgressBar(this);
    mnuProgress->setObjectName(u"mnuProgress"_s);
    mnuProgress->setVisible(false);
    outer->addWidget(mnuProgress);
}

TfrmFilter::~TfrmFilter() = default;

QWidget *TfrmFilter::panel(int row, bool second) const
{
    const Row &r = m_rows[size_t(row)];
    return second ? r.second : r.first;
}

QWidget *TfrmFilter::editor(int row, bool second) const
{
    const QWidget *p = panel(row, second);
    // The editor is found by its object name, not by a kept pointer, so a rebuild leaves nothing
    // stale behind. The result is null for a row without editors, which callers must allow for.
    return p->findChild<QWidget *>(u"editor"_s, Qt::FindDirectChildrenOnly);
}

void TfrmFilter::InitFilter(TCrvReportDesigner &definition)
{
    vp::runUserAction(m_module.ui(), [&] {
        m_filling = true;
        m_filter.InitFilter(definition);
        lblReportTitle->setText(m_filter.reportTitle());
        const QStringList entries = m_filter.fieldEntries();
        for (int n = 0; n < ReportFilter::RowCount; ++n) {
            QComboBox *cb = m_rows[size_t(n)].chooser;
            // Clearing and refilling the list changes the chooser's text, which would reset the
            // row in the model if `m_filling` were not set.
            cb->clear();
            cb->addItems(entries);
            cb->setCurrentText(m_filter.row(n).chooserText);
            buildEditors(n);
        }
        m_filling = false;
    });
    // An exception in the action skips the reset above. Left set, the flag would make the frame
    // ignore later chooser changes.
    m_filling = false;
}

void TfrmFilter::repFieldsPropertiesEditValueChanged(int row)
{
    if (m_filling)
        return;
    vp::runUserAction(m_module.ui(), [&] {
        m_filter.setChooserText(row, m_rows[size_t(row)].chooser->currentText());
        buildEditors(row);
    });
}

void TfrmFilter::buildEditors(int row)
{
    for (int which = 0; which < 2; ++which) {
        QWidget *p = panel(row, which == 1);
        // Deleted at once and not with `deleteLater`, since `editor` would otherwise still find
        // the old widget under the same name. It comes before the `hasEditors` test so that a row
        // that has lost its field ends with empty panels.
        delete editor(row, which == 1);
        if (!m_filter.row(row).hasEditors())
            continue;
        QWidget *e = makeEditor(row, which);
        e->setObjectName(u"editor"_s);
        p->layout()->addWidget(e);
        showValue(row, which);
    }
}

QWidget *TfrmFilter::makeEditor(int row, int which)
{
    QWidget *p = panel(row, which == 1);
    const vp::reporttool::FilterRow &r = m_filter.row(row);
    // `r.field` is used as an index without a check; `buildEditors` calls this only for rows that
    // have editors.
    const vp::reporttool::FilterField &field = m_filter.fields()[r.field];
    switch (r.editor) {
    case FilterEditorKind::Date: {
        auto *e = new QDateEdit(p);
        e->setCalendarPopup(true);
        e->setMinimumDate(NoDate);
        // Qt shows this text in place of the minimum date, so an unset editor looks blank. It has
        // to be a space, because an empty text turns the feature off.
        e->setSpecialValueText(u" "_s);
        e->setDisplayFormat(u"dd.MM.yyyy"_s);
        e->setDate(NoDate);
        e->installEventFilter(this);
        connect(e, &QDateEdit::dateChanged, this, [this, row, which] { takeValue(row, which); });
        return e;
    }
    case FilterEditorKind::CheckBox: {
        auto *e = new QCheckBox(p);
        connect(e, &QCheckBox::toggled, this, [this, row, which] { takeValue(row, which); });
        return e;
    }
    case FilterEditorKind::Lookup: {
        auto *e = new QComboBox(p);
        // The empty entry stands for no choice, and `showValue` falls back to it at index 0.
        e->addItem(QString(), QVariant());
        const vp::reporttool::GridColumn *c = field.column;
        TDDSet *rows = c ? c->lookupSource : nullptr;
        if (rows && rows->isActive() && rows->fieldCount() > 0) {
            const auto indexOf = [rows](const QString &names) {
                // Only the first name of a list counts: "KOD;AD" gives "KOD". A name that matches
                // no field falls back to the first field.
                const QString name = names.section(u';', 0, 0).section(u',', 0, 0).trimmed();
                for (int i = 0; i < rows->fieldCount(); ++i) {
                    if (rows->field(i).FieldName.compare(name, Qt::CaseInsensitive) == 0)
                        return i;
                }
                return 0;
            };
            const int key = indexOf(c->properties.keyFieldNames);
            const int list = indexOf(c->properties.listFieldNames);
            for (int i = 0; i < rows->recordCount(); ++i)
                e->addItem(rows->valueAt(i, list).toString(), rows->valueAt(i, key));
        }
        // Connected after the list is filled, as the first added item already changes the current
        // index.
        connect(e, &QComboBox::currentIndexChanged, this,
            [this, row, which] { takeValue(row, which); });
        return e;
    }
    // These kinds share the plain line edit below, but only `Text` gets the event filter and with
    // it the browsing by Up and Down.
    case FilterEditorKind::Spin:
    case FilterEditorKind::Currency:
    case FilterEditorKind::Text:
    case FilterEditorKind::None:
        break;
    }
    auto *e = new QLineEdit(p);
    if (r.editor == FilterEditorKind::Text) {
        // The field's name, for the Up and Down keys that browse its values.
        e->setProperty("fieldName", field.name);
        e->installEventFilter(this);
    }
    connect(e, &QLineEdit::textEdited, this, [this, row, which] { takeValue(row, which); });
    return e;
}

void TfrmFilter::showValue(int row, int which)
{
    QWidget *e = editor(row, which == 1);
    if (!e)
        return;
    const QVariant v = which ? m_filter.row(row).second : m_filter.row(row).first;
    // Without the blocker, loading a value would call `takeValue` and write it straight back to
    // the model.
    const QSignalBlocker block(e);
    if (auto *d = qobject_cast<QDateEdit *>(e))
        d->setDate(v.toDate().isValid() ? v.toDate() : NoDate);
    else if (auto *c = qobject_cast<QCheckBox *>(e))
        c->setChecked(v.toBool());
    else if (auto *cb = qobject_cast<QComboBox *>(e))
        cb->setCurrentIndex(qMax(0, cb->findData(v)));
    else if (auto *l = qobject_cast<QLineEdit *>(e))
        l->setText(v.toString());
}

void TfrmFilter::takeValue(int row, int which)
{
    QWidget *e = editor(row, which == 1);
    if (!e)
        return;
    // An unset date, 01.01.1900, is stored as an empty value. An unticked box is stored as false,
    // not as an empty value.
    QVariant v;
    if (auto *d = qobject_cast<QDateEdit *>(e))
        v = d->date() == NoDate ? QVariant() : QVariant(d->date());
    else if (auto *c = qobject_cast<QCheckBox *>(e))
        v = c->isChecked();
    else if (auto *cb = qobject_cast<QComboBox *>(e))
        v = cb->currentData();
    else if (auto *l = qobject_cast<QLineEdit *>(e))
        v = l->text();
    m_filter.setValue(row, which, v);
}

void TfrmFilter::takeAll()
{
    // The extra condition and the hotel list have no change handler here, so the model learns of
    // them only in this method.
    m_filter.extraCondition = txtEkKosul->text();
    m_filter.hotelList = txtOtelAdi->text();
    for (int n = 0; n < ReportFilter::RowCount; ++n) {
        // A chooser that differs from the model is applied first, so that the values below are
        // read from editors that fit the field.
        if (m_filter.row(n).chooserText != m_rows[size_t(n)].chooser->currentText()) {
            m_filter.setChooserText(n, m_rows[size_t(n)].chooser->currentText());
            buildEditors(n);
        }
        takeValue(n, 0);
        takeValue(n, 1);
    }
}

QString TfrmFilter::BuildFilterWhere()
{
    takeAll();
    return m_filter.BuildFilterWhere();
}

void TfrmFilter::CopyFilterFrom(TfrmFilter &source)
{
    // The source's widgets may hold text its model has not yet received, so they are collected
    // before the copy.
    source.takeAll();
    m_filling = true;
    m_filter.CopyFilterFrom(source.m_filter);
    for (int n = 0; n < ReportFilter::RowCount; ++n) {
        m_rows[size_t(n)].chooser->setCurrentText(m_filter.row(n).chooserText);
        buildEditors(n);
    }
    m_filling = false;
    // Both boxes must show the copied text, since the next `takeAll` reads them back into the
    // model.
    txtOtelAdi->setText(m_filter.hotelList);
    txtEkKosul->setText(m_filter.extraCondition);
}

void TfrmFilter::ReleaseFilter()
{
    // The editors go before the filter is released, so none is left to report a value into it. The
    // choosers stay.
    for (int n = 0; n < ReportFilter::RowCount; ++n) {
        delete editor(n, false);
        delete editor(n, true);
    }
    m_filter.ReleaseFilter();
}

bool TfrmFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return QFrame::eventFilter(watched, event);
    const bool up = key == Qt::Key_Up;
    for (int n = 0; n < ReportFilter::RowCount; ++n) {
        for (int which = 0; which < 2; ++which) {
            if (editor(n, which == 1) != watched)
                continue;
            if (auto *d = qobject_cast<QDateEdit *>(watched)) {
                // An unset date stays unset, yet the key is still consumed. For a set date,
                // `setDate` raises `dateChanged`, which stores the new value.
                if (d->date() != NoDate)
                    d->setDate(ReportFilter::stepDate(d->date(), up));
                return true;
            }
            if (auto *l = qobject_cast<QLineEdit *>(watched)) {
                vp::runUserAction(m_module.ui(), [&] {
                    // `setText` does not raise `textEdited`, so the browsed value has to be stored
                    // by the call that follows.
                    l->setText(m_filter.browseValue(n, up).toString());
                    takeValue(n, which);
                });
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}
