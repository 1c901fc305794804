/*
 * Runs a data set held in memory: open sends a SELECT, given or composed from the set's
 * properties, reads the whole result into rows, and a cursor then moves over them. Fields store no
 * values but reach into the current row through their slot, so they read as null while there is
 * none. Writing to a row in Browse starts an edit, and moving to another row posts it. Opening a
 * master or moving its cursor reopens its active details, whose SELECT takes the master's current
 * values. Fields are declared before open, because the rows are laid out by slot.
 */
#include "core/tddset.h"

#include "core/sqlquote.h"
#include "core/tcorvanadb.h"
#include "core/tddset_p.h"
#include "core/tddtransaction.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "platform/sql/sqlconnection.h"

#include <QDebug>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using vp::DataSetState;
using vp::FieldKind;
using vp::FieldRole;
using vp::sql::SqlError;

namespace {

using vp::detail::toDateTime;

// Types not listed, strings among them, become Text. Memo, Guid, Word, AutoInc, Currency and Bcd
// never come from here, so a field has them only by declaration or from the catalog.
FieldKind kindOfMetaType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldKind::Integer;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return FieldKind::SmallInt;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldKind::Int64;
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QTime:
        return FieldKind::Time;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return FieldKind::Text;
    }
}

// Writes the row id as four bytes, lowest first: id 258 gives 2, 1, 0, 0. idOfBookmark reads the
// same order back, so the two change together.
QByteArray bookmarkOf(int id)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(id) >> (8 * i)) & 0xff);
    return b;
}

int idOfBookmark(const QByteArray &b)
{
    if (b.size() != 4)
        return 0;
    // The cast through uchar keeps a byte of 0x80 or more from being sign-extended, which would
    // set the higher bits of the id as well.
    quint32 id = 0;
    for (int i = 0; i < 4; ++i)
        id |= quint32(uchar(b[i])) << (8 * i);
    return int(id);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TDDField

QVariant TDDField::Value() const { return m_set ? m_set->currentValue(*this) : QVariant(); }

QVariant TDDField::OldValue() const
{
    // Calculated and lookup fields have no old value: `old` is a copy of the data columns alone,
    // and their slots count in another list.
    if (!m_set || role != FieldRole::Data || m_set->m_current < 0)
        return {};
    return m_set->m_rows.at(m_set->m_current).old.value(m_slot);
}

bool TDDField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TDDField::AsString() const { return textOf(Value()); }
int TDDField::AsInteger() const { return Value().toInt(); }
qint64 TDDField::AsLargeInt() const { return Value().toLongLong(); }
double TDDField::AsFloat() const { return Value().toDouble(); }
bool TDDField::AsBoolean() const
{
    // A driver may hand a boolean over as text. Only "1" and "true" in any case count as true
    // then, whereas QVariant's own toBool would take any non-empty text but "0" and "false".
    const QVariant v = Value();
    if (v.metaType().id() == QMetaType::QString)
        return v.toString() == u"1"_s || v.toString().compare(u"true"_s, Qt::CaseInsensitive) == 0;
    return v.toBool();
}
QDateTime TDDField::AsDateTime() const { return toDateTime(Value()); }

void TDDField::setValue(const QVariant &value)
{
    if (!m_set)
        return;
    m_set->setCurrentValue(*this, value);
}

namespace {

bool isWholeNumberKind(FieldKind kind)
{
    return kind == FieldKind::SmallInt || kind == FieldKind::Integer || kind == FieldKind::Word
        || kind == FieldKind::Int64 || kind == FieldKind::AutoInc;
}

bool isDecimalKind(FieldKind kind)
{
    return kind == FieldKind::Float || kind == FieldKind::Currency || kind == FieldKind::Bcd;
}

} // namespace

bool TDDField::isNumber() const { return isWholeNumberKind(kind) || isDecimalKind(kind); }

bool TDDField::hasDecimals() const { return isDecimalKind(kind); }

void TDDField::setTypedText(const QString &text)
{
    // A number field left blank becomes null, not zero.
    if (text.trimmed().isEmpty() && isNumber()) {
        setValue(QVariant());
        return;
    }
    if (isNumber()) {
        const std::optional<double> number = ParseTypedNumber(text);
        // A whole-number field takes a typed number only without a fraction: 3.0 is stored as 3,
        // while 3.5 is refused instead of being cut off.
        const bool whole = number && *number == std::trunc(*number);
        if (!number || (isWholeNumberKind(kind) && !whole)) {
            const QString label = m_set ? m_set->displayLabel(FieldName) : FieldName;
            throw vp::sql::SqlError(u"%1 alanına geçersiz değer: \"%2\""_s.arg(label, text));
        }
        setValue(isWholeNumberKind(kind) ? QVariant(qint64(*number)) : QVariant(*number));
        return;
    }
    if (kind == FieldKind::Date || kind == FieldKind::DateTime) {
        // A date mask left empty holds only its separators.
        QString bare = text;
        bare.remove(u'.').remove(u':').remove(u'_');
        if (bare.trimmed().isEmpty()) {
            setValue(QVariant());
            return;
        }
        // Blanks a mask leaves in a day or month typed with one digit do not count.
        QString typed = text.trimmed();
        // "5. 3.2024" becomes "5.3.2024" here. Text with a colon is left alone, because the blank
        // between its date and its time is part of the format tried next.
        if (!typed.contains(u':'))
            typed.remove(u' ').remove(u'_');
        // The formats are tried from the fullest down, each only when the one before failed. A
        // date that does not parse makes an invalid QDateTime, so the next attempt still runs; a
        // date without a time is stored as midnight.
        QDateTime at = QDateTime::fromString(typed, u"dd.MM.yyyy HH:mm:ss"_s);
        if (!at.isValid())
            at = QDateTime(QDate::fromString(typed, u"d.M.yyyy"_s), QTime(0, 0));
        // A value written as the database writes it is taken as well.
        if (!at.isValid())
            at = QDateTime::fromString(typed, Qt::ISODate);
        if (!at.isValid()) {
            const QString label = m_set ? m_set->displayLabel(FieldName) : FieldName;
            throw vp::sql::SqlError(u"%1 alanına geçersiz değer: \"%2\""_s.arg(label, text));
        }
        setValue(at);
        return;
    }
    // The remaining kinds keep the text as typed. Only a wholly empty text becomes null; blanks
    // are stored.
    setValue(text.isEmpty() ? QVariant() : QVariant(text));
}

QString TDDField::typedText() const
{
    // Decimals alone differ from AsString here. The other kinds use the forms of textOf, and its
    // two date forms are the ones setTypedText tries first, so an unchanged date reads back as the
    // same value.
    if (hasDecimals() && !IsNull()) {
        bool ok = false;
        const double number = Value().toDouble(&ok);
        if (ok)
            return TypedNumberText(number);
    }
    return AsString();
}

// Not the same set as isNumber: Boolean counts here and AutoInc does not, so neither can stand in
// for the other.
bool TDDField::isNumeric() const
{
    switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::Int64:
    case FieldKind::Boolean:
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::Bcd:
        return true;
    default:
        return false;
    }
}

