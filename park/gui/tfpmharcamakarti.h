// "Park Müşteri Harcama Kartı": the spending-card desk. The card read at the top gives a blank
// spending card to the holder of a paid entry card, loads more credit, or refunds the credit at
// the exit; the keys sell a card for a lost one, products, a locker key and a hotel guest's
// credit. The screen binds its fields to the desk's rules (vp::park::SpendingCardDesk).
#pragma once

#include "forms/gui/tfsimple.h"
#include "park/spendingcarddesk.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace vp::gui {
class ScreenReportOutputs;
}

class TFPMHarcamaKarti : public TFSimple
{
    Q_OBJECT
public:
    TFPMHarcamaKarti(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFPMHarcamaKarti() override;

    vp::park::SpendingCardDesk &desk() { return *m_desk; }

    void FormShow() override;
    /// The tab chosen: its caption in the large label, green for credit and red for the refund.
    void tcIslemChange();
    /// The card read at the top of the desk.
    void cxDBKartNoPropertiesValidate();
    /// The blank spending card read.
    void dbTEHarcamaKartNoPropertiesValidate();
    /// A name, surname or identity field left.
    void KisiBilgileriKontrol(vp::park::PersonField field);
    /// The first credit of the card: the names an agency guest types come first.
    void IlkKrediYukle(const QString &kartNo);
    /// The credit dialog, the posting and its receipt.
    void KrediYukle(const QString &kartNo, const QString &layout, bool hotel);
    /// The refund at the exit.
    void KrediIadeEt();
    /// F6: a card sold for a lost card, or to a person without one.
    void dxBarButton3Click();
    /// F7: the product sale for the card holder.
    void UrunSatisi();
    /// F8: credit on a hotel guest's card.
    void OtelKrediYukle();
    /// F9: the locker key sale.
    void AnahtarVer();

    QTabBar *tcIslem = nullptr;
    QLabel *lblIslem = nullptr;
    QLineEdit *cxDBKartNo = nullptr;
    QWidget *pnlKartDegistir = nullptr;
    QLineEdit *dbTEGirisKartNo = nullptr;
    QLineEdit *dbTEHarcamaKartNo = nullptr;
    QLineEdit *dbAd = nullptr;
    QLineEdit *dbSoyad = nullptr;
    QLabel *lblVatNo = nullptr;
    QLineEdit *dbVatNo = nullptr;
    QAction *aF2 = nullptr;
    QAction *aF3 = nullptr;
    QAction *aF6 = nullptr;
    QAction *aF7 = nullptr;
    QAction *aF8 = nullptr;
    QAction *aF9 = nullptr;
    QPushButton *btnKartsiz = nullptr;
    QPushButton *btnKapat = nullptr;

private:
    /// Runs a step the cashier started; an error is shown as " Hata : " and its text.
    void run(const std::function<void()> &body);
    /// The working record into the fields, and the fields made editable as the entry kind says
    /// (KimlikAlanlariniAyarla).
    void goster();
    /// The names typed into the working record.
    void oku();
    void kartAlaninaDon();
    void odakla(QWidget *field);

    TFSDM &m_sdm;
    std::unique_ptr<vp::park::SpendingCardDesk> m_desk;
    std::unique_ptr<vp::gui::ScreenReportOutputs> m_ciktilar;
    /// A step is running: the fields it leaves are not checked meanwhile.
    bool m_busy = false;
};
