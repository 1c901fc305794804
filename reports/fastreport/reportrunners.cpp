/*
 * Runs a named report from the program: brings its design up to date from the FTP site, checks the
 * user's right, loads it, binds the data and shows, prints or mails it. The three FR3 runners
 * follow that order and differ in their datasets and in how the output is chosen; the RPR path
 * ends in the host's legacy form instead. While a runner works, FFastReport3 points to its form
 * and a RunEnd object resets it on leaving. DetailQuerySource supplies the detail rows belonging
 * to the current master record.
 */
#include "reports/fastreport/reportrunners.h"

#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "platform/report/displayformat.h"
#include "platform/report/frontend.h"
#include "platform/report/queryguard.h"
#include "reports/fastreport/tddsetdatasource.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/reportstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace vp::report;

namespace vp::fastreport {

namespace {

    // Not owned; setCurrent sets it and the destructor of the runners it points to clears it.
    ReportRunners *g_current = nullptr;

    const QString VersionSection = u"Rapor Versiyon"_s;

    // Exactly "1" is on; an empty or other value is off.
    bool isSet(const QString &value) { return value == u"1"_s; }

    // "A; B;;" gives A and B. The order matters, as master and detail fields are paired by
    // position.
    QStringList fieldList(const QString &text)
    {
        QStringList fields;
        for (const QString &f : text.split(u';', Qt::SkipEmptyParts))
            if (!f.trimmed().isEmpty())
                fields << f.trimmed();
        return fields;
    }

