// The dictionary editor's commands without the screen: the dictionary dataset, the exchange with
// the central server, the import of rowset XML files and the merge of keys that fold alike; and
// the rules of the constants editor and the form list.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TDDSet;
class TFSDM;

namespace vp {

namespace sql {
    class SqlConnection;
}

// ---------------------------------------------------------------------------------------------
// Dictionary

/// The language columns the server exchange compares, in the order it compares them.
QStringList serverExchangeLanguages();

/// Sets up a dataset on LANGDICT of the connection with the dictionary's fields; without FA when
/// `withPersian` is off (the central server's dictionary has no such column).
void setUpDictionaryDataSet(
    TDDSet &set, vp::sql::SqlConnection *connection, bool withPersian = true);

/// Abandons the command with "Türkçe olduğu için çevrilmez." while the login language is Turkish.
void requireForeignLanguage(TFSDM &module);

/// "Sunucudan Çevir" for the current row of `local`: the server row with the same TR fills the
/// local translations that are empty; filled ones stay. True when a server row was found.
bool takeServerTranslations(TFSDM &module, TDDSet &local, TDDSet &server);

/// "Seçilli kelimeleri sunucuda güncelle" for the current row of `local`: the server row with
/// the same TR (inserted when missing) gets the local translations where its own are empty.
void sendTranslationsToServer(TFSDM &module, TDDSet &local, TDDSet &server);

/// The rows of a rowset XML file (the persistence format of recordsets): the field names in the
/// file's order and each row's values by field name; a field a row lacks is NULL there.
struct RowsetFile
{
    QStringList fields;
    QList<QHash<QString, QString>> rows;
};
/// Reads a rowset XML file; throws vp::FileError, naming the file, when it cannot be read or is
/// not such a file.
RowsetFile readRowsetXml(const QString &path);

/// "XML den Güncelle": each row of the file updates the dictionary row with the same TR, APPNAME
/// and TYPE, or is inserted; empty values and the file's ID are not written. `progress` gets the
/// number of the file's rows and the number of the row being imported. Returns the rows written.
/// The file is read whole before anything changes.
int importDictionaryXml(TFSDM &module, vp::sql::SqlConnection &connection, const QString &path,
    const std::function<void(int total, int current)> &progress = {});
/// The same with the rows of a file already read.
int importDictionaryRows(TFSDM &module, vp::sql::SqlConnection &connection, const RowsetFile &file,
    const std::function<void(int total, int current)> &progress = {});

/// "Fix Dictonary ": rows whose APPNAME and TYPE agree and whose TR fold to the same key become
/// one row with the folded key and, per column, the greatest value of the group. All or nothing.
/// Returns the number of rows left.
int fixDictionary(TFSDM &module);

// ---------------------------------------------------------------------------------------------
// Constants

/// The look-up whose constants are being edited: dataset name, ".", field name, in upper case.
QString &currentConstantsSection();
/// The section of a look-up: the bound dataset's name, ".", the bound field, in upper case.
QString constantsSection(const QString &dataSetName, const QString &fieldName);
/// The condition of a section's active constants.
QString constantsCondition(const QString &section);
/// What saving a constant stamps on its row: a new row gets the section, ACTIVE, CREATED; an
/// edited one MODIFIED (and the section when it has none); DELETED is cleared and an empty VALUE
/// takes NAME.
void stampConstant(TDDSet &set, const QString &section, const QDateTime &now);

// ---------------------------------------------------------------------------------------------
// Form list

/// The defaults of a new FORMLAR row made in the form list: CLASSNAME "TFStdDev", MAXKAYIT the
/// default row limit of the lists, TASARIMAKTIF 1.
void newFormRowDefaults(TFSDM &module, TDDSet &set);

} // namespace vp
