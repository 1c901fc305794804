// Schema upkeep, form placement, the sentence script and the program folders of the data module.
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/sqlquote.h"
#include "core/tabledefs.h"
#include "core/tfsdm.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

// A null connection means the main database. An SQL error goes to the trace and not to the caller,
// so returning does not prove that the table exists.
void TFSDM::CreateTableIfMissing(const QString &table, const QString &keyColumn,
    const QString &columns, vp::sql::SqlConnection *connection)
{
    vp::sql::SqlConnection &c = connection ? *connection : DB;
    try {
        vp::ensureTable(c, vp::scriptTableDef(table, keyColumn, columns), vp::ExistingTable::Keep);
    } catch (const vp::sql::SqlError &e) {
        AddSqlTrace(e.message());
    }
}

// Adds a column at most once per database, remembering this in the configuration so that later
// starts skip the catalog query. For table A and column B the mark is "A B Eklendi". While the
// mark stands, a column dropped by hand is not added again.
void TFSDM::AddColumnOnce(const QString &table, const QString &column, const QString &type)
{
    if (!Settings.SqlServerMode)
        return;
    const QString section = u"Guncelleme YeniAlanlar"_s;
    const QString mark = table + u' ' + column + u" Eklendi"_s;
    if (ReadConfigValue(section, mark, u"0"_s) != u"0"_s)
        return;
    try {
        if (!DB.columnExists(table, column))
            DB.addColumn(table, column, type);
    } catch (const vp::sql::SqlError &e) {
        // A computer setting decides whether the error is shown or only traced. Either way the
        // method leaves before the mark is written, so the next call tries again.
        if (ReadComputerConfigValue(
                u"Database Islemleri"_s, u"Teknik Hata Mesajlarini Uyar"_s, u"0"_s)
            == u"1"_s)
            HandleErrorMessage(e.message());
        else
            AddSqlTrace(e.message());
        return;
    }
    WriteConfigValue(section, mark, u"1"_s);
}

void TFSDM::EnsureAccessTables()
{
    for (const vp::TableDef &t : { vp::tables::erisim(), vp::tables::otel() }) {
        // Each table has its own try block, so an error with the first does not keep the second
        // from being made.
        try {
            vp::ensureTable(DB, t);
        } catch (const vp::sql::SqlError &e) {
            AddSqlTrace(e.message());
        }
    }
}

// The column lists are SQL Server text, and nothing is created in local file mode. Errors are
// absorbed by CreateTableIfMissing, so a failed first table does not stop the second.
void TFSDM::EnsureMenuTables()
{
    if (!Settings.SqlServerMode)
        return;
    CreateTableIfMissing(u"TDMENU"_s, u"MENUID"_s,
        u"[MENUID] [int] IDENTITY (1, 1) NOT NULL, [FORMADI] [nvarchar] (50) NULL, [CAPTION] "
        "[nvarchar] (200) NULL, [USTMENU] [int] NULL, [TUR] [nvarchar] (15) NULL, [KOMUT] "
        "[nvarchar] (200) NULL ) ON [PRIMARY] "_s);
    CreateTableIfMissing(u"TDCONNSTR"_s, u"TDCONNSTRID"_s,
        u"[TDCONNSTRID] [int] IDENTITY (1, 1) NOT NULL, [DEFAULTSTR] [nvarchar] (250) NULL, "
        "[CONNSTR] [nvarchar] (250) NULL, [ADI] [nvarchar] (50) NULL, [DBNAME] [nvarchar] (50) "
        "NULL ) ON [PRIMARY] "_s);
}

// False can also mean that the question failed; in that case the error has been passed to
// HandleErrorMessage.
bool TFSDM::TableExists(const QString &table)
{
    try {
        return DB.tableExists(table);
    } catch (const vp::sql::SqlError &e) {
        HandleErrorMessage(e.message());
        return false;
    }
}

// Unlike TableExists this stays silent on an error, so false means either no such column or no
// answer.
bool TFSDM::ColumnExists(const QString &table, const QString &column)
{
    try {
        return DB.columnExists(table, column);
    } catch (const vp::sql::SqlError &) {
        return false;
    }
}

