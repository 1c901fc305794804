// Park invoices sent from the engine's commands through each integrator's stand-in on 127.0.0.1,
// the controller set up from its settings as a workstation would be: the answer written back into
// the invoice row, the status query where the integrator answers one, a refused send leaving
// the invoice unsent with the service's text as its error, the e-archive send and cancel, a
// failing status query that does not stop the batch, and TürkKEP's session kept across commands
// without its token reaching any row, copy or progress line.
#include "einvoice/controller/efanswers.h"
#include "einvoice/controller/efsending.h"
#include "einvoice/controller/efstatus.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/cybersoft/tefaturacybersoft.h"
#include "einvoice/integrators/edoksis/tefaturaedoksis.h"
#include "einvoice/integrators/ingbank/tefaturaingbank.h"
#include "einvoice/integrators/izibiz/tefaturaizibiz.h"
#include "einvoice/integrators/kocsistem/tefaturakocsistem.h"
#include "einvoice/integrators/link/tefaturalink.h"
#include "einvoice/integrators/turkkep/tefaturaturkkep.h"
#include "einvoice/integrators/uyumsoft/tefaturauyumsoft.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "tests/einvoice/efimportsupport.h"
#include "tests/einvoice/engine/efparkhost.h"
#include "tests/support/cybersoftserver.h"
#include "tests/support/edoksisserver.h"
#include "tests/support/ingbankserver.h"
#include "tests/support/izibizserver.h"
#include "tests/support/kocsistemserver.h"
#include "tests/support/linkentservserver.h"
#include "tests/support/turkkepserver.h"
#include "tests/support/uyumsoftserver.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kUser = u"dalgapark"_s;
const QString kPassword = u"Dlg!2024sifre"_s;
const QString kRefusal = u"Kuyruk dolu"_s;
/// The UUID of the park's first invoice.
const QString kUuid = u"3F2504E0-4F89-11D3-9A0C-0305E82C0001"_s;

/// The answer code of an application response as a service reads it: the UBL-TR document's
/// response code, or the code of the simple answer document.
QString responseCode(const QByteArray &document)
{
    static const QRegularExpression code(u"(?:ResponseCode|cevapKodu)>([^<]*)<"_s);
    return code.match(QString::fromUtf8(document)).captured(1).trimmed();
}

/// One integrator's service stand-in and the settings that point the controller at it.
class StandIn
{
public:
    virtual ~StandIn() = default;
    virtual bool start() = 0;
    /// The settings of the integrator's section besides the common ones.
    virtual QMap<QString, QString> settings() const = 0;
    /// The next send is refused in the service's own way, with `refusal()` in its answer.
    virtual void refuseSend() = 0;
    virtual QString refusal() const { return kRefusal; }
    /// Whether the status query of an invoice it never took answers without an error.
    virtual bool keepsRefusalOnTheRow() const { return true; }
    /// The status queries answer with a fault carrying `kRefusal` (false: not offered).
    virtual bool faultStatus() { return false; }
    /// Every operation answers again.
    virtual void reset() = 0;
    /// Whether the integrator sends and cancels e-archive invoices.
    virtual bool archives() const { return false; }
    /// Whether the integrator answers received invoices.
    virtual bool answers() const { return false; }
    /// The service's codes of an acceptance and of a rejection.
    virtual std::pair<QString, QString> answerCodes() const { return { u"KABUL"_s, u"RED"_s }; }
    /// The code of the last answer the service took for the invoice of `uuid` (empty: none).
    virtual QString answerTaken(const QString &uuid) const
    {
        Q_UNUSED(uuid);
        return {};
    }
    /// The next answers are refused with `kRefusal`.
    virtual void refuseAnswer() { }
    /// The service's status answers report the e-archive invoice last sent as cancelled, where
    /// they have such a state.
    virtual void reportCancelled() { }
};

class UyumSoft : public StandIn
{
public:
    vp::test::UyumSoftServer server;
    bool start() override
    {
        server.setAccount(kUser, kPassword);
        return server.start();
    }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"uyumsoft"_s },
            { u"Entegrator Wsdl Adresi"_s, server.url() } };
    }
    void refuseSend() override
    {
        server.setAnswerFor(u"SendInvoice"_s, vp::test::UyumSoftServer::Answer::Refusal, kRefusal);
    }
    void reset() override
    {
        server.setAnswer(vp::test::UyumSoftServer::Answer::Success);
        server.setAnswerFor(u"SendInvoice"_s, vp::test::UyumSoftServer::Answer::Success);
        server.setAnswerFor(u"SendDocumentResponse"_s, vp::test::UyumSoftServer::Answer::Success);
        server.setStatus(kUuid, u"Approved"_s, 1300);
    }
    bool archives() const override { return true; }
    void reportCancelled() override { server.setStatus(kUuid, u"EArchivedCanceled"_s, 1300); }
    bool answers() const override { return true; }
    std::pair<QString, QString> answerCodes() const override
    {
        return { u"Approved"_s, u"Declined"_s };
    }
    QString answerTaken(const QString &uuid) const override
    {
        QString code;
        for (const QString &event : server.events()) {
            const QStringList parts = event.split(u' ');
            if (parts.value(0) == uuid && parts.value(1) != u"cancelled"_s)
                code = parts.value(1);
        }
        return code;
    }
    void refuseAnswer() override
    {
        server.setAnswerFor(
            u"SendDocumentResponse"_s, vp::test::UyumSoftServer::Answer::Refusal, kRefusal);
    }
};

