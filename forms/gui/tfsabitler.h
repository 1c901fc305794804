// The constants editor "Sabitler": the named constants of the look-ups, in OPTIONS of the set-up
// database.
#pragma once

#include "forms/gui/tfstddev.h"

class TFSabitler : public TFStdDev
{
    Q_OBJECT
public:
    TFSabitler(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void tDBGAfterOpen(TDDSet &set) override;
    /// Stamps the row for the current look-up (vp::stampConstant).
    void tDBGBeforePost(TDDSet &set) override;
};
