// The design that prints what a list grid shows: its title, the captions of its columns and one
// line per row.
#pragma once

#include "platform/report/reportmodel.h"

#include <QList>
#include <QString>

namespace vp::fastreport {

struct GridColumn
{
    QString caption;
    QString field;
    /// The column's width on the screen, in pixels.
    int width = 0;
    bool alignRight = false;
};

/// The title in Arial 14 on the first page, the captions on every page, one line per row of
/// frDB and the page number below. Columns keep their screen widths; a list wider than an A4
/// page turns the page to landscape and, when still wider, is narrowed to fit.
void BuildGridDesign(
    vp::report::Report &design, const QString &title, const QList<GridColumn> &columns);

} // namespace vp::fastreport
