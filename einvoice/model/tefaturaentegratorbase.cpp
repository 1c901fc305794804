/*
 * Carries out the part of an e-invoice exchange that is the same for all integrators, on top of
 * one process-wide record of screens, message sink, database connections and registered adapters.
 * An adapter derived from the base collects fetched documents in the received lists, then calls
 * the base fetch, which filters them, lets the user choose and hands out the result. SOAP clients
 * made here call back into the adapter, whose default hooks write masked copies to disk.
 * Operations report through progress lines and log entries. A null result from a send, answer or
 * cancel means that the adapter must not go on. SetConnections belongs before the operations,
 * since log entries are dropped when there is neither a log connection nor an OnLog handler.
 */
#include "einvoice/model/tefaturaentegratorbase.h"

#include "core/userinteraction.h"
#include "einvoice/model/efschema.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/xml/ublreaders.h"
#include "platform/soap/soapclient.h"
#include "platform/sql/sqlconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

void EfProgress::add(const QString &text, bool child)
{
    // The test for an empty list guards last(), which must not be called on an empty QList; such a
    // child is kept as a top line.
    if (child && !lines.isEmpty())
        lines.last().children.append(text);
    else
        lines.append({ text, {} });
}

QStringList EfProgress::flattened() const
{
    // A line "A" with the children "b" and "c" comes out as three entries: "A", "  b", "  c".
    QStringList out;
    for (const EfProgressLine &line : lines) {
        out.append(line.text);
        for (const QString &c : line.children)
            out.append(u"  "_s + c);
    }
    return out;
}

namespace vp {

namespace {

    // The pointers are borrowed: whoever sets them keeps ownership and must keep the objects alive
    // while the engine can still reach them. Each one is null until set, so users test before use.
    struct EngineState
    {
        EfEngineUi *ui = nullptr;
        UserInteraction *interaction = nullptr;
        sql::SqlConnection *host = nullptr;
        sql::SqlConnection *accounting = nullptr;
        sql::SqlConnection *log = nullptr;
        QHash<QString, TEFaturaEntegratorClass> classes;
    };

    EngineState &engine()
    {
        // A function-local static is built on the first call, so an adapter class that registers
        // itself during static initialisation already finds a constructed registry.
        static EngineState state;
        return state;
    }

    void showError(const QString &text)
    {
        // Without screens the text goes to Qt's warning output, so a failure still leaves a trace
        // in a run that has no user.
        if (UserInteraction *ui = engine().interaction)
            ui->showMessage(MessageKind::Error, text);
        else
            qWarning("%s", qPrintable(text));
    }

    // The error box of a failed log write: what failed, the error's class and message, the module
    // and the method.
    QString logErrorText(const QString &what, const char *errorClass, const QString &message)
    {
        return what + u"\r\n\r\nException class = "_s + QString::fromLatin1(errorClass)
            + u"\r\nException message = "_s + message
            + u"\r\n\r\nModul = EFaturaBase\r\nMethod = TEFaturaEntegratorBase.DoLog"_s;
    }

    // A received number or tax number as part of a file name: nothing but letters, digits, "-" and
    // "_", so that it cannot lead outside the folder.
    QString safeName(const QString &text)
    {
        QString out = text;
        for (QChar &ch : out) {
            // The limit of 128 also turns letters outside ASCII into "_": "AŞ-1" becomes "A_-1",
            // and "../x" becomes "___x".
            if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != u'-' && ch != u'_')
                ch = u'_';
        }
        return out;
    }

    // The statements here are put together as text, so values taken from documents go through the
    // dialect, which knows how the connected database writes a literal.
    QString quoted(sql::SqlConnection &c, const QString &text)
    {
        return c.dialect().stringLiteral(text, true);
    }

    // The first row of a mapping table whose column equals the text; the other column's value when
    // the row's column is the text without regard to case.
    std::optional<QString> mapFromTable(sql::SqlConnection *c, const QString &table,
        const QString &from, const QString &to, const QString &text)
    {
        // No connection counts as no mapping; the caller then raises its own error naming the
        // text.
        if (!c)
            return std::nullopt;
        // Table and column names go in as they are and must therefore be fixed names from the
        // code. All four arguments are filled in by one arg call, so a "%1" inside the searched
        // text is not replaced in turn. If several rows match, the database decides which one is
        // returned.
        QSqlQuery q = c->query(
            u"SELECT TOP 1 %1, %2 FROM %3 WHERE %1 = %4"_s.arg(from, to, table, quoted(*c, text)));
        if (!q.next())
            return std::nullopt;
        // The database may compare more loosely than this, for instance by ignoring accents or
        // trailing blanks. Such a near match is refused rather than giving the code of another
        // unit or currency.
        if (q.value(0).toString().toUpper() != text.toUpper())
            return std::nullopt;
        return q.value(1).toString();
    }

} // namespace

EfEngineUi *efEngineUi() { return engine().ui; }

void setEfEngineUi(EfEngineUi *ui) { engine().ui = ui; }

UserInteraction *efInteraction() { return engine().interaction; }

