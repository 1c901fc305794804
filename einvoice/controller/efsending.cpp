// Sending e-invoices: numbering, send and cancel with the write-back, and the counter upkeep.
#include "einvoice/controller/efsending.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/efstatus.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/efutils.h"
#include "platform/sql/sqlconnection.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

using namespace Qt::StringLiterals;
using vp::sql::SqlConnection;

namespace vp {

namespace {

    // Two settings govern FATNO at two moments: this one is read by writeBack after a send,
    // kFatNoOnNumber by numberOn when the number is stored. Each key is the stored setting name,
    // so changing its spelling would lose the value saved under it.
    const QString kFatNoToo = u"Gonderimde Fatura No Guncellensin"_s;
    const QString kFatNoOnNumber = u"Fatura Gonderildiginde Fatura No Bilgiside EFATNO Olsun"_s;

    /// The park path reads and writes the host database, the accounting path the accounting
    /// database; each takes the other when its own is missing.
    SqlConnection &pathConnection(bool park)
    {
        // When one of the two connections is missing, both paths end up with the same object.
        // Callers therefore compare addresses before they open a second transaction.
        SqlConnection *c = park ? TEFaturaEntegrator::hostConnection()
                                : TEFaturaEntegrator::accountingConnection();
        if (!c)
            c = park ? TEFaturaEntegrator::accountingConnection()
                     : TEFaturaEntegrator::hostConnection();
        if (!c)
            throw EfError(u"E-Fatura veritabanı bağlantısı tanımlı değil."_s);
        c->ensureOpen();
        return *c;
    }

    /// Where the counters live: the host database when there is one, else the accounting one.
    SqlConnection &counterConnection()
    {
        // The choice does not depend on the path, so park and accounting invoices draw from the
        // same counters. Separate counters could give one number to two invoices of the same
        // series.
        SqlConnection *c = TEFaturaEntegrator::hostConnection();
        if (!c)
            c = TEFaturaEntegrator::accountingConnection();
        if (!c)
            throw EfError(u"E-Fatura veritabanı bağlantısı tanımlı değil."_s);
        c->ensureOpen();
        return *c;
    }

    QString invoiceTable(bool park)
    {
        return park ? efHostInvoiceTable() : efAccountingInvoiceTable();
    }

    // May be null when there is no screen; callers test it before showing or asking.
    UserInteraction *ui() { return efInteraction(); }

    void say(TEFaturaEntegrator &ctl, const QString &text)
    {
        if (TEFaturaEntegratorBase *a = ctl.Entegrator())
            a->ShowProgress(text);
    }

    // Only the exact text "1" counts as on. Checks that should be on unless switched off pass "1"
    // as the default.
    bool setting(TEFaturaEntegrator &ctl, const QString &key, const QString &def = u"0"_s)
    {
        return ctl.GetConfigValue(TEFaturaEntegrator::section(), key, {}, def) == u"1"_s;
    }

    /// In test mode the adapter works with the test accounts.
    void useTestAccounts(TEFaturaEntegrator &ctl, bool withArsiv)
    {
        if (!ctl.IsTestMode())
            return;
        TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
        a.WsdlAdres = ctl.GidenWsdl();
        a.UserName = ctl.GidenKullaniciAdi();
        a.Password = ctl.GidenParola();
        // Numbering passes false here, sending and cancelling pass true.
        if (!withArsiv)
            return;
        a.ArsivWsdlAdres = ctl.ArsivWsdl();
        a.ArsivUserName = ctl.ArsivKullaniciAdi();
        a.ArsivPassword = ctl.ArsivParola();
        a.ArsivSubeKodu = ctl.ArsivSubeKodu();
        a.ArsivKasaKodu = ctl.ArsivKasaKodu();
    }

    // The questions ask whether to stop, so a yes throws SilentAbort and a no lets the send go on.
    // Without a screen nobody can be asked and the send goes on as well.
    void stopWhenUserSays(const QString &question)
    {
        UserInteraction *u = ui();
        if (u && u->confirm(question))
            throw SilentAbort();
    }

