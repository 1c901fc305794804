/*
 * Reads and writes report designs as XML, plain or gzip-compressed. readDesign unpacks the bytes,
 * looks at the root element and hands the parser to Reader for the program's own format or to
 * ForeignReader for another one; the result is built in a separate Report and swapped in on
 * success alone. Writer is the mirror of Reader: it leaves out many attributes that hold their
 * default, and writes back the attributes and elements that Reader stored as unknown, so the two
 * must change together. saveDesignFile keeps a copy of an imported file before writing over it.
 */
#include "platform/report/designfile.h"

#include "platform/report/gzip.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vp::report {

namespace {

    // Whole numbers are written without a decimal point and others with at most four decimals:
    // 12.5 becomes "12.5000" and then "12.5". The tolerance of 1e-9 lets a computed 2.9999999999
    // come out as "3".
    QString num(double v)
    {
        if (std::abs(v - std::round(v)) < 1e-9)
            return QString::number(qint64(std::round(v)));
        QString s = QString::number(v, 'f', 4);
        // The chopping stops at the point, so zeros of the whole part stay: 99.99999 rounds to
        // "100.0000", loses its four decimals and then the point, and ends as "100".
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        return s;
    }

    QString boolText(bool b) { return b ? u"1"_s : u"0"_s; }

    bool toBool(const QString &v)
    {
        const QString t = v.trimmed().toLower();
        return t == u"1"_s || t == u"true"_s || t == u"yes"_s;
    }

    // The number is parsed with a decimal point whatever the user's locale, matching what num
    // writes; "12,5" is not a number here and gives 0, as does an empty value.
    double toNumber(const QString &v)
    {
        bool ok = false;
        const double d = v.trimmed().toDouble(&ok);
        return ok ? d : 0;
    }

    QString hAlignName(HAlign a)
    {
        switch (a) {
        case HAlign::Left:
            return u"left"_s;
        case HAlign::Right:
            return u"right"_s;
        case HAlign::Center:
            return u"center"_s;
        case HAlign::Justify:
            return u"justify"_s;
        }
        return {};
    }

    QString vAlignName(VAlign a)
    {
        switch (a) {
        case VAlign::Top:
            return u"top"_s;
        case VAlign::Center:
            return u"center"_s;
        case VAlign::Bottom:
            return u"bottom"_s;
        }
        return {};
    }

    QString bandAlignName(BandAlign a)
    {
        switch (a) {
        case BandAlign::None:
            return u"none"_s;
        case BandAlign::Width:
            return u"width"_s;
        case BandAlign::Center:
            return u"center"_s;
        }
        return {};
    }

    // Enumerated values match by their end, so that "haRight" reads as "right".
    bool endsWithWord(const QString &value, const QString &word)
    {
        return value.trimmed().endsWith(word, Qt::CaseInsensitive);
    }

    // Text that matches no word falls back to Left, so an unknown value does not stop the load.
    // "haBlock" ends with "block" and becomes Justify, the same as "justify".
    HAlign hAlignFrom(const QString &v)
    {
        if (endsWithWord(v, u"right"_s))
            return HAlign::Right;
        if (endsWithWord(v, u"center"_s))
            return HAlign::Center;
        if (endsWithWord(v, u"justify"_s) || endsWithWord(v, u"block"_s))
            return HAlign::Justify;
        return HAlign::Left;
    }

    VAlign vAlignFrom(const QString &v)
    {
        if (endsWithWord(v, u"center"_s))
            return VAlign::Center;
        if (endsWithWord(v, u"bottom"_s))
            return VAlign::Bottom;
        return VAlign::Top;
    }

    BandAlign bandAlignFrom(const QString &v)
    {
        if (endsWithWord(v, u"width"_s))
            return BandAlign::Width;
        if (endsWithWord(v, u"center"_s))
            return BandAlign::Center;
        return BandAlign::None;
    }

    QString frameSides(const Frame &f)
    {
        QStringList sides;
        if (f.left)
            sides << u"left"_s;
        if (f.top)
            sides << u"top"_s;
        if (f.right)
            sides << u"right"_s;
        if (f.bottom)
            sides << u"bottom"_s;
        return sides.join(u',');
    }

    // The list replaces all four sides: a side that is not named is switched off, and an empty
    // value switches off the four of them.
    void setFrameSides(Frame &f, const QString &v)
    {
        const QStringList sides = v.toLower().split(u',', Qt::SkipEmptyParts);
        f.left = sides.contains(u"left"_s);
        f.top = sides.contains(u"top"_s);
        f.right = sides.contains(u"right"_s);
        f.bottom = sides.contains(u"bottom"_s);
    }

    // ---- writing ------------------------------------------------------------------------------

    class Writer
    {
    public:
        // Auto-formatting is the normal state and is switched off around elements whose text
        // matters, since the indentation would become part of that text.
        explicit Writer(QByteArray *out)
            : w(out)
        {
            w.setAutoFormatting(true);
            w.setAutoFormattingIndent(1);
        }

        // Attributes must follow directly on the start of their element; once text or a child is
        // written, the XML writer can no longer add them to it.
        void attr(const QString &name, const QString &value) { w.writeAttribute(name, value); }
        void attrIf(bool cond, const QString &name, const QString &value)
        {
            if (cond)
                attr(name, value);
        }

        // An XML element may not carry the same attribute twice. That holds because Reader stores
        // here the names that it did not take itself, so a name added to Writer must be added to
        // Reader too.
        void unknownAttributes(const Unknowns &u)
        {
            for (const auto &a : u.attributes)
                w.writeAttribute(a.first, a.second);
        }

