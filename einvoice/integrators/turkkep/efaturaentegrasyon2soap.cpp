/*
 * Client side of the TürkKEP invoice service: each method packs its arguments into namespaced
 * parameter elements, sends them through the shared call helper and converts the answer's elements
 * into plain values. The constructor builds the description on which the client depends, and
 * setClient must follow before the first operation. Apart from OturumAc, the operations take a
 * token as their first argument; this class neither stores nor renews it.
 */
#include "einvoice/integrators/turkkep/efaturaentegrasyon2soap.h"

#include "platform/soap/soapclient.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace vp::turkkep {

namespace {

    // A missing element, a nil one and a text that does not parse all give an invalid QDateTime,
    // so callers must test isValid() before using the date.
    QDateTime dateTime(const soap::SoapElement &e, QStringView name)
    {
        const soap::SoapElement *c = e.child(name);
        if (!c || c->isNil())
            return {};
        return soap::parseXsdDateTime(c->text.trimmed()).value_or(QDateTime());
    }

    // Text that is not a whole number, or does not fit 64 bits, gives 0 instead of an error: " 42
    // " becomes 42, while "" and "4x" become 0. A caller cannot tell such a 0 from a real one.
    qint64 whole(const QString &text) { return text.trimmed().toLongLong(); }

    // Names here must match operations() exactly, since the constructor compares the strings. The
    // methods for these operations must also pass resultDue as false to call, or each answer would
    // raise.
    QStringList noResult()
    {
        return { u"EarsivFaturaIptalEt"_s, u"GelenFaturaYanitla"_s,
            u"YeniGelenFaturaAlindiByUUID"_s };
    }

} // namespace

// These spellings go into the SOAPAction and the result element names, so irregular ones such as
// "eAarsivRaporHazirla" or the lower-case "onayBekleyenGelenFaturaListeleByTarih" must not be
// tidied. An operation called below has to be listed here to be part of the description.
QStringList EFaturaEntegrasyon2Soap::operations()
{
    return { u"eAarsivRaporHazirla"_s, u"OturumAc"_s, u"KayitliMukellefListele"_s, u"EtiketGetir"_s,
        u"SendMail"_s, u"GetCreditInvoiceTotal"_s, u"EArsivKalanKontorSorgula"_s,
        u"EFaturaKalanKontorSorgula"_s, u"BayiKontorSorgula"_s, u"FaturaGonder"_s,
        u"UBLFaturaGonder"_s, u"UBLFaturaGonder2"_s, u"GidenFaturaDurumSorgula"_s,
        u"GidenFaturaDurumSorgula2"_s, u"GidenFaturaOku"_s, u"GidenFaturaOkuByUUID"_s,
        u"GidenFaturaOkuNoContent"_s, u"GidenFaturaOkuByUUIDNoContent"_s,
        u"GidenFaturaUblGetirByUUID"_s, u"GidenFaturaAra"_s, u"TaslakFaturaAra"_s,
        u"TaslakFaturaOnayla"_s, u"GidenFaturaPdfAl"_s, u"GidenFaturaHtmlAl"_s,
        u"GidenFaturaTumZarflar"_s, u"EarsivImzaliPdfAl"_s, u"EarsivImzaliPdfAlByUUID"_s,
        u"EarsivFaturaIptalEt"_s, u"EarsivFaturaIptalEtByUUID"_s, u"TaslakFaturaIptalEt"_s,
        u"YeniGelenFaturaYanitlariListele"_s, u"YeniGelenFaturaYanitlariAlindiByUUID"_s,
        u"GidenFaturaOkuByInvoiceRef"_s, u"GidenFaturaOkuByErpRef"_s,
        u"GidenFaturaPdfAlByErpRefInvoiceRef"_s, u"GidenFaturaArsiveGonder"_s,
        u"GidenFaturaArsivdenGeriAl"_s, u"TaslakFaturaOnaylaByUUID"_s,
        u"TaslakFaturaIptalEtByUUID"_s, u"UBLFaturaGonder3"_s, u"OnayBekleyenGelenFaturaListele"_s,
        u"onayBekleyenGelenFaturaListeleByTarih"_s, u"GelenFaturaOku"_s,
        u"GelenFaturaUblGetirByUUID"_s, u"GelenFaturaOkuByUUID"_s, u"GelenFaturaYanitla"_s,
        u"GelenFaturaAra"_s, u"GelenFaturaAra2"_s, u"GelenFaturaPdfAl"_s, u"GelenFaturaHtmlAl"_s,
        u"GelenFaturaTumZarflar"_s, u"YeniGelenFaturalariListele"_s,
        u"YeniGelenFaturaAlindiByUUID"_s, u"YeniGelenFaturaAlindiByFaturaNoVkn"_s,
        u"GelenFaturaArsiveGonder"_s, u"GelenFaturaArsivdenGeriAl"_s,
        u"EBaseGetCreditInvoiceTotal"_s, u"GelenFaturaAraByIssueDate"_s };
}

