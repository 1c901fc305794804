// The list screens' tools on a real list: the period menu, per-user column layouts, the record
// history and the editors opened with the form's filters, the form administration, exports and
// the clipboard, rows pasted from a spreadsheet and the key repair after a failed insert.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/programidentity.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfrehber.h"
#include "forms/listformtools.h"
#include "tests/core/settingssupport.h"

#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// KISIID comes first and ADI second. The key repair test relies on this order: it reads the key
// with field(0) and edits ADI through model column 1.
vp::TableDef kisiTable()
{
    using C = vp::ColumnKind;
    return { u"KISI"_s,
        { { u"KISIID"_s, C::Integer, 0 }, { u"ADI"_s, C::Text, 30 },
            { u"STOKID"_s, C::Integer, 0 } } };
}

// Lookup table for pasted stock codes: a code found in KODU is replaced by the STOKID of its row,
// so the text S-2 ends up in KISI as 42.
vp::TableDef stokTable()
{
    using C = vp::ColumnKind;
    return { u"STOK"_s,
        { { u"STOKID"_s, C::Integer, 0 }, { u"KODU"_s, C::Text, 20 }, { u"ADI"_s, C::Text, 30 } } };
}

/// A list on a table keyed by an integer counter, without a record page.
class TFKisi : public TFStdDev
{
    Q_OBJECT
public:
    // Takes only the data module, because showForm builds its form from that single argument. The
    // table name, order and fields are set here, before the form is shown.
    explicit TFKisi(TFSDM &module)
        : TFStdDev(module, nullptr)
    {
        setObjectName(u"FKisi"_s);
        setWindowTitle(u"Kişiler"_s);
        tDBG.eTableName = u"KISI"_s;
        tDBG.eOrder = u"KISIID"_s;
        tDBG.addFields(kisiTable());
        // This caption lets a pasted header "Stok Kodu" reach the integer field STOKID, although
        // the cells below it hold codes and not ids.
        setFieldLabel(u"STOKID"_s, u"Stok Kodu"_s);
    }
};

// Creates the tables the forms work on and adds rows to REHBER only. Tests count on exactly three
// people: select all must give rows 0, 1 and 2, and a cancelled paste must leave a count of 3.
// KISI, STOK and SAYACLAR get no rows here, so tests that need some insert their own.
void fill(TCorvanaDB &db)
{
    for (const vp::TableDef &t :
        { vp::tables::formlar(), vp::tables::formdetay(), vp::tables::userd(),
            vp::tables::sayaclar(), vp::tables::rehber(), kisiTable(), stokTable() })
        vp::ensureTable(db, t);
    for (const QString &name : { u"Veli Kaya"_s, u"Ahmet Yılmaz"_s, u"Ali Demir"_s })
        db.execute(u"INSERT INTO REHBER (ADISOYADI,CEPTEL) VALUES (N'"_s + name + u"','555')"_s);
}

int count(TCorvanaDB &db, const QString &sql) { return db.scalar(sql).toInt(); }

// Logs a user in for the length of a test. The login state is shared by all code in the process,
// so the destructor clears it even when a failed check returns from the test early. A test can
// call set() again to change user midway, as layoutsPerUser does.
struct LoginScope
{
    explicit LoginScope(const QString &user = u"TEST"_s) { set(user); }
    void set(const QString &user)
    {
        // Reset comes first so that nothing of the previous user stays behind under the new name.
        vp::loginState().reset();
        vp::loginState().userCode = user;
        vp::loginState().userName = user;
        vp::loginState().rightLevel = 7;
        // Rights cached for the previous login would otherwise still answer for the new one.
        ClearRightsCache();
    }
    ~LoginScope()
    {
        vp::loginState().reset();
        ClearRightsCache();
    }
};

/// A data module on the test database whose prompts answer from lists, passwords included.
struct ToolsFixture
{
    // Member order matters, since members are destroyed in reverse: sdm goes first, while the
    // prompts it was built on, its data folder and the test database still exist.
    std::unique_ptr<vp::test::TestDatabase> db;
    QTemporaryDir dataDir;
    // Prompts take their replies from the answers and passwords lists in order, and the texts
    // shown are collected in messages. A test fills the lists before it triggers an action, and
    // clears messages when it wants to count or index from zero.
    vp::test::PasswordInteraction ui;
    std::unique_ptr<TFSDM> sdm;
    // One request to open a form, as the hook received it. Tests compare class name, modality and
    // filter; the hook's integer argument is not kept.
    struct Opened
    {
        QString className;
        bool modal = false;
        QString filter;
    };
    QList<Opened> opened;

