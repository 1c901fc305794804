// "Lütfen Kart(ları) Geçiriniz": the cards of one entry read one after the other, each checked
// and counted against the persons of the entry; it closes once every card is read.
#pragma once

#include "forms/gui/tfsimple.h"
#include "park/girissatis.h"

#include <memory>

class QLabel;
class QLineEdit;
class QTableWidget;

class TFPKartOku : public TFSimple
{
    Q_OBJECT
public:
    TFPKartOku(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The persons of the entry whose cards are read; starts the reading again.
    void girisAta(const vp::park::GirisSayilari &sayilar);
    /// The cards read so far.
    const vp::park::TKartOkuma &okuma() const { return *m_okuma; }
    /// Every expected card was read.
    bool tamam() const { return m_okuma->tamam(); }

    /// The card field was left with a number in it.
    void KartGirildi();
    void FormShow() override;

    QLineEdit *edKart = nullptr;
    QLabel *lblYetiskin = nullptr;
    QLabel *lblCocuk = nullptr;
    QLabel *lblMenuluYetiskin = nullptr;
    QLabel *lblMenuluCocuk = nullptr;
    QTableWidget *gridKartlar = nullptr;

private:
    void sayilariGoster();
    TFSDM &m_sdm;
    std::unique_ptr<vp::park::TKartOkuma> m_okuma;
};
