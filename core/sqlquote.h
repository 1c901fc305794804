// Text values put into SQL text.
#pragma once

#include <QString>

/// The text as a SQL string literal: enclosed in single quotes, inner single quotes doubled.
inline QString SqlQuote(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}
