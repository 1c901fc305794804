// The phone book's rules: the current accounts it copies, the mail addresses of its contacts and
// the designs of its address labels and envelopes.
#pragma once

#include "core/tabledefs.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class TFSDM;

namespace vp::remote {

/// The current accounts of the business as the phone book reads them: title, addresses, mail,
/// phones, group and status.
vp::TableDef cariTable();

/// The statement that copies into REHBER every current account whose title (cut to the width of
/// a contact's name) is no contact's name yet, each value cut to its REHBER column's width.
/// Accounts without a title are left out.
QString currentAccountImportSql();

/// Copies the missing current accounts into the phone book in one statement; false when it
/// failed (the error routine has told the user).
bool ImportCurrentAccounts(TFSDM &module);

/// "mailto:" with every address, each followed by ";" (none: no address).
QUrl MailToAll(const QStringList &addresses);
/// "mailto:" with the address and the text of the mail.
QUrl MailToOne(const QString &address, const QString &body);

/// A contact's web address to open in the browser; an invalid address for anything but an http
/// or https address.
QUrl WebAddress(const QString &text);

/// The print designs of the phone book and the text the user confirms for each.
inline constexpr auto LabelDesign = u"Etiket";
inline constexpr auto SmallEnvelopeDesign = u"KZarf";
inline constexpr auto LargeEnvelopeDesign = u"BZarf";
QString PhoneBookPrintQuestion(const QString &design);
/// The design's file in the design folder.
QString PhoneBookDesignFile(const QString &design);

/// Writes our design of that name into the design folder when the folder has none; a design
/// already there (maybe changed by the site) stays. False with the reason when it cannot be
/// written.
bool EnsurePhoneBookDesign(TFSDM &module, const QString &design, QString *error = nullptr);

} // namespace vp::remote