bool TDDField::isText() const { return kind == FieldKind::Text; }

// Besides showing values, this text is what locate and the lookup fields compare, so a change of
// format also changes which rows they find. A value that does not convert to the field's kind is
// returned as its plain text.
QString TDDField::textOf(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (kind) {
    case FieldKind::DateTime: {
        const QDateTime dt = toDateTime(v);
        if (!dt.isValid())
            return v.toString();
        // Midnight is taken as a date without a time: 05.03.2024 00:00:00 is written "05.03.2024".
        return dt.time() == QTime(0, 0) ? dt.toString(u"dd.MM.yyyy"_s)
                                        : dt.toString(u"dd.MM.yyyy HH:mm:ss"_s);
    }
    case FieldKind::Date: {
        const QDateTime dt = toDateTime(v);
        return dt.isValid() ? dt.toString(u"dd.MM.yyyy"_s) : v.toString();
    }
    case FieldKind::Time: {
        const QDateTime dt = toDateTime(v);
        return dt.isValid() ? dt.toString(u"HH:mm:ss"_s) : v.toString();
    }
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::Bcd: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // The shortest digits that read back as the same double, with a point whatever the locale:
        // 0.1 stays "0.1" instead of showing its binary remainder.
        return ok ? QString::number(d, 'g', QLocale::FloatingPointShortest) : v.toString();
    }
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::Int64:
    case FieldKind::AutoInc: {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        return ok ? QString::number(n) : v.toString();
    }
    case FieldKind::Boolean: {
        if (v.metaType().id() == QMetaType::QString)
            return v.toString();
        return v.toBool() ? u"True"_s : u"False"_s;
    }
    case FieldKind::Blob:
        return v.toByteArray().isEmpty() ? QString() : u"(BLOB)"_s;
    default:
        return v.toString();
    }
}

// ---------------------------------------------------------------------------------------------
// TDDSet: properties, fields, connection

TDDSet::TDDSet(QObject *owner, TFSDM *module)
    : QObject(owner)
    , m_module(module)
{
}

TDDSet::~TDDSet()
{
    // Both the transaction and the master hold a pointer to this set and must drop it now. The
    // QPointer can still be matched in the list because the QObject part is destroyed later.
    if (m_transaction)
        m_transaction->remove(this);
    if (m_master)
        m_master->m_details.removeAll(QPointer<TDDSet>(this));
}

