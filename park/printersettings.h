// The printers of a workstation: the promotion-slip printer of the entry sale and the receipt
// printer of credit loading and product sales, kept as settings of the running program.
#pragma once

#include <QString>

class TFSDM;

namespace vp::park {

/// Where each workstation's printers are stored, how they are read with their defaults, and the
/// save of the printer settings form.
class PrinterSettings
{
public:
    /// The settings of the named workstation; this computer's when the name is empty.
    explicit PrinterSettings(TFSDM &module, const QString &computerName = QString());

    QString computerName() const { return m_computer; }

    /// The promotion printer: section "<computer> Yazici Ayarlari", key "Promosyon Yazicisi".
    QString promotionSection() const;
    static QString promotionKey();
    /// The credit and product receipt printer: section "Yazici Ayarlari", key
    /// "<computer> Kredi Yukleme Yazicisi".
    static QString creditSection();
    QString creditKey() const;

    /// The stored printers; a missing setting is stored with the default and gives it.
    QString promotionPrinter(const QString &defaultPrinter = QString());
    QString creditPrinter(const QString &defaultPrinter = QString());

    /// "Printer" / "Dos Çıktısı Kullan" is "0" (the default): the system's printers are used;
    /// anything else means direct text printing.
    bool windowsOutput();
    /// The label of the printer settings form for the output mode.
    QString outputModeText();

    /// The save of the printer settings form: tells the output mode, asks, and on "Yes" writes
    /// both printers and tells that they were saved. False when the user said no (nothing is
    /// written) or when a write failed (then nothing is changed).
    bool confirmAndSave(const QString &promotionPrinter, const QString &creditPrinter);

private:
    bool writeBoth(const QString &promotionPrinter, const QString &creditPrinter);
    bool stored(const QString &section, const QString &key, const QString &value);

    TFSDM &m_sdm;
    QString m_computer;
};

} // namespace vp::park