    QDateTime today() { return QDate::currentDate().startOfDay(); }

    // Draws a number through AssignEInvoiceNumber, looks for it among the invoices of this path,
    // then stores it in the row. The struct gets the number last, so after an error it still
    // counts as unnumbered.
    void numberOn(TEFaturaEntegrator &ctl, TEFFatura &f, bool park)
    {
        // Makes the call repeatable: an invoice that has a number keeps it and no counter moves.
        if (!f.EFaturaNo.trimmed().isEmpty())
            return;
        // The branch must be applied before the number is drawn, because the tax number and the
        // series that AssignEInvoiceNumber reads belong to the branch. Branch id 0 is passed on as
        // "-1".
        ctl.ApplyBranch(f.SubeId == 0 ? u"-1"_s : QString::number(f.SubeId));
        SqlConnection &counters = counterConnection();
        SqlConnection &rows = pathConnection(park);
        // The counter and the stored number are one step: a failure leaves both as they were.
        // Two databases (a standalone host) are committed counter first, so that a failure
        // between the commits leaves a gap, never a number given twice.
        sql::ScopedTransaction counterStep(counters);
        // A second transaction is opened only for a second connection. On a shared connection
        // counterStep already covers the row update.
        std::optional<sql::ScopedTransaction> rowStep;
        if (&rows != &counters)
            rowStep.emplace(rows);
        // The year comes from the invoice date, not from the day of numbering: an invoice dated
        // 31.12.2023 and numbered in January 2024 takes its number from the 2023 counter. Without
        // a valid date the empty year makes AssignEInvoiceNumber use the current one.
        const QString number = AssignEInvoiceNumber(ctl,
            f.Tarih.isValid() ? QString::number(f.Tarih.date().year()) : QString(), f.EDevletDurum,
            f.Online);
        const QString view = park ? u"VW_EFATURA"_s : u"QMUH_EFATURA"_s;
        QSqlQuery &q = ctl.OpenQuery(u"SELECT TOP 1 FATID, FATNO, TARIH FROM "_s + view
                + u" WHERE EFATNO IS NOT NULL AND EFATNO <> '' AND EFATNO = ?"_s,
            &rows, { number });
        if (q.next()) {
            const QDate date = q.value(2).toDate();
            // A value that does not convert to a date is shown as the text the database gave.
            const QString text = u"EFatura Numarası Kullanılmış !\r\n"_s
                + (date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : q.value(2).toString())
                + u" Tarihli "_s + q.value(0).toString() + u" ID li\n "_s + number
                + u" EFatNolu Faturanız Mevcut!"_s;
            q.finish();
            // A number once drawn is not given back: the counter moves past the used one.
            rowStep.reset();
            // The row update has not run yet, so this commit stores the raised counter and nothing
            // else, even when both steps share a connection. Without it, the next attempt would
            // draw the same used number again.
            counterStep.commit();
            // The message comes after the commit, so an open dialog does not keep the counter
            // locked for other desks.
            if (UserInteraction *u = ui())
                u->showMessage(MessageKind::Error, text);
            throw SilentAbort();
        }
        // Ends the read before the update and the commits that follow.
        q.finish();
        // With the setting on, the number is bound twice, first for FATNO and then for EFATNO; the
        // value list has to follow the order of the placeholders.
        const bool fatNoToo = setting(ctl, kFatNoOnNumber);
        ctl.ExecSql(u"UPDATE "_s + invoiceTable(park) + u" SET "_s
                + (fatNoToo ? u"FATNO = ?, "_s : QString()) + u"EFATNO = ? WHERE FATID = ?"_s,
            &rows,
            fatNoToo ? QVariantList { number, number, f.FatId } : QVariantList { number, f.FatId });
        counterStep.commit();
        if (rowStep)
            rowStep->commit();
        // Set after the commits, so the struct does not carry a number that the database failed to
        // store.
        f.EFaturaNo = number;
    }

