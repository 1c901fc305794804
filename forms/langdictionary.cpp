/*
 * Keeps the LANGDICT translation table filled and tidy, and sets the field values of constants and
 * new form rows. Single rows are exchanged with a server dataset, matched by their TR text, and
 * only empty languages are filled in either direction. An XML file is read completely by
 * readRowsetXml before importDictionaryRows changes the table, while fixDictionary merges rows
 * that differ only in how TR is written, inside one transaction. The functions for constants and
 * form rows only set fields and leave posting to their caller.
 */
#include "forms/langdictionary.h"

#include "core/loginstate.h"
#include "core/setuptables.h"
#include "core/sqlquote.h"
#include "core/tddset.h"
#include "core/tfsdm.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // NULL and an empty text count alike as "no translation" wherever gaps are filled.
    bool emptyText(const TDDField &f) { return f.IsNull() || f.AsString().isEmpty(); }

    /// A text literal of the connection: SQL Server keeps non-Latin letters only with the N prefix.
    QString textLiteral(vp::sql::SqlConnection &c, const QString &text)
    {
        const bool unicode = c.dialect().engine() == vp::sql::Engine::SqlServer;
        return (unicode ? u"N"_s : QString()) + SqlQuote(text);
    }

    /// Reopens the server dataset on the rows whose TR is the local row's.
    void openServerRow(TDDSet &server, const QString &tr)
    {
        // Without a connection there is no dialect to ask, so the text is quoted without the N
        // prefix.
        vp::sql::SqlConnection *c = server.connection();
        server.eFilter = u"TR="_s + (c ? textLiteral(*c, tr) : SqlQuote(tr));
        TDDSet::ReopenDataSet(server);
        server.first();
    }

    /// Closes the server dataset and the wait form when a row's step ends, also by an error.
    struct ServerStepEnd
    {
        TFSDM &module;
        TDDSet &server;
        ~ServerStepEnd()
        {
            server.close();
            module.HideWaitForm();
        }
    };

} // namespace

QStringList serverExchangeLanguages()
{
    // TR is missing on purpose: it is the key by which the rows are found, and sending writes it
    // separately.
    return { u"EN"_s, u"FR"_s, u"DE"_s, u"RU"_s, u"AR"_s, u"IT"_s };
}

void setUpDictionaryDataSet(TDDSet &set, vp::sql::SqlConnection *connection, bool withPersian)
{
    set.setConnection(connection);
    set.eTableName = u"LANGDICT"_s;
    // This is a copy, so taking FA out affects this dataset alone and not the definition other
    // callers get.
    vp::TableDef table = vp::tables::langdict();
    if (!withPersian)
        table.columns.removeIf([](const vp::ColumnDef &c) { return c.name == u"FA"_s; });
    set.addFields(table);
}

void requireForeignLanguage(TFSDM &module)
{
    // The call passes only when notTurkish is set and the code, trimmed, is neither empty nor TR
    // in any case; " tr " is refused as well. Otherwise AbortWithMessage ends the operation with
    // an exception.
    const QString language = vp::loginState().language.trimmed();
    if (!vp::loginState().notTurkish || language.isEmpty()
        || language.compare(u"TR"_s, Qt::CaseInsensitive) == 0)
        module.AbortWithMessage(u"Türkçe olduğu için çevrilmez."_s);
}

bool takeServerTranslations(TFSDM &module, TDDSet &local, TDDSet &server)
{
    const QString tr = local.fieldByName(u"TR"_s).AsString();
    // Declared before the wait form appears and the dataset opens, so that every way out closes
    // both: the early return, the normal end and an exception.
    ServerStepEnd end { module, server };
    // The row's own text is shown as it is: it is no text of the program to be translated.
    module.ui().showWaitForm(tr + u" is translating..."_s);
    openServerRow(server, tr);
    // The local row has not been put into edit state yet, so it stays untouched when the server
    // does not know the text.
    if (server.isEmpty())
        return false;
    local.edit();
    for (const QString &language : serverExchangeLanguages()) {
        TDDField *from = server.findField(language);
        TDDField *to = local.findField(language);
        // Only gaps are filled. With EN "Save" and no FR locally, and EN "Store" and FR
        // "Enregistrer" on the server, the row keeps "Save" and gains "Enregistrer". A language
        // that either dataset has no field for is passed over.
        if (from && to && !emptyText(*from) && emptyText(*to))
            to->setValue(from->AsString());
    }
    local.post();
    return true;
}

