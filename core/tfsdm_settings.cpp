#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "core/sqlquote.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;
using vp::sql::SqlError;

QString TFSDM::ReadConfigValue(const QString &section, const QString &key, const QString &defaultValue,
                               const QString &programName)
{
    m_cacheCreated = true;
    const QString cacheKey = section + u' ' + key;
    const auto hit = m_configCache.constFind(cacheKey);
    if (hit != m_configCache.constEnd())
        return hit.value();
    const QString program = programName.isEmpty() ? vp::programIdentity().programName : programName;
    const QString where = u" WHERE PROGNAME="_s + SqlQuote(program) + u" AND SECTIONSTR="_s + SqlQuote(section)
        + u" AND KEYNAME="_s + SqlQuote(key);
    QString value;
    try {
        QSqlQuery q = DB.query(u"SELECT SECTIONSTR,KEYNAME,VALUESTR FROM CONFIG"_s + where);
        if (q.next()) {
            value = q.value(2).toString();
        } else {
            q.finish();
            value = defaultValue;
            try {
                DB.execute(u"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ("_s + SqlQuote(program)
                           + u","_s + SqlQuote(section) + u","_s + SqlQuote(key) + u","_s + SqlQuote(defaultValue) + u")"_s);
            } catch (const SqlError &e) {
                m_ui.setStatusText(u"Config tablosuna yazilamadi: "_s + e.message());
            }
        }
    } catch (const SqlError &e) {
        // A failed read is not cached, so that the next read asks the table again.
        m_ui.setStatusText(e.message());
        return {};
    } catch (const vp::sql::DialectError &e) {
        m_ui.setStatusText(e.message());
        return {};
    }
    m_configCache.insert(cacheKey, value);
    return value;
}

void TFSDM::WriteConfigValue(const QString &section, const QString &key, const QString &value,
                             const QString &programName)
{
    m_cacheCreated = true;
    const QString program = programName.isEmpty() ? vp::programIdentity().programName : programName;
    const bool own = !DB.inTransaction();
    try {
        if (own)
            DB.beginTransaction();
        DB.execute(u"DELETE FROM [CONFIG] WHERE PROGNAME="_s + SqlQuote(program) + u" AND SECTIONSTR="_s + SqlQuote(section)
                   + u" AND KEYNAME="_s + SqlQuote(key));
        RemoveConfigCacheEntry(section, key);
        DB.execute(u"INSERT INTO [CONFIG] (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ("_s + SqlQuote(program)
                   + u" , "_s + SqlQuote(section) + u", "_s + SqlQuote(key) + u", "_s + SqlQuote(value) + u")"_s);
        if (own)
            DB.commit();
    } catch (const SqlError &e) {
        if (own && DB.inTransaction()) {
            try {
                DB.rollback();
            } catch (const SqlError &) {
            }
        }
        m_ui.showMessage(vp::MessageKind::Error, e.message());
        return;
    }
    m_configCache.insert(section + u' ' + key, value);
}

void TFSDM::RemoveConfigCacheEntry(const QString &section, const QString &key)
{
    m_configCache.remove(section + u' ' + key);
}

bool TFSDM::ClearConfigCache()
{
    if (!m_cacheCreated)
        return false;
    m_configCache.clear();
    return true;
}