        void unknownElements(const Unknowns &u)
        {
            for (const QString &xml : u.elements) {
                QXmlStreamReader r(xml);
                while (!r.atEnd()) {
                    r.readNext();
                    // Parsing a fragment yields document start and end tokens of its own; copied
                    // along, they would put a second XML declaration in the middle of the file.
                    if (r.isStartDocument() || r.isEndDocument() || r.isDTD())
                        continue;
                    w.writeCurrentToken(r);
                }
            }
        }

        // Values equal to those of a default Font are left out, and the reader starts from the
        // same default. Changing a default in Font therefore changes the meaning of designs
        // already saved. `always` forces the name out, for the case where the presence of the
        // attribute matters in itself.
        void font(const Font &f, const QString &prefix, bool always = false)
        {
            const Font d;
            attrIf(f.name != d.name || always, prefix + u".name"_s, f.name);
            attrIf(f.size != d.size, prefix + u".size"_s, num(f.size));
            attrIf(f.bold, prefix + u".bold"_s, u"1"_s);
            attrIf(f.italic, prefix + u".italic"_s, u"1"_s);
            attrIf(f.underline, prefix + u".underline"_s, u"1"_s);
            attrIf(!f.color.isEmpty(), prefix + u".color"_s, f.color);
        }

        void frame(const Frame &f)
        {
            attrIf(f.any(), u"frame"_s, frameSides(f));
            attrIf(f.width != 1, u"frame.width"_s, num(f.width));
            attrIf(!f.color.isEmpty(), u"frame.color"_s, f.color);
        }

        void report(const Report &r)
        {
            w.writeStartDocument();
            w.writeStartElement(u"report"_s);
            attr(u"version"_s, u"1"_s);
            attrIf(r.compressed, u"compressed"_s, u"1"_s);
            attrIf(r.scriptLanguage != u"PascalScript"_s, u"scriptLanguage"_s, r.scriptLanguage);
            unknownAttributes(r.unknowns);
            if (!r.datasets.isEmpty()) {
                w.writeStartElement(u"datasets"_s);
                for (const QString &d : r.datasets) {
                    w.writeEmptyElement(u"dataset"_s);
                    attr(u"name"_s, d);
                }
                w.writeEndElement();
            }
            if (!r.variables.isEmpty()) {
                w.writeStartElement(u"variables"_s);
                for (const Variable &v : r.variables)
                    textElement(u"variable"_s, v.name, v.value);
                w.writeEndElement();
            }
            if (!r.styles.isEmpty()) {
                w.writeStartElement(u"styles"_s);
                for (const Style &s : r.styles) {
                    w.writeEmptyElement(u"style"_s);
                    attr(u"name"_s, s.name);
                    font(s.font, u"font"_s);
                    attrIf(!s.fill.isEmpty(), u"fill"_s, s.fill);
                    frame(s.frame);
                }
                w.writeEndElement();
            }
            if (!r.script.isEmpty())
                w.writeTextElement(u"script"_s, r.script);
            // A data page with no queries but with unknown content is still written; otherwise
            // that content would be lost on save.
            if (!r.queries.isEmpty() || !r.dataPageUnknowns.isEmpty()) {
                w.writeStartElement(u"dataPage"_s);
                attr(u"name"_s, u"Data"_s);
                unknownAttributes(r.dataPageUnknowns);
                for (const QueryDataset &q : r.queries) {
                    w.writeStartElement(u"query"_s);
                    attr(u"name"_s, q.name);
                    unknownAttributes(q.unknowns);
                    // White space added here would be read back as part of the SQL. Unknown child
                    // elements go before the SQL because Reader keeps just the text after the last
                    // child.
                    w.setAutoFormatting(false);
                    unknownElements(q.unknowns);
                    if (!q.sql.isEmpty())
                        w.writeCharacters(q.sql);
                    w.writeEndElement();
                    w.setAutoFormatting(true);
                }
                unknownElements(r.dataPageUnknowns);
                w.writeEndElement();
            }
            for (const auto &p : r.pages)
                page(*p);
            // Unknown elements are gathered at the end, so their place among the known ones is not
            // kept, while their own order is.
            unknownElements(r.unknowns);
            w.writeEndElement();
            w.writeEndDocument();
        }

        void textElement(const QString &tag, const QString &name, const QString &text)
        {
            if (text.isEmpty()) {
                w.writeEmptyElement(tag);
                attr(u"name"_s, name);
                return;
            }
            w.writeStartElement(tag);
            attr(u"name"_s, name);
            w.writeCharacters(text);
            w.writeEndElement();
        }

        void page(const Page &p)
        {
            // A new Page supplies the defaults to compare with; Reader fills a new Page too, so a
            // left-out attribute comes back with the same value.
            const Page d;
            w.writeStartElement(u"page"_s);
            attr(u"name"_s, p.name);
            attrIf(p.kind != d.kind, u"kind"_s, u"dotMatrix"_s);
            attrIf(p.paper != d.paper, u"paper"_s, QString::number(p.paper));
            attrIf(p.paperWidth != d.paperWidth, u"width"_s, num(p.paperWidth));
            attrIf(p.paperHeight != d.paperHeight, u"height"_s, num(p.paperHeight));
            attrIf(p.orientation != d.orientation, u"orientation"_s, u"landscape"_s);
            attrIf(p.leftMargin != d.leftMargin, u"left"_s, num(p.leftMargin));
            attrIf(p.rightMargin != d.rightMargin, u"right"_s, num(p.rightMargin));
            attrIf(p.topMargin != d.topMargin, u"top"_s, num(p.topMargin));
            attrIf(p.bottomMargin != d.bottomMargin, u"bottom"_s, num(p.bottomMargin));
            unknownAttributes(p.unknowns);
            for (const auto &b : p.bands)
                band(*b);
            for (const auto &o : p.objects)
                object(*o);
            unknownElements(p.unknowns);
            w.writeEndElement();
        }

