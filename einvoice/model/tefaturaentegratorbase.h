// The base of every e-invoice integrator adapter: account settings, the integrator-independent
// parts of each operation, SOAP clients with their copies, progress lines, logging and the
// currency and unit maps.
#pragma once

#include "einvoice/model/efenums.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/xml/efxmldocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class TEFaturaEntegratorBase;

namespace vp {
class UserInteraction;
struct EfBranchCard;
namespace sql {
    class SqlConnection;
}
namespace soap {
    class ServiceDescription;
    class SoapClient;
}
} // namespace vp

/// The result of a send, answer, mark or cancel; an empty HataMesaji means success.
struct TEFBelgeResult
{
    /// The integrator's reference of the document; the engine keeps it with the invoice after a
    /// successful send, and the log's ACIKLAMA carries it.
    QString ReferansNo;
    /// A note of the result, logged as ACIKLAMA when there is no reference.
    QString Aciklama;
    QString HataMesaji;
};

/// The result of a status query.
struct TEFBelgeDurumResult
{
    QString UUID;
    QString BelgeNo;
    QString ReferansNo;
    QString OlusturulmaTarihi;
    QDateTime GonderimTarihi;
    QDateTime AlimTarihi;
    QString YanitTarihi;
    TEFaturaDurum Durum = TEFaturaDurum::efdrmNormal;
    int GonderimDurumu = 0;
    QString GonderimCevabiDetayi;
    TEFaturaYanit YanitDurumu = TEFaturaYanit::Bekleniyor;
    QString YanitDetayi;
    QString Aciklama;
    QString HataMesaji;

    QString DurumText() const { return vp::enumName(Durum); }
};

/// One entry of EFATURA_LOG.
struct TEFLogInfo
{
    QString Durum;
    QString EFaturaNo;
    QString UUID;
    QString XML;
    QString HataMesaji;
    QString Islem;
    QString Aciklama;
    QString Onizle;
};

/// One registered e-invoice user.
struct TEFKayitliKullanici
{
    QString VergiTcKimlikNo;
    QString Unvani;
    QString Etiket;
    QDateTime KayitZamani;
    bool KamuKurulusu = false;
};

/// One fetched application response; it owns the invoice it answers.
struct TEFUygulamaYanıtı
{
    QString FaturaUUID;
    QString YanitETTN;
    std::unique_ptr<TEFFatura> Fatura;
    QString FirmaUnvani;
    QDateTime FaturaTarihi;
    QDateTime YanitTarihi;
    int SistemYaniti = 0;
    TEFaturaYanit FaturaYaniti = TEFaturaYanit::Bekleniyor;
    TEFaturaDurum FaturaDurum = TEFaturaDurum::efdrmNormal;
    QString Aciklama;
};

/// A key/value pair of a service; each part travels only once set.
struct Tbilgi
{
    std::optional<QString> key;
    std::optional<QString> Value;
};
using TekBilgiler = QList<Tbilgi>;

/// A generic document record that some adapters fill from their services; a property travels only
/// once set.
struct TEFBelge
{
    std::optional<QString> belgeSiraNo;
    std::optional<QString> BelgeNo;
    std::optional<QString> UUID;
    std::optional<QString> belgeTarihi;
    std::optional<QString> belgeTuru;
    std::optional<QString> GonderenVergiNo;
    std::optional<QString> gonderenEtiket;
    std::optional<QString> saticiUnvan;
    std::optional<QString> alanEtiket;
    std::optional<QString> aliciUnvan;
    std::optional<QString> subeKodu;
    std::optional<QString> belgeVersiyon;
    std::optional<QString> BelgeXML;
    std::optional<QByteArray> belgeXmlZipped;
    std::optional<QString> zarfId;
    std::optional<QByteArray> zarfVerisi;
    std::optional<QString> zarfXml;
    TekBilgiler ekBilgiler;
};

using TEFBelgeListesi = QList<TEFBelge>;
/// Invoices handed out by the base; the base keeps owning them.
using TEFFaturaListesi = QList<TEFFatura *>;
using TEFUygulamaYanitiListesi = QList<TEFUygulamaYanıtı *>;
using TEFKayitliKullaniciListesi = QList<TEFKayitliKullanici>;

enum class TEFIgnoreType { efiFaturaAl };

using TEFaturaLogEvent = std::function<void(const TEFLogInfo &ALogInfo)>;
/// The handler sets AFatura to null to drop the invoice.
using TEFIgnoreListEvent = std::function<void(TEFFatura *&AFatura, TEFIgnoreType AType)>;
using TEFGetFaturaByUUID
    = std::function<void(const QString &UUID, std::unique_ptr<TEFFatura> &AFatura)>;
