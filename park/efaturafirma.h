// The registered e-invoice users (EFATURA_FIRMA of the set-up database) and their refreshes:
// from the revenue administration's user-list XML file and from a list fetched elsewhere.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>

class QIODevice;

namespace vp::sql {
class SqlConnection;
}

namespace vp::park {

/// One row of EFATURA_FIRMA.
struct EFaturaFirmaRecord
{
    QString vdNo;
    QString kodu;
    QString unvani;
    QString tipi;
    QDate kayitTarihi;
};

/// A refresh that could not be done; the table is as it was. The text is the user's message.
class EFaturaFirmaError : public std::runtime_error
{
public:
    explicit EFaturaFirmaError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// How the user-list XML file becomes records: the installation's transformation file
/// "Firmalar.xtr" of the XML file's folder. Lines "key=value"; "row=<element>" names the element
/// of one user, and "Identifier=", "Alias=", "Title=", "Type=", "RegisterTime=" each a path of
/// child elements below it ("Documents/Document/Alias/Name"), a step optionally naming an
/// attribute value the element must have ("Document[@type=Invoice]"). A user gives one record per
/// element found at the Alias path (one record with an empty alias when it has none); the other
/// fields take the first element found at their path. Blank lines and lines starting with ";"
/// are ignored.
struct FirmalarTransform
{
    enum Field { Identifier, Alias, Title, Type, RegisterTime, FieldCount };
    QString row;
    struct Step
    {
        QString name;
        QString attribute;
        QString value;
        bool operator==(const Step &) const = default;
    };
    std::array<QList<Step>, FieldCount> paths;

    /// The transformation that fits the revenue administration's user list.
    static FirmalarTransform userList();
    /// No value when the row or a field line is missing.
    static std::optional<FirmalarTransform> parse(const QString &text);
};

/// The width of each field of the transformation; longer values are cut.
inline constexpr std::array<int, FirmalarTransform::FieldCount> firmalarFieldWidths { 11, 48, 182,
    4, 19 };

/// Reads the user-list XML from `device` as a stream and hands each record to `record`, in the
/// order of the file. Throws EFaturaFirmaError for a file that is not complete, well-formed XML
/// or that has a user without a readable registration time.
void readFirmalarXml(QIODevice &device, const FirmalarTransform &transform,
    const std::function<void(const EFaturaFirmaRecord &)> &record);

/// Progress texts of a refresh (the screen shows them).
using FirmaProgress = std::function<void(const QString &)>;

/// Loads the user-list file into EFATURA_FIRMA of `setup`, in one transaction: into an empty
/// table every record is inserted; into a filled one each record updates the row of its tax
/// number, or is inserted when there is none. A file that cannot be read, is cut short or is
/// invalid leaves the table as it was (EFaturaFirmaError, or the database's error). Returns the
/// number of records read.
int loadFirmalarXml(vp::sql::SqlConnection &setup, QIODevice &device,
    const FirmalarTransform &transform, const FirmaProgress &progress = {});

/// Loads the file `path` through the transformation file "Firmalar.xtr" of its folder.
int loadFirmalarXmlFile(
    vp::sql::SqlConnection &setup, const QString &path, const FirmaProgress &progress = {});

/// Replaces the rows of EFATURA_FIRMA by `records` in one transaction: every row when `from` is
/// null, else the rows registered on or after `from`. Returns the number of rows written.
int replaceFirmalar(vp::sql::SqlConnection &setup, const QList<EFaturaFirmaRecord> &records,
    const std::optional<QDate> &from = std::nullopt, const FirmaProgress &progress = {});

} // namespace vp::park
