// Combo box item lists kept as text files in the OPT folder.
#pragma once

#include <QString>

class QComboBox;
class TFSDM;

/// Loads the combo box's items from its list file (the combo box's object name + ".txt" when no
/// file name is given); without a list file the items it holds are saved as one.
void LoadComboItems(TFSDM &sdm, QComboBox *combo, const QString &fileName = {});
