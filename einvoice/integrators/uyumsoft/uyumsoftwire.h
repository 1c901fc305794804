// How the UyumSoft message classes travel: one member list per class, walked by a writer, a reader
// and the registration, so that the element names, namespaces and forms are stated once.
#pragma once

#include "platform/soap/soapservice.h"
#include "platform/soap/soapxml.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <concepts>
#include <optional>
#include <type_traits>

namespace vp::uyumsoft {

inline const QString kServiceNamespace = QStringLiteral("http://tempuri.org/");
inline const QString kUblInvoiceNs
    = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:Invoice-2");
inline const QString kCacNs
    = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2");
inline const QString kCbcNs
    = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2");
inline const QString kUdtNs
    = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:UnqualifiedDataTypes-2");
inline const QString kExtNs
    = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2");
inline const QString kEArchiveReportNs = QStringLiteral("http://earsiv.efatura.gov.tr");

/// The interface name under which the contract is registered.
inline constexpr auto IntegrationInterface = u"IIntegration";

/// The namespace of a member's element: the class's own, or one of the UBL component namespaces.
enum class Ns { Own, Cbc, Cac };

/// Decimal text with at most 15 significant digits and "." as separator, never in exponent form.
QString wireDecimal(double value);

/// The value names of an enumeration, by ordinal. Each enumeration of the contract specialises it.
template <typename E> struct EnumNames;

template <typename E>
concept WireEnum = std::is_enum_v<E> && requires
{
    EnumNames<E>::names();
};

template <typename T>
concept WireValue
    = std::same_as<T, QString> || std::same_as<T, bool> || std::same_as<T, int> || std::same_as<T,
        qint64> || std::same_as<T, double> || std::same_as<T, QDate> || std::same_as<T,
        QTime> || std::same_as<T, QDateTime> || std::same_as<T, QByteArray> || WireEnum<T>;

/// A class with a member list (`visit`) and an XML type name and namespace (`xmlName`, `xmlNs`).
template <typename T>
concept WireClass = requires(T t)
{
    {
        T::xmlName()
        } -> std::convertible_to<QString>;
    {
        T::xmlNs()
        } -> std::convertible_to<QString>;
};

template <typename T> struct IsOptional : std::false_type
{
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type
{
};
template <typename T> struct IsList : std::false_type
{
};
template <typename T> struct IsList<QList<T>> : std::true_type
{
};
/// The type an optional holds; the type itself when it is not optional.
template <typename T> struct Unwrapped
{
    using type = T;
};
template <typename T> struct Unwrapped<std::optional<T>>
{
    using type = T;
};

QString valueText(const QString &v);
QString valueText(bool v);
QString valueText(int v);
QString valueText(qint64 v);
QString valueText(double v);
QString valueText(QDate v);
QString valueText(QTime v);
QString valueText(const QDateTime &v);
QString valueText(const QByteArray &v);
template <WireEnum E> QString valueText(E v)
{
    const QStringList &names = EnumNames<E>::names();
    const int i = static_cast<int>(v);
    return i >= 0 && i < names.size() ? names[i] : QString();
}

/// Reads a value's text; false when the text is not of the value's form.
bool parseValue(const QString &text, QString &out);
bool parseValue(const QString &text, bool &out);
bool parseValue(const QString &text, int &out);
bool parseValue(const QString &text, qint64 &out);
bool parseValue(const QString &text, double &out);
bool parseValue(const QString &text, QDate &out);
bool parseValue(const QString &text, QTime &out);
bool parseValue(const QString &text, QDateTime &out);
bool parseValue(const QString &text, QByteArray &out);
template <WireEnum E> bool parseValue(const QString &text, E &out)
{
    const qsizetype i = EnumNames<E>::names().indexOf(text);
    if (i < 0)
        return false;
    out = static_cast<E>(i);
    return true;
}

/// The wire name of a program member: a trailing underscore is dropped ("Name_" travels as
/// "Name").
inline QString wireName(const QString &member)
{
    return member.endsWith(u'_') ? member.chopped(1) : member;
}

QString nsUri(Ns ns, const QString &own);

/// Registers a class, its members' wire names and namespaces and its member classes.
class Registrar
{
public:
    explicit Registrar(soap::TypeRegistry &types)
        : m_types(types)
    {
    }

    template <WireClass T> void add()
    {
        if (m_types.contains(T::xmlName()))
            return;
        m_types.registerType(T::xmlName(), T::xmlName(), T::xmlNs());
        m_type.append(T::xmlName());
        T probe {};
        probe.visit(*this);
        m_type.removeLast();
    }

    template <typename M> void attribute(const QString &name, M &)
    {
        m_types.registerMember(m_type.last(), name, wireName(name), {}, true);
    }
    template <typename M> void element(const QString &name, M &, Ns ns = Ns::Own)
    {
        m_types.registerMember(
            m_type.last(), name, wireName(name), ns == Ns::Own ? QString() : nsUri(ns, {}));
        addMember<M>();
    }
    template <typename M> void nillable(const QString &name, M &m) { element(name, m); }
    template <typename M> void list(const QString &name, const QString &item, M &, Ns ns = Ns::Own)
    {
        using L = typename Unwrapped<M>::type;
        using E = typename L::value_type;
        m_types.registerMember(
            m_type.last(), name, wireName(name), ns == Ns::Own ? QString() : nsUri(ns, {}));
        const QString listType = QStringLiteral("ArrayOf") + itemTypeName<E>();
        if (!m_types.contains(listType)) {
            m_types.registerType(listType, listType, m_types.xmlNamespace(m_type.last()));
            m_types.registerListItem(listType, item);
        }
        addMember<E>();
    }
    template <typename M> void text(M &) { }

private:
    template <typename M> static QString itemTypeName()
    {
        if constexpr (WireClass<M>)
            return M::xmlName();
        else
            return QStringLiteral("String");
    }
    template <typename M> void addMember()
    {
        if constexpr (IsOptional<M>::value || IsList<M>::value)
            addMember<typename M::value_type>();
        else if constexpr (WireClass<M>)
            add<M>();
    }

    soap::TypeRegistry &m_types;
    QStringList m_type;
};

/// Writes an object's members into its element, each under its registered wire name.
class Writer
{
public:
    Writer(const soap::TypeRegistry &types, soap::SoapElement &element, QString type)
        : m_types(types)
        , m_element(element)
        , m_type(std::move(type))
    {
    }

    template <WireClass T>
    static soap::SoapElement write(
        const soap::TypeRegistry &types, const T &object, const QString &name, const QString &ns)
    {
        soap::SoapElement e(ns, name);
        Writer w(types, e, T::xmlName());
        // One member list serves reading and writing, so it takes its members by reference; the
        // writer only reads them.
        const_cast<T &>(object).visit(w);
        return e;
    }

    template <typename M> void attribute(const QString &name, M &m)
    {
        if constexpr (IsOptional<M>::value) {
            if (m)
                m_element.attributes.append({ {}, wireOf(name), valueText(*m) });
        } else {
            m_element.attributes.append({ {}, wireOf(name), valueText(m) });
        }
    }

    template <typename M> void element(const QString &name, M &m, Ns = Ns::Own)
    {
        if constexpr (IsOptional<M>::value) {
            if (m)
                one(name, *m);
        } else if constexpr (IsList<M>::value) {
            for (auto &entry : m)
                one(name, entry);
        } else {
            one(name, m);
        }
    }

    /// Always written; empty with xsi:nil="true" when it holds no value.
    template <typename M> void nillable(const QString &name, std::optional<M> &m)
    {
        if (m) {
            one(name, *m);
            return;
        }
        soap::SoapElement e(nsOf(name), wireOf(name));
        e.setAttribute(soap::kXsiNs, QStringLiteral("nil"), QStringLiteral("true"));
        m_element.children.append(e);
    }

    template <typename M> void list(const QString &name, const QString &item, M &m, Ns = Ns::Own)
    {
        if constexpr (IsOptional<M>::value) {
            if (m)
                listOf(name, item, *m);
        } else {
            listOf(name, item, m);
        }
    }

    template <typename M> void text(M &m) { m_element.text = valueText(m); }

private:
    QString wireOf(const QString &name) const { return m_types.member(m_type, name).wireName; }
    QString nsOf(const QString &name) const
    {
        const soap::MemberInfo info = m_types.member(m_type, name);
        return info.ns.isEmpty() ? m_types.xmlNamespace(m_type) : info.ns;
    }

    template <typename V> void one(const QString &name, V &value)
    {
        if constexpr (WireClass<V>) {
            m_element.children.append(write(m_types, value, wireOf(name), nsOf(name)));
        } else {
            m_element.children.append(
                soap::SoapElement(nsOf(name), wireOf(name), valueText(value)));
        }
    }

    template <typename V> void listOf(const QString &name, const QString &item, QList<V> &entries)
    {
        soap::SoapElement holder(nsOf(name), wireOf(name));
        const QString ns = holder.ns;
        for (auto &entry : entries) {
            if constexpr (WireClass<V>)
                holder.children.append(write(m_types, entry, item, ns));
            else
                holder.children.append(soap::SoapElement(ns, item, valueText(entry)));
        }
        m_element.children.append(holder);
    }

    const soap::TypeRegistry &m_types;
    soap::SoapElement &m_element;
    QString m_type;
};

/// Reads an object's members from its element; absent members stay unset, elements outside the
/// member list and second entries of single members are passed over.
class Reader
{
public:
    Reader(const soap::TypeRegistry &types, const soap::SoapElement &element, QString type)
        : m_types(types)
        , m_element(element)
        , m_type(std::move(type))
    {
    }

    template <WireClass T>
    static void read(const soap::TypeRegistry &types, const soap::SoapElement &element, T &object)
    {
        Reader r(types, element, T::xmlName());
        object.visit(r);
    }

    /// The first value whose text is outside its form ("InvoiceStatusInfo.Status: 'X'"), empty
    /// when every value could be read; such a member keeps its default.
    QString malformed() const { return m_malformed; }

    template <typename M> void attribute(const QString &name, M &m)
    {
        const std::optional<QString> text = m_element.attribute(wireOf(name));
        if (!text)
            return;
        if constexpr (IsOptional<M>::value) {
            typename M::value_type v {};
            if (parse(name, *text, v))
                m = v;
        } else {
            parse(name, *text, m);
        }
    }

    template <typename M> void element(const QString &name, M &m, Ns = Ns::Own)
    {
        const QList<const soap::SoapElement *> found = childrenOf(name);
        if constexpr (IsList<M>::value) {
            for (const soap::SoapElement *e : found) {
                typename M::value_type v {};
                one(*e, v);
                m.append(v);
            }
        } else if (!found.isEmpty()) {
            if constexpr (IsOptional<M>::value) {
                typename M::value_type v {};
                one(*found.first(), v);
                m = std::move(v);
            } else {
                one(*found.first(), m);
            }
        }
    }

    template <typename M> void nillable(const QString &name, std::optional<M> &m)
    {
        const QList<const soap::SoapElement *> found = childrenOf(name);
        if (found.isEmpty() || found.first()->isNil())
            return;
        M v {};
        one(*found.first(), v);
        m = v;
    }

    /// A list as one holder element with one item element per entry. An answer may also carry the
    /// entries as repeated elements of the member's name without a holder (the service's own
    /// description has it so); both forms are read.
    template <typename M> void list(const QString &name, const QString &item, M &m, Ns = Ns::Own)
    {
        const QList<const soap::SoapElement *> found = childrenOf(name);
        if (found.isEmpty())
            return;
        using Entries = typename Unwrapped<M>::type;
        Entries entries;
        const bool wrapped = found.size() == 1
            && (found.first()->children.isEmpty() ? !hasContent(*found.first())
                                                  : found.first()->children.first().name == item);
        if (wrapped) {
            for (const soap::SoapElement &e : found.first()->children) {
                if (e.name != item)
                    continue;
                typename Entries::value_type v {};
                one(e, v);
                entries.append(v);
            }
        } else {
            for (const soap::SoapElement *e : found) {
                typename Entries::value_type v {};
                one(*e, v);
                entries.append(v);
            }
        }
        m = std::move(entries);
    }

    template <typename M> void text(M &m) { parse(m_element.name, m_element.text, m); }

private:
    static bool hasContent(const soap::SoapElement &e)
    {
        return !e.text.isEmpty() || !e.attributes.isEmpty();
    }

    QString wireOf(const QString &name) const { return m_types.member(m_type, name).wireName; }
    QList<const soap::SoapElement *> childrenOf(const QString &name) const
    {
        const soap::MemberInfo info = m_types.member(m_type, name);
        const QString ns = info.ns.isEmpty() ? QString() : info.ns;
        QList<const soap::SoapElement *> out;
        for (const soap::SoapElement &c : m_element.children) {
            if (c.name == info.wireName && (ns.isEmpty() || c.ns == ns))
                out.append(&c);
        }
        return out;
    }

    template <typename V> bool parse(const QString &member, const QString &text, V &v)
    {
        if (parseValue(text, v))
            return true;
        if (m_malformed.isEmpty())
            m_malformed = m_type + u'.' + member + QStringLiteral(": '") + text + u'\'';
        return false;
    }

    template <typename V> void one(const soap::SoapElement &e, V &v)
    {
        if constexpr (WireClass<V>) {
            Reader r(m_types, e, V::xmlName());
            v.visit(r);
            if (m_malformed.isEmpty())
                m_malformed = r.m_malformed;
            // A received invoice keeps the text of its whole element as the service sent it.
            if constexpr (requires { v.OzgunXML = QString(); })
                v.OzgunXML = soap::writeElement(e);
        } else {
            parse(e.name, e.text, v);
        }
    }

    const soap::TypeRegistry &m_types;
    const soap::SoapElement &m_element;
    QString m_type;
    QString m_malformed;
};

} // namespace vp::uyumsoft
