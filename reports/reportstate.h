// The program-wide state of the text reports and the outputs that the screens provide.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

class TDDSet;
class TFSDM;

namespace vp {

/// Output kinds of a report run (the numbers the settings and choosers store).
enum ReportOutputKindValue {
    OutputScreen = 0,
    OutputScreenDesign = 1,
    OutputExcel = 2,
    OutputFile = 3,
    OutputEditLayout = 4,
    OutputXmlOrDesign = 5,
    OutputPrinter = 9
};

/// Report values kept beside the shared data module for the whole run.
struct ReportState
{
    /// The output kind of list reports; receipts choose theirs for their own run only.
    int ReportOutputKind = 0;
    /// The query form's criteria as shown to the user (printed above the column header).
    QString ReportCriteriaText;
    /// The query form's criteria as an SQL condition, joined into the SQL a layout hands over.
    QString ReportCriteriaCondition;
    /// The heading a report chooser or query form gives a design's "Baslik" memo.
    QString ReportHeadingText;
    /// The two layout lines above the last detail band, repeated on every printed page.
    QString PageHeaderLine1;
    QString PageHeaderLine2;
    QString CurrentReportName;
    bool initialised = false;
};

ReportState &reportState();
/// Takes the start-up values of the data module once (the list output kind).
void initReportState(TFSDM &sdm);

/// A report that cannot go on; the message is in the system's words.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// What the report outputs need from the screens: the text viewer, the printer choice, the
/// save dialog, the report designs. Tests record the calls.
class ReportOutputs
{
public:
    virtual ~ReportOutputs() = default;
    /// The text viewer: shows the lines under the caption (modal).
    virtual void showTextReport(const QString &caption, const QStringList &lines) = 0;
    /// The printer choice: one of the printers, or empty when the user cancelled.
    virtual QString choosePrinter(const QStringList &printers, const QString &preselected)
    {
        Q_UNUSED(printers);
        return preselected;
    }
    /// The save dialog of text reports, starting in `folder`; empty when cancelled.
    virtual QString chooseTextFile(const QString &folder)
    {
        Q_UNUSED(folder);
        return {};
    }
    /// A report design made from the layout, shown in the preview.
    virtual void showLayoutDesign(const QString &layoutName, TDDSet *header)
    {
        Q_UNUSED(layoutName);
        Q_UNUSED(header);
    }
    /// A stored report design run on the dataset.
    virtual void runStoredDesign(const QString &designName, TDDSet *detail)
    {
        Q_UNUSED(designName);
        Q_UNUSED(detail);
    }
    /// Opens a written file with the desktop's program for it; by default `xdg-open` with the
    /// path as its argument.
    virtual void openWithDesktop(const QString &path);
};

} // namespace vp
