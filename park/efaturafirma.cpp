/*
 * Fills EFATURA_FIRMA from a user-list XML or from a ready list. For the XML, a transformation
 * names the row element and one path per field; the stream reader compares those paths with its
 * stack of open elements and hands each finished record to a callback that updates or inserts it.
 * Each refresh runs in one transaction, so an exception thrown halfway through the file also takes
 * back the rows already written.
 */
#include "park/efaturafirma.h"

#include "platform/sql/sqlconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {
    // Kept in the order of FirmalarTransform::Field, because parse uses the index found here as
    // the index into paths.
    const std::array<QString, FirmalarTransform::FieldCount> fieldKeys { u"Identifier"_s,
        u"Alias"_s, u"Title"_s, u"Type"_s, u"RegisterTime"_s };

    using Step = FirmalarTransform::Step;

    /// "a/b[@type=Invoice]/c" as its steps; an empty list for a malformed path.
    QList<Step> splitPath(const QString &path)
    {
        QList<Step> steps;
        // The path is cut at slashes before the brackets are looked at, so an attribute value
        // cannot contain a slash. Leading and doubled slashes are ignored.
        for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
            Step step;
            const qsizetype open = part.indexOf(u'[');
            if (open < 0) {
                step.name = part.trimmed();
            } else {
                // In "Document[@type=Invoice]" the bracket is at 8 and the equals sign at 14: the
                // name is the first 8 characters, the attribute the 4 from position 10 ("type"),
                // the value the 7 from position 15 ("Invoice").
                const qsizetype eq = part.indexOf(u'=', open);
                if (!part.endsWith(u']') || part.mid(open + 1, 1) != u"@"_s || eq < 0)
                    return {};
                step.name = part.left(open).trimmed();
                step.attribute = part.mid(open + 2, eq - open - 2).trimmed();
                step.value = part.mid(eq + 1, part.size() - eq - 2).trimmed();
                if (step.attribute.isEmpty())
                    return {};
            }
            if (step.name.isEmpty())
                return {};
            steps << step;
        }
        return steps;
    }

    struct Open
    {
        QString name;
        QXmlStreamAttributes attributes;
    };

    bool matches(const QList<Open> &stack, const QList<Step> &path)
    {
        // The stack begins below the row element, so a path fits only at its exact depth under the
        // row, not somewhere deeper.
        if (stack.size() != path.size())
            return false;
        for (qsizetype i = 0; i < stack.size(); ++i) {
            if (stack[i].name != path[i].name)
                return false;
            // An element without the attribute gives an empty value here and so fails against a
            // step that asks for "Invoice".
            if (!path[i].attribute.isEmpty()
                && stack[i].attributes.value(path[i].attribute) != path[i].value)
                return false;
        }
        return true;
    }

    /// "yyyy-MM-dd..." read as characters 9-10, 6-7 and 1-4: day, month, year.
    QDate registerDate(const QString &text)
    {
        // "2019-03-07T10:15:00" gives day 07, month 03 and year 2019; the separators are not
        // examined. A date such as 2019-02-30 passes the number checks but comes back as an
        // invalid QDate, which finishUser refuses.
        if (text.size() < 10)
            return {};
        bool okDay = false, okMonth = false, okYear = false;
        const int day = text.mid(8, 2).toInt(&okDay);
        const int month = text.mid(5, 2).toInt(&okMonth);
        const int year = text.left(4).toInt(&okYear);
        if (!okDay || !okMonth || !okYear)
            return {};
        return QDate(year, month, day);
    }

    QVariant dateValue(const QDate &d)
    {
        // An invalid date becomes a null that still has the date-time type, so it can be bound as
        // a parameter.
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0)))
                           : QVariant(QMetaType(QMetaType::QDateTime));
    }

    void insertRecord(sql::SqlConnection &c, const EFaturaFirmaRecord &r)
    {
        c.execute(
            u"INSERT INTO EFATURA_FIRMA (VDNO,KODU,UNVANI,TIPI,KAYITTARIHI) VALUES (?,?,?,?,?)"_s,
            { r.vdNo, r.kodu, r.unvani, r.tipi, dateValue(r.kayitTarihi) });
    }

    void report(const FirmaProgress &progress, const QString &text)
    {
        // The progress argument defaults to an empty function, and calling one would throw.
        if (progress)
            progress(text);
    }
} // namespace

