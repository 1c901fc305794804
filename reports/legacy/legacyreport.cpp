/*
 * Loads a file-based report, builds its SQL from the user's criteria, runs it and hands the rows
 * to a chart, a FastReport design, a workbook or the text printer. load comes first: it splits the
 * file into SQL, output kind and layout, and resets the state the other methods share.
 * BuildRprWhere then turns criteria into SQL pieces, each marked for macro expansion or not, and
 * RunRprQuery expands and runs them. Without criteria the loaded SQL runs whole. The free
 * functions at the end translate a layout's captions, title and words and store the answers in the
 * language tables.
 */
#include "reports/legacy/legacyreport.h"

#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "platform/print/codepage.h"
#include "platform/report/queryguard.h"
#include "platform/sql/sqldialect.h"
#include "remote/ftptransfer.h"
#include "reports/excelexport.h"
#include "reports/fastreport/reportrunners.h"
#include "reports/reportstate.h"
#include "reports/textreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vp::legacy {

namespace {

    // @ and # count as word characters, so a parameter or temporary table such as @WHERE or #WHERE
    // is not taken for the keyword.
    bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#'; }

    /// Positions of the text outside literals and bracketed names, with the parenthesis depth.
    struct Scan
    {
        // False for quoted or bracketed text, its delimiters included, so keyword and comma
        // searches pass over it.
        QList<bool> code;
        // Both parentheses of a pair carry the depth outside them: "(A)" gives 0, 1, 0.
        // aliasExpression relies on this to stop at the opening parenthesis of its own subquery.
        QList<int> depth;
    };

    // One pass with one piece of state: close holds the delimiter being waited for and is null
    // while in code. Parentheses inside literals are not counted, so a text such as ':)' cannot
    // shift the depth.
    Scan scan(const QString &sql)
    {
        Scan s;
        s.code.resize(sql.size());
        s.depth.resize(sql.size());
        int depth = 0;
        QChar close;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            const QChar c = sql.at(i);
            if (!close.isNull()) {
                s.code[i] = false;
                s.depth[i] = depth;
                if (c == close) {
                    // A doubled quote is an escaped quote and does not end the literal. In
                    // 'O''NEIL' both middle quotes are marked as literal and skipped together.
                    if (i + 1 < sql.size() && sql.at(i + 1) == close && close != u']') {
                        s.code[i + 1] = false;
                        s.depth[i + 1] = depth;
                        ++i;
                    } else {
                        close = QChar();
                    }
                }
                continue;
            }
            if (c == u'\'' || c == u'"' || c == u'[') {
                close = c == u'[' ? QChar(u']') : c;
                s.code[i] = false;
                s.depth[i] = depth;
                continue;
            }
            if (c == u')')
                --depth;
            s.code[i] = true;
            s.depth[i] = depth;
            if (c == u'(')
                ++depth;
        }
        return s;
    }

    /// The positions where a keyword (one word, or two words "ORDER BY") begins in code.
    QList<qsizetype> keywordPositions(const QString &sql, const Scan &s, const QString &word)
    {
        // Matches are whole words, whatever their case, at any parenthesis depth. Callers that
        // want the outer query test the depth themselves.
        QList<qsizetype> found;
        const QString upper = sql.toUpper();
        const QStringList parts = word.split(u' ');
        for (qsizetype i = upper.indexOf(parts.first()); i >= 0;
             i = upper.indexOf(parts.first(), i + 1)) {
            if (!s.code[i] || (i > 0 && isWordChar(sql.at(i - 1))))
                continue;
            qsizetype end = i + parts.first().size();
            if (end < sql.size() && isWordChar(sql.at(end)))
                continue;
            bool ok = true;
            // Later words may follow after any run of white space, line breaks included, and must
            // be whole words too: "ORDER   BY" matches, "ORDER BYTES" does not.
            for (qsizetype p = 1; p < parts.size() && ok; ++p) {
                while (end < sql.size() && sql.at(end).isSpace())
                    ++end;
                ok = upper.mid(end, parts.at(p).size()) == parts.at(p)
                    && (end + parts.at(p).size() >= sql.size()
                        || !isWordChar(sql.at(end + parts.at(p).size())));
                end += parts.at(p).size();
            }
            if (ok)
                found << i;
        }
        return found;
    }

    QString fold(const QString &text) { return text.toUpper(); }

    // Field names go into the SQL unquoted, so they must look like identifiers: "C.ADI" passes,
    // while "ADI DESC" or a name with a quote is refused.
    const QRegularExpression &fieldNamePattern()
    {
        static const QRegularExpression re(uR"(^[\p{L}_][\p{L}\p{N}_.]*$)"_s);
        return re;
    }

    // Drops one leading AND or OR from a condition that has nothing before it to connect to. "and
    // X=1" becomes "X=1", while "ORDERNO=1" stays because the word must end after OR.
    QString trimmedLeadingConnector(const QString &condition)
    {
        static const QRegularExpression re(
            u"^\\s*(AND|OR)\\b"_s, QRegularExpression::CaseInsensitiveOption);
        QString text = condition;
        return text.remove(re).trimmed();
    }

} // namespace

