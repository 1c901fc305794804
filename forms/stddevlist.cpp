/*
 * Keeps one form's FORMLAR row and answers a few database questions for the list form. FormDesign
 * builds its statements around the form name given at construction, reads rows through TFSDM and
 * turns them into plain structs, so callers get values and not data sets. The row helpers at the
 * top make a missing column, a NULL and an unreadable number harmless to those conversions. The
 * two remaining parts stand alone: one follows foreign keys to find the tables that refer to a
 * record, the other keeps a stock table open for repeated lookups.
 */
#include "forms/stddevlist.h"

#include "core/sqlquote.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "forms/stdadolist.h"
#include "platform/sql/sqlconnection.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vp::stddev {

namespace {

    // A missing column gives an invalid QVariant, whose isNull() is true, so formRow handles an
    // absent column as it handles a NULL.
    QVariant rowValue(TDDSet &row, const QString &name)
    {
        TDDField *f = row.findField(name);
        return f ? f->Value() : QVariant();
    }

    QString rowText(TDDSet &row, const QString &name)
    {
        TDDField *f = row.findField(name);
        return f ? f->AsString() : QString();
    }

    // Reads the number through its text, so only a plain whole number counts: " 12 " gives 12,
    // while "12.5", "True", NULL and a missing column give 0. A caller that must tell NULL from 0
    // has to test rowValue first.
    int rowInt(TDDSet &row, const QString &name)
    {
        TDDField *f = row.findField(name);
        if (!f || f->IsNull())
            return 0;
        bool ok = false;
        const int v = f->AsString().trimmed().toInt(&ok);
        return ok ? v : 0;
    }

    /// The group query fills tabs only: one SELECT and nothing after it.
    bool isSingleSelect(const QString &text)
    {
        const QString t = text.trimmed();
        // The white space test at position 6 refuses words that merely begin with SELECT, and the
        // size test before it keeps at(6) within the text. A semicolon refuses the query wherever
        // it stands, even at the very end or inside a string literal.
        return t.startsWith(u"SELECT"_s, Qt::CaseInsensitive) && t.size() > 6 && t.at(6).isSpace()
            && !t.contains(u';');
    }

    // Writes a key value as SQL text by its QVariant type: whole numbers stay bare, doubles go
    // through FloatToSqlStr, and the rest, dates and booleans included, become quoted text. NULL
    // has no form here, so the caller sorts it out beforehand.
    QString valueLiteral(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return value.toString();
        case QMetaType::Double:
            return TFSDM::FloatToSqlStr(value.toDouble());
        default:
            return SqlQuote(value.toString());
        }
    }

    FormRow formRow(TDDSet &row)
    {
        FormRow r;
        r.recordPageActive = rowInt(row, u"KAYITSAYFASIAKTIF"_s) == 1;
        r.detailTable = rowText(row, u"DETAYTABLO"_s).trimmed();
        r.detailKey = rowText(row, u"DETAYKEY"_s).trimmed();
        r.masterKey = rowText(row, u"MASTERKEY"_s).trimmed();
        // The NULL test must come first, because rowInt alone would turn NULL into 0 and switch
        // the design off.
        r.designActive
            = rowValue(row, u"TASARIMAKTIF"_s).isNull() || rowInt(row, u"TASARIMAKTIF"_s) != 0;
        r.maximized = rowInt(row, u"WSTATE"_s) == 2;
        r.width = rowInt(row, u"WIDTH"_s);
        r.height = rowInt(row, u"HEIGHT"_s);
        r.listCaption = rowText(row, u"LBASLIK"_s);
        r.recordCaption = rowText(row, u"KBASLIK"_s);
        r.detailCaption = rowText(row, u"DBASLIK"_s);
        // Left unset for NULL, so the caller can tell "nothing stored" from a stored text, even an
        // empty one.
        if (!rowValue(row, u"MAXKAYIT"_s).isNull())
            r.maxRows = rowText(row, u"MAXKAYIT"_s).trimmed();
        r.listEditable = rowInt(row, u"LGIRIS"_s) == 1;
        r.detailEditable = rowInt(row, u"DGIRIS"_s) == 1;
        r.dateField = rowText(row, u"TARIHALANI"_s).trimmed();
        r.periodCode = rowInt(row, u"TARIHARALIGI"_s);
        r.groupField = rowText(row, u"TABALAN"_s).trimmed();
        r.tabWidth = rowInt(row, u"TABGENISLIK"_s);
        r.groupSql = rowText(row, u"TABSQL"_s);
        r.groupTexts = rowText(row, u"TABS"_s);
        r.requiredFields = rowText(row, u"ZORUNLUALAN"_s);
        QStringList pairs = rowText(row, u"ETIKETLER"_s).split(u';');
        // split() returns at least one element even for an empty text, so removeLast() always has
        // something to remove. "A=1;B=2;C=3" keeps A and B and drops C, which has no closing
        // semicolon.
        pairs.removeLast();
        for (const QString &pair : std::as_const(pairs)) {
            // Only the first "=" separates, so "L1=a=b" gives the component L1 the text "a=b". The
            // component is trimmed, the text keeps its spaces, and a pair without "=" or without a
            // component is skipped.
            const qsizetype eq = pair.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString component = pair.left(eq).trimmed();
            if (!component.isEmpty())
                r.labels << qMakePair(component, pair.mid(eq + 1));
        }
        return r;
    }

} // namespace

