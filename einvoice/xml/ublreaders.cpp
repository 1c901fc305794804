#include "einvoice/xml/ublreaders.h"

#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/receivedxml.h"
#include "einvoice/xml/xmlpath.h"

#include <QDomElement>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    double number(const QString &text, const QString &what)
    {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw EfError(u"UBL belgesinde %1 sayı değil: \"%2\""_s.arg(what, text));
        return value;
    }

    QDateTime date(const QString &text, const QString &what)
    {
        const QDate value = QDate::fromString(text.trimmed(), u"yyyy-MM-dd"_s);
        if (!value.isValid())
            throw EfError(u"UBL belgesinde %1 tarih değil: \"%2\""_s.arg(what, text));
        return QDateTime(value, QTime(0, 0));
    }

    // Number and date of an element that may be missing: the property keeps its value then.
    void numberIfPresent(const QDomNode &node, const QString &path, double &target)
    {
        const QDomNode found = FindXmlNodeByPath(node, path);
        if (!found.isNull())
            target = number(xmlText(found), path);
    }

    void textIfPresent(const QDomNode &node, const QString &path, QString &target)
    {
        const QDomNode found = FindXmlNodeByPath(node, path);
        if (!found.isNull())
            target = xmlText(found);
    }

    void dateIfPresent(const QDomNode &node, const QString &path, QDateTime &target)
    {
        const QDomNode found = FindXmlNodeByPath(node, path);
        if (!found.isNull())
            target = date(xmlText(found), path);
    }

    // A total that an empty element leaves as it is.
    void numberIfNotEmpty(const QDomNode &node, const QString &path, double &target)
    {
        const QString text = xmlTextAt(node, path);
        if (!text.isEmpty())
            target = number(text, path);
    }

    int sequenceNumber(const QString &text)
    {
        bool ok = false;
        const int whole = text.trimmed().toInt(&ok);
        if (ok)
            return whole;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value) || value >= double(std::numeric_limits<int>::max())
            || value <= double(std::numeric_limits<int>::min()))
            return 0;
        return int(std::floor(value));
    }

    TEF_ArrayOfKdvDetay subtotals(const QDomNode &parent)
    {
        TEF_ArrayOfKdvDetay list;
        QDomNode node = FindChildNode(FindChildNode(parent, u"TaxTotal"_s), u"TaxSubtotal"_s);
        for (; !node.isNull() && xmlLocalName(node) == u"TaxSubtotal"; node = node.nextSibling()) {
            TEFKdvDetay entry;
            numberIfPresent(node, u"TaxableAmount"_s, entry.Tutar);
            numberIfPresent(node, u"TaxAmount"_s, entry.KdvTutar);
            const QDomNode sequence = FindChildNode(node, u"CalculationSequenceNumeric"_s);
            if (!sequence.isNull())
                entry.SiraNo = sequenceNumber(xmlText(sequence));
            numberIfPresent(node, u"Percent"_s, entry.KdvOran);
            textIfPresent(node, u"TaxCategory/TaxScheme/Name"_s, entry.Adi);
            textIfPresent(node, u"TaxCategory/TaxScheme/TaxTypeCode"_s, entry.Kodu);
            list.append(entry);
        }
        return list;
    }

    // The exact prefix counts in these walks: they follow the names that UBL-TR documents use.
    struct Identification
    {
        QString scheme;
        QString value;
    };

    QList<Identification> identifications(const QDomNode &party)
    {
        QList<Identification> list;
        for (QDomNode child = party.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.nodeName() != u"cac:PartyIdentification")
                continue;
            const QDomElement id = child.firstChildElement();
            if (id.isNull() || !id.hasAttribute(u"schemeID"_s))
                continue;
            list.append({ id.attribute(u"schemeID"_s), id.text() });
        }
        return list;
    }

    void readParty(const QDomNode &party, TEFFirmaBilgi &target)
    {
        target.WebAdres = xmlTextAt(party, u"WebsiteURI"_s);
        target.KapiNo = xmlTextAt(party, u"PostalAddress/Room"_s);
        target.Cadde = xmlTextAt(party, u"PostalAddress/StreetName"_s);
        target.Bina = xmlTextAt(party, u"PostalAddress/BuildingName"_s);
        target.BinaNo = xmlTextAt(party, u"PostalAddress/BuildingNumber"_s);
        target.Ilce = xmlTextAt(party, u"PostalAddress/CitySubdivisionName"_s);
        target.Sehir = xmlTextAt(party, u"PostalAddress/CityName"_s);
        target.PostaKodu = xmlTextAt(party, u"PostalAddress/PostalZone"_s);
        target.Bolge = xmlTextAt(party, u"PostalAddress/Region"_s);
        target.Ulke = xmlTextAt(party, u"PostalAddress/Country/Name"_s);
        target.VergiDairesi = xmlTextAt(party, u"PartyTaxScheme/TaxScheme/Name"_s);
        target.Telefon = xmlTextAt(party, u"Contact/Telephone"_s);
        target.Faks = xmlTextAt(party, u"Contact/Telefax"_s);
        target.EMail = xmlTextAt(party, u"Contact/ElectronicMail"_s);
        if (target.VergiNosu().size() == 11)
            target.Unvani = xmlTextAt(party, u"Person/FirstName"_s) + u' '
                + xmlTextAt(party, u"Person/FamilyName"_s);
        else
            target.Unvani = xmlTextAt(party, u"PartyName/Name"_s);
    }

    QString styleSheet(const QDomElement &root, QString current)
    {
        QDomNode node = FindChildNode(root, u"AdditionalDocumentReference"_s);
        for (; !node.isNull() && node.nodeName() == u"cac:AdditionalDocumentReference";
             node = node.nextSibling()) {
            const QDomElement object
                = FindXmlNodeByPath(node, u"Attachment/EmbeddedDocumentBinaryObject"_s).toElement();
            if (object.isNull() || !object.attribute(u"filename"_s).toLower().endsWith(u".xslt"_s))
                continue;
            QByteArray base64 = object.text().toLatin1();
            base64 = base64.simplified().replace(' ', QByteArray());
            QString text = QString::fromUtf8(QByteArray::fromBase64(base64)).trimmed();
            if (text.size() > 1 && text.at(1) == u'<')
                text.remove(0, 1);
            current = text;
        }
        return current;
    }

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
        const QString upper = text.toUpper();
        for (TEFFaturaTur value : { TEFFaturaTur::TEMELFATURA, TEFFaturaTur::TICARIFATURA,
                 TEFFaturaTur::YOLCUBERABERFATURA, TEFFaturaTur::EARSIVFATURA }) {
            if (upper.compare(enumName(value), Qt::CaseInsensitive) == 0)
                return value;
        }
        return TEFFaturaTur::TEMELFATURA;
    }

    TEFFaturaDetay readLine(const QDomNode &node)
    {
        TEFFaturaDetay line;
        const QDomElement quantity = FindChildNode(node, u"InvoicedQuantity"_s).toElement();
        if (!quantity.isNull()) {
            line.Birim = static_cast<TEFBirimCins>(
                TEFFaturaDetay::BirimFromText(quantity.attribute(u"unitCode"_s)));
            line.Adet = number(quantity.text(), u"InvoicedQuantity"_s);
        }
        textIfPresent(node, u"Item/Name"_s, line.UrunAdi);
        textIfPresent(node, u"Item/BrandName"_s, line.Marka);
        textIfPresent(node, u"Item/ModelName"_s, line.Model);
        textIfPresent(node, u"Item/BuyersItemIdentification/ID"_s, line.AliciKodu);
        textIfPresent(node, u"Item/SellersItemIdentification/ID"_s, line.SaticiKodu);
        textIfPresent(node, u"Item/ManufacturersItemIdentification/ID"_s, line.UreticiKodu);
        textIfPresent(node, u"Item/Description"_s, line.Aciklama);
        numberIfPresent(node, u"Price/PriceAmount"_s, line.BirimFiyat);
        const QDomNode factor
            = FindXmlNodeByPath(node, u"AllowanceCharge/MultiplierFactorNumeric"_s);
        if (!factor.isNull() && xmlTextAt(node, u"AllowanceCharge/ChargeIndicator"_s) == u"false")
            line.IndirimOran = number(xmlText(factor), u"MultiplierFactorNumeric"_s) * 100;
        numberIfPresent(node, u"LineExtensionAmount"_s, line.AraToplam);
        line.KdvDagilim = subtotals(node);
        if (const TEFKdvDetay *vat = line.FindKdvDetay(u"0015")) {
            line.KdvTutar = vat->KdvTutar;
            line.KdvOran = vat->KdvOran;
        }
        return line;
    }

    void requireElements(const QDomElement &root)
    {
        for (const QString &name : { u"ProfileID"_s, u"UUID"_s, u"DocumentCurrencyCode"_s, u"ID"_s,
                 u"IssueDate"_s, u"InvoiceTypeCode"_s }) {
            if (FindChildNode(root, name).isNull())
                throw EfError(u"UBL faturasında %1 bilgisi yok."_s.arg(name));
        }
    }

} // namespace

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