vp::sql::SqlConnection *TDDSet::connection() const
{
    // The set's own connection goes before the module's, and the global module comes last. With
    // none of them the result is null, which open turns into an error.
    if (m_connection)
        return m_connection;
    if (m_module)
        return &m_module->DB;
    if (FSDM)
        return &FSDM->DB;
    return nullptr;
}

void TDDSet::setMaster(TDDSet *master)
{
    // Leaving the old master first keeps it from reopening this set on its moves, and setting the
    // same master twice leaves one entry in its list, not two. Null only detaches.
    if (m_master)
        m_master->m_details.removeAll(QPointer<TDDSet>(this));
    m_master = master;
    if (master)
        master->m_details << QPointer<TDDSet>(this);
}

void TDDSet::seteTransaction(TDDTransaction *transaction)
{
    // Without this check, setting the same transaction again would take the set out of it and add
    // it anew.
    if (m_transaction == transaction)
        return;
    if (m_transaction)
        m_transaction->remove(this);
    m_transaction = transaction;
    if (transaction)
        transaction->add(this);
}

vp::UserInteraction *TDDSet::ui() const
{
    if (m_module)
        return &m_module->ui();
    if (FSDM)
        return &FSDM->ui();
    return nullptr;
}

void TDDSet::showMessage(const QString &text) const
{
    // Without a module there is nobody to show the text to, so it goes to the log instead of being
    // lost.
    if (vp::UserInteraction *u = ui())
        u->showMessage(vp::MessageKind::Error, text);
    else
        qWarning().noquote() << text;
}

QString TDDSet::userCode() const
{
    // The cast gives null for a missing connection and for a plain SqlConnection, which knows no
    // user. The result is then the same as when nobody is logged in; userId and branchId work
    // alike.
    const auto *db = dynamic_cast<const TCorvanaDB *>(connection());
    return db ? db->eUserCode : QString();
}

int TDDSet::userId() const
{
    const auto *db = dynamic_cast<const TCorvanaDB *>(connection());
    return db ? db->eUserID : 0;
}

QString TDDSet::branchId() const
{
    const auto *db = dynamic_cast<const TCorvanaDB *>(connection());
    return db ? db->eSUBEID : QString();
}

bool TDDSet::readOnlyGroup() const { return m_transaction && m_transaction->ReadOnly(); }

TDDField &TDDSet::addField(const vp::ColumnDef &column)
{
    FieldKind kind = FieldKind::Text;
    switch (column.kind) {
    case vp::ColumnKind::Text:
        kind = FieldKind::Text;
        break;
    case vp::ColumnKind::Memo:
        kind = FieldKind::Memo;
        break;
    case vp::ColumnKind::Blob:
        kind = FieldKind::Blob;
        break;
    case vp::ColumnKind::Integer:
        kind = FieldKind::Integer;
        break;
    case vp::ColumnKind::SmallInt:
        kind = FieldKind::SmallInt;
        break;
    case vp::ColumnKind::Word:
        kind = FieldKind::Word;
        break;
    case vp::ColumnKind::Float:
        kind = FieldKind::Float;
        break;
    case vp::ColumnKind::DateTime:
        kind = FieldKind::DateTime;
        break;
    case vp::ColumnKind::Boolean:
        kind = FieldKind::Boolean;
        break;
    case vp::ColumnKind::AutoInc:
        kind = FieldKind::AutoInc;
        break;
    case vp::ColumnKind::Guid:
        kind = FieldKind::Guid;
        break;
    }
    // Only Text carries a size. ColumnDef's length defaults to 20 for every kind, so passing it on
    // would give integers and dates a size that means nothing.
    TDDField &f
        = addField(column.name, kind, column.kind == vp::ColumnKind::Text ? column.length : 0);
    f.DefaultExpression = column.defaultSql;
    return f;
}

TDDField &TDDSet::addField(const QString &name, FieldKind kind, int size)
{
    if (isActive())
        throw SqlError(u"Açık veri kümesine alan eklenemez: %1"_s.arg(name));
    auto f = std::make_unique<TDDField>();
    f->FieldName = name;
    f->kind = kind;
    f->Size = size;
    f->m_set = this;
    f->m_index = int(m_fields.size());
    // From now on buildFields matches the declared fields to the result by name instead of making
    // fields from its columns. Calculated fields do not set this, so they can be added to a set
    // that takes its data fields from the result.
    m_declaredData = true;
    // Fields are held by pointer, so a reference returned earlier stays valid when the vector
    // grows.
    m_fields.push_back(std::move(f));
    m_fieldIndexValid = false;
    return *m_fields.back();
}

TDDField &TDDSet::addCalculatedField(const QString &name, FieldKind kind, int size)
{
    if (isActive())
        throw SqlError(u"Açık veri kümesine alan eklenemez: %1"_s.arg(name));
    auto f = std::make_unique<TDDField>();
    f->FieldName = name;
    f->kind = kind;
    f->Size = size;
    f->role = FieldRole::Calculated;
    f->m_set = this;
    f->m_index = int(m_fields.size());
    // The slot counts in the row's `extra` list, apart from the data columns: the first calculated
    // field has slot 0 even when the row has ten columns.
    f->m_slot = m_extraCount++;
    m_fields.push_back(std::move(f));
    m_fieldIndexValid = false;
    return *m_fields.back();
}

