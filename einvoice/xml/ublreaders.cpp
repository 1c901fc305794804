/*
 * Reads received UBL documents back into the model: an invoice or the answer to one. Both readers
 * parse the text, check the root's name and namespace, and then pull values out by short prefixed
 * paths. The helpers differ in how they treat a missing or empty element, so the choice of helper
 * decides whether a value is optional, cleared or a reason to refuse the document. The invoice
 * reader fills the head, the parties, the totals and then the lines, and saves a copy of the
 * received text only after everything has been accepted.
 */
#include "einvoice/xml/ublreaders.h"

#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/receivedxml.h"
#include "einvoice/xml/ublcommon.h"

#include <QDomElement>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // The steps of the reader's paths carry the usual UBL prefixes, which stand for the
    // namespaces themselves: an element is found by its namespace and local name, whatever prefix
    // the document gives it, and elements of other namespaces are never taken for UBL ones.
    bool isStep(const QDomNode &node, QStringView step)
    {
        // Matching needs a document parsed with namespace processing; without it localName() is
        // null in Qt's DOM and no step would ever match.
        if (!node.isElement())
            return false;
        // Each step must have a prefix: without a colon the index is -1, which first() does not
        // accept. "cac" stands for the aggregate namespace, and any other prefix is taken as the
        // basic one.
        const qsizetype colon = step.indexOf(u':');
        const QStringView prefix = step.first(colon);
        const QString &ns = prefix == u"cac" ? kUblCacNamespace : kUblCbcNamespace;
        return node.localName() == step.sliced(colon + 1) && node.namespaceURI() == ns;
    }

    // Looks at direct children only, not deeper. A null parent has no first child, so a search
    // below a missing element gives a null element again and callers can chain lookups without
    // testing each step.
    QDomElement child(const QDomNode &parent, QStringView step)
    {
        for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (isStep(node, step))
                return node.toElement();
        }
        return QDomElement();
    }

    // Every child of the step's name, in order; comments and other nodes between them do not end
    // the list.
    QList<QDomElement> children(const QDomNode &parent, QStringView step)
    {
        QList<QDomElement> list;
        for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (isStep(node, step))
                list.append(node.toElement());
        }
        return list;
    }

    // The element at the "/"-separated path of prefixed steps, the first child of each name
    // counting; a null element when a step finds nothing.
    QDomElement at(const QDomNode &node, QStringView path)
    {
        // Walks down one step at a time and does not go back: if the first element of a name lacks
        // the next step, a second element of that name is not tried. The path
        // "cac:Country/cbc:Name" finds the first Country and then the first Name in it.
        QDomElement current = node.toElement();
        for (const QStringView step : path.tokenize(u'/')) {
            current = child(current, step);
            if (current.isNull())
                break;
        }
        return current;
    }

    // A null element has an empty text, so a missing element and an empty one look the same here.
    // Where the difference matters, the IfPresent helpers or a null test are used.
    QString textAt(const QDomNode &node, QStringView path) { return at(node, path).text(); }

    // Gives the last local name for messages: "cac:Price/cbc:PriceAmount" becomes "PriceAmount".
    QString stepName(QStringView path)
    {
        return path.sliced(path.lastIndexOf(u':') + 1).toString();
    }

    double number(const QString &text, QStringView what)
    {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw EfError(u"UBL belgesinde %1 sayı değil: \"%2\""_s.arg(stepName(what), text));
        return value;
    }

    // Accepts only the form 2024-03-05 and sets the time to midnight. The path is passed along
    // just to name the element in the message.
    QDateTime date(const QString &text, QStringView what)
    {
        const QDate value = QDate::fromString(text.trimmed(), u"yyyy-MM-dd"_s);
        if (!value.isValid())
            throw EfError(u"UBL belgesinde %1 tarih değil: \"%2\""_s.arg(stepName(what), text));
        return QDateTime(value, QTime(0, 0));
    }

    // Number and date of an element that may be missing: the property keeps its value then.
    void numberIfPresent(const QDomNode &node, QStringView path, double &target)
    {
        // Only a missing element keeps the old value. One that is there but empty goes to number()
        // and raises EfError.
        const QDomElement found = at(node, path);
        if (!found.isNull())
            target = number(found.text(), path);
    }

    void textIfPresent(const QDomNode &node, QStringView path, QString &target)
    {
        // Unlike the numbers, an empty element counts here: it clears the target.
        const QDomElement found = at(node, path);
        if (!found.isNull())
            target = found.text();
    }

    void dateIfPresent(const QDomNode &node, QStringView path, QDateTime &target)
    {
        const QDomElement found = at(node, path);
        if (!found.isNull())
            target = date(found.text(), path);
    }

    // A total that an empty element leaves as it is.
    void numberIfNotEmpty(const QDomNode &node, QStringView path, double &target)
    {
        // Missing and empty elements are both passed over, which is the difference from
        // numberIfPresent(). A text that is not empty must still be a number.
        const QString text = textAt(node, path);
        if (!text.isEmpty())
            target = number(text, path);
    }

    // Lenient on purpose of its return value: an unreadable sequence number gives 0 instead of
    // refusing the invoice. "3" gives 3, "2.7" gives 2, "-2.5" gives -3 and "abc" gives 0.
    int sequenceNumber(const QString &text)
    {
        bool ok = false;
        const int whole = text.trimmed().toInt(&ok);
        if (ok)
            return whole;
        const double value = text.trimmed().toDouble(&ok);
        // The range is tested before the conversion because turning a double outside int's range
        // into an int is undefined in C++.
        if (!ok || !std::isfinite(value) || value >= double(std::numeric_limits<int>::max())
            || value <= double(std::numeric_limits<int>::min()))
            return 0;
        return int(std::floor(value));
    }

    // Serves the invoice's root and its lines alike, as both hold a cac:TaxTotal child. Only the
    // first TaxTotal is read, with all its subtotals in document order. Withholding totals are
    // another element and are not part of the list.
    TEF_ArrayOfKdvDetay subtotals(const QDomNode &parent)
    {
        TEF_ArrayOfKdvDetay list;
        for (const QDomElement &node :
            children(child(parent, u"cac:TaxTotal"), u"cac:TaxSubtotal")) {
            TEFKdvDetay entry;
            numberIfPresent(node, u"cbc:TaxableAmount", entry.Tutar);
            numberIfPresent(node, u"cbc:TaxAmount", entry.KdvTutar);
            const QDomElement sequence = child(node, u"cbc:CalculationSequenceNumeric");
            if (!sequence.isNull())
                entry.SiraNo = sequenceNumber(sequence.text());
            numberIfPresent(node, u"cbc:Percent", entry.KdvOran);
            textIfPresent(node, u"cac:TaxCategory/cac:TaxScheme/cbc:Name", entry.Adi);
            textIfPresent(node, u"cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode", entry.Kodu);
            list.append(entry);
        }
        return list;
    }

    struct Identification
    {
        QString scheme;
        QString value;
    };

    // Collects a party's identifications with their schemes, in document order. One without an ID
    // or a schemeID is left out, because callers tell them apart by the scheme alone.
    QList<Identification> identifications(const QDomNode &party)
    {
        QList<Identification> list;
        for (const QDomElement &identification : children(party, u"cac:PartyIdentification")) {
            const QDomElement id = child(identification, u"cbc:ID");
            if (id.isNull() || !id.hasAttribute(u"schemeID"_s))
                continue;
            list.append({ id.attribute(u"schemeID"_s), id.text() });
        }
        return list;
    }

    // The caller must have set the tax number of the target before, since its length decides where
    // the name is read. The other fields are overwritten in any case: an element that the document
    // lacks leaves an empty text.
    void readParty(const QDomNode &party, TEFFirmaBilgi &target)
    {
        target.WebAdres = textAt(party, u"cbc:WebsiteURI");
        target.KapiNo = textAt(party, u"cac:PostalAddress/cbc:Room");
        target.Cadde = textAt(party, u"cac:PostalAddress/cbc:StreetName");
        target.Bina = textAt(party, u"cac:PostalAddress/cbc:BuildingName");
        target.BinaNo = textAt(party, u"cac:PostalAddress/cbc:BuildingNumber");
        target.Ilce = textAt(party, u"cac:PostalAddress/cbc:CitySubdivisionName");
        target.Sehir = textAt(party, u"cac:PostalAddress/cbc:CityName");
        target.PostaKodu = textAt(party, u"cac:PostalAddress/cbc:PostalZone");
        target.Bolge = textAt(party, u"cac:PostalAddress/cbc:Region");
        target.Ulke = textAt(party, u"cac:PostalAddress/cac:Country/cbc:Name");
        target.VergiDairesi = textAt(party, u"cac:PartyTaxScheme/cac:TaxScheme/cbc:Name");
        target.Telefon = textAt(party, u"cac:Contact/cbc:Telephone");
        target.Faks = textAt(party, u"cac:Contact/cbc:Telefax");
        target.EMail = textAt(party, u"cac:Contact/cbc:ElectronicMail");
        // The same rule as ublIsPerson(): 11 characters mean a person, whose title is joined from
        // first and family name, so "Ali Veli" and "Kaya" become "Ali Veli Kaya". Otherwise the
        // title is the party's name.
        if (target.VergiNosu().size() == 11)
            target.Unvani = textAt(party, u"cac:Person/cbc:FirstName") + u' '
                + textAt(party, u"cac:Person/cbc:FamilyName");
        else
            target.Unvani = textAt(party, u"cac:PartyName/cbc:Name");
    }

    // Returns the text of the embedded style sheet, found by a file name ending in ".xslt" in any
    // case. When several fit, the last one wins; when none does, the caller gets back the text it
    // passed in.
    QString styleSheet(const QDomElement &root, QString current)
    {
        for (const QDomElement &node : children(root, u"cac:AdditionalDocumentReference")) {
            const QDomElement object = at(node, u"cac:Attachment/cbc:EmbeddedDocumentBinaryObject");
            if (object.isNull() || !object.attribute(u"filename"_s).toLower().endsWith(u".xslt"_s))
                continue;
            QByteArray base64 = object.text().toLatin1();
            // Base64 in XML is often broken into lines. simplified() turns line breaks and tabs
            // into blanks, and the replacement removes them.
            base64 = base64.simplified().replace(' ', QByteArray());
            QString text = QString::fromUtf8(QByteArray::fromBase64(base64)).trimmed();
            // Drops a single stray character in front of the first tag: "?<xsl" becomes "<xsl".
            // The size test keeps at(1) within the text.
            if (text.size() > 1 && text.at(1) == u'<')
                text.remove(0, 1);
            current = text;
        }
        return current;
    }

    // Sees the invoice from the receiver's side: what the sender calls a sale (SATIS) is a
    // purchase (ALIS) here. Codes without a branch of their own come back as SATIS.
    TEFFaturaTip invoiceType(const QString &code)
    {
        if (code == u"SATIS")
            return TEFFaturaTip::ALIS;
        if (code == u"IADE")
            return TEFFaturaTip::IADE;
        if (code == u"ISTISNA")
            return TEFFaturaTip::ISTISNA;
        if (code == u"OZELMATRAH")
            return TEFFaturaTip::OZELMATRAH;
        return TEFFaturaTip::SATIS;
    }

    // Profiles the model has no value for (export, public-sector invoices ...) expect no answer
    // from the reader, as the basic invoice.
    TEFFaturaTur profile(const QString &text)
    {
        // Case does not matter in the comparison, and a text that matches none of the listed
        // values falls through to the basic invoice.
        const QString upper = text.toUpper();
        for (TEFFaturaTur value : { TEFFaturaTur::TEMELFATURA, TEFFaturaTur::TICARIFATURA,
                 TEFFaturaTur::YOLCUBERABERFATURA, TEFFaturaTur::EARSIVFATURA }) {
            if (upper.compare(enumName(value), Qt::CaseInsensitive) == 0)
                return value;
        }
        return TEFFaturaTur::TEMELFATURA;
    }

    // Reads one cac:InvoiceLine. Values the document leaves out keep the defaults of a new line,
    // while a number that is present but unreadable raises EfError and with it refuses the whole
    // invoice.
    TEFFaturaDetay readLine(const QDomElement &node)
    {
        TEFFaturaDetay line;
        const QDomElement quantity = child(node, u"cbc:InvoicedQuantity");
        if (!quantity.isNull()) {
            line.Birim = static_cast<TEFBirimCins>(
                TEFFaturaDetay::BirimFromText(quantity.attribute(u"unitCode"_s)));
            line.Adet = number(quantity.text(), u"cbc:InvoicedQuantity");
        }
        textIfPresent(node, u"cac:Item/cbc:Name", line.UrunAdi);
        textIfPresent(node, u"cac:Item/cbc:BrandName", line.Marka);
        textIfPresent(node, u"cac:Item/cbc:ModelName", line.Model);
        textIfPresent(node, u"cac:Item/cac:BuyersItemIdentification/cbc:ID", line.AliciKodu);
        textIfPresent(node, u"cac:Item/cac:SellersItemIdentification/cbc:ID", line.SaticiKodu);
        textIfPresent(
            node, u"cac:Item/cac:ManufacturersItemIdentification/cbc:ID", line.UreticiKodu);
        textIfPresent(node, u"cac:Item/cbc:Description", line.Aciklama);
        numberIfPresent(node, u"cac:Price/cbc:PriceAmount", line.BirimFiyat);
        // The factor is a fraction and the model keeps a percentage: 0.1 becomes 10. It is taken
        // only when the indicator says "false", so that a surcharge is not read as a discount.
        // Only the line's first AllowanceCharge is looked at.
        const QDomElement factor = at(node, u"cac:AllowanceCharge/cbc:MultiplierFactorNumeric");
        if (!factor.isNull()
            && textAt(node, u"cac:AllowanceCharge/cbc:ChargeIndicator") == u"false")
            line.IndirimOran = number(factor.text(), u"cbc:MultiplierFactorNumeric") * 100;
        numberIfPresent(node, u"cbc:LineExtensionAmount", line.AraToplam);
        line.KdvDagilim = subtotals(node);
        // The line's VAT amount and rate come from its entry with the code 0015. Without such an
        // entry the pointer is null and both keep their defaults; other taxes stay in KdvDagilim
        // only.
        if (const TEFKdvDetay *vat = line.FindKdvDetay(u"0015")) {
            line.KdvTutar = vat->KdvTutar;
            line.KdvOran = vat->KdvOran;
        }
        return line;
    }

    // Compares local name and namespace and ignores the prefix, so a root written as "inv:Invoice"
    // passes when the prefix stands for the right namespace. The message shows the name as the
    // document wrote it.
    void requireRoot(
        const QDomElement &root, const QString &name, const QString &ns, const QString &what)
    {
        if (root.localName() != name || root.namespaceURI() != ns)
            throw EfError(u"%1 okunamadı: belgenin kök öğesi %2 (%3) değil, \"%4\"."_s.arg(
                what, name, ns, root.tagName()));
    }

    // Runs before anything is read, because textAt() would turn a missing element into an empty
    // text without notice. It tests presence only; the first missing name ends the reading.
    void requireElements(const QDomElement &root)
    {
        for (const QStringView name : { u"cbc:ProfileID", u"cbc:UUID", u"cbc:DocumentCurrencyCode",
                 u"cbc:ID", u"cbc:IssueDate", u"cbc:InvoiceTypeCode" }) {
            if (child(root, name).isNull())
                throw EfError(u"UBL faturasında %1 bilgisi yok."_s.arg(stepName(name)));
        }
    }

} // namespace