EFaturaEntegrasyon2Soap::EFaturaEntegrasyon2Soap(const QString &targetNamespace)
    : m_ns(targetNamespace)
    , m_description(kEFaturaEntegrasyon2Soap)
{
    soap::ServiceDescription &d = m_description;
    d.targetNamespace = m_ns;
    d.charset = u"utf-8"_s;
    d.style = soap::SoapStyle::DocumentWrapped;
    // The operation name follows the namespace directly, so the separator has to be the
    // namespace's own last character: "x/" gives "x/OturumAc", but "x" would give "xOturumAc".
    d.soapActionPattern = m_ns + u"%operationName%"_s;
    for (const QString &name : operations()) {
        soap::OperationInfo op;
        op.name = name;
        // The operations that answer nothing have no result element.
        if (!noResult().contains(name))
            op.resultElement = name + u"Result"_s;
        d.addOperation(op);
    }
}

EFaturaEntegrasyon2Soap::~EFaturaEntegrasyon2Soap() = default;

// Takes ownership and replaces any earlier client. Until this has run, m_client is null and every
// operation would dereference it.
void EFaturaEntegrasyon2Soap::setClient(std::unique_ptr<soap::SoapClient> client)
{
    m_client = std::move(client);
}

// Puts the parameter in the service's namespace, the same one that FaturaGonder applies to its
// invoice tree.
soap::SoapElement EFaturaEntegrasyon2Soap::param(const QString &name, const QString &text) const
{
    return soap::SoapElement(m_ns, name, text);
}

// The caller supplies the answer because the returned pointer refers to an element held by it; the
// pointer must not outlive that variable. With resultDue true the return is never null, which lets
// callers dereference it unchecked. With false, a missing result comes back as null and the caller
// decides what it means.
const soap::SoapElement *EFaturaEntegrasyon2Soap::call(const QString &operation,
    const QList<soap::SoapElement> &params, soap::SoapAnswer &answer, bool resultDue)
{
    answer = m_client->call(operation, params);
    const soap::SoapElement *result = answer.result();
    if (!result && resultDue)
        throw soap::SoapError(soap::SoapError::Kind::Malformed,
            u"TürkKEP servisinin "_s + operation + u" cevabında sonuç yok."_s, answer.httpStatus);
    return result;
}

// A missing result gives an empty string, not an error, so the caller has to check for an empty
// return before passing it on as a token.
QString EFaturaEntegrasyon2Soap::OturumAc(
    const QString &kullaniciAdi, const QString &kullaniciSifresi)
{
    soap::SoapAnswer answer;
    const soap::SoapElement *r = call(u"OturumAc"_s,
        { param(u"kullaniciAdi"_s, kullaniciAdi), param(u"kullaniciSifresi"_s, kullaniciSifresi) },
        answer, false);
    return r ? r->text.trimmed() : QString();
}

