// Receiving incoming e-invoices: fetched through the adapter, chosen on the engine's screens and
// imported as purchase invoices into FATURA and FATISL of the accounting database, each in its
// own transaction, with the supplier's account created when it is missing.
#pragma once

#include "einvoice/controller/efsending.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TEFaturaEntegrator;
class TEFFatura;
class TEFFaturaDetay;
class TEFFirmaBilgi;

namespace vp::sql {
class SqlConnection;
}

namespace vp {

/// The account picker over MUH_HESAP (caption, start code): "ID:" + the id of an existing account,
/// "KD:" + a new code, empty when the user cancelled.
using EfAccountChoice = std::function<QString(const QString &caption, const QString &startCode)>;

/// "E-Fatura Al": fetches the incoming invoices, imports the chosen ones and tells the integrator
/// of each imported one that it was taken. The ids given to the invoices of this command (also
/// those found already imported) are the controller's remembered ids, for the purchase list's
/// reselection, and are returned. The last document number received moves, after the batch, to
/// the highest number below the first invoice that failed.
QList<int> GelenFaturalariAl(TEFaturaEntegrator &ctl, const EfAccountChoice &chooseAccount,
    const EfBranchChoice &chooseBranch = {});

enum class EfImportOutcome { Imported, AlreadyThere, Failed };

/// Imports one invoice in one transaction and then marks it taken at the integrator. A database
/// error inside the transaction is a progress line and Failed, and so, before anything is
/// written, is a number or UUID with other characters than letters, digits, "-" and "_"; a
/// missing branch or a failing counter or account raises (EfError, SqlError) before the
/// transaction.
EfImportOutcome GelenFaturaAktar(
    TEFaturaEntegrator &ctl, TEFFatura &invoice, const EfAccountChoice &chooseAccount);

/// "E-Fatura Test": imports the invoice of "test.xml" in the engine's folder with the test
/// statements, after deleting the earlier copies Actions_EFatura/Fatura_*.xml there. None when
/// the command ended before the import (no branch, no file: its message); a document that may
/// not be read raises its EfError.
std::optional<EfImportOutcome> TestFaturaAktar(TEFaturaEntegrator &ctl,
    const EfAccountChoice &chooseAccount, const EfBranchChoice &chooseBranch = {});

/// The branch whose tax number (blanks ignored) is the given one, the working branch first.
int SubeBulVkn(TEFaturaEntegrator &ctl, const QString &taxNumber);
/// The supplier's account by its tax number; created (or an existing one chosen) when missing.
int CariHesapBul(
    TEFaturaEntegrator &ctl, const TEFFirmaBilgi &party, const EfAccountChoice &chooseAccount);
/// The stock of an earlier line with the same product code, or of the same supplier with the same
/// name; "-1" when there is none.
QString StokIdBul(TEFaturaEntegrator &ctl, const QString &accountId, const TEFFaturaDetay &line);

/// The account picker of the screens over MUH_HESAP of the connection (caption, fallback code,
/// start code); it answers as EfAccountChoice does.
using EfAccountPicker = std::function<QString(TEFaturaEntegrator &ctl, sql::SqlConnection &c,
    const QString &caption, const QString &fallbackCode, const QString &startCode)>;
/// Set by the screens; the bar's receive commands choose accounts with it.
void setEfAccountPicker(EfAccountPicker picker);

/// The bar's "E-Fatura Al" and "E-Fatura Test" commands: the account picker the screens set, the
/// host's branch choice. Without a picker they refuse before anything is fetched. After a fetch
/// the purchase list is read again with the imported invoices selected.
void FetchIncomingCommand(TEFaturaEntegrator &ctl, const EfBranchChoice &chooseBranch);
void TestImportCommand(TEFaturaEntegrator &ctl, const EfBranchChoice &chooseBranch);

} // namespace vp
