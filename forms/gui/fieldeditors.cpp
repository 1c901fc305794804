/*
 * Moves values between the fields of a dataset and the widgets bound to them by field name. load
 * shows the fields and store writes back what differs from them, both in the order of the bind
 * calls and with a branch for each kind of widget. A lookup field is shown by its result text but
 * read and written through its key field, which the combo items carry as data. Bindings whose
 * editor is null are passed over.
 */
#include "forms/gui/fieldeditors.h"

#include "core/tddset.h"
#include "platform/sql/sqlconnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace vp::gui {

namespace {

    /// The key field a lookup field is chosen through (null for any other field).
    TDDField *lookupKeyOf(const TDDSet &set, const TDDField *f)
    {
        if (!f || f->role != vp::FieldRole::Lookup || !f->LookupDataSet)
            return nullptr;
        TDDField *key = set.findField(f->KeyFields);
        // store writes the choice into this field, so a key that is not a data field does not
        // count.
        return key && key->isDataField() ? key : nullptr;
    }

} // namespace

bool fillLookupCombo(QComboBox *combo, const TDDField &lookupField)
{
    const QSignalBlocker block(combo);
    combo->clear();
    TDDSet *looked = lookupField.LookupDataSet;
    if (!looked)
        return false;
    try {
        // The looked-up dataset is left open afterwards, and one already open is listed as it
        // stands, without a new read.
        if (!looked->isActive())
            looked->open();
    } catch (const vp::sql::SqlError &) {
        // A list that cannot be read offers no choice.
        return false;
    }
    // valueAt takes column positions, so both names are turned into positions once, before the
    // rows are read.
    int keyAt = -1;
    int resultAt = -1;
    for (int c = 0; c < looked->fieldCount(); ++c) {
        const QString name = looked->field(c).FieldName;
        if (name.compare(lookupField.LookupKeyFields, Qt::CaseInsensitive) == 0)
            keyAt = c;
        if (name.compare(lookupField.LookupResultField, Qt::CaseInsensitive) == 0)
            resultAt = c;
    }
    if (keyAt < 0 || resultAt < 0)
        return false;
    // The result is the visible text and the key is the item data: a row with key 7 and result
    // "Ankara" becomes the item "Ankara" carrying 7.
    for (int r = 0; r < looked->recordCount(); ++r)
        combo->addItem(looked->valueAt(r, resultAt).toString(), looked->valueAt(r, keyAt));
    return true;
}

void FieldEditors::bind(QWidget *editor, const QString &fieldName)
{
    m_bindings << Binding { editor, fieldName };
}

QWidget *FieldEditors::first() const
{
    for (const Binding &b : m_bindings)
        if (b.editor)
            return b.editor;
    return nullptr;
}

QString FieldEditors::fieldOf(const QWidget *editor) const
{
    for (const Binding &b : m_bindings)
        if (b.editor == editor)
            return b.field;
    return QString();
}

