/*
 * Translates between the C++ structures of an e-invoice contract and the SOAP elements that travel
 * to and from the service. An operation builds its request element with the writing helpers,
 * passes it to call, and fills its result from the children of the response with the reading
 * helpers. Optional values keep the difference between absent and empty in both directions, while
 * a required value missing from an answer becomes a default instead of an error. The operations
 * share one client, so setClient has to come before the first of them. Service faults leave call
 * as exceptions, with the service's own code and message where the fault carries them.
 */
#include "einvoice/integrators/ingbank/ingbankcontract.h"

#include "core/textutils.h"

#include <iconv.h>

using namespace Qt::StringLiterals;

namespace vp::ingbank {

namespace {

    using soap::SoapElement;

    // The text in the Turkish Windows code page; a character it lacks becomes "?".
    QByteArray ansiBytes(const QString &text)
    {
        // A modifiable copy, because iconv takes its input through a non-const pointer and moves
        // that pointer along.
        QByteArray utf8 = text.toUtf8();
        // TRANSLIT asks iconv to try a similar character before it gives up on one. If the
        // conversion cannot be opened at all, Latin-1 stands in, which has no ğ, ş or ı.
        iconv_t cd = iconv_open("CP1254//TRANSLIT", "UTF-8");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return text.toLatin1();
        // The code page needs one byte per character, so four per UTF-8 byte leaves room for
        // transliterations that grow. "ağ" is 3 UTF-8 bytes, gets 16 bytes here and uses 2. The
        // loop below takes a failure of iconv for an unconvertible character, not for a full
        // buffer, so the size must stay generous.
        QByteArray out(utf8.size() * 4 + 4, '\0');
        char *in = utf8.data();
        size_t inLeft = static_cast<size_t>(utf8.size());
        char *dst = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        while (inLeft > 0) {
            // On failure iconv has already moved both pointers and both counters past what it
            // converted, so the next round goes on from the character that stopped it.
            if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
                break;
            // An unconvertible character: one "?" for its UTF-8 sequence.
            *dst++ = '?';
            --outLeft;
            ++in;
            --inLeft;
            // UTF-8 continuation bytes have 10 as their top two bits, which the mask tests. For 漢,
            // the bytes E6 BC A2, the step above skips E6 and this loop skips BC and A2, so one
            // character gives one "?" and not three.
            while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
                ++in;
                --inLeft;
            }
        }
        iconv_close(cd);
        // The buffer was filled with zeros to its full size; only the part up to the write pointer
        // is text.
        out.truncate(static_cast<qsizetype>(dst - out.data()));
        return out;
    }

    // Returns the new child so that callers can give it attributes or children. Callers finish
    // with it before they add its next sibling to the same parent, so nothing here depends on an
    // older reference staying valid.
    SoapElement &add(SoapElement &parent, const QString &name, const QString &text = {})
    {
        return parent.add(name, text);
    }

    // No value writes no element, but an empty string writes an empty one. The two can mean
    // different things to the receiver, so callers should not turn one into the other.
    void opt(SoapElement &parent, const QString &name, const std::optional<QString> &value)
    {
        if (value)
            add(parent, name, *value);
    }

    // The currency attribute is written even when the currency is empty, unlike the scheme of an
    // id, which is left out when unset.
    void amount(SoapElement &parent, const QString &name, const AmountType &a)
    {
        add(parent, name, soap::xsdDecimal(a.Value))
            .setAttribute(QString(), u"currencyID"_s, a.currencyID);
    }

    void optAmount(SoapElement &parent, const QString &name, const std::optional<AmountType> &a)
    {
        if (a)
            amount(parent, name, *a);
    }

    void optDecimal(SoapElement &parent, const QString &name, const std::optional<double> &v)
    {
        if (v)
            add(parent, name, soap::xsdDecimal(*v));
    }

    void idType(SoapElement &parent, const QString &name, const IDType &id)
    {
        SoapElement &e = add(parent, name, id.Value);
        if (id.schemeID)
            e.setAttribute(QString(), u"schemeID"_s, *id.schemeID);
    }

    void optId(SoapElement &parent, const QString &name, const std::optional<IDType> &id)
    {
        if (id)
            idType(parent, name, *id);
    }

    // Serves both the invoiced quantity and the base unit of a tax subtotal; the unit code is
    // written in either case, even when empty.
    void measure(SoapElement &parent, const QString &name, const QuantityType &q)
    {
        add(parent, name, soap::xsdDecimal(q.Value))
            .setAttribute(QString(), u"unitCode"_s, q.unitCode);
    }

    // The element itself is written even if both of its values are unset. A caller for whom the
    // scheme is optional has to test that first, as party does.
    void taxScheme(SoapElement &parent, const TaxSchemeType &t)
    {
        SoapElement &e = add(parent, u"TaxScheme"_s);
        opt(e, u"Name"_s, t.Name_);
        opt(e, u"TaxTypeCode"_s, t.TaxTypeCode);
    }

    // ChargeIndicator and Amount are written in each case; the reason, the factor and the base
    // amount only when set.
    void allowance(SoapElement &parent, const AllowanceChargeType &a)
    {
        SoapElement &e = add(parent, u"AllowanceCharge"_s);
        add(e, u"ChargeIndicator"_s, soap::xsdBoolean(a.ChargeIndicator));
        opt(e, u"AllowanceChargeReason"_s, a.AllowanceChargeReason);
        optDecimal(e, u"MultiplierFactorNumeric"_s, a.MultiplierFactorNumeric);
        amount(e, u"Amount"_s, a.Amount);
        optAmount(e, u"BaseAmount"_s, a.BaseAmount);
    }