void setEfInteraction(UserInteraction *interaction) { engine().interaction = interaction; }

sql::SqlConnection *efHostConnection() { return engine().host; }

sql::SqlConnection *efAccountingConnection() { return engine().accounting; }

sql::SqlConnection *efLogConnection() { return engine().log; }

QStringList efDefaultSecretElements()
{
    // Session ids and tokens stand beside the passwords because they can serve in place of a login
    // while they are valid. An adapter extends the list by overriding SecretElements.
    return { u"Password"_s, u"wsse:Password"_s, u"PASSWORD"_s, u"password"_s, u"Sifre"_s,
        u"sifre"_s, u"Parola"_s, u"kullaniciSifresi"_s, u"WcfUserPassword"_s, u"hashCode"_s,
        u"SESSION_ID"_s, u"token"_s, u"Token"_s };
}

void RegisterIntegratorClass(const QString &className, TEFaturaEntegratorClass create)
{
    // A second registration under the same name replaces the first. NewIntegrator looks the name
    // up exactly as written here, including case.
    engine().classes.insert(className, std::move(create));
}

QString IntegratorClassName(const QString &name)
{
    static const QList<QPair<QString, QString>> names = {
        { u"ENTEGRASYON"_s, u"TEFaturaEntegrasyon"_s },
        { u"CYBERSOFT"_s, u"TEFaturaCyberSoft"_s },
        { u"UYUMSOFT"_s, u"TEFaturaUyumSoft"_s },
        { u"LINK"_s, u"TEFaturaLink"_s },
        { u"INGBANK"_s, u"TEFaturaIngBank"_s },
        { u"KOCSISTEM"_s, u"TEFaturaKocSistem"_s },
        { u"KOÇSİSTEM"_s, u"TEFaturaKocSistem"_s },
        { u"EDOKSIS"_s, u"TEFaturaEdokSis"_s },
        { u"EDOKSİS"_s, u"TEFaturaEdokSis"_s },
        { u"IZIBIZ"_s, u"TEFaturaIziBiz"_s },
        { u"İZİBİZ"_s, u"TEFaturaIziBiz"_s },
        { u"TURKKEP"_s, u"TEFaturaTurkKEP"_s },
        { u"TÜRKKEP"_s, u"TEFaturaTurkKEP"_s },
    };
    // Both upper-case forms: "koçsistem" becomes KOÇSİSTEM only under the Turkish rules,
    // "kocsistem" becomes KOCSISTEM only under the general ones.
    const QString general = name.trimmed().toUpper();
    // Neither form is enough alone: "link" gives LINK under the general rules but LİNK under the
    // Turkish ones, and the table holds just the former.
    const QString turkish = QLocale(QLocale::Turkish).toUpper(name.trimmed());
    for (const auto &[n, cls] : names) {
        if (n.compare(general, Qt::CaseInsensitive) == 0
            || n.compare(turkish, Qt::CaseInsensitive) == 0)
            return cls;
    }
    return {};
}

} // namespace vp

using namespace vp;

TEFaturaEntegratorBase::TEFaturaEntegratorBase() = default;

TEFaturaEntegratorBase::~TEFaturaEntegratorBase()
{
    // Closes a dialog left open when the adapter goes without CloseProgress, for example after an
    // exception. CloseProgress resets m_progress, so an orderly end does not close it twice.
    if (m_progress) {
        if (EfEngineUi *ui = efEngineUi())
            ui->closeProgress();
    }
}

QByteArray TEFaturaEntegratorBase::maskedCopy(const QByteArray &xml) const
{
    // The masking works on a copy because the caller's bytes are the message itself and must stay
    // unchanged.
    QByteArray copy = soap::maskElementTexts(xml, SecretElements());
    // A password that travels outside the elements named (an attribute, a text of its own) is
    // hidden as well.
    for (const QString &secret : { Password, ArsivPassword }) {
        // A very short secret such as "12" would also match amounts and dates all over the copy
        // and make it unreadable. The test covers an empty password too, for which there is
        // nothing to search.
        if (secret.size() < 4)
            continue;
        // In XML text a password with special characters appears escaped: "a&b1" travels as
        // "a&amp;b1". Both the plain and the escaped form are therefore replaced.
        QString escaped = secret.toHtmlEscaped();
        for (const QByteArray &form : { secret.toUtf8(), escaped.toUtf8() })
            copy.replace(form, "********");
    }
    return copy;
}

void TEFaturaEntegratorBase::writeCopy(const QString &fileName, const QByteArray &xml) const
{
    // A copy that cannot be written never stops the call.
    const QString folder = efProgramFolder() + u"Actions_EFatura"_s;
    if (!QDir().mkpath(folder))
        return;
    QFile file(folder + u'/' + fileName);
    // The file name depends on the method and not on the time, so each call overwrites the copy of
    // the one before and the folder shows the latest exchange per method.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(maskedCopy(xml));
}