void sendTranslationsToServer(TFSDM &module, TDDSet &local, TDDSet &server)
{
    const QString tr = local.fieldByName(u"TR"_s).AsString();
    ServerStepEnd end { module, server };
    module.ui().showWaitForm(tr + u" is updated..."_s);
    openServerRow(server, tr);
    // openServerRow stands on the first match, so if the server holds several rows with this TR,
    // only that one is edited. A text the server does not know gets a new row.
    if (server.isEmpty())
        server.insert();
    else
        server.edit();
    // A new row needs its key here; an existing one takes over the spelling of the local row.
    server.fieldByName(u"TR"_s).setValue(tr);
    for (const QString &language : serverExchangeLanguages()) {
        TDDField *from = local.findField(language);
        TDDField *to = server.findField(language);
        // The same rule as when taking: a translation already on the server is not overwritten by
        // the local one.
        if (from && to && !emptyText(*from) && emptyText(*to))
            to->setValue(from->AsString());
    }
    server.post();
}

RowsetFile readRowsetXml(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(u"Dosya açılamadı: %1 (%2)"_s.arg(path, file.errorString()));
    // Elements are matched by these namespace addresses and not by prefix, so a file may use
    // prefixes other than the usual s, rs and z.
    const QString schemaNs = u"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"_s;
    const QString rowsetNs = u"urn:schemas-microsoft-com:rowset"_s;
    const QString rowNs = u"#RowsetSchema"_s;

    RowsetFile result;
    // An attribute's name in the file and the field it stands for (rs:name carries names that
    // are not XML names).
    QHash<QString, QString> fieldOf;
    // The file is read in a single pass, so the schema has to come before the data: a row's
    // attributes can be named only from what fieldOf holds by then.
    bool schemaSeen = false;
    bool inData = false;
    int originalDepth = 0;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView ns = xml.namespaceUri();
            const QStringView name = xml.name();
            if (ns == schemaNs && name == u"Schema"_s) {
                schemaSeen = true;
            } else if (ns == schemaNs && name == u"AttributeType"_s) {
                const QString attribute = xml.attributes().value(u"name"_s).toString();
                QString field = xml.attributes().value(rowsetNs, u"name"_s).toString();
                if (field.isEmpty())
                    field = attribute;
                // The first definition of an attribute wins. With name "c1" and rs:name "Form No",
                // a later c1="5" in a row is stored under "Form No"; without rs:name the
                // attribute's own name is the field.
                if (!attribute.isEmpty() && !fieldOf.contains(attribute)) {
                    fieldOf.insert(attribute, field);
                    result.fields << field;
                }
            } else if (ns == rowsetNs && name == u"data"_s) {
                inData = true;
            } else if (ns == rowsetNs && name == u"original"_s) {
                // The values a changed row had before; the current ones follow it.
                ++originalDepth;
            } else if (inData && originalDepth == 0 && ns == rowNs && name == u"row"_s) {
                // A field for which the row has no attribute is left out of the hash, so
                // row.value() later gives an empty text for it.
                QHash<QString, QString> row;
                for (const QXmlStreamAttribute &a : xml.attributes()) {
                    const QString field = fieldOf.value(a.name().toString());
                    if (!field.isEmpty() && a.namespaceUri().isEmpty())
                        row.insert(field, a.value().toString());
                }
                result.rows << row;
            }
        } else if (xml.isEndElement()) {
            if (xml.namespaceUri() == rowsetNs && xml.name() == u"original"_s)
                --originalDepth;
            else if (xml.namespaceUri() == rowsetNs && xml.name() == u"data"_s)
                inData = false;
        }
    }
    // The loop also ends on a parse error, so this test comes after it, and before the schema
    // test, which would otherwise hide the real cause and its line.
    if (xml.hasError())
        throw FileError(u"XML dosyası okunamadı: %1 (%2, satır %3)"_s.arg(
            path, xml.errorString(), QString::number(xml.lineNumber())));
    // Catches well-formed XML that is no rowset. A proper schema without rows is accepted and
    // gives an empty list.
    if (!schemaSeen || result.fields.isEmpty())
        throw FileError(u"XML dosyası okunamadı: %1 (kayıt şeması yok)"_s.arg(path));
    return result;
}