RprFile RprFile::fromLines(const QStringList &lines, const QString &path)
{
    if (lines.size() < 2)
        throw ReportError(path + u" rapor dosyası eksik: SQL satırından sonra satır yok"_s);
    RprFile file;
    file.sql = lines.first();
    QString kind = lines.at(1);
    kind.remove(u' ');
    bool ok = false;
    const int value = kind.toInt(&ok);
    if (ok) {
        file.outputKind = value;
        file.layout = lines.mid(2);
    } else {
        file.layout = lines.mid(1);
    }
    return file;
}

RprFile RprFile::read(const QString &path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw ReportError(QDir::toNativeSeparators(path) + u" Rapor Dosyasi Bulunamadi"_s);
    return fromLines(vp::print::splitTextLines(vp::print::decodeTextFile(f.readAll())), path);
}

LegacyReport::LegacyReport(TFSDM &sdm)
    : m_sdm(sdm)
{
}

// Must run before the criteria are built or the query is run. It throws ReportError when the file
// cannot be opened or is too short, and otherwise replaces the previous report's SQL, pieces,
// layout, title and field names.
void LegacyReport::load(const QString &reportFileName)
{
    initReportState(m_sdm);
    QString name = reportFileName;
    // One separator form lets a single test tell a path from a bare name. A path is used as given,
    // while a bare name is looked up in the report folder.
    name.replace(u'\\', u'/');
    if (name.contains(u'/')) {
        RprFullPath = QFileInfo(name).absoluteFilePath();
        name = QFileInfo(name).fileName();
    } else {
        RprFullPath = vp::resolvePathNoCase(m_sdm.RprFolder(), name);
        // In SQL Server mode a file of the same name in RprSS takes precedence, but only if it
        // exists.
        if (m_sdm.Settings.SqlServerMode) {
            const QString server = vp::resolvePathNoCase(TFSDM::ProgramSubFolder(u"RprSS"_s), name);
            if (QFileInfo::exists(server))
                RprFullPath = server;
        }
    }
    m_fileName = name;
    QFile f(RprFullPath);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QDir::toNativeSeparators(RprFullPath) + u" "_s
            + m_sdm.TranslateText(u"Rapor Dosyasi Bulunamadi"_s, true));
    const QByteArray bytes = f.readAll();
    // Closed before the copy is written, since the report may itself lie in the Rprs folder and
    // would then be truncated and rewritten. The bytes are already in memory.
    f.close();
    const QStringList lines = vp::print::splitTextLines(vp::print::decodeTextFile(bytes));
    const RprFile file = RprFile::fromLines(lines, RprFullPath);
    // Remembered for RunRprQuery, which accepts nothing but a single SELECT from a file received
    // this way.
    m_fromFtp = vp::remote::receivedFromFtp(RprFullPath);

    // The copy beside the program; a failure leaves the run as it is.
    {
        QFile copy(QDir(TFSDM::ProgramSubFolder(u"Rprs"_s)).filePath(name));
        if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            copy.write(bytes);
    }

    if (file.outputKind) {
        int kind = *file.outputKind;
        // A FastReport 3 report without its .FR3 design falls back to the Excel kind. The check
        // uses m_fileName, so that must be set before this point.
        if (kind == KindFastReport3
            && !QFileInfo::exists(vp::resolvePathNoCase(m_sdm.Fr3Folder(), twinDesignName())))
            kind = KindExcel;
        reportState().ReportOutputKind = kind;
    }
    RprSql = file.sql;
    // Until BuildRprWhere fills workPieces, the working SQL is the report's own, and
    // expandedWorkSql expands it as one text.
    RprWorkSql = RprSql;
    RprWhereText.clear();
    workPieces.clear();
    m_layout = file.layout;
    writeLayoutCopy(m_layout);

    branchRow.reset();
    const QString branch = vp::loginState().branchId.trimmed();
    // A report whose SQL mentions SUBEID gets a locked row for the login's branch. With branch 5
    // both bounds are 5, giving BETWEEN 5 AND 5. The row takes effect through the input rows:
    // BuildRprWhere does not read branchRow itself.
    if (fold(RprSql).contains(u"SUBEID"_s) && !branch.isEmpty())
        branchRow = RprCriterion { .field = u"SUBEID"_s,
            .first = branch,
            .last = branch,
            .orConnector = false,
            .locked = true };

    RprTitle.clear();
    fieldNames.clear();
    static const QStringList titleWords { u"LİSTESİ"_s, u"R A P O R U"_s, u"RAPORU"_s,
        u"L İ S T E S İ"_s, u"L I S T"_s, u"LIST"_s, u"R E P O R T"_s, u"REPORT"_s };
    // In an .SBL template fields may stand on any line. In other layouts they are collected just
    // from band lines, which hold both { and }.
    const bool template_ = fold(name).contains(u".SBL"_s);
    static const QRegularExpression bracketed(u"\\[[^\\[\\]]*\\]"_s);
    for (const QString &line : m_layout) {
        const QString upper = line.toUpper();
        // The break leaves the word loop alone, so when several lines hold a title word the last
        // of them becomes the title.
        for (const QString &w : titleWords)
            if (upper.contains(w)) {
                RprTitle = line;
                break;
            }
        if (!template_ && !(line.contains(u'{') && line.contains(u'}')))
            continue;
        for (auto it = bracketed.globalMatch(line); it.hasNext();) {
            QString field = it.next().captured();
            // The decimals after "~" and the money sign are prefixes, not part of the name.
            static const QRegularExpression decimals(u"~[0-9]*"_s);
            // Traced for "[TUTAR:N~2]": the decimals go first and leave "[TUTAR:N]", the brackets
            // go next, and removing the colon with its type letter leaves "TUTAR".
            field.remove(decimals);
            for (const QChar c : { u'>', u'+', u'^', u'[', u']', u' ', u'$' })
                field.remove(c);
            const qsizetype colon = field.indexOf(u':');
            if (colon >= 0)
                field.remove(colon, 2);
            // Names with # are not offered as fields, and a field used twice in the layout is
            // listed once, at its first place.
            if (field.isEmpty() || field.contains(u'#') || fieldNames.contains(field))
                continue;
            fieldNames << field;
        }
    }
    RprLayoutText = m_layout.join(u"\r\n"_s);
}

