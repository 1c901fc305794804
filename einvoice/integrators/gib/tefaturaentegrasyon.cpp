/*
 * Wraps outgoing invoices and answers to invoices in an envelope document and hands the zipped
 * envelope to a SOAP service. The single send, the list send and the answer differ in their
 * parties, in the id of the envelope and in how a failure comes back, but all three meet in
 * SendEnvelope, which zips, hashes, calls and checks. No flag tells success: closingLine takes an
 * empty HataMesaji for a document that went through. Settings are asked for on each send.
 */
#include "einvoice/integrators/gib/tefaturaentegrasyon.h"

#include "einvoice/integrators/gib/efaturasoap.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/envelope.h"
#include "platform/soap/soapclient.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

QString TEFaturaEntegrasyon::yerelServisKey() { return u"GIB Entegrasyon Yerel Servis"_s; }

QString TEFaturaEntegrasyon::yerelServisDefault()
{
    return u"http://localhost:26631/EFatura.asmx?WSDL"_s;
}

// Has no default beside it: SendEnvelope refuses to send while this value is blank.
QString TEFaturaEntegrasyon::erisimKoduKey() { return u"GIB Entegrasyon Erisim Kodu"_s; }

QString TEFaturaEntegrasyon::hedefNamespaceKey() { return u"GIB Entegrasyon Namespace"_s; }

QString TEFaturaEntegrasyon::hedefNamespaceDefault() { return u"http://tempuri.org/"_s; }

QString TEFaturaEntegrasyon::gibNamespaceKey() { return u"GIB Entegrasyon eFatura Namespace"_s; }

QString TEFaturaEntegrasyon::gibNamespaceDefault() { return u"http://gib.gov.tr/vedop3/eFatura"_s; }

QString TEFaturaEntegrasyon::EntegratorAdi() const { return u"GİB Entegrasyon"_s; }

// The configured local address is only the fallback; efServiceAddress makes the choice. The caller
// owns the returned service, which takes over its client.
std::unique_ptr<vp::EFaturaSoap> TEFaturaEntegrasyon::GetEFaturaService(const QString &Adres)
{
    const QString address = vp::efServiceAddress(*this, Adres, vp::EfEmptyAddress::BuiltIn,
        ReadSetting(yerelServisKey(), yerelServisDefault()));
    auto service = std::make_unique<vp::EFaturaSoap>(
        vp::EFaturaSoapNamespaces { ReadSetting(hedefNamespaceKey(), hedefNamespaceDefault()),
            ReadSetting(gibNamespaceKey(), gibNamespaceDefault()) });
    // The client is built from the service's own description, so the service has to exist first.
    // The WSDL location is set before the move, which leaves the local pointer empty.
    auto client = CreateFaturaRio(service->description());
    client->setWsdlLocation(address, vp::kEFaturaSoapService, vp::kEFaturaSoapPort);
    service->setClient(std::move(client));
    return service;
}