TDDField &TDDSet::addLookupField(const QString &name, const QString &keyField, TDDSet *lookupSet,
    const QString &lookupKeyField, const QString &resultField)
{
    // A lookup field takes an `extra` slot like a calculated one although its value is found at
    // each read; computeExtra falls back on that slot while the lookup set is closed.
    TDDField &f = addCalculatedField(name, FieldKind::Text);
    f.role = FieldRole::Lookup;
    f.KeyFields = keyField;
    f.LookupDataSet = lookupSet;
    f.LookupKeyFields = lookupKeyField;
    f.LookupResultField = resultField;
    return f;
}

void TDDSet::addFields(const vp::TableDef &table)
{
    for (const vp::ColumnDef &c : table.columns)
        addField(c);
}

TDDField *TDDSet::findField(const QString &name) const
{
    // Names are nearly always written as the fields have them: those are found by hash.
    if (!m_fieldIndexValid) {
        m_fieldIndex.clear();
        m_fieldIndexFolded.clear();
        for (const auto &f : m_fields) {
            // With two fields of one name the first keeps it, as a search from the front would
            // find it. Whatever adds, removes or renames fields has to reset m_fieldIndexValid, or
            // the index would point at the old ones.
            if (!m_fieldIndex.contains(f->FieldName))
                m_fieldIndex.insert(f->FieldName, f.get());
            const QString folded = f->FieldName.toCaseFolded();
            if (!m_fieldIndexFolded.contains(folded))
                m_fieldIndexFolded.insert(folded, f.get());
        }
        m_fieldIndexValid = true;
    }
    if (TDDField *f = m_fieldIndex.value(name))
        return f;
    // Names that differ in case only, compared as a case-blind comparison compares them.
    return m_fieldIndexFolded.value(name.toCaseFolded());
}

TDDField &TDDSet::fieldByName(const QString &name)
{
    if (TDDField *f = findField(name))
        return *f;
    throw SqlError(u"%1: alan bulunamadı: %2"_s.arg(
        objectName().isEmpty() ? TableNameFind() : objectName(), name));
}

// ---------------------------------------------------------------------------------------------
// The SELECT

QString TDDSet::TableNameFromSql(const QString &sql)
{
    // Takes the word after the first FROM, up to the next blank, with its brackets: "select * from
    // [STOK] where ID=1" gives "[STOK]". Without a FROM the name is empty.
    const qsizetype at = sql.toUpper().indexOf(u"FROM "_s);
    if (at < 0)
        return {};
    const QString rest = sql.mid(at + 5, 1000);
    const qsizetype blank = rest.indexOf(u' ');
    return blank < 0 ? rest : rest.left(blank);
}

QString TDDSet::TableNameFind() const
{
    if (!eTableName.isEmpty())
        return eTableName;
    // The name is worked out again only when the command text has changed since the last call; a
    // set eTableName goes before it.
    if (m_commandText != m_tableOfCommand.first)
        m_tableOfCommand = { m_commandText, TableNameFromSql(m_commandText) };
    return m_tableOfCommand.second;
}

QString TDDSet::composeSelect() const
{
    QString table = eTableName.size() <= 30 ? u'[' + eTableName + u']' : eTableName;
    const QString index = eForceIndexName.trimmed();
    // NOLOCK is the default, so rows that another transaction has not committed yet may be read.
    // With an index named IX_STOK the hint becomes WITH(NOLOCK , INDEX=IX_STOK).
    if (!eNotUseWithNoLock)
        table
            += u" WITH(NOLOCK "_s + (index.isEmpty() ? QString() : u", INDEX="_s + index) + u") "_s;
    else if (!index.isEmpty())
        table += u" WITH(INDEX="_s + index + u") "_s;

    QString sql = eDistinct ? u"SELECT DISTINCT "_s : u"SELECT "_s;
    if (!eTop.isEmpty()) {
        // eTop goes into the statement as text, so it must parse as a whole number first. Zero is
        // allowed and gives an empty result.
        bool ok = false;
        const int top = eTop.trimmed().toInt(&ok);
        if (!ok || top < 0)
            throw SqlError(u"Kayıt sayısı (eTop) tam sayı olmalı: \"%1\""_s.arg(eTop));
        sql += u"TOP "_s + eTop + u' ';
    }
    if (!eColumns.isEmpty())
        sql += eColumns + u" FROM "_s + table;
    else
        sql += u" * FROM "_s + table;

    QString condition;
    // Each part gets its own parentheses, so an OR inside one cannot loosen the others: "A=1 OR
    // A=2" and "B=3" give (A=1 OR A=2) AND (B=3). Blank parts add no AND.
    auto add = [&condition](const QString &text) {
        if (text.trimmed().isEmpty())
            return;
        if (!condition.trimmed().isEmpty())
            condition += u" AND "_s;
        condition += u" ("_s + text + u") "_s;
    };
    // Stands first and has no option that switches it off, unlike the three filters below.
    if (!eMasterDetayFilter.trimmed().isEmpty())
        condition += u" ("_s + eMasterDetayFilter + u") "_s;
    if (!eFilterOptions.testFlag(foNotUseFilter))
        add(eFilter);
    if (!eFilterOptions.testFlag(foNotUseUserFilter))
        add(eFilterUser);
    if (!eFilterOptions.testFlag(foNotUseSubeFilter))
        add(eFilterSube);
    if (!condition.trimmed().isEmpty())
        sql += u" WHERE ("_s + condition + u')';
    if (!eOrder.isEmpty())
        sql += u" ORDER BY "_s + eOrder + u' ';
    return sql;
}