// Overwrites the layout file found for this report, or creates one in the Tsr folder if there is
// none. BuildRprWhere calls it again with the group mark set.
void LegacyReport::writeLayoutCopy(const QStringList &layout)
{
    QString path = vp::layoutFilePath(m_fileName);
    if (!QFileInfo::exists(path))
        path = QDir(TFSDM::TsrFolder()).filePath(m_fileName);
    writeTextReportFile(path, layout);
}

// The type comes from the layout, not from the database: "[TUTAR:N]" makes TUTAR a number and ":D"
// a date. A field without either mark is treated as text and gets quoted.
RprFieldKind LegacyReport::fieldKind(const QString &field) const
{
    const QString upper = RprLayoutText.toUpper();
    const QString name = field.toUpper();
    if (upper.contains(name + u":N"_s))
        return RprFieldKind::Number;
    if (upper.contains(name + u":D"_s))
        return RprFieldKind::Date;
    return RprFieldKind::Text;
}

// "SATIS.RPR" gives "SATIS.FR3". A name without .RPR keeps its own ending, so "ETIKET.SBL" gives
// "ETIKET.SBL.FR3".
QString LegacyReport::twinDesignName() const
{
    const qsizetype at = m_fileName.toUpper().indexOf(u".RPR"_s);
    return (at < 0 ? m_fileName : m_fileName.left(at)) + u".FR3"_s;
}

// A WHERE clause cannot use a column alias, so the expression behind it is put there instead. In
// "SELECT KOD, A+B AS TUTAR FROM T" the walk back from AS stops at the comma and yields "A+B". A
// field that is no alias comes back unchanged.
QString LegacyReport::aliasExpression(const QString &field) const
{
    const Scan s = scan(RprSql);
    const QString upper = RprSql.toUpper();
    const QString alias = u"AS "_s + field.toUpper();
    for (qsizetype at = upper.indexOf(alias); at >= 0; at = upper.indexOf(alias, at + 1)) {
        const qsizetype end = at + alias.size();
        // Skips hits inside literals and hits that are part of longer words, such as "AS ADI"
        // within "AS ADISOYADI".
        if (!s.code[at] || (at > 0 && isWordChar(RprSql.at(at - 1)))
            || (end < RprSql.size() && isWordChar(RprSql.at(end))))
            continue;
        // The expression starts after the nearest "," or SELECT of its own parenthesis level.
        const int depth = s.depth[at];
        qsizetype start = 0;
        for (qsizetype i = at - 1; i >= 0; --i) {
            if (!s.code[i])
                continue;
            // A lower depth means the opening parenthesis of the enclosing subquery, where the
            // expression must begin at the latest. Deeper text is passed over, so the comma in
            // "ISNULL(A,0) AS B" does not cut the expression.
            if (s.depth[i] < depth) {
                start = i + 1;
                break;
            }
            if (s.depth[i] != depth)
                continue;
            if (RprSql.at(i) == u',') {
                start = i + 1;
                break;
            }
            if (i >= 5 && upper.mid(i - 5, 6) == u"SELECT"_s
                && (i - 6 < 0 || !isWordChar(RprSql.at(i - 6)))) {
                start = i + 1;
                break;
            }
        }
        const QString expression = RprSql.mid(start, at - start).trimmed();
        if (!expression.isEmpty())
            return expression;
    }
    return field;
}

