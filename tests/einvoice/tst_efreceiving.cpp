// Incoming e-invoices received from the engine's commands through each integrator's stand-in on
// 127.0.0.1, the controller set up from its settings on the accounting program's database: the
// chosen invoices imported into FATURA and FATISL with their supplier accounts, the taken mark
// told to the integrator only after the import and nothing offered again; the status query of an
// imported invoice written into its row; the registered users refilled from the integrator and
// the question about one tax number.
#include "core/tabledefs.h"
#include "efsamples.h"
#include "einvoice/controller/efimport.h"
#include "einvoice/controller/efsetupforms.h"
#include "einvoice/controller/efstatus.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/cybersoft/tefaturacybersoft.h"
#include "einvoice/integrators/edoksis/tefaturaedoksis.h"
#include "einvoice/integrators/ingbank/tefaturaingbank.h"
#include "einvoice/integrators/izibiz/tefaturaizibiz.h"
#include "einvoice/integrators/kocsistem/tefaturakocsistem.h"
#include "einvoice/integrators/link/tefaturalink.h"
#include "einvoice/integrators/turkkep/tefaturaturkkep.h"
#include "einvoice/model/efschema.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/envelope.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efparkhost.h"
#include "tests/support/cybersoftserver.h"
#include "tests/support/edoksisserver.h"
#include "tests/support/ingbankserver.h"
#include "tests/support/izibizserver.h"
#include "tests/support/kocsistemserver.h"
#include "tests/support/linkentservserver.h"
#include "tests/support/turkkepserver.h"
#include "tests/support/zipentries.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kUser = u"dalgagelen"_s;
const QString kPassword = u"Glf!2024sifre"_s;
/// The park's tax number as its branch 3 keeps it.
const QString kParkVkn = u"1234567890"_s;
/// The supplier the books do not know yet (account 17 is the samples' buyer, who sends the first).
const QString kNewVkn = u"5550001112"_s;
const QString kNewTitle = u"Kıyı Tedarik A.Ş."_s;
const QString kNewCode = u"320.01.005"_s;

/// The registered users every service lists: a company and a public body.
struct RegisteredUser
{
    QString vkn, alias, title;
    bool kamu = false;
    QDateTime registered;
};
// The order counts: the refill test compares the rows read back with this list index by index, and
// takes the first entry as its example of a registered number.
const QList<RegisteredUser> &registeredUsers()
{
    static const QList<RegisteredUser> users {
        { u"1111111111"_s, u"urn:mail:defaultpk@kumsal.example"_s, u"Kumsal Otelcilik A.Ş."_s,
            false, QDateTime(QDate(2024, 2, 1), QTime(9, 0)) },
        { u"2222222222"_s, u"urn:mail:pk@belediye.example"_s, u"Kumsal Belediyesi"_s, true,
            QDateTime(QDate(2024, 3, 1), QTime(10, 30)) },
    };
    return users;
}
const QString kUnlisted = u"3333333333"_s;

/// A tax number without its blanks, as the services that type it keep it.
QString digits(QString number) { return number.remove(u' '); }

// Keeps the order of the invoices. The results are compared as lists, so invoices asked about in
// another order count as a failure.
QStringList uuids(const std::vector<std::unique_ptr<TEFFatura>> &invoices)
{
    QStringList out;
    for (const auto &f : invoices)
        out << f->UUID();
    return out;
}

/// What the status query writes for the commercial invoice that the service reports rejected.
struct Expected
{
    int state = 0;
    QString log;
    /// What the service is asked about, for each invoice of the query in turn.
    QStringList keys;
};

/// One integrator's service stand-in as the receiving commands meet it.
class StandIn
{
public:
    virtual ~StandIn() = default;
    virtual bool start() = 0;
    /// The settings of the integrator's section besides the account.
    virtual QMap<QString, QString> settings() const = 0;
    /// The service holds these incoming invoices for the park, numbered from 1 in its own way.
    virtual void offer(const std::vector<std::unique_ptr<TEFFatura>> &invoices) = 0;
    /// The UUIDs the service was told were taken, in order; none when the adapter tells the
    /// service nothing and the engine's log is the only mark.
    virtual std::optional<QStringList> taken() const { return std::nullopt; }
    /// The service reports the state of the received invoices, kept under the integrator's
    /// references; what the row of the commercial one (the last) then gets.
    virtual Expected reportStatus(
        const std::vector<std::unique_ptr<TEFFatura>> &sent, const QStringList &references)
        = 0;
    /// The invoices the service was asked about by their incoming status questions (or reads), in
    /// order.
    virtual QStringList statusQuestions() const = 0;
    /// The service lists `registeredUsers()`.
    virtual void listUsers() = 0;
    /// Whether the service's invoice records carry the withheld VAT (the UBL document does).
    virtual bool carriesWithholding() const { return true; }
    /// Whether the adapter asks the service whether one tax number is registered.
    virtual bool asksForOne() const { return true; }
};

// Leaves taken at the base's missing value, so the tests rely on the engine's log alone to see
// which invoices were marked.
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
    void offer(const std::vector<std::unique_ptr<TEFFatura>> &invoices) override
    {
        QList<vp::test::IziBizServer::Incoming> in;
        for (const auto &f : invoices)
            in.append({ f->EFaturaNo, f->UUID(), f->UblDocument().toUtf8() });
        // The whole list is replaced, so offering the same invoices twice does not double them. An
        // invoice already taken is not left out here; keeping it from being shown again is up to
        // the code under test.
        server.setIncoming(in);
    }
    Expected reportStatus(
        const std::vector<std::unique_ptr<TEFFatura>> &sent, const QStringList &) override
    {
        // One answer stands for every invoice. Both are expected among the questions, although the
        // row of the basic one is settled by its kind and not by this answer. The commercial one
        // turns to Rejected with a bare dash as its text.
        server.setInvoiceStatus(u"REJECT - SUCCEED"_s, u"Reddedildi"_s);
        return { int(vp::EfRowState::Rejected), u"-"_s, uuids(sent) };
    }
    QStringList statusQuestions() const override
    {
        QStringList out;
        // The server records all calls it received, so they are filtered by name. The UUID is an
        // attribute of INVOICE here, hence the @ in the path.
        for (const auto &call : server.calls())
            if (call.element == u"GetInvoiceStatusRequest"_s)
                out << call.value(u"INVOICE/@UUID"_s);
        return out;
    }
    void listUsers() override
    {
        QList<vp::test::IziBizServer::User> users;
        // The services spell the kind in their own ways, Özel here and OZEL or Ozel elsewhere. The
        // adapters have to bring them together, since the refill test expects kamu or ozel in the
        // table for all of them.
        for (const RegisteredUser &u : registeredUsers())
            users.append({ u.vkn, u.alias, u.title, u.kamu ? u"Kamu"_s : u"Özel"_s,
                u.registered.toString(Qt::ISODate), u"PK"_s });
        server.setUsers(users);
    }
};

