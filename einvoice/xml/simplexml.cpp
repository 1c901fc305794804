/*
 * Converts between TEFFatura and the plain "fatura" XML form, and writes the "uygulamaYaniti"
 * answer to an invoice. Both builders send their elements through Writer, which appends to a local
 * string, and ask for writer errors once at the end before handing the string over as an
 * EfXmlDocument. The reader passes the text through parseReceivedXml first and then fills a new
 * invoice in stages: header, parties, lines, totals, tax subtotals, notes and attachments. Element
 * names are shared by convention only, so a name changed in the invoice builder must be changed in
 * the reader as well.
 */
#include "einvoice/xml/simplexml.h"

#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efformat.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/receivedxml.h"
#include "einvoice/xml/xmlpath.h"

#include <QDir>
#include <QDomElement>
#include <QXmlStreamWriter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // kMoney is the picture for totals, tax amounts and rates; kFine is for line prices,
    // quantities and discounts, where rounding to two decimals would lose value, as with a unit
    // price of 0.125.
    constexpr auto kMoney = u"###0.00";
    constexpr auto kFine = u"###0.00############";

    // Thin layer over QXmlStreamWriter for the element shapes used here. The target string belongs
    // to the caller and must outlive the writer, and each start needs its matching end.
    class Writer
    {
    public:
        explicit Writer(QString *text)
            : m_xml(text)
        {
        }

        QXmlStreamWriter &xml() { return m_xml; }
        void start(const QString &name) { m_xml.writeStartElement(name); }
        void end() { m_xml.writeEndElement(); }
        void text(const QString &name, const QString &value)
        {
            m_xml.writeTextElement(name, value);
        }
        // Leaves the element out when the value is empty, whereas text writes an empty element;
        // the choice between the two decides which elements are present in every document.
        void textIfAny(const QString &name, const QString &value)
        {
            if (!value.isEmpty())
                text(name, value);
        }
        void amount(const QString &name, double value, QStringView picture)
        {
            text(name, formatFloat(value, picture));
        }

        // The tax number, tax office, title and country are written even when empty; the remaining
        // fields appear only when they are filled.
        void party(const QString &name, const TEFFirmaBilgi &p)
        {
            start(name);
            text(u"vergiNo"_s, p.VergiNosu());
            text(u"vergiDairesi"_s, p.VergiDairesi);
            text(u"unvan"_s, p.Unvani);
            text(u"ulke"_s, p.Ulke);
            textIfAny(u"sehir"_s, p.Sehir);
            textIfAny(u"ilce"_s, p.Ilce);
            textIfAny(u"caddeSokak"_s, p.AdresText());
            textIfAny(u"tel"_s, p.Telefon);
            textIfAny(u"fax"_s, p.Faks);
            textIfAny(u"webSitesi"_s, p.WebAdres);
            textIfAny(u"eposta"_s, p.EMail);
            end();
        }

        void tax(const TEFKdvDetay &entry)
        {
            start(u"vergi"_s);
            text(u"ad"_s, entry.Adi);
            text(u"kod"_s, entry.Kodu);
            amount(u"matrah"_s, entry.Tutar, kMoney);
            amount(u"oran"_s, entry.KdvOran, kMoney);
            amount(u"vergiTutari"_s, entry.KdvTutar, kMoney);
            // A reason made only of blanks counts as none, but a real one is written untrimmed.
            if (!entry.KdvsizlikNedeni.trimmed().isEmpty())
                text(u"muafiyetSebebi"_s, entry.KdvsizlikNedeni);
            end();
        }

    private:
        QXmlStreamWriter m_xml;
    };

    // The model's TRL goes out as TRY; ReadSimpleInvoiceXml turns TRY back into TRL.
    QString currencyCode(const TEFFatura &invoice)
    {
        const QString code = invoice.DovizKodu();
        return code == u"TRL" ? u"TRY"_s : code;
    }

    // Numbers of the plain form: 0 when the element is missing or empty.
    double number(const QDomNode &node, const QString &path)
    {
        const QString text = xmlTextAt(node, path).trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw EfError(u"Fatura belgesinde %1 sayı değil: \"%2\""_s.arg(path, text));
        return value;
    }

    // Counterpart of Writer::tax, for invoice lines and invoice subtotals alike; SiraNo is left
    // for the caller to set.
    TEFKdvDetay vatEntry(const QDomNode &node)
    {
        TEFKdvDetay entry;
        entry.Adi = xmlTextAt(node, u"ad"_s);
        entry.Kodu = xmlTextAt(node, u"kod"_s);
        entry.Tutar = number(node, u"matrah"_s);
        entry.KdvOran = number(node, u"oran"_s);
        entry.KdvTutar = number(node, u"vergiTutari"_s);
        entry.KdvsizlikNedeni = xmlTextAt(node, u"muafiyetSebebi"_s);
        return entry;
    }

    QString styleSheetText(const QString &base64)
    {
        QByteArray bytes = base64.toLatin1();
        // Line breaks and blanks inside the base64 text are reduced to single spaces and then
        // removed before decoding.
        bytes = bytes.simplified().replace(' ', QByteArray());
        QString text = QString::fromUtf8(QByteArray::fromBase64(bytes)).trimmed();
        // Drops one stray character ahead of the markup: "?<xsl" becomes "<xsl". Text that already
        // starts with its only "<" is left alone.
        if (text.size() > 1 && text.at(1) == u'<')
            text.remove(0, 1);
        return text;
    }

    // Gives the invoice type as seen from the other side, since the answer goes back to the
    // invoice's sender: ALIS becomes SATIS and SATIS becomes ALIS. IHRACKAYITLI is reported as
    // SATIS, and other types keep their own name.
    QString senderSideType(TEFFaturaTip type)
    {
        switch (type) {
        case TEFFaturaTip::ALIS:
            return u"SATIS"_s;
        case TEFFaturaTip::SATIS:
            return u"ALIS"_s;
        case TEFFaturaTip::IHRACKAYITLI:
            return u"SATIS"_s;
        default:
            return enumName(type);
        }
    }

} // namespace

