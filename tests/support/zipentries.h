// The entries of a zip archive held in memory, for the stand-ins of services that receive zips.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vp::test {

struct ZipEntry
{
    QString name;
    QByteArray data;
};

/// The entries in their order; none when the bytes are not a zip archive.
std::optional<QList<ZipEntry>> unzipEntries(const QByteArray &bytes);

/// A zip archive with one entry.
QByteArray zipOneEntry(const QString &name, const QByteArray &data);

/// A zip archive with the entries in their order.
QByteArray zipEntries(const QList<ZipEntry> &entries);

} // namespace vp::test
