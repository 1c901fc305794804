// Editors of a record page bound to the fields of a dataset's current row: shown from the row,
// written back into it before the row is saved.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class TDDField;
class TDDSet;

namespace vp::gui {

/// Fills a combo box with the rows of a lookup field's looked-up dataset: each item shows the
/// result field's value and carries the key's. False (and an empty list) when the looked-up
/// rows cannot be read.
bool fillLookupCombo(QComboBox *combo, const TDDField &lookupField);

/// Binds QLineEdit, QPlainTextEdit, QComboBox, QDateEdit, QDoubleSpinBox and QCheckBox editors to
/// fields by name.
class FieldEditors
{
public:
    void bind(QWidget *editor, const QString &fieldName);
    bool isEmpty() const { return m_bindings.isEmpty(); }
    /// The first bound editor still alive (null when none).
    QWidget *first() const;
    /// The field an editor is bound to (empty when it is not bound).
    QString fieldOf(const QWidget *editor) const;
    /// The editors show the current row of `set` (empty without a row).
    void load(const TDDSet &set, bool hasRow) const;
    /// The editors' values go into the current row of `set`, which must be in edit or insert;
    /// an editor whose text the field cannot take gets the focus and the error is raised.
    void store(TDDSet &set) const;

private:
    struct Binding
    {
        QPointer<QWidget> editor;
        QString field;
    };
    QList<Binding> m_bindings;
};

} // namespace vp::gui
