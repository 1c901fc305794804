/*
 * Holds what was registered for each service and turns the program's names into wire names and
 * back. Registration fills hash tables; the lookups add nothing to them, and the name translations
 * fall back to the name they were given or to one built from it, so unregistered types and
 * operations still work. ServiceRegistry owns the descriptions, and each description carries its
 * operations and its own TypeRegistry.
 */
#include "platform/soap/soapservice.h"

using namespace Qt::StringLiterals;

namespace vp::soap {

void TypeRegistry::registerType(const QString &type, const QString &xmlName, const QString &ns)
{
    // The entry is created here or found as an earlier registerMember or registerEnumValue left
    // it, so these calls may come in any order and stored members survive.
    TypeInfo &info = m_types[type];
    info.xmlName = xmlName;
    info.ns = ns;
}

void TypeRegistry::registerMember(const QString &type, const QString &member,
    const QString &wireName, const QString &ns, bool attribute)
{
    m_types[type].members.insert(member, MemberInfo { wireName, ns, attribute });
}

void TypeRegistry::registerListItem(const QString &type, const QString &itemName)
{
    m_types[type].itemName = itemName;
}

void TypeRegistry::registerEnumValue(
    const QString &type, const QString &value, const QString &wireName)
{
    m_types[type].enumWireNames.insert(value, wireName);
}

// The pointer leads into the hash, so use it before the next registration, which may move the
// entries.
const TypeInfo *TypeRegistry::type(const QString &type) const
{
    const auto it = m_types.constFind(type);
    return it == m_types.cend() ? nullptr : &it.value();
}

QString TypeRegistry::xmlName(const QString &type) const
{
    const TypeInfo *info = this->type(type);
    return info && !info->xmlName.isEmpty() ? info->xmlName : type;
}

QString TypeRegistry::xmlNamespace(const QString &type) const
{
    const TypeInfo *info = this->type(type);
    return info ? info->ns : QString();
}

MemberInfo TypeRegistry::member(const QString &type, const QString &member) const
{
    const TypeInfo *info = this->type(type);
    if (info) {
        const auto it = info->members.constFind(member);
        if (it != info->members.cend()) {
            MemberInfo m = it.value();
            if (m.wireName.isEmpty())
                m.wireName = member;
            // An attribute without a namespace stays unqualified; only elements inherit the type's
            // namespace.
            if (m.ns.isEmpty() && !m.attribute)
                m.ns = info->ns;
            return m;
        }
    }
    return MemberInfo { member, info ? info->ns : QString(), false };
}

// Searches the members one by one. A member registered with an empty wire name is not matched
// here, but travels under its own name, which the fallback returns.
QString TypeRegistry::memberFromWire(const QString &type, const QString &wireName) const
{
    if (const TypeInfo *info = this->type(type)) {
        for (auto it = info->members.cbegin(); it != info->members.cend(); ++it) {
            if (it.value().wireName == wireName)
                return it.key();
        }
    }
    return wireName;
}

QString TypeRegistry::listItemName(const QString &type) const
{
    const TypeInfo *info = this->type(type);
    return info && !info->itemName.isEmpty() ? info->itemName : u"item"_s;
}

QString TypeRegistry::enumToWire(const QString &type, const QString &value) const
{
    const TypeInfo *info = this->type(type);
    return info ? info->enumWireNames.value(value, value) : value;
}

QString TypeRegistry::enumFromWire(const QString &type, const QString &wireName) const
{
    if (const TypeInfo *info = this->type(type)) {
        for (auto it = info->enumWireNames.cbegin(); it != info->enumWireNames.cend(); ++it) {
            if (it.value() == wireName)
                return it.key();
        }
    }
    return wireName;
}

ServiceDescription::ServiceDescription(QString name)
    : interfaceName(std::move(name))
{
}

void ServiceDescription::addOperation(OperationInfo operation)
{
    const QString key = operation.name;
    m_operations.insert(key, std::move(operation));
}

// Works on a copy: the defaults filled in here are not stored. An unregistered "Get" yields the
// wrappers "Get" and "GetResponse".
OperationInfo ServiceDescription::operation(const QString &name) const
{
    OperationInfo op = m_operations.value(name);
    op.name = name;
    if (op.requestElement.isEmpty())
        op.requestElement = name;
    if (op.responseElement.isEmpty())
        op.responseElement = name + u"Response"_s;
    return op;
}

// The operation's own action wins, even when it is empty, then the service's pattern, then
// namespace plus name. No separator is added: "urn:a/" and "Get" give "urn:a/Get".
QString ServiceDescription::soapAction(const QString &operationName) const
{
    const auto it = m_operations.constFind(operationName);
    if (it != m_operations.cend() && it->soapAction)
        return *it->soapAction;
    if (!soapActionPattern)
        return targetNamespace + operationName;
    QString action = *soapActionPattern;
    return action.replace(u"%operationName%"_s, operationName);
}

ServiceRegistry &ServiceRegistry::global()
{
    static ServiceRegistry registry;
    return registry;
}

ServiceDescription &ServiceRegistry::service(const QString &interfaceName)
{
    // The hash stores shared pointers, so a returned reference stays valid when later services
    // make the table grow.
    auto &slot = m_services[interfaceName];
    if (!slot)
        slot = std::make_shared<ServiceDescription>(interfaceName);
    return *slot;
}

const ServiceDescription *ServiceRegistry::find(const QString &interfaceName) const
{
    const auto it = m_services.constFind(interfaceName);
    return it == m_services.cend() ? nullptr : it->get();
}

} // namespace vp::soap
