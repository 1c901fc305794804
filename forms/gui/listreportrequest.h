// What a list screen hands to the screen that prints its report designs.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TDDSet;
class TFSDM;

namespace vp {
class ListGrid;
class ReportOutputs;
class TranslationEngine;
}

namespace vp::gui {

struct ListReportRequest
{
    /// The screen's report folder (RPRTSR\<form name>\ under the program folder).
    QString folder;
    TDDSet *list = nullptr;
    TDDSet *record = nullptr;
    TDDSet *detail = nullptr;
    /// The screen's "QBAKIYE" dataset, when it has one.
    TDDSet *balance = nullptr;
    /// The list's grid, and the record grid when the screen has a record dataset.
    vp::ListGrid *listView = nullptr;
    vp::ListGrid *recordView = nullptr;
};

/// A screen that prints for a list screen (the report chooser); the list screen creates it by
/// class name and hands it the request before showing it modally.
class ListReportTarget
{
public:
    virtual ~ListReportTarget() = default;
    virtual void receiveListReport(const ListReportRequest &request) = 0;
};

/// Makes the outputs (viewer, printer choice, save dialog) of the text reports a list screen
/// runs; the program's report screens install it, and without it a list screen prints nothing.
using ReportOutputsFactory = std::function<std::unique_ptr<vp::ReportOutputs>(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)>;
ReportOutputsFactory &reportOutputsFactory();

} // namespace vp::gui