    // Stores a new UUID in the row and, on the park path, moves the log entries along. The old
    // UUID finds those entries, so f keeps it until everything is committed.
    void renewUuid(TEFaturaEntegrator &ctl, TEFFatura &f, bool park)
    {
        const QString fresh = NewGuidString();
        SqlConnection &rows = pathConnection(park);
        sql::ScopedTransaction t(rows);
        ctl.ExecSql(u"UPDATE "_s + invoiceTable(park) + u" SET UUID = ? WHERE FATID = ?"_s, &rows,
            { fresh, f.FatId });
        // The invoice's history follows it to its new UUID (an invoice without one has none).
        SqlConnection *log = efLogConnection();
        if (park && log && !f.UUID().isEmpty()) {
            // A log in another database needs its own transaction; on the same connection the
            // row's transaction covers both updates.
            std::optional<sql::ScopedTransaction> logStep;
            if (log != &rows)
                logStep.emplace(*log);
            ctl.ExecSql(
                u"UPDATE EFATURA_LOG SET UUID = ? WHERE UUID = ?"_s, log, { fresh, f.UUID() });
            if (logStep)
                logStep->commit();
        }
        t.commit();
        f.setUUID(fresh);
    }

    // Records the outcome of a send that returned a result, good or bad. A failure puts the
    // message into EFATURA_LOG, a success puts the reference into EFATURA_ENTREFNO. In both cases
    // the row gets the send date and the number, so a failed invoice keeps its number for the next
    // try.
    void writeBack(TEFaturaEntegrator &ctl, const TEFFatura &f, const TEFBelgeResult &r, bool park)
    {
        const bool failed = !r.HataMesaji.isEmpty();
        const bool fatNoToo = setting(ctl, kFatNoToo);
        // The statement and this list grow side by side: each added placeholder needs its value
        // appended at the same point, and the FATID of the WHERE clause comes last.
        QVariantList values;
        QString sql = u"UPDATE "_s + invoiceTable(park) + u" SET "_s;
        if (failed) {
            sql += u"EFATURA_LOG = ?, "_s;
            // Cuts the message to its first 250 characters before it is stored.
            values << r.HataMesaji.left(250);
        } else {
            sql += u"EFATURA_ENTREFNO = ?, "_s;
            // When the adapter gives no reference, its description takes that place.
            values << (r.ReferansNo.isEmpty() ? r.Aciklama : r.ReferansNo);
        }
        sql += u"EFATURA_SONGONTAR = ?, EFATNO = ?"_s;
        values << today() << f.EFaturaNo;
        if (fatNoToo) {
            sql += u", FATNO = ?"_s;
            values << f.EFaturaNo;
        }
        sql += u" WHERE FATID = ?"_s;
        values << f.FatId;
        ctl.ExecSql(sql, &pathConnection(park), values);
    }