std::unique_ptr<TEFFatura> ReadUblInvoice(const QString &xml)
{
    const QDomDocument doc = parseReceivedXml(xml);
    const QDomElement root = doc.documentElement();
    requireElements(root);

    auto inv = std::make_unique<TEFFatura>();
    inv->FaturaTuru = profile(xmlTextAt(root, u"ProfileID"_s));
    inv->setUUID(xmlTextAt(root, u"UUID"_s));
    inv->EntRefNo = inv->UUID();
    const QString currency = xmlTextAt(root, u"DocumentCurrencyCode"_s);
    inv->Doviz = currency == u"TRY" ? TEFDovizCins::TRL
                                    : static_cast<TEFDovizCins>(TEFFatura::DovizFromText(currency));
    inv->EFaturaNo = xmlTextAt(root, u"ID"_s);
    inv->Tarih = date(xmlTextAt(root, u"IssueDate"_s), u"IssueDate"_s);
    textIfPresent(root, u"DespatchDocumentReference/ID"_s, inv->IrsaliyeNo);
    dateIfPresent(root, u"DespatchDocumentReference/IssueDate"_s, inv->IrsaliyeTarih);
    textIfPresent(root, u"OrderReference/ID"_s, inv->SiparisNo);
    dateIfPresent(root, u"OrderReference/IssueDate"_s, inv->SiparisTarih);
    // A due date in another form is no due date; it is not worth refusing the invoice for.
    const QDate due = QDate::fromString(
        xmlTextAt(root, u"PaymentMeans/PaymentDueDate"_s).trimmed(), u"yyyy-MM-dd"_s);
    inv->Vade = due.isValid() ? QDateTime(due, QTime(0, 0)) : QDateTime();
    inv->FaturaTipi = invoiceType(xmlTextAt(root, u"InvoiceTypeCode"_s));

    const QDomNode supplier = FindXmlNodeByPath(root, u"AccountingSupplierParty/Party"_s);
    for (const Identification &id : identifications(supplier)) {
        if (id.scheme == u"VKN" || id.scheme == u"TCKN")
            inv->GonderenFirma.setVergiNosu(id.value);
        else if (id.scheme == u"MERSISNO")
            inv->GonderenFirma.MersisNo = id.value;
        else if (id.scheme == u"TICARETSICILNO")
            inv->GonderenFirma.TicaretSicilNo = id.value;
    }
    readParty(supplier, inv->GonderenFirma);

    const QDomNode customer = FindXmlNodeByPath(root, u"AccountingCustomerParty/Party"_s);
    for (const Identification &id : identifications(customer)) {
        if (id.scheme == u"VKN" || id.scheme == u"TCKN") {
            inv->AliciFirma.setVergiNosu(id.value);
            break;
        }
    }
    readParty(customer, inv->AliciFirma);

    inv->XSLT = styleSheet(root, inv->XSLT);

    numberIfNotEmpty(root, u"LegalMonetaryTotal/LineExtensionAmount"_s, inv->Toplam);
    numberIfNotEmpty(root, u"LegalMonetaryTotal/AllowanceTotalAmount"_s, inv->DipIskonto);
    inv->setKdvDetay(subtotals(root));
    numberIfNotEmpty(root, u"LegalMonetaryTotal/PayableAmount"_s, inv->GenelToplam);
    numberIfNotEmpty(root, u"LegalMonetaryTotal/TaxExclusiveAmount"_s, inv->NetToplam);
    inv->Indirim = inv->Toplam - inv->NetToplam;

    QDomNode line = FindChildNode(root, u"InvoiceLine"_s);
    for (; !line.isNull() && line.nodeName() == u"cac:InvoiceLine"; line = line.nextSibling())
        inv->AddFaturaDetay(readLine(line));

    const QString copy = efProgramFolder() + u"Actions_EFatura/Fatura_"_s
        + efSafeFileNamePart(inv->EFaturaNo) + u'_' + inv->Tarih.date().toString(u"yyyyMMdd"_s)
        + u".xml"_s;
    SaveBytesToFile(xml.toUtf8(), copy);
    return inv;
}

