/*
 * Defines the language list and the translation dictionary, whose language columns are generated
 * from langdictLanguages().
 */
#include "core/setuptables.h"

using namespace Qt::StringLiterals;

namespace vp::tables {

TableDef langcode()
{
    return { u"LANGCODE"_s,
        { { u"LANGCODE"_s, ColumnKind::Text, 3 }, { u"LANGNAME"_s, ColumnKind::Text, 20 } } };
}

QStringList langdictLanguages()
{
    return { u"EN"_s, u"DE"_s, u"NL"_s, u"FR"_s, u"RU"_s, u"IT"_s, u"AR"_s, u"FA"_s };
}

TableDef langdict()
{
    TableDef t { u"LANGDICT"_s,
        { { u"ID"_s, ColumnKind::AutoInc }, { u"APPNAME"_s, ColumnKind::Text, 20 },
            { u"TYPE"_s, ColumnKind::SmallInt }, { u"TR"_s, ColumnKind::Text, 300 },
            { u"EN"_s, ColumnKind::Text, 500 }, { u"NOTE"_s, ColumnKind::Text, 50 } } };
    // EN is skipped because it already stands before NOTE; appending it again would declare the
    // column twice. A code added to the list gets a 500-character column.
    for (const QString &code : langdictLanguages())
        if (code != u"EN"_s)
            t.columns.append({ code, ColumnKind::Text, 500 });
    return t;
}

} // namespace vp::tables
