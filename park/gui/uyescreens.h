// The membership screens: the memberships with their member lines, the groups' price lists,
// the member-card dialog with the photo, and the member check at the gate, registered by one
// function of the folder.
#pragma once

#include "core/tddset.h"
#include "forms/gui/tfsimple.h"
#include "forms/gui/tfstddev.h"
#include "park/gui/camerasource.h"
#include "park/uyekart.h"
#include "park/uyelik.h"

#include <QImage>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TDDSetModel;

namespace vp::gui {
class FormRegistry;
void registerMemberScreens(FormRegistry &registry);
} // namespace vp::gui

/// "Üye Kartları": the memberships, each with its member lines on the record page.
class TFPUyem : public TFStdDev
{
    Q_OBJECT
public:
    TFPUyem(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFPUyem() override;

    void tDBGAfterScroll(TDDSet &set) override;
    void tDBGNewRecord(TDDSet &set) override;
    /// The form's delete: refused for an active membership or one with cards; the lines go with
    /// the membership.
    void tDBGBeforeDelete(TDDSet &set) override;

    /// The shown membership saved; its PUYEMID (0 when there is none).
    int kaydet();
    /// "Üye Kartı" / "Oluştur": the member lines, then the member-card dialog on the current line.
    void UyeKartlari();
    void SatirSil();
    void Fiyatlandir();
    /// "F5: Ödeme Al && Aktif Et" through the payment dialog.
    void OdemeAlAktifEt();
    void AdayOlarakKopyala();
    /// "İndirim Uygula": the discount can be typed.
    void IndirimUygula();
    /// The pop-up's "Esas Üye Sıfır": the main-member count can be typed.
    void EsasUyeSifir();

    TDDSet tPUye;
    QTableView *gridUye = nullptr;
    QPushButton *btnUyeKarti = nullptr;
    QPushButton *btnSatirSil = nullptr;
    QPushButton *btnOdeme = nullptr;
    QPushButton *btnFiyatlandir = nullptr;
    QPushButton *btnKopyala = nullptr;
    QPushButton *btnIndirim = nullptr;
    QAction *actEsasUyeSifir = nullptr;

private:
    int currentMembership();
    void readLines();
    void yenidenOku(int puyemId);
    void DugmeDurumlariniAyarla();
    TFSDM &m_sdm;
    TDDSetModel *m_linesModel = nullptr;
    vp::park::UyeAdresAktarimi m_adres;
};

/// "Üye Grup ve Fiyat Listesi": the groups and the current group's prices.
class TFPUyeFiyat : public TFSimple
{
    Q_OBJECT
public:
    TFPUyeFiyat(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFPUyeFiyat() override;

    void FormShow() override;
    void FiyatEkle();
    /// "Kaydet": the groups and prices saved.
    void BtnPostClick() override;

    TDDSet tGrup;
    TDDSet tFiyat;
    QTableView *gridGrup = nullptr;
    QTableView *gridFiyat = nullptr;
    QPushButton *btnFiyatEkle = nullptr;

private:
    void readPrices();
    TFSDM &m_sdm;
};

/// "Üye Bilgi Kartı": a member line's card and photo.
class TFPUyeKart : public TFSimple
{
    Q_OBJECT
public:
    TFPUyeKart(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFPUyeKart() override;

    /// The member line the dialog works on.
    void setPuyeNo(int puyeNo);
    void FormShow() override;

    /// "Kart Bas": the card read at the prompt.
    void KartBas();
    /// "Tekrar Kart Basımı".
    void TekrarKartBas();
    /// The picture of a file as the member's photo; "Seçilen Dosya Bir Resim Değil." when the
    /// file holds no JPEG, PNG or JPEG 2000 picture.
    bool ResimDosyasi(const QString &path);
    /// "Yapıştır": the clipboard's picture as the member's photo.
    bool Yapistir();
    /// "Resim Çek": after "Lütfen Kamerayı Bilgisayarına Bağlayıp, Açınız" the camera form,
    /// whose kept picture becomes the member's photo.
    bool ResimCek();
    /// "Üyelik Formunu Yazdır": the membership form design run on the member line.
    void UyelikFormunuYazdir();
    /// The pop-up's "Tasarla": the designer on the membership form design.
    void UyelikFormunuTasarla();
    /// The camera the camera form is opened on; Qt Multimedia's unless a caller sets another.
    std::function<std::unique_ptr<vp::camera::CameraSource>()> kameraKaynagi;

    QLineEdit *teKartNo = nullptr;
    QLabel *lblUye = nullptr;
    QLabel *imgResim = nullptr;
    QPushButton *btnKartBas = nullptr;
    QPushButton *btnTekrarKartBas = nullptr;
    QPushButton *btnResimSec = nullptr;
    QPushButton *btnYapistir = nullptr;
    QPushButton *btnResimCek = nullptr;
    QPushButton *btnUyelikFormu = nullptr;
    QAction *actTasarla = nullptr;
    /// The member-card rules on the park module of the program.
    vp::park::UyeKarti &kart();

private:
    bool resimKaydet(const QByteArray &bytes);
    void yenile();
    TFSDM &m_sdm;
    std::unique_ptr<vp::park::UyeKarti> m_kart;
    int m_puyeNo = 0;
};

/// "Üye Kart Kontrol": a member card read at the entrance shows the member and the photo.
class TFUyeKartKontrol : public TFSimple
{
    Q_OBJECT
public:
    TFUyeKartKontrol(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFUyeKartKontrol() override;

    void FormShow() override;
    /// Leaving the card edit with a card: the member check.
    void KartOkundu();

    QLineEdit *teKartNo = nullptr;
    QLabel *lblAdSoyad = nullptr;
    QLabel *lblBilgi = nullptr;
    QLabel *imgResim = nullptr;
    vp::park::UyeKartBilgisi uye;

private:
    TFSDM &m_sdm;
};
