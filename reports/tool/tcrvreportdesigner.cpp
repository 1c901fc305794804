/*
 * Holds one report definition in memory and moves it between the RT_REPORTS table, .rpr files and
 * other designers. LoadReport() fills the fields from a row found by GUID, the setters raise
 * Modified when a value changes, and SaveReport() writes the row in a transaction. Cnn runs the
 * report's own SQL, while CnnList and DatabaseName say where the definition lives;
 * SendReportToServer() swaps these for a while to save the same definition centrally. AdoQuery(),
 * FRDataSet() and GetLookupQuery() hand out objects that the designer owns and that
 * FreeLookupQueries() destroys.
 */
#include "reports/tool/tcrvreportdesigner.h"

#include "core/setupdatabase.h"
#include "core/tcorvanadb.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "platform/print/codepage.h"
#include "platform/report/designfile.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "reports/fastreport/tddsetdatasource.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

using namespace Qt::StringLiterals;
using vp::sql::SqlConnection;
using vp::sql::SqlError;

namespace {

const QString StdReports = u"STD_REPORTS"_s;
const QString NoReportMessage = u"Rapor yüklemedi. (Rapor Yok)"_s;

const QString SelectWithoutViews
    = u"SELECT TITLE, SQL, GRIDDESIGN, FRDESIGN, REPORTTYPE,       PAGEDESIGN, STYLESNAME, "
      "DEFAULTFORMAT, PIVOTDESIGN,        [GUID], MASTERGUID, KEYFIELDS, MODULEID, RPRNAME FROM "
      "%1..RT_REPORTS "_s;
const QString SelectWithViews
    = u"SELECT TITLE, SQL, GRIDDESIGN, FRDESIGN, REPORTTYPE,       PAGEDESIGN, STYLESNAME, "
      "DEFAULTFORMAT, PIVOTDESIGN,        [GUID], MASTERGUID, KEYFIELDS, MODULEID, RPRNAME,        "
      "VIEW1, VIEW2, VIEW3, VIEW4, VIEW5,        VIEW1_TITLE, VIEW2_TITLE, VIEW3_TITLE, "
      "VIEW4_TITLE, VIEW5_TITLE FROM %1..RT_REPORTS "_s;

// The database name goes into the SQL text as a name: only a plain one is accepted.
QString checkedDatabase(const QString &name)
{
    // Empty names fail as well; letters are those of Unicode, so Turkish ones pass. "STD_REPORTS"
    // is accepted, "A-B" and "A;B" are refused.
    bool plain = !name.isEmpty();
    for (QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == u'_');
    if (!plain)
        throw SqlError(u"Geçersiz veri tabanı adı: %1"_s.arg(name));
    return name;
}

QString selectText(const QString &database, bool withViews, const QString &guid)
{
    return (withViews ? SelectWithViews : SelectWithoutViews).arg(checkedDatabase(database))
        + u" WHERE [GUID] = %1 "_s.arg(vp::sql::quotedSqlText(guid));
}

SqlConnection &require(SqlConnection *c, const char *what)
{
    if (!c)
        throw SqlError(u"Raporun %1 bağlantısı yok."_s.arg(QString::fromLatin1(what)));
    return *c;
}

bool designStreamEmpty(const QByteArray &stream) { return stream.size() < 10; }

// A design stream as its column keeps it: NULL when empty (shorter than 10 bytes), else its
// text. Our streams are UTF-8 text; bytes that are not are refused rather than altered.
QString streamLiteral(const SqlConnection &c, const QByteArray &stream, const QString &column)
{
    if (designStreamEmpty(stream))
        return u"NULL"_s;
    // A byte-order mark is no content of a text column (the drivers differ in keeping it).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder drops a leading byte-order mark, since no flag asks to keep it, so a grid layout
    // is stored without the mark that gridDesignFromColumn() puts back.
    const QString text = decoder.decode(stream);
    if (decoder.hasError() || text.contains(QChar(0)))
        throw SqlError(u"%1 metin olarak saklanamıyor."_s.arg(column));
    return c.dialect().stringLiteral(text, true);
}

QString textLiteral(const SqlConnection &c, const QString &text)
{
    return c.dialect().stringLiteral(text, true);
}

QByteArray streamFromColumn(const QVariant &value)
{
    return value.isNull() ? QByteArray() : value.toString().toUtf8();
}

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

/// The grid layout is UTF-8 text with a byte-order mark.
QByteArray gridDesignFromColumn(const QVariant &value)
{
    const QByteArray text = streamFromColumn(value);
    return text.isEmpty() || text.startsWith(Utf8Bom) ? text : Utf8Bom + text;
}

// Changes just a to z; letters such as ı and ş stay as they are. "Listesi" becomes "LISTESI", one
// of the title words of ImportRprFile().
QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return out;
}

} // namespace