void TEFaturaEntegratorBase::FaturaRioBeforeExecute(
    const QString &MethodName, QByteArray &SOAPRequest)
{
    // The copy shows the request as it stands on entry. Changes that an override makes after
    // calling this base part do not appear in it.
    writeCopy(MethodName + u"_gonderim.xml"_s, SOAPRequest);
}

void TEFaturaEntegratorBase::ArsivRioBeforeExecute(
    const QString &MethodName, QByteArray &SOAPRequest)
{
    // The name is formed as for invoice calls, so an archive call to a method of the same name
    // overwrites that request's copy.
    writeCopy(MethodName + u"_gonderim.xml"_s, SOAPRequest);
}

void TEFaturaEntegratorBase::FaturaRioAfterExecute(
    const QString &MethodName, QByteArray &SOAPResponse)
{
    // Answers carry the integrator's name in front, unlike requests. An adapter that does not
    // override EntegratorAdi gets a name starting with "_".
    writeCopy(EntegratorAdi() + u'_' + MethodName + u"_cevap.xml"_s, SOAPResponse);
}

void TEFaturaEntegratorBase::ArsivRioAfterExecute(
    const QString &MethodName, QByteArray &SOAPResponse)
{
    writeCopy(EntegratorAdi() + u'_' + MethodName + u"_cevap.xml"_s, SOAPResponse);
}

// The hooks capture this adapter, so the client must not outlive it. They call virtual methods,
// which lets an adapter's override see and change each message.
std::unique_ptr<soap::SoapClient> TEFaturaEntegratorBase::createRio(
    const soap::ServiceDescription &service, bool arsiv)
{
    auto client = std::make_unique<soap::SoapClient>(service);
    // A negative setting is treated as 0, which sets no time-out.
    client->setTimeouts(std::max(0, Timeout));
    if (arsiv) {
        client->beforeExecute
            = [this](const QString &m, QByteArray &r) { ArsivRioBeforeExecute(m, r); };
        client->afterExecute
            = [this](const QString &m, QByteArray &r) { ArsivRioAfterExecute(m, r); };
    } else {
        client->beforeExecute
            = [this](const QString &m, QByteArray &r) { FaturaRioBeforeExecute(m, r); };
        client->afterExecute
            = [this](const QString &m, QByteArray &r) { FaturaRioAfterExecute(m, r); };
    }
    // Keeps the windows responsive while a call is running. Pending events are handled in here, so
    // user actions can run code in the middle of a SOAP call.
    client->progress = [] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    };
    return client;
}

std::unique_ptr<soap::SoapClient> TEFaturaEntegratorBase::CreateFaturaRio(
    const soap::ServiceDescription &service)
{
    return createRio(service, false);
}

std::unique_ptr<soap::SoapClient> TEFaturaEntegratorBase::CreateArsivRio(
    const soap::ServiceDescription &service)
{
    return createRio(service, true);
}

void TEFaturaEntegratorBase::AddSendNotes(TEFFatura &F) const
{
    // Each line brings its own line break in front, so the description needs some text before the
    // first one. The notes are appended again on every call, so call this once per send.
    auto addLine = [&F](const QString &line) { F.Aciklama += u"\r\n"_s + line; };
    // A blank description is replaced by "#", which keeps the text from beginning with an empty
    // line.
    if (F.Aciklama.trimmed().isEmpty())
        F.Aciklama = u"#"_s;
    if (!F.GonderenFirma.PostaKutusu.isEmpty())
        addLine(u"#EFN_SATICI_ETIKET#%1#"_s.arg(F.GonderenFirma.PostaKutusu));
    if (!F.AliciFirma.PostaKutusu.isEmpty())
        addLine(u"#EFN_ALICI_ETIKET#%1#"_s.arg(F.AliciFirma.PostaKutusu));
    if (F.Online) {
        // The default locale decides how the two dates are written, so the same invoice can carry
        // a different date text on a machine set up differently.
        const QLocale locale;
        addLine(u"##internetSatis_webAdresi#Web Adresi:%1#"_s.arg(F.ONLINE_WEBADRES));
        addLine(u"##internetSatis_odemeSekli#Ödeme Şekli:%1#"_s.arg(F.ONLINE_ODEMESEKLI));
        addLine(u"##internetSatis_odemeTarihi#Ödeme Tarihi:%1#"_s.arg(
            locale.toString(F.ONLINE_ODEME_TARIHI.date(), QLocale::ShortFormat)));
        addLine(u"##internetSatis_gonderimTarihi#Gönderim Tarihi:%1#"_s.arg(
            locale.toString(F.ONLINE_GONDERIM_TARIHI.date(), QLocale::ShortFormat)));
        // The carrier's details are left out when empty, whereas the address, payment and date
        // lines above are written for every online sale.
        if (!F.ONLINE_GONDERIM_TASIYANTURU.isEmpty())
            addLine(u"##internetSatis_gonderiTasiyanTuru#Gönderi Taşıyan Kişi Türü:%1#"_s.arg(
                F.ONLINE_GONDERIM_TASIYANTURU));
        if (!F.ONLINE_GONDERIM_TASIYANKIMLIKNO.isEmpty())
            addLine(
                u"##internetSatis_gonderiTasiyanKimlikNo#Gönderi Taşıyan Kişi Kimlik No:%1#"_s.arg(
                    F.ONLINE_GONDERIM_TASIYANKIMLIKNO));
        if (!F.ONLINE_GONDERIM_TASIYANADI.isEmpty())
            addLine(u"##internetSatis_gonderiTasiyanAd#Gönderi Taşıyan Kişi Ad:%1#"_s.arg(
                F.ONLINE_GONDERIM_TASIYANADI));
    }
    // Anything other than exactly "MAIL", an empty value included, is noted as paper delivery.
    addLine(F.IletimYontemi == u"MAIL"_s ? u"Gönderim Şekli: ELEKTRONIK"_s
                                         : u"Gönderim Şekli: KAGIT"_s);
}

