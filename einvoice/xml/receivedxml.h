// Strict reading of XML that arrives from outside: integrators' documents, envelopes, answers.
#pragma once

#include <QDomDocument>
#include <QString>

namespace vp {

/// What a received document may hold at most. The checks run before any parser sees the text:
/// the stream parser's work grows with the square of an element's attributes, and a tree costs
/// several hundred bytes per element.
inline constexpr qsizetype kReceivedXmlMaxSize = 20 * 1024 * 1024;
inline constexpr int kReceivedXmlMaxAttributes = 100;
inline constexpr int kReceivedXmlMaxElements = 500000;
inline constexpr int kReceivedXmlMaxDepth = 256;

/// Checks the text as a received document without building a tree. Raises EfError for text
/// longer than kReceivedXmlMaxSize characters, an element with more than
/// kReceivedXmlMaxAttributes attributes, more than kReceivedXmlMaxElements elements, elements
/// nested deeper than kReceivedXmlMaxDepth, a document type declaration (received documents never
/// need one, and refusing it keeps entity definitions and any reference to outside files out of
/// the engine) and for text that is not well-formed.
void checkReceivedXml(const QString &text);

/// The text checked as by checkReceivedXml and parsed with namespace processing.
QDomDocument parseReceivedXml(const QString &text);

/// The node's name without its prefix.
QString xmlLocalName(const QDomNode &node);

/// The element's text, empty for a null node.
QString xmlText(const QDomNode &node);

/// The text of the element at the path below the node (local names); empty when it is missing.
QString xmlTextAt(const QDomNode &node, const QString &path);

} // namespace vp
