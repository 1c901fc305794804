// The file-based reports: a .RPR file holds the report's SQL, its preferred output kind and a
// text layout. LegacyReport loads one, builds the SQL of a run from the query form's criteria
// and runs it into the chosen output.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDDSet;
class TFSDM;

namespace vp {
class ReportOutputs;
}

namespace vp::legacy {

/// The output kinds of the query form ("&1 Ekran I" ... "&8 Fast Report3").
enum RprOutputKind {
    KindScreen = 0,
    KindScreen2 = 1,
    KindExcel = 2,
    KindTextFile = 3,
    KindChart = 4,
    KindXml = 5,
    KindFastReport = 6,
    KindFastReport3 = 7,
};

/// The parts of a .RPR file: line 0 the SQL, line 1 the output kind when it reads as a number
/// (blanks ignored), the rest the layout.
struct RprFile
{
    QString sql;
    std::optional<int> outputKind;
    QStringList layout;

    /// Splits the file's lines; fewer than two lines is refused with ReportError.
    static RprFile fromLines(const QStringList &lines, const QString &path);
    /// Reads the file (BOM honoured, otherwise CP1254); a missing file is refused with
    /// "<path> Rapor Dosyasi Bulunamadi".
    static RprFile read(const QString &path);
};

/// The kind of a layout field as the query compares it: ":N" numbers, ":D" dates.
enum class RprFieldKind { Text, Number, Date };

/// One criteria row of the query form.
struct RprCriterion
{
    QString field;
    QString first;
    QString last;
    /// "Veya": joined to the rows before it by OR.
    bool orConnector = false;
    /// The branch row the loader locks: joined by AND outside the user's own conditions.
    bool locked = false;
};

/// What the user chose on the report page.
struct RprQueryInput
{
    QList<RprCriterion> rows;
    QString extraCondition;
    QString groupField;
    QString orderField;
};

/// One part of the SQL of a run; the report's own text and the extra condition get the macros
/// expanded, the literals made of typed values never.
struct RprSqlPiece
{
    QString text;
    bool expand = true;
};

/// The loaded report and the state of its run (what the query form and the designer share).
class LegacyReport
{
public:
    explicit LegacyReport(TFSDM &sdm);

    /// Loads the report file: a name (found in the report folder, or under RprSS on a server)
    /// or a full path. Writes the copy under Rprs and the layout under Tsr, fills the title and
    /// the field names, sets the program's output kind from line 1 and proposes the branch row.
    void load(const QString &reportFileName);

    /// The kind of a field as the layout text gives it.
    RprFieldKind fieldKind(const QString &field) const;

    /// Builds RprWhereText, RprWorkSql and the criteria text from the input (the order field
    /// becomes the group field's order when grouped). Bad values and forbidden tables are
    /// refused with ReportError; nothing is changed then.
    void BuildRprWhere(const RprQueryInput &input);

    /// The macros of a piece of report SQL: BUGUN the program date, double quotes single ones,
    /// "*" before a closing quote "%".
    QString ExpandRprSqlMacros(const QString &sql);
    /// The SQL of the run with its macros expanded.
    QString expandedWorkSql();

    /// Runs the built SQL and produces the output of `kind`. The result stays open on the shared
    /// query while the output is made. True when the output was produced.
    bool RunRprQuery(int kind, ReportOutputs &outputs);

    /// The report's own result: the value of `field` before (up) or after `value` for the
    /// arrow keys of a value edit; with the name column of the row when it has one.
    struct Neighbour
    {
        bool found = false;
        QString value;
        QString name;
    };
    Neighbour neighbourValue(const QString &field, const QString &value, bool up);

    /// The twin design of the report: the name up to ".RPR" + ".FR3".
    QString twinDesignName() const;
    /// The report's file name (without folders).
    QString fileName() const { return m_fileName; }
    /// Whether the loaded file was received from the FTP site: it may then only read.
    bool fromFtpSite() const { return m_fromFtp; }

    // The state the Parts of the query form share.
    QString RprFullPath;
    QString RprSql;
    QString RprWorkSql;
    QString RprWhereText;
    QString RprLayoutText;
    QString RprTitle;
    /// The order field after BuildRprWhere (the group field put first).
    QString orderField;
    /// The layout's field names, in the order they appear, each once.
    QStringList fieldNames;
    /// The branch row proposed by the loader: the field SUBEID locked to the branch id.
    std::optional<RprCriterion> branchRow;
    /// The pieces of RprWorkSql.
    QList<RprSqlPiece> workPieces;

    /// Called for the chart output with the result on the shared query.
    std::function<void(TDDSet &)> showChart;
    /// The form's result grid: detached (null) before every grid output, shown the result
    /// while an Excel output is written, detached again afterwards.
    std::function<void(TDDSet *)> showResult;

private:
    QString aliasExpression(const QString &field) const;
    QString valueLiteral(const RprCriterion &row, const QString &value, bool &macro);
    void writeLayoutCopy(const QStringList &layout);

    TFSDM &m_sdm;
    QString m_fileName;
    QStringList m_layout;
    bool m_fromFtp = false;
};

/// The designer's text (line 0 the SQL) with its layout in English: the captions over the first
/// line of dashes, the title three lines above it (indented by half its length, at most 45), and
/// every word that is no field on the lines from four above the dashes up to line 1. A text
/// without a line of dashes comes back as it was.
QStringList translateLayout(
    const QStringList &lines, const std::function<QString(const QString &)> &translate);

/// One text of a layout in English: the dictionary's proposal for the text (Turkish letters
/// folded, upper case), changed by the user in the word dialog "EN Translation" and kept in
/// LANGSENT/LANGSENTD of the set-up database. A cancelled or empty answer keeps the text. The
/// result is padded with up to 18 blanks, or cut, to the length of the text.
QString TranslateLayoutText(TFSDM &sdm, const QString &text);

} // namespace vp::legacy
