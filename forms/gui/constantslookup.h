// The constants look-ups of the list forms: a combo box whose items are the constants of its
// look-up in OPTIONS, chosen or added through the constants editor with F3.
#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class TFSDM;

namespace vp::gui {

/// Binds a combo box to the constants of the look-up named by the dataset and field it edits
/// (section "TREZ.ODEMETIPI" for field ODEMETIPI of tRez). Entering it or dropping it down lists
/// the section's active constants from the module's TSABITLER and makes the section the one the
/// constants editor saves under; F3 opens the constants editor "TFSabitler" to pick one. Owned
/// by the combo box.
class ConstantsLookup : public QObject
{
    Q_OBJECT
public:
    ConstantsLookup(
        TFSDM &module, QComboBox *combo, const QString &dataSetName, const QString &fieldName);

    QString section() const { return m_section; }
    /// The condition of the section's active constants.
    QString condition() const;
    /// Entering or dropping down: the section becomes current and the items are its constants.
    void refresh();
    /// F3: the constants editor in pick mode on the section; a chosen constant's name becomes
    /// the combo box's value.
    void pick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reopenConstants();

    TFSDM &m_module;
    QComboBox *m_combo;
    QString m_section;
};

/// Wires a combo box of a list form as a constants look-up (see ConstantsLookup).
ConstantsLookup *wireConstantsLookup(
    TFSDM &module, QComboBox *combo, const QString &dataSetName, const QString &fieldName);

} // namespace vp::gui
