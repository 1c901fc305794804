// "TC Merkez Bankası Kur Oku": reads a day's rates from the central bank's rate file (the
// Azerbaijani bank's when the main currency is the manat) and stores them with the commission.
#pragma once

#include "forms/gui/tformml.h"
#include "park/kurlar.h"

#include <QDateTime>
#include <QHash>

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

class TFWebKurOku : public vp::gui::TFormML
{
    Q_OBJECT
public:
    TFWebKurOku(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Reads the settings, makes sure of the euro's code and reads the chosen day at once.
    void FormShow() override;
    /// "Tarihli Kurları &Oku": the file of the chosen day, its rates into the boxes, then the
    /// store. False when nothing was read.
    bool BtnOkuClick();
    /// "Kurları Programa Aktar".
    bool BtnAktarClick();

    /// The box of a currency's rate (1 forex buying .. 4 banknote selling).
    QLineEdit *box(const QString &code, int number) const;
    /// The rates of the boxes.
    vp::park::RateTable boxRates() const;
    /// The address the last read used.
    QString currentAddress() const { return m_address; }

    /// The clock of the file-date rule.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    /// The downloads; the screen lets the window repaint while they wait.
    vp::park::RateDownloader downloads;

    QDateEdit *DTPTarih = nullptr;
    QPushButton *BtnOku = nullptr;
    QPushButton *BtnAktar = nullptr;
    QTextBrowser *WebBrowser = nullptr;
    QLabel *LblDurum = nullptr;

private:
    bool fillBoxes(const QByteArray &page);

    TFSDM &m_sdm;
    vp::park::RateReaderSettings m_settings;
    vp::park::RateStore m_store;
    QHash<QString, QLineEdit *> m_boxes;
    QString m_address;
};
