// What a program needs from the screens to show, print, export and design reports; the report
// GUI library provides it, logic code and tests hold it by this interface.
#pragma once

#include "platform/report/exports.h"
#include "platform/report/functions.h"
#include "platform/report/prepared.h"
#include "platform/report/reportmodel.h"
#include "platform/report/textmeasurer.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace vp::report {

struct PrintOptions
{
    /// Empty or "Default": the default printer; a path ("/..." or "file:/..."): a PDF file.
    QString printerName;
    /// The print dialog first (also when no printer can be found).
    bool showDialog = false;
    /// Pages from..to, counted from 1; 0: every page.
    int fromPage = 0;
    int toPage = 0;
    int copies = 1;
};

/// A dataset as the designer's tree shows it.
struct DesignDataset
{
    QString name;
    QStringList fields;
};

class ReportFrontEnd
{
public:
    virtual ~ReportFrontEnd() = default;

    /// The measurer whose fonts the pages are painted with.
    virtual const TextMeasurer &textMeasurer() const = 0;

    struct PreviewOptions
    {
        QString caption;
        /// "Düzenle" is offered and calls `edit`.
        bool allowEdit = false;
        std::function<void()> edit;
        /// "E-Posta": hands the report to the host's mail export; absent: not offered.
        std::function<void(const PreparedReport &)> mail;
        /// After the preview printed the report.
        std::function<void()> afterPrint;
    };
    /// Shows the prepared report in the modal preview window.
    virtual void showPreview(const PreparedReport &report, const PreviewOptions &options) = 0;
    /// Prints; false when the user cancelled or the printer failed.
    virtual bool print(const PreparedReport &report, const PrintOptions &options) = 0;
    /// Writes one of the exports (those that paint included); false with the reason.
    virtual bool exportReport(
        const PreparedReport &report, ExportKind kind, const QString &path, QString *error)
        = 0;

    struct DesignOptions
    {
        QString caption;
        QList<DesignDataset> datasets;
        const FunctionRegistry *functions = nullptr;
        /// Where the designer's open and save-as dialogs start.
        QString folder;
        /// Saves the design (save-as true: the user chose "Farklı Kaydet" and `path`); true
        /// when it was saved. Absent: the designer saves to `path` itself.
        std::function<bool(const Report &design, bool saveAs, const QString &path)> save;
        /// Prepares the design as it stands for the designer's preview.
        std::function<void(const Report &design)> preview;
    };
    /// Opens the modal designer on the design; true when the design was changed and saved.
    virtual bool design(Report &report, const DesignOptions &options) = 0;
};

} // namespace vp::report
