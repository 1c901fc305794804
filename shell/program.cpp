#include "shell/program.h"

#include "core/gui/application.h"
#include "core/gui/loadingform.h"
#include "core/gui/skins.h"
#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "einvoice/gui/tfefaturadlgpreview.h"
#include "forms/gui/formopener.h"
#include "forms/gui/languagemenu.h"
#include "forms/gui/languagescreens.h"
#include "forms/gui/settingsscreens.h"
#include "forms/gui/tfhelp.h"
#include "forms/gui/tflangdict.h"
#include "forms/gui/tfmanual.h"
#include "forms/gui/tfrehber.h"
#include "forms/translationengine.h"
#include "park/gui/anahtarscreens.h"
#include "park/gui/dovizscreens.h"
#include "park/gui/efaturafirmascreens.h"
#include "park/gui/faturascreens.h"
#include "park/gui/folyoscreens.h"
#include "park/gui/girisscreens.h"
#include "park/gui/harcamascreens.h"
#include "park/gui/parksetupscreens.h"
#include "park/gui/uyescreens.h"
#include "park/tfdm.h"
#include "platform/sql/sqldialect.h"
#include "reports/fastreport/reportrunners.h"
#include "reports/gui/screenreportoutputs.h"
#include "reports/gui/screenreports.h"
#include "reports/legacy/gui/legacyscreens.h"
#include "reports/tool/gui/tfreportingtoolmain.h"
#include "shell/dayreports.h"
#include "shell/tfdysec.h"
#include "shell/tfmain.h"
#include "shell/tfsifred.h"
#include "shell/tfsirketler.h"
#include "shell/tfusers.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace vp::gui {

ProgramInteraction::~ProgramInteraction() { delete m_hint.data(); }

void ProgramInteraction::setMainWindow(TFMain *window) { m_mainWindow = window; }

TFMain *ProgramInteraction::mainWindow() const { return m_mainWindow; }

void ProgramInteraction::setStatusText(const QString &text) { setStatusPanelText(0, text); }

void ProgramInteraction::setStatusPanelText(int panel, const QString &text)
{
    if (m_mainWindow)
        m_mainWindow->setStatusPanelText(panel, text);
}

QSize ProgramInteraction::mainWindowSize() const
{
    return m_mainWindow ? m_mainWindow->size() : QSize();
}

bool ProgramInteraction::rightToLeft() const { return QGuiApplication::isRightToLeft(); }

void ProgramInteraction::applySkin(const QString &skinName, bool nativeStyle)
{
    applySkinToApplication(skinName, nativeStyle);
}

void ProgramInteraction::showHint(
    const QPoint &at, const QString &caption, int maxWidth, const QString &text)
{
    if (!m_mainWindow)
        return;
    if (!m_hint) {
        m_hint = new QLabel(nullptr, Qt::ToolTip);
        m_hint->setObjectName(u"HintNotice"_s);
        m_hint->setWordWrap(true);
        m_hint->setMargin(6);
        m_hint->setTextFormat(Qt::PlainText);
    }
    m_hint->setText(caption.isEmpty() ? text : caption + u'\n' + text);
    if (maxWidth > 0)
        m_hint->setMaximumWidth(maxWidth);
    m_hint->adjustSize();
    m_hint->move(m_mainWindow->mapToGlobal(at));
    m_hint->show();
}

void ProgramInteraction::hideHint()
{
    if (m_hint)
        m_hint->hide();
}

bool ProgramInteraction::chooseDatabase()
{
    // Given up once, the choice is not put again by the next statement of the start.
    if (m_choiceGivenUp)
        return false;
    m_choiceAsked = true;
    const bool chosen = WidgetInteraction::chooseDatabase();
    m_choiceGivenUp = !chosen;
    return chosen;
}

void registerProgramScreens(FormRegistry &registry)
{
    registerAddressBook(registry);
    registerReportScreens(registry);
    registerLegacyReportScreens(registry);
    registerCompanyList(registry);
    registerLanguageScreens(registry);
    registerManualScreen(registry);
    registerLanguageToolScreens(registry);
    registerSettingsScreens(registry);
    registerUserScreens(registry);
    registerParkSetupScreens(registry);
    registerCurrencyScreens(registry);
    registerLockerScreens(registry);
    registerEntryScreens(registry);
    registerSpendingScreens(registry);
    registerParkInvoiceScreens(registry);
    registerFolioScreens(registry);
    registerMemberScreens(registry);
    registerEInvoiceUserScreens(registry);
    registerReportingToolScreens(registry);
}