// Turns a typed value into SQL text by the field's kind. It sets macro to true just for BUGUN,
// which stays a word here and becomes the program date when the query is run.
QString LegacyReport::valueLiteral(const RprCriterion &row, const QString &value, bool &macro)
{
    macro = false;
    // The locked branch row is a number whatever the layout says, since the layout may not show
    // that field at all.
    switch (row.locked ? RprFieldKind::Number : fieldKind(row.field)) {
    case RprFieldKind::Number: {
        const std::optional<double> number = ParseTypedNumber(value.trimmed());
        if (!number)
            throw ReportError(row.field + u" alanına girilen \""_s + value
                + u"\" bir sayı değil; rapor alınmadı."_s);
        return TFSDM::FloatToSqlStr(*number);
    }
    case RprFieldKind::Date:
        if (value.trimmed().compare(u"BUGUN"_s, Qt::CaseInsensitive) == 0) {
            macro = true;
            return u"BUGUN"_s;
        }
        try {
            return m_sdm.SqlDateLiteral(TFSDM::DateFromDmyText(value.trimmed()));
        } catch (const std::invalid_argument &) {
            throw ReportError(row.field + u" alanına girilen \""_s + value
                + u"\" bir tarih değil (gg.aa.yyyy); rapor alınmadı."_s);
        }
    case RprFieldKind::Text:
        break;
    }
    return vp::sql::quotedSqlText(value);
}