using TEFSetLastDocumentNo = std::function<void(const QString &BelgeNo, const QString &BelgeTipi)>;

/// The lines of the progress dialog: top lines with their child lines.
struct EfProgressLine
{
    QString text;
    QStringList children;
};

class EfProgress
{
public:
    QList<EfProgressLine> lines;
    /// A top line, or a child of the last line (a top line when there is none yet).
    void add(const QString &text, bool child);
    /// Every line as text, children indented by two blanks.
    QStringList flattened() const;
};

namespace vp {

/// What the engine needs of the screens: the progress dialog, the query dialog and the
/// received-documents dialogs. Without screens the defaults keep to the lists as they are.
class EfEngineUi
{
public:
    virtual ~EfEngineUi() = default;
    /// Shows the dialog without blocking after a line was added.
    virtual void showProgress(const EfProgress &progress) { Q_UNUSED(progress); }
    /// Shows the dialog modally with its "Kapat" button enabled until the user closes it.
    virtual void showProgressModal(const EfProgress &progress) { Q_UNUSED(progress); }
    /// Frees the dialog.
    virtual void closeProgress() { }
    /// The query dialog with one editor per property of the object; true on OK.
    virtual bool editQueryParams(QObject &params)
    {
        Q_UNUSED(params);
        return false;
    }
    /// The received-documents dialog: the invoices not taken yet among all fetched; the user's
    /// choice.
    /// `adapter` is the one that fetched them (its taken mark is offered on a row).
    virtual TEFFaturaListesi chooseInvoices(TEFaturaEntegratorBase *adapter,
        const TEFFaturaListesi &offered, const TEFFaturaListesi &all)
    {
        Q_UNUSED(adapter);
        Q_UNUSED(all);
        return offered;
    }
    virtual TEFUygulamaYanitiListesi chooseResponses(
        TEFaturaEntegratorBase *adapter, const TEFUygulamaYanitiListesi &all)
    {
        Q_UNUSED(adapter);
        return all;
    }
    /// The branch chooser over two or more branches; the chosen branch's id, 0 when cancelled.
    virtual int chooseBranch(const QList<EfBranchCard> &cards)
    {
        Q_UNUSED(cards);
        return 0;
    }
};

/// Engine-wide: the screens' part of the engine (none without screens) and the messages.
EfEngineUi *efEngineUi();
void setEfEngineUi(EfEngineUi *ui);
UserInteraction *efInteraction();
void setEfInteraction(UserInteraction *interaction);

/// Engine-wide connections: the host's own invoice database, the accounting database (may be
/// absent) and where EFATURA_LOG lives.
sql::SqlConnection *efHostConnection();
sql::SqlConnection *efAccountingConnection();
sql::SqlConnection *efLogConnection();

/// Element names whose text a copy of a request or an answer never shows.
QStringList efDefaultSecretElements();

} // namespace vp

class TEFaturaEntegratorBase
{
public:
    /// The virtual constructor's base part: progress shown, no answer filling, no response fetch.
    TEFaturaEntegratorBase();
    virtual ~TEFaturaEntegratorBase();
    TEFaturaEntegratorBase(const TEFaturaEntegratorBase &) = delete;
    TEFaturaEntegratorBase &operator=(const TEFaturaEntegratorBase &) = delete;

    QString Name;
    int Tag = 0;

    QString WsdlAdres;
    QString UserName;
    QString Password;
    QString subeKodu;
    QString ArsivWsdlAdres;
    QString ArsivUserName;
    QString ArsivPassword;
    QString ArsivSubeKodu;
    QString ArsivKasaKodu;
    bool TestMode = false;
    /// Connect, send and receive time-out of the SOAP clients in milliseconds; 0 sets none.
    int Timeout = 0;
    QString GondericiEtiket;
    QString PostaKutusu;
    QString VKN_TCKN;
    bool EFaturaGonruntuDestegi = false;
    bool YanittaBilgiDoldur = false;
    bool ShowProgressDialog = true;
    TEFaturaLogEvent OnLog;
    TEFIgnoreListEvent OnIgnore;
    TEFGetFaturaByUUID OnGetFaturaByUUID;
    TEFSetLastDocumentNo OnSetLastDocumentNo;
    bool XMLveUBL_TRCiftDestek = false;
    /// Reads an e-invoice setting of the adapter (key, default; the value). The engine sets it;
    /// without it every setting has its default.
    std::function<QString(const QString &Key, const QString &Default)> OnReadSetting;
    QString ReadSetting(const QString &Key, const QString &Default = {}) const
    {
        return OnReadSetting ? OnReadSetting(Key, Default) : Default;
    }

