// INI files read and written as they stand: key order, blanks and Turkish letters are kept.
#pragma once

#include <QList>
#include <QString>

namespace vp {

/// An INI file held in memory. Sections and keys keep the order and spelling of the file, and
/// lines that no change touched are written back as they stood; lookups compare names exactly. Read
/// as UTF-8, or as CP1254 where the bytes are not valid UTF-8; always written as UTF-8.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    /// Reads the file; a missing file gives an empty one. False when it exists but cannot be read.
    bool load();
    /// Writes the file (created with owner-only rights when `privateFile` is set).
    bool save(bool privateFile = false) const;

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    bool contains(const QString &section, const QString &key) const;
    /// The stored value, or `defaultValue` when the key is missing.
    QString value(
        const QString &section, const QString &key, const QString &defaultValue = {}) const;
    /// Sets a value; a new key goes to the end of its section, a new section to the end of the
    /// file. Line breaks in the value become blanks: one value is one line of the file.
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);

    QStringList sections() const;
    QStringList keys(const QString &section) const;

    /// The file's text as it would be written.
    QString toText() const;
    void parse(const QString &text);

private:
    struct Line
    {
        QString key; // empty for blank lines and comments
        QString value;
        QString raw; // the line as it is written: as it stood, or as a change made it
    };
    struct Section
    {
        QString name;
        QList<Line> lines;
        QString header;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QString m_path;
    QList<Line> m_preamble;
    QList<Section> m_sections;
};

/// Finds `fileName` in `folder` without regard to letter case; the path with the name as given
/// when there is no such file (so that it is created with that spelling).
QString findFileNoCase(const QString &folder, const QString &fileName);

/// Decodes file bytes: UTF-8 when valid (a BOM is dropped), else CP1254.
QString decodeText(const QByteArray &bytes);

} // namespace vp
