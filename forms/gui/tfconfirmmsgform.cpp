/*
 * Shows one modal message box and gives back the answer. The static procedures all go through run,
 * which builds a form, sets its kind and message, executes it and deletes it. setMessage chooses
 * between the original and the translated text, and FormShow then measures that text, grows the
 * form and scales buttons and pictures in proportion. Positions come from layOutChildren alone,
 * which reads the current sizes and hidden states, so it has to run again after either changes.
 */
#include "forms/gui/tfconfirmmsgform.h"

#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "forms/translationengine.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    // Least height of the button row and the starting height of Panel1; layOutChildren makes the
    // row higher when its contents need it.
    constexpr int buttonRowHeight = 36;

    // The four pictures share one place, so at most one may be visible; they start hidden and
    // setKind picks one. The icon is asked for at 64 x 64 and scaled to the label, which lets it
    // follow when FormShow resizes the label.
    QLabel *pictureLabel(QWidget *parent, const QString &name, QStyle::StandardPixmap pixmap)
    {
        auto *label = new QLabel(parent);
        label->setObjectName(name);
        label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(64, 64));
        label->setScaledContents(true);
        label->setGeometry(12, 17, 37, 40);
        label->hide();
        return label;
    }

    // A plain frame does not paint its background, so the red of the palette shows only with
    // autoFillBackground on. The edge has no size yet; layOutChildren gives it one.
    QFrame *redEdge(QWidget *parent, const QString &name)
    {
        auto *edge = new QFrame(parent);
        edge->setObjectName(name);
        edge->setAutoFillBackground(true);
        QPalette p = edge->palette();
        p.setColor(QPalette::Window, Qt::red);
        edge->setPalette(p);
        edge->hide();
        return edge;
    }

    // The size of 75 x 25 is also the measure from which FormShow works out how far a button grows
    // with the form.
    QPushButton *rowButton(QWidget *parent, const QString &name, const QString &caption)
    {
        auto *button = new QPushButton(caption, parent);
        button->setObjectName(name);
        button->resize(75, 25);
        return button;
    }

} // namespace

