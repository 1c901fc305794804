// SOAP 1.1 messages as element trees: envelopes written and read with Qt's XML stream classes.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace vp::soap {

inline const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

struct SoapAttribute
{
    QString ns;
    QString name;
    QString value;
};

/// One element of a message: its namespace URI and local name, attributes, text and children.
struct SoapElement
{
    QString ns;
    QString name;
    QList<SoapAttribute> attributes;
    QString text;
    QList<SoapElement> children;

    SoapElement() = default;
    SoapElement(QString elementNs, QString elementName, QString elementText = {})
        : ns(std::move(elementNs))
        , name(std::move(elementName))
        , text(std::move(elementText))
    {
    }

    bool isNull() const { return name.isEmpty(); }
    /// Appends a child and returns it; a child without a namespace takes this element's.
    SoapElement &add(const QString &childName, const QString &childText = {});
    SoapElement &add(SoapElement child);
    void setAttribute(const QString &attrNs, const QString &attrName, const QString &value);
    /// The attribute's value; none when absent. An empty namespace matches any namespace.
    std::optional<QString> attribute(QStringView attrName, QStringView attrNs = {}) const;

    /// The first child of that local name (and namespace, when given); null when there is none.
    const SoapElement *child(QStringView childName, QStringView childNs = {}) const;
    QList<const SoapElement *> childrenNamed(QStringView childName) const;
    /// The element reached by local names separated by "/"; null when a step is missing.
    const SoapElement *find(QStringView path) const;
    /// The text of the child; empty when there is none.
    QString childText(QStringView childName) const;
    /// True when the element carries xsi:nil="true".
    bool isNil() const;
};

/// Marks an RPC/encoded parameter (or record member) with its XML Schema type: xsi:type with the
/// "xsd" prefix for the XML Schema namespace, else with a prefix declared on the element itself.
void setXsiType(SoapElement &element, const QString &typeNs, const QString &typeName);

/// The XML text of an element tree (no XML declaration); namespaces are declared as default
/// namespaces where they change.
QString writeElement(const SoapElement &element);

/// How deep elements may nest in a parsed text; the tree's routines go down it one call a level.
inline constexpr int kMaxElementDepth = 256;

/// Parses XML text into an element tree; none with the parser's message in `error`. A document
/// type declaration is refused (SOAP messages never carry one, and refusing it keeps entity
/// definitions and references to outside files out), and so is nesting deeper than
/// kMaxElementDepth.
std::optional<SoapElement> parseElement(const QByteArray &xml, QString *error = nullptr);

/// XML Schema value forms, independent of the regional settings.
QString xsdDate(QDate date);
QString xsdTime(QTime time);
/// With the offset of the value ("Z" for UTC, "+03:00" for local time in Turkey).
QString xsdDateTime(const QDateTime &value);
/// Decimal point, no grouping, no exponent, no trailing zeros.
QString xsdDecimal(double value);
QString xsdBoolean(bool value);
QString xsdBase64(const QByteArray &bytes);
std::optional<QDate> parseXsdDate(QStringView text);
std::optional<QTime> parseXsdTime(QStringView text);
/// A date, or a date and time with or without offset and fractions.
std::optional<QDateTime> parseXsdDateTime(QStringView text);
std::optional<double> parseXsdDecimal(QStringView text);
/// "true"/"1" and "false"/"0"; none for any other text.
std::optional<bool> parseXsdBoolean(QStringView text);
QByteArray parseXsdBase64(QStringView text);

/// A copy of the XML text in which the text of every secret element and the value of every secret
/// attribute is replaced by asterisks. A name is secret when its local name holds one of `names`
/// (compared without regard to case, a listed prefix ignored: "Password" also finds
/// "wsse:PASSWORD" and "UserPassword"). Everything else is kept byte for byte. Text that is not
/// well-formed XML (cut short, broken) is masked on the text: an element's text up to the next
/// tag, and attribute values, wherever such a name stands.
QByteArray maskElementTexts(const QByteArray &xml, const QStringList &names);

} // namespace vp::soap
