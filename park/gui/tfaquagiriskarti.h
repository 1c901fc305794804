// "Aqua Giriş Kartı": the sale of park admission to an agency group, a domestic or a foreign
// walk-in guest; the screen binds its widgets to the sale's rules (vp::park::TGirisSatis).
#pragma once

#include "forms/gui/tfsimple.h"
#include "park/girissatis.h"

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vp::gui {
class ScreenReportOutputs;
}

class TFAquaGirisKarti : public TFSimple
{
    Q_OBJECT
public:
    TFAquaGirisKarti(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFAquaGirisKarti() override;

    /// The entry kind (vp::park::GirisTuru); the opener's filter text names it.
    void receiveOpenRequest(const vp::gui::FormOpenRequest &request) override;
    void setGirisTuru(int girisTuru);
    int girisTuru() const { return m_satis->girisTuru(); }
    vp::park::TGirisSatis &satis() { return *m_satis; }

    /// The online-ticket mode off, then the screen prepared for its kind.
    void FormShow() override;
    /// Arranges the screen for the kind and starts a new entry.
    void FormuHazirla();

    // The key commands.
    /// F3: the promotion code field (walk-ins); on an agency entry the same as F8.
    void PromosyonKoduGir();
    /// F5: cash payment (walk-ins).
    void NakitOdeme();
    /// F6: card payment (walk-ins).
    void VisaOdeme();
    /// F7: the agency entry with its cards, without an invoice.
    void KartTanimlama();
    /// F8: online tickets and group codes (agency entries).
    void Karekod();
    /// "P. Sil": the current code leaves the promotion list.
    void PromosyonSil();

    /// Shows the entry and its totals again.
    void Goster();

    QAction *aF3 = nullptr;
    QAction *aF5 = nullptr;
    QAction *aF6 = nullptr;
    QAction *aF7 = nullptr;
    QAction *aF8 = nullptr;
    QLabel *lblTarih = nullptr;
    QComboBox *cbAcenta = nullptr;
    QLabel *lblDoviz = nullptr;
    QLineEdit *edAd = nullptr;
    QLineEdit *edSoyad = nullptr;
    QLabel *lblIkinci = nullptr;
    QLineEdit *edVoucher = nullptr;
    QLineEdit *edTcKimlik = nullptr;
    QComboBox *cbUlke = nullptr;
    QLineEdit *edAdres = nullptr;
    /// TKISI, TCCK, TKISIM, TCCKM, TFREEKISI, TFREECCK, TFREEKISIM, TFREECCKM.
    QList<QSpinBox *> sayilar;
    QGroupBox *gbMenu = nullptr;
    QGroupBox *gbFree = nullptr;
    QGroupBox *gbTutar = nullptr;
    QLabel *lblFiyat = nullptr;
    QLabel *lblTTutar = nullptr;
    QLabel *lblTDTutar = nullptr;
    QLabel *lblUsd = nullptr;
    QLabel *lblEuro = nullptr;
    QLabel *lblGbp = nullptr;
    QGroupBox *gbYetiskinIndirimi = nullptr;
    QGroupBox *gbCocukIndirimi = nullptr;
    QList<QRadioButton *> yetiskinIndirimleri;
    QList<QRadioButton *> cocukIndirimleri;
    QGroupBox *gbPromosyon = nullptr;
    QLineEdit *edPromosyonKodu = nullptr;
    QLabel *lblKisiInd = nullptr;
    QLabel *lblCckInd = nullptr;
    QLabel *lblTInd = nullptr;
    QTableWidget *gridPromosyon = nullptr;
    QPushButton *btnPSil = nullptr;
    QPushButton *btnF3 = nullptr;
    QPushButton *btnF5 = nullptr;
    QPushButton *btnF6 = nullptr;
    QPushButton *btnF7 = nullptr;
    QPushButton *btnF8 = nullptr;

private:
    void run(const std::function<void()> &body);
    void oku();
    void hesaplaVeGoster();
    void acentaSecildi();
    void alanaGit(const QString &alan);
    void ilkAlanaGit();
    void onlineBiletModu(bool on);
    /// The card dialog for the entry, then `kaydet` with the cards read when it closed with OK.
    void kartlarlaKaydet(const std::function<bool(const vp::park::TKartOkuma &)> &kaydet);

    TFSDM &m_sdm;
    std::unique_ptr<vp::park::TGirisSatis> m_satis;
    std::unique_ptr<vp::gui::ScreenReportOutputs> m_ciktilar;
    bool m_updating = false;
};