std::unique_ptr<TEFBelgeResult> TEFaturaEntegrasyon::SendEnvelope(
    const QString &EntryName, const QString &EnvelopeId, const vp::EfXmlDocument &Envelope)
{
    auto result = std::make_unique<TEFBelgeResult>();
    result->ReferansNo = EnvelopeId;
    try {
        // Checked before the temporary folder, the zip and the network call. The exception does
        // not leave the method: the catch below turns it into HataMesaji.
        const QString accessCode = ReadSetting(erisimKoduKey());
        if (accessCode.trimmed().isEmpty())
            throw vp::EfError(u"GİB Entegrasyon erişim kodu tanımlı değil (\""_s + erisimKoduKey()
                + u"\" ayarı)."_s);
        auto service = GetEFaturaService(WsdlAdres);
        // A folder of this send alone: the zip carries the envelope id as its name, and another
        // desk sending at the same moment never meets it.
        QTemporaryDir folder(vp::efTempFolder() + u"~~gib-XXXXXX"_s);
        if (!folder.isValid())
            throw vp::EfError(u"Geçici klasör oluşturulamadı: "_s + vp::efTempFolder());
        const QString zipName = EnvelopeId + u".zip"_s;
        const QString zipPath = folder.filePath(zipName);
        // QBuffer works on this array through a pointer, so xml has to outlive the stream.
        QByteArray xml = Envelope.toUtf8();
        QBuffer stream(&xml);
        stream.open(QIODevice::ReadOnly);
        vp::ZipStreamToFile(zipPath, EntryName, stream);
        // The finished zip is read back once, and the same bytes are both hashed and sent. A
        // digest of the XML or of a second zip would not match what the service receives.
        const QByteArray zipBytes = vp::LoadFileBytes(zipPath);
        QBuffer zipStream;
        zipStream.setData(zipBytes);
        zipStream.open(QIODevice::ReadOnly);
        const QString digest = vp::StreamMD5Hex(zipStream);
        QFile::remove(zipPath);

        documentType request;
        request.fileName = zipName;
        request.binaryData = base64Binary { zipBytes, u"application/x-zip-compressed"_s };
        request.hash = digest;
        const documentReturnType answer = service->BelgeGonder(request, accessCode);
        // The service gives back the digest it computed; another one means the package did not
        // arrive as it was sent, and its message says why.
        if (answer.hash.value_or(QString()).trimmed().compare(digest, Qt::CaseInsensitive) != 0) {
            // A missing hash also lands here, since it is compared as an empty string. Letter case
            // does not matter: "9AF0" matches "9af0".
            const QString msg = answer.msg.value_or(QString()).trimmed();
            result->HataMesaji
                = msg.isEmpty() ? u"GİB Entegrasyon servisi belgenin özetini doğrulamadı."_s : msg;
        }
    } catch (const std::exception &e) {
        result->HataMesaji = vp::efCallErrorText(e);
        // An empty text would pass for success in closingLine, so a failure without a message gets
        // a general one.
        if (result->HataMesaji.isEmpty())
            result->HataMesaji = u"Gönderim başarısız."_s;
    }
    return result;
}

void TEFaturaEntegrasyon::envelopeParties(
    const TEFFatura &F, TEFZarfBilgi &sender, TEFZarfBilgi &receiver)
{
    sender.PostaKutusu = F.GonderenFirma.PostaKutusu;
    sender.Unvani = F.GonderenFirma.Unvani;
    sender.VergiNosu = F.GonderenFirma.VergiNosu();
    receiver.PostaKutusu = F.AliciFirma.PostaKutusu;
    receiver.Unvani = F.AliciFirma.Unvani;
    receiver.VergiNosu = F.AliciFirma.VergiNosu();
}

void TEFaturaEntegrasyon::closingLine(const TEFBelgeResult &result)
{
    ShowProgress(
        result.HataMesaji.isEmpty() ? u"(Gönderildi)"_s : u"Hata :"_s + result.HataMesaji, true);
}

// Runs the base class step first and stops with null if that gives no result. The envelope takes
// the invoice's own UUID as its id, so the reference and the zip name carry the same value.
// Success and failure are both shown and logged.
std::unique_ptr<TEFBelgeResult> TEFaturaEntegrasyon::FaturaGonder(TEFFatura &F)
{
    auto base = TEFaturaEntegratorBase::FaturaGonder(F);
    if (!base)
        return nullptr;
    const QString envelopeId = F.UUID();
    std::unique_ptr<TEFBelgeResult> result;
    try {
        TEFZarfBilgi sender, receiver;
        envelopeParties(F, sender, receiver);
        // The extensions block is where the service puts its signature.
        const vp::EfXmlDocument envelope = vp::BuildPackageEnvelope(sender, receiver, u"INVOICE"_s,
            F.UblDocument(true, false), envelopeId, u"SENDERENVELOPE"_s);
        result = SendEnvelope(envelopeId + u".xml"_s, envelopeId, envelope);
    } catch (const std::exception &e) {
        // SendEnvelope handles its own errors, so this is reached when the parties, the invoice
        // document or the envelope cannot be built. The base result then carries the error;
        // otherwise it is dropped.
        result = std::move(base);
        result->ReferansNo = envelopeId;
        result->HataMesaji = vp::efCallErrorText(e);
    }
    closingLine(*result);
    LogFaturaGonder(F, *result);
    return result;
}