// The archive has an account of its own. Its name and password stand both in the server's
// constructor and in the settings, and the two places have to agree for a login with them to
// succeed.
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
    void offer(const std::vector<std::unique_ptr<TEFFatura>> &invoices) override
    {
        QList<vp::test::CyberSoftServer::Document> documents;
        int n = 0;
        for (const auto &f : invoices) {
            // Each invoice travels in an envelope of its own with a new identifier. Sender and
            // receiver come from the invoice, whose parties incoming has already swapped: the
            // supplier sends and the park receives.
            const QByteArray envelope
                = vp::BuildPackageEnvelope(vp::test::efEnvelopeParty(f->GonderenFirma),
                    vp::test::efEnvelopeParty(f->AliciFirma), u"INVOICE"_s, f->UblDocument(),
                    vp::NewGuidString(), u"SENDERENVELOPE"_s)
                      .toUtf8();
            ++n;
            documents.append({ f->EFaturaNo, QString::number(n), f->Tarih.toString(u"yyyyMMdd"_s),
                f->UUID(), f->GonderenFirma.VergiNosu(), u"Z-%1"_s.arg(n), envelope });
        }
        server.setDocuments(documents);
    }
    std::optional<QStringList> taken() const override
    {
        QStringList out;
        for (const auto &call : server.calls())
            if (call.operation == u"belgelerAlindi"_s)
                out << call.values.value(u"ettn"_s);
        return out;
    }
    Expected reportStatus(
        const std::vector<std::unique_ptr<TEFFatura>> &sent, const QStringList &) override
    {
        // The commercial invoice is the last one incoming makes, so back() picks it; the list may
        // not be empty.
        const TEFFatura &f = *sent.back();
        vp::test::CyberSoftServer::IncomingStatus s;
        s.yanitDurumu = 1;
        s.belgeNo = f.EFaturaNo;
        s.ettn = f.UUID();
        s.alimTarihi = u"20240301080000000"_s;
        s.yanitGonderimTarihi = u"20240302"_s;
        s.yanitDetayi = u"Tutar hatalı"_s;
        server.setIncomingStatus(s);
        // The text in the row joins the date of the answer and its detail with a dash: 20240302
        // and Tutar hatalı give 20240302-Tutar hatalı. The time of receipt set above does not
        // appear in it.
        return { int(vp::EfRowState::Rejected), u"20240302-Tutar hatalı"_s, uuids(sent) };
    }
    QStringList statusQuestions() const override
    {
        QStringList out;
        for (const auto &call : server.calls())
            if (call.operation == u"gelenBelgeDurumSorgula"_s)
                out << call.value(u"ettn"_s);
        return out;
    }
    void listUsers() override
    {
        QList<vp::test::CyberSoftServer::User> users;
        QStringList numbers;
        for (const RegisteredUser &u : registeredUsers()) {
            users.append(
                { u.alias, u.registered.toString(u"yyyyMMddHHmmss"_s), u.title, u.vkn, u.kamu });
            numbers << u.vkn;
        }
        // The server keeps the full list and the registered numbers apart, so both are filled: one
        // serves the refill of the table, the other the question about a single number.
        server.setUsers(users);
        server.setRegisteredNumbers(numbers);
    }
};

class KocSistem : public StandIn
{
public:
    vp::test::KocSistemServer server { TEFaturaKocSistem::connectorNamespaceDefault(),
        TEFaturaKocSistem::processNamespaceDefault(),
        TEFaturaKocSistem::dataContractNamespaceDefault(), kUser, kPassword, u"dalgaarsiv1"_s,
        u"Ars2024zq"_s };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"kocsistem"_s },
            { u"Entegrator Wsdl Adresi"_s, server.connectorUrl() },
            { u"Entegrator Arsiv Wsdl Adresi"_s, server.processUrl() },
            { u"Kullanici Adi Arsiv"_s, u"dalgaarsiv1"_s }, { u"Parola Arsiv"_s, u"Ars2024zq"_s } };
    }
    void offer(const std::vector<std::unique_ptr<TEFFatura>> &invoices) override
    {
        QList<vp::test::ZipEntry> entries;
        // The name is built before the entry is added, so size() + 1 counts from 1: zarf-1.xml,
        // then zarf-2.xml. Each entry holds one envelope, and all of them go out in a single
        // archive.
        for (const auto &f : invoices)
            entries.append({ u"zarf-%1.xml"_s.arg(entries.size() + 1),
                vp::BuildPackageEnvelope(vp::test::efEnvelopeParty(f->GonderenFirma),
                    vp::test::efEnvelopeParty(f->AliciFirma), u"INVOICE"_s, f->UblDocument(),
                    vp::NewGuidString(), u"SENDERENVELOPE"_s)
                    .toUtf8() });
        server.setIncoming(u"gelen.zip"_s, vp::test::zipEntries(entries));
    }
    std::optional<QStringList> taken() const override
    {
        QStringList out;
        for (const auto &call : server.calls())
            if (call.operation == u"setDocumentResponse"_s)
                out << call.fields.value(u"invoiceUUID"_s);
        return out;
    }
    Expected reportStatus(
        const std::vector<std::unique_ptr<TEFFatura>> &, const QStringList &references) override
    {
        // Delivered to the park and awaiting its answer.
        for (const QString &reference : references)
            server.setStatusCode(reference, u"10038"_s);
        // This service is asked by the integrator's reference and not by the UUID, so the expected
        // questions are the references read from the imported rows.
        return { int(vp::EfRowState::Waiting), u"FATURA_KULLANICI_ONAYI_BEKLIYOR"_s, references };
    }
    QStringList statusQuestions() const override
    {
        QStringList out;
        for (const auto &call : server.calls())
            if (call.operation == u"getDocumentStatus"_s)
                out << call.fields.value(u"instanceIdentifier"_s);
        return out;
    }
    void listUsers() override
    {
        QList<vp::test::KocSistemServer::User> users;
        for (const RegisteredUser &u : registeredUsers())
            users.append({ u.vkn, u.alias, u.title, u.kamu ? u"kamu"_s : u"ozel"_s,
                u.registered.toString(Qt::ISODate) });
        server.setUsers(users);
    }
};

class TurkKep : public StandIn
{
public:
    vp::test::TurkKepServer server { TEFaturaTurkKEP::namespaceDefault(), kUser, kPassword };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"TURKKEP"_s },
            { u"Entegrator Wsdl Adresi"_s, server.url() } };
    }
    void offer(const std::vector<std::unique_ptr<TEFFatura>> &invoices) override
    {
        // addIncoming adds to what the server already holds, and receive offers the invoices
        // before every fetch. Without this check the second fetch would find each invoice twice.
        if (m_offered)
            return;
        m_offered = true;
        qint64 id = 700;
        for (const auto &f : invoices) {
            vp::test::TurkKepServer::Stored in;
            // Raised before it is stored, so the two invoices get 701 and 702. The number comes
            // back as the integrator's reference, which reportStatus turns into a number again.
            in.id = ++id;
            in.uuid = f->UUID();
            in.reference = f->EFaturaNo;
            in.profile
                = f->FaturaTuru == TEFFaturaTur::TEMELFATURA ? u"TEMELFATURA"_s : u"TICARIFATURA"_s;
            in.status = 0;
            in.issueDate = f->Tarih;
            in.receiptDate = QDateTime(QDate(2024, 3, 16), QTime(8, 0));
            in.supplierTaxNo = f->GonderenFirma.VergiNosu();
            in.xml = f->UblDocument(true, false).text();
            server.addIncoming(in);
        }
    }
    std::optional<QStringList> taken() const override
    {
        QStringList out;
        for (const auto &call : server.calls())
            if (call.operation == u"YeniGelenFaturaAlindiByUUID"_s)
                out << call.params.value(u"uuid"_s);
        return out;
    }
    Expected reportStatus(
        const std::vector<std::unique_ptr<TEFFatura>> &, const QStringList &references) override
    {
        // Rejected by the park with its note.
        server.setIncomingStatus(references.last().toLongLong(), 4, u"Tutar hatalı"_s);
        // Nothing stands before the dash in this text. The reference has to be the service's own
        // number, because toLongLong above gives 0 for a text that is not one.
        return { int(vp::EfRowState::Rejected), u"-Tutar hatalı"_s, references };
    }
    QStringList statusQuestions() const override
    {
        QStringList out;
        // Reading an invoice counts as asking about it here. Reads made before the status query do
        // not disturb the comparison, since the test looks only at the calls that follow a count
        // taken beforehand.
        for (const auto &call : server.calls())
            if (call.operation == u"GelenFaturaOku"_s)
                out << call.params.value(u"faturaNo"_s);
        return out;
    }
    void listUsers() override
    {
        QList<vp::test::TurkKepServer::User> users;
        for (const RegisteredUser &u : registeredUsers())
            users.append({ u.vkn, u.alias, u.title, u.kamu ? u"KAMU"_s : u"OZEL"_s, u.registered });
        server.setUsers(users);
    }

