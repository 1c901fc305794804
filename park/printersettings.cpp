/*
 * Builds the setting names of a workstation's two printers and reads or saves them through the
 * module's configuration calls. Reading, writing and checking share the same section and key
 * methods, so a changed name moves all three together and leaves values stored under the old name
 * behind. A save goes from the user's confirmation to both writes and their check in one
 * transaction, then either commits or drops the cached entries.
 */
#include "park/printersettings.h"

#include "core/programidentity.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "platform/sql/sqlconnection.h"

using namespace Qt::StringLiterals;

namespace vp::park {

PrinterSettings::PrinterSettings(TFSDM &module, const QString &computerName)
    : m_sdm(module)
    , m_computer(computerName.isEmpty() ? module.GetLocalComputerName() : computerName)
{
}

// The workstation name is part of the section here but part of the key for the credit printer. For
// a computer KASA1 the section is "KASA1 Yazici Ayarlari", while its credit key is "KASA1 Kredi
// Yukleme Yazicisi".
QString PrinterSettings::promotionSection() const { return m_computer + u" Yazici Ayarlari"_s; }

QString PrinterSettings::promotionKey() { return u"Promosyon Yazicisi"_s; }

QString PrinterSettings::creditSection() { return u"Yazici Ayarlari"_s; }

QString PrinterSettings::creditKey() const { return m_computer + u" Kredi Yukleme Yazicisi"_s; }

QString PrinterSettings::promotionPrinter(const QString &defaultPrinter)
{
    return m_sdm.ReadConfigValue(promotionSection(), promotionKey(), defaultPrinter);
}

QString PrinterSettings::creditPrinter(const QString &defaultPrinter)
{
    return m_sdm.ReadConfigValue(creditSection(), creditKey(), defaultPrinter);
}

bool PrinterSettings::windowsOutput()
{
    return m_sdm.ReadConfigValue(u"Printer"_s, u"Dos Çıktısı Kullan"_s, u"0"_s) == u"0"_s;
}

QString PrinterSettings::outputModeText()
{
    return windowsOutput() ? u"Windows Çıktı Modu"_s : u"Dos Çıktı Modu"_s;
}

bool PrinterSettings::confirmAndSave(const QString &promotionPrinter, const QString &creditPrinter)
{
    m_sdm.ShowMessageForm(windowsOutput()
            ? u"Çalışma Paremetrelerine Göre Windows Çıktısı Kullanılacaktır"_s
            : u"Çalışma Paremetrelerine Göre Dos Çıktısı Kullanılacaktır"_s);
    if (!m_sdm.ConfirmMessage(
            u"Yazıcı Ayarları Çalışma Parametrelerine Aktarılacaktır, Emin misiniz ?"_s))
        return false;
    if (!writeBoth(promotionPrinter, creditPrinter))
        return false;
    m_sdm.ShowMessageForm(u"Yazıcı Ayarları Çalışma Parametrelerine Kaydedilmiştir. Lütfen Konfig "
                          u"den kontrol ediniz."_s);
    return true;
}

bool PrinterSettings::stored(const QString &section, const QString &key, const QString &value)
{
    // ISNULL makes a NULL value equal to an empty one, so clearing a printer also passes the
    // check. The count must be exactly 1: a missing row and a duplicate both fail.
    const QString sql = u"SELECT COUNT(*) FROM [CONFIG] WHERE PROGNAME="_s
        + SqlQuote(vp::programIdentity().programName) + u" AND SECTIONSTR="_s + SqlQuote(section)
        + u" AND KEYNAME="_s + SqlQuote(key) + u" AND ISNULL(VALUESTR,'')="_s + SqlQuote(value);
    return m_sdm.DB.scalar(sql).toInt() == 1;
}

bool PrinterSettings::writeBoth(const QString &promotionPrinter, const QString &creditPrinter)
{
    // The settings writer shows its own error and carries on; both printers are written in one
    // transaction and checked, so that a failed write neither leaves one printer changed nor is
    // reported as saved.
    bool written = false;
    try {
        vp::sql::ScopedTransaction transaction(m_sdm.DB);
        m_sdm.WriteConfigValue(promotionSection(), promotionKey(), promotionPrinter);
        m_sdm.WriteConfigValue(creditSection(), creditKey(), creditPrinter);
        // Read back on the connection that holds the open transaction, so the check sees the new
        // values before they are committed.
        written = stored(promotionSection(), promotionKey(), promotionPrinter)
            && stored(creditSection(), creditKey(), creditPrinter);
        if (written)
            transaction.commit();
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowWarningMessage(e.message());
        written = false;
    }
    // The writes may have left the new values in the configuration cache; dropping both entries
    // makes later reads take what the table holds.
    if (!written) {
        m_sdm.RemoveConfigCacheEntry(promotionSection(), promotionKey());
        m_sdm.RemoveConfigCacheEntry(creditSection(), creditKey());
    }
    return written;
}

} // namespace vp::park
