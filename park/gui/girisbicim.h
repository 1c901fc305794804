// How the entry screens write amounts and read the amounts typed into them.
#pragma once

#include "park/kurlar.h"

#include <QLocale>
#include <QString>

namespace vp::gui {

/// Money as the screens show it: two decimals with the Turkish separators ("1.065,00").
inline QString paraMetni(double tutar)
{
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(tutar, 'f', 2);
}

/// An amount as an editor holds it: two decimals with the decimal comma, no grouping ("1065,00").
inline QString tutarMetni(double tutar)
{
    return QString::number(tutar, 'f', 2).replace(u'.', u',');
}

/// An amount typed with the decimal comma or the point; 0 for a text that is no amount.
inline double tutarOku(const QString &text)
{
    return vp::park::KurMetniSayiyaCevir(text).value_or(0);
}

} // namespace vp::gui