        void band(const Band &b)
        {
            const Band d;
            // The choice between a self-closed and an open element has to be made before the
            // attributes are written. Unknown attributes do not count as content, as a self-closed
            // element can carry them too.
            const bool empty = b.objects.empty() && b.unknowns.elements.isEmpty();
            if (empty)
                w.writeEmptyElement(u"band"_s);
            else
                w.writeStartElement(u"band"_s);
            attr(u"kind"_s, bandKindName(b.kind));
            attr(u"name"_s, b.name);
            attr(u"top"_s, num(b.top));
            attr(u"height"_s, num(b.height));
            attrIf(!b.visible, u"visible"_s, u"0"_s);
            attrIf(b.stretch, u"stretch"_s, u"1"_s);
            attrIf(!b.condition.isEmpty(), u"condition"_s, b.condition);
            attrIf(!b.dataset.isEmpty(), u"dataset"_s, b.dataset);
            attrIf(b.reprintOnNewPage, u"reprintOnNewPage"_s, u"1"_s);
            unknownAttributes(b.unknowns);
            if (empty)
                return;
            for (const auto &o : b.objects)
                object(*o);
            unknownElements(b.unknowns);
            w.writeEndElement();
        }

        void geometry(const ReportObject &o)
        {
            attr(u"name"_s, o.name);
            attr(u"left"_s, num(o.left));
            attr(u"top"_s, num(o.top));
            attr(u"width"_s, num(o.width));
            attr(u"height"_s, num(o.height));
            attrIf(!o.visible, u"visible"_s, u"0"_s);
        }

        void object(const ReportObject &o)
        {
            const ReportObject d;
            QString tag;
            QString content;
            // Decides, together with content, whether the element is opened at all. A new kind of
            // child written below has to be counted here: otherwise the element may be self-closed
            // and the method returns before the child is reached.
            bool hasChildren = !o.unknowns.elements.isEmpty();
            switch (o.kind) {
            case ObjectKind::Memo:
                tag = u"memo"_s;
                content = o.text;
                hasChildren = hasChildren || o.format.isSet() || o.highlight.isSet();
                break;
            case ObjectKind::Line:
                tag = u"line"_s;
                break;
            case ObjectKind::Picture:
                tag = u"picture"_s;
                content = QString::fromLatin1(o.picture.toBase64());
                break;
            case ObjectKind::Other:
                tag = u"object"_s;
                break;
            }
            const bool empty = !hasChildren && content.isEmpty();
            if (empty)
                w.writeEmptyElement(tag);
            else
                w.writeStartElement(tag);
            if (o.kind == ObjectKind::Other)
                attr(u"type"_s, o.typeName);
            geometry(o);
            if (o.kind == ObjectKind::Memo) {
                attrIf(!o.style.isEmpty(), u"style"_s, o.style);
                attrIf(o.hAlign != d.hAlign, u"hAlign"_s, hAlignName(o.hAlign));
                attrIf(o.vAlign != d.vAlign, u"vAlign"_s, vAlignName(o.vAlign));
                attrIf(o.wordWrap != d.wordWrap, u"wordWrap"_s, boolText(o.wordWrap));
                attrIf(o.autoWidth, u"autoWidth"_s, u"1"_s);
                attrIf(o.stretch, u"stretch"_s, u"1"_s);
                attrIf(o.align != d.align, u"align"_s, bandAlignName(o.align));
                attrIf(o.hideZeros, u"hideZeros"_s, u"1"_s);
                font(o.font, u"font"_s);
                attrIf(!o.fill.isEmpty(), u"fill"_s, o.fill);
                frame(o.frame);
            } else if (o.kind == ObjectKind::Line) {
                attrIf(o.frame.width != 1, u"frame.width"_s, num(o.frame.width));
                attrIf(!o.frame.color.isEmpty(), u"frame.color"_s, o.frame.color);
            } else if (o.kind == ObjectKind::Picture) {
                attrIf(o.autoSize, u"autoSize"_s, u"1"_s);
            }
            unknownAttributes(o.unknowns);
            if (empty)
                return;
            // No layout white space inside an object: its text is everything after its children.
            const bool formatted = w.autoFormatting();
            w.setAutoFormatting(false);
            if (o.format.isSet()) {
                w.writeEmptyElement(u"format"_s);
                attr(u"kind"_s,
                    o.format.kind == DisplayFormat::Kind::Numeric ? u"numeric"_s : u"dateTime"_s);
                attrIf(!o.format.spec.isEmpty(), u"spec"_s, o.format.spec);
                attrIf(
                    !o.format.decimalSeparator.isEmpty(), u"decimal"_s, o.format.decimalSeparator);
                attrIf(!o.format.thousandSeparator.isEmpty(), u"thousand"_s,
                    o.format.thousandSeparator);
            }
            if (o.highlight.isSet()) {
                w.writeEmptyElement(u"highlight"_s);
                attr(u"condition"_s, o.highlight.condition);
                // A highlight whose font equals the default would lose its font attributes and be
                // read back without a font. Forcing the name out in that case makes readHighlight
                // set hasFont again.
                if (o.highlight.hasFont)
                    font(o.highlight.font, u"font"_s, o.highlight.font == Font());
                attrIf(!o.highlight.fill.isEmpty(), u"fill"_s, o.highlight.fill);
            }
            unknownElements(o.unknowns);
            if (!content.isEmpty())
                w.writeCharacters(content);
            w.writeEndElement();
            w.setAutoFormatting(formatted);
        }