EfXmlDocument BuildSimpleInvoiceXml(TEFFatura &inv)
{
    // The declaration names the encoding, as the service expects; the writer's own would not.
    QString out = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s;
    Writer w(&out);
    w.start(u"fatura"_s);
    w.xml().writeAttribute(u"xmlns:xsi"_s, u"http://www.w3.org/2001/XMLSchema"_s);
    w.text(u"faturaId"_s, QString());
    w.text(u"faturaNo"_s, inv.EFaturaNo);
    w.text(u"faturaTarihi"_s, efDateText(inv.Tarih));
    w.text(u"faturaZamani"_s, u"00:00:00"_s);
    w.text(u"faturaTipi"_s, enumName(inv.FaturaTipi));
    w.text(u"faturaTuru"_s, enumName(inv.FaturaTuru));
    // Only a due date from 2001 onwards is written, so an unset or placeholder date such as one in
    // 1899 leaves the element out.
    if (inv.Vade.isValid() && inv.Vade.date().year() > 2000)
        w.text(u"sonOdemeTarihi"_s, efDateText(inv.Vade));
    w.text(u"paraBirimi"_s, currencyCode(inv));

    // party skips an empty city or district, so the buyer's are filled in first to make both
    // elements appear. This changes the caller's invoice, which is why the parameter is not const;
    // the seller's address is not filled in this way.
    if (inv.AliciFirma.Sehir.isEmpty())
        inv.AliciFirma.Sehir = u"Turkiye"_s;
    if (inv.AliciFirma.Ilce.isEmpty())
        inv.AliciFirma.Ilce = u"Turkiye"_s;
    w.party(u"alici"_s, inv.AliciFirma);
    w.party(u"satici"_s, inv.GonderenFirma);

    int position = 0;
    for (const TEFFaturaDetay &l : inv.FaturaDetaylari()) {
        w.start(u"faturaSatir"_s);
        // Rows are numbered from 1 in list order, whatever number a line may carry itself.
        w.text(u"siraNo"_s, QString::number(++position));
        w.textIfAny(u"saticiUrunKodu"_s, l.SaticiKodu);
        w.textIfAny(u"aliciUrunKodu"_s, l.AliciKodu);
        w.text(u"urunAdi"_s, l.UrunAdi);
        w.textIfAny(u"ureticiUrunKodu"_s, l.UreticiKodu);
        w.textIfAny(u"tanim"_s, l.Aciklama);
        w.text(u"birimKodu"_s, l.BirimKodu().remove(u'_'));
        w.amount(u"birimFiyat"_s, l.BirimFiyat, kFine);
        w.amount(u"miktar"_s, l.Adet, kFine);
        w.amount(u"malHizmetMiktari"_s, l.Adet * l.BirimFiyat, kFine);
        // The rate goes out as a fraction and the amount as gross less AraToplam: 10 pieces at 5
        // with IndirimOran 20 and AraToplam 40 give 0.2 and 10. Without a discount both elements
        // are absent.
        if (l.IndirimOran > 0) {
            w.amount(u"iskontoOrani"_s, l.IndirimOran / 100, kFine);
            w.amount(u"iskontoTutari"_s, l.BirimFiyat * l.Adet - l.AraToplam, kFine);
        }
        w.start(u"vergiler"_s);
        w.amount(u"toplamVergiTutari"_s, l.KdvTutar, kMoney);
        for (const TEFKdvDetay &entry : l.KdvDagilim)
            w.tax(entry);
        w.end();
        w.end();
    }

    w.amount(u"toplamMalHizmetMiktari"_s, inv.Toplam, kMoney);
    if (inv.Indirim > 0)
        w.amount(u"toplamIskontoTutari"_s, inv.Indirim, kMoney);
    w.amount(u"vergiHaricToplam"_s, inv.NetToplam, kMoney);
    w.amount(u"vergiDahilTutar"_s, inv.GenelToplam, kMoney);
    w.amount(u"odenecekTutar"_s, inv.GenelToplam, kMoney);
    w.start(u"vergiler"_s);
    w.amount(u"toplamVergiTutari"_s, inv.KdvTutar, kMoney);
    for (const TEFKdvDetay &entry : inv.KdvDetay())
        w.tax(entry);
    w.end();
    // The element faturaNot can occur twice, first with the Yaziyla text and then with the
    // invoice's own note. The reader joins them, so both come back in Aciklama.
    w.text(u"faturaNot"_s, u"Yalnız : "_s + inv.Yaziyla());
    w.textIfAny(u"faturaNot"_s, inv.Aciklama);
    w.end();
    w.xml().writeEndDocument();
    // QXmlStreamWriter only remembers an error and does not throw, so one test after the last
    // write covers the whole document.
    if (w.xml().hasError())
        throw EfError(
            u"Fatura belgesi oluşturulamadı: metinlerde XML'de yer alamayan karakterler var."_s);
    // The writer still points at this string, so nothing may be written through it once the string
    // is moved away.
    return EfXmlDocument(std::move(out));
}