private:
    bool m_offered = false;
};

// Sends an invoice as a record of fields instead of a UBL document, so a value without a field is
// lost on the way. The withheld VAT is such a value, and carriesWithholding tells the import test
// not to look for it.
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
    void offer(const std::vector<std::unique_ptr<TEFFatura>> &invoices) override
    {
        QList<vp::test::EdokSisServer::Incoming> list;
        for (const auto &f : invoices) {
            vp::test::EdokSisServer::Incoming in;
            in.faturaNo = f->EFaturaNo;
            in.ettn = f->UUID();
            // The envelope has an identifier apart from the invoice's UUID, and the status is
            // asked by this one. It is put in capitals because statusQuestions returns capitals
            // and the two are compared as texts.
            in.zarfEttn = vp::NewGuidString().toUpper();
            in.senaryo
                = f->FaturaTuru == TEFFaturaTur::TEMELFATURA ? u"TEMELFATURA"_s : u"TICARIFATURA"_s;
            // Half past nine in UTC keeps its calendar day when turned into local time: three
            // hours ahead it is 12:30 on the same day. A time near midnight could land on the
            // neighbouring day and upset the comparison of TARIH.
            in.issued = QDateTime(f->Tarih.date(), QTime(9, 30), QTimeZone::utc());
            in.seller = { digits(f->GonderenFirma.VergiNosu()), u"TUZEL"_s, f->GonderenFirma.Unvani,
                QString(), f->GonderenFirma.VergiDairesi, f->GonderenFirma.Sehir };
            in.buyer = { digits(f->AliciFirma.VergiNosu()), u"TUZEL"_s, f->AliciFirma.Unvani,
                QString(), f->AliciFirma.VergiDairesi, f->AliciFirma.Sehir };
            for (const TEFFaturaDetay &l : f->FaturaDetaylari())
                in.lines.append({ l.UrunAdi, l.Adet, l.BirimKodu(), l.BirimFiyat, l.AraToplam,
                    l.KdvTutar, { l.KdvOran }, std::nullopt, l.Aciklama });
            in.total = f->Toplam;
            in.vat = f->KdvTutar;
            in.withVat = f->GenelToplam;
            list.append(in);
        }
        server.setIncoming(list);
    }
    std::optional<QStringList> taken() const override
    {
        QStringList out;
        for (const auto &call : server.calls())
            if (call.operation == u"FaturaAlindi"_s)
                out << call.value(u"FaturaETTN"_s);
        return out;
    }
    Expected reportStatus(
        const std::vector<std::unique_ptr<TEFFatura>> &, const QStringList &references) override
    {
        // The envelope delivered to the park; the answer is still the park's to give.
        server.setStatus(u"1300"_s, u"Fatura alındı"_s);
        // The row's text is expected to stay empty although the service sends one, and the
        // questions go by the envelope's identifier kept as the reference.
        return { int(vp::EfRowState::Answered), QString(), references };
    }
    QStringList statusQuestions() const override
    {
        QStringList out;
        for (const auto &call : server.calls())
            if (call.operation == u"FaturaSorgulama"_s)
                out << call.value(u"ZarfETTN"_s).toUpper();
        return out;
    }
    void listUsers() override
    {
        QList<vp::test::EdokSisServer::Firm> firms;
        for (const RegisteredUser &u : registeredUsers())
            firms.append({ u.vkn, u.alias, u.title, u.kamu ? u"kamu"_s : u"Ozel"_s,
                QDateTime(u.registered.date(), u.registered.time(), QTimeZone::utc()) });
        server.setFirms(firms);
    }
    bool carriesWithholding() const override { return false; }
    // The service has no question about one number.
    bool asksForOne() const override { return false; }
};

