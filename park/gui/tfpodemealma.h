// "Ödeme Alma": the payment at the desk in TL, a foreign currency or by card, with the change;
// it closes with OK only when the payment covers the amount due.
#pragma once

#include "forms/gui/tfsimple.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFPOdemeAlma : public TFSimple
{
    Q_OBJECT
public:
    TFPOdemeAlma(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    // The record exchanged with the caller: the amount due in TL and in the caller's currency
    // are set by the caller; the payment and the change are read back after OK.
    double TTUTAR = 0;
    double TDTUTAR = 0;
    double VPARA = 0;
    QString VDOVIZ = {};
    double VKUR = 1;
    double PUSTU = 0;
    QString PDOVIZ = {};

    /// The caption of the balance box ("Karttaki &Bakiye" unless the caller replaces it).
    void setBakiyeBasligi(const QString &caption);
    /// The amount due in USD, EURO and GBP as the caller computed them.
    void setDovizTutarlari(const QString &usd, const QString &euro, const QString &gbp);
    /// The exact-amount button pays TDTUTAR in this currency (its caption).
    void setTamTutarDovizi(const QString &doviz);

    /// The payment covers the amount due.
    bool karsiliyor() const { return m_karsiliyor; }
    /// The paid amount typed or set by a button, read with the decimal comma or point.
    double odenen() const;
    void setOdenen(double tutar);
    void setOdemeDovizi(const QString &doviz);
    void setParaUstuDovizi(const QString &doviz);

    void FormShow() override;
    /// F5 "F5: Ödeme Al": closes with OK when the payment covers the amount due.
    void BtnPostClick() override;
    /// ESC "ESC: &Vazgeç".
    void BtnVazgecClick() override;
    /// F8 "F8: Tutar Al-TL": the amount due in TL, paid in TL.
    void TutarAlTL();
    /// The exact-amount button: the amount due in the caller's currency.
    void TamTutar();
    /// Figures the rate, the change and the cover again.
    void Hesapla();

    QGroupBox *gbBakiye = nullptr;
    QLabel *lblTutar = nullptr;
    QLabel *lblUsd = nullptr;
    QLabel *lblEuro = nullptr;
    QLabel *lblGbp = nullptr;
    QLineEdit *edOdenen = nullptr;
    QComboBox *cbDoviz = nullptr;
    QPushButton *btnTamTutar = nullptr;
    QLineEdit *edParaUstu = nullptr;
    QComboBox *cbParaUstuDoviz = nullptr;
    QAction *aOdemeAl = nullptr;
    QAction *aTutarAl = nullptr;
    /// The money buttons 5 ... 500 and the currency buttons by caption.
    QList<QPushButton *> paraButonlari;
    QList<QPushButton *> dovizButonlari;

private:
    TFSDM &m_sdm;
    bool m_karsiliyor = false;
    bool m_updating = false;
};