QList<EFaturaMukellef> EFaturaEntegrasyon2Soap::KayitliMukellefListele(const QString &token)
{
    soap::SoapAnswer answer;
    const soap::SoapElement *r
        = call(u"KayitliMukellefListele"_s, { param(u"token"_s, token) }, answer, false);
    // An answer without a result and a result without EFaturaMukellef elements both end as an
    // empty list; only a failing call raises.
    QList<EFaturaMukellef> list;
    if (!r)
        return list;
    for (const soap::SoapElement *e : r->childrenNamed(u"EFaturaMukellef")) {
        EFaturaMukellef m;
        m.KimlikNo = e->childText(u"KimlikNo");
        m.Etiket = e->childText(u"Etiket");
        m.Unvan = e->childText(u"Unvan");
        m.Tip = e->childText(u"Tip");
        m.IlkOlusturulmaZamani = dateTime(*e, u"IlkOlusturulmaZamani");
        m.EtiketOlusturulmaZamani = dateTime(*e, u"EtiketOlusturulmaZamani");
        m.Rol = e->childText(u"Rol");
        list.append(m);
    }
    return list;
}

qint64 EFaturaEntegrasyon2Soap::FaturaGonder(
    const QString &token, const soap::SoapElement &invoice, bool isDraft)
{
    soap::SoapAnswer answer;
    // Works on a copy, because the element's name and namespaces are changed and the caller's
    // invoice must stay as it was.
    soap::SoapElement object = invoice;
    object.name = u"invoice"_s;
    // Declared as std::function so that the lambda can call itself by name. It visits the element
    // and all its descendants; changing only the top element would leave the children in whatever
    // namespace the caller gave them.
    const std::function<void(soap::SoapElement &)> intoNs = [&](soap::SoapElement &e) {
        e.ns = m_ns;
        for (soap::SoapElement &c : e.children)
            intoNs(c);
    };
    intoNs(object);
    const soap::SoapElement *r = call(u"FaturaGonder"_s,
        { param(u"token"_s, token), object, param(u"isDraft"_s, soap::xsdBoolean(isDraft)) },
        answer, true);
    // r cannot be null here, as resultDue was true. An answer that is present but not numeric
    // still returns 0.
    return whole(r->text);
}

// Unlike FaturaGonder, the invoice travels as the text of one parameter, not as an element tree,
// and nothing here checks that the text is XML. The flags are written as XSD booleans and the send
// method as a decimal number.
qint64 EFaturaEntegrasyon2Soap::UBLFaturaGonder(const QString &token, const QString &ublFatura,
    const QString &receiverAlias, bool isDraft, bool isEArchiveInvoice, qint64 eArchiveSendMethod)
{
    soap::SoapAnswer answer;
    const soap::SoapElement *r = call(u"UBLFaturaGonder"_s,
        { param(u"token"_s, token), param(u"ublFatura"_s, ublFatura),
            param(u"receiverAlias"_s, receiverAlias),
            param(u"isDraft"_s, soap::xsdBoolean(isDraft)),
            param(u"isEArchiveInvoice"_s, soap::xsdBoolean(isEArchiveInvoice)),
            param(u"eArchiveSendMethod"_s, QString::number(eArchiveSendMethod)) },
        answer, true);
    return whole(r->text);
}

// Shared by the status query, the two single reads and the search, so a change here affects
// outgoing and incoming invoices alike. It copies the values out, and the returned Invoice stays
// usable after the SOAP answer is gone.
Invoice EFaturaEntegrasyon2Soap::readInvoice(const soap::SoapElement &e)
{
    Invoice inv;
    inv.InvoiceId = whole(e.childText(u"InvoiceId"));
    inv.InvoiceReference = e.childText(u"InvoiceReference");
    inv.IssueDate = dateTime(e, u"IssueDate");
    inv.UUID = e.childText(u"UUID");
    inv.Profile = e.childText(u"Profile").trimmed();
    inv.ReceiptDate = dateTime(e, u"ReceiptDate");
    inv.ResponseDescription = e.childText(u"ResponseDescription");
    inv.ApplicationResponseDescription = e.childText(u"ApplicationResponseDescription");
    inv.SenderAlias = e.childText(u"SenderAlias");
    // Converted by whole(), so a status text that is not a number reads as 0, just like a real
    // status of 0.
    inv.Status = whole(e.childText(u"Status"));
    inv.XMLContent = e.childText(u"XMLContent");
    // The tax number sits one level deeper, inside SupplierParty; without that element the field
    // keeps its initial value.
    if (const soap::SoapElement *s = e.child(u"SupplierParty"))
        inv.SupplierTaxOrIdNo = s->childText(u"TaxOrIdNo");
    return inv;
}

