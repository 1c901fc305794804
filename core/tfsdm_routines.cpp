/*
 * Copies files, starts external programs, loads combo lists, prepares translated report files and
 * answers small questions about the connection, the computer and a component. Names that end up in
 * paths are checked before use, and lookups under the data folder ignore case. CopyFileByStream
 * serves both the combo lists and the report copies: it throws when a file cannot be opened but
 * only shows a message when the copy fails midway, so returning normally does not prove that the
 * file exists. Several methods answer through reference parameters and leave them untouched when
 * they have nothing to give.
 */
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "platform/ini/inifile.h"
#include "platform/sql/adoconnectionstring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QProcess>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vp {

// The text is held twice: as UTF-8 in the base class for handlers that use what(), and as the
// original QString.
FileError::FileError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

// True only for a name that stays inside the folder it is joined to. The backslash is refused as
// well as the slash, and so is a NUL character, at which system calls would cut the name short.
bool isPlainPathComponent(const QString &name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(QChar(0));
}

// Returns the program followed by its own arguments, or an empty list when nothing can be started.
// The two Windows names are matched as the whole setting, ignoring case, and replaced by the first
// candidate found on the search path, so the order of the candidates is the order of preference.
// Other text is split like a command line: "gedit --wait" gives two elements.
QStringList externalProgramCommand(const QString &setting)
{
    struct Kind
    {
        QStringView windowsName;
        QStringList programs;
    };
    static const QList<Kind> kinds = {
        { u"NotePad.Exe",
            { u"gnome-text-editor"_s, u"gedit"_s, u"mousepad"_s, u"kate"_s, u"pluma"_s, u"xed"_s,
                u"featherpad"_s, u"xdg-open"_s } },
        { u"Calc.Exe",
            { u"gnome-calculator"_s, u"kcalc"_s, u"galculator"_s, u"mate-calc"_s,
                u"qalculate-gtk"_s, u"xcalc"_s } },
    };
    const QString text = setting.trimmed();
    for (const Kind &kind : kinds) {
        if (text.compare(kind.windowsName, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &program : kind.programs) {
            const QString found = QStandardPaths::findExecutable(program);
            if (!found.isEmpty())
                return { found };
        }
        return {};
    }
    return QProcess::splitCommand(text);
}

// Without a file name the list is named after its component: cmbCity gives cmbCity.txt, while a
// given name "cities" becomes cities.txt.
QString comboListFileName(const QString &componentName, const QString &fileName)
{
    QString name = fileName.isEmpty() ? componentName + u".txt"_s : fileName;
    if (!name.contains(u".txt"_s))
        name += u".txt"_s;
    return name;
}

} // namespace vp

