// The park's setup screens: the printer settings of this workstation, the department list with
// its refusals and income-group chooser, the invoice-type and folio lists, and their registration;
// on SQLite and PostgreSQL.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "forms/gui/formopener.h"
#include "park/gui/parklistforms.h"
#include "park/gui/parksetupscreens.h"
#include "park/gui/tfdepartman.h"
#include "park/gui/tfyazici.h"
#include "park/parktables.h"
#include "park/printersettings.h"
#include "reports/gui/tprncombobox.h"
#include "tests/core/coresupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

// Creates the tables the setup screens work on: the shared ones by their definitions, then the
// park's own through ensureParkTables. It inserts no rows of its own; the tests add what they
// need.
void fill(TCorvanaDB &db)
{
    for (const vp::TableDef &t :
        { vp::tables::formlar(), vp::tables::userd(), vp::tables::sayaclar(), vp::tables::depo() })
        vp::ensureTable(db, t);
    vp::park::ensureParkTables(db);
}

// A NULL or missing value also comes back as 0, so this suits COUNT queries, which yield a number
// even when no row matches.
int count(TFSDM &sdm, const QString &sql) { return sdm.DB.scalar(sql).toInt(); }

// A query that finds no row gives an empty string, which cannot be told from a stored empty text.
QString text(TFSDM &sdm, const QString &sql) { return sdm.DB.scalar(sql).toString(); }

// Logs in a test user for as long as the object lives. The rights cache is cleared after the login
// changes at both ends, so that rights looked up for one user are not reused for the next.
struct LoginScope
{
    LoginScope()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightsCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
    }
    ~LoginScope()
    {
        vp::loginState().reset();
        ClearRightsCache();
    }
};

// Waits until the window system has really exposed the window, because the tests click its buttons
// and check its visibility. A failed wait records the failure but returns only from this helper.
template <typename Form> void showForm(Form &form)
{
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

} // namespace

// This is a macro because it declares fx, login and sdm in the test's own scope, where they have
// to live until the test ends. Since locals are destroyed in reverse order, the login is reset
// before the fixture goes. The name sdm is only a reference into fx.
#define VP_PARK_SETUP_FIXTURE(engine)                                                              \
    VP_CORE_FIXTURE(fx, engine);                                                                   \
    VP_VERIFY_SQL(fill(fx.sdm->DB));                                                               \
    LoginScope login;                                                                              \
    fx.sdm->startup.windowedForms = false;                                                         \
    TFSDM &sdm = *fx.sdm;

