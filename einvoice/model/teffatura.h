// The in-memory e-invoice document with its parties, lines, taxes, answer and style sheets.
#pragma once

#include "einvoice/model/efcodes.h"
#include "einvoice/model/efenums.h"
#include "einvoice/xml/efxmldocument.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TEFFatura;

/// An extra identification of a party (a register and its number).
struct TEFFirmaOzel
{
    QString schemeID;
    QString Value;
};

/// A party of an invoice: the seller or the buyer.
class TEFFirmaBilgi
{
public:
    QString Unvani;
    QString Sube;
    QString VergiDairesi;
    QString KapiNo;
    QString Cadde;
    QString Bina;
    QString BinaNo;
    QString Ilce;
    QString Sehir;
    QString PostaKodu;
    QString Bolge;
    QString Ulke;
    QString Telefon;
    QString Faks;
    QString EMail;
    QString WebAdres;
    QString PostaKutusu;
    QString MersisNo;
    QString TicaretSicilNo;
    QList<TEFFirmaOzel> FirmaOzelListesi;

    /// The tax number (VKN of 10 digits or TCKN of 11), kept without blanks.
    const QString &VergiNosu() const { return m_vergiNosu; }
    void setVergiNosu(const QString &value);

    void AddFirmaOzel(const QString &schemeID, const QString &value);
    /// The street address: quarter, street, building, numbers and postal code, each followed by a
    /// blank.
    QString AdresText() const;
    QString SehirIlceText() const;

private:
    QString m_vergiNosu;
};

/// One tax entry of a line, or one subtotal of the invoice.
struct TEFKdvDetay
{
    QString Kodu;
    QString Adi;
    int SiraNo = 0;
    int Tevkifat = 0;
    double KdvOran = 0;
    double KdvTutar = 0;
    double Tutar = 0;
    QString KdvsizlikNedeni;
    QString KdvsizlikKodu;
};

using TEF_ArrayOfKdvDetay = QList<TEFKdvDetay>;

/// One line of an invoice.
class TEFFaturaDetay
{
public:
    int FatislId = 0;
    QString UrunAdi;
    QString Marka;
    QString Model;
    QString AliciKodu;
    QString SaticiKodu;
    QString UreticiKodu;
    QString Aciklama;
    double Adet = 0;
    TEFBirimCins Birim {};
    double BirimFiyat = 0;
    double KdvTutar = 0;
    double KdvTutar2 = 0;
    double KdvOran = 0;
    double KdvOran2 = 0;
    double IndirimOran = 0;
    double AraToplam = 0;
    QString KdvsizlikNedeni;
    QString KdvsizlikKodu;
    TEF_ArrayOfKdvDetay KdvDagilim;
    double TevkifatOran = 0;
    double TevkifatTutar = 0;
    QString TevkifatKodu;
    QString TevkifatAciklama;

    void AddKdvDetay(const TEFKdvDetay &entry) { KdvDagilim.append(entry); }
    /// The first tax entry whose code equals the text exactly; null when there is none.
    const TEFKdvDetay *FindKdvDetay(QStringView kodu) const;
    TEFKdvDetay *FindKdvDetay(QStringView kodu);
    /// The enumeration name of the unit ("NIU" when the unit holds no valid value).
    QString BirimKodu() const;
    /// The unit named by a text ("ADET" is NIU); -1 when the text names no unit.
    static int BirimFromText(const QString &text);
};

struct TEFFaturaIrsaliye
{
    QString IrsaliyeNo;
    QDateTime IrsaliyeTarih;
};

/// The answer of an invoice (or a parsed application response).
class TEFUygulamaYanit
{
public:
    QString UygulamaYanitiNo;
    QString UygulamaYanitiUUID;
    QDateTime YanitTarihi;
    TEFUygulamaYaniti YanitKodu = TEFUygulamaYaniti::CEVAPSIZ;
    QString UygulamaYanitiAciklama;
    QString UygulamaYanitiNotu;
    /// The invoice that owns this answer; set by the invoice.
    TEFFatura *Fatura = nullptr;
};

struct TEFFaturaEki
{
    QString DosyaAdi;
    QString MimeTipi;
};

using TEF_ArrayOfFaturaDetay = QList<TEFFaturaDetay>;
using TEF_ArrayOfFaturaIrsaliye = QList<TEFFaturaIrsaliye>;
using TEFFaturaEkleri = QList<TEFFaturaEki>;

/// The e-invoice document: filled by the loaders and readers, read by the writers and adapters.
/// It owns its parties and its answer, whose back link points at it, so it is neither copied nor
/// moved.
class TEFFatura
{
public:
    TEFFatura();
    TEFFatura(const TEFFatura &) = delete;
    TEFFatura &operator=(const TEFFatura &) = delete;