    // Order matters here: the data folder is set and the connection file written into it before
    // the module opens its database, and tables are created only on the open connection. Forms may
    // be built only after this has returned.
    void start()
    {
        vp::setThisProgramIdentity();
        vp::setDataFolder(dataDir.path());
        db->writeConnectionFile(dataDir.path());
        sdm = std::make_unique<TFSDM>(ui);
        sdm->setDatabaseNames(db->settings().names);
        sdm->DB.ensureOpen();
        for (const vp::TableDef &t : { vp::tables::config(), vp::tables::log() })
            vp::ensureTable(sdm->DB, t);
        fill(sdm->DB);
        sdm->startup.windowedForms = false;
        // The hook stands in for opening a form: it notes the request and shows nothing, so a
        // modal editor cannot hold up the test. It captures this, so the fixture must stay at its
        // address once start() has run.
        sdm->setFormOpenHook([this](const QString &c, int, bool modal, const QString &filter) {
            opened << Opened { c, modal, filter };
            return 0;
        });
    }
};

// Builds and shows any form whose constructor needs just the data module. The fixed size gives
// each test the same starting geometry.
template <class Form> std::unique_ptr<Form> showForm(TFSDM &sdm)
{
    auto form = std::make_unique<Form>(sdm);
    form->resize(900, 600);
    form->show();
    // An export would hand its file to this callback; the empty one keeps a viewer from starting
    // on the test machine. Tests that care about the path put their own callback in its place.
    form->openExportedFile = [](const QString &) {};
    return form;
}

// TFRehber also takes a second constructor argument, so it cannot go through showForm; the rest of
// the setup is the same.
std::unique_ptr<TFRehber> showRehber(TFSDM &sdm)
{
    auto form = std::make_unique<TFRehber>(sdm, nullptr);
    form->resize(900, 600);
    form->show();
    form->openExportedFile = [](const QString &) {};
    return form;
}

