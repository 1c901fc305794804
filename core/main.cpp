// The entry point: identity, the shared data module, the version guard, then the main window.
#include "core/consoleinteraction.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Prints who the program is and where its data lives, then creates the data module, connects and
// checks the version. The QCoreApplication comes first because the program folder and the argument
// list are read through it. The identity is filled in before its version text is used. A
// SilentAbort ends the run without a message and with exit code 0.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    vp::setThisProgramIdentity();
    QCoreApplication::setApplicationName(vp::ApplicationTitle.toString());
    QCoreApplication::setApplicationVersion(vp::programIdentity().versionText);

    QTextStream out(stdout);
    const vp::ProgramIdentity &id = vp::programIdentity();
    out << vp::ApplicationTitle << u' ' << id.versionText << u" (module "_s << id.moduleCode << u", program "_s
        << id.programName << u")"_s << Qt::endl;
    out << u"Data folder: "_s << vp::dataFolder() << Qt::endl;

    vp::ConsoleInteraction ui;
    try {
        TFSDM sdm(ui);
        FSDM = &sdm;
        out << u"Connection file: "_s << sdm.DatabaseIniPath() << Qt::endl;
        out << u"Mode: "_s << (sdm.Settings.SqlServerMode ? u"server ("_s + sdm.Settings.ServerType + u')' : u"local file"_s)
            << u", server: "_s << sdm.Settings.ServerName << u", database: "_s
            << (sdm.Settings.DatabaseName.isEmpty() ? u"(none)"_s : sdm.Settings.DatabaseName) << Qt::endl;

        // The creation's first use of the main connection configures it, or opens the database
        // choice.
        try {
            sdm.DataModuleCreate();
        } catch (const vp::sql::SqlError &e) {
            // When the creation has already led to the database choice, the connection error
            // behind it is not shown as well.
            if (!ui.databaseChoiceAsked())
                ui.showMessage(vp::MessageKind::Error, e.message());
        }
        // The version check below writes configuration values, so it is reached only with an open
        // connection.
        if (ui.databaseChoiceAsked() || !sdm.DB.isOpen())
            return 0;

        // The && also spares the configuration: with NOVER given, CheckCurrentVersion neither
        // reads nor writes its entry.
        if (!HasCommandLineSwitch(u"NOVER"_s) && CheckCurrentVersion(sdm, vp::ThisVersionSection.toString()))
            ui.showMessage(vp::MessageKind::Information, vp::NewerVersionMessage.toString());

        vp::loginState().rightLevel = 7;
        out << u"Connected to "_s << sdm.Settings.DatabaseName << u": the login would open here."_s << Qt::endl;
        sdm.DataModuleDestroy();
        FSDM = nullptr;
    } catch (const vp::SilentAbort &) {
    }
    return 0;
}
