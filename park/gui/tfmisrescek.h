// "Corvana Canlı Kamera": a member's photo taken from a camera's live picture.
#pragma once

#include "forms/gui/tfsimple.h"
#include "park/gui/camerasource.h"

#include <QImage>
#include <QTimer>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

class TFMisResCek : public TFSimple
{
    Q_OBJECT
public:
    TFMisResCek(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFMisResCek() override;

    /// The camera interface; Qt Multimedia's unless a caller sets another.
    void setSource(std::unique_ptr<vp::camera::CameraSource> source);

    void FormShow() override;
    /// "&BAŞLA": the live picture on or off.
    void Basla();
    /// "&DONDUR": the picture frozen or going on.
    void Dondur();
    /// "&AKTAR": the current frame becomes the picture to keep.
    bool Aktar();
    /// "&KAYDET": the live picture stopped and the dialog closed with the picture kept.
    void Kaydet();
    /// The live view shows the source's latest frame (unless frozen).
    void yenile();

    /// The picture to keep ("Kaydedilecek Resim"); null until "&AKTAR".
    QImage resim;
    bool donduruldu = false;

    QComboBox *cbKaynak = nullptr;
    QPushButton *btnBasla = nullptr;
    QPushButton *btnDondur = nullptr;
    QPushButton *btnAktar = nullptr;
    QPushButton *btnKaydet = nullptr;
    QLabel *lblGoruntu = nullptr;
    QLabel *lblResim = nullptr;
    QLabel *lblBoyut = nullptr;
    QLabel *lblDurum = nullptr;

private:
    TFSDM &m_sdm;
    std::unique_ptr<vp::camera::CameraSource> m_source;
    QTimer m_timer;
    QImage m_shown;
};