// Collects the captions of forms in Users.Cfg while the recording setting is on. A caption already
// listed leaves the file alone; a new one goes at the end, and the whole list is rewritten with
// CRLF line ends.
void TFSDM::RegisterFormCaption(const QString &caption)
{
    if (ReadConfigValue(u"Sistem"_s, u"Form Adı Kaydet Modu"_s, u"0"_s) != u"1"_s)
        return;
    const QString path = vp::dataPath(u"Users.Cfg"_s);
    QStringList lines;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        lines = QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
        in.close();
    }
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (lines.contains(caption) && QFile::exists(path))
        return;
    if (!lines.contains(caption))
        lines << caption;
    // The new list replaces the old file only at commit, so a failed write leaves the earlier list
    // in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw vp::FileError(u"Dosya yazılamadı: "_s + path);
    for (const QString &l : lines)
        out.write((l + u"\r\n"_s).toUtf8());
    if (!out.commit())
        throw vp::FileError(u"Dosya yazılamadı: "_s + path);
}

void TFSDM::SaveFormPlacement(const FormPlacement &p)
{
    const QString values = u"WSTATE="_s + QString::number(p.windowState) + u", WIDTH="_s
        + QString::number(p.width) + u", HEIGHT="_s + QString::number(p.height) + u", FLEFT="_s
        + QString::number(p.left) + u", FTOP="_s + QString::number(p.top);
    const QString key = SqlQuote(p.className);
    vp::sql::ScopedTransaction transaction(DB);
    // The number of updated rows tells whether the form is known: 0 means no row for this class
    // name yet, so one is inserted. Both statements share the transaction, and nothing lasts
    // without the commit.
    if (DB.execute(u"UPDATE FORMLAR SET "_s + values + u" WHERE FORMADI="_s + key) == 0)
        DB.execute(u"INSERT INTO FORMLAR (FORMADI, WSTATE, WIDTH, HEIGHT, FLEFT, FTOP) VALUES ("_s
            + key + u", "_s + QString::number(p.windowState) + u", "_s + QString::number(p.width)
            + u", "_s + QString::number(p.height) + u", "_s + QString::number(p.left) + u", "_s
            + QString::number(p.top) + u")"_s);
    transaction.commit();
}

// No value means the form has no stored placement, which differs from a stored row of zeros.
// Columns are read by position, so the SELECT list and the fields of FormPlacement must keep the
// same order.
std::optional<TFSDM::FormPlacement> TFSDM::readFormPlacement(const QString &className)
{
    QSqlQuery q
        = DB.query(u"SELECT WSTATE, WIDTH, HEIGHT, FLEFT, FTOP FROM FORMLAR WHERE FORMADI="_s
            + SqlQuote(className));
    if (!q.next())
        return std::nullopt;
    return FormPlacement { className, q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
        q.value(3).toInt(), q.value(4).toInt() };
}

// The sentences and their translations live in the setup database, not in the main one. LANGSENTID
// links the two tables, and TranslateSentence joins on it.
void TFSDM::ensureLangSentTables()
{
    using vp::ColumnKind;
    const vp::TableDef sentences { u"LANGSENT"_s,
        { { u"LANGSENTID"_s, ColumnKind::AutoInc }, { u"FORMNAME"_s, ColumnKind::Text, 100 },
            { u"COMPNAME"_s, ColumnKind::Text, 100 }, { u"LANGSENT"_s, ColumnKind::Text, 250 },
            { u"APPNAME"_s, ColumnKind::Text, 50 } } };
    const vp::TableDef translations { u"LANGSENTD"_s,
        { { u"LANGSENTDID"_s, ColumnKind::AutoInc }, { u"LANGSENTID"_s, ColumnKind::Integer },
            { u"LANGCODE"_s, ColumnKind::Text, 3 }, { u"TRANSLATION"_s, ColumnKind::Text, 250 },
            { u"CTYPE"_s, ColumnKind::Integer }, { u"TRANSLATED"_s, ColumnKind::Boolean } } };
    vp::ensureTable(DBSetup, sentences);
    vp::ensureTable(DBSetup, translations);
}