void TEFaturaEntegrasyon::TopluFaturaGonder(TEFFaturaListesi &AFaturalar)
{
    if (AFaturalar.isEmpty())
        return;
    // The envelope gets an id of its own, and the first invoice names the parties for the whole
    // list.
    const QString envelopeId = vp::NewGuidString();
    TEFZarfBilgi sender, receiver;
    envelopeParties(*AFaturalar.first(), sender, receiver);
    ShowProgress(envelopeId + u"Zarf Oluşturuldu."_s, true);
    // A fault does not end the loop, so each invoice gets its progress line. With three invoices
    // and the second already sent, the first is built, the second sets the flag, and the third is
    // reported as sendable but not built.
    bool faulty = false;
    QList<vp::EfXmlDocument> invoices;
    for (TEFFatura *F : std::as_const(AFaturalar)) {
        if (F->Yon != TEFaturaYon::GIDEN) {
            ShowProgress(F->EFaturaNo + u" giden fatura olmadığından gönderilemez."_s);
            faulty = true;
        } else if (F->Durum != TEFaturaDurum::efdrmBeklemede) {
            ShowProgress(F->EFaturaNo + u" zaten gönderilmiş görünüyor."_s);
            faulty = true;
        } else {
            ShowProgress(F->EFaturaNo + u" gönderilebilir..."_s);
            if (!faulty)
                invoices.append(F->UblDocument(true, false));
        }
    }
    // Thrown outside the try, so it reaches the caller. A later failure to build or send shows
    // only as a progress line, because the method returns nothing.
    if (faulty)
        throw vp::EfError(u"Gönderimde hata oluştu. Lütfen her bir koşulu denetleyin."_s);
    std::unique_ptr<TEFBelgeResult> result;
    try {
        // Each invoice is an element of the envelope's list, as the envelope schema expects.
        const vp::EfXmlDocument envelope = vp::BuildPackageEnvelope(
            sender, receiver, u"INVOICE"_s, invoices, envelopeId, u"SENDERENVELOPE"_s);
        result = SendEnvelope(envelopeId + u".xml"_s, envelopeId, envelope);
    } catch (const std::exception &e) {
        result = std::make_unique<TEFBelgeResult>();
        result->HataMesaji = vp::efCallErrorText(e);
    }
    closingLine(*result);
}

// Same course as FaturaGonder, but the document is the application response, its envelope gets a
// new id and the outcome goes to the answer log.
std::unique_ptr<TEFBelgeResult> TEFaturaEntegrasyon::FaturaCevap(TEFFatura &F)
{
    auto base = TEFaturaEntegratorBase::FaturaCevap(F);
    if (!base)
        return nullptr;
    const QString envelopeId = vp::NewGuidString();
    std::unique_ptr<TEFBelgeResult> result;
    try {
        // The answer goes from the invoice's buyer back to its seller: the envelope's parties are
        // those of the response, which the revenue administration's rules compare.
        TEFZarfBilgi seller, buyer;
        envelopeParties(F, seller, buyer);
        const vp::EfXmlDocument envelope
            = vp::BuildPackageEnvelope(buyer, seller, u"APPLICATIONRESPONSE"_s,
                F.ApplicationResponseDocument(), envelopeId, u"POSTBOXENVELOPE"_s);
        result = SendEnvelope(envelopeId + u".xml"_s, envelopeId, envelope);
    } catch (const std::exception &e) {
        result = std::move(base);
        result->ReferansNo = envelopeId;
        result->HataMesaji = vp::efCallErrorText(e);
    }
    closingLine(*result);
    LogFaturaCevap(F, *result);
    return result;
}

void TEFaturaEntegrasyon::KayitliKullanicilar(TEFKayitliKullaniciListesi &, const QDateTime &) { }

bool TEFaturaEntegrasyon::KayitliKullaniciMi(const QString &VKN)
{
    ShowProgress(VKN + u" için kayıtlı kullanıcı sorgusu GİB Entegrasyon servisinde yapılamaz."_s);
    return false;
}
