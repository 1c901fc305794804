/*
 * Packs and unpacks byte arrays in the gzip form with zlib, the whole input at once.
 */
#include "platform/report/gzip.h"

#include <zlib.h>

namespace vp::report {

bool isGzip(const QByteArray &bytes)
{
    // The casts matter where char is signed: 8B would otherwise compare as a negative number.
    return bytes.size() >= 2 && uchar(bytes[0]) == 0x1F && uchar(bytes[1]) == 0x8B;
}

QByteArray gzipCompress(const QByteArray &bytes)
{
    z_stream s {};
    // 15 + 16: a gzip wrapper; its header carries no name and a zero time stamp.
    if (deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    // deflateBound gives the largest possible output, so one deflate call with Z_FINISH can
    // complete; anything but Z_STREAM_END counts as failure and gives an empty array.
    out.resize(int(deflateBound(&s, uLong(bytes.size()))) + 32);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    s.avail_in = uInt(bytes.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = deflate(&s, Z_FINISH);
    const qsizetype written = qsizetype(s.total_out);
    deflateEnd(&s);
    if (rc != Z_STREAM_END)
        return {};
    out.resize(written);
    return out;
}

bool gzipDecompress(const QByteArray &bytes, QByteArray &out)
{
    // The output is emptied first, so it must not be the same object as the input.
    out.clear();
    z_stream s {};
    if (inflateInit2(&s, 15 + 16) != Z_OK)
        return false;
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    s.avail_in = uInt(bytes.size());
    char buffer[65536];
    int rc = Z_OK;
    // Unpacks in 64 KB pieces. Input that stops early makes inflate report an error once it can
    // make no progress, which ends the loop.
    while (rc == Z_OK) {
        s.next_out = reinterpret_cast<Bytef *>(buffer);
        s.avail_out = sizeof buffer;
        rc = inflate(&s, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        // avail_out is the unused rest of the buffer, so the difference is what this round
        // produced.
        out.append(buffer, qsizetype(sizeof buffer - s.avail_out));
    }
    inflateEnd(&s);
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace vp::report
