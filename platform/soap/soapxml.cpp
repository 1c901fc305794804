/*
 * Converts SoapElement trees to XML text and back, converts single values to and from their XSD
 * text forms, and masks secret values in a copy of a message. Writing walks the tree recursively
 * and carries the default namespace in force downwards; reading builds the tree on a stack and
 * hands each finished element to its parent. Masking first lets an XML parser locate the element
 * texts, then scans the bytes for attribute values, and uses the byte scan alone when the text
 * does not parse. The functions share no changing state, so they can be called in any order.
 */
#include "platform/soap/soapxml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vp::soap {

// The child takes this element's namespace. The returned reference points into the children list
// and may dangle once another child is added, so finish with it first.
SoapElement &SoapElement::add(const QString &childName, const QString &childText)
{
    children.append(SoapElement(ns, childName, childText));
    return children.last();
}

SoapElement &SoapElement::add(SoapElement child)
{
    children.append(std::move(child));
    return children.last();
}

// Namespace and name together identify an attribute; a second call with the same pair replaces the
// value in place and never writes a duplicate, which XML forbids.
void SoapElement::setAttribute(const QString &attrNs, const QString &attrName, const QString &value)
{
    for (SoapAttribute &a : attributes) {
        if (a.ns == attrNs && a.name == attrName) {
            a.value = value;
            return;
        }
    }
    attributes.append({ attrNs, attrName, value });
}

// An empty namespace argument matches any namespace, and the first match wins. An attribute that
// is present but empty gives an empty string, not nullopt.
std::optional<QString> SoapElement::attribute(QStringView attrName, QStringView attrNs) const
{
    for (const SoapAttribute &a : attributes) {
        if (a.name == attrName && (attrNs.isEmpty() || a.ns == attrNs))
            return a.value;
    }
    return std::nullopt;
}

const SoapElement *SoapElement::child(QStringView childName, QStringView childNs) const
{
    for (const SoapElement &c : children) {
        if (c.name == childName && (childNs.isEmpty() || c.ns == childNs))
            return &c;
    }
    return nullptr;
}

QList<const SoapElement *> SoapElement::childrenNamed(QStringView childName) const
{
    QList<const SoapElement *> found;
    for (const SoapElement &c : children) {
        if (c.name == childName)
            found.append(&c);
    }
    return found;
}

// Takes the first child of each name and does not backtrack: for "a/b" with two "a" children, a
// "b" that only the second one has is not found. An empty path returns this element.
const SoapElement *SoapElement::find(QStringView path) const
{
    const SoapElement *at = this;
    for (QStringView step : path.split(u'/', Qt::SkipEmptyParts)) {
        at = at->child(step);
        if (!at)
            return nullptr;
    }
    return at;
}

// A missing child and a child without text both give an empty string; use child() where the
// difference matters.
QString SoapElement::childText(QStringView childName) const
{
    const SoapElement *c = child(childName);
    return c ? c->text : QString();
}

bool SoapElement::isNil() const
{
    const auto nil = attribute(u"nil", kXsiNs);
    return nil && (*nil == u"true"_s || *nil == u"1"_s);
}

void setXsiType(SoapElement &element, const QString &typeNs, const QString &typeName)
{
    QString prefix = u"xsd"_s;
    // The xsd prefix is declared on the envelope. Another namespace is bound to tns on this very
    // element, so the prefix inside the attribute's value can be resolved there.
    if (typeNs != kXsdNs) {
        prefix = u"tns"_s;
        element.setAttribute({}, u"xmlns:tns"_s, typeNs);
    }
    element.setAttribute(kXsiNs, u"type"_s, prefix + u':' + typeName);
}

namespace {

    // Prefixes that the envelope declares; every other namespace becomes a default namespace.
    QString knownPrefix(const QString &ns)
    {
        if (ns == kEnvelopeNs)
            return u"SOAP-ENV"_s;
        if (ns == kXsiNs)
            return u"xsi"_s;
        if (ns == kXsdNs)
            return u"xsd"_s;
        if (ns == kEncodingNs)
            return u"SOAP-ENC"_s;
        return {};
    }