namespace {

// Accepts both kinds of separator, since connection strings may hold Windows paths. Without a
// separator lastIndexOf gives -1, so the cut starts at 0 and the whole text is returned.
QString plainFileName(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p.mid(p.lastIndexOf(u'/') + 1);
}

// An empty language counts as Turkish, the language of the base folders.
bool isTurkish(const QString &language)
{
    return language.isEmpty() || language.compare(u"TR"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

void TFSDM::CopyFileByStream(const QString &sourcePath, const QString &destinationPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw vp::FileError(
            u"Dosya açılamadı: "_s + sourcePath + u" ("_s + source.errorString() + u")"_s);
    // Written beside the destination and renamed over it, so a failed copy leaves it as it was.
    QSaveFile destination(destinationPath);
    if (!destination.open(QIODevice::WriteOnly))
        throw vp::FileError(u"Dosya oluşturulamadı: "_s + destinationPath + u" ("_s
            + destination.errorString() + u")"_s);
    constexpr qint64 ChunkSize = 64 * 1024;
    QByteArray chunk;
    // The loop leaves on a read error or a short write and does not report it; the error states of
    // the two files are examined afterwards, and only a clean pair reaches commit.
    while (!source.atEnd()) {
        chunk = source.read(ChunkSize);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            break;
        if (destination.write(chunk) != chunk.size())
            break;
    }
    QString error;
    if (source.error() != QFileDevice::NoError)
        error = source.errorString();
    else if (destination.error() != QFileDevice::NoError)
        error = destination.errorString();
    if (error.isEmpty() && !destination.commit())
        error = destination.errorString();
    if (!error.isEmpty()) {
        destination.cancelWriting();
        m_ui.showMessage(vp::MessageKind::Information, error);
    }
}

// An empty setting falls back to the default program. Arguments written in the setting come before
// those of the caller, so a file to open is last. True means the process was started, not that it
// ended well.
bool TFSDM::startProgram(const QString &section, const QString &key, const QString &defaultProgram,
    const QStringList &arguments)
{
    const QString setting = ReadConfigValue(section, key, defaultProgram);
    QStringList command = vp::externalProgramCommand(setting.isEmpty() ? defaultProgram : setting);
    if (command.isEmpty()) {
        m_ui.showMessage(vp::MessageKind::Information,
            u"Program bulunamadı: "_s + setting + u" (Ayar: "_s + section + u" / "_s + key
                + u")"_s);
        return false;
    }
    const QString program = command.takeFirst();
    // The program gets its arguments one by one; no shell ever reads them.
    if (!QProcess::startDetached(program, command + arguments)) {
        m_ui.showMessage(vp::MessageKind::Information, u"Program başlatılamadı: "_s + program);
        return false;
    }
    return true;
}

bool TFSDM::OpenInNotepad(const QString &filePath)
{
    return startProgram(u"Sistem"_s, u"Metin Editörü Programı"_s, u"NotePad.Exe"_s, { filePath });
}

bool TFSDM::RunCalculator()
{
    return startProgram(u"Sistem"_s, u"Hesap Makinesi Programı"_s, u"Calc.Exe"_s, {});
}

// True means items was replaced by the lines of the list file. False leaves items as the caller
// filled it; when no file existed, those items are written out as the starting list for later
// calls.
bool TFSDM::LoadComboItems(
    QStringList &items, const QString &componentName, const QString &fileName)
{
    const QString name = vp::comboListFileName(componentName, fileName);
    if (!vp::isPlainPathComponent(name))
        return false;
    const QString optFolder = vp::dataPath(u"OPT"_s);
    QDir().mkpath(optFolder);
    const QString optFile = vp::findFileNoCase(optFolder, name);
    // A list lying beside the program is copied into OPT only while OPT has none, so later edits
    // there are kept.
    if (!QFileInfo::exists(optFile)) {
        const QString besideProgram = vp::findFileNoCase(vp::dataFolder(), name);
        if (QFileInfo(besideProgram).isFile())
            CopyFileByStream(besideProgram, optFile);
    }
    QFile file(optFile);
    if (file.open(QIODevice::ReadOnly)) {
        QString text = vp::decodeText(file.readAll());
        text.replace(u"\r\n"_s, u"\n"_s);
        QStringList lines = text.split(u'\n');
        // A file ending in a line break splits into one empty piece too many: "A\r\nB\r\n" gives
        // A, B and an empty text, and the last is removed. An empty file therefore gives an empty
        // list and still returns true.
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        items = lines;
        return true;
    }
    // A list that is there but cannot be read is the user's: it is not replaced by the items.
    if (QFileInfo::exists(optFile))
        return false;
    QSaveFile out(optFile);
    if (out.open(QIODevice::WriteOnly)) {
        QString text;
        for (const QString &item : std::as_const(items))
            text += item + u"\r\n"_s;
        out.write(text.toUtf8());
        out.commit();
    }
    return false;
}

// Makes sure a report exists in the folder of the login language, starting it as a copy. A file
// already there is not overwritten, so translated reports survive.
void TFSDM::EnsureLanguageReportCopy(const QString &fileName, const QString &folderName)
{
    const QString language = vp::loginState().language.toLower();
    if (isTurkish(language))
        return;
    // Language codes, report names and folder names become path components: anything that could
    // leave the program's folders is refused.
    bool letters = true;
    for (const QChar c : language)
        letters = letters && c.isLetter() && c.unicode() < 128;
    if (!letters || !vp::isPlainPathComponent(fileName) || !vp::isPlainPathComponent(folderName))
        return;
    const QString baseFolder = vp::dataPath(folderName);
    const QString languageFolder = vp::dataPath(folderName + u'_' + language);
    const QString target = vp::findFileNoCase(languageFolder, fileName);
    if (QFileInfo::exists(target))
        return;
    QString source = vp::findFileNoCase(baseFolder, fileName);
    // For a language such as "de" the English copy is the preferred source, and the base folder's
    // report serves when there is none. For "en" itself the base report is the only source.
    if (language != u"en"_s) {
        const QString english = vp::findFileNoCase(vp::dataPath(folderName + u"_en"_s), fileName);
        if (QFileInfo(english).isFile())
            source = english;
    }
    // Without a file to copy there is nothing to do; the report's own check reports it missing.
    if (!QFileInfo(source).isFile())
        return;
    QDir().mkpath(languageFolder);
    CopyFileByStream(source, target);
}

// Looks in a fixed order: the connection's default database, the catalog of a server connection,
// then the file named by Data Source. For the last, "Data Source=C:\data\hotel.mdb;" gives
// hotel.mdb. An empty result means that no name was found.
QString TFSDM::ConnectionDatabaseName(const TCorvanaDB &connection)
{
    const QString text = connection.ConnectionString();
    if (text.isEmpty())
        return {};
    if (!connection.DefaultDatabase.isEmpty())
        return connection.DefaultDatabase;
    // A server connection works on its catalog, which the driver settings carry.
    if (connection.isConfigured() && !connection.settings().localFile
        && !connection.settings().database.isEmpty()
        && vp::sql::AdoConnectionString(text).isServerProvider())
        return connection.settings().database;
    const QString marker = u"Data Source="_s;
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = at + marker.size();
    const qsizetype end = text.indexOf(u';', start);
    if (end < 0)
        return {};
    return plainFileName(text.mid(start, end - start));
}

// Fails only when the host name cannot be read. An address that does not resolve still returns
// true with address unchanged, so the caller should initialise it.
bool TFSDM::GetHostNameAndAddress(QString &name, QString &address, QString &errorText)
{
    char buffer[256] = {};
    // One byte less than the zeroed buffer is offered, so the name stays terminated even if it is
    // truncated.
    if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == 0) {
        errorText = u"Bilgisayarın ağ adı okunamadı."_s;
        return false;
    }
    name = QString::fromLocal8Bit(buffer);
    addrinfo hints = {};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. Only the
    // first result is used.
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (getaddrinfo(buffer, nullptr, &hints, &found) == 0 && found) {
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            address = QString::fromLatin1(text);
    }
    if (found)
        freeaddrinfo(found);
    return true;
}

// Finds properties declared in the class or its bases, with case significant. Dynamic properties
// set at run time are not in the meta-object and are not found.
bool TFSDM::HasPublishedProperty(const QObject *component, const QString &propertyName)
{
    if (!component || propertyName.isEmpty())
        return false;
    return component->metaObject()->indexOfProperty(propertyName.toUtf8().constData()) >= 0;
}

// For other module codes, or an empty table, text keeps the caller's value.
void TFSDM::ReadHotelCode(QString &text)
{
    const int module = vp::programIdentity().moduleCode;
    if (module != 1 && module != 16 && module != 1024)
        return;
    QSqlQuery q = DB.query(u"SELECT OTEL FROM OTEL"_s);
    if (q.next())
        text = q.value(0).toString();
}