    // Writes the total and then one TaxSubTotal for each entry. Within a subtotal, TaxCategory and
    // its TaxScheme are written even when they hold no values, while the other optional figures
    // drop out.
    void taxTotal(SoapElement &parent, const TaxTotalType &t)
    {
        SoapElement &e = add(parent, u"TaxTotal"_s);
        amount(e, u"TaxAmount"_s, t.TaxAmount);
        for (const TaxSubTotal &s : t.TaxSubTotal) {
            SoapElement &se = add(e, u"TaxSubTotal"_s);
            optAmount(se, u"TaxableAmount"_s, s.TaxableAmount);
            amount(se, u"TaxAmount"_s, s.TaxAmount);
            optDecimal(se, u"CalculationSequenceNumeric"_s, s.CalculationSequenceNumeric);
            optAmount(se, u"TransactionCurrencyTaxAmount"_s, s.TransactionCurrencyTaxAmount);
            optDecimal(se, u"Percent"_s, s.Percent);
            if (s.BaseUnitMeasure)
                measure(se, u"BaseUnitMeasure"_s, *s.BaseUnitMeasure);
            optAmount(se, u"PerUnitAmount"_s, s.PerUnitAmount);
            SoapElement &c = add(se, u"TaxCategory"_s);
            opt(c, u"TaxExemptionReason"_s, s.TaxCategory.TaxExemptionReason);
            taxScheme(c, s.TaxCategory.TaxScheme);
        }
    }

    // Used for seller and buyer alike, which differ only in the element name. PostalAddress and
    // its district, city and country are written even when empty; the other address parts appear
    // only when set, as do the tax scheme and the person.
    void party(SoapElement &parent, const QString &name, const PartyType &p)
    {
        SoapElement &e = add(parent, name);
        opt(e, u"Identifier"_s, p.Identifier);
        opt(e, u"WebsiteURI"_s, p.WebsiteURI);
        // Each id gets a PartyIdentification wrapper of its own, so two ids give two wrappers with
        // one ID each. partyOf reads them back in that shape.
        for (const PartyIdentification &id : p.PartyIdentification)
            idType(add(e, u"PartyIdentification"_s), u"ID"_s, id.ID);
        opt(e, u"PartyName"_s, p.PartyName);
        const PostalAddressType &a = p.PostalAddress;
        SoapElement &pa = add(e, u"PostalAddress"_s);
        opt(pa, u"ID"_s, a.ID);
        opt(pa, u"Room"_s, a.Room);
        opt(pa, u"StreetName"_s, a.StreetName);
        opt(pa, u"BuildingName"_s, a.BuildingName);
        opt(pa, u"BuildingNumber"_s, a.BuildingNumber);
        add(pa, u"CitySubdivisionName"_s, a.CitySubdivisionName);
        add(pa, u"CityName"_s, a.CityName);
        opt(pa, u"PostalZone"_s, a.PostalZone);
        opt(pa, u"Region"_s, a.Region);
        opt(pa, u"CountryCode"_s, a.CountryCode);
        add(pa, u"Country"_s, a.Country);
        if (p.TaxScheme)
            taxScheme(e, *p.TaxScheme);
        if (p.Person) {
            SoapElement &pe = add(e, u"Person"_s);
            add(pe, u"FirstName"_s, p.Person->FirstName);
            add(pe, u"FamilyName"_s, p.Person->FamilyName);
            opt(pe, u"Title"_s, p.Person->Title);
            opt(pe, u"MiddleName"_s, p.Person->MiddleName);
            opt(pe, u"NameSuffix"_s, p.Person->NameSuffix);
        }
    }

    // Without an attachment the element ends after the type fields. With one, the link and the
    // embedded file are independent of each other, so both, one or neither can appear inside
    // Attachment.
    void documentReference(SoapElement &parent, const QString &name, const DocumentReferenceType &d)
    {
        SoapElement &e = add(parent, name);
        add(e, u"ID"_s, d.ID);
        add(e, u"IssueDate"_s, soap::xsdDate(d.IssueDate));
        opt(e, u"DocumentTypeCode"_s, d.DocumentTypeCode);
        opt(e, u"DocumentType"_s, d.DocumentType);
        if (!d.Attachment)
            return;
        SoapElement &a = add(e, u"Attachment"_s);
        if (d.Attachment->ExternalReference)
            add(add(a, u"ExternalReference"_s), u"URI"_s, d.Attachment->ExternalReference->URI);
        if (const auto &b = d.Attachment->EmbeddedDocumentBinaryObject) {
            SoapElement &o = add(a, u"EmbeddedDocumentBinaryObject"_s, soap::xsdBase64(b->Value));
            // Writes an attribute only if it has a value. The media type is set outside this
            // helper because it is not optional and is written even when empty.
            const auto attr = [&o](const QString &n, const std::optional<QString> &v) {
                if (v)
                    o.setAttribute(QString(), n, *v);
            };
            attr(u"format"_s, b->format);
            o.setAttribute(QString(), u"mimeCode"_s, b->mimeCode);
            attr(u"encodingCode"_s, b->encodingCode);
            attr(u"characterSetCode"_s, b->characterSetCode);
            attr(u"uri"_s, b->uri);
            attr(u"filename"_s, b->filename);
        }
    }