TCrvGridSumItem NewGridSumItem(
    const QString &columnName, const QString &format, int kind, int position)
{
    return { columnName, format, kind, position };
}

// Braces and upper case give one spelling of a GUID for the stored value, the WHERE clause and the
// lock name in SaveReport().
QString GuidText(const QUuid &guid) { return guid.toString(QUuid::WithBraces).toUpper(); }

TCrvReportDesigner::TCrvReportDesigner(TFSDM &module)
    : m_module(module)
{
}

TCrvReportDesigner::~TCrvReportDesigner()
{
    FreeLookupQueries();
    delete m_frameFilter.data();
}

// Like the setters below, marks the report as changed only for a different value, so that filling
// in the same data leaves it unmodified. LoadReport() assigns the fields directly and skips this.
void TCrvReportDesigner::setMasterGuid(const QUuid &guid)
{
    if (guid != m_masterGuid)
        Modified = true;
    m_masterGuid = guid;
}

void TCrvReportDesigner::setReportCaption(const QString &caption)
{
    if (caption != m_caption)
        Modified = true;
    m_caption = caption;
}

void TCrvReportDesigner::setReportDescription(const QString &description)
{
    if (description != m_description)
        Modified = true;
    m_description = description;
}

void TCrvReportDesigner::setDefaultReportType(TCrvReportTypes type)
{
    if (type != m_defaultType)
        Modified = true;
    m_defaultType = type;
}

void TCrvReportDesigner::setKeyFields(const QString &fields)
{
    if (fields != m_keyFields)
        Modified = true;
    m_keyFields = fields;
}

void TCrvReportDesigner::setGridStyleName(const QString &name)
{
    if (name != m_styleName)
        Modified = true;
    m_styleName = name;
}

void TCrvReportDesigner::SetReportSqlText(const QString &text)
{
    if (text == ReportSqlText())
        return;
    m_sql = vp::print::splitTextLines(text);
    Modified = true;
}

// Creates the query on first use and brings its connection up to date with Cnn. The SQL text is
// refreshed just while the query is closed, so new SQL reaches it after a close and another call
// here.
TDDSet *TCrvReportDesigner::AdoQuery()
{
    if (!m_query)
        m_query = std::make_unique<TDDSet>(nullptr, &m_module);
    if (!m_query->connection() || m_query->connection() != Cnn)
        m_query->setConnection(Cnn);
    if (!m_query->isActive())
        m_query->setCommandText(ReportSqlText());
    return m_query.get();
}

vp::fastreport::TDDSetDataSource *TCrvReportDesigner::FRDataSet()
{
    TDDSet *query = AdoQuery();
    if (!m_reportData || m_reportData->dataSet() != query)
        m_reportData = std::make_unique<vp::fastreport::TDDSetDataSource>(query);
    return m_reportData.get();
}

// Names are matched without case: "Kod" and "KOD" share one data set. It is returned closed and on
// the current Cnn, so an earlier result under that name is lost; the pointer lives until
// FreeLookupQueries(), which LoadReport() also calls.
TDDSet *TCrvReportDesigner::GetLookupQuery(const QString &lookupName)
{
    const QString name = u"Q_"_s + lookupName;
    auto &slot = m_lookups[name.toUpper()];
    if (!slot) {
        slot = std::make_unique<TDDSet>(nullptr, &m_module);
        slot->setObjectName(name);
    }
    slot->close();
    slot->setConnection(Cnn);
    return slot.get();
}

void TCrvReportDesigner::FreeLookupQueries()
{
    m_lookups.clear();
    // The report data source was built on the query, so it goes first.
    m_reportData.reset();
    m_query.reset();
}