// The tests build the setup forms directly on a filled fixture, without the main window. They
// drive the forms through named actions and field editors, queue the answers in fx.ui before the
// action that asks, and then read the tables with plain SQL, so that a result is judged by what
// was stored and not just by what the form shows. The last test goes through a form registry
// instead and checks creation by class name.
class TstGuiParkSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // The form selects this workstation's stored printers, not another's, and saves what the
    // boxes show after the question; "&Çik" writes nothing.
    void printerSettings_data() { engineRows("printers"); }
    void printerSettings()
    {
        QFETCH(QString, engine);
        VP_PARK_SETUP_FIXTURE(engine);
        // The settings object for this computer is read again after each step below, so it shows
        // what is stored at that moment and not what a form holds.
        vp::park::PrinterSettings here(sdm);
        sdm.WriteConfigValue(here.promotionSection(), here.promotionKey(), u"/tmp/promo.prn"_s);
        // A prefix on the local computer name gives a name that differs from this one on whatever
        // machine the test runs, and with it keys of its own.
        vp::park::PrinterSettings other(sdm, u"BASKA"_s + sdm.GetLocalComputerName());
        sdm.WriteConfigValue(other.creditSection(), other.creditKey(), u"/tmp/baska.prn"_s);

        // The form is freed when it closes; each opening makes a new one.
        QPointer<TFYazici> form = new TFYazici(sdm, nullptr);
        showForm(*form);
        QCOMPARE(form->windowTitle(), u"Yazıcı Ayarları"_s);
        QCOMPARE(form->LblMod->text(), u"Windows Çıktı Modu"_s);
        QCOMPARE(form->CBPromosyonPrn->currentText(), u"/tmp/promo.prn"_s);
        // findText gives -1 for an absent text: the other workstation's printer must not even be
        // offered.
        QVERIFY(form->CBKrediPrn->findText(u"/tmp/baska.prn"_s) < 0);
        // No credit printer was stored for this computer, so the test takes whatever the box shows
        // as the starting value instead of assuming a name; it depends on the machine.
        const QString shownCredit = form->CBKrediPrn->currentText();
        QCOMPARE(here.creditPrinter(), shownCredit);

        // Closing without saving leaves the settings as they are.
        QVERIFY(form->CBKrediPrn->setPrinterName(u"/tmp/kredi.prn"_s));
        form->BtnCik->click();
        QVERIFY(!form->isVisible());
        // The form is deleted through the event loop after it closes, so the pointer becomes null
        // only after some events have run; QTRY_VERIFY runs them while it waits.
        QTRY_VERIFY(form.isNull());
        QCOMPARE(here.creditPrinter(), shownCredit);

        form = new TFYazici(sdm, nullptr);
        showForm(*form);
        // The choice made on the first form was dropped with it, so it is made again here.
        QVERIFY(form->CBKrediPrn->setPrinterName(u"/tmp/kredi.prn"_s));
        fx.ui.answers = { true };
        form->BtnKaydet->click();
        QVERIFY(!form->isVisible());
        // The closed form still exists at this point because its deletion is pending. Its result
        // and its boxes have to be read before the wait below lets it go.
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(form->CBKrediPrn->count(), 0);
        QTRY_VERIFY(form.isNull());
        QCOMPARE(fx.ui.messages.last(),
            u"Yazıcı Ayarları Çalışma Parametrelerine Kaydedilmiştir. Lütfen Konfig den kontrol "
            "ediniz."_s);
        // Reads the CONFIG row itself, which pins the section and key under which the value is
        // stored; asking the settings object alone would not notice a change of both.
        QCOMPARE(
            text(sdm,
                u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='Yazici Ayarlari' AND KEYNAME="_s
                    + u"N'"_s + here.creditKey() + u"'"_s),
            u"/tmp/kredi.prn"_s);
        // Only the credit printer was changed: saving writes this computer's promotion printer
        // back as it was and leaves the other computer's row alone.
        QCOMPARE(here.promotionPrinter(), u"/tmp/promo.prn"_s);
        QCOMPARE(other.creditPrinter(), u"/tmp/baska.prn"_s);

        // Direct text printing lists the text printer's printers and says so.
        sdm.WriteConfigValue(u"Printer"_s, u"Dos Çıktısı Kullan"_s, u"1"_s);
        // A new form is built after the mode has changed, and the printer saved earlier has to be
        // selected in this mode too.
        form = new TFYazici(sdm, nullptr);
        showForm(*form);
        QCOMPARE(form->LblMod->text(), u"Dos Çıktı Modu"_s);
        QCOMPARE(form->CBKrediPrn->currentText(), u"/tmp/kredi.prn"_s);
        // This form was never closed, so it is deleted directly here.
        delete form;
    }

    // Department 90 with credit postings is neither deleted nor renamed; a new department
    // without postings is renamed and deleted. The store names come from the look-up.
    void departments_data() { engineRows("departments"); }
    void departments()
    {
        QFETCH(QString, engine);
        VP_PARK_SETUP_FIXTURE(engine);
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO DEPO (DEPOID, DEPOADI) VALUES (1, N'Mutfak')"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO DEPART (KODU, ADI, TUR, DEPOY) VALUES ('90', N'Kredi', 'B', 1)"_s));
        // This posting is what makes department 90 count as used; its code in DEPT is the link
        // that both refusals below depend on.
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO FOLYOISL (FOLYONO, DEPT, BORC) VALUES (1, '90', -100)"_s));
        auto form = std::make_unique<TFDepartman>(sdm, nullptr);
        showForm(*form);
        QCOMPARE(form->windowTitle(), u"Departman Listesi"_s);
        QCOMPARE(form->fieldLabel(u"KODU"_s), u"Departman Kodu"_s);
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"90"_s));
        // DEPOYADI is not among the inserted columns: DEPOY is 1, and the store with DEPOID 1 is
        // Mutfak.
        QCOMPARE(form->tDBG.fieldByName(u"DEPOYADI"_s).AsString(), u"Mutfak"_s);

        // Yes is given to the delete question so that the row survives because of the refusal and
        // not because the user declined.
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form->action(u"ASil"_s)->trigger();
        QCOMPARE(fx.ui.messages.last(), u"Departman Kodu Kullanılmış Silinemez"_s);
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DEPART WHERE KODU='90'"_s), 1);

        QVERIFY(form->tDBG.locate(u"KODU"_s, u"90"_s));
        form->action(u"AYenile"_s)->trigger();
        // Page 0 is the list and page 1 the record page.
        QCOMPARE(form->currentPage(), 1);
        form->editorOf(u"KODU"_s)->setText(u"95"_s);
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(fx.ui.messages.last(), u"Departman Kodu Kullanılmış Değiştirilemez"_s);
        // Both codes are counted: 90 must still be there, and 95 must not have been added beside
        // it.
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DEPART WHERE KODU='90'"_s), 1);
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DEPART WHERE KODU='95'"_s), 0);
        // The refused row is given up on the record page and stays as it was.
        fx.ui.answers = { true };
        // The refused edit is still pending, so closing the record page asks first. The yes
        // discards it, and the list shows 90 again, not the typed 95.
        form->action(u"Kapat"_s)->trigger();
        QCOMPARE(form->currentPage(), 0);
        QCOMPARE(form->tDBG.fieldByName(u"KODU"_s).AsString(), u"90"_s);

        form->action(u"AEkle"_s)->trigger();
        QCOMPARE(form->currentPage(), 1);
        form->editorOf(u"KODU"_s)->setText(u"50"_s);
        form->editorOf(u"ADI"_s)->setText(u"Havuz Bar"_s);
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DEPART WHERE KODU='50'"_s), 1);
        // The row is looked up again after the save, so that the edit below does not depend on
        // where the list stands.
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"50"_s));
        form->action(u"AYenile"_s)->trigger();
        form->editorOf(u"KODU"_s)->setText(u"51"_s);
        form->action(u"AKaydet"_s)->trigger();
        // Finding the old name under the new code shows that the same row was renamed; the count
        // for 50 then rules out a copy left behind.
        QCOMPARE(text(sdm, u"SELECT ADI FROM DEPART WHERE KODU='51'"_s), u"Havuz Bar"_s);
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DEPART WHERE KODU='50'"_s), 0);
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"51"_s));
        // Nothing was ever posted to 51, so the same yes that was refused for 90 now removes the
        // row.
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form->action(u"ASil"_s)->trigger();
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DEPART WHERE KODU='51'"_s), 0);
    }

    // The button beside "Olası Gelir Grubu" ticks the department's income groups and the
    // choice is saved with the row.
    void possibleIncomeGroups_data() { engineRows("income groups"); }
    void possibleIncomeGroups()
    {
        QFETCH(QString, engine);
        VP_PARK_SETUP_FIXTURE(engine);
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('01', N'Yiyecek', 10)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('02', N'İçecek', 20)"_s));
        // The groups are stored as one text with a comma before and after each code, so ',02,'
        // means group 02 alone.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO DEPART (KODU, ADI, TUMGELIRGRUBU) VALUES ('10', N'Restoran', ',02,')"_s));
        auto form = std::make_unique<TFDepartman>(sdm, nullptr);
        showForm(*form);
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"10"_s));
        form->action(u"AYenile"_s)->trigger();
        QCOMPARE(form->editorOf(u"TUMGELIRGRUBU"_s)->text(), u",02,"_s);
        // One tick for each offered row, in the order of the rows: this answer selects both
        // groups.
        fx.ui.pickAnswer = QList<bool> { true, true };
        form->BtnGelirGrubu->click();
        QCOMPARE(fx.ui.pickedRows, QStringList({ u"01 Yiyecek"_s, u"02 İçecek"_s }));
        // The ticks offered at first come from the stored text: 01 is not in ',02,' and starts
        // clear, 02 starts ticked. With both chosen, the field is rebuilt as ',01,02,'.
        QCOMPARE(fx.ui.pickedTicks, QList<bool>({ false, true }));
        QCOMPARE(form->editorOf(u"TUMGELIRGRUBU"_s)->text(), u",01,02,"_s);
        form->action(u"AKaydet"_s)->trigger();
        // The button changes only the editor; the table gets the new text when the row is saved.
        QCOMPARE(text(sdm, u"SELECT TUMGELIRGRUBU FROM DEPART WHERE KODU='10'"_s), u",01,02,"_s);
    }

    // The invoice types get their key from the counter; the folio posting kinds and the menu
    // products are kept in tables of their own.
    void setupLists_data() { engineRows("lists"); }
    void setupLists()
    {
        QFETCH(QString, engine);
        VP_PARK_SETUP_FIXTURE(engine);
        auto types = std::make_unique<TFPFatTur>(sdm, nullptr);
        showForm(*types);
        QCOMPARE(types->windowTitle(), u"Fatura Türleri"_s);
        types->action(u"AEkle"_s)->trigger();
        types->editorOf(u"ACIKLAMA"_s)->setText(u"Harcama"_s);
        types->action(u"AKaydet"_s)->trigger();
        // No key was typed, so a PFATTURID above 0 must have been assigned during the save.
        QCOMPARE(count(sdm,
                     u"SELECT COUNT(*) FROM PFATTUR WHERE ACIKLAMA='Harcama' AND PFATTURID > 0"_s),
            1);
        types.reset();

        // This form is never shown; its title and table name are already set once it is
        // constructed.
        auto kinds = std::make_unique<TFPFolyoTur>(sdm, nullptr);
        QCOMPARE(kinds->windowTitle(), u"Folyo Türleri"_s);
        QCOMPARE(kinds->tDBG.eTableName, u"PFOLYOTUR"_s);
        kinds.reset();

        // The posting kinds and the menu products have their tables in a new company database:
        // a row added through the record page gets its key from the counter.
        for (const auto &[form, table, name] :
            { std::tuple<std::unique_ptr<TFParkTableList>, QString, QString> {
                  std::make_unique<TFMISLTUR>(sdm, nullptr), u"PMISLTUR"_s, u"ACIKLAMA"_s },
                { std::make_unique<TFAcMenu>(sdm, nullptr), u"PMENU"_s, u"ADI"_s },
                { std::make_unique<TFAcPiknikMenu>(sdm, nullptr), u"PIKNIKMENU"_s, u"ADI"_s } }) {
            // Cleared in each round, so that the check after the save sees only this form's
            // messages and prints them if it fails.
            fx.ui.messages.clear();
            showForm(*form);
            QVERIFY2(form->tDBG.isActive(), qPrintable(fx.ui.messages.join(u'\n')));
            form->action(u"AEkle"_s)->trigger();
            form->editorOf(u"KODU"_s)->setText(u"K1"_s);
            form->editorOf(name)->setText(u"Öğle Menüsü"_s);
            form->action(u"AKaydet"_s)->trigger();
            QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
            // The key column is the table name followed by ID, for example PMENUID in PMENU, so
            // one query serves all three tables.
            QCOMPARE(count(sdm,
                         u"SELECT COUNT(*) FROM "_s + table + u" WHERE KODU='K1' AND "_s + name
                             + u"=N'Öğle Menüsü' AND "_s + table + u"ID > 0"_s),
                1);
        }
        QCOMPARE(TFMISLTUR(sdm, nullptr).windowTitle(), u"Folyo İşlem Türleri"_s);

        // The definition lists of the park's own tables: a lost card added through the record page.
        auto lost = std::make_unique<TFKayipKart>(sdm, nullptr);
        showForm(*lost);
        QCOMPARE(lost->windowTitle(), u"Kayıp Kart Tanımları"_s);
        lost->action(u"AEkle"_s)->trigger();
        lost->editorOf(u"KARTNO"_s)->setText(u"00001234"_s);
        lost->action(u"AKaydet"_s)->trigger();
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM KAYIPKART WHERE KARTNO='00001234'"_s), 1);
        lost.reset();
        // These lists are only opened: an active dataset shows that the table exists and that the
        // form's query runs on this engine.
        for (const auto &[form, table] :
            { std::pair<std::unique_ptr<TFParkTableList>, QString> {
                  std::make_unique<TFParkAcenta>(sdm, nullptr), u"PACENTA"_s },
                { std::make_unique<TFKartlar>(sdm, nullptr), u"KARTLAR"_s },
                { std::make_unique<TFPKartTipleri>(sdm, nullptr), u"PKARTTIP"_s },
                { std::make_unique<TFPromTanim>(sdm, nullptr), u"PROMOSYON"_s } }) {
            showForm(*form);
            QCOMPARE(form->tDBG.eTableName, table);
            QVERIFY2(form->tDBG.isActive(), qPrintable(table));
        }
    }

    // Uses a registry of its own, so the result depends on registerParkSetupScreens alone and not
    // on what else has been registered. No engine rows are needed, since the checks concern names
    // and creation, and one SQLite fixture is enough.
    void registration()
    {
        vp::gui::FormRegistry registry;
        vp::gui::registerParkSetupScreens(registry);
        VP_PARK_SETUP_FIXTURE(u"sqlite"_s);
        // Pairs each class name with the object name its form must carry. A screen added to the
        // registration needs its pair here to be covered.
        const struct
        {
            const char16_t *className;
            const char16_t *objectName;
        } forms[] = { { u"TFYazici", u"FYazici" }, { u"TFDepartman", u"FDepartman" },
            { u"TFPFatTur", u"FPFatTur" }, { u"TFPFolyoTur", u"FPFolyoTur" },
            { u"TFMISLTUR", u"FMISLTUR" }, { u"TFParkAcenta", u"FParkAcenta" },
            { u"TFKayipKart", u"FKayipKart" }, { u"TFKartlar", u"FKartlar" },
            { u"TFPKartTipleri", u"FPKartTipleri" }, { u"TFPromTanim", u"FPromTanim" },
            { u"TFAcMenu", u"FAcMenu" }, { u"TFAcPiknikMenu", u"FAcPiknikMenu" },
            { u"TFPDepGGMuh", u"FPDepGGMuh" } };
        for (const auto &f : forms) {
            const QString className = QString::fromUtf16(f.className);
            // The form is created without a parent, so the unique_ptr is its only owner and frees
            // it at the end of each round.
            std::unique_ptr<vp::gui::TFormML> form(registry.create(className, &sdm, nullptr));
            QVERIFY2(form, qPrintable(className));
            QCOMPARE(form->objectName(), QString::fromUtf16(f.objectName));
            QCOMPARE(form->objectName().toUpper(), vp::gui::formNameOfClass(className));
            // Without a data module the registry has to return null for a known class as well, not
            // a half-built form.
            QVERIFY(!registry.create(className, nullptr, nullptr));
        }
    }
};

QTEST_MAIN(TstGuiParkSetup)
#include "tst_gui_parksetup.moc"
