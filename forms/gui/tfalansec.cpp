/*
 * Lets the user pick names from a source list, put them in order and turn them into a SELECT. The
 * buttons and double clicks move names through moveItems, and the order buttons go through
 * moveChosen. The items of DstList are themselves the record of the choice: chosenNames reads them
 * top to bottom, and selectStatement builds on that. The lists are filled by addAvailable and
 * addChosen or by loadTableFields, before the choice is read.
 */
#include "forms/gui/tfalansec.h"

#include "core/tddset.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
    {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(name);
        // A button with auto-default takes over Enter while it has the focus; without it Enter
        // stays with OkBtn, the dialog's default.
        b->setAutoDefault(false);
        return b;
    }

    QListWidget *nameList(QWidget *parent, const QString &name)
    {
        auto *list = new QListWidget(parent);
        list->setObjectName(name);
        // Ctrl and Shift can select several names, which moveItems then moves together.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return list;
    }

} // namespace

TFAlanSec::TFAlanSec(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
{
    setObjectName(u"FAlanSec"_s);
    setWindowTitle(u"Alan Seçimi"_s);
    SrcList = nameList(this, u"SrcList"_s);
    DstList = nameList(this, u"DstList"_s);
    IncludeBtn = button(this, u"IncludeBtn"_s, u">"_s);
    IncAllBtn = button(this, u"IncAllBtn"_s, u">>"_s);
    ExcludeBtn = button(this, u"ExcludeBtn"_s, u"<"_s);
    ExAllBtn = button(this, u"ExAllBtn"_s, u"<<"_s);
    UpBtn = button(this, u"UpBtn"_s, u"^"_s);
    DownBtn = button(this, u"DownBtn"_s, u"v"_s);
    lblSiralama = new QLabel(u"Sıralama"_s, this);
    lblSiralama->setObjectName(u"lblSiralama"_s);
    cbSiralama = new QComboBox(this);
    cbSiralama->setObjectName(u"cbSiralama"_s);
    Hepsi = new QCheckBox(u"Tüm Alanları Seç (*)"_s, this);
    Hepsi->setObjectName(u"Hepsi"_s);
    OkBtn = button(this, u"OkBtn"_s, u"&Aktar"_s);
    OkBtn->setDefault(true);
    BtnVazgec = button(this, u"BtnVazgec"_s, u"&Vazgeç"_s);

    auto *grid = new QGridLayout(this);
    auto *srcTitle = new QLabel(u"Alan Seçenekleri"_s, this);
    srcTitle->setObjectName(u"lblSrc"_s);
    auto *dstTitle = new QLabel(u"Seçilenler"_s, this);
    dstTitle->setObjectName(u"lblDst"_s);
    grid->addWidget(srcTitle, 0, 0);
    grid->addWidget(dstTitle, 0, 2);
    grid->addWidget(SrcList, 1, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : { IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn })
        moves->addWidget(b);
    moves->addStretch();
    grid->addLayout(moves, 1, 1);
    grid->addWidget(DstList, 1, 2);
    auto *order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(UpBtn);
    order->addWidget(DownBtn);
    order->addStretch();
    grid->addLayout(order, 1, 3);
    auto *sort = new QHBoxLayout;
    sort->addWidget(lblSiralama);
    sort->addWidget(cbSiralama, 1);
    sort->addWidget(Hepsi);
    grid->addLayout(sort, 2, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(BtnVazgec);
    grid->addLayout(buttons, 3, 0, 1, 4);

    connect(IncludeBtn, &QPushButton::clicked, this, [this] { IncludeBtnClick(); });
    connect(IncAllBtn, &QPushButton::clicked, this, [this] { IncAllBtnClick(); });
    connect(ExcludeBtn, &QPushButton::clicked, this, [this] { ExcludeBtnClick(); });
    connect(ExAllBtn, &QPushButton::clicked, this, [this] { ExcAllBtnClick(); });
    connect(UpBtn, &QPushButton::clicked, this, [this] { UpBtnClick(); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { DownBtnClick(); });
    // A plain double click has already selected the item under it, so the button's handler moves
    // just that one.
    connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { SrcListDblClick(); });
    connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { DstListDblClick(); });
    // An exception from an override of OKBtnClick skips done(mrOk), so the dialog does not end
    // with the OK result.
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        vp::runAbortable([this] {
            OKBtnClick();
            done(mrOk);
        });
    });
    connect(BtnVazgec, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Lists filled by the caller keep the buttons right as well as the moves do.
    for (QListWidget *list : { SrcList, DstList }) {
        connect(
            list->model(), &QAbstractItemModel::rowsInserted, this, [this] { updateButtons(); });
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });
    }
    // No row signal has come yet, so the four move buttons are set for the empty lists here.
    updateButtons();
}

void TFAlanSec::addAvailable(const QString &name, const QVariant &object)
{
    auto *item = new QListWidgetItem(name);
    // The object is stored in the item itself, and moves hand over the same item, so it stays with
    // its name in either list.
    item->setData(Qt::UserRole, object);
    SrcList->addItem(item);
}

void TFAlanSec::addChosen(const QString &name, const QVariant &object)
{
    auto *item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, object);
    DstList->addItem(item);
}

QStringList TFAlanSec::chosenNames() const
{
    QStringList names;
    for (int i = 0; i < DstList->count(); ++i)
        names << DstList->item(i)->text();
    return names;
}

