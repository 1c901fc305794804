/*
 * Lets the user pick a table or view, tick its fields, order them and choose sort fields, and
 * turns the result into a SELECT. A change of table reloads lstFields and the sort boxes; ticks in
 * lstFields add to or remove from lstVisibleFlds, whose row order becomes the field order of the
 * SELECT. Changes made by code raise the same signals as changes by the user, so m_filling is set
 * around them to keep the handlers from running. updateActions has to follow each change of the
 * chosen list or its current row.
 */
#include "reports/tool/gui/tfreportingtablewizard.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "reports/tool/reportingtool.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Caption of row 0 in lstFields, the row that stands for all fields; the real fields start at row
// 1.
const QString AllFields = u"* (Tümü)"_s;
}

TFReportingTableWizard::TFReportingTableWizard(
    TFSDM &module, vp::sql::SqlConnection &connection, QWidget *parent)
    : TFormML(&module, nullptr, parent)
    , m_connection(connection)
{
    setObjectName(u"FReportingTableWizard"_s);
    setWindowTitle(u"Tablo/View Seç"_s);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Tablo/View Adı :"_s, this));
    txtTables = new QComboBox(this);
    txtTables->setObjectName(u"txtTables"_s);
    txtTables->setEditable(true);
    top->addWidget(txtTables, 1);
    cxButton1 = new QPushButton(u"Yenile"_s, this);
    top->addWidget(cxButton1);
    layout->addLayout(top);

    auto *pages = new QTabWidget(this);
    lstFields = new QListWidget;
    lstFields->setObjectName(u"lstFields"_s);
    pages->addTab(lstFields, u"Alan Listesi"_s);
    auto *chosen = new QWidget;
    auto *chosenLayout = new QHBoxLayout(chosen);
    lstVisibleFlds = new QListWidget(chosen);
    lstVisibleFlds->setObjectName(u"lstVisibleFlds"_s);
    chosenLayout->addWidget(lstVisibleFlds, 1);
    auto *moves = new QVBoxLayout;
    // Creates an action and a button for it. The button triggers the action and follows its
    // enabled state, so updateActions needs to touch only the actions, and the shortcut and the
    // button obey the same rule.
    const auto action = [&](QAction *&slot, const QString &name, const QString &caption,
                            const QKeySequence &key) {
        slot = new QAction(caption, this);
        slot->setObjectName(name);
        slot->setShortcut(key);
        addAction(slot);
        auto *b = new QPushButton(caption, chosen);
        connect(b, &QPushButton::clicked, slot, &QAction::trigger);
        connect(slot, &QAction::changed, b, [b, slot] { b->setEnabled(slot->isEnabled()); });
        moves->addWidget(b);
    };
    action(AUp, u"AUp"_s, u"&Yukarı Taşı"_s, QKeySequence(u"Ctrl+Up"_s));
    action(ADown, u"ADown"_s, u"&Aşağı Taşı"_s, QKeySequence(u"Ctrl+Down"_s));
    action(ARemove, u"ARemove"_s, u"&Kaldır"_s, QKeySequence());
    moves->addStretch();
    chosenLayout->addLayout(moves);
    pages->addTab(chosen, u"Seçilen Alanlar"_s);
    layout->addWidget(pages, 1);

    auto *sorting = new QGroupBox(u"Sıralama"_s, this);
    auto *sortLayout = new QFormLayout(sorting);
    for (int i = 0; i < 6; ++i) {
        txtSort[size_t(i)] = new QComboBox(sorting);
        txtSort[size_t(i)]->setObjectName(u"txtSort%1"_s.arg(i + 1));
        sortLayout->addRow(u"Sıralama %1"_s.arg(i + 1), txtSort[size_t(i)]);
    }
    layout->addWidget(sorting);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(u"Tamam"_s, this);
    btnCancel = new QPushButton(u"Vazgeç"_s, this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // A SELECT without fields does not run: the wizard keeps the user until one is chosen.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (lstVisibleFlds->count() == 0) {
            // The constructor's parameter hides the module() method, so the call needs the
            // explicit this.
            this->module()->ui().showMessage(
                vp::MessageKind::Warning, u"En az bir alan seçiniz."_s);
            return;
        }
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(txtTables, &QComboBox::currentTextChanged, this,
        [this] { txtTablesPropertiesEditValueChanged(); });
    // itemChanged reports changes of flags as well as of check marks, by code or by user, which is
    // why the guard is needed here.
    connect(lstFields, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_filling)
            lstFieldsClickCheck(lstFields->row(item));
    });
    connect(AUp, &QAction::triggered, this, [this] { AUpExecute(); });
    connect(ADown, &QAction::triggered, this, [this] { ADownExecute(); });
    connect(ARemove, &QAction::triggered, this, [this] { ARemoveExecute(); });
    connect(lstVisibleFlds, &QListWidget::currentRowChanged, this, [this] { updateActions(); });
    // The first load comes last, as it uses the widgets, the actions and the connections made
    // above.
    cxButton1Click();
    updateActions();
}

