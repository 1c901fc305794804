/*
 * Turns a skin name into a Fusion style with a palette built from four base colours, and puts it
 * on the whole application. skinLook() finds the name in the fixed table, and
 * applySkinToApplication() either sets that look or restores the style noted at its first call.
 * That note must be taken before a style is replaced, since afterwards the application no longer
 * knows what it started with.
 */
#include "core/gui/skins.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    // The colours are written as RRGGBB without alpha; QColor ignores the alpha of a QRgb and
    // makes them opaque.
    struct SkinColours
    {
        const char16_t *name;
        QRgb window;
        QRgb button;
        QRgb base;
        QRgb highlight;
    };

    // Light skins on Fusion: the window and button tone, the edit background and the selection.
    constexpr SkinColours Skins[] = {
        { u"Caramel", 0xE8DCC4, 0xD9C7A3, 0xFFFBF2, 0xA0522D },
        { u"Lilian", 0xEFE6F2, 0xE2D4E8, 0xFFFFFF, 0x8E6BA8 },
        { u"Office2010Blue", 0xDCE6F4, 0xCFDDF0, 0xFFFFFF, 0x3C78C8 },
        { u"MoneyTwins", 0xD7E3F0, 0xC3D4E8, 0xFFFFFF, 0x2E5C8A },
        { u"Xmas2008Blue", 0xD4E2F4, 0xBFD3EE, 0xFFFFFF, 0x1E4E9C },
    };

    QPalette paletteOf(const SkinColours &c)
    {
        // setColor() without a group sets the active, inactive and disabled colours alike, so the
        // disabled ones have to be overridden after these.
        QPalette p;
        p.setColor(QPalette::Window, QColor(c.window));
        p.setColor(QPalette::WindowText, Qt::black);
        p.setColor(QPalette::Button, QColor(c.button));
        p.setColor(QPalette::ButtonText, Qt::black);
        p.setColor(QPalette::Base, QColor(c.base));
        p.setColor(QPalette::AlternateBase, QColor(c.window).lighter(104));
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::Highlight, QColor(c.highlight));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::ToolTipBase, QColor(c.base));
        p.setColor(QPalette::ToolTipText, Qt::black);
        // A command that cannot be used is drawn greyed in the skin's own tone.
        const QColor disabledText = QColor(c.window).darker(210);
        for (QPalette::ColorRole role :
            { QPalette::WindowText, QPalette::ButtonText, QPalette::Text })
            p.setColor(QPalette::Disabled, role, disabledText);
        // A disabled edit field takes the window tone and so no longer looks open for input.
        p.setColor(QPalette::Disabled, QPalette::Base, QColor(c.window));
        p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText.lighter(160));
        return p;
    }

    // The style the application started with, taken before a skin first replaces it.
    QString &nativeStyleName()
    {
        // Empty until the first skin call; that emptiness is what tells applySkinToApplication()
        // to fill it.
        static QString name;
        return name;
    }

} // namespace

std::optional<SkinLook> skinLook(const QString &skinName)
{
    for (const SkinColours &c : Skins) {
        if (skinName.compare(QString::fromUtf16(c.name), Qt::CaseInsensitive) == 0)
            return SkinLook { u"Fusion"_s, paletteOf(c) };
    }
    return std::nullopt;
}

void applySkinToApplication(const QString &skinName, bool nativeStyle)
{
    if (nativeStyleName().isEmpty() && QApplication::style())
        nativeStyleName() = QApplication::style()->name();
    if (nativeStyle) {
        // The factory returns null for a style it cannot make, and then both style and palette
        // stay as they are. The skin name plays no part on this path.
        if (QStyle *style = QStyleFactory::create(nativeStyleName())) {
            // The application takes ownership of the new style, which stays alive for the palette
            // read on the next line.
            QApplication::setStyle(style);
            QApplication::setPalette(style->standardPalette());
        }
        return;
    }
    const std::optional<SkinLook> look = skinLook(skinName);
    if (!look)
        return;
    if (QStyle *style = QStyleFactory::create(look->styleName))
        QApplication::setStyle(style);
    QApplication::setPalette(look->palette);
}

} // namespace vp::gui