std::unique_ptr<TEFFatura> ReadSimpleInvoiceXml(const QString &xml)
{
    const QDomDocument doc = parseReceivedXml(xml);
    const QDomElement root = doc.documentElement();
    auto inv = std::make_unique<TEFFatura>();

    const QString profile = xmlTextAt(root, u"faturaTuru"_s).toUpper();
    // An unknown or missing faturaTuru matches none of the four values and leaves FaturaTuru as
    // the new invoice had it.
    for (TEFFaturaTur value : { TEFFaturaTur::TEMELFATURA, TEFFaturaTur::TICARIFATURA,
             TEFFaturaTur::YOLCUBERABERFATURA, TEFFaturaTur::EARSIVFATURA }) {
        if (profile.compare(enumName(value), Qt::CaseInsensitive) == 0)
            inv->FaturaTuru = value;
    }
    inv->setUUID(xmlTextAt(root, u"faturaId"_s));
    const QString currency = xmlTextAt(root, u"paraBirimi"_s);
    inv->Doviz = currency == u"TRY" ? TEFDovizCins::TRL
                                    : static_cast<TEFDovizCins>(TEFFatura::DovizFromText(currency));

    // Both parties have the same layout, so one pass through pointers into the invoice fills them
    // in turn.
    for (const auto &[name, party] : { std::pair { u"alici"_s, &inv->AliciFirma },
             std::pair { u"satici"_s, &inv->GonderenFirma } }) {
        const QDomNode node = FindChildNode(root, name);
        party->setVergiNosu(xmlTextAt(node, u"vergiNo"_s));
        party->VergiDairesi = xmlTextAt(node, u"vergiDairesi"_s);
        party->Unvani = xmlTextAt(node, u"unvan"_s);
        party->Ulke = xmlTextAt(node, u"ulke"_s);
        party->Sehir = xmlTextAt(node, u"sehir"_s);
        party->Ilce = xmlTextAt(node, u"ilce"_s);
    }

    int count = 0;
    // Rows must follow one another directly: the first sibling with another name ends the list.
    // The tax, note and attachment loops below work the same way.
    for (QDomNode node = FindChildNode(root, u"faturaSatir"_s);
         !node.isNull() && node.nodeName() == u"faturaSatir"; node = node.nextSibling()) {
        ++count;
        TEFFaturaDetay line;
        const QString unit = xmlTextAt(node, u"birimKodu"_s);
        // A missing unit is treated like an unknown one and stops the whole read. The message
        // carries the row's position in the document, counted from 1, not its siraNo.
        const int birim = unit.isEmpty() ? -1 : TEFFaturaDetay::BirimFromText(unit);
        if (birim < 0)
            throw EfError(u"Birim cinsi bulunamadı! Satır No :"_s + QString::number(count));
        line.Birim = static_cast<TEFBirimCins>(birim);
        line.Adet = number(node, u"miktar"_s);
        // A missing or zero quantity counts as one piece, so a row with only a unit price of 50
        // still gets an AraToplam of 50.
        if (line.Adet == 0)
            line.Adet = 1;
        line.AliciKodu = xmlTextAt(node, u"aliciUrunKodu"_s);
        line.SaticiKodu = xmlTextAt(node, u"saticiUrunKodu"_s);
        line.UreticiKodu = xmlTextAt(node, u"ureticiUrunKodu"_s);
        line.UrunAdi = xmlTextAt(node, u"urunAdi"_s);
        line.Aciklama = xmlTextAt(node, u"tanim"_s);
        const QDomNode taxes = FindChildNode(node, u"vergiler"_s);
        for (QDomNode tax = FindChildNode(taxes, u"vergi"_s);
             !tax.isNull() && tax.nodeName() == u"vergi"; tax = tax.nextSibling()) {
            const QString code = xmlTextAt(tax, u"kod"_s);
            // Entries with code 0015 fill the line's VAT and any other code fills its Tevkifat
            // fields. With several 0015 entries all are added to the line, but KdvOran and
            // KdvTutar keep the last one's values.
            if (code == u"0015") {
                const TEFKdvDetay entry = vatEntry(tax);
                line.AddKdvDetay(entry);
                line.KdvOran = entry.KdvOran;
                line.KdvTutar = entry.KdvTutar;
            } else {
                line.TevkifatAciklama = xmlTextAt(tax, u"ad"_s);
                bool ok = false;
                const QString bracketed = TextBetween(line.TevkifatAciklama, u'[', u']');
                const int value = bracketed.toInt(&ok);
                // A non-zero number in square brackets within the name takes precedence over kod:
                // "Hizmet [603]" gives "603", while "Hizmet" or "Hizmet [abc]" falls back to kod.
                line.TevkifatKodu = ok && value != 0 ? bracketed : code;
                line.TevkifatOran = number(tax, u"oran"_s);
            }
        }
        line.BirimFiyat = number(node, u"birimFiyat"_s);
        if (line.BirimFiyat * line.Adet > 0)
            line.AraToplam = line.BirimFiyat * line.Adet;
        // The percentage is worked out from the discount amount, not read from iskontoOrani: an
        // amount of 10 on an AraToplam of 50 gives 20. The test also prevents a division by zero
        // for rows without a price.
        if (line.AraToplam > 0)
            line.IndirimOran = number(node, u"iskontoTutari"_s) / line.AraToplam * 100;
        inv->AddFaturaDetay(std::move(line));
    }

    // The totals are taken from the document and not added up from the lines.
    inv->Toplam = number(root, u"toplamMalHizmetMiktari"_s);
    inv->Indirim = number(root, u"toplamIskontoTutari"_s);
    inv->NetToplam = number(root, u"vergiHaricToplam"_s);
    inv->GenelToplam = number(root, u"odenecekTutar"_s);
    // Tax and Tevkifat are differences of the totals: with 100 before tax, 120 including tax and
    // 110 payable, KdvTutar is 10 and TevkifatTutar is 10. GenelToplam and NetToplam must
    // therefore be set first.
    inv->KdvTutar = inv->GenelToplam - inv->NetToplam;
    inv->TevkifatTutar = number(root, u"vergiDahilTutar"_s) - inv->GenelToplam;

    TEF_ArrayOfKdvDetay subtotals;
    for (QDomNode tax = FindChildNode(FindChildNode(root, u"vergiler"_s), u"vergi"_s);
         !tax.isNull() && tax.nodeName() == u"vergi"; tax = tax.nextSibling()) {
        if (xmlTextAt(tax, u"kod"_s) != u"0015")
            continue;
        TEFKdvDetay entry = vatEntry(tax);
        // The number counts kept entries only, so a skipped tax of another code leaves no gap in
        // the sequence.
        entry.SiraNo = int(subtotals.size()) + 1;
        subtotals.append(entry);
    }
    inv->setKdvDetay(subtotals);

    QString notes;
    // Each note is closed by a carriage return, the last one included.
    for (QDomNode note = FindChildNode(root, u"faturaNot"_s);
         !note.isNull() && note.nodeName() == u"faturaNot"; note = note.nextSibling())
        notes += xmlText(note) + u'\r';
    inv->Aciklama = notes;

    for (QDomNode ek = FindChildNode(root, u"ekler"_s); !ek.isNull() && ek.nodeName() == u"ekler";
         ek = ek.nextSibling()) {
        // Attachments of other kinds are passed over, and if several are marked xslt in any letter
        // case, the last one stays.
        if (xmlTextAt(ek, u"belgeTuru"_s).toLower() == u"xslt")
            inv->XSLT = styleSheetText(xmlTextAt(ek, u"icerik"_s));
    }
    return inv;
}

