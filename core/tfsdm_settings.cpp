/*
 * Keeps the program's settings in the CONFIG table and in Ini and Tnm files. CONFIG reads and the
 * cacheable Ini reads share one cache, where the first value stored under a key stays until it is
 * removed, so a write has to drop the old entry before a new one can take its place. A key missing
 * from a readable source is normally stored there with the caller's default. Settings kept per
 * computer are ordinary CONFIG rows whose section starts with the computer's name.
 */
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "platform/ini/inifile.h"
#include "platform/sql/sqlsecrets.h"

#include <QDir>
#include <QLocale>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using vp::sql::SqlError;

namespace {

// Stands for a missing INI key; no real value is spelt like this.
constexpr QStringView MissingIniKeyMarker = u"Q7XK2M";

QString cacheKey(const QString &section, const QString &key) { return section + u' ' + key; }

// An empty section or key goes by the name XXX in reads and writes alike, so a value written
// without a name is found again.
QString orXXX(const QString &text) { return text.isEmpty() ? u"XXX"_s : text; }

QString runningProgram(const QString &programName)
{
    return programName.isEmpty() ? vp::programIdentity().programName : programName;
}

} // namespace

QString ReadConfigValue(const QString &section, const QString &key, const QString &defaultValue)
{
    if (!FSDM)
        return {};
    return FSDM->ReadConfigValue(section, key, defaultValue);
}

QString TFSDM::ReadConfigValue(const QString &section, const QString &key,
    const QString &defaultValue, const QString &programName)
{
    return ReadProgramConfigValue(section, key, defaultValue, programName);
}

// Looks in the cache, then in CONFIG, and falls back on defaultValue when there is no row. A
// failed read gives an empty string instead of the default; HandleErrorMessage takes that empty
// text as switched on.
QString TFSDM::ReadProgramConfigValue(const QString &section, const QString &key,
    const QString &defaultValue, const QString &programName)
{
    m_cacheCreated = true;
    // A cached value is used here whatever m_keepSettingsInMemory says; that switch governs
    // TryGetCachedSetting and the caching of Ini values.
    const auto hit = m_configCache.constFind(cacheKey(section, key));
    if (hit != m_configCache.constEnd())
        return hit.value();
    const QString program = runningProgram(programName);
    QString value;
    try {
        QSqlQuery q = DB.query(u"SELECT SECTIONSTR,KEYNAME,VALUESTR FROM CONFIG WHERE PROGNAME="_s
            + SqlQuote(program) + u" AND SECTIONSTR="_s + SqlQuote(section) + u" AND KEYNAME="_s
            + SqlQuote(key));
        if (q.next()) {
            value = q.value(2).toString();
        } else if (DB.inTransaction()) {
            // A setting read inside a transaction does not write its default there: the row
            // would come and go with the caller's work, and a transaction that writes only an
            // attached file would write the company file too.
            q.finish();
            value = defaultValue;
        } else {
            q.finish();
            value = defaultValue;
            const QString head
                = u"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ("_s
                + SqlQuote(program) + u","_s + SqlQuote(section) + u","_s + SqlQuote(key) + u","_s;
            // A default that cannot be written costs only a status text: it is still traced,
            // cached and returned.
            try {
                DB.execute(head + SqlQuote(defaultValue) + u")"_s);
            } catch (const SqlError &e) {
                m_ui.setStatusText(u"Config tablosuna yazilamadi: "_s + e.message());
            }
        }
    } catch (const SqlError &e) {
        // A failed read is not cached, so that the next read asks the table again.
        m_ui.setStatusText(e.message());
        return {};
    }
    traceConfigValue(section, key, value);
    // Defaults are cached too, even one from inside a transaction, so the table is not asked for
    // this key again until the entry is removed.
    CacheConfigValue(section, key, value);
    return value;
}

void TFSDM::WriteConfigValue(
    const QString &section, const QString &key, const QString &value, const QString &programName)
{
    WriteProgramConfigValue(section, key, value, programName);
}

// Replaces the row by deleting and inserting in one transaction, so a failed INSERT brings the old
// row back. The DELETE also clears duplicate rows of the same key.
void TFSDM::WriteProgramConfigValue(
    const QString &section, const QString &key, const QString &value, const QString &programName)
{
    m_cacheCreated = true;
    const QString program = runningProgram(programName);
    try {
        vp::sql::ScopedTransaction transaction(DB);
        DB.execute(u"DELETE FROM [CONFIG] WHERE PROGNAME="_s + SqlQuote(program)
            + u" AND SECTIONSTR="_s + SqlQuote(section) + u" AND KEYNAME="_s + SqlQuote(key));
        // CacheConfigValue keeps an entry that is already there; without this removal the old
        // value would outlive the write.
        RemoveConfigCacheEntry(section, key);
        // The copies of the statement (trace, transaction log, error texts) mask a secret value.
        DB.execute(u"INSERT INTO [CONFIG] (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ("_s
            + SqlQuote(program) + u" , "_s + SqlQuote(section) + u", "_s + SqlQuote(key) + u", "_s
            + SqlQuote(value) + u")"_s);
        transaction.commit();
    } catch (const SqlError &e) {
        // Rolled back by now; the row may still be there: the next read asks the table.
        RemoveConfigCacheEntry(section, key);
        m_ui.showMessage(vp::MessageKind::Error, e.message());
        return;
    }
    // Reached only after the commit, so the cache does not take a value that the table refused.
    CacheConfigValue(section, key, value);
}