    // Reading.

    std::optional<QString> text(const SoapElement &e, QStringView name)
    {
        // An element that is present but empty gives an empty string, and only a missing one gives
        // no value. This is the counterpart of opt, so what opt writes reads back the same way.
        if (const SoapElement *c = e.child(name))
            return c->text;
        return std::nullopt;
    }

    // Text that is not a number gives 0, so the result alone cannot tell a bad value from a real
    // zero.
    double decimal(QStringView t) { return soap::parseXsdDecimal(t.trimmed()).value_or(0); }

    // Only a missing element gives no value; one whose text is not a number gives 0, because
    // decimal decides that.
    std::optional<double> optDecimalOf(const SoapElement &e, QStringView name)
    {
        if (const SoapElement *c = e.child(name))
            return decimal(c->text);
        return std::nullopt;
    }

    // The text 12.50 with a currencyID of TRY gives a value of 12.5 and the currency TRY. Without
    // the attribute the currency is an empty string.
    AmountType amountOf(const SoapElement &e)
    {
        return AmountType { decimal(e.text), e.attribute(u"currencyID").value_or(QString()) };
    }

    std::optional<AmountType> optAmountOf(const SoapElement &e, QStringView name)
    {
        if (const SoapElement *c = e.child(name))
            return amountOf(*c);
        return std::nullopt;
    }

    // For amounts the structure always holds. A missing element gives a default amount instead of
    // an error, so the reader does not reject an incomplete answer.
    AmountType reqAmountOf(const SoapElement &e, QStringView name)
    {
        return optAmountOf(e, name).value_or(AmountType());
    }

    // The scheme stays optional here, so an id without one is written back without the attribute
    // by idType.
    std::optional<IDType> optIdOf(const SoapElement &e, QStringView name)
    {
        if (const SoapElement *c = e.child(name))
            return IDType { c->text, c->attribute(u"schemeID") };
        return std::nullopt;
    }

    TaxSchemeType taxSchemeOf(const SoapElement &e)
    {
        return TaxSchemeType { text(e, u"Name"), text(e, u"TaxTypeCode") };
    }

    // Takes the parent, not the element itself as taxTotalOf does, because the caller also needs
    // to know whether there is one. A single AllowanceCharge is read, as the structure has room
    // for one.
    std::optional<AllowanceChargeType> allowanceOf(const SoapElement &parent)
    {
        const SoapElement *e = parent.child(u"AllowanceCharge");
        if (!e)
            return std::nullopt;
        AllowanceChargeType a;
        a.ChargeIndicator = soap::parseXsdBoolean(e->childText(u"ChargeIndicator")).value_or(false);
        a.AllowanceChargeReason = text(*e, u"AllowanceChargeReason");
        a.MultiplierFactorNumeric = optDecimalOf(*e, u"MultiplierFactorNumeric");
        a.Amount = reqAmountOf(*e, u"Amount");
        a.BaseAmount = optAmountOf(*e, u"BaseAmount");
        return a;
    }

    // The mirror of taxTotal. A field added to one has to be added to the other under the same
    // element name, or it is lost on the way back.
    TaxTotalType taxTotalOf(const SoapElement &e)
    {
        TaxTotalType t;
        t.TaxAmount = reqAmountOf(e, u"TaxAmount");
        for (const SoapElement *s : e.childrenNamed(u"TaxSubTotal")) {
            TaxSubTotal st;
            st.TaxableAmount = optAmountOf(*s, u"TaxableAmount");
            st.TaxAmount = reqAmountOf(*s, u"TaxAmount");
            st.CalculationSequenceNumeric = optDecimalOf(*s, u"CalculationSequenceNumeric");
            st.TransactionCurrencyTaxAmount = optAmountOf(*s, u"TransactionCurrencyTaxAmount");
            st.Percent = optDecimalOf(*s, u"Percent");
            if (const SoapElement *m = s->child(u"BaseUnitMeasure"))
                st.BaseUnitMeasure = MeasureType { decimal(m->text),
                    m->attribute(u"unitCode").value_or(QString()) };
            st.PerUnitAmount = optAmountOf(*s, u"PerUnitAmount");
            // A subtotal without a category, or a category without a scheme, keeps the default
            // structures, so the caller gets unset values and not a failure.
            if (const SoapElement *c = s->child(u"TaxCategory")) {
                st.TaxCategory.TaxExemptionReason = text(*c, u"TaxExemptionReason");
                if (const SoapElement *ts = c->child(u"TaxScheme"))
                    st.TaxCategory.TaxScheme = taxSchemeOf(*ts);
            }
            t.TaxSubTotal.append(st);
        }
        return t;
    }

