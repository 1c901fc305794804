// The program's own message box: picture, whole-sentence translation, growth with its text.
#pragma once

#include "forms/gui/tformml.h"

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace vp::gui {

class TFConfirmMsgForm : public TFormML
{
    Q_OBJECT

public:
    /// The modal results of the buttons.
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrNo = 7 };
    /// The four pictures, in the order of the form's Image1 to Image4.
    enum class Picture { Question, Information, Error, Warning };

    /// Fills a format with its arguments; the formatted procedures apply it to the format and to
    /// its translation alike.
    using Formatter = std::function<QString(const QString &format)>;

    TFConfirmMsgForm(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    // Each creates the dialog without an owner, shows it modally and frees it.
    static bool AskYesNo(TFSDM *module, vp::TranslationEngine *dictionary, const QString &text);
    static bool AskYesNoFmt(TFSDM *module, vp::TranslationEngine *dictionary, const QString &format,
        const Formatter &fill);
    static void ShowInfo(TFSDM *module, vp::TranslationEngine *dictionary, const QString &text);
    static void ShowInfoFmt(TFSDM *module, vp::TranslationEngine *dictionary, const QString &format,
        const Formatter &fill);
    static void ShowWarning(TFSDM *module, vp::TranslationEngine *dictionary, const QString &text);
    /// The error box with the red frame, then vp::SilentAbort.
    [[noreturn]] static void ShowErrorAndAbort(
        TFSDM *module, vp::TranslationEngine *dictionary, const QString &text);
    [[noreturn]] static void ShowErrorFmtAndAbort(TFSDM *module, vp::TranslationEngine *dictionary,
        const QString &format, const Formatter &fill);
    /// The error box with the red frame; the caller ends the operation.
    static void ShowError(TFSDM *module, vp::TranslationEngine *dictionary, const QString &text);
    /// The boxes of formatted texts that the user interaction shows for its caller.
    static void ShowWarningFmt(TFSDM *module, vp::TranslationEngine *dictionary,
        const QString &format, const Formatter &fill);
    static void ShowErrorFmt(TFSDM *module, vp::TranslationEngine *dictionary,
        const QString &format, const Formatter &fill);

    /// Puts the message on the label: the text filled by `fill` (when given), or the dictionary's
    /// translation of the untranslated text as a message when it differs from the text's key.
    void setMessage(const QString &untranslated, const Formatter &fill = {});
    /// Chooses the picture, the buttons (a question has "&Evet" and "&Hayır", any other box one
    /// "&Tamam") and the red frame.
    void setKind(Picture picture, bool frame);

    void FormCreate() override;
    void FormShow() override;
    /// Copies the message to the clipboard.
    void BitBtn1Click();

    QLabel *messageLabel() const { return lblmsg; }
    QPushButton *yesButton() const { return BtnPost; }
    QPushButton *noButton() const { return btnNo; }
    QPushButton *cancelButton() const { return btnCancel; }
    QToolButton *copyButton() const { return BitBtn1; }
    QScrollArea *messageBox() const { return cxScrollBox2; }
    QLabel *picture(Picture which) const;
    bool hasRedFrame() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static int run(TFSDM *module, vp::TranslationEngine *dictionary, Picture picture, bool frame,
        const QString &untranslated, const Formatter &fill);
    void layOutChildren();

    QWidget *cxScrollBox1;
    QLabel *Image1;
    QLabel *Image2;
    QLabel *Image3;
    QLabel *Image4;
    QFrame *pLeft;
    QFrame *pRight;
    QFrame *pTop;
    QFrame *pBottom;
    QFrame *Panel2;
    QPushButton *BtnPost;
    QPushButton *btnNo;
    QPushButton *btnCancel;
    QFrame *Panel1;
    QToolButton *BitBtn1;
    QScrollArea *cxScrollBox2;
    QWidget *m_messageArea;
    QLabel *lblmsg;
    bool m_question = false;
};

} // namespace vp::gui