void FieldEditors::load(const TDDSet &set, bool hasRow) const
{
    for (const Binding &b : m_bindings) {
        if (!b.editor)
            continue;
        // Without a row the field counts as missing, so the editors are blanked, while lookup
        // combos still get their list of choices.
        TDDField *f = hasRow ? set.findField(b.field) : nullptr;
        const QString text = f ? f->typedText() : QString();
        // Loading must not look like typing to whoever listens to the editor's signals.
        const QSignalBlocker block(b.editor);
        if (auto *e = qobject_cast<QLineEdit *>(b.editor)) {
            e->setText(text);
            e->setModified(false);
        } else if (auto *e = qobject_cast<QPlainTextEdit *>(b.editor)) {
            e->setPlainText(text);
        } else if (auto *e = qobject_cast<QComboBox *>(b.editor)) {
            const TDDField *named = set.findField(b.field);
            if (const TDDField *key = lookupKeyOf(set, named)) {
                // A lookup field offers the looked-up rows and shows the row's key among them.
                fillLookupCombo(e, *named);
                int at = -1;
                // Keys are compared as text, so the item data and the field need not hold the same
                // variant type. A null key matches no item and leaves the index at -1.
                for (int i = 0; hasRow && !key->IsNull() && i < e->count(); ++i)
                    if (e->itemData(i).toString() == key->AsString())
                        at = i;
                e->setCurrentIndex(at);
                // When the key is not among the rows, an editable box still shows the lookup
                // field's own text.
                if (e->isEditable())
                    e->setEditText(at >= 0 ? e->itemText(at) : text);
            } else if (e->isEditable())
                e->setEditText(text);
            else
                e->setCurrentIndex(e->findText(text));
        } else if (auto *e = qobject_cast<QDateEdit *>(b.editor)) {
            // A date edit cannot be empty, so its minimum date stands for "no value"; store turns
            // it back into null.
            if (!f || f->IsNull())
                e->setDate(e->minimumDate());
            else
                e->setDate(f->AsDateTime().date());
        } else if (auto *e = qobject_cast<QDoubleSpinBox *>(b.editor)) {
            e->setValue(f && !f->IsNull() ? f->AsFloat() : 0.0);
        } else if (auto *e = qobject_cast<QCheckBox *>(b.editor)) {
            e->setChecked(f && !f->IsNull() && f->AsBoolean());
        }
    }
}

void FieldEditors::store(TDDSet &set) const
{
    for (const Binding &b : m_bindings) {
        TDDField *f = b.editor ? set.findField(b.field) : nullptr;
        if (auto *combo = qobject_cast<QComboBox *>(b.editor.data())) {
            // A lookup choice writes the chosen row's key.
            if (TDDField *key = lookupKeyOf(set, f)) {
                // With no item selected the key keeps its value, so a key the list does not offer
                // survives a save. Text typed into an editable lookup box is not stored by itself.
                if (combo->currentIndex() >= 0
                    && (key->IsNull() || combo->currentData().toString() != key->AsString()))
                    key->setValue(combo->currentData());
                continue;
            }
        }
        if (!f || !f->isDataField())
            continue;
        if (auto *e = qobject_cast<QDateEdit *>(b.editor)) {
            const QDate d = e->date();
            // Only the dates are compared. A field holding 5 March 14:30 keeps its time while the
            // date is unchanged; another date is written at midnight. An empty field left at the
            // minimum date gives d == old and stays empty.
            const QDate old = f->IsNull() ? e->minimumDate() : f->AsDateTime().date();
            if (d != old)
                f->setValue(
                    d == e->minimumDate() ? QVariant() : QVariant(QDateTime(d, QTime(0, 0))));
            continue;
        }
        if (auto *e = qobject_cast<QDoubleSpinBox *>(b.editor)) {
            if (f->IsNull() || f->AsFloat() != e->value())
                f->setValue(e->value());
            continue;
        }
        if (auto *e = qobject_cast<QCheckBox *>(b.editor)) {
            // An unticked box leaves an empty field empty.
            if (f->IsNull() ? e->isChecked() : f->AsBoolean() != e->isChecked())
                f->setValue(e->isChecked());
            continue;
        }
        QString text;
        if (auto *e = qobject_cast<QLineEdit *>(b.editor))
            text = e->text();
        else if (auto *e = qobject_cast<QPlainTextEdit *>(b.editor))
            text = e->toPlainText();
        else if (auto *e = qobject_cast<QComboBox *>(b.editor))
            text = e->currentText();
        else
            continue;
        // typedText is the form load put into the editor, so an untouched text is never parsed
        // again or written.
        if (text == f->typedText())
            continue;
        try {
            f->setTypedText(text);
        } catch (const vp::sql::SqlError &) {
            // What cannot be read stays in its editor to be put right.
            b.editor->setFocus();
            // Fields bound earlier have already been set and later ones have not; the error goes
            // on to the caller.
            throw;
        }
    }
}

} // namespace vp::gui
