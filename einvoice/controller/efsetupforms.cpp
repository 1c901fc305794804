/*
 * Reads the chart of accounts and the registered e-invoice users into plain lists, which the match
 * functions then filter in memory without another query. For a new account, one function proposes
 * a code from the last sub-account in the database, and another checks the typed code against the
 * list already read. The user table is refilled as a whole: the adapter first delivers the
 * complete list, and only then does a transaction empty the table and write it again.
 */
#include "einvoice/controller/efsetupforms.h"

#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/util/eferror.h"
#include "platform/sql/sqlconnection.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    bool contains(const QString &text, const QString &search)
    {
        return text.contains(search, Qt::CaseInsensitive);
    }

} // namespace

QList<EfAccount> efReadAccounts(sql::SqlConnection &c)
{
    QList<EfAccount> accounts;
    QSqlQuery &q = c.query(
        u"SELECT HESAPID,KODU,ACIKLAMA,UCHESAP,DOVIZ,HESAPTIPID FROM [MUH_HESAP] ORDER BY KODU "_s,
        {});
    while (q.next()) {
        accounts.append(
            EfAccount { q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                q.value(3).toInt(), q.value(4).toString(), q.value(5).toLongLong() });
    }
    return accounts;
}

bool efAccountMatches(const EfAccount &account, const QString &search)
{
    return search.isEmpty() || contains(account.KODU, search) || contains(account.ACIKLAMA, search);
}

EfSubAccountCode efNextSubAccountCode(sql::SqlConnection &c, const EfAccount &current, int digits)
{
    QString parent = current.KODU;
    // A leaf takes postings and gets no children, so the new account becomes its sibling:
    // 100.01.003 gives the parent 100.01. A leaf without a dot keeps its whole code as the parent.
    if (current.UCHESAP == 1) {
        const qsizetype dot = parent.lastIndexOf(u'.');
        if (dot >= 0)
            parent = parent.left(dot);
    }
    QSqlQuery &q = c.query(
        u"SELECT TOP 1 KODU,UCHESAP FROM MUH_HESAP WHERE KODU LIKE ? ORDER BY KODU DESC"_s,
        { parent + u".%"_s });
    // The first sub-account is 1 padded to the wanted length: 3 digits give 001, and 0 or less is
    // treated as 1 digit.
    if (!q.next())
        return { parent + u'.' + QString(qMax(digits, 1) - 1, u'0') + u'1', {} };
    const QString last = q.value(0).toString();
    const qsizetype dot = last.lastIndexOf(u'.');
    const QString segment = last.mid(dot + 1);
    bool number = false;
    const qlonglong value = segment.toLongLong(&number);
    // A signed segment would convert to a number, so it is refused separately. For a segment such
    // as A, the "+" marks a code to be edited; efNewAccountCodeProblem does not accept it as it
    // stands.
    if (!number || segment.isEmpty() || segment.front() == u'-' || segment.front() == u'+')
        return { last + u'+', last };
    // The segment keeps its width, so 009 becomes 010; the width is a minimum, so 99 becomes 100.
    return { last.left(dot) + u'.' + u"%1"_s.arg(value + 1, int(segment.size()), 10, QChar(u'0')),
        last };
}

int efSubAccountDigits(TEFaturaEntegrator &controller)
{
    bool ok = false;
    const int digits
        = controller
              .GetConfigValue(u"Hesap"_s, u"Hesap Planında Alt Hesap Basamak Sayısı"_s, {}, u"3"_s)
              .trimmed()
              .toInt(&ok);
    return ok && digits > 0 ? digits : 3;
}

QString efNewAccountCodeProblem(const QList<EfAccount> &accounts, const QString &code)
{
    if (code.isEmpty())
        return u"Yeni hesap için bir kod yazınız."_s;
    // Letters of any alphabet are allowed, Turkish ones included. A dot must stand between two
    // filled segments, so "100." and "100..1" are refused while "100.01-A" passes.
    static const QRegularExpression allowed(u"^[\\p{L}\\p{N}-]+(\\.[\\p{L}\\p{N}-]+)*$"_s);
    if (!allowed.match(code).hasMatch())
        return u"\"%1\" geçerli bir hesap kodu değil: kod harf, rakam, \"-\" ve noktalarla "
               "ayrılmış bölümlerden oluşur."_s.arg(code);
    for (const EfAccount &a : accounts) {
        // Codes that differ only in letter case count as the same account.
        if (a.KODU.compare(code, Qt::CaseInsensitive) == 0)
            return u"\"%1\" kodlu hesap zaten var: %2"_s.arg(code, a.ACIKLAMA);
    }
    return {};
}

QList<EfRegisteredUser> efReadRegisteredUsers(sql::SqlConnection &c)
{
    QList<EfRegisteredUser> users;
    QSqlQuery &q = c.query(
        u"SELECT ID,VDNO,KODU,UNVANI,TIPI,KAYITTARIHI FROM NEMRASETUP..EFATURA_FIRMA ORDER BY ID"_s,
        {});
    while (q.next()) {
        users.append(EfRegisteredUser { q.value(0).toLongLong(), q.value(1).toString(),
            q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
            q.value(5).toDateTime() });
    }
    return users;
}

bool efRegisteredUserMatches(const EfRegisteredUser &user, const QString &search)
{
    return search.isEmpty() || contains(user.KODU, search) || contains(user.UNVANI, search)
        || contains(user.VDNO, search);
}

int efRefillRegisteredUsers(
    sql::SqlConnection &c, const TEFKayitliKullaniciListesi &users, const EfProgressText &progress)
{
    // Stops before the TRUNCATE, so an empty answer cannot wipe the stored users.
    if (users.isEmpty())
        return 0;
    sql::ScopedTransaction tx(c);
    // SQL Server can roll back a TRUNCATE, so it belongs to the transaction like the inserts.
    c.execute(u"TRUNCATE TABLE NEMRASETUP..EFATURA_FIRMA"_s);
    if (progress)
        progress(u"Kaydediliyor. Lütfen bekleyiniz..."_s);
    for (const TEFKayitliKullanici &u : users) {
        // An unknown date is bound as a null that still has the date-time type.
        const QVariant registered = u.KayitZamani.isValid()
            ? QVariant(u.KayitZamani)
            : QVariant(QMetaType(QMetaType::QDateTime));
        c.execute(u"INSERT INTO NEMRASETUP..EFATURA_FIRMA (VDNO,KODU,UNVANI,TIPI,KAYITTARIHI) "
                  "VALUES (?,?,?,?,?)"_s,
            { u.VergiTcKimlikNo, u.Etiket, u.Unvani, u.KamuKurulusu ? u"kamu"_s : u"ozel"_s,
                registered });
        // Runs inside the transaction, so an exception thrown by the callback undoes the refill.
        if (progress)
            progress(u.Unvani);
    }
    tx.commit();
    return int(users.size());
}

int efRefreshRegisteredUsers(
    TEFaturaEntegrator &controller, sql::SqlConnection &c, const EfProgressText &progress)
{
    TEFaturaEntegratorBase *adapter = controller.Entegrator();
    if (!adapter)
        throw EfError(u"Lütfen entegratör ayarlarınızı kontrol edin."_s);
    TEFKayitliKullaniciListesi users;
    // The list is fetched before the refill opens its transaction, so a slow or failing adapter
    // neither locks nor changes the table.
    adapter->KayitliKullanicilar(users, QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    return efRefillRegisteredUsers(c, users, progress);
}

} // namespace vp