class IziBiz : public StandIn
{
public:
    vp::test::IziBizServer server { TEFaturaIziBiz::namespaceDefault(), kUser, kPassword };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"İZİBİZ"_s },
            { u"Entegrator Wsdl Adresi"_s, server.invoiceWsdlUrl() },
            { u"Entegrator Arsiv Wsdl Adresi"_s, server.archiveWsdlUrl() } };
    }
    void refuseSend() override
    {
        server.setMode(u"SendInvoice"_s, vp::test::IziBizServer::Mode::Fault, kRefusal);
    }
    void reset() override { server.resetModes(); }
    bool archives() const override { return true; }
    void reportCancelled() override { server.setArchiveStatus(u"201"_s, u"İptal edildi"_s, 0); }
    bool answers() const override { return true; }
    QString answerTaken(const QString &uuid) const override
    {
        QString code;
        for (const vp::test::IziBizServer::Call &call : server.calls())
            if (call.element == u"SendInvoiceResponseRequest"_s && call.refusal.isEmpty())
                for (const QByteArray &document : call.zipContents)
                    if (document.contains(uuid.toUtf8()))
                        code = responseCode(document);
        return code;
    }
    void refuseAnswer() override
    {
        server.setMode(u"SendInvoiceResponse"_s, vp::test::IziBizServer::Mode::Fault, kRefusal);
    }
};

class CyberSoft : public StandIn
{
public:
    vp::test::CyberSoftServer server { TEFaturaCyberSoft::connectorNamespaceDefault(),
        TEFaturaCyberSoft::earsivNamespaceDefault(), kUser, kPassword, u"dalgaarsiv1"_s,
        u"Ars2024zq"_s };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"CyberSoft"_s },
            { u"Entegrator Wsdl Adresi"_s, server.connectorWsdlUrl() },
            { u"Entegrator Arsiv Wsdl Adresi"_s, server.earsivWsdlUrl() },
            { u"Kullanici Adi Arsiv"_s, u"dalgaarsiv1"_s }, { u"Parola Arsiv"_s, u"Ars2024zq"_s } };
    }
    void refuseSend() override
    {
        server.setMode(u"belgeGonderExt"_s, vp::test::CyberSoftServer::Mode::Fault, kRefusal);
    }
    void reset() override
    {
        server.resetModes();
        // Sent to the receiver, its answer awaited.
        vp::test::CyberSoftServer::OutgoingStatus s;
        s.durum = 1;
        s.gonderimDurumu = 3;
        s.belgeNo = u"DLG2024000000001"_s;
        s.ettn = kUuid;
        s.gonderimTarihi = u"20240315100000000"_s;
        s.gonderimCevabiDetayi = u"Alıcıya ulaştı"_s;
        server.setOutgoingStatus(u"OID"_s, s);
    }
    bool archives() const override { return true; }
    void reportCancelled() override
    {
        server.setArchiveResult(u"faturaSorgula"_s, u"AE00000"_s, u"Başarılı"_s,
            { { u"iptalTarihi"_s, u"20240316"_s } });
    }
    bool answers() const override { return true; }
    QString answerTaken(const QString &uuid) const override
    {
        QString code;
        for (const vp::test::CyberSoftServer::Call &call : server.calls()) {
            const QByteArray document = call.documents.value(u"parametreler/veri"_s);
            if (call.operation == u"belgeGonderExt"_s && call.refusal.isEmpty()
                && call.values.value(u"parametreler/belgeTuru"_s).value(0) == u"UYGULAMA_YANITI"_s
                && document.contains(uuid.toUtf8()))
                code = responseCode(document);
        }
        return code;
    }
    void refuseAnswer() override
    {
        server.setMode(u"belgeGonderExt"_s, vp::test::CyberSoftServer::Mode::Fault, kRefusal);
    }
};

class EdokSis : public StandIn
{
public:
    vp::test::EdokSisServer server { TEFaturaEdokSis::namespaceDefault(), kUser, kPassword };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"EDOKSİS"_s },
            { u"Entegrator Wsdl Adresi"_s, server.wsdlUrl() } };
    }
    void refuseSend() override
    {
        server.setMode(u"ZarfGonder"_s, vp::test::EdokSisServer::Mode::Refusal, kRefusal);
    }
    void reset() override { server.reset(); }
    bool answers() const override { return true; }
    QString answerTaken(const QString &uuid) const override
    {
        QString code;
        for (const vp::test::EdokSisServer::Call &call : server.calls())
            if (call.operation == u"CevapVer"_s && call.refusal.isEmpty()
                && call.value(u"FaturaETTN"_s) == uuid)
                code = call.value(u"Cevap"_s);
        return code;
    }
    void refuseAnswer() override
    {
        server.setMode(u"CevapVer"_s, vp::test::EdokSisServer::Mode::Refusal, kRefusal);
    }
};

