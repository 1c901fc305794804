// Counters from SAYACLAR, the audit row of an operation, and the exchange-rate lookup.
#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "platform/sql/sqlsecrets.h"

#include <QLocale>

using namespace Qt::StringLiterals;
using vp::sql::SqlConnection;

qint64 TFSDM::NextCounterValue(const QString &counterName, SqlConnection *connection)
{
    SqlConnection &c = connection ? *connection : DB;
    QString failure;
    try {
        c.ensureOpen();
        // The key allocator raises the stored number in the same statement that reads it, so no
        // two workstations get one number: a new counter gives 1 and stores 2.
        return c.allocateKey(counterName, QString());
    } catch (const vp::sql::SqlError &e) {
        failure = e.message();
    }
    HandleErrorMessage(
        u"Sıradaki Fis No Okunamıyor; Sayaclar Dosyasına Bakım Yaptırınız.("_s + failure + u')');
    // The error was filed, not shown: a number that is not from the counter would be handed
    // out twice, so the operation stops here.
    throw vp::SilentAbort();
}

QString TFSDM::logRowUser(const QString &userCode, const QString &computerName)
{
    return userCode.left(5) + u'(' + computerName.left(8) + u')';
}

void TFSDM::WriteLogRow(const QString &table, const QString &recordKey, const QString &operation,
    const QString &description)
{
    // Statements logged as changes keep no password: masked while their quotes still mark the
    // values.
    QString change = vp::sql::maskSecrets(description);
    change.remove(u'\'');
    change.remove(u'"');
    const QString sql
        = u"INSERT INTO LOG (TARIH, SAAT, [TABLE], [USER], ISLEM, KAYITNO, DEGISIKLIK) VALUES ("_s
        + SqlDateLiteral(QDate::currentDate()) + u", "_s
        + SqlQuote(QLocale::system().toString(QTime::currentTime(), u"HH:mm:ss"_s)) + u", "_s
        + SqlQuote(table) + u", "_s
        + SqlQuote(logRowUser(vp::loginState().userCode, ComputerNameText())) + u", "_s
        + SqlQuote(operation.left(25)) + u", "_s + SqlQuote(recordKey) + u", "_s
        + SqlQuote(change.left(100)) + u')';
    try {
        DB.execute(sql);
    } catch (const vp::sql::SqlError &e) {
        ShowInfoMessage(e.message() + u" ("_s + vp::sql::maskSecrets(sql) + u')');
    }
}

QString TFSDM::exchangeRateColumn(const QString &kind)
{
    if (kind == u"KUR5"_s)
        return u"MBDOVSATIS"_s;
    if (kind == u"KUR6"_s)
        return u"MBEFALIS"_s;
    if (kind == u"KUR7"_s)
        return u"MBEFSATIS"_s;
    // The site's own columns; a column name is found without regard to case.
    static const QStringList own { u"KUR1"_s, u"KUR2"_s, u"KUR3"_s, u"KUR4"_s };
    for (const QString &column : own) {
        if (kind.compare(column, Qt::CaseInsensitive) == 0)
            return column;
    }
    return {};
}

std::optional<double> TFSDM::ReadExchangeRate(
    const QString &currency, const QString &kind, const QDate &date)
{
    if (currency.isEmpty() || currency == u"TL"_s)
        return 1.0;
    QString rateKind = kind.isEmpty() ? u"KUR3"_s : kind;
    if (rateKind.left(3).toUpper() != u"KUR"_s)
        rateKind = ReadConfigValue(u"Sistem"_s, u"Standart Kur Tipi"_s, u"KUR3"_s);
    const QString column = exchangeRateColumn(rateKind);
    if (column.isEmpty())
        return std::nullopt;
    const QString sql = u"SELECT "_s + column + u" AS SONUC FROM DOVIZISL WHERE TARIH="_s
        + SqlDateLiteral(date) + u" AND KODU="_s + SqlQuote(currency);
    std::optional<double> rate;
    if (RunSqlWithTimeout(sql) && !q.isEmpty()) {
        const QVariant value = q.valueAt(0, 0);
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!value.isNull() && ok && number != 0)
            rate = number;
    }
    q.close();
    return rate;
}