int importDictionaryXml(TFSDM &module, vp::sql::SqlConnection &connection, const QString &path,
    const std::function<void(int total, int current)> &progress)
{
    return importDictionaryRows(module, connection, readRowsetXml(path), progress);
}

int importDictionaryRows(TFSDM &module, vp::sql::SqlConnection &connection, const RowsetFile &file,
    const std::function<void(int total, int current)> &progress)
{
    TDDSet target(nullptr, &module);
    setUpDictionaryDataSet(target, &connection);
    const int total = int(file.rows.size());
    int written = 0;
    for (int i = 0; i < total; ++i) {
        // Called before the row is handled, with a number that counts from 1.
        if (progress)
            progress(total, i + 1);
        const QHash<QString, QString> &row = file.rows.at(i);
        // The row the file's row stands for: same key, same program (a NULL program is one that
        // serves every program, and an empty one in the file is read as that), same type.
        const QString app = row.value(u"APPNAME"_s);
        // On SQL Server, a row with TR "Kaydet", no program and type 2 gives: TR = N'Kaydet' AND
        // (APPNAME IS NULL OR APPNAME = '') AND [TYPE] = 2.
        QString filter = u"TR = "_s + textLiteral(connection, row.value(u"TR"_s)) + u" AND "_s
            + (app.isEmpty() ? u"(APPNAME IS NULL OR APPNAME = '')"_s
                             : u"APPNAME = "_s + textLiteral(connection, app));
        bool typed = false;
        const int type = row.value(u"TYPE"_s).trimmed().toInt(&typed);
        // A missing or non-numeric type is left out of the filter, so a row of any type can then
        // match, and the first one is updated.
        if (typed)
            filter += u" AND [TYPE] = "_s + QString::number(type);
        target.eFilter = filter;
        TDDSet::ReopenDataSet(target);
        if (target.isEmpty())
            target.insert();
        else {
            target.first();
            target.edit();
        }
        for (const QString &name : file.fields) {
            const QString text = row.value(name);
            // An empty value in the file does not wipe out a translation in the table. The file's
            // ID is ignored, so it cannot replace the key of the row being written.
            if (text.isEmpty() || name.compare(u"ID"_s, Qt::CaseInsensitive) == 0)
                continue;
            // Fields of the file that the table does not have are passed over, so a file with
            // extra columns can still be imported.
            if (TDDField *f = target.findField(name); f && f->isDataField() && f->isInTable())
                f->setValue(text);
        }
        // Rows are posted one by one; an error ends the import with the earlier rows already
        // posted.
        target.post();
        ++written;
    }
    return written;
}

