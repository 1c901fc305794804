// The text measurer of the screens and printers: Qt's fonts (found through fontconfig, so that
// "Arial" is the installed face that stands for it) measured at 96 pixels per inch.
#pragma once

#include "platform/report/textmeasurer.h"

#include <QFont>
#include <QHash>
#include <QImage>

namespace vp::report {

class QtTextMeasurer : public TextMeasurer
{
public:
    QtTextMeasurer();

    QStringList breakLines(
        const Font &font, const QString &text, double width, bool wordWrap) const override;
    double textWidth(const Font &font, const QString &line) const override;
    double lineHeight(const Font &font) const override;
    QSizeF imageSize(const QByteArray &bytes) const override;

    /// The Qt font of a report font, sized for report pixels on a 96-dpi device.
    static QFont qtFont(const Font &font);

private:
    QImage m_device;
};

} // namespace vp::report
