// The language menu "Dil Tanımları" that the main window carries under "&Sistem", and the language
// definitions screen TFLangCode.
#pragma once

#include "forms/gui/tfstddev.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace vp::sql {
class SqlConnection;
}

namespace vp::gui {
class FormOpener;
class FormRegistry;

/// Fills `menu` with the language commands: "Dil Tablolarını İndir" (startLanguageDownload),
/// "Mesajların Tercümesini Onaylat" (a check item),
/// "Google Çevirme Programi" (TFCevir, modal), "Dil Tanımları" (TFLangCode) and "Dil Tablosu"
/// (Ctrl+Alt+L, TFLangDict for the main window) through the opener, and "Dil Tablolarini Yeniden
/// Yarat". The action "Google Çevirici Aktif" is made as a child of the menu, not placed on it.
void fillLanguageMenu(QMenu *menu, FormOpener &opener);

/// "Dil Tablolarını İndir": shows the download window without waiting and runs the copy from the
/// module's central connection. The window frees itself when closed.
void startLanguageDownload(TFSDM &module, QWidget *mainWindow);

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
    QMenuBar *MainMenu = nullptr;
    /// "Seçili Dile Ait Dosyalari Kaydet": the sentence tables as an SQL script.
    QAction *DosyalariKaydet = nullptr;
    /// "Seçili Dili Dosyadan Yükle": kept in its place, without a command behind it.
    QAction *DosyadanYukle = nullptr;
    /// "Dil Dosyası Backup Al".
    QAction *BackupAl = nullptr;

protected:
    QMenuBar *formMenu() const override { return MainMenu; }
};

/// The download window: borderless and maroon, with its status, a progress bar and "Kapat", shown
/// once the copy has ended (whether or not it succeeded).
namespace vp::gui {
class TFDownloadLangs : public QWidget
{
    Q_OBJECT
public:
    explicit TFDownloadLangs(QWidget *mainWindow = nullptr);

    /// Copies the tables; then "Kapat" appears. An error is shown through the module and the
    /// window closes. True when the copy ended.
    bool run(TFSDM &module, vp::sql::SqlConnection &central);

    QLabel *lbDurum = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnKapat = nullptr;

private:
    /// The main window's idle timer, stopped while the window is open.
    QPointer<QObject> m_idleTimer;
};
} // namespace vp::gui