    // Runs the shared steps of both paths in a fixed order: checks, branch, number, UUID, style
    // sheet, adapter call, write-back. A return skips this invoice and the selection goes on with
    // the next; an exception ends the whole command.
    void sendOne(TEFaturaEntegrator &ctl, TEFFatura &f, bool cancel, bool park)
    {
        if (f.Yon != TEFaturaYon::GIDEN) {
            say(ctl, f.EFaturaNo + u" numaralı fatura giden fatura değil"_s);
            return;
        }
        // The mailbox question concerns e-Fatura (1), the mail question below e-Arşiv (2)
        // delivered by "MAIL". On the accounting path the mail question cannot be switched off by
        // the setting.
        if (f.EDevletDurum == 1
            && setting(ctl, u"Fatura Gonderimde Alici Posta Kutusu Bos ise Uyar"_s, u"1"_s)
            && f.AliciFirma.PostaKutusu.trimmed().isEmpty())
            stopWhenUserSays(u"Alıcı posta kutusu boş görünüyor. İşlem durdurulsun mu ?"_s);
        if (f.EDevletDurum == 2 && f.IletimYontemi == u"MAIL"_s
            && (!park
                || setting(ctl, u"Fatura Gonderimde Alici Mail Kutusu Bos ise Uyar"_s, u"1"_s))
            && f.AliciFirma.EMail.trimmed().isEmpty())
            stopWhenUserSays(u"Alıcı Mail Adresi boş görünüyor. İşlem durdurulsun mu ?"_s);
        // On the accounting path one line without a product name holds back the whole invoice.
        // This comes before numbering, so no number is used up for it.
        if (!park) {
            for (const TEFFaturaDetay &line : f.FaturaDetaylari()) {
                if (line.UrunAdi.trimmed().isEmpty()) {
                    say(ctl,
                        f.EFaturaNo + u" numaralı faturanın satırında ürün adı tanımlı değil"_s);
                    return;
                }
            }
        }
        const QString branch = QString::number(f.SubeId);
        if (ctl.AktifSubeID() != branch)
            ctl.setAktifSubeID(branch);
        else if (park)
            // The adapter always carries the company data of the invoice's branch.
            ctl.ApplyBranch(branch);
        // The number is committed before the adapter is called. If the send then fails, the next
        // attempt finds the number in the row and does not draw another.
        if (f.EFaturaNo.trimmed().isEmpty() && ctl.AutoNumberOnSend())
            numberOn(ctl, f, park);
        // An invoice row made without a UUID (the park's own tables give none by default) gets
        // its UUID before its first send, so that the document and its status query carry one.
        if (!cancel && (f.UUID().trimmed().isEmpty() || ctl.RefreshUuidBeforeSend()))
            renewUuid(ctl, f, park);
        // Attached before the adapter call, so that the invoice handed over already includes its
        // style sheet.
        f.AddFaturaEki(f.DefaultXsltFileName(), u"application/xml"_s);
        TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
        std::unique_ptr<TEFBelgeResult> result;
        if (!cancel)
            result = a.FaturaGonder(f);
        else if (f.EDevletDurum == 2)
            result = a.ArsivIptal(f);
        if (!result)
            return;
        // A send is written back whatever its result says, while a cancel marks the invoice only
        // when the adapter reported no error. A refused cancel leaves the invoice unmarked.
        if (!cancel)
            writeBack(ctl, f, *result, park);
        else if (result->HataMesaji.isEmpty())
            MarkCancelled(ctl, f);
    }

    // Sends or cancels the invoices one after another, then queries the status of the whole
    // selection. An exception leaves the loop at once, so neither the later invoices nor the
    // status query are reached.
    void runSelection(TEFaturaEntegrator &ctl, const QList<int> &fatIds, bool cancel)
    {
        TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
        useTestAccounts(ctl, true);
        for (int id : fatIds) {
            std::unique_ptr<TEFFatura> f = LoadInvoice(ctl, id, {}, true);
            // A paper invoice gets a message and is passed over; the rest of the selection still
            // runs.
            if (f->EDevletDurum <= 0) {
                if (UserInteraction *u = ui())
                    u->showMessage(MessageKind::Error,
                        f->FaturaNo + u"no'lu fatura NORMAL(Kağıt) fatura olarak görünmektedir."_s
                            + u"\r\n\r\n"_s
                            + (cancel
                                    ? u"NORMAL faturaya EArşiv İPTAL işlemi yapılamaz"_s
                                    : u"NORMAL faturaya EFatura/EArşiv GÖNDER işlemi yapılamaz"_s));
                continue;
            }
            // Host kind 1 takes the park path, every other kind the accounting path.
            if (TEFaturaEntegrator::hostKind() == 1)
                SendOne(ctl, *f, cancel);
            else
                SendOneAccounting(ctl, *f, cancel);
        }
        a.CloseProgress();
        FaturaSorgula(ctl, fatIds);
    }