FormDesign::FormDesign(TFSDM &module, const QString &formName)
    : m_module(module)
    , m_name(formName)
{
}

// Selects the row, inserts it from the design when there is none, then selects again, so that a
// new row is converted from what the database really stored. An SqlError at any of these steps is
// traced and ends in nullopt.
std::optional<FormRow> FormDesign::readOrCreate(const DesignValues &design)
{
    const QString select
        = u"SELECT * FROM FORMLAR WITH(NOLOCK) WHERE FORMADI="_s + SqlQuote(m_name);
    try {
        std::unique_ptr<TDDSet> row = m_module.OpenQueryOnConnection(select);
        if (row->isEmpty()) {
            // Cuts before quoting: the limit then counts the characters to be stored, and the cut
            // cannot remove the closing quote.
            auto cut = [](const QString &text, int n) { return SqlQuote(text.left(n)); };
            bool numeric = false;
            // " 50 " is stored as 50. An empty text, letters or a number beyond the int range
            // leave numeric false and write NULL.
            const int maxRows = design.maxRows.trimmed().toInt(&numeric);
            const QString insert = u"INSERT INTO FORMLAR (FORMADI,TASARIMAKTIF,CAPTION,WSTATE,"
                                   "MAXKAYIT,LBASLIK,KBASLIK,DBASLIK,LGIRIS,DGIRIS,ETABLENAME,"
                                   "EFILTER,ECOLUMNS,EORDER,WIDTH,HEIGHT,TARIHALANI,TARIHARALIGI) "
                                   "VALUES ("_s
                + SqlQuote(m_name) + u",1,"_s + SqlQuote(design.caption) + u','
                + (design.maximized ? u"2"_s : u"0"_s) + u','
                + (numeric ? QString::number(maxRows) : u"NULL"_s) + u',' + SqlQuote(design.caption)
                + u','
                + SqlQuote(design.recordCaption.isEmpty() ? design.caption : design.recordCaption)
                + u','
                + SqlQuote(design.detailCaption.isEmpty() ? design.caption : design.detailCaption)
                + u',' + (design.listEditable ? u"1"_s : u"0"_s) + u','
                + (design.detailEditable ? u"1"_s : u"0"_s) + u',' + SqlQuote(design.tableName)
                + u',' + cut(design.filter, 150) + u',' + cut(design.columns, 100) + u','
                + cut(design.order, 15) + u',' + QString::number(design.width) + u','
                + QString::number(design.height) + u',' + SqlQuote(design.dateField) + u','
                + QString::number(design.periodCode) + u')';
            m_module.DB.execute(insert);
            row = m_module.OpenQueryOnConnection(select);
            if (row->isEmpty())
                return std::nullopt;
        }
        return formRow(*row);
    } catch (const vp::sql::SqlError &e) {
        m_module.AddSqlTrace(e.message(), true);
        return std::nullopt;
    }
}

std::optional<StoredWindow> FormDesign::storedWindow()
{
    try {
        std::unique_ptr<TDDSet> row = m_module.OpenQueryOnConnection(
            u"SELECT WIDTH ,HEIGHT, WSTATE FROM FORMLAR WITH(NOLOCK) WHERE FORMADI="_s
            + SqlQuote(m_name));
        if (row->isEmpty())
            return std::nullopt;
        return StoredWindow { rowInt(*row, u"WSTATE"_s) == 2, rowInt(*row, u"WIDTH"_s),
            rowInt(*row, u"HEIGHT"_s) };
    } catch (const vp::sql::SqlError &e) {
        m_module.AddSqlTrace(e.message(), true);
        return std::nullopt;
    }
}

// Writes the size in both states, so the maximised flag does not replace it. This is an UPDATE
// only: without a row nothing is stored, and unlike the reading methods it does not catch an
// SqlError.
void FormDesign::saveWindow(const StoredWindow &window)
{
    m_module.DB.execute(u"UPDATE FORMLAR SET WSTATE="_s + (window.maximized ? u"2"_s : u"0"_s)
        + u", WIDTH = "_s + QString::number(window.width) + u",HEIGHT = "_s
        + QString::number(window.height) + u" WHERE FORMADI="_s + SqlQuote(m_name));
}

void FormDesign::saveRequiredFields(const QString &fields)
{
    m_module.RunSqlWithTimeout(u"UPDATE FORMLAR SET ZORUNLUALAN="_s + SqlQuote(fields)
        + u" WHERE FORMADI="_s + SqlQuote(m_name));
}

