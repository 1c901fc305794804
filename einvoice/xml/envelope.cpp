/*
 * Packs UBL documents into a StandardBusinessDocument envelope and takes them out again. Both
 * directions work on the text instead of a rebuilt tree: the offsets of a stream reader show where
 * an element begins and ends, and it is cut out as it stands. Building collects the payloads,
 * writes the header with an empty element list and then puts the payloads into that list. Reading
 * checks the whole envelope first and then passes each piece to the reader for invoices or
 * answers.
 */
#include "einvoice/xml/envelope.h"

#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/xml/receivedxml.h"
#include "einvoice/xml/ublcommon.h"
#include "einvoice/xml/ublreaders.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    const QString kHeaderNamespace
        = u"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader"_s;

    // The sh: prefix is written literally; it is declared by the attributes that
    // BuildPackageEnvelope puts on the root.
    void contact(QXmlStreamWriter &xml, const QString &value, const QString &type)
    {
        xml.writeStartElement(u"sh:ContactInformation"_s);
        xml.writeTextElement(u"sh:Contact"_s, value);
        xml.writeTextElement(u"sh:ContactTypeIdentifier"_s, type);
        xml.writeEndElement();
    }

    // The mailbox identifies the party; title and tax number follow as two contacts, told apart by
    // their type.
    void party(QXmlStreamWriter &xml, const QString &name, const TEFZarfBilgi &party)
    {
        xml.writeStartElement(name);
        xml.writeTextElement(u"sh:Identifier"_s, party.PostaKutusu);
        contact(xml, party.Unvani, u"UNVAN"_s);
        contact(xml, party.VergiNosu, u"VKN_TCKN"_s);
        xml.writeEndElement();
    }

    // Where the start tag just read begins: the reader's offset stands at its end, and no "<" can
    // stand inside a tag.
    qint64 startOfTag(const QString &text, const QXmlStreamReader &reader)
    {
        // Holds only right after a StartElement, before the reader moves on. For a tag covering
        // positions 3 to 11 the offset is 12, so the search runs back from 11 and ends at 3.
        return text.lastIndexOf(
            u'<' + reader.qualifiedName().toString(), reader.characterOffset() - 1);
    }

    // The payload's root element with everything below it, as its own text, without the prolog.
    QString rootElementText(const QString &text)
    {
        // Reads to the end although the start is known early, since an error further down would
        // otherwise get into the envelope. A DOCTYPE is rejected because XML does not allow one
        // inside an element.
        QXmlStreamReader reader(text);
        qint64 start = -1;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            // The test for a negative start lets only the first start tag, the root's, set the
            // position.
            if (token == QXmlStreamReader::StartElement && start < 0)
                start = startOfTag(text, reader);
            if (token == QXmlStreamReader::DTD)
                throw EfError(u"Zarflanacak belge belge tipi tanımı (DOCTYPE) içeremez."_s);
        }
        if (reader.hasError() || start < 0)
            throw EfError(u"Zarflanacak belge okunamadı: "_s
                + (reader.hasError() ? reader.errorString() : u"belge boş"_s));
        // Cutting here drops the XML declaration, which may not stand in the middle of the
        // envelope.
        return text.sliced(start).trimmed();
    }

    // Stream steps of the path lookup: enters the first child element of each name in turn; false
    // when a step finds nothing.
    bool enterPath(QXmlStreamReader &reader, const QStringList &steps)
    {
        // Each step searches among the children of the element entered before. On success the
        // reader stands on the last start tag, so the caller can still read its declarations.
        for (const QString &step : steps) {
            bool found = false;
            while (!found && !reader.atEnd()) {
                const QXmlStreamReader::TokenType token = reader.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    // Names are compared without their namespace. Other children are skipped
                    // whole, so an element of the same name deeper down does not match.
                    if (reader.name() == step)
                        found = true;
                    else
                        reader.skipCurrentElement();
                } else if (token == QXmlStreamReader::EndElement) {
                    // As children are skipped with their end tags, an end tag seen here is the
                    // parent's and nothing is left to search.
                    return false;
                }
            }
            if (!found)
                return false;
        }
        return true;
    }

    // Puts the declarations right after the element's name, before its own attributes. Prefixes
    // that the element declares itself must be left out by the caller, since a repeated attribute
    // is not well-formed.
    QString withDeclarations(const QString &element, const QXmlStreamNamespaceDeclarations &scope)
    {
        QString declarations;
        for (const QXmlStreamNamespaceDeclaration &d : scope) {
            const QString attribute
                = d.prefix().isEmpty() ? u"xmlns"_s : u"xmlns:"_s + d.prefix().toString();
            declarations
                += u' ' + attribute + u"=\""_s + d.namespaceUri().toString().toHtmlEscaped() + u'"';
        }
        // Starts behind the opening bracket and stops at the first blank, ">" or "/", where the
        // name ends.
        qsizetype at = 1;
        while (at < element.size() && !element.at(at).isSpace() && element.at(at) != u'>'
            && element.at(at) != u'/')
            ++at;
        return element.first(at) + declarations + element.sliced(at);
    }

    // The reader processes namespaces by default, so a prefix declared only on the envelope raises
    // an error here.
    bool standsAlone(const QString &element)
    {
        QXmlStreamReader reader(element);
        while (!reader.atEnd())
            reader.readNext();
        return !reader.hasError();
    }

} // namespace

