// Export of what a list grid shows (its visible columns and chosen rows) to an Excel workbook,
// a tab-separated text, an HTML table or an XML row set.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vp {

enum class GridExportKind { Excel, Text, Html, Xml };

/// The cells of a grid as the export takes them: per column the caption and the field name,
/// per row the values as stored and as shown.
struct GridTable
{
    QStringList captions;
    QStringList fieldNames;
    QList<QVariantList> values;
    QList<QStringList> texts;
};

/// The file extension of a kind (".xlsx", ".txt", ".html", ".xml").
QString gridExportExtension(GridExportKind kind);

/// Writes the table; throws ReportError when the file cannot be written. Excel cells take the
/// values as stored (numbers as numbers) unless `shownValues` is set; the other kinds always
/// write the texts as shown.
void writeGridExport(
    const QString &path, GridExportKind kind, const GridTable &table, bool shownValues = true);

/// The clipboard form of a table: the captions and the rows' shown texts, tab-separated, one
/// line each.
QString gridClipboardText(const GridTable &table);

} // namespace vp
