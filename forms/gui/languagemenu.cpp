/*
 * Builds the language commands of a menu, the screen that edits the language codes and the window
 * that shows a running download. Menu commands reach the application through the opener and its
 * module, mostly wrapped in runUserAction. The download window stops the main window's idle timer
 * in its constructor, copies the tables in run, and starts the timer again when it is destroyed.
 * The copy runs on the GUI thread, so run itself has to keep the window painted.
 */
#include "forms/gui/languagemenu.h"

#include "core/setuptables.h"
#include "core/tfsdm.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tfcevir.h"
#include "forms/languagetools.h"
#include "platform/sql/sqlconnection.h"
#include "platform/sql/sqldialect.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

// The commands capture plain pointers to the opener and its module, so both must outlive the menu.
// The menu is the context of the connections, which therefore end with it.
void fillLanguageMenu(QMenu *menu, FormOpener &opener)
{
    TFSDM &module = opener.module();
    FormOpener *o = &opener;
    TFSDM *m = &module;

    auto *download = menu->addAction(u"Dil Tablolarını İndir"_s);
    download->setObjectName(u"DilTablolariniIndir"_s);
    QObject::connect(download, &QAction::triggered, menu,
        [o] { startLanguageDownload(o->module(), o->mainWindow()); });

    auto *google = new QAction(u"Google Çevirici Aktif"_s, menu);
    google->setObjectName(u"GoogleCeviriciAktif"_s);
    google->setCheckable(true);
    auto *approve = menu->addAction(u"Mesajların Tercümesini Onaylat"_s);
    approve->setObjectName(u"MesajlarinTercumesiniOnaylat"_s);
    approve->setCheckable(true);
    // The ticks follow the settings each time the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [m, approve, google] {
        vp::runUserAction(m->ui(), [&] {
            // setChecked does not emit triggered, so refreshing the tick does not run the toggle
            // command below.
            approve->setChecked(vp::translationApprovalOn(*m));
            google->setChecked(vp::googleTranslationOn(*m));
        });
    });
    QObject::connect(approve, &QAction::triggered, menu, [m, approve] {
        // The click has already flipped the tick; setting it from the returned state makes it show
        // what the toggle reports.
        vp::runUserAction(m->ui(), [&] { approve->setChecked(vp::toggleTranslationApproval(*m)); });
    });

    auto *cevir = menu->addAction(u"Google Çevirme Programi"_s);
    cevir->setObjectName(u"GoogleCevirmeProgrami"_s);
    QObject::connect(cevir, &QAction::triggered, menu, [o] {
        QPointer<TFormML> form;
        o->ShowFormModal(u"TFCevir"_s, form);
    });

    menu->addSeparator();
    auto *codes = menu->addAction(u"Dil Tanımları"_s);
    codes->setObjectName(u"DilTanimlari"_s);
    QObject::connect(codes, &QAction::triggered, menu, [o] {
        QPointer<TFormML> form;
        o->OpenForm(u"TFLangCode"_s, form, 0, nullptr, true);
    });
    auto *dictionary = menu->addAction(u"Dil Tablosu"_s);
    dictionary->setObjectName(u"DilTablosu"_s);
    dictionary->setShortcut(QKeySequence(u"Ctrl+Alt+L"_s));
    QObject::connect(dictionary, &QAction::triggered, menu, [o] {
        // The source form is set before the opening, so that it is in place while the dictionary
        // screen is being made.
        langDictSourceForm() = o->mainWindow();
        QPointer<TFormML> form;
        o->OpenForm(u"TFLangDict"_s, form, 0, nullptr, true);
    });

    menu->addSeparator();
    auto *rebuild = menu->addAction(u"Dil Tablolarini Yeniden Yarat"_s);
    rebuild->setObjectName(u"DilTablolariniYenidenYarat"_s);
    QObject::connect(rebuild, &QAction::triggered, menu,
        [m] { vp::runUserAction(m->ui(), [&] { vp::rebuildLanguageTables(*m); }); });
}

// The window is shown first because run returns when the copy has ended. A failed run has already
// closed the window, so the pointer is not used after it.
void startLanguageDownload(TFSDM &module, QWidget *mainWindow)
{
    auto *window = new TFDownloadLangs(mainWindow);
    window->show();
    window->run(module, module.centralDb);
}

// The download window is not registered, since startLanguageDownload makes it directly.
void registerLanguageToolScreens(FormRegistry &registry)
{
    addModuleForm<TFLangCode>(registry, u"TFLangCode"_s);
    registerTranslationScreen(registry);
}

} // namespace vp::gui

