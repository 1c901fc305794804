/*
 * Keeps a combo box filled with the names of one constants section and lets the user pick a name
 * through a form. The event filter turns focus, clicks and keys into refresh or pick. Both set the
 * shared current section first and reopen the module's TSABITLER on it before reading rows, since
 * another look-up may have left either on its own section.
 */
#include "forms/gui/constantslookup.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tformml.h"
#include "forms/langdictionary.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace vp::gui {

ConstantsLookup::ConstantsLookup(
    TFSDM &module, QComboBox *combo, const QString &dataSetName, const QString &fieldName)
    : QObject(combo)
    , m_module(module)
    , m_combo(combo)
    , m_section(vp::constantsSection(dataSetName, fieldName))
{
    setObjectName(u"ConstantsLookup"_s);
    combo->setToolTip(u"Kayıt seçimi için F3 e basınız"_s);
    combo->installEventFilter(this);
    // An editable combo box has a line edit that receives events of its own, so it is watched too;
    // one set after construction is not.
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    TDDSet &constants = module.TSABITLER;
    if (!constants.isActive())
        constants.open();
}

QString ConstantsLookup::condition() const { return vp::constantsCondition(m_section); }

void ConstantsLookup::reopenConstants()
{
    // The shared dataset is reopened on the section, never filtered in memory.
    TDDSet &constants = m_module.TSABITLER;
    constants.eFilter = condition();
    TDDSet::ReopenDataSet(constants);
}

void ConstantsLookup::refresh()
{
    vp::currentConstantsSection() = m_section;
    reopenConstants();
    TDDSet &constants = m_module.TSABITLER;
    // Taken before clear(), which would lose it.
    const QString text = m_combo->currentText();
    QStringList names;
    if (TDDField *name = constants.findField(u"NAME"_s)) {
        const int column = [&] {
            for (int i = 0; i < constants.fieldCount(); ++i)
                if (&constants.field(i) == name)
                    return i;
            return -1;
        }();
        for (int row = 0; row < constants.recordCount(); ++row)
            names << constants.valueAt(row, column).toString();
    }
    // Refilling changes the current item along the way; blocked signals keep listeners from taking
    // that for a user's choice.
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    m_combo->addItems(names);
    // An editable box keeps a text that is not among the names. A fixed list cannot: findText
    // gives -1 and nothing is selected.
    if (m_combo->isEditable())
        m_combo->setEditText(text);
    else
        m_combo->setCurrentIndex(m_combo->findText(text));
}

void ConstantsLookup::pick()
{
    vp::currentConstantsSection() = m_section;
    FormOpener *opener = FormOpener::current();
    if (!opener)
        return;
    QPointer<TFormML> chooser;
    // The combo box may be destroyed while the form is shown, and this object with it as its
    // child. The guard is a local so that it can be tested without touching a member.
    const QPointer<QComboBox> combo(m_combo);
    const int result = opener->ShowPickForm(u"TFSabitler"_s, chooser, condition());
    if (!combo)
        return;
    // Comes before the result test, so the dataset is back on this section after a cancelled pick
    // too.
    reopenConstants();
    if (result != mrPicked)
        return;
    // The editor leaves the key of the chosen row; the look-up's value is its name.
    TDDSet &constants = m_module.TSABITLER;
    if (!constants.locate(u"ID"_s, chosenKey()))
        return;
    const QString name = constants.fieldByName(u"NAME"_s).AsString();
    // A name missing from the items is added first; otherwise findText below would give -1 and
    // clear the selection.
    if (m_combo->findText(name) < 0)
        m_combo->addItem(name);
    if (m_combo->isEditable())
        m_combo->setEditText(name);
    m_combo->setCurrentIndex(m_combo->findText(name));
}

bool ConstantsLookup::eventFilter(QObject *watched, QEvent *event)
{
    bool handled = false;
    auto run = [this](void (ConstantsLookup::*step)()) {
        vp::runUserAction(m_module.ui(), [&] { (this->*step)(); });
    };
    switch (event->type()) {
    case QEvent::FocusIn:
        run(&ConstantsLookup::refresh);
        break;
    case QEvent::MouseButtonPress:
        // Before the list drops down.
        if (watched == m_combo)
            run(&ConstantsLookup::refresh);
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier) {
            run(&ConstantsLookup::pick);
            // F3 stops here. The other events go on to the widget, so its list still drops down,
            // now with fresh items.
            handled = true;
        } else if (key->key() == Qt::Key_F4
            || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            run(&ConstantsLookup::refresh);
        }
        break;
    }
    default:
        break;
    }
    return handled || QObject::eventFilter(watched, event);
}

ConstantsLookup *wireConstantsLookup(
    TFSDM &module, QComboBox *combo, const QString &dataSetName, const QString &fieldName)
{
    return combo ? new ConstantsLookup(module, combo, dataSetName, fieldName) : nullptr;
}

} // namespace vp::gui