    // Accepts null, so readInvoice can pass the result of a child lookup straight in; a missing
    // party becomes a default PartyType.
    PartyType partyOf(const SoapElement *e)
    {
        PartyType p;
        if (!e)
            return p;
        p.Identifier = text(*e, u"Identifier");
        p.WebsiteURI = text(*e, u"WebsiteURI");
        // A wrapper without an ID still adds an entry, with a default id, so the list has as many
        // entries as the answer has wrappers.
        for (const SoapElement *id : e->childrenNamed(u"PartyIdentification"))
            p.PartyIdentification.append(
                PartyIdentification { optIdOf(*id, u"ID").value_or(IDType()) });
        p.PartyName = text(*e, u"PartyName");
        if (const SoapElement *a = e->child(u"PostalAddress")) {
            PostalAddressType &pa = p.PostalAddress;
            pa.ID = text(*a, u"ID");
            pa.Room = text(*a, u"Room");
            pa.StreetName = text(*a, u"StreetName");
            pa.BuildingName = text(*a, u"BuildingName");
            pa.BuildingNumber = text(*a, u"BuildingNumber");
            pa.CitySubdivisionName = a->childText(u"CitySubdivisionName");
            pa.CityName = a->childText(u"CityName");
            pa.PostalZone = text(*a, u"PostalZone");
            pa.Region = text(*a, u"Region");
            pa.CountryCode = text(*a, u"CountryCode");
            pa.Country = a->childText(u"Country");
        }
        if (const SoapElement *t = e->child(u"TaxScheme"))
            p.TaxScheme = taxSchemeOf(*t);
        if (const SoapElement *pe = e->child(u"Person"))
            p.Person = Person { pe->childText(u"FirstName"), pe->childText(u"FamilyName"),
                text(*pe, u"Title"), text(*pe, u"MiddleName"), text(*pe, u"NameSuffix") };
        return p;
    }

    // An unreadable or missing issue date becomes a null QDate, so test isValid before using it.
    DocumentReferenceType documentReferenceOf(const SoapElement &e)
    {
        DocumentReferenceType d;
        d.ID = e.childText(u"ID");
        d.IssueDate = soap::parseXsdDate(e.childText(u"IssueDate").trimmed()).value_or(QDate());
        d.DocumentTypeCode = text(e, u"DocumentTypeCode");
        d.DocumentType = text(e, u"DocumentType");
        // An Attachment element that is present but empty still sets the attachment, with both of
        // its parts unset. The element's presence decides here, not its content.
        if (const SoapElement *a = e.child(u"Attachment")) {
            Attachment at;
            if (const SoapElement *x = a->child(u"ExternalReference"))
                at.ExternalReference = ExternalReference { x->childText(u"URI") };
            if (const SoapElement *o = a->child(u"EmbeddedDocumentBinaryObject")) {
                EmbeddedDocumentBinaryObjectType b;
                b.Value = soap::parseXsdBase64(o->text);
                b.format = o->attribute(u"format");
                b.mimeCode = o->attribute(u"mimeCode").value_or(QString());
                b.encodingCode = o->attribute(u"encodingCode");
                b.characterSetCode = o->attribute(u"characterSetCode");
                b.uri = o->attribute(u"uri");
                b.filename = o->attribute(u"filename");
                at.EmbeddedDocumentBinaryObject = b;
            }
            d.Attachment = at;
        }
        return d;
    }

    // Missing and unreadable times both give a null QDateTime. The text is trimmed first, since
    // pretty-printed XML can put white space around it.
    QDateTime dateTimeOf(const SoapElement &e, QStringView name)
    {
        return soap::parseXsdDateTime(e.childText(name).trimmed()).value_or(QDateTime());
    }

    // The element of the answer: present, or the answer is not one of this service.
    const SoapElement &required(const SoapElement *e, const QString &name)
    {
        // A Malformed error keeps an unexpected answer apart from a fault that the service reports
        // itself. The reference returned on success points into the caller's answer.
        if (!e)
            throw soap::SoapError(soap::SoapError::Kind::Malformed,
                u"IngBank servisinin cevabında %1 bulunamadı."_s.arg(name));
        return *e;
    }

} // namespace

// Maps the service's status code to the program's invoice state. The groups do not follow the
// numeric order: 70 gives efdrmYüklendi, 80 goes back to efdrmBeklemede and 90 gives
// efdrmGönderildi. A code outside the list gives no value, so the caller decides what to do with
// it instead of receiving a guessed state.
std::optional<TEFaturaDurum> outboundStatus(int statusCode)
{
    switch (statusCode) {
    case 10:
    case 20:
    case 30:
    case 40:
    case 70:
        return TEFaturaDurum::efdrmYüklendi;
    case 50:
    case 60:
    case 80:
    case 110:
        return TEFaturaDurum::efdrmBeklemede;
    case 90:
    case 100:
        return TEFaturaDurum::efdrmGönderildi;
    case 120:
        return TEFaturaDurum::efdrmKabulEdildi;
    case 130:
        return TEFaturaDurum::efdrmRedEdildi;
    default:
        return std::nullopt;
    }
}

// Copies the general fault into the base part, so code that catches soap::SoapFault still sees
// this one, with the original fault text and detail.
IngBankFault::IngBankFault(const soap::SoapFault &fault, int code, QString message)
    : soap::SoapFault(fault)
    , m_code(code)
    , m_message(std::move(message))
{
}

// Picks the most specific text there is: the service's own message, then the fault string, then
// whatever message() gives. A message of blanks alone counts as none.
QString IngBankFault::text() const
{
    if (!m_message.trimmed().isEmpty())
        return m_message.trimmed();
    return faultString().isEmpty() ? message() : faultString();
}

