/*
 * Works out where a record's documents lie and lists, adds and deletes the files there. locate()
 * turns a form name and a key into a folder and a mask and leaves both in public fields, which the
 * other methods of the class read, so it has to run before them. The caller also fills in
 * tableName and recordKey, since they go into the LOG rows as they stand. Names take one of two
 * paths: documentNameComponent() rewrites what may not stand in a path, while
 * documentPathInFolder() refuses the name and gives an empty text.
 */
#include "forms/recorddocuments.h"

#include "core/programfolders.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    QString withSlash(QString folder)
    {
        folder.replace(u'\\', u'/');
        if (!folder.endsWith(u'/'))
            folder += u'/';
        return folder;
    }

} // namespace

QString documentNameComponent(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'[' || c == u']'
            || c == u'<' || c == u'>' || c == u'|' || c == u'"' || c.unicode() < 32)
            out += u'_';
        else
            out += c;
    }
    // Dots pass the loop above, so "." and ".." are caught here, while "a..b" stays as it is. An
    // empty text stays empty and locate() picks its own substitute.
    if (!out.isEmpty() && out.count(u'.') == out.size())
        out = u"_"_s;
    return out;
}

QString documentPathInFolder(const QString &folder, const QString &fileName)
{
    if (fileName.isEmpty() || fileName == u"."_s || fileName == u".."_s || fileName.contains(u'/')
        || fileName.contains(u'\\') || fileName.contains(QChar(0)))
        return {};
    return withSlash(folder) + fileName;
}

QStringList documentTypeFilters(const QString &setting)
{
    QStringList filters;
    const QStringList parts = setting.split(u'|');
    // Walks in pairs: "Word|*.doc*|PDF" gives one filter, because the last caption has no pattern
    // after it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString caption = parts.at(i).trimmed();
        const QString pattern = parts.at(i + 1).trimmed();
        if (pattern.isEmpty())
            continue;
        filters << (caption.isEmpty() ? pattern : caption) + u" ("_s + pattern + u')';
    }
    return filters;
}

RecordDocuments::RecordDocuments(TFSDM &sdm)
    : m_sdm(sdm)
{
}

DocumentsLocation RecordDocuments::locate(const QString &formName, const QString &documentKey)
{
    const QString besideProgram = withSlash(dataFolder()) + u"BELGELER/"_s;
    const bool oneFolder = m_sdm.ReadConfigValue(
                               u"Belgeler"_s, u"Belgeler Sabit Bir Klasorde Kullaniliyor"_s, u"0"_s)
        == u"1"_s;
    const QString oneFolderPath
        = m_sdm.ReadConfigValue(u"Belgeler"_s, u"Belgeler Klasoru"_s, besideProgram);
    DocumentsLocation where;
    // The empty setting is tested because withSlash() would turn it into "/", the root of the file
    // system.
    if (oneFolder) {
        where.folder = withSlash(oneFolderPath.isEmpty() ? besideProgram : oneFolderPath);
        where.mask = documentNameComponent(documentKey) + u'*';
    } else {
        // Form "A/B" with an empty key ends in "BELGELER/A_B/00/"; a separator inside a name
        // cannot open a further level.
        const QString form = documentNameComponent(formName);
        const QString key = documentNameComponent(documentKey);
        where.folder = besideProgram + (form.isEmpty() ? u"_"_s : form) + u'/'
            + (key.isEmpty() ? u"00"_s : key) + u'/';
    }
    folder = where.folder;
    mask = where.mask;
    return where;
}

bool RecordDocuments::prepareFolder()
{
    if (QDir().mkpath(folder))
        return true;
    m_sdm.ui().showMessage(MessageKind::Error, u"Klasör oluşturulamadı: "_s + folder);
    return false;
}

QStringList RecordDocuments::files() const
{
    QDir dir(folder);
    // An empty filter list means no restriction on names, which is the case of one folder per
    // record.
    return dir.entryList(mask.isEmpty() ? QStringList() : QStringList { mask },
        QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

bool RecordDocuments::addDocument(const QString &sourcePath)
{
    const QString name = QFileInfo(sourcePath).fileName();
    const QString target = documentPathInFolder(folder, name);
    if (target.isEmpty() || !QFileInfo(sourcePath).isFile()) {
        m_sdm.ui().showMessage(MessageKind::Error, u"Dosya açılamadı: "_s + sourcePath);
        return false;
    }
    // The row is written before the copy, so it stays in LOG when the copy fails.
    m_sdm.WriteLogRow(tableName, recordKey, u"EKLE"_s, u"BELGE -> "_s + withSlash(folder) + name);
    // A file picked from the documents folder itself must not be copied onto itself. A target that
    // does not exist yet has an empty canonical path and so never equals the source, which was
    // checked above.
    if (QFileInfo(sourcePath).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    try {
        m_sdm.CopyFileByStream(sourcePath, target);
    } catch (const FileError &e) {
        m_sdm.ui().showMessage(MessageKind::Error, e.message());
        return false;
    }
    return QFileInfo::exists(target);
}

int RecordDocuments::deleteDocuments(const QStringList &fileNames)
{
    int deleted = 0;
    for (const QString &name : fileNames) {
        // A No skips this file and the loop goes on to ask about the next one.
        if (!m_sdm.ConfirmMessage(u"Seçilen dosya(lar) silinecektir emin misiniz?"_s))
            continue;
        const QString path = documentPathInFolder(folder, name);
        // A refused name has an empty path: nothing is removed, but the attempt is still logged
        // and shown as failed.
        const bool removed = !path.isEmpty() && QFile::remove(path);
        m_sdm.WriteLogRow(tableName, recordKey, u"SIL"_s,
            u"BELGE -> "_s + (path.isEmpty() ? withSlash(folder) + name : path));
        if (removed)
            ++deleted;
        else
            m_sdm.ui().showMessage(
                MessageKind::Error, u"Dosya silinemedi: "_s + withSlash(folder) + name);
    }
    return deleted;
}

} // namespace vp
