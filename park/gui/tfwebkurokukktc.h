// "KKTC Merkez Bankası Kur Oku": reads a day's rates from the Northern Cyprus central bank's
// file through the installation's transformation and stores them with the commission.
#pragma once

#include "forms/gui/tformml.h"
#include "park/kurlar.h"

#include <QDateTime>

#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTextBrowser;

class TFWebKurOkuKKTC : public vp::gui::TFormML
{
    Q_OBJECT
public:
    TFWebKurOkuKKTC(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Makes sure of the euro's code and reads today's file.
    void FormShow() override;
    /// "Tarihli Kurları &Oku": the chosen day's file. False when nothing was read.
    bool BtnOkuClick();
    /// "Kurları Programa Aktar"; the window stays open.
    bool BtnAktarClick();

    /// The rates read, as the table shows them.
    QList<vp::park::KktcRate> rates() const { return m_rates; }
    /// The copy of the last file in the EXPORT folder.
    QString savedFile() const { return m_savedFile; }

    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    vp::park::RateDownloader downloads;

    QDateEdit *DTPTarih = nullptr;
    QPushButton *BtnOku = nullptr;
    QPushButton *BtnAktar = nullptr;
    QTableWidget *GridKur = nullptr;
    QTextBrowser *WebBrowser = nullptr;
    QLabel *LblDurum = nullptr;

private:
    /// Fetches the file, keeps its copy "kur<ddmmyyyy>.xml" and reads it through the
    /// transformation.
    bool readFile(const QString &url, const QDate &fileDate);
    void showRates();

    TFSDM &m_sdm;
    vp::park::RateReaderSettings m_settings;
    vp::park::RateStore m_store;
    QList<vp::park::KktcRate> m_rates;
    QString m_savedFile;
};
