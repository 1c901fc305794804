// The form list "Form Listesi": the configuration rows of the list forms (FORMLAR) with their
// designed fields (FORMDETAY).
#pragma once

#include "forms/gui/tfstddev.h"

class QPushButton;

class TFFormList : public TFStdDev
{
    Q_OBJECT
public:
    TFFormList(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The designed fields of the listed form, shown in the record grid.
    TDDSet tFormDetay;
    /// The record page's panel whose click opens the designed fields.
    QPushButton *Panel5 = nullptr;

    void FormCreate() override;
    void tDBGNewRecord(TDDSet &set) override;
    void Panel5Click();
    /// Deletes every designed field of the form after the user's confirmation.
    void DeleteAllDesignedFields();
};
