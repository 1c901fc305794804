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
        TDDField *f = hasRow ? set.findField(b.field) : nullptr;
        const QString text = f ? f->typedText() : QString();
        const QSignalBlocker block(b.editor);
        if (auto *e = qobject_cast<QLineEdit *>(b.editor)) {
            e->setText(text);
            e->setModified(false);
        } else if (auto *e = qobject_cast<QPlainTextEdit *>(b.editor)) {
            e->setPlainText(text);
        } else if (auto *e = qobject_cast<QComboBox *>(b.editor)) {
            if (e->isEditable())
                e->setEditText(text);
            else
                e->setCurrentIndex(e->findText(text));
        } else if (auto *e = qobject_cast<QDateEdit *>(b.editor)) {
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
        if (!f || !f->isDataField())
            continue;
        if (auto *e = qobject_cast<QDateEdit *>(b.editor)) {
            const QDate d = e->date();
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
        if (text == f->typedText())
            continue;
        try {
            f->setTypedText(text);
        } catch (const vp::sql::SqlError &) {
            // What cannot be read stays in its editor to be put right.
            b.editor->setFocus();
            throw;
        }
    }
}

} // namespace vp::gui
