/*
 * Carries one report design from bound datasets to preview, print, export or mail. Sources are
 * registered by name in m_sources, PrepareReport() builds a new engine over the design `fr` and
 * fills m_prepared, and the output methods work on that prepared result, so preparing has to come
 * first. The engine is kept afterwards because the after-print script runs in it. Mailing exports
 * m_prepared to a PDF and hands it to the desktop's mail program or, where there is none, to the
 * configured mail server.
 */
#include "reports/fastreport/tffastreport3.h"

#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/tddset.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "platform/report/designfile.h"
#include "platform/report/displayformat.h"
#include "reports/fastreport/tddsetdatasource.h"
#include "reports/reportstate.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using namespace vp::report;

namespace {

const QString Category = u"Corvana"_s;

} // namespace

// The form starts with the built-in design, so `fr` is usable before a file is loaded. mailProgram
// stays empty when xdg-email is not installed, which is what sends SendMapiMail() to the mail
// server instead. QProcess::execute waits for the program to end and returns its exit code, or a
// negative number when it could not start or crashed.
TFFastReport3::TFFastReport3(TFSDM &sdm, ReportFrontEnd *frontEnd)
    : m_sdm(sdm)
    , m_frontEnd(frontEnd)
{
    vp::fastreport::LoadBuiltInDesign(fr);
    registerFunctions(m_functions);
    mailProgram = QStandardPaths::findExecutable(u"xdg-email"_s);
    runMailProgram = [](const QString &program, const QStringList &arguments) {
        return QProcess::execute(program, arguments);
    };
}

TFFastReport3::~TFFastReport3() = default;

// Called for m_functions, which the designer lists, and again for the registry of each new engine.
// Several of the lambdas capture this, so a registry filled here must not be used after the form
// is gone.
void TFFastReport3::registerFunctions(FunctionRegistry &registry)
{
    registry.add(
        { u"SetMailExportInfo"_s, Category, u"function SetMailExportInfo(a,b,c,d:string):string"_s,
            u"Mail ile export etmek için parametreleri belirler. Alıcı Mail Adresi, Konu, Gönderen "
            u"Mail Adresi, Gönderen Adı"_s,
            [this](const QVariantList &a) {
                // value() yields an invalid QVariant for an argument that was not passed, where
                // at() would be out of range.
                ApplyMailExportInfo(
                    valueText(a.value(0)), valueText(a.value(1)), valueText(a.value(2)));
                return QVariant();
            } });
    registry.add({ u"Yaziyla"_s, Category, u"function Yaziyla(Sayi:Extended):string"_s,
        u"Sayıyı yazıya çevirir."_s,
        [](const QVariantList &a) { return QVariant(AmountToWordsTL(toNumber(a.value(0)))); } });
    // RecordId is read when the script calls the function, so it may still be set after
    // registration.
    registry.add({ u"GetRecordId"_s, Category, u"function GetRecordId:integer"_s,
        u"Seçili yada aktif kaydın kayıt numarasını verir."_s,
        [this](const QVariantList &) { return QVariant(qint64(RecordId)); } });
    registry.add({ u"AktifDonemYil"_s, Category, u"function AktifDonemYil:Variant"_s,
        u"Ziroziva Aktif Yil Getirir"_s,
        [](const QVariantList &) { return QVariant(qint64(0)); } });
    registry.add({ u"AktifDonemAy"_s, Category, u"function AktifDonemAy:Variant"_s,
        u"Ziroziva Aktif Ay Getirir"_s, [](const QVariantList &) { return QVariant(qint64(0)); } });
    registry.add({ u"AktifDonemFirmaID"_s, Category, u"function AktifDonemFirmaID:Variant"_s,
        u"Ziroziva Aktif Firma Getirir"_s,
        [](const QVariantList &) { return QVariant(qint64(0)); } });
    registry.add(
        { u"AktifUserID"_s, Category, u"function AktifUserID:Variant"_s, u"Aktif User ID Getirir"_s,
            [this](const QVariantList &) { return QVariant(QString::number(m_sdm.DB.eUserID)); } });
    registry.add({ u"AktifSubeID"_s, Category, u"function AktifSubeID:Variant"_s,
        u"Aktif Sube Bilgisi Getirir"_s,
        [this](const QVariantList &) { return QVariant(m_sdm.DB.eSUBEID); } });
}