class IngBank : public StandIn
{
public:
    vp::test::IngBankServer server;
    bool start() override
    {
        // The account is not a constructor argument of this server, so it is set before the server
        // takes its first request.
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
    bool carriesWithholding() const override { return false; }
    /// The service's reduced invoice object of an invoice.
    static QByteArray reduced(const TEFFatura &f)
    {
        // Builds a run of sibling elements with neither an XML declaration nor a root, so the
        // result is a fragment to be placed inside a larger message. The writer puts its output
        // straight into this array, and nothing has to be flushed before the return.
        QByteArray out;
        QXmlStreamWriter w(&out);
        const QString currency = u"TRY"_s;
        // Writes exactly two decimals whatever the value: 27 becomes 27.00, and finer amounts are
        // rounded. The lambda closes its own element, so calls can follow each other at the same
        // level.
        const auto amount = [&](const QString &name, double value) {
            w.writeStartElement(name);
            w.writeAttribute(u"currencyID"_s, currency);
            w.writeCharacters(QString::number(value, 'f', 2));
            w.writeEndElement();
        };
        const auto party = [&](const QString &name, const TEFFirmaBilgi &p) {
            w.writeStartElement(name);
            w.writeStartElement(u"PartyIdentification"_s);
            w.writeStartElement(u"ID"_s);
            w.writeAttribute(u"schemeID"_s, u"VKN"_s);
            w.writeCharacters(digits(p.VergiNosu()));
            w.writeEndElement();
            w.writeEndElement();
            w.writeTextElement(u"PartyName"_s, p.Unvani);
            w.writeStartElement(u"PostalAddress"_s);
            w.writeTextElement(u"CitySubdivisionName"_s, p.Ilce);
            w.writeTextElement(u"CityName"_s, p.Sehir);
            w.writeTextElement(u"Country"_s, u"Türkiye"_s);
            w.writeEndElement();
            w.writeEndElement();
        };
        w.writeTextElement(u"UUID"_s, f.UUID());
        w.writeTextElement(u"ID"_s, f.EFaturaNo);
        w.writeTextElement(u"ProfileID"_s,
            f.FaturaTuru == TEFFaturaTur::TEMELFATURA ? u"temelfatura"_s : u"ticarifatura"_s);
        w.writeTextElement(u"CopyIndicator"_s, u"false"_s);
        w.writeTextElement(u"IssueDate"_s, f.Tarih.date().toString(Qt::ISODate));
        w.writeTextElement(u"InvoiceTypeCode"_s, u"SATIS"_s);
        w.writeTextElement(u"DocumentCurrencyCode"_s, currency);
        w.writeTextElement(u"LineCountNumeric"_s, QString::number(f.FaturaDetaylari().size()));
        party(u"AccountingSupplierParty"_s, f.GonderenFirma);
        party(u"AccountingCustomerParty"_s, f.AliciFirma);
        w.writeStartElement(u"TaxTotal"_s);
        amount(u"TaxAmount"_s, f.KdvTutar);
        w.writeEndElement();
        w.writeStartElement(u"LegalMonetaryTotal"_s);
        amount(u"LineExtensionAmount"_s, f.Toplam);
        amount(u"TaxExclusiveAmount"_s, f.NetToplam);
        // Worked out here as net plus VAT, while PayableAmount below takes GenelToplam as it
        // stands. The two are independent, and this form has no element that would explain a
        // difference between them.
        amount(u"TaxInclusiveAmount"_s, f.NetToplam + f.KdvTutar);
        amount(u"AllowanceTotalAmount"_s, f.Indirim);
        amount(u"PayableAmount"_s, f.GenelToplam);
        w.writeEndElement();
        int n = 0;
        for (const TEFFaturaDetay &l : f.FaturaDetaylari()) {
            w.writeStartElement(u"InvoiceLine"_s);
            w.writeTextElement(u"ID"_s, QString::number(++n));
            w.writeStartElement(u"InvoicedQuantity"_s);
            w.writeAttribute(u"unitCode"_s, l.BirimKodu());
            w.writeCharacters(QString::number(l.Adet));
            w.writeEndElement();
            amount(u"LineExtensionAmount"_s, l.AraToplam);
            w.writeStartElement(u"TaxTotal"_s);
            amount(u"TaxAmount"_s, l.KdvTutar);
            // One subtotal per line, at the line's own rate. A withholding entry of the line is
            // not written, which is why carriesWithholding is false for this service.
            w.writeStartElement(u"TaxSubTotal"_s);
            amount(u"TaxableAmount"_s, l.AraToplam);
            amount(u"TaxAmount"_s, l.KdvTutar);
            w.writeTextElement(u"Percent"_s, QString::number(l.KdvOran));
            w.writeStartElement(u"TaxCategory"_s);
            w.writeStartElement(u"TaxScheme"_s);
            w.writeTextElement(u"Name"_s, u"KDV"_s);
            w.writeTextElement(u"TaxTypeCode"_s, u"0015"_s);
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
            w.writeStartElement(u"Item"_s);
            w.writeTextElement(u"Name"_s, l.UrunAdi);
            w.writeEndElement();
            w.writeStartElement(u"Price"_s);
            amount(u"PriceAmount"_s, l.BirimFiyat);
            w.writeEndElement();
            w.writeEndElement();
        }
        return out;
    }
    void offer(const std::vector<std::unique_ptr<TEFFatura>> &invoices) override
    {
        QList<QByteArray> list;
        for (const auto &f : invoices)
            list.append(reduced(*f));
        server.setIncoming(list);
    }
    Expected reportStatus(
        const std::vector<std::unique_ptr<TEFFatura>> &sent, const QStringList &) override
    {
        for (const auto &f : sent)
            server.setStatus(f->UUID(), { u"RED"_s, u"Reddedildi"_s, u"2024-03-20T10:11:12"_s });
        // The row's text is expected to be a bare dash, so neither the description nor the time of
        // the answer may show up in it.
        return { int(vp::EfRowState::Rejected), u"-"_s, uuids(sent) };
    }
    QStringList statusQuestions() const override
    {
        // Finds the UUID element with or without a namespace prefix and captures its content. It
        // is static so that the pattern is compiled once.
        static const QRegularExpression uuid(u"<(?:\\w+:)?UUID>([^<]*)</"_s);
        QStringList out;
        const QStringList calls = server.calls();
        const QList<QByteArray> bodies = server.requestBodies();
        // Names and bodies are two lists matched by position: body i belongs to call i. Stopping
        // at the end of the shorter list keeps the index in range in both.
        for (qsizetype i = 0; i < calls.size() && i < bodies.size(); ++i) {
            if (calls[i] != u"getInvoiceStatus"_s)
                continue;
            // One request can ask about several invoices, so every match in the body is taken and
            // not just the first.
            auto it = uuid.globalMatch(QString::fromUtf8(bodies[i]));
            while (it.hasNext())
                out << it.next().captured(1);
        }
        return out;
    }
    void listUsers() override
    {
        QList<vp::test::IngBankServer::User> users;
        for (const RegisteredUser &u : registeredUsers())
            users.append({ u.vkn, u.alias, u.title, u.kamu ? u"kamu"_s : u"ozel"_s,
                u.registered.toString(Qt::ISODate) });
        server.setUsers(users);
    }
};

/// Runs a command; the failure that reached the caller, empty when none.
template <typename F> QString attempt(F &&f)
{
    // Handlers are tried in order, so the program's own error types stand before std::exception,
    // which would otherwise take whatever derives from it. An empty result means success: the
    // tests compare it with QString(), and a failure then shows its message.
    try {
        f();
    } catch (const vp::EfError &e) {
        return e.message();
    } catch (const vp::sql::SqlError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

/// Chooses every invoice offered and remembers what was offered; the query dialogs keep their
/// defaults.
class ChoosingUi : public vp::EfEngineUi
{
public:
    // One entry for each time the dialog was opened, with the number of invoices in it. A first
    // fetch of two and a retry of one give 2, 1.
    QList<int> offered;
    /// The progress lines as last shown.
    QStringList lines;
    // Replaces the lines each time, so a message is found later only if it is still part of the
    // last progress shown.
    void showProgress(const EfProgress &progress) override { lines = progress.flattened(); }
    bool editQueryParams(QObject &) override { return true; }
    TEFFaturaListesi chooseInvoices(
        TEFaturaEntegratorBase *, const TEFFaturaListesi &list, const TEFFaturaListesi &) override
    {
        offered.append(int(list.size()));
        return list;
    }
};

using vp::test::row;
using vp::test::UiReset;

/// The accounting program's database as the controller's host (with a general ledger), its
/// receiving branch 3 with the park's tax number, the supplier account 17, and the integrator
/// set up from the settings.
struct Accounting
{
    // Members are destroyed in reverse order, so the controller is gone before the connection and
    // the connection before the database it leads to.
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    vp::test::ParkInteraction ui;
    QTemporaryDir keys;
    vp::test::EngineConnectionsReset reset;

    // The order of the steps matters: the tables before their rows, the shared settings before the
    // controller is made, the stored settings before SetupIntegrator. The service has to be
    // running already, because its addresses are among the settings. A false result means that the
    // fixture cannot be used.
    bool start(const QString &engine, const StandIn &service, QString *whyNot)
    {
        if (!vp::test::openEfDatabase(engine, db, c, whyNot))
            return false;
        // FATID is not an identity column, so the import has to bring the number itself, and the
        // primary key refuses one that is already used.
        c->execute(
            u"CREATE TABLE FATURA (FATID INT NOT NULL PRIMARY KEY, FATNO NVARCHAR(20), TARIH "
            u"DATETIME, SAAT DATETIME, VADE DATETIME, TUR INT, FISTURID INT, TURADI "
            u"NVARCHAR(20), SUBEID INT, DEPOID INT, CARIID INT, FISHESAPID INT, MODUL INT, "
            u"FIPTAL INT, FISDURUMID INT, KAPALI INT, KURUMTIPI INT, ACIKLAMA NVARCHAR(100), "
            u"EFATURAACIKLAMA NVARCHAR(1200), EFATURAACIKLAMA2 NVARCHAR(250), UUID "
            u"NVARCHAR(38), EFATNO NVARCHAR(16), EFATURADURUM INT NOT NULL DEFAULT 0, "
            u"EDEVLETDURUM INT, EDEVLET_ILETIMYONTEMI NVARCHAR(20), TOPLAM FLOAT, GTOPLAM FLOAT, "
            u"DTOPLAM FLOAT, KDV FLOAT, TEVKIFATTOPLAM FLOAT, SIND FLOAT, IND1 FLOAT, IND2 "
            u"FLOAT, IND3 FLOAT, FISIVAR INT, BABSHARIC INT, UNVANI NVARCHAR(200), ADRES1 "
            u"NVARCHAR(200), ADRES2 NVARCHAR(200), ADRES3 NVARCHAR(100), VD NVARCHAR(100), VDNO "
            u"NVARCHAR(50), ULKEKODU NVARCHAR(5), TEL NVARCHAR(20), FAX NVARCHAR(20), EMAIL "
            u"NVARCHAR(50), WEB NVARCHAR(100), EFATURAZARF NVARCHAR(38), EFATURAINDYOK BIT, "
            u"EFATURA_LOG NVARCHAR(255), EFATURA_SONGONTAR DATETIME, EFATURA_ENTREFNO "
            u"NVARCHAR(100), DOVIZ NVARCHAR(5), DOVIZKODU NVARCHAR(5), KUR FLOAT, DOVIZKURU "
            u"FLOAT, EFATTURU INT, EFATURA_CEVAPACK NVARCHAR(150), EFATURA_CEVAPTARIHI "
            u"DATETIME, EFATURA_CEVAPREFNO NVARCHAR(100), EFATURA_CEVAP_UUID NVARCHAR(38), "
            u"EFATURA_CEVAPNO NVARCHAR(20), KDVACIKLAMA NVARCHAR(100), KDVSIZLIKKODU "
            u"NVARCHAR(20), SIPARISNO NVARCHAR(255), SIPARISTARIHI DATETIME, IRSALIYENO "
            u"NVARCHAR(100), IRSALIYETARIHI DATETIME, EFATURA_PKUTUSU NVARCHAR(250), "
            u"EFATURA_KABULREDNOTU NVARCHAR(250), ONLINE BIT NOT NULL DEFAULT 0, ONLINE_WEBADRES "
            u"NVARCHAR(100), ONLINE_ODEMESEKLI NVARCHAR(50), ONLINE_ODEME_TARIHI DATETIME, "
            u"ONLINE_GONDERIM_TARIHI DATETIME, ONLINE_GONDERIM_TASIYANTURU NVARCHAR(50), "
            u"ONLINE_GONDERIM_TASIYANKIMLIKNO NVARCHAR(50), ONLINE_GONDERIM_TASIYANADI "
            u"NVARCHAR(100))"_s);
        // FATISLID counts up by itself as lines are inserted. The import test orders by it to get
        // the first line of an invoice.
        c->execute(u"CREATE TABLE FATISL (FATISLID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, FATID "
                   u"INT, STOKID INT, ACIKLAMA NVARCHAR(400), FBIRIM NVARCHAR(50), ADET FLOAT, "
                   u"FADET FLOAT, BFIYAT FLOAT, FBFIYAT FLOAT, KDV FLOAT, KDV2 FLOAT, SATIRIND "
                   u"FLOAT, SATIRIND2 FLOAT, ARATOPLAM FLOAT, TEVORAN NVARCHAR(10), TEVKDV FLOAT, "
                   u"KDVACIKLAMA NVARCHAR(100), KDVSIZLIKKODU NVARCHAR(20), TEVKANUNKODU "
                   u"NVARCHAR(20), TEVKANUNACIKLAMA NVARCHAR(200), URETICIKODU NVARCHAR(50), "
                   u"ALICIKODU NVARCHAR(50), SATICIKODU NVARCHAR(50))"_s);
        c->execute(u"CREATE TABLE STOK (STOKID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(100))"_s);
        c->execute(u"CREATE TABLE QMUH_FISTUR (FISTURID INT NOT NULL PRIMARY KEY, ALANTIPI "
                   u"NVARCHAR(10))"_s);
        c->execute(u"CREATE TABLE MUH_HESAP (HESAPID INT NOT NULL PRIMARY KEY, UCHESAP INT, "
                   u"FAALIYETICI INT, HESAPTIPID NVARCHAR(10), ACIKLAMA NVARCHAR(200), KODU "
                   u"NVARCHAR(50), ADI NVARCHAR(200), UNVANI NVARCHAR(200), VD NVARCHAR(100), "
                   u"VDNO NVARCHAR(50), ADRES1 NVARCHAR(200), SEHIR NVARCHAR(50), ULKE "
                   u"NVARCHAR(50), EMAIL NVARCHAR(100), WEB NVARCHAR(100))"_s);
        // ISNULL counts a missing discount as 0, since null plus a number would be null: SIND 5
        // with no IND1 gives 5. The outer join keeps an invoice whose FISHESAPID matches no
        // account, with FATUNVANI null.
        c->execute(u"CREATE VIEW QMUH_FATURA AS SELECT F.*, M.ADI AS FATUNVANI, ISNULL(F.SIND, 0) "
                   u"+ ISNULL(F.IND1, 0) AS INDEKTOPLAM, F.GTOPLAM - F.KDV AS NTOPLAM FROM FATURA "
                   u"F LEFT OUTER JOIN MUH_HESAP M ON M.HESAPID = F.FISHESAPID"_s);
        // The fixture puts no rows into STOK, so an inner join would make such lines disappear
        // from the view. The outer join keeps them, with STOKADI null.
        c->execute(u"CREATE VIEW QMUH_FATISL AS SELECT L.*, S.ADI AS STOKADI, L.ARATOPLAM AS "
                   u"NTUTAR, L.ARATOPLAM AS SATIRNTUTART FROM FATISL L LEFT OUTER JOIN STOK S ON "
                   u"S.STOKID = L.STOKID"_s);
        // The name with two dots leaves out the schema and leads to the NEMRASETUP database,
        // outside the company's own. The tests that add a row to this table name it in full as
        // well.
        vp::efEnsureTable(*c, u"NEMRASETUP..EFATURA_FIRMA"_s, u"ID"_s,
            { { u"ID"_s, u"int IDENTITY(1,1) NOT NULL"_s }, { u"VDNO"_s, u"nvarchar(50) NULL"_s },
                { u"KODU"_s, u"nvarchar(250) NULL"_s }, { u"UNVANI"_s, u"nvarchar(500) NULL"_s },
                { u"TIPI"_s, u"nvarchar(10) NULL"_s }, { u"KAYITTARIHI"_s, u"datetime NULL"_s } });
        // Purchases are the ledger's credit kinds.
        for (const int kind : { 51, 53 })
            vp::test::insertRow(
                *c, u"QMUH_FISTUR"_s, { { u"FISTURID"_s, kind }, { u"ALANTIPI"_s, u"ALACAK"_s } });
        // The same branch number goes to CreateEntegrator below, and the imported headers have to
        // show it in SUBEID.
        vp::test::insertRow(*c, u"SUBELER"_s,
            { { u"SUBEID"_s, 3 }, { u"SUBEKODU"_s, u"SB3"_s },
                { u"YAZUNVANI"_s, u"Dalga Su Parkı Turizm A.Ş."_s }, { u"SUBEVD"_s, u"Konak"_s },
                { u"SUBEVDNO"_s, kParkVkn }, { u"ADRES1"_s, u"Sahil Cad. 12"_s },
                { u"IL"_s, u"İzmir"_s }, { u"ILCE"_s, u"Konak"_s },
                { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultpk@dalgapark.example"_s } });
        // The number is kept with blanks on purpose. The import has to recognise the supplier all
        // the same and book the first invoice on account 17, instead of opening another account
        // for it.
        vp::test::insertRow(*c, u"MUH_HESAP"_s,
            { { u"HESAPID"_s, 17 }, { u"UCHESAP"_s, 1 }, { u"KODU"_s, u"320.01.001"_s },
                { u"ADI"_s, u"Ege Tur"_s }, { u"UNVANI"_s, u"Ege Tur"_s },
                { u"VDNO"_s, u"987 654 3210"_s } });
        vp::setEfInteraction(&ui);
        // Set before any setting is stored, because a password is among them. The key file lies in
        // the fixture's temporary folder and is deleted with it.
        vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
        // The server is set on the class and is not an argument of CreateEntegrator, so this has
        // to come first.
        TEFaturaEntegrator::setServer(vp::test::serverOf(db->settings()));
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"KVSV4"_s,
            vp::test::adoOf(db->settings(), db->companyDatabase()), QString(), nullptr, nullptr,
            u"3"_s, u"Stok"_s));
        if (!ctl)
            return false;
        const QString s = TEFaturaEntegrator::section();
        ctl->SetConfigValue(s, u"Entegrator Kullaniliyor"_s, u"1"_s);
        QMap<QString, QString> settings = service.settings();
        settings.insert(u"Kullanici Adi"_s, kUser);
        settings.insert(u"Parola"_s, kPassword);
        settings.insert(u"Baglanti timeout"_s, u"30000"_s);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            ctl->SetConfigValue(s, it.key(), it.value());
        // Comes last because it sets up the integrator from what was just stored; a setting
        // written after it would be too late.
        return ctl->SetupIntegrator(true);
    }

    /// The new supplier's account is made on the code typed in the picker.
    vp::EfAccountChoice chooser()
    {
        // The prefix marks the answer as a typed code: KD:320.01.005 has to lead to an account
        // whose KODU is 320.01.005. Both arguments are ignored, so each supplier asked about would
        // get the same code; the samples bring just one unknown supplier.
        return [](const QString &, const QString &) { return u"KD:"_s + kNewCode; };
    }

    int count(const QString &sql, const QVariantList &values = {})
    {
        return c->scalar(sql, values).toInt();
    }
    QStringList loggedTaken()
    {
        QStringList out;
        // The query is a reference handed out by the connection, not an object of this method, so
        // finish releases its result when the rows are read. Ordering by ID returns the marks in
        // the order they were logged, which the tests compare.
        QSqlQuery &q = c->query(
            u"SELECT UUID FROM EFATURA_LOG WHERE ISLEM = 'FaturaAlindi' ORDER BY ID"_s, {});
        while (q.next())
            out << q.value(0).toString();
        q.finish();
        return out;
    }
};

/// Starts the fixture in a test function; skips when the engine is missing, except in CI.
#define VP_START_ACCOUNTING(fx, engine, service) VP_START_FIXTURE(Accounting, fx, engine, service)

/// Two invoices suppliers sent to the park: a basic one from the supplier the books know, a
/// commercial one with withholding from a supplier they do not.
std::vector<std::unique_ptr<TEFFatura>> incoming()
{
    std::vector<std::unique_ptr<TEFFatura>> out;
    int n = 0;
    for (const QString &name : { u"temel-satis-tl"_s, u"ticari-tevkifat"_s }) {
        auto inv = vp::test::makeEfSample(name);
        // A new UUID on every call, so that no invoice is mistaken for one from an earlier run.
        // Capitals give it one fixed form for the comparisons with the rows, the log and the
        // service's calls.
        inv->setUUID(vp::NewGuidString().toUpper());
        // Padded to nine digits: 1 gives TED2024000000001, seven characters and nine digits, which
        // exactly fills the 16 characters of EFATNO.
        inv->EFaturaNo = u"TED2024%1"_s.arg(++n, 9, 10, QChar(u'0'));
        // Sent to the park by a supplier: the sample's parties the other way round.
        std::swap(inv->GonderenFirma, inv->AliciFirma);
        // Has to follow the swap. From then on GonderenFirma is the supplier; before it, these
        // lines would change the party that becomes the receiver.
        if (n == 2) {
            inv->GonderenFirma.Unvani = kNewTitle;
            inv->GonderenFirma.setVergiNosu(kNewVkn);
        }
        out.push_back(std::move(inv));
    }
    return out;
}

std::unique_ptr<StandIn> makeStandIn(const QString &name)
{
    std::unique_ptr<StandIn> s;
    if (name == u"IziBiz"_s)
        s = std::make_unique<IziBiz>();
    else if (name == u"CyberSoft"_s)
        s = std::make_unique<CyberSoft>();
    else if (name == u"EdokSis"_s)
        s = std::make_unique<EdokSis>();
    else if (name == u"IngBank"_s)
        s = std::make_unique<IngBank>();
    else if (name == u"KocSistem"_s)
        s = std::make_unique<KocSistem>();
    else if (name == u"TurkKEP"_s)
        s = std::make_unique<TurkKep>();
    // Null stands both for a name not listed above and for a service that did not start, so one
    // QVERIFY in the test catches either.
    return s && s->start() ? std::move(s) : nullptr;
}

void addRows(const QStringList &integrators)
{
    // The engine column has to be added first: newEngineRow fills it, and the name streamed
    // afterwards goes into the next column. Every integrator meets every engine, so six
    // integrators on two engines would make 12 rows.
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("integrator");
    for (const QString &name : integrators) {
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, name.toUtf8().constData()) << name;
    }
}

// Link is left out because it receives nothing and has a test of its own. Each name has to be one
// that makeStandIn knows, or its rows fail at once.
const QStringList kReceiving { u"IziBiz"_s, u"CyberSoft"_s, u"EdokSis"_s, u"IngBank"_s,
    u"KocSistem"_s, u"TurkKEP"_s };

} // namespace

// Each data row builds its own service, database and controller, so no row depends on what another
// imported. What the rows share is the program folder, which is set once for the whole class.
class TestEfReceiving : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fetchImportAndMark_data() { addRows(kReceiving); }
    void fetchImportAndMark();
    void incomingStatus_data() { addRows(kReceiving); }
    void incomingStatus();
    void registeredUsersRefill_data() { addRows(kReceiving); }
    void registeredUsersRefill();
    void linkReceivesNothing_data() { vp::test::engineRows("link"); }
    void linkReceivesNothing();
    void refusedTakenMark_data();
    void refusedTakenMark();

private:
    /// Fetches the two invoices from the service and imports them into `ids`; the failure that
    /// reached the caller, empty when none.
    QString receive(Accounting &fx, StandIn &service,
        const std::vector<std::unique_ptr<TEFFatura>> &sent, QList<int> &ids);

    QTemporaryDir m_folder;
};

void TestEfReceiving::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
}