class IngBank : public StandIn
{
public:
    vp::test::IngBankServer server;
    bool start() override
    {
        server.setAccount(kUser, kPassword);
        return server.start();
    }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"INGBANK"_s },
            { u"Entegrator Wsdl Adresi"_s, server.url() },
            { TEFaturaIngBank::namespaceKey(),
                QString::fromLatin1(vp::test::IngBankServer::Namespace) } };
    }
    void refuseSend() override
    {
        server.setAnswerFor(
            u"sendInvoiceList"_s, vp::test::IngBankServer::Answer::Refusal, kRefusal);
    }
    void reset() override
    {
        server.setAnswer(vp::test::IngBankServer::Answer::Success);
        server.setAnswerFor(u"sendInvoiceList"_s, vp::test::IngBankServer::Answer::Success);
        server.setAnswerFor(u"getInvoiceStatus"_s, vp::test::IngBankServer::Answer::Success);
        server.setAnswerFor(u"sendAR"_s, vp::test::IngBankServer::Answer::Success);
    }
    bool faultStatus() override
    {
        server.setAnswerFor(
            u"getInvoiceStatus"_s, vp::test::IngBankServer::Answer::Refusal, kRefusal);
        return true;
    }
    bool answers() const override { return true; }
    QString answerTaken(const QString &uuid) const override
    {
        QString code;
        for (const QString &answer : server.answers()) {
            const QStringList parts = answer.split(u' ');
            if (parts.value(0) == uuid)
                code = parts.value(1);
        }
        return code;
    }
    void refuseAnswer() override
    {
        server.setAnswerFor(u"sendAR"_s, vp::test::IngBankServer::Answer::Refusal, kRefusal);
    }
};

class Link : public StandIn
{
public:
    vp::test::LinkEntServServer server { u"http://entegrasyon.link.example/"_s };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"link"_s },
            { u"Entegrator Wsdl Adresi"_s, server.url() },
            { TEFaturaLink::hedefNamespaceKey(), u"http://entegrasyon.link.example/"_s } };
    }
    void refuseSend() override
    {
        server.setMode(vp::test::LinkEntServServer::Mode::Refuse, kRefusal);
    }
    void reset() override { server.setMode(vp::test::LinkEntServServer::Mode::Accept); }
};

const QString kArsivUser = u"dalgaarsiv2"_s;
const QString kArsivPassword = u"Ars-8842"_s;

class KocSistem : public StandIn
{
public:
    vp::test::KocSistemServer server { TEFaturaKocSistem::connectorNamespaceDefault(),
        TEFaturaKocSistem::processNamespaceDefault(),
        TEFaturaKocSistem::dataContractNamespaceDefault(), kUser, kPassword, kArsivUser,
        kArsivPassword };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"kocsistem"_s },
            { u"Entegrator Wsdl Adresi"_s, server.connectorUrl() },
            { u"Entegrator Arsiv Wsdl Adresi"_s, server.processUrl() },
            { u"Kullanici Adi Arsiv"_s, kArsivUser }, { u"Parola Arsiv"_s, kArsivPassword } };
    }
    void refuseSend() override
    {
        server.setMode(vp::test::KocSistemServer::Mode::Refuse, u"sendDocument"_s);
    }
    QString refusal() const override { return u"alıcı etiketi kayıtlı değil"_s; }
    bool keepsRefusalOnTheRow() const override { return false; }
    void reset() override { server.reset(); }
    bool faultStatus() override
    {
        server.setMode(vp::test::KocSistemServer::Mode::Fault, u"getDocumentStatus"_s, kRefusal);
        return true;
    }
    bool archives() const override { return true; }
    bool answers() const override { return true; }
    QString answerTaken(const QString &uuid) const override
    {
        QString code;
        for (const vp::test::KocSistemServer::Call &call : server.calls())
            if (call.operation == u"setAcceptanceStatusAndDescriptionByUUID"_s
                && call.refusal.isEmpty() && call.fields.value(u"uuid"_s) == uuid)
                code = call.fields.value(u"acceptanceStatus"_s);
        return code;
    }
    void refuseAnswer() override
    {
        server.setMode(vp::test::KocSistemServer::Mode::Fault,
            u"setAcceptanceStatusAndDescriptionByUUID"_s, kRefusal);
    }
};

const QString kTurkKepNs = u"http://entegrasyon.turkkep.example/"_s;