// Builds all children before the closing layOutChildren, which dereferences nearly every one of
// them. The early resize does no harm, because Qt holds back the resize event of a hidden widget
// until it is shown.
TFConfirmMsgForm::TFConfirmMsgForm(
    TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
{
    setObjectName(u"FConfirmMsgForm"_s);
    setWindowTitle(u"Message"_s);
    // CustomizeWindowHint drops the default title bar buttons, so only the title is asked for and
    // the box is answered through its own buttons or the keyboard.
    setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    QFont tahoma(u"Tahoma"_s);
    tahoma.setPointSize(font().pointSize());
    setFont(tahoma);
    resize(424, 120);
    setMessageForm(true);

    cxScrollBox1 = new QWidget(this);
    cxScrollBox1->setObjectName(u"cxScrollBox1"_s);
    Image1 = pictureLabel(cxScrollBox1, u"Image1"_s, QStyle::SP_MessageBoxQuestion);
    Image2 = pictureLabel(cxScrollBox1, u"Image2"_s, QStyle::SP_MessageBoxInformation);
    Image3 = pictureLabel(cxScrollBox1, u"Image3"_s, QStyle::SP_MessageBoxCritical);
    Image4 = pictureLabel(cxScrollBox1, u"Image4"_s, QStyle::SP_MessageBoxWarning);

    cxScrollBox2 = new QScrollArea(cxScrollBox1);
    cxScrollBox2->setObjectName(u"cxScrollBox2"_s);
    cxScrollBox2->setFrameShape(QFrame::NoFrame);
    // The area does not size its contents; setMessage and FormShow must resize m_messageArea
    // themselves, or a long message could not be scrolled to its end.
    cxScrollBox2->setWidgetResizable(false);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    m_messageArea = new QWidget;
    lblmsg = new QLabel(m_messageArea);
    lblmsg->setObjectName(u"lblmsg"_s);
    // Messages carry SQL and paths: shown as they are, never as markup.
    lblmsg->setTextFormat(Qt::PlainText);
    lblmsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont sans(u"MS Sans Serif"_s);
    sans.setPointSize(font().pointSize());
    lblmsg->setFont(sans);
    lblmsg->move(0, 17);
    cxScrollBox2->setWidget(m_messageArea);

    Panel2 = new QFrame(cxScrollBox1);
    Panel2->setObjectName(u"Panel2"_s);
    BtnPost = rowButton(Panel2, u"BtnPost"_s, u"&Evet"_s);
    BtnPost->setDefault(true);
    btnNo = rowButton(Panel2, u"btnNo"_s, u"&Hayır"_s);
    btnCancel = rowButton(Panel2, u"btnCancel"_s, u"&Vazgeç"_s);
    btnCancel->hide();
    Panel1 = new QFrame(Panel2);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setGeometry(0, 0, 40, buttonRowHeight);
    BitBtn1 = new QToolButton(Panel1);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setAutoRaise(true);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    BitBtn1->setToolTip(u"Mesajı clipboarda kopyalar."_s);

    pLeft = redEdge(this, u"pLeft"_s);
    pRight = redEdge(this, u"pRight"_s);
    pTop = redEdge(this, u"pTop"_s);
    pBottom = redEdge(this, u"pBottom"_s);

    // The number given to done is what exec returns in run; the yes/no questions compare it with
    // mrOk, so any other way of closing counts as No.
    connect(BtnPost, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    layOutChildren();
}

QLabel *TFConfirmMsgForm::picture(Picture which) const
{
    switch (which) {
    case Picture::Question:
        return Image1;
    case Picture::Information:
        return Image2;
    case Picture::Error:
        return Image3;
    case Picture::Warning:
        return Image4;
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

// Asks isHidden and not isVisible, since a child of a form not yet shown is never visible, even
// after setKind has switched the frame on.
bool TFConfirmMsgForm::hasRedFrame() const { return !pLeft->isHidden(); }

// The captions set here are Turkish, and FormShow looks for exactly these texts when it changes
// them to English. Hiding or showing btnNo moves BtnPost, hence the new layout at the end.
void TFConfirmMsgForm::setKind(Picture which, bool frame)
{
    for (QLabel *image : { Image1, Image2, Image3, Image4 })
        image->setVisible(image == picture(which));
    m_question = which == Picture::Question;
    BtnPost->setText(m_question ? u"&Evet"_s : u"&Tamam"_s);
    btnNo->setText(u"&Hayır"_s);
    btnNo->setVisible(m_question);
    for (QFrame *edge : { pLeft, pRight, pTop, pBottom })
        edge->setVisible(frame);
    layOutChildren();
}

// The lookup uses the unfilled text, because a text with its arguments already in it would not
// match a dictionary key; fill is applied afterwards to whichever text was chosen. The original
// stays when the language is Turkish, there is no dictionary, or the lookup fails or finds
// nothing.
void TFConfirmMsgForm::setMessage(const QString &untranslated, const Formatter &fill)
{
    setMessageText(untranslated);
    QString shown = fill ? fill(untranslated) : untranslated;
    if (vp::loginState().notTurkish && dictionary()) {
        QString translation;
        try {
            dictionary()->LookupTranslation(untranslated, true, translation);
        } catch (const vp::sql::SqlError &error) {
            // The message itself must still be seen when the dictionary cannot be read.
            if (module())
                module()->AddSqlTrace(u"Translate : "_s + error.message());
            translation.clear();
        }
        // A translation equal to the original once Turkish letters are folded counts as no
        // translation, which keeps the original spelling on the label.
        if (!translation.trimmed().isEmpty()
            && FoldTurkishLetters(translation) != FoldTurkishLetters(untranslated))
            shown = fill ? fill(translation) : translation;
    }
    lblmsg->setText(shown);
    lblmsg->adjustSize();
    // QRect::right() is x + width - 1, so a label at 0 with width 200 gives 199 and the area needs
    // the added 1.
    m_messageArea->resize(lblmsg->geometry().right() + 1, lblmsg->geometry().bottom() + 1);
}

void TFConfirmMsgForm::FormCreate() { TFormML::FormCreate(); }

void TFConfirmMsgForm::FormShow()
{
    // The message is a whole sentence of the dictionary's messages, not a text of the form.
    const QString message = lblmsg->text();
    // Emptied so that the base form's show finds nothing to work on here; the finished text,
    // arguments included, is put back right after.
    lblmsg->clear();
    TFormML::FormShow();
    lblmsg->setText(message);
    lblmsg->adjustSize();

    // Records how many times each control fits into the form before it grows. From 424 x 120 a 75
    // x 25 button gives 5 and 4. The inner qMax prevents a division by zero, the outer one keeps
    // the ratios usable as divisors further down.
    const int buttonsW = qMax(1, width() / qMax(1, BtnPost->width()));
    const int buttonsH = qMax(1, height() / qMax(1, BtnPost->height()));
    const int panelW = qMax(1, width() / qMax(1, Panel1->width()));
    const int panelH = qMax(1, height() / qMax(1, Panel1->height()));
    const int pictureW = qMax(1, width() / qMax(1, Image1->width()));
    const int pictureH = qMax(1, height() / qMax(1, Image1->height()));

    if (vp::loginState().notTurkish) {
        // Only the two captions given by setKind are replaced; another text on the button is left
        // alone.
        if (BtnPost->text() == u"&Evet"_s)
            BtnPost->setText(u"&Yes"_s);
        else if (BtnPost->text() == u"&Tamam"_s)
            BtnPost->setText(u"&OK"_s);
        btnNo->setText(u"&No"_s);
    }
    setWindowTitle(vp::programIdentity().programName + u" Message"_s);

    const QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect desk = scr ? scr->geometry() : QRect(0, 0, 1024, 768);
    // Centred with the old width first, because the width test below starts from this x. Adding
    // the screen's origin keeps the box on its own screen when there are several.
    move(desk.x() + (desk.width() - width()) / 2, desk.y() + (desk.height() - height()) / 2);

    int w = width();
    // Room for the text, the offset of the scroll box and a margin. On a 1920 wide screen a 424
    // wide form stands at x 748: a wanted width of 506 is taken as it is, while 1306 would pass
    // the edge and becomes 1820.
    const int wanted = lblmsg->geometry().right() + cxScrollBox2->x() + 50;
    if (wanted > 450) {
        w = wanted;
        if (x() - desk.x() + w > desk.width())
            w = desk.width() - 100;
    }
    // The label does not wrap, so line breaks alone decide the number of lines; a text without one
    // counts as one line.
    const int lines = int(lblmsg->text().count(u'\n')) + 1;
    const int lineHeight = lblmsg->fontMetrics().height();
    // The text's height is added to the present height. Three lines of 16 pixels on a form 120
    // high give 48 + 120 + 2 = 170.
    int h = lines * lineHeight + height() + 2;
    // A box taller than the screen is cut to it. The label keeps the full height of its lines, so
    // the rest is reached by scrolling.
    if (h > desk.height()) {
        h = desk.height();
        lblmsg->resize(lblmsg->width(), lines * lineHeight);
    }
    if (lblmsg->y() < 17)
        lblmsg->move(lblmsg->x(), 17);
    m_messageArea->resize(lblmsg->geometry().right() + 1, lblmsg->geometry().bottom() + 1);
    resize(w, h);

    // The ratios taken before growth now turn the new size into control sizes: with 424 x 170 and
    // ratios 5 and 4 a button becomes 84 x 42.
    const QSize button(w / buttonsW, h / buttonsH);
    for (QPushButton *b : { BtnPost, btnNo, btnCancel })
        b->resize(button);
    for (QLabel *image : { Image1, Image2, Image3, Image4 })
        image->resize(w / pictureW, h / pictureH);
    Panel1->resize(w / panelW, h / panelH);
    layOutChildren();
    // Centred again, since the form has its final size only now.
    move(desk.x() + (desk.width() - width()) / 2, desk.y() + (desk.height() - height()) / 2);

    if (m_question) {
        raise();
        activateWindow();
    }
}

// Copies what the user sees, translated and filled in, not the original text kept by
// setMessageText.
void TFConfirmMsgForm::BitBtn1Click() { QGuiApplication::clipboard()->setText(lblmsg->text()); }

void TFConfirmMsgForm::resizeEvent(QResizeEvent *event)
{
    TFormML::resizeEvent(event);
    layOutChildren();
}

// Needs the buttons, Panel1 and Image1 to have their sizes already, as it derives the row height
// and the left side of the message from them.
void TFConfirmMsgForm::layOutChildren()
{
    const int w = width(), h = height();
    cxScrollBox1->setGeometry(0, 0, w, h);
    // The row holds its buttons even when they grew with a tall message.
    const int rowH = std::max({ buttonRowHeight, BtnPost->height() + 10, Panel1->height() });
    Panel2->setGeometry(0, h - rowH, w, rowH);
    int right = w - 8;
    // Goes from right to left and skips hidden buttons without leaving a gap. At width 424 with 75
    // wide buttons btnNo lands at 341 and BtnPost at 260.
    for (QPushButton *b : { btnCancel, btnNo, BtnPost }) {
        if (b->isHidden())
            continue;
        b->move(right - b->width(), (rowH - b->height()) / 2);
        right -= b->width() + 6;
    }
    Panel1->move(0, (rowH - Panel1->height()) / 2);
    BitBtn1->setGeometry((Panel1->width() - 24) / 2, (Panel1->height() - 24) / 2, 24, 24);
    const int boxLeft = 12 + Image1->width() + 7;
    cxScrollBox2->setGeometry(boxLeft, 4, qMax(10, w - boxLeft - 8), qMax(10, h - rowH - 8));
    pTop->setGeometry(0, 0, w, 1);
    pBottom->setGeometry(0, h - 1, w, 1);
    pLeft->setGeometry(0, 0, 1, h);
    pRight->setGeometry(w - 1, 0, 1, h);
    // The edges lie over the scroll box, which fills the whole form, and must be on top of it to
    // be seen.
    for (QFrame *edge : { pLeft, pRight, pTop, pBottom })
        edge->raise();
}

int TFConfirmMsgForm::run(TFSDM *module, vp::TranslationEngine *dictionary, Picture which,
    bool frame, const QString &untranslated, const Formatter &fill)
{
    // exec runs its own event loop, in which the form could be destroyed; QPointer then turns null
    // and the delete does nothing.
    QPointer<TFConfirmMsgForm> form = new TFConfirmMsgForm(module, dictionary);
    form->setKind(which, frame);
    form->setMessage(untranslated, fill);
    const int result = form->exec();
    delete form.data();
    return result;
}

bool TFConfirmMsgForm::AskYesNo(
    TFSDM *module, vp::TranslationEngine *dictionary, const QString &text)
{
    return run(module, dictionary, Picture::Question, false, text, {}) == mrOk;
}

bool TFConfirmMsgForm::AskYesNoFmt(
    TFSDM *module, vp::TranslationEngine *dictionary, const QString &format, const Formatter &fill)
{
    return run(module, dictionary, Picture::Question, false, format, fill) == mrOk;
}

void TFConfirmMsgForm::ShowInfo(
    TFSDM *module, vp::TranslationEngine *dictionary, const QString &text)
{
    run(module, dictionary, Picture::Information, false, text, {});
}

void TFConfirmMsgForm::ShowInfoFmt(
    TFSDM *module, vp::TranslationEngine *dictionary, const QString &format, const Formatter &fill)
{
    run(module, dictionary, Picture::Information, false, format, fill);
}

void TFConfirmMsgForm::ShowWarning(
    TFSDM *module, vp::TranslationEngine *dictionary, const QString &text)
{
    run(module, dictionary, Picture::Warning, false, text, {});
}

void TFConfirmMsgForm::ShowError(
    TFSDM *module, vp::TranslationEngine *dictionary, const QString &text)
{
    run(module, dictionary, Picture::Error, true, text, {});
}

void TFConfirmMsgForm::ShowWarningFmt(
    TFSDM *module, vp::TranslationEngine *dictionary, const QString &format, const Formatter &fill)
{
    run(module, dictionary, Picture::Warning, false, format, fill);
}

void TFConfirmMsgForm::ShowErrorFmt(
    TFSDM *module, vp::TranslationEngine *dictionary, const QString &format, const Formatter &fill)
{
    run(module, dictionary, Picture::Error, false, format, fill);
}

// The exception is thrown after the box has closed, so the user has seen the message before the
// caller's remaining steps are skipped.
void TFConfirmMsgForm::ShowErrorAndAbort(
    TFSDM *module, vp::TranslationEngine *dictionary, const QString &text)
{
    ShowError(module, dictionary, text);
    throw vp::SilentAbort();
}

void TFConfirmMsgForm::ShowErrorFmtAndAbort(
    TFSDM *module, vp::TranslationEngine *dictionary, const QString &format, const Formatter &fill)
{
    ShowErrorFmt(module, dictionary, format, fill);
    throw vp::SilentAbort();
}

} // namespace vp::gui
