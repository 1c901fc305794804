// The currency and rate screens: the rate entry's date bar, copies, old-rate lock and reader
// command; the currency list reopening the shared list; the old-lira conversion; the central-bank
// reader against a local HTTP server serving the bank's real file; on SQLite and PostgreSQL.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/userinteraction.h"
#include "forms/gui/listgrid.h"
#include "park/gui/tfdoviz.h"
#include "park/gui/tfwebkuroku.h"
#include "park/gui/tfwebkurokukktc.h"
#include "tests/core/coresupport.h"
#include "tests/park/ratefileserver.h"
#include "tests/reports/runnersupport.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

// Gives a test a signed-in user for its lifetime: the process-wide login state becomes user TEST
// with right level 7, and the destructor empties it again. The rights cache is cleared after each
// change, so that answers held for one user do not serve the next. Declare it before the form, so
// that the form is destroyed while the user is still signed in.
struct LoginScope
{
    LoginScope()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
    }
    ~LoginScope()
    {
        vp::loginState().reset();
        ClearRightsCache();
    }
};

void prepare(TCorvanaDB &db)
{
    for (const vp::TableDef &t :
        { vp::tables::formlar(), vp::tables::userd(), vp::tables::sayaclar() })
        vp::ensureTable(db, t);
}

// Only KUR1 varies; KUR2 to KUR4 hold 2, 3 and 4 in each row added here. QString::number writes a
// decimal point whatever the default locale, so the SQL stays valid under the Turkish locale too,
// and twelve significant digits keep 1234.56789 whole.
void addRate(TFSDM &sdm, const QDate &d, const QString &code, double rate)
{
    sdm.DB.execute(u"INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR2, KUR3, KUR4) VALUES ("_s
        + sdm.SqlDateLiteral(d) + u", '"_s + code + u"', "_s + QString::number(rate, 'g', 12)
        + u", 2, 3, 4)"_s);
}

int count(TFSDM &sdm, const QString &sql) { return sdm.DB.scalar(sql).toInt(); }

/// The texts of a column of the list, by field name.
QStringList column(TFStdDev &form, const QString &field)
{
    QStringList values;
    const QAbstractItemModel *m = form.DBG->view()->model();
    // Relies on the view's columns and the fields of tDBG having the same order: the index found
    // among the fields is used as the model column. It stays -1 when no field has the name.
    int c = -1;
    for (int i = 0; i < m->columnCount(); ++i)
        if (form.tDBG.field(i).FieldName.compare(field, Qt::CaseInsensitive) == 0)
            c = i;
    // A missing field comes back as a one-line list naming it, so a comparison fails with a
    // readable text instead of passing against an expected empty list.
    if (c < 0)
        return { u"no column "_s + field };
    // data() without a role gives the display text, so callers compare what the user sees, with
    // the locale's signs and rounding, and not the stored value.
    for (int r = 0; r < m->rowCount(); ++r)
        values << m->index(r, c).data().toString();
    return values;
}

} // namespace