class TurkKep : public StandIn
{
public:
    vp::test::TurkKepServer server { kTurkKepNs, kUser, kPassword };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"TÜRKKEP"_s },
            { u"Entegrator Wsdl Adresi"_s, server.url() },
            { TEFaturaTurkKEP::namespaceKey(), kTurkKepNs } };
    }
    void refuseSend() override
    {
        server.setModeFor(u"UBLFaturaGonder"_s, vp::test::TurkKepServer::Mode::Refuse);
    }
    QString refusal() const override { return u"Fatura gönderilirken bir hata oluştu."_s; }
    bool keepsRefusalOnTheRow() const override { return false; }
    void reset() override
    {
        server.setMode(vp::test::TurkKepServer::Mode::Accept);
        server.setEmptyLogin(false);
        for (const QString &op :
            { u"UBLFaturaGonder"_s, u"GidenFaturaDurumSorgula"_s, u"GelenFaturaYanitla"_s })
            server.setModeFor(op, vp::test::TurkKepServer::Mode::Accept);
    }
    bool faultStatus() override
    {
        server.setModeFor(
            u"GidenFaturaDurumSorgula"_s, vp::test::TurkKepServer::Mode::Fault, kRefusal);
        return true;
    }
    bool archives() const override { return true; }
    void reportCancelled() override
    {
        const QList<vp::test::TurkKepServer::Stored> sent = server.sent();
        if (!sent.isEmpty())
            server.setStatus(sent.last().id, 15, u"EARSIVFATURA"_s);
    }
    bool answers() const override { return true; }
    /// The service knows a received invoice by its id, which the row keeps as its reference.
    QString answerTaken(const QString &id) const override
    {
        QString code;
        for (const vp::test::TurkKepServer::Call &call : server.calls())
            if (call.operation == u"GelenFaturaYanitla"_s && call.params.value(u"faturaNo"_s) == id)
                code = call.params.value(u"faturaYaniti"_s);
        return code;
    }
    void refuseAnswer() override
    {
        server.setModeFor(u"GelenFaturaYanitla"_s, vp::test::TurkKepServer::Mode::Fault, kRefusal);
    }
};

/// The park host with the integrator's settings, its account and the e-archive series "DLA";
/// an empty text when it started, else why not.
QString startPark(vp::test::ParkHost &fx, const QString &engine, const StandIn &service)
{
    QMap<QString, QString> settings = service.settings();
    settings.insert(u"Kullanici Adi"_s, kUser);
    settings.insert(u"Parola"_s, kPassword);
    settings.insert(u"Baglanti timeout"_s, u"30000"_s);
    settings.insert(u"Arsiv prefiks 1234567890"_s, u"DLA"_s);
    QString whyNot;
    try {
        if (fx.start(engine, settings, &whyNot))
            return {};
    } catch (const vp::EfError &e) {
        whyNot = e.message();
    }
    return whyNot.isEmpty() ? u"the controller did not start"_s : whyNot;
}

/// Starts the park host in a test function; skips when the engine is missing, except in CI.
#define VP_START_PARK(fx, engine, service)                                                         \
    if (const QString whyNot = startPark(fx, engine, service); !whyNot.isEmpty()) {                \
        if (!fx.db && qEnvironmentVariable("CI") != QLatin1String("true"))                         \
            QSKIP(qPrintable(whyNot));                                                             \
        QFAIL(qPrintable(whyNot + fx.ui.messages.join(u'\n')));                                    \
    }

/// The accounting database with the integrator set up from its settings.
struct AccountingHost : vp::test::AnswerAccounting
{
    bool start(const QString &engine, const QMap<QString, QString> &settings, QString *whyNot)
    {
        return open(engine, whyNot) && setUp(settings);
    }

    /// A received, unanswered invoice of 100 TL and 20 % VAT from a supplier; `reference` is the
    /// integrator's id of it.
    void saveReceived(int fatId, const QString &reference)
    {
        const QDateTime day(QDate(2024, 3, 15), QTime(9, 30));
        vp::test::insertRow(*c, u"FATURA"_s,
            { { u"FATID"_s, fatId }, { u"FATNO"_s, u"K%1"_s.arg(fatId) }, { u"TARIH"_s, day },
                { u"SAAT"_s, day }, { u"FISTURID"_s, 51 }, { u"TURADI"_s, u"ALIŞ"_s },
                { u"SUBEID"_s, 3 }, { u"CARIID"_s, 5 }, { u"FISHESAPID"_s, 5 }, { u"MODUL"_s, 0 },
                { u"FIPTAL"_s, 0 }, { u"FISDURUMID"_s, 0 }, { u"EFATURADURUM"_s, 1 },
                { u"EDEVLETDURUM"_s, 1 }, { u"EFATTURU"_s, 1 },
                { u"EFATNO"_s, u"TPH2024%1"_s.arg(fatId, 9, 10, QChar(u'0')) },
                { u"UUID"_s, uuidOf(fatId) }, { u"EFATURA_ENTREFNO"_s, reference },
                { u"DOVIZKODU"_s, u"TL"_s }, { u"DOVIZKURU"_s, 0 }, { u"EFATURAINDYOK"_s, 0 },
                { u"UNVANI"_s, u"Toptan Havlu Tekstil Ltd. Şti."_s },
                { u"ADRES1"_s, u"Cumhuriyet Bulvarı No: 7"_s },
                { u"ADRES2"_s, u"Kadıköy/İstanbul"_s }, { u"VD"_s, u"Kadıköy"_s },
                { u"VDNO"_s, u"1111111111"_s },
                { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultgb@toptanhavlu.example"_s },
                { u"EFATURA_KABULREDNOTU"_s, u"Teslimat eksik"_s }, { u"TOPLAM"_s, 100 },
                { u"KDV"_s, 20 }, { u"GTOPLAM"_s, 120 } });
        vp::test::insertRow(*c, u"FATISL"_s,
            { { u"FATISLID"_s, fatId }, { u"FATID"_s, fatId }, { u"STOKID"_s, -1 },
                { u"ACIKLAMA"_s, u"Havlu balya"_s }, { u"FBIRIM"_s, u"ADET"_s }, { u"FADET"_s, 1 },
                { u"FBFIYAT"_s, 100 }, { u"ARATOPLAM"_s, 100 }, { u"KDV"_s, 20 },
                { u"KDV2"_s, 0 } });
    }

    static QString uuidOf(int fatId)
    {
        return u"7A2504E0-4F89-11D3-9A0C-0305E82C%1"_s.arg(fatId, 4, 10, QChar(u'0'));
    }
};

/// Keeps every progress line the commands show.
class ProgressLines : public vp::EfEngineUi
{
public:
    QStringList lines;
    void showProgressModal(const EfProgress &progress) override { lines << progress.flattened(); }
};

struct EngineUiReset
{
    ~EngineUiReset() { vp::setEfEngineUi(nullptr); }
};

/// Runs a command; the failure that reached the caller, empty when none.
template <typename F> QString attempt(F &&f)
{
    try {
        f();
    } catch (const vp::EfError &e) {
        return e.message();
    } catch (const vp::sql::SqlError &e) {
        return e.message();
    } catch (const vp::SilentAbort &) {
        return u"(silent)"_s;
    }
    return {};
}

} // namespace

class TestEfCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sendAndRefusal_data();
    void sendAndRefusal();
    void archiveSendAndCancel_data();
    void archiveSendAndCancel();
    void statusFaultKeepsTheBatchGoing_data();
    void statusFaultKeepsTheBatchGoing();
    void turkKepSession_data() { vp::test::engineRows("session"); }
    void answers_data();
    void answers();
    void turkKepSession();

private:
    StandIn &standIn(const QString &name) { return *m_standIns.at(name); }

    QTemporaryDir m_folder;
    QTemporaryDir m_keys;
    std::map<QString, std::unique_ptr<StandIn>> m_standIns;
};

void TestEfCommands::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    vp::setEfSecretKeyFile(m_keys.filePath(u"efatura.key"_s));
    // The program's default style sheets, which go with every document sent.
    for (const QString &name : { u"default.xslt"_s, u"defaultarsiv.xslt"_s }) {
        QFile sheet(m_folder.filePath(name));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("<xsl:stylesheet version=\"1.0\" "
                    "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                    "<xsl:template match=\"/\"><html/></xsl:template></xsl:stylesheet>");
    }
    m_standIns[u"UyumSoft"_s] = std::make_unique<UyumSoft>();
    m_standIns[u"IziBiz"_s] = std::make_unique<IziBiz>();
    m_standIns[u"CyberSoft"_s] = std::make_unique<CyberSoft>();
    m_standIns[u"EdokSis"_s] = std::make_unique<EdokSis>();
    m_standIns[u"IngBank"_s] = std::make_unique<IngBank>();
    m_standIns[u"Link"_s] = std::make_unique<Link>();
    m_standIns[u"KocSistem"_s] = std::make_unique<KocSistem>();
    m_standIns[u"TurkKep"_s] = std::make_unique<TurkKep>();
    for (auto &[name, s] : m_standIns)
        QVERIFY2(s->start(), qPrintable(name));
}

void TestEfCommands::init()
{
    for (auto &[name, s] : m_standIns)
        s->reset();
}

void TestEfCommands::sendAndRefusal_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("integrator");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("log");
    // The send command queries the status of what it sent: the state and text of each
    // service's answer.
    const struct
    {
        const char *name;
        vp::EfRowState state;
        QString reference;
        QString log;
    } rows[] = {
        { "CyberSoft", vp::EfRowState::Answered, u"^OID-\\d+$"_s, u"Alıcıya ulaştı"_s },
        { "EdokSis", vp::EfRowState::Answered, u"^"_s + kUuid + u'$', QString() },
        { "IngBank", vp::EfRowState::Delivered, u"^ING\\d{13}$"_s, QString() },
        { "IziBiz", vp::EfRowState::Accepted, u"^\\d+$"_s, u"-"_s },
        { "KocSistem", vp::EfRowState::Answered, u"^[0-9A-Fa-f-]{36}$"_s, QString() },
        { "TurkKep", vp::EfRowState::Answered, u"^\\d+$"_s, QString() },
        { "Link", vp::EfRowState::Delivered, u"^LNK\\d{8}$"_s, QString() },
        { "UyumSoft", vp::EfRowState::Accepted, u"^"_s + kUuid + u'$', u"-"_s },
    };
    for (const auto &row : rows) {
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, row.name)
                << QString::fromLatin1(row.name) << int(row.state) << row.reference << row.log;
    }
}

