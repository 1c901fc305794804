/*
 * Measures report text with Qt's font metrics against a one-pixel image fixed at 96 dpi, so that
 * widths and heights do not depend on the screen or printer in use.
 */
#include "platform/report/gui/qttextmeasurer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>

namespace vp::report {

QtTextMeasurer::QtTextMeasurer()
    : m_device(1, 1, QImage::Format_RGB32)
{
    // 3780 dots per metre are 96 per inch: 3780 * 0.0254 = 96.01. A 10 point font thus measures as
    // about 13.3 pixels.
    m_device.setDotsPerMeterX(3780);
    m_device.setDotsPerMeterY(3780);
}

QFont QtTextMeasurer::qtFont(const Font &font)
{
    QFont f(font.name);
    // Qt refuses point sizes of 0 or less, so an unset size becomes 10.
    f.setPointSizeF(font.size > 0 ? font.size : 10);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QStringList QtTextMeasurer::breakLines(
    const Font &font, const QString &text, double width, bool wordWrap) const
{
    const QFontMetricsF fm(qtFont(font), &m_device);
    return breakTextLines(
        text, width, wordWrap, [&](const QString &s) { return fm.horizontalAdvance(s); });
}

double QtTextMeasurer::textWidth(const Font &font, const QString &line) const
{
    return QFontMetricsF(qtFont(font), &m_device).horizontalAdvance(line);
}

double QtTextMeasurer::lineHeight(const Font &font) const
{
    return QFontMetricsF(qtFont(font), &m_device).height();
}

QSizeF QtTextMeasurer::imageSize(const QByteArray &bytes) const
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Asks for the size without decoding the picture; unreadable bytes give an invalid size.
    return reader.size();
}

} // namespace vp::report