void TCrvReportDesigner::setFrameFilter(QObject *frame)
{
    // The designer takes over the frame and deletes the one before it. Setting the same frame
    // again must do nothing, or it would be deleted and still kept as the filter.
    if (m_frameFilter == frame)
        return;
    delete m_frameFilter.data();
    m_frameFilter = frame;
}

// Replaces the word BUGUN by a subquery for the latest TARIH of PTARIH. The word must follow an
// operator or bracket directly, stand before a closing bracket or be in double quotes: "T>=BUGUN"
// becomes "T>=(SELECT MAX(P.TARIH) FROM PTARIH AS P)", while "T = BUGUN" with a blank stays.
QString ReplaceDateMacro(const QString &sql)
{
    const QString date = u"(SELECT MAX(P.TARIH) FROM PTARIH AS P)"_s;
    QString text = sql;
    for (const QString &lead : { u"="_s, u">"_s, u"<"_s, u"<="_s, u">="_s, u"("_s })
        text.replace(lead + u"BUGUN"_s, lead + date);
    text.replace(u"BUGUN)"_s, date + u')');
    text.replace(u"\"BUGUN\""_s, date);
    return text;
}

QString TCrvReportDesigner::ExpandDateMacros() const { return ReplaceDateMacro(ReportSqlText()); }

// The smallest right among the matching rows counts, so of 3 and 1 the user gets 1. An empty
// RightsCode or no matching row means the Design right, and stored numbers outside 0 to 3 are
// pulled to the nearest end.
ReportRight TCrvReportDesigner::RightOf(const QString &guidText)
{
    if (RightsCode.trimmed().isEmpty())
        return ReportRight::Design;
    SqlConnection &c = require(CnnList, "liste");
    const QVariant v = c.scalar(
        u"SELECT MIN(U.RIGHTS) FROM NEMRASETUP..RT_USERRIGHTS U INNER JOIN NEMRASETUP..RT_REPORTS "
        "R ON R.REPORTID = U.REPORTID WHERE R.[GUID] = %1 AND U.USERCODE = %2"_s.arg(
            vp::sql::quotedSqlText(guidText), vp::sql::quotedSqlText(RightsCode)));
    if (!v.isValid() || v.isNull())
        return ReportRight::Design;
    return ReportRight(qBound(0, v.toInt(), 3));
}

void TCrvReportDesigner::CheckRight(const QString &guidText, ReportRight needed)
{
    // Rights are kept per site beside the site's own definitions; the central server's standard
    // definitions carry none.
    if (DatabaseName.compare(u"NEMRASETUP"_s, Qt::CaseInsensitive) != 0)
        return;
    if (int(RightOf(guidText)) >= int(needed))
        return;
    throw SqlError(needed == ReportRight::Design ? u"Bu raporu tasarlama yetkiniz yok."_s
                                                 : u"Bu raporu çalıştırma yetkiniz yok."_s);
}