        QXmlStreamWriter w;
    };

    // ---- reading our own XML --------------------------------------------------------------------

    QString captureElement(QXmlStreamReader &r)
    {
        // Copies the element at the reader's position, with its subtree, into a string. The depth
        // goes up at a start tag and down at an end tag: for an element with one child it runs 1,
        // 2, 1, 0, and the copy ends at 0. The reader is left on the element's end tag, where
        // skipCurrentElement would leave it too, so the calling loops go on with the next sibling.
        QString xml;
        QXmlStreamWriter w(&xml);
        int depth = 0;
        do {
            if (r.isStartElement())
                ++depth;
            else if (r.isEndElement())
                --depth;
            w.writeCurrentToken(r);
            if (depth == 0)
                break;
            // Broken XML ends the loop early with an incomplete copy; the reader's error state
            // then makes report() return false, so the copy is not used.
            r.readNext();
        } while (!r.atEnd());
        return xml;
    }

    void readFont(Font &f, const QString &name, const QString &value)
    {
        if (name == u"name"_s)
            f.name = value;
        else if (name == u"size"_s)
            f.size = toNumber(value);
        else if (name == u"bold"_s)
            f.bold = toBool(value);
        else if (name == u"italic"_s)
            f.italic = toBool(value);
        else if (name == u"underline"_s)
            f.underline = toBool(value);
        else if (name == u"color"_s)
            f.color = value;
    }

    // The result tells objectAttribute whether the name belonged to a frame; on false the
    // attribute is kept as unknown.
    bool readFrame(Frame &f, const QString &name, const QString &value)
    {
        if (name == u"frame"_s)
            setFrameSides(f, value);
        else if (name == u"frame.width"_s)
            f.width = toNumber(value);
        else if (name == u"frame.color"_s)
            f.color = value;
        else
            return false;
        return true;
    }

    // Works on a parser owned by the caller, whose position is shared by the methods. The rule
    // between them: code that handles a child element leaves the parser on that child's end tag.
    // One tag short or too far, and the loops over siblings would take a child or an outer element
    // for the next sibling.
    class Reader
    {
    public:
        explicit Reader(QXmlStreamReader &reader)
            : r(reader)
        {
        }

        // Expects the parser on the root's start tag. Top-level tags that are not known, and pages
        // of other kinds, are captured whole instead of dropped. The result is false when the
        // parser met an XML error, in a nested method too, since it keeps its error state.
        bool report(Report &rep)
        {
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QString n = a.name().toString();
                const QString v = a.value().toString();
                // The writer sets the version itself; stored as unknown, it would be written a
                // second time.
                if (n == u"version"_s)
                    continue;
                if (n == u"compressed"_s)
                    rep.compressed = toBool(v);
                else if (n == u"scriptLanguage"_s)
                    rep.scriptLanguage = v;
                else
                    rep.unknowns.attributes.append({ n, v });
            }
            while (r.readNextStartElement()) {
                const QString tag = r.name().toString();
                if (tag == u"datasets"_s) {
                    while (r.readNextStartElement()) {
                        if (r.name() == u"dataset"_s)
                            rep.datasets << r.attributes().value(u"name"_s).toString();
                        r.skipCurrentElement();
                    }
                } else if (tag == u"variables"_s) {
                    while (r.readNextStartElement()) {
                        // The name is read first because readElementText moves the parser to the
                        // end tag, where the attributes are gone. A child element inside a
                        // variable is an error to readElementText and makes the load fail.
                        const QString name = r.attributes().value(u"name"_s).toString();
                        rep.variables.append({ name, r.readElementText() });
                    }
                } else if (tag == u"styles"_s) {
                    while (r.readNextStartElement()) {
                        Style s;
                        for (const QXmlStreamAttribute &a : r.attributes()) {
                            const QString n = a.name().toString();
                            const QString v = a.value().toString();
                            if (n == u"name"_s)
                                s.name = v;
                            else if (n.startsWith(u"font."_s))
                                readFont(s.font, n.mid(5), v);
                            else if (n == u"fill"_s)
                                s.fill = v;
                            else
                                readFrame(s.frame, n, v);
                        }
                        rep.styles.append(s);
                        r.skipCurrentElement();
                    }
                } else if (tag == u"script"_s) {
                    rep.script = r.readElementText();
                } else if (tag == u"dataPage"_s) {
                    for (const QXmlStreamAttribute &a : r.attributes())
                        if (a.name() != u"name"_s)
                            rep.dataPageUnknowns.attributes.append(
                                { a.name().toString(), a.value().toString() });
                    while (r.readNextStartElement()) {
                        if (r.name() == u"query"_s) {
                            QueryDataset q;
                            for (const QXmlStreamAttribute &a : r.attributes()) {
                                if (a.name() == u"name"_s)
                                    q.name = a.value().toString();
                                else
                                    q.unknowns.attributes.append(
                                        { a.name().toString(), a.value().toString() });
                            }
                            q.sql = mixedText(q.unknowns);
                            rep.queries.append(q);
                        } else {
                            rep.dataPageUnknowns.elements << captureElement(r);
                        }
                    }
                } else if (tag == u"page"_s && pageKindKnown()) {
                    auto p = std::make_unique<Page>();
                    page(*p);
                    rep.pages.push_back(std::move(p));
                } else {
                    rep.unknowns.elements << captureElement(r);
                }
            }
            return !r.hasError();
        }

