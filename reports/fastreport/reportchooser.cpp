/*
 * Runs the chosen design of a screen's folder as preview, print or mail, and manages the design
 * files there. The outputs share one path: LoadSelectedReport loads and fills the design once,
 * then forEachRow makes each selected master row current and has the report prepared again for it.
 * The file actions work on chosenFile inside the folder, and deleting or renaming also updates
 * that name. The printer methods build their key from the computer and, if so configured, the
 * chosen report.
 */
#include "reports/fastreport/reportchooser.h"

#include "core/programfolders.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "platform/report/displayformat.h"
#include "platform/report/frontend.h"
#include "reports/fastreport/reportrunners.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/reportstate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace vp::report;

namespace vp::fastreport {

namespace {

    const QString PrinterSection = u"StdPrinter"_s;

    /// The first free "<base><n>" for n = 1, 2, ...
    QString firstFree(const QString &base)
    {
        // Gaps are reused: with "x1" and "x3" present the answer is "x2".
        for (int n = 1;; ++n) {
            const QString candidate = base + QString::number(n);
            if (!QFileInfo::exists(candidate))
                return candidate;
        }
    }

} // namespace

// The comparison with the trimmed text refuses names with spaces at either end, and the colon test
// refuses forms like "C:name".
bool isPlainReportFileName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return vp::isPlainPathComponent(trimmed) && !trimmed.contains(u':') && trimmed == name;
}

// Cleaning drops a trailing separator before one is added, so folder and file name can simply be
// joined. The two references are kept, so both objects must outlive the chooser.
ReportChooser::ReportChooser(TFSDM &sdm, TFFastReport3 &report, const QString &folder)
    : m_sdm(sdm)
    , m_report(report)
    , m_folder(QDir::cleanPath(folder) + u'/')
{
    QDir().mkpath(m_folder);
}

// The base ends in a slash, so a neighbour such as "Data2" is not taken for a folder inside
// "Data". A folder outside the base keeps its absolute path.
QString ReportChooser::relativeFolder() const
{
    const QString base = QDir(vp::dataFolder()).absolutePath() + u'/';
    QString relative = QDir::cleanPath(QDir(m_folder).absolutePath());
    if (relative.startsWith(base))
        relative = relative.mid(base.size());
    return relative.replace(u'/', u'\\');
}

