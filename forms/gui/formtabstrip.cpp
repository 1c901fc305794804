/*
 * Keeps a row of tabs in step with the open windowed forms: a click brings the form to the front,
 * the close button asks it to close. The entry list and the tabs share one index, so each
 * insertion or removal must change both. Clicks go through the module when there is one, and its
 * handler leads back to this strip. Tabs are removed when their form is destroyed or requests it,
 * or when a click finds the form on its way out.
 */
#include "forms/gui/formtabstrip.h"

#include "core/formtabclick.h"
#include "core/tfsdm.h"
#include "forms/gui/tformml.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    constexpr int stripHeight = 25;

    bool beingDestroyed(const QWidget *form)
    {
        // A hidden form with delete-on-close set has been closed and awaits deletion; showing it
        // again would bring back a dying window.
        return !form || (form->testAttribute(Qt::WA_DeleteOnClose) && !form->isVisible());
    }

} // namespace

FormTabStrip::FormTabStrip(TFSDM *module, QWidget *parent)
    : QTabBar(parent)
    , m_module(module)
{
    // The form opener finds the strip by this name.
    setObjectName(u"PCForms"_s);
    setFixedHeight(stripHeight);
    setTabsClosable(true);
    setExpanding(false);
    setDocumentMode(true);
    if (parent) {
        if (auto *box = qobject_cast<QBoxLayout *>(parent->layout()))
            box->addWidget(this);
        else {
            // Without a box layout nothing places the strip, so it watches the parent's resize
            // events and sets its own position.
            parent->installEventFilter(this);
            followParent();
        }
    }
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        vp::runAbortable([&] {
            if (m_module)
                m_module->FormTabClick(index);
            else
                FormTabClick(index);
        });
    });
    connect(this, &QTabBar::tabCloseRequested, this, [this](int index) { CloseTabForm(index); });
    if (m_module) {
        // The handler is stored with the module, so it holds a guarded pointer instead of a bare
        // one.
        const QPointer<FormTabStrip> self(this);
        vp::setFormTabClickHandler(*m_module, [self](int index) {
            if (self)
                self->FormTabClick(index);
        });
    }
}

FormTabStrip::~FormTabStrip()
{
    // Takes the handler out, so the module no longer calls into this strip.
    if (m_module)
        vp::setFormTabClickHandler(*m_module, {});
}

QString FormTabStrip::tabCaption(const QString &formCaption)
{
    const qsizetype dash = formCaption.indexOf(u'-');
    if (dash < 0)
        return formCaption;
    // A caption with 4 characters before the dash and 30 from it on is cut to 4 + 20 = 24. Without
    // a dash even a long caption stays whole.
    return formCaption.left(dash) + formCaption.mid(dash, 20);
}

QWidget *FormTabStrip::formAt(int tabIndex) const
{
    // Also covers -1, which tabAt returns for a point outside the tabs.
    if (tabIndex < 0 || tabIndex >= m_entries.size())
        return nullptr;
    return m_entries.at(tabIndex).form;
}

int FormTabStrip::indexOfForm(const QWidget *form) const
{
    // Compares the plain address: when destroyed() is emitted the QPointer is already null, and
    // the tab could no longer be found through it. The address is only compared, never followed.
    for (int i = 0; i < m_entries.size(); ++i)
        if (form && m_entries.at(i).address == form)
            return i;
    return -1;
}

void FormTabStrip::AddFormTab(const QString &caption, QWidget *form)
{
    if (!form)
        return;
    if (indexOfForm(form) < 0) {
        m_entries.insert(0, Entry { form, form });
        // Inserted without text, because SetFormTabCaption looks up the entry and applies the
        // shortening in one place.
        insertTab(0, QString());
        // The tab goes with its form however the form is freed.
        connect(form, &QObject::destroyed, this, [this, form] { RemoveFormTab(form); });
        if (auto *ml = qobject_cast<TFormML *>(form))
            connect(ml, &TFormML::formTabRemovalRequested, this,
                [this](QWidget *f) { RemoveFormTab(f); });
        SetFormTabCaption(caption, form);
    }
    setCurrentIndex(0);
}

void FormTabStrip::SetFormTabCaption(const QString &caption, QWidget *form)
{
    const int index = indexOfForm(form);
    if (index >= 0)
        setTabText(index, tabCaption(caption));
}

void FormTabStrip::SelectFormTab(QWidget *form)
{
    const int index = indexOfForm(form);
    if (index >= 0)
        setCurrentIndex(index);
}

void FormTabStrip::RemoveFormTab(QWidget *form)
{
    const int index = indexOfForm(form);
    if (index < 0)
        return;
    if (m_module)
        vp::runUserAction(m_module->ui(), [this, index] { removeAt(index); });
    else
        removeAt(index);
}

void FormTabStrip::removeAt(int index)
{
    // Copied before the entry goes. It is null when the removal comes from the form's destruction.
    QWidget *form = m_entries.at(index).form;
    m_entries.removeAt(index);
    removeTab(index);
    // A form that lives on may get a tab again; old connections would then call the removal twice.
    if (form)
        disconnect(form, nullptr, this, nullptr);
}

void FormTabStrip::FormTabClick(int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= m_entries.size())
        return;
    QWidget *form = m_entries.at(tabIndex).form;
    if (beingDestroyed(form)) {
        removeAt(tabIndex);
        return;
    }
    // show() alone would leave a minimized window minimized.
    if (form->isMinimized())
        form->showNormal();
    else
        form->show();
    form->raise();
    form->activateWindow();
}

void FormTabStrip::CloseTabForm(int tabIndex)
{
    // The tab stays until its form is destroyed: a list form that only hides keeps it.
    if (QWidget *form = formAt(tabIndex)) {
        // A std::exception from closing ends here and does not travel back into the signal that
        // made the call.
        try {
            form->close();
        } catch (const std::exception &) {
        }
    }
}

bool FormTabStrip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (QWidget *form = formAt(tabAt(help->pos()))) {
            // The tab text may be shortened, so the hint shows the form's full current title.
            QToolTip::showText(help->globalPos(), form->windowTitle(), this);
            return true;
        }
    }
    return QTabBar::event(event);
}

bool FormTabStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        followParent();
    // The event is only observed; the parent still receives it.
    return QTabBar::eventFilter(watched, event);
}

void FormTabStrip::followParent()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    // In a parent of 800 by 600 the strip lies at y = 575 with width 800.
    setGeometry(0, host->height() - stripHeight, host->width(), stripHeight);
    // It is not part of a layout, so siblings could otherwise cover it.
    raise();
}

} // namespace vp::gui
