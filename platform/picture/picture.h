// Pictures as stored bytes: which kind a file's bytes are, and JPEG 2000 pictures decoded into
// plain pixels (the program's pictures are JPEG, PNG or JPEG 2000).
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vp::picture {

enum class PictureKind { None, Jpeg, Png, Jpeg2000Codestream, Jpeg2000File };

/// The kind of a picture by its leading bytes; None for anything else.
PictureKind pictureKind(const QByteArray &bytes);
inline bool isJpeg2000(PictureKind k)
{
    return k == PictureKind::Jpeg2000Codestream || k == PictureKind::Jpeg2000File;
}

/// Pixels as 8-bit red, green, blue and alpha, row after row.
struct RgbaPixels
{
    int width = 0;
    int height = 0;
    QByteArray rgba;
};

/// A JPEG 2000 picture (a JP2 file or a bare codestream) decoded; nothing when the bytes are not
/// one or cannot be decoded. Grey pictures come out grey in the three colours; pictures with
/// sub-sampled colour components are refused.
std::optional<RgbaPixels> decodeJpeg2000(const QByteArray &bytes);

} // namespace vp::picture
