// Strict reading of XML that arrives from outside: integrators' documents, envelopes, answers.
#pragma once

#include <QDomDocument>
#include <QString>

namespace vp {

/// The text parsed with namespace processing. Raises EfError for text that is not well-formed and
/// for a document type declaration: received documents never need one, and refusing it keeps
/// entity definitions (and any reference to outside files) out of the engine.
QDomDocument parseReceivedXml(const QString &text);

/// The node's name without its prefix.
QString xmlLocalName(const QDomNode &node);

/// The element's text, empty for a null node.
QString xmlText(const QDomNode &node);

/// The text of the element at the path below the node (local names); empty when it is missing.
QString xmlTextAt(const QDomNode &node, const QString &path);

} // namespace vp