    /// Clears the wrapper's reference and the criteria texts when a run ends on any path.
    struct RunEnd
    {
        ReportRunners &runners;
        bool clearTexts;
        ~RunEnd()
        {
            runners.FFastReport3 = nullptr;
            if (clearTexts) {
                vp::reportState().ReportCriteriaText.clear();
                vp::reportState().ReportHeadingText.clear();
            }
        }
    };

} // namespace

// The whole name comes back in upper case: "list.rpr" with ".fr3" gives "LIST.FR3". The extension
// brings its own point, and a name without one comes back with no extension added.
QString ReplaceFileExt(const QString &fileName, const QString &extension)
{
    const QString name = fileName.toUpper();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return name;
    return name.left(dot) + extension.toUpper();
}

bool AskReportUploadCode(TFSDM &sdm)
{
    const QString code = sdm.ReadConfigValue(QString::fromUtf16(ReportUploadCodeSection),
        QString::fromUtf16(ReportUploadCodeKey), QString::fromUtf16(ReportUploadCodeDefault));
    QString typed;
    if (!sdm.ui().askPassword(sdm.TranslateText(u"ftp upload şifresi"_s), typed))
        return false;
    // An empty configured code matches nothing, not even an empty answer, so uploading is then
    // closed.
    return !code.isEmpty() && typed == code;
}

// ---- the detail query ------------------------------------------------------------------------

DetailQuerySource::DetailQuerySource(std::unique_ptr<TDDSet> rows, DataSource *master,
    const QStringList &masterFields, const QStringList &detailFields)
    : m_rows(std::move(rows))
    , m_all(std::make_unique<TDDSetDataSource>(m_rows.get()))
    , m_master(master)
    , m_masterFields(masterFields)
    , m_detailFields(detailFields)
{
}

// Defined where the dataset types are complete, which a unique_ptr needs to delete its object.
DetailQuerySource::~DetailQuerySource() = default;

QStringList DetailQuerySource::fieldNames() const { return m_all->fieldNames(); }

FieldType DetailQuerySource::fieldType(int index) const { return m_all->fieldType(index); }

// Collects the row numbers whose detail fields equal the master's present values, compared as
// text, and goes to the first. If the master's ROOM is 101 and rows 1 and 3 have 101, m_matching
// is {1, 3}. It must run again after the master moves, because the wanted values are read only
// here.
void DetailQuerySource::first()
{
    m_matching.clear();
    m_at = 0;
    // Fields are paired up to the shorter list. With no pair at all every row matches.
    const qsizetype links = std::min(m_masterFields.size(), m_detailFields.size());
    QStringList wanted;
    for (qsizetype i = 0; i < links; ++i)
        wanted << (m_master ? valueText(m_master->value(m_masterFields.at(i))) : QString());
    // The test itself moves the dataset's current row, so afterwards it has to be set back to the
    // first match.
    for (int row = 0; row < m_rows->recordCount(); ++row) {
        m_rows->setCurrentRow(row);
        bool match = true;
        for (qsizetype i = 0; i < links && match; ++i)
            match = valueText(m_all->value(m_detailFields.at(i))) == wanted.at(i);
        if (match)
            m_matching << row;
    }
    if (!m_matching.isEmpty())
        m_rows->setCurrentRow(m_matching.first());
}

// The position stops one past the last match, so further calls change nothing.
void DetailQuerySource::next()
{
    if (m_at < m_matching.size())
        ++m_at;
    if (m_at < m_matching.size())
        m_rows->setCurrentRow(m_matching.at(m_at));
}

bool DetailQuerySource::eof() const { return m_at >= m_matching.size(); }

QVariant DetailQuerySource::value(const QString &field) const
{
    // Past the end the dataset still stands on some row, whose values must not be printed. A known
    // field gives an empty text and an unknown one an invalid value, so the two can be told apart.
    if (m_at >= m_matching.size())
        return m_all->hasField(field) ? QVariant(QString()) : QVariant();
    return m_all->value(field);
}

// ---- the runners -----------------------------------------------------------------------------

ReportRunners::ReportRunners(TFSDM &sdm, ReportRunnerHost &host)
    : m_sdm(sdm)
    , m_host(host)
{
}

ReportRunners::~ReportRunners()
{
    // Only the runners that are current clear the pointer; another object's end leaves it alone.
    if (g_current == this)
        g_current = nullptr;
}

ReportRunners *ReportRunners::current() { return g_current; }

void ReportRunners::setCurrent(ReportRunners *runners) { g_current = runners; }

// Just the last part of the path, which the FTP paths and the paths below the data folder are
// built from.
QString ReportRunners::Fr3FolderName() const { return QDir(m_sdm.Fr3Folder()).dirName(); }

QString ReportRunners::RprFolderName() const { return QDir(m_sdm.RprFolder()).dirName(); }

QString ReportRunners::designPath(const QString &fileName) const
{
    return vp::resolvePathNoCase(m_sdm.Fr3Folder(), fileName);
}

// Returns at once unless the menu reports are limited by list rights, which by default they are
// not. Otherwise a missing right for the file name ends in AbortWithMessage.
void ReportRunners::checkReportRight(const QString &fileName, bool legacy)
{
    if (!isSet(m_sdm.ReadConfigValue(
            u"Raporlar"_s, u"Menudeki Raporlar Liste Yetkisi Ile Sinirli"_s, u"0"_s)))
        return;
    const vp::LoginState &login = vp::loginState();
    QString code = login.rightsCode;
    // Only the legacy reports can be switched from the rights code to the user's own code; for the
    // others the second setting is not even read.
    if (legacy
        && isSet(m_sdm.ReadConfigValue(
            u"Raporlar"_s, u"Menudeki Raporlarda Liste Yetkisi Kullaciya Gore"_s, u"0"_s)))
        code = login.userCode;
    if (!HasListRight(m_sdm, code, fileName))
        m_sdm.AbortWithMessage(
            m_sdm.TranslateText(u"%s raporunu almaya yetkili degilsiniz."_s, true)
                .replace(u"%s"_s, fileName));
}

// Downloads when the file is missing or its stored version differs from the wanted one. The name
// may be a list separated by semicolons: the first entry is looked for on the disk, while the
// whole list is downloaded and serves as the key of the version.
void ReportRunners::RefreshReportFromFtp(
    const QString &fileName, const QString &folderName, const QString &version)
{
    if (m_sdm.ReadConfigValue(u"ftp"_s, u"Raporlari Otomatik ftp sitesinden guncelle"_s, u"1"_s)
        == u"0"_s)
        return;
    QString folder = folderName;
    // The name is joined directly to the folder below, so "FR3" has to become "FR3\".
    if (!folder.contains(u'\\'))
        folder += u'\\';
    const QString first = fileName.section(u';', 0, 0);
    const QString local = vp::dataPath(folder + first);
    // The wanted version is also the default, so an existing file with no stored version counts as
    // up to date.
    const QString stored = m_sdm.ReadConfigValue(VersionSection, fileName, version);
    if (QFileInfo::exists(local) && stored == version)
        return;
    m_host.downloadFtpFiles(folder + fileName);
    // The version is recorded only when the file is there, so a download that brought nothing is
    // tried again at the next run.
    if (QFileInfo::exists(vp::dataPath(folder + first)))
        m_sdm.WriteConfigValue(VersionSection, fileName, version);
}

// Must run after the design is loaded, since it writes into the loaded objects. The flags choose
// whether the logo pictures and the user name are filled; hotel, second title line, criteria and
// heading are handled in any case. Objects missing from the design are passed over.
void ReportRunners::fillStandardObjects(TFFastReport3 &form, bool logo, bool authorised)
{
    Report &fr = form.fr;
    if (logo) {
        const QString logoFile = vp::dataPath(u"LOGO\\LOGO.JPG"_s);
        QFile file(logoFile);
        if (file.exists() && file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // The same picture goes into each of the four names that the design has.
            for (const QString &name :
                { u"Picture1"_s, u"PictureLogo"_s, u"PictureLogo2"_s, u"Logo"_s })
                if (ReportObject *p = fr.findObject(name))
                    p->picture = bytes;
        }
    }
    if (ReportObject *o = fr.findObject(u"Unvan1"_s)) {
        QString hotel = o->text;
        m_sdm.ReadHotelCode(hotel);
        o->text = hotel;
    }
    if (ReportObject *o = fr.findObject(u"Unvan2"_s))
        o->text = m_sdm.startup.reportTitleLine2;
    const vp::ReportState &state = vp::reportState();
    if (ReportObject *o = fr.findObject(u"Kosullar"_s); o && !state.ReportCriteriaText.isEmpty())
        o->text = state.ReportCriteriaText;
    if (ReportObject *o = fr.findObject(u"Baslik"_s); o && !state.ReportHeadingText.isEmpty())
        o->text = state.ReportHeadingText;
    const QString userName = vp::loginState().userName;
    // An empty user name leaves the design's own text.
    if (authorised && !userName.isEmpty())
        for (const QString &name : { u"YetkiliAdi"_s, u"Yetkili"_s, u"Yetkili2"_s })
            if (ReportObject *o = fr.findObject(name))
                o->text = userName;
}

// Opens the queries that a design declares itself: SQLD feeds frDB2 and SQLD2 feeds frDB3. The
// variables belong to the loaded design, so this comes after LoadFromFile and before the report is
// prepared. Both queries share the link fields MFIELD and DFIELD.
void ReportRunners::bindDetailQueries(TFFastReport3 &form)
{
    m_details.clear();
    const struct
    {
        QString variable;
        QString dataset;
    } links[] = { { u"SQLD"_s, u"frDB2"_s }, { u"SQLD2"_s, u"frDB3"_s } };
    for (const auto &link : links) {
        bool declared = false;
        const QString sql = form.fr.variable(link.variable, &declared);
        if (!declared)
            continue;
        bool hasMaster = false;
        bool hasDetail = false;
        const QString masterText = form.fr.variable(u"MFIELD"_s, &hasMaster);
        const QString detailText = form.fr.variable(u"DFIELD"_s, &hasDetail);
        // A missing link field gives only a message. The field list is then empty, nothing is
        // compared and the detail shows all its rows for each master record.
        if (!hasMaster)
            m_sdm.ShowMessageForm(u"Detay SQL İçin Master Field Tanımlayınız : MFIELD ?"_s);
        if (!hasDetail)
            m_sdm.ShowMessageForm(u"Detay SQL İçin Detay Field Tanımlayınız  : DFIELD ?"_s);
        // A design comes from the FTP site: its detail query may only read.
        if (!vp::report::isSingleSelect(sql)) {
            m_sdm.ui().showMessage(
                vp::MessageKind::Warning, vp::report::refusedQueryMessage(link.variable));
            // Only this query is dropped; the other one still gets its turn.
            continue;
        }
        // The query runs once with all its rows; DetailQuerySource picks the ones for each master
        // record in memory.
        auto rows = std::make_unique<TDDSet>(nullptr, &m_sdm);
        rows->setCommandText(sql);
        rows->open();
        // The link values come from the shared dataset m_sdm.q, not from the dataset given to
        // RunFastReport.
        auto master = std::make_unique<TDDSetDataSource>(&m_sdm.q);
        auto detail = std::make_unique<DetailQuerySource>(std::move(rows), master.get(),
            hasMaster ? fieldList(masterText) : QStringList(),
            hasDetail ? fieldList(detailText) : QStringList());
        form.bindDataSource(link.dataset, detail.get());
        // m_details keeps both sources alive for the run, as the form and the detail source hold
        // plain pointers. Moving the owners does not move the objects, so the pointers handed out
        // above remain valid.
        m_details.push_back(std::move(master));
        m_details.push_back(std::move(detail));
    }
}

void ReportRunners::bindBranches(TFFastReport3 &form)
{
    // The branch dataset is shared, so it is opened only if closed and stays open after the run.
    if (!m_sdm.tSube.isActive())
        m_sdm.tSube.open();
    form.bindDataSet(u"frDB6"_s, &m_sdm.tSube);
}

// Asks for an action only when the user's right level is above 5 and the filter form is not open;
// otherwise it goes straight to the preview. A missing design can be created on the spot, in which
// case the designer opens and no report is run.
void ReportRunners::RunFastReport(const QString &fileName, TDDSet *dataset)
{
    m_sdm.EnsureLanguageReportCopy(fileName, u"FR3"_s);
    RefreshReportFromFtp(fileName, Fr3FolderName(), u"1.0"_s);
    checkReportRight(fileName, false);

    TFFastReport3 form(m_sdm, m_host.frontEnd());
    FFastReport3 = &form;
    // Declared after the form, so it is destroyed first and FFastReport3 never points to a form
    // already gone. It works on early returns and exceptions alike and here also clears the
    // criteria texts.
    const RunEnd end { *this, true };
    // The sources of an earlier run go now, because a run that returns before bindDetailQueries
    // would otherwise keep them.
    m_details.clear();
    form.bindDataSet(u"frDB"_s, dataset);
    const QString path = designPath(fileName);
    if (!QFileInfo::exists(path)) {
        if (!m_sdm.ConfirmMessage(
                u"FR3 dizaynı bulunmadı; şimdi siz oluşturmak ister misiniz ? "_s))
            return;
        form.LoadBuiltInDesign();
        QString error;
        // Saved and loaded back, so the designer works on the file at its final path.
        if (!form.SaveToFile(path, &error) || !form.LoadFromFile(path, &error))
            m_sdm.AbortWithMessage(error);
        m_sdm.ShowMessageForm(
            u"Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."_s);
        form.DesignReport();
        return;
    }
    QString error;
    if (!form.LoadFromFile(path, &error))
        m_sdm.AbortWithMessage(error);
    // Follows the load because the queries are variables of the design.
    bindDetailQueries(form);
    vp::reportState().CurrentReportName = fileName;
    fillStandardObjects(form, true, true);
    bindBranches(form);
    if (!m_sdm.ui().isFormOpen(u"FFilitre"_s) && vp::loginState().rightLevel > 5) {
        switch (m_host.chooseReportAction()) {
        case ActionDesign:
            if (!m_sdm.AskOperationPassword(u"FR Rapor Tasarım"_s, QString()))
                m_sdm.AbortWithMessage(u"Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."_s);
            form.DesignReport();
            return;
        // These three answers lead to the same preview here; RunFastReportSets is the one that
        // tells them apart.
        case ActionShow:
        case ActionPrint:
        case ActionMail:
            break;
        // An answer that is no known action ends the run without output.
        default:
            return;
        }
    }
    form.ShowReport();
}

// Takes up to six datasets: the first five become frDB to frDB5, the sixth frDB6. Null entries are
// skipped, except that a missing sixth is replaced by the branches. Unlike RunFastReport it
// prepares the report itself and then mails, prints or previews it.
void ReportRunners::RunFastReportSets(
    const QString &fileName, const std::array<TDDSet *, 6> &sets, bool printDirectly, bool mail)
{
    m_sdm.EnsureLanguageReportCopy(fileName, u"FR3"_s);
    RefreshReportFromFtp(fileName, Fr3FolderName(), u"1.0"_s);
    checkReportRight(fileName, false);

    std::unique_ptr<TFFastReport3> own;
    // A form already set by the caller is used with the bindings it has; otherwise one is made and
    // owned here for the length of the run.
    TFFastReport3 *form = FFastReport3;
    if (!form) {
        own = std::make_unique<TFFastReport3>(m_sdm, m_host.frontEnd());
        form = own.get();
        FFastReport3 = form;
    }
    // The criteria texts are kept. The reference is cleared for a caller's form too, so that form
    // serves one run and must be set again for the next.
    const RunEnd end { *this, false };
    static const char16_t *names[] = { u"frDB", u"frDB2", u"frDB3", u"frDB4", u"frDB5" };
    for (int i = 0; i < 5; ++i)
        if (sets[size_t(i)])
            form->bindDataSet(QString::fromUtf16(names[i]), sets[size_t(i)]);
    if (sets[5]) {
        form->bindDataSet(u"frDB6"_s, sets[5]);
    } else {
        bindBranches(*form);
    }
    const QString path = designPath(fileName);
    // Here the design is created without asking; the designer opens and the report is not run this
    // time.
    if (!QFileInfo::exists(path)) {
        form->LoadBuiltInDesign();
        QString error;
        if (!form->SaveToFile(path, &error) || !form->LoadFromFile(path, &error))
            m_sdm.AbortWithMessage(error);
        form->DesignReport();
        return;
    }
    QString error;
    if (!form->LoadFromFile(path, &error))
        m_sdm.AbortWithMessage(error);
    vp::reportState().CurrentReportName = fileName;
    // The standard objects are a courtesy here: a design that cannot take them still runs.
    try {
        fillStandardObjects(*form, false, true);
    } catch (const std::exception &) {
    }
    bool print = printDirectly;
    bool sendMail = mail;
    // Direct printing skips the question, and users up to right level 5 are not asked either; for
    // them the two flags decide.
    if (!printDirectly && vp::loginState().rightLevel > 5) {
        switch (m_host.chooseReportAction()) {
        case ActionDesign:
            if (!m_sdm.AskOperationPassword(u"FR Rapor Tasarım"_s, QString()))
                m_sdm.AbortWithMessage(u"Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."_s);
            form->DesignReport();
            return;
        case ActionPrint:
            print = true;
            break;
        case ActionMail:
            sendMail = true;
            break;
        case ActionShow:
            break;
        default:
            return;
        }
    }
    if (!form->PrepareReport())
        return;
    // Mail is looked at first: with both flags set the report is mailed and not printed.
    if (sendMail) {
        form->MailPreparedReport();
    } else if (print) {
        PrintOptions options;
        options.showDialog = true;
        form->Print(options);
    } else {
        form->ShowPreparedReport();
    }
}

// Meant for printing without an action menu: the prepared report goes to the named printer, unless
// a setting sends it to the screen. Up to four datasets are bound as frDB to frDB4, and null
// entries are skipped.
void ReportRunners::RunFastReportWithLogo(const QString &fileName,
    const std::array<TDDSet *, 4> &sets, bool pageByPage, const QString &printerName)
{
    m_sdm.EnsureLanguageReportCopy(fileName, u"FR3"_s);
    RefreshReportFromFtp(fileName, Fr3FolderName(), u"1.0"_s);
    checkReportRight(fileName, false);

    TFFastReport3 form(m_sdm, m_host.frontEnd());
    FFastReport3 = &form;
    const RunEnd end { *this, false };
    static const char16_t *names[] = { u"frDB", u"frDB2", u"frDB3", u"frDB4" };
    for (int i = 0; i < 4; ++i)
        if (sets[size_t(i)])
            form.bindDataSet(QString::fromUtf16(names[i]), sets[size_t(i)]);
    const QString path = designPath(fileName);
    if (!QFileInfo::exists(path)) {
        // The folder may not exist yet, and saving the new design needs it.
        QDir().mkpath(m_sdm.Fr3Folder());
        form.LoadBuiltInDesign();
        QString error;
        if (!form.SaveToFile(path, &error) || !form.LoadFromFile(path, &error))
            m_sdm.AbortWithMessage(error);
        form.DesignReport();
        return;
    }
    QString error;
    if (!form.LoadFromFile(path, &error))
        m_sdm.AbortWithMessage(error);
    vp::reportState().CurrentReportName = fileName;
    // With both flags off the logo pictures and the user name objects keep what the design holds.
    fillStandardObjects(form, false, false);
    if (!form.PrepareReport())
        return;
    // With this setting on, the preview replaces the printing.
    if (isSet(m_sdm.ReadConfigValue(u"Adisyon"_s, u"Once Ekranda Goster"_s, u"0"_s))) {
        form.ShowPreparedReport();
        return;
    }
    const QString upper = fileName.toUpper();
    // Only these two designs are counted page by page, whatever the case of the name; the others
    // count as one page and go out as a single job.
    const int pages = upper == u"ADISYON.FR3"_s || upper == u"ADSFATURA.FR3"_s
        ? form.prepared().pageCount()
        : 1;
    PrintOptions options;
    options.printerName = printerName;
    // Each page is its own job, so that the user can insert a sheet before it. With three pages
    // the messages read 1/3, 2/3 and 3/3, and the range runs from 1 to 1, 2 to 2 and 3 to 3.
    if (pageByPage && pages > 1) {
        for (int page = 1; page <= pages; ++page) {
            m_sdm.ShowMessageForm(QString::number(page) + u'/' + QString::number(pages)
                + m_sdm.TranslateText(u" sayfayı takınız."_s, true));
            options.fromPage = options.toPage = page;
            form.Print(options);
        }
        return;
    }
    // "Default" stands for no particular printer, the same as an empty name.
    if (printerName.isEmpty() || printerName == u"Default"_s)
        options.printerName.clear();
    if (isSet(m_sdm.ReadConfigValue(u"Yazdir"_s, u"Siparis Yazici Adini Goster"_s, u"0"_s)))
        m_sdm.ShowMessageForm(u"Grup Yazicisi:"_s + printerName);
    form.Print(options);
}

// Fetches an RPR report together with its FR3 twin when the local file is missing or its stored
// version differs, then runs it.
void ReportRunners::RaporHazirla(const QString &fileName, const QString &version)
{
    const QString rpr = RprFolderName();
    const QString fr3 = Fr3FolderName();
    const QString local = vp::dataPath(rpr + u'\\' + fileName);
    const qsizetype at = fileName.toUpper().indexOf(u".RPR"_s);
    // "LIST.RPR" has the twin "LIST.FR3". The search ignores case but the rest of the name keeps
    // its own; without ".RPR" the new extension is simply added.
    const QString twin = (at < 0 ? fileName : fileName.left(at)) + u".FR3"_s;
    // Records the version only if the file is really in the folder, so a failed first download is
    // not taken as done.
    const auto storeVersion = [&] {
        if (QFileInfo::exists(vp::resolvePathNoCase(m_sdm.RprFolder(), fileName)))
            m_sdm.WriteConfigValue(VersionSection, fileName, version);
    };
    if (QFileInfo::exists(local)) {
        // With no version stored the default equals the wanted one, so an existing file is used as
        // it is.
        if (m_sdm.ReadConfigValue(VersionSection, fileName, version) != version) {
            m_host.downloadFtpFiles(rpr + u'\\' + fileName);
            m_host.downloadFtpFiles(fr3 + u'\\' + twin);
            storeVersion();
        }
    } else {
        // When the report is missing, both files are asked for in one request, separated by a
        // semicolon.
        m_host.downloadFtpFiles(rpr + u'\\' + fileName + u';' + fr3 + u'\\' + twin);
        storeVersion();
    }
    RunRprReport(fileName);
}

// The right is checked by the legacy rule, then the reporting password is asked; a refused
// password ends the run without a further message. The file must exist after the refresh, and the
// form that opens is given the file name, not the path.
void ReportRunners::RunRprReport(const QString &fileName)
{
    checkReportRight(fileName, true);
    if (!m_sdm.AskOperationPassword(u"Raporlama Şifresi"_s, QString()))
        return;
    RefreshReportFromFtp(fileName, RprFolderName(), u"1.0"_s);
    const QString path = vp::resolvePathNoCase(m_sdm.RprFolder(), fileName);
    if (!QFileInfo::exists(path))
        m_sdm.AbortWithMessage(
            m_sdm.TranslateText(u"%s Dosyası Bulunamadı"_s, true).replace(u"%s"_s, path));
    m_host.openLegacyQueryForm(fileName);
}

} // namespace vp::fastreport