Invoice EFaturaEntegrasyon2Soap::GidenFaturaDurumSorgula(const QString &token, qint64 faturaNo)
{
    soap::SoapAnswer answer;
    // The dereference relies on resultDue being true: a missing result raises inside call before
    // readInvoice is reached.
    return readInvoice(*call(u"GidenFaturaDurumSorgula"_s,
        { param(u"token"_s, token), param(u"faturaNo"_s, QString::number(faturaNo)) }, answer,
        true));
}

Invoice EFaturaEntegrasyon2Soap::GidenFaturaOkuByUUID(const QString &token, const QString &uuid)
{
    soap::SoapAnswer answer;
    return readInvoice(*call(u"GidenFaturaOkuByUUID"_s,
        { param(u"token"_s, token), param(u"uuid"_s, uuid) }, answer, true));
}

// Nothing is returned, so a call that ends without an exception is the only sign that the
// cancellation was accepted.
void EFaturaEntegrasyon2Soap::EarsivFaturaIptalEt(const QString &token, qint64 faturaNo)
{
    soap::SoapAnswer answer;
    call(u"EarsivFaturaIptalEt"_s,
        { param(u"token"_s, token), param(u"faturaNo"_s, QString::number(faturaNo)) }, answer,
        false);
}

// A search without a result element gives an empty list, whereas GelenFaturaOku raises in that
// case. Both dates are always sent, whether or not they are valid.
QList<Invoice> EFaturaEntegrasyon2Soap::GelenFaturaAra(const QString &token, int baslangicNo,
    const QString &kimlikNo, const QDateTime &baslangicTarihi, const QDateTime &bitisTarihi)
{
    soap::SoapAnswer answer;
    const soap::SoapElement *r = call(u"GelenFaturaAra"_s,
        { param(u"token"_s, token), param(u"baslangicNo"_s, QString::number(baslangicNo)),
            param(u"kimlikNo"_s, kimlikNo),
            param(u"baslangicTarihi"_s, soap::xsdDateTime(baslangicTarihi)),
            param(u"bitisTarihi"_s, soap::xsdDateTime(bitisTarihi)) },
        answer, false);
    QList<Invoice> list;
    if (r) {
        for (const soap::SoapElement *e : r->childrenNamed(u"Invoice"))
            list.append(readInvoice(*e));
    }
    return list;
}

Invoice EFaturaEntegrasyon2Soap::GelenFaturaOku(const QString &token, qint64 faturaNo)
{
    soap::SoapAnswer answer;
    return readInvoice(*call(u"GelenFaturaOku"_s,
        { param(u"token"_s, token), param(u"faturaNo"_s, QString::number(faturaNo)) }, answer,
        true));
}

// The answer code and its explanation are passed on as given; permitted values are not checked
// here.
void EFaturaEntegrasyon2Soap::GelenFaturaYanitla(const QString &token, qint64 faturaNo,
    const QString &faturaYaniti, const QString &yanitAciklamasi)
{
    soap::SoapAnswer answer;
    call(u"GelenFaturaYanitla"_s,
        { param(u"token"_s, token), param(u"faturaNo"_s, QString::number(faturaNo)),
            param(u"faturaYaniti"_s, faturaYaniti), param(u"yanitAciklamasi"_s, yanitAciklamasi) },
        answer, false);
}

// Identifies the invoice by UUID, not by the number that GelenFaturaYanitla takes. Like the other
// operations without a result, it reports failure only through an exception.
void EFaturaEntegrasyon2Soap::YeniGelenFaturaAlindiByUUID(const QString &token, const QString &uuid)
{
    soap::SoapAnswer answer;
    call(u"YeniGelenFaturaAlindiByUUID"_s, { param(u"token"_s, token), param(u"uuid"_s, uuid) },
        answer, false);
}

} // namespace vp::turkkep
