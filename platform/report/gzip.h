// The gzip form of design and prepared report files (zlib).
#pragma once

#include <QByteArray>

namespace vp::report {

/// True when the bytes start with the gzip signature 1F 8B.
bool isGzip(const QByteArray &bytes);
/// The bytes in the gzip form (no file name, no time stamp: the same input gives the same bytes).
QByteArray gzipCompress(const QByteArray &bytes);
/// The unpacked bytes; false when the data is not a whole gzip stream.
bool gzipDecompress(const QByteArray &bytes, QByteArray &out);

} // namespace vp::report
