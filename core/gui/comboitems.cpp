/*
 * Passes the combo box's present items to the module's loader and, when that succeeds, refills the
 * box with the list it returns; an editable box then gets back its text, which clearing removes.
 */
#include "core/gui/comboitems.h"

#include "core/tfsdm.h"

#include <QComboBox>

void LoadComboItems(TFSDM &sdm, QComboBox *combo, const QString &fileName)
{
    if (!combo)
        return;
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    if (!sdm.LoadComboItems(items, combo->objectName(), fileName))
        return;
    const QString current = combo->currentText();
    combo->clear();
    combo->addItems(items);
    if (combo->isEditable())
        combo->setEditText(current);
}
