// The shared report runners: designs and legacy report files run by file name, kept up to date
// from the FTP site, checked against the user's report rights.
#pragma once

#include "platform/report/datasource.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class TDDSet;
class TFFastReport3;
class TFSDM;

namespace vp::report {
class ReportFrontEnd;
}

namespace vp::fastreport {

/// What the report action chooser TFRSor answers.
enum ReportAction {
    ActionShow = 11,
    ActionNothing = 12,
    ActionDesign = 13,
    ActionPrint = 14,
    ActionMail = 15,
};

/// What the runners need from the screens: the report front end, the action chooser, the FTP
/// transfers of report files and the legacy query form. Tests record the calls.
class ReportRunnerHost
{
public:
    virtual ~ReportRunnerHost() = default;
    /// The preview, printers and designer; null where there are none (nothing is shown).
    virtual vp::report::ReportFrontEnd *frontEnd() = 0;
    /// TFRSor on the report being run; one of ReportAction.
    virtual int chooseReportAction() = 0;
    /// DownloadFtpFiles, UploadFtpFiles and DownloadFtpFolder through the transfer windows:
    /// false when the connection failed; a refused operation password throws.
    virtual bool downloadFtpFiles(const QString &fileList) = 0;
    virtual bool uploadFtpFiles(const QString &fileList) = 0;
    virtual bool downloadFtpFolder(const QString &remoteFolder, const QString &localFolder) = 0;
    /// Opens the legacy query form on a report file of the legacy report folder; false while
    /// the program has no such form.
    virtual bool openLegacyQueryForm(const QString &fileName)
    {
        Q_UNUSED(fileName);
        return false;
    }
};

/// The name up to its last "." followed by the extension, both in upper case; a name without
/// "." is returned in upper case as it is.
QString ReplaceFileExt(const QString &fileName, const QString &extension);

/// The setting that holds the code the report uploads ask for.
inline constexpr auto ReportUploadCodeSection = u"Raporlar";
inline constexpr auto ReportUploadCodeKey = u"Rapor Upload Şifresi";
inline constexpr auto ReportUploadCodeDefault = u"5817";
/// Asks the report upload code in a masked field ("ftp upload şifresi"); true only when the
/// typed code equals the setting.
bool AskReportUploadCode(TFSDM &sdm);

/// A design's detail query: the rows of its SELECT whose detail fields equal the master
/// dataset's current values of the master fields (";"-separated lists), read again at every
/// first().
class DetailQuerySource : public vp::report::DataSource
{
public:
    DetailQuerySource(std::unique_ptr<TDDSet> rows, vp::report::DataSource *master,
        const QStringList &masterFields, const QStringList &detailFields);
    ~DetailQuerySource() override;

    QStringList fieldNames() const override;
    vp::report::FieldType fieldType(int index) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    int recordCount() const override { return int(m_matching.size()); }

private:
    std::unique_ptr<TDDSet> m_rows;
    std::unique_ptr<vp::report::DataSource> m_all;
    vp::report::DataSource *m_master;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QList<int> m_matching;
    qsizetype m_at = 0;
};

/// The runners of the shared data module; the program keeps one (current()).
class ReportRunners
{
public:
    ReportRunners(TFSDM &sdm, ReportRunnerHost &host);
    ~ReportRunners();
    ReportRunners(const ReportRunners &) = delete;
    ReportRunners &operator=(const ReportRunners &) = delete;

    static ReportRunners *current();
    static void setCurrent(ReportRunners *runners);

    /// Runs the design of the design folder on one dataset (null: unbound).
    void RunFastReport(const QString &fileName, TDDSet *dataset);
    /// Up to six datasets; the chooser only without printDirectly; mail preset by `mail`.
    void RunFastReportSets(const QString &fileName, const std::array<TDDSet *, 6> &sets,
        bool printDirectly, bool mail);
    /// Slips and invoices: up to four datasets, printed without a dialog (page by page when
    /// asked), on `printerName` ("" or "Default": the default printer).
    void RunFastReportWithLogo(const QString &fileName, const std::array<TDDSet *, 4> &sets,
        bool pageByPage, const QString &printerName);
    /// Brings one report file (or the first of a ";" list) of the folder up to the version.
    void RefreshReportFromFtp(
        const QString &fileName, const QString &folderName, const QString &version);
    /// The legacy report entry: refreshes the .RPR file and its .FR3 twin, then RunRprReport.
    void RaporHazirla(const QString &fileName, const QString &version);
    /// The legacy query form on a .RPR file, after the right check and the operation password.
    void RunRprReport(const QString &fileName);

    /// The wrapper of the run under way (the program's "FFastReport3"); null between runs.
    TFFastReport3 *FFastReport3 = nullptr;
    ReportRunnerHost &host() { return m_host; }

    /// The folder names relative to the program folder ("FR3", "FR3_en", ...).
    QString Fr3FolderName() const;
    QString RprFolderName() const;

    /// Binds the design's detail queries ("SQLD" to frDB2, "SQLD2" to frDB3, linked through
    /// "MFIELD" and "DFIELD") on the shared query `q`; they live until the next binding.
    void bindDetailQueries(TFFastReport3 &form);

private:
    void checkReportRight(const QString &fileName, bool legacy);
    void fillStandardObjects(TFFastReport3 &form, bool logo, bool authorised);
    void bindBranches(TFFastReport3 &form);
    QString designPath(const QString &fileName) const;

    TFSDM &m_sdm;
    ReportRunnerHost &m_host;
    std::vector<std::unique_ptr<vp::report::DataSource>> m_details;
};

} // namespace vp::fastreport
