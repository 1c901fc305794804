/*
 * Draws prepared pages in report pixels and leaves the mapping to device dots to the painter's
 * transform. paintPage goes through the items in order, so later ones cover earlier ones, and
 * picks the drawing by kind. Text is broken into lines and measured by the shared QtTextMeasurer
 * in report units, not by the target device, so that the line breaks do not depend on where the
 * page is painted. renderPage sets up a white image with the matching resolution and scale and
 * calls paintPage on it.
 */
#include "platform/report/gui/reportpainter.h"

#include "platform/report/gui/qttextmeasurer.h"
#include "platform/report/textmeasurer.h"

#include <QFontMetricsF>

namespace vp::report {

namespace {

    // Empty and unreadable colour texts both give the fallback.
    QColor color(const QString &text, const QColor &fallback)
    {
        if (text.isEmpty())
            return fallback;
        const QColor c = QColor::fromString(text);
        return c.isValid() ? c : fallback;
    }

    void paintFrame(QPainter &p, const QRectF &r, const Frame &f)
    {
        if (!f.any())
            return;
        QPen pen(color(f.color, Qt::black));
        pen.setWidthF(f.width);
        // Square caps run half the pen width past each end, which closes the corners where two
        // sides meet.
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        if (f.left)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (f.top)
            p.drawLine(r.topLeft(), r.topRight());
        if (f.right)
            p.drawLine(r.topRight(), r.bottomRight());
        if (f.bottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }

    // The order is fill, text, frame, so the frame stays visible over both.
    void paintText(QPainter &p, const PreparedItem &it, const QPaintDevice *device,
        const QtTextMeasurer &measurer)
    {
        const QRectF r = it.box;
        if (!it.fill.isEmpty())
            p.fillRect(r, color(it.fill, Qt::white));
        if (!it.text.isEmpty()) {
            QFont f = QtTextMeasurer::qtFont(it.font);
            const int dpi = device ? device->logicalDpiY() : 96;
            // Qt sizes point fonts by the device's dpi, and the painter's scale would enlarge them
            // again. At 600 dpi a 10 point font is set to 1.6 points, which the 600 / 96 scale
            // brings back to 10.
            f.setPointSizeF(f.pointSizeF() * 96.0 / (dpi > 0 ? dpi : 96));
            const double width = r.width() - 2 * MemoPadding;
            const QStringList lines = measurer.breakLines(it.font, it.text, width, it.wordWrap);
            const double lineHeight = measurer.lineHeight(it.font);
            // 3780 dots per metre is about 96 dpi, so the ascent comes out in report pixels
            // whatever the target device is.
            QImage probe(1, 1, QImage::Format_RGB32);
            probe.setDotsPerMeterX(3780);
            probe.setDotsPerMeterY(3780);
            const double ascent = QFontMetricsF(QtTextMeasurer::qtFont(it.font), &probe).ascent();
            const double total = lines.size() * lineHeight;
            double y = r.top() + MemoPadding;
            // In a box 40 high, two lines of 15 start 5 below the top when centred. Text taller
            // than the box may start above it; the clip cuts off what sticks out.
            if (it.vAlign == VAlign::Center)
                y = r.top() + (r.height() - total) / 2;
            else if (it.vAlign == VAlign::Bottom)
                y = r.bottom() - MemoPadding - total;
            p.save();
            p.setClipRect(r);
            p.setFont(f);
            p.setPen(color(it.font.color, Qt::black));
            for (const QString &line : lines) {
                double x = r.left() + MemoPadding;
                // Only right and centred lines need their width measured; every other alignment
                // starts at the left padding.
                if (it.hAlign == HAlign::Right || it.hAlign == HAlign::Center) {
                    const double w = measurer.textWidth(it.font, line);
                    x = it.hAlign == HAlign::Right ? r.right() - MemoPadding - w
                                                   : r.left() + (r.width() - w) / 2;
                }
                // drawText takes the baseline, so the ascent is added to the top of the line.
                p.drawText(QPointF(x, y + ascent), line);
                y += lineHeight;
            }
            p.restore();
        }
        paintFrame(p, r, it.frame);
    }

} // namespace

void paintPage(QPainter &painter, const PreparedPage &page, const QPaintDevice *device)
{
    static const QtTextMeasurer measurer;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PreparedItem &it : page.items) {
        switch (it.kind) {
        case PreparedItem::Kind::Text:
            paintText(painter, it, device, measurer);
            break;
        // The line runs along the box's diagonal, so a horizontal one has a box of zero height.
        // Its width and colour come from the frame.
        case PreparedItem::Kind::Line: {
            QPen pen(color(it.frame.color, Qt::black));
            pen.setWidthF(it.frame.width);
            painter.setPen(pen);
            painter.drawLine(it.box.topLeft(), it.box.bottomRight());
            break;
        }
        case PreparedItem::Kind::Rect: {
            QPen pen(Qt::gray);
            pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(it.box);
            break;
        }
        // The picture is stretched to the box without keeping its proportions; bytes that cannot
        // be decoded draw nothing.
        case PreparedItem::Kind::Image: {
            const QImage image = QImage::fromData(it.image);
            if (!image.isNull())
                painter.drawImage(it.box, image);
            break;
        }
        }
    }
    painter.restore();
}

QImage renderPage(const PreparedPage &page, double dotsPerInch)
{
    const double scale = dotsPerInch / PixelsPerInch;
    QImage image(QSize(qRound(page.widthPx() * scale), qRound(page.heightPx() * scale)),
        QImage::Format_RGB32);
    // The resolution must be on the image before painting, because paintText reads it back as
    // logicalDpiY to size fonts. 96 dpi gives 96 / 0.0254, rounded to 3780.
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintPage(painter, page, &image);
    painter.end();
    return image;
}

} // namespace vp::report
