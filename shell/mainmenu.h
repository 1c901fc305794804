// The main menu "AnaMenu" as a table: one row per command, which TFMain builds its menus from.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vp::gui {

class FormRegistry;

/// What a command of the main menu does when it is chosen.
enum class MenuOpens {
    /// Nothing in this program yet: the command is shown, disabled.
    Nothing,
    /// The registered screen `className` as a window; choosing it again brings back the open one.
    Window,
    /// The registered screen `className` modally, freed when it closes.
    Modal,
    /// The main window's command `command`; with a `className`, only once that screen is
    /// registered.
    Command,
    /// The sub-menu at `path` itself (hidden, left empty, or made by the main window's menu
    /// command `command`); sub-menus named only in the paths of commands need no row.
    SubMenu,
};

/// What is checked before the command runs; a refused check ends the command.
enum class MenuGuard {
    None,
    /// The system password is asked.
    SystemPassword,
    /// A user below right level 5 is told "Yetki Seviyeniz 4 ten büyük olmalıdır".
    RightLevel5,
    /// The day is prepared first (the desk works on the day's folio).
    DailyPreparation,
};

/// One command of the main menu. Rows are written with designated initializers, naming only
/// what differs from the defaults:
/// `{ .path = u"Döviz/Döviz Kurları"_s, .key = u"Ctrl+G"_s, .opens = MenuOpens::Window,
///    .className = u"TFKurGir2"_s }`.
struct MenuRow
{
    /// The captions from the menu bar down to the command, joined by "/"
    /// ("&Sistem/Kuruluş/Kullanıcı Listesi"); sub-menus appear in the order first named.
    QString path = {};
    /// The shortcut in QKeySequence's portable text ("Ctrl+Z", "F2"); empty for none.
    QString key = {};
    MenuOpens opens = MenuOpens::Nothing;
    /// The screen's class in the form registry.
    QString className = {};
    /// The main window's command for MenuOpens::Command and MenuOpens::SubMenu.
    QString command = {};
    /// The list filter a window opens its screen with.
    QString filter = {};
    MenuGuard guard = MenuGuard::None;
    bool visible = true;
    /// What the command carries: a report's number or its report file.
    QVariant data = {};
};

/// Every command and sub-menu of the main menu, in menu order.
QList<MenuRow> mainMenuRows();

/// The classes named by `rows` that `registry` does not hold, sorted, each once.
QStringList unregisteredMenuClasses(const QList<MenuRow> &rows, const FormRegistry &registry);

} // namespace vp::gui
