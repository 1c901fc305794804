/*
 * Wraps text into lines, turns lines into memo heights, and reads picture sizes from raw header
 * bytes. textHeight builds on the virtual breakLines and lineHeight, and FixedTextMeasurer passes
 * its own textWidth to breakTextLines, so wrapping and measuring agree. Its sizes are plain
 * arithmetic on the font size and load no font.
 */
#include "platform/report/textmeasurer.h"

#include <QtEndian>

namespace vp::report {

// Padding comes off both sides before breaking and is added back to the height: a memo 100 wide
// wraps at 96, and three lines of height 12 need 40.
double TextMeasurer::textHeight(
    const Font &font, const QString &text, double width, bool wordWrap) const
{
    const QStringList lines = breakLines(font, text, width - 2 * MemoPadding, wordWrap);
    return lines.size() * lineHeight(font) + 2 * MemoPadding;
}

QStringList breakTextLines(const QString &text, double width, bool wordWrap,
    const std::function<double(const QString &)> &widthOf)
{
    QStringList out;
    // Empty text still splits into one empty paragraph, so the result has at least one line.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        if (!wordWrap || widthOf(para) <= width) {
            out << para;
            continue;
        }
        QString line;
        const QStringList words = para.split(QLatin1Char(' '));
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (line.isEmpty() || widthOf(candidate) <= width) {
                line = candidate;
                continue;
            }
            out << line;
            line = word;
        }
        // A single word wider than the memo is broken at characters.
        while (widthOf(line) > width && line.size() > 1) {
            // Each round takes at least one character, so the loop ends even when one character is
            // too wide. With room for four, "abcdef" gives "abcd" and leaves "ef".
            qsizetype k = line.size() - 1;
            while (k > 1 && widthOf(line.left(k)) > width)
                --k;
            out << line.left(k);
            line = line.mid(k);
        }
        out << line;
    }
    return out;
}

QStringList FixedTextMeasurer::breakLines(
    const Font &font, const QString &text, double width, bool wordWrap) const
{
    return breakTextLines(
        text, width, wordWrap, [&](const QString &s) { return textWidth(font, s); });
}

double FixedTextMeasurer::textWidth(const Font &font, const QString &line) const
{
    return line.size() * pixelsFromPoints(font.size) * 0.6;
}

double FixedTextMeasurer::lineHeight(const Font &font) const
{
    return pixelsFromPoints(font.size) * 1.2;
}

QSizeF FixedTextMeasurer::imageSize(const QByteArray &b) const
{
    // Reads past the end give 0, so the readers below stay inside the buffer.
    const auto u8 = [&](qsizetype i) { return i < b.size() ? uchar(b[i]) : 0; };
    const auto be16 = [&](qsizetype i) { return (u8(i) << 8) | u8(i + 1); };
    const auto be32 = [&](qsizetype i) { return (quint32(be16(i)) << 16) | be16(i + 2); };
    const auto le16 = [&](qsizetype i) { return u8(i) | (u8(i + 1) << 8); };
    const auto le32 = [&](qsizetype i) { return quint32(le16(i)) | (quint32(le16(i + 2)) << 16); };
    if (b.startsWith("\x89PNG") && b.size() >= 24)
        return QSizeF(be32(16), be32(20));
    if (b.startsWith("GIF") && b.size() >= 10)
        return QSizeF(le16(6), le16(8));
    // A BMP stored top-down has a negative height, hence the absolute value.
    if (b.startsWith("BM") && b.size() >= 26)
        return QSizeF(le32(18), qAbs(qint32(le32(22))));
    if (b.startsWith("\xFF\xD8")) {
        qsizetype i = 2;
        while (i + 9 < b.size()) {
            if (u8(i) != 0xFF) {
                ++i;
                continue;
            }
            const int marker = u8(i + 1);
            // C4, C8 and CC lie in this range but are not frame headers, so they carry no size.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
                && marker != 0xCC)
                return QSizeF(be16(i + 7), be16(i + 5));
            // The length counts its own two bytes but not the marker's: a segment of length 16 is
            // passed by moving 18.
            i += 2 + be16(i + 2);
        }
    }
    return {};
}

} // namespace vp::report
