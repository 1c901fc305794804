/*
 * Builds the entry forms for users, for user groups and for the rights on one form. Users and
 * groups are both USER rows, with YGRUBU marking new ones as one or the other, and rights are
 * USERD rows tied to them by KODU. The user and group forms set up datasets, labels and editors in
 * their constructors, then follow the current row through dataset hooks that call loadRow(). That
 * repaints the controls outside the ordinary editor binding, under flags that keep a repaint from
 * being taken for a user's change. Passwords are converted just before a post, and a deleted
 * code's rights are removed after the delete. Code that adds or copies rights through
 * vp::UserAdmin reopens the dataset afterwards so the grid shows the result.
 */
#include "shell/tfusers.h"

#include "core/formrights.h"
#include "core/login.h"
#include "core/sqlquote.h"
#include "core/tabledefs.h"
#include "core/tfsdm.h"
#include "forms/gui/maskedcolumndelegate.h"
#include "forms/gui/uppercaseedit.h"
#include "platform/grid/listgrid.h"
#include "platform/sql/sqlconnection.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vp::DataSetState;

namespace {

const QString UserLevelLabel = u"Yetki Seviyesi (1 Liste,2 Ekle,3 Yenile, 4 Sil)"_s;

// The items are the digits 0 to 7 in order, so an item's index, its text and the level it stands
// for are the same number. Inserting or reordering items would break that match.
QComboBox *levelCombo(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    for (int i = 0; i <= 7; ++i)
        c->addItem(QString::number(i));
    return c;
}

// The object name is derived from the field, so PASIF gives DBPASIF. The box is not tied to the
// field here; the caller does that through RecordSwitches::bindCheck().
QCheckBox *checkBox(QWidget *parent, const QString &field, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(u"DB"_s + field);
    return c;
}

/// The list's own filter and the opener's, both applying.
QString withOpenerFilter(const QString &own, const QString &opener)
{
    const QString extra = opener.trimmed();
    // The parentheses matter when the opener's condition holds an OR: A=1 with "B=2 OR C=3"
    // becomes A=1 AND (B=2 OR C=3). Without them AND would bind first, and rows matching C=3 would
    // get past the form's own filter. An opener filter of blanks counts as none.
    return extra.isEmpty() ? own : own + u" AND ("_s + extra + u')';
}

/// The stored password's column: hidden, and masked should it be shown.
// The captions of the [USER] columns that users and groups share.
void setSharedUserLabels(TFStdDev &form)
{
    for (const auto &[field, label] : { std::pair { u"YETKISI"_s, UserLevelLabel },
             std::pair { u"SKODU"_s, u"Çalışabildiği Şubeler"_s },
             std::pair { u"TAKVIMKAYNAK"_s, u"Takvim Kaynağı"_s },
             std::pair { u"COKLUCALISMA"_s, u"Çoklu Çalışma Modu"_s },
             std::pair { u"GELIRLERIGOREMEZ"_s, u"Gelirleri Göremez"_s },
             std::pair { u"PASIF"_s, u"Sisteme Girişi KAPALI"_s } })
        form.setFieldLabel(field, label);
}

// Has to run after addFields(), because it finds the column by walking the dataset's fields and
// uses the field index as the view column. The delegate keeps a reference to the dataset and that
// index, so the dataset must stay alive while the view paints, and the field order must not change
// afterwards.
void maskPasswordColumn(vp::ListGrid *grid, TDDSet &set)
{
    for (int i = 0; i < set.fieldCount(); ++i) {
        if (set.field(i).FieldName.compare(u"SIFRESI"_s, Qt::CaseInsensitive) != 0)
            continue;
        grid->view()->setItemDelegateForColumn(i,
            new vp::gui::MaskedColumnDelegate(
                [&set, i](int row) {
                    // A non-empty value is shown as six asterisks whatever its length, and an
                    // empty one stays blank, so the list tells whether a password exists but
                    // nothing about its size. The range check covers a paint request for a row the
                    // dataset no longer has.
                    return row >= 0 && row < set.recordCount()
                            && !set.valueAt(row, i).toString().isEmpty()
                        ? u"******"_s
                        : QString();
                },
                [](int) { return true; }, grid->view()));
    }
}

// Names are matched without regard to case, and a name the dataset lacks is ignored. It hides
// columns but does not show any again, so repeated calls after each open do no harm.
void hideColumns(vp::ListGrid *grid, TDDSet &set, const QStringList &fields)
{
    for (int i = 0; i < set.fieldCount(); ++i)
        if (fields.contains(set.field(i).FieldName, Qt::CaseInsensitive))
            grid->view()->setColumnHidden(i, true);
}

// Gives an empty string for a closed dataset, no current row or an unknown field, so callers can
// use it without checks of their own. They cannot tell those cases from a field that is really
// empty.
QString fieldText(TDDSet &set, const QString &field)
{
    TDDField *f = set.isActive() && set.currentRow() >= 0 ? set.findField(field) : nullptr;
    return f ? f->AsString() : QString();
}

/// Puts a browsing dataset into edit for a change made outside its bound editors.
void beginEdit(TDDSet &set)
{
    // A row already in edit or insert is left as it is, and with AutoEdit off the dataset stays in
    // browse.
    if (set.isActive() && set.currentRow() >= 0 && set.state() == DataSetState::Browse
        && set.AutoEdit)
        set.edit();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Switches of a record page

namespace vp::gui {

// Tells whether the current row can take a change: there must be an open dataset with a row, and
// either an edit or insert is under way or AutoEdit allows one to start. The write handlers and
// load() share this test, so a control is enabled under the same condition its handler checks.
bool RecordSwitches::writable() const
{
    if (!m_set.isActive() || m_set.currentRow() < 0)
        return false;
    return m_set.state() != DataSetState::Browse || m_set.AutoEdit;
}

// Registers the box for load() and writes each toggle straight to the field. The field is looked
// up by name at every toggle, so no field pointer is held between rows. The connection captures
// this object, which must therefore live as long as the box can emit.
void RecordSwitches::bindCheck(QCheckBox *box, const QString &field)
{
    m_checks.append({ box, field });
    QObject::connect(box, &QCheckBox::toggled, box, [this, box, field](bool on) {
        if (m_loading)
            return;
        TDDField *f = writable() ? m_set.findField(field) : nullptr;
        // A row that cannot be written is turned into an exception so that it takes the same way
        // out as a failing setValue(). The catch takes everything, so nothing escapes into Qt's
        // signal delivery.
        try {
            if (!f)
                throw vp::SilentAbort();
            // Flags may be declared as boolean or as a number. A boolean field gets true or false,
            // any other kind gets 1 or 0.
            f->setValue(f->kind == vp::FieldKind::Boolean ? QVariant(on) : QVariant(on ? 1 : 0));
        } catch (...) {
            // A row that cannot change shows what it holds.
            const QSignalBlocker block(box);
            // The box has two states, so the opposite of the new state is the one it had before.
            // Signals are blocked here because undoing the toggle would otherwise run this handler
            // again.
            box->setChecked(!on);
        }
    });
}

// Listens to activated, which Qt sends for a choice by the user and not for setCurrentIndex() or
// clear(). Refilling the list from code therefore does not overwrite the row's id.
void RecordSwitches::bindIdCombo(QComboBox *combo, const QString &field)
{
    m_combos.append({ combo, field });
    QObject::connect(combo, &QComboBox::activated, combo, [this, combo, field](int) {
        if (m_loading)
            return;
        TDDField *f = writable() ? m_set.findField(field) : nullptr;
        try {
            if (!f)
                throw vp::SilentAbort();
            // The value written is the id kept in the item's data, not the visible text. An item
            // without data writes null.
            const QVariant id = combo->currentData();
            f->setValue(id.isValid() && !id.isNull() ? id : QVariant());
        } catch (...) {
            // The handler does not know which item was selected before, so after a failure the
            // controls are read again from the row.
            load();
        }
    });
}

// Repaints every registered control from the current row. It must be called after the id lists are
// filled, because a combo is positioned by searching its items for the stored id. Without a row
// the boxes are cleared and disabled and the combos show nothing.
void RecordSwitches::load()
{
    m_loading = true;
    const bool row = m_set.isActive() && m_set.currentRow() >= 0;
    for (const auto &[box, field] : std::as_const(m_checks)) {
        TDDField *f = row ? m_set.findField(field) : nullptr;
        const QSignalBlocker block(box);
        box->setChecked(f && !f->IsNull() && f->AsBoolean());
        box->setEnabled(writable());
    }
    for (const auto &[combo, field] : std::as_const(m_combos)) {
        TDDField *f = row ? m_set.findField(field) : nullptr;
        const QSignalBlocker block(combo);
        // findData() gives -1 for an id that is not in the list, so with items 1 and 2 a stored 7
        // leaves the combo blank. The field itself is not changed by that, and the 7 stays until
        // the user picks something else.
        combo->setCurrentIndex(f && !f->IsNull() ? combo->findData(f->AsInteger()) : -1);
        combo->setEnabled(writable());
    }
    m_loading = false;
}

} // namespace vp::gui

// ---------------------------------------------------------------------------------------------
// Users

TFUser::TFUser(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
    , tDepo(nullptr, &module)
    , m_switches(tDBG)
    , m_admin(module)
{
    setObjectName(u"FUser"_s);
    setWindowTitle(u"Kullanıcı Tanımları"_s);
    tDBG.eTableName = u"USER"_s;
    tDBG.eOrder = u"KODU"_s;
    tDBG.addFields(vp::tables::users());
    // A copied user gets neither the key nor the password of the original.
    copyExclusions << u"USERID"_s << u"SIFRESI"_s << u"SIFRESIFRELI"_s;
    tDepo.eTableName = u"DEPO"_s;
    tDepo.eColumns = u"DEPOID, DEPOADI"_s;
    tDepo.eOrder = u"DEPOADI"_s;

    const struct
    {
        const char16_t *field;
        const char16_t *label;
    } labels[] = { { u"KODU", u"Kodu" }, { u"ADI", u"Adı" }, { u"SIFRESI", u"Şifresi" },
        { u"GRUBU", u"Grubu" }, { u"GOREVI", u"Görevi" }, { u"SATGOREV", u"Satış Görevi" },
        { u"DEPT", u"Departman" }, { u"EMAIL", u"E-Mail" }, { u"DIL", u"Dil" },
        { u"SUBEID", u"Şube" }, { u"DEPOID", u"Depo" } };
    for (const auto &l : labels)
        setFieldLabel(QString::fromUtf16(l.field), QString::fromUtf16(l.label));
    // The labels have to be in place before the page is built, because addRow and the check boxes
    // below read their captions back through fieldLabel().
    setSharedUserLabels(*this);

    auto *columns = new QWidget(LC);
    auto *columnsLayout = new QHBoxLayout(columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    auto *general = new QGroupBox(u"Kullanıcı Bilgileri"_s, columns);
    general->setObjectName(u"GBKullanici"_s);
    auto *form = new QFormLayout(general);
    // For the plain case where the editor itself fills the row. Fields whose editor shares the row
    // with a button, or which are bound through m_switches, add their row and binding by hand.
    auto addRow = [this, form](const QString &field, QWidget *editor) {
        form->addRow(fieldLabel(field), editor);
        bindEditor(editor, field);
    };
    QLineEdit *code = lineEditor(u"KODU"_s, 15);
    vp::gui::upperCaseAsTyped(code);
    addRow(u"KODU"_s, code);
    addRow(u"ADI"_s, lineEditor(u"ADI"_s, 30));

    // This box is deliberately left out of bindEditor(), so the stored value is not loaded into
    // it. What is typed stays here until tDBGBeforePost() converts it; binding it would put the
    // plain text into the field while the user types.
    DBSifre = new QLineEdit(general);
    DBSifre->setObjectName(u"DBSIFRESI"_s);
    DBSifre->setEchoMode(QLineEdit::Password);
    DBSifre->setMaxLength(15);
    vp::gui::upperCaseAsTyped(DBSifre);
    // textEdited is sent for typing but not for the clear() calls in loadRow(), so moving between
    // rows does not start an edit. Typing has to start one because the box is unbound: without an
    // edit there would be no post to carry the new password.
    connect(DBSifre, &QLineEdit::textEdited, this, [this] {
        runAction([this] {
            if (tDBG.state() == DataSetState::Browse && tDBG.AutoEdit)
                beginEdit(tDBG);
        });
    });
    form->addRow(fieldLabel(u"SIFRESI"_s), DBSifre);

    DBYetki = levelCombo(general, u"DBYETKISI"_s);
    form->addRow(UserLevelLabel, DBYetki);
    bindEditor(DBYetki, u"YETKISI"_s);

    auto *groupRow = new QWidget(general);
    auto *groupLayout = new QHBoxLayout(groupRow);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit *group = lineEditor(u"GRUBU"_s, 15);
    vp::gui::upperCaseAsTyped(group);
    groupLayout->addWidget(group, 1);
    BtnGrup = new QPushButton(u"Grup"_s, groupRow);
    BtnGrup->setObjectName(u"BtnGrup"_s);
    groupLayout->addWidget(BtnGrup);
    form->addRow(fieldLabel(u"GRUBU"_s), groupRow);
    bindEditor(group, u"GRUBU"_s);

    addRow(u"GOREVI"_s, lineEditor(u"GOREVI"_s, 50));
    addRow(u"SATGOREV"_s, lineEditor(u"SATGOREV"_s, 20));
    addRow(u"DEPT"_s, lineEditor(u"DEPT"_s, 15));
    addRow(u"EMAIL"_s, lineEditor(u"EMAIL"_s, 50));
    DBDil = new QComboBox(general);
    DBDil->setObjectName(u"DBDIL"_s);
    // Editable, and bound by its text, so a language code missing from the LANGCODE list can still
    // be entered and shown.
    DBDil->setEditable(true);
    addRow(u"DIL"_s, DBDil);
    DBSube = new QComboBox(general);
    DBSube->setObjectName(u"DBSUBEID"_s);
    form->addRow(fieldLabel(u"SUBEID"_s), DBSube);
    m_switches.bindIdCombo(DBSube, u"SUBEID"_s);

    auto *branchRow = new QWidget(general);
    auto *branchLayout = new QHBoxLayout(branchRow);
    branchLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit *branches = lineEditor(u"SKODU"_s, 100);
    // Read-only because the codes are chosen through the button. BtnSubelerClick() then also
    // refreshes the warehouse list, which depends on them.
    branches->setReadOnly(true);
    branchLayout->addWidget(branches, 1);
    BtnSubeler = new QPushButton(u"..."_s, branchRow);
    BtnSubeler->setObjectName(u"BtnSubeler"_s);
    branchLayout->addWidget(BtnSubeler);
    form->addRow(fieldLabel(u"SKODU"_s), branchRow);
    bindEditor(branches, u"SKODU"_s);

    DBDepo = new QComboBox(general);
    DBDepo->setObjectName(u"DBDEPOID"_s);
    form->addRow(fieldLabel(u"DEPOID"_s), DBDepo);
    // The warehouse items depend on the row's branch codes, so reopenWarehouses() has to refill
    // them before m_switches looks up the stored id.
    m_switches.bindIdCombo(DBDepo, u"DEPOID"_s);

    DBCoklu = checkBox(general, u"COKLUCALISMA"_s, fieldLabel(u"COKLUCALISMA"_s));
    DBGelir = checkBox(general, u"GELIRLERIGOREMEZ"_s, fieldLabel(u"GELIRLERIGOREMEZ"_s));
    DBPasif = checkBox(general, u"PASIF"_s, fieldLabel(u"PASIF"_s));
    for (const auto &[box, field] : { std::pair { DBCoklu, u"COKLUCALISMA"_s },
             std::pair { DBGelir, u"GELIRLERIGOREMEZ"_s }, std::pair { DBPasif, u"PASIF"_s } }) {
        form->addRow(QString(), box);
        m_switches.bindCheck(box, field);
    }
    columnsLayout->addWidget(general, 1);

    auto *calendar = new QGroupBox(fieldLabel(u"TAKVIMKAYNAK"_s), columns);
    calendar->setObjectName(u"GBTakvim"_s);
    auto *calendarLayout = new QVBoxLayout(calendar);
    auto *onlySelf = new QLabel(u"Sadece kendisi"_s, calendar);
    onlySelf->setObjectName(u"LblTakvim"_s);
    calendarLayout->addWidget(onlySelf);
    LBTakvim = new QListWidget(calendar);
    LBTakvim->setObjectName(u"LBTakvim"_s);
    calendarLayout->addWidget(LBTakvim, 1);
    columnsLayout->addWidget(calendar, 1);
    LCLayout->addWidget(columns, 1);

    // Collects the whole set of ticked users on each change rather than adding or removing one id.
    // m_filling shuts the handler off while fillCalendarSources() creates the items, since setting
    // their check state sends itemChanged too.
    connect(LBTakvim, &QListWidget::itemChanged, this, [this, onlySelf] {
        if (m_filling)
            return;
        QList<int> ids;
        for (int i = 0; i < LBTakvim->count(); ++i)
            if (LBTakvim->item(i)->checkState() == Qt::Checked)
                ids << LBTakvim->item(i)->data(Qt::UserRole).toInt();
        onlySelf->setVisible(ids.isEmpty());
        runAction([this, ids] {
            TDDField *f = tDBG.isActive() && tDBG.currentRow() >= 0
                ? tDBG.findField(u"TAKVIMKAYNAK"_s)
                : nullptr;
            const QString text = vp::UserAdmin::calendarSourceText(ids);
            // Comparing first keeps an unchanged selection from marking the row as modified. With
            // nothing ticked the field becomes null rather than an empty text.
            if (f && f->AsString() != text)
                f->setValue(text.isEmpty() ? QVariant() : QVariant(text));
        });
    });
    connect(
        BtnGrup, &QPushButton::clicked, this, [this] { runAction([this] { BtnGrupClick(); }); });
    connect(BtnSubeler, &QPushButton::clicked, this,
        [this] { runAction([this] { BtnSubelerClick(); }); });
    // The rights go only once the row is gone, so a delete the server refuses keeps both.
    tDBG.AfterDelete = [this](TDDSet &) { m_admin.deleteRightsOf(m_deletedCode); };
    // A second barrier behind hideColumns() in tDBGAfterOpen(): if the column is made visible in
    // the grid, it still paints asterisks.
    maskPasswordColumn(DBG, tDBG);
    // Print stays enabled, but it leads to AYazdirExecute(), which does nothing except tell the
    // user that this data cannot be printed.
    if (QAction *print = action(u"AYazdir"_s)) {
        print->setProperty("vpSeam", false);
        print->setEnabled(true);
        connect(
            print, &QAction::triggered, this, [this] { runAction([this] { AYazdirExecute(); }); });
    }
}

// The new editor is recorded in m_editors under its field name. Its parent is LC only at first:
// the layout that takes it in gives it the parent of its own row. Binding to the field is left to
// the caller.
QLineEdit *TFUser::lineEditor(const QString &field, int length)
{
    auto *e = new QLineEdit(LC);
    e->setObjectName(u"DB"_s + field);
    e->setMaxLength(length);
    m_editors.insert(field, e);
    return e;
}

void TFUser::FormCreate()
{
    m_admin.widenJobTitle();
    TFStdDev::FormCreate();
}

// Fills the branch and language lists. SQL failures are traced and leave the list short or empty,
// so the form still opens. Clearing a list loses its selection, so a loadRow() has to follow, as
// FormShow() does.
void TFUser::fillChoices()
{
    TFSDM &m = sdm();
    try {
        if (!m.tSube.isActive())
            m.tSube.open();
    } catch (const vp::sql::SqlError &e) {
        m.AddSqlTrace(e.message(), true);
        try {
            // One repair attempt: the missing columns are added and the open is tried once more.
            // If that fails too, the error is traced and the branch list stays empty.
            m.tSube.AddMissingColumns();
            m.tSube.open();
        } catch (const vp::sql::SqlError &again) {
            m.AddSqlTrace(again.message(), true);
        }
    }
    DBSube->clear();
    if (m.tSube.isActive()) {
        for (const TFSDM::BranchItem &b : std::as_const(m.repSubeSec))
            DBSube->addItem(b.description, b.tag);
    }
    // The text is kept aside because clear() and the first addItem() change what an editable combo
    // shows. It is put back at the end whether or not the language query worked.
    const QString typed = DBDil->currentText();
    DBDil->clear();
    try {
        TDDSet languages(nullptr, &m);
        languages.setConnection(&m.DBSetup);
        languages.eTableName = u"LANGCODE"_s;
        languages.open();
        for (int r = 0; r < languages.recordCount(); ++r)
            DBDil->addItem(languages.valueAt(r, 0).toString());
    } catch (const vp::sql::SqlError &e) {
        m.AddSqlTrace(e.message(), true);
    }
    DBDil->setEditText(typed);
}

void TFUser::FormShow()
{
    // The lists are filled first and loadRow() comes last, because it selects the row's branch and
    // warehouse by searching items that must already exist.
    fillChoices();
    reopenWarehouses(QString());
    TFStdDev::FormShow();
    loadRow();
}

void TFUser::RecordShow()
{
    TFStdDev::RecordShow();
    loadRow();
}

void TFUser::tDBGBeforeOpen(TDDSet &set)
{
    TFStdDev::tDBGBeforeOpen(set);
    // The filter is built afresh from both parts at every open, so reopening does not pile up
    // conditions. It comes after the base call and replaces whatever eFilter held by then.
    set.eFilter = withOpenerFilter(vp::UserAdmin::userListFilter(), openerFilter());
}

void TFUser::tDBGAfterOpen(TDDSet &set)
{
    TFStdDev::tDBGAfterOpen(set);
    hideColumns(DBG, set, { u"SIFRESI"_s, u"SIFRESIFRELI"_s });
    loadRow();
}

void TFUser::tDBGNewRecord(TDDSet &set)
{
    TFStdDev::tDBGNewRecord(set);
    // Users and groups share the USER table, and this flag marks the row as a user. TFUserGrup
    // writes true in the same place.
    if (TDDField *f = set.findField(u"YGRUBU"_s))
        f->setValue(false);
    // A new user starts without rights; an administrator raises the level.
    if (TDDField *f = set.findField(u"YETKISI"_s))
        f->setValue(0);
    // The focus is set from a zero timer, once the events now in progress are done, so that later
    // steps of the insert do not take it away. The editor may be gone or its page hidden by then,
    // hence the guarded pointer and the visibility test.
    const QPointer<QLineEdit> code = editorOf(u"KODU"_s);
    QTimer::singleShot(0, this, [code] {
        if (code && code->isVisible())
            code->setFocus();
    });
}

// Decides what goes into SIFRESI. Text typed in the password box wins; otherwise a value changed
// directly in the field is converted; otherwise nothing is touched. An empty box therefore means
// "keep the password", and saving a user after changing only the e-mail leaves it alone.
void TFUser::tDBGBeforePost(TDDSet &set)
{
    TFStdDev::tDBGBeforePost(set);
    TDDField &password = set.fieldByName(u"SIFRESI"_s);
    QString stored;
    if (DBSifre->isModified() && !DBSifre->text().isEmpty())
        stored = vp::UserAdmin::storedPassword(DBSifre->text());
    else if (password.Value() != password.OldValue())
        // Typed elsewhere (the list's cell): stored as its hash all the same.
        stored = vp::UserAdmin::storedPasswordValue(password.AsString());
    // Writes only when the result differs from what the field holds. SIFRESIFRELI is reset along
    // with the value so that the flag and the password change in the same post.
    if (!stored.isEmpty() && stored != password.AsString()) {
        password.setValue(stored);
        if (TDDField *f = set.findField(u"SIFRESIFRELI"_s))
            f->setValue(false);
    }
    // Covers a row that reaches the post without the flag, so that null is not stored. An existing
    // true or false is kept.
    if (TDDField *f = set.findField(u"YGRUBU"_s); f && f->IsNull())
        f->setValue(false);
}

void TFUser::tDBGAfterPost(TDDSet &set)
{
    TFStdDev::tDBGAfterPost(set);
    // Emptied after a successful post, so the plain text does not stay on screen and a second save
    // of the same row does not convert it again.
    DBSifre->clear();
    DBSifre->setModified(false);
}

void TFUser::tDBGAfterScroll(TDDSet &set)
{
    TFStdDev::tDBGAfterScroll(set);
    loadRow();
}

void TFUser::tDBGAfterCancel(TDDSet &set)
{
    TFStdDev::tDBGAfterCancel(set);
    loadRow();
}

void TFUser::tDBGBeforeDelete(TDDSet &set)
{
    TFStdDev::tDBGBeforeDelete(set);
    // The confirmation comes first, so m_deletedCode is replaced only once it has returned
    // normally. The code must be read here because AfterDelete runs when the row is gone and can
    // no longer supply it.
    m_admin.confirmDeletion();
    m_deletedCode = set.fieldByName(u"KODU"_s).AsString();
}

// Order matters: the warehouse list is rebuilt for this row's branch codes before m_switches looks
// for the row's warehouse id in it. The password box is emptied first, so text typed for one user
// cannot be posted to the next.
void TFUser::loadRow()
{
    DBSifre->clear();
    DBSifre->setModified(false);
    reopenWarehouses(fieldText(tDBG, u"SKODU"_s));
    m_switches.load();
    fillCalendarSources();
}

void TFUser::reopenWarehouses(const QString &branchCodes)
{
    TFSDM &m = sdm();
    const QString filter = branchCodes.trimmed().isEmpty()
        ? tDepo.eFilter
        : TFSDM::BranchCodeListFilter(branchCodes);
    // loadRow() calls this on every scroll, and neighbouring users often share their branches.
    // When the filter is unchanged and the dataset is open, the list is kept and no query is sent.
    if (tDepo.isActive() && filter == tDepo.eFilter)
        return;
    tDepo.close();
    tDepo.eFilter = filter;
    DBDepo->clear();
    try {
        // Without a DEPO table the list simply stays empty, and the combo was already cleared
        // above.
        if (!m.TableExists(u"DEPO"_s))
            return;
        tDepo.open();
        // These positions follow the order in eColumns, "DEPOID, DEPOADI". Changing that text
        // means changing them as well.
        const int id = 0;
        const int name = 1;
        for (int r = 0; r < tDepo.recordCount(); ++r)
            DBDepo->addItem(tDepo.valueAt(r, name).toString(), tDepo.valueAt(r, id).toInt());
    } catch (const vp::sql::SqlError &e) {
        m.AddSqlTrace(e.message(), true);
    }
}

void TFUser::fillCalendarSources()
{
    m_filling = true;
    LBTakvim->clear();
    auto *onlySelf = findChild<QLabel *>(u"LblTakvim"_s);
    const bool row = tDBG.isActive() && tDBG.currentRow() >= 0;
    if (row) {
        // A comma is put at both ends so that each id can be searched with its commas. In
        // ",12,30," the search for ",1," finds nothing, whereas a bare "1" would match inside 12.
        // The stored text must have no blanks around the ids for this to work.
        const QString sources = u","_s + fieldText(tDBG, u"TAKVIMKAYNAK"_s) + u","_s;
        TDDField *id = tDBG.findField(u"USERID"_s);
        try {
            // The row's own id is passed along, or 0 while it has none, as with a user not yet
            // saved.
            for (const auto &[userId, name] :
                m_admin.calendarCandidates(id && !id->IsNull() ? id->AsInteger() : 0)) {
                auto *item = new QListWidgetItem(name, LBTakvim);
                item->setData(Qt::UserRole, userId);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(sources.contains(u","_s + QString::number(userId) + u","_s)
                        ? Qt::Checked
                        : Qt::Unchecked);
            }
        } catch (const vp::sql::SqlError &e) {
            sdm().AddSqlTrace(e.message(), true);
        }
    }
    // The label saying that only the user's own calendar applies is shown when no box is ticked.
    // It is set here because the itemChanged handler, which does the same for user changes, is off
    // during the fill.
    bool any = false;
    for (int i = 0; i < LBTakvim->count(); ++i)
        any = any || LBTakvim->item(i)->checkState() == Qt::Checked;
    if (onlySelf)
        onlySelf->setVisible(!any);
    LBTakvim->setEnabled(row && (tDBG.state() != DataSetState::Browse || tDBG.AutoEdit));
    m_filling = false;
}

// Editor and field are both set, then the warehouses are reopened for the new codes and
// m_switches.load() looks the stored warehouse up in the new list. If that warehouse is no longer
// offered, the combo turns blank while the field keeps its id. An unchanged choice does nothing.
void TFUser::BtnSubelerClick()
{
    if (!tDBG.isActive() || tDBG.currentRow() < 0)
        return;
    QLineEdit *editor = editorOf(u"SKODU"_s);
    const QString before = editor->text();
    const QString picked
        = sdm().PickCodeList(u"SELECT SUBEKODU+' '+SUBEADI FROM SUBELER "_s, before);
    if (picked == before)
        return;
    editor->setText(picked);
    tDBG.fieldByName(u"SKODU"_s).setValue(picked.isEmpty() ? QVariant() : QVariant(picked));
    reopenWarehouses(picked);
    m_switches.load();
}

// Does one of two things. With a code in the editor it opens the group form filtered to that code
// and changes nothing here; with an empty editor it lets the user pick a group and copies its code
// into the row.
void TFUser::BtnGrupClick()
{
    vp::gui::FormOpener *opener = vp::gui::FormOpener::current();
    if (!opener)
        return;
    QLineEdit *editor = editorOf(u"GRUBU"_s);
    const QString code = editor->text().trimmed();
    QPointer<vp::gui::TFormML> form;
    if (!code.isEmpty()) {
        opener->OpenForm(u"TFUserGrup"_s, form, 1, this, false, u"KODU="_s + SqlQuote(code));
        return;
    }
    if (opener->ShowPickForm(u"TFUserGrup"_s, form) != vp::gui::mrPicked)
        return;
    // The picked key goes into the SQL text as a number, so anything that does not convert ends
    // the action. The key is a USERID, while GRUBU holds a code, which is why the code is fetched
    // first.
    bool numeric = false;
    const int id = vp::gui::chosenKey().toInt(&numeric);
    if (!numeric)
        return;
    const QString picked
        = sdm().SqlScalarStr(u"SELECT KODU FROM [USER] WHERE USERID="_s + QString::number(id));
    // The row is checked again because the pick form was open in between, and the query may have
    // found no code.
    if (picked.isEmpty() || !tDBG.isActive() || tDBG.currentRow() < 0)
        return;
    editor->setText(picked);
    tDBG.fieldByName(u"GRUBU"_s).setValue(picked);
}

void TFUser::AYazdirExecute()
{
    sdm().ShowMessageForm(u"Güvenlik Açısından Bu Bilgiler Yazdırılamaz"_s);
}

// ---------------------------------------------------------------------------------------------
// Groups

TFUserGrup::TFUserGrup(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
    , tRights(nullptr, &module)
    , m_switches(tDBG)
    , m_admin(module)
{
    setObjectName(u"FUserGrup"_s);
    setWindowTitle(u"Grup Tanımları"_s);
    tDBG.eTableName = u"USER"_s;
    tDBG.eOrder = u"KODU"_s;
    tDBG.addFields(vp::tables::users());
    copyExclusions << u"USERID"_s << u"SIFRESI"_s << u"SIFRESIFRELI"_s;
    setFieldLabel(u"KODU"_s, u"Grup Kodu"_s);
    setFieldLabel(u"ADI"_s, u"Grup Adı"_s);
    setSharedUserLabels(*this);

    tRights.eTableName = u"USERD"_s;
    tRights.addFields(vp::tables::userd());
    tRights.eOrder = u"FORM"_s;
    // The rights grid is a detail of the current group: :KODU takes the group's code, so the rows
    // change as the user moves through the groups.
    tRights.setMaster(&tDBG);
    tRights.eMasterDetayFilter = u"KODU = :KODU"_s;
    // The detail filter selects existing rows but does not fill new ones. Without this value a new
    // right would belong to no group and drop out of the list at the next open.
    tRights.OnNewRecord
        = [this](TDDSet &set) { set.fieldByName(u"KODU"_s).setValue(fieldText(tDBG, u"KODU"_s)); };
    const struct
    {
        const char16_t *field;
        const char16_t *label;
    } rightLabels[] = { { u"FORM", u"Form" }, { u"LISTE", u"Liste" }, { u"EKLE", u"Ekle" },
        { u"YENILE", u"Yenile" }, { u"SIL", u"Sil" }, { u"SEC", u"Seç" }, { u"COGALT", u"Çoğalt" },
        { u"YAZDIR", u"Yazdır" }, { u"DETAY", u"Detay" }, { u"RAPOR", u"Listele" } };
    for (const auto &l : rightLabels)
        tRights.setDisplayLabel(QString::fromUtf16(l.field), QString::fromUtf16(l.label));
    tRights.setDisplayLabel(u"GORUNTULE"_s, u"Görüntüle"_s);
    // The rows are the group's: its code and the keys need no column.
    tRights.AfterOpen = [this](TDDSet &set) {
        hideColumns(RDBD, set, { u"USERDID"_s, u"USERID"_s, u"FGRUBU"_s, u"KODU"_s });
    };
    setRecordDataSet(&tRights);
    tDBG.AfterDelete = [this](TDDSet &) { m_admin.deleteRightsOf(m_deletedCode); };
    maskPasswordColumn(DBG, tDBG);

    menu = new QMenuBar(this);
    menu->setObjectName(u"MainMenu"_s);
    TumModulleriEkle = menu->addAction(u"Tüm Modülleri Ekle"_s);
    TumModulleriEkle->setObjectName(u"TumModulleriEkle"_s);
    TumYetkileriKaldir = menu->addAction(u"Seçili Satırdaki Tüm Yetkileri Kaldır"_s);
    TumYetkileriKaldir->setObjectName(u"TumYetkileriKaldir"_s);
    TumYetkileriVer = menu->addAction(u"Seçili Satırdaki Tüm  Yetkileri Ver"_s);
    TumYetkileriVer->setObjectName(u"TumYetkileriVer"_s);
    BaskaGrubunDetaylari = menu->addAction(u"Başka Grubun Detaylarını Al"_s);
    BaskaGrubunDetaylari->setObjectName(u"BaskaGrubunDetaylari"_s);
    layout()->setMenuBar(menu);
    connect(TumModulleriEkle, &QAction::triggered, this,
        [this] { runAction([this] { TumModulleriEkleClick(); }); });
    connect(TumYetkileriKaldir, &QAction::triggered, this,
        [this] { runAction([this] { SetCurrentRights(false); }); });
    connect(TumYetkileriVer, &QAction::triggered, this,
        [this] { runAction([this] { SetCurrentRights(true); }); });
    connect(BaskaGrubunDetaylari, &QAction::triggered, this,
        [this] { runAction([this] { BaskaGrubunDetaylariniAlClick(); }); });

    auto *columns = new QWidget(LC);
    auto *columnsLayout = new QHBoxLayout(columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    auto *general = new QGroupBox(u"Grup Bilgileri"_s, columns);
    general->setObjectName(u"GBGrup"_s);
    auto *form = new QFormLayout(general);
    QLineEdit *code = lineEditor(u"KODU"_s, 15);
    vp::gui::upperCaseAsTyped(code);
    form->addRow(fieldLabel(u"KODU"_s), code);
    bindEditor(code, u"KODU"_s);
    QLineEdit *name = lineEditor(u"ADI"_s, 30);
    form->addRow(fieldLabel(u"ADI"_s), name);
    bindEditor(name, u"ADI"_s);
    QComboBox *level = levelCombo(general, u"DBYETKISI"_s);
    form->addRow(UserLevelLabel, level);
    bindEditor(level, u"YETKISI"_s);

    LblYetkiKapali = new QLabel(u"Modül Bazında Yetki Seviyesi Devrede Değil"_s, general);
    LblYetkiKapali->setObjectName(u"LblYetkiKapali"_s);
    LblYetkiKapali->setStyleSheet(u"color: red;"_s);
    form->addRow(LblYetkiKapali);
    // Label and combo are collected together, so FormShow() can hide each pair when module levels
    // are switched off.
    for (const auto &[field, caption] : { std::pair { u"YETKISIOTEL"_s, u"Otel Yetki Seviyesi"_s },
             std::pair { u"YETKISIKVS"_s, u"KVS Yetki Seviyesi"_s },
             std::pair { u"YETKISIPOS"_s, u"POS Yetki Seviyesi"_s },
             std::pair { u"YETKISIPERSONEL"_s, u"Personel Yetki Seviyesi"_s } }) {
        QComboBox *box = levelCombo(general, u"DB"_s + field);
        auto *label = new QLabel(caption, general);
        form->addRow(label, box);
        bindEditor(box, field);
        moduleLevelEditors << label << box;
    }
    columnsLayout->addWidget(general, 1);

    auto *flags = new QWidget(columns);
    auto *flagsLayout = new QVBoxLayout(flags);
    flagsLayout->setContentsMargins(0, 0, 0, 0);
    GBGiris = new QGroupBox(u"Giriş İzinleri"_s, flags);
    GBGiris->setObjectName(u"GBGiris"_s);
    auto *entry = new QVBoxLayout(GBGiris);
    for (const auto &[field, caption] :
        { std::pair { u"ONBURO"_s, u"OTEL"_s }, std::pair { u"KVS"_s, u"KVS"_s },
            std::pair { u"POS"_s, u"POS"_s }, std::pair { u"PERSONEL"_s, u"PERSONEL"_s } }) {
        QCheckBox *box = checkBox(GBGiris, field, caption);
        entry->addWidget(box);
        m_switches.bindCheck(box, field);
    }
    LblGirisKapali = new QLabel(u"Modül Bazında Giriş Sınırlaması Devrede Değil"_s, GBGiris);
    LblGirisKapali->setObjectName(u"LblGirisKapali"_s);
    LblGirisKapali->setStyleSheet(u"color: red;"_s);
    entry->addWidget(LblGirisKapali);
    flagsLayout->addWidget(GBGiris);

    auto *kvs = new QGroupBox(u"KVS Menü"_s, flags);
    kvs->setObjectName(u"GBKvsMenu"_s);
    auto *kvsLayout = new QGridLayout(kvs);
    const std::pair<QString, QString> kvsItems[] = { { u"KVSISLEMLER"_s, u"İşlemler"_s },
        { u"KVSFATURA"_s, u"Fatura"_s }, { u"KVSDEMIRBAS"_s, u"Demirbaş"_s },
        { u"KVSDEVREMULK"_s, u"Devre Mülk"_s }, { u"KVSENTEGRASYON"_s, u"Entegrasyon"_s },
        { u"KVSSATISPAZARLAMA"_s, u"Satış Pazarl."_s }, { u"STOK"_s, u"Stok"_s },
        { u"SATINALMA"_s, u"Satınalma"_s }, { u"MUHASEBE"_s, u"Muhasebe"_s },
        { u"RAPORLAR"_s, u"Raporlar"_s } };
    // Fills the grid row by row in two columns: the fifth item has at = 4 and lands in row 2,
    // column 0.
    int at = 0;
    for (const auto &[field, caption] : kvsItems) {
        QCheckBox *box = checkBox(kvs, field, caption);
        kvsLayout->addWidget(box, at / 2, at % 2);
        m_switches.bindCheck(box, field);
        ++at;
    }
    flagsLayout->addWidget(kvs);
    columnsLayout->addWidget(flags, 1);

    auto *hotel = new QGroupBox(u"Otel Menü Sınırlamaları"_s, columns);
    hotel->setObjectName(u"GBOtelMenu"_s);
    auto *hotelLayout = new QGridLayout(hotel);
    // Fills downwards with seven boxes to a column: the tenth item has at = 9, lands in row 2,
    // column 1, and is named OtelMenu10.
    at = 0;
    for (const QString &item : vp::UserAdmin::hotelMenuItems()) {
        // The caption is also the key. loadRow() looks for it in the stored list and
        // hotelMenuChanged() saves it, so a box whose text is changed no longer matches what the
        // rows hold.
        auto *box = new QCheckBox(item, hotel);
        box->setObjectName(u"OtelMenu"_s + QString::number(at + 1));
        hotelLayout->addWidget(box, at % 7, at / 7);
        connect(box, &QCheckBox::toggled, this, [this] { hotelMenuChanged(); });
        hotelMenuBoxes << box;
        ++at;
    }
    columnsLayout->addWidget(hotel, 1);
    LCLayout->addWidget(columns);
}

QLineEdit *TFUserGrup::lineEditor(const QString &field, int length)
{
    auto *e = new QLineEdit(LC);
    e->setObjectName(u"DB"_s + field);
    e->setMaxLength(length);
    m_editors.insert(field, e);
    return e;
}

void TFUserGrup::FormShow()
{
    m_admin.prepareModuleLevelColumns();
    TFStdDev::FormShow();
    // The two settings are shown differently when off. Entry boxes stay visible under a changed
    // title and a red note, while the module level editors disappear and only their note remains.
    const bool entry = m_admin.moduleEntryRestriction();
    const bool levels = m_admin.moduleLevels();
    GBGiris->setTitle(sdm().TranslateText(
        entry ? u"Giriş İzinleri"_s : u"Giriş İzinleri (Şuan AKTİF DEĞİLDİR)"_s));
    LblGirisKapali->setVisible(!entry);
    for (QWidget *w : std::as_const(moduleLevelEditors))
        w->setVisible(levels);
    LblYetkiKapali->setVisible(!levels);
    loadRow();
}

void TFUserGrup::RecordShow()
{
    TFStdDev::RecordShow();
    loadRow();
}

void TFUserGrup::tDBGBeforeOpen(TDDSet &set)
{
    TFStdDev::tDBGBeforeOpen(set);
    set.eFilter = withOpenerFilter(vp::UserAdmin::groupListFilter(), openerFilter());
}

void TFUserGrup::tDBGAfterOpen(TDDSet &set)
{
    TFStdDev::tDBGAfterOpen(set);
    hideColumns(DBG, set, { u"SIFRESI"_s, u"SIFRESIFRELI"_s });
    loadRow();
}

void TFUserGrup::tDBGNewRecord(TDDSet &set)
{
    TFStdDev::tDBGNewRecord(set);
    if (TDDField *f = set.findField(u"YGRUBU"_s))
        f->setValue(true);
    if (TDDField *f = set.findField(u"YETKISI"_s))
        f->setValue(0);
}

void TFUserGrup::tDBGBeforePost(TDDSet &set)
{
    TFStdDev::tDBGBeforePost(set);
    TDDField &password = set.fieldByName(u"SIFRESI"_s);
    // This form has no password box, so the one case to handle is a value changed directly in the
    // field. It is converted like the same case in the user form, and an unchanged one is left
    // alone.
    if (password.Value() != password.OldValue()) {
        const QString stored = vp::UserAdmin::storedPasswordValue(password.AsString());
        if (stored != password.AsString())
            password.setValue(stored);
    }
}

void TFUserGrup::tDBGAfterScroll(TDDSet &set)
{
    TFStdDev::tDBGAfterScroll(set);
    loadRow();
}

void TFUserGrup::tDBGAfterCancel(TDDSet &set)
{
    TFStdDev::tDBGAfterCancel(set);
    loadRow();
}

void TFUserGrup::tDBGBeforeDelete(TDDSet &set)
{
    TFStdDev::tDBGBeforeDelete(set);
    m_admin.confirmDeletion();
    m_deletedCode = set.fieldByName(u"KODU"_s).AsString();
}

// The flag is needed for the hotel boxes, since setChecked() sends toggled and would write a
// half-loaded selection back to the row. The boxes of m_switches are protected by its own flag.
void TFUserGrup::loadRow()
{
    m_switches.load();
    m_loading = true;
    const QStringList checked = vp::UserAdmin::hotelMenuChecked(fieldText(tDBG, u"OTELMENU"_s));
    const bool row = tDBG.isActive() && tDBG.currentRow() >= 0;
    for (QCheckBox *box : std::as_const(hotelMenuBoxes)) {
        box->setChecked(checked.contains(box->text()));
        box->setEnabled(row && (tDBG.state() != DataSetState::Browse || tDBG.AutoEdit));
    }
    m_loading = false;
}

// Rebuilds the whole text from all boxes at each change, in the order the boxes were created. An
// equal text is not written, and an empty selection is stored as null.
void TFUserGrup::hotelMenuChanged()
{
    if (m_loading)
        return;
    QStringList checked;
    for (QCheckBox *box : std::as_const(hotelMenuBoxes))
        if (box->isChecked())
            checked << box->text();
    runAction([this, checked] {
        TDDField *f
            = tDBG.isActive() && tDBG.currentRow() >= 0 ? tDBG.findField(u"OTELMENU"_s) : nullptr;
        if (!f)
            return;
        const QString text = vp::UserAdmin::hotelMenuText(checked);
        if (f->AsString() != text)
            f->setValue(text.isEmpty() ? QVariant() : QVariant(text));
    });
}

// Gives the code of a saved group for the actions that add rights rows. A pending edit is posted
// first, so rights are not attached to a code that could still change or be cancelled. The order
// is fixed: editor contents go into the dataset, required fields are checked, then the row is
// posted. A caller that needs the level passes a pointer, and an unset level counts as 0.
QString TFUserGrup::currentGroup(int *level)
{
    if (tDBG.isActive() && tDBG.currentRow() >= 0 && tDBG.state() != DataSetState::Browse) {
        postEditors();
        ZorunluAlanKontrol();
        tDBG.post();
    }
    const QString code = fieldText(tDBG, u"KODU"_s).trimmed();
    if (code.isEmpty())
        sdm().ShowMessageAndAbort(u"Önce Grup Kaydı Oluşturunuz"_s);
    if (level) {
        TDDField *f = tDBG.findField(u"YETKISI"_s);
        *level = f && !f->IsNull() ? f->AsInteger() : 0;
    }
    return code;
}

void TFUserGrup::TumModulleriEkleClick()
{
    int level = 0;
    const QString code = currentGroup(&level);
    m_admin.addAllForms(code, level);
    // The rows are added from the code and level alone, not through tRights, so the open dataset
    // has to be read again to show them.
    TDDSet::ReopenDataSet(tRights);
}

void TFUserGrup::SetCurrentRights(bool granted)
{
    // With no rights row to change, the action ends quietly. TFYetkiTDev shows a message in the
    // same case.
    if (!tRights.isActive() || tRights.isEmpty())
        return;
    vp::UserAdmin::setCurrentRights(tRights, granted, true);
}

void TFUserGrup::BaskaGrubunDetaylariniAlClick()
{
    // The target group is settled and saved before the source is asked for, so backing out of the
    // question still leaves the group posted.
    const QString code = currentGroup();
    QString source;
    if (!m_admin.askCopySource(source))
        return;
    if (m_admin.copyGroupRights(code, source))
        TDDSet::ReopenDataSet(tRights);
}

// ---------------------------------------------------------------------------------------------
// Rights of one form

TFYetkiTDev::TFYetkiTDev(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
    , m_admin(module)
{
    setObjectName(u"FYetkiTDev"_s);
    setWindowTitle(u"Yetki Tanımlama"_s);
    tDBG.eTableName = u"USERD"_s;
    tDBG.eOrder = u"KODU"_s;
    tDBG.addFields(vp::tables::userd());
    // USERD holds the code but the grid also shows a name: each row's KODU is matched with KODU in
    // tLU_User, and ADI is taken from there. Those names are as current as tLU_User, which
    // FormShow() reopens.
    tDBG.addLookupField(u"ADI"_s, u"KODU"_s, &module.tLU_User, u"KODU"_s, u"ADI"_s);
    const struct
    {
        const char16_t *field;
        const char16_t *label;
    } labels[] = { { u"KODU", u"Kodu" }, { u"ADI", u"Adı" }, { u"FORM", u"Form" },
        { u"LISTE", u"Liste" }, { u"EKLE", u"Ekle" }, { u"YENILE", u"Yenile" }, { u"SIL", u"Sil" },
        { u"SEC", u"Seç" }, { u"COGALT", u"Çoğalt" }, { u"YAZDIR", u"Yazdır" },
        { u"DETAY", u"Detay" }, { u"RAPOR", u"Listele" } };
    for (const auto &l : labels)
        setFieldLabel(QString::fromUtf16(l.field), QString::fromUtf16(l.label));

    menu = new QMenuBar(this);
    menu->setObjectName(u"MainMenu"_s);
    GruplariEkle = menu->addAction(u"Grupları Ekle"_s);
    GruplariEkle->setObjectName(u"GruplariEkle"_s);
    TumYetkileriVer = menu->addAction(u"Kullanıcıya Tüm Yetkileri Ver"_s);
    TumYetkileriVer->setObjectName(u"TumYetkileriVer"_s);
    TumYetkileriAl = menu->addAction(u"Kullanıcıdan Tüm Yetkileri Al"_s);
    TumYetkileriAl->setObjectName(u"TumYetkileriAl"_s);
    KullanicilariEkle = menu->addAction(u"Kullanıcıları Ekle"_s);
    KullanicilariEkle->setObjectName(u"KullanicilariEkle"_s);
    KullanicilariEkle->setVisible(false);
    layout()->setMenuBar(menu);
    connect(GruplariEkle, &QAction::triggered, this,
        [this] { runAction([this] { GruplariEkleClick(); }); });
    connect(KullanicilariEkle, &QAction::triggered, this,
        [this] { runAction([this] { KullanicilariEkleClick(); }); });
    connect(TumYetkileriVer, &QAction::triggered, this,
        [this] { runAction([this] { SetCurrentRights(true); }); });
    connect(TumYetkileriAl, &QAction::triggered, this,
        [this] { runAction([this] { SetCurrentRights(false); }); });
}

// A single slot shared by all instances, returned by reference so that openRightsEditor() can fill
// it before the form exists. It holds the caption of the latest request.
QString &TFYetkiTDev::currentCaption()
{
    static QString caption;
    return caption;
}

void TFYetkiTDev::receiveOpenRequest(const vp::gui::FormOpenRequest &request)
{
    TFStdDev::receiveOpenRequest(request);
    // Copied into the instance when the request arrives, so a later request for another form
    // cannot change the caption this one works with.
    m_caption = currentCaption();
}

void TFYetkiTDev::FormShow()
{
    // Refreshed so that users and groups added since the last read get their names in the lookup
    // column. A failure is traced and the form opens anyway.
    try {
        TDDSet::ReopenDataSet(sdm().tLU_User);
    } catch (const vp::sql::SqlError &e) {
        sdm().AddSqlTrace(e.message(), true);
    }
    TFStdDev::FormShow();
    hideColumns(DBG, tDBG, { u"USERDID"_s, u"USERID"_s, u"FGRUBU"_s });
    mnuFormCaption->setText(m_caption + u' ' + sdm().TranslateText(u"Yetkileri"_s));
}

void TFYetkiTDev::tDBGNewRecord(TDDSet &set)
{
    TFStdDev::tDBGNewRecord(set);
    // A new row gets the plain caption, which is one of the two names openRightsEditor() filters
    // by, so it stays in the list after a reopen.
    set.fieldByName(u"FORM"_s).setValue(m_caption);
}

void TFYetkiTDev::GruplariEkleClick()
{
    // Without a caption there is no form to give rights on, so no rows are added.
    if (m_caption.isEmpty())
        return;
    m_admin.addMissingGroups(m_caption);
    TDDSet::ReopenDataSet(tDBG);
}

void TFYetkiTDev::KullanicilariEkleClick()
{
    if (m_caption.isEmpty())
        return;
    m_admin.addMissingUsers(m_caption);
    TDDSet::ReopenDataSet(tDBG);
}

void TFYetkiTDev::SetCurrentRights(bool granted)
{
    if (!tDBG.isActive() || tDBG.isEmpty())
        sdm().ShowMessageAndAbort(granted ? u"Önce Grup ve Kullanıcıları Ekleyiniz..."_s
                                          : u"Önce Grup ve Kullaıcıları Ekleyiniz..."_s);
    vp::UserAdmin::setCurrentRights(tDBG, granted, false);
}

// ---------------------------------------------------------------------------------------------

namespace vp::gui {

// These names are the ones callers pass to the opener, such as "TFUserGrup" in BtnGrupClick() and
// "TFYetkiTDev" below. A name changed here must be changed there too.
void registerUserScreens(FormRegistry &registry)
{
    addModuleForm<TFUser>(registry, u"TFUser"_s);
    addModuleForm<TFUserGrup>(registry, u"TFUserGrup"_s);
    addModuleForm<TFYetkiTDev>(registry, u"TFYetkiTDev"_s);
}

int openRightsEditor(FormOpener &opener, const QString &formCaption, QWidget *callingForm)
{
    // Has to be set before OpenForm(), because the form copies it while receiving the request. The
    // filter cannot stand in for it, as it names two forms.
    TFYetkiTDev::currentCaption() = formCaption;
    QPointer<TFormML> form;
    // For the caption Stok the filter takes the rows of both "Stok" and "Stok Menu". The outer
    // parentheses keep the OR together if another condition is joined with AND, and SqlQuote()
    // handles captions that contain a quote.
    const int result = opener.OpenForm(u"TFYetkiTDev"_s, form, 0, callingForm, true,
        u"(FORM="_s + SqlQuote(formCaption) + u" OR FORM="_s + SqlQuote(formCaption + u" Menu"_s)
            + u')');
    // Cleared whatever the result is, since rights may have been changed in the form before it was
    // closed in any way. Otherwise later checks could go on using the old values.
    ClearRightsCache();
    return result;
}

} // namespace vp::gui