QString TDDSet::substituteParameters(const QString &sql) const
{
    // Parameters take their values from the master's fields, so without a master the text goes out
    // unchanged, colons included.
    if (!m_master)
        return sql;
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // Quoted text is copied whole: a colon inside it is no parameter.
            const qsizetype start = i;
            // A doubled quote inside a text ends one quoted piece and starts the next at once, so
            // it is copied correctly as two pieces. A quote left open copies the rest of the
            // statement.
            ++i;
            while (i < n && sql.at(i) != c)
                ++i;
            out += sql.mid(start, i - start + 1);
            continue;
        }
        if (c == u':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            // A name the master has no field for is no parameter: the colon is copied as it is and
            // the name follows character by character.
            if (TDDField *f = m_master->findField(name)) {
                out += m_master->literal(*f, f->Value());
                // The loop's own step then lands on the character after the name. In "KOD=:ID" the
                // colon is at 4 and j is 7, so i becomes 6 and the scan goes on at 7.
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void TDDSet::ReopenDataSet(TDDSet &dataSet)
{
    dataSet.close();
    // close returns at once for a set that is closed already and leaves its text standing.
    // Clearing it here makes open compose the SELECT again with the present eFilter in either
    // case.
    if (!dataSet.eFilter.isEmpty() && !dataSet.eTableName.isEmpty() && !dataSet.eNotClrCT)
        dataSet.m_commandText.clear();
    dataSet.open();
}

// ---------------------------------------------------------------------------------------------
// Opening

void TDDSet::buildFields(const QSqlRecord &record)
{
    const bool pg = connection() && connection()->settings().engine == vp::sql::Engine::PostgreSQL;
    if (!m_declaredData) {
        // The result's columns become the fields; calculated and lookup fields stay after them.
        std::vector<std::unique_ptr<TDDField>> extra;
        // Calculated and lookup fields are moved, not rebuilt, so pointers to them stay valid. The
        // data fields are made anew, so a pointer to one from an earlier open must not be kept.
        for (auto &f : m_fields) {
            if (f->role != FieldRole::Data)
                extra.push_back(std::move(f));
        }
        m_fields.clear();
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField qf = record.field(i);
            auto f = std::make_unique<TDDField>();
            // PostgreSQL folds unquoted names to lower case; the program's names are upper case.
            f->FieldName = pg ? qf.name().toUpper() : qf.name();
            f->kind = kindOfMetaType(qf.metaType().id());
            f->Size = f->kind == FieldKind::Text && qf.length() > 0 ? int(qf.length()) : 0;
            f->m_set = this;
            f->m_slot = i;
            m_fields.push_back(std::move(f));
        }
        for (auto &f : extra)
            m_fields.push_back(std::move(f));
        m_fieldIndexValid = false;
        // Positions have shifted with the number of columns, and valueAt finds a field by this
        // index. The slots of the extra fields stay, as they do not depend on the columns.
        for (int i = 0; i < int(m_fields.size()); ++i)
            m_fields[i]->m_index = i;
        m_declaredData = false;
        // New fields carry the driver's kinds only: the catalog's are applied to them again.
        m_columnInfoRead = false;
        return;
    }
    for (auto &f : m_fields) {
        if (f->role != FieldRole::Data)
            continue;
        const int at = record.indexOf(f->FieldName);
        int found = at;
        if (found < 0) {
            for (int i = 0; i < record.count(); ++i) {
                if (record.fieldName(i).compare(f->FieldName, Qt::CaseInsensitive) == 0) {
                    found = i;
                    break;
                }
            }
        }
        if (found < 0)
            throw SqlError(u"%1: alan bulunamadı: %2"_s.arg(TableNameFind(), f->FieldName));
        // The slot follows the result's column order, not the declaration's: fields A and B over
        // "SELECT B, A" get slots 1 and 0. Result columns without a field are simply not
        // reachable; a field without a column stops the open.
        f->m_slot = found;
    }
}

void TDDSet::open()
{
    if (isActive())
        return;
    // Runs before the connection is looked up and the SELECT composed, so a handler can still
    // change the table, filters or order.
    if (BeforeOpen)
        BeforeOpen(*this);
    vp::sql::SqlConnection *c = connection();
    if (!c)
        throw SqlError(u"Veri kümesinin bağlantısı yok: %1"_s.arg(TableNameFind()));
    bool composed = false;
    if (m_commandText.isEmpty()) {
        m_commandText = composeSelect();
        composed = true;
    }
    // Rows are collected aside, so an error while reading leaves the set closed and its listeners
    // without any signal.
    QList<Row> rows;
    try {
        // Owns the statement in the case without values. With values, q refers to a statement the
        // connection keeps, and `plain` stays unused.
        QSqlQuery plain;
        QSqlQuery &q = m_commandValues.isEmpty()
            ? (plain = c->query(substituteParameters(m_commandText)))
            : c->query(substituteParameters(m_commandText), m_commandValues);
        // A kept statement gives the columns it gave last time while its text, the connection
        // and the catalog stay: the fields built then are this open's fields.
        const bool kept = !m_commandValues.isEmpty() && !m_declaredData;
        const Shape shape { c, c->openCount(), vp::sql::SqlConnection::catalogChanges(),
            m_commandText, 0 };
        int columns = 0;
        if (kept && !m_fields.empty() && m_shape.sameAs(shape)) {
            columns = m_shape.columns;
        } else {
            const QSqlRecord record = q.record();
            buildFields(record);
            // SQLite reports dates and decimals of its result columns as text; the catalog
            // (read once per table) gives the fields their kinds before anyone reads them.
            if (c->settings().engine == vp::sql::Engine::SQLite)
                ensureColumnInfo();
            columns = record.count();
            // An open that does not reuse fields clears the remembered shape, because the fields
            // built now no longer match the one stored before.
            m_shape = kept ? shape : Shape();
            m_shape.columns = columns;
        }
        bool topOk = false;
        const int top = eTop.trimmed().toInt(&topOk);
        if (topOk && top > 0)
            rows.reserve(qMin(top, 100000));
        // eTop only sizes the list beforehand, capped at 100000 rows so that a huge number
        // reserves no huge block. The loop itself reads whatever the query returns.
        while (q.next()) {
            Row &r = rows.emplace_back();
            // Ids run on over close and open, so a bookmark taken before a reopen finds no row
            // afterwards instead of a wrong one.
            r.id = m_nextId++;
            r.values.reserve(columns);
            for (int i = 0; i < columns; ++i) {
                QVariant v = q.value(i);
                // A typed null of the driver becomes an invalid QVariant, the one form of null in
                // the rows; setCurrentValue does the same.
                r.values.append(v.isNull() ? QVariant() : std::move(v));
            }
            r.old = r.values;
            if (m_extraCount > 0)
                r.extra.resize(m_extraCount);
        }
    } catch (...) {
        // A SELECT composed here is dropped again, so the next attempt composes it from the
        // properties as they are then. A text given by the caller stays.
        if (composed)
            m_commandText.clear();
        throw;
    }
    emit rowsAboutToBeReset();
    m_rows = std::move(rows);
    m_rowIndexValid = false;
    // The state has to be Browse before the rows are calculated: OnCalcFields writes through
    // setCurrentValue, which refuses a closed set.
    m_state = DataSetState::Browse;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (m_extraCount > 0) {
        for (int i = 0; i < int(m_rows.size()); ++i)
            calculateRow(i);
    }
    emit rowsReset();
    emit stateChanged();
    if (AfterOpen)
        AfterOpen(*this);
    // Comes last, because the details read their parameters from the current row, which must be in
    // place with its calculated values.
    refreshDetails();
}

void TDDSet::close()
{
    if (!isActive())
        return;
    // Nothing is posted here: an edit in progress and the recorded changes are dropped, so whoever
    // wants them kept has to save before closing.
    emit rowsAboutToBeReset();
    m_state = DataSetState::Inactive;
    m_rows.clear();
    m_rowIndexValid = false;
    m_current = -1;
    m_eof = m_bof = true;
    m_beforePostBookmark.clear();
    // Without eNotClrCT the next open composes its SELECT from the properties, even when the text
    // was given by hand.
    if (!eNotClrCT) {
        m_commandText.clear();
        m_commandValues.clear();
    }
    m_inserted.clear();
    m_modified.clear();
    m_deletedKeys.clear();
    m_changedFields.clear();
    m_pendingDeletes.clear();
    m_pendingAudits.clear();
    m_pendingRows.clear();
    emit rowsReset();
    emit stateChanged();
    if (AfterClose)
        AfterClose(*this);
}

void TDDSet::checkActive() const
{
    if (!isActive())
        throw SqlError(u"Veri kümesi kapalı: %1"_s.arg(TableNameFind()));
}

// ---------------------------------------------------------------------------------------------
// Values

QVariant TDDSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_rows.size() || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    const TDDField &f = *m_fields[fieldIndex];
    const Row &r = m_rows.at(row);
    if (f.role == FieldRole::Data)
        return r.values.value(f.m_slot);
    if (f.role == FieldRole::Lookup)
        return computeExtra(f, r);
    return r.extra.value(f.m_slot);
}