        // Report and dot-matrix pages; other kinds (dialog pages) are kept as they are.
        bool pageKindKnown() const
        {
            const QStringView kind = r.attributes().value(u"kind"_s);
            return kind.isEmpty() || kind == u"report"_s || kind == u"dotMatrix"_s;
        }

        // The text of an element after its last child element; children go to the unknowns unless
        // `child` takes them.
        QString mixedText(Unknowns &unknowns, const std::function<bool()> &child = {})
        {
            // Text gathered so far is thrown away when a start tag appears, so layout white space
            // before a child does not count: a line break, a format element and then "Total" give
            // "Total". An element without children keeps its text in full, white space included.
            QString text;
            while (!r.atEnd()) {
                r.readNext();
                if (r.isCharacters()) {
                    text += r.text();
                } else if (r.isStartElement()) {
                    text.clear();
                    // A callback that returns true must have read the child through to its end
                    // tag. Left unread, that end tag would be taken below for the end of the
                    // parent and cut the text short.
                    if (!child || !child())
                        unknowns.elements << captureElement(r);
                } else if (r.isEndElement()) {
                    break;
                }
            }
            return text;
        }

        void page(Page &p)
        {
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QString n = a.name().toString();
                const QString v = a.value().toString();
                if (n == u"name"_s)
                    p.name = v;
                else if (n == u"kind"_s)
                    p.kind = v == u"dotMatrix"_s ? PageKind::DotMatrix : PageKind::Report;
                else if (n == u"paper"_s)
                    p.paper = v.toInt();
                else if (n == u"width"_s)
                    p.paperWidth = toNumber(v);
                else if (n == u"height"_s)
                    p.paperHeight = toNumber(v);
                else if (n == u"orientation"_s)
                    p.orientation
                        = v == u"landscape"_s ? Orientation::Landscape : Orientation::Portrait;
                else if (n == u"left"_s)
                    p.leftMargin = toNumber(v);
                else if (n == u"right"_s)
                    p.rightMargin = toNumber(v);
                else if (n == u"top"_s)
                    p.topMargin = toNumber(v);
                else if (n == u"bottom"_s)
                    p.bottomMargin = toNumber(v);
                else
                    p.unknowns.attributes.append({ n, v });
            }
            while (r.readNextStartElement()) {
                BandKind kind;
                // The kind is tried before a Band is made. A band of unknown kind falls through to
                // object(), which returns null for the tag "band", and so is captured as an
                // unknown element instead of being read as some other band.
                if (r.name() == u"band"_s
                    && bandKindFromName(r.attributes().value(u"kind"_s).toString(), kind)) {
                    auto b = std::make_unique<Band>();
                    band(*b);
                    p.bands.push_back(std::move(b));
                } else if (auto o = object()) {
                    p.objects.push_back(std::move(o));
                } else {
                    p.unknowns.elements << captureElement(r);
                }
            }
        }

        // page() has already checked the kind, so converting it again here succeeds. Bands do not
        // nest in this format: a band inside a band is not an object and is captured as unknown.
        void band(Band &b)
        {
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QString n = a.name().toString();
                const QString v = a.value().toString();
                if (n == u"kind"_s) {
                    bandKindFromName(v, b.kind);
                } else if (n == u"name"_s) {
                    b.name = v;
                } else if (n == u"top"_s) {
                    b.top = toNumber(v);
                } else if (n == u"height"_s) {
                    b.height = toNumber(v);
                } else if (n == u"visible"_s) {
                    b.visible = toBool(v);
                } else if (n == u"stretch"_s) {
                    b.stretch = toBool(v);
                } else if (n == u"condition"_s) {
                    b.condition = v;
                } else if (n == u"dataset"_s) {
                    b.dataset = v;
                } else if (n == u"reprintOnNewPage"_s) {
                    b.reprintOnNewPage = toBool(v);
                } else {
                    b.unknowns.attributes.append({ n, v });
                }
            }
            while (r.readNextStartElement()) {
                if (auto o = object())
                    b.objects.push_back(std::move(o));
                else
                    b.unknowns.elements << captureElement(r);
            }
        }

        // The object at the reader's start element, or null (reader untouched) for another element.
        std::unique_ptr<ReportObject> object()
        {
            const QString tag = r.name().toString();
            auto o = std::make_unique<ReportObject>();
            if (tag == u"memo"_s)
                o->kind = ObjectKind::Memo;
            else if (tag == u"line"_s)
                o->kind = ObjectKind::Line;
            else if (tag == u"picture"_s)
                o->kind = ObjectKind::Picture;
            else if (tag == u"object"_s)
                o->kind = ObjectKind::Other;
            else
                return nullptr;
            // The kind must be set before the attributes are read, because objectAttribute decides
            // by it which names it takes.
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QString n = a.name().toString();
                const QString v = a.value().toString();
                if (!objectAttribute(*o, n, v))
                    o->unknowns.attributes.append({ n, v });
            }
            // Format and highlight are taken for memos alone; inside another kind of object they
            // are captured as unknown elements and written back from there.
            const QString text = mixedText(o->unknowns, [&] {
                if (o->kind != ObjectKind::Memo)
                    return false;
                if (r.name() == u"format"_s) {
                    readFormat(o->format);
                    return true;
                }
                if (r.name() == u"highlight"_s) {
                    readHighlight(o->highlight);
                    return true;
                }
                return false;
            });
            if (o->kind == ObjectKind::Memo)
                o->text = text;
            else if (o->kind == ObjectKind::Picture)
                o->picture = QByteArray::fromBase64(text.toLatin1());
            return o;
        }

        // False means the name is not known for this kind of object and is to be kept as unknown.
        // The order of the tests carries the rule: names shared by the kinds come first, then
        // those of one kind, then a check that turns away what is not a memo. A name below that
        // check is reached by memos alone, so "style" on a picture stays unknown. A new name for
        // another kind has to go above it.
        bool objectAttribute(ReportObject &o, const QString &n, const QString &v)
        {
            if (n == u"name"_s)
                o.name = v;
            else if (n == u"left"_s)
                o.left = toNumber(v);
            else if (n == u"top"_s)
                o.top = toNumber(v);
            else if (n == u"width"_s)
                o.width = toNumber(v);
            else if (n == u"height"_s)
                o.height = toNumber(v);
            else if (n == u"visible"_s)
                o.visible = toBool(v);
            else if (o.kind == ObjectKind::Other && n == u"type"_s)
                o.typeName = v;
            else if (o.kind == ObjectKind::Picture && n == u"autoSize"_s)
                o.autoSize = toBool(v);
            else if (o.kind == ObjectKind::Line && (n == u"frame.width"_s || n == u"frame.color"_s))
                readFrame(o.frame, n, v);
            else if (o.kind != ObjectKind::Memo)
                return false;
            else if (n == u"style"_s)
                o.style = v;
            else if (n == u"hAlign"_s)
                o.hAlign = hAlignFrom(v);
            else if (n == u"vAlign"_s)
                o.vAlign = vAlignFrom(v);
            else if (n == u"wordWrap"_s)
                o.wordWrap = toBool(v);
            else if (n == u"autoWidth"_s)
                o.autoWidth = toBool(v);
            else if (n == u"stretch"_s)
                o.stretch = toBool(v);
            else if (n == u"align"_s)
                o.align = bandAlignFrom(v);
            else if (n == u"hideZeros"_s)
                o.hideZeros = toBool(v);
            else if (n.startsWith(u"font."_s))
                readFont(o.font, n.mid(5), v);
            else if (n == u"fill"_s)
                o.fill = v;
            else
                return readFrame(o.frame, n, v);
            return true;
        }

        void readFormat(DisplayFormat &f)
        {
            const QXmlStreamAttributes a = r.attributes();
            // A kind other than "numeric", a missing one included, reads as a date and time
            // format.
            f.kind = a.value(u"kind"_s) == u"numeric"_s ? DisplayFormat::Kind::Numeric
                                                        : DisplayFormat::Kind::DateTime;
            f.spec = a.value(u"spec"_s).toString();
            f.decimalSeparator = a.value(u"decimal"_s).toString();
            f.thousandSeparator = a.value(u"thousand"_s).toString();
            r.skipCurrentElement();
        }

        void readHighlight(Highlight &h)
        {
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QString n = a.name().toString();
                const QString v = a.value().toString();
                if (n == u"condition"_s) {
                    h.condition = v;
                } else if (n.startsWith(u"font."_s)) {
                    // Set by the presence of a font attribute, not by its value; Writer relies on
                    // this for a highlight with the default font.
                    h.hasFont = true;
                    readFont(h.font, n.mid(5), v);
                } else if (n == u"fill"_s) {
                    h.fill = v;
                }
            }
            r.skipCurrentElement();
        }

        QXmlStreamReader &r;
    };

    // ---- the other format's XML -----------------------------------------------------------------

    struct ForeignClass
    {
        const char16_t *name;
        int role; // 0 page, 1 dot-matrix page, 2 band, 3 memo
        // Used for role 2 alone; rows with another role hold MasterData here, which has no effect
        // on them.
        BandKind band;
    };
    // Names are compared whole, so the order of the rows is free: "TfrxPageHeader" does not match
    // "TfrxHeader". An element below the root whose class is missing here is counted as dropped,
    // though the elements inside it are still visited.
    constexpr ForeignClass ForeignClasses[] = {
        { u"TfrxReportPage", 0, BandKind::MasterData },
        { u"TfrxDMPPage", 1, BandKind::MasterData },
        { u"TfrxMemoView", 3, BandKind::MasterData },
        { u"TfrxDMPMemoView", 3, BandKind::MasterData },
        { u"TfrxReportTitle", 2, BandKind::ReportTitle },
        { u"TfrxPageHeader", 2, BandKind::PageHeader },
        { u"TfrxGroupHeader", 2, BandKind::GroupHeader },
        { u"TfrxHeader", 2, BandKind::Header },
        { u"TfrxMasterData", 2, BandKind::MasterData },
        { u"TfrxFooter", 2, BandKind::Footer },
        { u"TfrxGroupFooter", 2, BandKind::GroupFooter },
        { u"TfrxReportSummary", 2, BandKind::ReportSummary },
        { u"TfrxPageFooter", 2, BandKind::PageFooter },
    };

    const ForeignClass *foreignClass(QStringView tag)
    {
        for (const ForeignClass &c : ForeignClasses)
            if (tag.compare(QString::fromUtf16(c.name), Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }

    // Maps another format's element tree onto pages, bands and memos, and counts what was taken
    // and what was left out. Unlike Reader it does not store what it does not know, so a design
    // read this way and then saved holds the mapped parts alone.
    class ForeignReader
    {
    public:
        explicit ForeignReader(QXmlStreamReader &reader)
            : r(reader)
        {
        }

        // Reads from the root element on; true when anything was mapped.
        bool read(Report &rep)
        {
            // The root is marked so that a mere container around the pages does not count as a
            // dropped element. With nothing mapped the result is false, and readDesign treats the
            // input as an unknown format.
            walk(rep, nullptr, nullptr, true);
            return mapped > 0;
        }

        int mapped = 0;
        int droppedElements = 0;
        int droppedAttributes = 0;

    private:
        // The current element and its subtree.
        void walk(Report &rep, Page *page, Band *band, bool root = false)
        {
            // The page and band in force are handed down as plain pointers. A new page or band
            // belongs to this call until its subtree is done; moving the owning pointer into its
            // list afterwards does not move the object itself, so the pointers the children used
            // stay right throughout.
            const ForeignClass *c = foreignClass(r.name());
            std::unique_ptr<Page> newPage;
            std::unique_ptr<Band> newBand;
            ReportObject *memo = nullptr;
            if (c && c->role <= 1) {
                newPage = std::make_unique<Page>();
                newPage->kind = c->role == 1 ? PageKind::DotMatrix : PageKind::Report;
                newPage->name = rep.uniqueName(u"Page"_s);
                pageAttributes(*newPage);
                page = newPage.get();
                // Objects straight below a page must not land in a band that was in force outside
                // it.
                band = nullptr;
                ++mapped;
            } else if (c && c->role == 2 && page) {
                newBand = std::make_unique<Band>();
                newBand->kind = c->band;
                bandAttributes(*newBand);
                band = newBand.get();
                ++mapped;
            } else if (c && c->role == 3 && page) {
                auto o = std::make_unique<ReportObject>();
                memoAttributes(*o);
                memo = o.get();
                if (band)
                    band->objects.push_back(std::move(o));
                else
                    page->objects.push_back(std::move(o));
                ++mapped;
            } else if (!root) {
                // Reached also by a band or memo outside a page: it has no place to go, so it
                // counts as dropped, and its children are visited with page still null.
                ++droppedElements;
            }
            while (!r.atEnd()) {
                r.readNext();
                // The recursive call reads through the child's end tag, so an end tag seen in this
                // loop is the element's own. Text inside a child goes to the child's call and does
                // not reach this memo.
                if (r.isStartElement())
                    walk(rep, page, band);
                else if (r.isCharacters() && memo && !r.isWhitespace())
                    memo->text += r.text().toString();
                else if (r.isEndElement())
                    break;
            }
            // A band joins its page after its children are read, so an inner band stands before
            // the one around it.
            if (newBand) {
                if (newBand->name.isEmpty())
                    newBand->name = rep.uniqueName(u"Band"_s);
                page->bands.push_back(std::move(newBand));
            }
            if (newPage)
                rep.pages.push_back(std::move(newPage));
        }

        QString property(const QXmlStreamAttribute &a) const
        {
            // Lower case without dots gives one spelling to compare with: "Font.Name" and
            // "FontName" both become "fontname". The names tested against it must be written that
            // way.
            return a.name().toString().toLower().remove(u'.');
        }

        void pageAttributes(Page &p)
        {
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QString n = property(a);
                const QString v = a.value().toString();
                if (n == u"name"_s)
                    p.name = v;
                else if (n == u"orientation"_s)
                    p.orientation = endsWithWord(v, u"landscape"_s) ? Orientation::Landscape
                                                                    : Orientation::Portrait;
                else if (n == u"paperwidth"_s)
                    p.paperWidth = toNumber(v);
                else if (n == u"paperheight"_s)
                    p.paperHeight = toNumber(v);
                else if (n == u"leftmargin"_s)
                    p.leftMargin = toNumber(v);
                else if (n == u"rightmargin"_s)
                    p.rightMargin = toNumber(v);
                else if (n == u"topmargin"_s)
                    p.topMargin = toNumber(v);
                else if (n == u"bottommargin"_s)
                    p.bottomMargin = toNumber(v);
                else
                    ++droppedAttributes;
            }
            // The page keeps its size in upright form and its orientation apart: a landscape page
            // given as 297 by 210 is stored as 210 by 297. This waits for the end of the loop,
            // because the attributes can come in whatever order. Sizes already upright stay as
            // they are.
            if (p.orientation == Orientation::Landscape && p.paperWidth > p.paperHeight)
                std::swap(p.paperWidth, p.paperHeight);
        }

        void bandAttributes(Band &b)
        {
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QString n = property(a);
                const QString v = a.value().toString();
                if (n == u"name"_s)
                    b.name = v;
                else if (n == u"top"_s)
                    b.top = toNumber(v);
                else if (n == u"height"_s)
                    b.height = toNumber(v);
                else if (n == u"visible"_s)
                    b.visible = toBool(v);
                else if (n == u"stretch"_s || n == u"stretched"_s)
                    b.stretch = toBool(v);
                else if (n == u"condition"_s)
                    b.condition = v;
                else if (n == u"dataset"_s || n == u"datasetname"_s)
                    b.dataset = v;
                else
                    ++droppedAttributes;
            }
        }

        void memoAttributes(ReportObject &o)
        {
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QString n = property(a);
                const QString v = a.value().toString();
                if (n == u"name"_s)
                    o.name = v;
                else if (n == u"left"_s)
                    o.left = toNumber(v);
                else if (n == u"top"_s)
                    o.top = toNumber(v);
                else if (n == u"width"_s)
                    o.width = toNumber(v);
                else if (n == u"height"_s)
                    o.height = toNumber(v);
                else if (n == u"visible"_s)
                    o.visible = toBool(v);
                else if (n == u"text"_s)
                    o.text = v;
                else if (n == u"halign"_s)
                    o.hAlign = hAlignFrom(v);
                else if (n == u"valign"_s)
                    o.vAlign = vAlignFrom(v);
                else if (n == u"wordwrap"_s)
                    o.wordWrap = toBool(v);
                else if (n == u"fontname"_s)
                    o.font.name = v;
                else if (n == u"fontsize"_s)
                    o.font.size = toNumber(v);
                else
                    ++droppedAttributes;
            }
            // Line ends written as character references survive the parser as CR LF and are
            // reduced to LF here. Text between the tags is added later by walk, after whatever the
            // text attribute gave.
            o.text.replace(u"\r\n"_s, u"\n"_s);
        }

        QXmlStreamReader &r;
    };

    // Exchanges the members one by one; a member added to Report has to be added here, or it is
    // lost when a design is loaded.
    void swapReports(Report &a, Report &b)
    {
        std::swap(a.compressed, b.compressed);
        std::swap(a.scriptLanguage, b.scriptLanguage);
        std::swap(a.script, b.script);
        std::swap(a.datasets, b.datasets);
        std::swap(a.queries, b.queries);
        std::swap(a.variables, b.variables);
        std::swap(a.styles, b.styles);
        std::swap(a.pages, b.pages);
        std::swap(a.unknowns, b.unknowns);
        std::swap(a.dataPageUnknowns, b.dataPageUnknowns);
        std::swap(a.foreignSource, b.foreignSource);
    }

} // namespace

