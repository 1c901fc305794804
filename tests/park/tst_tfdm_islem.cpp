// The park's postings on SQLite and PostgreSQL: folio lines with the posting context, invoice
// headers and lines with their totals, the card holder's balance in the park or the hotel
// database, and the rate lookup; a posting that fails half way leaves nothing behind.
#include "core/loginstate.h"
#include "tests/park/parkfixture.h"
#include "tests/support/failingstatement.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

/// The folio lines as "ENO|FOLYONO|ILKKNO|FATID|IT|KISINO|YETKILI|DEPT|NOTE|BORC|IADE|
/// DOVIZKODU|DOVIZTUTAR|GELIRGRUBU|RECID|CARIID", in ENO order.
QStringList storedFolioLines(vp::sql::SqlConnection &c)
{
    QSqlQuery q = c.query(
        u"SELECT ENO, FOLYONO, ILKKNO, FATID, IT, KISINO, YETKILI, DEPT, NOTE, BORC, IADE, "_s
        u"DOVIZKODU, DOVIZTUTAR, GELIRGRUBU, RECID, CARIID FROM FOLYOISL ORDER BY COUNTER"_s);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 16; ++i) {
            const QVariant v = q.value(i);
            if (v.isNull())
                cells << u"-"_s;
            else if (i == 9 || i == 12 || i == 14)
                cells << QString::number(v.toDouble(), 'f', 2);
            else
                cells << v.toString();
        }
        rows << cells.join(u'|');
    }
    return rows;
}

/// Ten significant digits: an unrounded amount shows, the rest of a binary sum does not.
QString number(double x) { return QString::number(x, 'g', 10); }

/// "TOPLAM KDV GTOPLAM DGTOPLAM SATIRIND KUR DOVIZ INDORAN" of an invoice header.
QString headerTotals(vp::test::ParkFixture &px, int fatId)
{
    QSqlQuery q = px.sdm().DB.query(
        u"SELECT TOPLAM, KDV, GTOPLAM, DGTOPLAM, SATIRIND, KUR, DOVIZ, INDORAN "_s
        u"FROM OTEL_FATURA WHERE FATID="_s
        + QString::number(fatId));
    if (!q.next())
        return u"no invoice"_s;
    QStringList values;
    for (int i = 0; i < 8; ++i)
        values << (i == 6 ? q.value(i).toString() : number(q.value(i).toDouble()));
    return values.join(u' ');
}

/// The invoices, their lines, the counters and the audit rows, to tell that nothing changed.
QString invoiceSnapshot(vp::test::ParkFixture &px)
{
    QString text;
    for (const QString &sql : { u"SELECT FATID, FATNO, GTOPLAM FROM OTEL_FATURA ORDER BY FATID"_s,
             u"SELECT FATID, TUTAR FROM OTEL_FATISL ORDER BY FATISLID"_s,
             u"SELECT TABLENAME, SIRANO FROM SAYACLAR ORDER BY TABLENAME"_s,
             u"SELECT COUNT(*) FROM LOG"_s }) {
        QSqlQuery q = px.sdm().DB.query(sql);
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                text += q.value(i).toString() + u'|';
            text += u'\n';
        }
        text += u"--\n"_s;
    }
    return text;
}

} // namespace

