#include "core/settingseditor.h"

#include "core/sqlquote.h"
#include "core/tfsdm.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vp {

QString programSettingsFilter(const QString &programName)
{
    return u"PROGNAME="_s + SqlQuote(programName);
}

QString computerSettingsFilter(const QString &programName, const QString &computerName)
{
    // The computer's sections are its name and "-": without the hyphen, the rows of a
    // workstation whose name only begins with this one's would be listed too.
    QString escaped = computerName + u'-';
    const bool wild = escaped.contains(u'%') || escaped.contains(u'_') || escaped.contains(u'[')
        || escaped.contains(u'\\');
    if (wild) {
        escaped.replace(u"\\"_s, u"\\\\"_s);
        escaped.replace(u"%"_s, u"\\%"_s);
        escaped.replace(u"_"_s, u"\\_"_s);
        escaped.replace(u"["_s, u"\\["_s);
    }
    return programSettingsFilter(programName) + u" AND SECTIONSTR LIKE "_s
        + SqlQuote(escaped + u'%') + (wild ? u" ESCAPE '\\'"_s : QString());
}

void settingsRowPosted(TFSDM &module, const QString &oldSection, const QString &oldKey,
    const QString &section, const QString &key, const QString &value)
{
    if (oldSection != section || oldKey != key)
        module.RemoveConfigCacheEntry(oldSection, oldKey);
    module.RemoveConfigCacheEntry(section, key);
    module.CacheConfigValue(section, key, value);
}

} // namespace vp
