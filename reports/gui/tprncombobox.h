// The printer list of the print system: a drop-down of the installed printers, the default chosen.
#pragma once

#include <QComboBox>

class TFSDM;

/// Lists the print system's printers (file printers can be added by name) and, when bound to a
/// workstation setting, selects the stored printer and stores the one the user picks.
class TPrnComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TPrnComboBox(QWidget *parent = nullptr);

    /// Fills the list from the print system and selects its default printer.
    void Loaded();
    /// Replaces the items by the given printers; the first one is selected.
    void setPrinters(const QStringList &printers);
    /// Selects a listed printer; a file printer that is not listed is added first. False when the
    /// name is neither (the selection stays).
    bool setPrinterName(const QString &name);
    QString printerName() const { return currentText(); }

    /// Selects the printer of the workstation setting (section, key) and writes the user's
    /// choice back to it.
    void bindSetting(TFSDM &module, const QString &section, const QString &key);

private:
    void storeChoice();

    TFSDM *m_module = nullptr;
    QString m_section;
    QString m_key;
};
