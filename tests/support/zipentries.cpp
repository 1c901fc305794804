/*
 * Converts between zip bytes in memory and lists of named entries using libzip, without touching
 * the file system. Reading opens the bytes as a read-only archive and inflates entry after entry;
 * writing adds entries to an archive over a growable memory buffer, closes it to produce the zip,
 * then reads the buffer back. The two writers follow the same steps and report failure as an empty
 * array, while the reader returns no value. The functions share no state.
 */
#include "tests/support/zipentries.h"

#include <memory>
#include <zip.h>

namespace vp::test {

// One unreadable entry discards the whole result, so a caller never gets a partial list. A valid
// archive without entries gives an empty list, not nullopt.
std::optional<QList<ZipEntry>> unzipEntries(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership of the memory with the caller: libzip reads straight from `bytes`,
    // which must stay unchanged until the archive is discarded.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &error);
    if (!source)
        return std::nullopt;
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // A failed open leaves the source with us; a successful one hands it to the archive.
        zip_source_free(source);
        return std::nullopt;
    }
    std::unique_ptr<zip_t, void (*)(zip_t *)> guard(archive, [](zip_t *z) { zip_discard(z); });
    QList<ZipEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0)
            return std::nullopt;
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            return std::nullopt;
        ZipEntry entry { QString::fromUtf8(st.name), {} };
        char buffer[65536];
        zip_int64_t n;
        // Zero ends the entry and a negative value is an error. With full reads, 150000 bytes
        // arrive as 65536, 65536 and 18928, then 0.
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            entry.data.append(buffer, qsizetype(n));
        // The guard covers only the archive, so the file is closed before the error check can
        // return.
        zip_fclose(file);
        if (n < 0)
            return std::nullopt;
        entries.append(entry);
    }
    return entries;
}

QByteArray zipOneEntry(const QString &name, const QByteArray &data)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        return {};
    // The archive takes over one reference and drops it on close; this extra one keeps the buffer
    // alive for reading the result.
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(target);
        return {};
    }
    zip_source_t *content
        = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
    if (!content
        || zip_file_add(archive, name.toUtf8().constData(), content, ZIP_FL_OVERWRITE) < 0) {
        // Only a successful add passes `content` to the archive, so it is still ours here; freeing
        // null does nothing.
        zip_source_free(content);
        zip_discard(archive);
        zip_source_free(target);
        return {};
    }
    // Entry data is read and compressed only now, so `data` must live until this point. A failed
    // close leaves the archive allocated, hence the discard.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(target);
        return {};
    }
    QByteArray bytes;
    zip_stat_t st;
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        bytes.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(target, bytes.data(), st.size);
        zip_source_close(target);
        if (n < 0)
            bytes.clear();
    }
    zip_source_free(target);
    return bytes;
}

QByteArray zipEntries(const QList<ZipEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        return {};
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(target);
        return {};
    }
    // A repeated name overwrites the earlier entry in its place: a, b, a yields two entries, with
    // a holding the last data.
    for (const ZipEntry &entry : entries) {
        // The data is referenced, not copied; `entries` outlives the close below, which reads it.
        zip_source_t *content = zip_source_buffer(
            archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        if (!content
            || zip_file_add(archive, entry.name.toUtf8().constData(), content, ZIP_FL_OVERWRITE)
                < 0) {
            zip_source_free(content);
            zip_discard(archive);
            zip_source_free(target);
            return {};
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(target);
        return {};
    }
    QByteArray bytes;
    zip_stat_t st;
    // The stat supplies the finished size for the allocation, and the source must be opened before
    // it can be read.
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        bytes.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(target, bytes.data(), st.size);
        zip_source_close(target);
        if (n < 0)
            bytes.clear();
    }
    zip_source_free(target);
    return bytes;
}

} // namespace vp::test
