/*
 * Offers the installed printers with the default one selected, and can tie the choice to a
 * workstation setting. Until bindSetting is called, picking a printer is not stored.
 */
#include "reports/gui/tprncombobox.h"

#include "core/tfsdm.h"
#include "platform/print/ttranprn.h"

using namespace Qt::StringLiterals;

TPrnComboBox::TPrnComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(u"PCB"_s);
    setEditable(false);
    Loaded();
    // Qt emits activated for the user's picks only, so selecting a printer from code writes
    // nothing back.
    connect(this, &QComboBox::activated, this, [this] { storeChoice(); });
}

void TPrnComboBox::Loaded()
{
    setPrinters(vp::print::installedPrinters());
    const QString def = vp::print::defaultPrinter();
    if (!def.isEmpty())
        setPrinterName(def);
}

// Items added earlier by setPrinterName are dropped too, unless the new list contains them.
void TPrnComboBox::setPrinters(const QStringList &printers)
{
    QStringList names = printers;
    names.removeAll(u"Rendering Subsystem"_s);
    names.removeDuplicates();
    clear();
    addItems(names);
    setCurrentIndex(names.isEmpty() ? -1 : 0);
}

bool TPrnComboBox::setPrinterName(const QString &name)
{
    if (name.isEmpty())
        return false;
    int index = findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0 && vp::print::isFilePrinter(name)) {
        addItem(name);
        index = count() - 1;
    }
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

void TPrnComboBox::bindSetting(TFSDM &module, const QString &section, const QString &key)
{
    // Unbound until section and key are both replaced, so nothing can be written to the old
    // setting meanwhile. A stored name that cannot be selected leaves the selection unchanged.
    m_module = nullptr;
    const QString stored = module.ReadComputerConfigValue(section, key, QString());
    setPrinterName(stored);
    m_module = &module;
    m_section = section;
    m_key = key;
}

void TPrnComboBox::storeChoice()
{
    if (!m_module || currentText().isEmpty())
        return;
    m_module->WriteComputerConfigValue(m_section, m_key, currentText());
}