// ---- datasets ------------------------------------------------------------------------------

void TFFastReport3::bindDataSet(const QString &name, TDDSet *set)
{
    if (!set) {
        m_sources.remove(name.toUpper());
        return;
    }
    // Binding the same dataset again keeps its adapter, so repeated calls neither grow m_owned nor
    // change the pointer already handed out.
    if (dataSet(name) == set)
        return;
    // m_owned keeps an adapter even after its name is bound to another dataset, so an engine
    // prepared earlier does not hold a dangling pointer.
    m_owned.push_back(std::make_unique<vp::fastreport::TDDSetDataSource>(set));
    m_sources.insert(name.toUpper(), m_owned.back().get());
}

// Only the pointer is stored: the caller owns the source and must keep it alive while it is bound
// or an engine prepared with it is still in use.
void TFFastReport3::bindDataSource(const QString &name, DataSource *source)
{
    if (source)
        m_sources.insert(name.toUpper(), source);
    else
        m_sources.remove(name.toUpper());
}

DataSource *TFFastReport3::dataSource(const QString &name) const
{
    return m_sources.value(name.toUpper());
}

TDDSet *TFFastReport3::dataSet(const QString &name) const
{
    // Null both for an unbound name and for a source that is not a TDDSet adapter, such as one
    // given through bindDataSource().
    const auto *s = dynamic_cast<vp::fastreport::TDDSetDataSource *>(dataSource(name));
    return s ? s->dataSet() : nullptr;
}

// ---- designs -------------------------------------------------------------------------------

void TFFastReport3::LoadBuiltInDesign() { vp::fastreport::LoadBuiltInDesign(fr); }

bool TFFastReport3::LoadFromFile(const QString &path, QString *error)
{
    QString notice;
    if (!loadDesignFile(fr, path, error, &notice))
        return false;
    // Set only after a successful load, because DesignReport() takes its default save target and
    // folder from this path.
    m_fileName = path;
    if (!notice.isEmpty())
        m_sdm.ui().showMessage(vp::MessageKind::Information, notice);
    return true;
}

bool TFFastReport3::SaveToFile(const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!saveDesignFile(fr, path, error))
        return false;
    m_fileName = path;
    fr.foreignSource.clear();
    return true;
}

// ---- running -------------------------------------------------------------------------------

void TFFastReport3::frBeginDoc()
{
    // Read again at each preparation; only the exact value "1" permits editing, and a missing
    // setting counts as "0".
    m_editAllowed
        = m_sdm.ReadConfigValue(u"Rapor"_s, u"FR Rapor Görüntüleri Değiştirilebilsin"_s, u"0"_s)
        == u"1"_s;
    // The bands are switched off in `fr` itself, so this has to happen before the engine prepares
    // the design. A design without one of these bands is simply passed over.
    if (m_sdm.ReadConfigValue(
            u"Raporlar"_s, u"Raporlarda Sube Grup/Master/Footer Gorunmesin"_s, u"0"_s)
        == u"1"_s)
        for (const QString &name : { u"SubeFooter"_s, u"SubeMaster"_s, u"SubeHeader"_s })
            if (Band *b = fr.findBand(name))
                b->visible = false;
}

bool TFFastReport3::frGetValue(const QString &name, QVariant &value) const
{
    if (name.compare(u"USER"_s, Qt::CaseInsensitive) == 0) {
        value = m_sdm.DB.eUserCode;
        return true;
    }
    // False leaves `value` untouched and tells the engine that the name is not answered here.
    return false;
}

void TFFastReport3::frPrintReport()
{
    if (m_engine)
        m_engine->callScriptProcedure(u"OnAfterPrint"_s, { QString() });
}