// Builds the value of an HTTP Basic header: the name, a colon and the password, as Base64. The
// bytes come from the Turkish code page and not from UTF-8, which changes the result for Turkish
// letters: "ş" goes in as the single byte FE, where UTF-8 would give C5 9F. The first colon ends
// the name, so a user name cannot contain one.
QByteArray basicAuthorization(const QString &userName, const QString &password)
{
    return "Basic " + Base64EncodeAnsi(ansiBytes(userName + u':' + password));
}

// Fills the service description in code, so the operations, element names and list items are known
// here. No client exists yet after construction; setClient supplies it.
ClientEInvoiceServicesPort::ClientEInvoiceServicesPort(const QString &targetNamespace)
    : m_ns(targetNamespace)
    , m_description(kClientEInvoiceServicesPort)
{
    soap::ServiceDescription &d = m_description;
    d.targetNamespace = m_ns;
    d.charset = u"UTF-8"_s;
    // In the bare document style the request element stands directly in the SOAP body, which is
    // why call passes exactly one element.
    d.style = soap::SoapStyle::DocumentBare;
    d.soapActionPattern = u"%operationName%"_s;
    for (const QString &op :
        { u"sendInvoiceList"_s, u"getInvoiceList"_s, u"sendAR"_s, u"getInvoiceStatus"_s,
            u"getInvoiceView"_s, u"getUserList"_s, u"getUBL"_s, u"storeUBL"_s }) {
        soap::OperationInfo info;
        info.name = op;
        // Element names follow from the operation name: sendAR gives sendARRequest and
        // sendARResponse. The operation methods spell out the same request names by hand, so the
        // two have to agree.
        info.requestElement = op + u"Request"_s;
        info.responseElement = op + u"Response"_s;
        // The result is the whole response element and not a child of it, so the operation methods
        // look for their data directly among the children of what call returns.
        info.resultElement = op + u"Response"_s;
        d.addOperation(info);
    }
    soap::TypeRegistry &t = d.types;
    t.registerType(u"Array_Of_string"_s, u"Array_Of_string"_s, soap::kXsdNs);
    // Names the repeated element of each list type. The reading loops below search for the same
    // names, such as InvoiceStatusResponse and User.
    t.registerListItem(u"sendInvoiceListResponse"_s, u"InvoiceListResponse"_s);
    t.registerListItem(u"getInvoiceStatusRequest"_s, u"InvoiceStatusRequest"_s);
    t.registerListItem(u"getInvoiceStatusResponse"_s, u"InvoiceStatusResponse"_s);
    t.registerListItem(u"getUserListResponse"_s, u"User"_s);
    t.registerListItem(u"InvoiceListType"_s, u"Invoice"_s);
    // These members end in an underscore in C++ but not in XML. Dropping the last character gives
    // the element name, so Name_ becomes Name and Type_ becomes Type; a member listed here without
    // the underscore would lose a real letter.
    for (const auto &[type, member] :
        { QPair { u"Item"_s, u"Name_"_s }, QPair { u"TaxSchemeType"_s, u"Name_"_s },
            QPair { u"InvoiceStatusRequestType"_s, u"Type_"_s },
            QPair { u"UserType"_s, u"Type_"_s } })
        t.registerMember(type, member, member.chopped(1));
}

ClientEInvoiceServicesPort::~ClientEInvoiceServicesPort() = default;

// Takes ownership of the client, which must not be null, and adds the authorization header to it.
// The header belongs to that client, so a new user or password needs another call with a new
// client.
void ClientEInvoiceServicesPort::setClient(
    std::unique_ptr<soap::SoapClient> client, const QString &userName, const QString &password)
{
    m_client = std::move(client);
    m_client->httpHeaders.append({ "Authorization", basicAuthorization(userName, password) });
}

// The one way from the operations to the network. It returns the response element or throws; a
// fault whose detail holds a ProcessingFault is turned into an IngBankFault, so callers can read
// the service's code and message.
SoapElement ClientEInvoiceServicesPort::call(const QString &operation, const SoapElement &body)
{
    soap::SoapAnswer answer;
    try {
        answer = m_client->call(operation, { body });
    } catch (const IngBankFault &) {
        // IngBankFault is itself a SoapFault, so this handler has to stand before the general one.
        // Otherwise a finished fault would be taken apart and wrapped again.
        throw;
    } catch (const soap::SoapFault &fault) {
        // A fault without this detail did not come with a code of the service, so it goes on
        // unchanged.
        const SoapElement *detail = fault.detail().child(u"ProcessingFault");
        if (!detail)
            throw;
        // A missing or non-numeric code becomes 0, since toInt gives 0 for text it cannot read.
        throw IngBankFault(
            fault, detail->childText(u"Code").trimmed().toInt(), detail->childText(u"Message"));
    }
    // Returned by value: the answer is a local variable, and a reference into it would not outlive
    // this method.
    return required(answer.result(), operation + u"Response"_s);
}