// Qt Test pairs the slots by name: rateEntry_data() fills the rows that rateEntry() then runs
// through, so a renamed test needs its twin renamed too. Each run builds its own fixture for the
// engine of its row.
class TstGuiDoviz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // Today's rates on show; an earlier first date brings the older ones, newest first; F2 and
    // F4 copy and reopen; a rate of yesterday cannot change; F3 opens the configured reader.
    void rateEntry_data() { engineRows("rates"); }
    // The steps build on each other's rows. Four rates are stored; F2 copies the two of the
    // earliest day to today, making six; F4 copies the same two to the day after, making eight.
    // Changing the starting rows or the order of the steps shifts the counts that follow.
    void rateEntry()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(prepare(sdm.DB));
        LoginScope login;
        sdm.startup.windowedForms = false;
        const QDate today = QDate::currentDate();
        const QDate yesterday = today.addDays(-1);
        const QDate earlier = today.addDays(-5);
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO DOVIZ (KODU, ADI) VALUES ('USD', 'DOLAR')"_s));
        VP_VERIFY_SQL(addRate(sdm, today, u"USD"_s, 30));
        VP_VERIFY_SQL(addRate(sdm, yesterday, u"USD"_s, 29));
        VP_VERIFY_SQL(addRate(sdm, earlier, u"USD"_s, 28));
        VP_VERIFY_SQL(addRate(sdm, earlier, u"EURO"_s, 31));

        auto form = std::make_unique<TFKurGir2>(sdm, nullptr);
        QStringList opened;
        // Replacing the hook records the name of the reader to be opened, so no reader window
        // appears and no network is needed.
        form->openReader = [&](const QString &name) { opened << name; };
        form->resize(900, 600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Both ends of the date bar start at today, which is why only the rate 30 of the four
        // stored is listed at first.
        QCOMPARE(form->SDTP1->date(), today);
        QCOMPARE(form->SDTP2->date(), today);
        QCOMPARE(column(*form, u"KUR1"_s), QStringList { u"30"_s });
        QCOMPARE(column(*form, u"DOVIZADI"_s), QStringList { u"DOLAR"_s });
        QVERIFY(!form->tDBG.findField(u"MBDOVSATIS"_s));

        form->SDTP1->setDate(earlier);
        // Days run from newest to oldest. Within the earliest day USD 28 stands before EURO 31,
        // which is the order of insertion and not that of the codes.
        QCOMPARE(column(*form, u"KUR1"_s), (QStringList { u"30"_s, u"29"_s, u"28"_s, u"31"_s }));

        // F2 on today's row is refused; on an earlier row it copies that day to today.
        form->tDBG.first();
        form->MKopyala->trigger();
        QCOMPARE(fx.ui.messages.last(), u"Kurları almak istediğiniz güne gidiniz!"_s);
        // The current row decides which day is copied. Standing on the rate 28 takes that whole
        // day, so EURO 31 comes along.
        QVERIFY(form->tDBG.locate(u"KUR1"_s, 28));
        // The scripted reply to the command's question; it is set again before each command that
        // is to be confirmed.
        fx.ui.answers = { true };
        form->MKopyala->trigger();
        // Today's own USD rate of 30 is kept and the copies 28 and 31 join it, which gives three
        // rows. The copy does not replace a rate of the same currency.
        QCOMPARE(
            count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s + sdm.SqlDateLiteral(today)),
            3);
        QCOMPARE(form->tDBG.recordCount(), 6);

        // F4 from the first date: the day after it has no rates yet.
        fx.ui.answers = { true };
        form->MYarina->trigger();
        QCOMPARE(count(sdm,
                     u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s
                         + sdm.SqlDateLiteral(earlier.addDays(1))),
            2);
        // The two new rows fall on a day between the two dates of the bar, so the list shows them
        // without a change of dates: six and two are eight.
        QCOMPARE(form->tDBG.recordCount(), 8);

        // Yesterday's rate stays as it was.
        QVERIFY(form->tDBG.locate(u"KUR1"_s, 29));
        form->tDBG.fieldByName(u"KUR1"_s).setValue(35.5);
        // The refusal aborts the post, which runAbortable reports as false. The edit is still
        // pending afterwards, so it is cancelled before the cursor moves on.
        QVERIFY(!vp::runAbortable([&] { form->tDBG.post(); }));
        QCOMPARE(fx.ui.messages.last(), u"Eski Tarihli Kurlar Değiştirilemez"_s);
        form->tDBG.cancel();
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE KUR1=35.5"_s), 0);
        // Today's may change.
        QVERIFY(form->tDBG.locate(u"KUR1"_s, 30));
        form->tDBG.fieldByName(u"KUR1"_s).setValue(30.5);
        VP_VERIFY_SQL(form->tDBG.post());
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE KUR1=30.5"_s), 1);

        // The setting is read at each trigger: without it the first call opens TFWebKurOku, and
        // once it is written the second opens TFWebKurOkuKKTC from the same open form.
        form->MMerkezBankasi->trigger();
        sdm.WriteConfigValue(u"Kur Oku"_s, u"Kurlar KKTC Merkez Bankasina Gore"_s, u"1"_s);
        form->MMerkezBankasi->trigger();
        QCOMPARE(opened, (QStringList { u"TFWebKurOku"_s, u"TFWebKurOkuKKTC"_s }));
        form->close();
    }

    // A rate is typed as its user writes it, with a comma or a point, in the record's editors
    // and in the list's cells; the list shows it with the program's decimal sign, and what is
    // no number is refused with the field's label.
    // Rates show with thousands grouped and up to four decimals in the locale's signs.
    void ratesShownWithTheirPicture_data() { engineRows("rate picture"); }
    void ratesShownWithTheirPicture()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(prepare(sdm.DB));
        LoginScope login;
        sdm.startup.windowedForms = false;
        // A default-constructed QLocale takes the current default, so it has to be created before
        // setDefault replaces it.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // A failed QCOMPARE returns from the slot at once. The guard puts the locale back on that
        // path too, otherwise the tests that follow would run in Turkish.
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO DOVIZ (KODU, ADI) VALUES ('USD', 'DOLAR')"_s));
        VP_VERIFY_SQL(addRate(sdm, QDate::currentDate(), u"USD"_s, 1234.56789));
        auto form = std::make_unique<TFKurGir2>(sdm, nullptr);
        form->resize(900, 600);
        form->show();
        // 1234.56789 rounds to 1234.5679 at four decimals, and the Turkish signs make it
        // 1.234,5679. The 4 of KUR4 shows that decimals are not padded with zeros.
        QCOMPARE(column(*form, u"KUR1"_s), QStringList { u"1.234,5679"_s });
        QCOMPARE(column(*form, u"KUR4"_s), QStringList { u"4"_s });
        // The value itself keeps every decimal.
        QCOMPARE(form->tDBG.fieldByName(u"KUR1"_s).AsFloat(), 1234.56789);
    }

    // Two rows for each engine, one per locale. The typed texts are the same in both, so reading
    // must not depend on the locale; only the decimal sign shown differs.
    void typedRatesReadTheDecimalComma_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<bool>("turkish");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "turkish locale") << true;
            vp::test::newEngineRow(e, "c locale") << false;
        }
    }
    void typedRatesReadTheDecimalComma()
    {
        QFETCH(QString, engine);
        QFETCH(bool, turkish);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(prepare(sdm.DB));
        LoginScope login;
        const QLocale before;
        QLocale::setDefault(turkish ? QLocale(QLocale::Turkish, QLocale::Turkey) : QLocale::c());
        // Restores the locale on each way out of the slot, including a failed check.
        struct RestoreLocale
        {
            QLocale locale;
            ~RestoreLocale() { QLocale::setDefault(locale); }
        } restore { before };
        sdm.startup.windowedForms = false;
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO DOVIZ (KODU, ADI) VALUES ('USD', 'DOLAR')"_s));

        auto form = std::make_unique<TFKurGir2>(sdm, nullptr);
        form->resize(900, 600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The record's editors are found by object name, which is DB followed by the field name,
        // as in DBKUR1.
        auto editor
            = [&](const QString &field) { return form->findChild<QLineEdit *>(u"DB"_s + field); };
        form->action(u"AEkle"_s)->trigger();
        QTest::keyClicks(editor(u"KODU"_s), u"USD"_s);
        QTest::keyClicks(editor(u"KUR1"_s), u"36,50"_s);
        QTest::keyClicks(editor(u"KUR2"_s), u"36.75"_s);
        // The one bad value among good ones: the trailing letter has to stop the whole record, not
        // just its own field.
        QTest::keyClicks(editor(u"KUR3"_s), u"36,5a"_s);
        fx.ui.messages.clear();
        form->action(u"AKaydet"_s)->trigger();
        // The whole message list is compared, so the two valid rates must raise no complaint and
        // the bad one exactly one.
        QCOMPARE(
            fx.ui.messages, QStringList { u"TCMB Döviz Alış alanına geçersiz değer: \"36,5a\""_s });
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL"_s), 0);
        // The form stays on the page it was on with the other entries kept, so below only KUR3 is
        // typed again before saving.
        QCOMPARE(form->currentPage(), 1);

        editor(u"KUR3"_s)->clear();
        // With both signs present the point groups thousands and the comma is the decimal sign:
        // 1.036,25 is stored as 1036.25, under the C locale as well.
        QTest::keyClicks(editor(u"KUR3"_s), u"1.036,25"_s);
        fx.ui.messages.clear();
        form->action(u"AKaydet"_s)->trigger();
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
        // 36.5, 36.75 and 1036.25 have exact binary forms, so equality in SQL finds them on both
        // engines. Choose new test values with the same property.
        QCOMPARE(
            count(sdm,
                u"SELECT COUNT(*) FROM DOVIZISL WHERE KUR1=36.5 AND KUR2=36.75 AND KUR3=1036.25"_s),
            1);
        // Typed as 36,50, the rate is shown without its last zero: 36,5 in Turkish and 36.5 in the
        // C locale.
        const QString comma = turkish ? u","_s : u"."_s;
        QCOMPARE(column(*form, u"KUR1"_s), QStringList { u"36"_s + comma + u"5"_s });

        // A cell of the list takes the same, and shows what it holds the same way.
        QAbstractItemModel *model = form->DBG->view()->model();
        int kur4 = -1;
        for (int i = 0; i < model->columnCount(); ++i)
            if (form->tDBG.field(i).FieldName == u"KUR4"_s)
                kur4 = i;
        QVERIFY(kur4 >= 0);
        // Goes through the model as a cell editor would. The value reaches the database only with
        // the post that follows.
        QVERIFY(model->setData(model->index(0, kur4), u"37,125"_s));
        VP_VERIFY_SQL(form->tDBG.post());
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE KUR4=37.125"_s), 1);
        QCOMPARE(model->index(0, kur4).data(Qt::EditRole).toString(), u"37"_s + comma + u"125"_s);
        form->close();
    }

    // A saved currency reaches the shared currency list at once.
    void currencyList_data() { engineRows("currencies"); }
    void currencyList()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(prepare(sdm.DB));
        LoginScope login;
        sdm.startup.windowedForms = false;
        VP_VERIFY_SQL(sdm.tDoviz.open());
        // Shows that CHF is absent beforehand. The list is opened before the form and the test
        // never reopens it, so finding CHF after the post means that saving refreshed it.
        QVERIFY(!sdm.tDoviz.locate(u"KODU"_s, u"CHF"_s));
        auto form = std::make_unique<TFDoviz>(sdm, nullptr);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->fieldLabel(u"TCMBKODU"_s), u"TCMB Döviz Kodu"_s);
        form->tDBG.append();
        form->tDBG.fieldByName(u"KODU"_s).setValue(u"CHF"_s);
        form->tDBG.fieldByName(u"ADI"_s).setValue(u"ISVICRE FRANGI"_s);
        form->tDBG.fieldByName(u"TCMBKODU"_s).setValue(u"CHF"_s);
        VP_VERIFY_SQL(form->tDBG.post());
        QVERIFY(sdm.tDoviz.locate(u"KODU"_s, u"CHF"_s));
        form->close();
    }

    // 1,234,567 old lira are 1.23 new lira, 1,235,000 are 1.24, 2.5 new lira 2,500,000; the
    // scratch row lives while the dialog is open.
    void oldLiraDialog_data() { engineRows("ytl"); }
    void oldLiraDialog()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoginScope login;
        const QString scratch = u"SELECT COUNT(*) FROM DOVIZISL WHERE KODU='XXX'"_s;
        auto form = std::make_unique<TFYTLCevir>(sdm, nullptr);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(count(sdm, scratch), 1);
        // The box typed in sets the direction of the conversion, at 1,000,000 old lira to one new.
        // 1234567 gives 1.234567, shown as 1.23; 1235000 gives 1.235, and the half goes up to
        // 1.24; 2,5 in the other box gives 2500000 and is itself rewritten as 2.50.
        const struct
        {
            QLineEdit *box;
            QString typed;
            QString tl;
            QString ytl;
        } cases[] = { { form->EdTL, u"1234567"_s, u"1234567"_s, u"1.23"_s },
            { form->EdTL, u"1235000"_s, u"1235000"_s, u"1.24"_s },
            { form->EdYTL, u"2,5"_s, u"2500000"_s, u"2.50"_s } };
        for (const auto &c : cases) {
            c.box->setFocus();
            c.box->setText(c.typed);
            QTest::keyClick(c.box, Qt::Key_Return);
            QCOMPARE(form->EdTL->text(), c.tl);
            QCOMPARE(form->EdYTL->text(), c.ytl);
            // The box used ends with its whole text selected, so that the next amount typed
            // replaces it.
            QCOMPARE(c.box->selectedText(), c.box->text());
        }
        // The scratch row holds the old-lira amount of the last case, even though that case was
        // typed in new lira.
        QCOMPARE(
            sdm.DB.scalar(u"SELECT KUR1 FROM DOVIZISL WHERE KODU='XXX'"_s).toDouble(), 2500000.0);
        form->EdTL->setFocus();
        form->EdTL->setText(u"abc"_s);
        form->BtnCevir->click();
        QCOMPARE(fx.ui.messages.last(), u"Geçerli bir tutar giriniz."_s);
        // Closing by the button has to remove the scratch row itself; the form object still exists
        // when the count is taken.
        form->BtnKapat->click();
        QCOMPARE(count(sdm, scratch), 0);
    }

    // The reader fetches the dated file of the day before (a Saturday: Friday's), fills the
    // boxes, stores the rates under the chosen day and closes; with no page reachable it asks
    // whether to type the rates, and "no" keeps the window with nothing stored.
    void centralBankReader_data() { engineRows("reader"); }
    void centralBankReader()
    {
        QFETCH(QString, engine);
        const QString dir = qEnvironmentVariable("VP_VALIDATION_DIR");
        const QString file = dir + u"/tcmb/today-2015-12-04.xml"_s;
        if (dir.isEmpty() || !QFile::exists(file))
            QSKIP("the reference rate file is not present (VP_VALIDATION_DIR)");
        vp::test::RateFileServer server;
        QFile source(file);
        QVERIFY(source.open(QIODevice::ReadOnly));
        // The path carries the year and month as the folder and the day, month and year as the
        // file name: 4 December 2015 is 201512/04122015.xml.
        server.put(u"kurlar/201512/04122015.xml"_s, source.readAll());
        QVERIFY(server.start());
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoginScope login;
        sdm.WriteConfigValue(u"Kur Oku"_s, u"TCMB Gunluk Kur Ana Url"_s, server.url(u"kurlar/"_s));
        sdm.WriteConfigValue(
            u"Kur Oku"_s, u"TCMB Gunluk Kur Web Sayfasi"_s, server.url(u"kurlar/today.html"_s));

        const QDate saturday(2015, 12, 5);
        {
            auto form = std::make_unique<TFWebKurOku>(sdm, nullptr);
            // The clock is fixed at Monday 7 December 2015, so the choice of file does not depend
            // on the day the test runs.
            form->now = [] { return QDateTime(QDate(2015, 12, 7), QTime(10, 0)); };
            form->DTPTarih->setDate(saturday);
            fx.ui.answers = { true };
            // Modal as F3 opens it: the read runs once the window is up and closes it.
            QTimer::singleShot(30000, form.get(), [&] { form->reject(); });
            QCOMPARE(form->exec(), int(QDialog::Accepted));
            QCOMPARE(form->currentAddress(), server.url(u"kurlar/201512/04122015.xml"_s));
            QCOMPARE(form->box(u"USD"_s, 1)->text(), u"2.8921"_s);
            QCOMPARE(form->findChild<QLineEdit *>(u"e4"_s)->text(), u"3.1567"_s);
            // The status names the chosen Saturday, although the rates came from Friday's file.
            QCOMPARE(form->LblDurum->text(), u"05.12.2015 Tarihli Kurlar Aktarıldı."_s);
        }
        QCOMPARE(
            count(sdm,
                u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s + sdm.SqlDateLiteral(saturday)),
            9);
        // The stored KUR1 of 2.8079 is not the figure of the first USD box, 2.8921, so the two
        // cannot stand in for each other in a check.
        QCOMPARE(sdm.DB
                     .scalar(u"SELECT KUR1 FROM DOVIZISL WHERE KODU='USD' AND TARIH="_s
                         + sdm.SqlDateLiteral(saturday))
                     .toDouble(),
            2.8079);

        // Neither the dated nor today's file is there.
        const QDate tuesday(2015, 12, 9);
        // Shown without a modal loop, because this reader is expected to stay open. The server
        // holds only the file of 4 December, so a clock at the 10th finds nothing.
        QPointer<TFWebKurOku> form = new TFWebKurOku(sdm, nullptr);
        form->now = [] { return QDateTime(QDate(2015, 12, 10), QTime(10, 0)); };
        // Replaces the pause between downloads with one that returns at once, so the failing read
        // does not slow the test.
        form->downloads.pause = [](int) {};
        form->DTPTarih->setDate(tuesday);
        fx.ui.answers = { false };
        // The fixture's messages still include those of the first reader, so the question is
        // awaited as one message more than before.
        const qsizetype before = fx.ui.messages.size();
        form->show();
        QTRY_COMPARE(fx.ui.messages.size(), before + 1);
        QCOMPARE(fx.ui.messages.last(),
            u"Merkez Bankası Sayfasına Ulaşılamadı, Kurları Manual Girmek İster Misiniz?"_s);
        QVERIFY(form->isVisible());
        QCOMPARE(count(sdm,
                     u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s
                         + sdm.SqlDateLiteral(tuesday.addDays(-1))),
            0);
        form->close();
    }

    // The HTML page: each rate at its configured column of the currency's line; what the page
    // names is not loaded.
    void centralBankReaderHtml_data() { engineRows("html"); }
    void centralBankReaderHtml()
    {
        QFETCH(QString, engine);
        vp::test::RateFileServer server;
        server.put(u"kurlar/201512/04122015.html"_s,
            "<html><head><link rel=\"stylesheet\" href=\"file:///etc/hosts\"></head><body>"
            "<img src=\"/kurlar/logo.png\"><img src=\"file:///etc/hosts\"><pre>\nDoviz   Alis   "
            "Satis\n"
            "USD/TRY 2.8921 2.8973 2.8901 2.9016\nGBP/TRY 4.3632 4.3859\n</pre></body></html>");
        QVERIFY(server.start());
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoginScope login;
        sdm.WriteConfigValue(u"Kur Oku"_s, u"TCMB Gunluk Kur Ana Url"_s, server.url(u"kurlar/"_s));
        sdm.WriteConfigValue(u"Kur Oku"_s, u"Kurlari XML Olarak Cek"_s, u"0"_s);
        // Column positions count from 1. In the USD line the name and a blank take eight
        // characters, so the first rate starts at 9; each rate is six wide with a blank after it,
        // which gives 16, 23 and 30.
        const int starts[] = { 9, 16, 23, 30 };
        for (int i = 0; i < 4; ++i)
            sdm.WriteConfigValue(
                u"Kur Oku4"_s, u"Kur %1 Baslangic"_s.arg(i + 1), QString::number(starts[i]));
        sdm.WriteConfigValue(u"Kur Oku4"_s, u"Kur Karakter Sayisi"_s, u"6"_s);

        auto form = std::make_unique<TFWebKurOku>(sdm, nullptr);
        form->now = [] { return QDateTime(QDate(2015, 12, 7), QTime(10, 0)); };
        form->DTPTarih->setDate(QDate(2015, 12, 5));
        fx.ui.answers = { true };
        QTimer::singleShot(30000, form.get(), [&] { form->reject(); });
        QCOMPARE(form->exec(), int(QDialog::Accepted));
        QCOMPARE(form->box(u"GBP"_s, 2)->text(), u"4.3859"_s);
        // The GBP line ends after 21 characters, before the third start at 23, so that box stays
        // empty and the line is still accepted.
        QCOMPARE(form->box(u"GBP"_s, 3)->text(), QString());
        const QString day = sdm.SqlDateLiteral(QDate(2015, 12, 5));
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s + day), 2);
        // MBEFSATIS takes the fourth rate of the line, the one starting at 30.
        QCOMPARE(
            sdm.DB.scalar(u"SELECT MBEFSATIS FROM DOVIZISL WHERE KODU='USD' AND TARIH="_s + day)
                .toDouble(),
            2.9016);
        // The reachability check and the page itself; nothing the page names.
        QCOMPARE(server.http.requests().size(), 2);
    }

    // The Northern Cyprus reader reads today's file on show through the transformation, keeps
    // its copy in the EXPORT folder, stores the rates and stays open; a second store adds nothing.
    void northernCyprusReader_data() { engineRows("kktc"); }
    void northernCyprusReader()
    {
        QFETCH(QString, engine);
        vp::test::RateFileServer server;
        server.put(u"kur/gunluk.xml"_s,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><KURLAR><KUR KOD=\"USD\"><ADI>ABD DOLARI"
            "</ADI><DA>30.0000</DA><DS>30.1000</DS><EA>29.9</EA><ES>30.2</ES></KUR></KURLAR>");
        QVERIFY(server.start());
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoginScope login;
        sdm.WriteConfigValue(
            u"Kur Oku"_s, u"KKTCTCMB Gunluk Kur Web Sayfa"_s, server.url(u"kur/gunluk.xml"_s));
        // The transformation comes from the FTP site as the form is shown.
        vp::test::RecordingHost host;
        // Stands in for the FTP site: the transformation is written straight into the EXPORT
        // folder, where the form looks for it, and false reports a failed download.
        host.download = [](const QString &) {
            QFile xtr(QDir(TFSDM::ExportFolder()).filePath(u"KKTCMBKurAl.xtr"_s));
            if (!xtr.open(QIODevice::WriteOnly))
                return false;
            // The rule for each record: one per KUR element, the first field from its KOD
            // attribute and the other five from child elements.
            xtr.write(
                "row=KUR\nfield1=@KOD\nfield2=ADI\nfield3=DA\nfield4=DS\nfield5=EA\nfield6=ES\n");
            return true;
        };
        vp::fastreport::ReportRunners runners(sdm, host);
        vp::fastreport::ReportRunners::setCurrent(&runners);
        // The current runners are a global pointer to a local object. The guard is declared after
        // that object and so runs before it is destroyed, leaving no dangling pointer for later
        // tests.
        const auto noRunners
            = qScopeGuard([] { vp::fastreport::ReportRunners::setCurrent(nullptr); });

        QPointer<TFWebKurOkuKKTC> form = new TFWebKurOkuKKTC(sdm, nullptr);
        form->show();
        // The read runs from the event loop after show(), so the test waits for its single record.
        QTRY_COMPARE(form->rates().size(), 1);
        QCOMPARE(host.downloads, QStringList { u"EXPORT\\KKTCMBKurAl.xtr"_s });
        QCOMPARE(form->savedFile(),
            QDir(TFSDM::ExportFolder())
                .filePath(u"kur"_s + QDate::currentDate().toString(u"ddMMyyyy"_s) + u".xml"_s));
        QVERIFY(QFile::exists(form->savedFile()));
        const QDate day = QDate::currentDate();
        const QString onDay = u"SELECT COUNT(*) FROM DOVIZISL WHERE KODU='USD' AND TARIH="_s
            + sdm.SqlDateLiteral(day);
        fx.ui.answers = { true };
        form->BtnAktar->click();
        QCOMPARE(count(sdm, onDay), 1);
        QCOMPARE(form->LblDurum->text(),
            day.toString(u"dd.MM.yyyy"_s) + u" Tarihli Kurlar Aktarıldı."_s);
        QVERIFY(form->isVisible());
        // The second transfer asks again and is confirmed again, so the unchanged count comes from
        // the store skipping a rate already there and not from a refusal.
        fx.ui.answers = { true };
        form->BtnAktar->click();
        QCOMPARE(count(sdm, onDay), 1);
        form->close();
        // Closing must also delete the form, which was created without an owner. The QPointer
        // turns null when that happens, and the wait gives the event loop time for it.
        QTRY_VERIFY(!form);
    }
};

QTEST_MAIN(TstGuiDoviz)
#include "tst_gui_doviz.moc"