QString TestEfReceiving::receive(Accounting &fx, StandIn &service,
    const std::vector<std::unique_ptr<TEFFatura>> &sent, QList<int> &ids)
{
    // Both invoices are offered again before every fetch, so leaving out one already taken is part
    // of what is tested.
    service.offer(sent);
    // ids is assigned when the command returns; if it throws, the list keeps its former content
    // and the message comes back instead.
    return attempt([&] { ids = vp::GelenFaturalariAl(*fx.ctl, fx.chooser()); });
}

// Two invoices fetched and both chosen, the second refused by the database: the integrator hears
// only of the first, and only once it is in the books; fetched again, the second is offered and
// lands. Each has its header, its lines and its supplier's account; a third fetch offers nothing
// and imports nothing.
void TestEfReceiving::fetchImportAndMark()
{
    QFETCH(QString, engine);
    QFETCH(QString, integrator);
    // Started before the fixture, which stores its addresses, and declared before it, so that it
    // is destroyed after the controller that talks to it.
    std::unique_ptr<StandIn> service = makeStandIn(integrator);
    QVERIFY(service);
    VP_START_ACCOUNTING(fx, engine, *service);
    ChoosingUi ui;
    // Declared after ui and therefore destroyed before it, so the engine does not keep pointing at
    // a dialog object that is gone.
    UiReset uiReset(&ui);
    const auto sent = incoming();

    // The mark never reaches the service before the invoice's header is written; the second
    // invoice's header is refused by the database.
    vp::sql::SqlConnection *acc = TEFaturaEntegrator::accountingConnection();
    QVERIFY(acc);
    QStringList markedBeforeInsert;
    // Watches the accounting connection from inside the import. At each header insert it notes
    // what the service has been told so far, and at the second it throws before the statement
    // runs, which the import meets as an error of the database.
    acc->onWillExecute = [&](vp::sql::SqlConnection &, const QString &sql) {
        if (!sql.startsWith(u"INSERT INTO FATURA "_s))
            return;
        markedBeforeInsert << service->taken().value_or(QStringList()).join(u',');
        if (markedBeforeInsert.size() == 2)
            throw vp::sql::SqlError(u"Test: the second header fails"_s);
    };
    QList<int> ids;
    QCOMPARE(receive(fx, *service, sent, ids), QString());
    // The connection is reached through the controller's class, while the hook captures local
    // variables of this test. Taking it off keeps it from outliving them and from recording the
    // retry.
    acc->onWillExecute = nullptr;
    QCOMPARE(ui.offered, QList<int> { 2 });
    // The refused invoice has an id too, which makes it possible to check that no lines were left
    // behind under it.
    QCOMPARE(ids.size(), 2);
    // Written with QVERIFY2 so that a failure prints the progress lines, where the reason for a
    // missed import can be read.
    QVERIFY2(fx.count(u"SELECT COUNT(*) FROM FATURA"_s) == 1, qPrintable(ui.lines.join(u'\n')));
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATISL WHERE FATID = ?"_s, { ids[1] }), 0);
    QCOMPARE(fx.loggedTaken(), QStringList { sent[0]->UUID() });
    // A missing value means that the service is told nothing, and the checks are skipped. An empty
    // list would be a real answer and fail here.
    if (const std::optional<QStringList> told = service->taken()) {
        QCOMPARE(*told, QStringList { sent[0]->UUID() });
        // The moment is checked as well as the result: nothing was told before the first header,
        // and the first invoice was told before the second header. So an invoice is marked after
        // its own import, not together with the others at the end.
        QCOMPARE(markedBeforeInsert, (QStringList { QString(), sent[0]->UUID() }));
    }

    // Fetched again, only the one that failed is offered; it lands and is marked.
    QCOMPARE(receive(fx, *service, sent, ids), QString());
    // First 2, then 1: the service was given both invoices again, but the one already in the books
    // is no longer shown.
    QCOMPARE(ui.offered, (QList<int> { 2, 1 }));
    QVERIFY2(fx.count(u"SELECT COUNT(*) FROM FATURA"_s) == 2, qPrintable(ui.lines.join(u'\n')));
    const QStringList uuids { sent[0]->UUID(), sent[1]->UUID() };
    QCOMPARE(fx.loggedTaken(), uuids);
    if (const std::optional<QStringList> told = service->taken())
        QCOMPARE(*told, uuids);

    // The new supplier's account, made on the typed code.
    const QVariantMap account
        = row(*fx.c, u"SELECT * FROM MUH_HESAP WHERE VDNO = ?"_s, { kNewVkn });
    QCOMPARE(account.value(u"UNVANI"_s).toString(), kNewTitle);
    QCOMPARE(account.value(u"KODU"_s).toString(), kNewCode);
    // Account 17 and the new one. The unknown supplier went through two attempts, and they may not
    // leave two accounts for it.
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM MUH_HESAP"_s), 2);

    for (int i = 0; i < 2; ++i) {
        const TEFFatura &f = *sent[i];
        // Looked up by UUID, because ids was overwritten by the second fetch and no longer belongs
        // to both invoices.
        const QVariantMap h = row(*fx.c, u"SELECT * FROM FATURA WHERE UUID = ?"_s, { f.UUID() });
        const int fatId = h.value(u"FATID"_s).toInt();
        QCOMPARE(h.value(u"UUID"_s).toString(), f.UUID());
        QCOMPARE(h.value(u"EFATNO"_s).toString(), f.EFaturaNo);
        QCOMPARE(h.value(u"SUBEID"_s).toInt(), 3);
        QCOMPARE(h.value(u"FISTURID"_s).toInt(), 51);
        QCOMPARE(h.value(u"EFATURADURUM"_s).toInt(), 1);
        QCOMPARE(h.value(u"EFATTURU"_s).toInt(), int(f.FaturaTuru));
        QCOMPARE(h.value(u"TARIH"_s).toDateTime().date(), f.Tarih.date());
        QCOMPARE(h.value(u"VDNO"_s).toString(), f.GonderenFirma.VergiNosu());
        QCOMPARE(
            h.value(u"FISHESAPID"_s).toInt(), i == 0 ? 17 : account.value(u"HESAPID"_s).toInt());
        QCOMPARE(h.value(u"GTOPLAM"_s).toDouble(), f.GenelToplam);
        // Where the service's record does not carry the withholding, the VAT and the withheld
        // total of such an invoice cannot be compared. An invoice without withholding is checked
        // in full for every service, and GTOPLAM above is checked in each case.
        if (service->carriesWithholding() || f.TevkifatTutar == 0) {
            QCOMPARE(h.value(u"KDV"_s).toDouble(), f.KdvTutar);
            QCOMPARE(h.value(u"TEVKIFATTOPLAM"_s).toDouble(), f.TevkifatTutar);
        }
        // May not be empty, because several of the services are asked for the state by this
        // reference later on.
        QVERIFY(!h.value(u"EFATURA_ENTREFNO"_s).toString().isEmpty());
        QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATISL WHERE FATID = ?"_s, { fatId }),
            int(f.FaturaDetaylari().size()));
        const QVariantMap line
            = row(*fx.c, u"SELECT * FROM FATISL WHERE FATID = ? ORDER BY FATISLID"_s, { fatId });
        const TEFFaturaDetay &l = f.FaturaDetaylari().first();
        // Just the start is compared: the name of the goods comes first, and further text may
        // follow it.
        QVERIFY2(line.value(u"ACIKLAMA"_s).toString().startsWith(l.UrunAdi),
            qPrintable(line.value(u"ACIKLAMA"_s).toString()));
        QCOMPARE(line.value(u"FADET"_s).toDouble(), l.Adet);
        QCOMPARE(line.value(u"ARATOPLAM"_s).toDouble(), l.AraToplam);
        QCOMPARE(line.value(u"KDV"_s).toDouble(), l.KdvOran);
    }

    // Fetched once more: nothing new is offered, imported or marked.
    QList<int> again;
    QCOMPARE(receive(fx, *service, sent, again), QString());
    // The default covers both outcomes: the dialog was not opened, so there is no third entry, or
    // it was opened with an empty list.
    QCOMPARE(ui.offered.value(2, 0), 0);
    QVERIFY(again.isEmpty());
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 2);
    QCOMPARE(fx.loggedTaken(), uuids);
    if (const std::optional<QStringList> told = service->taken())
        QCOMPARE(*told, uuids);
}