bool TFAlanSec::loadTableFields(TFSDM &module, const QString &table, QString *error)
{
    // The name goes into the SQL text unquoted, so blanks, quotes and semicolons are refused.
    // Letters of any alphabet, digits, underscores and dots pass, but the first character must be
    // a letter or an underscore: dbo.ÜRÜN passes, 2X and "A B" do not.
    static const QRegularExpression name(uR"(^[\p{L}_][\p{L}\p{N}_.]*$)"_s);
    if (!name.match(table.trimmed()).hasMatch()) {
        if (error)
            *error = u"\""_s + table + u"\" bir tablo adı değil."_s;
        return false;
    }
    // An empty result yields the fields.
    TDDSet set(nullptr, &module);
    set.setCommandText(u"SELECT * FROM "_s + table.trimmed() + u" WHERE 1=0"_s);
    // The open comes before the lists are cleared, so a failure leaves the earlier names and
    // choice in place.
    try {
        set.open();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    // Clearing resets a list's model without a rowsRemoved signal; the fields inserted below bring
    // the buttons up to date for both lists.
    SrcList->clear();
    DstList->clear();
    cbSiralama->clear();
    // The empty entry means no order: selectStatement leaves out ORDER BY for a blank text.
    cbSiralama->addItem(QString());
    for (int i = 0; i < set.fieldCount(); ++i) {
        addAvailable(set.field(i).FieldName);
        cbSiralama->addItem(set.field(i).FieldName);
    }
    set.close();
    return true;
}

QString TFAlanSec::selectStatement(const QString &table) const
{
    // With Hepsi checked the chosen names are ignored. For the names KOD and AD, the table STOK
    // and the order AD the result is "SELECT KOD,AD FROM STOK WHERE 1=1  ORDER BY AD", with two
    // blanks before ORDER BY.
    const QString fields = Hepsi->isChecked() ? u"*"_s : chosenNames().join(u',');
    QString sql = u"SELECT "_s + fields + u" FROM "_s + table + u" WHERE 1=1 "_s;
    if (!cbSiralama->currentText().trimmed().isEmpty())
        sql += u" ORDER BY "_s + cbSiralama->currentText().trimmed();
    return sql;
}

void TFAlanSec::FormShow()
{
    TFormML::FormShow();
    updateButtons();
}

void TFAlanSec::OKBtnClick() { }

// The reject of QDialog would end with 0; this way Esc gives the caller the same result, 2, as the
// cancel button.
void TFAlanSec::reject() { done(mrCancel); }

void TFAlanSec::IncludeBtnClick() { moveItems(SrcList, DstList, false); }
void TFAlanSec::IncAllBtnClick() { moveItems(SrcList, DstList, true); }
void TFAlanSec::ExcludeBtnClick() { moveItems(DstList, SrcList, false); }
void TFAlanSec::ExcAllBtnClick() { moveItems(DstList, SrcList, true); }
void TFAlanSec::UpBtnClick() { moveChosen(-1); }
void TFAlanSec::DownBtnClick() { moveChosen(1); }

void TFAlanSec::moveItems(QListWidget *from, QListWidget *to, bool all)
{
    // Rows are collected before anything is taken, because each removal shifts the rows below it.
    // With A, B, C, D and B and D selected, rows is 1, 3 and first is 1.
    QList<int> rows;
    for (int i = 0; i < from->count(); ++i)
        if (all || from->item(i)->isSelected())
            rows << i;
    const int first = rows.isEmpty() ? 0 : rows.first();
    QList<QListWidgetItem *> moved;
    // Going from the bottom up keeps the smaller row numbers valid: row 3 is taken before row 1.
    // Prepending restores the list order, B before D. A taken item belongs to no list until
    // addItem hands it to the other one.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        moved.prepend(from->takeItem(*it));
    to->clearSelection();
    for (QListWidgetItem *item : std::as_const(moved)) {
        to->addItem(item);
        // Moved items arrive unselected, so a click on the opposite button does not send them
        // straight back.
        item->setSelected(false);
    }
    from->setFocus();
    from->clearSelection();
    if (from->count() > 0) {
        // The selection goes to the item now at the first taken row, or to the last item if that
        // row is gone. In the example A and C remain and C at row 1 is selected, so repeated
        // clicks work down the list.
        const int row = qMin(first, from->count() - 1);
        from->setCurrentRow(row);
        from->item(row)->setSelected(true);
    }
    updateButtons();
}

void TFAlanSec::moveChosen(int step)
{
    // With several names selected, the topmost one is moved.
    int row = -1;
    for (int i = 0; i < DstList->count(); ++i)
        if (DstList->item(i)->isSelected()) {
            row = i;
            break;
        }
    // Without a selection row is -1, and a step of 1 would give target 0, which looks valid; that
    // is why row is checked as well.
    const int target = row + step;
    if (row < 0 || target < 0 || target >= DstList->count())
        return;
    QListWidgetItem *item = DstList->takeItem(row);
    // The target counts in the list without the taken item, which is right for a single step: in
    // A, B, C, moving B by 1 takes it out and inserts it at 2, giving A, C, B.
    DstList->insertItem(target, item);
    DstList->clearSelection();
    DstList->setCurrentRow(target);
    item->setSelected(true);
}

void TFAlanSec::updateButtons()
{
    // The order buttons are left alone here, since moveChosen ignores a step that has no selection
    // or would leave the list.
    IncludeBtn->setEnabled(SrcList->count() > 0);
    IncAllBtn->setEnabled(SrcList->count() > 0);
    ExcludeBtn->setEnabled(DstList->count() > 0);
    ExAllBtn->setEnabled(DstList->count() > 0);
}

} // namespace vp::gui