// Keeps ASCII letters, digits, "-" and "_" and puts "_" in place of everything else, so "A/1 ş"
// becomes "A_1__". Dots and slashes go as well, so the part cannot name another folder. Different
// texts can end up the same.
QString efSafeFileNamePart(const QString &text)
{
    QString safe = text;
    for (QChar &c : safe) {
        const bool plain = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')
            || (c >= u'a' && c <= u'z') || c == u'-' || c == u'_';
        if (!plain)
            c = u'_';
    }
    return safe;
}

// Raises EfError at the first thing it cannot accept; the half-filled invoice is then freed by its
// unique_ptr and no copy is saved.
std::unique_ptr<TEFFatura> ReadUblInvoice(const QString &xml)
{
    const QDomDocument doc = parseReceivedXml(xml);
    const QDomElement root = doc.documentElement();
    requireRoot(root, u"Invoice"_s, kUblInvoiceNamespace, u"UBL faturası"_s);
    requireElements(root);

    auto inv = std::make_unique<TEFFatura>();
    inv->FaturaTuru = profile(textAt(root, u"cbc:ProfileID"));
    inv->setUUID(textAt(root, u"cbc:UUID"));
    inv->EntRefNo = inv->UUID();
    // A currency the engine does not know is refused: read as the lira, every amount would be
    // taken for lira.
    const QString currency = textAt(root, u"cbc:DocumentCurrencyCode");
    // The lira is TRY in the document and TRL in the model, the reverse of what the invoice writer
    // does, so it is mapped before the lookup. A negative result means an unknown currency and
    // must be caught before the cast to the enum.
    const int doviz
        = currency == u"TRY" ? int(TEFDovizCins::TRL) : TEFFatura::DovizFromText(currency);
    if (doviz < 0)
        throw EfError(u"UBL faturasının para birimi tanınmıyor: \"%1\""_s.arg(currency));
    inv->Doviz = static_cast<TEFDovizCins>(doviz);
    inv->EFaturaNo = textAt(root, u"cbc:ID");
    inv->Tarih = date(textAt(root, u"cbc:IssueDate"), u"cbc:IssueDate");
    // An invoice may name several despatch notes; at() stops at the first, so only that one is
    // kept here.
    textIfPresent(root, u"cac:DespatchDocumentReference/cbc:ID", inv->IrsaliyeNo);
    dateIfPresent(root, u"cac:DespatchDocumentReference/cbc:IssueDate", inv->IrsaliyeTarih);
    textIfPresent(root, u"cac:OrderReference/cbc:ID", inv->SiparisNo);
    dateIfPresent(root, u"cac:OrderReference/cbc:IssueDate", inv->SiparisTarih);
    // A due date in another form is no due date; it is not worth refusing the invoice for.
    const QDate due = QDate::fromString(
        textAt(root, u"cac:PaymentMeans/cbc:PaymentDueDate").trimmed(), u"yyyy-MM-dd"_s);
    // The null date replaces whatever a new invoice starts with, and the UBL writer leaves out the
    // payment block for it.
    inv->Vade = due.isValid() ? QDateTime(due, QTime(0, 0)) : QDateTime();
    inv->FaturaTipi = invoiceType(textAt(root, u"cbc:InvoiceTypeCode"));

    // When the party is missing this is a null element: the loop below finds nothing and
    // readParty() leaves empty texts.
    const QDomElement supplier = at(root, u"cac:AccountingSupplierParty/cac:Party");
    // Must come before readParty(), which looks at the tax number to choose between person and
    // company name. The two registry numbers are read for the supplier only.
    for (const Identification &id : identifications(supplier)) {
        if (id.scheme == u"VKN" || id.scheme == u"TCKN")
            inv->GonderenFirma.setVergiNosu(id.value);
        else if (id.scheme == u"MERSISNO")
            inv->GonderenFirma.MersisNo = id.value;
        else if (id.scheme == u"TICARETSICILNO")
            inv->GonderenFirma.TicaretSicilNo = id.value;
    }
    readParty(supplier, inv->GonderenFirma);

    const QDomElement customer = at(root, u"cac:AccountingCustomerParty/cac:Party");
    for (const Identification &id : identifications(customer)) {
        if (id.scheme == u"VKN" || id.scheme == u"TCKN") {
            inv->AliciFirma.setVergiNosu(id.value);
            // The first VKN or TCKN is the customer's tax number; the break keeps later
            // identifications from replacing it.
            break;
        }
    }
    readParty(customer, inv->AliciFirma);

    inv->XSLT = styleSheet(root, inv->XSLT);

    // The totals are taken as the sender stated them and not added up from the lines. A total that
    // is missing or empty keeps the value of a new invoice.
    numberIfNotEmpty(root, u"cac:LegalMonetaryTotal/cbc:LineExtensionAmount", inv->Toplam);
    numberIfNotEmpty(root, u"cac:LegalMonetaryTotal/cbc:AllowanceTotalAmount", inv->DipIskonto);
    inv->setKdvDetay(subtotals(root));
    // The invoice's VAT and withheld VAT, which an imported purchase invoice keeps.
    numberIfNotEmpty(root, u"cac:TaxTotal/cbc:TaxAmount", inv->KdvTutar);
    numberIfNotEmpty(root, u"cac:WithholdingTaxTotal/cbc:TaxAmount", inv->TevkifatTutar);
    numberIfNotEmpty(root, u"cac:LegalMonetaryTotal/cbc:PayableAmount", inv->GenelToplam);
    numberIfNotEmpty(root, u"cac:LegalMonetaryTotal/cbc:TaxExclusiveAmount", inv->NetToplam);
    // Needs both totals, so it stands after them: with 1000 before and 900 after the discount it
    // is 100. The sender's own discount total is kept apart in DipIskonto.
    inv->Indirim = inv->Toplam - inv->NetToplam;

    for (const QDomElement &line : children(root, u"cac:InvoiceLine"))
        inv->AddFaturaDetay(readLine(line));
    // Fewer lines than the document counts means lines were lost on the way (or stand where the
    // reader cannot see them): the document is not taken in part. A count short of the lines
    // loses nothing; older documents of the official samples carry one.
    const QDomElement count = child(root, u"cbc:LineCountNumeric");
    // Without the element there is nothing to compare. A count of 3 with two lines read is
    // refused, a count of 2 with three lines is accepted.
    if (!count.isNull()) {
        const double expected = number(count.text(), u"cbc:LineCountNumeric");
        if (expected > double(inv->FaturaDetaylari().size()))
            throw EfError(u"UBL faturasının satır sayısı tutmuyor: LineCountNumeric \"%1\", "
                          "okunan satır %2."_s.arg(count.text())
                              .arg(inv->FaturaDetaylari().size()));
    }

    // Number ABC-1 of 5 March 2024 gives "Fatura_ABC-1_20240305.xml". The number comes from the
    // document and is cleaned before it enters a path. The folder's text must end with a
    // separator, as none is added here.
    const QString copy = efProgramFolder() + u"Actions_EFatura/Fatura_"_s
        + efSafeFileNamePart(inv->EFaturaNo) + u'_' + inv->Tarih.date().toString(u"yyyyMMdd"_s)
        + u".xml"_s;
    // Saves the text as it was received, not a document rebuilt from the model, so parts that the
    // model has no field for are kept in the copy.
    SaveBytesToFile(xml.toUtf8(), copy);
    return inv;
}