TFLangCode::TFLangCode(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(u"FLangCode"_s);
    setWindowTitle(u"Dil Tanimlari"_s);
    tDBG.setConnection(&module.DBSetup);
    tDBG.eTableName = u"LANGCODE"_s;
    tDBG.eOrder = u"LANGCODE"_s;
    // The same column definitions feed the dataset here and the editors below, so a column added
    // to them appears in both.
    tDBG.addFields(vp::tables::langcode());

    auto *fields = new QWidget(LC);
    auto *form = new QFormLayout(fields);
    for (const vp::ColumnDef &c : vp::tables::langcode().columns) {
        auto *line = new QLineEdit(fields);
        line->setObjectName(u"DB"_s + c.name);
        // A length of zero or less sets no limit of its own.
        if (c.length > 0)
            line->setMaxLength(c.length);
        form->addRow(c.name, line);
        bindEditor(line, c.name);
    }
    LCLayout->addWidget(fields);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(u"MainMenu"_s);
    DosyalariKaydet = MainMenu->addAction(u"Seçili Dile Ait Dosyalari Kaydet"_s);
    DosyalariKaydet->setObjectName(u"DosyalariKaydet"_s);
    DosyadanYukle = MainMenu->addAction(u"Seçili Dili Dosyadan Yükle"_s);
    DosyadanYukle->setObjectName(u"DosyadanYukle"_s);
    DosyadanYukle->setEnabled(false);
    DosyadanYukle->setProperty("vpSeam", true);
    BackupAl = MainMenu->addAction(u"Dil Dosyası Backup Al"_s);
    BackupAl->setObjectName(u"BackupAl"_s);
    // Needs the layout made by the base class; placed this way, the menu bar keeps its room above
    // the other widgets.
    layout()->setMenuBar(MainMenu);
    connect(DosyalariKaydet, &QAction::triggered, this,
        [this] { vp::runUserAction(sdm().ui(), [this] { sdm().ExportLangSentScript(); }); });
    connect(BackupAl, &QAction::triggered, this,
        [this] { vp::runUserAction(sdm().ui(), [this] { vp::backupLanguageDatabase(sdm()); }); });

    cbGoogle = new QCheckBox(u"Use Google For Translation"_s, this);
    cbGoogle->setObjectName(u"cbGoogle"_s);
    layout()->addWidget(cbGoogle);
    // clicked comes from the user alone, while toggled would also fire when FormShow sets the tick
    // and would write the setting back.
    connect(cbGoogle, &QCheckBox::clicked, this, [this](bool on) {
        vp::runUserAction(sdm().ui(), [&] { vp::setGoogleTranslation(sdm(), on); });
    });
}

void TFLangCode::FormShow()
{
    TFStdDev::FormShow();
    // The setting is read at every showing, as the value may have changed since the screen was
    // made.
    vp::runUserAction(sdm().ui(), [this] { cbGoogle->setChecked(vp::googleTranslationOn(sdm())); });
}

// The window has no parent: mainWindow serves just to find the idle timer. Closing the window
// deletes it, and that deletion is what restarts the timer.
vp::gui::TFDownloadLangs::TFDownloadLangs(QWidget *mainWindow)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(u"FDownloadLangs"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 0, 0));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(
        u"Dil dosyaları corvana internet sitesinden indiriliyor. Lütfen bekleyiniz..."_s, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    lbDurum = new QLabel(this);
    lbDurum->setObjectName(u"lbDurum"_s);
    layout->addWidget(lbDurum);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(u"ProgressBar"_s);
    layout->addWidget(ProgressBar);
    btnKapat = new QPushButton(u"Kapat"_s, this);
    btnKapat->setObjectName(u"btnKapat"_s);
    btnKapat->setVisible(false);
    layout->addWidget(btnKapat);
    connect(btnKapat, &QPushButton::clicked, this, &QWidget::close);
    resize(420, 140);
    // On a screen area of 1920 by 1080 at the origin the centres are (959, 539) and (209, 69), so
    // the window moves to (750, 470).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (mainWindow) {
        // The timer is also the context of the restart, so nothing is called if it is destroyed
        // before this window.
        if (auto *timer = mainWindow->findChild<QTimer *>(u"TimerIdle"_s)) {
            m_idleTimer = timer;
            timer->stop();
            // The idle timer runs again once the window is gone, however it ends.
            connect(this, &QObject::destroyed, timer, [timer] { timer->start(); });
        }
    }
}

bool vp::gui::TFDownloadLangs::run(TFSDM &module, vp::sql::SqlConnection &central)
{
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    bool done = false;
    try {
        int codes = 0;
        vp::downloadLanguageTables(module, central, [&](const QString &status, int position) {
            lbDurum->setText(status);
            // Statuses with this prefix move the bar one step each, the third to 3, and stop at
            // 100; other statuses bring their own position, and a negative one leaves the bar
            // alone. The prefix must match the text that downloadLanguageTables reports.
            if (status.startsWith(u"Diller : "_s))
                ProgressBar->setValue(qMin(100, ++codes));
            else if (position >= 0)
                ProgressBar->setValue(position);
            // The copy holds the event loop, so the new status is painted at once and waiting
            // events are handled between steps.
            repaint();
            QCoreApplication::processEvents();
        });
        done = true;
    } catch (const vp::sql::SqlError &e) {
        module.ui().showMessage(vp::MessageKind::Error, e.message());
    }
    // A download that failed has told why: its window goes, and the idle timer runs again.
    if (!done) {
        close();
        return false;
    }
    // The button stays hidden until here, so it cannot close the window during the copy.
    btnKapat->setVisible(true);
    return done;
}
