// The park invoice screens: the invoice list "Park Fatura Listesi" with its cancellation,
// deletion, exports and e-invoice commands, and the two lists that invoice the day's unbilled
// spending and the agency entries.
#pragma once

#include "forms/gui/tfstddev.h"
#include "park/parkfatura.h"

#include <memory>

class InvoiceRecordPage;
class QAction;
class QMenuBar;
class QTabBar;

namespace vp::gui {
class FormRegistry;
/// Registers "TFPFatura", "TFFaturalanmamisHarcamalar" and "TFFTAcenta".
void registerParkInvoiceScreens(FormRegistry &registry);
} // namespace vp::gui

/// A park list form with its own command menu over vp::park::ParkFaturalari.
class TFParkFaturaListesi : public TFStdDev
{
    Q_OBJECT
public:
    TFParkFaturaListesi(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent);

    vp::park::ParkFaturalari &faturalar() { return *m_faturalar; }
    /// The values of a whole-number field over the selected rows, the focused row when none is
    /// selected.
    QList<int> selectedIds(const QString &field);
    QMenuBar *menu = nullptr;
    /// Queries the list again after a command changed its rows.
    void reopenList();

protected:
    QMenuBar *formMenu() const override { return menu; }
    QAction *command(const QString &name, const QString &caption, const QKeySequence &key,
        const std::function<void()> &body);

private:
    std::unique_ptr<vp::park::ParkFaturalari> m_faturalar;
};

/// "Park Fatura Listesi" (FOTELFATURA) on OTEL_FATURA.
class TFPFatura : public TFParkFaturaListesi
{
    Q_OBJECT
public:
    TFPFatura(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    /// The attached controller goes before the screen.
    ~TFPFatura() override;

    /// "Faturayı İPTAL Et" of the focused invoice.
    void FaturaIptalClick();
    /// "E-Fatura İadesi Kesildi" of the focused invoice.
    void EFaturaIadeClick();
    /// The delete action: the selected invoices with their links, after the question.
    void FaturaSilClick();
    void ErpAktarClick(bool tl);
    void ErpIptalClick();
    void BavelIptalClick();
    void LogoAktarClick();
    /// "E-Fatura Bakım Yap": the e-invoice schema upkeep.
    void EFaturaBakimClick();
    /// "E-Fatura Gönderimi Aktif": attaches the e-invoice module (linked in, or the plug-in
    /// library when [EFatura] "E-Fatura Dll den Yuklensin" is "1") for a user with the right.
    void EFaturaGonderimAktifClick();
    /// The attached e-invoice controller (null before), reached by its properties' names.
    QObject *eFaturaEntegrator() const { return m_eFatura; }
    /// "Seçilmiş Faturaları Yazdır": the selected invoices and the focused one, in that order.
    void TopluYazdirClick();
    /// The print action: an e-invoice shows its e-invoice preview, any other invoice prints
    /// through the list form's designs.
    void AYazdirExecute() override;

    /// The record page: a new invoice (the add action), or the focused one to edit or to see.
    void RecordShow() override;
    /// Saves the invoice of the record page through the invoice checks and goes back to the list.
    void KaydetClick();
    /// Leaves the record page after KaydedilmediOnayi.
    void BtnVazgecClick() override;
    bool FormCloseQuery() override;
    void FormShow() override;
    /// True unless the record page is shown and the user declines to leave it unsaved.
    bool KaydedilmediOnayi();
    InvoiceRecordPage *kayit() const { return m_kayit; }

    /// The kind tabs of the list and the status buttons of the e-invoice tab.
    QTabBar *TabTuru = nullptr;
    QList<QAction *> eFaturaDurumlari;
    void tDBGBeforeOpen(TDDSet &set) override;
    /// The background of a list row (empty for none).
    QString rowColour(int row) const;

    // Commands of the record page.
    void AcentaFaturasiClick();
    void TopluFaturalamaClick();
    void IkinciFaturaBilgileriClick();
    void AcentaBilgileriClick();
    void MisafirBilgileriClick();
    void MisafirKartiClick();
    void CariBilgileriYenileClick();
    void CariYokClick();
    void CariClick();
    void MisafirCariClick();
    /// The counter corrections on the invoice number of the record page or the focused row.
    void SayacKaydetClick(bool onBuro);
    /// "POS Adisyon Faturalarını Oku" over the list's period.
    void PosAdisyonClick();

private:
    void newInvoice();
    /// Runs an address helper on the page's invoice and shows what it changed.
    void onRecord(const std::function<void(vp::park::Fatura &)> &body);
    InvoiceRecordPage *m_kayit = nullptr;
    QObject *m_eFatura = nullptr;
};

/// "Faturalanmamış Harcamalar" on the day's unbilled spending per person.
class TFFaturalanmamisHarcamalar : public TFParkFaturaListesi
{
    Q_OBJECT
public:
    TFFaturalanmamisHarcamalar(
        TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    void tDBGBeforeOpen(TDDSet &set) override;
    /// "Tek Tek Fatura Hazırla" (F5) and "Seçili Kayda Toplu Fatura Hazırla" (F6).
    void TekFaturaClick();
    void TopluFaturaClick();
};

/// "Faturalanmamış Acenta Girişleri" on the agency entries without invoice.
class TFFTAcenta : public TFParkFaturaListesi
{
    Q_OBJECT
public:
    TFFTAcenta(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    /// "Tek Tek Fatura Hazırla" (F5) and "Toplu Fatura Hazırla" (F6).
    void TekFaturaClick();
    void TopluFaturaClick();
};
