/*
 * Decides where the program's data files live and finds paths below that folder regardless of
 * letter case. The folder is chosen on first use and kept, so later calls agree unless
 * setDataFolder replaces it.
 */
#include "core/programfolders.h"

#include "platform/ini/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    QString &folderOverride()
    {
        static QString folder;
        return folder;
    }

} // namespace

// An empty folder clears the stored choice, and the next dataFolder call decides again.
void setDataFolder(const QString &folder) { folderOverride() = folder; }

QString dataFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable()) {
        folderOverride() = programFolder;
    } else {
        folderOverride() = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folderOverride());
    }
    return folderOverride();
}

QString resolvePathNoCase(const QString &base, const QString &relativePath)
{
    QString rel = relativePath;
    rel.replace(u'\\', u'/');
    // An absolute path is only tidied; its letter case is not matched against the disk.
    if (QDir::isAbsolutePath(rel))
        return QDir::cleanPath(rel);
    QString current = base;
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts)
        current = findFileNoCase(current, part);
    return QDir::cleanPath(current);
}

QString dataPath(const QString &relativePath)
{
    return resolvePathNoCase(dataFolder(), relativePath);
}

} // namespace vp