DataSource *TFFastReport3::runQuery(const QString &name, const QString &sql)
{
    auto set = std::make_unique<TDDSet>(nullptr, &m_sdm);
    set->setCommandText(sql);
    try {
        set->open();
    } catch (const std::exception &e) {
        // A query that fails to open is reported and gives null, so the exception does not pass
        // through the running engine.
        m_sdm.ui().showMessage(vp::MessageKind::Error,
            u"Rapor sorgusu %1 açılamadı: %2"_s.arg(name, QString::fromUtf8(e.what())));
        return nullptr;
    }
    QueryRun run;
    run.source = std::make_unique<vp::fastreport::TDDSetDataSource>(set.get());
    run.set = std::move(set);
    // The source points to the dataset, and both are held by unique_ptr, so moving the run into
    // m_queries leaves their addresses unchanged. The returned pointer is valid until the next
    // PrepareReport() clears the list.
    m_queries.push_back(std::move(run));
    return m_queries.back().source.get();
}

bool TFFastReport3::PrepareReport(const PrepareOptions &options)
{
    frBeginDoc();
    // Static, so that a measurer reference kept by the engine outlives this call; it serves only
    // when there is no front end.
    static const FixedTextMeasurer fixed;
    const TextMeasurer &measurer = m_frontEnd ? m_frontEnd->textMeasurer() : fixed;
    m_engine = std::make_unique<ReportEngine>(fr, measurer);
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
        m_engine->bindDataSource(it.key(), it.value());
    // The sources of the previous run are freed only now, after the assignment above has destroyed
    // the engine that was using them.
    m_queries.clear();
    m_engine->setQueryRunner(
        [this](const QString &name, const QString &sql) { return runQuery(name, sql); });
    m_engine->setValueProvider(
        [this](const QString &name, QVariant &value) { return frGetValue(name, value); });
    registerFunctions(m_engine->functions());
    // Only the last extension is dropped: "Fatura.A4.FR3" becomes "Fatura.A4". The name serves as
    // preview caption and as the file name of the mailed PDF.
    m_prepared.name = QFileInfo(vp::reportState().CurrentReportName).completeBaseName();
    const bool ok = m_engine->prepare(m_prepared, options);
    // Refusals are shown as a warning even when preparing succeeded, and they do not change the
    // result.
    const QStringList refusals = m_engine->refusals();
    if (!refusals.isEmpty())
        m_sdm.ui().showMessage(vp::MessageKind::Warning, refusals.join(u'\n'));
    return ok;
}

void TFFastReport3::ShowReport()
{
    if (PrepareReport())
        ShowPreparedReport();
}

void TFFastReport3::ShowPreparedReport()
{
    if (!m_frontEnd)
        return;
    ReportFrontEnd::PreviewOptions options;
    options.caption = m_prepared.name;
    options.allowEdit = m_editAllowed;
    // The callbacks capture this, so the form must outlive the preview. Editing leads to
    // DesignReport(), whose own preview prepares again into the same m_prepared.
    options.edit = [this] { DesignReport(); };
    options.mail = [this](const PreparedReport &) { MailPreparedReport(); };
    options.afterPrint = [this] { frPrintReport(); };
    m_frontEnd->showPreview(m_prepared, options);
}

bool TFFastReport3::Print(const PrintOptions &options)
{
    if (!m_frontEnd || !m_frontEnd->print(m_prepared, options))
        return false;
    // The after-print script runs only when printing succeeded; for printing from the preview the
    // afterPrint callback does the same.
    frPrintReport();
    return true;
}

bool TFFastReport3::Export(ExportKind kind, const QString &path, QString *error)
{
    if (m_frontEnd)
        return m_frontEnd->exportReport(m_prepared, kind, path, error);
    return writeExport(m_prepared, kind, path, error);
}

bool TFFastReport3::SavePreparedReport(const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return m_prepared.saveFile(path, error);
}