// Writes a table's rows as INSERT ... SELECT batches, with the columns in one fixed order for the
// header and the values. Auto-increment columns are left out of both. A table with no usable
// columns or no rows gives an empty text, not a bare header.
QString TFSDM::tableScript(const QString &table)
{
    QStringList names;
    for (const vp::sql::ColumnInfo &c : DBSetup.columnInfo(table))
        if (!c.autoIncrement)
            names << c.name.toUpper(); // PostgreSQL's catalog gives the names in lower case
    if (names.isEmpty())
        return {};
    QStringList quoted;
    for (const QString &n : names)
        quoted << DBSetup.dialect().quoteName(n);
    // Every column is listed by name, so each value row carries exactly the columns of the header.
    QSqlQuery q = DBSetup.query(u"SELECT "_s + quoted.join(u',') + u" FROM "_s + table);
    const QString header = u"INSERT INTO "_s + table + u"("_s + names.join(u',') + u") "_s;
    QString text;
    int row = 0;
    while (q.next()) {
        ++row;
        QStringList values;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull()) {
                values << u"NULL"_s;
                continue;
            }
            // The value's type decides its form in the script: numbers stay unquoted, booleans
            // become 1 or 0, and anything not listed is quoted as text.
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Double:
            case QMetaType::Float:
                values << FloatToSqlStr(v.toDouble());
                break;
            case QMetaType::Bool:
                values << (v.toBool() ? u"1"_s : u"0"_s);
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime:
            case QMetaType::QTime:
                values << SqlDateLiteral(v.toDate());
                break;
            default:
                values << SqlQuote(v.toString());
            }
        }
        const QString list = u"SELECT "_s + values.join(u',');
        // Row 1 opens the first batch, and rows 2 to 99 join it with UNION ALL. Row 100 ends that
        // batch with GO and starts another with its own header, as do rows 200, 300 and so on. The
        // row that opens a batch must not carry UNION ALL, since no SELECT stands before it.
        if (row == 1)
            text += header + u' ' + list + u"\r\n\r\n"_s;
        else if (row % 100 != 0)
            text += u"UNION ALL \r\n"_s + list + u"\r\n"_s;
        else
            text += u"GO \r\n\r\n"_s + header + u"\r\n"_s + list + u"\r\n"_s;
    }
    if (row == 0)
        return {};
    return text + u"GO \r\n\r\n"_s;
}

// Sentences come before their translations in the script. Without any sentences the result is
// empty and the translations are not looked at.
QString TFSDM::LangSentScript()
{
    const QString sentences = tableScript(u"LANGSENT"_s);
    if (sentences.isEmpty())
        return {};
    return sentences + tableScript(u"LANGSENTD"_s);
}

// With nothing to export it returns without a file or a message. The closing message appears only
// after the commit has succeeded.
void TFSDM::ExportLangSentScript()
{
    const QString text = LangSentScript();
    if (text.isEmpty())
        return;
    const QString path = LangFolder() + u"LANGSENT.sql"_s;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw vp::FileError(u"Dosya yazılamadı: "_s + path);
    f.write(text.toUtf8());
    if (!f.commit())
        throw vp::FileError(u"Dosya yazılamadı: "_s + path);
    m_ui.showMessage(vp::MessageKind::Information, u"İşlem Tamamlandı."_s);
}

// Gives text ready to stand between quotes that the caller writes: O'Neil becomes O''Neil. It
// relies on SqlQuote adding exactly one character at each end.
QString TFSDM::DoubleQuotes(const QString &text)
{
    // The inside of the one quoting routine's literal.
    const QString quoted = SqlQuote(text);
    return quoted.mid(1, quoted.size() - 2);
}

