// How much room text and pictures take: the engine asks this when memos stretch or size
// themselves. The screen's measurer reads the real fonts; tests use the fixed one.
#pragma once

#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

namespace vp::report {

/// Inner space between a memo's frame and its text, in report pixels.
inline constexpr double MemoPadding = 2.0;

class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    /// The lines the text takes in that width (broken at words when wordWrap, and at "\n").
    virtual QStringList breakLines(
        const Font &font, const QString &text, double width, bool wordWrap) const = 0;
    /// The width of one line of text.
    virtual double textWidth(const Font &font, const QString &line) const = 0;
    /// The height of one line.
    virtual double lineHeight(const Font &font) const = 0;
    /// The natural size of a picture file's image; empty when it cannot be read.
    virtual QSizeF imageSize(const QByteArray &bytes) const = 0;

    /// The height a memo needs for the text in that width, padding included.
    double textHeight(const Font &font, const QString &text, double width, bool wordWrap) const;
};

/// Greedy word breaking over a per-character width; shared by the measurers.
QStringList breakTextLines(const QString &text, double width, bool wordWrap,
    const std::function<double(const QString &)> &widthOf);

/// Every character is 0.6 of the font's pixel size wide and a line is 1.2 of it high:
/// page dumps made with it do not depend on the fonts of a machine.
class FixedTextMeasurer : public TextMeasurer
{
public:
    QStringList breakLines(
        const Font &font, const QString &text, double width, bool wordWrap) const override;
    double textWidth(const Font &font, const QString &line) const override;
    double lineHeight(const Font &font) const override;
    /// PNG, JPEG, GIF and BMP sizes read from the file header.
    QSizeF imageSize(const QByteArray &bytes) const override;
};

} // namespace vp::report