// Writes an invoice under the given element name. The order of the calls is the order of the
// elements in the message, and an XML Schema sequence fixes such an order, so a new field belongs
// at its place in the contract and not simply at the end. The same field then has to be read in
// readInvoice.
SoapElement ClientEInvoiceServicesPort::invoiceElement(
    const InvoiceType &v, const QString &name) const
{
    SoapElement e(m_ns, name);
    opt(e, u"UUID"_s, v.UUID);
    opt(e, u"EnvUUID"_s, v.EnvUUID);
    opt(e, u"ID"_s, v.ID);
    add(e, u"ProfileID"_s, v.ProfileID);
    add(e, u"CopyIndicator"_s, soap::xsdBoolean(v.CopyIndicator));
    add(e, u"IssueDate"_s, soap::xsdDate(v.IssueDate));
    if (v.IssueTime)
        add(e, u"IssueTime"_s, soap::xsdTime(*v.IssueTime));
    add(e, u"InvoiceTypeCode"_s, v.InvoiceTypeCode);
    // Notes are repeated elements side by side, without a list element around them; an empty list
    // writes nothing.
    for (const QString &note : v.Note)
        add(e, u"Note"_s, note);
    add(e, u"DocumentCurrencyCode"_s, v.DocumentCurrencyCode);
    opt(e, u"TaxCurrencyCode"_s, v.TaxCurrencyCode);
    opt(e, u"PricingCurrencyCode"_s, v.PricingCurrencyCode);
    opt(e, u"PaymentCurrencyCode"_s, v.PaymentCurrencyCode);
    opt(e, u"PaymentAlternativeCurrencyCode"_s, v.PaymentAlternativeCurrencyCode);
    add(e, u"LineCountNumeric"_s, soap::xsdDecimal(v.LineCountNumeric));
    for (const DocumentReferenceType &d : v.AdditionalDocumentReference)
        documentReference(e, u"AdditionalDocumentReference"_s, d);
    party(e, u"AccountingSupplierParty"_s, v.AccountingSupplierParty);
    party(e, u"AccountingCustomerParty"_s, v.AccountingCustomerParty);
    if (v.AllowanceCharge)
        allowance(e, *v.AllowanceCharge);
    for (const TaxTotalType &t : v.TaxTotal)
        taxTotal(e, t);
    const LegalMonetaryTotal &m = v.LegalMonetaryTotal;
    // Filled completely before the first line is added to the invoice. The line, price-related and
    // payable totals are written even when zero, and only the allowance, charge and rounding
    // totals can be left out.
    SoapElement &me = add(e, u"LegalMonetaryTotal"_s);
    amount(me, u"LineExtensionAmount"_s, m.LineExtensionAmount);
    amount(me, u"TaxExclusiveAmount"_s, m.TaxExclusiveAmount);
    amount(me, u"TaxInclusiveAmount"_s, m.TaxInclusiveAmount);
    optAmount(me, u"AllowanceTotalAmount"_s, m.AllowanceTotalAmount);
    optAmount(me, u"ChargeTotalAmount"_s, m.ChargeTotalAmount);
    optAmount(me, u"PayableRoundingAmount"_s, m.PayableRoundingAmount);
    amount(me, u"PayableAmount"_s, m.PayableAmount);
    // Each line has the same layout as the invoice around it, with its own allowance and tax
    // total, but at most one of each. Item and Price are written for each line, even when their
    // values are defaults.
    for (const InvoiceLine &l : v.InvoiceLine) {
        SoapElement &le = add(e, u"InvoiceLine"_s);
        add(le, u"ID"_s, l.ID);
        opt(le, u"Note"_s, l.Note);
        measure(le, u"InvoicedQuantity"_s, l.InvoicedQuantity);
        amount(le, u"LineExtensionAmount"_s, l.LineExtensionAmount);
        if (l.AllowanceCharge)
            allowance(le, *l.AllowanceCharge);
        if (l.TaxTotal)
            taxTotal(le, *l.TaxTotal);
        SoapElement &ie = add(le, u"Item"_s);
        opt(ie, u"Description"_s, l.Item.Description);
        add(ie, u"Name"_s, l.Item.Name_);
        opt(ie, u"BrandName"_s, l.Item.BrandName);
        opt(ie, u"ModelName"_s, l.Item.ModelName);
        optId(ie, u"BuyersItemIdentification"_s, l.Item.BuyersItemIdentification);
        optId(ie, u"SellersItemIdentification"_s, l.Item.SellersItemIdentification);
        optId(ie, u"ManufacturersItemIdentification"_s, l.Item.ManufacturersItemIdentification);
        opt(ie, u"CommodityClassificationCode"_s, l.Item.CommodityClassificationCode);
        amount(add(le, u"Price"_s), u"PriceAmount"_s, l.Price.PriceAmount);
    }
    // A set but empty structure still writes an empty Extensions element; only an unset one leaves
    // it out.
    if (const auto &x = v.Extensions) {
        SoapElement &xe = add(e, u"Extensions"_s);
        opt(xe, u"CustInvID"_s, x->CustInvID);
        opt(xe, u"CustInvType"_s, x->CustInvType);
        if (x->IsOnBehalf)
            add(xe, u"IsOnBehalf"_s, soap::xsdBoolean(*x->IsOnBehalf));
        opt(xe, u"Source"_s, x->Source);
        opt(xe, u"SystemID"_s, x->SystemID);
        opt(xe, u"Agent"_s, x->Agent);
        for (const QString &o : x->Other)
            add(xe, u"Other"_s, o);
    }
    return e;
}