// A park e-invoice sent from the command and its answer written back; the next one refused by the
// service stays unsent with the service's text, under the number it got.
void TestEfCommands::sendAndRefusal()
{
    QFETCH(QString, engine);
    QFETCH(QString, integrator);
    QFETCH(int, state);
    QFETCH(QString, reference);
    QFETCH(QString, log);
    StandIn &service = standIn(integrator);
    vp::test::ParkHost fx;
    VP_START_PARK(fx, engine, service);
    vp::test::saveParkInvoice(*fx.c, 1);
    vp::test::saveParkInvoice(*fx.c, 2);

    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 1 }); }), QString());
    QCOMPARE(fx.value(u"EFATNO"_s, 1).toString(), u"DLG2024000000001"_s);
    QCOMPARE(fx.value(u"UUID"_s, 1).toString(), kUuid);
    QCOMPARE(fx.value(u"EFATURA_SONGONTAR"_s, 1).toDate(), QDate::currentDate());
    const QString ref = fx.value(u"EFATURA_ENTREFNO"_s, 1).toString();
    QVERIFY2(QRegularExpression(reference).match(ref).hasMatch(), qPrintable(ref));
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 1).toInt(), state);
    QCOMPARE(fx.value(u"EFATURA_LOG"_s, 1).toString(), log);
    QCOMPARE(fx.value(u"FATNO"_s, 1).toString(), u"A1"_s);

    service.refuseSend();
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 2 }); }), QString());
    QCOMPARE(fx.value(u"EFATNO"_s, 2).toString(), u"DLG2024000000002"_s);
    // The row keeps the send's refusal unless the status pass after it, asking for an invoice
    // the service never took, has a text of its own; the history keeps the refusal.
    const QString error = fx.value(u"EFATURA_LOG"_s, 2).toString();
    QVERIFY(!error.isEmpty());
    if (service.keepsRefusalOnTheRow())
        QVERIFY2(error.contains(service.refusal()), qPrintable(error));
    const QString sendError
        = fx.c->scalar(u"SELECT HATAMESAJI FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ?"_s,
                  { fx.value(u"UUID"_s, 2), u"FaturaGonder"_s })
              .toString();
    QVERIFY2(sendError.contains(service.refusal()), qPrintable(sendError));
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 2).toInt(), 1);
    QVERIFY(fx.value(u"EFATURA_ENTREFNO"_s, 2).toString().isEmpty());
}

void TestEfCommands::archiveSendAndCancel_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("integrator");
    for (const auto &[name, s] : m_standIns) {
        if (!s->archives())
            continue;
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, name.toUtf8().constData()) << name;
    }
}

// A park e-archive invoice sent from the command, written back, then cancelled from the cancel
// command with the cancel code.
void TestEfCommands::archiveSendAndCancel()
{
    QFETCH(QString, engine);
    QFETCH(QString, integrator);
    StandIn &service = standIn(integrator);
    vp::test::ParkHost fx;
    VP_START_PARK(fx, engine, service);
    vp::test::saveParkInvoice(*fx.c, 1, 2);
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 1 }); }), QString());
    QCOMPARE(fx.value(u"EFATNO"_s, 1).toString(), u"DLA2024000000001"_s);
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 1).toInt(), int(vp::EfRowState::Accepted));
    QVERIFY(!fx.value(u"EFATURA_ENTREFNO"_s, 1).toString().isEmpty());
    QCOMPARE(fx.value(u"EFATURA_LOG"_s, 1).toString(), QString());
    const auto sends = [&] {
        return fx.c
            ->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ?"_s,
                { fx.value(u"UUID"_s, 1), u"FaturaGonder"_s })
            .toInt();
    };
    QCOMPARE(sends(), 1);
    // The status pass after the send is in the invoice's history.
    QVERIFY(fx.c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ?"_s,
                    { fx.value(u"UUID"_s, 1), u"FaturaDurum"_s })
                .toInt()
        > 0);

    // A wrong cancel code reaches no service and changes nothing.
    const QVariant state = fx.value(u"EFATURADURUM"_s, 1);
    fx.ui.password = u"1111"_s;
    QCOMPARE(attempt([&] { vp::efCancelSelected(*fx.ctl, { 1 }); }), QString());
    QCOMPARE(sends(), 1);
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 1), state);

    // The cancel is logged like a send, without an error; the status pass after it finds the
    // invoice cancelled.
    service.reportCancelled();
    fx.ui.password = u"6394"_s;
    QCOMPARE(attempt([&] { vp::efCancelSelected(*fx.ctl, { 1 }); }), QString());
    QCOMPARE(sends(), 2);
    QCOMPARE(fx.c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ? AND "
                          u"ISNULL(HATAMESAJI, '') <> ''"_s,
                     { fx.value(u"UUID"_s, 1), u"FaturaGonder"_s })
                 .toInt(),
        0);
    QCOMPARE(fx.value(u"EFATNO"_s, 1).toString(), u"DLA2024000000001"_s);
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 1).toInt(), int(vp::EfRowState::Cancelled));
}