// Qt names the language in English, for example "Turkish", whatever the system language is. The
// result is cut to 50 characters.
QString TFSDM::SystemLanguageName()
{
    const QLocale system = QLocale::system();
    return QLocale::languageToString(system.language()).left(50);
}

bool TFSDM::IsTurkishLocale()
{
    const QString name = SystemLanguageName();
    for (const QString &w : { u"TURKISH"_s, u"TURKEY"_s, u"TÜRKİYE"_s, u"TÜRKÇE"_s, u"Turkish"_s,
             u"Turkey"_s, u"Türkiye"_s, u"Türkçe"_s })
        if (name.contains(w))
            return true;
    return false;
}

// Reads fixed positions: two digits of day, two of month and four of year, with one character
// between them that is not checked. "05.03.2024" gives 5 March 2024. "5.3.2024" throws, because
// its first two characters are not a number, and so does "31.02.2024", which is no real date.
QDate TFSDM::DateFromDmyText(const QString &text)
{
    bool okD = false, okM = false, okY = false;
    const int d = text.mid(0, 2).toInt(&okD);
    const int m = text.mid(3, 2).toInt(&okM);
    const int y = text.mid(6, 4).toInt(&okY);
    const QDate date(y, m, d);
    if (!okD || !okM || !okY || !date.isValid())
        throw std::invalid_argument(("Geçersiz tarih: " + text.toStdString()));
    return date;
}

// Works on the shortest decimal text of the number, in whole hundredths, and always uses a dot
// whatever the locale. One trailing zero is dropped at the end, so 12.5 gives 12.5 and 12 gives
// 12.0.
QString TFSDM::FloatToDotText(double value)
{
    // The last shown digit is rounded on the number as written (12.345 gives 12.35), not on its
    // binary neighbour just below it.
    QString shortest = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const bool negative = shortest.startsWith(u'-');
    if (negative)
        shortest.remove(0, 1);
    const qsizetype dot = shortest.indexOf(u'.');
    QString whole = dot < 0 ? shortest : shortest.left(dot);
    QString fraction = dot < 0 ? QString() : shortest.mid(dot + 1);
    QString s;
    bool ok = false;
    // Padding with zeros gives two decimals even for a short fraction: 12.5 becomes 1250
    // hundredths. For 12.345 the units are 1234, and the third decimal, 5, raises them to 1235.
    // Because the carry is made on the integer, 1.999 goes from 199 to 200 and gives 2.0.
    const qint64 units = (whole + (fraction + u"00"_s).left(2)).toLongLong(&ok);
    // Infinity and NaN do not parse as digits, and more than 15 whole digits are not handled as
    // hundredths. Both take Qt's own formatting, which writes the sign itself.
    if (!ok || whole.size() > 15) {
        s = QString::number(value, 'f', 2);
    } else {
        const qint64 rounded = units + (fraction.size() > 2 && fraction.at(2) >= u'5' ? 1 : 0);
        s = QString::number(rounded / 100) + u'.'
            + QString::number(rounded % 100).rightJustified(2, u'0');
        // The sign returns only if something is left after rounding, so -0.001 does not show as a
        // negative zero.
        if (negative && rounded != 0)
            s.prepend(u'-');
    }
    if (s.endsWith(u'0'))
        s.chop(1);
    return s;
}

// The result ends in a slash, so callers append a file name directly. A named folder is created on
// demand; an empty name gives the data folder itself.
QString TFSDM::ProgramSubFolder(const QString &name)
{
    const QString base = vp::dataFolder();
    if (name.isEmpty())
        return QDir(base).absolutePath() + u'/';
    const QString path = vp::dataPath(name);
    QDir().mkpath(path);
    return path + u'/';
}

// For language "de" and base "RPR" the folder is RPR_de, the same naming that
// EnsureLanguageReportCopy uses. Turkish, an empty language and anything but two or three plain
// letters use the base folder, so stray characters do not reach the path.
QString TFSDM::languageFolder(const QString &base)
{
    const QString language = vp::loginState().language.toLower();
    static const QRegularExpression code(u"^[a-z]{2,3}$"_s);
    if (language.isEmpty() || language == u"tr"_s || !code.match(language).hasMatch())
        return ProgramSubFolder(base);
    return ProgramSubFolder(base + u'_' + language);
}

