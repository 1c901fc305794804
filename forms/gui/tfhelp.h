// The help window of a form: the supplied help text and the user's own notes.
#pragma once

#include "forms/gui/tformml.h"

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextEdit;

/// "Help": one window for the whole program, kept when it closes; a form's help button sets its
/// component name on LDosya and shows it without waiting.
class TFHelp : public vp::gui::TFormML
{
    Q_OBJECT

public:
    TFHelp(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The one help window (made when there is none), showing the help of the component.
    static TFHelp *showHelp(TFSDM *module, vp::TranslationEngine *dictionary,
        const QString &componentName, QWidget *callingForm = nullptr);
    /// The window showHelp made, if it still exists.
    static TFHelp *instance();

    void FormShow() override;
    /// "Kaydet": after the question, the help text and the notes are saved.
    void KaydetClick();
    /// "Yazılabilir Yap": the help text becomes editable.
    void Yazlabilir1Click();
    /// "&Close" and Esc: changed notes are saved after the question; No keeps the window open.
    void BtnKapatClick();

    /// The help file shown: the Help folder and the component name.
    QString helpPath() const { return m_helpPath; }

    QLabel *LDosya;
    QTabWidget *PageControl1;
    QTextEdit *HelpText;
    QTextEdit *KullaniciText;
    QPushButton *BtnKapat;
    QAction *Kaydet;
    QAction *Yazlabilir1;

    void reject() override;

private:
    bool save(const QString &path, const QTextEdit *editor);
    QString m_helpPath;
};

namespace vp::gui {

/// The Help button of the dialogs opens the help window on the dialog's component name.
void installHelpWindow();

} // namespace vp::gui
