// Writes JPEG 2000 pictures with OpenJPEG's encoder, so that the tests read pictures of that
// kind without keeping binary files.
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstring>
#include <openjpeg.h>

namespace vp::test {

namespace jpeg2000detail {
    // A seekable memory file for OpenJPEG's stream callbacks. Both the position and the bytes are
    // needed because the encoder goes back to fill in the length of a JP2 box it has already
    // passed.
    struct Sink
    {
        QByteArray bytes;
        OPJ_OFF_T at = 0;
    };

    // Overwrites in place and grows only past the end: with 10 bytes held, 8 bytes written at 4
    // end at 12, so the array becomes 12 long.
    inline OPJ_SIZE_T writeBytes(void *buffer, OPJ_SIZE_T count, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        if (s->bytes.size() < s->at + OPJ_OFF_T(count))
            s->bytes.resize(s->at + OPJ_OFF_T(count));
        std::memcpy(s->bytes.data() + s->at, buffer, count);
        s->at += OPJ_OFF_T(count);
        return count;
    }
    inline OPJ_OFF_T skipBytes(OPJ_OFF_T count, void *user)
    {
        static_cast<Sink *>(user)->at += count;
        return count;
    }
    // Only moves the position, so what is already written stays and can be patched.
    inline OPJ_BOOL seekBytes(OPJ_OFF_T to, void *user)
    {
        static_cast<Sink *>(user)->at = to;
        return OPJ_TRUE;
    }

} // namespace jpeg2000detail

/// The image as a lossless JPEG 2000 picture (a JP2 file or a bare codestream).
inline QByteArray encodeJpeg2000(const QImage &image, bool file)
{
    opj_image_cmptparm_t parts[3];
    std::memset(parts, 0, sizeof parts);
    for (auto &p : parts) {
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(image.width());
        p.h = OPJ_UINT32(image.height());
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t *j = opj_image_create(3, parts, OPJ_CLRSPC_SRGB);
    j->x0 = j->y0 = 0;
    j->x1 = OPJ_UINT32(image.width());
    j->y1 = OPJ_UINT32(image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // pixel() converts from the image's own format; alpha is dropped, as the picture has
            // three components.
            const QRgb c = image.pixel(x, y);
            const int i = y * image.width() + x;
            j->comps[0].data[i] = qRed(c);
            j->comps[1].data[i] = qGreen(c);
            j->comps[2].data[i] = qBlue(c);
        }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // A rate of 0 asks for no compression target, so the single quality layer keeps all data and
    // stays lossless.
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    parameters.numresolution = 2;
    opj_codec_t *codec = opj_create_compress(file ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &parameters, j);
    using namespace jpeg2000detail;
    Sink sink;
    opj_stream_t *stream = opj_stream_default_create(OPJ_FALSE);
    // No free function is given because the sink lives on this stack frame and must outlast the
    // stream.
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, writeBytes);
    opj_stream_set_skip_function(stream, skipBytes);
    opj_stream_set_seek_function(stream, seekBytes);
    // The three steps must run in this order; if one fails, the result is an empty array rather
    // than a partial picture.
    const bool ok = opj_start_compress(codec, j, stream) && opj_encode(codec, stream)
        && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(j);
    return ok ? sink.bytes : QByteArray();
}

} // namespace vp::test
