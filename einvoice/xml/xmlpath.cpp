/*
 * Walks a DOM tree downwards by local names and cuts text between two marker characters.
 * FindXmlNodeByPath hands each path step to FindChildNode, which returns the first fitting child
 * in document order, so a step that finds nothing ends the walk with a null node.
 */
#include "einvoice/xml/xmlpath.h"

#include <QDomElement>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // Namespace-aware trees know the local name; trees parsed without namespaces keep the prefix in
    // the node name.
    QString localName(const QDomNode &node)
    {
        const QString local = node.localName();
        if (!local.isEmpty())
            return local;
        const QString name = node.nodeName();
        const qsizetype colon = name.indexOf(u':');
        return colon < 0 ? name : name.sliced(colon + 1);
    }

    bool passes(const QDomElement &child, const QString &filter)
    {
        if (filter.isEmpty())
            return true;
        // An "=" anywhere selects the attribute form, so a text that itself holds "=" cannot be
        // compared through this filter.
        if (!filter.contains(u'='))
            return child.text() == filter;
        for (const QString &pair : filter.split(u';', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString value = child.attribute(pair.first(eq));
            if (!value.isEmpty() && value != pair.sliced(eq + 1))
                return false;
        }
        return true;
    }

} // namespace

QDomNode FindChildNode(const QDomNode &node, const QString &name, const QString &filter)
{
    if (node.isNull())
        return QDomNode();
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement() && localName(child) == name && passes(child.toElement(), filter))
            return child;
    }
    return QDomNode();
}

QDomNode FindXmlNodeByPath(const QDomNode &node, const QString &path, const QString &filter)
{
    if (path.isEmpty())
        return node;
    const QStringList steps = path.split(u'/');
    QDomNode current = node;
    // The first match of a step is final: for "A/B", when the first A has no B, a second A is not
    // tried.
    for (qsizetype i = 0; i < steps.size() && !current.isNull(); ++i)
        current = FindChildNode(current, steps.at(i), i == steps.size() - 1 ? filter : QString());
    return current;
}

QString TextBetween(const QString &text, QChar startMarker, QChar endMarker)
{
    // Adding 1 turns a missing marker into 0. "TR(5)" gives p = 3 and q = 5, so one character,
    // "5", is taken from position 3; without ")" q is 0 and the test fails.
    const qsizetype p = text.indexOf(startMarker) + 1;
    const qsizetype q = text.indexOf(endMarker) + 1;
    if (p < q)
        return text.mid(p, q - p - 1);
    return QString();
}

} // namespace vp
