/*
 * Holds an INI text as ordered lines that pair the raw spelling with the parsed key and value, so
 * an edit rebuilds one line and leaves its neighbours alone. Text flows from load through
 * decodeText and parse into a preamble and a list of sections; lookups and edits work on these
 * lists, and save writes what toText joins from them. Edits stay in memory until save, and another
 * load or parse discards them. Where a section or key occurs twice, lookups and setValue use the
 * first one.
 */
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>

#include <iconv.h>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    QString decodeCp1254(const QByteArray &bytes)
    {
        iconv_t cd = iconv_open("UTF-8", "CP1254");
        // Without a converter the text is read as Latin-1, which differs from CP1254 in six
        // Turkish letters: byte 0xFD comes out as "ý" instead of "ı".
        if (cd == reinterpret_cast<iconv_t>(-1))
            return QString::fromLatin1(bytes);
        QByteArray out;
        // A CP1254 byte takes at most three UTF-8 bytes (0x80, the euro sign, gives E2 82 AC), so
        // the output cannot run full and an error in the loop below points at an input byte.
        out.resize(bytes.size() * 3 + 4);
        char *in = const_cast<char *>(bytes.constData());
        size_t inLeft = size_t(bytes.size());
        char *dst = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            if (iconv(cd, &in, &inLeft, &dst, &outLeft) == size_t(-1)) {
                // Bytes that CP1254 leaves undefined are skipped rather than ending the text.
                ++in;
                --inLeft;
            }
        }
        iconv_close(cd);
        out.resize(out.size() - int(outLeft));
        return QString::fromUtf8(out);
    }

} // namespace

QString decodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Stateless makes a sequence cut off at the end of the data count as an error. The error flag
    // is valid only after the decoded result has been turned into a QString. A lone CP1254 "ı"
    // (0xFD) is never valid UTF-8 and so leads to the fallback.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return decodeCp1254(data);
}

QString findFileNoCase(const QString &folder, const QString &fileName)
{
    QDir dir(folder);
    const QString exact = dir.filePath(fileName);
    // The exact spelling wins, so names that differ only in case stay distinguishable on a
    // case-sensitive file system.
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries
        = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return exact;
}

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

bool IniFile::load()
{
    m_preamble.clear();
    m_sections.clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(decodeText(file.readAll()));
    return true;
}

void IniFile::parse(const QString &text)
{
    m_preamble.clear();
    m_sections.clear();
    QString body = text;
    body.replace(u"\r\n"_s, u"\n"_s);
    QStringList lines = body.split(u'\n');
    // A text ending in a line break splits into one extra empty string; kept, it would add a blank
    // line with each load and save.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (const QString &rawLine : lines) {
        const QString trimmed = rawLine.trimmed();
        const qsizetype close = trimmed.indexOf(u']');
        if (trimmed.startsWith(u'[') && close > 0) {
            // Whatever follows the closing bracket (a comment) is not part of the name.
            m_sections.append(Section { trimmed.mid(1, close - 1).trimmed(), {}, rawLine });
            continue;
        }
        // Lines before the first section header go to the preamble, which toText writes back but
        // value, contains and keys do not search.
        QList<Line> &target = m_sections.isEmpty() ? m_preamble : m_sections.last().lines;
        // The first "=" separates key and value, so "a=b=c" gives key "a" and value "b=c". A line
        // without "=", or with nothing before it, is kept as raw text only.
        const qsizetype eq = rawLine.indexOf(u'=');
        const QString key = eq < 0 ? QString() : rawLine.left(eq).trimmed();
        if (trimmed.startsWith(u';') || key.isEmpty()) {
            target.append(Line { {}, {}, rawLine });
            continue;
        }
        target.append(Line { key, rawLine.mid(eq + 1).trimmed(), rawLine });
    }
}

QString IniFile::toText() const
{
    QString out;
    auto writeLines = [&out](const QList<Line> &lines) {
        for (const Line &line : lines)
            out += line.raw + u"\r\n"_s;
    };
    writeLines(m_preamble);
    for (const Section &section : m_sections) {
        // A section read from a file keeps its header line with any comment on it; one added by
        // setValue has no header text and gets its name in brackets.
        out += (section.header.isEmpty() ? u'[' + section.name + u']' : section.header) + u"\r\n"_s;
        writeLines(section.lines);
    }
    return out;
}

bool IniFile::save(bool privateFile) const
{
    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
    // leaves the previous file in place. The permissions are set before commit, so the file never
    // appears under its name with wider rights.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toText().toUtf8());
    if (privateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.commit();
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &section : m_sections) {
        if (section.name == name)
            return &section;
    }
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return false;
    for (const Line &line : s->lines) {
        if (line.key == key)
            return true;
    }
    return false;
}

QString IniFile::value(
    const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    for (const Line &line : s->lines) {
        if (line.key == key)
            return line.value;
    }
    return defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &rawValue)
{
    // A line break would start a new line that reads as another key or section.
    QString value = rawValue;
    value.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    Section *s = findSection(section);
    if (!s) {
        // The pointer is taken after the append, since growing the list may move the sections.
        m_sections.append(Section { section, {}, {} });
        s = &m_sections.last();
    }
    for (Line &line : s->lines) {
        if (line.key == key) {
            // The comparison ignores outer blanks: setting "5" on the line "a = 5" changes nothing
            // and keeps its spacing, while "6" rewrites it as "a=6".
            if (line.value != value.trimmed()) {
                line.value = value.trimmed();
                line.raw = key + u'=' + value;
            }
            return;
        }
    }
    // A new key joins its section after the last key, before trailing blank lines.
    qsizetype at = s->lines.size();
    // For the lines "a=1", "", "" the index moves from 3 to 1 and the key lands right below "a=1".
    // A comment line has raw text and ends the walk.
    while (
        at > 0 && s->lines.at(at - 1).key.isEmpty() && s->lines.at(at - 1).raw.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line { key, value.trimmed(), key + u'=' + value });
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    s->lines.removeIf([&key](const Line &line) { return line.key == key; });
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names << section.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section)) {
        for (const Line &line : s->lines) {
            if (!line.key.isEmpty())
                names << line.key;
        }
    }
    return names;
}

} // namespace vp
