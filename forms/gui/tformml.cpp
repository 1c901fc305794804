/*
 * Turns Qt's show, close, key, mouse and deferred-delete events into the form's own virtual
 * handlers. The first show runs FormCreate and then FormShow, done() runs FormClose to learn
 * whether the form hides, stays open or is freed, and the deferred delete runs FormDestroy while
 * the descendant still exists. The flags m_created and m_destroyed let the first and last steps
 * run once, and m_execDepth keeps a form under exec() from freeing itself. A filter on the whole
 * application feeds FormKeyUp and the caption editor, so eventFilter first has to sort out the
 * events of this window.
 */
#include "forms/gui/tformml.h"

#include "core/gui/formplacement.h"
#include "core/loginstate.h"
#include "core/tfsdm.h"
#include "forms/gui/formtranslator.h"
#include "forms/listformtools.h"
#include "forms/translationengine.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendar>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    // Name of the dynamic property that a solar picker carries. Its value is the object name of
    // the covered editor, and its mere presence tells createSolarPickers to leave that widget
    // alone.
    const char *const solarEditorProperty = "solarEditor";

    /// Runs a handler that Qt calls as vp::runUserAction does; the module is reached only for an
    /// error (a form may outlive it), and a form without one leaves the error to the application.
    template <typename Body> void guarded(TFSDM *module, Body &&body)
    {
        try {
            vp::runAbortable(body);
        } catch (const std::exception &error) {
            // With no module there is no ui to report through, so the same exception travels on.
            if (!module)
                throw;
            vp::showActionError(module->ui(), error);
        }
    }

    // QLabel and the scroll areas descend from QFrame, so a cast to QFrame would also accept lists
    // and text editors. Comparing the meta-object lets in a plain QFrame and nothing derived from
    // it.
    bool isCaptionControl(const QWidget *w)
    {
        return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
            || qobject_cast<const QGroupBox *>(w) || w->metaObject() == &QFrame::staticMetaObject;
    }

} // namespace

// A null control fails the casts and gives an empty string.
QString controlCaption(const QWidget *control)
{
    if (auto *w = qobject_cast<const QLabel *>(control))
        return w->text();
    if (auto *w = qobject_cast<const QAbstractButton *>(control))
        return w->text();
    if (auto *w = qobject_cast<const QGroupBox *>(control))
        return w->title();
    return control ? control->windowTitle() : QString();
}

// Tests the same kinds in the same order as controlCaption, so the text that one reads is the text
// the other replaces. A null control is ignored.
void setControlCaption(QWidget *control, const QString &caption)
{
    if (auto *w = qobject_cast<QLabel *>(control))
        w->setText(caption);
    else if (auto *w = qobject_cast<QAbstractButton *>(control))
        w->setText(caption);
    else if (auto *w = qobject_cast<QGroupBox *>(control))
        w->setTitle(caption);
    else if (control)
        control->setWindowTitle(caption);
}