    // Builds the key of a counter, for example "EFATURA_1234567890_ABC2024" for kind 1, series ABC
    // and year 2024. Each combination counts by itself, so a new year starts a new counter.
    // Numbering and efCorrectCounter both build the key here; if they differed, a correction would
    // move a counter that numbering does not use.
    QString counterName(
        int kind, const QString &taxNumber, const QString &series, const QString &year)
    {
        return (kind == 1 ? u"EFATURA_"_s : u"EARSIV_"_s) + taxNumber + u'_' + series + year;
    }

} // namespace

QString efHostInvoiceTable()
{
    // Asks the connection that the park path really uses, which may be the accounting one, so the
    // table name fits the database that the update goes to.
    SqlConnection &c = pathConnection(true);
    return c.tableExists(u"OTEL_FATURA"_s) ? u"OTEL_FATURA"_s : u"FATURA"_s;
}

QString efAccountingInvoiceTable()
{
    SqlConnection &c = pathConnection(false);
    return c.tableExists(u"QMUH_FATURA"_s) ? u"QMUH_FATURA"_s : u"FATURA"_s;
}

void efSendSelected(TEFaturaEntegrator &ctl, const QList<int> &fatIds)
{
    runSelection(ctl, fatIds, false);
}

void efCancelSelected(TEFaturaEntegrator &ctl, const QList<int> &fatIds)
{
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    QString typed;
    UserInteraction *u = ui();
    const QString code = ctl.GetConfigValue(
        TEFaturaEntegrator::section(), u"E-Arsiv Iptal Sifresi"_s, {}, u"6394"_s);
    // A missing screen, a closed dialog and a wrong code end the same way: two progress lines and
    // a normal return, with no invoice touched.
    if (!u || !u->askPassword(u"EArşiv İptal Şifresini Giriniz"_s, typed) || typed != code) {
        a.ShowProgress(u"İptal Yetkiniz Mevcut Değil(Geçersiz Şifre)"_s);
        a.ShowProgress(u"İşlem İptal Edildi"_s);
        return;
    }
    runSelection(ctl, fatIds, true);
}

void SendOne(TEFaturaEntegrator &ctl, TEFFatura &invoice, bool cancel)
{
    sendOne(ctl, invoice, cancel, true);
}

void SendOneAccounting(TEFaturaEntegrator &ctl, TEFFatura &invoice, bool cancel)
{
    sendOne(ctl, invoice, cancel, false);
}

void NumberInvoice(TEFaturaEntegrator &ctl, TEFFatura &invoice) { numberOn(ctl, invoice, true); }

void NumberInvoiceAccounting(TEFaturaEntegrator &ctl, TEFFatura &invoice)
{
    numberOn(ctl, invoice, false);
}

// Settles the tax number, the kind and the series before it touches the counter, so a missing
// definition uses up no number. The counter is raised on the counter connection, and numberOn
// holds the transaction around it.
QString AssignEInvoiceNumber(TEFaturaEntegrator &ctl, const QString &year, int kind, bool online)
{
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    const QString vkn = a.VKN_TCKN;
    if (vkn.isEmpty())
        throw EfError(u"Çalışılan şube belirtilmemiş."_s);
    if (kind != 1 && kind != 2) {
        a.ShowProgress(u"Fatura Devlet Durumu Numara Vermeye Uygun Değil"_s);
        throw SilentAbort();
    }
    const QString own = kind == 1 ? ctl.FaturaPre : ctl.ArsivPre;
    const QString onlinePre = kind == 1 ? ctl.FaturaOnlinePre : ctl.ArsivOnlinePre;
    // The online series wins for an online invoice if it is not blank, then the branch's own
    // series, and last the setting stored under the tax number.
    QString series = online && !onlinePre.trimmed().isEmpty() ? onlinePre : own;
    if (series.isEmpty())
        series = ctl.GetConfigValue(TEFaturaEntegrator::section(),
            (kind == 1 ? u"Fatura prefiks "_s : u"Arsiv prefiks "_s) + vkn);
    if (series.isEmpty())
        throw EfError(kind == 1 ? u"Lütfen fatura koçan serisi tanımı yapın."_s
                                : u"Lütfen Arsiv fatura koçan serisi tanımı yapın."_s);
    const QString y = year.isEmpty() ? QString::number(QDate::currentDate().year()) : year;
    // A counter result of 0 is given out as 1, so sequences start at 1.
    qint64 n = ctl.NextCounterNumber(counterName(kind, vkn, series, y), &counterConnection());
    if (n == 0)
        n = 1;
    // Pads the sequence with zeros to nine digits: series ABC, year 2024 and 42 give
    // ABC2024000000042, 16 characters in all.
    return series + y + u"%1"_s.arg(n, 9, 10, QChar(u'0'));
}

// One flag picks both the loader and the numbering path, so an invoice is stored where it was
// read. Invoices that have a number are passed over. A drawn number that is already in use ends
// the loop, and the invoices numbered before it keep theirs.
void efNumberSelected(TEFaturaEntegrator &ctl, const QList<int> &fatIds, bool parkPath)
{
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    useTestAccounts(ctl, false);
    for (int id : fatIds) {
        std::unique_ptr<TEFFatura> f
            = parkPath ? VW_EFATURAOku(ctl, id, {}, true) : QMUH_EFATURAOku(ctl, id, {}, true);
        numberOn(ctl, *f, parkPath);
    }
    a.CloseProgress();
}

// Host kinds 1 and 3 read the series from the company row in OTEL or, when that row says so, from
// the branch. Other kinds read the branch in SUBELER and fall back to the setting of the tax
// number.
QString SeriesOfBranch(TEFaturaEntegrator &ctl, const QString &subeId, int kind)
{
    const int hostKind = TEFaturaEntegrator::hostKind();
    const QString column = kind == 1 ? u"EFATURA_PREFIKS"_s : u"EARSIV_PREFIKS"_s;
    if (hostKind == 1 || hostKind == 3) {
        SqlConnection &host = pathConnection(true);
        QSqlQuery &q = ctl.OpenQuery(u"SELECT * FROM OTEL"_s, &host);
        if (!q.next())
            return {};
        // The record is a copy of the row, so its values can still be read after finish() and
        // while the branch query runs.
        const QSqlRecord company = q.record();
        q.finish();
        const int own = company.indexOf(u"EFATURA_SUBEDENOKU"_s);
        if (own >= 0 && company.value(own).toBool()) {
            QSqlQuery &b
                = ctl.OpenQuery(u"SELECT "_s + column + u" FROM SUBELER WHERE SUBEID = ?"_s, &host,
                    { subeId.toInt() });
            const QString series = b.next() ? b.value(0).toString() : QString();
            b.finish();
            return series;
        }
        // A database without the column gives an empty series instead of a failing query.
        return company.indexOf(column) >= 0 ? company.value(column).toString() : QString();
    }
    SqlConnection &acc = pathConnection(false);
    // Adds the missing prefix columns first, since the SELECT below would fail without them. Their
    // three characters match the series part of the number.
    for (const QString &c : { u"EFATURA_PREFIKS"_s, u"EARSIV_PREFIKS"_s,
             u"EFATURA_ONLINE_PREFIKS"_s, u"EARSIV_ONLINE_PREFIKS"_s }) {
        if (!acc.columnExists(u"SUBELER"_s, c))
            acc.addColumn(u"SUBELER"_s, c, u"NVARCHAR(3) NULL"_s);
    }
    QSqlQuery &q = ctl.OpenQuery(
        u"SELECT "_s + column + u" FROM SUBELER WHERE SUBEID = ?"_s, &acc, { subeId.toInt() });
    const QString series = q.next() ? q.value(0).toString() : QString();
    q.finish();
    if (!series.trimmed().isEmpty())
        return series;
    const QString vkn = ctl.Entegrator() ? ctl.Entegrator()->VKN_TCKN : QString();
    if (vkn.isEmpty())
        throw EfError(u"Şube VKN sini kontrol edin."_s);
    // With neither a branch series nor a setting, e-Fatura gets FYS and e-Arşiv FYA.
    return ctl.GetConfigValue(TEFaturaEntegrator::section(),
        (kind == 1 ? u"Fatura prefiks "_s : u"Arsiv prefiks "_s) + vkn, {},
        kind == 1 ? u"FYS"_s : u"FYA"_s);
}

// Asks step by step and writes at the very end, so giving up at any question leaves the counter as
// it was.
void efCorrectCounter(
    TEFaturaEntegrator &ctl, TFSDM &sdm, int kind, const EfBranchChoice &chooseBranch)
{
    // Moving a counter decides the numbers of every desk: the system password guards it.
    if (!sdm.AskSystemPassword())
        return;
    QString subeId;
    QString vkn;
    if (chooseBranch) {
        subeId = u"-999"_s;
        if (!chooseBranch(subeId))
            throw SilentAbort();
        vkn = ctl.BranchTaxNumber(subeId.toInt());
    } else {
        vkn = ctl.Entegrator() ? ctl.Entegrator()->VKN_TCKN : QString();
    }
    if (vkn.isEmpty())
        throw EfError(u"Vergi kimlik numarası boş!"_s);
    const QString series = SeriesOfBranch(ctl, subeId, kind);
    const QString label = kind == 1 ? u"eFatura"_s : u"eArşiv"_s;
    UserInteraction *u = ui();
    QString year = QString::number(QDate::currentDate().year());
    // Ends in a throw, so the code after a call to it is not reached. That is why u can be used
    // without a test once the year question has passed.
    const auto cancelled = [&] {
        if (u)
            u->showMessage(MessageKind::Information, u"İşlem iptal edildi."_s);
        throw SilentAbort();
    };
    if (!u
        || !u->askText(u"Fatura Mali Yılı "_s + (kind == 1 ? u"(eFatura)"_s : u"(eArşiv)"_s),
            u"Lütfen hangi yıl için numara düzeltmesi yapacağınızı seçin."_s, year))
        cancelled();
    year = year.trimmed();
    bool ok = false;
    // The conversion runs first and sets ok before ok is tested. The length test refuses forms
    // such as "02024", which converts to 2024 but would name another counter.
    if (year.toInt(&ok) < 1900 || !ok || year.size() != 4)
        throw EfError(u"Geçerli bir mali yıl giriniz."_s);
    const QString counter = counterName(kind, vkn, series, year);
    SqlConnection &c = counterConnection();
    QString last = QString::number(ctl.PeekCounter(counter, &c));
    if (!u->askText(label + u" No Düzelt"_s,
            u"Lütfen "_s + vkn + u" için sistemde kayıtlı olan son "_s + label
                + u" nosunu giriniz!"_s,
            last))
        cancelled();
    const qint64 entered = last.trimmed().toLongLong(&ok);
    // Zero is accepted and stores 1, which starts the series from the beginning.
    if (!ok || entered < 0)
        throw EfError(u"Geçerli bir "_s + label + u" numarası giriniz."_s);
    // The user enters the last number given and the counter stores the one after it: 41 entered
    // stores 42, and the closing message shows 42.
    const qint64 value = entered + 1;
    {
        // Deleting and inserting works whether or not the counter exists yet. The transaction
        // keeps a failed insert from leaving the series without its counter.
        sql::ScopedTransaction t(c);
        ctl.DeleteCounter(counter, &c);
        ctl.InsertCounter(value, counter, &c);
        t.commit();
    }
    u->showMessage(MessageKind::Information,
        u"Yeni "_s + label + u" no "_s + QString::number(value) + u" olarak düzeltildi."_s);
}

} // namespace vp
