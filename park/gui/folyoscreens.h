// The back-office folio screens: the park folio list, the customer query and the daily folio
// balance list, registered by one function of the folder.
#pragma once

#include "core/tddset.h"
#include "forms/gui/tfsimple.h"
#include "forms/gui/tfstddev.h"
#include "park/parkfolyo.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TDDSetModel;

namespace vp::gui {
class FormRegistry;
void registerFolioScreens(FormRegistry &registry);
} // namespace vp::gui

/// "ViroDora Folyo Listesi": the park's folio persons with their postings; a card replaced, a
/// posting reversed, the free-menu right toggled.
class TFParkFolyo : public TFStdDev
{
    Q_OBJECT
public:
    TFParkFolyo(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFParkFolyo() override;

    void tDBGAfterScroll(TDDSet &set) override;
    /// Opens the park module's department list when it is closed.
    void FormShow() override;

    /// The selected person's card replaced for the reason, after the question.
    void KartDegistir(bool manyetik);
    /// "Seçili İşlemi İade Et" on the selected posting (record page only).
    void IslemIade();
    void FreeMenuDegistir();

    /// The person's postings.
    TDDSet tFolyoIsl;
    QTableView *gridFolyoIsl = nullptr;
    QPushButton *btnYeniKart = nullptr;
    QPushButton *btnManyetik = nullptr;
    QPushButton *btnIade = nullptr;
    QPushButton *btnFreeMenu = nullptr;

private:
    int currentPerson();
    void readPostings();
    TFSDM &m_sdm;
    TDDSetModel *m_postingsModel = nullptr;
};

/// "Müşteri Sorgulama": a guest by spending card or person number, with the point-of-sale
/// spending; the block of the guest's card lifted.
class TFMusteriSorgula : public TFSimple
{
    Q_OBJECT
public:
    TFMusteriSorgula(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFMusteriSorgula() override;

    void FormShow() override;
    /// The card edit's text read (Enter).
    void KartOkundu();
    /// The person-number edit's text read (Enter).
    void KisiNoOkundu();
    /// "Kartı Okutunuz" / "Yeni Kart": the edits cleared and enabled for the next guest.
    void YeniKart();
    /// The block lifted (the form's delete command).
    void BlokeKaldir();

    QLineEdit *teKartNo = nullptr;
    QLineEdit *teRezKisiID = nullptr;
    QPushButton *btnKartOkutunuz = nullptr;
    QPushButton *btnBlokeKaldir = nullptr;
    QLabel *lblKisi = nullptr;
    QLabel *teGirisKart = nullptr;
    QLabel *lblMenu = nullptr;
    QLabel *lblBloke = nullptr;
    QTableView *gridDetay = nullptr;
    /// The guest shown (REZKISIID 0: none).
    vp::park::MusteriBilgisi musteri;

private:
    void goster(const vp::park::MusteriBilgisi &m);
    TFSDM &m_sdm;
    TDDSet m_detay;
    TDDSetModel *m_detayModel = nullptr;
};

/// "Günlük Folyo Balans Listesi": the day's folio balances and the command that books the
/// credit left on the field as revenue.
class TFFolyoBalans : public TFSimple
{
    Q_OBJECT
public:
    TFFolyoBalans(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFFolyoBalans() override;

    void FormShow() override;
    void SahadaKalanGeliriBas();

    QTableView *grid = nullptr;
    QPushButton *btnSahadaKalan = nullptr;
    TDDSet tBalans;

private:
    void listele();
    TFSDM &m_sdm;
    TDDSetModel *m_model = nullptr;
};