// FormCreate is not called from here: during construction a virtual call would stop at this class
// and miss the descendant's override. It waits for the first show.
TFormML::TFormML(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_dictionary(dictionary)
{
    setWindowTitle(u"FormML"_s);
    // Key preview: the form sees every key released in it before its controls do.
    qApp->installEventFilter(this);
}

TFormML::~TFormML()
{
    // Covers a form that goes without a deferred delete, such as one deleted directly. The
    // descendant's part is already destroyed at this point, so only the base FormDestroy can run,
    // and the qualified call says so.
    if (!m_destroyed) {
        m_destroyed = true;
        guarded(m_module, [this] { TFormML::FormDestroy(); });
    }
}

void TFormML::ensureCreated()
{
    if (m_created)
        return;
    // Set before the call, so a FormCreate that fails or shows the form again is not run a second
    // time.
    m_created = true;
    guarded(m_module, [this] { FormCreate(); });
}

void TFormML::runDestroy()
{
    if (m_destroyed)
        return;
    // Set before the call as well: the destructor that follows sees it and does not notify the
    // caller twice.
    m_destroyed = true;
    guarded(m_module, [this] { FormDestroy(); });
}

void TFormML::FormCreate()
{
    for (int i = 0; i < 8; ++i) {
        auto *node = new QFrame(this);
        node->setObjectName(u"Node"_s + QString::number(i));
        node->setFrameShape(QFrame::NoFrame);
        // A frame without a border paints nothing of its own. The black Window colour appears only
        // because the background is filled.
        node->setAutoFillBackground(true);
        QPalette p = node->palette();
        p.setColor(QPalette::Window, Qt::black);
        node->setPalette(p);
        node->setFixedSize(5, 5);
        // Opposite handles resize along the same axis, so four cursors serve eight handles: 0 (top
        // left) and 4 (bottom right) both take the first one, 3 (right) and 7 (left) both take the
        // last.
        static const Qt::CursorShape cursors[4]
            = { Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor };
        node->setCursor(cursors[i % 4]);
        node->hide();
        m_handles << node;
    }
    if (vp::loginState().persianCalendar && (inherits("TFStdDev") || inherits("TFSimple")))
        createSolarPickers();
}

// Puts a Jalali picker in the place of each visible date editor and keeps the two in step. The
// editor stays alive behind it, and both hold the same QDate: 21 March 2021 reads 1400.01.01 in
// the picker.
void TFormML::createSolarPickers()
{
    const QList<QDateEdit *> editors = findChildren<QDateEdit *>();
    for (QDateEdit *editor : editors) {
        // isHidden() is true for an editor hidden on its own, not for one that merely lies on a
        // tab page behind another, so editors on back pages get their picker too.
        if (editor->isHidden() || editor->property(solarEditorProperty).isValid())
            continue;
        QWidget *parent = editor->parentWidget();
        auto *picker = new QDateEdit(parent);
        picker->setCalendar(QCalendar(QCalendar::System::Jalali));
        picker->setDisplayFormat(u"yyyy.MM.dd"_s);
        picker->setObjectName(u"PERS_"_s + editor->objectName());
        picker->setProperty(solarEditorProperty, editor->objectName());
        picker->setGeometry(editor->geometry());
        picker->setDate(editor->date());
        // replaceWidget hands back the layout item of the old widget, which the caller must
        // delete; the editor itself is not freed by that. Without a layout the copied geometry
        // alone places the picker.
        if (QLayout *layout = parent ? parent->layout() : nullptr)
            delete layout->replaceWidget(editor, picker);
        editor->hide();
        // This runs inside the form's show event. A child created under a parent that is already
        // visible stays hidden until it is shown explicitly.
        picker->show();
        // Each side follows the other; the guard on equal dates ends the echo.
        connect(editor, &QDateEdit::dateChanged, picker, [picker](QDate date) {
            if (picker->date() != date)
                picker->setDate(date);
        });
        connect(picker, &QDateEdit::dateChanged, editor, [editor](QDate date) {
            if (editor->date() != date)
                editor->setDate(date);
        });
        m_solarPickers << picker;
    }
}

// Null when the opener is gone, since the pointer is guarded, or when it is a widget of another
// kind.
TFormML *TFormML::notifiedForm() const { return qobject_cast<TFormML *>(m_callingForm.data()); }

void TFormML::FormShow()
{
    // Finds who is to be told. The opener itself comes first if it has the handler set; otherwise
    // the search climbs from its parent, and the first TFormML met decides, with or without a
    // handler. Forms further up are not asked.
    auto callerOf = [this](auto member) -> TFormML * {
        if (TFormML *caller = notifiedForm(); caller && caller->*member)
            return caller;
        if (!m_callingForm)
            return nullptr;
        for (QWidget *w = m_callingForm->parentWidget(); w; w = w->parentWidget())
            if (auto *form = qobject_cast<TFormML *>(w))
                return form->*member ? form : nullptr;
        return nullptr;
    };
    // The order counts: captions set by the caller's handler are in place when TranslateForm runs,
    // and the window title below is taken from mnuFormCaption after translation.
    if (TFormML *caller = callerOf(&TFormML::StdFormOnShow))
        caller->StdFormOnShow(this);
    if (m_dictionary)
        TranslateForm(*m_dictionary, this);
    if (!m_messageForm) {
        QObject *item = findChild<QObject *>(u"mnuFormCaption"_s);
        if (auto *action = qobject_cast<QAction *>(item))
            setWindowTitle(action->text());
        else if (auto *widget = qobject_cast<QWidget *>(item))
            setWindowTitle(controlCaption(widget));
    }
}

void TFormML::FormClose(CloseAction &action)
{
    // The placement is saved only when the first setting reads "0" and the second "1". Any other
    // pair of values leaves the stored placement as it was.
    if (m_module
        && m_module->ReadConfigValue(u"StdForm"_s, u"Form Boyutu Max Olsun"_s, u"0"_s) == u"0"_s
        && m_module->ReadConfigValue(u"StdForm"_s, u"Form Boyutlarını Otomatik Kaydet"_s, u"0"_s)
            == u"1"_s) {
        try {
            SaveFormPlacement(*m_module, *this);
        } catch (const vp::sql::SqlError &error) {
            // A message dialog that reported this would close into the same failure again.
            if (m_messageForm)
                m_module->AddSqlTrace(error.message());
            else
                throw;
        }
    }
    // Descendants of TFStdDev keep the action they were given, which is Hide when done() calls.
    // Other forms ask to be freed. An exception above skips this line.
    if (!inherits("TFStdDev"))
        action = CloseAction::Free;
}

void TFormML::FormDestroy()
{
    // The same search as in FormShow, this time for StdFormOnDestroy.
    TFormML *caller = notifiedForm();
    if (!caller || !caller->StdFormOnDestroy) {
        caller = nullptr;
        for (QWidget *w = m_callingForm ? m_callingForm->parentWidget() : nullptr; w;
             w = w->parentWidget())
            if (auto *form = qobject_cast<TFormML *>(w)) {
                caller = form->StdFormOnDestroy ? form : nullptr;
                break;
            }
    }
    if (caller)
        caller->StdFormOnDestroy(this);
    if (!m_messageForm)
        emit formTabRemovalRequested(this);
    // Only the list is emptied. The pickers are child widgets and go with their parents.
    m_solarPickers.clear();
}

void TFormML::FormKeyUp(int key, Qt::KeyboardModifiers shift)
{
    // Exactly Ctrl and Alt: with Shift held as well, neither shortcut reacts.
    const bool ctrlAlt = shift.testFlag(Qt::ControlModifier) && shift.testFlag(Qt::AltModifier)
        && !shift.testFlag(Qt::ShiftModifier);
    if (!ctrlAlt)
        return;
    if (key == Qt::Key_L) {
        emit dictionaryEditorRequested(this);
    } else if (key == Qt::Key_Y && m_module && m_module->AskSystemPassword()) {
        const QString caption = windowTitle();
        emit rightsEditorRequested(caption, vp::formRightsFilter(caption));
    }
}

void TFormML::Label20DblClick(QObject *sender)
{
    if (auto *w = qobject_cast<QWidget *>(sender))
        EditControlTranslation(w);
}

// The text goes in as the proposal and comes back changed only if the box is accepted.
bool TFormML::askNewCaption(const QString &title, const QString &prompt, QString &text)
{
    QInputDialog box(this);
    box.setObjectName(u"FYeniEtiket"_s);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(text);
    if (box.exec() != QDialog::Accepted)
        return false;
    text = box.textValue();
    return true;
}

void TFormML::EditControlTranslation(QWidget *control)
{
    if (!m_module || !m_dictionary || !control)
        return;
    // The language is trimmed and upper-cased first, so " tr " also counts as TR and ends the edit
    // here.
    if (vp::loginState().language.trimmed().toUpper() == u"TR"_s)
        return;
    if (m_module->ReadConfigValue(u"Language"_s, u"Etikete DblClick Ile Translation Gir"_s, u"1"_s)
        != u"1"_s)
        return;
    // A message is stored under the form's whole message text. For other captions
    // FindDictionaryKey works out the key from the caption on screen, which may already be a
    // translation.
    const bool message = m_messageForm || qstrcmp(metaObject()->className(), "TFMesajForm") == 0;
    const QString current = controlCaption(control);
    QString key = m_messageText;
    if (!message)
        m_dictionary->FindDictionaryKey(current, key);
    QString text = current;
    if (!askNewCaption(m_module->TranslateText(u"Yeni Etiket"_s), key, text))
        return;
    // The comparison is with the key, not with the current caption, so accepting an existing
    // translation unchanged saves it again, while typing the key itself saves nothing.
    if (text.isEmpty() || text == key)
        return;
    // Stored first: if saving throws, the control keeps its old caption.
    m_dictionary->SaveTranslation(key, message, text);
    setControlCaption(control, text);
}

void TFormML::placeDesignHandles(QWidget *control)
{
    m_selected = control;
    if (!control || m_handles.size() != 8)
        return;
    // The handles are children of the form, while the control may sit deep inside other widgets,
    // so its corner is converted to form coordinates.
    const QPoint at = control->mapTo(this, QPoint(0, 0));
    const int l = at.x(), t = at.y(), w = control->width(), h = control->height();
    // Clockwise from the top left, the order the cursors rely on. Subtracting 2 centres a 5-pixel
    // handle on the edge: for a control at (100, 50), 80 wide, the top handles start at x 98, 138
    // and 178.
    const QPoint corners[8] = { { l - 2, t - 2 }, { l + w / 2 - 2, t - 2 }, { l + w - 2, t - 2 },
        { l + w - 2, t + h / 2 - 2 }, { l + w - 2, t + h - 2 }, { l + w / 2 - 2, t + h - 2 },
        { l - 2, t + h - 2 }, { l - 2, t + h / 2 - 2 } };
    for (int i = 0; i < 8; ++i) {
        m_handles[i]->move(corners[i]);
        m_handles[i]->show();
        m_handles[i]->raise();
    }
}

void TFormML::hideDesignHandles()
{
    for (QFrame *node : std::as_const(m_handles))
        node->hide();
}

int TFormML::exec()
{
    // The caller of a modal form owns it: closing it must not free it under the caller.
    ++m_execDepth;
    // The form may be deleted while its event loop runs; the counter is touched only if it still
    // exists.
    const QPointer<TFormML> self(this);
    const int result = QDialog::exec();
    if (self)
        --m_execDepth;
    return result;
}

void TFormML::done(int result)
{
    CloseAction action = CloseAction::Hide;
    bool ran = false;
    guarded(m_module, [&] {
        FormClose(action);
        ran = true;
    });
    // A FormClose that did not finish may have changed the action already. Falling back to Hide
    // still closes the form but does not free it.
    if (!ran)
        action = CloseAction::Hide;
    // QDialog::done is not reached here, so the form stays open and a running exec() goes on
    // waiting. The same holds for Minimize below.
    if (action == CloseAction::None)
        return;
    if (action == CloseAction::Minimize) {
        showMinimized();
        return;
    }
    // With this attribute Qt frees the closed dialog by a deferred delete, which event() turns
    // into runDestroy.
    if (action == CloseAction::Free && m_execDepth == 0)
        setAttribute(Qt::WA_DeleteOnClose);
    QDialog::done(result);
}

bool TFormML::event(QEvent *event)
{
    // Must come before the base call, which deletes the object. Here the form is still whole, so
    // the descendant's FormDestroy is reached.
    if (event->type() == QEvent::DeferredDelete)
        runDestroy();
    return QDialog::event(event);
}

void TFormML::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. It is not a new opening, so FormShow does not run for it.
    if (!event->spontaneous()) {
        ensureCreated();
        guarded(m_module, [this] { FormShow(); });
    }
    QDialog::showEvent(event);
}

