// The status bookkeeping: status query and write, cancelled mark, kept selection, registered users.
#include "einvoice/controller/efstatus.h"

#include "core/userinteraction.h"
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "platform/soap/soapclient.h"
#include "platform/sql/sqlconnection.h"

#include <QDate>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using vp::sql::SqlConnection;

namespace vp {

namespace {

    // Asks the integrator's adapter for the state of the selected invoices and turns each answer
    // into a state code and a log text in the invoice's database row. FaturaSorgula loads the
    // invoices one by one and hands them to the outgoing or the incoming query, which sets the
    // active branch and, in test mode, the service account before calling the service. The
    // controller carries the shared state: the active branch, the adapter with its account fields,
    // and the remembered ids that Reselect gives back once. MarkCancelled writes the outgoing row
    // without a query. The registered users' form is a process-wide callback that has to be set
    // before OpenRegisteredUsers can succeed.
    SqlConnection &connection(bool host)
    {
        SqlConnection *c = host ? TEFaturaEntegrator::hostConnection()
                                : TEFaturaEntegrator::accountingConnection();
        // With just one database connected, both values of host lead to that connection, so asking
        // for the accounting side can return the host connection.
        if (!c)
            c = host ? TEFaturaEntegrator::accountingConnection()
                     : TEFaturaEntegrator::hostConnection();
        if (!c)
            throw EfError(u"E-Fatura veritabanı bağlantısı tanımlı değil."_s);
        c->ensureOpen();
        return *c;
    }

    // Decides where an outgoing invoice's row lives: host kinds 1 and 3 use the host table, any
    // other kind the accounting table. Table name and connection must be taken from the same
    // result, or the update goes to a database that lacks the table.
    bool hostRows()
    {
        const int kind = TEFaturaEntegrator::hostKind();
        return kind == 1 || kind == 3;
    }

    // An unset log becomes a typed NULL and clears the column, while a set but empty one stores an
    // empty string. Longer text is cut to the width.
    QVariant logValue(const std::optional<QString> &log, int width)
    {
        return log ? QVariant(log->left(width)) : QVariant(QMetaType(QMetaType::QString));
    }

    /// Characters below 33 removed at both ends, as a stored number is compared.
    bool blankNumber(const QString &number)
    {
        // An empty number skips the loop and counts as blank; a tab followed by "7" stops at the 7
        // and does not.
        for (QChar ch : number) {
            if (ch.unicode() > 32)
                return false;
        }
        return true;
    }

    /// The outgoing row's write: log, reference, state, the number only into an empty EFATNO,
    /// and the day of the query.
    void writeOutgoing(TEFaturaEntegrator &ctl, const TEFFatura &f, int fatId, int state,
        const std::optional<QString> &log, bool host, bool keepLog)
    {
        // The SQL text and the value list grow side by side. A clause with a placeholder needs its
        // value appended at the same step, because the values are matched by position.
        QString sql = u"UPDATE "_s + (host ? efHostInvoiceTable() : efAccountingInvoiceTable())
            + u" SET "_s + (keepLog ? QString() : u"EFATURA_LOG = ?, "_s)
            + u"EFATURA_ENTREFNO = ?, EFATURADURUM = ?"_s;
        QVariantList values;
        if (!keepLog)
            values << logValue(log, 254);
        values << f.EntRefNo << state;
        if (!blankNumber(f.EFaturaNo)) {
            // A stored e-invoice number is never replaced.
            sql += u", EFATNO = CASE WHEN RTRIM(ISNULL(EFATNO, '')) = '' THEN ? ELSE EFATNO END"_s;
            values << f.EFaturaNo;
        }
        sql += u", EFATURA_SONGONTAR = ? WHERE FATID = ?"_s;
        values << QDate::currentDate().startOfDay() << fatId;
        ctl.ExecSql(sql, &connection(host), values);
    }

    /// The newest answer of the user to an incoming invoice in the log.
    QString loggedAnswer(TEFaturaEntegrator &ctl, const TEFFatura &f, bool withResponses,
        QDateTime *date = nullptr, QString *note = nullptr)
    {
        // The log is looked up through the accounting connection whatever hostRows says.
        SqlConnection &acc = connection(false);
        QSqlQuery &q
            = ctl.OpenQuery(u"SELECT TOP 1 DURUM, TARIH, ACIKLAMA FROM EFATURA_LOG WHERE "_s
                    + (withResponses ? u"(ISLEM = 'FaturaCevap' OR ISLEM = 'UygulamaYanitiAl')"_s
                                     : u"ISLEM = 'FaturaCevap'"_s)
                    + u" AND UUID = ? ORDER BY TARIH DESC"_s,
                &acc, { f.UUID() });
        // Without a matching row the result stays empty and date and note are left untouched,
        // which the caller detects by the invalid date.
        QString durum;
        if (q.next()) {
            durum = q.value(0).toString();
            if (date)
                *date = q.value(1).toDateTime();
            if (note)
                *note = q.value(2).toString();
        }
        // The query is a reference that outlives this function, so no destructor ends it here. Its
        // result is released by hand once the values are copied out.
        q.finish();
        return durum;
    }