QString unrecognisedDesignMessage(const QString &path)
{
    return path + u" rapor tasarımı okunamadı (biçim tanınmadı)"_s;
}

// The test is by length alone: "<report/>" has 9 bytes and counts as empty, "<report />" has 10
// and does not.
bool designTextIsEmpty(const QByteArray &text) { return text.size() < 10; }

QByteArray writeDesignXml(const Report &report)
{
    QByteArray out;
    Writer w(&out);
    w.report(report);
    out.append('\n');
    return out;
}

QByteArray writeDesign(const Report &report)
{
    const QByteArray xml = writeDesignXml(report);
    // The flag is stored in the XML as well as shown by the compression, so it survives when the
    // file is unpacked outside the program.
    return report.compressed ? gzipCompress(xml) : xml;
}

bool readDesign(Report &report, const QByteArray &bytes, QString *error, QString *notice,
    const QString &sourceName)
{
    const QString failure = sourceName.isEmpty() ? u"Rapor tasarımı okunamadı (biçim tanınmadı)"_s
                                                 : unrecognisedDesignMessage(sourceName);
    QByteArray xml = bytes;
    // Plain bytes are not decompressed and xml stays the input itself; gzip data that fails to
    // unpack gets the same message as an unknown format.
    if (isGzip(bytes) && !gzipDecompress(bytes, xml)) {
        if (error)
            *error = failure;
        return false;
    }
    // Filled apart from the caller's report, so that a failure halfway leaves the design in use
    // unchanged.
    Report loaded;
    QXmlStreamReader r(xml);
    // Skips the declaration and comments before the root. Empty or broken input with no start tag
    // passes by both branches below and is reported as a failure.
    while (!r.atEnd() && !r.isStartElement())
        r.readNext();
    bool ok = false;
    if (r.isStartElement() && r.name() == u"report"_s) {
        Reader reader(r);
        ok = reader.report(loaded);
        // Either sign is enough: a plain file marked as compressed will be compressed at the next
        // save, and gzip data without the mark stays compressed.
        loaded.compressed = loaded.compressed || isGzip(bytes);
    } else if (r.isStartElement()) {
        ForeignReader reader(r);
        ok = reader.read(loaded) && !r.hasError();
        if (ok) {
            // Remembered for saveDesignFile, which copies the source before overwriting it. It is
            // empty when the caller gave no name, and then no copy is made.
            loaded.foreignSource = sourceName;
            loaded.compressed = isGzip(bytes);
            if (notice)
                *notice = u"Tasarım başka bir biçimden alındı: %1 nesne alındı; %2 öğe ve %3 "
                          u"özellik alınmadı."_s.arg(reader.mapped)
                              .arg(reader.droppedElements)
                              .arg(reader.droppedAttributes);
        }
    }
    if (!ok) {
        if (error)
            *error = failure;
        return false;
    }
    swapReports(report, loaded);
    return true;
}

