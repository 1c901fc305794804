// Element lookup by a path of local names whatever the prefixes, and text between markers.
#pragma once

#include <QDomNode>
#include <QString>

namespace vp {

/// The element at the "/"-separated path below the node, comparing local names only (case
/// matters); a null node when a step finds nothing. An empty path gives the node itself. The
/// filter applies to the last step only.
QDomNode FindXmlNodeByPath(
    const QDomNode &node, const QString &path, const QString &filter = QString());

/// The first direct child element whose local name equals the name and that passes the filter:
/// "a=1;b=2" asks each named attribute to be missing, empty or equal; a filter without "=" asks
/// for the child's text to equal it.
QDomNode FindChildNode(
    const QDomNode &node, const QString &name, const QString &filter = QString());

/// The characters between the first start marker and the first end marker; everything in front of
/// the end marker when there is no start marker; empty when the end marker is missing or comes
/// first.
QString TextBetween(const QString &text, QChar startMarker, QChar endMarker);

} // namespace vp