    // Anything but the exact words KABUL and RET, an empty text included, means waiting and leaves
    // YanitDurumu as it was. QueryIncomingOne relies on this: a result still at KendineSor after
    // the first lookup triggers the wider one.
    void answerFromLog(const QString &durum, TEFBelgeDurumResult &r)
    {
        if (durum == u"KABUL"_s) {
            r.Durum = TEFaturaDurum::efdrmKabulEdildi;
            r.YanitDurumu = TEFaturaYanit::Kabul;
        } else if (durum == u"RET"_s) {
            r.Durum = TEFaturaDurum::efdrmRedEdildi;
            r.YanitDurumu = TEFaturaYanit::Red;
        } else {
            r.Durum = TEFaturaDurum::efdrmBeklemede;
        }
    }

    /// The state of an answered invoice by its answer.
    int byAnswer(const TEFBelgeDurumResult &r, std::optional<QString> &log)
    {
        // The three final answers log the answer's date and detail joined by a hyphen. Any other
        // value gives state 4 with the detail of the send's reply instead.
        switch (r.YanitDurumu) {
        case TEFaturaYanit::Red:
            log = r.YanitTarihi + u'-' + r.YanitDetayi;
            return int(EfRowState::Rejected);
        case TEFaturaYanit::Kabul:
            log = r.YanitTarihi + u'-' + r.YanitDetayi;
            return int(EfRowState::Accepted);
        case TEFaturaYanit::Iptal:
            log = r.YanitTarihi + u'-' + r.YanitDetayi;
            return int(EfRowState::Cancelled);
        default:
            log = r.GonderimCevabiDetayi;
            return int(EfRowState::Answered);
        }
    }

