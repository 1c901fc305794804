// The locker key screens: the key sale, the key return, the key list and the block summary.
#pragma once

#include "core/tddset.h"
#include "forms/gui/tformml.h"
#include "park/anahtar.h"
#include "park/gui/parklistforms.h"

class QGridLayout;
class QLineEdit;
class QPushButton;
class TFDM;

namespace vp::gui {
class FormRegistry;
}

/// "Dolap Anahtar Satışı": the free keys as buttons; clicking one sells it to the card read.
class TFPAnahtar : public vp::gui::TFormML
{
    Q_OBJECT
public:
    TFPAnahtar(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Reads the card for a key; the screen tests set it, the input box by default.
    std::function<QString(const QString &anahtarNo)> KartOku;

    QLineEdit *AnahtarNo = nullptr;
    TDDSet tAnahtar;
    /// The key buttons of the shown keys, by number.
    QList<QPushButton *> anahtarButonlari() const { return m_buttons; }

    /// Sells ("Ver") the key or opens the return form ("Iade") for the card's person.
    void AnahtarVer(const QString &islem, int anahtarId, const QString &anahtarNo);
    /// Reopens the free keys with the search box's condition.
    void AnahtarlariAc();

private:
    void run(const std::function<void()> &body);
    TFSDM &m_sdm;
    vp::park::LockerKeyRules m_islem;
    QGridLayout *m_grid = nullptr;
    QList<QPushButton *> m_buttons;
};

/// "Anahtar Iade": the keys the current person holds on the key branch; clicking one returns
/// it, and the form closes when no key is left.
class TFAnahtarIade : public vp::gui::TFormML
{
    Q_OBJECT
public:
    /// `folyoNo` 0: the refund goes to the daily park folio.
    TFAnahtarIade(TFSDM &module, vp::TranslationEngine *dictionary, int folyoNo = 0,
        QWidget *parent = nullptr);

    TDDSet tAnahtar;
    QList<QPushButton *> anahtarButonlari() const { return m_buttons; }
    void AnahtarlariAc();
    void returnKey(int anahtarId, const QString &anahtarNo);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TFSDM &m_sdm;
    vp::park::LockerKeyRules m_islem;
    int m_folyoNo;
    QGridLayout *m_grid = nullptr;
    QList<QPushButton *> m_buttons;
};

/// "Dolap Anahtar Tanımları" on PANAHTAR, with the keys opened or closed for sale.
class TFPAnahtarTanimlari : public TFParkTableList
{
    Q_OBJECT
public:
    TFPAnahtarTanimlari(
        TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void SatisaAc();
    void SatisaKapat();

protected:
    void tDBGBeforePost(TDDSet &set) override;
};

/// "Blok Bazında Anahtar Durumları" over the view QAQ_PANAHTAR_DURUM.
class TFPAnahtarDurum : public TFParkTableList
{
    Q_OBJECT
public:
    TFPAnahtarDurum(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

namespace vp::gui {
/// TFPAnahtar, TFAnahtarIade, TFPAnahtarTanimlari and TFPAnahtarDurum.
void registerLockerScreens(FormRegistry &registry);
} // namespace vp::gui
