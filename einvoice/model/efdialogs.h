// What the e-invoice dialogs show and give back, without a screen: the rows of the query dialog
// from an object's properties, the history of one invoice from EFATURA_LOG and the branches that
// the working branch is chosen from.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class QObject;
class TDDSet;

namespace vp {

/// The editor of a query-dialog row, by the property's type.
enum class EfParamEditor { CheckBox, DateTime, Memo, SpinBox, LineEdit, ComboBox };

/// One row of the query dialog.
struct EfQueryParamRow
{
    /// The property as declared (ASCII), which the value is written back to.
    QByteArray property;
    /// The parameter's own name: the class's Q_CLASSINFO entry for the property when there is
    /// one (names that moc cannot take, e.g. "Başlangıç"), else the property's name.
    QString name;
    QString caption;
    EfParamEditor editor = EfParamEditor::ComboBox;
    QVariant value;
};

/// The caption of a parameter name: a blank before every character but the first that Turkish
/// upper-casing leaves as it is (capitals, digits, "_"), so "OkunacakFaturaAdedi" reads
/// "Okunacak Fatura Adedi".
QString efPropertyCaption(const QString &name);

/// The object's own properties as rows: first those that a class-info entry names, in the order
/// of the entries, then the others in declaration order.
QList<EfQueryParamRow> efQueryParamRows(const QObject &params);

/// Writes the values read from the editors back to the object's properties; a row whose value
/// is invalid (a combo box, an empty memo) is left as it is.
void efWriteQueryParams(QObject &params, const QList<EfQueryParamRow> &rows);

/// One EFATURA_LOG row of an invoice's history.
struct EfLogRow
{
    qint64 id = 0;
    QString efatNo;
    QString uuid;
    QString durum;
    QDateTime tarih;
    QString islem;
    QString hataMesaji;
    QString aciklama;
};

/// The log rows of a UUID in date order, on the engine's log connection (none without one).
QList<EfLogRow> efInvoiceLogRows(const QString &uuid);
/// The history dialog's caption: the first row's number + " Fatura Geçmişi".
QString efInvoiceLogCaption(const QList<EfLogRow> &rows);
/// The stored XML of one log row (empty when there is none).
QString efInvoiceLogXml(qint64 id);

/// One card of the branch chooser: a branch with a tax number.
struct EfBranchCard
{
    int id = 0;
    QString name;
    QString taxOffice;
    QString taxNumber;
    QString address;
};

/// The branches of the set (SUBELER rows) whose tax number is not blank, in the set's order; the
/// set's current row is kept.
QList<EfBranchCard> efBranchCards(TDDSet &branches);

/// The working branch: the only branch with a tax number without asking, else the user's choice
/// in the branch chooser; 0 when none is chosen (or none has a tax number).
int ChooseEInvoiceBranch(TDDSet &branches);

} // namespace vp