// An override calls this first and stops when it gets null. Otherwise it fills the returned
// result; the empty HataMesaji it starts with already means success, so a failure must be written
// into it.
std::unique_ptr<TEFBelgeResult> TEFaturaEntegratorBase::FaturaGonder(TEFFatura &F)
{
    if (F.Yon != TEFaturaYon::GIDEN) {
        ShowProgress(F.EFaturaNo + u" giden fatura olmadığından gönderilemez."_s);
        return nullptr;
    }
    // Accepting nothing but a waiting invoice keeps a document from being sent twice. The status
    // is not changed here; that is left to the code that performs the send.
    if (F.Durum != TEFaturaDurum::efdrmBeklemede) {
        ShowProgress(F.EFaturaNo + u" zaten gönderilmiş görünüyor."_s);
        return nullptr;
    }
    ShowProgress(F.EFaturaNo + u" gönderiliyor..."_s);
    auto result = std::make_unique<TEFBelgeResult>();
    // Changes the invoice itself, and does so after both checks, so a refused invoice keeps its
    // description. A document built before this call would lack the notes.
    AddSendNotes(F);
    return result;
}

void TEFaturaEntegratorBase::TopluFaturaGonder(TEFFaturaListesi &) { }

bool TEFaturaEntegratorBase::IsLoggedAsTaken(const TEFFatura &F) const
{
    sql::SqlConnection *c = efLogConnection();
    // Without a log connection no invoice counts as taken, so all fetched ones are offered again.
    if (!c)
        return false;
    // Looks in the table itself. When an OnLog handler takes the entries, they are found here just
    // if the handler stores them in this table as well.
    QSqlQuery q = c->query(
        u"SELECT TOP 1 ID FROM EFATURA_LOG WHERE UUID = %1 AND (ISLEM = 'FaturaAlindi' OR "
        "ISLEM = 'FaturaGizle')"_s.arg(quoted(*c, F.UUID())));
    return q.next();
}

// Runs after the adapter has fetched and added the invoices. It saves their files, drops those
// already dealt with, lets the user choose and reports the highest document number. Both key
// arguments are unused here.
void TEFaturaEntegratorBase::FaturaAl(
    const QString &, const QString &, TEFFaturaListesi &AFaturalar, bool ShowDialog)
{
    TEFFaturaListesi working;
    for (TEFFatura *fatura : std::as_const(m_gelenFaturalar)) {
        // A separate pointer, because the handler below may set it to null. The entry in the
        // received list stays, and the dialog can still show the invoice among all fetched ones.
        TEFFatura *F = fatura;
        // Files that cannot be written do not keep the invoice from being offered.
        try {
            if (!F->XSLT.isEmpty()) {
                QDir().mkpath(efProgramFolder() + u"xslts"_s);
                F->SaveXsltFile(efProgramFolder() + u"xslts/"_s
                    + safeName(F->GonderenFirma.VergiNosu()) + u".xslt"_s);
            }
            if (!F->OzgunXML.isEmpty()) {
                QDir().mkpath(efProgramFolder() + u"Actions_EFatura/GelenFatura"_s);
                F->SaveOzgunXmlFile(efProgramFolder() + u"Actions_EFatura/GelenFatura/"_s
                    + safeName(F->EFaturaNo) + u".xml"_s);
            }
        } catch (const EfError &e) {
            ShowProgress(e.message(), true);
        }
        // A handler replaces the log check completely: with OnIgnore set, the table is not asked,
        // and the handler alone decides what is dropped.
        if (OnIgnore)
            OnIgnore(F, TEFIgnoreType::efiFaturaAl);
        else if (IsLoggedAsTaken(*F))
            F = nullptr;
        if (F)
            working.append(F);
    }
    // Tests the fetched list and not the filtered one, so the dialog also opens when every invoice
    // was taken before.
    if (ShowDialog && !m_gelenFaturalar.isEmpty()) {
        // The progress window is closed first so that it does not stand beside the selection
        // dialog. A later progress line starts a new one.
        if (m_progress) {
            m_progress->lines.clear();
            if (EfEngineUi *ui = efEngineUi())
                ui->closeProgress();
            m_progress.reset();
        }
        EfEngineUi *ui = efEngineUi();
        AFaturalar = ui ? ui->chooseInvoices(this, working, m_gelenFaturalar) : working;
    } else {
        AFaturalar = working;
    }
    // Just the invoices handed out count, so a higher number that the user left out does not move
    // the mark. With "17", "x" and "9" the text is skipped and 17 is reported.
    if (OnSetLastDocumentNo && !AFaturalar.isEmpty()) {
        qint64 highest = 0;
        for (const TEFFatura *F : std::as_const(AFaturalar)) {
            bool ok = false;
            const qint64 n = F->EntBelgeSiraNo.trimmed().toLongLong(&ok);
            if (ok)
                highest = std::max(highest, n);
        }
        // Zero means that no usable number was found; reporting it would set the stored mark back.
        if (highest > 0)
            OnSetLastDocumentNo(QString::number(highest), u"FATURA"_s);
    }
}