int runProgram(int argc, char **argv, const ProgramHooks &hooks)
{
    vp::Application app(argc, argv);
    vp::setThisProgramIdentity();
    QApplication::setApplicationName(vp::ApplicationTitle.toString());
    QApplication::setApplicationVersion(vp::programIdentity().versionText);
    // The program ends when TFMain says so (closing it, or a cancelled login), never because a
    // message box happened to be the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    installLoadingForm();
    if (hooks.applicationStarted)
        hooks.applicationStarted();

    ProgramInteraction ui;
    // An error that no handler caught is shown in the program's message dialog.
    app.setErrorDisplay(
        [&ui](const QString &message) { ui.showMessage(vp::MessageKind::Error, message); });
    const auto errorDisplayEnd = qScopeGuard([&app] { app.setErrorDisplay({}); });
    int exitCode = 0;
    try {
        TFSDM sdm(ui);
        FSDM = &sdm;
        vp::TranslationEngine dictionary(sdm);
        ui.attach(&sdm, &dictionary);
        const auto detach = qScopeGuard([&ui, &sdm] {
            // The help window goes before the module it reads its settings from.
            delete TFHelp::instance();
            ui.setMainWindow(nullptr);
            ui.setDatabaseChoice({});
            ui.attach(&sdm, nullptr);
        });
        ui.setDatabaseChoice([&ui, &sdm, &dictionary, &hooks] {
            TFDYSec choice(&sdm, &dictionary);
            choice.openLogin = [&ui] {
                if (TFMain *window = ui.mainWindow())
                    window->RunLogin();
            };
            if (hooks.databaseChoiceShown)
                QTimer::singleShot(
                    0, &choice, [&choice, &hooks] { hooks.databaseChoiceShown(choice); });
            return choice.exec() == QDialog::Accepted;
        });
        registerProgramScreens(formRegistry());
        registerEInvoiceDialogs();
        installHelpWindow();
        installFormOpenHook(sdm);

        // The creation's first use of the main connection configures it, or asks for the
        // database choice.
        QString failure;
        const auto create = [&sdm, &failure] {
            failure.clear();
            try {
                sdm.DataModuleCreate();
            } catch (const vp::sql::SqlError &e) {
                failure = e.message();
            }
        };
        create();
        // A configured database that cannot be opened (its file gone, its server away) is no
        // dead end: the reason is shown and the database choice offered.
        if (!sdm.DB.isOpen() && !ui.databaseChoiceAsked()) {
            if (!failure.isEmpty())
                ui.showMessage(vp::MessageKind::Error, failure);
            failure.clear();
            if (ui.chooseDatabase())
                create();
        }
        if (!failure.isEmpty() && sdm.DB.isOpen())
            ui.showMessage(vp::MessageKind::Error, failure);
        // A database choice given up ends the program as asked; a connection that failed
        // otherwise has shown its error and is a failed start.
        if (!sdm.DB.isOpen()) {
            FSDM = nullptr;
            return ui.databaseChoiceAsked() ? 0 : 1;
        }

        // The park module follows the shared one: its tables and datasets before the login. A
        // failure of its creation or of the day's preparation is shown and the program goes on,
        // so a wrong setting can still be put right; the preparation runs again when asked.
        auto park = std::make_unique<TFDM>(sdm);
        FDM = park.get();
        vp::runUserAction(ui, [&park] { park->DataModuleCreate(); });
        const auto parkEnd = qScopeGuard([] { FDM = nullptr; });
        // The words of the data modules are the captions of the park module's datasets' fields
        // (the shared module's datasets are queries without fields of their own).
        vp::gui::dataModuleDataSets() = [p = park.get()] {
            return QList<TDDSet *> { &p->tPAcenta, &p->tPUyeGrup, &p->tPUyeFiyat, &p->tUyruk,
                &p->tSehir, &p->tDoviz, &p->tDovizIsl, &p->tUser, &p->tOtel_Fatura,
                &p->tOtel_FatIsl, &p->tFolyoIsl, &p->tDepo, &p->tGelirGrubu, &p->tRezKisi,
                &p->tGirisKart, &p->tRezKisiVirodora, &p->tStok, &p->tKayipKart, &p->tDepart,
                &p->tGiris, &p->tOnlineBilet, &p->qOnlineBilet, &p->tPFatTur, &p->tBakiye };
        };
        const auto wordsEnd = qScopeGuard([] { vp::gui::dataModuleDataSets() = {}; });

        // The shared report runners, the park's file-based reports and the day's archive.
        ScreenReportRunnerHost reportHost(sdm, &dictionary);
        vp::fastreport::ReportRunners reports(sdm, reportHost);
        vp::fastreport::ReportRunners::setCurrent(&reports);
        park->RaporHazirla = [&reports](const QString &fileName, const QString &version) {
            reports.RaporHazirla(fileName, version);
        };
        installDayArchiveReportEngine(&sdm);
        const auto reportsEnd = qScopeGuard([] {
            installDayArchiveReportEngine(nullptr);
            vp::fastreport::ReportRunners::setCurrent(nullptr);
        });

        if (!HasCommandLineSwitch(u"NOVER"_s)
            && CheckCurrentVersion(sdm, vp::ThisVersionSection.toString()))
            ui.showMessage(vp::MessageKind::Information, vp::NewerVersionMessage.toString());

        {
            FormOpener opener(sdm, &dictionary);
            FormOpener::setCurrent(&opener);
            opener.rightsEditor = [&opener](const QString &caption, QWidget *form) {
                openRightsEditor(opener, caption, form);
            };
            TFMain window(sdm, &dictionary);
            ui.setMainWindow(&window);
            opener.setMainWindow(&window);
            window.loginShown = hooks.loginShown;
            window.setPasswordChange([&sdm, &dictionary, &window] {
                TFSifreD change(sdm, &dictionary, &window);
                change.exec();
            });
            window.ready = [&window, &hooks] {
                if (hooks.mainWindowReady)
                    hooks.mainWindowReady(window);
            };
            window.showMaximized();
            exitCode = app.exec();
            ui.setMainWindow(nullptr);
            FormOpener::setCurrent(nullptr);
        }
        sdm.DataModuleDestroy();
        FSDM = nullptr;
    } catch (const vp::SilentAbort &) {
        FSDM = nullptr;
    }
    vp::loginState().reset();
    return exitCode;
}

} // namespace vp::gui
