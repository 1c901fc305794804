/*
 * Carries a card operation from choosing its posting database to printing its receipt.
 * PostingConnection redirects the shared tFolyoIsl dataset for as long as the object lives, and
 * its destructor undoes that on every way out of the scope. ReceiptRecord gathers values first and
 * builds its dataset on demand, so add calls belong before the first dataset call. printReceipt
 * turns errors into a false result, because the committed operation must stand.
 */
#include "park/spendingsupport.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "park/printersettings.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"
#include "reports/reportstate.h"
#include "reports/textreport.h"

using namespace Qt::StringLiterals;

namespace vp::park {

PostingConnection::PostingConnection(TFDM &dm, vp::sql::SqlConnection &connection)
    : m_dm(dm)
{
    // The rows the dataset holds belong to the database it was on: they are read again there.
    if (m_dm.tFolyoIsl.connection() != &connection) {
        m_dm.tFolyoIsl.close();
        m_dm.tFolyoIsl.setConnection(&connection);
    }
    connection.ensureOpen();
}

PostingConnection::~PostingConnection()
{
    vp::sql::SqlConnection &park = m_dm.sdm().DB;
    if (m_dm.tFolyoIsl.connection() != &park) {
        m_dm.tFolyoIsl.close();
        m_dm.tFolyoIsl.setConnection(&park);
    }
}

ReceiptRecord::ReceiptRecord(TFSDM &sdm)
    : m_sdm(sdm)
{
}

ReceiptRecord::~ReceiptRecord() = default;

ReceiptRecord &ReceiptRecord::add(const QString &name, vp::FieldKind kind, const QVariant &value)
{
    m_values << Value { name, kind, value };
    return *this;
}

TDDSet &ReceiptRecord::dataset()
{
    // Later calls return the same open dataset. Fields and values are fixed at the first call, so
    // a value added afterwards does not reach the receipt.
    if (m_set)
        return *m_set;
    m_set = std::make_unique<TDDSet>(nullptr, &m_sdm);
    TDDSet &set = *m_set;
    set.eAllowedUpdateKinds = {};
    for (const Value &v : std::as_const(m_values))
        set.addCalculatedField(v.name, v.kind);
    set.OnCalcFields = [values = m_values](TDDSet &s) {
        for (const Value &v : values)
            s.fieldByName(v.name).setValue(v.value);
    };
    // One row to carry the values; the database only gives the row.
    set.setCommandText(u"SELECT 1 AS SATIR"_s);
    set.open();
    return set;
}

bool printReceipt(TFSDM &sdm, vp::ReportOutputs *outputs, const QString &layoutName,
    const std::function<TDDSet &()> &data)
{
    // Having no outputs counts as success, and the data callback is not run.
    if (!outputs)
        return true;
    try {
        TDDSet &set = data();
        const QString printer = PrinterSettings(sdm).creditPrinter();
        return vp::PrintTextReport(sdm, *outputs, layoutName, &set, &set, printer);
    } catch (const vp::SilentAbort &) {
        // A silent abort gives false without a message.
        return false;
    } catch (const std::exception &e) {
        sdm.ShowMessageForm(u"Fiş Yazdırılamadı: "_s + errorMessage(e));
        return false;
    }
}

QString errorMessage(const std::exception &e)
{
    // The typed errors come first because they carry their own message; what() is the fallback,
    // decoded as UTF-8.
    if (const auto *sql = dynamic_cast<const vp::sql::SqlError *>(&e))
        return sql->message();
    if (const auto *report = dynamic_cast<const vp::ReportError *>(&e))
        return report->message();
    return QString::fromUtf8(e.what());
}

} // namespace vp::park
