// An XML document built by the e-invoice writers: its exact text, and a parsed tree on demand.
#pragma once

#include <QDomDocument>
#include <QString>

namespace vp {

/// The writers fix the text itself (element prefixes, attribute order), which a parsed tree does
/// not keep; the text is therefore what travels, and the tree is made from it when a reader needs
/// one.
class EfXmlDocument
{
public:
    EfXmlDocument() = default;
    explicit EfXmlDocument(QString text)
        : m_text(std::move(text))
    {
    }

    const QString &text() const { return m_text; }
    QByteArray toUtf8() const { return m_text.toUtf8(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    /// The document parsed with namespace processing; a null document when the text is not XML.
    QDomDocument dom() const;

private:
    QString m_text;
};

} // namespace vp
