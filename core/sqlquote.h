// Text values put into SQL text.
#pragma once

#include "platform/sql/sqldialect.h"

#include <QString>

/// The text as a SQL string literal: made valid Unicode, enclosed in single quotes, inner single
/// quotes doubled (the dialect's one quoting routine).
inline QString SqlQuote(const QString &text) { return vp::sql::quotedSqlText(text); }
