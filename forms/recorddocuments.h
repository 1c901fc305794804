// The documents kept beside a record of a list screen: where they lie, which names are allowed,
// adding them by copying, deleting them, every addition and deletion written to LOG.
#pragma once

#include <QString>
#include <QStringList>

class TFSDM;

namespace vp {

/// A text made safe as one component of a path inside the documents folder: path separators,
/// drive colons, wildcard characters and control characters become "_", and a name made only of
/// dots ("." or "..") becomes "_".
QString documentNameComponent(const QString &text);

/// The full path of a file of the documents folder, or an empty text when the name is not a
/// plain file name there (empty, a separator, "." or "..").
QString documentPathInFolder(const QString &folder, const QString &fileName);

/// The add dialog's filters from the setting "Belge"/"Izin Verilen Belge Turleri" (caption and
/// pattern alternating, separated by "|"): "Word Belge (*.doc*)", ... A pair without a pattern
/// is dropped; an empty setting gives no filters.
QStringList documentTypeFilters(const QString &setting);

/// Where the documents of a record lie and which of them are shown.
struct DocumentsLocation
{
    QString folder; ///< ends with "/"
    QString mask; ///< empty, or the document key followed by "*"
};

/// The documents of one record of a screen, driven by the documents window.
class RecordDocuments
{
public:
    explicit RecordDocuments(TFSDM &sdm);

    /// The folder of a row: with "Belgeler"/"Belgeler Sabit Bir Klasorde Kullaniliyor" = "1" the
    /// one folder "Belgeler"/"Belgeler Klasoru" (BELGELER beside the program by default) and the
    /// mask key + "*"; otherwise BELGELER/<form>/<key> beside the program ("00" for an empty
    /// key) and no mask. The form name and key never leave the folder.
    DocumentsLocation locate(const QString &formName, const QString &documentKey);

    QString folder;
    QString mask;
    /// Written into the LOG rows.
    QString tableName;
    QString recordKey;

    /// Creates the folder when missing; false (and a message) when it cannot be made.
    bool prepareFolder();
    /// The files of the folder that match the mask, by name.
    QStringList files() const;
    /// Copies a file in under its own name after its LOG row; an error is shown and gives false.
    bool addDocument(const QString &sourcePath);
    /// Asks for every file ("Seçilen dosya(lar) silinecektir emin misiniz?"); a Yes deletes it
    /// and writes its LOG row (also when the deletion failed, which is shown). Gives the number
    /// of files deleted.
    int deleteDocuments(const QStringList &fileNames);

private:
    TFSDM &m_sdm;
};

} // namespace vp
