// The report wrapper through which every design of the program runs: the design, its datasets,
// the built-in design, designs made from text layouts, the program's script functions, showing,
// printing, exporting, mailing and designing.
#pragma once

#include "platform/report/datasource.h"
#include "platform/report/engine.h"
#include "platform/report/frontend.h"
#include "platform/report/functions.h"
#include "platform/report/prepared.h"
#include "platform/report/reportmodel.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TDDSet;
class TFSDM;

/// One column of a text layout's detail band, as the layout conversion reads it.
struct AlanR
{
    QString caption;
    QString fieldName;
    /// "Right" or "Left".
    QString alignment;
    /// "###,###.##" and the like; empty for none.
    QString displayFormat;
    /// Characters of the layout the field takes, brackets included.
    int width = 0;
    bool summed = false;
};

namespace vp::fastreport {

/// The state of the layout conversion, kept between conversions and rebuilt by each.
struct LayoutConversion
{
    static constexpr int Capacity = 51;
    std::array<AlanR, Capacity> columns;
    /// Index of the last column; -1 when there is none.
    int lastColumn = -1;
    QString title;
    QString groupField;
    double scale = 0;
    QStringList lines;
    /// The caption line a band among the first three lines of a layout uses.
    QString lastCaptionLine;

    int columnCount() const { return lastColumn + 1; }
    void reset();
};
LayoutConversion &layoutConversion();

/// Writes the program's built-in design into `report`: an A4 page with the title, criteria,
/// group, column header, data, footer and page footer bands and their named memos.
void LoadBuiltInDesign(vp::report::Report &report);

} // namespace vp::fastreport

class TFFastReport3
{
public:
    /// Registers the script functions. Without a front end the wrapper prepares, exports what
    /// needs no painting and mails nothing; shows, prints and designs need one.
    explicit TFFastReport3(TFSDM &sdm, vp::report::ReportFrontEnd *frontEnd = nullptr);
    ~TFFastReport3();
    TFFastReport3(const TFFastReport3 &) = delete;
    TFFastReport3 &operator=(const TFFastReport3 &) = delete;

    /// The design ("fr"); the built-in design at creation.
    vp::report::Report fr;
    /// The id of the calling form's current record (GetRecordId).
    int RecordId = 0;
    /// The text layout in Tsr that BuildFromLayout converts.
    QString LayoutFile;

    TFSDM &module() { return m_sdm; }
    vp::report::ReportFrontEnd *frontEnd() const { return m_frontEnd; }

    // ---- datasets ------------------------------------------------------------------------
    /// Binds a report dataset ("frDB" ... "frDB7", "Subeler") to a dataset of the program; null
    /// unbinds it.
    void bindDataSet(const QString &name, TDDSet *set);
    /// Binds report data that is no TDDSet.
    void bindDataSource(const QString &name, vp::report::DataSource *source);
    vp::report::DataSource *dataSource(const QString &name) const;
    TDDSet *dataSet(const QString &name) const;

    // ---- designs -------------------------------------------------------------------------
    void LoadBuiltInDesign();
    /// Loads a design file; false with the load-failure message (the design stays as it was).
    bool LoadFromFile(const QString &path, QString *error = nullptr);
    bool SaveToFile(const QString &path, QString *error = nullptr);
    /// The file the design was loaded from or saved to last.
    QString fileName() const { return m_fileName; }

    /// Converts the text layout LayoutFile into the design, then clears the report criteria and
    /// heading texts. Throws vp::ReportError for a missing layout or a layout without columns.
    void BuildFromLayout();
    /// Reads Tsr/LayoutFile into the conversion's lines; throws when it cannot be read.
    void LoadLayoutLines();
    /// Finds the title and the detail band among the lines and reads the band's columns.
    void ScanLayoutTitleAndBand();
    /// The columns of one detail band line under its caption line.
    void ParseLayoutBand(const QString &bandLine, const QString &captionLine);
    /// The design from the template and the columns.
    void BuildDesignFromColumns();