QString FormDesign::formListFilter() const { return u"FORMADI="_s + SqlQuote(m_name); }

void FormDesign::remove()
{
    for (const QString &table : { u"FORMDETAY"_s, u"FORMLAR"_s }) {
        // The try stands inside the loop so that an error on FORMDETAY does not skip FORMLAR. The
        // two deletes share no transaction here, so one may succeed while the other fails.
        try {
            m_module.DB.execute(
                u"DELETE FROM "_s + table + u" WHERE FORMADI="_s + SqlQuote(m_name));
        } catch (const vp::sql::SqlError &e) {
            m_module.ui().showMessage(vp::MessageKind::Error, e.message());
        }
    }
}

// The query takes precedence over the fixed texts: once it opens, its result is used even with no
// rows. Only an empty, refused or unopened query falls through to groupTexts.
QStringList FormDesign::groupTabs(const QString &groupSql, const QString &groupTexts)
{
    if (!groupSql.trimmed().isEmpty()) {
        if (!isSingleSelect(groupSql)) {
            m_module.AddSqlTrace(u"TABSQL bir SELECT değil: "_s + groupSql, true);
        } else {
            TDDSet set(nullptr, &m_module);
            TDDSet *p = &set;
            if (m_module.OpenSqlDataSet(p, groupSql)) {
                QStringList values;
                // Only the first column of the query matters; its values are numbered by
                // tabCaptions.
                for (int r = 0; r < set.recordCount(); ++r)
                    values << set.valueAt(r, 0).toString();
                return vp::stdado::tabCaptions(values);
            }
        }
    }
    if (groupTexts.trimmed().isEmpty())
        return {};
    QStringList tabs { u"&0 HEPSI"_s };
    // These lines become captions exactly as written, with no number added. Empty lines are
    // dropped, but a line of spaces still makes a tab.
    for (const QString &line : groupTexts.split(QRegularExpression(u"\r\n|\n|\r"_s)))
        if (!line.isEmpty())
            tabs << line;
    return tabs;
}

// Builds two lists in one pass: every referring table, and those where a count found rows. Each
// foreign key is counted separately, so a table with several keys can be reached more than once,
// yet is named once.
QStringList tablesHoldingRow(vp::sql::SqlConnection &connection, const QString &table,
    const QStringList &keyFields, const QVariantList &keyValues)
{
    const bool folded = connection.dialect().engine() == vp::sql::Engine::PostgreSQL;
    QStringList all;
    QStringList holding;
    for (const vp::sql::ForeignKeyRef &ref : connection.referringTables(table)) {
        // Only the displayed name is folded; the count below must use the name as the engine
        // reported it.
        const QString shown = folded ? ref.table.toUpper() : ref.table;
        if (!all.contains(shown))
            all << shown;
        QStringList terms;
        for (int i = 0; i < ref.columns.size(); ++i) {
            int found = -1;
            for (int k = 0; k < keyFields.size(); ++k)
                if (keyFields.at(k).compare(ref.referencedColumns.value(i), Qt::CaseInsensitive)
                    == 0)
                    found = k;
            // One column without a usable key value discards the whole condition, since a count on
            // the remaining columns would include rows of other records. The table then stays in
            // the full list only.
            if (found < 0 || keyValues.value(found).isNull()) {
                terms.clear();
                break;
            }
            // For a two-column key with the values 5 and 7 the joined terms read [A] = 5 AND [B] =
            // 7.
            terms << u'[' + ref.columns.at(i) + u"] = "_s + valueLiteral(keyValues.value(found));
        }
        if (terms.isEmpty())
            continue;
        try {
            if (connection
                        .scalar(u"SELECT COUNT(*) FROM ["_s + ref.table + u"] WHERE "_s
                            + terms.join(u" AND "_s))
                        .toInt()
                    > 0
                && !holding.contains(shown))
                holding << shown;
        } catch (const vp::sql::SqlError &) {
            // The count only narrows the list; the tables that refer stay named.
        }
    }
    return holding.isEmpty() ? all : holding;
}

// One query serves all later lookups of this object. Without the table m_stock stays null, and
// stockId answers with an invalid QVariant.
StockLookup::StockLookup(TFSDM &module)
{
    if (module.TableExists(u"STOK"_s))
        m_stock = module.OpenQueryOnConnection(u"SELECT * FROM STOK"_s);
}

// Defined here because the header only forward declares TDDSet, and unique_ptr needs the complete
// type to delete it.
StockLookup::~StockLookup() = default;

QVariant StockLookup::stockId(bool byName, const QString &text)
{
    // locate() moves the data set to the matching row, so STOKID must be read after it and before
    // the next lookup.
    if (m_stock && m_stock->locate(byName ? u"ADI"_s : u"KODU"_s, text))
        if (TDDField *id = m_stock->findField(u"STOKID"_s))
            return id->Value();
    return QVariant();
}

} // namespace vp::stddev