bool TFFastReport3::DesignReport()
{
    if (!m_frontEnd)
        return false;
    ReportFrontEnd::DesignOptions options;
    options.caption = QFileInfo(m_fileName).fileName();
    options.functions = &m_functions;
    options.folder = m_fileName.isEmpty() ? m_sdm.Fr3Folder() : QFileInfo(m_fileName).path();
    // Datasets named by the design come first, in its order and spelling; a name with nothing
    // bound to it is left out because its fields cannot be listed.
    for (const QString &name : fr.datasets)
        if (DataSource *s = dataSource(name))
            options.datasets.append({ name, s->fieldNames() });
    // Adds what is bound but not named by the design. Keys in m_sources are upper case, so the
    // comparison ignores case: a design's "frDB" and the key "FRDB" give one entry, not two.
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it) {
        bool listed = false;
        for (const DesignDataset &d : options.datasets)
            listed = listed || d.name.compare(it.key(), Qt::CaseInsensitive) == 0;
        if (!listed)
            options.datasets.append({ it.key(), it.value()->fieldNames() });
    }
    options.save = [this](const Report &design, bool saveAs, const QString &path) {
        // A saveDesign handler, when set, takes over saving completely.
        if (saveDesign)
            return saveDesign(design, saveAs, path);
        const QString target = saveAs ? path : m_fileName;
        // A design that did not come from a file has no default target, so a plain save returns
        // false without a message.
        if (target.isEmpty())
            return false;
        QString error;
        if (!saveDesignFile(design, target, &error)) {
            m_sdm.ui().showMessage(vp::MessageKind::Error, error);
            return false;
        }
        return true;
    };
    options.preview = [this](const Report &) {
        if (PrepareReport())
            ShowPreparedReport();
    };
    return m_frontEnd->design(fr, options);
}

// ---- mail ----------------------------------------------------------------------------------

void TFFastReport3::ApplyMailExportInfo(
    const QString &recipient, const QString &subject, const QString &text)
{
    // The server, account and sender come from the mail settings when the mail is sent.
    frxMailExport1.address = recipient;
    frxMailExport1.subject = subject;
    frxMailExport1.messageText = text;
}

QString TFFastReport3::emailOf(const QString &dataset, const QString &field) const
{
    // Reads the dataset's current row, so the address depends on where the dataset stands when the
    // mail is sent. An unbound dataset or a missing field gives an empty string.
    DataSource *s = dataSource(dataset);
    if (!s || !s->hasField(field))
        return {};
    return valueText(s->value(field)).trimmed();
}

int TFFastReport3::MailPreparedReport()
{
    const QString base = m_prepared.name.isEmpty() ? u"Rapor"_s : m_prepared.name;
    const QString path = vp::dataPath(u"Temp"_s) + u'/' + base + u".pdf"_s;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!Export(ExportKind::Pdf, path, &error)) {
        m_sdm.ui().showMessage(vp::MessageKind::Error, error);
        return -1;
    }
    // An entry has the form "path=", and frxMailExport1SendMail() takes the part before the "=" as
    // the attachment: "Temp/Fatura.pdf=" gives "Temp/Fatura.pdf".
    frxMailExport1.files = { path + u'=' };
    return frxMailExport1SendMail();
}

