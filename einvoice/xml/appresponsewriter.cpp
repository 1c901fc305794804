/*
 * Turns the answer stored on a received invoice into the text of a UBL application response. The
 * public function first checks the answer's code and the invoice's profile, then builds one
 * Writer, calls write() once and asks failed() afterwards, since bad characters show up only while
 * the text is being written. The Writer streams the elements in document order through small
 * helpers, and each start() needs its matching end(). The buyer is written as signatory and
 * sender, the seller as receiver.
 */
#include "einvoice/xml/appresponsewriter.h"

#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/efformat.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/ublcommon.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // Gives the code that goes into the XML; the enumerator RET goes out as RED. An empty string
    // means that the answer has no code, which BuildApplicationResponse tests before a Writer
    // exists, so write() can rely on having one.
    QString responseCode(TEFUygulamaYaniti code)
    {
        switch (code) {
        case TEFUygulamaYaniti::KABUL:
            return u"KABUL"_s;
        case TEFUygulamaYaniti::RET:
            return u"RED"_s;
        case TEFUygulamaYaniti::IADE:
            return u"IADE"_s;
        // These two end in the empty result. With no default label, a compiler can warn here when
        // the enumeration gains a value.
        case TEFUygulamaYaniti::CEVAPSIZ:
        case TEFUygulamaYaniti::IPTAL:
            break;
        }
        return QString();
    }

    // Builds one document and is used once: a second write() would append to the same m_text. The
    // invoice is held by reference and must outlive the object.
    class Writer
    {
    public:
        explicit Writer(const TEFFatura &invoice)
            : m_inv(invoice)
            , m_xml(&m_text)
        {
        }

        QString write();
        // To be asked after write(), because the stream notices characters that XML cannot carry
        // only when it is given them.
        bool failed() const { return m_xml.hasError(); }

    private:
        // The name is written with its prefix as given and the stream adds no declaration for it,
        // so the root element has to carry the namespaces.
        void start(const QString &name) { m_xml.writeStartElement(name); }
        void end() { m_xml.writeEndElement(); }
        void text(const QString &name, const QString &value)
        {
            m_xml.writeTextElement(name, value);
        }
        // The scheme is derived from the number itself. The attribute has to come before the
        // characters, which close the start tag.
        void identification(const QString &number)
        {
            start(u"cac:PartyIdentification"_s);
            start(u"cbc:ID"_s);
            m_xml.writeAttribute(u"schemeID"_s, ublScheme(number));
            m_xml.writeCharacters(number);
            end();
            end();
        }
        // The tax number is derived once and serves both the identification and the choice whether
        // a person follows. The sequence of identification, name, address and person is the one
        // the UBL schema fixes for a party.
        void party(const QString &name, const TEFFirmaBilgi &party)
        {
            const QString number = ublTaxNumber(party);
            start(name);
            identification(number);
            start(u"cac:PartyName"_s);
            text(u"cbc:Name"_s, party.Unvani);
            end();
            writeUblPostalAddress(m_xml, party);
            // A party with a personal number is named as a person too; the answer is refused
            // without it.
            if (ublIsPerson(number))
                writeUblPerson(m_xml, party);
            end();
        }
        // Called for the document and again for its line response; each call asks for a
        // ReferenceID of its own, while code and description are the same.
        void response(const QString &code, const QString &description)
        {
            start(u"cac:Response"_s);
            text(u"cbc:ReferenceID"_s, NewGuidString());
            text(u"cbc:ResponseCode"_s, code);
            text(u"cbc:Description"_s, description);
            end();
        }

        const TEFFatura &m_inv;
        // Must stay declared before m_xml: members are constructed in this order, and the stream
        // is given the address of this string.
        QString m_text;
        QXmlStreamWriter m_xml;
    };

    QString Writer::write()
    {
        const TEFUygulamaYanit &answer = m_inv.UygulamaYaniti();
        const TEFFirmaBilgi &buyer = m_inv.AliciFirma;
        const QString buyerNumber = ublTaxNumber(buyer);
        const QString code = responseCode(answer.YanitKodu);

        start(u"ApplicationResponse"_s);
        // The revenue administration takes an answer only in the application-response namespace,
        // with UBL 2.1 and the TR1.2 customization, like the invoices themselves.
        writeUblRootAttributes(m_xml,
            u"urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2"_s,
            u"urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2 ..\\xsdrt\\maindoc\\UBL-ApplicationResponse-2.1.xsd"_s);
        start(u"ext:UBLExtensions"_s);
        start(u"ext:UBLExtension"_s);
        start(u"ext:ExtensionContent"_s);
        end();
        end();
        end();
        text(u"cbc:UBLVersionID"_s, u"2.1"_s);
        text(u"cbc:CustomizationID"_s, u"TR1.2"_s);
        text(u"cbc:ProfileID"_s, enumName(m_inv.FaturaTuru));
        text(u"cbc:ID"_s, answer.UygulamaYanitiNo);
        text(u"cbc:UUID"_s, answer.UygulamaYanitiUUID);
        text(u"cbc:IssueDate"_s, efDateText(answer.YanitTarihi));
        text(u"cbc:IssueTime"_s, efTimeText(answer.YanitTarihi));
        if (!answer.UygulamaYanitiNotu.isEmpty())
            text(u"cbc:Note"_s, answer.UygulamaYanitiNotu);

        // The signature block names the buyer, who gives the answer. Its URI is built from the
        // answer's number: ABC1 gives #Signature_ABC1, so the signature must carry that Id to be
        // found.
        start(u"cac:Signature"_s);
        start(u"cbc:ID"_s);
        m_xml.writeAttribute(u"schemeID"_s, u"VKN_TCKN"_s);
        m_xml.writeCharacters(buyerNumber);
        end();
        start(u"cac:SignatoryParty"_s);
        identification(buyerNumber);
        writeUblPostalAddress(m_xml, buyer);
        end();
        start(u"cac:DigitalSignatureAttachment"_s);
        start(u"cac:ExternalReference"_s);
        text(u"cbc:URI"_s, u"#Signature_"_s + answer.UygulamaYanitiNo);
        end();
        end();
        end();

        party(u"cac:SenderParty"_s, buyer);
        party(u"cac:ReceiverParty"_s, m_inv.GonderenFirma);

        start(u"cac:DocumentResponse"_s);
        response(code, answer.UygulamaYanitiAciklama);
        start(u"cac:DocumentReference"_s);
        text(u"cbc:ID"_s, m_inv.UUID());
        text(u"cbc:IssueDate"_s, efDateText(m_inv.Tarih));
        text(u"cbc:DocumentTypeCode"_s, u"FATURA"_s);
        text(u"cbc:DocumentType"_s, u"FATURA"_s);
        end();
        // The line part names no line, its LineID being empty, and repeats the code and
        // description of the whole document.
        start(u"cac:LineResponse"_s);
        start(u"cac:LineReference"_s);
        text(u"cbc:LineID"_s, QString());
        end();
        response(code, answer.UygulamaYanitiAciklama);
        end();
        end();

        end();
        return m_text;
    }

} // namespace

EfXmlDocument BuildApplicationResponse(const TEFFatura &invoice)
{
    // The revenue administration's rules take an answer only with one of the three codes, and
    // only to a commercial invoice: the other profiles expect none.
    if (responseCode(invoice.UygulamaYaniti().YanitKodu).isEmpty())
        throw EfError(u"Uygulama yanıtı oluşturulamadı: yanıt kodu yok; yanıt KABUL, RED veya "
                      "IADE olmalı."_s);
    // Tested second, so an answer without a code to an invoice of another profile is reported as
    // lacking its code.
    if (invoice.FaturaTuru != TEFFaturaTur::TICARIFATURA)
        throw EfError(
            u"Uygulama yanıtı oluşturulamadı: %1 senaryosundaki faturaya yanıt "
            "verilemez; yalnız TICARIFATURA yanıtlanır."_s.arg(enumName(invoice.FaturaTuru)));
    Writer writer(invoice);
    QString text = writer.write();
    if (writer.failed())
        throw EfError(
            u"Uygulama yanıtı oluşturulamadı: metinlerde XML'de yer alamayan karakterler var."_s);
    return EfXmlDocument(std::move(text));
}

} // namespace vp
