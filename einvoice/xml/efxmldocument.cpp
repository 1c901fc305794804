/*
 * Parses the stored text afresh each time a tree is asked for.
 */
#include "einvoice/xml/efxmldocument.h"

namespace vp {

QDomDocument EfXmlDocument::dom() const
{
    QDomDocument doc;
    if (!doc.setContent(m_text, true))
        return QDomDocument();
    return doc;
}

} // namespace vp