void TestEfCommands::statusFaultKeepsTheBatchGoing_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("integrator");
    QTest::addColumn<bool>("onTheRow");
    // IngBank's failed call reaches the command, which shows it; the others answer a status
    // result with the fault as its error, written on the row and into the history.
    for (const auto &[name, onTheRow] : { std::pair { u"IngBank"_s, false },
             std::pair { u"KocSistem"_s, true }, std::pair { u"TurkKep"_s, true } }) {
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, name.toUtf8().constData()) << name << onTheRow;
    }
}

// A status query the service answers with a fault does not stop the command: every invoice of
// the batch is still sent and asked, and the fault is shown.
void TestEfCommands::statusFaultKeepsTheBatchGoing()
{
    QFETCH(QString, engine);
    QFETCH(QString, integrator);
    QFETCH(bool, onTheRow);
    StandIn &service = standIn(integrator);
    vp::test::ParkHost fx;
    VP_START_PARK(fx, engine, service);
    EngineUiReset uiReset;
    ProgressLines progress;
    vp::setEfEngineUi(&progress);
    vp::test::saveParkInvoice(*fx.c, 1);
    vp::test::saveParkInvoice(*fx.c, 2);
    QVERIFY(service.faultStatus());
    const QString failure = attempt([&] { vp::efSendSelected(*fx.ctl, { 1, 2 }); });
    service.reset();
    QCOMPARE(failure, QString());
    for (const int id : { 1, 2 }) {
        QVERIFY(!fx.value(u"EFATURA_ENTREFNO"_s, id).toString().isEmpty());
        QStringList history;
        QSqlQuery &q = fx.c->query(
            u"SELECT HATAMESAJI FROM EFATURA_LOG WHERE UUID = ?"_s, { fx.value(u"UUID"_s, id) });
        while (q.next())
            history << q.value(0).toString();
        const QString row = fx.value(u"EFATURA_LOG"_s, id).toString();
        if (onTheRow) {
            QVERIFY2(row.contains(kRefusal), qPrintable(row));
            QCOMPARE(fx.value(u"EFATURADURUM"_s, id).toInt(), int(vp::EfRowState::Waiting));
            QVERIFY2(history.join(u'\n').contains(kRefusal), qPrintable(history.join(u'\n')));
            QVERIFY2(progress.lines.join(u'\n').contains(kRefusal),
                qPrintable(progress.lines.join(u'\n')));
        } else {
            QCOMPARE(row, QString());
            const QString line = fx.value(u"EFATNO"_s, id).toString() + u" Hata : "_s;
            QVERIFY2(
                progress.lines.join(u'\n').contains(line), qPrintable(progress.lines.join(u'\n')));
        }
    }
}

void TestEfCommands::answers_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("integrator");
    for (const auto &[name, s] : m_standIns) {
        if (!s->answers())
            continue;
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, name.toUtf8().constData()) << name;
    }
}

// Received invoices of the accounting database answered from the accept and reject commands:
// the service takes each answer with its own code and the row gets the state; an answer the
// service refuses leaves its reason in the row's log and nothing else.
void TestEfCommands::answers()
{
    QFETCH(QString, engine);
    QFETCH(QString, integrator);
    StandIn &service = standIn(integrator);
    QMap<QString, QString> settings = service.settings();
    settings.insert(u"Kullanici Adi"_s, kUser);
    settings.insert(u"Parola"_s, kPassword);
    settings.insert(u"Baglanti timeout"_s, u"30000"_s);
    AccountingHost fx;
    {
        QString whyNot;
        bool started = false;
        try {
            started = fx.start(engine, settings, &whyNot);
        } catch (const vp::EfError &e) {
            whyNot = e.message();
        }
        if (!started) {
            if (!fx.db && qEnvironmentVariable("CI") != QLatin1String("true"))
                QSKIP(qPrintable(whyNot));
            QFAIL(qPrintable(whyNot + fx.ui.messages.join(u'\n')));
        }
    }
    EngineUiReset uiReset;
    ProgressLines progress;
    vp::setEfEngineUi(&progress);
    // An answer may be the first thing a workstation does: no copies folder yet.
    QVERIFY(QDir(m_folder.filePath(u"Actions_EFatura"_s)).removeRecursively());
    // The integrator's ids of the three invoices (TürkKEP knows them by these).
    const QMap<int, QString> ids { { 11, u"7011"_s }, { 12, u"7012"_s }, { 13, u"7013"_s } };
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        fx.saveReceived(it.key(), it.value());
    const auto key = [&](int fatId) {
        return integrator == u"TurkKep"_s ? ids.value(fatId) : AccountingHost::uuidOf(fatId);
    };
    const auto [accept, reject] = service.answerCodes();

    QCOMPARE(attempt([&] { vp::AnswerSelected(*fx.ctl, { 11 }, vp::EfAnswer::Kabul); }), QString());
    QCOMPARE(attempt([&] { vp::AnswerSelected(*fx.ctl, { 12 }, vp::EfAnswer::Ret); }), QString());
    QVERIFY2(
        !progress.lines.join(u'\n').contains(u"Hata"_s), qPrintable(progress.lines.join(u'\n')));
    QCOMPARE(service.answerTaken(key(11)), accept);
    QCOMPARE(service.answerTaken(key(12)), reject);
    for (const auto &[fatId, state] : { std::pair { 11, 6 }, std::pair { 12, 5 } }) {
        QCOMPARE(fx.value(u"EFATURADURUM"_s, fatId).toInt(), state);
        QVERIFY(fx.value(u"EFATURA_LOG"_s, fatId).isNull());
        QCOMPARE(
            fx.value(u"EFATURA_CEVAPTARIHI"_s, fatId).toDateTime().date(), QDate::currentDate());
        QCOMPARE(fx.value(u"EFATURA_KABULREDNOTU"_s, fatId).toString(), u"Teslimat eksik"_s);
    }

    service.refuseAnswer();
    QStringList expected = fx.answerRow(13);
    QCOMPARE(attempt([&] { vp::AnswerSelected(*fx.ctl, { 13 }, vp::EfAnswer::Ret); }), QString());
    service.reset();
    const QString log = fx.value(u"EFATURA_LOG"_s, 13).toString();
    QVERIFY2(log.contains(kRefusal), qPrintable(log));
    expected[1] = log;
    QCOMPARE(fx.answerRow(13), expected);
}