QVariant TDDSet::currentValue(const TDDField &f) const
{
    if (m_current < 0 || m_current >= m_rows.size())
        return {};
    return valueAt(m_current, f.m_index);
}

QVariant TDDSet::computeExtra(const TDDField &f, const Row &row) const
{
    // While the lookup set is closed the stored extra value stands in for the search.
    if (f.role != FieldRole::Lookup || !f.LookupDataSet || !f.LookupDataSet->isActive())
        return row.extra.value(f.m_slot);
    const TDDField *key = findField(f.KeyFields);
    const TDDSet &lookup = *f.LookupDataSet;
    const TDDField *lookupKey = lookup.findField(f.LookupKeyFields);
    const TDDField *result = lookup.findField(f.LookupResultField);
    // The key must be a data field, since its slot is used directly on `values` below.
    if (!key || !lookupKey || !result || key->role != FieldRole::Data)
        return {};
    const QVariant v = row.values.value(key->m_slot);
    if (!v.isValid() || v.isNull())
        return {};
    // Keys are compared as text, so an integer 5 matches a "5" of a text column. The first
    // matching row wins, and a null key finds nothing.
    const QString text = key->textOf(v);
    for (int i = 0; i < lookup.recordCount(); ++i) {
        if (lookupKey->textOf(lookup.valueAt(i, lookupKey->m_index)) == text)
            return lookup.valueAt(i, result->m_index);
    }
    return {};
}