std::unique_ptr<TEFBelgeResult> TEFaturaEntegratorBase::FaturaAlindi(TEFFatura &F)
{
    TEFLogInfo log;
    log.EFaturaNo = F.EFaturaNo;
    log.UUID = F.UUID();
    // IsLoggedAsTaken searches for exactly this word, so changing it here alone would make taken
    // invoices appear as new.
    log.Islem = u"FaturaAlindi"_s;
    log.Durum = u"Alindi"_s;
    log.XML = F.OzgunXML;
    log.Onizle = F.XSLT;
    DoLog(log);
    return std::make_unique<TEFBelgeResult>();
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaEntegratorBase::GidenFaturaDurum(TEFFatura &F)
{
    ShowProgress(F.EFaturaNo + u" nolu belge sorgulanıyor..."_s);
    return std::make_unique<TEFBelgeDurumResult>();
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaEntegratorBase::GidenArsivDurum(TEFFatura &F)
{
    // The qualified call bypasses virtual dispatch: an adapter's own invoice status query is not
    // run for an archive document, just the progress line and the blank result.
    return TEFaturaEntegratorBase::GidenFaturaDurum(F);
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaEntegratorBase::GelenFaturaDurum(TEFFatura &F)
{
    ShowProgress(F.FaturaNo + u" nolu belge sorgulanıyor..."_s);
    return std::make_unique<TEFBelgeDurumResult>();
}

void TEFaturaEntegratorBase::UygulamaYanitiAl(
    const QString &, const QString &, TEFUygulamaYanitiListesi &AYanitlar, bool ShowDialog)
{
    if (ShowDialog && !m_gelenYanitlar.isEmpty()) {
        if (m_progress) {
            m_progress->lines.clear();
            if (EfEngineUi *ui = efEngineUi())
                ui->closeProgress();
            m_progress.reset();
        }
        EfEngineUi *ui = efEngineUi();
        AYanitlar = ui ? ui->chooseResponses(this, m_gelenYanitlar) : m_gelenYanitlar;
    } else {
        AYanitlar = m_gelenYanitlar;
    }
    for (const TEFUygulamaYanıtı *R : std::as_const(AYanitlar)) {
        // An entry needs the invoice's number and UUID, so a response without its invoice is not
        // logged but stays in the list handed out.
        if (!R->Fatura)
            continue;
        TEFLogInfo log;
        log.EFaturaNo = R->Fatura->EFaturaNo;
        log.UUID = R->Fatura->UUID();
        log.Islem = u"UygulamaYanitiAl"_s;
        log.Durum = enumName(R->FaturaDurum);
        log.Aciklama = R->Aciklama;
        DoLog(log);
    }
}

std::unique_ptr<TEFBelgeResult> TEFaturaEntegratorBase::UygulamaYanitiAlindi(TEFUygulamaYanıtı &)
{
    return std::make_unique<TEFBelgeResult>();
}

std::unique_ptr<TEFBelgeResult> TEFaturaEntegratorBase::FaturaCevap(TEFFatura &F)
{
    if (F.FaturaTipi != TEFFaturaTip::ALIS && F.FaturaTipi != TEFFaturaTip::IADE) {
        ShowProgress(
            u"Sadece İade ve Alış faturası tipinde olan faturalara cevap gönderebilirsiniz!"_s);
        return nullptr;
    }
    // The answer has to be set on the invoice beforehand; this method does not ask for one. As
    // with a send, null tells the adapter to stop.
    if (F.UygulamaYaniti().YanitKodu == TEFUygulamaYaniti::CEVAPSIZ) {
        ShowProgress(F.EFaturaNo + u" Lütfen uygun bir cevap girin ve daha sonra gönderin."_s);
        return nullptr;
    }
    ShowProgress(F.EFaturaNo + u" cevap gönderiliyor..."_s);
    return std::make_unique<TEFBelgeResult>();
}

void TEFaturaEntegratorBase::FaturaGoruntu(TEFFatura &, QString &) { }

std::unique_ptr<TEFBelgeResult> TEFaturaEntegratorBase::ArsivIptal(TEFFatura &F)
{
    if (F.Yon == TEFaturaYon::GELEN) {
        ShowProgress(F.EFaturaNo + u" gelen Arsiv fatura olmadığından iptal edilemez."_s);
        return nullptr;
    }
    // An archive invoice can be cancelled once it is sent or accepted. Any other state, such as
    // still waiting, falls through to the refusal below.
    if (F.Durum == TEFaturaDurum::efdrmGönderildi || F.Durum == TEFaturaDurum::efdrmKabulEdildi) {
        ShowProgress(F.EFaturaNo + u" Arsiv İptal gönderiliyor..."_s);
        return std::make_unique<TEFBelgeResult>();
    }
    ShowProgress(F.EFaturaNo + u" Arsiv Iptal Edilemez"_s);
    return nullptr;
}

std::unique_ptr<TEFFatura> TEFaturaEntegratorBase::FaturaXmlOku(const QString &AXml)
{
    return ReadUblInvoice(AXml);
}

void TEFaturaEntegratorBase::KayitliKullanicilar(TEFKayitliKullaniciListesi &, const QDateTime &) {
}

bool TEFaturaEntegratorBase::KayitliKullaniciMi(const QString &) { return false; }

QString TEFaturaEntegratorBase::EntegratorAdi() const { return {}; }

QString TEFaturaEntegratorBase::SaveActionXml(const QString &FileName, const EfXmlDocument &Xml)
{
    const QString folder = efProgramFolder() + u"Actions_EFatura"_s;
    QDir().mkpath(folder);
    const QString path = folder + u'/' + EntegratorAdi() + u'_' + FileName;
    QFile file(path);
    // Unlike the copies of SOAP messages, a failure is raised here, because the caller receives
    // the path and relies on the file being there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Xml.toUtf8()) < 0)
        throw EfError(path + u" yazılamadı: "_s + file.errorString());
    return path;
}

bool TEFaturaEntegratorBase::AskQueryParams(QObject &Params)
{
    EfEngineUi *ui = efEngineUi();
    // Without screens the answer is false, the same as when the user cancels.
    return ui && ui->editQueryParams(Params);
}

void TEFaturaEntegratorBase::ShowProgress(const QString &Text, bool Child)
{
    // Created before the switch is tested, so with the dialog turned off ProgressDialog() returns
    // an object without lines, not null.
    if (!m_progress)
        m_progress = std::make_unique<EfProgress>();
    if (!ShowProgressDialog)
        return;
    m_progress->add(Text, Child);
    if (EfEngineUi *ui = efEngineUi())
        ui->showProgress(*m_progress);
    // Lets the new line be painted during long work. Other pending events run too, so callers must
    // expect user actions at this point.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void TEFaturaEntegratorBase::CloseProgress()
{
    if (!m_progress)
        return;
    EfEngineUi *ui = efEngineUi();
    if (ShowProgressDialog) {
        // The modal display reads m_progress until the user closes it, which is why the object is
        // released at the very end.
        m_progress->add(u"***** İşlem Tamamlandı *****"_s, true);
        if (ui)
            ui->showProgressModal(*m_progress);
    }
    if (ui)
        ui->closeProgress();
    m_progress.reset();
}

void TEFaturaEntegratorBase::DoLog(const TEFLogInfo &E)
{
    // A handler takes over logging entirely; nothing is written to the table in that case.
    if (OnLog) {
        OnLog(E);
        return;
    }
    sql::SqlConnection *c = efLogConnection();
    if (!c)
        return;
    try {
        c->ensureOpen();
        // A missing table is raised as an SqlError so that it reaches the same message as a failed
        // connection. Both are shown and not passed on, so the operation being logged continues.
        if (!c->tableExists(u"EFATURA_LOG"_s))
            throw sql::SqlError(u"EFATURA_LOG tablosu yok"_s);
    } catch (const sql::SqlError &e) {
        showError(logErrorText(u"EFATURA_LOG Sorgulanamadı"_s, "SqlError", e.message()));
        return;
    }
    QStringList columns = { u"EFATNO"_s };
    QStringList values = { quoted(*c, E.EFaturaNo) };
    // An empty UUID is left out of the statement, so the column gets its default rather than an
    // empty text.
    if (!E.UUID.isEmpty()) {
        columns << u"UUID"_s;
        values << quoted(*c, E.UUID);
    }
    columns << u"DURUM"_s << u"TARIH"_s << u"ISLEM"_s << u"HATAMESAJI"_s << u"ACIKLAMA"_s
            << u"XML"_s << u"ONIZLE"_s;
    // The values must keep the order of the columns above. Error and note are cut, so a
    // 300-character error keeps its first 254 characters, while the XML and the preview go in
    // whole.
    values << quoted(*c, E.Durum) << c->dialect().dateTimeLiteral(QDateTime::currentDateTime())
           << quoted(*c, E.Islem) << quoted(*c, E.HataMesaji.left(254))
           << quoted(*c, E.Aciklama.left(249)) << quoted(*c, E.XML) << quoted(*c, E.Onizle);
    try {
        c->execute(u"INSERT INTO EFATURA_LOG (%1) VALUES (%2)"_s.arg(
            columns.join(u", "_s), values.join(u", "_s)));
    } catch (const sql::SqlError &e) {
        showError(logErrorText(u"EFATURA_LOG yazılamadı"_s, "SqlError", e.message()));
    }
}

void TEFaturaEntegratorBase::LogFaturaGonder(const TEFFatura &F, const TEFBelgeResult &R)
{
    TEFLogInfo log;
    log.EFaturaNo = F.EFaturaNo;
    log.UUID = F.UUID();
    // The outcome is read from the error text alone, so an adapter has to fill HataMesaji for a
    // failed send to be logged as one.
    log.Durum = R.HataMesaji.isEmpty() ? u"Yüklendi"_s : u"Hata Olustu"_s;
    try {
        log.XML = F.UblDocument().text();
    } catch (const EfError &) {
        // An invoice that cannot be written as UBL-TR is still logged, with its error.
    }
    log.Islem = u"FaturaGonder"_s;
    log.HataMesaji = R.HataMesaji;
    log.Aciklama = R.ReferansNo.isEmpty() ? R.Aciklama : R.ReferansNo;
    DoLog(log);
}

void TEFaturaEntegratorBase::LogFaturaDurum(const TEFBelgeDurumResult &R)
{
    TEFLogInfo log;
    log.EFaturaNo = R.ReferansNo;
    log.UUID = R.UUID;
    log.Durum = R.DurumText();
    log.Islem = u"FaturaDurum"_s;
    log.HataMesaji = R.HataMesaji;
    log.Aciklama = R.Aciklama;
    DoLog(log);
}

void TEFaturaEntegratorBase::LogFaturaCevap(const TEFFatura &F, const TEFBelgeResult &R)
{
    TEFLogInfo log;
    log.EFaturaNo = F.EFaturaNo;
    log.UUID = F.UUID();
    log.Durum = enumName(F.UygulamaYaniti().YanitKodu);
    log.Islem = u"FaturaCevap"_s;
    log.HataMesaji = R.HataMesaji;
    log.Aciklama = R.ReferansNo.isEmpty() ? R.Aciklama : R.ReferansNo;
    DoLog(log);
}

QString TEFaturaEntegratorBase::EFaturaDovizKodu(
    const QString &Text, sql::SqlConnection *Connection)
{
    // The fixed spellings are compared with case, so "usd" is not recognised here and goes to the
    // table. They also come first: a table row for "USD" has no effect.
    if (Text == u"TRL"_s || Text == u"TL"_s || Text == u"YTL"_s || Text.isEmpty())
        return u"TRL"_s;
    if (Text == u"EURO"_s || Text == u"EUR"_s || Text == u"€"_s)
        return u"EUR"_s;
    if (Text == u"USD"_s || Text == u"$"_s)
        return u"USD"_s;
    if (auto mapped = mapFromTable(Connection, u"EFATURA_DOVIZ"_s, u"KAYNAK"_s, u"HEDEF"_s, Text))
        return *mapped;
    throw EfError(Text + u" döviz tanımı için hedef tanım bulunamadı"_s);
}

QString TEFaturaEntegratorBase::ProgramDovizKodu(
    const QString &Text, sql::SqlConnection *Connection)
{
    if (Text == u"TRL"_s || Text == u"TL"_s || Text == u"YTL"_s || Text.isEmpty())
        return u"TRL"_s;
    if (Text == u"USD"_s)
        return u"USD"_s;
    // Reads the same table in the opposite direction. EUR has no fixed answer on the way back,
    // since the host may write it as EURO, EUR or €, so it needs a row with HEDEF = EUR.
    if (auto mapped = mapFromTable(Connection, u"EFATURA_DOVIZ"_s, u"HEDEF"_s, u"KAYNAK"_s, Text))
        return *mapped;
    throw EfError(Text + u" döviz tanımı için hedef tanım bulunamadı"_s);
}

QString TEFaturaEntegratorBase::EFaturaBirimKodu(
    const QString &Text, sql::SqlConnection *Connection)
{
    static const QHash<QString, QString> builtIn = { { u"ADET"_s, u"NIU"_s }, { u"LT"_s, u"LTR"_s },
        { u"M"_s, u"MTR"_s }, { u"KG"_s, u"KGM"_s }, { u"GR"_s, u"GRM"_s }, { u"KUTU"_s, u"BX"_s },
        { u"M3"_s, u"MTQ"_s }, { u"M2"_s, u"MTK"_s }, { u"CM3"_s, u"CMQ"_s },
        { u"PAKET"_s, u"PA"_s } };
    // Units ignore case, unlike currencies: "adet" becomes ADET and gives NIU. The table search
    // and the error text use the upper-case form too.
    const QString upper = Text.toUpper();
    if (const auto it = builtIn.constFind(upper); it != builtIn.cend())
        return it.value();
    if (auto mapped = mapFromTable(Connection, u"EFATURA_BIRIM"_s, u"KAYNAK"_s, u"HEDEF"_s, upper))
        return *mapped;
    throw EfError(upper + u" birim tanımı için hedef tanım bulunamadı"_s);
}

QString TEFaturaEntegratorBase::ProgramBirimKodu(
    const QString &Text, sql::SqlConnection *Connection)
{
    // The inverse of the pairs in EFaturaBirimKodu, so the two lists must be changed together.
    // "Adet" in mixed case still leads back to NIU, because that direction converts to upper case
    // first.
    static const QHash<QString, QString> builtIn = { { u"NIU"_s, u"Adet"_s }, { u"LTR"_s, u"LT"_s },
        { u"MTR"_s, u"M"_s }, { u"KGM"_s, u"KG"_s }, { u"GRM"_s, u"GR"_s }, { u"BX"_s, u"KUTU"_s },
        { u"MTQ"_s, u"M3"_s }, { u"MTK"_s, u"M2"_s }, { u"CMQ"_s, u"CM3"_s },
        { u"PA"_s, u"PAKET"_s } };
    const QString upper = Text.toUpper();
    if (const auto it = builtIn.constFind(upper); it != builtIn.cend())
        return it.value();
    if (auto mapped = mapFromTable(Connection, u"EFATURA_BIRIM"_s, u"HEDEF"_s, u"KAYNAK"_s, upper))
        return *mapped;
    throw EfError(upper + u" birim tanımı için hedef tanım bulunamadı"_s);
}

void TEFaturaEntegratorBase::SetLogConnection(sql::SqlConnection *Connection)
{
    vp::engine().log = Connection;
}

void TEFaturaEntegratorBase::SetConnections(
    sql::SqlConnection *Accounting, sql::SqlConnection *Host)
{
    vp::engine().host = Host;
    vp::engine().accounting = Accounting;
    // A log connection set earlier through SetLogConnection is kept, and so is one taken over by a
    // previous call, even if the accounting connection is now another.
    if (!vp::engine().log)
        vp::engine().log = Accounting;
    // Has to come after the assignments: it takes no arguments and works on the engine-wide
    // connections.
    EnsureEInvoiceSchema();
}

void TEFaturaEntegratorBase::ShowLogByUUID(const QString &UUID)
{
    // ShowLog belongs to an invoice, so a short-lived one that carries just the UUID stands in for
    // it.
    TEFFatura temporary;
    temporary.setUUID(UUID);
    temporary.ShowLog();
}

TEFFaturaListesi TEFaturaEntegratorBase::GelenFaturalar() const { return m_gelenFaturalar; }

TEFUygulamaYanitiListesi TEFaturaEntegratorBase::GelenYanitlar() const { return m_gelenYanitlar; }

TEFFatura *TEFaturaEntegratorBase::AddGelenFatura(std::unique_ptr<TEFFatura> AFatura)
{
    // The pointer is taken before the move, which leaves AFatura empty. The vector owns the
    // invoice and the list refers to it; growth of the vector does not move the invoice itself.
    TEFFatura *raw = AFatura.get();
    m_faturalar.push_back(std::move(AFatura));
    m_gelenFaturalar.append(raw);
    return raw;
}

TEFUygulamaYanıtı *TEFaturaEntegratorBase::AddGelenYanit(std::unique_ptr<TEFUygulamaYanıtı> AYanit)
{
    TEFUygulamaYanıtı *raw = AYanit.get();
    m_yanitlar.push_back(std::move(AYanit));
    m_gelenYanitlar.append(raw);
    return raw;
}

// Pointers from an earlier fetch stay valid because just the list is emptied. The invoices remain
// in memory until the adapter is destroyed, so a long-lived adapter grows with each fetch.
void TEFaturaEntegratorBase::ClearGelenFaturalar() { m_gelenFaturalar.clear(); }

void TEFaturaEntegratorBase::ClearGelenYanitlar() { m_gelenYanitlar.clear(); }

std::unique_ptr<TEFaturaEntegratorBase> NewIntegrator(const QString &className)
{
    const auto &classes = vp::engine().classes;
    const auto it = classes.constFind(className);
    // An empty function registered under the name counts as not registered, since calling it would
    // throw.
    if (it == classes.cend() || !*it)
        return nullptr;
    return (*it)();
}

std::unique_ptr<TEFaturaEntegratorBase> CreateIntegratorByName(const QString &name)
{
    const QString upper = name.toUpper();
    // A known name without support gets a message of its own. SilentAbort follows each message
    // because the user has already been told why.
    if (upper.trimmed() == u"EDM"_s) {
        showError(upper + u" Entegratörü Listede var ancak şu an desteklenmiyor! "_s);
        throw SilentAbort();
    }
    const QString className = IntegratorClassName(name);
    // Both an unknown name and a class that is not registered end as null and share the message
    // below, so an adapter must be registered before it is asked for by name.
    auto adapter = className.isEmpty() ? nullptr : NewIntegrator(className);
    if (!adapter) {
        showError(upper + u" Entegratörü desteklenmiyor! "_s);
        throw SilentAbort();
    }
    return adapter;
}