// TürkKEP from the commands: one login serves a batch of sends and their status queries and the
// next command; a dropped session fails the one invoice that meets it and the next command logs
// in again. No token or password reaches the invoice rows, the history, the copies in
// Actions_EFatura or the progress.
void TestEfCommands::turkKepSession()
{
    QFETCH(QString, engine);
    auto &service = static_cast<TurkKep &>(standIn(u"TurkKep"_s));
    vp::test::ParkHost fx;
    VP_START_PARK(fx, engine, service);
    EngineUiReset uiReset;
    ProgressLines progress;
    vp::setEfEngineUi(&progress);
    for (const int id : { 1, 2, 3, 4 })
        vp::test::saveParkInvoice(*fx.c, id, id == 2 ? 2 : 1);
    const int logins = service.server.logins();
    const auto sendsSoFar = [&] {
        int n = 0;
        for (const vp::test::TurkKepServer::Call &call : service.server.calls())
            n += call.operation == u"UBLFaturaGonder"_s;
        return n;
    };
    const int sends = sendsSoFar();
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 1, 2 }); }), QString());
    QCOMPARE(service.server.logins(), logins + 1);
    QCOMPARE(sendsSoFar(), sends + 2);
    for (const int id : { 1, 2 }) {
        QVERIFY(!fx.value(u"EFATURA_ENTREFNO"_s, id).toString().isEmpty());
        QVERIFY2(fx.value(u"EFATURA_LOG"_s, id).toString().isEmpty(),
            qPrintable(fx.value(u"EFATURA_LOG"_s, id).toString()));
    }

    service.server.expireSessions();
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 3 }); }), QString());
    const QString sendError
        = fx.c->scalar(u"SELECT HATAMESAJI FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ?"_s,
                  { fx.value(u"UUID"_s, 3), u"FaturaGonder"_s })
              .toString();
    QVERIFY2(sendError.contains(vp::test::TurkKepServer::expiredText()), qPrintable(sendError));
    QVERIFY(fx.value(u"EFATURA_ENTREFNO"_s, 3).toString().isEmpty());
    QCOMPARE(sendsSoFar(), sends + 3);
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 4 }); }), QString());
    QVERIFY(!fx.value(u"EFATURA_ENTREFNO"_s, 4).toString().isEmpty());
    QVERIFY2(fx.value(u"EFATURA_LOG"_s, 4).toString().isEmpty(),
        qPrintable(fx.value(u"EFATURA_LOG"_s, 4).toString()));
    QCOMPARE(sendsSoFar(), sends + 4);
    // The dropped session was renewed once, by the status pass of the failed send or by the
    // next command, never for every call.
    QCOMPARE(service.server.logins(), logins + 2);

    QStringList secrets { kPassword };
    for (const vp::test::TurkKepServer::Call &call : service.server.calls())
        if (const QString token = call.params.value(u"token"_s); !token.isEmpty())
            secrets << token;
    secrets.removeDuplicates();
    QVERIFY(secrets.size() >= 3);
    QStringList kept = progress.lines;
    for (const QString &table : { u"EFATURA_LOG"_s, u"OTEL_FATURA"_s }) {
        QSqlQuery &q = fx.c->query(u"SELECT * FROM "_s + table, {});
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                kept << q.value(i).toString();
    }
    const QDir copies(m_folder.filePath(u"Actions_EFatura"_s));
    const QStringList files = copies.entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QFile f(copies.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        kept << QString::fromUtf8(f.readAll());
    }
    for (const QString &secret : std::as_const(secrets))
        for (const QString &text : std::as_const(kept))
            QVERIFY2(!text.contains(secret), qPrintable(text.left(200)));
}

QTEST_GUILESS_MAIN(TestEfCommands)
#include "tst_efcommands.moc"
