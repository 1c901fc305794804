// The reporting tool's report definition: one RT_REPORTS row in memory, with its SQL, grid
// layout, report design, page settings, saved views and place in the report tree.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <map>
#include <memory>

class TDDSet;
class TFSDM;

namespace vp::sql {
class SqlConnection;
}
namespace vp::fastreport {
class TDDSetDataSource;
}
namespace vp::report {
class Report;
}

/// The output kinds of a report, stored as their ordinal in RT_REPORTS.DEFAULTFORMAT.
enum TCrvReportTypes {
    tcrvRTGrid = 0,
    tcrvRTGridPre = 1,
    tcrvRTCustom = 2,
    tcrvRTDynLaser = 3,
    tcrvRTDynDotMatrix = 4,
    tcrvRTExcel = 5,
    tcrvRTPivot = 6
};

/// One grid summary of a report: the summarised column (by its component name), its display
/// format, its kind (0 none, 1 sum, 2 minimum, 3 maximum, 4 count, 5 average) and its place
/// (0 footer, 1 group footer, 2 group row).
struct TCrvGridSumItem
{
    QString ColumnName;
    QString Format;
    int Kind = 0;
    int Position = 0;
    bool operator==(const TCrvGridSumItem &) const = default;
};

TCrvGridSumItem NewGridSumItem(
    const QString &columnName, const QString &format, int kind, int position);

/// What a rights code may do with a report (RT_USERRIGHTS.RIGHTS).
enum class ReportRight { Hidden = 0, Run = 1, ExternalData = 2, Design = 3 };

class TCrvReportDesigner
{
public:
    /// A definition of the module's program; NEMRASETUP holds it, no module is set yet.
    explicit TCrvReportDesigner(TFSDM &module);
    ~TCrvReportDesigner();
    TCrvReportDesigner(const TCrvReportDesigner &) = delete;
    TCrvReportDesigner &operator=(const TCrvReportDesigner &) = delete;

    TFSDM &module() const { return m_module; }

    /// The definition has no row yet: the next save inserts (NewReportDesigner and the import
    /// set it).
    bool New = false;
    QUuid ReportId;
    QString RprName;
    /// Captions of the five saved views.
    std::array<QString, 5> PreviewCaption;
    /// The five saved views of the preview (VIEW1 .. VIEW5).
    std::array<QByteArray, 5> Preview;
    /// The data connection (the report's SQL runs on it) and the list connection (RT_REPORTS
    /// is read and written through it); never owned.
    vp::sql::SqlConnection *Cnn = nullptr;
    vp::sql::SqlConnection *CnnList = nullptr;
    /// The database that holds the definition's table: NEMRASETUP, or STD_REPORTS for a
    /// standard definition of the central server.
    QString DatabaseName = QStringLiteral("NEMRASETUP");
    /// The module code of the program the definition belongs to; -1 refuses a save.
    int ModuleId = -1;
    /// Whether the last load read the views; a save writes them only then.
    bool LoadViews = false;
    bool Modified = false;
    /// The output kind of the current run.
    TCrvReportTypes RunReportType = tcrvRTGrid;
    /// The login's rights code (its group code, else its user code) checked against
    /// RT_USERRIGHTS on every operation; empty: no row can limit it.
    QString RightsCode;

    /// First and second default filter values per grid column (by field name): expressions.
    QMap<QString, QString> DefaultValues1;
    QMap<QString, QString> DefaultValues2;
    /// The grid summaries of the report.
    QList<TCrvGridSumItem> SumItems;

    // Properties whose setters raise Modified when the value changes.
    QUuid MasterGuid() const { return m_masterGuid; }
    void setMasterGuid(const QUuid &guid);
    QString ReportCaption() const { return m_caption; }
    void setReportCaption(const QString &caption);
    QString ReportDescription() const { return m_description; }
    void setReportDescription(const QString &description);
    TCrvReportTypes DefaultReportType() const { return m_defaultType; }
    void setDefaultReportType(TCrvReportTypes type);
    QString KeyFields() const { return m_keyFields; }
    void setKeyFields(const QString &fields);
    QString GridStyleName() const { return m_styleName; }
    void setGridStyleName(const QString &name);
    QString ReportSqlText() const { return m_sql.join(u'\n'); }
    const QStringList &ReportSql() const { return m_sql; }
    /// Replaces the SQL text when it differs, and raises Modified.
    void SetReportSqlText(const QString &text);

    // Design streams; one shorter than 10 bytes counts as empty.
    QByteArray GridDesign;
    QByteArray PreviewDesign;
    QByteArray FastReportDesign;
    QByteArray PivotDesign;

    bool IsNew() const { return New; }
    /// The report's own query on Cnn, made on first use; a closed one takes the SQL text.
    TDDSet *AdoQuery();
    /// The report data "MasterDataSet" over AdoQuery, made on first use.
    vp::fastreport::TDDSetDataSource *FRDataSet();
    /// The query of a lookup column ("Q_" + name) on Cnn, closed; made on first use and owned.
    TDDSet *GetLookupQuery(const QString &lookupName);
    /// Frees the lookup queries, the report's query and its report data.
    void FreeLookupQueries();