// The three report folders follow the login language; the folders after them are the same for all
// languages.
QString TFSDM::RprFolder() { return languageFolder(startup.rprFolder); }
QString TFSDM::Fr3Folder() { return languageFolder(startup.fr3Folder); }
QString TFSDM::FrfFolder() { return languageFolder(startup.frfFolder); }
QString TFSDM::LangFolder() { return ProgramSubFolder(u"LANG"_s); }
QString TFSDM::RprTsrFolder() { return ProgramSubFolder(u"RPRTSR"_s); }
QString TFSDM::TsrFolder() { return ProgramSubFolder(u"TSR"_s); }
QString TFSDM::DbSqlFolder() { return ProgramSubFolder(u"DBSQL"_s); }
QString TFSDM::OptFolder() { return ProgramSubFolder(u"OPT"_s); }
QString TFSDM::ExportFolder() { return ProgramSubFolder(u"EXPORT"_s); }

// Adds up a field over all rows, less the second field when one is named. It moves the set's own
// cursor and then puts it back; a set that was closed is opened for the sum and closed again.
double TFSDM::SumDataSetField(TDDSet &set, const QString &field, const QString &secondField)
{
    const bool wasOpen = set.isActive();
    if (!wasOpen)
        set.open();
    // The row is noted before the walk because the loop leaves the set at its end. A negative row
    // means there is no position to return to.
    const int row = set.currentRow();
    double sum = 0;
    for (set.first(); !set.atEnd(); set.next()) {
        sum += set.fieldByName(field).Value().toDouble();
        if (!secondField.isEmpty())
            sum -= set.fieldByName(secondField).Value().toDouble();
    }
    if (!wasOpen)
        set.close();
    else if (row >= 0)
        set.setCurrentRow(row);
    return sum;
}

// Each total takes its own pass over the set. The balance is debit less credit, so 100 against 40
// gives 60, and a surplus of credit shows as negative.
void TFSDM::DebitCreditBalanceText(
    TDDSet &set, const QString &debitField, QString &text, const QString &creditField)
{
    const double debit = SumDataSetField(set, debitField);
    const double credit = SumDataSetField(set, creditField);
    const QLocale locale;
    text = u"Borç :"_s + locale.toString(debit, 'f', 2) + u"  Alacak :"_s
        + locale.toString(credit, 'f', 2) + u"  Bakiye :"_s
        + locale.toString(debit - credit, 'f', 2);
}

// The sign is replaced by a mark: -12.5 with two decimals shows as 12.50 (A), with the locale's
// separators. The mark follows the amount before rounding, so 0.001 shows as 0.00 (B), not as (-).
void TFSDM::BalanceMarkText(int decimals, QString &text, double amount)
{
    const QLocale locale;
    const QString mark = amount > 0 ? u" (B)"_s : amount < 0 ? u" (A)"_s : u" (-)"_s;
    text = locale.toString(std::abs(amount), 'f', decimals) + mark;
}

void TFSDM::TranslateSentence(const QString &sentence, const QString &language, QString &text)
{
    // The sentence itself is set first, so text holds something usable when an argument is empty
    // or no translation is found.
    text = sentence;
    if (sentence.isEmpty() || language.isEmpty())
        return;
    QSqlQuery q = DBSetup.query(u"SELECT TOP 1 T.LANGSENT, D.TRANSLATION FROM LANGSENT T\n"
                                "INNER JOIN LANGSENTD D ON T.LANGSENTID = D.LANGSENTID\n"
                                "WHERE D.LANGCODE = "_s
        + SqlQuote(language) + u" AND T.LANGSENT = "_s + SqlQuote(sentence));
    if (q.next())
        text = q.value(1).toString();
}

// True unless the class name begins with Tfrx or is one of the two names listed. Case matters in
// these comparisons.
bool TFSDM::dxSkinCSkinForm(const QString &className)
{
    return !className.startsWith(u"Tfrx"_s) && className != u"TFCrvBloke"_s
        && className != u"TFGirisCikis"_s;
}