// Checks rights, then builds criteria, group mark, WHERE and ORDER BY in local variables, and
// stores them at the end. Throws ReportError on a missing right, a bad field name or a value that
// does not fit its field.
void LegacyReport::BuildRprWhere(const RprQueryInput &input)
{
    // The letters are looked for anywhere in the SQL, so a column such as USERID refuses the
    // report as well.
    const QString upper = RprSql.toUpper();
    if (upper.contains(u"USER"_s) || upper.contains(u"CONFIG"_s))
        throw ReportError(m_sdm.TranslateText(u"Bu tablolarla rapor alinamaz"_s, true));
    if ((upper.contains(u"FOLYO"_s) || upper.contains(u"DEPISL"_s))
        && !HasListRight(m_sdm, vp::loginRightsCode(), u"Folyo Islem Listesi"_s))
        throw ReportError(m_sdm.TranslateText(u"Folyo Islem Listesini Görme Yetkiniz Yok"_s, true));
    if (upper.contains(u"GYR"_s)
        && !HasListRight(m_sdm, vp::loginRightsCode(), u"Gunluk Yonetim Raporu"_s))
        throw ReportError(
            m_sdm.TranslateText(u"Gunluk Yonetim Raporunu Görme Yetkiniz Yok"_s, true));

    const auto checkField = [](const QString &field) {
        if (!fieldNamePattern().match(field).hasMatch())
            throw ReportError(u"\""_s + field + u"\" bir alan adı değil; rapor alınmadı."_s);
    };

    // Everything is built aside first, so a refused value changes nothing.
    QList<RprSqlPiece> branch;
    QList<RprSqlPiece> rows;
    QString whereText;
    QString criteriaText;
    // Joins neighbouring text with the same mark into one piece. Macros are expanded piece by
    // piece, so a pattern such as *' split over two pieces would be missed.
    const auto add = [](QList<RprSqlPiece> &list, const QString &text, bool expand) {
        if (!list.isEmpty() && list.last().expand == expand)
            list.last().text += text;
        else
            list << RprSqlPiece { text, expand };
    };
    for (const RprCriterion &row : input.rows) {
        const QString first = row.first;
        const QString last = row.last;
        if (row.field.trimmed().isEmpty() || (first.isEmpty() && last.isEmpty()))
            continue;
        checkField(row.field);
        QList<RprSqlPiece> &target = row.locked ? branch : rows;
        QString op;
        // With 5 and 10 typed the row becomes BETWEEN 5 AND 10. With 5 alone it is >= 5, and with
        // 10 alone as the upper bound it is <= 10. A row with neither was skipped above.
        if (!first.isEmpty() && !last.isEmpty())
            op = u" BETWEEN "_s;
        else if (!first.isEmpty())
            op = u" >= "_s;
        else
            op = u" <= "_s;
        // The connector belongs to the row it precedes, so the first row's choice has no effect. A
        // locked row is joined with AND whatever its connector says.
        if (!target.isEmpty())
            add(target, row.orConnector && !row.locked ? u"  OR  "_s : u"  AND  "_s, false);
        if (criteriaText.isEmpty())
            criteriaText = u" Koşullar : "_s;
        criteriaText += row.field + u": "_s + first + u" .. "_s + last + u", "_s;
        // The expression is the report's own text and may hold double quotes or BUGUN, so it is
        // expanded. Typed values are not, unless they are the BUGUN macro, so a quote or *' inside
        // a value stays as typed.
        add(target, aliasExpression(row.field) + u"  "_s + op, true);
        bool macro = false;
        const QString a = valueLiteral(row, op == u" <= "_s ? last : first, macro);
        add(target, a, macro);
        if (op == u" BETWEEN "_s) {
            add(target, u" AND "_s, false);
            const QString b = valueLiteral(row, last, macro);
            add(target, b, macro);
        }
        add(target, u"  "_s, false);
    }

    // The user's own condition is kept apart from the branch row: a typed OR stays inside it.
    QList<RprSqlPiece> user = rows;
    const QString extra = input.extraCondition.trimmed();
    if (!extra.isEmpty()) {
        // Rows and typed condition share one pair of parentheses. With no rows "AND X=1" becomes
        // "(X=1)". With rows the condition follows them as typed and must bring its own AND or OR.
        user.prepend(RprSqlPiece { u"("_s, false });
        add(user, rows.isEmpty() ? trimmedLeadingConnector(extra) : extra, true);
        add(user, u")"_s, false);
    }
    QList<RprSqlPiece> criteria = branch;
    if (!branch.isEmpty() && !user.isEmpty())
        add(criteria, u"AND "_s, false);
    for (const RprSqlPiece &p : user)
        add(criteria, p.text, p.expand);
    for (const RprSqlPiece &p : criteria)
        whereText += p.text;

    // Grouping marks the band's group field and orders by it.
    QString order = input.orderField.trimmed();
    QStringList layout = m_layout;
    const QString group = input.groupField.trimmed();
    if (!group.isEmpty()) {
        checkField(group);
        // The layout is read afresh from the file, so the mark goes into this local copy and
        // m_layout stays as loaded.
        const RprFile file = RprFile::read(RprFullPath);
        layout = file.layout;
        // Searches from the bottom and changes just the last band line. An old ^ is taken out
        // first, then "[SEHIR]" becomes "[^SEHIR]" for the group SEHIR.
        for (qsizetype i = layout.size() - 1; i >= 0; --i) {
            QString line = layout.at(i);
            if (!(line.contains(u'{') && line.contains(u'}')))
                continue;
            const qsizetype caret = line.indexOf(u'^');
            if (caret >= 0)
                line.remove(caret, 1);
            const qsizetype at = line.indexOf(group);
            if (at > 0 && line.at(at - 1) == u'[')
                line.insert(at, u'^');
            layout[i] = line;
            break;
        }
        // Rows of one group must come together, so the group leads the order: group SEHIR with
        // order ADI gives "SEHIR,ADI".
        if (order.isEmpty())
            order = group;
        else if (!order.contains(group))
            order = group + u","_s + order;
    }
    // Each part must be a plain field name, so an empty part, as in "ADI,,KOD", or a direction
    // word is refused.
    if (!order.isEmpty())
        for (const QString &f : order.split(u','))
            checkField(f.trimmed());

    // The criteria join every WHERE of the report's own SQL.
    QList<RprSqlPiece> pieces;
    const QString sql = RprSql;
    if (criteria.isEmpty()) {
        pieces << RprSqlPiece { sql, true };
    } else {
        const Scan s = scan(sql);
        // Hits at every depth are wanted here, so the WHERE of a subquery receives the criteria
        // too.
        QList<qsizetype> points = keywordPositions(sql, s, u"WHERE"_s);
        qsizetype from = 0;
        if (points.isEmpty()) {
            // No WHERE: one of our own before the outer query's GROUP BY, HAVING or ORDER BY.
            qsizetype at = sql.size();
            for (const QString &k : { u"GROUP BY"_s, u"HAVING"_s, u"ORDER BY"_s })
                for (const qsizetype p : keywordPositions(sql, s, k))
                    if (s.depth[p] == 0 && p < at)
                        at = p;
            QString head = sql.left(at);
            const bool blank = head.endsWith(u' ');
            pieces << RprSqlPiece { head, true };
            add(pieces, blank ? u"WHERE "_s : u" WHERE "_s, false);
            for (const RprSqlPiece &p : criteria)
                add(pieces, p.text, p.expand);
            add(pieces, u" "_s, false);
            from = at;
        } else {
            for (const qsizetype p : points) {
                // The cut falls after the five letters of WHERE and one blank, and the criteria go
                // in ahead of the existing condition: "WHERE X=1" becomes "WHERE", the criteria,
                // "AND X=1". A missing blank is added.
                qsizetype cut = p + 5;
                const bool blank = cut < sql.size() && sql.at(cut).isSpace();
                if (blank)
                    ++cut;
                add(pieces, sql.mid(from, cut - from), true);
                if (!blank)
                    add(pieces, u" "_s, false);
                for (const RprSqlPiece &c : criteria)
                    add(pieces, c.text, c.expand);
                add(pieces, u" AND "_s, false);
                from = cut;
            }
        }
        add(pieces, sql.mid(from), true);
    }

    if (!order.isEmpty()) {
        QString text;
        for (const RprSqlPiece &p : pieces)
            text += p.text;
        // The inserted criteria have moved everything behind them, so the joined text is scanned
        // again instead of reusing the earlier positions.
        const Scan s = scan(text);
        const QList<qsizetype> orders = keywordPositions(text, s, u"ORDER BY"_s);
        qsizetype cutAt = -1;
        for (const qsizetype p : orders)
            if (s.depth[p] == 0)
                cutAt = p;
        if (cutAt >= 0) {
            // Cut the pieces at the outer ORDER BY.
            QList<RprSqlPiece> kept;
            qsizetype pos = 0;
            // Pieces before the cut keep their expansion marks. With pieces of 10 and 8 characters
            // and a cut at 14, the first is kept whole and the second is reduced to 4. The
            // report's own order is dropped from there on.
            for (const RprSqlPiece &p : pieces) {
                if (pos + p.text.size() <= cutAt)
                    kept << p;
                else if (pos < cutAt)
                    kept << RprSqlPiece { p.text.left(cutAt - pos), p.expand };
                pos += p.text.size();
            }
            pieces = kept;
        }
        QStringList columns;
        for (const QString &f : order.split(u','))
            columns << aliasExpression(f.trimmed());
        add(pieces, u" ORDER BY "_s + columns.join(u','), true);
    }

    // Written after all checks have passed, so a refused value does not leave a changed layout
    // file behind.
    if (!group.isEmpty())
        writeLayoutCopy(layout);
    workPieces = pieces;
    RprWhereText = whereText;
    RprWorkSql.clear();
    for (const RprSqlPiece &p : pieces)
        RprWorkSql += p.text;
    orderField = order;
    reportState().ReportCriteriaText = criteriaText;
    reportState().ReportHeadingText.clear();
}

