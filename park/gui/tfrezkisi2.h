// "Misafir Bilgisi": the name and identity number of a person a spending card is sold to without
// a lost card.
#pragma once

#include "forms/gui/tfsimple.h"
#include "park/lostcardsale.h"

class QLineEdit;

class TFRezKisi2 : public TFSimple
{
    Q_OBJECT
public:
    TFRezKisi2(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void setRecord(const vp::park::GuestRecord &guest);
    /// The person as typed.
    vp::park::GuestRecord record() const;

    void FormShow() override;
    /// Closes with OK once the names and the identity number are given ("Lütfen Doldurunuz").
    void BtnPostClick() override;

    QLineEdit *dbMKartNo = nullptr;
    QLineEdit *dbAd = nullptr;
    QLineEdit *dbSoyad = nullptr;
    QLineEdit *dbVatNo = nullptr;

private:
    TFSDM &m_sdm;
    vp::park::GuestRecord m_guest;
};
