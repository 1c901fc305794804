#include "einvoice/xml/receivedxml.h"

#include "einvoice/util/eferror.h"
#include "einvoice/xml/xmlpath.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace vp {

QDomDocument parseReceivedXml(const QString &text)
{
    // No e-invoice document comes near this depth; a deeper one is refused before a tree is built
    // for it.
    constexpr int kMaxDepth = 256;
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw EfError(u"XML belgesi okunamadı: belge tipi tanımı (DOCTYPE) kabul edilmiyor."_s);
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth)
                throw EfError(u"XML belgesi okunamadı: öğeler çok derin iç içe."_s);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        throw EfError(u"XML belgesi okunamadı: %1 (satır %2, sütun %3)"_s.arg(reader.errorString())
                          .arg(reader.lineNumber())
                          .arg(reader.columnNumber()));
    }
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(text, true, &message, &line, &column) || doc.documentElement().isNull()) {
        throw EfError(
            u"XML belgesi okunamadı: %1 (satır %2, sütun %3)"_s.arg(message).arg(line).arg(column));
    }
    return doc;
}

QString xmlLocalName(const QDomNode &node)
{
    const QString local = node.localName();
    if (!local.isEmpty())
        return local;
    const QString name = node.nodeName();
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

QString xmlText(const QDomNode &node)
{
    return node.isNull() ? QString() : node.toElement().text();
}

QString xmlTextAt(const QDomNode &node, const QString &path)
{
    return xmlText(FindXmlNodeByPath(node, path));
}

} // namespace vp