class TstTfdmIslem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
    }

    // Folio lines take the program date, a line number, the time, the user, the income group of
    // the department and the posting context; a card payment is stored in TL, an empty refund
    // marker stays empty, the invoice only while one is active.
    void folioLines_data() { engineRows("folio lines"); }
    void folioLines()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        px.exec(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('92', 'Kredi', 'KR')"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('91', 'Visa', 'VS')"_s);
        ParkRunState &s = dmState();
        s.AktifKisiId = 7;
        s.AktifIslemTuru = vp::park::IslemIlkKredi;
        VP_VERIFY_SQL(dm.FolyoIslemEkle(
            55, QString(), 1234, u"92"_s, u"Kredi Yükleme"_s, QString(), -100, u"TL"_s, -100));
        s.AktifFatId = 33;
        s.AktifIslemTuru = vp::park::IslemCikisIade;
        VP_VERIFY_SQL(dm.FolyoIslemEkle(
            55, u"A"_s, 1234, u"91"_s, u"Visa"_s, u"E"_s, 250.5, u"VISA"_s, 250.5));
        s.AktifFatId = -1;
        s.AktifKisiId = 8;
        VP_VERIFY_SQL(dm.FolyoIslemEkle(
            0, QString(), 1235, u"XX"_s, u"Euro"_s, QString(), -350.25, u"EURO"_s, -10));
        const QStringList expected { u"1|1234|1234|-|1|-|KASA1|92|Kredi Yükleme|-100.00|-|TL|"
                                     u"-100.00|KR|7.00|55"_s,
            u"2|1234|1234|33|3|A|KASA1|91|Visa|250.50|E|TL|250.50|VS|7.00|55"_s,
            u"3|1235|1235|-|3|-|KASA1|XX|Euro|-350.25|-|EURO|-10.00|-|8.00|0"_s };
        QCOMPARE(storedFolioLines(px.sdm().DB), expected);
        const QString day = px.day(px.sdm().ProgramDate());
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE TARIH="_s + day), 3);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE SAAT IS NULL"_s), 0);
        // The dataset reads nothing for appending and holds the line it posted last only; its top
        // count is cleared afterwards.
        QCOMPARE(dm.tFolyoIsl.recordCount(), 1);
        QCOMPARE(dm.tFolyoIsl.fieldByName(u"NOTE"_s).AsString(), u"Euro"_s);
        QVERIFY(dm.tFolyoIsl.eTop.isEmpty());
        QVERIFY(px.messages().isEmpty());
    }

    // A posting is one transaction with its line number: whichever of its statements fails, or
    // when the database refuses the line, neither the line nor its number is kept, the held row
    // is not sent again and the next posting takes the number; a caller's transaction around
    // several postings takes them all back.
    void folioLineFailure_data() { engineRows("failure"); }
    void folioLineFailure()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        vp::sql::SqlConnection &db = px.sdm().DB;
        const auto post = [&dm](const QString &note) {
            dm.FolyoIslemEkle(1, QString(), 10, u"92"_s, note, QString(), -5, u"TL"_s, -5);
        };
        const auto counter = [&px] {
            return px.value(u"SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='FOLYOISL'"_s).toInt();
        };
        const auto lines = [&px] { return px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s); };
        // The statements of a posting (the first one of the run also reads what it keeps).
        VP_VERIFY_SQL(post(u"a"_s));
        QStringList statements;
        const auto previous = db.onWillExecute;
        db.onWillExecute = [&](vp::sql::SqlConnection &c, const QString &tsql) {
            statements << tsql.left(40);
            if (previous)
                previous(c, tsql);
        };
        VP_VERIFY_SQL(post(u"b"_s));
        db.onWillExecute = previous;
        QVERIFY2(statements.size() >= 2, qPrintable(statements.join(u'\n')));
        QCOMPARE(counter(), 3);

        for (const QString &failing : std::as_const(statements)) {
            bool failed = false;
            db.onWillExecute = [&](vp::sql::SqlConnection &c, const QString &tsql) {
                if (!failed && tsql.startsWith(failing)) {
                    failed = true;
                    throw vp::sql::SqlError(u"Bağlantı koptu"_s);
                }
                if (previous)
                    previous(c, tsql);
            };
            QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, post(u"x"_s));
            db.onWillExecute = previous;
            QVERIFY2(failed && !db.inTransaction(), qPrintable(failing));
            QCOMPARE(lines(), 2);
            QCOMPARE(counter(), 3);
        }
        db.native(u"CREATE UNIQUE INDEX UX_FOLYOISL_NOTE ON FOLYOISL (NOTE)"_s);
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, post(u"a"_s));
        QCOMPARE(lines(), 2);
        QCOMPARE(counter(), 3);
        VP_VERIFY_SQL(post(u"c"_s));
        QCOMPARE(lines(), 3);
        QCOMPARE(px.value(u"SELECT NOTE FROM FOLYOISL WHERE ENO='3'"_s).toString(), u"c"_s);

        db.beginTransaction();
        VP_VERIFY_SQL(post(u"d"_s));
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, post(u"a"_s));
        db.rollback();
        QCOMPARE(lines(), 3);
        QCOMPARE(counter(), 4);
        QVERIFY(px.messages().isEmpty());
    }

    // A cashier whose user code takes the whole width of a user code posts on every engine; a
    // database made when the folio line's column was narrower is widened by the table upkeep.
    void longUserCode_data() { engineRows("long user code"); }
    void longUserCode()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        const QString code = u"KASİYER-ŞÜKRÜ01"_s;
        QCOMPARE(code.size(), 15);
        vp::loginState().userCode = code;
        VP_VERIFY_SQL(
            dm.FolyoIslemEkle(1, QString(), 10, u"92"_s, u"a"_s, QString(), -5, u"TL"_s, -5));
        QCOMPARE(px.value(u"SELECT YETKILI FROM FOLYOISL"_s).toString(), code);

        // The column as older databases have it.
        dm.tFolyoIsl.close();
        px.exec(u"DROP TABLE FOLYOISL"_s);
        vp::TableDef old = vp::park::tables::folyoIsl();
        for (vp::ColumnDef &c : old.columns) {
            if (c.name == u"YETKILI"_s)
                c.length = 10;
        }
        VP_VERIFY_SQL(vp::ensureTable(px.sdm().DB, old));
        VP_VERIFY_SQL(vp::park::ensureParkTables(px.sdm().DB));
        VP_VERIFY_SQL(
            dm.FolyoIslemEkle(1, QString(), 10, u"92"_s, u"b"_s, QString(), -6, u"TL"_s, -6));
        QCOMPARE(px.value(u"SELECT YETKILI FROM FOLYOISL"_s).toString(), code);
    }

    // An invoice header with the customer's data, e-invoice or e-archive by the registered
    // users' list; its lines net of VAT, the totals from all lines.
    void invoice_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("taxNumber");
        QTest::addColumn<int>("edevlet");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "registered user") << u"1234567890"_s << 1;
            vp::test::newEngineRow(e, "e-archive") << u"9876543210"_s << 2;
            vp::test::newEngineRow(e, "quote in the number") << u"1' OR '1'='1"_s << 2;
        }
    }
    void invoice()
    {
        QFETCH(QString, engine);
        QFETCH(QString, taxNumber);
        QFETCH(int, edevlet);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        px.sdm().DBSetup.execute(
            u"INSERT INTO EFATURA_FIRMA (VDNO, UNVANI) VALUES ('1234567890', N'Güneş Tur')"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('81', 'Giris', 'GR')"_s);
        dmState().FaturaTurAdi = u"ACENTA"_s;
        const QDate due(2026, 8, 15);
        const ParkInvoiceHeader header { u"Güneş Tur"_s, u"Adres 1"_s, due, u"Adres 2"_s,
            u"Kemer"_s, taxNumber, u"Giriş"_s, u"a@b.c"_s, 40, 3, 0, 77, 2 };
        const QList<ParkInvoiceLine> lines {
            { u"Yetişkin"_s, u"81"_s, 18, 118, 10, 30, u"EURO"_s },
            { u"Çocuk"_s, u"81"_s, 18, 118, 12.5, 31, u"EURO"_s },
            { u"Menü"_s, u"81"_s, 8, 54, 0, 1, u"TL"_s },
        };
        int fatId = 0;
        VP_VERIFY_SQL(fatId = dm.writeInvoice(header, lines));
        QVERIFY(fatId > 0);
        QCOMPARE(dmState().AktifFatId, fatId);
        QSqlQuery h;
        VP_VERIFY_SQL(
            h = px.sdm().DB.query(u"SELECT FATNO, TURADI, UNVANI, ADRES1, ADRES2, VD, VDNO, "_s
                                  u"ACIKLAMA, EMAIL, PGIRISID, PACENTAID, PUYEMID, CARIID, "_s
                                  u"PFATTURID, YETKILI, EDEVLETDURUM, EFATURADURUM, VADE "_s
                                  u"FROM OTEL_FATURA WHERE FATID="_s
                + QString::number(fatId)));
        QVERIFY(h.next());
        QStringList fields;
        for (int i = 0; i < 17; ++i)
            fields << h.value(i).toString();
        QCOMPARE(fields.join(u'|'),
            u"1|ACENTA|Güneş Tur|Adres 1|Adres 2|Kemer|"_s + taxNumber
                + u"|Giriş|a@b.c|40|3|0|77|2|KASA1|%1|1"_s.arg(edevlet));
        QCOMPARE(h.value(17).toDateTime().date(), due);
        QCOMPARE(headerTotals(px, fatId), u"250 40 290 22.5 0 31 TL 0"_s);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATISL WHERE GELIRGRUP='GR' AND FATID="_s
                     + QString::number(fatId)),
            3);
        QCOMPARE(px.value(u"SELECT TUTAR FROM OTEL_FATISL WHERE KDV=8"_s).toDouble(), 50.0);
        QVERIFY(px.messages().isEmpty());
    }

    // The header's VAT is figured per rate from what was collected and rounded to cents, so
    // that the invoice's total is the amount paid; the lines keep their own rounded nets.
    void invoiceTotals_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("nets");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "three tens at 18")
                << u"18:10 18:10 18:10"_s << u"25.42 4.58 30"_s << u"8.47 8.47 8.47"_s;
            // The lines' nets at 18 % add up to 95.21, the rate's net from its gross is 95.20.
            vp::test::newEngineRow(e, "mixed rates")
                << u"18:12.35 8:7.77 18:99.99 0:3"_s << u"105.39 17.72 123.11"_s
                << u"10.47 7.19 84.74 3"_s;
        }
    }
    void invoiceTotals()
    {
        QFETCH(QString, engine);
        QFETCH(QString, lines);
        QFETCH(QString, totals);
        QFETCH(QString, nets);
        VP_PARK_FIXTURE(px, engine);
        QList<ParkInvoiceLine> invoiceLines;
        for (const QString &item : lines.split(u' ')) {
            const QStringList p = item.split(u':');
            invoiceLines << ParkInvoiceLine { u"Satır"_s, u"81"_s, p[0].toInt(), p[1].toDouble() };
        }
        int fatId = 0;
        VP_VERIFY_SQL(fatId = px.dm->writeInvoice({ u"Ali Veli"_s }, invoiceLines));
        QCOMPARE(headerTotals(px, fatId).section(u' ', 0, 2), totals);
        QStringList stored;
        QSqlQuery q = px.sdm().DB.query(
            u"SELECT TUTAR FROM OTEL_FATISL WHERE FATID=%1 ORDER BY FATISLID"_s.arg(fatId));
        while (q.next())
            stored << number(q.value(0).toDouble());
        QCOMPARE(stored.join(u' '), nets);
    }

    // Every statement of an invoice write fails in turn: each time the database is as it was,
    // no header, no line and no number used up, and the posting context keeps no invoice; then
    // the write goes through and takes the first number.
    void invoiceAllOrNothing_data() { engineRows("all or nothing"); }
    void invoiceAllOrNothing()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        px.exec(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('71', 'Giris', 'GR')"_s);
        // The key counters exist already, as on a database in use.
        px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('OTEL_FATURA', 500)"_s);
        const ParkInvoiceHeader header { u"Ayşe Çınar"_s, u"Adres"_s, px.sdm().ProgramDate(), {},
            {}, u"11111111111"_s, {}, {}, 9, 0, -1, 0, 1 };
        const QList<ParkInvoiceLine> lines { { u"Park Giris Ucreti"_s, u"71"_s, 18, 10 },
            { u"Kaydiraklar"_s, u"71"_s, 8, 20 } };
        // Once in a transaction taken back, so that settings and column lists are read and only
        // the write's own statements are counted.
        {
            vp::sql::ScopedTransaction warmUp(px.sdm().DB);
            VP_VERIFY_SQL(dm.writeInvoice(header, lines));
        }
        dm.tOtel_Fatura.close();
        dm.tOtel_FatIsl.close();
        const QString before = invoiceSnapshot(px);
        int failAt = 0;
        for (;; ++failAt) {
            QVERIFY2(failAt < 100, "the write never ends");
            dmState().AktifFatId = -1;
            vp::test::FailingStatement failure(px.sdm().DB, failAt);
            bool failed = false;
            try {
                dm.writeInvoice(header, lines);
            } catch (const std::exception &) {
                failed = true;
            }
            if (!failure.fired())
                break;
            QVERIFY2(failed, qPrintable(u"passed over: "_s + failure.failedStatement()));
            QVERIFY2(invoiceSnapshot(px) == before, qPrintable(failure.failedStatement()));
            QCOMPARE(dmState().AktifFatId, -1);
            QVERIFY(!px.sdm().DB.inTransaction());
        }
        // The header, its two lines, the totals and their look-ups were each made to fail.
        QVERIFY(failAt >= 5);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATISL"_s), 2);
        QCOMPARE(px.value(u"SELECT FATNO FROM OTEL_FATURA"_s).toString(), u"1"_s);
        QCOMPARE(px.count(u"SELECT FATID FROM OTEL_FATURA"_s), 500);
        QCOMPARE(dmState().AktifFatId, 500);
        QCOMPARE(headerTotals(px, 500).section(u' ', 0, 2), u"26.99 3.01 30"_s);
    }

    // A line the engine refuses, inside the write's transaction, takes the header with it; a
    // caller's transaction around the write takes it back with the caller's own rows.
    void invoiceEngineFailure_data() { engineRows("engine failure"); }
    void invoiceEngineFailure()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        const ParkInvoiceHeader header { u"Ali Veli"_s, {}, {}, {}, {}, u"11111111111"_s };
        const QList<ParkInvoiceLine> lines { { u"Giriş"_s, u"81"_s, 18, 59 } };
        px.sdm().DB.native(u"ALTER TABLE OTEL_FATISL RENAME TO OTEL_FATISL_ESKI"_s);
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, dm.writeInvoice(header, lines));
        px.sdm().DB.native(u"ALTER TABLE OTEL_FATISL_ESKI RENAME TO OTEL_FATISL"_s);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATISL"_s), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM SAYACLAR WHERE TABLENAME='Aqua Fatura No'"_s), 0);

        {
            vp::sql::ScopedTransaction caller(px.sdm().DB);
            VP_VERIFY_SQL(dm.writeInvoice(header, lines));
            px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM) VALUES (1, 'GIRIS')"_s);
        }
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRIS"_s), 0);
        int fatId = 0;
        VP_VERIFY_SQL(fatId = dm.writeInvoice(header, lines));
        QCOMPARE(px.value(u"SELECT FATNO FROM OTEL_FATURA"_s).toString(), u"1"_s);
        QCOMPARE(headerTotals(px, fatId).section(u' ', 0, 2), u"50 9 59"_s);
    }

    // The rate of the program date from the column a setting names; TL without a look; no row,
    // an empty rate or a name that is no rate column give 0.
    void rates_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("rate");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "TL") << u"TL"_s << u"KUR1"_s << 1.0;
            vp::test::newEngineRow(e, "EURO KUR1") << u"EURO"_s << u"KUR1"_s << 35.4125;
            vp::test::newEngineRow(e, "EURO kur3") << u"EURO"_s << u"kur3"_s << 35.9;
            vp::test::newEngineRow(e, "EURO KUR2 empty") << u"EURO"_s << u"KUR2"_s << 0.0;
            vp::test::newEngineRow(e, "USD no row today") << u"USD"_s << u"KUR1"_s << 0.0;
            vp::test::newEngineRow(e, "GBP no row") << u"GBP"_s << u"KUR1"_s << 0.0;
            vp::test::newEngineRow(e, "not a rate column")
                << u"EURO"_s << u"KUR1 FROM DOVIZ --"_s << 0.0;
        }
    }
    void rates()
    {
        QFETCH(QString, engine);
        QFETCH(QString, currency);
        QFETCH(QString, column);
        QFETCH(double, rate);
        VP_PARK_FIXTURE(px, engine);
        const QDate today = px.sdm().ProgramDate();
        px.exec(
            u"INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR3) VALUES (%1, 'EURO', 35.4125, 35.9)"_s
                .arg(px.day(today)));
        px.exec(
            u"INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR3) VALUES (%1, 'USD', 32.5, 33)"_s.arg(
                px.day(today.addDays(-1))));
        QCOMPARE(KurGetir(px.sdm(), currency, column), rate);
        QVERIFY(px.messages().isEmpty());
    }

    // The balance of a card holder: the person of an open park folio and the sum of the
    // person's lines; a guest of the hotel with the folio's lines less its credit limit, after
    // which the postings go to the hotel database until a park card is looked up.
    void balances_data() { engineRows("balances"); }
    void balances()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        VP_TEST_DATABASE(hotelDb, engine);
        TFDM &dm = *px.dm;
        TFSDM &sdm = px.sdm();
        const QDate today = sdm.ProgramDate();
        px.exec(u"INSERT INTO RES (KNO, DURUM, CITARIHI) VALUES (1, 'I', %1)"_s.arg(px.day(today)));
        px.exec(u"INSERT INTO RES (KNO, DURUM, CITARIHI) VALUES (2, 'O', %1)"_s.arg(
            px.day(today.addDays(-1))));
        px.exec(u"INSERT INTO REZKISI (REZKISIID, KNO, AD, SOYAD, MKARTNO) "_s
                u"VALUES (5, 2, 'Eski', 'Kisi', '20000001')"_s);
        px.exec(u"INSERT INTO REZKISI (REZKISIID, KNO, AD, SOYAD, MKARTNO) "_s
                u"VALUES (6, 1, N'Ayşe', N'Çınar', '20000001')"_s);
        px.exec(u"INSERT INTO REZKISI (REZKISIID, KNO, AD, SOYAD, MKARTNO) "_s
                u"VALUES (7, 1, 'Yeni', 'Kart', '20000002')"_s);
        for (const auto &[recId, borc] : QList<std::pair<int, QString>> {
                 { 6, u"-250.10"_s }, { 6, u"100"_s }, { 6, u"30.05"_s }, { 5, u"-999"_s } })
            px.exec(
                u"INSERT INTO FOLYOISL (RECID, FOLYONO, BORC) VALUES (%1, 1, %2)"_s.arg(recId).arg(
                    borc));

        // The hotel's front office: its own database with the same folio tables.
        sdm.DBEnt.onBeforeConnect = {};
        sdm.DBEnt.onAfterConnect = {};
        sdm.DBEnt.setSettings(hotelDb->settings());
        VP_VERIFY_SQL(sdm.DBEnt.ensureOpen());
        VP_VERIFY_SQL(vp::park::ensureParkTables(sdm.DBEnt));
        sdm.DBEnt.execute(
            u"INSERT INTO RES (KNO, DURUM, ODANO, HLIMITI) VALUES (900, 'I', '214', 500)"_s);
        sdm.DBEnt.execute(u"INSERT INTO REZKISI (REZKISIID, KNO, AD, SOYAD, MKARTNO) "_s
                          u"VALUES (31, 900, 'Otel', 'Misafir', '40000001')"_s);
        for (const auto &[kisiNo, borc] : QList<std::pair<QString, QString>> {
                 { u"'B'"_s, u"120.40"_s }, { u"NULL"_s, u"80"_s }, { u"'A'"_s, u"1000"_s } })
            sdm.DBEnt.execute(
                u"INSERT INTO FOLYOISL (FOLYONO, KISINO, BORC) VALUES (900, %1, %2)"_s.arg(
                    kisiNo, borc));

        bool found = false;
        VP_VERIFY_SQL(found = BakiyeBul(dm, u"20000001"_s));
        QVERIFY(found);
        TDDSet &b = dm.tBakiye;
        QCOMPARE(b.recordCount(), 1);
        QCOMPARE(b.fieldByName(u"REZKISIID"_s).AsInteger(), 6);
        QCOMPARE(b.fieldByName(u"PSUBEID"_s).AsInteger(), int(vp::park::SubePark));
        QCOMPARE(b.fieldByName(u"KNO"_s).AsInteger(), 1);
        QCOMPARE(b.fieldByName(u"AD"_s).AsString(), u"Ayşe"_s);
        QCOMPARE(b.fieldByName(u"MKARTNO"_s).AsString(), u"20000001"_s);
        QCOMPARE(Yuvarla2(b.fieldByName(u"BAKIYE"_s).AsFloat()), -120.05);
        QCOMPARE(dm.tFolyoIsl.connection(), &sdm.DB);

        VP_VERIFY_SQL(found = BakiyeBul(dm, u"20000002"_s));
        QVERIFY(found);
        QCOMPARE(b.fieldByName(u"BAKIYE"_s).AsFloat(), 0.0);

        VP_VERIFY_SQL(found = BakiyeBul(dm, u"40000001"_s));
        QVERIFY(found);
        QCOMPARE(b.fieldByName(u"REZKISIID"_s).AsInteger(), 31);
        QCOMPARE(b.fieldByName(u"PSUBEID"_s).AsInteger(), int(vp::park::SubeOtel));
        QCOMPARE(b.fieldByName(u"ODANO"_s).AsString(), u"214"_s);
        QCOMPARE(Yuvarla2(b.fieldByName(u"BAKIYE"_s).AsFloat()), -299.6);
        QCOMPARE(dm.tFolyoIsl.connection(), &sdm.DBEnt);

        // The next posting goes to the hotel's folio.
        dmState().AktifKisiId = 31;
        VP_VERIFY_SQL(dm.FolyoIslemEkle(
            0, QString(), 900, u"92"_s, u"Harcama"_s, QString(), 20, u"TL"_s, 20));
        QCOMPARE(sdm.DBEnt.scalar(u"SELECT COUNT(*) FROM FOLYOISL"_s).toInt(), 4);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s), 4);

        // A card held nowhere, and a park card again: the postings go back to the park.
        VP_VERIFY_SQL(found = BakiyeBul(dm, u"40000001"_s));
        VP_VERIFY_SQL(found = BakiyeBul(dm, u"3' OR '1'='1"_s));
        QVERIFY(!found);
        QCOMPARE(dm.tFolyoIsl.connection(), &sdm.DB);
        VP_VERIFY_SQL(found = BakiyeBul(dm, u"20000001"_s));
        QVERIFY(found);
        QCOMPARE(dm.tFolyoIsl.connection(), &sdm.DB);
        QVERIFY(px.messages().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstTfdmIslem)
#include "tst_tfdm_islem.moc"
