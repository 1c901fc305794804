/*
 * Builds the common frame of the record dialogs and routes their buttons, keys and closing.
 * Clicks, Esc and key presses all end in virtual handlers run under vp::runAbortable, so a
 * descendant changes behaviour by overriding the handler. Showing the form copies its caption to
 * the title panel, applies the user's rights where configured and registers the caption. Closing
 * depends on modalFlag, which therefore has to be set before the dialog is shown.
 */
#include "forms/gui/tfsimple.h"

#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/tfsdm.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One handler shared by all dialogs. As a static inside the function it is constructed at the
// first call, so it can be set at any moment of the start-up.
TFSimple::HelpHandler &helpHandler()
{
    static TFSimple::HelpHandler handler;
    return handler;
}

QPushButton *dialogButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // An auto-default button would be pressed by Enter, which here moves the focus. With click
    // focus only, Tab and focusNextChild() pass the buttons by.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

/// An editor that shows or changes a record's value; the filter editors of a grid belong to the
/// grid and are left alone.
bool isRecordEditor(QWidget *w)
{
    // The search covers all ancestors, as a filter editor may sit several levels below its grid.
    // The list grid is recognised by class name, which needs no include here.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView *>(p) || p->inherits("vp::ListGrid"))
            return false;
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
        || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w)
        || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
}

// Starts at the widget itself, since the view can hold the focus directly. The walk ends at the
// window, so a grid in the window that owns this dialog does not count.
bool isGrid(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(p) || p->inherits("vp::ListGrid"))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

} // namespace

void TFSimple::setHelpHandler(HelpHandler handler) { helpHandler() = std::move(handler); }

TFSimple::TFSimple(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
{
    setWindowTitle(u"Dialog"_s);
    resize(484, 384);
    setSizeGripEnabled(false);

    Panel2 = new QLabel(this);
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setMinimumHeight(30);
    SBHelp = new QToolButton(Panel2);
    SBHelp->setObjectName(u"SBHelp"_s);
    SBHelp->setText(u"&Help"_s);
    SBHelp->setAutoRaise(true);
    SBHelp->setFocusPolicy(Qt::NoFocus);
    auto *titleRow = new QHBoxLayout(Panel2);
    titleRow->setContentsMargins(4, 2, 4, 2);
    titleRow->addStretch();
    titleRow->addWidget(SBHelp);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(u"Panel3"_s);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    btnStartDesign = dialogButton(Panel1, u"btnStartDesign"_s, u"Tasarım"_s);
    btnStartDesign->hide();
    Panel44 = new QWidget(Panel1);
    Panel44->setObjectName(u"Panel44"_s);
    BtnPost = dialogButton(Panel44, u"BtnPost"_s, u"&Kaydet"_s);
    BtnVazgec = dialogButton(Panel44, u"BtnVazgec"_s, u"&Vazgeç"_s);
    auto *buttons = new QHBoxLayout(Panel44);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    auto *bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(4, 4, 4, 4);
    bottom->addWidget(btnStartDesign);
    bottom->addStretch();
    bottom->addWidget(Panel44);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel2);
    layout->addWidget(Panel3, 1);
    layout->addWidget(Panel1);

    connect(BtnPost, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnPostClick(); }); });
    connect(BtnVazgec, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnVazgecClick(); }); });
    connect(SBHelp, &QToolButton::clicked, this,
        [this] { vp::runAbortable([this] { SBHelpClick(); }); });
}

void TFSimple::receiveOpenRequest(const vp::gui::FormOpenRequest &request)
{
    filterText = request.filter;
    modalFlag = request.modal;
}

void TFSimple::FormShow()
{
    // Copied at show time because captions are set after this base constructor has run, by
    // descendants and by callers such as TFSifreGir::ask().
    Panel2->setText(windowTitle());
    TFormML::FormShow();
    TFSDM *sdm = module();
    if (sdm && sdm->ReadConfigValue(u"Sipmle Formlar"_s, u"Yetkilendirme"_s, u"0"_s) == u"1"_s)
        ApplyFormRights(vp::loginRightsCode(), windowTitle());
    RegisterFormCaption();
}

