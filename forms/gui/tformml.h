// The base form of the program's screens: translation at show, caption editor, size memory.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QDateEdit;
class QFrame;
class TDDSet;
class TFSDM;

namespace vp {
class TranslationEngine;
}

namespace vp::gui {

class TFormML : public QDialog
{
    Q_OBJECT

public:
    /// What happens to a form when it closes.
    enum class CloseAction { None, Hide, Free, Minimize };

    using TStdFormOnShow = std::function<void(QWidget *form)>;
    using TStdFormOnDestroy = std::function<void(QWidget *form)>;

    /// `module` gives the settings and the system password; it is null only for a message shown
    /// before the data module exists, and then no setting is read. Without `dictionary` the form
    /// is not translated and its captions cannot be edited.
    TFormML(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFormML() override;

    /// Called with a form this form opened, when that form is shown or destroyed.
    TStdFormOnShow StdFormOnShow;
    TStdFormOnDestroy StdFormOnDestroy;

    /// The form that opened this one (set by the form openers).
    void setCallingForm(QWidget *form) { m_callingForm = form; }
    QWidget *callingForm() const { return m_callingForm; }
    /// The dataset whose date fields the solar pickers of data-aware editors show.
    void setDateDataset(TDDSet *dataset) { m_dateDataset = dataset; }
    TDDSet *dateDataset() const { return m_dateDataset; }

    TFSDM *module() const { return m_module; }
    vp::TranslationEngine *dictionary() const { return m_dictionary; }
    bool isMessageForm() const { return m_messageForm; }
    QString messageText() const { return m_messageText; }

    /// The eight handles "Node0" to "Node7" around the control whose caption is edited.
    const QList<QFrame *> &designHandles() const { return m_handles; }
    QWidget *selectedControl() const { return m_selected; }
    /// The pickers that cover the date editors while the solar calendar is on.
    const QList<QDateEdit *> &solarPickers() const { return m_solarPickers; }

    /// Runs once, before the first show, when the descendant's widgets exist.
    virtual void FormCreate();
    /// Runs at every show.
    virtual void FormShow();
    virtual void FormClose(CloseAction &action);
    /// Runs before the form is freed.
    virtual void FormDestroy();
    virtual void FormKeyUp(int key, Qt::KeyboardModifiers shift);
    void Label20DblClick(QObject *sender);
    /// Edits the translation of a control's caption in place.
    virtual void EditControlTranslation(QWidget *control);

    /// Places the handles around a control and shows them.
    void placeDesignHandles(QWidget *control);
    void hideDesignHandles();

    int exec() override;
    void done(int result) override;

signals:
    /// Ctrl+Alt+L: the dictionary editor is to open for this form.
    void dictionaryEditorRequested(QWidget *form);
    /// Ctrl+Alt+Y after the system password: the rights editor is to open on the form's caption,
    /// with the USERD filter of the form and its menu entry.
    void rightsEditorRequested(const QString &formCaption, const QString &filter);
    /// The form is being freed: its tab on the form tab strip goes.
    void formTabRemovalRequested(QWidget *form);

protected:
    void setMessageForm(bool on) { m_messageForm = on; }
    void setMessageText(const QString &text) { m_messageText = text; }
    /// The dialog in which a caption's new text is typed; a test answers it.
    virtual bool askNewCaption(const QString &title, const QString &prompt, QString &text);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ensureCreated();
    void runDestroy();
    void createSolarPickers();
    bool captionEditorWanted(QObject *watched, QEvent *event);
    TFormML *notifiedForm() const;

    TFSDM *m_module;
    vp::TranslationEngine *m_dictionary;
    QList<QFrame *> m_handles;
    QPointer<QWidget> m_selected;
    QList<QDateEdit *> m_solarPickers;
    TDDSet *m_dateDataset = nullptr;
    QPointer<QWidget> m_callingForm;
    QString m_messageText;
    bool m_messageForm = false;
    bool m_created = false;
    bool m_destroyed = false;
    int m_execDepth = 0;
};

/// The caption of a widget as the caption editor sees it: a label's or button's text, a group
/// box's title, else its window title.
QString controlCaption(const QWidget *control);
void setControlCaption(QWidget *control, const QString &caption);

} // namespace vp::gui
