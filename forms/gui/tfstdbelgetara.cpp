/*
 * Scans one page, crops it, previews it and saves it as a JPEG in a record's folder.
 * KaynaklariDoldur fills the source list, Tara puts the cropped page in `belge` with a proposed
 * name, and Kaydet writes that image and a log row. setDocuments must come before Kaydet, which
 * otherwise returns false without saving. The scanner is created on first use unless setScanner
 * supplied one earlier.
 */
#include "forms/gui/tfstdbelgetara.h"

#include "core/tfsdm.h"
#include "forms/recorddocuments.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFStdBelgeTara::TFStdBelgeTara(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(module, dictionary, parent)
    , m_sdm(*module)
{
    setObjectName(u"FStdBelgeTara"_s);
    setWindowTitle(u"Belge Tara"_s);
    resize(760, 560);
    BtnPost->setText(u"Kaydet"_s);
    BtnVazgec->setText(u"Kapat"_s);
    btnTarayici = new QPushButton(u"Tarayıcı"_s, Panel3);
    btnTarayici->setObjectName(u"btnTarayici"_s);
    btnTarayici->setFlat(true);
    cbKaynak = new QComboBox(Panel3);
    cbKaynak->setObjectName(u"cbKaynak"_s);
    btnTara = new QPushButton(u"Tara"_s, Panel3);
    btnTara->setObjectName(u"btnTara"_s);
    edDosyaAdi = new QLineEdit(Panel3);
    edDosyaAdi->setObjectName(u"edDosyaAdi"_s);
    imgBelge = new QLabel(Panel3);
    imgBelge->setObjectName(u"imgBelge"_s);
    imgBelge->setAlignment(Qt::AlignCenter);
    auto *scroll = new QScrollArea(Panel3);
    scroll->setWidget(imgBelge);
    scroll->setWidgetResizable(true);
    auto *top = new QHBoxLayout;
    top->addWidget(btnTarayici);
    top->addWidget(cbKaynak, 1);
    top->addWidget(btnTara);
    auto *name = new QHBoxLayout;
    name->addWidget(new QLabel(u"Dosya Adı"_s, Panel3));
    name->addWidget(edDosyaAdi, 1);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addLayout(top);
    // The scanned page, and the page for its text, which stays empty.
    PageControl1 = new QTabWidget(Panel3);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->addTab(scroll, u"Taranan Belge"_s);
    PageControl1->addTab(new QWidget(PageControl1), u"Metne Dönüşümü"_s);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(name);
    connect(btnTarayici, &QPushButton::clicked, this, [this] { KaynaklariDoldur(); });
    connect(btnTara, &QPushButton::clicked, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { Tara(); }); });
}

TFStdBelgeTara::~TFStdBelgeTara() = default;

void TFStdBelgeTara::setScanner(std::unique_ptr<vp::scanner::Scanner> scanner)
{
    m_scanner = std::move(scanner);
}

// The sources are read again at each show, so a scanner connected in the meantime appears, and the
// choice falls back to the first source.
void TFStdBelgeTara::FormShow()
{
    TFSimple::FormShow();
    KaynaklariDoldur();
}

void TFStdBelgeTara::KaynaklariDoldur()
{
    if (!m_scanner)
        m_scanner = vp::scanner::saneScanner();
    cbKaynak->clear();
    cbKaynak->addItems(m_scanner->sources());
    // With no source the box stays empty, and Tara answers an empty box with a message in place of
    // a scan.
    if (cbKaynak->count() > 0)
        cbKaynak->setCurrentIndex(0);
}

bool TFStdBelgeTara::Tara()
{
    if (cbKaynak->currentText().isEmpty()) {
        m_sdm.ShowMessageForm(u"Önce Tarayıcı veya KamerayıSeçiniz"_s);
        return false;
    }
    if (!m_scanner)
        m_scanner = vp::scanner::saneScanner();
    QString error;
    const std::optional<vp::scanner::ScannedPage> page
        = m_scanner->scan(cbKaynak->currentText(), 100, error);
    // The failure leaves before `belge` is assigned, so a page scanned earlier stays in the
    // preview and can still be saved.
    if (!page) {
        m_sdm.ShowMessageForm(error);
        return false;
    }
    const vp::scanner::ScannedPage cropped = vp::scanner::cropWhiteMargins(*page);
    // This QImage constructor wraps the bytes without owning them, and `cropped` dies at the end
    // of the method, hence the copy(). The line length is passed because the rows are packed: 101
    // pixels take 303 bytes, while QImage would otherwise expect rows padded to 304.
    belge = QImage(reinterpret_cast<const uchar *>(cropped.rgb.constData()), cropped.width,
        cropped.height, cropped.width * 3, QImage::Format_RGB888)
                .copy();
    imgBelge->setPixmap(QPixmap::fromImage(belge));
    // A counter value of 7 proposes "Form100007"; the offset keeps six digits for values from 0 to
    // 899999. The counter is drawn after a successful scan, so failed scans use up no number.
    edDosyaAdi->setText(
        u"Form"_s + QString::number(m_sdm.NextCounterValue(u"TarananForm"_s) + 100000));
    return true;
}

bool TFStdBelgeTara::Kaydet()
{
    const QString name = edDosyaAdi->text().trimmed();
    if (name.isEmpty()) {
        m_sdm.ShowMessageForm(u"Önce Form Adını Giriniz !"_s);
        return false;
    }
    // Without a scanned page or a target folder there is nothing to ask about, so this test comes
    // before the question.
    if (belge.isNull() || !m_documents)
        return false;
    if (!m_sdm.ConfirmMessage(u"Kaydetmek İstiyor musunuz ?"_s))
        return false;
    // The typed name stays one file of the record's folder.
    const QString path = vp::documentPathInFolder(
        m_documents->folder, vp::documentNameComponent(name) + u".jpg"_s);
    // An empty path means the name gave no file inside the folder. The folder is prepared here,
    // just before the write, since it may not exist yet.
    if (path.isEmpty() || !m_documents->prepareFolder())
        return false;
    if (!belge.save(path, "JPEG", 90)) {
        m_sdm.ShowMessageForm(u"Belge Kaydedilemedi: "_s + path);
        return false;
    }
    // The log row and sonKaydedilen follow a successful write, so neither names a file that was
    // not saved.
    m_sdm.WriteLogRow(
        m_documents->tableName, m_documents->recordKey, u"EKLE"_s, u"BELGE -> "_s + path);
    sonKaydedilen = path;
    return true;
}