    // The defaultNs argument is the default namespace in force around this element. A prefixed
    // element passes it on unchanged; an unprefixed one declares xmlns only where its namespace
    // differs, so a wrapper in "urn:a" declares it once and its children in "urn:a" repeat
    // nothing.
    void writeTree(
        QXmlStreamWriter &w, const SoapElement &e, const QString &defaultNs, bool declareKnown)
    {
        const QString prefix = knownPrefix(e.ns);
        QString innerDefault = defaultNs;
        if (!prefix.isEmpty()) {
            w.writeStartElement(prefix + u':' + e.name);
            if (declareKnown) {
                for (const QString &ns : { kEnvelopeNs, kXsdNs, kXsiNs })
                    w.writeAttribute(u"xmlns:"_s + knownPrefix(ns), ns);
            }
        } else {
            w.writeStartElement(e.name);
            // For an element without a namespace inside a default one this writes xmlns="", which
            // keeps it from falling into its parent's namespace.
            if (e.ns != defaultNs) {
                w.writeAttribute(u"xmlns"_s, e.ns);
                innerDefault = e.ns;
            }
        }
        // Attributes without a namespace are written by name as they stand, which is also how the
        // xmlns:tns declaration from setXsiType gets out. For an unknown namespace the writer
        // makes up a prefix.
        for (const SoapAttribute &a : e.attributes) {
            const QString attrPrefix = knownPrefix(a.ns);
            if (a.ns.isEmpty())
                w.writeAttribute(a.name, a.value);
            else if (!attrPrefix.isEmpty())
                w.writeAttribute(attrPrefix + u':' + a.name, a.value);
            else
                w.writeAttribute(a.ns, a.name, a.value);
        }
        // Text goes before the children, so the original interleaving of mixed content is not
        // reproduced.
        if (!e.text.isEmpty())
            w.writeCharacters(e.text);
        for (const SoapElement &c : e.children)
            writeTree(w, c, innerDefault, false);
        w.writeEndElement();
    }

} // namespace

QString writeElement(const SoapElement &element)
{
    QString out;
    QXmlStreamWriter w(&out);
    // Only a root in the envelope namespace declares the known prefixes. A fragment from another
    // root relies on its surroundings for them.
    const bool envelope = element.ns == kEnvelopeNs;
    writeTree(w, element, QString(), envelope);
    return out;
}

std::optional<SoapElement> parseElement(const QByteArray &xml, QString *error)
{
    QXmlStreamReader r(xml);
    QList<SoapElement> stack;
    std::optional<SoapElement> root;
    const auto refuse = [error](const QString &why) -> std::optional<SoapElement> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        // Entities are declared in the DOCTYPE, so refusing it rules out entity expansion before
        // any element is read.
        case QXmlStreamReader::DTD:
            return refuse(u"belge tipi tanımı (DOCTYPE) kabul edilmiyor."_s);
        case QXmlStreamReader::StartElement: {
            // Checked before the push, so exactly kMaxElementDepth open elements are still
            // accepted. The limit also bounds the recursion of writeTree over a parsed tree.
            if (stack.size() >= kMaxElementDepth)
                return refuse(u"öğeler %1 düzeyden derin iç içe."_s.arg(kMaxElementDepth));
            SoapElement e(r.namespaceUri().toString(), r.name().toString());
            // The reader reports namespace declarations separately, so xmlns attributes do not
            // appear here; a prefix inside a value, as in xsi:type, stays plain text.
            for (const QXmlStreamAttribute &a : r.attributes())
                e.attributes.append(
                    { a.namespaceUri().toString(), a.name().toString(), a.value().toString() });
            stack.append(std::move(e));
            break;
        }
        // One text may arrive in several pieces, for example around a CDATA section, so it is
        // appended. Text outside the root is ignored.
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty())
                stack.last().text += r.text();
            break;
        case QXmlStreamReader::EndElement: {
            // The reader reports an end only for an open element, so the stack is not empty here.
            // Blank text is dropped only beside children; a leaf holding just a space keeps it.
            SoapElement done = stack.takeLast();
            // Indentation between child elements is not the element's text.
            if (!done.children.isEmpty() && done.text.trimmed().isEmpty())
                done.text.clear();
            if (stack.isEmpty())
                root = std::move(done);
            else
                stack.last().children.append(std::move(done));
            break;
        }
        default:
            break;
        }
    }
    // The loop also ends on an error. Testing hasError() even when a root exists rejects a
    // document with rubbish after its closing tag.
    if (r.hasError() || !root) {
        if (error)
            *error = r.hasError() ? r.errorString() : u"Boş XML"_s;
        return std::nullopt;
    }
    return root;
}

