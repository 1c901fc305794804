// "Belge Tara": a page scanned from a scanner, its white margins cropped, and saved as a JPEG
// file in the documents folder of the record that the documents window shows.
#pragma once

#include "forms/gui/tfsimple.h"
#include "platform/scanner/scanner.h"

#include <QImage>

#include <memory>

class QComboBox;
class QLabel;
class QTabWidget;
class QLineEdit;
class QPushButton;

namespace vp {
class RecordDocuments;
}

class TFStdBelgeTara : public TFSimple
{
    Q_OBJECT
public:
    TFStdBelgeTara(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFStdBelgeTara() override;

    /// The documents whose folder, table and key the saved scans go to.
    void setDocuments(vp::RecordDocuments *documents) { m_documents = documents; }
    /// The scanner interface; SANE's unless a caller sets another.
    void setScanner(std::unique_ptr<vp::scanner::Scanner> scanner);

    void FormShow() override;
    /// The source list filled again (the label "Tarayıcı").
    void KaynaklariDoldur();
    /// "Tara": a page from the chosen source at 100 dpi, cropped, with a new file name.
    bool Tara();
    /// "Kaydet": the page as the folder's file name + ".jpg", after the question.
    bool Kaydet();
    void BtnPostClick() override { Kaydet(); }

    QComboBox *cbKaynak = nullptr;
    QPushButton *btnTara = nullptr;
    QPushButton *btnTarayici = nullptr;
    QLineEdit *edDosyaAdi = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QLabel *imgBelge = nullptr;
    QImage belge;
    /// The path of the last saved scan.
    QString sonKaydedilen;

private:
    TFSDM &m_sdm;
    std::unique_ptr<vp::scanner::Scanner> m_scanner;
    vp::RecordDocuments *m_documents = nullptr;
};