EfXmlDocument BuildSimpleResponseXml(const TEFFatura &inv)
{
    const TEFUygulamaYanit &answer = inv.UygulamaYaniti();
    QString code;
    // RET is spelled "RED" in the document. A value outside these three leaves code empty, and
    // cevapKodu is then written as an empty element.
    switch (answer.YanitKodu) {
    case TEFUygulamaYaniti::KABUL:
        code = u"KABUL"_s;
        break;
    case TEFUygulamaYaniti::RET:
        code = u"RED"_s;
        break;
    case TEFUygulamaYaniti::IADE:
        code = u"IADE"_s;
        break;
    default:
        break;
    }
    // The clock is read once, so cevapTarihi and cevapZamani belong to the same moment even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    QString out;
    Writer w(&out);
    w.start(u"uygulamaYaniti"_s);
    // The roles are swapped against the invoice: its sender receives the answer and its buyer is
    // the one who sends it.
    w.start(u"alici"_s);
    w.text(u"vergiNo"_s, inv.GonderenFirma.VergiNosu());
    w.text(u"etiket"_s, inv.Etiket);
    w.end();
    w.start(u"gonderici"_s);
    w.text(u"vergiNo"_s, inv.AliciFirma.VergiNosu());
    w.text(u"etiket"_s, inv.Etiket);
    w.end();
    w.text(u"faturaNo"_s, inv.FaturaNo);
    w.text(u"faturaId"_s, inv.UUID());
    w.text(u"cevapKodu"_s, code);
    w.text(u"cevapNotu"_s, answer.UygulamaYanitiNotu);
    w.text(u"faturaTipi"_s, senderSideType(inv.FaturaTipi));
    w.text(u"cevapTarihi"_s, now.toString(u"yyyy-MM-dd"_s));
    w.text(u"cevapZamani"_s, now.toString(u"HH:mm:ss"_s));
    w.end();
    // Tested before the copy is saved, so a document with writer errors reaches neither the disk
    // nor the caller.
    if (w.xml().hasError())
        throw EfError(
            u"Yanıt belgesi oluşturulamadı: metinlerde XML'de yer alamayan karakterler var."_s);
    // The copies folder may not exist yet when an answer is the workstation's first action.
    QDir().mkpath(efProgramFolder() + u"Actions_EFatura"_s);
    // The copy has to be written before the return, because moving the string away leaves nothing
    // dependable in it.
    SaveBytesToFile(out.toUtf8(), efProgramFolder() + u"Actions_EFatura/yanit.xml"_s);
    return EfXmlDocument(std::move(out));
}

} // namespace vp