bool loadDesignFile(Report &report, const QString &path, QString *error, QString *notice)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened gives the same message as one with an unknown format.
        if (error)
            *error = unrecognisedDesignMessage(path);
        return false;
    }
    return readDesign(report, f.readAll(), error, notice, path);
}

bool saveDesignFile(const Report &report, const QString &path, QString *error)
{
    // Keeps an imported design from being replaced by its conversion without a copy. Absolute
    // paths are compared so that a relative and a full spelling of the same file match. Saving
    // under another name leaves the source alone and needs no copy.
    if (!report.foreignSource.isEmpty()
        && QFileInfo(report.foreignSource).absoluteFilePath() == QFileInfo(path).absoluteFilePath()
        && QFileInfo::exists(path)) {
        const QString kept = path + u".orj"_s;
        // foreignSource stays set after a save, so the next save comes here again. QFile::copy
        // refuses to overwrite, and without the check for an existing copy that second save would
        // fail. If the copy cannot be made, the save is given up and the file stays untouched.
        if (!QFileInfo::exists(kept) && !QFile::copy(path, kept)) {
            if (error)
                *error = kept + u" yazılamadı"_s;
            return false;
        }
    }
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves the previous file whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(writeDesign(report)) < 0 || !f.commit()) {
        if (error)
            *error = path + u" yazılamadı: "_s + f.errorString();
        return false;
    }
    return true;
}

} // namespace vp::report