void TDDSet::calculateRow(int row)
{
    if (!OnCalcFields || m_calculating || row < 0 || row >= m_rows.size())
        return;
    // The handler works on the current row, so the cursor is set to the row for the call without
    // scroll events and put back even when it throws. The m_calculating flag permits writes to
    // calculated fields and stops a data write in the handler from starting the calculation again.
    const int saved = m_current;
    m_calculating = true;
    m_current = row;
    try {
        OnCalcFields(*this);
    } catch (...) {
        m_current = saved;
        m_calculating = false;
        throw;
    }
    m_current = saved;
    m_calculating = false;
}

void TDDSet::setCurrentValue(TDDField &f, const QVariant &value)
{
    checkActive();
    if (f.role == FieldRole::Lookup)
        throw SqlError(u"Bakış alanına değer yazılamaz: %1"_s.arg(f.FieldName));
    if (f.role == FieldRole::Calculated) {
        if (!m_calculating)
            throw SqlError(u"Hesaplanan alana yalnız hesaplama sırasında değer yazılır: %1"_s.arg(
                f.FieldName));
        if (m_current >= 0)
            m_rows[m_current].extra[f.m_slot] = value;
        return;
    }
    if (m_state == DataSetState::Browse) {
        if (!AutoEdit)
            throw SqlError(u"Kayıt düzenleme modunda değil: %1"_s.arg(TableNameFind()));
        edit();
    }
    if (m_current < 0)
        throw SqlError(u"Güncel kayıt yok: %1"_s.arg(TableNameFind()));
    QVariant v = value;
    if (v.isValid() && v.isNull())
        v = QVariant();
    m_rows[m_current].values[f.m_slot] = v;
    // Calculated fields are brought up to date before rowChanged, so listeners read the new value
    // and its results together.
    if (m_extraCount > 0)
        calculateRow(m_current);
    emit rowChanged(m_current);
}

// ---------------------------------------------------------------------------------------------
// Moving and bookmarks

int TDDSet::indexOfRow(int id) const
{
    // Code that adds, removes or reorders rows must reset m_rowIndexValid, as open and close do,
    // or bookmarks would lead to the wrong row.
    if (!m_rowIndexValid) {
        m_rowIndex.clear();
        m_rowIndex.reserve(m_rows.size());
        for (int i = 0; i < int(m_rows.size()); ++i)
            m_rowIndex.insert(m_rows.at(i).id, i);
        m_rowIndexValid = true;
    }
    return m_rowIndex.value(id, -1);
}

void TDDSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