// The reverse of invoiceElement, and lenient where that one is complete: missing texts become
// empty, missing numbers 0, missing dates null and a missing CopyIndicator false. A caller that
// depends on one of these has to check it, because no error is raised here.
InvoiceType ClientEInvoiceServicesPort::readInvoice(const SoapElement &e)
{
    InvoiceType v;
    v.UUID = text(e, u"UUID");
    v.EnvUUID = text(e, u"EnvUUID");
    v.ID = text(e, u"ID");
    v.ProfileID = e.childText(u"ProfileID");
    v.CopyIndicator = soap::parseXsdBoolean(e.childText(u"CopyIndicator")).value_or(false);
    v.IssueDate = soap::parseXsdDate(e.childText(u"IssueDate").trimmed()).value_or(QDate());
    // The time is optional, so a missing element leaves it unset, whereas a missing issue date
    // above becomes a null date.
    if (const auto t = text(e, u"IssueTime"))
        v.IssueTime = soap::parseXsdTime(t->trimmed());
    v.InvoiceTypeCode = e.childText(u"InvoiceTypeCode");
    for (const SoapElement *n : e.childrenNamed(u"Note"))
        v.Note.append(n->text);
    v.DocumentCurrencyCode = e.childText(u"DocumentCurrencyCode");
    v.TaxCurrencyCode = text(e, u"TaxCurrencyCode");
    v.PricingCurrencyCode = text(e, u"PricingCurrencyCode");
    v.PaymentCurrencyCode = text(e, u"PaymentCurrencyCode");
    v.PaymentAlternativeCurrencyCode = text(e, u"PaymentAlternativeCurrencyCode");
    v.LineCountNumeric = decimal(e.childText(u"LineCountNumeric"));
    for (const SoapElement *d : e.childrenNamed(u"AdditionalDocumentReference"))
        v.AdditionalDocumentReference.append(documentReferenceOf(*d));
    v.AccountingSupplierParty = partyOf(e.child(u"AccountingSupplierParty"));
    v.AccountingCustomerParty = partyOf(e.child(u"AccountingCustomerParty"));
    v.AllowanceCharge = allowanceOf(e);
    for (const SoapElement *t : e.childrenNamed(u"TaxTotal"))
        v.TaxTotal.append(taxTotalOf(*t));
    // Without this element the totals keep their defaults and are not worked out from the lines.
    if (const SoapElement *m = e.child(u"LegalMonetaryTotal")) {
        LegalMonetaryTotal &lm = v.LegalMonetaryTotal;
        lm.LineExtensionAmount = reqAmountOf(*m, u"LineExtensionAmount");
        lm.TaxExclusiveAmount = reqAmountOf(*m, u"TaxExclusiveAmount");
        lm.TaxInclusiveAmount = reqAmountOf(*m, u"TaxInclusiveAmount");
        lm.AllowanceTotalAmount = optAmountOf(*m, u"AllowanceTotalAmount");
        lm.ChargeTotalAmount = optAmountOf(*m, u"ChargeTotalAmount");
        lm.PayableRoundingAmount = optAmountOf(*m, u"PayableRoundingAmount");
        lm.PayableAmount = reqAmountOf(*m, u"PayableAmount");
    }
    for (const SoapElement *l : e.childrenNamed(u"InvoiceLine")) {
        InvoiceLine line;
        line.ID = l->childText(u"ID");
        line.Note = text(*l, u"Note");
        if (const SoapElement *q = l->child(u"InvoicedQuantity"))
            line.InvoicedQuantity
                = QuantityType { decimal(q->text), q->attribute(u"unitCode").value_or(QString()) };
        line.LineExtensionAmount = reqAmountOf(*l, u"LineExtensionAmount");
        line.AllowanceCharge = allowanceOf(*l);
        // Reads a single tax total for a line, while the loop over the invoice's own TaxTotal
        // elements collects all of them.
        if (const SoapElement *t = l->child(u"TaxTotal"))
            line.TaxTotal = taxTotalOf(*t);
        if (const SoapElement *i = l->child(u"Item")) {
            line.Item.Description = text(*i, u"Description");
            line.Item.Name_ = i->childText(u"Name");
            line.Item.BrandName = text(*i, u"BrandName");
            line.Item.ModelName = text(*i, u"ModelName");
            line.Item.BuyersItemIdentification = optIdOf(*i, u"BuyersItemIdentification");
            line.Item.SellersItemIdentification = optIdOf(*i, u"SellersItemIdentification");
            line.Item.ManufacturersItemIdentification
                = optIdOf(*i, u"ManufacturersItemIdentification");
            line.Item.CommodityClassificationCode = text(*i, u"CommodityClassificationCode");
        }
        if (const SoapElement *p = l->child(u"Price"))
            line.Price.PriceAmount = reqAmountOf(*p, u"PriceAmount");
        v.InvoiceLine.append(line);
    }
    // The structure is set whenever the element is there, even with nothing in it, which matches
    // how invoiceElement writes it.
    if (const SoapElement *x = e.child(u"Extensions")) {
        Extensions ext;
        ext.CustInvID = text(*x, u"CustInvID");
        ext.CustInvType = text(*x, u"CustInvType");
        if (const auto b = text(*x, u"IsOnBehalf"))
            ext.IsOnBehalf = soap::parseXsdBoolean(*b);
        ext.Source = text(*x, u"Source");
        ext.SystemID = text(*x, u"SystemID");
        ext.Agent = text(*x, u"Agent");
        for (const SoapElement *o : x->childrenNamed(u"Other"))
            ext.Other.append(o->text);
        v.Extensions = ext;
    }
    return v;
}

