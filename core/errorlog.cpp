/*
 * Adds one error entry by loading the whole INI file, setting a key in the day's section and
 * saving the file again. When loading or saving fails, the file is renamed to a name that starts
 * with the day's date, so the path is free for the next error. The failed entry is not tried
 * again; the false result tells the caller that it was not written.
 */
#include "core/errorlog.h"

#include "core/programfolders.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    QString shortDate(const QDate &day)
    {
        return QLocale::system().toString(day, QLocale::ShortFormat);
    }

    QString timeText(const QTime &time) { return QLocale::system().toString(time, u"HH:mm:ss"_s); }

} // namespace

QString errorLogPath()
{
    const QString folder = dataPath(u"Errors"_s);
    QDir().mkpath(folder);
    return findFileNoCase(folder, u"ErrorLog.Txt"_s);
}

QString movedErrorLogName(const QDate &day)
{
    // A short date may hold "/", which cannot stand in a file name.
    QString date = shortDate(day);
    date.replace(u'/', u'.');
    date.replace(u'\\', u'.');
    return date + u"ErrorLog.Txt"_s;
}

bool writeErrorLogAt(const QString &text, const QString &userCode, const QDateTime &when)
{
    const QString path = errorLogPath();
    IniFile ini(path);
    bool written = ini.load();
    if (written) {
        const QString section = shortDate(when.date());
        // The time goes down to seconds only, so two errors of one user within a second collide;
        // the loop below then counts from 2 until it meets an unused key.
        const QString key = timeText(when.time()) + u" : "_s + userCode;
        QString free = key;
        for (int n = 2; ini.contains(section, free); ++n)
            free = key + u" ("_s + QString::number(n) + u')';
        ini.setValue(section, free, text);
        written = ini.save();
    }
    if (!written) {
        const QString moved = QFileInfo(path).dir().filePath(movedErrorLogName(when.date()));
        // A failing move is ignored: there is nowhere left to report it.
        QDir().rename(path, moved);
    }
    return written;
}

} // namespace vp
