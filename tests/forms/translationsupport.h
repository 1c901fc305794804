// What the translation tests share: a data module with the dictionary and a foreign language.
#pragma once

#include "core/loginstate.h"
#include "core/setuptables.h"
#include "core/sqlquote.h"
#include "tests/core/coresupport.h"

#include <QtTest>

namespace vp::test {

/// Switches the login language for one test and back to Turkish at its end.
struct LanguageScope
{
    explicit LanguageScope(const QString &language)
    {
        vp::loginState().language = language;
        vp::loginState().notTurkish
            = language.compare(QStringLiteral("tr"), Qt::CaseInsensitive) != 0;
    }
    ~LanguageScope() { vp::loginState().reset(); }
};

inline int countOf(vp::sql::SqlConnection &c, const QString &sql) { return c.scalar(sql).toInt(); }

} // namespace vp::test

/// Declares `fx` with LANGDICT in its set-up database.
#define VP_DICTIONARY_FIXTURE(fx, engine)                                                          \
    VP_CORE_FIXTURE(fx, engine);                                                                   \
    VP_VERIFY_SQL(vp::ensureTable(fx.sdm->DBSetup, vp::tables::langdict()))