// A file that cannot be opened reads as an empty string, so the caller's comparison fails instead
// of the helper.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Replaces the grid's selection with whole rows. The old selection is cleared once before the
// loop, and each select() then adds to the ones before it, so { 0, 2 } leaves row 1 unselected.
void selectRows(vp::ListGrid *grid, const QList<int> &rows)
{
    QItemSelectionModel *s = grid->view()->selectionModel();
    s->clearSelection();
    for (int r : rows)
        s->select(grid->view()->model()->index(r, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// A macro and not a function, so that fx and login become locals of the test itself and live until
// it ends. The database is moved into fx before start() needs it. As login is declared last it is
// destroyed first, while the fixture still exists.
#define VP_TOOLS_FIXTURE(engine)                                                                   \
    VP_TEST_DATABASE(fxDb, engine);                                                                \
    ToolsFixture fx;                                                                               \
    fx.db = std::move(fxDb);                                                                       \
    VP_VERIFY_SQL(fx.start());                                                                     \
    LoginScope login;

class TstGuiStdDevTools : public QObject
{
    Q_OBJECT

private:
    // Shared body of the _data slots. Qt Test calls the _data slot before the test of the same
    // name and then runs that test once per row, here once for each engine, with name as part of
    // the row's label.
    static void engines(const char *name)
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, name);
    }

private slots:
    void periodMenu_data() { engines("periods"); }
    void periodMenu()
    {
        QFETCH(QString, engine);
        VP_TOOLS_FIXTURE(engine);
        auto form = showRehber(*fx.sdm);
        const QDate today = QDate::currentDate();
        // The entries are addressed by position: index 3 is last month here, and periodCodeZero
        // uses index 0 for today. Reordering the menu therefore breaks these tests.
        const QList<QAction *> items = form->mnuDatePeriods->actions();
        QCOMPARE(items.size(), 5);

        // One trigger has four effects that are checked below: both dates move, the menu takes the
        // period's name as its title, and the list is open afterwards.
        items.at(3)->trigger();
        const vp::DateRange last = vp::datePeriodRange(vp::DatePeriod::LastMonth, today);
        QCOMPARE(form->SDTP1->date(), last.first);
        QCOMPARE(form->SDTP2->date(), last.last);
        QCOMPARE(form->mnuDatePeriods->title(), u"Geçen Ay"_s);
        QVERIFY(form->tDBG.isActive());

        // Of the dates only the start is checked here: on 17 May 2024 it would be 1 May 2024.
        form->BBBuay->trigger();
        QCOMPARE(form->SDTP1->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(form->mnuDatePeriods->title(), u"Bu Ay"_s);
        // Despite its name this action selects the current week, as the title shows. Weeks start
        // on Monday, which QDate numbers as 1.
        form->bbOncekGun->trigger();
        QCOMPARE(form->mnuDatePeriods->title(), u"Bu Hafta"_s);
        QCOMPARE(form->SDTP1->date().dayOfWeek(), 1);

        // A first date past the second moves the second with it.
        form->SDTP1->setDate(form->SDTP2->date().addDays(3));
        // With a second date of 10 May, setting the first to 13 May moves the second to 13 May
        // too, so the range never runs backwards.
        QCOMPARE(form->SDTP2->date(), form->SDTP1->date());
    }

    void periodCodeZero_data() { engines("period code 0"); }
    void periodCodeZero()
    {
        QFETCH(QString, engine);
        VP_TOOLS_FIXTURE(engine);
        // Period code 0 sets both dates to the zero date: only rows of that day are listed
        // until a period is chosen.
        fx.sdm->DB.execute(u"INSERT INTO FORMLAR (FORMADI,TASARIMAKTIF,TARIHALANI,TARIHARALIGI) "
                           "VALUES ('FREHBER',1,'DTARIHI',0)"_s);
        // Just one person gets a date, midnight today; the other two keep an empty DTARIHI. The
        // literal comes from the dialect because date syntax differs between engines.
        fx.sdm->DB.execute(u"UPDATE REHBER SET DTARIHI="_s
            + fx.sdm->DB.dialect().dateTimeLiteral(QDateTime(QDate::currentDate(), QTime(0, 0)))
            + u" WHERE ADISOYADI='Ali Demir'"_s);
        // The form is built after its FORMLAR row is in place, since the period code has to be
        // there when the form reads its settings.
        auto form = showRehber(*fx.sdm);
        // 30 December 1899 is day zero of the TDateTime count, so a date value of 0 shows as this
        // day.
        QCOMPARE(form->SDTP1->date(), QDate(1899, 12, 30));
        QCOMPARE(form->SDTP2->date(), QDate(1899, 12, 30));
        // No row carries the zero date, and rows with an empty date do not match a date range
        // either.
        QCOMPARE(form->tDBG.recordCount(), 0);
        // Today's range finds Ali Demir alone; the two undated rows stay out.
        form->mnuDatePeriods->actions().at(0)->trigger();
        QCOMPARE(form->tDBG.recordCount(), 1);
        QCOMPARE(form->tDBG.fieldByName(u"ADISOYADI"_s).AsString(), u"Ali Demir"_s);
    }

    void layoutsPerUser_data() { engines("layouts"); }
    void layoutsPerUser()
    {
        QFETCH(QString, engine);
        VP_TOOLS_FIXTURE(engine);
        const QString folder = fx.dataDir.path() + u"/Tnm/"_s;
        {
            // Each block destroys its form at the end, so the next one has to get its columns from
            // the saved file and not from a live header.
            auto form = showRehber(*fx.sdm);
            QHeaderView *h = form->DBG->view()->horizontalHeader();
            QVERIFY(h->count() > 3);
            // moveSection takes visual positions: moving 1 to 3 turns the order 0,1,2,3 into
            // 0,2,3,1, so logicalIndex(3) becomes 1. hideSection and resizeSection take logical
            // indexes, which the move does not change.
            h->moveSection(1, 3);
            h->hideSection(2);
            h->resizeSection(0, 211);
            // Nothing is written until this action runs. The file goes into a folder named after
            // the user code, here TEST.
            form->action(u"AFormTasKaydet"_s)->trigger();
            QVERIFY(QFile::exists(folder + u"TEST/FREHBER2.tnm"_s));
            // A reopen of the list keeps what the user arranged.
            form->action(u"AFilitre"_s)->trigger();
            QCOMPARE(h->logicalIndex(3), 1);
            QVERIFY(h->isSectionHidden(2));
        }
        // OTHER has saved no layout, so the form must come up in its designed order with column 2
        // visible, although a file for TEST exists beside it.
        login.set(u"OTHER"_s);
        {
            auto form = showRehber(*fx.sdm);
            QHeaderView *h = form->DBG->view()->horizontalHeader();
            QCOMPARE(h->logicalIndex(1), 1);
            QVERIFY(!h->isSectionHidden(2));
        }
        // Order, hidden state and width must all come back from the file. The width 211 is checked
        // only here, on a freshly built form.
        login.set(u"TEST"_s);
        {
            auto form = showRehber(*fx.sdm);
            QHeaderView *h = form->DBG->view()->horizontalHeader();
            QCOMPARE(h->logicalIndex(3), 1);
            QVERIFY(h->isSectionHidden(2));
            QCOMPARE(h->sectionSize(0), 211);

            // Deleting the layout brings back the design.
            form->action(u"AKolonTasSifirla"_s)->trigger();
            // The action both removes the file and resets the header of the form that is already
            // open; no new form is needed to see the design again.
            QVERIFY(!QFile::exists(folder + u"TEST/FREHBER2.tnm"_s));
            QCOMPARE(h->logicalIndex(1), 1);
            QVERIFY(!h->isSectionHidden(2));
        }

        // With per-user layouts off every user shares one file.
        fx.sdm->WriteConfigValue(
            u"Formlar"_s, u"Kolon Dizaynlari Kullaniciya Gore Degissin"_s, u"0"_s);
        {
            // The form is created after the option was written. Its layout now lands directly in
            // the Tnm folder, without a user folder. TEST's own file was deleted above, so it
            // cannot influence the result.
            auto form = showRehber(*fx.sdm);
            form->DBG->view()->horizontalHeader()->moveSection(1, 2);
            form->action(u"AFormTasKaydet"_s)->trigger();
            QVERIFY(QFile::exists(folder + u"FREHBER2.tnm"_s));
        }
        // A different user now sees the order saved by TEST: moving 1 to 2 gave 0,2,1, so logical
        // column 1 stands at position 2.
        login.set(u"OTHER"_s);
        auto form = showRehber(*fx.sdm);
        QCOMPARE(form->DBG->view()->horizontalHeader()->logicalIndex(2), 1);
    }

    void editorsOpenWithTheFormsFilters_data() { engines("editors"); }
    void editorsOpenWithTheFormsFilters()
    {
        QFETCH(QString, engine);
        VP_TOOLS_FIXTURE(engine);
        auto form = showRehber(*fx.sdm);
        // The history command works on the current row, so the row is located first and its key
        // read from field 0.
        QVERIFY(form->tDBG.locate(u"ADISOYADI"_s, u"Ali Demir"_s));
        const QString key = form->tDBG.field(0).AsString();
        form->action(u"AKayitGecmisi"_s)->trigger();
        QCOMPARE(fx.opened.size(), 1);
        QCOMPARE(fx.opened.at(0).className, u"TFLog"_s);
        // The filter joins the row's key with the table name, as a record number alone could
        // belong to another table. With key 3 it reads KAYITNO='3' AND [TABLOADI]='REHBER'.
        QCOMPARE(fx.opened.at(0).filter, u"KAYITNO='"_s + key + u"' AND [TABLOADI]='REHBER'"_s);

        // The administration commands ask for the system password first.
        fx.ui.passwords = { qMakePair(false, QString()) };
        form->action(u"btnFormCalismaParametreleri"_s)->trigger();
        // The refused password stops the command before the hook is called, so the history request
        // is still the only one.
        QCOMPARE(fx.opened.size(), 1);

        // One accepted reply for each of the three commands below: the password is asked again
        // every time and not remembered from the command before.
        fx.ui.passwords = { qMakePair(true, QString()), qMakePair(true, QString()),
            qMakePair(true, QString()) };
        form->action(u"btnFormCalismaParametreleri"_s)->trigger();
        form->action(u"AYetkiler"_s)->trigger();
        form->action(u"AFormTasAc"_s)->trigger();
        // The history request from above plus one for each of the three commands, in trigger
        // order.
        QCOMPARE(fx.opened.size(), 4);
        QCOMPARE(fx.opened.at(1).className, u"TFConfig"_s);
        QVERIFY(fx.opened.at(1).modal);
        // LIKE 'Rehber%' takes in every section whose name begins with the form's name, limited to
        // the settings of this program.
        QCOMPARE(fx.opened.at(1).filter,
            u"PROGNAME='"_s + vp::programIdentity().programName
                + u"' AND SECTIONSTR LIKE 'Rehber%'"_s);
        QCOMPARE(fx.opened.at(2).className, u"TFYetkiTDev"_s);
        // Rights on the form and on its menu are kept under two names. The parentheses hold the OR
        // together if another condition is joined with AND.
        QCOMPARE(fx.opened.at(2).filter, u"(FORM='Rehber' OR FORM='Rehber Menu')"_s);
        QCOMPARE(fx.opened.at(3).className, u"TFFormList"_s);
        // FORMADI holds the form's object name in capitals: FRehber is looked up as FREHBER.
        QCOMPARE(fx.opened.at(3).filter, u"FORMADI='FREHBER'"_s);

        // Earlier commands may have left prompts in the list, and the next checks count from zero.
        fx.ui.messages.clear();
        form->action(u"AShowSQL"_s)->trigger();
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(fx.ui.messages.at(0).startsWith(form->tDBG.CommandText()));
        QVERIFY(fx.ui.messages.at(0).endsWith(u"\nFormName FRehber"_s));
    }

    void viewTogglesAndProgramRoutes_data() { engines("toggles"); }
    void viewTogglesAndProgramRoutes()
    {
        QFETCH(QString, engine);
        VP_TOOLS_FIXTURE(engine);
        auto form = showRehber(*fx.sdm);
        QStringList opened;
        form->openExportedFile = [&](const QString &path) { opened << path; };

        form->action(u"ATumunuSec"_s)->trigger();
        QCOMPARE(form->DBG->selectedRows(), QList<int>({ 0, 1, 2 }));
        form->action(u"ATumBirak"_s)->trigger();
        QVERIFY(form->DBG->selectedRows().isEmpty());

        // The starting state is read and not assumed, so the two toggles prove a change and a
        // return whatever the default is.
        const bool footer = form->DBG->isFooterVisible();
        form->action(u"AAltBilgi"_s)->trigger();
        QCOMPARE(form->DBG->isFooterVisible(), !footer);
        form->action(u"AAltBilgi"_s)->trigger();
        QCOMPARE(form->DBG->isFooterVisible(), footer);

        // The footer turns grid mode off; fast mode turns it back on, its tick showing it off.
        form->action(u"AAltBilgi"_s)->trigger();
        QVERIFY(form->DBG->isFooterVisible());
        QVERIFY(!form->DBG->isGridMode());
        // The tick is the reverse of the grid's state: checked means grid mode is off.
        QVERIFY(form->action(u"AHizliMod"_s)->isChecked());
        form->action(u"AHizliMod"_s)->trigger();
        QVERIFY(form->DBG->isGridMode());
        QVERIFY(!form->action(u"AHizliMod"_s)->isChecked());
        form->action(u"AAltBilgi"_s)->trigger();

        // The group-by box: switched off, the grouping ends and the grouped column returns.
        form->action(u"AGruplama"_s)->trigger();
        QVERIFY(form->DBG->isGroupByBoxVisible());
        // Field 1 is also header section 1 while the columns stand in their designed order, so the
        // hidden state of section 1 tells whether grouping has taken the column.
        const QString grouped = form->tDBG.field(1).FieldName;
        form->DBG->groupBy(grouped);
        QVERIFY(form->DBG->view()->horizontalHeader()->isSectionHidden(1));
        form->action(u"AGrupAltBilgi"_s)->trigger();
        QVERIFY(form->DBG->isGroupFootersVisible());
        form->action(u"AGrupAltBilgi"_s)->trigger();
        QVERIFY(!form->DBG->isGroupFootersVisible());
        // Closing the box does more than hide it: the group list is emptied and section 1 shows
        // again.
        form->action(u"AGruplama"_s)->trigger();
        QVERIFY(!form->DBG->isGroupByBoxVisible());
        QVERIFY(form->DBG->groupFields().isEmpty());
        QVERIFY(!form->DBG->view()->horizontalHeader()->isSectionHidden(1));

        // The filter row up stays only while it holds a condition.
        form->action(u"AGFilitre"_s)->trigger();
        QVERIFY(form->DBG->isFilterRowVisible());
        // The row holds no condition, so the second trigger can put it away.
        form->action(u"AGFilitre"_s)->trigger();
        QVERIFY(!form->DBG->isFilterRowVisible());

        QHeaderView *h = form->DBG->view()->horizontalHeader();
        form->action(u"AEkranaSig"_s)->trigger();
        // The mode is read from the first section only. Stretch fits the columns to the window
        // width; Interactive lets the user size them again.
        QCOMPARE(h->sectionResizeMode(0), QHeaderView::Stretch);
        form->action(u"AEkranaSig"_s)->trigger();
        QCOMPARE(h->sectionResizeMode(0), QHeaderView::Interactive);

        // The program's own Excel export of the list dataset.
        form->action(u"AElExcel"_s)->trigger();
        QVERIFY(form->lastExportPath().endsWith(u".xlsx"_s));
        QVERIFY(QFile::exists(form->lastExportPath()));

        // With the program's opener the rights editor is its own.
        vp::gui::FormOpener opener(*fx.sdm);
        // The current opener is a global pointer to a local object, so it has to be cleared before
        // this function ends.
        vp::gui::FormOpener::setCurrent(&opener);
        QStringList captions;
        opener.rightsEditor = [&](const QString &caption, QWidget *) { captions << caption; };
        // The system password is still asked, even though the editor is now opened another way.
        fx.ui.passwords = { qMakePair(true, QString()) };
        form->action(u"AYetkiler"_s)->trigger();
        // Cleared before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the pointer aimed at a destroyed opener.
        vp::gui::FormOpener::setCurrent(nullptr);
        QCOMPARE(captions, QStringList { u"Rehber"_s });
        // The request went to the opener's callback and the module's hook was not used.
        QVERIFY(fx.opened.isEmpty());
    }

    void formAdministration_data() { engines("administration"); }
    void formAdministration()
    {
        QFETCH(QString, engine);
        VP_TOOLS_FIXTURE(engine);
        auto form = showRehber(*fx.sdm);
        // The form was shown at 900 by 600, so a stored width of 777 can only come from the save
        // action.
        form->resize(777, 555);
        // Declining must write nothing. The same action is then run with a yes, so the answer is
        // the only difference.
        fx.ui.answers = { false };
        form->action(u"btnFormBoyutlariniKaydet"_s)->trigger();
        QVERIFY(count(fx.sdm->DB,
                    u"SELECT COUNT(*) FROM FORMLAR WHERE FORMADI='FREHBER' AND WIDTH=777"_s)
            == 0);
        fx.ui.answers = { true };
        form->action(u"btnFormBoyutlariniKaydet"_s)->trigger();
        // The height is taken from the form and not written as 555, since a layout's minimum size
        // can make the window taller than asked for.
        QCOMPARE(
            count(fx.sdm->DB,
                u"SELECT COUNT(*) FROM FORMLAR WHERE FORMADI='FREHBER' AND WIDTH=777 AND WSTATE=0 AND HEIGHT="_s
                    + QString::number(form->height())),
            1);

        // A layout file must exist first, or the two deletions below would have nothing to keep or
        // remove.
        form->action(u"AFormTasKaydet"_s)->trigger();
        const QString layout = form->layoutFilePath();
        QVERIFY(QFile::exists(layout));
        // Keeping the column layout: only the configuration goes.
        fx.ui.answers = { true, false };
        fx.ui.messages.clear();
        form->action(u"AFormSil"_s)->trigger();
        QCOMPARE(count(fx.sdm->DB, u"SELECT COUNT(*) FROM FORMLAR WHERE FORMADI='FREHBER'"_s), 0);
        QVERIFY(QFile::exists(layout));
        QCOMPARE(fx.ui.messages.last(), u"Lütfen Formu Kapatıp Tekrar Açınız"_s);
        // The configuration row is already gone, yet the action still runs and removes the layout
        // file when the second answer is yes.
        fx.ui.answers = { true, true };
        form->action(u"AFormSil"_s)->trigger();
        QVERIFY(!QFile::exists(layout));
    }

    void exportsAndClipboard_data() { engines("exports"); }
    void exportsAndClipboard()
    {
        QFETCH(QString, engine);
        VP_TOOLS_FIXTURE(engine);
        // Set after the fixture's login, whose reset would clear it, and before the exports, which
        // write below this folder.
        vp::loginState().userFolder = fx.dataDir.path() + u"/Users/TEST/"_s;
        auto form = showRehber(*fx.sdm);
        QStringList opened;
        form->openExportedFile = [&](const QString &path) { opened << path; };
        QHeaderView *h = form->DBG->view()->horizontalHeader();
        // Only logical columns 0 and 1 stay visible. The later check for two fields per line
        // proves that hidden columns are left out of the export.
        for (int c = 2; c < h->count(); ++c)
            h->hideSection(c);
        // Rows 0 and 2 are chosen with a gap, so an export that took the first two rows or the
        // whole list would fail.
        selectRows(form->DBG, { 0, 2 });
        // The expected names are read from the grid itself, so the test does not depend on how the
        // list is sorted.
        const QStringList rows = { form->DBG->view()->model()->index(0, 1).data().toString(),
            form->DBG->view()->model()->index(2, 1).data().toString() };

        form->action(u"ATextGonder"_s)->trigger();
        QVERIFY(form->lastExportPath().startsWith(vp::loginState().userFolder));
        QVERIFY(form->lastExportPath().endsWith(u"Rehber.txt"_s));
        QCOMPARE(opened, QStringList { form->lastExportPath() });
        const QStringList lines = readText(form->lastExportPath()).split(u'\n', Qt::SkipEmptyParts);
        // One header line and the two selected rows; the line break at the end adds no entry
        // because empty parts are skipped.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1).split(u'\t').at(1), rows.at(0));
        QCOMPARE(lines.at(2).split(u'\t').at(1), rows.at(1));
        QCOMPARE(lines.at(1).split(u'\t').size(), 2);

        form->action(u"AHTMLGonder"_s)->trigger();
        QVERIFY(readText(form->lastExportPath()).contains(u"<td>"_s + rows.at(1) + u"</td>"_s));
        form->action(u"AXMLGonder"_s)->trigger();
        // XML elements carry the field name, not the column caption.
        QVERIFY(readText(form->lastExportPath())
                    .contains(u"<ADISOYADI>"_s + rows.at(0) + u"</ADISOYADI>"_s));
        form->action(u"AExceleGonder"_s)->trigger();
        QVERIFY(form->lastExportPath().endsWith(u".xlsx"_s));
        QFile book(form->lastExportPath());
        QVERIFY(book.open(QIODevice::ReadOnly));
        // An .xlsx file is a zip archive, and those begin with the letters PK. This tells a real
        // workbook from text saved under that extension.
        QCOMPARE(book.read(2), QByteArray("PK"));

        form->action(u"ACopyClip"_s)->trigger();
        const QStringList copied
            = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
        // The clipboard has the same shape as the text export: a header line, then the selected
        // rows with tabs between the cells.
        QCOMPARE(copied.size(), 3);
        QCOMPARE(copied.at(2).split(u'\t').at(1), rows.at(1));
    }

    void pasteRows_data() { engines("paste"); }
    void pasteRows()
    {
        QFETCH(QString, engine);
        VP_TOOLS_FIXTURE(engine);
        auto form = showRehber(*fx.sdm);
        // Tabs and CRLF are what a spreadsheet puts on the clipboard. The three headers cover a
        // field name, a caption that must lead to CEPTEL, and a name the list does not know.
        QGuiApplication::clipboard()->setText(
            u"ADISOYADI\tCep Tel\tYok\r\nZeynep Ak\t111\tx\r\nMehmet Can\t222\ty\r\n"_s);

        // Declining the unknown header stops before any row is added.
        fx.ui.answers = { true, true, false };
        fx.ui.messages.clear();
        form->action(u"AExceldenOku"_s)->trigger();
        // Two prompts come before this one, so the question about unknown headers is the third
        // message and uses the third answer.
        QCOMPARE(fx.ui.messages.at(2),
            u"Aşağıdaki alanlar bulunamadı. Bu alanlar aktarılmadan devam edilsin mi ?\n\n, [Yok]"_s);
        QCOMPARE(fx.ui.messages.last(), u"Kullanıcı İsteği İle İptal Edildi."_s);
        // Still the three people from the fixture: headers are settled before rows are written.
        QCOMPARE(count(fx.sdm->DB, u"SELECT COUNT(*) FROM REHBER"_s), 3);

        // Accepting the third question drops the Yok column with its values x and y and carries
        // over the other two.
        fx.ui.answers = { true, true, true };
        form->action(u"AExceldenOku"_s)->trigger();
        QCOMPARE(count(fx.sdm->DB,
                     u"SELECT COUNT(*) FROM REHBER WHERE ADISOYADI='Zeynep Ak' AND CEPTEL='111'"_s),
            1);
        QCOMPARE(
            count(fx.sdm->DB,
                u"SELECT COUNT(*) FROM REHBER WHERE ADISOYADI='Mehmet Can' AND CEPTEL='222'"_s),
            1);
        // The form is on page 0 when the import has finished.
        QCOMPARE(form->currentPage(), 0);

        // An empty clipboard is refused.
        QGuiApplication::clipboard()->setText(QString());
        fx.ui.answers = { true };
        form->action(u"AExceldenOku"_s)->trigger();
        QVERIFY(fx.ui.messages.last().startsWith(u"Önce aktarmak istediğiniz satırları"_s));
    }

    void pasteLooksUpStockCodes_data() { engines("stock"); }
    void pasteLooksUpStockCodes()
    {
        QFETCH(QString, engine);
        VP_TOOLS_FIXTURE(engine);
        // The ids 41 and 42 are far from any row number, so a stored 42 can only have come from
        // the lookup by code.
        fx.sdm->DB.execute(u"INSERT INTO STOK (STOKID,KODU,ADI) VALUES (41,'S-1','Havlu')"_s);
        fx.sdm->DB.execute(u"INSERT INTO STOK (STOKID,KODU,ADI) VALUES (42,'S-2','Bone')"_s);
        auto form = showForm<TFKisi>(*fx.sdm);
        QGuiApplication::clipboard()->setText(u"ADI\tStok Kodu\nAli\tS-2\nVeli\tS-9\n"_s);
        // Two answers are enough here: both headers are recognised, so the question about unknown
        // ones does not come up.
        fx.ui.answers = { true, true };
        form->action(u"AExceldenOku"_s)->trigger();
        QCOMPARE(
            count(fx.sdm->DB, u"SELECT COUNT(*) FROM KISI WHERE ADI='Ali' AND STOKID=42"_s), 1);
        // A code STOK does not know leaves the stock empty.
        QCOMPARE(
            count(fx.sdm->DB, u"SELECT COUNT(*) FROM KISI WHERE ADI='Veli' AND STOKID IS NULL"_s),
            1);
    }

    void keyRepairAfterFailedInsert_data() { engines("key repair"); }
    void keyRepairAfterFailedInsert()
    {
        QFETCH(QString, engine);
        VP_TOOLS_FIXTURE(engine);
        // The counter lags behind the table: its next key is taken.
        fx.sdm->DB.execute(u"INSERT INTO KISI (KISIID,ADI) VALUES (1,'Eski')"_s);
        // Keys 1 and 2 are taken while SIRANO is 2. SIRANO holds the next key to hand out, so the
        // new row gets 2 and collides on save.
        fx.sdm->DB.execute(u"INSERT INTO KISI (KISIID,ADI) VALUES (2,'Eski 2')"_s);
        fx.sdm->DB.execute(u"INSERT INTO SAYACLAR (TABLENAME,SIRANO) VALUES ('KISI',2)"_s);
        auto form = showForm<TFKisi>(*fx.sdm);
        form->action(u"AEkle"_s)->trigger();
        QCOMPARE(form->tDBG.field(0).AsString(), u"2"_s);
        form->tDBG.fieldByName(u"ADI"_s).setValue(u"Yeni"_s);
        // Accepts the offer to correct the counter, which follows the failed insert.
        fx.ui.answers = { true };
        fx.ui.messages.clear();
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(fx.ui.messages.first(), u"Sayaç Otomatik Düzeltilsin mi ?"_s);
        QVERIFY(fx.ui.messages.last().endsWith(u" Hatası Düzeltildi"_s));
        // The repair does not save the row. It stays in insert state with its entered values and
        // the new key 3, one past the highest in the table, and a second save posts it.
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Insert);
        QCOMPARE(form->tDBG.field(0).AsString(), u"3"_s);
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(
            count(fx.sdm->DB, u"SELECT COUNT(*) FROM KISI WHERE KISIID=3 AND ADI='Yeni'"_s), 1);

        // A row the grid posts by itself gets the same repair.
        fx.sdm->DB.execute(u"UPDATE SAYACLAR SET SIRANO=3 WHERE TABLENAME='KISI'"_s);
        form->action(u"AEkle"_s)->trigger();
        QCOMPARE(form->tDBG.field(0).AsString(), u"3"_s);
        QAbstractItemModel *model = form->DBG->view()->model();
        // Editing through the model takes the path of a cell edit in the grid; column 1 is ADI.
        QVERIFY(model->setData(model->index(form->tDBG.currentRow(), 1), u"Izgara"_s));
        fx.ui.answers = { true };
        fx.ui.messages.clear();
        // submit() reports false although the repair worked, because the row itself was not
        // posted. The key is now 4, and the next submit() stores it.
        QVERIFY(!model->submit());
        QCOMPARE(fx.ui.messages.first(), u"Sayaç Otomatik Düzeltilsin mi ?"_s);
        QCOMPARE(form->tDBG.field(0).AsString(), u"4"_s);
        QVERIFY(model->submit());
        QCOMPARE(
            count(fx.sdm->DB, u"SELECT COUNT(*) FROM KISI WHERE KISIID=4 AND ADI='Izgara'"_s), 1);

        // Declined: the error stays as it is and the row waits.
        fx.sdm->DB.execute(u"UPDATE SAYACLAR SET SIRANO=1 WHERE TABLENAME='KISI'"_s);
        form->action(u"AEkle"_s)->trigger();
        form->tDBG.fieldByName(u"ADI"_s).setValue(u"Bir daha"_s);
        fx.ui.answers = { false };
        fx.ui.messages.clear();
        form->action(u"AKaydet"_s)->trigger();
        // The question and then the error, with no message about a correction.
        QCOMPARE(fx.ui.messages.size(), 2);
        QVERIFY(!fx.ui.messages.last().endsWith(u" Hatası Düzeltildi"_s));
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Insert);
        // The rows with keys 1 to 4; the refused one exists only in the open dataset.
        QCOMPARE(count(fx.sdm->DB, u"SELECT COUNT(*) FROM KISI"_s), 4);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include below it is required
// because classes with Q_OBJECT are defined in this .cpp file.
QTEST_MAIN(TstGuiStdDevTools)
#include "tst_gui_stddev_tools.moc"
