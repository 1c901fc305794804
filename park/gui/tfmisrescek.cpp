/*
 * Takes a still picture from a running camera. While the live view is on, a timer calls yenile,
 * which fetches a frame into m_shown and draws it. Aktar copies that frame to resim, and Kaydet
 * closes the dialog with mrOk only if such a picture exists. Callers read resim afterwards. The
 * camera is reached through m_source alone, which FormShow fills if no caller has.
 */
#include "park/gui/tfmisrescek.h"

#include "core/tfsdm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFMisResCek::TFMisResCek(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
{
    setObjectName(u"FMisResCek"_s);
    setWindowTitle(u"Corvana Canlı Kamera"_s);
    resize(760, 420);
    // The base dialog's post button is not used; mrOk comes from btnKaydet instead.
    BtnPost->setVisible(false);
    BtnVazgec->setText(u"&Kapat"_s);
    cbKaynak = new QComboBox(Panel3);
    cbKaynak->setObjectName(u"cbKaynak"_s);
    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, Panel3);
        b->setObjectName(name);
        return b;
    };
    btnBasla = button(u"btnBasla"_s, u"&BAŞLA"_s);
    btnDondur = button(u"btnDondur"_s, u"&DONDUR"_s);
    btnAktar = button(u"btnAktar"_s, u"&AKTAR"_s);
    btnKaydet = button(u"btnKaydet"_s, u"&KAYDET"_s);
    auto label = [this](const QString &name) {
        auto *l = new QLabel(Panel3);
        l->setObjectName(name);
        l->setMinimumSize(160, 120);
        return l;
    };
    lblGoruntu = label(u"lblGoruntu"_s);
    lblResim = label(u"lblResim"_s);
    lblBoyut = new QLabel(Panel3);
    lblBoyut->setObjectName(u"lblBoyut"_s);
    lblDurum = new QLabel(Panel3);
    lblDurum->setObjectName(u"lblDurum"_s);
    auto *top = new QFormLayout;
    top->addRow(u"Video kaynak:"_s, cbKaynak);
    top->addRow(u"Kaynak Boyutu"_s, lblBoyut);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : { btnBasla, btnDondur, btnAktar, btnKaydet })
        buttons->addWidget(b);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(lblGoruntu, 1);
    auto *kept = new QVBoxLayout;
    kept->addWidget(new QLabel(u"Kaydedilecek Resim"_s, Panel3));
    kept->addWidget(lblResim, 1);
    pictures->addLayout(kept, 1);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addLayout(top);
    layout->addLayout(pictures, 1);
    layout->addLayout(buttons);
    layout->addWidget(lblDurum);
    // 40 ms between frames makes about 25 pictures a second.
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] { yenile(); });
    connect(cbKaynak, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means that no source is chosen, and it is passed over.
        if (m_source && index >= 0 && !m_source->select(index))
            m_sdm.ShowInfoMessage(u"Bu kaynak kullanılamaz...!"_s);
    });
    connect(btnBasla, &QPushButton::clicked, this, [this] { Basla(); });
    connect(btnDondur, &QPushButton::clicked, this, [this] { Dondur(); });
    connect(btnAktar, &QPushButton::clicked, this, [this] { Aktar(); });
    connect(btnKaydet, &QPushButton::clicked, this, [this] { Kaydet(); });
}

TFMisResCek::~TFMisResCek()
{
    // Ends a camera still running when the dialog was left by another way than Kaydet. After
    // Kaydet this is a second stop(), so a source must accept one while already stopped.
    if (m_source)
        m_source->stop();
}

void TFMisResCek::setSource(std::unique_ptr<vp::camera::CameraSource> source)
{
    // The dialog takes ownership, and a source set earlier is destroyed. Call it before the first
    // FormShow, or the default source is created first.
    m_source = std::move(source);
}

void TFMisResCek::FormShow()
{
    TFSimple::FormShow();
    if (!m_source)
        m_source = vp::camera::multimediaCameraSource();
    // Refilling the box would otherwise fire currentIndexChanged and select a source in passing.
    // The first source is therefore selected explicitly below.
    const QSignalBlocker quiet(cbKaynak);
    cbKaynak->clear();
    cbKaynak->addItems(m_source->sources());
    if (cbKaynak->count() > 0) {
        cbKaynak->setCurrentIndex(0);
        m_source->select(0);
    }
}

void TFMisResCek::Basla()
{
    if (!m_source)
        return;
    // The same button switches off: with a running camera the source and the timer stop, and the
    // last picture stays on view.
    if (m_source->isActive()) {
        m_source->stop();
        m_timer.stop();
        return;
    }
    lblDurum->setText(u"Connecting..."_s);
    const bool started = m_source->start();
    lblDurum->clear();
    if (!started) {
        m_sdm.ShowInfoMessage(u"Bu kaynak kullanılamaz...!"_s);
        return;
    }
    // Cleared before yenile(), which returns at once while frozen. The direct call then asks for
    // the first picture without waiting for the timer.
    donduruldu = false;
    m_timer.start();
    yenile();
}

// Only the drawing pauses; camera and timer run on, so the view resumes with the current frame.
void TFMisResCek::Dondur() { donduruldu = !donduruldu; }

void TFMisResCek::yenile()
{
    if (!m_source || donduruldu)
        return;
    const QImage f = m_source->frame();
    // No frame ready yet: the previous picture stays.
    if (f.isNull())
        return;
    // The frame is kept in full size; only the copy drawn in the label is scaled.
    m_shown = f;
    lblBoyut->setText(QString::number(f.width() + 1) + u'x' + QString::number(f.height() + 1));
    lblGoruntu->setPixmap(QPixmap::fromImage(
        f.scaled(lblGoruntu->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TFMisResCek::Aktar()
{
    // Fetches the newest frame first. While frozen this does nothing, so the picture taken is the
    // one the user sees.
    yenile();
    if (m_shown.isNull())
        return false;
    resim = m_shown;
    lblResim->setPixmap(QPixmap::fromImage(
        resim.scaled(lblResim->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

void TFMisResCek::Kaydet()
{
    // The camera stops even when no picture has been taken over; the dialog then stays open, and
    // Basla can start it again.
    m_timer.stop();
    if (m_source)
        m_source->stop();
    if (resim.isNull())
        return;
    done(mrOk);
}
