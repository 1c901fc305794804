// "Kredi Yükleme": the payment a spending card is loaded with, in TL, a foreign currency or by
// card, and the amount in TL it makes at the day's rate; it closes with OK once the amount in TL
// is above 0.
#pragma once

#include "forms/gui/tfsimple.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vp::park {
class CreditLoading;
}

class TFPKrediYukleme : public TFSimple
{
    Q_OBJECT
public:
    TFPKrediYukleme(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The loading the dialog takes the payment for; its record is shown and filled.
    void setLoading(vp::park::CreditLoading *loading);

    void FormShow() override;
    /// "F5: Ödeme Al" (KrediOnayla): closes with OK when the amount in TL is above 0.
    void BtnPostClick() override;
    /// The amount in TL again from the amount and the currency (TutarHesapla).
    void TutarHesapla();

    QLabel *lblKartBakiye = nullptr;
    QLabel *lblAdSoyad = nullptr;
    QLineEdit *DBTeVPara = nullptr;
    QComboBox *cbDoviz = nullptr;
    QLabel *lblKPara = nullptr;
    QAction *aOdemeAl = nullptr;
    /// The amount buttons 5 ... 500 and the currency buttons by caption.
    QList<QPushButton *> paraButonlari;
    QList<QPushButton *> dovizButonlari;

private:
    void goster();

    vp::park::CreditLoading *m_loading = nullptr;
    bool m_updating = false;
};
