// The department list "Departman Listesi": the revenue departments DEPART that folio postings are
// booked on, with their stores, accounting codes and income groups.
#pragma once

#include "forms/gui/tfstddev.h"

class QLineEdit;
class QPushButton;

class TFDepartman : public TFStdDev
{
    Q_OBJECT
public:
    TFDepartman(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The stores and income groups are opened as look-ups.
    void FormCreate() override;
    void tDBGBeforePost(TDDSet &set) override;
    void tDBGBeforeDelete(TDDSet &set) override;
    /// The button beside "Olası Gelir Grubu": ticks the department's possible income groups.
    void BtnGelirGrubuClick();

    /// The record page's editor of a field.
    QLineEdit *editorOf(const QString &field) const;

    TDDSet tDepo;
    TDDSet tGelirGrup;
    QPushButton *BtnGelirGrubu = nullptr;
};
