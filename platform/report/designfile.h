// Design files: the report template as UTF-8 XML, plain or gzipped, and designs from other XML.
#pragma once

#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QString>

namespace vp::report {

/// The design as XML text, never compressed (the form a database column keeps).
QByteArray writeDesignXml(const Report &report);
/// The bytes of a design file: the XML, gzipped when the report says `compressed`.
QByteArray writeDesign(const Report &report);

/// Reads a design from file bytes, plain or gzipped (told by the first two bytes, not by a name).
/// Our own XML keeps what it does not know; XML of the other format (pages, bands and memos by
/// their class names) is mapped and `notice` tells what was left out. Anything else gives false
/// with the message in `error` (naming `sourceName`) and leaves the report as it was.
bool readDesign(Report &report, const QByteArray &bytes, QString *error, QString *notice = nullptr,
    const QString &sourceName = {});
bool loadDesignFile(Report &report, const QString &path, QString *error, QString *notice = nullptr);
/// Writes the design file. When the design came from a foreign file at the same path, that
/// file is kept first as "<name>.orj".
bool saveDesignFile(const Report &report, const QString &path, QString *error);

/// "<path> rapor tasarımı okunamadı (biçim tanınmadı)".
QString unrecognisedDesignMessage(const QString &path);

/// A design kept as text in a table: shorter than 10 bytes counts as empty.
bool designTextIsEmpty(const QByteArray &text);

} // namespace vp::report