FirmalarTransform FirmalarTransform::userList()
{
    FirmalarTransform t;
    t.row = u"User"_s;
    t.paths[Identifier] = splitPath(u"Identifier"_s);
    t.paths[Alias] = splitPath(u"Documents/Document[@type=Invoice]/Alias/Name"_s);
    t.paths[Title] = splitPath(u"Title"_s);
    t.paths[Type] = splitPath(u"Type"_s);
    t.paths[RegisterTime] = splitPath(u"FirstCreationTime"_s);
    return t;
}

std::optional<FirmalarTransform> FirmalarTransform::parse(const QString &text)
{
    FirmalarTransform t;
    std::array<bool, FieldCount> seen {};
    // Trimming each line also drops the carriage return of a file with Windows line ends.
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // Only the first equals sign separates key and value, so the one inside "[@type=Invoice]"
        // stays in the path.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.compare(u"row"_s, Qt::CaseInsensitive) == 0) {
            t.row = value;
            continue;
        }
        for (int i = 0; i < FieldCount; ++i) {
            if (key.compare(fieldKeys[i], Qt::CaseInsensitive) == 0) {
                t.paths[i] = splitPath(value);
                // When a key is repeated the last line counts, so a malformed repeat makes the
                // whole transformation fail.
                seen[i] = !t.paths[i].isEmpty();
            }
        }
    }
    if (t.row.isEmpty())
        return std::nullopt;
    for (bool s : seen) {
        if (!s)
            return std::nullopt;
    }
    return t;
}

void readFirmalarXml(QIODevice &device, const FirmalarTransform &transform,
    const std::function<void(const EFaturaFirmaRecord &)> &record)
{
    QXmlStreamReader xml(&device);
    bool inRow = false;
    QList<Open> stack;
    std::array<QString, FirmalarTransform::FieldCount> values;
    std::array<bool, FirmalarTransform::FieldCount> found {};
    QStringList aliases;
    int users = 0;

    // Runs at the end tag of a row, when all its fields have been collected.
    auto finishUser = [&]() {
        ++users;
        EFaturaFirmaRecord r;
        r.vdNo = values[FirmalarTransform::Identifier];
        r.unvani = values[FirmalarTransform::Title];
        r.tipi = values[FirmalarTransform::Type];
        const QString time = values[FirmalarTransform::RegisterTime];
        r.kayitTarihi = registerDate(time);
        if (!r.kayitTarihi.isValid())
            throw EFaturaFirmaError(u"Kayıtlı kullanıcı listesinin %1. kullanıcısının (%2) kayıt "
                                    u"zamanı okunamadı: \"%3\""_s.arg(users)
                                        .arg(r.vdNo, time));
        // The loop below makes one record per alias, so a user without any needs this empty one to
        // be recorded at all.
        if (aliases.isEmpty())
            aliases << QString();
        for (const QString &a : std::as_const(aliases)) {
            r.kodu = a;
            record(r);
        }
    };

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!inRow) {
                if (xml.name() == transform.row) {
                    inRow = true;
                    stack.clear();
                    values = {};
                    found = {};
                    aliases.clear();
                }
                // The row element itself is not pushed, which makes the paths relative to it. Once
                // inside a row, a nested element of the same name is treated as an ordinary child.
                continue;
            }
            stack << Open { xml.name().toString(), xml.attributes() };
            for (int i = 0; i < FirmalarTransform::FieldCount; ++i) {
                if (!matches(stack, transform.paths[i]))
                    continue;
                // This reads past the element's own end tag, so the loop will not meet that tag
                // and the element must leave the stack here. Text of child elements is joined in
                // instead of raising an error.
                const QString text
                    = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                stack.removeLast();
                const QString cut = text.left(firmalarFieldWidths[i]);
                if (i == FirmalarTransform::Alias)
                    aliases << cut;
                else if (!found[i]) {
                    values[i] = cut;
                    found[i] = true;
                }
                // The element is consumed, so if two fields had the same path only the first in
                // Field order would receive it.
                break;
            }
        } else if (token == QXmlStreamReader::EndElement && inRow) {
            // Every inner element has been popped by now, so an end tag met with an empty stack
            // closes the row.
            if (stack.isEmpty()) {
                inRow = false;
                finishUser();
            } else {
                stack.removeLast();
            }
        }
    }
    // A parse error also ends the loop, so without this check a file cut short would pass for a
    // complete one. Records before the error have already been handed out; the caller's
    // transaction has to undo them.
    if (xml.hasError())
        throw EFaturaFirmaError(
            u"Kayıtlı kullanıcı listesi okunamadı (satır %1): %2"_s.arg(xml.lineNumber())
                .arg(xml.errorString()));
}