int TFFastReport3::frxMailExport1SendMail()
{
    MailExport &m = frxMailExport1;
    const QString standardSubject
        = m_sdm.ReadConfigValue(u"EMail Export"_s, u"Standart Konu Bilgisi"_s, QString());
    // A single "." means not given, just like an empty string; the reset at the end of this method
    // writes it.
    const auto given = [](const QString &v) { return !v.isEmpty() && v != u"."_s; };
    QStringList recipients;
    if (given(m.address)) {
        recipients << m.address;
    } else {
        DataSource *first = dataSource(u"frDB"_s);
        // The choice depends on the field, not its content: if frDB has EMAIL, that value is used
        // even when blank, and frDB2 is asked only when frDB lacks the field. A blank address is
        // dropped later in SendMapiMail().
        recipients << (first && first->hasField(u"EMAIL"_s) ? emailOf(u"frDB"_s, u"EMAIL"_s)
                                                            : emailOf(u"frDB2"_s, u"EMAIL"_s));
    }
    // These further addresses are added even when the main recipient was given explicitly.
    for (const QString &dataset : { u"frDB"_s, u"frDB2"_s })
        for (const QString &field : { u"EMAIL2"_s, u"EMAIL3"_s })
            if (const QString v = emailOf(dataset, field); !v.isEmpty())
                recipients << v;
    QString subject = given(m.subject)
        ? m.subject
        : u"Corvana "_s + vp::reportState().CurrentReportName + u" Çıktısı"_s;
    // The configured subject wins over both the given and the generated one.
    if (!standardSubject.isEmpty())
        subject = standardSubject;
    const QString text = given(m.messageText) ? m.messageText : QString();
    const QString attachment = m.files.isEmpty() ? QString() : m.files.first().section(u'=', 0, 0);
    const int result = SendMapiMail(subject, text, attachment, recipients, u" "_s);
    // Done whatever the result, so the next mail of this form does not inherit this one's
    // recipient, subject or text.
    m.messageText.clear();
    m.address = m.fromAddress = m.fromName = m.subject = u"."_s;
    return result;
}

int TFFastReport3::SendMapiMail(const QString &subject, const QString &text,
    const QString &attachment, QStringList recipients, const QString &sender)
{
    Q_UNUSED(sender);
    recipients.removeIf([](const QString &r) { return r.trimmed().isEmpty(); });
    int result = -1;
    if (!mailProgram.isEmpty()) {
        // The desktop's mail program shows the message before it goes.
        QStringList arguments { u"--subject"_s, subject, u"--body"_s, text };
        if (!attachment.isEmpty())
            arguments << u"--attach"_s << attachment;
        arguments << recipients;
        result = runMailProgram(mailProgram, arguments);
    } else if (!m_sdm.ReadConfigValue(u"MailServer"_s, u"Mail Server Host"_s, QString())
                    .trimmed()
                    .isEmpty()) {
        // Sending failures are told by the mail routine itself.
        try {
            m_sdm.SendMailMessage(recipients.join(u';'), subject, text, {}, true, 1, attachment, 0);
            return 0;
        } catch (const vp::SilentAbort &) {
            // Returns past the message below, so a failure the mail routine has already reported
            // is not shown twice.
            return -1;
        }
    }
    // Reached with a non-zero exit code from the desktop's program, or with the initial -1 when
    // there is neither such a program nor a configured mail server.
    if (result != 0)
        m_sdm.ui().showMessage(vp::MessageKind::Error, u"Error sending mail (%1)."_s.arg(result));
    return result;
}

// ---- the text-layout output ------------------------------------------------------------------

namespace vp::fastreport {

void ShowLayoutInFastReport(
    TFSDM &sdm, ReportFrontEnd &frontEnd, const QString &layoutName, TDDSet *header)
{
    // The form lives only for this call while the preview callbacks point to it, so showPreview()
    // must be finished with them when it returns.
    TFFastReport3 form(sdm, &frontEnd);
    form.bindDataSet(u"frDB"_s, header);
    form.LayoutFile = layoutName;
    form.BuildFromLayout();
    if (!form.PrepareReport())
        return;
    const QString file = sdm.Fr3Folder() + QFileInfo(layoutName).completeBaseName() + u".FR3"_s;
    // The generated design is written only after it prepared successfully and only if none is
    // found under that name, so an existing design is not overwritten. For "Liste.txt" the name is
    // "Liste.FR3". A failed save is reported, but the preview still opens.
    if (!QFileInfo::exists(vp::resolvePathNoCase(
            sdm.Fr3Folder(), QFileInfo(layoutName).completeBaseName() + u".FR3"_s))
        && !form.SaveToFile(file))
        sdm.ShowMessageForm(file + u" Tasarımı Kaydedilemedi"_s);
    form.ShowPreparedReport();
}

} // namespace vp::fastreport