// Returns true only when a row was read. A missing row, a refused right or a database error inside
// the try block is shown to the user and gives false; an error before that block, such as a
// missing connection, reaches the caller.
bool TCrvReportDesigner::LoadReport(const QString &guidText, bool withViews)
{
    SqlConnection &data = require(Cnn, "veri");
    SqlConnection &list = require(CnnList, "liste");
    data.ensureOpen();
    const bool listWasOpen = list.isOpen();
    list.ensureOpen();
    // SaveReport() writes the VIEW columns only when this is set, so a report read without its
    // views does not overwrite the stored ones with empty values.
    LoadViews = withViews;
    bool loaded = false;
    try {
        CheckRight(guidText, ReportRight::Run);
        QSqlQuery q = list.query(
            u"--- Rapor yükle toplam 1 kayıt \n"_s + selectText(DatabaseName, withViews, guidText));
        if (!q.next()) {
            m_module.ShowMessageForm(NoReportMessage);
        } else {
            const QSqlRecord r = q.record();
            const auto value = [&](const char *name) { return r.value(QString::fromLatin1(name)); };
            ReportId = QUuid::fromString(value("GUID").toString());
            const QString master = value("MASTERGUID").toString().trimmed();
            m_masterGuid = master.isEmpty() ? QUuid() : QUuid::fromString(master);
            m_caption = value("TITLE").toString();
            RprName = value("RPRNAME").toString();
            m_keyFields = value("KEYFIELDS").toString();
            ModuleId = value("MODULEID").isNull() ? -1 : value("MODULEID").toInt();
            // Data sets made for the earlier SQL go before the new text comes in; pointers handed
            // out by AdoQuery() or GetLookupQuery() are dead from here.
            FreeLookupQueries();
            m_sql = vp::print::splitTextLines(value("SQL").toString());
            GridDesign = gridDesignFromColumn(value("GRIDDESIGN"));
            FastReportDesign = streamFromColumn(value("FRDESIGN"));
            PreviewDesign = streamFromColumn(value("PAGEDESIGN"));
            PivotDesign = streamFromColumn(value("PIVOTDESIGN"));
            m_styleName = value("STYLESNAME").toString();
            m_defaultType = TCrvReportTypes(qBound(0, value("DEFAULTFORMAT").toInt(), 6));
            if (withViews) {
                for (int i = 0; i < 5; ++i) {
                    Preview[i] = streamFromColumn(r.value(u"VIEW%1"_s.arg(i + 1)));
                    PreviewCaption[i] = r.value(u"VIEW%1_TITLE"_s.arg(i + 1)).toString();
                }
            }
            New = false;
            loaded = true;
        }
    } catch (const std::exception &e) {
        m_module.ui().showMessage(vp::MessageKind::Error, vp::sql::errorMessage(e));
    }
    Modified = false;
    if (!listWasOpen)
        list.close();
    return loaded;
}

// Inserts or updates the row of ReportId. A new report is inserted; a loaded one whose row is gone
// is an error at a site but is inserted in STD_REPORTS, where a report sent for the first time has
// no row yet.
void TCrvReportDesigner::SaveReport()
{
    if (ModuleId == -1)
        throw SqlError(u"Aktif modül atanmamış."_s);
    SqlConnection &c = require(CnnList, "liste");
    const QString database = checkedDatabase(DatabaseName);
    const QString guid = GuidText(ReportId);
    const bool central = database.compare(StdReports, Qt::CaseInsensitive) == 0;
    // Reaching the table first attaches its database, which cannot happen inside a transaction.
    if (!c.tableExists(u"RT_REPORTS"_s, database))
        throw SqlError(u"%1..RT_REPORTS tablosu yok."_s.arg(database));
    if (!New)
        CheckRight(guid, ReportRight::Design);

    // Column and value lists run side by side: the same position in both must mean the same field,
    // for the INSERT as for the UPDATE below.
    QStringList columns { u"[GUID]"_s, u"MASTERGUID"_s, u"TITLE"_s, u"KEYFIELDS"_s, u"MODULEID"_s,
        u"[SQL]"_s, u"REPORTTYPE"_s, u"RPRNAME"_s, u"GRIDDESIGN"_s, u"FRDESIGN"_s, u"PAGEDESIGN"_s,
        u"PIVOTDESIGN"_s, u"STYLESNAME"_s, u"DEFAULTFORMAT"_s };
    QStringList values { textLiteral(c, guid), textLiteral(c, GuidText(m_masterGuid)),
        textLiteral(c, m_caption), textLiteral(c, m_keyFields), QString::number(ModuleId),
        textLiteral(c, ReportSqlText()), u"1"_s, textLiteral(c, RprName),
        streamLiteral(c, GridDesign, u"GRIDDESIGN"_s),
        streamLiteral(c, FastReportDesign, u"FRDESIGN"_s),
        streamLiteral(c, PreviewDesign, u"PAGEDESIGN"_s),
        streamLiteral(c, PivotDesign, u"PIVOTDESIGN"_s), textLiteral(c, m_styleName),
        QString::number(int(m_defaultType)) };
    if (LoadViews) {
        for (int i = 0; i < 5; ++i) {
            columns << u"VIEW%1"_s.arg(i + 1) << u"VIEW%1_TITLE"_s.arg(i + 1);
            values << streamLiteral(c, Preview[i], u"VIEW%1"_s.arg(i + 1))
                   << textLiteral(c, PreviewCaption[i]);
        }
    }

    vp::sql::ScopedTransaction transaction(c);
    // Two desks saving one definition (two sites sending it to the central server) take turns.
    c.lockUntilTransactionEnds(u"RT_REPORTS "_s + guid);
    // Looked up after the lock, so that the choice between INSERT and UPDATE still holds when the
    // statement runs.
    QSqlQuery existing = c.query(selectText(database, LoadViews, guid));
    const bool found = existing.next();
    existing.finish();
    if (!New && !found && !central)
        throw SqlError(NoReportMessage);
    if (New || !found) {
        // All three texts go in with one arg() call, so a "%1" inside the SQL or a design is not
        // taken for a placeholder.
        c.execute(u"INSERT INTO %1..RT_REPORTS (%2) VALUES (%3)"_s.arg(
            database, columns.join(u", "_s), values.join(u", "_s)));
    } else {
        QStringList sets;
        for (qsizetype i = 0; i < columns.size(); ++i)
            sets << columns[i] + u" = "_s + values[i];
        c.execute(u"UPDATE %1..RT_REPORTS SET %2 WHERE [GUID] = %3"_s.arg(
            database, sets.join(u", "_s), vp::sql::quotedSqlText(guid)));
    }
    transaction.commit();
    New = false;
    Modified = false;
}