void TFSimple::ApplyFormRights(const QString &rightsCode, const QString &formCaption)
{
    TFSDM *sdm = module();
    if (!sdm || !sdm->startup.rightsCheck)
        return;
    sdm->SetStatusBarText(u"User : "_s + rightsCode + u"    Form : "_s + formCaption + u"  ve  "_s
            + formCaption + u" Menu "_s,
        0);
    const std::optional<bool> post = vp::dialogAddRight(*sdm, rightsCode, formCaption);
    // A right found for the dialog decides even when it is false: with right level 5 and a stored
    // false, Save is disabled. The level counts only when no right was found: 0 disables, 1
    // enables.
    const bool enabled = post.value_or(vp::loginState().rightLevel > 0);
    BtnPost->setEnabled(enabled);
    applyEditingState(enabled);
    // Cancel stays usable whatever the rights, so the user can leave the dialog.
    BtnVazgec->setEnabled(true);
}

// Writes the state in both directions: with rights granted, every record editor is enabled,
// including one disabled earlier. A descendant that keeps a field locked has to lock it after the
// inherited FormShow().
void TFSimple::applyEditingState(bool enabled)
{
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w == BtnPost || w == BtnVazgec)
            continue;
        // Views lose only their edit triggers; disabling them would also stop scrolling and
        // selecting.
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            view->setEditTriggers(enabled ? QAbstractItemView::DoubleClicked
                        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                          : QAbstractItemView::NoEditTriggers);
        } else if (isRecordEditor(w)) {
            w->setEnabled(enabled);
        }
    }
}

void TFSimple::RegisterFormCaption()
{
    if (TFSDM *sdm = module())
        sdm->RegisterFormCaption(windowTitle());
}

bool TFSimple::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // Only Ctrl and Alt exclude the key, so Shift+Enter moves the focus too. False leaves the key
    // to its normal handling.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter)
        || shift & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this || isGrid(focus))
        return false;
    focusNextChild();
    return true;
}

void TFSimple::BtnPostClick() { done(mrOk); }

// Cancel returns 2, not zero, so a caller has to compare the result with mrOk instead of testing
// it as true or false.
void TFSimple::BtnVazgecClick() { done(mrCancel); }

void TFSimple::SBHelpClick()
{
    if (const HelpHandler handler = helpHandler())
        handler(this, objectName());
}

// A modal dialog is only hidden, because its creator still reads it, as ask() does. Otherwise the
// request to remove the tab goes out before the form is marked for freeing, while the pointer it
// carries is still valid.
void TFSimple::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    if (modalFlag) {
        // The caller that set the flag frees the dialog itself.
        action = CloseAction::Hide;
        return;
    }
    emit formTabRemovalRequested(this);
    action = CloseAction::Free;
}

void TFSimple::FormDestroy() { TFormML::FormDestroy(); }

// Sent through the Cancel handler instead of QDialog's own, so a descendant's clean-up also runs
// on Esc; the password prompt drops its typed text this way.
void TFSimple::reject()
{
    vp::runAbortable([this] { BtnVazgecClick(); });
}

bool TFSimple::eventFilter(QObject *watched, QEvent *event)
{
    // An unused key press travels on to the parent widgets. Accepting only the one delivered to
    // the focus widget keeps a single press from being handled again on its way up.
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()) {
        auto *w = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (w && w->window() == this) {
            // Stays false when the handler is aborted, and the key then takes the inherited route.
            bool used = false;
            vp::runAbortable([&] { used = FormKeyDown(key->key(), key->modifiers()); });
            if (used)
                return true;
        }
    }
    return TFormML::eventFilter(watched, event);
}
