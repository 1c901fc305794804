/*
 * Keeps the host's folder choice in one static string and builds the paths from it on each call,
 * so setEfProgramFolder affects only later calls.
 */
#include "einvoice/util/effolders.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    QString &folderSetting()
    {
        static QString folder;
        return folder;
    }

} // namespace

QString efProgramFolder()
{
    QString folder = folderSetting();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void setEfProgramFolder(const QString &folder)
{
    folderSetting() = QDir::fromNativeSeparators(folder);
}

QString efTempFolder()
{
    const QString folder = efProgramFolder() + u"Temp/"_s;
    // Runs on each call, so a deleted folder comes back.
    QDir().mkpath(folder);
    return folder;
}

} // namespace vp