EfXmlDocument BuildPackageEnvelope(const TEFZarfBilgi &sender, const TEFZarfBilgi &receiver,
    const QString &elementType, const EfXmlDocument &payload, const QString &instanceId,
    const QString &envelopeType)
{
    // A single document is a list of one, so its ElementCount is 1.
    return BuildPackageEnvelope(
        sender, receiver, elementType, QList<EfXmlDocument> { payload }, instanceId, envelopeType);
}

EfXmlDocument BuildPackageEnvelope(const TEFZarfBilgi &sender, const TEFZarfBilgi &receiver,
    const QString &elementType, const QList<EfXmlDocument> &payloads, const QString &instanceId,
    const QString &envelopeType)
{
    if (payloads.isEmpty())
        throw EfError(u"Zarflanacak belge yok."_s);
    // The payloads are read before anything is written, so an unusable one stops the work at once.
    QString body;
    for (const EfXmlDocument &payload : payloads)
        body += rootElementText(payload.text());
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartElement(u"sh:StandardBusinessDocument"_s);
    // Written as ordinary attributes, because the writer puts out the prefixed names as given and
    // declares nothing by itself.
    xml.writeAttribute(u"xmlns:xsi"_s, u"http://www.w3.org/2001/XMLSchema-instance"_s);
    xml.writeAttribute(u"xmlns:ef"_s, u"http://www.efatura.gov.tr/package-namespace"_s);
    xml.writeAttribute(u"xmlns:sh"_s, kHeaderNamespace);
    xml.writeAttribute(u"xsi:schemaLocation"_s, kHeaderNamespace + u" PackageProxy_1_2.xsd"_s);
    xml.writeStartElement(u"sh:StandardBusinessDocumentHeader"_s);
    xml.writeTextElement(u"sh:HeaderVersion"_s, u"1.0"_s);
    party(xml, u"sh:Sender"_s, sender);
    party(xml, u"sh:Receiver"_s, receiver);
    xml.writeStartElement(u"sh:DocumentIdentification"_s);
    xml.writeTextElement(u"sh:Standard"_s, QString());
    // The revenue administration takes envelopes of version 1.2 only.
    xml.writeTextElement(u"sh:TypeVersion"_s, u"1.2"_s);
    xml.writeTextElement(u"sh:InstanceIdentifier"_s, instanceId);
    xml.writeTextElement(u"sh:Type"_s, envelopeType);
    // Local time, without an offset from UTC.
    xml.writeTextElement(u"sh:CreationDateAndTime"_s,
        QDateTime::currentDateTime().toString(u"yyyy-MM-dd'T'HH:mm:ss"_s));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(u"ef:Package"_s);
    xml.writeStartElement(u"Elements"_s);
    xml.writeTextElement(u"ElementType"_s, elementType);
    // Each payload adds one root element, so three payloads give 3.
    xml.writeTextElement(u"ElementCount"_s, QString::number(payloads.size()));
    // Escaped texts never hold "<", so the empty list element is found only where it was written.
    xml.writeEmptyElement(u"ElementList"_s);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    // This concerns the envelope's own texts; the payloads were already read through in
    // rootElementText().
    if (xml.hasError())
        throw EfError(u"Zarf oluşturulamadı: metinlerde XML'de yer alamayan karakterler var."_s);
    // The payloads go in as raw text, since the writer would escape their markup. The text
    // searched for has to match what the writer emits for an empty element, character for
    // character.
    text.replace(u"<ElementList/>"_s, u"<ElementList>"_s + body + u"</ElementList>"_s);
    // The finished envelope passes the same check as one that is being read.
    checkReceivedXml(text);
    return EfXmlDocument(std::move(text));
}

namespace {

