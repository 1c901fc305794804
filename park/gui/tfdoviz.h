// Currencies and daily rates: the currency list "Döviz Listesi" on DOVIZ, the daily rate entry
// "Gunluk Kur Girisi" on DOVIZISL and the old-lira conversion "TL-YTL Dönüsüm".
#pragma once

#include "forms/gui/tformml.h"
#include "forms/gui/tfstddev.h"

#include <functional>

class QAction;
class QLineEdit;
class QMenuBar;
class QPushButton;

/// "Döviz Listesi": the currencies; every saved row reopens the shared currency lists.
class TFDoviz : public TFStdDev
{
    Q_OBJECT
public:
    TFDoviz(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void tDBGAfterPost(TDDSet &set) override;
    /// The record page's editor of a field.
    QLineEdit *editorOf(const QString &field) const;
};

/// "Gunluk Kur Girisi": the rates of the days, newest first, with the copy commands and the
/// central-bank reader.
class TFKurGir2 : public TFStdDev
{
    Q_OBJECT
public:
    TFKurGir2(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void FormCreate() override;
    /// Both dates of the date bar become today.
    void FormShow() override;
    void tDBGNewRecord(TDDSet &set) override;
    /// The old-rate lock on a changed rate.
    void tDBGBeforePost(TDDSet &set) override;

    /// "F2 : Kurları Bugüne Kopyala".
    void KurlariBuguneKopyalaClick();
    /// "F3 : Kurları Merkez Bankasından Al".
    void MerkezBankasindanAlClick();
    /// "F4 : Yarına Kopyala".
    void YarinaKopyalaClick();
    /// The class name of the central-bank reader that F3 opens.
    QString readerClassName();

    /// Opens the reader modally; by default through the screens' form opener.
    std::function<void(const QString &className)> openReader;

    QLineEdit *editorOf(const QString &field) const;

    QMenuBar *menu = nullptr;
    QAction *MKopyala = nullptr;
    QAction *MMerkezBankasi = nullptr;
    QAction *MYarina = nullptr;

protected:
    QMenuBar *formMenu() const override { return menu; }
};

/// "TL-YTL Dönüsüm": old lira and new lira of a scratch rate row.
class TFYTLCevir : public vp::gui::TFormML
{
    Q_OBJECT
public:
    TFYTLCevir(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void FormShow() override;
    void FormClose(CloseAction &action) override;
    /// Converts from the box that has the focus (from "TL" when neither has it).
    void BtnCevirClick();
    void convertFrom(QLineEdit *source);

    QLineEdit *EdTL = nullptr;
    QLineEdit *EdYTL = nullptr;
    QPushButton *BtnCevir = nullptr;
    QPushButton *BtnKapat = nullptr;

private:
    TFSDM &m_sdm;
    QLineEdit *m_lastSource = nullptr;
};