bool TFormML::captionEditorWanted(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // The handles are plain frames and would pass as caption controls themselves, so they are
    // ruled out by name of list membership.
    if (!w || w->window() != this || m_handles.contains(w) || !isCaptionControl(w))
        return false;
    const auto mods = static_cast<QMouseEvent *>(event)->modifiers();
    return mods.testFlag(Qt::ControlModifier) && mods.testFlag(Qt::ShiftModifier);
}

bool TFormML::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease: {
        auto *w = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        // A key held down sends repeated releases; only the final one counts.
        if (!w || w->window() != this || key->isAutoRepeat())
            break;
        // A key that travels up to its parents is seen once: at the focus widget, or at the
        // form itself when the focus is elsewhere.
        QWidget *focus = QApplication::focusWidget();
        const bool focusHere = focus && focus->window() == this;
        if (w == focus || (w == this && !focusHere)) {
            const int code = key->key();
            const auto mods = key->modifiers();
            guarded(m_module, [&] { FormKeyUp(code, mods); });
        }
        break;
    }
    case QEvent::MouseButtonPress:
        if (captionEditorWanted(watched, event)) {
            auto *control = static_cast<QWidget *>(watched);
            placeDesignHandles(control);
            guarded(m_module, [&] { EditControlTranslation(control); });
            hideDesignHandles();
            // The press is consumed, so a button whose caption was edited is not clicked as well.
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (watched->objectName() == u"Label20"_s && qobject_cast<QLabel *>(watched)
            && static_cast<QWidget *>(watched)->window() == this) {
            guarded(m_module, [&] { Label20DblClick(watched); });
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vp::gui
