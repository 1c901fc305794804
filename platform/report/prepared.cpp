/*
 * Converts prepared reports to and from their file form, and to a plain text listing. save writes
 * pages and items as XML and packs it with gzip; load takes that or unpacked XML and rebuilds the
 * same structure. The two must agree on tag names, attribute names, separators and the values left
 * out as defaults, so a change in one needs its match in the other. saveFile and loadFile add the
 * disk access and the error text.
 */
#include "platform/report/prepared.h"

#include "platform/report/gzip.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::report {

// Rounds to two decimals and drops what is not needed: 3.999 gives "4", 12.5 gives "12.5" and
// 12.34 stays "12.34".
QString numberText(double v)
{
    const double r = std::round(v * 100) / 100;
    if (std::abs(r - std::round(r)) < 1e-9)
        return QString::number(qint64(std::round(r)));
    QString s = QString::number(r, 'f', 2);
    // One zero at most can be left to cut, because whole numbers have already returned above.
    if (s.endsWith(u'0'))
        s.chop(1);
    return s;
}

namespace {

    // These names are the XML tags that load compares against, and dump prints them for items
    // without text.
    QString kindName(PreparedItem::Kind k)
    {
        switch (k) {
        case PreparedItem::Kind::Text:
            return u"text"_s;
        case PreparedItem::Kind::Line:
            return u"line"_s;
        case PreparedItem::Kind::Rect:
            return u"rect"_s;
        case PreparedItem::Kind::Image:
            return u"image"_s;
        }
        return {};
    }

    // Keeps 12 significant digits, where numberText has two decimals, so that sizes and positions
    // survive saving and loading closely. Whole values are written without a fraction or an
    // exponent.
    QString precise(double v)
    {
        if (std::abs(v - std::round(v)) < 1e-9)
            return QString::number(qint64(std::round(v)));
        return QString::number(v, 'g', 12);
    }

    QString alignCode(HAlign h, VAlign v)
    {
        // The letters are indexed by the enum values, so their order must follow the enums here
        // and in alignFromCode.
        const char hs[] = { 'l', 'r', 'c', 'j' };
        const char vs[] = { 't', 'c', 'b' };
        return QString(QLatin1Char(hs[int(h)])) + QLatin1Char(vs[int(v)]);
    }

    // The position of each letter is the enum value: "rb" gives 1 and 2. A missing or unknown
    // letter falls back to 0, since indexOf answers -1 and qMax lifts it.
    void alignFromCode(const QString &c, HAlign &h, VAlign &v)
    {
        const QString hs = u"lrcj"_s;
        const QString vs = u"tcb"_s;
        h = HAlign(qMax<qsizetype>(0, c.size() > 0 ? hs.indexOf(c[0]) : 0));
        v = VAlign(qMax<qsizetype>(0, c.size() > 1 ? vs.indexOf(c[1]) : 0));
    }

} // namespace

QString PreparedReport::dump() const
{
    QString out;
    for (int p = 0; p < pages.size(); ++p) {
        for (const PreparedItem &it : pages[p].items) {
            QString text = it.kind == PreparedItem::Kind::Text ? it.text : kindName(it.kind);
            // Line breaks are written as a visible \n, so each item stays on one line of the
            // listing.
            text.replace(u'\n', u"\\n"_s);
            // The page number is filled in first and the strings together in a single pass, so a
            // "%2" inside an item's text is not taken for a placeholder.
            out += u"%1 | %2 | %3 | %4,%5 %6x%7 | %8\n"_s.arg(p + 1).arg(it.band, it.object,
                numberText(it.box.left()), numberText(it.box.top()), numberText(it.box.width()),
                numberText(it.box.height()), text);
        }
    }
    return out;
}

