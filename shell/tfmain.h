// The main window: the menu and toolbar of every screen, the status line, the SQL panel, the login.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class TFSDM;

namespace vp {
class TranslationEngine;
}

namespace vp::gui {

class FormTabStrip;
class TFLogin2;
class TFormML;
struct MenuRow;
enum class MenuGuard;

class TFMain : public QMainWindow
{
    Q_OBJECT

public:
    /// `dictionary` may be null (no translation at login, as in tests without one).
    TFMain(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFMain() override;

    TFSDM &module() const { return m_module; }

    /// The password change TFSifreD, shown modally; while none is set its command is disabled.
    void setPasswordChange(std::function<void()> change);
    /// Ends the program: a cancelled login, or the window closed. By default the application
    /// quits; the window never ends the process itself.
    std::function<void()> endProgram;
    /// Called once a login window is shown and waiting for its user.
    std::function<void(TFLogin2 &login)> loginShown;
    /// Called when the first show's sequence is done (the user logged in, the window set up).
    std::function<void()> ready;

    /// The login sequence; false when the program is to end.
    bool RunLogin();
    /// "SQL Mesaj": opens or closes the SQL panel, and with it the trace.
    void SqlMesajClick();
    /// "Anlık Durum Raporu": after the level check, the persons' folio kinds, then the design
    /// AQ1001.FR3 through RunFastReport.
    /// "Raporla": a report file of the RPR folder chosen and run through RaporHazirla.
    void RunReportFile();
    void AnlikDurumRaporuClick();

    /// A panel of the status bar "SB": 0 messages, 1 the login line, 2, 3 the hidden indicator.
    void setStatusPanelText(int panel, const QString &text);
    QString statusPanelText(int panel) const;
    QLabel *statusPanel(int panel) const;

    /// The page control: the start page, "SQL Göster" and "Takvim".
    QTabWidget *pages() const { return m_pages; }
    /// "PCMain", the pages "SQL", "Errors" and "Run SQL" of the SQL panel.
    QTabWidget *sqlPages() const { return m_sqlPages; }
    QPlainTextEdit *sqlMemo() const { return m_sqlMemo; }
    QPlainTextEdit *sqlErrorMemo() const { return m_sqlErrorMemo; }
    bool sqlPanelOpen() const;
    QToolBar *standardToolBar() const { return m_toolBar; }
    /// The bar button "Canlı Destek"; no toolbar carries it.
    QAction *onlineSupportAction() const { return m_onlineSupport; }
    /// The form tab strip "PCForms" at the bottom edge of the window's work area.
    FormTabStrip *formTabStrip() const { return m_formTabs; }
    /// True once the program was told to end.
    bool ending() const { return m_ending; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    /// The entry sale screen of the kind (vp::park::GirisTuru), or the daily rates when the
    /// day has no EURO rate.
    void OpenEntrySale(int girisTuru);
    /// The spending-card desk, on the day prepared first.
    void OpenSpendingCardDesk();
    void buildMenu();
    /// False when the command is not to run; a refusal with a message ends it silently.
    bool passesGuard(MenuGuard guard);
    void openScreen(const MenuRow &row);
    void buildToolBar();
    void buildPages();
    void buildStatusBar();
    void translateMenus();
    void closeOtherForms();
    void askMonthlyPasswordChange();
    void requestEnd();
    void showPageTabs(bool visible);
    void redrawMemo(bool error);

    TFSDM &m_module;
    vp::TranslationEngine *m_dictionary;
    std::function<void()> m_passwordChange;
    QAction *m_passwordAction = nullptr;
    QAction *m_onlineSupport = nullptr;
    QToolBar *m_toolBar = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_startPage = nullptr;
    QWidget *m_sqlPage = nullptr;
    QTabWidget *m_sqlPages = nullptr;
    QPlainTextEdit *m_sqlMemo = nullptr;
    QPlainTextEdit *m_sqlErrorMemo = nullptr;
    QWidget *m_formTabArea = nullptr;
    FormTabStrip *m_formTabs = nullptr;
    QList<QLabel *> m_panels;
    QPointer<TFLogin2> m_login;
    /// The list screens the menu opened, by class name, so a second open reuses the window.
    QHash<QString, QPointer<TFormML>> m_screens;
    bool m_shownOnce = false;
    bool m_ending = false;
    bool m_sqlMemoShown = false;
};

} // namespace vp::gui