// Read from the disk at each call, so copies and renames show up at once. Folders are left out,
// and with them the SIL folder of deleted designs.
QStringList ReportChooser::files() const
{
    return QDir(m_folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// Without a chosen file the result is empty rather than the bare folder path.
QString ReportChooser::chosenPath() const
{
    return chosenFile.isEmpty() ? QString() : m_folder + chosenFile;
}

bool ReportChooser::LoadSelectedReport()
{
    // Cleared before anything can fail, so no earlier report stays named as the current one.
    vp::reportState().CurrentReportName.clear();
    if (chosenFile.isEmpty())
        return false;
    QString error;
    if (!m_report.LoadFromFile(chosenPath(), &error)) {
        m_sdm.ui().showMessage(vp::MessageKind::Error, error);
        return false;
    }
    vp::reportState().CurrentReportName = chosenPath();
    Report &fr = m_report.fr;
    // The logo replaces the design's picture only when its file can be read.
    if (ReportObject *logo = fr.findObject(u"LOGO"_s)) {
        QFile file(vp::dataPath(u"LOGO\\LOGO.JPG"_s));
        if (file.open(QIODevice::ReadOnly))
            logo->picture = file.readAll();
    }
    if (ReportObject *o = fr.findObject(u"Unvan1"_s)) {
        QString hotel = o->text;
        m_sdm.ReadHotelCode(hotel);
        o->text = hotel;
    }
    if (ReportObject *o = fr.findObject(u"Unvan2"_s))
        o->text = m_sdm.startup.reportTitleLine2;
    // Criteria and heading are filled only when set; otherwise the design's own text stays.
    const vp::ReportState &state = vp::reportState();
    if (ReportObject *o = fr.findObject(u"Kosullar"_s); o && !state.ReportCriteriaText.isEmpty())
        o->text = state.ReportCriteriaText;
    if (ReportObject *o = fr.findObject(u"Baslik"_s); o && !state.ReportHeadingText.isEmpty())
        o->text = state.ReportHeadingText;
    return true;
}

// Positions the data for each selected row, then calls the output. The callbacks in use here
// return true even when preparing failed, so one bad row does not stop the others. With a master
// that has neither a selection nor a focused row, nothing is output.
template <typename Output> void ReportChooser::forEachRow(bool showing, Output output)
{
    if (!master) {
        output();
        return;
    }
    // With at most one row selected, the focused row joins the selection if it is not in it. A
    // selection of several rows is left as the user made it.
    if (master->selectedRows().size() <= 1 && master->focusedRow() >= 0
        && !master->selectedRows().contains(master->focusedRow()))
        master->selectRow(master->focusedRow());
    // Read after the focused row may have been added, and held as a copy while the loop moves the
    // current record.
    const QList<int> rows = master->selectedRows();
    for (int row : rows) {
        // In a preview a detail grid with selected rows stays open, so that its selection is kept;
        // printing and mailing close it regardless.
        if (detail && detail->dataSet()) {
            // Closed, the detail opens again for the new master row when the report reads it.
            if (!showing || detail->selectedRows().isEmpty())
                detail->dataSet()->close();
        }
        // Has to come before the output, which reads the dataset's current record.
        master->makeCurrent(row);
        if (!output())
            return;
    }
}

bool ReportChooser::prepare() { return m_report.PrepareReport(); }

// The design is loaded once and prepared anew for each row. Outside grid mode the selection is not
// walked and a single report covers the list.
void ReportChooser::showReports()
{
    if (!LoadSelectedReport())
        return;
    if (master && master->gridMode()) {
        forEachRow(true, [this] {
            if (prepare())
                m_report.ShowPreparedReport();
            return true;
        });
        return;
    }
    if (prepare())
        m_report.ShowPreparedReport();
}

// Unlike the preview it does not ask for grid mode: with a master grid it prints per selected row.
// Without a printer name the dialog comes up for each of them.
void ReportChooser::printReports(const QString &printer)
{
    if (!LoadSelectedReport())
        return;
    forEachRow(false, [this, &printer] {
        PrintOptions options;
        options.printerName = printer;
        options.showDialog = printer.isEmpty();
        if (prepare())
            m_report.Print(options);
        return true;
    });
}

void ReportChooser::mailReports(const QString &printer)
{
    Q_UNUSED(printer);
    if (!LoadSelectedReport())
        return;
    const bool mailProgram = m_sdm.ReadConfigValue(u"Fast Report Mail"_s,
                                 u"Standart Bir Mail Programi Kullaniliyor"_s, u"1"_s)
        == u"1"_s;
    forEachRow(false, [this, mailProgram] {
        // The row's address, read before the report walks the list.
        QString recipient;
        // No data source or no EMAIL field leaves the recipient empty.
        if (DataSource *s = m_report.dataSource(u"frDB"_s); s && s->hasField(u"EMAIL"_s))
            recipient = valueText(s->value(u"EMAIL"_s)).trimmed();
        if (!prepare())
            return true;
        if (mailProgram) {
            m_report.MailPreparedReport();
            return true;
        }
        // Windows allows no colon in file names, so 14:05:09 becomes 14_05_09 and the file is
        // called, for example, "Stay.fr3_14_05_09.pdf".
        const QString time = QTime::currentTime().toString(u"HH:mm:ss"_s).replace(u':', u'_');
        const QString pdf = TFSDM::ExportFolder() + chosenFile + u'_' + time + u".pdf"_s;
        QString error;
        if (!m_report.Export(ExportKind::Pdf, pdf, &error))
            m_sdm.AbortWithMessage(error);
        // A failure stops the loop with "Mail Gönderilemedi. Nedeni:" and the reason.
        m_sdm.SendMailMessage(recipient, QString(), QString(), {}, true, 1, pdf, 0);
        return true;
    });
}

// Loads the file directly and not through LoadSelectedReport, so the designer sees the stored
// texts and not the filled-in hotel, criteria and logo. CurrentReportName is not touched.
bool ReportChooser::design()
{
    if (chosenFile.isEmpty())
        return false;
    QString error;
    if (!m_report.LoadFromFile(chosenPath(), &error))
        return false;
    m_report.DesignReport();
    return true;
}

// The folder must be set before the designer opens, as that is where the new design belongs.
void ReportChooser::newDesign()
{
    m_report.designerFolder = m_folder;
    m_report.ClearDesign();
    m_report.DesignReport();
}

// "Stay.fr3" is copied to "Stay.fr3 Kopya 1". Success is judged by the target being there
// afterwards; the choice stays on the original.
QString ReportChooser::copyChosen()
{
    if (chosenFile.isEmpty() || !QFileInfo::exists(chosenPath()))
        return {};
    const QString target = firstFree(chosenPath() + u" Kopya "_s);
    m_sdm.CopyFileByStream(chosenPath(), target);
    return QFileInfo::exists(target) ? target : QString();
}

QString ReportChooser::deleteChosen()
{
    if (chosenFile.isEmpty() || !QFileInfo::exists(chosenPath()))
        return {};
    if (!m_sdm.ConfirmMessage(
            chosenPath() + m_sdm.TranslateText(u" Silinecektir; Emin misiniz?"_s)))
        return {};
    const QString bin = m_folder + u"SIL/"_s;
    QDir().mkpath(bin);
    const QString target = firstFree(bin + chosenFile + u" Sil-"_s);
    if (!QFile::rename(chosenPath(), target)) {
        m_sdm.ShowMessageForm(chosenPath() + u" SIL klasörüne taşınamadı."_s);
        return {};
    }
    chosenFile.clear();
    return target;
}

bool ReportChooser::renameChosen()
{
    if (chosenFile.isEmpty())
        return false;
    // The question starts with the present name; confirming it unchanged ends in renameTo, which
    // returns false without a message.
    QString typed = chosenFile;
    if (!m_sdm.ui().askText(u"Nemra"_s, m_sdm.TranslateText(u"Yeni adı"_s), typed))
        return false;
    return renameTo(typed);
}

// An empty or unchanged name is turned down silently, a malformed or taken one with a message.
// chosenFile changes only after the rename, so it keeps naming an existing file when that fails.
bool ReportChooser::renameTo(const QString &newName)
{
    if (chosenFile.isEmpty() || newName.isEmpty() || newName == chosenFile)
        return false;
    if (!isPlainReportFileName(newName)) {
        m_sdm.ShowMessageForm(u"\""_s + newName
            + u"\" geçerli bir dosya adı değil: ad klasör ayracı, \"..\", sürücü veya kök "
              u"içeremez."_s);
        return false;
    }
    const QString target = m_folder + newName;
    if (QFileInfo::exists(target) || !QFile::rename(chosenPath(), target)) {
        m_sdm.ShowMessageForm(
            chosenFile + u" dosyasının adı "_s + newName + u" olarak değiştirilemedi."_s);
        return false;
    }
    chosenFile = newName;
    return true;
}

void ReportChooser::downloadFolder(ReportRunnerHost &host)
{
    host.downloadFtpFolder(relativeFolder(), relativeFolder());
}

void ReportChooser::uploadChosen(ReportRunnerHost &host)
{
    if (!AskReportUploadCode(m_sdm) || chosenFile.isEmpty())
        return;
    host.uploadFtpFiles(relativeFolder() + u'\\' + chosenFile);
}

bool ReportChooser::perReportPrinters()
{
    return m_sdm.ReadConfigValue(u"Rapor Seç"_s, u"Form Adı bazinda Yazici Sabitlensin"_s, u"0"_s)
        == u"1"_s;
}

// Gives "PC1 Std Yazıcı" for a computer PC1, or with printers per report the folder and the chosen
// path in between. A printer fixed under one setting is therefore not found under the other, and
// the chosen file must be set before the printer is read or stored.
QString ReportChooser::printerKey()
{
    const QString computer = m_sdm.GetLocalComputerName();
    if (perReportPrinters())
        return computer + u' ' + m_folder + u' ' + chosenPath() + u" Std Yazıcı"_s;
    return computer + u" Std Yazıcı"_s;
}

QString ReportChooser::storedPrinter()
{
    return m_sdm.ReadComputerConfigValue(PrinterSection, printerKey(), QString());
}

void ReportChooser::fixPrinter(const QString &printer)
{
    m_sdm.WriteComputerConfigValue(PrinterSection, printerKey(), printer);
}

} // namespace vp::fastreport
