// The program's identity, its version and the small start-up utilities.
#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>

class TFSDM;

namespace vp {

/// Set once by the entry point, before any data module exists, and read everywhere.
struct ProgramIdentity
{
    int moduleCode = 0;
    QString programName;
    QString accessFileSection;
    QString versionText;
};

ProgramIdentity &programIdentity();

/// The identity values of this program.
inline constexpr int ThisModuleCode = 8;
inline constexpr QStringView ThisProgramName = u"DOZAZUVORUVIZUZ";
inline constexpr QStringView ThisAccessFileSection = u"VIRODORA";
inline constexpr QStringView ThisVersionSection = u"DozazuvOruvIzuz";
inline constexpr QStringView ApplicationTitle = u"Corvana ViroDora Yönetim Sistemi";
inline constexpr QStringView NewerVersionMessage
    = u"Sistemde daha yeni bir versiyon mevcuttur lütfen onu kullanınız !";

/// Sets the identity of this program (steps 2 and 3 of the start-up); the local time zone is
/// read once for the run.
void setThisProgramIdentity();
/// Makes the C library read the local time zone once instead of at every local time asked for.
void readLocalTimeZoneOnce();

} // namespace vp

/// The four parts of the version compiled into the program: major, minor, release, build.
std::array<quint16, 4> ReadFileVersion();
/// The four parts written one after another in decimal and read as one number (1.4.0.0 -> 1400).
qint64 FileVersionNumber();
/// The four parts joined by full stops.
QString FileVersionText();
/// The number of a version given by its parts.
qint64 VersionNumberOf(const std::array<quint16, 4> &parts);

/// True when any command-line argument (the program name excluded) equals the switch, both
/// compared in upper case. Uses the application's arguments unless others are given.
bool HasCommandLineSwitch(const QString &switchText, const QStringList &arguments = {});

/// The version guard: raises the site's current version to this program's, and returns true
/// when the site already runs a newer one. "reset" stores this program's version first.
bool CheckCurrentVersion(TFSDM &sdm, const QString &section, const QStringList &arguments = {});

/// A new GUID as text, 8-4-4-4-12 hexadecimal digits, without braces.
QString NewGuidText();
/// A new GUID; `value` stays as it was when none can be made.
void CreateGuidValue(QUuid &value);
/// This computer's network name; empty when it cannot be read.
QString ComputerNameText();
