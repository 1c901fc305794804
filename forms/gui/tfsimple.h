// The base of the record dialogs: a title panel, the descendant's panel, Save, Cancel and Help.
#pragma once

#include "forms/gui/formopener.h"
#include "forms/gui/tformml.h"

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

/// A descendant puts its controls on Panel3 in its constructor and re-declares the handlers it
/// needs, calling the inherited one (FormShow first, BtnPostClick after its own checks).
/// Outside the vp namespaces so that its class name is "TFSimple" for inherits().
class TFSimple : public vp::gui::TFormML, public vp::gui::FormOpenTarget
{
    Q_OBJECT

public:
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    /// Opens the help of a dialog: the dialog and the file name (its component name). The help
    /// screen sets it; without one the Help button does nothing.
    using HelpHandler = std::function<void(QWidget *form, const QString &fileName)>;
    static void setHelpHandler(HelpHandler handler);

    TFSimple(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Set by the opener when it shows the dialog modally, and by callers that create and free
    /// the dialog themselves.
    bool modalFlag = false;
    /// The opener's filter text, kept for descendants.
    QString filterText;

    void receiveOpenRequest(const vp::gui::FormOpenRequest &request) override;

    void FormShow() override;
    /// Enter moves the focus to the next control unless a grid has it; true when it was used.
    virtual bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    virtual void BtnPostClick();
    virtual void BtnVazgecClick();
    virtual void SBHelpClick();
    void FormClose(CloseAction &action) override;
    void FormDestroy() override;

    /// Save (and the form's editors) enabled by the USERD row of the code and caption: its EKLE,
    /// or without a row a right level above 0. Only while rights checking is on.
    void ApplyFormRights(const QString &rightsCode, const QString &formCaption);
    /// The caption into Users.Cfg while "Form Adı Kaydet Modu" is on.
    void RegisterFormCaption();

    /// Esc: the cancel path.
    void reject() override;

    QWidget *Panel1;
    QPushButton *btnStartDesign;
    QWidget *Panel44;
    QPushButton *BtnPost;
    QPushButton *BtnVazgec;
    QLabel *Panel2;
    QToolButton *SBHelp;
    QWidget *Panel3;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyEditingState(bool enabled);
};