// Copies the source's current record into a new row of the target, matching fields by name and
// leaving auto-increment fields to the target. The "SQL2000 e aktarim" setting turns on the
// stricter rules: only real table columns, shifted early dates and reset counters. The caller
// moves the source from record to record.
void TFSDM::CopyRecordForUpgrade(TDDSet &source, TDDSet &target)
{
    const bool strict
        = ReadConfigValue(u"Versiyon Upgrade"_s, u"SQL2000 e aktarim"_s, u"0"_s) != u"0"_s;
    static const QStringList counterTables = { u"EXTENS"_s, u"LOG"_s, u"RC"_s, u"SANTRAL"_s,
        u"SANTARV"_s, u"MESAJ"_s, u"FOLYOARV"_s, u"FOLYOISL"_s };
    const QString targetTable = target.TableNameFind().toUpper();
    // Dates before 1900 shift by two days between the two servers' day numbering.
    const QDateTime dayShiftLimit(QDate(1900, 1, 1), QTime(0, 0));
    try {
        target.append();
        for (int i = 0; i < source.fieldCount(); ++i) {
            const TDDField &from = source.field(i);
            // Null values are skipped, so the target field keeps whatever it got from append.
            if (!from.isDataField() || from.IsNull())
                continue;
            TDDField *to = target.findField(from.FieldName);
            if (!to || !to->isDataField() || to->kind == vp::FieldKind::AutoInc)
                continue;
            if (strict && !to->isInTable())
                continue;
            QVariant value = from.Value();
            // The target knows its column types once the insert has started; a source read
            // from SQLite may hold its dates as text.
            if (strict
                && (to->kind == vp::FieldKind::DateTime || to->kind == vp::FieldKind::Date)) {
                const QDateTime when = from.AsDateTime();
                // A time without a date, stored as 30.12.1899 14:30, becomes 01.01.1900 14:30.
                // Dates from 1900 on are copied unchanged.
                if (when.isValid() && when < dayShiftLimit)
                    value = when.addDays(2);
            }
            to->setValue(value);
        }
        // Runs after the field loop so that the 0 replaces a COUNTER value copied from the source.
        if (strict && counterTables.contains(targetTable)) {
            if (TDDField *counter = target.findField(u"COUNTER"_s))
                counter->setValue(0);
        }
        // Rows of this table are stamped with the present user and time, which overwrite any
        // values copied from the source.
        if (targetTable == u"FOLYOISLSIL"_s) {
            if (TDDField *user = target.findField(u"DELETE_USER"_s))
                user->setValue(vp::loginState().userCode);
            if (TDDField *date = target.findField(u"DELETE_DATE"_s))
                date->setValue(QDateTime::currentDateTime());
        }
        // An error from any step, from append to post, reaches the handlers below, where a row
        // still being inserted is cancelled so that the target is free for the next record.
        target.post();
    } catch (const vp::SilentAbort &) {
        // Handled apart from other errors: the row is dropped and the abort passes on without a
        // question.
        if (target.state() == vp::DataSetState::Insert)
            target.cancel();
        throw;
    } catch (const std::exception &error) {
        QString text = QString::fromUtf8(error.what());
        if (const auto *sql = dynamic_cast<const vp::sql::SqlError *>(&error))
            text = sql->message();
        // Yes stops the whole run by passing the error on to the caller. No gives up this record
        // only: the method reports the skip and returns normally, so the caller can go on with the
        // next one.
        if (m_ui.confirm(text + TranslateText(u" Islem Iptal Edilsin mi ?"_s))) {
            if (target.state() == vp::DataSetState::Insert)
                target.cancel();
            throw;
        }
        if (target.state() == vp::DataSetState::Insert)
            target.cancel();
        m_ui.showMessage(
            vp::MessageKind::Information, TranslateText(u"Kopyalama Yapilamadi; Kayit Atlandi"_s));
    }
}
