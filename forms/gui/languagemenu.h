// The language menu "Dil Tanımları" that the main window carries under "&Sistem", and the language
// definitions screen TFLangCode.
#pragma once

#include "forms/gui/tfstddev.h"

class QAction;
class QCheckBox;
class QMenu;

namespace vp::gui {
class FormOpener;
class FormRegistry;

/// Fills `menu` with the language commands: "Mesajların Tercümesini Onaylat" (a check item),
/// "Google Çevirme Programi" (TFCevir, modal), "Dil Tanımları" (TFLangCode) and "Dil Tablosu"
/// (Ctrl+Alt+L, TFLangDict for the main window) through the opener, and "Dil Tablolarini Yeniden
/// Yarat". The action "Google Çevirici Aktif" is made as a child of the menu, not placed on it.
void fillLanguageMenu(QMenu *menu, FormOpener &opener);

/// Registers "TFLangCode" and "TFCevir".
void registerLanguageToolScreens(FormRegistry &registry);
} // namespace vp::gui

/// "Dil Tanimlari": the languages of LANGCODE in the set-up database.
class TFLangCode : public TFStdDev
{
    Q_OBJECT
public:
    TFLangCode(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void FormShow() override;

    /// "Use Google For Translation": shows and sets "Sistem"/"Use Google Translation".
    QCheckBox *cbGoogle = nullptr;
};