    // ---- running -------------------------------------------------------------------------
    /// Prepares the pages (frBeginDoc first); tells the user when the design's script or a
    /// query of it was not run. False when stopped.
    bool PrepareReport(const vp::report::PrepareOptions &options = {});
    vp::report::PreparedReport &prepared() { return m_prepared; }
    /// Prepares and shows the preview.
    void ShowReport();
    /// Shows what PrepareReport made.
    void ShowPreparedReport();
    /// Prints what PrepareReport made, then runs the design's OnAfterPrint. False when the
    /// print did not happen.
    bool Print(const vp::report::PrintOptions &options);
    /// Writes an export of what PrepareReport made.
    bool Export(vp::report::ExportKind kind, const QString &path, QString *error = nullptr);
    bool SavePreparedReport(const QString &path, QString *error = nullptr);
    /// The designer on the design; saving goes to `saveDesign` when set, else to fileName().
    /// True when the designer saved.
    bool DesignReport();
    /// Where the designer saves (file or database); arguments as the front end passes them.
    std::function<bool(const vp::report::Report &, bool saveAs, const QString &path)> saveDesign;
    /// Whether the preview offers "Düzenle" (frBeginDoc reads the setting).
    bool editAllowed() const { return m_editAllowed; }

    // ---- events --------------------------------------------------------------------------
    /// Before each run: the preview's edit button by "FR Rapor Görüntüleri Değiştirilebilsin",
    /// the branch bands hidden by "Raporlarda Sube Grup/Master/Footer Gorunmesin".
    void frBeginDoc();
    /// Values the design does not define: USER is the logged-in user's code.
    bool frGetValue(const QString &name, QVariant &value) const;
    /// After printing: the script's OnAfterPrint with an empty text, when it declares one.
    void frPrintReport();
    /// The script functions of the program (category "Corvana").
    const vp::report::FunctionRegistry &functions() const { return m_functions; }

    // ---- mail ----------------------------------------------------------------------------
    /// What the mail export sends; "." stands for a value not set.
    struct MailExport
    {
        QString address = QStringLiteral(".");
        QString subject = QStringLiteral(".");
        QString fromAddress = QStringLiteral(".");
        QString fromName = QStringLiteral(".");
        QString messageText;
        /// The files the export wrote, as "path=..." entries.
        QStringList files;
    };
    MailExport frxMailExport1;
    void ApplyMailExportInfo(const QString &recipient, const QString &subject, const QString &text);
    /// Exports the prepared pages as a PDF in Temp and sends it (frxMailExport1SendMail).
    /// The result of the hand-off; 0 when it was sent.
    int MailPreparedReport();
    /// The mail of the export: recipients from the given address or the datasets' EMAIL fields,
    /// the subject, the attachment; then SendMapiMail.
    int frxMailExport1SendMail();
    /// Hands one message to the user's mail program (xdg-email), else sends it through the
    /// program's mail settings; -1 and "Error sending mail (-1)." when neither can.
    int SendMapiMail(const QString &subject, const QString &text, const QString &attachment,
        QStringList recipients, const QString &sender);
    /// The mail program; found on the path at creation ("xdg-email"), empty: none.
    QString mailProgram;
    /// Runs the mail program with its arguments and gives its exit code.
    std::function<int(const QString &program, const QStringList &arguments)> runMailProgram;

private:
    void registerFunctions(vp::report::FunctionRegistry &registry);
    vp::report::DataSource *runQuery(const QString &name, const QString &sql);
    QString emailOf(const QString &dataset, const QString &field) const;

    TFSDM &m_sdm;
    vp::report::ReportFrontEnd *m_frontEnd;
    vp::report::FunctionRegistry m_functions;
    QHash<QString, vp::report::DataSource *> m_sources;
    std::vector<std::unique_ptr<vp::report::DataSource>> m_owned;
    /// The query datasets of the last run and their report data.
    struct QueryRun
    {
        std::unique_ptr<TDDSet> set;
        std::unique_ptr<vp::report::DataSource> source;
    };
    std::vector<QueryRun> m_queries;
    std::unique_ptr<vp::report::ReportEngine> m_engine;
    vp::report::PreparedReport m_prepared;
    QString m_fileName;
    bool m_editAllowed = false;
};

namespace vp::fastreport {

/// The text-layout output that shows a layout through a design: the design made from the
/// layout, saved in the design folder as <layout name>.FR3 unless that file exists (a failed
/// save says "<file> Tasarımı Kaydedilemedi" and the preview still opens), then shown.
void ShowLayoutInFastReport(
    TFSDM &sdm, vp::report::ReportFrontEnd &frontEnd, const QString &layoutName, TDDSet *header);

} // namespace vp::fastreport
