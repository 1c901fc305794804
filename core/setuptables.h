// Tables of the set-up database that the language tools and the translation engine read.
#pragma once

#include "core/tabledefs.h"

#include <QStringList>

namespace vp::tables {

/// The languages offered at login: LANGCODE (the code) and LANGNAME.
TableDef langcode();
/// The dictionary: one row per Turkish key, one translation column per language.
TableDef langdict();
/// The language codes that have a translation column in a new dictionary.
QStringList langdictLanguages();

} // namespace vp::tables