// The status query of the imported invoices on the purchase list: the basic one needs no answer,
// the commercial one gets the state the service reports, with its text.
void TestEfReceiving::incomingStatus()
{
    QFETCH(QString, engine);
    QFETCH(QString, integrator);
    std::unique_ptr<StandIn> service = makeStandIn(integrator);
    QVERIFY(service);
    VP_START_ACCOUNTING(fx, engine, *service);
    ChoosingUi ui;
    UiReset uiReset(&ui);
    const auto sent = incoming();
    QList<int> ids;
    QCOMPARE(receive(fx, *service, sent, ids), QString());
    QCOMPARE(ids.size(), 2);
    // Read from the rows in the order of ids, which follows the order sent: the basic invoice
    // first, the commercial one second. reportStatus needs them, so it can be called only after
    // the import.
    QStringList references;
    for (const int id : ids)
        references << fx.c->scalar(u"SELECT EFATURA_ENTREFNO FROM FATURA WHERE FATID = ?"_s, { id })
                          .toString();
    const Expected expected = service->reportStatus(sent, references);

    // Counts the questions asked up to now, so that mid(asked) leaves those of the query alone.
    // Calls of the same operation made during the import would otherwise be compared too.
    const qsizetype asked = service->statusQuestions().size();
    QCOMPARE(attempt([&] { vp::FaturaSorgula(*fx.ctl, ids); }), QString());
    QCOMPARE(service->statusQuestions().mid(asked), expected.keys);
    const QVariantMap basic
        = row(*fx.c, u"SELECT EFATURADURUM, EFATURA_LOG FROM FATURA WHERE FATID = ?"_s, { ids[0] });
    // Accepted even where the service reports a rejection for both invoices. The text below begins
    // with the invoice's own date, so an invoice of 15 March 2024 would start with 15.03.2024.
    QCOMPARE(basic.value(u"EFATURADURUM"_s).toInt(), int(vp::EfRowState::Accepted));
    QCOMPARE(basic.value(u"EFATURA_LOG"_s).toString(),
        sent[0]->Tarih.toString(u"dd.MM.yyyy"_s) + u"-Temel faturada yanıt gerekmiyor."_s);
    const QVariantMap commercial
        = row(*fx.c, u"SELECT EFATURADURUM, EFATURA_LOG FROM FATURA WHERE FATID = ?"_s, { ids[1] });
    QVERIFY2(commercial.value(u"EFATURADURUM"_s).toInt() == expected.state,
        qPrintable(commercial.value(u"EFATURADURUM"_s).toString() + u" / "_s
            + commercial.value(u"EFATURA_LOG"_s).toString() + u"\n"_s + ui.lines.join(u'\n')));
    QCOMPARE(commercial.value(u"EFATURA_LOG"_s).toString(), expected.log);
    QCOMPARE(fx.ctl->RememberedIds, ids);
}