// Saves the report centrally by lending SaveReport() another connection and database name, then
// puts the designer's own state back on success and on error. False means the password was
// cancelled or wrong; other failures are thrown.
bool TCrvReportDesigner::SendReportToServer()
{
    QString typed;
    if (!m_module.ui().askPassword(u"Rapor Şifresi"_s, typed))
        return false;
    const QString password = m_module.ReadConfigValue(vp::reporttool::SettingsSection.toString(),
        vp::reporttool::SendPasswordKey.toString(), u"5817"_s);
    if (typed != password) {
        m_module.ShowMessageForm(u"Hatalı şifre girildi!"_s);
        return false;
    }
    SqlConnection *const data = Cnn;
    SqlConnection *const list = CnnList;
    const QString database = DatabaseName;
    const bool wasNew = New;
    const bool wasModified = Modified;
    std::unique_ptr<SqlConnection> central;
    try {
        // Checked while DatabaseName is still the site's, because CheckRight() returns at once for
        // a database other than NEMRASETUP.
        CheckRight(GuidText(ReportId), ReportRight::Design);
        central = vp::reporttool::CentralConnection(m_module, u"ReportToolSend"_s);
        central->open();
        Cnn = central.get();
        CnnList = central.get();
        DatabaseName = StdReports;
        // The local New says nothing about the central table; with false, SaveReport() updates the
        // central row or inserts it when missing.
        New = false;
        SaveReport();
        central->close();
    } catch (...) {
        // Restored before the exception leaves, because Cnn and CnnList may point at the central
        // connection, which is destroyed on the way out.
        Cnn = data;
        CnnList = list;
        DatabaseName = database;
        New = wasNew;
        Modified = wasModified;
        throw;
    }
    Cnn = data;
    CnnList = list;
    DatabaseName = database;
    // SaveReport() cleared these for the central copy; the site's own row may still be unsaved.
    New = wasNew;
    Modified = wasModified;
    return true;
}

bool TCrvReportDesigner::ExistsOnServer()
{
    auto central = vp::reporttool::CentralConnection(m_module, u"ReportToolExists"_s);
    central->open();
    QSqlQuery q
        = central->query(u"SELECT [GUID] FROM STD_REPORTS..RT_REPORTS WHERE GUID = %1 "_s.arg(
            vp::sql::quotedSqlText(GuidText(ReportId))));
    return q.next();
}

// The target report is emptied first, so nothing of an earlier design is left in it when this
// returns false. Without a stored design, error is left untouched.
bool TCrvReportDesigner::PrepareFastReport(vp::report::Report &report, QString *error) const
{
    report.clear();
    if (designStreamEmpty(FastReportDesign))
        return false;
    return vp::report::readDesign(report, FastReportDesign, error, nullptr, m_caption);
}