    /// The filter frame attached to the definition; the definition owns it.
    QObject *FrameFilter() const { return m_frameFilter; }
    void setFrameFilter(QObject *frame);

    /// The report SQL with the date keyword BUGUN replaced by the program date's sub-select;
    /// the definition is not changed.
    QString ExpandDateMacros() const;

    /// Fills the definition from its row. No row: "Rapor yüklemedi. (Rapor Yok)" is shown and
    /// the definition keeps its content; a database error is shown. False in both cases. A
    /// rights code hidden from the report is refused the same way.
    bool LoadReport(const QString &guidText, bool withViews);
    /// Writes the definition into its row (insert or update) in one transaction. Throws
    /// vp::sql::SqlError ("Aktif modül atanmamış.", "Rapor yüklemedi. (Rapor Yok)", a right
    /// that is missing, the server's error); the row is then as it was.
    void SaveReport();
    /// Saves a copy into STD_REPORTS on the central server after the send password; the
    /// connections, database name and flags are put back whatever happens. False when the
    /// password was not given or was wrong.
    bool SendReportToServer();
    /// Whether STD_REPORTS on the central server has a row with the definition's GUID.
    bool ExistsOnServer();

    /// Loads the report design kept in FastReportDesign into the report; the report data
    /// "MasterDataSet" is the one to bind. False when the design cannot be read.
    bool PrepareFastReport(vp::report::Report &report, QString *error = nullptr) const;

    /// The highest right of the rights code on the report, from RT_USERRIGHTS of NEMRASETUP
    /// (the lowest of several rows); Design when no row limits it.
    ReportRight RightOf(const QString &guidText);
    /// Throws vp::sql::SqlError with the system's message when the rights code lacks `needed`.
    void CheckRight(const QString &guidText, ReportRight needed);

private:
    TFSDM &m_module;
    QUuid m_masterGuid;
    QString m_caption;
    QString m_description;
    TCrvReportTypes m_defaultType = tcrvRTGrid;
    QString m_keyFields;
    QString m_styleName;
    QStringList m_sql;
    std::unique_ptr<TDDSet> m_query;
    std::unique_ptr<vp::fastreport::TDDSetDataSource> m_reportData;
    std::map<QString, std::unique_ptr<TDDSet>> m_lookups;
    QPointer<QObject> m_frameFilter;
};

/// A GUID in its 38-character form: braces and upper-case hexadecimal digits.
QString GuidText(const QUuid &guid);

/// A new definition: caption, a fresh GUID, the master category when one is given, New, not
/// Modified, the module code. Connections are left for the caller to set.
std::unique_ptr<TCrvReportDesigner> NewReportDesigner(
    TFSDM &module, int moduleId, const QString &caption, const QString &masterGuidText = {});

/// A new definition read from a legacy .rpr text file (its SQL, title and column headers); none
/// when the path is empty, is no ".rpr" file or cannot be read.
std::unique_ptr<TCrvReportDesigner> ImportRprFile(
    TFSDM &module, int moduleId, const QString &path, const QString &masterGuidText = {});

/// Copies the content of the source into the target; streams only when the source's holds
/// more than 10 bytes. View captions, summaries, default values, lookups and the filter frame
/// stay the target's.
void CopyReportDesigner(TCrvReportDesigner &target, const TCrvReportDesigner &source);

/// A new definition loaded from the row whose RPRNAME is the file name; none without a row.
std::unique_ptr<TCrvReportDesigner> FindReportByRprName(TFSDM &module,
    vp::sql::SqlConnection &connection, bool withViews, const QString &databaseName,
    const QString &rprName);

/// Creates RT_USERRIGHTS and RT_REPORTS in the database (NEMRASETUP by default) when missing.
void CreateReportTables(
    vp::sql::SqlConnection &connection, const QString &databaseName = QStringLiteral("NEMRASETUP"));

/// The date macro BUGUN replaced by the program date's sub-select in its eight written forms.
QString ReplaceDateMacro(const QString &sql);

namespace vp::reporttool {

/// The settings of the tool: the send password (protected), and the central report server:
/// its server (as "Server Name" of the connection file), login and password (protected).
inline constexpr QStringView SettingsSection = u"Raporlama Aracı";
inline constexpr QStringView SendPasswordKey = u"Sunucuya Gönderme Şifresi";
inline constexpr QStringView CentralServerKey = u"Merkez Rapor Sunucusu";
inline constexpr QStringView CentralLoginKey = u"Merkez Rapor Sunucusu Kullanıcı";
inline constexpr QStringView CentralPasswordKey = u"Merkez Rapor Sunucusu Şifresi";

/// The central report server's connection string (catalog CORVANAVERITAK) from the settings,
/// with the password; never shown or logged.
QString CentralConnectionString(TFSDM &module);
/// A new connection to the central report server, configured from the settings, not open.
std::unique_ptr<vp::sql::SqlConnection> CentralConnection(TFSDM &module, const QString &name);

/// The database name that goes into the tool's SQL text as a name: only letters, digits and "_"
/// are accepted; anything else throws vp::sql::SqlError.
QString CheckedDatabaseName(const QString &name);

} // namespace vp::reporttool
