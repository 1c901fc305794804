// "Kredi İade": what the guest loaded and is paid back at the exit, asked once more before the
// refund is made.
#pragma once

#include "forms/gui/tfsimple.h"

class QLabel;

namespace vp::park {
class CreditRefund;
}

class TFKrediIade : public TFSimple
{
    Q_OBJECT
public:
    TFKrediIade(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The refund whose record is shown and whose question the dialog asks.
    void setRefund(vp::park::CreditRefund *refund);

    /// "İade İşlemi": the question "İade İşlemi Yapılacak. Devam Edilsin mi?" sets the flag,
    /// then the dialog closes with OK.
    void BtnPostClick() override;

    QLabel *lblAdSoyad = nullptr;
    QLabel *lblVatNo = nullptr;
    QLabel *lblTarihler = nullptr;
    QLabel *lblIadeTutari = nullptr;
    QLabel *lblNakitY = nullptr;
    QLabel *lblNakitIade = nullptr;
    QLabel *lblVisaY = nullptr;
    QLabel *lblVisaIade = nullptr;
    /// "ANAHTAR İADE EDİLMEMİŞ", shown while the guest holds a locker key.
    QLabel *lblAnahtar = nullptr;

private:
    vp::park::CreditRefund *m_refund = nullptr;
};
