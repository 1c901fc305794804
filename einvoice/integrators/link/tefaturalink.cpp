/*
 * Sends an outgoing invoice to the Link service and turns its single text answer into either a
 * reference or an error. FaturaGonder writes the UBL-TR document, gets a service for the
 * configured address, sends, and lets AnswerError sort the answer.
 */
#include "einvoice/integrators/link/tefaturalink.h"

#include "einvoice/integrators/integratorframe.h"
#include "einvoice/integrators/link/linkentservsoap.h"
#include "platform/soap/soapclient.h"

using namespace Qt::StringLiterals;

QString TEFaturaLink::hedefNamespaceKey() { return u"Link Namespace"_s; }

QString TEFaturaLink::hedefNamespaceDefault() { return u"http://tempuri.org/"_s; }

QString TEFaturaLink::sunucuKey() { return u"Link Sunucusu"_s; }

QString TEFaturaLink::servisYolu() { return u"/XmlAdapter/LinkEntServ.asmx?wsdl"_s; }

std::unique_ptr<vp::LinkEntServSoap> TEFaturaLink::GetEFaturaService(const QString &Adres)
{
    const QString host = ReadSetting(sunucuKey()).trimmed();
    const QString builtIn = host.isEmpty() ? QString() : u"https://"_s + host + servisYolu();
    // Real invoices never go to an address nobody set: the integrator's host stands in only in
    // test mode.
    const QString address
        = vp::efServiceAddress(*this, Adres, vp::EfEmptyAddress::TestOnly, builtIn);
    const QString ns = ReadSetting(hedefNamespaceKey(), hedefNamespaceDefault()).trimmed();
    auto service = std::make_unique<vp::LinkEntServSoap>(ns);
    // The base's client: the time-outs of the account and masked copies in Actions_EFatura.
    auto client = CreateFaturaRio(service->description());
    client->setUrl(address, vp::kLinkEntServPort);
    service->setClient(std::move(client));
    return service;
}

QString TEFaturaLink::AnswerError(const QString &Answer)
{
    const QString text = Answer.trimmed();
    if (text.isEmpty())
        return u"Link servisi belge için bir referans numarası vermedi."_s;
    // The prefix decides, in any letter case: "hata: x" is returned whole as the reason, while
    // "12345" gives an empty text and counts as a reference.
    if (text.startsWith(u"HATA"_s, Qt::CaseInsensitive))
        return text;
    return {};
}

std::unique_ptr<TEFBelgeResult> TEFaturaLink::FaturaGonder(TEFFatura &F)
{
    // The document first: an invoice that cannot be written reaches the engine as it is.
    const vp::EfXmlDocument document = F.UblDocument(true, false);
    auto result = std::make_unique<TEFBelgeResult>();
    ShowProgress(F.EFaturaNo + u" gönderiliyor..."_s);
    try {
        auto service = GetEFaturaService(WsdlAdres);
        const QString answer = service->sendUBLDocument(document).trimmed();
        result->HataMesaji = AnswerError(answer);
        if (result->HataMesaji.isEmpty())
            result->ReferansNo = answer;
    } catch (const std::exception &e) {
        result->HataMesaji = vp::efCallErrorText(e);
        // An empty HataMesaji means success to the code below, so a failure without a text of its
        // own must get one.
        if (result->HataMesaji.isEmpty())
            result->HataMesaji = u"Gönderim başarısız."_s;
    }
    ShowProgress(
        result->HataMesaji.isEmpty() ? u"(Gönderildi)"_s : u"Hata :"_s + result->HataMesaji, true);
    // Reached after success and after a caught failure alike, so both outcomes are logged.
    LogFaturaGonder(F, *result);
    return result;
}
