// What the e-invoice set-up forms do without a screen: the accounts of the chart MUH_HESAP that
// the account picker shows, the code it proposes for a new sub-account and its check of a typed
// code; the registered e-invoice users of EFATURA_FIRMA and their refill from the integrator.
#pragma once

#include "einvoice/model/tefaturaentegratorbase.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class TEFaturaEntegrator;

namespace vp::sql {
class SqlConnection;
}

namespace vp {

/// One account of MUH_HESAP as the picker shows it.
struct EfAccount
{
    qint64 HESAPID = 0;
    QString KODU;
    QString ACIKLAMA;
    /// 1 marks a leaf account, the one that takes postings.
    int UCHESAP = 0;
    QString DOVIZ;
    qint64 HESAPTIPID = 0;
};

/// The accounts ordered by their code.
QList<EfAccount> efReadAccounts(sql::SqlConnection &c);
/// True when the search text is empty or is part of the account's code or name (letter case
/// ignored).
bool efAccountMatches(const EfAccount &account, const QString &search);

/// The proposal for a new account below `current`: its code and, when the chart already has
/// sub-accounts there, the code of the last one (the picker moves to it).
struct EfSubAccountCode
{
    QString code;
    QString last;
};
/// `digits` is the length of a new segment when the parent has no sub-account yet.
EfSubAccountCode efNextSubAccountCode(sql::SqlConnection &c, const EfAccount &current, int digits);
/// The segment length of new sub-accounts: the setting "Hesap Planında Alt Hesap Basamak Sayısı"
/// of "Hesap" (default 3); a value that is not a positive number gives 3.
int efSubAccountDigits(TEFaturaEntegrator &controller);

/// Why a code typed for a new account cannot be one (empty, with blanks or other characters than
/// letters, digits, "." and "-", with an empty segment, or an account's code already); empty when
/// it can.
QString efNewAccountCodeProblem(const QList<EfAccount> &accounts, const QString &code);

/// One row of EFATURA_FIRMA.
struct EfRegisteredUser
{
    qint64 ID = 0;
    QString VDNO;
    QString KODU;
    QString UNVANI;
    QString TIPI;
    QDateTime KAYITTARIHI;
};

/// The rows of NEMRASETUP..EFATURA_FIRMA.
QList<EfRegisteredUser> efReadRegisteredUsers(sql::SqlConnection &c);
/// True when the search text is empty or is part of the mailbox, the title or the tax number
/// (letter case ignored).
bool efRegisteredUserMatches(const EfRegisteredUser &user, const QString &search);

using EfProgressText = std::function<void(const QString &)>;

/// Empties EFATURA_FIRMA and writes the users, in one transaction: a failure leaves the table as
/// it was. An empty list changes nothing. Each user's title is a progress line. Returns the rows
/// written.
int efRefillRegisteredUsers(sql::SqlConnection &c, const TEFKayitliKullaniciListesi &users,
    const EfProgressText &progress = {});
/// Asks the controller's adapter for every user registered since 01.01.1990 and refills the
/// table with them. Raises EfError without an adapter; the adapter's and the database's errors
/// leave the table as it was.
int efRefreshRegisteredUsers(
    TEFaturaEntegrator &controller, sql::SqlConnection &c, const EfProgressText &progress = {});

} // namespace vp