// The registered users refilled from the integrator replace the table's rows; the question about
// one tax number is answered for that number.
void TestEfReceiving::registeredUsersRefill()
{
    QFETCH(QString, engine);
    QFETCH(QString, integrator);
    std::unique_ptr<StandIn> service = makeStandIn(integrator);
    QVERIFY(service);
    VP_START_ACCOUNTING(fx, engine, *service);
    fx.c->execute(u"INSERT INTO NEMRASETUP..EFATURA_FIRMA (VDNO, KODU, UNVANI, TIPI) VALUES "
                  u"('9999999999', 'urn:mail:eski@eski.example', 'Eski Kayıt', 'ozel')"_s);
    service->listUsers();

    const int written = vp::efRefreshRegisteredUsers(*fx.ctl, *fx.c);
    const QList<vp::EfRegisteredUser> rows = vp::efReadRegisteredUsers(*fx.c);
    QCOMPARE(written, int(registeredUsers().size()));
    QCOMPARE(rows.size(), registeredUsers().size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RegisteredUser &u = registeredUsers().at(i);
        QCOMPARE(rows[i].VDNO, u.vkn);
        QCOMPARE(rows[i].KODU, u.alias);
        QCOMPARE(rows[i].UNVANI, u.title);
        QCOMPARE(rows[i].TIPI, u.kamu ? u"kamu"_s : u"ozel"_s);
        // The day alone is compared, since the services hand over the time in different forms.
        QCOMPARE(rows[i].KAYITTARIHI.date(), u.registered.date());
    }

    TEFaturaEntegratorBase &a = *fx.ctl->Entegrator();
    // An adapter that cannot ask about one number answers no even for a registered one, so the
    // expected value is asksForOne itself: false for EdokSis and true for the others.
    QCOMPARE(a.KayitliKullaniciMi(registeredUsers().first().vkn), service->asksForOne());
    QVERIFY(!a.KayitliKullaniciMi(kUnlisted));
}

