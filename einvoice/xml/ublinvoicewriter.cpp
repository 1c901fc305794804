/*
 * Turns an invoice of the model into the text of a UBL-TR invoice. BuildUblInvoice merges the tax
 * entries once, lets checkOutgoing refuse an outgoing invoice that breaks the rules, and then runs
 * a Writer, which streams the elements from the root down to the lines into one string. The error
 * state of the stream is looked at only after the last element, and then the text becomes the
 * document. The invoice and the merged taxes are held by reference and have to outlive the Writer.
 * Totals are taken from the invoice, while a line's discount is worked out here from quantity,
 * price and line total.
 */
#include "einvoice/xml/ublinvoicewriter.h"

#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/efformat.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/ublcommon.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // The digit in each name is the number of decimals the picture has room for: two stand as 0
    // and the rest as #. Which one an element gets decides its precision, so swapping them changes
    // the amounts that the receiver adds up.
    constexpr auto kAmount2 = u"###0.00";
    constexpr auto kAmount4 = u"###0.00##";
    constexpr auto kAmount7 = u"###0.00#####";
    constexpr auto kAmount9 = u"###0.00#######";
    constexpr auto kPercent = u"###0.##";
    // A quantity keeps the decimals it has, so that quantity times price is the line's amount.
    constexpr auto kQuantity = u"###0.########";

    QString taxNumber(const TEFFirmaBilgi &party) { return ublTaxNumber(party); }

    bool isPerson(const QString &taxNumber) { return ublIsPerson(taxNumber); }

    QString scheme(const QString &taxNumber) { return ublScheme(taxNumber); }

    enum class SubtotalKind { Vat, Withholding };

    // Serves one document: write() appends to m_text, so a second call on the same object would
    // put a second root behind the first. The short helpers start(), end(), text() and amount()
    // keep the element nesting visible; each start() needs its own end(), since nothing else
    // closes an element early.
    class Writer
    {
    public:
        // Keeps references to both arguments, so neither may be a temporary that ends before
        // write() has run.
        Writer(const TEFFatura &invoice, const TEF_ArrayOfKdvDetay &taxes)
            : m_inv(invoice)
            , m_taxes(taxes)
            , m_xml(&m_text)
        {
            // The model calls the lira TRL, while the document needs the ISO code TRY. Every
            // currencyID attribute and the document's currency code use the converted text; other
            // codes pass unchanged.
            QString code = invoice.DovizKodu();
            m_currency = code == u"TRL" ? u"TRY"_s : code;
        }

        QString write(bool withExtensions, bool eArsivReference);
        // Has a meaning only after write(). The stream writer keeps its error once it is set, so a
        // single question at the end covers the whole text.
        bool failed() const { return m_xml.hasError(); }

    private:
        void start(const QString &name) { m_xml.writeStartElement(name); }
        void end() { m_xml.writeEndElement(); }
        void text(const QString &name, const QString &value)
        {
            m_xml.writeTextElement(name, value);
        }
        void amount(const QString &name, double value, QStringView picture)
        {
            // The attribute has to come before the characters: the stream writer closes the start
            // tag with the first text, and no attribute can follow it.
            start(name);
            m_xml.writeAttribute(u"currencyID"_s, m_currency);
            m_xml.writeCharacters(formatFloat(value, picture));
            end();
        }
        void identification(const QString &schemeId, const QString &value)
        {
            start(u"cac:PartyIdentification"_s);
            start(u"cbc:ID"_s);
            m_xml.writeAttribute(u"schemeID"_s, schemeId);
            m_xml.writeCharacters(value);
            end();
            end();
        }
        QString effectiveDate(const QDateTime &date) const
        {
            // A date up to and including 1 January 2000 counts as not filled in and is replaced by
            // the invoice's own date; 2 January 2000 is the first one kept. The element therefore
            // never goes out with such a placeholder date unless the invoice itself carries one.
            return efDate(date) > QDate(2000, 1, 1) ? efDateText(date) : efDateText(m_inv.Tarih);
        }

        void address(const TEFFirmaBilgi &party);
        void contact(const TEFFirmaBilgi &party);
        void party(const TEFFirmaBilgi &party, bool supplier);
        void attachments();
        void subtotals(const TEF_ArrayOfKdvDetay &entries, SubtotalKind kind, const QString &code,
            const QString &reason);
        void line(const TEFFaturaDetay &line, int position);

        const TEFFatura &m_inv;
        // The invoice's tax subtotals, merged from the lines once for the checks and the writing.
        const TEF_ArrayOfKdvDetay &m_taxes;
        // Declared before m_xml, which is constructed with its address and writes into it. Members
        // are built in this order and destroyed in reverse, so the string exists for as long as
        // the stream writer does.
        QString m_text;
        QXmlStreamWriter m_xml;
        QString m_currency;
    };

    // UBL's schema fixes the sequence of the elements, so the blocks below cannot trade places
    // without making the document invalid. Optional blocks are left out as a whole instead of
    // being written empty. No XML declaration is written: the text starts with the root element.
    QString Writer::write(bool withExtensions, bool eArsivReference)
    {
        const TEFFatura &inv = m_inv;
        start(u"Invoice"_s);
        writeUblRootAttributes(m_xml, u"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"_s,
            u"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2 ..\\xsdrt\\maindoc\\UBL-Invoice-2.1.xsd"_s);

        if (withExtensions) {
            start(u"ext:UBLExtensions"_s);
            start(u"ext:UBLExtension"_s);
            start(u"ext:ExtensionContent"_s);
            end();
            end();
            end();
        }
        text(u"cbc:UBLVersionID"_s, u"2.1"_s);
        text(u"cbc:CustomizationID"_s, u"TR1.2"_s);
        text(u"cbc:ProfileID"_s, enumName(inv.FaturaTuru));
        text(u"cbc:ID"_s, inv.EFaturaNo);
        text(u"cbc:CopyIndicator"_s, u"false"_s);
        text(u"cbc:UUID"_s, inv.UUID());
        text(u"cbc:IssueDate"_s, efDateText(inv.Tarih));
        text(u"cbc:IssueTime"_s, efTimeText(inv.Saat));
        // Export-registered sales carry their own type: their exemption codes (701 to 703) are
        // refused under any other.
        text(u"cbc:InvoiceTypeCode"_s, enumName(inv.FaturaTipi));

        // The pair \r\n stands first in the pattern so that it counts as one break. A description
        // "A\r\n\r\nB" splits into "A", "" and "B"; the empty piece is skipped and two notes are
        // written.
        static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
        if (!inv.Aciklama.isEmpty()) {
            for (const QString &note : inv.Aciklama.split(lineBreak)) {
                if (!note.isEmpty())
                    text(u"cbc:Note"_s, note);
            }
        }
        // The amount in words is written for each invoice, also for one without a description, and
        // comes after the notes of the description.
        text(u"cbc:Note"_s, u"Yalnız : "_s + inv.Yaziyla());

        start(u"cbc:DocumentCurrencyCode"_s);
        m_xml.writeAttribute(
            u"listAgencyName"_s, u"United Nations Economic Commission for Europe"_s);
        m_xml.writeAttribute(u"listID"_s, u"ISO 4217 Alpha"_s);
        m_xml.writeAttribute(u"listName"_s, u"Currency"_s);
        m_xml.writeAttribute(u"listVersionID"_s, u"2001"_s);
        m_xml.writeCharacters(m_currency);
        end();
        // Counts the same list that the loop at the end writes, so count and lines agree.
        // ReadUblInvoice refuses a document whose count is higher than the lines it finds.
        text(u"cbc:LineCountNumeric"_s, QString::number(inv.FaturaDetaylari().size()));

        if (!inv.SiparisNo.trimmed().isEmpty()) {
            start(u"cac:OrderReference"_s);
            text(u"cbc:ID"_s, inv.SiparisNo);
            text(u"cbc:IssueDate"_s, effectiveDate(inv.SiparisTarih));
            end();
        }

        // Writes one despatch reference; a date that is not filled in becomes the invoice's date
        // through effectiveDate().
        const auto despatch = [this](const QString &number, const QDateTime &date) {
            start(u"cac:DespatchDocumentReference"_s);
            text(u"cbc:ID"_s, number);
            text(u"cbc:IssueDate"_s, effectiveDate(date));
            end();
        };
        // The list of despatch notes takes precedence. The single number and date on the invoice
        // are used only when the list is empty, so a note kept in both places is not written
        // twice.
        if (inv.FaturaIrsaliye().isEmpty()) {
            if (!inv.IrsaliyeNo.trimmed().isEmpty())
                despatch(inv.IrsaliyeNo, inv.IrsaliyeTarih);
        } else {
            for (const TEFFaturaIrsaliye &ref : inv.FaturaIrsaliye())
                despatch(ref.IrsaliyeNo, ref.IrsaliyeTarih);
        }

        attachments();

        if (eArsivReference) {
            start(u"cac:AdditionalDocumentReference"_s);
            text(u"cbc:ID"_s, u"1"_s);
            text(u"cbc:IssueDate"_s, efDateText(inv.Tarih));
            text(u"cbc:DocumentTypeCode"_s, u"SendingType"_s);
            // Only the exact text MAIL makes the invoice an electronic one; any other delivery
            // method, an empty one included, is written as KAGIT.
            text(
                u"cbc:DocumentType"_s, inv.IletimYontemi == u"MAIL" ? u"ELEKTRONIK"_s : u"KAGIT"_s);
            end();
        }

        const TEFFirmaBilgi &supplier = inv.GonderenFirma;
        const QString supplierNumber = taxNumber(supplier);
        // This block only names the signatory and points to the signature; it holds no signature
        // value itself.
        start(u"cac:Signature"_s);
        start(u"cbc:ID"_s);
        m_xml.writeAttribute(u"schemeID"_s, u"VKN_TCKN"_s);
        m_xml.writeCharacters(supplierNumber);
        end();
        start(u"cac:SignatoryParty"_s);
        identification(scheme(supplierNumber), supplierNumber);
        address(supplier);
        end();
        start(u"cac:DigitalSignatureAttachment"_s);
        start(u"cac:ExternalReference"_s);
        // A reference inside the document: it resolves only when the signature element carries the
        // id "Signature_" followed by the invoice number. A change on one side needs the same
        // change on the other.
        text(u"cbc:URI"_s, u"#Signature_"_s + inv.EFaturaNo);
        end();
        end();
        end();

        start(u"cac:AccountingSupplierParty"_s);
        party(supplier, true);
        end();
        start(u"cac:AccountingCustomerParty"_s);
        party(inv.AliciFirma, false);
        end();

        // A due date counts only when it is valid and lies in 2001 or later. Otherwise the whole
        // block is left out, since its date element would have nothing to say.
        if (inv.Vade.isValid() && inv.Vade.date().year() > 2000) {
            start(u"cac:PaymentMeans"_s);
            text(u"cbc:PaymentMeansCode"_s, u"1"_s);
            text(u"cbc:PaymentDueDate"_s, efDateText(inv.Vade));
            end();
        }

        // Written even when the discount is 0. The indicator "false" marks the amount as a
        // discount and not as a surcharge, and the same amount returns as AllowanceTotalAmount in
        // the totals.
        start(u"cac:AllowanceCharge"_s);
        text(u"cbc:ChargeIndicator"_s, u"false"_s);
        amount(u"cbc:Amount"_s, inv.Indirim, kAmount2);
        end();

        // The test is on the enum value, while the one for the pricing rate below is on the code
        // text. A lira invoice gets neither block.
        if (inv.Doviz != TEFDovizCins::TRL) {
            const QString source
                = inv.KaynakDoviz == TEFDovizCins::TRL ? u"TRY"_s : dovizName(inv.KaynakDoviz);
            start(u"cac:TaxExchangeRate"_s);
            text(u"cbc:SourceCurrencyCode"_s, source);
            text(u"cbc:TargetCurrencyCode"_s, inv.DovizKodu());
            text(u"cbc:CalculationRate"_s, formatFloat(inv.DovizKuru, u"###0.#######"));
            text(u"cbc:Date"_s, efDateText(inv.KurTarihi));
            end();
            // A document outside the lira must carry its pricing rate (at most six decimals): how
            // many lira one unit of the document's currency is worth.
            if (m_currency != u"TRY") {
                start(u"cac:PricingExchangeRate"_s);
                text(u"cbc:SourceCurrencyCode"_s, m_currency);
                text(u"cbc:TargetCurrencyCode"_s, source);
                text(u"cbc:CalculationRate"_s, formatFloat(inv.DovizKuru, u"###0.######"));
                text(u"cbc:Date"_s, efDateText(inv.KurTarihi));
                end();
            }
        }

        const TEF_ArrayOfKdvDetay &taxes = m_taxes;
        start(u"cac:TaxTotal"_s);
        // The document's tax total may carry two decimals only.
        amount(u"cbc:TaxAmount"_s, inv.KdvTutar, kAmount2);
        // Both calls to subtotals() pass the same merged list; the kind picks which entries are
        // written, so VAT and withheld VAT end up under their own totals.
        subtotals(taxes, SubtotalKind::Vat, inv.KdvsizlikKodu, inv.KdvsizlikNedeni);
        end();

        if (inv.TevkifatTutar > 0) {
            start(u"cac:WithholdingTaxTotal"_s);
            amount(u"cbc:TaxAmount"_s, inv.TevkifatTutar, kAmount7);
            subtotals(taxes, SubtotalKind::Withholding, inv.KdvsizlikKodu, inv.KdvsizlikNedeni);
            end();
        }

        // The host's own totals, rounded once where they were made: the amount without VAT, the
        // amount with the whole VAT, and the payable amount after withholding, which is also the
        // amount in words.
        const double withheld = inv.TevkifatTutar > 0 ? inv.TevkifatTutar : 0;
        start(u"cac:LegalMonetaryTotal"_s);
        amount(u"cbc:LineExtensionAmount"_s, inv.Toplam, kAmount2);
        amount(u"cbc:TaxExclusiveAmount"_s, inv.NetToplam, kAmount2);
        // GenelToplam already has the withheld VAT taken off, so it is added back here. With a net
        // of 1000, VAT of 200 and 100 withheld, GenelToplam is 1100: the inclusive amount is 1200
        // and the payable amount stays 1100. A negative withheld amount is counted as 0.
        amount(u"cbc:TaxInclusiveAmount"_s, inv.GenelToplam + withheld, kAmount2);
        amount(u"cbc:AllowanceTotalAmount"_s, inv.Indirim, kAmount2);
        amount(u"cbc:PayableAmount"_s, inv.GenelToplam, kAmount2);
        end();

        // Line ids are positions counted from 1 in the order of the list, not numbers stored on
        // the lines.
        int position = 0;
        for (const TEFFaturaDetay &l : inv.FaturaDetaylari())
            line(l, ++position);

        end();
        return m_text;
    }

    void Writer::address(const TEFFirmaBilgi &party) { writeUblPostalAddress(m_xml, party); }

    void Writer::contact(const TEFFirmaBilgi &party)
    {
        start(u"cac:Contact"_s);
        text(u"cbc:Telephone"_s, party.Telefon);
        text(u"cbc:Telefax"_s, party.Faks);
        text(u"cbc:ElectronicMail"_s, party.EMail);
        end();
    }

    // Writes either side of the invoice. An 11-character tax number makes the party a person, with
    // cac:Person after the contact; any other makes it a company, with cac:PartyName before the
    // address. Only the supplier gets registry numbers and a branch.
    void Writer::party(const TEFFirmaBilgi &party, bool supplier)
    {
        const QString number = taxNumber(party);
        start(u"cac:Party"_s);
        text(u"cbc:WebsiteURI"_s, party.WebAdres);
        // The tax number goes ahead of the extra identifications because ReadUblInvoice takes the
        // first VKN or TCKN it meets for the customer.
        identification(scheme(number), number);
        for (const TEFFirmaOzel &extra : party.FirmaOzelListesi)
            identification(extra.schemeID, extra.Value);
        if (supplier) {
            if (!party.MersisNo.isEmpty())
                identification(u"MERSISNO"_s, party.MersisNo);
            if (!party.TicaretSicilNo.isEmpty())
                identification(u"TICARETSICILNO"_s, party.TicaretSicilNo);
        }
        if (!isPerson(number)) {
            start(u"cac:PartyName"_s);
            text(u"cbc:Name"_s, party.Unvani);
            end();
        }
        address(party);
        start(u"cac:PartyTaxScheme"_s);
        start(u"cac:TaxScheme"_s);
        text(u"cbc:Name"_s, party.VergiDairesi);
        end();
        end();
        contact(party);
        if (isPerson(number))
            writeUblPerson(m_xml, party);
        // The branch appears only when the invoice has a branch code. It has its own id and name,
        // but address and contact are those of the supplier again.
        if (supplier && !m_inv.SubeKodu.isEmpty()) {
            start(u"cac:AgentParty"_s);
            identification(u"SUBENO"_s, m_inv.SubeKodu);
            start(u"cac:PartyName"_s);
            text(u"cbc:Name"_s, party.Sube);
            end();
            address(party);
            contact(party);
            end();
        }
        end();
    }

    // Embeds each attachment as Base64 text inside the document, so the receiver needs no access
    // to the file. The references share the invoice's number and date.
    void Writer::attachments()
    {
        for (const TEFFaturaEki &attachment : m_inv.FaturaEkleri()) {
            const QString path = QDir::fromNativeSeparators(attachment.DosyaAdi);
            const QFileInfo info(path);
            // An entry without a path, or whose path is no existing file, is passed over without
            // an error, and the invoice goes out without it. A file that exists but cannot be read
            // raises EfError instead.
            if (path.isEmpty() || !info.isFile())
                continue;
            const QString content = FileToBase64(path);
            start(u"cac:AdditionalDocumentReference"_s);
            text(u"cbc:ID"_s, m_inv.EFaturaNo);
            text(u"cbc:IssueDate"_s, efDateText(m_inv.Tarih));
            text(u"cbc:DocumentType"_s, u"XSLT"_s);
            start(u"cac:Attachment"_s);
            start(u"cbc:EmbeddedDocumentBinaryObject"_s);
            m_xml.writeAttribute(u"characterSetCode"_s, u"UTF-8"_s);
            m_xml.writeAttribute(u"encodingCode"_s, u"Base64"_s);
            // Only the file's own name goes out, not its folder. The ending matters: styleSheet()
            // in the reader recognises a style sheet by a name ending in ".xslt" and not by the
            // document type above.
            m_xml.writeAttribute(u"filename"_s, info.fileName());
            m_xml.writeAttribute(u"mimeCode"_s, u"application/xml"_s);
            m_xml.writeCharacters(content);
            end();
            end();
            end();
        }
    }

    // Writes the entries of one kind as tax subtotals; the caller has already opened the total
    // around them. Document and lines share it, each passing its own list and its own exemption
    // code and reason.
    void Writer::subtotals(const TEF_ArrayOfKdvDetay &entries, SubtotalKind kind,
        const QString &code, const QString &reason)
    {
        for (const TEFKdvDetay &entry : entries) {
            // Tevkifat is 0 for VAT and 1 for withheld VAT. From a list with a 0 entry of 200 and
            // a 1 entry of 100, the VAT call writes only the 200 and the withholding call only the
            // 100. An entry with another value is written by neither.
            if (entry.Tevkifat != (kind == SubtotalKind::Vat ? 0 : 1))
                continue;
            start(u"cac:TaxSubtotal"_s);
            amount(u"cbc:TaxableAmount"_s, entry.Tutar, kAmount9);
            amount(u"cbc:TaxAmount"_s, entry.KdvTutar, kAmount9);
            // The sequence number belongs to VAT entries only; withholding subtotals go without
            // it.
            if (kind == SubtotalKind::Vat)
                text(u"cbc:CalculationSequenceNumeric"_s, QString::number(entry.SiraNo));
            text(u"cbc:Percent"_s, formatFloat(entry.KdvOran, kPercent));
            start(u"cac:TaxCategory"_s);
            // The exemption of the total (the invoice's or the line's) is what applies to the
            // entry; empty exemption elements are refused, so each is written only with a value.
            if (!(entry.KdvTutar > 0)) {
                // The condition around this is a negated "greater than zero", so negative amounts
                // take this path as well as zero. Code and reason are tested separately: one can
                // be written without the other.
                if (!code.trimmed().isEmpty())
                    text(u"cbc:TaxExemptionReasonCode"_s, code);
                if (!reason.trimmed().isEmpty())
                    text(u"cbc:TaxExemptionReason"_s, reason);
            }
            start(u"cac:TaxScheme"_s);
            text(u"cbc:Name"_s, entry.Adi);
            text(u"cbc:TaxTypeCode"_s, entry.Kodu);
            end();
            end();
            end();
        }
    }

    // Writes one line in the order the schema asks for: quantity, line total, discount, taxes,
    // item, price. Everything comes from the line itself except its position.
    void Writer::line(const TEFFaturaDetay &l, int position)
    {
        start(u"cac:InvoiceLine"_s);
        text(u"cbc:ID"_s, QString::number(position));
        start(u"cbc:InvoicedQuantity"_s);
        m_xml.writeAttribute(u"unitCode"_s, l.BirimKodu().remove(u'_'));
        m_xml.writeCharacters(formatFloat(l.Adet, kQuantity));
        end();
        amount(u"cbc:LineExtensionAmount"_s, l.AraToplam, kAmount4);

        // The discount is what lies between quantity times price and the line total. For 10 pieces
        // at 20 and a total of 180, gross is 200, the discount 20 and the rate 0.1. The rate is a
        // fraction, which readLine() multiplies by 100 when it reads a line. A gross of zero or
        // less gives rate 0, which avoids a division by zero.
        const double gross = l.Adet * l.BirimFiyat;
        const double discount = gross - l.AraToplam;
        const double rate = gross > 0 ? discount / gross : 0;
        start(u"cac:AllowanceCharge"_s);
        text(u"cbc:ChargeIndicator"_s, u"false"_s);
        text(u"cbc:MultiplierFactorNumeric"_s, formatFloat(rate, u"###0.####"));
        amount(u"cbc:Amount"_s, discount, kAmount4);
        amount(u"cbc:BaseAmount"_s, gross, kAmount4);
        end();

        // The line's tax total is the whole tax of its subtotals; what is withheld of it stands in
        // the withholding total.
        start(u"cac:TaxTotal"_s);
        // The line's tax is kept in two amounts, and their sum is written; using KdvTutar alone
        // would leave part of it out.
        amount(u"cbc:TaxAmount"_s, l.KdvTutar + l.KdvTutar2, kAmount2);
        subtotals(l.KdvDagilim, SubtotalKind::Vat, l.KdvsizlikKodu, l.KdvsizlikNedeni);
        end();
        if (l.TevkifatTutar > 0) {
            start(u"cac:WithholdingTaxTotal"_s);
            amount(u"cbc:TaxAmount"_s, l.TevkifatTutar, kAmount2);
            subtotals(l.KdvDagilim, SubtotalKind::Withholding, l.KdvsizlikKodu, l.KdvsizlikNedeni);
            end();
        }
        start(u"cac:Item"_s);
        text(u"cbc:Name"_s, l.UrunAdi);
        end();
        start(u"cac:Price"_s);
        amount(u"cbc:PriceAmount"_s, l.BirimFiyat, kAmount4);
        end();
        end();
    }

    // Ends each failed check with the same opening words in the message. Since it never returns, a
    // check needs no else and later checks can rely on the earlier ones.
    [[noreturn]] void refuse(const QString &why)
    {
        throw EfError(u"UBL belgesi oluşturulamadı: "_s + why);
    }

    // What the revenue administration's rules refuse in an invoice that goes out, said before
    // anything is written. A received invoice is written only to be shown, as it came.
    void checkOutgoing(const TEFFatura &inv, const TEF_ArrayOfKdvDetay &taxes)
    {
        if (inv.FaturaDetaylari().isEmpty())
            refuse(u"faturada satır yok."_s);
        // ReadUblInvoice gives this type to a received SATIS invoice, so an invoice that was read
        // in and then turned into an outgoing one is stopped here until its type is changed.
        if (inv.FaturaTipi == TEFFaturaTip::ALIS)
            refuse(u"ALIS tipindeki fatura gönderilemez; giden fatura SATIS, IADE, TEVKIFAT, "
                   "ISTISNA, OZELMATRAH veya IHRACKAYITLI tipinde olmalı."_s);
        // A return invoice passes only under the basic and the e-archive profile; the message
        // names the profile that was found.
        if (inv.FaturaTipi == TEFFaturaTip::IADE && inv.FaturaTuru != TEFFaturaTur::TEMELFATURA
            && inv.FaturaTuru != TEFFaturaTur::EARSIVFATURA)
            refuse(u"IADE tipindeki fatura %1 senaryosunda gönderilemez; yalnız TEMELFATURA veya "
                   "EARSIVFATURA senaryosunda olabilir."_s.arg(enumName(inv.FaturaTuru)));
        if (inv.FaturaTuru == TEFFaturaTur::YOLCUBERABERFATURA)
            refuse(u"YOLCUBERABERFATURA senaryosu yolcunun pasaport ve uyruk bilgilerini ve aracı "
                   "kurumun bilgilerini ister; faturada bu bilgiler yok."_s);
        // Stands before the test of the rate, which compares the currency and puts its code into
        // the message.
        if (!isValid(inv.Doviz))
            refuse(u"faturanın para birimi belirtilmemiş."_s);
        // Written as "not greater than zero" so that a missing rate of 0, a negative one and a NaN
        // are all refused.
        if (inv.Doviz != TEFDovizCins::TRL && !(inv.DovizKuru > 0))
            refuse(u"%1 faturasında döviz kuru girilmemiş."_s.arg(inv.DovizKodu()));
        // A zero VAT needs its exemption, except for the types whose exemption is the type itself;
        // an exemption reason needs its code.
        const bool typeExempts = inv.FaturaTipi == TEFFaturaTip::IADE
            || inv.FaturaTipi == TEFFaturaTip::IHRACKAYITLI
            || inv.FaturaTipi == TEFFaturaTip::OZELMATRAH;
        // A reason made of blanks only counts as none, as it does in subtotals(), which would not
        // write it.
        const bool hasReason = !inv.KdvsizlikNedeni.trimmed().isEmpty();
        // Looks only at VAT entries without a positive amount. Withholding entries and taxed ones
        // need no exemption, so an invoice whose entries all carry VAT passes even with a reason
        // and no code.
        for (const TEFKdvDetay &entry : taxes) {
            if (entry.Tevkifat != 0 || entry.KdvTutar > 0)
                continue;
            // Positive amounts were skipped above, so this separates zero from negative ones. The
            // limit is half of the ninth decimal, the last one kAmount9 has: -0.0000000001 counts
            // as zero, -5 does not. Only entries with the code 0015 are asked for a reason.
            if (entry.Kodu == u"0015" && std::abs(entry.KdvTutar) < 0.5e-9 && !typeExempts
                && !hasReason)
                refuse(u"KDV'si sıfır olan faturada KDV muafiyet sebebi girilmeli."_s);
            // Applies to each entry that gets this far, whatever its tax code, and also to the
            // types that are exempt by themselves.
            if (hasReason && inv.KdvsizlikKodu.trimmed().isEmpty())
                refuse(u"KDV muafiyet sebebi girilen faturada muafiyet kodu da girilmeli."_s);
        }
    }

} // namespace

EfXmlDocument BuildUblInvoice(const TEFFatura &invoice, bool withExtensions, bool eArsivReference)
{
    // The type is written by its name, so a value without a name would leave InvoiceTypeCode
    // empty. This is tested for received invoices too, as they skip checkOutgoing().
    if (enumName(invoice.FaturaTipi).isEmpty())
        throw EfError(u"Fatura Tipi Tip listesi dışında"_s);
    // Kept in a local for the whole function: checkOutgoing() judges the same entries that the
    // Writer later writes, and the Writer holds only a reference to them.
    const TEF_ArrayOfKdvDetay taxes = invoice.KdvDetay();
    if (invoice.Yon == TEFaturaYon::GIDEN)
        checkOutgoing(invoice, taxes);
    Writer writer(invoice, taxes);
    QString text = writer.write(withExtensions, eArsivReference);
    // The XML writer drops characters that XML cannot carry (control characters from a database
    // field); a document that silently lost part of a text is refused instead of being handed on.
    if (writer.failed())
        throw EfError(
            u"UBL belgesi oluşturulamadı: metinlerde XML'de yer alamayan karakterler var."_s);
    return EfXmlDocument(std::move(text));
}

} // namespace vp