QByteArray PreparedReport::save() const
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(u"preparedReport"_s);
    w.writeAttribute(u"version"_s, u"1"_s);
    // Empty names and ordinary settings are left out, here and for dotMatrix, wordWrap, fill and
    // frame; load reads a missing attribute as that same default.
    if (!name.isEmpty())
        w.writeAttribute(u"name"_s, name);
    for (const PreparedPage &p : pages) {
        w.writeStartElement(u"page"_s);
        w.writeAttribute(u"width"_s, precise(p.widthMm));
        w.writeAttribute(u"height"_s, precise(p.heightMm));
        if (p.dotMatrix)
            w.writeAttribute(u"dotMatrix"_s, u"1"_s);
        for (const PreparedItem &it : p.items) {
            w.writeStartElement(kindName(it.kind));
            w.writeAttribute(u"band"_s, it.band);
            w.writeAttribute(u"object"_s, it.object);
            w.writeAttribute(u"box"_s,
                u"%1 %2 %3 %4"_s.arg(precise(it.box.left()), precise(it.box.top()),
                    precise(it.box.width()), precise(it.box.height())));
            if (it.kind == PreparedItem::Kind::Text) {
                // The parts are found by position between the bars. A bold italic font of size 10
                // gives name|10|bi|colour, and the middle part is empty when no style is set.
                w.writeAttribute(u"font"_s,
                    u"%1|%2|%3%4%5|%6"_s.arg(it.font.name, precise(it.font.size),
                        it.font.bold ? u"b"_s : QString(), it.font.italic ? u"i"_s : QString(),
                        it.font.underline ? u"u"_s : QString(), it.font.color));
                w.writeAttribute(u"align"_s, alignCode(it.hAlign, it.vAlign));
                if (!it.wordWrap)
                    w.writeAttribute(u"wordWrap"_s, u"0"_s);
            }
            if (!it.fill.isEmpty())
                w.writeAttribute(u"fill"_s, it.fill);
            // Lines keep their frame attribute even with no side set, because their width and
            // colour are stored there.
            if (it.frame.any() || it.kind == PreparedItem::Kind::Line) {
                QString sides;
                sides += it.frame.left ? u"l"_s : QString();
                sides += it.frame.top ? u"t"_s : QString();
                sides += it.frame.right ? u"r"_s : QString();
                sides += it.frame.bottom ? u"b"_s : QString();
                w.writeAttribute(
                    u"frame"_s, u"%1|%2|%3"_s.arg(sides, precise(it.frame.width), it.frame.color));
            }
            // Text goes in as it is, with the writer escaping it; picture bytes become Base64,
            // since XML cannot hold raw binary.
            if (it.kind == PreparedItem::Kind::Text)
                w.writeCharacters(it.text);
            else if (it.kind == PreparedItem::Kind::Image)
                w.writeCharacters(QString::fromLatin1(it.image.toBase64()));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return gzipCompress(xml);
}

// Everything is read into a separate report and assigned at the very end, so a failed load leaves
// this object unchanged.
bool PreparedReport::load(const QByteArray &bytes)
{
    QByteArray xml = bytes;
    // Bytes without the gzip signature are taken as plain XML.
    if (isGzip(bytes) && !gzipDecompress(bytes, xml))
        return false;
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != u"preparedReport"_s)
        return false;
    PreparedReport loaded;
    loaded.name = r.attributes().value(u"name"_s).toString();
    while (r.readNextStartElement()) {
        if (r.name() != u"page"_s) {
            // Steps over the unknown element with all its children, which would otherwise be read
            // as if they stood at page level.
            r.skipCurrentElement();
            continue;
        }
        PreparedPage page;
        // A missing or unreadable size becomes 0.
        page.widthMm = r.attributes().value(u"width"_s).toDouble();
        page.heightMm = r.attributes().value(u"height"_s).toDouble();
        page.dotMatrix = r.attributes().value(u"dotMatrix"_s) == u"1"_s;
        while (r.readNextStartElement()) {
            PreparedItem it;
            const QString tag = r.name().toString();
            // A text tag, like any unknown one, keeps the kind a new PreparedItem starts with.
            if (tag == u"line"_s)
                it.kind = PreparedItem::Kind::Line;
            else if (tag == u"rect"_s)
                it.kind = PreparedItem::Kind::Rect;
            else if (tag == u"image"_s)
                it.kind = PreparedItem::Kind::Image;
            const QXmlStreamAttributes a = r.attributes();
            it.band = a.value(u"band"_s).toString();
            it.object = a.value(u"object"_s).toString();
            const QStringList box = a.value(u"box"_s).toString().split(u' ');
            // With any other number of parts the box keeps its initial value.
            if (box.size() == 4)
                it.box = QRectF(
                    box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
            if (a.hasAttribute(u"font"_s)) {
                const QStringList f = a.value(u"font"_s).toString().split(u'|');
                // value() gives an empty string past the end of the list, so a shortened attribute
                // does not read out of range.
                it.font.name = f.value(0);
                it.font.size = f.value(1).toDouble();
                it.font.bold = f.value(2).contains(u'b');
                it.font.italic = f.value(2).contains(u'i');
                it.font.underline = f.value(2).contains(u'u');
                it.font.color = f.value(3);
            }
            alignFromCode(a.value(u"align"_s).toString(), it.hAlign, it.vAlign);
            // Only an explicit "0" turns wrapping off, matching save, which writes the attribute
            // just for that case.
            it.wordWrap = a.value(u"wordWrap"_s) != u"0"_s;
            it.fill = a.value(u"fill"_s).toString();
            if (a.hasAttribute(u"frame"_s)) {
                const QStringList f = a.value(u"frame"_s).toString().split(u'|');
                it.frame.left = f.value(0).contains(u'l');
                it.frame.top = f.value(0).contains(u't');
                it.frame.right = f.value(0).contains(u'r');
                it.frame.bottom = f.value(0).contains(u'b');
                it.frame.width = f.value(1).toDouble();
                it.frame.color = f.value(2);
            }
            // This moves the reader to the item's end tag, so the attributes had to be taken
            // before it. A nested element raises a reader error, caught after the loops.
            const QString content = r.readElementText();
            if (it.kind == PreparedItem::Kind::Text)
                it.text = content;
            else if (it.kind == PreparedItem::Kind::Image)
                it.image = QByteArray::fromBase64(content.toLatin1());
            page.items.append(it);
        }
        loaded.pages.append(page);
    }
    // Broken or cut-off XML merely ends the loops early; this check keeps the partial result from
    // being accepted.
    if (r.hasError())
        return false;
    *this = loaded;
    return true;
}

bool PreparedReport::saveFile(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure before
    // that leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(save()) < 0 || !f.commit()) {
        if (error)
            *error = path + u" yazılamadı: "_s + f.errorString();
        return false;
    }
    return true;
}

bool PreparedReport::loadFile(const QString &path, QString *error)
{
    QFile f(path);
    // The short circuit parses only an opened file; both kinds of failure give the same message.
    if (!f.open(QIODevice::ReadOnly) || !load(f.readAll())) {
        if (error)
            *error = path + u" hazır rapor dosyası okunamadı"_s;
        return false;
    }
    return true;
}

} // namespace vp::report