// The order of the replacements matters: double quotes become single ones first, so that LIKE "A*"
// turns into LIKE 'A*' and then LIKE 'A%'. BUGUN is matched in capitals here.
QString LegacyReport::ExpandRprSqlMacros(const QString &sql)
{
    QString text = sql;
    if (text.contains(u"BUGUN"_s)) {
        QString literal;
        m_sdm.ProgramDateLiteral(literal);
        text.replace(u"BUGUN"_s, literal);
    }
    text.replace(u'"', u'\'');
    text.replace(u"*'"_s, u"%'"_s);
    return text;
}

QString LegacyReport::expandedWorkSql()
{
    if (workPieces.isEmpty())
        return ExpandRprSqlMacros(RprWorkSql);
    QString text;
    for (const RprSqlPiece &p : workPieces)
        text += p.expand ? ExpandRprSqlMacros(p.text) : p.text;
    return text;
}

// Runs the working SQL and sends the rows to the output of the given kind. Returns false when the
// text printing reports a failure, and throws when the query is refused or fails.
bool LegacyReport::RunRprQuery(int kind, ReportOutputs &outputs)
{
    initReportState(m_sdm);
    const QString sql = expandedWorkSql();
    if (m_sdm.startup.reportsShowSqlFilters)
        m_sdm.ShowMessageForm(sql);
    const QString upper = sql.toUpper();
    const qsizetype select = upper.indexOf(u"SELECT"_s);
    const qsizetype transform = upper.indexOf(u"TRANSFORM"_s);
    // A query must begin with SELECT or TRANSFORM, with just a few characters allowed in front.
    // Anything else is executed as a statement and gives no output.
    const bool query = (select >= 0 && select < 4) || (transform >= 0 && transform < 9);
    if (m_fromFtp && !(query && vp::report::isSingleSelect(sql)))
        throw ReportError(vp::report::refusedQueryMessage(m_fileName));
    if (!query) {
        m_sdm.RunSqlWithTimeout(sql);
        return true;
    }

    TDDSet &q = m_sdm.q;
    q.close();
    // The result set is shared with the rest of the module, so it is closed on every way out,
    // exceptions included.
    struct Closer
    {
        TDDSet &set;
        ~Closer() { set.close(); }
    } closer { q };
    {
        vp::sql::SqlConnection *connection = q.connection();
        // The timeout belongs to the connection, which outlives this report, so the old value is
        // put back whether the open succeeds or throws.
        const int previous = connection->commandTimeout();
        bool ok = false;
        int seconds = m_sdm.ReadConfigValue(u"Raporlar"_s, u"Zaman Asimi Suresi"_s, u"300"_s)
                          .trimmed()
                          .toInt(&ok);
        // A setting that is not a number, or is zero or negative, counts as 300 seconds.
        if (!ok || seconds <= 0)
            seconds = 300;
        connection->setCommandTimeout(seconds);
        q.setCommandText(sql);
        try {
            q.open();
        } catch (...) {
            connection->setCommandTimeout(previous);
            throw;
        }
        connection->setCommandTimeout(previous);
    }
    reportState().ReportOutputKind = kind;
    const QString title = RprTitle.trimmed();
    switch (kind) {
    case KindChart:
        if (showChart)
            showChart(q);
        return true;
    case KindFastReport:
    case KindFastReport3:
        reportState().ReportHeadingText = title;
        if (auto *runners = vp::fastreport::ReportRunners::current())
            runners->RunFastReport(twinDesignName(), &q);
        return true;
    default:
        break;
    }
    // Declared after closer and therefore destroyed before it: the grid lets go of the result set
    // before the set is closed.
    struct Detach
    {
        const std::function<void(TDDSet *)> &grid;
        ~Detach()
        {
            if (grid)
                grid(nullptr);
        }
    } detach { showResult };
    if (showResult)
        showResult(nullptr);
    // This branch saves the workbook first and then opens it, if the computer's setting is "1".
    // Otherwise the Excel kind goes on to PrintTextReport like the other text outputs.
    if (kind == KindExcel
        && m_sdm.ReadComputerConfigValue(
               u"Excel"_s, u"Excel Ciktisini Once Kaydedip Sonra Goster"_s, u"0"_s)
            == u"1"_s) {
        reportState().ReportHeadingText = title;
        if (showResult)
            showResult(&q);
        QString folder = vp::loginState().userFolder;
        if (folder.isEmpty())
            folder = TFSDM::ProgramSubFolder(u"Users"_s);
        QDir().mkpath(folder);
        QString base = m_fileName;
        const qsizetype dot = base.lastIndexOf(u'.');
        // A dot in first place is part of the name and not an extension, so such a name is kept
        // whole.
        if (dot > 0)
            base.truncate(dot);
        const QString path = QDir(folder).filePath(base + u".xlsx"_s);
        WorkbookTitles titles;
        titles.titleLine1 = u"Corvana"_s;
        titles.title = title;
        titles.sheetName = excelSheetName(title.isEmpty() ? base : title);
        titles.columns = q.fieldCount();
        writeWorkbook(path, q, titles);
        outputs.openWithDesktop(path);
        return true;
    }
    bool produced = true;
    if (fold(m_fileName).contains(u".SBL"_s)) {
        const QString printer
            = m_sdm.ReadConfigValue(u"Printer"_s, u"Şablon Standart Printer"_s, QString());
        // A template is printed once for each record, with that record made current first. An
        // empty result prints nothing and counts as produced.
        for (int row = 0; row < q.recordCount(); ++row) {
            q.setCurrentRow(row);
            // The print call stands before "&& produced" on purpose: the other way round, one
            // failed record would keep the rest from being printed.
            produced = PrintTextReport(m_sdm, outputs, m_fileName, &q, &q, printer) && produced;
        }
    } else {
        produced = PrintTextReport(m_sdm, outputs, m_fileName, &q, &q, QString());
    }
    return produced;
}

