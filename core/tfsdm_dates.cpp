/*
 * Supplies the program's working date, turns dates and times into SQL literals for the configured
 * database, and builds the status line that shows that date. The working date is the system date
 * or comes from PTARIH, and a value read from there is kept on the object together with the
 * connection's open count. Literals take one of two forms, chosen by Settings.SqlServerMode:
 * DATEVALUE or TIMEVALUE text for the local file, or the dialect of the configured server type.
 */
#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"

using namespace Qt::StringLiterals;

namespace {

// The workstation's short date and time forms; the local file's DATEVALUE and TIMEVALUE read
// them back.
const QString ShortDateFormat = u"dd.MM.yyyy"_s;
const QString TimeFormat = u"HH:mm:ss"_s;

const QString ProgramDateQuery = u"SELECT TARIH FROM PTARIH WITH (NOLOCK)"_s;

// Reads the date from the set's current record, so the caller positions the set first. A set
// without a TARIH field gives an invalid date, which ProgramDate takes as a sign to try its next
// source.
QDate dayOf(const TDDSet &set)
{
    const TDDField *f = set.findField(u"TARIH"_s);
    return f ? f->AsDateTime().date() : QDate();
}

} // namespace

// Tries the kept value, then the report query, then the q6 query, and finally seeds an empty
// PTARIH with today's date and reads it back. Only a valid date is kept, so a failed read is tried
// again at the next call.
QDate TFSDM::ProgramDate()
{
    if (vp::programIdentity().moduleCode > 8 || !Settings.ProgramDateFromTable)
        return QDate::currentDate();
    // The end of day, which moves the date, runs only once the system date is past it: a date
    // of today or later stays what it is, and the card checks of a desk read it once.
    const QDate today = QDate::currentDate();
    // The open count ties the kept date to one opening of the database: after a reconnect the
    // counts differ and the table is read again. A kept date of yesterday also fails the test, so
    // it is read anew on each call until the table moves on.
    if (m_programDate.isValid() && m_programDate >= today && m_programDateOpen == DB.openCount()
        && DB.isOpen())
        return m_programDate;
    auto keep = [this](const QDate &day) {
        m_programDate = day;
        m_programDateOpen = DB.openCount();
        return day;
    };
    if (OpenReportDateQuery(ProgramDateQuery)) {
        const QDate day = dayOf(qRaporTarih);
        if (day.isValid())
            return keep(day);
    }
    if (RunSqlInQ6(ProgramDateQuery) && !q6.isEmpty()) {
        q6.first();
        const QDate day = dayOf(q6);
        if (day.isValid())
            return keep(day);
    }
    // The insert is conditional on an empty table, so a row that is already there is not doubled.
    // The date is then read back rather than assumed, and an invalid result is returned without
    // being kept.
    const QString todayLiteral = SqlDateLiteral(today);
    DB.execute(u"IF (SELECT COUNT(*) FROM PTARIH)=0 \r\nINSERT INTO PTARIH (TARIH) VALUES("_s
        + todayLiteral + u")"_s);
    const QDate seeded = SqlScalarDate(ProgramDateQuery).date();
    WriteLogRow(u"PTARIH"_s, u"0"_s, u"SETPROGDATE"_s, todayLiteral + u" ONBURO"_s);
    return seeded.isValid() ? keep(seeded) : seeded;
}

void TFSDM::ProgramDateLiteral(QString &text) { text = SqlDateLiteral(ProgramDate()); }

QString TFSDM::SqlDateLiteral(const QDate &date) const
{
    if (!Settings.SqlServerMode)
        return u"DATEVALUE('"_s + date.toString(ShortDateFormat) + u"')"_s;
    return vp::sql::SqlDialect(vp::sql::engineFromName(Settings.ServerType)).dateLiteral(date);
}

void TFSDM::SqlDateLiteral(const QDateTime &date, QString &text) const
{
    text = SqlDateLiteral(date.date());
}

// The format only decides the precision; the literal's layout is fixed. For 14:35:42.250, "hh:nn"
// gives 14:35:00 and "hh:nn:ss" gives 14:35:42.
void TFSDM::TimeSqlLiteral(const QString &format, const QTime &time, QString &text) const
{
    // "HH:MM:SS" and "hh:nn:ss" show seconds; "hh:nn" does not, so its literal has none either.
    QTime t = time;
    if (!format.contains(u's', Qt::CaseInsensitive))
        t = QTime(time.hour(), time.minute());
    else if (!format.contains(u'z', Qt::CaseInsensitive))
        t = QTime(time.hour(), time.minute(), time.second());
    if (!Settings.SqlServerMode) {
        text = u"TIMEVALUE('"_s + t.toString(TimeFormat) + u"')"_s;
        return;
    }
    text = vp::sql::SqlDialect(vp::sql::engineFromName(Settings.ServerType)).timeLiteral(t);
}

QDate TFSDM::FirstDayOfMonth(const QDate &date) { return QDate(date.year(), date.month(), 1); }

// The day count comes from the calendar, so any day in February 2024 gives the 29th. An invalid
// date stays invalid.
QDate TFSDM::LastDayOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QDate TFSDM::FirstDayOfYear(const QDate &date) { return QDate(date.year(), 1, 1); }

QDate TFSDM::LastDayOfYear(const QDate &date) { return QDate(date.year(), 12, 31); }

QString TFSDM::statusLineText()
{
    const vp::LoginState &login = vp::loginState();
    // The line speaks the language of the login: Turkish for a Turkish one.
    const bool turkish = login.language.trimmed().compare(u"tr"_s, Qt::CaseInsensitive) == 0;
    const auto words = [turkish](const char16_t *english, const char16_t *turkishText) {
        return QString::fromUtf16(turkish ? turkishText : english);
    };
    QString branch = login.branchName.isEmpty()
        ? words(u" All Branches ", u" Tüm Şubeler ")
        : words(u" Branch : ", u" Şube : ") + login.branchName + u' ';
    if (!login.allowedBranchCodes.isEmpty())
        branch += words(u" Branches : ", u" Şubeler : ") + login.allowedBranchCodes;
    const QString head = ProgramDate().toString(ShortDateFormat) + u" : "_s + login.userCode
        + u" ("_s + QString::number(login.rightLevel) + u')'
        + words(u" Logged In ", u" Giriş Yaptı ");
    const QString currency = ReadConfigValue(u"TL"_s, u"Ana Para Birimi"_s, u"TL"_s);
    // The first name available decides the layout: the company name, else the database name with
    // the program version, else the main data source, which is shown without the branch text.
    if (!login.companyName.isEmpty())
        return head + login.companyName + branch + currency + u' ' + login.language;
    if (Settings.SqlServerMode) {
        return head + ConnectionDatabaseName(DB) + branch + u' ' + currency + u' ' + login.language
            + u" Ver : "_s + vp::programIdentity().versionText;
    }
    return head + MainDataSourceName() + u' ' + currency + u' ' + login.language;
}

void TFSDM::RefreshStatusLine() { SetStatusBarText(statusLineText(), 1); }
