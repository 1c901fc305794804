// What the spending-card operations share: a refusal met inside a transaction, the posting
// dataset pointed at the card holder's database for one operation, the one-row record a receipt
// prints from, and the receipt printed once its operation is committed.
#pragma once

#include "core/tddset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>

class TFDM;
class TFSDM;

namespace vp {
class ReportOutputs;
}
namespace vp::sql {
class SqlConnection;
}

namespace vp::park {

/// An operation that stops for a reason the cashier is told once its transaction is rolled
/// back.
struct Refusal
{
    QString message;
};

/// Points the park module's posting dataset at a connection (the park or the hotel database)
/// for one operation, and back at the park database when the operation ends, whatever happened.
class PostingConnection
{
public:
    PostingConnection(TFDM &dm, vp::sql::SqlConnection &connection);
    ~PostingConnection();
    PostingConnection(const PostingConnection &) = delete;
    PostingConnection &operator=(const PostingConnection &) = delete;

private:
    TFDM &m_dm;
};

/// The values of one receipt as a one-row dataset, the master and detail data of its layout.
class ReceiptRecord
{
public:
    explicit ReceiptRecord(TFSDM &sdm);
    ~ReceiptRecord();
    /// A field of the record; null values stay empty on the receipt.
    ReceiptRecord &add(const QString &name, vp::FieldKind kind, const QVariant &value);
    /// The dataset with the one row, opened at the first call.
    TDDSet &dataset();

private:
    struct Value
    {
        QString name;
        vp::FieldKind kind;
        QVariant value;
    };
    TFSDM &m_sdm;
    QList<Value> m_values;
    std::unique_ptr<TDDSet> m_set;
};

/// Prints a receipt layout after its operation was committed, on this workstation's credit and
/// product receipt printer, with the dataset `data` opens as master and detail data. A receipt
/// that cannot be printed is told, and the operation stands: false then. Nothing prints without
/// outputs.
bool printReceipt(TFSDM &sdm, vp::ReportOutputs *outputs, const QString &layoutName,
    const std::function<TDDSet &()> &data);

/// The message of an error of the database, a report or anything else, in the system's words.
QString errorMessage(const std::exception &e);

} // namespace vp::park