std::unique_ptr<TCrvReportDesigner> NewReportDesigner(
    TFSDM &module, int moduleId, const QString &caption, const QString &masterGuidText)
{
    auto d = std::make_unique<TCrvReportDesigner>(module);
    d->setReportCaption(caption);
    d->ReportId = QUuid::createUuid();
    if (!masterGuidText.isEmpty())
        d->setMasterGuid(QUuid::fromString(masterGuidText));
    d->New = true;
    d->Modified = false;
    d->ModuleId = moduleId;
    return d;
}

std::unique_ptr<TCrvReportDesigner> ImportRprFile(
    TFSDM &module, int moduleId, const QString &path, const QString &masterGuidText)
{
    if (path.isEmpty() || QFileInfo(path).suffix().toLower() != u"rpr"_s)
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QStringList lines = vp::print::splitTextLines(vp::print::decodeTextFile(file.readAll()));
    auto d = std::make_unique<TCrvReportDesigner>(module);
    QString sql = lines.value(0);
    // The sort is cut off with everything after it: "SELECT A FROM T ORDER BY A" keeps "SELECT A
    // FROM T ".
    const qsizetype order = sql.toUpper().indexOf(u"ORDER BY"_s);
    if (order >= 0)
        sql = sql.left(order);
    d->SetReportSqlText(sql);
    d->RprName = QFileInfo(path).fileName();

    static const QStringList titleWords { u"L İ S T E S İ"_s, u"R A P O R U"_s, u"LISTESI"_s,
        u"LİSTESİ"_s, u"RAPORU"_s, u"REPORT"_s, u"LIST"_s };
    QStringList layout;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.contains(u"--"_s)) {
            // The underline row of a column header: the field names stand below its dash runs,
            // the captions above them.
            const QString above = lines.value(i - 1);
            const QString below = lines.value(i + 1);
            // Each dash run gives the position and width of one column, with one blank taken as
            // the gap. For "---- ------" the columns are 0 to 3 and 5 to 10, so a line below of
            // "[KO] [ADI ]" yields the fields KO and ADI.
            qsizetype pos = line.indexOf(u"--"_s);
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            for (const QString &word : words) {
                const qsizetype width = word.size();
                QString field = below.mid(pos, width).trimmed();
                for (QChar prefix : { u'^', u'+', u'~', u'[' }) {
                    const qsizetype at = field.indexOf(prefix);
                    if (at >= 0)
                        field = field.mid(at + 1);
                }
                for (QChar end : { u':', u']' }) {
                    const qsizetype at = field.indexOf(end);
                    if (at >= 0)
                        field = field.left(at);
                }
                // A field shorter than its brackets leaves blanks before "]"; a name has none.
                field = field.trimmed();
                if (!field.isEmpty()) {
                    layout << u'[' + field + u']';
                    // Both numbers are the count of layout lines so far. Six lines belong to a
                    // field, so the first gets Index=1 and ID=2, the second Index=7 and ID=8.
                    layout << u"Index="_s + QString::number(layout.size());
                    layout << u"ID="_s + QString::number(layout.size());
                    layout << u"Caption="_s + above.mid(pos, width).trimmed();
                    layout << u"FieldName="_s + field << u"Visible=1"_s;
                }
                pos += width + 1;
            }
        } else {
            const QString upper = asciiUpper(line);
            for (const QString &word : titleWords) {
                if (upper.contains(word)) {
                    // A later title line replaces an earlier one, so the last match stands; the
                    // break ends just the search over words.
                    d->setReportCaption(line.trimmed());
                    break;
                }
            }
        }
    }
    if (!layout.isEmpty())
        d->GridDesign = "\xEF\xBB\xBF" + (layout.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
    d->ReportId = QUuid::createUuid();
    if (!masterGuidText.isEmpty())
        d->setMasterGuid(QUuid::fromString(masterGuidText));
    d->New = true;
    d->Modified = true;
    d->ModuleId = moduleId;
    return d;
}