    // The XML texts of the child elements of the envelope's element list, from the first while
    // they are elements of the given namespace and local name; comments, processing instructions
    // and blanks between them are passed over. Each is the child's own text from the envelope (so
    // that a signature over it still holds), with the namespaces it takes from the envelope
    // declared on it when it cannot stand alone without them.
    QStringList envelopeElementTexts(
        const QString &envelopeXml, const QString &ns, const QString &name)
    {
        // The whole envelope must be sound before any part of it is handed on.
        checkReceivedXml(envelopeXml);
        QStringList texts;
        QXmlStreamReader reader(envelopeXml);
        // The document element, then the package's element list below it.
        while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) { }
        // The namespaces in force at the element list, gathered from the envelope's elements on
        // the way down.
        QXmlStreamNamespaceDeclarations scope;
        // An inner declaration replaces an outer one of the same prefix, as scoping in XML does.
        const auto keep = [&scope](const QXmlStreamNamespaceDeclarations &declared) {
            for (const QXmlStreamNamespaceDeclaration &d : declared) {
                scope.removeIf([&d](const QXmlStreamNamespaceDeclaration &s) {
                    return s.prefix() == d.prefix();
                });
                scope.append(d);
            }
        };
        keep(reader.namespaceDeclarations());
        // Entered one step at a time, because the reader gives only the declarations of the
        // element it stands on. An envelope that lacks a step gives an empty list, not an error.
        for (const QString &step : { u"Package"_s, u"Elements"_s, u"ElementList"_s }) {
            if (!enterPath(reader, { step }))
                return texts;
            keep(reader.namespaceDeclarations());
        }
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if ((token == QXmlStreamReader::Characters && reader.isWhitespace())
                || token == QXmlStreamReader::Comment
                || token == QXmlStreamReader::ProcessingInstruction)
                continue;
            // The list's own end tag stops the loop, and so does the first element of another
            // kind; what follows it is not looked at.
            if (token != QXmlStreamReader::StartElement || reader.name() != name
                || reader.namespaceUri() != ns)
                break;
            // The position and the element's declarations must be taken before
            // skipCurrentElement() moves the reader off the start tag.
            const qint64 before = startOfTag(envelopeXml, reader);
            QXmlStreamNamespaceDeclarations inherited;
            const QXmlStreamNamespaceDeclarations own = reader.namespaceDeclarations();
            for (const QXmlStreamNamespaceDeclaration &d : scope) {
                // A prefix that the element declares itself is not inherited; its own meaning
                // holds.
                const bool redeclared = std::any_of(
                    own.begin(), own.end(), [&d](const QXmlStreamNamespaceDeclaration &o) {
                        return o.prefix() == d.prefix();
                    });
                if (!redeclared)
                    inherited.append(d);
            }
            reader.skipCurrentElement();
            // After the skip the offset stands just behind the end tag: from 200 to an offset of
            // 950, 750 characters are cut.
            const QString element = envelopeXml.mid(before, reader.characterOffset() - before);
            // The untouched text is preferred; declarations are added only when it fails to parse
            // alone.
            texts.append(standsAlone(element) ? element : withDeclarations(element, inherited));
        }
        return texts;
    }

} // namespace

// The invoices keep the envelope's order, and each holds in OzgunXML the very text it was read
// from.
std::vector<std::unique_ptr<TEFFatura>> ReadEnvelopeInvoices(const EfXmlDocument &envelope)
{
    std::vector<std::unique_ptr<TEFFatura>> invoices;
    for (const QString &text :
        envelopeElementTexts(envelope.text(), kUblInvoiceNamespace, u"Invoice"_s)) {
        auto invoice = ReadUblInvoice(text);
        invoice->OzgunXML = text;
        invoices.push_back(std::move(invoice));
    }
    return invoices;
}

// Cuts out the texts of all leading invoices but reads only the first; null when the element list
// does not begin with an invoice.
std::unique_ptr<TEFFatura> ReadEnvelopeFirstInvoice(const QString &envelopeXml)
{
    const QStringList texts = envelopeElementTexts(envelopeXml, kUblInvoiceNamespace, u"Invoice"_s);
    if (texts.isEmpty())
        return nullptr;
    auto invoice = ReadUblInvoice(texts.first());
    invoice->OzgunXML = texts.first();
    return invoice;
}

// Gives an empty list when the element list does not begin with an application response, as in an
// envelope of invoices.
QList<TEFUygulamaYanit> ReadEnvelopeResponses(const EfXmlDocument &envelope)
{
    QList<TEFUygulamaYanit> answers;
    for (const QString &text : envelopeElementTexts(
             envelope.text(), kUblApplicationResponseNamespace, u"ApplicationResponse"_s))
        answers.append(ReadApplicationResponse(text));
    return answers;
}

} // namespace vp
