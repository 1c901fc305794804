/*
 * Holds the program's name, module and version, and compares that version with the one recorded in
 * the configuration. setThisProgramIdentity fills a single shared object that the rest of the
 * program reads, so it has to run first. The remaining functions supply command line switches,
 * GUIDs and the computer name.
 */
#include "core/programidentity.h"

#include "core/tfsdm.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace vp {

ProgramIdentity &programIdentity()
{
    static ProgramIdentity identity;
    return identity;
}

void readLocalTimeZoneOnce()
{
    // Without TZ the C library looks at the zone file again for every local time the program
    // asks for (each posting asks several times); naming the same file reads it once.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(u"/etc/localtime"_s))
        return;
    qputenv("TZ", ":/etc/localtime");
}

void setThisProgramIdentity()
{
    readLocalTimeZoneOnce();
    ProgramIdentity &id = programIdentity();
    id.accessFileSection = ThisAccessFileSection.toString();
    id.programName = ThisProgramName.toString();
    id.moduleCode = ThisModuleCode;
    id.versionText = FileVersionText();
}

} // namespace vp

std::array<quint16, 4> ReadFileVersion()
{
    // The numbers are compiled in through the VP_VERSION macros; no file is read.
    return { quint16(VP_VERSION_MAJOR), quint16(VP_VERSION_MINOR), quint16(VP_VERSION_PATCH),
        quint16(VP_VERSION_TWEAK) };
}

qint64 VersionNumberOf(const std::array<quint16, 4> &parts)
{
    QString digits;
    for (quint16 p : parts)
        digits += QString::number(p);
    return digits.toLongLong();
}

qint64 FileVersionNumber() { return VersionNumberOf(ReadFileVersion()); }

QString FileVersionText()
{
    const auto v = ReadFileVersion();
    return u"%1.%2.%3.%4"_s.arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

bool HasCommandLineSwitch(const QString &switchText, const QStringList &arguments)
{
    QStringList args = arguments;
    // An empty list stands for the real command line, without the program's own name.
    if (args.isEmpty() && QCoreApplication::instance())
        args = QCoreApplication::arguments().mid(1);
    const QString wanted = switchText.toUpper();
    for (const QString &arg : std::as_const(args)) {
        if (arg.toUpper() == wanted)
            return true;
    }
    return false;
}

bool CheckCurrentVersion(TFSDM &sdm, const QString &section, const QStringList &arguments)
{
    const qint64 own = FileVersionNumber();
    const QString key = u"Gecerli Versiyon"_s;
    // The reset is written before the read below, so the value read back is meant to be this
    // version.
    if (HasCommandLineSwitch(u"reset"_s, arguments))
        sdm.WriteConfigValue(section, key, QString::number(own));
    const QString text = sdm.ReadConfigValue(section, key, QString::number(own));
    bool ok = false;
    qint64 stored = text.trimmed().toLongLong(&ok);
    // Text that is not a number counts as 0 and is therefore overwritten.
    if (!ok)
        stored = 0;
    // An older entry is raised to this version. With own 1234, a stored 1200 is replaced and gives
    // false, while 1300 stays and gives true.
    if (stored < own) {
        sdm.WriteConfigValue(section, key, QString::number(own));
        stored = own;
    }
    return own < stored;
}

QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

void CreateGuidValue(QUuid &value)
{
    const QUuid id = QUuid::createUuid();
    // The caller's value stays untouched when no GUID could be made.
    if (!id.isNull())
        value = id;
}

QString ComputerNameText()
{
    QString name = QSysInfo::machineHostName();
    // The network name is the host's first label, as short names are used on the network.
    const qsizetype dot = name.indexOf(u'.');
    // A name that begins with a dot is left whole instead of becoming empty.
    if (dot > 0)
        name.truncate(dot);
    return name.left(255).toUpper();
}
