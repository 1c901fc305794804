// Prepared reports: the pages an engine run produced, as resolved text, line, rectangle and
// picture items; kept as ".fp3" files (gzipped XML) and dumped one line per item for tests.
#pragma once

#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace vp::report {

struct PreparedItem
{
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    /// The band and the design object the item came from.
    QString band;
    QString object;
    /// Report pixels from the paper's top left corner.
    QRectF box;
    QString text;
    Font font;
    QString fill;
    Frame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    /// Pictures: the image file's bytes.
    QByteArray image;
};

struct PreparedPage
{
    double widthMm = 210;
    double heightMm = 297;
    bool dotMatrix = false;
    QList<PreparedItem> items;

    double widthPx() const { return pixelsFromMm(widthMm); }
    double heightPx() const { return pixelsFromMm(heightMm); }
};

class PreparedReport
{
public:
    QString name;
    QList<PreparedPage> pages;
    /// What the run could not do as designed (unknown names, refused script or query).
    QStringList notices;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }
    void clear()
    {
        pages.clear();
        notices.clear();
    }

    /// One line per item: "page | band | object | left,top widthxheight | text".
    QString dump() const;

    /// The ".fp3" bytes: gzipped XML of the pages.
    QByteArray save() const;
    /// False when the bytes are not a prepared report.
    bool load(const QByteArray &bytes);
    bool saveFile(const QString &path, QString *error) const;
    bool loadFile(const QString &path, QString *error);
};

/// A number of a dump or a file: whole numbers bare, others with up to two decimals.
QString numberText(double v);

} // namespace vp::report
