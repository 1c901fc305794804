/*
 * Keeps one modeless help window with two editors, the help text and the user's notes, each loaded
 * from its own file. showHelp puts the component name on LDosya, and FormShow derives the help
 * path from it and loads both files. The notes path is derived from the help path, so m_helpPath
 * decides where everything is saved. The documents' modified flags, cleared after loading, tell
 * whether closing has to ask.
 */
#include "forms/gui/tfhelp.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/tfsimple.h"
#include "forms/helpfiles.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// QPointer turns null when the window is destroyed, so showHelp makes a new one instead of using a
// dead pointer.
QPointer<TFHelp> &theHelpWindow()
{
    static QPointer<TFHelp> window;
    return window;
}

// Filling an editor may mark its document as modified; clearing the flag last leaves only the
// user's typing to set it.
void load(QTextEdit *editor, const QString &path)
{
    editor->clear();
    const vp::HelpText text = vp::readHelpFile(path);
    if (text.rich)
        editor->setHtml(text.text);
    else
        editor->setPlainText(text.text);
    editor->document()->setModified(false);
}

} // namespace

TFHelp::TFHelp(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
{
    setObjectName(u"FHelp"_s);
    setWindowTitle(u"Help"_s);
    setWindowFlag(Qt::Tool);
    setModal(false);
    resize(560, 440);

    LDosya = new QLabel(u"DosyaAdı"_s, this);
    LDosya->setObjectName(u"LDosya"_s);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    HelpText = new QTextEdit(PageControl1);
    HelpText->setObjectName(u"HelpText"_s);
    KullaniciText = new QTextEdit(PageControl1);
    KullaniciText->setObjectName(u"KullaniciText"_s);
    PageControl1->addTab(HelpText, u"Manual"_s);
    PageControl1->addTab(KullaniciText, u"User Notes"_s);
    BtnKapat = new QPushButton(u"&Close"_s, this);
    BtnKapat->setObjectName(u"BtnKapat"_s);
    // Keeps Enter from pressing the close button by way of the dialog's automatic default.
    BtnKapat->setAutoDefault(false);

    Kaydet = new QAction(u"Kaydet"_s, this);
    Kaydet->setObjectName(u"Kaydet"_s);
    Kaydet->setShortcut(QKeySequence(u"Ctrl+S"_s));
    Kaydet->setShortcutContext(Qt::WindowShortcut);
    Yazlabilir1 = new QAction(u"Yazılabilir Yap"_s, this);
    Yazlabilir1->setObjectName(u"Yazlabilir1"_s);
    // Added to the window as well as the editors, so that Ctrl+S works wherever the focus is
    // inside it.
    addAction(Kaydet);
    for (QTextEdit *editor : { HelpText, KullaniciText }) {
        // The right-click menu then consists of the editor's actions in place of the usual editing
        // menu.
        editor->setContextMenuPolicy(Qt::ActionsContextMenu);
        editor->addAction(Kaydet);
        editor->addAction(Yazlabilir1);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LDosya);
    layout->addWidget(PageControl1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnKapat);
    layout->addLayout(buttons);

    connect(BtnKapat, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnKapatClick(); }); });
    connect(
        Kaydet, &QAction::triggered, this, [this] { vp::runAbortable([this] { KaydetClick(); }); });
    connect(Yazlabilir1, &QAction::triggered, this, [this] { Yazlabilir1Click(); });
}

TFHelp *TFHelp::instance() { return theHelpWindow().data(); }

// The module and dictionary matter only when the window is made; a window that already exists
// keeps its first ones.
TFHelp *TFHelp::showHelp(TFSDM *module, vp::TranslationEngine *dictionary,
    const QString &componentName, QWidget *callingForm)
{
    QPointer<TFHelp> &window = theHelpWindow();
    if (!window)
        window = new TFHelp(module, dictionary);
    window->setCallingForm(callingForm);
    // Has to precede showing, because FormShow reads the component name from this label.
    window->LDosya->setText(componentName);
    // Calling show on a visible window has no effect, so the new component's texts are loaded by a
    // direct call.
    if (window->isVisible())
        window->FormShow();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Reads both files anew at each showing and locks the help text again, so write permission given
// earlier does not carry over.
void TFHelp::FormShow()
{
    TFormML::FormShow();
    m_helpPath = vp::helpFilePath(LDosya->text());
    load(HelpText, m_helpPath);
    HelpText->setReadOnly(true);
    load(KullaniciText, vp::helpNotesPath(m_helpPath));
    PageControl1->setCurrentIndex(0);
}

// Writes HTML whatever the source was, so a file loaded as plain text becomes HTML when saved.
// Without a module a failure is reported by the result alone.
bool TFHelp::save(const QString &path, const QTextEdit *editor)
{
    QString error;
    if (vp::writeHelpFile(path, editor->toHtml(), &error))
        return true;
    if (TFSDM *sdm = module())
        sdm->ShowMessageForm(u"Yardım Dosyası Kaydedilemedi; "_s + path + u" : "_s + error);
    return false;
}

void TFHelp::KaydetClick()
{
    TFSDM *sdm = module();
    if (sdm && !sdm->ConfirmMessage(u"Değişiklikler Kaydedilecektir; Emin misiniz ?"_s))
        return;
    // The help text goes first, and if it fails the notes are not tried. The flags are cleared
    // only when both files are written, so after a failure changes still count as unsaved.
    if (save(m_helpPath, HelpText) && save(vp::helpNotesPath(m_helpPath), KullaniciText)) {
        HelpText->document()->setModified(false);
        KullaniciText->document()->setModified(false);
    }
}

void TFHelp::Yazlabilir1Click() { HelpText->setReadOnly(false); }

// Asks only when the notes were changed and there is a module to ask through; unchanged notes are
// written without a question. Edits to the help text are not saved here, only by KaydetClick.
void TFHelp::BtnKapatClick()
{
    TFSDM *sdm = module();
    if (KullaniciText->document()->isModified() && sdm
        && !sdm->ConfirmMessage(
            u"Kullanıcı Notlarında Yaptığınız Değişiklikler Kaydedilecektir; Emin misiniz ?"_s))
        return;
    // Notes that could not be written keep the window open, so nothing typed is lost.
    if (!save(vp::helpNotesPath(m_helpPath), KullaniciText))
        return;
    // Calls done directly, because reject leads back to this method and would recurse without end.
    done(QDialog::Rejected);
}

void TFHelp::reject() { BtnKapatClick(); }

namespace vp::gui {

// A form that is not a TFormML gives null for module and dictionary; a window made that way saves
// and closes without questions.
void installHelpWindow()
{
    TFSimple::setHelpHandler([](QWidget *form, const QString &componentName) {
        auto *base = qobject_cast<TFormML *>(form);
        TFHelp::showHelp(base ? base->module() : nullptr, base ? base->dictionary() : nullptr,
            componentName, form);
    });
}

} // namespace vp::gui
