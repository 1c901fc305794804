/*
 * Recognises a picture's kind by its leading bytes and decodes JPEG 2000 to 8-bit RGBA with
 * OpenJPEG. decodeJpeg2000 presents the byte array as a stream through the read, skip and seek
 * callbacks, which share one position in a MemoryStream; it then checks the components and
 * converts the samples pixel by pixel. Failures it detects come back as nullopt, and guard objects
 * release the stream, codec and image on return.
 */
#include "platform/picture/picture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <openjpeg.h>

namespace vp::picture {

PictureKind pictureKind(const QByteArray &bytes)
{
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The length is given because this signature starts with zero bytes, at which the constructor
    // without a length would stop.
    static const QByteArray jp2("\x00\x00\x00\x0cjP  \r\n\x87\n", 12);
    static const QByteArray j2k("\xff\x4f\xff\x51", 4);
    if (bytes.size() >= 3 && uchar(bytes[0]) == 0xff && uchar(bytes[1]) == 0xd8
        && uchar(bytes[2]) == 0xff)
        return PictureKind::Jpeg;
    if (bytes.startsWith(png))
        return PictureKind::Png;
    if (bytes.startsWith(jp2))
        return PictureKind::Jpeg2000File;
    if (bytes.startsWith(j2k))
        return PictureKind::Jpeg2000Codestream;
    return PictureKind::None;
}

namespace {

    struct MemoryStream
    {
        const QByteArray *data;
        OPJ_OFF_T at = 0;
    };

    OPJ_SIZE_T readBytes(void *buffer, OPJ_SIZE_T count, void *user)
    {
        auto *s = static_cast<MemoryStream *>(user);
        const OPJ_OFF_T left = s->data->size() - s->at;
        // OpenJPEG takes -1, not 0, as the end of the stream. With 10 bytes left, a request for
        // 4096 returns 10 and the next one -1.
        if (left <= 0)
            return OPJ_SIZE_T(-1);
        const auto n = std::min<OPJ_SIZE_T>(count, OPJ_SIZE_T(left));
        std::memcpy(buffer, s->data->constData() + s->at, n);
        s->at += OPJ_OFF_T(n);
        return n;
    }

    OPJ_OFF_T skipBytes(OPJ_OFF_T count, void *user)
    {
        auto *s = static_cast<MemoryStream *>(user);
        // The position stays within the data: at 90 of 100, skipping 20 stops at 100 and returns
        // 10.
        const OPJ_OFF_T to = std::clamp<OPJ_OFF_T>(s->at + count, 0, s->data->size());
        const OPJ_OFF_T moved = to - s->at;
        s->at = to;
        return moved;
    }

    OPJ_BOOL seekBytes(OPJ_OFF_T to, void *user)
    {
        auto *s = static_cast<MemoryStream *>(user);
        // The end itself is a valid position; a refused seek leaves the position as it was.
        if (to < 0 || to > s->data->size())
            return OPJ_FALSE;
        s->at = to;
        return OPJ_TRUE;
    }

    void quiet(const char *, void *) { }

    // opj_codec_t and opj_stream_t are themselves pointer types: each has a guard of its own.
    struct CodecGuard
    {
        opj_codec_t *codec;
        ~CodecGuard()
        {
            if (codec)
                opj_destroy_codec(codec);
        }
        opj_codec_t *get() const { return codec; }
    };
    struct StreamGuard
    {
        opj_stream_t *stream;
        ~StreamGuard()
        {
            if (stream)
                opj_stream_destroy(stream);
        }
        opj_stream_t *get() const { return stream; }
    };
    struct ImageCloser
    {
        void operator()(opj_image_t *i) const { opj_image_destroy(i); }
    };

    /// One component's sample scaled to 8 bits.
    int sample8(const opj_image_comp_t &c, int index)
    {
        // decodeJpeg2000 lets only precisions of 1 to 16 bits through, which keeps the shifts
        // below in range.
        int v = c.data[index];
        // Signed samples are moved up to start at 0. With 12 bits, -2048 becomes 0, and 0 becomes
        // 2048, which the shift by 4 turns into 128.
        if (c.sgnd)
            v += 1 << (c.prec - 1);
        if (c.prec > 8)
            v >>= (c.prec - 8);
        else if (c.prec < 8)
            v <<= (8 - c.prec);
        return std::clamp(v, 0, 255);
    }

} // namespace

std::optional<RgbaPixels> decodeJpeg2000(const QByteArray &bytes)
{
    const PictureKind kind = pictureKind(bytes);
    if (!isJpeg2000(kind))
        return std::nullopt;
    // Declared before the stream, so that it outlives it: the stream only points to it and frees
    // nothing.
    MemoryStream memory { &bytes };
    StreamGuard stream { opj_stream_default_create(OPJ_TRUE) };
    if (!stream.get())
        return std::nullopt;
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(bytes.size()));
    opj_stream_set_read_function(stream.get(), readBytes);
    opj_stream_set_skip_function(stream.get(), skipBytes);
    opj_stream_set_seek_function(stream.get(), seekBytes);

    CodecGuard codec { opj_create_decompress(
        kind == PictureKind::Jpeg2000File ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K) };
    if (!codec.get())
        return std::nullopt;
    opj_set_error_handler(codec.get(), quiet, nullptr);
    opj_set_warning_handler(codec.get(), quiet, nullptr);
    opj_set_info_handler(codec.get(), quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return std::nullopt;
    opj_image_t *raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw))
        return std::nullopt;
    // Owned from here on, so that the returns below release it.
    std::unique_ptr<opj_image_t, ImageCloser> image(raw);
    if (!opj_decode(codec.get(), stream.get(), image.get())
        || !opj_end_decompress(codec.get(), stream.get()))
        return std::nullopt;
    if (image->numcomps < 1 || !image->comps)
        return std::nullopt;
    const opj_image_comp_t &first = image->comps[0];
    const int w = int(first.w);
    const int h = int(first.h);
    if (w <= 0 || h <= 0)
        return std::nullopt;
    // One index serves all components, so an image with planes of differing size, such as
    // subsampled colour, is refused.
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
        const opj_image_comp_t &c = image->comps[i];
        if (!c.data || int(c.w) != w || int(c.h) != h || c.prec == 0 || c.prec > 16)
            return std::nullopt;
    }
    const bool colour = image->numcomps >= 3;
    // One component is grey, two are grey with alpha, three RGB, four or more RGBA. Alpha is
    // therefore component 3 with colour and component 1 without.
    const bool alpha = image->numcomps == 2 || image->numcomps >= 4;
    RgbaPixels out;
    out.width = w;
    out.height = h;
    // Rows are packed without padding, w * 4 bytes each, which readPicture relies on as its line
    // length.
    out.rgba.resize(qsizetype(w) * h * 4);
    auto *p = reinterpret_cast<uchar *>(out.rgba.data());
    for (int i = 0; i < w * h; ++i) {
        const int r = sample8(image->comps[0], i);
        *p++ = uchar(r);
        *p++ = uchar(colour ? sample8(image->comps[1], i) : r);
        *p++ = uchar(colour ? sample8(image->comps[2], i) : r);
        *p++ = uchar(alpha ? sample8(image->comps[colour ? 3 : 1], i) : 255);
    }
    return out;
}

} // namespace vp::picture