// Finds the value next to the given one in the report's own rows. With 10, 20 and 30, and 20
// given, up yields 10 and down yields 30. A bad field name, no row or a failed query gives a
// result with found left false.
LegacyReport::Neighbour LegacyReport::neighbourValue(
    const QString &field, const QString &value, bool up)
{
    Neighbour result;
    if (!fieldNamePattern().match(field).hasMatch())
        return result;
    QString inner = RprSql;
    {
        // The outer ORDER BY is cut because SQL Server does not accept one inside a derived table
        // without TOP.
        const Scan s = scan(inner);
        for (const qsizetype p : keywordPositions(inner, s, u"ORDER BY"_s))
            if (s.depth[p] == 0) {
                inner.truncate(p);
                break;
            }
    }
    // Going up takes the largest smaller value, hence "<" with DESC. XYZALANI gives the value a
    // fixed name to read it back by, whatever the field is called.
    const QString sql = u"SELECT TOP 1 "_s + field + u" AS XYZALANI, * FROM ("_s
        + ExpandRprSqlMacros(inner) + u") AS TBL1 WHERE "_s + field + (up ? u" < "_s : u" > "_s)
        + vp::sql::quotedSqlText(value) + u" ORDER BY "_s + field + (up ? u" DESC"_s : QString());
    try {
        if (!m_sdm.OpenReportQuery(sql))
            return result;
        TDDSet &set = m_sdm.qRapor;
        result.found = true;
        result.value = set.fieldByName(u"XYZALANI"_s).AsString();
        // The first of these columns that exists supplies the name: for CARI that is CARIADI, then
        // CARINAME, then plain ADI.
        for (const QString &n : { field + u"ADI"_s, field + u"NAME"_s, u"ADI"_s })
            if (TDDField *f = set.findField(n)) {
                result.name = f->AsString();
                break;
            }
    } catch (...) {
        // A look-up that fails leaves the edit as it is.
        result = Neighbour();
    }
    return result;
}

