// The park data module on a live shared module: its datasets, new-record rules, batch posting,
// park settings, the folio lookups, the right-level check, rounding, record copying and the
// report runner, on SQLite and PostgreSQL.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "park/anahtar.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "tests/park/parkfixture.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using vp::test::engineRows;
using vp::test::ParkFixture;

// Checks the park data module row by row: each `_data` slot crosses its cases with the test
// engines, and the slot of the same name builds a fixture for the fetched engine. Through the
// fixture a test reaches the module (`px.dm`), the shared module with its database (`px.sdm()`)
// and the messages shown to the user (`px.core.ui`). Rows are mostly seeded by plain SQL and
// results are mostly read back by plain SQL, so that the datasets are not checked only against
// themselves. Two states live outside the fixture: the login, set again before each row, and
// `dmState()`, which the tests fill where a rule reads it.
class TstTfdm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // Qt Test calls this before each data row, not once per slot, so the level 2 that
    // rightLevelAndReports sets cannot reach the next row.
    void init()
    {
        // The reset comes first, because it would wipe the values set below. The user id 12 is
        // expected again as ADD_USERID of a new invoice header, and level 7 lies above the limit
        // of 3 that reports ask for.
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
    }

    // Every dataset of the module opens on a new company database; the creation reopens the
    // agencies, nationalities and membership lists.
    void datasetsOpen_data() { engineRows("datasets"); }
    void datasetsOpen()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        px.exec(u"INSERT INTO PACENTA (ACENTAID, KODU, UNVANI) VALUES (1, 'A1', N'Güneş Tur')"_s);
        // Three stock rows differ in TURU, and the dataset is expected to list two of them, so the
        // count further down holds only while the dataset filters by itself.
        px.exec(u"INSERT INTO STOK (STOKID, KODU, ADI, TURU) VALUES (1, 'S1', 'Tost', 'Mamul')"_s);
        px.exec(u"INSERT INTO STOK (STOKID, KODU, ADI, TURU) VALUES (2, 'S2', 'Un', 'Hammadde')"_s);
        px.exec(
            u"INSERT INTO STOK (STOKID, KODU, ADI, TURU) VALUES (3, 'S3', 'Hamur', 'YariMamul')"_s);
        px.exec(u"INSERT INTO KAYIPKART (KARTNO) VALUES ('10000001')"_s);
        // Runs after the inserts, so that the agency list it opens already holds the row counted
        // below.
        VP_VERIFY_SQL(dm.DataModuleCreate());
        QVERIFY(dm.tPAcenta.isActive());
        QCOMPARE(dm.tPAcenta.recordCount(), 1);
        QVERIFY(dm.tUyruk.isActive());
        QVERIFY(dm.tPUyeGrup.isActive());
        QVERIFY(dm.tPUyeFiyat.isActive());
        // These datasets are opened one by one. The table name goes into the failure text because
        // every turn of the loop fails on the same source line.
        for (TDDSet *set : { &dm.tSehir, &dm.tDoviz, &dm.tDovizIsl, &dm.tUser, &dm.tOtel_Fatura,
                 &dm.tOtel_FatIsl, &dm.tFolyoIsl, &dm.tDepo, &dm.tGelirGrubu, &dm.tRezKisi,
                 &dm.tGirisKart, &dm.tRezKisiVirodora, &dm.tStok, &dm.tKayipKart, &dm.tDepart,
                 &dm.tGiris, &dm.tOnlineBilet, &dm.tPFatTur }) {
            VP_VERIFY_SQL(set->open());
            QVERIFY2(set->isActive(), qPrintable(set->eTableName));
        }
        VP_VERIFY_SQL(dm.qOnlineBilet.open());
        // The ticket query can be read but takes no new rows: append() ends in SilentAbort instead
        // of entering insert state.
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, dm.qOnlineBilet.append());
        QCOMPARE(dm.tStok.recordCount(), 2);
        // The lost-card dataset only appends; it never lists the cards.
        QCOMPARE(dm.tKayipKart.recordCount(), 0);
    }

    // The online-ticket view spells out the persons of a ticket's code and where it was used.
    void onlineTicketView_data() { engineRows("online tickets"); }
    void onlineTicketView()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(px.dm->DataModuleCreate());
        const QDate day(2026, 7, 1);
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ILKTARIH) VALUES (40, 'GIRIS', %1)"_s.arg(
            px.day(day)));
        // Each code tries one branch of the view. The first two letters decide G, where GG gives
        // "Gunluk" and XX gives nothing, and the third character comes out as GUN. The fourth
        // character, Y or C, together with the last, L or M, picks one of the four person flags. A
        // Z or an X in those places matches none.
        const QStringList codes { u"GG1Y000L"_s, u"XX2Y000M"_s, u"GG3C000L"_s, u"GG4C000M"_s,
            u"GG5Z000L"_s, u"GG6Y000X"_s };
        // The ids follow the list from 1, so ORDER BY ONLINEBILETID returns the rows in the order
        // of `codes` and of `expected`.
        for (int i = 0; i < codes.size(); ++i)
            px.exec(
                u"INSERT INTO ONLINEBILET (ONLINEBILETID, PROMKODU, GIRISHAKKI, KALAN) VALUES (%1, '%2', 1, 1)"_s
                    .arg(i + 1)
                    .arg(codes.at(i)));
        // Only ticket 1 is tied to an entry, number 40. The other five must still appear in the
        // view, with GIRISID -1 and neither a used code nor a date.
        px.exec(
            u"INSERT INTO GIRISPROM (GIRISPROMID, GIRISPROMKODU, ONLINEBILETID, KULGIRISID) VALUES (1, 'GG1Y000L', 1, 40)"_s);
        QSqlQuery q;
        VP_VERIFY_SQL(
            q = px.sdm().DB.query(
                u"SELECT ONLINEBILETID, G, GUN, KISI, KISIM, CCK, CCKM, GIRISID, "_s
                u"GIRISPROMKODU, ILKTARIH FROM QAQ_ONLINEBILET ORDER BY ONLINEBILETID"_s));
        // The four digits are KISI, KISIM, CCK and CCKM. GG3C000L, for example, gives GUN 3 and
        // 0010, because C with L is CCK. The blanks at the end of the unused rows belong to the
        // text: they stand before the empty code and the empty date.
        const QStringList expected { u"1 Gunluk 1 1000 40 GG1Y000L 2026-07-01"_s,
            u"2  2 0100 -1  "_s, u"3 Gunluk 3 0010 -1  "_s, u"4 Gunluk 4 0001 -1  "_s,
            u"5 Gunluk 5 0000 -1  "_s, u"6 Gunluk 6 0000 -1  "_s };
        QStringList rows;
        while (q.next()) {
            // The first arg() fills %1 to %9 in one pass and leaves %10 for the second. A missing
            // ILKTARIH becomes an invalid date, whose text is empty.
            rows << u"%1 %2 %3 %4%5%6%7 %8 %9 %10"_s
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                            q.value(6).toString(), q.value(7).toString(), q.value(8).toString())
                        .arg(q.value(9).toDateTime().date().toString(Qt::ISODate));
        }
        QCOMPARE(rows, expected);
    }

    // The entry-card list view: one row per card of an entry, the agency or the member as the
    // customer, the walk-in flag and the person type's name.
    void entryCardView_data() { engineRows("entry cards"); }
    void entryCardView()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(px.dm->DataModuleCreate());
        px.exec(
            u"INSERT INTO PACENTA (ACENTAID, KODU, UNVANI, ISMUNF) VALUES (1, 'A1', N'Güneş Tur', 0)"_s);
        // The flag is 0 here, yet the card of this agency is expected with ISMUNF 1: the name
        // alone makes it a walk-in. The next agency is the opposite case, with a plain name and
        // the flag set.
        px.exec(
            u"INSERT INTO PACENTA (ACENTAID, KODU, UNVANI, ISMUNF) VALUES (2, 'YM', N'YERLİ MÜNFERİT', 0)"_s);
        px.exec(
            u"INSERT INTO PACENTA (ACENTAID, KODU, UNVANI, ISMUNF) VALUES (3, 'W', N'Kapı', 1)"_s);
        px.exec(u"INSERT INTO PUYE (PUYENO, ADI, SOYADI) VALUES (55, N'Ali', N'Veli')"_s);
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ACENTAID) VALUES (1, 'GIRIS', 1)"_s);
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ACENTAID) VALUES (2, 'GIRIS', 2)"_s);
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ACENTAID) VALUES (3, 'GIRIS', 3)"_s);
        // Entry 4 has no agency, so its customer must come from the member on the card: PUYENO 55
        // as the code, and ADI and SOYADI joined without a blank as "AliVeli".
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ACENTAID) VALUES (4, 'GIRIS', 0)"_s);
        px.exec(
            u"INSERT INTO GIRISKART (GIRISID, KARTNO, KISITIP, PUYENO) VALUES (1, '10000001', 1, 0)"_s);
        px.exec(
            u"INSERT INTO GIRISKART (GIRISID, KARTNO, KISITIP, PUYENO) VALUES (1, '10000002', 8, 0)"_s);
        px.exec(
            u"INSERT INTO GIRISKART (GIRISID, KARTNO, KISITIP, PUYENO) VALUES (2, '10000003', 3, 0)"_s);
        // Person type 9 has no name in the view. The card must still be listed, with KISITURU
        // null.
        px.exec(
            u"INSERT INTO GIRISKART (GIRISID, KARTNO, KISITIP, PUYENO) VALUES (3, '10000004', 9, 0)"_s);
        px.exec(
            u"INSERT INTO GIRISKART (GIRISID, KARTNO, KISITIP, PUYENO) VALUES (4, '10000005', 2, 55)"_s);
        // A member card carried to the next day belongs to no entry and is not listed.
        px.exec(
            u"INSERT INTO GIRISKART (GIRISID, KARTNO, KISITIP, PUYENO) VALUES (0, '10000006', 1, 55)"_s);
        QSqlQuery q;
        VP_VERIFY_SQL(
            q = px.sdm().DB.query(u"SELECT KARTNO, ACENTEKODU, ACENTEUNVANI, ISMUNF, KISITURU "_s
                                  u"FROM QAQ_GIRISKART ORDER BY KARTNO"_s));
        QStringList rows;
        while (q.next()) {
            // A null type is written as "-", so that it cannot be mistaken for an empty name.
            rows << u"%1|%2|%3|%4|%5"_s.arg(q.value(0).toString(), q.value(1).toString(),
                q.value(2).toString(), q.value(3).toString(),
                q.value(4).isNull() ? u"-"_s : q.value(4).toString());
        }
        // Five of the six cards are expected. The names show the types used: 1 is Kisi, 2 Cocuk, 3
        // Kisi Menulu and 8 Free Cck Menulu.
        const QStringList expected { u"10000001|A1|Güneş Tur|0|Kisi"_s,
            u"10000002|A1|Güneş Tur|0|Free Cck Menulu"_s,
            u"10000003|YM|YERLİ MÜNFERİT|1|Kisi Menulu"_s, u"10000004|W|Kapı|1|-"_s,
            u"10000005|55|AliVeli|0|Cocuk"_s };
        QCOMPARE(rows, expected);
    }

    // A walk-in agency is told by its flag or by "Münferit" in its name, in any case and with
    // or without Turkish letters, alike on every engine.
    void walkInAgencies_data()
    {
        // The engine column has to be added first: newEngineRow() starts the row with the engine,
        // and Qt Test takes the streamed values in the order of the columns.
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("name");
        // Kept as text because it is pasted into the INSERT as it stands, which lets a row store
        // NULL as well as 0 or 1.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("walkIn");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "mixed case") << u"Yerli Münferit"_s << u"NULL"_s << 1;
            vp::test::newEngineRow(e, "capitals") << u"YERLİ MÜNFERİT"_s << u"0"_s << 1;
            vp::test::newEngineRow(e, "no Turkish letters")
                << u"Yabanci Munferit"_s << u"NULL"_s << 1;
            vp::test::newEngineRow(e, "lower case") << u"münferit satış"_s << u"0"_s << 1;
            vp::test::newEngineRow(e, "dotless capital") << u"MÜNFERIT"_s << u"0"_s << 1;
            vp::test::newEngineRow(e, "flag") << u"Kapı"_s << u"1"_s << 1;
            vp::test::newEngineRow(e, "other agency") << u"Güneş Tur"_s << u"0"_s << 0;
            // The whole word has to be there: "Münfer" alone does not make a walk-in.
            vp::test::newEngineRow(e, "part of the word") << u"Münfer Tur"_s << u"NULL"_s << 0;
        }
    }
    void walkInAgencies()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, flag);
        QFETCH(int, walkIn);
        VP_PARK_FIXTURE(px, engine);
        // The views are enough here, so they are made directly and no dataset is opened.
        VP_VERIFY_SQL(vp::park::ensureParkViews(px.sdm()));
        // The name is quoted by SqlQuote and marked with N for its Turkish letters, while the flag
        // stays bare. The row "flag" thus ends in N'Kapı', 1) and the row "mixed case" in a real
        // NULL.
        px.exec(u"INSERT INTO PACENTA (ACENTAID, KODU, UNVANI, ISMUNF) VALUES (1, 'A1', N"_s
            + SqlQuote(name) + u", "_s + flag + u')');
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ACENTAID) VALUES (1, 'GIRIS', 1)"_s);
        px.exec(
            u"INSERT INTO GIRISKART (GIRISID, KARTNO, KISITIP, PUYENO) VALUES (1, '1', 1, 0)"_s);
        // There is one entry with one card, so the view has a single row and count() returns its
        // ISMUNF value, not a number of rows.
        QCOMPARE(px.count(u"SELECT ISMUNF FROM QAQ_GIRISKART"_s), walkIn);
    }

    // A database whose entry-card view was made before gets the view of this version.
    void entryCardViewUpgrade_data() { engineRows("view upgrade"); }
    void entryCardViewUpgrade()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        // Puts a view of the same name in place that yields one constant row with GIRISID 0.
        // ensureParkViews() has to replace it; finding the name already there must not be enough.
        VP_VERIFY_SQL(QVERIFY(px.sdm().RecreateDbView(
            u"1"_s, u"QAQ_GIRISKART"_s, u"SELECT 0 AS GIRISID, 0 AS ISMUNF"_s)));
        VP_VERIFY_SQL(vp::park::ensureParkViews(px.sdm()));
        px.exec(
            u"INSERT INTO PACENTA (ACENTAID, KODU, UNVANI) VALUES (1, 'YM', N'Yerli Münferit')"_s);
        // The query below asks for entry 7, which the constant view can never return, so a 1
        // proves that the view was replaced. The entry has no card, so the view is also expected
        // to keep entries without cards.
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ACENTAID) VALUES (7, 'GIRIS', 1)"_s);
        QCOMPARE(px.count(u"SELECT ISMUNF FROM QAQ_GIRISKART WHERE GIRISID=7"_s), 1);
    }

    // Batch datasets keep their posts until they are sent, and send them all at once; read-only
    // datasets refuse changes.
    void batchAndReadOnly_data() { engineRows("batch"); }
    void batchAndReadOnly()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        // Callers must send these datasets with ApplyBatch(): post() alone leaves the rows in
        // memory. eTransaction() is checked along with the lock type, as sending all at once
        // depends on both.
        for (TDDSet *set : { &dm.tFolyoIsl, &dm.tRezKisi, &dm.tGirisKart, &dm.tRezKisiVirodora,
                 &dm.tKayipKart, &dm.tGiris, &dm.tOnlineBilet }) {
            QCOMPARE(set->lockType(), vp::LockType::BatchOptimistic);
            QVERIFY(set->eTransaction());
        }
        // The invoice header is no batch dataset: its post() writes to the table at once, which
        // invoiceHeaderRule relies on when it reads FATNO back right after it.
        QCOMPARE(dm.tOtel_Fatura.lockType(), vp::LockType::Optimistic);

        VP_VERIFY_SQL(dm.tKayipKart.open());
        for (const QString &card : { u"20000001"_s, u"20000002"_s }) {
            dm.tKayipKart.append();
            dm.tKayipKart.fieldByName(u"KARTNO"_s).setValue(card);
            dm.tKayipKart.post();
        }
        // Both cards are posted, but the table is read past the dataset and must still be empty.
        // Only the ApplyBatch() below brings the count to 2.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM KAYIPKART"_s), 0);
        VP_VERIFY_SQL(TFDM::ApplyBatch(dm.tKayipKart));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM KAYIPKART"_s), 2);

        // Gives the agency list a record, so that edit() and deleteRecord() below are refused
        // because the dataset is read-only and not because it is empty.
        px.exec(u"INSERT INTO PACENTA (ACENTAID, KODU) VALUES (1, 'A1')"_s);
        for (TDDSet *set : { &dm.tPAcenta, &dm.tDoviz, &dm.tPFatTur }) {
            VP_VERIFY_SQL(set->open());
            QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, set->append());
        }
        dm.tPAcenta.first();
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, dm.tPAcenta.edit());
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, dm.tPAcenta.deleteRecord());
        // The row is still there, so the refused delete did not touch the table before it threw.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PACENTA"_s), 1);
    }

    // A new invoice header takes the program date, the next invoice number and the module's
    // invoice type; a cancelled header does not give its number back.
    void invoiceHeaderRule_data() { engineRows("invoice header"); }
    void invoiceHeaderRule()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        // Has to be set before append(), since the new-record rule copies it into TURADI at that
        // moment.
        dmState().FaturaTurAdi = u"MÜNFERİT"_s;
        TDDSet &f = dm.tOtel_Fatura;
        VP_VERIFY_SQL(f.open());
        VP_VERIFY_SQL(f.append());
        QCOMPARE(f.fieldByName(u"FATNO"_s).AsString(), u"1"_s);
        // Number 1 was taken from the counter when the record was appended, not when it is posted,
        // so cancelling leaves a gap and the next header gets 2.
        f.cancel();
        VP_VERIFY_SQL(f.append());
        QCOMPARE(f.fieldByName(u"FATNO"_s).AsString(), u"2"_s);
        // TARIH follows the program date of the shared module, while ADD_DATE below follows the
        // clock of the computer. The two may differ and must not be swapped.
        QCOMPARE(f.fieldByName(u"TARIH"_s).AsDateTime().date(), px.sdm().ProgramDate());
        QCOMPARE(f.fieldByName(u"FISDURUMID"_s).AsInteger(), 0);
        QCOMPARE(f.fieldByName(u"KUR"_s).AsFloat(), 1.0);
        QCOMPARE(f.fieldByName(u"TURADI"_s).AsString(), u"MÜNFERİT"_s);
        QCOMPARE(f.fieldByName(u"ULKEKODU"_s).AsString(), u"TR"_s);
        QCOMPARE(f.fieldByName(u"DOVIZ"_s).AsString(), u"TL"_s);
        QCOMPARE(f.fieldByName(u"ADD_DATE"_s).AsDateTime().date(), QDate::currentDate());
        QCOMPARE(f.fieldByName(u"ADD_USERID"_s).AsInteger(), 12);
        f.fieldByName(u"UNVANI"_s).setValue(u"Ayşe Çınar"_s);
        VP_VERIFY_SQL(f.post());
        // The key is known to the dataset straight after post(), without reopening it, so lines
        // can be tied to the header.
        QVERIFY(f.fieldByName(u"FATID"_s).AsInteger() > 0);
        QCOMPARE(px.sdm().DB.scalar(u"SELECT FATNO FROM OTEL_FATURA"_s).toString(), u"2"_s);
        // The counter holds the next free number. 1 went to the cancelled header and 2 to the
        // posted one, so 3 is stored.
        QCOMPARE(px.sdm()
                     .DB.scalar(u"SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='Aqua Fatura No'"_s)
                     .toInt(),
            3);
        // Top 1: the dataset is for appending and reads one row at most.
        VP_VERIFY_SQL(f.append());
        // This second posted header makes two rows in the table, and without it the one-row limit
        // would not show after the reopening.
        f.fieldByName(u"UNVANI"_s).setValue(u"B"_s);
        VP_VERIFY_SQL(f.post());
        VP_VERIFY_SQL(TDDSet::ReopenDataSet(f));
        QCOMPARE(f.recordCount(), 1);
    }

    // The other new-record rules: invoice lines in TL, entry cards on the program date, park
    // person data of the module's folio kind.
    void otherNewRecordRules_data() { engineRows("new rows"); }
    void otherNewRecordRules()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        const QDate day = px.sdm().ProgramDate();

        VP_VERIFY_SQL(dm.tOtel_FatIsl.open());
        dm.tOtel_FatIsl.append();
        QCOMPARE(dm.tOtel_FatIsl.fieldByName(u"DOVIZ"_s).AsString(), u"TL"_s);
        // Drops the appended line again, as only the currency set by the rule matters here.
        dm.tOtel_FatIsl.cancel();

        VP_VERIFY_SQL(dm.tGirisKart.open());
        dm.tGirisKart.append();
        QCOMPARE(dm.tGirisKart.fieldByName(u"ILKTARIH"_s).AsDateTime().date(), day);
        QCOMPARE(dm.tGirisKart.fieldByName(u"SONTARIH"_s).AsDateTime().date(), day);
        dm.tGirisKart.fieldByName(u"KARTNO"_s).setValue(u"10000001"_s);
        dm.tGirisKart.post();
        VP_VERIFY_SQL(TFDM::ApplyBatch(dm.tGirisKart));
        // The dates are compared in SQL through px.day(), which writes the date as the engine in
        // use expects it, so the stored value is checked and not only the field in memory.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART WHERE ILKTARIH="_s + px.day(day)
                     + u" AND SONTARIH="_s + px.day(day)),
            1);

        // The rule reads the folio kind from the module state when the record is appended. This
        // constant is stored as 3, the value expected in the field and in the table.
        dmState().YeniKisiFolyoTuru = vp::park::FolyoYabanciMunferit;
        VP_VERIFY_SQL(dm.tRezKisiVirodora.open());
        dm.tRezKisiVirodora.append();
        QCOMPARE(dm.tRezKisiVirodora.fieldByName(u"PFOLYOTURID"_s).AsInteger(), 3);
        QCOMPARE(dm.tRezKisiVirodora.fieldByName(u"ADD_DATE"_s).AsDateTime().date(),
            QDate::currentDate());
        // The park record needs the id of its person, which the rule does not supply. 5 is simply
        // the id the query below looks for.
        dm.tRezKisiVirodora.fieldByName(u"REZKISIID"_s).setValue(5);
        dm.tRezKisiVirodora.post();
        VP_VERIFY_SQL(TFDM::ApplyBatch(dm.tRezKisiVirodora));
        QCOMPARE(px.count(u"SELECT PFOLYOTURID FROM REZKISIVIRODORA WHERE REZKISIID=5"_s), 3);
    }

    // The park settings: missing ones are stored with their defaults under their exact names.
    void settingsDefaults_data() { engineRows("settings"); }
    void settingsDefaults()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        // Each of the three calls fills its own part of `Ayarlar` and stores what it finds missing
        // in CONFIG, so all three have to run before the checks.
        VP_VERIFY_SQL(dm.ReadParkPercentages());
        VP_VERIFY_SQL(dm.ReadSeasonAndRateSettings());
        VP_VERIFY_SQL(dm.ReadDepartmentCodesAndFees());
        const ParkSettings &a = dmState().Ayarlar;
        QCOMPARE(a.ParkKullanimYuzdesi, 70);
        QCOMPARE(a.ParkGirisYuzdesi, 30);
        QCOMPARE(a.SezonSonuTarihi, u"31.10.2016"_s);
        QCOMPARE(a.KrediKurKolonu, u"KUR1"_s);
        QCOMPARE(a.GirisKurKolonu, u"KUR3"_s);
        QCOMPARE(a.YabanciMunferitAcentaId, u"-1"_s);
        QCOMPARE(a.YerliMunferitAcentaId, u"-1"_s);
        // The codes are joined in this order into one text, so two codes that change places fail
        // just as a wrong one does.
        const QStringList codes { a.DepartmanKoduNakit, a.DepartmanKoduVisa,
            a.OtelDepartmanKoduNakit, a.OtelDepartmanKoduVisa, a.DepartmanKoduKredi,
            a.DepartmanKoduDolapAnahtari, a.DepartmanKoduUyeKayit, a.DepartmanKoduSahadaKalanGeliri,
            a.DepartmanKoduAcentaGiris, a.DepartmanKoduAcentaMenu, a.DepartmanKoduKayipKart,
            a.DepartmanKoduMunferitGiris, a.DepartmanKoduMunferitPark,
            a.DepartmanKoduYMunferitGiris, a.DepartmanKoduYMunferitPark };
        QCOMPARE(codes.join(u','), u"90,91,98,99,92,60,78,79,81,83,50,71,72,74,75"_s);
        QCOMPARE(a.AnahtarDepozitoUcreti, u"10"_s);
        QCOMPARE(a.KayipAnahtarUcreti, u"5"_s);
        QCOMPARE(a.KayipKartUcreti, u"5"_s);
        // One row for each of the fifteen codes above: each default is stored, and none twice
        // under a second spelling of its key.
        QCOMPARE(
            px.count(u"SELECT COUNT(*) FROM CONFIG WHERE SECTIONSTR='Departman Kodlari'"_s), 15);
        QCOMPARE(px.sdm()
                     .DB
                     .scalar(u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='Departman Kodlari' "
                             u"AND KEYNAME='Departman Kodu Y. Munferit Park'"_s)
                     .toString(),
            u"75"_s);
        QCOMPARE(px.sdm()
                     .DB
                     .scalar(u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='Park Giris' "
                             u"AND KEYNAME='Folyo Islem Park Kullanim Yuzdesi'"_s)
                     .toString(),
            u"70"_s);
        QCOMPARE(
            px.count(
                u"SELECT COUNT(*) FROM CONFIG WHERE SECTIONSTR='Kredi Yukleme' AND KEYNAME='Doviz Kuru'"_s),
            1);
        // ParkYuzdeKontrol() returns true when the percentages are refused. The defaults 70 and 30
        // add up to 100, so it returns false and shows no message.
        QVERIFY(!dm.ParkYuzdeKontrol());
        QVERIFY(px.core.ui.messages.isEmpty());
    }

    // Percentages that do not add up to 100 are reported and refused; a value that is no whole
    // number stops the reading.
    void percentages_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("refused");
        for (const QString &e : vp::test::testEngines()) {
            // 60 and 30 make 90 and are refused, 40 and 60 make 100 and pass. Both pairs differ
            // from the defaults 70 and 30, so a reader that ignored the stored values would fail.
            vp::test::newEngineRow(e, "60 and 30") << u"60"_s << u"30"_s << true << true;
            vp::test::newEngineRow(e, "40 and 60") << u"40"_s << u"60"_s << true << false;
            vp::test::newEngineRow(e, "not a number") << u"yetmis"_s << u"30"_s << false << false;
        }
    }
    void percentages()
    {
        QFETCH(QString, engine);
        QFETCH(QString, usage);
        QFETCH(QString, entry);
        QFETCH(bool, readable);
        QFETCH(bool, refused);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        // Both values are written before the reading, as a missing setting would be filled with
        // its default.
        px.sdm().WriteConfigValue(u"Park Giris"_s, u"Folyo Islem Park Kullanim Yuzdesi"_s, usage);
        px.sdm().WriteConfigValue(u"Park Giris"_s, u"Folyo Islem Park Giris Yuzdesi"_s, entry);
        if (!readable) {
            // The text "yetmis" must not turn into 0 or into the default. The reading throws, and
            // the sum is not checked after that.
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, dm.ReadParkPercentages());
            return;
        }
        VP_VERIFY_SQL(dm.ReadParkPercentages());
        QCOMPARE(dm.ParkYuzdeKontrol(), refused);
        const QStringList expected = refused
            ? QStringList { u"Park Kullanım Yüzdesi ile Park Giris Yüzdesi Toplamı yanlış"_s }
            : QStringList();
        // The whole list is compared, so a second message would fail as well as a missing one.
        QCOMPARE(px.core.ui.messages, expected);
    }

    // The fees are amounts with the decimal comma or the point; a fee that is no amount stops
    // the reading with a message that names the setting, so that no key goes out for nothing.
    void fees_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("readable");
        const QString deposit = u"Anahtar Depozito Ucreti"_s;
        for (const QString &e : vp::test::testEngines()) {
            // Fixes the order of the values to that of the columns and adds the engine to each
            // case. It holds `e` by reference, which is fine because it is used only within the
            // same turn of the loop.
            auto row = [&e](const char *name, const QString &section, const QString &key,
                           const QString &stored, double amount, bool readable) {
                vp::test::newEngineRow(e, name) << section << key << stored << amount << readable;
            };
            row("deposit with a comma", u"Anahtar"_s, deposit, u"10,50"_s, 10.5, true);
            row("deposit with a point", u"Anahtar"_s, deposit, u"10.50"_s, 10.5, true);
            row("deposit with blanks", u"Anahtar"_s, deposit, u" 7 "_s, 7, true);
            row("deposit in words", u"Anahtar"_s, deposit, u"on lira"_s, 0, false);
            row("deposit empty", u"Anahtar"_s, deposit, QString(), 0, false);
            row("deposit negative", u"Anahtar"_s, deposit, u"-10"_s, 0, false);
            // A separator for thousands is refused, not guessed at: "1.000,50" could otherwise end
            // up as 1 or as 1000.5.
            row("deposit with thousands", u"Anahtar"_s, deposit, u"1.000,50"_s, 0, false);
            row("lost key with a comma", u"Anahtar"_s, u"Kayip Anahtar Ucreti"_s, u"2,5"_s, 2.5,
                true);
            row("lost card with its currency", u"Kart"_s, u"Kayip Kart Ucreti"_s, u"5 TL"_s, 0,
                false);
        }
    }
    void fees()
    {
        QFETCH(QString, engine);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(double, amount);
        QFETCH(bool, readable);
        VP_PARK_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        px.sdm().WriteConfigValue(section, key, stored);
        if (!readable) {
            // Written out as try and catch because the text of the exception matters too. QFAIL is
            // reached only when nothing was thrown.
            try {
                dm.ReadDepartmentCodesAndFees();
                QFAIL("a fee that is no amount was read");
            } catch (const std::invalid_argument &e) {
                const QString message = QString::fromUtf8(e.what());
                // The setting stands in double quotes and its value in single ones, as in "Anahtar
                // Depozito Ucreti" and 'on lira', so the user can see which entry to correct.
                QVERIFY2(
                    message.contains(u'"' + key + u'"') && message.contains(u'\'' + stored + u'\''),
                    qPrintable(message));
            }
            return;
        }
        VP_VERIFY_SQL(dm.ReadDepartmentCodesAndFees());
        const ParkSettings &a = dmState().Ayarlar;
        // The deposit is read through LockerKeyRules and the two other fees through ParkSettings,
        // so both ways from the stored text to an amount are covered.
        const double read = key == u"Anahtar Depozito Ucreti"_s
            ? vp::park::LockerKeyRules(dm).depositAmount()
            : key == u"Kayip Anahtar Ucreti"_s ? a.lostKeyFee()
                                               : a.lostCardFee();
        QCOMPARE(read, amount);
    }

    // The daily folio, its collective person and a card holder are found by their SQL lookups.
    void folioLookups_data() { engineRows("lookups"); }
    void folioLookups()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        const QDate today = px.sdm().ProgramDate();
        const QDate yesterday = today.addDays(-1);
        // GunlukFolyoBul() is given only a date and takes the room code from the module state, so
        // the code has to be set first.
        dmState().GunlukOdaKodu = vp::park::GunlukOdaKoduText;
        px.exec(
            u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (10, 'O', 'TKARTGUN', %1)"_s.arg(
                px.day(yesterday)));
        px.exec(
            u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (11, 'I', 'TKARTSEZON', %1)"_s
                .arg(px.day(today)));
        // Neither folio fits: 10 has the daily room but ends yesterday, and 11 ends today but
        // belongs to another room. 0 means that nothing was found.
        QCOMPARE(GunlukFolyoBul(px.sdm(), today), 0);
        px.exec(
            u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (12, 'I', 'TKARTGUN', %1)"_s.arg(
                px.day(today)));
        QCOMPARE(GunlukFolyoBul(px.sdm(), today), 12);
        // Folio 10 is found although its DURUM is 'O': this lookup goes by room and date and does
        // not ask whether the folio is still open.
        QCOMPARE(GunlukFolyoBul(px.sdm(), yesterday), 10);

        // GunlukFolyoKisiBul() takes the folio from the state too. The first two persons below
        // each miss one condition, one the date and one the folio, and only the third meets both.
        dmState().GunlukFolyoKno = 12;
        px.exec(
            u"INSERT INTO REZKISI (KNO, CITARIHI, AD, SOYAD, MKARTNO) VALUES (12, %1, 'PARK', 'GUNLUK', NULL)"_s
                .arg(px.day(yesterday)));
        px.exec(
            u"INSERT INTO REZKISI (KNO, CITARIHI, AD, SOYAD, MKARTNO) VALUES (11, %1, 'PARK', 'GUNLUK', NULL)"_s
                .arg(px.day(today)));
        QCOMPARE(GunlukFolyoKisiBul(px.sdm(), today), 0);
        px.exec(
            u"INSERT INTO REZKISI (KNO, CITARIHI, AD, SOYAD, MKARTNO) VALUES (12, %1, 'PARK', 'GUNLUK', NULL)"_s
                .arg(px.day(today)));
        // The database numbers the persons in the order of their inserts, so 3 is the third one.
        // Another REZKISI insert above would shift this id and the 5 further down.
        QCOMPARE(GunlukFolyoKisiBul(px.sdm(), today), 3);

        // A card holder counts only on an open folio; a quote in the card number is data.
        px.exec(
            u"INSERT INTO REZKISI (KNO, CITARIHI, AD, MKARTNO) VALUES (10, %1, 'Eski', '30000001')"_s
                .arg(px.day(yesterday)));
        // The card number exists, but its holder is on folio 10, which is 'O'. The same card on
        // folio 12, which is 'I', is found as person 5.
        QCOMPARE(KartRezKisiBul(px.sdm(), u"30000001"_s), 0);
        px.exec(
            u"INSERT INTO REZKISI (KNO, CITARIHI, AD, MKARTNO) VALUES (12, %1, 'Yeni', '30000001')"_s
                .arg(px.day(today)));
        QCOMPARE(KartRezKisiBul(px.sdm(), u"30000001"_s), 5);
        // If the quote ended the literal, the OR would hold for every person and some id would
        // come back. The expected 0 shows that the whole text is compared as one card number.
        QCOMPARE(KartRezKisiBul(px.sdm(), u"3' OR '1'='1"_s), 0);
        QVERIFY(px.core.ui.messages.isEmpty());
        QCOMPARE(SqlTarih(px.sdm()), px.sdm().SqlDateLiteral(today));
    }

    // Copying records: fields by name, the exclusion matched as a part of the text, and a
    // date-time of day 0 left empty.
    void recordCopy_data() { engineRows("copy"); }
    void recordCopy()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        const vp::TableDef source { u"KOPYAKAYNAK"_s,
            { { u"KAYNAKID"_s, vp::ColumnKind::Integer }, { u"NO"_s, vp::ColumnKind::Text, 10 },
                { u"KARTNO"_s, vp::ColumnKind::Text, 25 }, { u"AD"_s, vp::ColumnKind::Text, 30 },
                { u"TARIH"_s, vp::ColumnKind::DateTime }, { u"TUTAR"_s, vp::ColumnKind::Float },
                { u"ADET"_s, vp::ColumnKind::Integer }, { u"AKTIF"_s, vp::ColumnKind::Boolean },
                { u"NOTLAR"_s, vp::ColumnKind::Memo } } };
        vp::TableDef target = source;
        target.name = u"KOPYAHEDEF"_s;
        // The target differs from the source in two ways: its key has another name, and removing
        // column 3 takes away AD. The copy has to pass over source fields that the target does not
        // have.
        target.columns[0].name = u"HEDEFID"_s;
        target.columns.removeAt(3);
        VP_VERIFY_SQL(vp::ensureTable(px.sdm().DB, source));
        VP_VERIFY_SQL(vp::ensureTable(px.sdm().DB, target));
        // 30 December 1899 is day 0 of the Delphi date type, the value that an empty date turns
        // into there.
        const QString zero = px.sdm().SqlDateTimeLiteral(QDate(1899, 12, 30).startOfDay());
        const QString day
            = px.sdm().SqlDateTimeLiteral(QDateTime(QDate(2026, 7, 1), QTime(14, 30)));
        px.exec(
            u"INSERT INTO KOPYAKAYNAK VALUES (1, 'N1', '10000001', 'Ali', %1, 12.34, 3, 1, N'uzun not')"_s
                .arg(day));
        px.exec(
            u"INSERT INTO KOPYAKAYNAK VALUES (2, 'N2', '10000002', 'Veli', %1, NULL, NULL, 0, NULL)"_s
                .arg(zero));

        TDDSet from(nullptr, &px.sdm());
        from.eTableName = u"KOPYAKAYNAK"_s;
        // The order decides which copy is left waiting: record 1 is copied first, and record 2,
        // the one with day 0, comes last.
        from.eOrder = u"KAYNAKID"_s;
        TDDSet to(nullptr, &px.sdm());
        to.eTableName = u"KOPYAHEDEF"_s;
        VP_VERIFY_SQL(from.open());
        // The exclusion text is searched for each field name. "NO" is also found inside "KARTNO",
        // so NO is left out although it was not listed, and the check below expects both columns
        // to be null in both rows.
        VP_VERIFY_SQL(KayitlariKopyala(from, to, u"KAYNAKID,KARTNO"_s));
        // The last copy waits in insert for the caller.
        QCOMPARE(to.state(), vp::DataSetState::Insert);
        // Gives the waiting copy a known key for the locate further down. The copy of record 1 was
        // already posted by KayitlariKopyala(), which is why one post() here makes two rows.
        to.fieldByName(u"HEDEFID"_s).setValue(2);
        VP_VERIFY_SQL(to.post());
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM KOPYAHEDEF"_s), 2);
        QCOMPARE(
            px.count(u"SELECT COUNT(*) FROM KOPYAHEDEF WHERE KARTNO IS NULL AND NO IS NULL"_s), 2);

        // A dataset of its own reads the rows back from the table, so the values do not come from
        // the buffers of `to`.
        TDDSet check(nullptr, &px.sdm());
        check.eTableName = u"KOPYAHEDEF"_s;
        check.eOrder = u"TUTAR DESC"_s;
        VP_VERIFY_SQL(check.open());
        check.locate(u"HEDEFID"_s, 2);
        QVERIFY(check.fieldByName(u"TARIH"_s).IsNull());
        // Numbers left empty are posted as 0 by the dataset.
        QCOMPARE(check.fieldByName(u"TUTAR"_s).AsFloat(), 0.0);
        QCOMPARE(check.fieldByName(u"AKTIF"_s).AsBoolean(), false);
        QVERIFY(check.locate(u"TUTAR"_s, 12.34));
        // The time of day has to survive the copy, not only the date.
        QCOMPARE(check.fieldByName(u"TARIH"_s).AsDateTime(),
            QDateTime(QDate(2026, 7, 1), QTime(14, 30)));
        QCOMPARE(check.fieldByName(u"ADET"_s).AsInteger(), 3);
        QCOMPARE(check.fieldByName(u"AKTIF"_s).AsBoolean(), true);
        QCOMPARE(check.fieldByName(u"NOTLAR"_s).AsString(), u"uzun not"_s);
    }

    // Yuvarla2 rounds to two places, and a true tie goes to the even digit. 0.125 and 0.375 are
    // exact in binary, so they are real ties and give 0.12 and 0.38. 2.675 is stored slightly
    // below its written value, so it is no tie and gives 2.67.
    void rounding_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("tie down to even") << 0.125 << u"0.12"_s;
        QTest::newRow("tie up to even") << 0.375 << u"0.38"_s;
        QTest::newRow("negative tie") << -0.125 << u"-0.12"_s;
        // 1.18 has no exact binary form, so the quotient need not be exactly 100. The rounding has
        // to hide such a remainder.
        QTest::newRow("below half") << 118.0 / 1.18 << u"100.00"_s;
        QTest::newRow("binary below the tie") << 2.675 << u"2.67"_s;
        QTest::newRow("large") << 1234567.891 << u"1234567.89"_s;
    }
    void rounding()
    {
        QFETCH(double, x);
        QFETCH(QString, rounded);
        QCOMPARE(QString::number(Yuvarla2(x), 'f', 2), rounded);
        // The text above is not enough, because formatting with two places rounds by itself: an
        // unrounded 2.675 would also print as 2.67. Comparing the numbers shows that the value
        // itself was rounded.
        QCOMPARE(Yuvarla2(x), rounded.toDouble());
    }

    // Right levels below 3 refuse park reports; allowed runs hand the file and "1.0" on.
    void rightLevelAndReports_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("refused");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "level 2") << 2 << true;
            vp::test::newEngineRow(e, "level 3") << 3 << false;
        }
    }
    void rightLevelAndReports()
    {
        QFETCH(QString, engine);
        QFETCH(int, level);
        QFETCH(bool, refused);
        VP_PARK_FIXTURE(px, engine);
        // Replaces the level 7 from init(). 2 and 3 are the two sides of the limit.
        vp::loginState().rightLevel = level;
        QStringList runs;
        // Takes the place of the real report runner and only notes what it is handed, so a refused
        // report shows up as an empty list.
        px.dm->RaporHazirla = [&runs](const QString &file, const QString &version) {
            runs << file + u' ' + version;
        };
        QCOMPARE(YetkiSeviyeKontrol(px.sdm()), refused);
        // RaporCalistir() checks the right level on its own. With the direct call above that makes
        // two checks, which is why a refused row expects the same message twice.
        RaporCalistir(*px.dm, u"PGUNLUK.RPR"_s);
        QCOMPARE(runs, refused ? QStringList() : QStringList { u"PGUNLUK.RPR 1.0"_s });
        const QString message = u"Yetki Seviyeniz 2 den Buyuk Olmalidir."_s;
        const QStringList expected = refused ? QStringList { message, message } : QStringList();
        QCOMPARE(px.core.ui.messages, expected);
    }

    // Before the instant status report: a person without a folio kind takes its park record's
    // kind; a kind already set, and a person without a park record, stay as they are.
    void personFolioKinds_data() { engineRows("folio kinds"); }
    void personFolioKinds()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFSDM &sdm = px.sdm();
        // Person 1 has no kind and a park record, person 2 has both and they differ, person 3 has
        // neither. Only person 1 may change, from null to 2, while person 2 keeps 4 and does not
        // take the 3.
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO REZKISI (REZKISIID, AD, PFOLYOTURID) VALUES "
                                     u"(1, 'A', NULL), (2, 'B', 4), (3, 'C', NULL)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO REZKISIVIRODORA (REZKISIID, PFOLYOTURID) "
                                     u"VALUES (1, 2), (2, 3)"_s));
        VP_VERIFY_SQL(SP_REZKISI_PFOLYOTURID_UPD(sdm));
        QSqlQuery q
            = sdm.DB.query(u"SELECT REZKISIID, PFOLYOTURID FROM REZKISI ORDER BY REZKISIID"_s);
        // A null kind is written as nothing after the equals sign, so person 3 reads "3=" and
        // would differ from a kind of 0.
        QStringList kinds;
        while (q.next())
            kinds << q.value(0).toString() + u'='
                    + (q.isNull(1) ? QString() : q.value(1).toString());
        // The parentheses are needed: without them the preprocessor would split the braced list at
        // its commas into further macro arguments.
        QCOMPARE(kinds, (QStringList { u"1=2"_s, u"2=4"_s, u"3="_s }));
    }

    // The module state lives beside the module: a module made again keeps it.
    void stateOutlivesModule_data() { engineRows("state"); }
    void stateOutlivesModule()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        QCOMPARE(dmState().AktifFatId, -1);
        dmState().SonHazirlikTarihi = QDate(2026, 7, 1);
        dmState().GunlukFolyoKno = 44;
        // The new module is built before the old one is destroyed, so for a moment both exist.
        // Neither the constructor nor the destructor may clear the state.
        px.dm = std::make_unique<TFDM>(px.sdm());
        // Read through the new module, whereas the values were set through dmState(): both have to
        // lead to the same state.
        QCOMPARE(px.dm->state().SonHazirlikTarihi, QDate(2026, 7, 1));
        QCOMPARE(px.dm->state().GunlukFolyoKno, 44);
    }
};

// Runs with a core application and no window system, so the tests also work on a machine without a
// display.
QTEST_GUILESS_MAIN(TstTfdm)
#include "tst_tfdm.moc"