// Reads the answer to an invoice. A code is required, while number, UUID, note and description may
// be missing and are then empty.
TEFUygulamaYanit ReadApplicationResponse(const QString &xml)
{
    const QDomDocument doc = parseReceivedXml(xml);
    const QDomElement root = doc.documentElement();
    requireRoot(
        root, u"ApplicationResponse"_s, kUblApplicationResponseNamespace, u"Uygulama yanıtı"_s);
    const QString code = textAt(root, u"cac:DocumentResponse/cac:Response/cbc:ResponseCode");
    // Refused here because a missing code would otherwise fall through to CEVAPSIZ below and look
    // like an invoice still waiting for its answer.
    if (code.trimmed().isEmpty())
        throw EfError(u"Uygulama yanıtı okunamadı: yanıt kodu (ResponseCode) yok."_s);
    TEFUygulamaYanit answer;
    answer.UygulamaYanitiNo = textAt(root, u"cbc:ID");
    answer.UygulamaYanitiUUID = textAt(root, u"cbc:UUID");
    answer.UygulamaYanitiNotu = textAt(root, u"cbc:Note");
    // Date and time are joined with a blank; trimming removes it again when the time is missing,
    // so "2024-03-05 " becomes a plain date.
    const QString moment
        = (textAt(root, u"cbc:IssueDate") + u' ' + textAt(root, u"cbc:IssueTime")).trimmed();
    if (!moment.isEmpty()) {
        // Tries date with time first and then the date alone, which gets midnight. A text that
        // fits neither form raises EfError; when both elements are missing, the answer keeps its
        // default date.
        QDateTime value = QDateTime::fromString(moment, u"yyyy-MM-dd HH:mm:ss"_s);
        if (!value.isValid())
            value = QDateTime(QDate::fromString(moment, u"yyyy-MM-dd"_s), QTime(0, 0));
        if (!value.isValid())
            throw EfError(u"Uygulama yanıtının tarihi okunamadı: \"%1\""_s.arg(moment));
        answer.YanitTarihi = value;
    }
    // The document's RED is RET in the model. A code other than the three named ones is not an
    // error and is kept as CEVAPSIZ.
    answer.YanitKodu = code == u"KABUL" ? TEFUygulamaYaniti::KABUL
        : code == u"RED"                ? TEFUygulamaYaniti::RET
        : code == u"IADE"               ? TEFUygulamaYaniti::IADE
                                        : TEFUygulamaYaniti::CEVAPSIZ;
    answer.UygulamaYanitiAciklama
        = textAt(root, u"cac:DocumentResponse/cac:Response/cbc:Description");
    return answer;
}

} // namespace vp
