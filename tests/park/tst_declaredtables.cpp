// The declared tables of the company, set-up and park databases: every column takes a value of
// its full declared width and kind through the datasets' write path on every engine, and the
// columns that hold a user code, a card number or a code of another table are as wide as it.
#include "core/setupdatabase.h"
#include "core/tddset.h"
#include "park/parktables.h"
#include "tests/core/coresupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::ColumnKind;

namespace {

/// The declarations by the database they belong to.
QList<vp::TableDef> companyTables()
{
    return vp::tables::standardCompanyTables() + vp::park::tables::parkTables();
}

const vp::ColumnDef *findColumn(const QString &tableAndColumn)
{
    static const QList<vp::TableDef> all = companyTables() + vp::tables::setup::all();
    const QString table = tableAndColumn.section(u'.', 0, 0);
    const QString column = tableAndColumn.section(u'.', 1);
    for (const vp::TableDef &t : all) {
        if (t.name != table)
            continue;
        for (const vp::ColumnDef &c : t.columns) {
            if (c.name == column)
                return &c;
        }
    }
    return nullptr;
}

/// Exactly `length` characters, Turkish letters among them.
QString fullText(int length)
{
    static const QString pattern = u"ŞĞÜİÇÖşğüıçö0123456789ABC"_s;
    QString text;
    while (text.size() < length)
        text += pattern;
    return text.left(length);
}

/// The value a column of its kind and width takes at its widest; null for what the write path
/// does not write (server-filled keys, binary columns).
QVariant widest(const vp::ColumnDef &c)
{
    switch (c.kind) {
    case ColumnKind::Text:
        return fullText(c.length > 0 ? c.length : 20);
    case ColumnKind::Memo:
        return fullText(5000);
    case ColumnKind::Integer:
    case ColumnKind::SmallInt:
    case ColumnKind::Word:
        return 2147483647;
    case ColumnKind::Float:
        return 98765432.125;
    case ColumnKind::DateTime:
        return QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59));
    case ColumnKind::Boolean:
        return true;
    case ColumnKind::Guid:
        return u"{0F8FAD5B-D9CB-469F-A165-70867728950E}"_s;
    case ColumnKind::Blob:
    case ColumnKind::AutoInc:
        return {};
    }
    return {};
}

bool sameValue(const vp::ColumnDef &c, const QVariant &written, const QVariant &read)
{
    switch (c.kind) {
    case ColumnKind::Integer:
    case ColumnKind::SmallInt:
    case ColumnKind::Word:
        return read.toLongLong() == written.toLongLong();
    case ColumnKind::Float:
        return read.toDouble() == written.toDouble();
    case ColumnKind::DateTime:
        return read.toDateTime() == written.toDateTime();
    case ColumnKind::Boolean:
        return read.toInt() == 1 || read.toString().compare(u"true"_s, Qt::CaseInsensitive) == 0;
    default:
        return read.toString() == written.toString();
    }
}

/// Writes one row of widest values into the table through a dataset and reads it back; the
/// faults found, one line each.
QStringList writeWidest(TFSDM &sdm, vp::sql::SqlConnection &c, const vp::TableDef &t)
{
    QStringList faults;
    // Columns the dataset stamps itself, and a key it draws from the counters.
    static const QStringList stamped { u"ADD_DATE"_s, u"EDIT_DATE"_s };
    const QString first = t.columns.front().name.toUpper();
    const bool drawnKey = t.columns.front().kind == ColumnKind::Integer && first.endsWith(u"ID"_s)
        && first.size() >= 2;
    QVariant key;
    try {
        TDDSet set(nullptr, &sdm);
        set.setConnection(&c);
        set.eTableName = t.name;
        set.eFilter = u"1=0"_s;
        set.open();
        set.append();
        for (qsizetype i = 0; i < t.columns.size(); ++i) {
            const vp::ColumnDef &col = t.columns.at(i);
            const QVariant v = widest(col);
            if (v.isValid() && !(i == 0 && drawnKey))
                set.fieldByName(col.name).setValue(v);
        }
        set.post();
        key = set.fieldByName(t.columns.front().name).Value();
    } catch (const vp::sql::SqlError &e) {
        return { t.name + u": "_s + e.message() };
    } catch (const vp::sql::DialectError &e) {
        return { t.name + u": "_s + e.message() };
    }
    QSqlQuery q = c.query(u"SELECT * FROM ["_s + t.name + u']');
    if (!q.next())
        return { t.name + u": no row read back"_s };
    for (qsizetype i = 0; i < t.columns.size(); ++i) {
        const vp::ColumnDef &col = t.columns.at(i);
        const QVariant v = widest(col);
        if (!v.isValid() || stamped.contains(col.name) || (i == 0 && drawnKey))
            continue;
        const QVariant read = q.record().value(col.name);
        if (!sameValue(col, v, read))
            faults << t.name + u'.' + col.name + u": wrote "_s + v.toString().left(40)
                    + u", read "_s + read.toString().left(40);
    }
    if (drawnKey && key.toInt() <= 0)
        faults << t.name + u": no key drawn"_s;
    return faults;
}

} // namespace

class TstDeclaredTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // Every declared table takes a row whose every column holds a value of its full width and
    // kind, written by the datasets' write path and read back unchanged.
    void fullWidthRows_data()
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, "declared tables");
    }
    void fullWidthRows()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        QStringList faults;
        int tables = 0;
        for (const auto &[connection, declared] :
            { std::pair<vp::sql::SqlConnection *, QList<vp::TableDef>> { &sdm.DB, companyTables() },
                { &sdm.DBSetup, vp::tables::setup::all() } }) {
            // The fixture's own versions of some tables give way to the declarations.
            for (const vp::TableDef &t : declared) {
                if (t.name != u"SAYACLAR"_s && connection->tableExists(t.name))
                    connection->native(u"DROP TABLE "_s + t.name);
            }
            for (const vp::TableDef &t : declared)
                VP_VERIFY_SQL(vp::ensureTable(*connection, t));
            for (const vp::TableDef &t : declared) {
                if (t.name == u"SAYACLAR"_s)
                    continue;
                faults << writeWidest(sdm, *connection, t);
                ++tables;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY(tables > 60);
    }

    // A column that takes a value of another table is at least as wide as that table's column.
    void columnsHoldTheirSource_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("source");
        const QString user = u"USER.KODU"_s;
        for (const char *c : { "FOLYOISL.YETKILI", "OTEL_FATURA.YETKILI", "GIRIS.YETKILI",
                 "KARTLAR.YETKILI", "KAYIPKART.YETKILI", "RES.KYAPAN", "REZKISI.KYAPAN",
                 "MESAJ.GONDEREN", "DOVIZBOZISL.YETKILI", "GENELBILGI.YETKILI",
                 "TRANSACTION_LOG.KULLANICI", "RT_USERRIGHTS.USERCODE", "USERD.KODU" })
            QTest::addRow("user code in %s", c) << QString::fromLatin1(c) << user;
        const QString card = u"GIRISKART.KARTNO"_s;
        for (const char *c : { "REZKISI.MKARTNO", "REZKISIVIRODORA.GKARTNO", "GIRISKART.GKARTNO",
                 "GIRISKART.IPTALKARTNO", "KAYIPKART.KARTNO", "PUYE.KARTNO", "KARTLAR.BASLANGIC",
                 "KARTLAR.BITIS" })
            QTest::addRow("card number in %s", c) << QString::fromLatin1(c) << card;
        for (const char *c : { "FOLYOISL.DEPT", "OTEL_FATISL.DEPT", "DOVIZBOZISL.DEPT" })
            QTest::addRow("department in %s", c) << QString::fromLatin1(c) << u"DEPART.KODU"_s;
        for (const char *c :
            { "DEPART.STDGELIRGRUBU", "FOLYOISL.GELIRGRUBU", "OTEL_FATISL.GELIRGRUP" })
            QTest::addRow("income group in %s", c) << QString::fromLatin1(c) << u"GELIRGRUP.KODU"_s;
        for (const char *c : { "DOVIZISL.KODU", "FOLYOISL.DOVIZKODU", "OTEL_FATURA.DOVIZ",
                 "OTEL_FATISL.DOVIZ", "GIRIS.DOVIZ", "PUYEM.VDOVIZ" })
            QTest::addRow("currency in %s", c) << QString::fromLatin1(c) << u"DOVIZ.KODU"_s;
        QTest::newRow("entry tax number on the invoice")
            << u"OTEL_FATURA.VDNO"_s << u"GIRIS.VATNO"_s;
        QTest::newRow("agency tax number on the invoice")
            << u"OTEL_FATURA.VDNO"_s << u"PACENTA.VDNO"_s;
        QTest::newRow("agency on the invoice") << u"OTEL_FATURA.UNVANI"_s << u"PACENTA.UNVANI"_s;
        QTest::newRow("agency tax office on the invoice") << u"OTEL_FATURA.VD"_s << u"PACENTA.VD"_s;
        QTest::newRow("agency e-mail on the invoice")
            << u"OTEL_FATURA.EMAIL"_s << u"PACENTA.EMAIL"_s;
        QTest::newRow("ticket code as the entry's voucher")
            << u"GIRIS.VOUCHER"_s << u"ONLINEBILET.PROMKODU"_s;
        QTest::newRow("code of a promotion range")
            << u"GIRISPROM.GIRISPROMKODU"_s << u"PROMOSYON.BASLANGIC"_s;
        QTest::newRow("ticket code as a promotion code")
            << u"GIRISPROM.GIRISPROMKODU"_s << u"ONLINEBILET.PROMKODU"_s;
    }
    void columnsHoldTheirSource()
    {
        QFETCH(QString, column);
        QFETCH(QString, source);
        const vp::ColumnDef *target = findColumn(column);
        const vp::ColumnDef *from = findColumn(source);
        QVERIFY2(target, qPrintable(column));
        QVERIFY2(from, qPrintable(source));
        QCOMPARE(target->kind, ColumnKind::Text);
        QVERIFY2(target->length >= from->length,
            qPrintable(u"%1 (%2) < %3 (%4)"_s.arg(column)
                           .arg(target->length)
                           .arg(source)
                           .arg(from->length)));
    }
};

QTEST_GUILESS_MAIN(TstDeclaredTables)
#include "tst_declaredtables.moc"
