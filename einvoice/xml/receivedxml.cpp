/*
 * Guards the way in for XML from outside and offers small helpers for reading the resulting tree.
 * parseReceivedXml first runs checkReceivedXml, which tests the length, counts attributes on the
 * raw text and then streams through the document; only when that passes is the DOM tree built.
 * Refusals go through refuse and so reach the caller as EfError. The text helpers keep no state
 * and give empty text where a node is missing.
 */
#include "einvoice/xml/receivedxml.h"

#include "einvoice/util/eferror.h"
#include "einvoice/xml/xmlpath.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    [[noreturn]] void refuse(const QString &why)
    {
        throw EfError(u"XML belgesi okunamadı: "_s + why);
    }

    // Counts the attributes of every start tag on the raw text: a "=" outside quotes stands for
    // one. Comments, character data sections and processing instructions are stepped over as the
    // parser steps over them; where the text stops being well-formed the parser stops too, so the
    // count stops there.
    void checkAttributeCounts(QStringView text)
    {
        const qsizetype size = text.size();
        qsizetype at = 0;
        // Gives the position behind the closing mark, or the end of the text when there is none,
        // which also ends the outer loop. The callers start the search behind the opening mark, so
        // "<!-->" does not close itself.
        const auto skipPast = [&](QStringView end, qsizetype from) {
            const qsizetype found = text.indexOf(end, from);
            return found < 0 ? size : found + end.size();
        };
        while ((at = text.indexOf(u'<', at)) >= 0 && at + 1 < size) {
            const QStringView rest = text.sliced(at);
            if (rest.startsWith(u"<!--")) {
                at = skipPast(u"-->", at + 4);
            } else if (rest.startsWith(u"<![CDATA[")) {
                at = skipPast(u"]]>", at + 9);
            } else if (rest.startsWith(u"<?")) {
                at = skipPast(u"?>", at + 2);
            } else if (rest[1] == u'!' || rest[1] == u'/') {
                at += 2;
            } else {
                int attributes = 0;
                QChar quote;
                for (++at; at < size; ++at) {
                    const QChar c = text[at];
                    if (!quote.isNull()) {
                        // Only the quote character that opened a value closes it, so <a b="x='1'">
                        // counts one attribute. A "<" inside a value is not well-formed, so the
                        // count ends there.
                        if (c == quote)
                            quote = QChar();
                        else if (c == u'<')
                            return;
                    } else if (c == u'"' || c == u'\'') {
                        quote = c;
                    } else if (c == u'=') {
                        if (++attributes > kReceivedXmlMaxAttributes)
                            refuse(u"bir öğede en çok %1 nitelik olabilir."_s.arg(
                                kReceivedXmlMaxAttributes));
                    } else if (c == u'>' || c == u'<') {
                        // The position stays on this character, so a "<" that cuts a tag short is
                        // looked at by the outer loop as the next markup.
                        break;
                    }
                }
            }
        }
    }

} // namespace

void checkReceivedXml(const QString &text)
{
    if (text.size() > kReceivedXmlMaxSize) {
        refuse(u"belge çok büyük (%1 karakter; en çok %2 karakter okunur)."_s.arg(text.size())
                   .arg(kReceivedXmlMaxSize));
    }
    checkAttributeCounts(text);
    QXmlStreamReader reader(text);
    int depth = 0;
    int elements = 0;
    // atEnd also turns true on an error, so the loop stops at the first malformed spot and
    // hasError is asked afterwards. refuse does not return, so the DTD case cannot run on into
    // StartElement.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            refuse(u"belge tipi tanımı (DOCTYPE) kabul edilmiyor."_s);
        case QXmlStreamReader::StartElement:
            // The root has depth 1, so 256 nested levels pass and the 257th is refused.
            if (++depth > kReceivedXmlMaxDepth)
                refuse(u"öğeler çok derin iç içe."_s);
            if (++elements > kReceivedXmlMaxElements)
                refuse(u"belgede en çok %1 öğe olabilir."_s.arg(kReceivedXmlMaxElements));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        refuse(u"%1 (satır %2, sütun %3)"_s.arg(reader.errorString())
                   .arg(reader.lineNumber())
                   .arg(reader.columnNumber()));
    }
}

QDomDocument parseReceivedXml(const QString &text)
{
    checkReceivedXml(text);
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    // The second argument turns on namespace processing, which is what fills localName for
    // xmlLocalName.
    if (!doc.setContent(text, true, &message, &line, &column) || doc.documentElement().isNull())
        refuse(u"%1 (satır %2, sütun %3)"_s.arg(message).arg(line).arg(column));
    return doc;
}

QString xmlLocalName(const QDomNode &node)
{
    const QString local = node.localName();
    // localName is empty for nodes made without namespace processing; the part behind the colon
    // then serves, so "a:b" gives "b".
    if (!local.isEmpty())
        return local;
    const QString name = node.nodeName();
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

QString xmlText(const QDomNode &node)
{
    // text() also joins the text of nested elements, and a node that is not an element gives empty
    // text.
    return node.isNull() ? QString() : node.toElement().text();
}

QString xmlTextAt(const QDomNode &node, const QString &path)
{
    return xmlText(FindXmlNodeByPath(node, path));
}

} // namespace vp
