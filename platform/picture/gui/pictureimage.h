// Pictures as images for the screens: a JPEG, PNG or JPEG 2000 picture's bytes read into an
// image, and an image written as JPEG.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vp::picture {

/// The picture the bytes hold; a null image when they hold no JPEG, PNG or JPEG 2000 picture.
QImage readPicture(const QByteArray &bytes);
/// The file's picture; a null image when it cannot be read or holds no picture.
QImage readPictureFile(const QString &path);
/// The image as JPEG bytes; empty for a null image.
QByteArray jpegBytes(const QImage &image, int quality = 90);

} // namespace vp::picture