void TFSDM::traceConfigValue(const QString &section, const QString &key, const QString &value)
{
    if (!sqlPanelActive || !m_traceConfigValues)
        return;
    AddSqlTrace(section + u" : "_s + key + u" : "_s
        + (vp::sql::isSecretSetting(section, key) ? u"***"_s : value));
}

QString TFSDM::computerSectionName(const QString &section)
{
    // On a computer named PC1 the section Yazici becomes PC1-Yazici.
    return GetLocalComputerName() + u'-' + section;
}

QString TFSDM::ReadComputerConfigValue(
    const QString &section, const QString &key, const QString &defaultValue)
{
    return ReadConfigValue(computerSectionName(section), key, defaultValue);
}

void TFSDM::WriteComputerConfigValue(
    const QString &section, const QString &key, const QString &value)
{
    const QString computerSection = computerSectionName(section);
    WriteConfigValue(computerSection, key, value);
    // WriteConfigValue has just cached the value; dropping it makes the next read go to the table.
    RemoveConfigCacheEntry(computerSection, key);
}

void TFSDM::CacheConfigValue(const QString &section, const QString &key, const QString &value)
{
    m_cacheCreated = true;
    const QString k = cacheKey(section, key);
    if (!m_configCache.contains(k))
        m_configCache.insert(k, value);
}

// Leaves value untouched on a miss, and reports a miss while m_keepSettingsInMemory is off, even
// when the entry exists.
bool TFSDM::TryGetCachedSetting(const QString &section, const QString &key, QString &value)
{
    m_cacheCreated = true;
    if (!m_keepSettingsInMemory)
        return false;
    const auto hit = m_configCache.constFind(cacheKey(section, key));
    if (hit == m_configCache.constEnd())
        return false;
    value = hit.value();
    traceConfigValue(section, key, value);
    return true;
}

void TFSDM::RemoveConfigCacheEntry(const QString &section, const QString &key)
{
    m_cacheCreated = true;
    m_configCache.remove(cacheKey(section, key));
}

bool TFSDM::ClearConfigCache()
{
    if (!m_cacheCreated)
        return false;
    m_configCache.clear();
    return true;
}

void TFSDM::readSettingsSwitches()
{
    // Only the exact text 1 switches on; the empty answer of a failed read leaves a switch off.
    m_keepSettingsInMemory
        = ReadConfigValue(u"Sistem"_s, u"Parametreleri Hafızada Tut"_s, u"1"_s) == u"1"_s;
    m_traceConfigValues = ReadConfigValue(u"Sistem"_s,
                              u"Kullanılan konfigurasyon parametreleri ekranda gorunsun"_s, u"0"_s)
        == u"1"_s;
}

// ---- INI files ----

QString TFSDM::iniFilePath(const QString &baseName) const
{
    return vp::findFileNoCase(vp::dataFolder(), baseName + u".Ini"_s);
}

QString TFSDM::ReadIniValue(const QString &baseName, const QString &section, const QString &key,
    const QString &defaultValue)
{
    const QString s = orXXX(section);
    const QString k = orXXX(key);
    // INI values share the settings cache; the file's name keeps them apart from CONFIG values
    // and from the same key of another file.
    const QString cachedSection = baseName + u".Ini "_s + s;
    // Base names that start with DATA, in either letter case, are read from the file on each call.
    const bool cacheable = !baseName.toUpper().startsWith(u"DATA"_s);
    QString value;
    if (cacheable && TryGetCachedSetting(cachedSection, k, value))
        return value;
    vp::IniFile ini(iniFilePath(baseName));
    // A file that does not load gives the default without caching it, so the next call tries the
    // file again.
    if (!ini.load())
        return defaultValue;
    // With the marker as default, a key that is present but empty keeps its empty value; only a
    // missing key gets defaultValue written.
    value = ini.value(s, k, MissingIniKeyMarker.toString());
    if (value == MissingIniKeyMarker) {
        value = defaultValue;
        ini.setValue(s, k, defaultValue);
        ini.save();
    }
    if (cacheable && m_keepSettingsInMemory)
        CacheConfigValue(cachedSection, k, value);
    return value;
}

void TFSDM::WriteIniValue(
    const QString &baseName, const QString &section, const QString &key, const QString &value)
{
    const QString s = orXXX(section);
    const QString k = orXXX(key);
    vp::IniFile ini(iniFilePath(baseName));
    ini.load();
    ini.setValue(s, k, value);
    ini.save();
    // Without this a read after the write would still see the value cached before it.
    RemoveConfigCacheEntry(baseName + u".Ini "_s + s, k);
}

QString TFSDM::ReadTnmSetting(const QString &formName, const QString &section, const QString &key,
    const QString &defaultValue)
{
    const QString s = orXXX(section);
    const QString k = orXXX(key);
    // The form name becomes a file name, so one that is not a plain path component is turned away
    // before a path is built.
    if (!vp::isPlainPathComponent(formName))
        return defaultValue;
    const QString folder = vp::dataPath(u"Tnm"_s);
    vp::IniFile ini(vp::findFileNoCase(folder, formName + u".Tnm"_s));
    if (!ini.load())
        return defaultValue;
    // Unlike ReadIniValue, this treats an empty stored value as missing and writes defaultValue in
    // its place.
    const QString stored = ini.value(s, k);
    if (!stored.isEmpty())
        return stored;
    ini.setValue(s, k, defaultValue);
    ini.save();
    return defaultValue;
}