// Sends the invoices in one request. The results are listed as they stand in the answer and are
// not matched with the request here, so pair them by UUID or CustInvID and not by position.
sendInvoiceListResponse ClientEInvoiceServicesPort::sendInvoiceList(const sendInvoiceListRequest &r)
{
    SoapElement e(m_ns, u"sendInvoiceListRequest"_s);
    for (const Invoice &invoice : r.Invoice)
        e.add(invoiceElement(invoice, u"Invoice"_s));
    // Kept in a local variable because the loop below works with pointers to its children.
    const SoapElement answer = call(u"sendInvoiceList"_s, e);
    sendInvoiceListResponse result;
    for (const SoapElement *i : answer.childrenNamed(u"InvoiceListResponse"))
        result.append(InvoiceListResponseType { i->childText(u"UUID"), i->childText(u"EnvUUID"),
            i->childText(u"ID"), i->childText(u"CustInvID") });
    return result;
}

// The identifier and tax number are sent in each case; UUID, status and the two dates narrow the
// query only when set.
getInvoiceListResponse ClientEInvoiceServicesPort::getInvoiceList(const getInvoiceListRequest &r)
{
    SoapElement e(m_ns, u"getInvoiceListRequest"_s);
    add(e, u"Identifier"_s, r.Identifier);
    add(e, u"VKN_TCKN"_s, r.VKN_TCKN);
    opt(e, u"UUID"_s, r.UUID);
    opt(e, u"Status"_s, r.Status);
    if (r.FromDate)
        add(e, u"FromDate"_s, soap::xsdDateTime(*r.FromDate));
    if (r.ToDate)
        add(e, u"ToDate"_s, soap::xsdDateTime(*r.ToDate));
    const SoapElement answer = call(u"getInvoiceList"_s, e);
    getInvoiceListResponse result;
    // An answer without a list gives an empty result and no error. LastDate and Pending stand
    // beside the list, so they are read even then.
    if (const SoapElement *list = answer.child(u"InvoiceList")) {
        for (const SoapElement *i : list->childrenNamed(u"Invoice"))
            result.InvoiceList.append(readInvoice(*i));
    }
    result.LastDate = dateTimeOf(answer, u"LastDate");
    // Missing or non-numeric text gives 0, which looks the same as nothing pending.
    result.Pending = answer.childText(u"Pending").trimmed().toLongLong();
    return result;
}

// Sends one answer to one invoice and returns the envelope id from the response, or an empty id if
// the response has none.
sendARResponse ClientEInvoiceServicesPort::sendAR(const sendARRequest &r)
{
    SoapElement e(m_ns, u"sendARRequest"_s);
    add(e, u"UUID"_s, r.UUID);
    add(e, u"Identifier"_s, r.Identifier);
    add(e, u"VKN_TCKN"_s, r.VKN_TCKN);
    opt(e, u"AR"_s, r.AR);
    // An unset list and an empty one write the same thing, namely no Note element.
    if (r.Note) {
        for (const QString &note : *r.Note)
            add(e, u"Note"_s, note);
    }
    const SoapElement answer = call(u"sendAR"_s, e);
    return sendARResponse { answer.childText(u"EnvUUID") };
}

// Asks about several invoices in one call. StatusCode stays text as it came, so it has to be
// converted to a number before it can go to outboundStatus.
getInvoiceStatusResponse ClientEInvoiceServicesPort::getInvoiceStatus(
    const getInvoiceStatusRequest &r)
{
    SoapElement e(m_ns, u"getInvoiceStatusRequest"_s);
    for (const InvoiceStatusRequestType &item : r) {
        SoapElement &i = add(e, u"InvoiceStatusRequest"_s);
        add(i, u"UUID"_s, item.UUID);
        opt(i, u"CustInvID"_s, item.CustInvID);
        add(i, u"Identifier"_s, item.Identifier);
        add(i, u"VKN_TCKN"_s, item.VKN_TCKN);
        add(i, u"Type"_s, item.Type_);
    }
    const SoapElement answer = call(u"getInvoiceStatus"_s, e);
    getInvoiceStatusResponse result;
    for (const SoapElement *i : answer.childrenNamed(u"InvoiceStatusResponse"))
        result.append(InvoiceStatusResponseType { i->childText(u"UUID"), i->childText(u"CustInvID"),
            i->childText(u"StatusCode"), i->childText(u"StatusDescription"),
            dateTimeOf(*i, u"StatusDate") });
    return result;
}

// Returns the users found in the answer, or an empty list if it names none. A register time that
// cannot be read is a null QDateTime and does not drop the user.
getUserListResponse ClientEInvoiceServicesPort::getUserList(const getUserListRequest &r)
{
    SoapElement e(m_ns, u"getUserListRequest"_s);
    add(e, u"Identifier"_s, r.Identifier);
    add(e, u"VKN_TCKN"_s, r.VKN_TCKN);
    add(e, u"Role"_s, r.Role);
    const SoapElement answer = call(u"getUserList"_s, e);
    getUserListResponse result;
    for (const SoapElement *u : answer.childrenNamed(u"User"))
        result.append(UserType { u->childText(u"Identifier"), u->childText(u"Alias"),
            u->childText(u"Title"), u->childText(u"Type"), dateTimeOf(*u, u"RegisterTime") });
    return result;
}

} // namespace vp::ingbank