    EfRegisteredUsersForm &registeredUsersForm()
    {
        // Built on first use, so a form can be set even during static initialisation. It is empty
        // until then, which OpenRegisteredUsers tests.
        static EfRegisteredUsersForm form;
        return form;
    }

} // namespace

void FaturaSorgula(TEFaturaEntegrator &ctl, const QList<int> &fatIds)
{
    // Requiring the adapter before the loop stops the command before the first invoice is loaded.
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    for (int id : fatIds) {
        std::unique_ptr<TEFFatura> f = LoadInvoice(ctl, id, {}, true);
        if (f->EDevletDurum < 1) {
            if (UserInteraction *u = efInteraction())
                u->showMessage(MessageKind::Error,
                    f->FaturaNo + u"no'lu fatura NORMAL(Kağıt) fatura olarak görünmektedir."_s
                        + u"\r\n\r\nNORMAL faturayı EFaturada sorgulayamazsınız"_s);
            continue;
        }
        // A service that fails one query is a line of the progress; the rest are still asked.
        try {
            // The incoming query is reached only by an invoice that is not GIDEN and has
            // EDevletDurum 1. A value of 2 goes to the outgoing query whatever its direction.
            if (f->Yon == TEFaturaYon::GIDEN || f->EDevletDurum != 1)
                QueryOutgoingOne(ctl, *f, id);
            else
                QueryIncomingOne(ctl, *f, id);
        } catch (const vp::soap::SoapError &e) {
            a.ShowProgress(f->EFaturaNo + u" Hata : "_s + e.message());
        }
    }
    // The list is reloaded by the host, which takes the selection back through Reselect.
    RememberSelection(ctl, fatIds);
    a.CloseProgress();
}

void QueryOutgoingOne(TEFaturaEntegrator &ctl, TEFFatura &f, int fatId)
{
    // The branch is made active before the adapter is fetched and the account settings are read.
    // Keep this order, since invoices of one selection can belong to different branches.
    ctl.setAktifSubeID(QString::number(f.SubeId));
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    // The incoming query writes its own address, user and password into the same adapter fields,
    // so they are set again for each invoice. Otherwise an outgoing query after an incoming one
    // would use the wrong account.
    if (ctl.IsTestMode()) {
        a.WsdlAdres = ctl.GidenWsdl();
        a.UserName = ctl.GidenKullaniciAdi();
        a.Password = ctl.GidenParola();
        a.ArsivWsdlAdres = ctl.ArsivWsdl();
        a.ArsivUserName = ctl.ArsivKullaniciAdi();
        a.ArsivPassword = ctl.ArsivParola();
        a.ArsivSubeKodu = ctl.ArsivSubeKodu();
        a.ArsivKasaKodu = ctl.ArsivKasaKodu();
    }
    // Past this point EDevletDurum is 1 or 2, so the choice below can treat "not 1" as the archive
    // service.
    if (f.EDevletDurum != 1 && f.EDevletDurum != 2)
        return;
    std::unique_ptr<TEFBelgeDurumResult> r
        = f.EDevletDurum == 1 ? a.GidenFaturaDurum(f) : a.GidenArsivDurum(f);
    // No answer is handled as a result with its default values, so the code below needs no null
    // checks.
    if (!r)
        r = std::make_unique<TEFBelgeDurumResult>();
    // Waiting is the fallback: a missing reference, an error text or a pending answer leaves state
    // 1.
    int state = int(EfRowState::Waiting);
    std::optional<QString> log;
    // An invoice the integrator never took keeps the error of its send unless the query has
    // one of its own.
    bool keepLog = false;
    // The missing reference is tested before the error text, so the progress line appears in
    // either case. An error from this query replaces the stored log; without one the log column is
    // left out of the update.
    if (f.EntRefNo.isEmpty()) {
        log = r->HataMesaji;
        keepLog = r->HataMesaji.isEmpty();
        a.ShowProgress(f.EFaturaNo + u" nolu faturanın entegrasyon referans numarası boş."_s);
    } else if (!r->HataMesaji.isEmpty()) {
        log = r->HataMesaji;
    } else if (f.EDevletDurum == 2) {
        // For an archive invoice only a cancellation matters: Iptal gives 7 and any other answer
        // without an error counts as accepted, 6.
        if (r->YanitDurumu == TEFaturaYanit::Iptal) {
            state = int(EfRowState::Cancelled);
            log = r->YanitTarihi + u'-' + r->YanitDetayi;
        } else {
            state = int(EfRowState::Accepted);
            log = r->YanitDetayi;
        }
    } else if (r->Durum == TEFaturaDurum::efdrmBeklemede) {
        log = r->Aciklama;
    } else if (r->Durum == TEFaturaDurum::efdrmNormal) {
        // The log stays unset here, so delivery clears an earlier error text to NULL.
        state = int(EfRowState::Delivered);
    } else {
        state = byAnswer(*r, log);
    }
    const bool host = hostRows();
    try {
        writeOutgoing(ctl, f, fatId, state, log, host, keepLog);
    } catch (const std::exception &e) {
        // EfError and SqlError carry their text as a QString in message(), so they are recognised
        // first. Other exceptions give only what(), read as UTF-8.
        const QString message = dynamic_cast<const EfError *>(&e)
            ? static_cast<const EfError &>(e).message()
            : dynamic_cast<const sql::SqlError *>(&e)
            ? static_cast<const sql::SqlError &>(e).message()
            : QString::fromUtf8(e.what());
        // One row that cannot be written does not keep the others from their answers.
        if (UserInteraction *u = efInteraction())
            u->showMessage(MessageKind::Error,
                u"Fatura GÜNCELLENEMEDİ\r\n\r\nException message = "_s + message
                    + u"\r\n\r\nMethod = TEFaturaEntegrator.FaturaSorgula/"_s
                    + (host ? u"VW_EFATURAGuncelle"_s : u"QMUH_EFATURAGuncelle"_s));
    }
}

void QueryIncomingOne(TEFaturaEntegrator &ctl, TEFFatura &f, int fatId)
{
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    // Checked before the service is called: an incoming invoice without a reference leaves its row
    // unchanged, while the outgoing query still asks and writes.
    if (f.EntRefNo.isEmpty()) {
        a.ShowProgress(f.EFaturaNo + u" nolu faturanın UUID si boş."_s);
        return;
    }
    ctl.setAktifSubeID(QString::number(f.SubeId));
    if (ctl.IsTestMode()) {
        a.WsdlAdres = ctl.GelenWsdl();
        a.UserName = ctl.GelenKullaniciAdi();
        a.Password = ctl.GelenParola();
    }
    std::unique_ptr<TEFBelgeDurumResult> r = a.GelenFaturaDurum(f);
    if (!r)
        r = std::make_unique<TEFBelgeDurumResult>();
    // These two kinds need no answer from the user, so without an error they end as accepted.
    const bool basic
        = f.FaturaTuru == TEFFaturaTur::TEMELFATURA || f.FaturaTuru == TEFFaturaTur::EARSIVFATURA;
    // KendineSor means the service leaves the answer to this side: it is taken from the log for
    // kinds that need one and set to accepted for the basic ones.
    if (r->YanitDurumu == TEFaturaYanit::KendineSor) {
        if (!basic) {
            QDateTime date;
            QString note;
            answerFromLog(loggedAnswer(ctl, f, false, &date, &note), *r);
            // Without a row the date reads as the zero date, as the log keeps it.
            if (!date.isValid())
                date = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
            r->YanitTarihi = date.toString(u"dd.MM.yyyy HH:mm"_s);
            r->YanitDetayi = note;
            a.ShowProgress(r->YanitDetayi + u" - "_s + r->YanitTarihi, true);
        } else {
            r->Durum = TEFaturaDurum::efdrmKabulEdildi;
            r->YanitDurumu = TEFaturaYanit::Kabul;
        }
        // An error left in the result would win over the answer just settled, because the error
        // text is tested first below.
        r->HataMesaji.clear();
    }
    int state = int(EfRowState::Waiting);
    std::optional<QString> log;
    if (!r->HataMesaji.isEmpty()) {
        log = r->HataMesaji;
    } else if (!basic) {
        // Still KendineSor means the FaturaCevap rows gave neither KABUL nor RET. The second
        // lookup also accepts UygulamaYanitiAl rows.
        if (r->YanitDurumu == TEFaturaYanit::KendineSor) {
            const QString durum = loggedAnswer(ctl, f, true);
            answerFromLog(durum, *r);
            a.ShowProgress(durum, true);
        }
        if (r->Durum == TEFaturaDurum::efdrmBeklemede)
            log = r->Aciklama;
        else
            state = byAnswer(*r, log);
    } else {
        state = int(EfRowState::Accepted);
        log = f.Tarih.toString(u"dd.MM.yyyy"_s) + u"-Temel faturada yanıt gerekmiyor."_s;
    }
    // Only the log and the state are written; number, reference and query day stay as they are. A
    // failing write is not caught here and leaves the query loop too, unlike the outgoing one.
    ctl.ExecSql(u"UPDATE "_s + efAccountingInvoiceTable()
            + u" SET EFATURA_LOG = ?, EFATURADURUM = ? WHERE FATID = ?"_s,
        &connection(false), { logValue(log, 255), state, fatId });
}

void MarkCancelled(TEFaturaEntegrator &ctl, const TEFFatura &f)
{
    // The same choice of table and connection as in the outgoing query, so the mark lands in the
    // row that query updates.
    const bool host = hostRows();
    QString sql = u"UPDATE "_s + (host ? efHostInvoiceTable() : efAccountingInvoiceTable())
        + u" SET EFATURA_LOG = '', EFATURA_ENTREFNO = ?, EFATURADURUM = 7"_s;
    QVariantList values { f.EntRefNo };
    if (!blankNumber(f.EFaturaNo)) {
        sql += u", EFATNO = CASE WHEN RTRIM(ISNULL(EFATNO, '')) = '' THEN ? ELSE EFATNO END"_s;
        values << f.EFaturaNo;
    }
    sql += u", EFATURA_SONGONTAR = ? WHERE FATID = ?"_s;
    values << QDate::currentDate().startOfDay() << f.FatId;
    ctl.ExecSql(sql, &connection(host), values);
}

void RememberSelection(TEFaturaEntegrator &ctl, const QList<int> &selectedIds)
{
    ctl.RememberedIds = selectedIds;
}

// The exchange hands the ids over and leaves an empty list, so a second call selects nothing.
QList<int> Reselect(TEFaturaEntegrator &ctl) { return std::exchange(ctl.RememberedIds, {}); }

void setEfRegisteredUsersForm(EfRegisteredUsersForm form)
{
    registeredUsersForm() = std::move(form);
}

void OpenRegisteredUsers(TEFaturaEntegrator &ctl, const EfBranchChoice &chooseBranch)
{
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    // The branch is asked for only when the adapter has no tax number and the host passed a
    // chooser. The id goes in as -999 and is read back afterwards; a false return ends the command
    // before the active branch changes.
    if (a.VKN_TCKN.isEmpty() && chooseBranch) {
        QString subeId = u"-999"_s;
        if (!chooseBranch(subeId))
            throw SilentAbort();
        ctl.setAktifSubeID(subeId);
    }
    if (!registeredUsersForm())
        throw EfError(u"Kayıtlı e-fatura kullanıcıları listesi bu programda açılamıyor."_s);
    registeredUsersForm()(ctl);
}

} // namespace vp
