// Workbooks read back: an entry of the .xlsx archive and the cells of its first sheet.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QMap>
#include <QString>
#include <QStringList>

#include <zip.h>

namespace vp::test {

// Reads a written .xlsx file back so that a test can compare its contents. zipEntry returns the
// bytes of one archive entry, and readSheet parses three such entries: the shared strings first,
// then the workbook, then the sheet whose cells point into those strings. Every zipEntry call
// opens and closes the archive itself, so nothing stays open between them. An archive or entry
// that cannot be opened gives empty bytes, which show up as an empty Sheet and not as an error.
inline QByteArray zipEntry(const QString &path, const char *name)
{
    int error = 0;
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0) {
        zip_file_t *file = zip_fopen(archive, name, 0);
        if (file) {
            bytes.resize(qsizetype(st.size));
            const zip_int64_t n = zip_fread(file, bytes.data(), st.size);
            // Shrinks the buffer to what was really read; a negative count means a read error and
            // leaves it empty.
            bytes.resize(n < 0 ? 0 : qsizetype(n));
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return bytes;
}

/// The first sheet of a workbook: cell texts by reference, merged ranges and the sheet's name.
struct Sheet
{
    QMap<QString, QString> cells;
    QStringList merged;
    QString name;
};

inline Sheet readSheet(const QString &path)
{
    Sheet sheet;
    QStringList shared;
    QDomDocument strings;
    strings.setContent(zipEntry(path, "xl/sharedStrings.xml"));
    const QDomNodeList si = strings.elementsByTagName(QStringLiteral("si"));
    for (int i = 0; i < si.size(); ++i)
        shared << si.at(i).toElement().text();
    QDomDocument book;
    book.setContent(zipEntry(path, "xl/workbook.xml"));
    sheet.name = book.elementsByTagName(QStringLiteral("sheet"))
                     .at(0)
                     .toElement()
                     .attribute(QStringLiteral("name"));
    QDomDocument doc;
    doc.setContent(zipEntry(path, "xl/worksheets/sheet1.xml"));
    const QDomNodeList cells = doc.elementsByTagName(QStringLiteral("c"));
    for (int i = 0; i < cells.size(); ++i) {
        const QDomElement c = cells.at(i).toElement();
        const QString v = c.firstChildElement(QStringLiteral("v")).text();
        if (c.firstChildElement(QStringLiteral("v")).isNull())
            continue;
        // With t="s" the value is an index into the shared strings, so a v of 3 stands for the
        // fourth si element. An index out of range gives an empty text.
        sheet.cells[c.attribute(QStringLiteral("r"))]
            = c.attribute(QStringLiteral("t")) == QStringLiteral("s") ? shared.value(v.toInt()) : v;
    }
    const QDomNodeList merges = doc.elementsByTagName(QStringLiteral("mergeCell"));
    for (int i = 0; i < merges.size(); ++i)
        sheet.merged << merges.at(i).toElement().attribute(QStringLiteral("ref"));
    return sheet;
}

} // namespace vp::test
