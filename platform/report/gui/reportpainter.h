// Drawing prepared pages with QPainter: one routine for the screen, images, printers and PDF.
#pragma once

#include "platform/report/prepared.h"

#include <QImage>
#include <QPainter>

namespace vp::report {

/// Draws the page in report pixels: the painter's transform maps them to its device (callers
/// scale by the device's dots per inch / 96). Fonts are sized for `device` so that they keep
/// their report size under that scale.
void paintPage(QPainter &painter, const PreparedPage &page, const QPaintDevice *device);
/// The page as a white image at the resolution (96: one image pixel per report pixel).
QImage renderPage(const PreparedPage &page, double dotsPerInch = 96);

} // namespace vp::report
