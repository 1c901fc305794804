// The switches of the language tools and the rebuild of the language tables, without a screen.
#pragma once

class TFSDM;

namespace vp {

/// "Sistem"/"Use Google Translation" is "1" (default "0").
bool googleTranslationOn(TFSDM &module);
/// Writes "1" or "0" to "Sistem"/"Use Google Translation" and drops its cached value.
void setGoogleTranslation(TFSDM &module, bool on);

/// "LANG"/"Textlerin Tercumesini Onaylat" is "1" (default "0").
bool translationApprovalOn(TFSDM &module);
/// "Mesajların Tercümesini Onaylat": the cached value is dropped, the setting read and written
/// back as "1" when it was "0", else as "0". True when it is now "1".
bool toggleTranslationApproval(TFSDM &module);

/// "Dil Tablolarini Yeniden Yarat": "Guncelleme"/"LANG Tablolari Eklendi" = "0", then the language
/// tables are prepared again. False when they could not be.
bool rebuildLanguageTables(TFSDM &module);

/// "Dil Dosyası Backup Al": after the user agrees to "Backup To :" and the path, the main
/// connection backs up NEMRASETUP to NEMRASETUP.BCK in the language folder. False when the user
/// declined; a refusal of the server propagates.
bool backupLanguageDatabase(TFSDM &module);

} // namespace vp

#include <QString>

#include <functional>

namespace vp {
namespace sql {
    class SqlConnection;
}

/// What the download shows while it copies: the status text, and the progress bar's position
/// (-1: unchanged).
using DownloadStep = std::function<void(const QString &status, int position)>;

/// Makes the set-up database's LANGCODE and LANGDICT equal to the central ones, copying the
/// columns both sides have, by name (the local keys are given anew). Each table is replaced in
/// one transaction: a failure leaves that table as it was and propagates the error.
void downloadLanguageTables(
    TFSDM &module, vp::sql::SqlConnection &central, const DownloadStep &step = {});

} // namespace vp
