/*
 * Turns picture bytes into a QImage and an image into JPEG bytes: pictureKind picks the decoder
 * from the leading bytes, JPEG 2000 goes through decodeJpeg2000 and the other kinds through
 * QImageReader.
 */
#include "platform/picture/gui/pictureimage.h"

#include "platform/picture/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace vp::picture {

QImage readPicture(const QByteArray &bytes)
{
    const PictureKind kind = pictureKind(bytes);
    if (isJpeg2000(kind)) {
        const std::optional<RgbaPixels> pixels = decodeJpeg2000(bytes);
        if (!pixels)
            return {};
        // This QImage only borrows the buffer, so copy() must take the pixels over before the
        // decoded result is destroyed.
        return QImage(reinterpret_cast<const uchar *>(pixels->rgba.constData()), pixels->width,
            pixels->height, pixels->width * 4, QImage::Format_RGBA8888)
            .copy();
    }
    if (kind == PictureKind::None)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, kind == PictureKind::Jpeg ? "jpeg" : "png");
    return reader.read();
}

QImage readPictureFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return readPicture(f.readAll());
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the image is first brought to a format without one.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", quality);
    return out;
}

} // namespace vp::picture