int loadFirmalarXml(sql::SqlConnection &setup, QIODevice &device,
    const FirmalarTransform &transform, const FirmaProgress &progress)
{
    report(progress, u"XML Yükleniyor..."_s);
    report(progress, u"Sisteme kayıtlı firmalar açılıyor..."_s);
    sql::ScopedTransaction tx(setup);
    // Taken once, before the first insert. Asked again per record, the load's own rows would
    // count, and the second alias of a user would overwrite the first instead of getting its own
    // row.
    const bool filled = setup.scalar(u"SELECT COUNT(*) FROM EFATURA_FIRMA"_s).toInt() > 0;
    report(progress, u"Aktarım başladı..."_s);
    int count = 0;
    readFirmalarXml(device, transform, [&](const EFaturaFirmaRecord &r) {
        ++count;
        report(progress, u"Aktarılan : "_s + r.unvani);
        if (filled) {
            // MIN gives a row even when nothing matches, with a null in it, and that null leads to
            // the insert below.
            const QVariant id
                = setup.scalar(u"SELECT MIN(ID) FROM EFATURA_FIRMA WHERE VDNO=?"_s, { r.vdNo });
            if (!id.isNull()) {
                setup.execute(
                    u"UPDATE EFATURA_FIRMA SET VDNO=?,KODU=?,UNVANI=?,TIPI=?,KAYITTARIHI=? WHERE ID=?"_s,
                    { r.vdNo, r.kodu, r.unvani, r.tipi, dateValue(r.kayitTarihi), id });
                return;
            }
        }
        insertRecord(setup, r);
    });
    report(progress, u"XML Yüklendi"_s);
    tx.commit();
    report(progress, u"Aktarım bitti..."_s);
    return count;
}

int loadFirmalarXmlFile(
    sql::SqlConnection &setup, const QString &path, const FirmaProgress &progress)
{
    const QString xtr = QFileInfo(path).dir().filePath(u"Firmalar.xtr"_s);
    QFile transformationFile(xtr);
    if (!transformationFile.open(QIODevice::ReadOnly))
        throw EFaturaFirmaError(u"<"_s + xtr + u"> Dönüşüm Dosyası Okunamadı."_s);
    // The transformation is read and checked before the XML is opened, so a bad one costs no
    // database work.
    const std::optional<FirmalarTransform> transform
        = FirmalarTransform::parse(QString::fromUtf8(transformationFile.readAll()));
    if (!transform)
        throw EFaturaFirmaError(u"<"_s + xtr + u"> Dönüşüm Dosyası Okunamadı."_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFaturaFirmaError(u"<"_s + path + u"> dosyası açılamadı."_s);
    return loadFirmalarXml(setup, file, *transform, progress);
}

int replaceFirmalar(sql::SqlConnection &setup, const QList<EFaturaFirmaRecord> &records,
    const std::optional<QDate> &from, const FirmaProgress &progress)
{
    sql::ScopedTransaction tx(setup);
    // Rows whose KAYITTARIHI is NULL do not satisfy the comparison and stay when a start date is
    // given.
    if (from)
        setup.execute(u"DELETE FROM EFATURA_FIRMA WHERE KAYITTARIHI>=?"_s, { dateValue(*from) });
    else
        setup.execute(u"DELETE FROM EFATURA_FIRMA"_s);
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Reports on records 0, 20, 40 and so on, so 45 records give three messages.
        if (i % 20 == 0)
            report(progress, u"Aktarılan : "_s + records[i].unvani);
        insertRecord(setup, records[i]);
    }
    tx.commit();
    report(progress, u"Bitti."_s);
    return int(records.size());
}

} // namespace vp::park
