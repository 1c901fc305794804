// What the tests of the program's windows share: the login's tables, typed passwords, menu paths.
#pragma once

#include "core/setupdatabase.h"
#include "tests/core/coresupport.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace vp::test {

/// The tables the login reads in the company database, and the company list of the set-up one.
inline void createLoginTables(TFSDM &sdm)
{
    for (const vp::TableDef &t : { vp::tables::users(), vp::tables::userd(), vp::tables::subeler(),
             vp::tables::erisim(), vp::tables::otel(), vp::tables::mesaj() })
        vp::ensureTable(sdm.DB, t);
    vp::ensureTable(sdm.DBSetup, vp::tables::setup::sirketler());
}

/// Answers the password prompts with the texts a user would type, in turn.
class TypedInteraction : public ScriptedInteraction
{
public:
    bool askPassword(const QString &caption, QString &typed) override
    {
        prompts << caption;
        if (passwords.isEmpty())
            return false;
        typed = passwords.takeFirst();
        return true;
    }
    QStringList passwords;
    QStringList prompts;
};

/// The command at a menu path of a window's menu bar ("&Sistem/Kuruluş/Kullanıcı Listesi"), its
/// captions as written (an ampersand of the caption is doubled in the action's text).
inline QAction *menuCommand(QMainWindow &window, const QString &path)
{
    QList<QAction *> actions = window.menuBar()->actions();
    QAction *found = nullptr;
    for (const QString &part : path.split(u'/')) {
        found = nullptr;
        for (QAction *a : std::as_const(actions))
            if (QString(a->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) == part)
                found = a;
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction *> {};
    }
    return found;
}

} // namespace vp::test