    bool UygulamaYanitiAlModu() const { return m_uygulamaYanitiAlModu; }
    const QString &TestGelenWsdl() const { return m_testGelenWsdl; }
    const QString &TestGelenKullaniciAdi() const { return m_testGelenKullaniciAdi; }
    const QString &TestGelenParola() const { return m_testGelenParola; }
    const QString &TestGidenWsdl() const { return m_testGidenWsdl; }
    const QString &TestGidenKullaniciAdi() const { return m_testGidenKullaniciAdi; }
    const QString &TestGidenParola() const { return m_testGidenParola; }
    const QString &TestGidenArsivWsdl() const { return m_testGidenArsivWsdl; }
    const QString &TestGidenArsivKullaniciAdi() const { return m_testGidenArsivKullaniciAdi; }
    const QString &TestGidenArsivParola() const { return m_testGidenArsivParola; }
    const QString &TestGonderenVKN() const { return m_testGonderenVKN; }
    const QString &TestAliciVKN() const { return m_testAliciVKN; }

    // The operations; an override calls the base part first (FaturaAl and UygulamaYanitiAl last).

    /// Copies the request (secrets masked) to Actions_EFatura; an adapter may rewrite the request.
    virtual void FaturaRioBeforeExecute(const QString &MethodName, QByteArray &SOAPRequest);
    virtual void ArsivRioBeforeExecute(const QString &MethodName, QByteArray &SOAPRequest);
    /// Copies the answer (secrets masked) to Actions_EFatura.
    virtual void FaturaRioAfterExecute(const QString &MethodName, QByteArray &SOAPResponse);
    virtual void ArsivRioAfterExecute(const QString &MethodName, QByteArray &SOAPResponse);
    /// None when the invoice cannot be sent (the reason is a progress line).
    virtual std::unique_ptr<TEFBelgeResult> FaturaGonder(TEFFatura &AFatura);
    virtual void TopluFaturaGonder(TEFFaturaListesi &AFaturalar);
    virtual void FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo,
        TEFFaturaListesi &AFaturalar, bool ShowDialog);
    virtual std::unique_ptr<TEFBelgeResult> FaturaAlindi(TEFFatura &AFatura);
    virtual std::unique_ptr<TEFBelgeDurumResult> GidenFaturaDurum(TEFFatura &AFatura);
    virtual std::unique_ptr<TEFBelgeDurumResult> GidenArsivDurum(TEFFatura &AFatura);
    virtual std::unique_ptr<TEFBelgeDurumResult> GelenFaturaDurum(TEFFatura &AFatura);
    virtual void UygulamaYanitiAl(const QString &VKN, const QString &Unused,
        TEFUygulamaYanitiListesi &AYanitlar, bool ShowDialog);
    virtual std::unique_ptr<TEFBelgeResult> UygulamaYanitiAlindi(TEFUygulamaYanıtı &AYanit);
    virtual std::unique_ptr<TEFBelgeResult> FaturaCevap(TEFFatura &AFatura);
    virtual void FaturaGoruntu(TEFFatura &AFatura, QString &AGoruntu);
    virtual std::unique_ptr<TEFBelgeResult> ArsivIptal(TEFFatura &AFatura);
    /// The invoice of a UBL-TR text; raises EfError when it cannot be read.
    virtual std::unique_ptr<TEFFatura> FaturaXmlOku(const QString &AXml);
    virtual void KayitliKullanicilar(
        TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi);
    virtual bool KayitliKullaniciMi(const QString &VKN);
    virtual QString EntegratorAdi() const;

    /// SOAP clients of the service with the time-outs of `Timeout` and the copy hooks; the adapter
    /// owns them.
    std::unique_ptr<vp::soap::SoapClient> CreateFaturaRio(
        const vp::soap::ServiceDescription &service);
    std::unique_ptr<vp::soap::SoapClient> CreateArsivRio(
        const vp::soap::ServiceDescription &service);

    /// Saves the document as Actions_EFatura/<EntegratorAdi>_<name>; returns the path.
    QString SaveActionXml(const QString &FileName, const vp::EfXmlDocument &Xml);
    bool AskQueryParams(QObject &Params);
    void ShowProgress(const QString &Text, bool Child = false);
    void CloseProgress();
    /// The progress dialog's lines; null before the first line and after CloseProgress.
    const EfProgress *ProgressDialog() const { return m_progress.get(); }

    void DoLog(const TEFLogInfo &ALogInfo);
    void LogFaturaGonder(const TEFFatura &AFatura, const TEFBelgeResult &AResult);
    void LogFaturaDurum(const TEFBelgeDurumResult &AResult);
    void LogFaturaCevap(const TEFFatura &AFatura, const TEFBelgeResult &AResult);

    /// Host currency text to e-invoice code and back, host unit text to UBL unit code and back;
    /// raise EfError when neither a built-in pair nor the mapping table knows the text.
    static QString EFaturaDovizKodu(const QString &Text, vp::sql::SqlConnection *Connection);
    static QString ProgramDovizKodu(const QString &Text, vp::sql::SqlConnection *Connection);
    static QString EFaturaBirimKodu(const QString &Text, vp::sql::SqlConnection *Connection);
    static QString ProgramBirimKodu(const QString &Text, vp::sql::SqlConnection *Connection);

    static void SetLogConnection(vp::sql::SqlConnection *Connection);
    /// Sets the host and accounting connections (the log connection too when none is set yet),
    /// then brings the e-invoice tables up to date.
    static void SetConnections(vp::sql::SqlConnection *Accounting, vp::sql::SqlConnection *Host);
    static void ShowLogByUUID(const QString &UUID);

    /// The invoices of the last fetch, in order.
    TEFFaturaListesi GelenFaturalar() const;
    TEFUygulamaYanitiListesi GelenYanitlar() const;

