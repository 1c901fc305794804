// The form tab strip "PCForms" at the bottom of the main window: one tab per open windowed form.
#pragma once

#include <QList>
#include <QPointer>
#include <QTabBar>

class TFSDM;

namespace vp::gui {

class FormTabStrip : public QTabBar
{
    Q_OBJECT

public:
    /// Lies along the bottom edge of `parent`: in its layout when it has one, else it follows
    /// the parent's size. A click on a tab runs the module's FormTabClick, which this strip
    /// answers while it lives.
    FormTabStrip(TFSDM *module, QWidget *parent);
    ~FormTabStrip() override;

    /// Lists the form at the front and selects its tab; a form that has a tab keeps it.
    void AddFormTab(const QString &caption, QWidget *form);
    void SetFormTabCaption(const QString &caption, QWidget *form);
    void SelectFormTab(QWidget *form);
    void RemoveFormTab(QWidget *form);
    /// The selected tab's form is shown (restored when minimized); a tab whose form is gone or
    /// being destroyed is dropped.
    void FormTabClick(int tabIndex);
    /// The close button of a tab: the form is asked to close; the tab goes with the form.
    void CloseTabForm(int tabIndex);

    /// The form of a tab; null when it is gone.
    QWidget *formAt(int tabIndex) const;
    int indexOfForm(const QWidget *form) const;

    /// The caption a tab shows for a form caption: a caption with "-" is cut to the text before
    /// its first "-" and at most 20 characters from that "-" on.
    static QString tabCaption(const QString &formCaption);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QWidget *address = nullptr;
        QPointer<QWidget> form;
    };
    void removeAt(int index);
    void followParent();

    TFSDM *m_module;
    QList<Entry> m_entries;
};

} // namespace vp::gui
