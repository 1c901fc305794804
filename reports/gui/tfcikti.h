// The text viewer of text reports: shows the lines, saves, opens, prints and mails them.
#pragma once

#include "forms/gui/tformml.h"

#include <QStringList>

#include <memory>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;

class TFCikti : public vp::gui::TFormML
{
    Q_OBJECT

public:
    TFCikti(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFCikti() override;

    /// The viewer "FCikti" that is open now, if any.
    static TFCikti *openViewer();

    /// The report under its caption (the layout name).
    void setReport(const QString &caption, const QStringList &lines);
    /// The lines as the text shows them now.
    QStringList reportLines() const;

    void FormCreate() override;
    void FormShow() override;
    /// The viewer's font, the Windows line count and font size from the settings.
    void applySettings();

    /// F1: the text into a file of the Text folder, after the user's Yes. True when saved.
    bool ToolButton6Click();
    /// F2 and "Fontu Degistir": the chosen font for the text, kept in the settings.
    void ToolButton9Click();
    /// F3: a saved report into the text.
    void ToolButton1Click();
    /// F4: the print through the system's printer dialog. True when printed.
    bool ToolButton7Click();
    /// F5: raw print on a chosen printer. True when printed; false when cancelled or failed.
    bool ToolButton4Click();
    /// F6.
    void ToolButton5Click();
    /// F7: the report as a mail attachment, to the recipients of the mail form.
    void ToolButton11Click();
    /// F8: the screen and printer settings.
    void ToolButton10Click();
    /// F9.
    void ToolButton2Click();
    /// F1 to F9 unless only Alt is held; true when a key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    /// The line count and the estimated page count of the DOS print.
    void ToolBar1DblClick();

    /// The fixed-pitch font dialog, starting from the text's font; false when cancelled.
    bool chooseFont(QFont &font);

    /// Landscape when the width asks for it: the questions of the page print, answered by the
    /// user. `fontSize` is the print's font size.
    static bool chooseLandscape(TFSDM &module, int width, int limit, bool landscape, int fontSize);
    /// The page print of the lines on a set-up printer, as the settings say.
    bool printLines(QPrinter &printer);

    QPlainTextEdit *M;
    QToolBar *ToolBar1;
    QToolButton *ToolButton6;
    QToolButton *ToolButton9;
    QToolButton *ToolButton1;
    QToolButton *ToolButton7;
    QToolButton *ToolButton4;
    QToolButton *ToolButton11;
    QToolButton *ToolButton10;
    QToolButton *ToolButton2;
    QGroupBox *GroupBox1;
    QLineEdit *ESS;
    QLineEdit *EFB;
    QStatusBar *StatusBar1;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString setting(const QString &key, const QString &defaultValue) const;
    void storeSetting(const QString &key, const QString &value);
    std::unique_ptr<QPrinter> m_printer;
};
