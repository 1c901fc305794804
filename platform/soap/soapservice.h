// What the program knows of each SOAP service: its namespace, SOAPAction form, style, operations
// and the XML names of its message types.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vp::soap {

enum class SoapStyle {
    /// Document/literal with one wrapper element per operation (the usual form).
    DocumentWrapped,
    /// Document/literal whose body holds the parameters' own elements.
    DocumentBare,
    /// RPC with SOAP encoding: an operation element, parameters with their xsi:type.
    RpcEncoded
};

/// How a message type and its members travel.
struct MemberInfo
{
    QString wireName;
    /// The element's namespace; empty for the type's own.
    QString ns;
    bool attribute = false;
};

struct TypeInfo
{
    QString xmlName;
    QString ns;
    /// For a list type: the element name of one item.
    QString itemName;
    QHash<QString, MemberInfo> members;
    /// For an enumeration: the wire name of each value that travels under another name.
    QHash<QString, QString> enumWireNames;
};

/// The message types of one service, by the program's type name.
class TypeRegistry
{
public:
    void registerType(const QString &type, const QString &xmlName, const QString &ns);
    /// A member that travels under another name, in another namespace or as an attribute.
    void registerMember(const QString &type, const QString &member, const QString &wireName,
        const QString &ns = {}, bool attribute = false);
    void registerListItem(const QString &type, const QString &itemName);
    void registerEnumValue(const QString &type, const QString &value, const QString &wireName);

    bool contains(const QString &type) const { return m_types.contains(type); }
    const TypeInfo *type(const QString &type) const;
    /// The XML name of the type; the type name itself when it was not registered.
    QString xmlName(const QString &type) const;
    QString xmlNamespace(const QString &type) const;
    /// How the member travels; its own name in the type's namespace when it was not registered.
    MemberInfo member(const QString &type, const QString &member) const;
    /// The member whose wire name this is; the wire name itself when no member was renamed to it.
    QString memberFromWire(const QString &type, const QString &wireName) const;
    /// "item" when no item name was registered.
    QString listItemName(const QString &type) const;
    QString enumToWire(const QString &type, const QString &value) const;
    QString enumFromWire(const QString &type, const QString &wireName) const;

private:
    QHash<QString, TypeInfo> m_types;
};

struct OperationInfo
{
    QString name;
    /// The request's wrapper element; the operation name when empty.
    QString requestElement;
    /// The answer's wrapper element; the operation name and "Response" when empty.
    QString responseElement;
    /// The element of the result inside the answer; empty when the operation returns nothing.
    QString resultElement;
    bool resultOptional = false;
    /// A SOAPAction of its own; none to use the service's form.
    std::optional<QString> soapAction;
};

/// One service interface as the program calls it.
class ServiceDescription
{
public:
    explicit ServiceDescription(QString interfaceName = {});

    QString interfaceName;
    QString targetNamespace;
    QString charset = QStringLiteral("utf-8");
    SoapStyle style = SoapStyle::DocumentWrapped;
    /// The SOAPAction of an operation. None: the target namespace followed by the operation's name.
    /// A text: "%operationName%" in it is replaced by the operation's name; an empty text sends an
    /// empty SOAPAction.
    std::optional<QString> soapActionPattern;
    TypeRegistry types;

    void addOperation(OperationInfo operation);
    /// The operation's registration; a default one (wrapper named after it) when not registered.
    OperationInfo operation(const QString &name) const;
    QString soapAction(const QString &operationName) const;
    QStringList operationNames() const { return m_operations.keys(); }

private:
    QHash<QString, OperationInfo> m_operations;
};

/// The program-wide registry of service interfaces; adapters register theirs once at start-up.
class ServiceRegistry
{
public:
    static ServiceRegistry &global();
    /// The service of that interface name, created empty on first use.
    ServiceDescription &service(const QString &interfaceName);
    const ServiceDescription *find(const QString &interfaceName) const;
    bool contains(const QString &interfaceName) const { return m_services.contains(interfaceName); }

private:
    QHash<QString, std::shared_ptr<ServiceDescription>> m_services;
};

} // namespace vp::soap