    bool Online = false;
    QString ONLINE_WEBADRES;
    QString ONLINE_ODEMESEKLI;
    QDateTime ONLINE_ODEME_TARIHI;
    QDateTime ONLINE_GONDERIM_TARIHI;
    QString ONLINE_GONDERIM_TASIYANTURU;
    QString ONLINE_GONDERIM_TASIYANKIMLIKNO;
    QString ONLINE_GONDERIM_TASIYANADI;
    int FatId = 0;
    int SubeId = 0;
    QString SubeKodu;
    TEFaturaYon Yon = TEFaturaYon::GELEN;
    QDateTime Tarih;
    QDateTime Saat;
    QDateTime Vade;
    QString FaturaNo;
    QString EFaturaNo;
    TEFFaturaTur FaturaTuru = TEFFaturaTur::TEMELFATURA;
    TEFFaturaTip FaturaTipi = TEFFaturaTip::ALIS;
    QString SiparisNo;
    QDateTime SiparisTarih;
    QString IrsaliyeNo;
    QDateTime IrsaliyeTarih;
    /// Note lines separated by CR LF; each non-empty line becomes one note of the document.
    QString Aciklama;
    int EDevletDurum = 0;
    QString IletimYontemi;
    TEFaturaDurum Durum = TEFaturaDurum::efdrmNormal;
    /// Without a valid value until it is set, so that an invoice whose currency was never given
    /// is not taken for one in the enumeration's first currency.
    TEFDovizCins Doviz = vp::kNoCurrency;
    double Toplam = 0;
    double Indirim = 0;
    double DipIskonto = 0;
    double KdvTutar = 0;
    double TevkifatTutar = 0;
    double NetToplam = 0;
    double GenelToplam = 0;
    QString KdvsizlikNedeni;
    QString KdvsizlikKodu;
    QString ZarfNo;
    TEFFirmaBilgi GonderenFirma;
    TEFFirmaBilgi AliciFirma;
    QString Etiket;
    QString EntRefNo;
    TEFDovizCins KaynakDoviz = TEFDovizCins::TRL;
    double DovizKuru = 0;
    QDateTime KurTarihi;
    QString EntBelgeSiraNo;
    QString XSLT;
    QString OzgunXML;

    /// The invoice's ETTN, 36 characters; braces are removed when it is set.
    const QString &UUID() const { return m_uuid; }
    void setUUID(const QString &value);

    const TEF_ArrayOfFaturaDetay &FaturaDetaylari() const { return m_detaylar; }
    TEF_ArrayOfFaturaDetay &FaturaDetaylari() { return m_detaylar; }
    const TEF_ArrayOfFaturaIrsaliye &FaturaIrsaliye() const { return m_irsaliyeler; }
    const TEFFaturaEkleri &FaturaEkleri() const { return m_ekler; }
    const TEFUygulamaYanit &UygulamaYaniti() const { return m_yanit; }
    TEFUygulamaYanit &UygulamaYaniti() { return m_yanit; }

    int AddFaturaDetay(TEFFaturaDetay line);
    int AddFaturaIrsaliye(TEFFaturaIrsaliye reference);
    void AddFaturaEki(const QString &dosyaAdi, const QString &mimeTipi);

    /// The tax subtotals: the assigned list, else the lines' entries merged by rate and tax code.
    TEF_ArrayOfKdvDetay KdvDetay() const;
    void setKdvDetay(const TEF_ArrayOfKdvDetay &value) { m_kdvDetay = value; }

    /// The grand total in Turkish words, "BinİkiYüzElli TL-Elli KR".
    QString Yaziyla() const;

    /// The name of the currency ("TRL" for the lira); "TRY" when it holds no valid value.
    QString DovizKodu() const;
    QString FaturaTipiText() const;
    QString FaturaTuruText() const;
    QString KaynakDovizText() const;
    /// The currency named by a text ("TL", "€", "usd", ...); -1 when the text names none.
    static int DovizFromText(const QString &text);

    /// The UBL-TR invoice of this document.
    vp::EfXmlDocument UblDocument(bool withExtensions = false, bool eArsivReference = false) const;
    vp::EfXmlDocument ApplicationResponseDocument() const;

    /// The default style sheet of the invoice in the program folder, "default.xslt" and its kin.
    QString DefaultXsltFileName() const;
    /// Writes the preview "inv.xml" (the invoice with a style-sheet instruction) and returns its
    /// name.
    QString BuildPreviewFile();
    void ShowPreview();
    void PreviewFromLog(bool useStoredXml);
    void ShowLog() const;

    void LoadXsltFile(const QString &fileName);
    void SaveXsltFile(const QString &fileName) const;
    void SaveOzgunXmlFile(const QString &fileName) const;

private:
    QString previewHeader(const QString &href, const char *lineEnd) const;
    QString defaultPreviewSheet() const;
    void ensureDefaultAlis() const;
    QString buildPreviewFromTexts(QString xml, const QString &xslt);

    QString m_uuid;
    TEF_ArrayOfFaturaDetay m_detaylar;
    TEF_ArrayOfFaturaIrsaliye m_irsaliyeler;
    TEFFaturaEkleri m_ekler;
    std::optional<TEF_ArrayOfKdvDetay> m_kdvDetay;
    TEFUygulamaYanit m_yanit;
};

namespace vp {

/// Engine-wide: the controller turns branch-specific default style sheets on from its settings.
extern bool XsltSubeBazli;

/// What the document model hands to other parts of the engine: the preview form, the history
/// dialog and the log lookup. Unset hooks make the operations fail with a message.
struct EfInvoiceHooks
{
    std::function<void(const QString &previewFile)> showPreview;
    std::function<void(const QString &uuid)> showLog;
    /// The stored XML and ONIZLE texts of the invoice's log entry; none when there is no entry.
    std::function<std::optional<std::pair<QString, QString>>(const QString &uuid)> readLog;
};

EfInvoiceHooks &efInvoiceHooks();

} // namespace vp