void TFReportingTableWizard::cxButton1Click()
{
    QStringList names;
    vp::runUserAction(
        module()->ui(), [&] { names = vp::reporttool::WizardTableNames(m_connection); });
    // Read before clear() empties the box, so that a reload can put the same table back.
    const QString chosen = txtTables->currentText();
    m_filling = true;
    txtTables->clear();
    txtTables->addItems(names);
    // A table that is no longer in the list is dropped and the box left blank. The comparison
    // ignores case, so a name typed in another case is kept as typed.
    txtTables->setCurrentText(names.contains(chosen, Qt::CaseInsensitive) ? chosen : QString());
    m_filling = false;
    // The signals raised above were ignored, so the fields are loaded here once, after the list is
    // complete. This also empties the chosen fields, even when the table is the same.
    txtTablesPropertiesEditValueChanged();
}

// Reloads everything that depends on the table. The box is editable, so this runs on typed text
// too, not only on a pick from the list.
void TFReportingTableWizard::txtTablesPropertiesEditValueChanged()
{
    if (m_filling)
        return;
    lstVisibleFlds->clear();
    m_filling = true;
    lstFields->clear();
    m_fields.clear();
    const QString table = txtTables->currentText().trimmed();
    if (!table.isEmpty()) {
        vp::runUserAction(module()->ui(),
            [&] { m_fields = vp::reporttool::WizardFieldNames(m_connection, table); });
    }
    // Without fields the list stays empty, with no row for all fields either. Code that looks at
    // row 0 therefore checks the count first.
    if (!m_fields.isEmpty()) {
        for (const QString &name : QStringList(AllFields) + m_fields) {
            auto *item = new QListWidgetItem(name, lstFields);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    // A sort field survives the change of table when the new table has a field of exactly the same
    // name. The blank first entry means no sorting.
    for (QComboBox *sort : txtSort) {
        const QString kept = sort->currentText();
        sort->clear();
        sort->addItem(QString());
        sort->addItems(m_fields);
        sort->setCurrentText(m_fields.contains(kept) ? kept : QString());
    }
    m_filling = false;
    updateActions();
}

// Carries a change of a check mark over to the chosen list. Row 0 rebuilds that list, any other
// row adds or removes its own name. With fields A, B, C and only B ticked, ticking row 0 gives A,
// B, C, and unticking it gives B again, since the ticks of the single rows are not changed.
void TFReportingTableWizard::lstFieldsClickCheck(int index)
{
    QListWidgetItem *item = lstFields->item(index);
    if (!item)
        return;
    const auto listed = [this](const QString &name) {
        return !lstVisibleFlds->findItems(name, Qt::MatchExactly).isEmpty();
    };
    // setFlags below raises itemChanged, which would call this method again for each row.
    m_filling = true;
    if (index == 0) {
        lstVisibleFlds->clear();
        const bool all = item->checkState() == Qt::Checked;
        if (all)
            lstVisibleFlds->addItems(m_fields);
        for (int i = 1; i < lstFields->count(); ++i) {
            QListWidgetItem *other = lstFields->item(i);
            // While all fields are chosen the single rows are disabled, so their ticks cannot
            // drift from the chosen list.
            other->setFlags(
                all ? other->flags() & ~Qt::ItemIsEnabled : other->flags() | Qt::ItemIsEnabled);
            if (other->checkState() == Qt::Checked && !listed(other->text()))
                lstVisibleFlds->addItem(other->text());
        }
    } else if (item->checkState() == Qt::Checked) {
        if (!listed(item->text()))
            lstVisibleFlds->addItem(item->text());
    } else {
        // Deleting a QListWidgetItem also takes it out of its list.
        for (QListWidgetItem *found : lstVisibleFlds->findItems(item->text(), Qt::MatchExactly))
            delete found;
    }
    m_filling = false;
    updateActions();
}

void TFReportingTableWizard::AUpExecute()
{
    const int row = lstVisibleFlds->currentRow();
    if (row <= 0)
        return;
    // The item is taken out before insertItem runs, so the index counts in the shortened list: in
    // A, B, C with row 2, taking C leaves A, B, and inserting at 1 gives A, C, B.
    lstVisibleFlds->insertItem(row - 1, lstVisibleFlds->takeItem(row));
    lstVisibleFlds->setCurrentRow(row - 1);
}

void TFReportingTableWizard::ADownExecute()
{
    const int row = lstVisibleFlds->currentRow();
    if (row < 0 || row + 1 >= lstVisibleFlds->count())
        return;
    // In A, B, C with row 0, taking A leaves B, C, and inserting at 1 gives B, A, C.
    lstVisibleFlds->insertItem(row + 1, lstVisibleFlds->takeItem(row));
    // The moved item stays current, so the shortcut can be repeated to move it further.
    lstVisibleFlds->setCurrentRow(row + 1);
}

// Removes the current field and its tick in lstFields together. Nothing is removed while row 0 is
// ticked, because the chosen list then stands for all fields.
void TFReportingTableWizard::ARemoveExecute()
{
    QListWidgetItem *current = lstVisibleFlds->currentItem();
    if (!current || (lstFields->count() > 0 && lstFields->item(0)->checkState() == Qt::Checked))
        return;
    for (QListWidgetItem *f : lstFields->findItems(current->text(), Qt::MatchExactly)) {
        // Without the guard, unticking would run lstFieldsClickCheck, which deletes the chosen
        // item of that name, and the delete below would hit it a second time.
        m_filling = true;
        f->setCheckState(Qt::Unchecked);
        m_filling = false;
    }
    delete current;
    updateActions();
}

// With three chosen fields and row 0 current, only moving down and removing are possible; with no
// current row (-1) all three actions are off.
void TFReportingTableWizard::updateActions()
{
    const int row = lstVisibleFlds->currentRow();
    const bool all = lstFields->count() > 0 && lstFields->item(0)->checkState() == Qt::Checked;
    AUp->setEnabled(row > 0);
    ADown->setEnabled(row >= 0 && row + 1 < lstVisibleFlds->count());
    ARemove->setEnabled(row >= 0 && !all);
}

QString TFReportingTableWizard::sql() const
{
    QStringList fields;
    for (int i = 0; i < lstVisibleFlds->count(); ++i)
        fields << lstVisibleFlds->item(i)->text();
    // All six boxes are passed in order, blank ones included.
    QStringList sorts;
    for (QComboBox *s : txtSort)
        sorts << s->currentText();
    return vp::reporttool::TableWizardSql(txtTables->currentText().trimmed(), fields, sorts);
}

QString ShowTableWizard(TFSDM &module, vp::sql::SqlConnection &connection, QWidget *parent)
{
    TFReportingTableWizard wizard(module, connection, parent);
    if (wizard.exec() != QDialog::Accepted)
        return {};
    // The widgets still hold the choices after exec() returns, as the wizard lives until the end
    // of this function.
    return wizard.sql();
}
