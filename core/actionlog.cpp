/*
 * Appends an entry to an INI file of the data folder by loading it, finding a key that is still
 * free and saving it again. The path is settled first, then the key is built from the local date,
 * the time and a number.
 */
#include "core/actionlog.h"

#include "core/programfolders.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace vp {

QString actionLogPath(const QString &fileName)
{
    QString name = fileName;
    // The order matters: "A/B.Act" must become "A.B.Act" before backslashes turn into separators,
    // so that "X\Y.Act" loses its folder.
    name.replace(u'/', u'.');
    name.replace(u'\\', u'/');
    name = QFileInfo(name).fileName();
    const QString folder = dataPath(u"Actions"_s);
    QDir().mkpath(folder);
    return findFileNoCase(folder, name);
}

void writeActionLogAt(const QString &fileName, const QString &text, const QDateTime &when)
{
    IniFile ini(actionLogPath(fileName));
    if (!ini.load())
        return;
    const QString section = u"Liste"_s;
    const QString stamp = QLocale::system().toString(when.date(), QLocale::ShortFormat) + u' '
        + when.time().toString(u"HH:mm:ss"_s);
    const int first = int(QRandomGenerator::global()->bounded(10, 99));
    auto keyOf = [&stamp](int number) { return stamp + u" ("_s + QString::number(number) + u')'; };
    int number = first;
    // Steps through 10 to 98 in a ring, 98 being followed by 10.
    for (int i = 0; i < 89 && ini.contains(section, keyOf(number)); ++i)
        number = 10 + (number - 9) % 89;
    // Every number of that second is taken: the numbers go on above 98.
    for (int extra = 99; ini.contains(section, keyOf(number)); ++extra)
        number = extra;
    ini.setValue(section, keyOf(number), text);
    ini.save();
}

} // namespace vp

void WriteActionLog(const QString &fileName, const QString &text)
{
    vp::writeActionLogAt(fileName, text, QDateTime::currentDateTime());
}