QString xsdDate(QDate date) { return date.toString(u"yyyy-MM-dd"_s); }

QString xsdTime(QTime time)
{
    return time.msec() ? time.toString(u"HH:mm:ss.zzz"_s) : time.toString(u"HH:mm:ss"_s);
}

// An invalid value gives an empty string. UTC ends in Z; other values carry the offset that holds
// at their own date, so the instant survives the trip.
QString xsdDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QString base = value.date().toString(u"yyyy-MM-dd"_s) + u'T' + xsdTime(value.time());
    if (value.timeSpec() == Qt::UTC)
        return base + u'Z';
    const int offset = value.offsetFromUtc();
    // The sign is taken from the offset itself, not from the hours: -1800 seconds gives 30
    // minutes, 0 hours and "-00:30", where the hours alone would have lost the minus.
    const int minutes = std::abs(offset) / 60;
    const QChar zero(u'0');
    return base + QChar(offset < 0 ? u'-' : u'+')
        + u"%1:%2"_s.arg(minutes / 60, 2, 10, zero).arg(minutes % 60, 2, 10, zero);
}

// Fixed notation is used because xsd:decimal allows no exponent. Ten decimals are kept and
// trailing zeros cut: 12.5 becomes "12.5000000000", then "12.5"; 100 ends as "100." and loses the
// dot too.
QString xsdDecimal(double value)
{
    QString text = QString::number(value, 'f', 10);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative value such as -0.00000000001 rounds to "-0.0000000000" and is trimmed to
    // "-0".
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

QString xsdBoolean(bool value) { return value ? u"true"_s : u"false"_s; }

QString xsdBase64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

// Only the first ten characters count, so "2024-03-05+03:00" gives 5 March with no shift for the
// zone. Leading blanks make it fail.
std::optional<QDate> parseXsdDate(QStringView text)
{
    const QDate d = QDate::fromString(text.left(10).toString(), u"yyyy-MM-dd"_s);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Reads hours, minutes and seconds; a fraction or zone behind them is cut off, so "08:30:15.250Z"
// gives 08:30:15.
std::optional<QTime> parseXsdTime(QStringView text)
{
    const QTime t = QTime::fromString(text.left(8).toString(), u"HH:mm:ss"_s);
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

std::optional<QDateTime> parseXsdDateTime(QStringView text)
{
    const QString t = text.trimmed().toString();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        // A bare date becomes the start of that day in local time. The length test matters because
        // parseXsdDate looks at ten characters only and would accept a date followed by an
        // unreadable time.
        const auto d = parseXsdDate(t);
        if (d && t.size() == 10)
            dt = d->startOfDay();
    }
    return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
}

std::optional<double> parseXsdDecimal(QStringView text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The comparison is case-sensitive, as in XSD: "True" gives nullopt, not true.
std::optional<bool> parseXsdBoolean(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t == u"true" || t == u"1")
        return true;
    if (t == u"false" || t == u"0")
        return false;
    return std::nullopt;
}

// The decoder skips characters outside the alphabet, so line breaks do no harm, but damaged input
// is not reported either.
QByteArray parseXsdBase64(QStringView text) { return QByteArray::fromBase64(text.toLatin1()); }

namespace {

    // The length is fixed, so the masked copy does not show how long the hidden value was.
    const QByteArray Asterisks = "********";

    // Compares without prefixes and case and accepts a partial match: "Password" also hits
    // "ns:userPassword". A listed name that is empty after its prefix is skipped, since every name
    // contains the empty string.
    bool isSecretName(QStringView qualified, const QStringList &names)
    {
        const QStringView local = qualified.mid(qualified.lastIndexOf(u':') + 1);
        for (const QString &n : names) {
            const QStringView wanted = QStringView(n).mid(n.lastIndexOf(u':') + 1);
            if (!wanted.isEmpty() && local.contains(wanted, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    bool isNameEnd(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '='
            || c == '<';
    }

    bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    /// The byte ranges of secret attribute values and, with `texts`, of secret elements' texts up
    /// to the next tag, found on the text alone (it need not be well-formed).
    QList<std::pair<qsizetype, qsizetype>> markupSecrets(
        const QByteArray &x, const QStringList &names, bool texts)
    {
        QList<std::pair<qsizetype, qsizetype>> ranges;
        // Scanning bytes suits UTF-8, because no byte of a multi-byte character equals an ASCII
        // markup character.
        const qsizetype n = x.size();
        // Returns the position behind the end mark, or the end of the text when the mark is
        // missing, which finishes the scan.
        auto skipTo = [&](qsizetype from, const char *end) {
            const qsizetype at = x.indexOf(end, from);
            return at < 0 ? n : at + qsizetype(qstrlen(end));
        };
        qsizetype i = 0;
        while (i < n) {
            if (x.at(i) != '<') {
                ++i;
                continue;
            }
            // Comments and CDATA must be tested before the general "<!" case below, which would
            // stop at the first ">" inside them and take their content for markup.
            if (x.mid(i, 4) == "<!--") {
                i = skipTo(i + 4, "-->");
                continue;
            }
            if (x.mid(i, 9) == "<![CDATA[") {
                i = skipTo(i + 9, "]]>");
                continue;
            }
            if (i + 1 < n && (x.at(i + 1) == '?' || x.at(i + 1) == '!' || x.at(i + 1) == '/')) {
                i = skipTo(i + 1, ">");
                continue;
            }
            // A start tag: its name, its attributes, and where it closes.
            qsizetype k = i + 1;
            while (k < n && !isNameEnd(x.at(k)))
                ++k;
            const bool secretElement
                = k > i + 1 && isSecretName(QString::fromUtf8(x.mid(i + 1, k - i - 1)), names);
            bool closed = false;
            bool empty = false;
            // Every pass moves k forward or leaves the loop, whatever the input; keep it so, or a
            // broken message would hang the scan.
            while (k < n) {
                const char c = x.at(k);
                if (isBlank(c)) {
                    ++k;
                } else if (c == '>') {
                    closed = true;
                    ++k;
                    break;
                } else if (c == '/' && k + 1 < n && x.at(k + 1) == '>') {
                    closed = empty = true;
                    k += 2;
                    break;
                } else if (c == '<') {
                    // Leaves k on the "<", so the outer loop reads it as the start of the next
                    // tag.
                    break; // a tag cut short
                } else {
                    const qsizetype nameStart = k;
                    while (k < n && !isNameEnd(x.at(k)))
                        ++k;
                    if (k == nameStart) {
                        ++k; // a stray character
                        continue;
                    }
                    const bool secret
                        = isSecretName(QString::fromUtf8(x.mid(nameStart, k - nameStart)), names);
                    while (k < n && isBlank(x.at(k)))
                        ++k;
                    // A name without a value hides nothing; the loop goes on from the character
                    // that follows it.
                    if (k >= n || x.at(k) != '=')
                        continue;
                    ++k;
                    while (k < n && isBlank(x.at(k)))
                        ++k;
                    qsizetype from = k, to = k;
                    // The range excludes the quotes, so they stay in the masked text. When the
                    // closing quote is missing, everything to the end counts as the value.
                    if (k < n && (x.at(k) == '"' || x.at(k) == '\'')) {
                        const char quote = x.at(k);
                        from = k + 1;
                        const qsizetype close = x.indexOf(quote, from);
                        to = close < 0 ? n : close;
                        k = close < 0 ? n : close + 1;
                    } else {
                        while (k < n && !isBlank(x.at(k)) && x.at(k) != '>' && x.at(k) != '<')
                            ++k;
                        to = k;
                    }
                    if (secret && to > from)
                        ranges.append({ from, to });
                }
            }
            // A secret text starts right behind the tag. For CDATA the range begins after the
            // opening mark and stops before "]]>", so the section stays intact; without an end it
            // runs to the end of the text.
            if (texts && secretElement && closed && !empty) {
                qsizetype from = k;
                qsizetype to = -1;
                if (x.mid(from, 9) == "<![CDATA[") {
                    from += 9;
                    to = x.indexOf("]]>", from);
                } else {
                    to = x.indexOf('<', from);
                }
                if (to < 0)
                    to = n;
                if (to > from)
                    ranges.append({ from, to });
            }
            i = k;
        }
        return ranges;
    }

    // Replaces from back to front: a mask of another length shifts only what follows it, so the
    // offsets still to come stay right. The ranges must not overlap.
    QByteArray maskRanges(QByteArray x, QList<std::pair<qsizetype, qsizetype>> ranges)
    {
        std::sort(ranges.begin(), ranges.end(),
            [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &[from, to] : ranges)
            x.replace(from, to - from, Asterisks);
        return x;
    }

} // namespace

QByteArray maskElementTexts(const QByteArray &xml, const QStringList &names)
{
    if (names.isEmpty())
        return xml;
    // The reader counts characters, not bytes, so the offsets are applied to this decoded string;
    // a two-byte letter would shift them in the raw bytes.
    const QString text = QString::fromUtf8(xml);
    QXmlStreamReader r(text);
    struct Range
    {
        qint64 from;
        qint64 to;
    };
    QList<Range> ranges;
    // One open element per level: the offset where its content starts, when its name matched.
    QList<qint64> open;
    // How many of the open elements are hidden (at most one: nothing is hidden inside another).
    int hiddenOpen = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const bool match = isSecretName(r.qualifiedName(), names);
            // Inside an element already hidden there is nothing more to hide.
            const bool hide = match && hiddenOpen == 0;
            // After a start tag the offset is just behind its ">". The -1 keeps the list level
            // with the nesting, so each end tag takes its own entry.
            open.append(hide ? r.characterOffset() : -1);
            if (hide)
                ++hiddenOpen;
        } else if (token == QXmlStreamReader::EndElement && !open.isEmpty()) {
            const qint64 from = open.takeLast();
            if (from < 0)
                continue;
            --hiddenOpen;
            const qint64 end = r.characterOffset();
            // For <pin>1234</pin> the content starts at 5, the end offset is 15, and the search
            // back from 14 finds "</" at 9, so 5 to 9 is replaced. Child elements inside the range
            // go with it.
            const qint64 to = text.lastIndexOf(u"</"_s, end - 1);
            // An empty element written as <x/> has no content to hide.
            if (to >= from)
                ranges.append({ from, to });
        }
    }
    // A copy of what does not parse is masked on its text, whatever state it is in.
    if (r.hasError())
        return maskRanges(xml, markupSecrets(xml, names, true));
    QString masked = text;
    std::sort(ranges.begin(), ranges.end(),
        [](const Range &a, const Range &b) { return a.from > b.from; });
    for (const Range &range : ranges)
        masked.replace(range.from, range.to - range.from, QString::fromLatin1(Asterisks));
    // Attribute values are still readable here. They are searched in the new bytes, because the
    // replacements have moved the offsets, and without texts, which are already masked.
    const QByteArray elementsMasked = masked.toUtf8();
    return maskRanges(elementsMasked, markupSecrets(elementsMasked, names, false));
}

} // namespace vp::soap