void CopyReportDesigner(TCrvReportDesigner &target, const TCrvReportDesigner &source)
{
    // Streams of 10 bytes or fewer are not copied, so the target keeps its own design there.
    const auto copyStream = [](QByteArray &to, const QByteArray &from) {
        if (from.size() > 10)
            to = from;
    };
    target.SetReportSqlText(source.ReportSqlText());
    target.LoadViews = source.LoadViews;
    target.ModuleId = source.ModuleId;
    copyStream(target.FastReportDesign, source.FastReportDesign);
    target.New = source.New;
    target.RprName = source.RprName;
    for (int i = 0; i < 5; ++i)
        copyStream(target.Preview[i], source.Preview[i]);
    target.setMasterGuid(source.MasterGuid());
    target.setGridStyleName(source.GridStyleName());
    target.setReportDescription(source.ReportDescription());
    // The connections are shared, not owned; they must outlive their use by both designers.
    target.Cnn = source.Cnn;
    target.CnnList = source.CnnList;
    target.DatabaseName = source.DatabaseName;
    target.setDefaultReportType(source.DefaultReportType());
    copyStream(target.PreviewDesign, source.PreviewDesign);
    copyStream(target.PivotDesign, source.PivotDesign);
    copyStream(target.GridDesign, source.GridDesign);
    target.setReportCaption(source.ReportCaption());
    target.ReportId = source.ReportId;
    target.setKeyFields(source.KeyFields());
    target.RightsCode = source.RightsCode;
    // Last, because the setters above may have raised the target's flag.
    target.Modified = source.Modified;
}

// Looks up the GUID by file name and lets LoadReport() do the rest, so its rights check and
// messages apply here too. Null means no such name or a failed load. The designer keeps a pointer
// to the connection, which must stay alive as long as it is used.
std::unique_ptr<TCrvReportDesigner> FindReportByRprName(TFSDM &module, SqlConnection &connection,
    bool withViews, const QString &databaseName, const QString &rprName)
{
    QSqlQuery q = connection.query(u"SELECT [GUID] FROM %1..RT_REPORTS WHERE RPRNAME = %2 "_s.arg(
        checkedDatabase(databaseName), vp::sql::quotedSqlText(rprName)));
    if (!q.next())
        return nullptr;
    const QString guid = q.value(0).toString();
    q.finish();
    auto d = std::make_unique<TCrvReportDesigner>(module);
    d->DatabaseName = databaseName;
    d->Cnn = &connection;
    d->CnnList = &connection;
    if (!d->LoadReport(guid, withViews))
        return nullptr;
    return d;
}

void CreateReportTables(SqlConnection &connection, const QString &databaseName)
{
    const QString prefix = checkedDatabase(databaseName) + u".."_s;
    // The prefix turns a table name into database..table, with the default schema left out; table
    // is a copy, so the name can be changed freely.
    for (vp::TableDef table :
        { vp::tables::setup::rtUserRights(), vp::tables::setup::rtReports() }) {
        table.name = prefix + table.name;
        vp::ensureTable(connection, table);
    }
}

namespace vp::reporttool {

QString CheckedDatabaseName(const QString &name) { return checkedDatabase(name); }

QString CentralConnectionString(TFSDM &module)
{
    const QString section = SettingsSection.toString();
    vp::sql::AdoConnectionString ado;
    ado.setValue(u"Provider"_s, u"SQLOLEDB.1"_s);
    ado.setValue(u"Persist Security Info"_s, u"False"_s);
    ado.setValue(u"User ID"_s, module.ReadConfigValue(section, CentralLoginKey.toString(), {}));
    ado.setValue(u"Password"_s, module.ReadConfigValue(section, CentralPasswordKey.toString(), {}));
    ado.setValue(u"Initial Catalog"_s, u"CORVANAVERITAK"_s);
    ado.setValue(
        u"Data Source"_s, module.ReadConfigValue(section, CentralServerKey.toString(), {}));
    return ado.toString();
}

// The connection is returned without being opened here; SendReportToServer() and ExistsOnServer()
// open it themselves.
std::unique_ptr<vp::sql::SqlConnection> CentralConnection(TFSDM &module, const QString &name)
{
    auto c = std::make_unique<TCorvanaDB>(name);
    c->ConnectionTimeout = 100;
    vp::sql::ServerConfig server = module.serverConfiguration();
    const QString host
        = module.ReadConfigValue(SettingsSection.toString(), CentralServerKey.toString(), {});
    // Without a configured central host the server name of the module's own configuration stays.
    if (!host.trimmed().isEmpty())
        server.serverName = host.trimmed();
    c->setServer(server);
    c->SetConnectionString(CentralConnectionString(module));
    return c;
}

} // namespace vp::reporttool