protected:
    /// Adds a fetched invoice or response; the base owns it until it is destroyed.
    TEFFatura *AddGelenFatura(std::unique_ptr<TEFFatura> AFatura);
    TEFUygulamaYanıtı *AddGelenYanit(std::unique_ptr<TEFUygulamaYanıtı> AYanit);
    /// Starts a new fetch: the lists are emptied, their elements kept until the base goes.
    void ClearGelenFaturalar();
    void ClearGelenYanitlar();
    /// The notes that a send adds to the invoice's description.
    void AddSendNotes(TEFFatura &AFatura) const;
    /// Whether EFATURA_LOG says the invoice was taken or hidden already.
    bool IsLoggedAsTaken(const TEFFatura &AFatura) const;
    /// Element names whose text the request and answer copies hide; adapters add their own.
    virtual QStringList SecretElements() const { return vp::efDefaultSecretElements(); }

    bool m_uygulamaYanitiAlModu = false;
    QString m_testGelenWsdl;
    QString m_testGelenKullaniciAdi;
    QString m_testGelenParola;
    QString m_testGidenWsdl;
    QString m_testGidenKullaniciAdi;
    QString m_testGidenParola;
    QString m_testGidenArsivWsdl;
    QString m_testGidenArsivKullaniciAdi;
    QString m_testGidenArsivParola;
    QString m_testGonderenVKN;
    QString m_testAliciVKN;

private:
    std::unique_ptr<vp::soap::SoapClient> createRio(
        const vp::soap::ServiceDescription &service, bool arsiv);
    void writeCopy(const QString &fileName, const QByteArray &xml) const;
    QByteArray maskedCopy(const QByteArray &xml) const;

    std::unique_ptr<EfProgress> m_progress;
    std::vector<std::unique_ptr<TEFFatura>> m_faturalar;
    std::vector<std::unique_ptr<TEFUygulamaYanıtı>> m_yanitlar;
    TEFFaturaListesi m_gelenFaturalar;
    TEFUygulamaYanitiListesi m_gelenYanitlar;
};

/// Makes an adapter object; registered per adapter class name.
using TEFaturaEntegratorClass = std::function<std::unique_ptr<TEFaturaEntegratorBase>()>;

namespace vp {
/// Registers the virtual constructor of an adapter class ("TEFaturaIziBiz", ...).
void RegisterIntegratorClass(const QString &className, TEFaturaEntegratorClass create);
/// The adapter class that an integrator name chooses; empty for EDM and for unknown names.
QString IntegratorClassName(const QString &name);
} // namespace vp

/// Creates the adapter of a registered class with no owner; the caller owns it. Null when no
/// such class is registered.
std::unique_ptr<TEFaturaEntegratorBase> NewIntegrator(const QString &className);
/// The adapter of an integrator's name; shows why and aborts silently when the name chooses none.
std::unique_ptr<TEFaturaEntegratorBase> CreateIntegratorByName(const QString &name);