TEFUygulamaYanit ReadApplicationResponse(const QString &xml)
{
    const QDomDocument doc = parseReceivedXml(xml);
    const QDomElement root = doc.documentElement();
    TEFUygulamaYanit answer;
    answer.UygulamaYanitiNo = xmlTextAt(root, u"ID"_s);
    answer.UygulamaYanitiUUID = xmlTextAt(root, u"UUID"_s);
    answer.UygulamaYanitiNotu = xmlTextAt(root, u"Note"_s);
    const QString moment
        = (xmlTextAt(root, u"IssueDate"_s) + u' ' + xmlTextAt(root, u"IssueTime"_s)).trimmed();
    if (!moment.isEmpty()) {
        QDateTime value = QDateTime::fromString(moment, u"yyyy-MM-dd HH:mm:ss"_s);
        if (!value.isValid())
            value = QDateTime(QDate::fromString(moment, u"yyyy-MM-dd"_s), QTime(0, 0));
        if (!value.isValid())
            throw EfError(u"Uygulama yanıtının tarihi okunamadı: \"%1\""_s.arg(moment));
        answer.YanitTarihi = value;
    }
    const QString code = xmlTextAt(root, u"DocumentResponse/Response/ResponseCode"_s);
    answer.YanitKodu = code == u"KABUL" ? TEFUygulamaYaniti::KABUL
        : code == u"RED"                ? TEFUygulamaYaniti::RET
        : code == u"IADE"               ? TEFUygulamaYaniti::IADE
                                        : TEFUygulamaYaniti::CEVAPSIZ;
    answer.UygulamaYanitiAciklama = xmlTextAt(root, u"DocumentResponse/Response/Description"_s);
    return answer;
}

} // namespace vp