// The Link integrator only sends: the receive command says there is nothing and writes nothing, the
// refill of the registered users keeps the table as it was, and no number is registered.
void TestEfReceiving::linkReceivesNothing()
{
    QFETCH(QString, engine);
    vp::test::LinkEntServServer server { u"http://entegrasyon.link.example/"_s };
    QVERIFY(server.start());
    // Fills the interface for an integrator that has nothing to offer or list. The server is
    // started by the test, so start has nothing to do here; the struct keeps a reference to it,
    // and the server therefore has to be declared first.
    struct Link : StandIn
    {
        vp::test::LinkEntServServer &server;
        explicit Link(vp::test::LinkEntServServer &s)
            : server(s)
        {
        }
        bool start() override { return true; }
        QMap<QString, QString> settings() const override
        {
            return { { u"Entegrator Firmasi"_s, u"link"_s },
                { u"Entegrator Wsdl Adresi"_s, server.url() },
                { TEFaturaLink::hedefNamespaceKey(), u"http://entegrasyon.link.example/"_s } };
        }
        void offer(const std::vector<std::unique_ptr<TEFFatura>> &) override { }
        Expected reportStatus(
            const std::vector<std::unique_ptr<TEFFatura>> &, const QStringList &) override
        {
            return {};
        }
        QStringList statusQuestions() const override { return {}; }
        void listUsers() override { }
    } service(server);
    VP_START_ACCOUNTING(fx, engine, service);
    // Makes sure that the name in the settings led to this integrator; otherwise the empty results
    // below would say nothing about it.
    QVERIFY(dynamic_cast<TEFaturaLink *>(fx.ctl->Entegrator()));
    ChoosingUi ui;
    UiReset uiReset(&ui);
    const auto sent = incoming();
    QList<int> ids;
    QCOMPARE(receive(fx, service, sent, ids), QString());
    QVERIFY(ids.isEmpty());
    // Not even an entry of 0: the command has to end without opening the dialog.
    QVERIFY(ui.offered.isEmpty());
    QVERIFY2(ui.lines.contains(u"Hiç gelen faturanız yok."_s), qPrintable(ui.lines.join(u'\n')));
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 0);
    QVERIFY(fx.loggedTaken().isEmpty());

    fx.c->execute(u"INSERT INTO NEMRASETUP..EFATURA_FIRMA (VDNO, KODU, UNVANI, TIPI) VALUES "
                  u"('9999999999', 'urn:mail:eski@eski.example', 'Eski Kayıt', 'ozel')"_s);
    // The result 0 has to mean that the table was left alone, not that it was emptied. The row
    // inserted above must therefore still be there.
    QCOMPARE(vp::efRefreshRegisteredUsers(*fx.ctl, *fx.c), 0);
    const QList<vp::EfRegisteredUser> rows = vp::efReadRegisteredUsers(*fx.c);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().VDNO, u"9999999999"_s);
    QVERIFY(!fx.ctl->Entegrator()->KayitliKullaniciMi(registeredUsers().first().vkn));
}

// The service refusing the taken mark (EdokSis) or failing on it (CyberSoft): both invoices
// stay imported, each failed mark is a line of the progress, and the batch goes on.
void TestEfReceiving::refusedTakenMark_data()
{
    // The rows are written out instead of made by addRows, because each also names the way in
    // which the service turns the mark down.
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("integrator");
    for (const QString &e : vp::test::testEngines()) {
        vp::test::newEngineRow(e, "EdokSis refusal") << u"EdokSis"_s;
        vp::test::newEngineRow(e, "CyberSoft fault") << u"CyberSoft"_s;
    }
}

void TestEfReceiving::refusedTakenMark()
{
    QFETCH(QString, engine);
    QFETCH(QString, integrator);
    std::unique_ptr<StandIn> service = makeStandIn(integrator);
    QVERIFY(service);
    VP_START_ACCOUNTING(fx, engine, *service);
    ChoosingUi ui;
    UiReset uiReset(&ui);
    const auto sent = incoming();
    const QString why = u"Belge işaretlenemedi"_s;
    // The cast finds out which server is in use, since each has its own Mode type and its own name
    // for the operation. The mode is set for the acknowledgement alone, so fetching still works
    // and the trouble begins after an import.
    if (auto *edoksis = dynamic_cast<EdokSis *>(service.get()))
        edoksis->server.setMode(u"FaturaAlindi"_s, vp::test::EdokSisServer::Mode::Refusal, why);
    else if (auto *cybersoft = dynamic_cast<CyberSoft *>(service.get()))
        cybersoft->server.setMode(u"belgelerAlindi"_s, vp::test::CyberSoftServer::Mode::Fault, why);

    QList<int> ids;
    // No failure may reach the caller. The first mark is turned down before the batch is finished,
    // and the second invoice still has to be imported.
    QCOMPARE(receive(fx, *service, sent, ids), QString());
    QCOMPARE(ids.size(), 2);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 2);
    for (const auto &f : sent) {
        const QString line = f->EFaturaNo + u" Hata : "_s;
        // Lines may be indented, so they are trimmed before the start is compared. For the first
        // invoice the line has to begin with TED2024000000001 Hata : and contain the service's own
        // words, which tells the user which invoice is concerned and why.
        const auto shown = std::find_if(ui.lines.cbegin(), ui.lines.cend(),
            [&](const QString &l) { return l.trimmed().startsWith(line) && l.contains(why); });
        QVERIFY2(shown != ui.lines.cend(), qPrintable(ui.lines.join(u'\n')));
    }
}

QTEST_GUILESS_MAIN(TestEfReceiving)
#include "tst_efreceiving.moc"