QStringList translateLayout(
    const QStringList &lines, const std::function<QString(const QString &)> &translate)
{
    QStringList out = lines;
    qsizetype dashes = -1;
    for (qsizetype i = 1; i < out.size() && dashes < 0; ++i)
        if (out.at(i).contains(u"----"_s))
            dashes = i;
    if (dashes < 0)
        return out;
    // Captions: the text above each run of dashes.
    if (dashes >= 1) {
        QString captions = out.at(dashes - 1);
        static const QRegularExpression run(u"-+"_s);
        for (auto it = run.globalMatch(out.at(dashes)); it.hasNext();) {
            const auto m = it.next();
            const qsizetype at = m.capturedStart();
            const qsizetype width = m.capturedLength();
            // Runs come from left to right, so once one starts beyond the caption text the later
            // ones do too.
            if (at >= captions.size())
                break;
            const QString segment = captions.mid(at, width);
            if (segment.trimmed().isEmpty())
                continue;
            // The translation is padded or cut to the width of its dashes: over a run of 6,
            // "CUSTOMER" becomes "CUSTOM". The later columns thus keep their positions, which the
            // next turns of the loop rely on.
            const QString english = translate(segment).leftJustified(width, u' ', true);
            captions = captions.left(at) + english + captions.mid(at + width);
        }
        out[dashes - 1] = captions;
    }
    if (dashes - 3 >= 1) {
        // The title gets a new indent of half the old line's length, at most 45 blanks: a line of
        // 60 characters gives 30, one of 100 gives 45.
        const QString title = out.at(dashes - 3);
        if (!title.trimmed().isEmpty())
            out[dashes - 3] = QString(std::min<qsizetype>(title.size() / 2, 45), u' ')
                + translate(title.trimmed()).trimmed();
    }
    static const QRegularExpression word(u"\\S+"_s);
    for (qsizetype i = dashes - 4; i >= 1; --i) {
        QString line = out.at(i);
        QString result;
        qsizetype from = 0;
        // Words are translated one at a time and the blanks between them are copied as they are.
        // Words that open with [ or { or end with ] are placeholders for data and must stay
        // unchanged.
        for (auto it = word.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            result += line.mid(from, m.capturedStart() - from);
            const QString w = m.captured();
            result += w.startsWith(u'[') || w.endsWith(u']') || w.startsWith(u'{')
                ? w
                : translate(w).trimmed();
            from = m.capturedEnd();
        }
        result += line.mid(from);
        out[i] = result;
    }
    return out;
}

// Proposes an English text, lets the user change it, stores an accepted answer and returns it
// fitted to the original's length. If the user declines or leaves the answer empty, the original
// is returned and nothing is stored.
QString TranslateLayoutText(TFSDM &sdm, const QString &text)
{
    const QString original = text.trimmed();
    if (original.isEmpty())
        return text;
    // Sentences are stored under this folded, upper-case key, so the look-up and the insert below
    // must both use it and not the original text.
    const QString key = FoldTurkishLetters(original).toUpper();
    QString proposal;
    sdm.TranslateSentence(key, u"EN"_s, proposal);
    QString answer = proposal;
    bool all = false;
    QString result = original;
    if (sdm.AskReplaceWord(u"EN Translation"_s, original, answer, all)
        && !answer.trimmed().isEmpty()) {
        result = answer.trimmed();
        vp::sql::SqlConnection &db = sdm.DBSetup;
        // The sentence and its translation lie in two tables, and the single commit at the end
        // lets them take effect together.
        vp::sql::ScopedTransaction transaction(db);
        QVariant id = db.scalar(u"SELECT LANGSENTID FROM LANGSENT WHERE LANGSENT = ?"_s, { key });
        if (!id.isValid())
            id = db.insertReturningKey(
                u"INSERT INTO LANGSENT (FORMNAME, COMPNAME, LANGSENT) VALUES ('', '', ?)"_s,
                { key }, u"LANGSENT"_s, u"LANGSENTID"_s);
        const QVariant detail = db.scalar(
            u"SELECT LANGSENTDID FROM LANGSENTD WHERE LANGSENTID = ? AND LANGCODE = 'EN'"_s,
            { id });
        // An existing English row is updated instead of adding a second one for the same sentence.
        if (detail.isValid())
            db.execute(
                u"UPDATE LANGSENTD SET TRANSLATION = ?, TRANSLATED = ? WHERE LANGSENTDID = ?"_s,
                { result, 1, detail });
        else
            db.execute(u"INSERT INTO LANGSENTD (LANGSENTID, LANGCODE, TRANSLATION, TRANSLATED) "
                       u"VALUES (?, 'EN', ?, ?)"_s,
                { id, result, 1 });
        transaction.commit();
    }
    // A shorter result is padded by at most 18 blanks: 4 characters for 10 get 6, but 5 for 30 get
    // 18 and not 25. A longer one is cut to the original's length.
    if (result.size() < original.size())
        return result + QString(std::min<qsizetype>(original.size() - result.size(), 18), u' ');
    return result.left(original.size());
}

} // namespace vp::legacy
