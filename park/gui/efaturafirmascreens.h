// The registered e-invoice users: the list "E-Fatura Firmaları" with its refreshes and the
// progress form they share.
#pragma once

#include "einvoice/model/tefaturaentegratorbase.h"
#include "forms/gui/tfstddev.h"
#include "park/efaturafirma.h"

#include <QDialog>

#include <optional>

class QLabel;
class QMenuBar;

namespace vp::remote {
struct EFaturaFirmalar;
}

/// "E-Fatura Firma Güncelleme": the progress of a refresh.
class TFXMLFirmaAktar : public QDialog
{
    Q_OBJECT
public:
    explicit TFXMLFirmaAktar(QWidget *parent = nullptr);
    /// Shows the text and lets pending window messages run.
    void DurumYaz(const QString &text);

    QLabel *LDurum = nullptr;
    /// Every text shown, in order.
    QStringList shown;
};

/// "E-Fatura Firmaları" on EFATURA_FIRMA of the set-up database.
class TFEFaturaFirma : public TFStdDev
{
    Q_OBJECT
public:
    TFEFaturaFirma(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// "GİB'den Alınan XML den Güncelle".
    void FirmalarXmlDosyasindanYukle();
    /// "NEMRA Sunucudan Güncelle": every user of the maker's web service.
    void FirmalarTumunuIndir();
    /// "Nemra Sunucudan Güncelle Tarihli": the users registered since that day.
    void FirmalarYenileriIndir(const QDate &from);
    /// "Test": every user registered with the integrator since 01.01.1990, through its adapter
    /// with the account of the settings "EFaturaEnt"/"Kayitli Kullanici VKN" and "Kayitli
    /// Kullanici Parola" (sealed) at "Kayitli Kullanici Wsdl Adresi" (empty: the integrator's
    /// production service).
    void EntegratordenGuncelle();

    QMenuBar *menu = nullptr;
    QAction *MXml = nullptr;
    QAction *MTumu = nullptr;
    QAction *MTarihli = nullptr;
    /// "Test" (hidden): the refresh from the integrator.
    QAction *MTest = nullptr;
    /// The progress form of the last refresh.
    TFXMLFirmaAktar *progressForm() const { return m_progress; }

private:
    void indir(const std::optional<QDate> &from);
    TFXMLFirmaAktar *showProgress();

    TFXMLFirmaAktar *m_progress = nullptr;
};

/// The web service's users as rows of EFATURA_FIRMA: the registration time cut to its day.
QList<vp::park::EFaturaFirmaRecord> firmaRecords(const QList<vp::remote::EFaturaFirmalar> &users);
/// The integrator's users as rows of EFATURA_FIRMA ("kamu" for public institutions, else "ozel").
QList<vp::park::EFaturaFirmaRecord> firmaRecords(const TEFKayitliKullaniciListesi &users);

namespace vp::gui {
class FormRegistry;
/// Registers the registered e-invoice users' list "TFEFaturaFirma".
void registerEInvoiceUserScreens(FormRegistry &registry);
} // namespace vp::gui