int fixDictionary(TFSDM &module)
{
    TCorvanaDB &c = module.DBSetup;
    // The select below calls this function, so it has to exist before the query runs.
    module.RecreateDbFunction(
        u"1"_s, u"ENGCAPITAL"_s, vp::sql::SqlConnection::engCapitalFunctionBody(), &c, true);

    // Every column but the key and the grouping ones keeps the greatest value of its group, so
    // no language and no note is lost.
    QStringList kept;
    // The columns come from the database itself and not from the table definition. A column the
    // definition does not know is carried over too; otherwise the DELETE below would lose its
    // contents.
    for (const QString &column : c.tableColumns(u"LANGDICT"_s)) {
        const QString upper = column.toUpper();
        if (upper != u"ID"_s && upper != u"APPNAME"_s && upper != u"TYPE"_s && upper != u"TR"_s)
            kept << upper;
    }
    QString select = u"SELECT APPNAME, [TYPE], dbo.ENGCAPITAL(TR) AS TR"_s;
    // ISNULL makes a NULL an empty text, which is smaller than any other, so a filled value wins.
    // Two rows of one group, one with only EN "Save" and one with only FR "Enregistrer", become a
    // single row with both.
    for (const QString &column : kept)
        select += u", MAX(ISNULL(["_s + column + u"],'')) AS ["_s + column + u']';
    select += u" FROM LANGDICT GROUP BY APPNAME, [TYPE], dbo.ENGCAPITAL(TR)"_s;

    // Turns the empty texts made by ISNULL back into NULL, so a missing translation is stored as
    // NULL.
    auto value = [&c](const QVariant &v) {
        return v.isNull() || v.toString().isEmpty() ? u"NULL"_s : textLiteral(c, v.toString());
    };
    // ID is not among the columns, so the rows written back do not keep their old IDs.
    QString columns = u"APPNAME, [TYPE], TR"_s;
    for (const QString &column : kept)
        columns += u", ["_s + column + u']';

    // Read, emptied and filled again in one transaction: a failure leaves every row as it was.
    int rows = 0;
    c.beginTransaction();
    try {
        // The statements are collected in memory first, because the rows they come from are
        // deleted before the first insert. The inner block ends the query before the connection is
        // used for the DELETE.
        QStringList inserts;
        {
            QSqlQuery q = c.query(select);
            while (q.next()) {
                const QSqlRecord r = q.record();
                QString values = value(r.value(0)) + u", "_s
                    + (r.value(1).isNull() ? u"NULL"_s : QString::number(r.value(1).toInt()))
                    + u", "_s + value(r.value(2));
                // The first three columns are the grouping ones, so the kept columns start at
                // index 3, in the same order as in the column list.
                for (int i = 0; i < kept.size(); ++i)
                    values += u", "_s + value(r.value(3 + i));
                inserts << u"INSERT INTO LANGDICT ("_s + columns + u") VALUES ("_s + values + u')';
            }
        }
        c.execute(u"DELETE FROM LANGDICT"_s);
        for (const QString &insert : std::as_const(inserts))
            c.execute(insert);
        rows = int(inserts.size());
        c.commit();
    } catch (...) {
        // After the rollback the error is passed on, so the caller does not take the run for a
        // success.
        c.rollback();
        throw;
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Constants

QString &currentConstantsSection()
{
    // One value for the whole program, empty at first; callers read and change it through the
    // returned reference.
    static QString section;
    return section;
}

QString constantsSection(const QString &dataSetName, const QString &fieldName)
{
    return (dataSetName + u'.' + fieldName).toUpper();
}

QString constantsCondition(const QString &section)
{
    // The section is compared as given, so it should be in the capitals that constantsSection and
    // stampConstant produce.
    return u"SECTION = %1 AND ACTIVE = 1 AND DELETED = 0"_s.arg(SqlQuote(section));
}

void stampConstant(TDDSet &set, const QString &section, const QDateTime &now)
{
    // Read once at the start: a new row gets all its marks, while an edited one keeps its section,
    // active mark and creation time unless they are empty, and gets MODIFIED instead.
    const bool inserting = set.state() == vp::DataSetState::Insert;
    TDDField &sectionField = set.fieldByName(u"SECTION"_s);
    // An edited constant stays in its look-up, whichever look-up opened the editor.
    if (inserting || emptyText(sectionField))
        sectionField.setValue(section.toUpper());
    // Only NULL is replaced on an edit, so a constant that was switched off stays off.
    if (inserting || set.fieldByName(u"ACTIVE"_s).IsNull())
        set.fieldByName(u"ACTIVE"_s).setValue(true);
    // Set on every save, so editing a constant marked as deleted brings it back.
    set.fieldByName(u"DELETED"_s).setValue(false);
    TDDField &created = set.fieldByName(u"CREATED"_s);
    if (inserting || created.IsNull())
        created.setValue(now);
    TDDField &value = set.fieldByName(u"VALUE"_s);
    // A constant entered with only a name uses it as its value: NAME "Peşin" with no VALUE is
    // stored with VALUE "Peşin".
    if (value.AsString().isEmpty())
        value.setValue(set.fieldByName(u"NAME"_s).Value());
    if (!inserting)
        set.fieldByName(u"MODIFIED"_s).setValue(now);
}

// ---------------------------------------------------------------------------------------------
// Form list

void newFormRowDefaults(TFSDM &module, TDDSet &set)
{
    // The three values are written without looking at what the row holds, so this belongs right
    // after the insert, before anything is typed.
    set.fieldByName(u"CLASSNAME"_s).setValue(u"TFStdDev"_s);
    // A configured text that is not a number becomes 0 through toInt().
    set.fieldByName(u"MAXKAYIT"_s)
        .setValue(module.ReadConfigValue(u"DataSet"_s, u"Listelerde Std Kayit Sayisi"_s, u"1000"_s)
                      .toInt());
    set.fieldByName(u"TASARIMAKTIF"_s).setValue(1);
}

} // namespace vp