void TDDSet::scrollTo(int row)
{
    checkActive();
    if (m_rows.isEmpty()) {
        m_current = -1;
        m_bof = m_eof = true;
        return;
    }
    // Targets out of range go to the nearest row. A move to the row already current does nothing
    // at all: an edit stays open and no event runs.
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    if (row == m_current)
        return;
    // Posting comes before the cursor moves, while the edited row is still current; if it throws,
    // the cursor stays there.
    checkBrowseMode();
    if (BeforeScroll)
        BeforeScroll(*this);
    m_current = row;
    if (AfterScroll)
        AfterScroll(*this);
    refreshDetails();
}

void TDDSet::setCurrentRow(int row)
{
    scrollTo(row);
    // The flags tell of a move to or past an end, not of the position: row 0 reached through a
    // bookmark does not count as the beginning.
    m_bof = m_eof = false;
}

void TDDSet::first()
{
    scrollTo(0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void TDDSet::last()
{
    scrollTo(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void TDDSet::next()
{
    checkActive();
    // eof appears only when a step goes past the last row. With three rows, first and three calls
    // of next visit 0, 1 and 2 before it turns true, so a loop until eof sees the last row too.
    // The edit is posted here because scrollTo is not called.
    if (m_current + 1 >= m_rows.size()) {
        checkBrowseMode();
        m_eof = true;
        return;
    }
    scrollTo(m_current + 1);
    m_bof = false;
    m_eof = false;
}

void TDDSet::prior()
{
    checkActive();
    if (m_current <= 0) {
        checkBrowseMode();
        m_bof = true;
        return;
    }
    scrollTo(m_current - 1);
    m_bof = false;
    m_eof = false;
}

bool TDDSet::locate(const QString &fieldName, const QVariant &value)
{
    checkActive();
    TDDField &f = fieldByName(fieldName);
    // The wanted value takes the field's own text form first, so "05" finds the integer 5. Case
    // does not matter, the first match wins, and without one the cursor stays.
    const QString wanted = f.textOf(value);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (f.textOf(valueAt(i, f.m_index)).compare(wanted, Qt::CaseInsensitive) == 0) {
            setCurrentRow(i);
            return true;
        }
    }
    return false;
}

QByteArray TDDSet::bookmark() const
{
    if (m_current < 0 || m_current >= m_rows.size())
        return {};
    return bookmarkOf(m_rows.at(m_current).id);
}

bool TDDSet::bookmarkValid(const QByteArray &bookmark) const
{
    return isActive() && indexOfRow(idOfBookmark(bookmark)) >= 0;
}

bool TDDSet::gotoBookmark(const QByteArray &bookmark)
{
    const int row = indexOfRow(idOfBookmark(bookmark));
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

int TDDSet::BookmarkKey(const QByteArray &bookmark)
{
    // Joins the bytes as decimal digits behind a 1: id 258 has the bytes 2, 1, 0, 0 and gives
    // 12100. An empty bookmark gives 1. Four large bytes make a number beyond 32 bits, of which
    // the low 32 are kept.
    QString digits = u"1"_s;
    for (char b : bookmark)
        digits += QString::number(uchar(b));
    return int(quint32(quint64(digits.toULongLong())));
}

int TDDSet::BookmarkKey() const { return BookmarkKey(bookmark()); }

void TDDSet::refreshDetails()
{
    for (const QPointer<TDDSet> &d : std::as_const(m_details)) {
        if (!d || !d->isActive())
            continue;
        // Reopening would drop what the user has typed into the detail, so one being edited keeps
        // its rows.
        if (d->state() == DataSetState::Edit || d->state() == DataSetState::Insert)
            continue;
        // The detail's own open refreshes its details in turn, so a change runs down the whole
        // chain.
        d->close();
        d->open();
    }
}

// ---------------------------------------------------------------------------------------------
// Client-side filter switch

void TDDSet::setFiltered(bool filtered)
{
    // A refused change is shown as a message and not thrown, so the caller goes on with the former
    // setting.
    if (m_transaction) {
        showMessage(u"Transaction kullanıldığında filtre kullanılamaz.!"_s);
        return;
    }
    m_filtered = filtered;
}

void TDDSet::setFilter(const QString &filter)
{
    if (m_transaction) {
        showMessage(u"Transaction kullanıldığında filtre kullanılamaz.!"_s);
        return;
    }
    m_filterText = filter;
}

void TDDSet::setDisplayLabel(const QString &fieldName, const QString &label)
{
    // Labels and display values are kept under the upper-case name, so the case in which a caller
    // writes a field does not matter.
    m_displayLabels.insert(fieldName.toUpper(), label);
}

void TDDSet::setDisplayValues(const QString &fieldName, const QString &values)
{
    m_displayValues.insert(fieldName.toUpper(), values);
}

QString TDDSet::displayValues(const QString &fieldName) const
{
    return m_displayValues.value(fieldName.toUpper());
}

QString TDDSet::displayLabel(const QString &fieldName) const
{
    // Setting an empty label brings the field name back.
    const QString label = m_displayLabels.value(fieldName.toUpper());
    return label.isEmpty() ? fieldName : label;
}
