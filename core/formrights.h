// What a user or user group may do on a form: the rights text of digits per code and caption.
#pragma once

#include <QString>

#include <array>
#include <optional>

class TFSDM;

/// Whether the code holds the right (1 list, 2 add, 3 change, 4 delete, 5 pick, 6 copy, 7 print,
/// 8 reports, 9 details, 10 view) on the form of that caption. The caption + " MENU" asks for the
/// form's menu entry. Answers are read once per code and form and kept until ClearRightsCache.
/// A failed query goes to the error routine; when that does not stop the operation, the right
/// level decides.
bool HasFormRight(TFSDM &sdm, const QString &code, const QString &formCaption, int right);
bool HasListRight(TFSDM &sdm, const QString &code, const QString &formCaption);
bool HasUpdateRight(TFSDM &sdm, const QString &code, const QString &formCaption);
bool HasDeleteRight(TFSDM &sdm, const QString &code, const QString &formCaption);
bool HasPickRight(TFSDM &sdm, const QString &code, const QString &formCaption);
/// Reads the rights of the form and of its menu entry into the cache (replacing what it held).
void LoadFormRights(TFSDM &sdm, const QString &code, const QString &formCaption);
/// Empties the cache; false when no cache exists yet.
bool ClearRightsCache();

namespace vp {

/// The code whose rights the logged-in user has: the user's group, else the user's own code.
QString loginRightsCode();
/// HasFormRight for the logged-in user's rights code.
bool hasLoginFormRight(TFSDM &sdm, const QString &formCaption, int right);

/// The rights text of a form: its USERD row's, or the right level's when it has none.
QString formRightsText(TFSDM &sdm, const QString &code, const QString &formCaption);
/// The digits of the granted switches, given in the order LISTE, EKLE, YENILE, SIL, SEC, COGALT,
/// YAZDIR, RAPOR, DETAY, GORUNTULE ("1" ... "9", "10").
QString rightsTextOfRow(const std::array<bool, 10> &granted);
/// The rights of a form without a USERD row at a right level: "1" from level 1, "256789" from
/// level 2, "3" from level 3 and "4" from level 4.
QString levelRightsText(int level);
/// The rights of a menu entry without a USERD row: "123456789" from level 1, else none.
QString levelMenuRightsText(int level);
/// A rights text is a set of the rights 1 to 10, so "10" grants right 10 and not right 1.
bool rightsTextGrants(const QString &text, int right);
/// The add right (EKLE) of a dialog: that of the code's first USERD row for the caption
/// (captions compared by rightsCaptionKey); none when the code has no row for it or the rows
/// cannot be read (the status line tells why).
std::optional<bool> dialogAddRight(TFSDM &sdm, const QString &code, const QString &caption);
/// The form caption as lookups compare it: Turkish letters folded, "&" dropped, upper-cased, so
/// that a caption stored plain and one stored folded are the same form.
QString rightsCaptionKey(const QString &formCaption);

} // namespace vp
