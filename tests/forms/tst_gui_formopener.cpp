// Opening forms by class name: reuse of windowed forms and their tabs, the modal window mode,
// the list modes, refused rights and pick mode.
#include "core/formrights.h"
#include "core/formtabclick.h"
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "forms/gui/formopener.h"
#include "forms/gui/formtabstrip.h"
#include "forms/gui/tformml.h"
#include "tests/core/coresupport.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::FormOpener;
using vp::gui::FormOpenRequest;
using vp::gui::FormTabStrip;
using vp::gui::TFormML;
using vp::test::engineRows;

namespace {

// The column order matters: KAYITNO is column 0 and ADI column 1, which is how valueAt(0, 1) reads
// a name.
vp::TableDef recordsTable()
{
    return { u"TESTKAYIT"_s,
        { { u"KAYITNO"_s, vp::ColumnKind::Integer }, { u"ADI"_s, vp::ColumnKind::Text, 20 } } };
}

/// A dialog that is no list form.
class TFTestDiyalog : public TFormML
{
    Q_OBJECT
public:
    TFTestDiyalog(TFSDM *module, vp::TranslationEngine *dictionary)
        : TFormML(module, dictionary)
    {
        // Set in the constructor, because the tab text and the refusal messages the tests expect
        // are built from this title.
        setWindowTitle(u"Test Diyalog"_s);
    }
};

/// A list form over TESTKAYIT with a page control, as the opener sees one.
class TFTestListe : public TFormML, public vp::gui::FormOpenTarget
{
    Q_OBJECT
public:
    TFTestListe(TFSDM *module, vp::TranslationEngine *dictionary)
        : TFormML(module, dictionary)
        , list(nullptr, module)
    {
        setWindowTitle(u"Test Listesi"_s);
        auto *pc = new QTabWidget(this);
        pc->setObjectName(u"PC"_s);
        // Page 0 is the list and page 1 the record, the same numbers the tests expect in the
        // request's startPage.
        pc->addTab(new QWidget, u"Liste"_s);
        pc->addTab(new QWidget, u"Kayıt"_s);
        (new QVBoxLayout(this))->addWidget(pc);
        list.eTableName = u"TESTKAYIT"_s;
        list.eOrder = u"KAYITNO"_s;
    }

    // Keeps a copy of the request and counts the calls, so a test can tell a fresh opening from a
    // reused window: the count stays at 1 when the second opening finds the first form.
    void receiveOpenRequest(const FormOpenRequest &r) override
    {
        request = r;
        ++requests;
    }
    // The form keeps ownership; the pointer is good as long as the form lives.
    TDDSet *listDataset() override { return &list; }
    bool rowPicked() const override { return picked; }

    /// What the list's pick action does: the row's key for the caller, then the form closes.
    void pickRow(const QString &key)
    {
        // Key and flag are set before reject() ends the modal loop. The dialog's own result is
        // Rejected here as well as on a plain close, so the flag is what tells the two apart and
        // lets ShowPickForm return mrPicked.
        vp::gui::chosenKey() = key;
        picked = true;
        reject();
    }

    // Built without an owner, since it is a member and is destroyed with the form.
    TDDSet list;
    FormOpenRequest request;
    int requests = 0;
    bool picked = false;
};

/// Runs `act` on the modal form once the opener's modal loop runs; a form left open is closed
/// with Cancel so that a failing test ends.
template <typename Act> void onModal(Act act)
{
    // Must be called before the opening, which blocks in its own event loop; the zero timer then
    // fires inside that loop. The callable is copied into the timer, but what it captures by
    // reference must still exist when the timer runs.
    QTimer::singleShot(0, qApp, [act] {
        // A guarded pointer, because the act may close the form and the form may be freed before
        // the second timer looks at it. With no modal form up, the act receives null, so each act
        // has to cope with that.
        const QPointer<QDialog> modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        act(qobject_cast<TFormML *>(modal.data()));
        // A form the act left open is closed, so that a failing test ends.
        QTimer::singleShot(0, qApp, [modal] {
            if (modal && modal->isVisible())
                modal->done(-1);
        });
    });
}

/// A module with TESTKAYIT (rows 1 "A", 2 "B"), USERD and the two test forms registered.
struct OpenerFixture
{
    // Prepares the tables, the registry, the main window and the login in one go. The defaults are
    // windowed mode and right level 4; a test that needs something else changes it after
    // construction.
    explicit OpenerFixture(TFSDM &sdm)
        : opener(sdm, nullptr, registry)
    {
        vp::ensureTable(sdm.DB, recordsTable());
        vp::ensureTable(sdm.DB, vp::tables::userd());
        sdm.DB.execute(u"INSERT INTO TESTKAYIT (KAYITNO,ADI) VALUES (1,'A')"_s);
        sdm.DB.execute(u"INSERT INTO TESTKAYIT (KAYITNO,ADI) VALUES (2,'B')"_s);
        // The opener finds a form by this text, not by its C++ type, so the names must match those
        // passed to OpenForm.
        registry.add(u"TFTestDiyalog"_s,
            [](TFSDM *m, vp::TranslationEngine *d) { return new TFTestDiyalog(m, d); });
        registry.add(u"TFTestListe"_s,
            [](TFSDM *m, vp::TranslationEngine *d) { return new TFTestListe(m, d); });
        auto *layout = new QVBoxLayout(&mainWindow);
        layout->addStretch();
        opener.setMainWindow(&mainWindow);
        sdm.startup.windowedForms = true;
        vp::LoginState &login = vp::loginState();
        // The rights code KASA is the name that appears at the start of the refusal messages.
        login.userCode = u"AHMET"_s;
        login.rightsCode = u"KASA"_s;
        login.rightLevel = 4;
        // Login state, rights cache and chosen key outlive a single test, so what an earlier test
        // left is dropped before the first opening.
        ClearRightsCache();
        vp::gui::chosenKey().clear();
    }
    // Runs while the opener, the registry and the main window still exist, since members are
    // destroyed after this body. Tests declare the fixture after the module, so the module also
    // outlives the forms deleted here.
    ~OpenerFixture()
    {
        // Windowed forms have no owner: they go before the module they use.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormML *>(w))
                delete w;
        vp::loginState().reset();
        ClearRightsCache();
    }

    // Gives null while the main window has no strip, which the tests use to show that modal
    // openings create none.
    FormTabStrip *strip() const { return mainWindow.findChild<FormTabStrip *>(u"PCForms"_s); }

    // Declared before the opener, whose constructor takes it: members are built in the order of
    // declaration and destroyed in reverse.
    vp::gui::FormRegistry registry;
    FormOpener opener;
    QWidget mainWindow;
};

// Deferred deletions normally wait for control to return to the event loop. Sending them here
// frees the forms at once, so that a QPointer to a closed form can be checked on the next line.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

// Checks what a caller of the opener sees: the returned number, the reference to the form, the tab
// strip, the messages and the state of the form's list. Each database test builds a module, then
// an OpenerFixture on top of it, adjusts login or startup settings, and opens a registered test
// form by name. Windowed openings return 0 and leave the form behind for inspection, while modal
// ones block, so their checks are queued with onModal before the call.
class TstGuiFormOpener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void secondOpenReusesWindowAndTab_data() { engineRows("reuse"); }
    void secondOpenReusesWindowAndTab()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // Declared outside the check macro, so that the fixture lives on until the end of the
        // test; the same pattern is used throughout.
        std::unique_ptr<OpenerFixture> of;
        VP_VERIFY_SQL(of = std::make_unique<OpenerFixture>(sdm));

        QPointer<TFormML> first;
        // A windowed opening returns 0 without waiting for the form and leaves the reference
        // pointing at it.
        QCOMPARE(of->opener.OpenForm(u"TFTestListe"_s, first, 0, nullptr, false, u"ADI='A'"_s), 0);
        QVERIFY(first && first->isVisible());
        // The object name is the class name without its leading T, in capitals: TFTestListe
        // becomes FTESTLISTE.
        QCOMPARE(first->objectName(), u"FTESTLISTE"_s);
        QVERIFY(of->strip());
        QCOMPARE(of->strip()->count(), 1);
        QCOMPARE(of->strip()->formAt(0), first.data());

        // The second opening finds the same window; its new filter reopens the list.
        const qsizetype traced = sdm.sqlTrace.size();
        QPointer<TFormML> second;
        QCOMPARE(of->opener.OpenForm(u"TFTestListe"_s, second, 0, nullptr, false, u"ADI='B'"_s), 0);
        // Cuts off what the first opening traced and keeps the FCSR_ entries. All six, in this
        // order, show that the reused list was closed and opened again; the two trailing blanks
        // belong to the text.
        const QStringList steps = sdm.sqlTrace.mid(traced).filter(QRegularExpression(u"^FCSR_"_s));
        QCOMPARE(steps,
            (QStringList { u"FCSR_1  "_s, u"FCSR_2  "_s, u"FCSR_3  "_s, u"FCSR_4  "_s,
                u"FCSR_5  "_s, u"FCSR_6  "_s }));
        QCOMPARE(second.data(), first.data());
        QCOMPARE(of->strip()->count(), 1);
        auto *list = static_cast<TFTestListe *>(first.data());
        // Still 1: the second opening applied its filter without sending the form another request.
        QCOMPARE(list->requests, 1);
        QCOMPARE(list->list.eFilter, u"ADI='B'"_s);
        QVERIFY(list->list.isActive());
        QCOMPARE(list->list.recordCount(), 1);
        // Row B alone is left by the new filter; column 1 is ADI.
        QCOMPARE(list->list.valueAt(0, 1).toString(), u"B"_s);

        // The newest form's tab comes first; its close button closes the form, and the tab goes
        // with it.
        QPointer<TFormML> dialog;
        // No mode or filter is given, so the defaults of OpenForm apply to a plain dialog.
        QCOMPARE(of->opener.OpenForm(u"TFTestDiyalog"_s, dialog), 0);
        QCOMPARE(of->strip()->count(), 2);
        QCOMPARE(of->strip()->formAt(0), dialog.data());
        QCOMPARE(of->strip()->tabText(0), u"Test Diyalog"_s);
        QCOMPARE(of->strip()->currentIndex(), 0);
        // Emitting the signal does the same as a click on the tab's close button. The form is
        // freed by a deferred deletion, hence the flush before the pointer is checked.
        emit of->strip()->tabCloseRequested(0);
        flushDeletes();
        QVERIFY(!dialog);
        QCOMPARE(of->strip()->count(), 1);

        // A click on a tab brings its hidden form back, through the module's FormTabClick.
        first->hide();
        // Index 0 is the list form again, now that the dialog's tab in front of it is gone.
        sdm.FormTabClick(0);
        QVERIFY(first->isVisible());

        // A form freed elsewhere leaves no tab behind.
        delete first.data();
        QCOMPARE(of->strip()->count(), 0);

        // Without the strip the module's click does nothing.
        delete of->strip();
        // The handler goes away with the strip, so the module is not left calling into a deleted
        // object.
        QVERIFY(!vp::hasFormTabClickHandler(sdm));
        sdm.FormTabClick(0);
    }

    void windowModeOffOpensModally_data() { engineRows("modal"); }
    // With windowed forms off, an opening that does not ask for a modal form still runs as one,
    // and OpenForm returns the dialog's result.
    void windowModeOffOpensModally()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        std::unique_ptr<OpenerFixture> of;
        VP_VERIFY_SQL(of = std::make_unique<OpenerFixture>(sdm));
        // Has to follow the fixture, whose constructor switches windowed mode on.
        sdm.startup.windowedForms = false;

        QPointer<TFormML> seen;
        onModal([&](TFormML *form) {
            seen = form;
            if (form)
                form->done(7);
        });
        QPointer<TFormML> ref;
        QCOMPARE(of->opener.OpenForm(u"TFTestDiyalog"_s, ref, 0, nullptr, false), 7);
        // The caller's reference is empty as soon as the call returns; the separate pointer taken
        // while the form was up shows that the form itself is freed too.
        QVERIFY(!ref);
        flushDeletes();
        QVERIFY(!seen);
        QVERIFY(!of->strip());
    }

    // Each row gives a mode and filter and the state the list must end in. Mode -1 starts a new
    // record, mode 1 edits the record the filter finds, and mode 0 shows the list.
    void listModes_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("listFilter");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QString>("message");
        using S = vp::DataSetState;
        for (const QString &e : vp::test::testEngines()) {
            // The filter 1=0 matches no row, so the list opens empty although the table has two
            // rows, and then goes into Insert.
            vp::test::newEngineRow(e, "new record on a table with rows")
                << -1 << QString() << true << int(S::Insert) << u"1=0"_s << 1 << QString();
            vp::test::newEngineRow(e, "record of the filter")
                << 1 << u"ADI='A'"_s << true << int(S::Edit) << u"ADI='A'"_s << 1 << QString();
            // The message is only its beginning here; the command text and the closing parenthesis
            // are added in the test.
            vp::test::newEngineRow(e, "filter that selects nothing")
                << 1 << u"ADI='YOK'"_s << false << int(S::Browse) << u"ADI='YOK'"_s << 1
                << u"Aradığınız kayıt bulunmadı ! ("_s;
            // In mode 0 the filter is handed over but the dataset stays inactive, so opening a
            // list form does not yet run its query.
            vp::test::newEngineRow(e, "list with a filter")
                << 0 << u"ADI='A'"_s << true << int(S::Inactive) << u"ADI='A'"_s << 0 << QString();
        }
    }
    void listModes()
    {
        QFETCH(QString, engine);
        QFETCH(int, mode);
        QFETCH(QString, filter);
        QFETCH(bool, shown);
        QFETCH(int, state);
        QFETCH(QString, listFilter);
        QFETCH(int, startPage);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        std::unique_ptr<OpenerFixture> of;
        VP_VERIFY_SQL(of = std::make_unique<OpenerFixture>(sdm));

        QPointer<TFormML> ref;
        // Starts at -1 so that a call that never assigns it cannot pass as the expected 0.
        int result = -1;
        VP_VERIFY_SQL(
            result = of->opener.OpenForm(u"TFTestListe"_s, ref, mode, nullptr, false, filter));
        QCOMPARE(result, 0);
        QVERIFY(ref);
        auto *form = static_cast<TFTestListe *>(ref.data());
        QCOMPARE(form->isVisible(), shown);
        QCOMPARE(int(form->list.state()), state);
        QCOMPARE(form->list.eFilter, listFilter);
        QCOMPARE(form->request.startPage, startPage);
        QCOMPARE(form->request.mode, mode);
        QVERIFY(!form->request.shownModally);
        if (message.isEmpty()) {
            QCOMPARE(fx.ui.messages, QStringList());
            QCOMPARE(of->strip()->count(), 1);
        } else {
            // The command text shows what was looked for.
            QCOMPARE(fx.ui.messages.size(), 1);
            QCOMPARE(fx.ui.kinds.value(0), vp::MessageKind::Warning);
            // Rebuilds the whole message from the dataset's own command text, so the check holds
            // for each engine's way of writing the query.
            QCOMPARE(fx.ui.messages.at(0), message + form->list.CommandText() + u')');
            QVERIFY(form->list.CommandText().contains(filter));
            // The form was not shown and has no tab, yet the reference is still set: a windowed
            // form without its record stays in existence, unlike the modal one in the next test.
            QCOMPARE(of->strip()->count(), 0);
        }
    }

    void missingRecordOfModalOpeningFreesForm_data() { engineRows("modal missing"); }
    // The same missing record, but with a modal opening asked for: the warning appears, no modal
    // loop is entered and the form is freed before OpenForm returns.
    void missingRecordOfModalOpeningFreesForm()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        std::unique_ptr<OpenerFixture> of;
        VP_VERIFY_SQL(of = std::make_unique<OpenerFixture>(sdm));
        bool modalShown = false;
        onModal([&](TFormML *form) { modalShown = form != nullptr; });
        QPointer<TFormML> ref;
        QCOMPARE(of->opener.OpenForm(u"TFTestListe"_s, ref, 1, nullptr, true, u"ADI='YOK'"_s), 0);
        QVERIFY(!ref);
        QVERIFY(!modalShown);
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(fx.ui.messages.at(0).startsWith(u"Aradığınız kayıt bulunmadı ! ("_s));
        // No modal loop has run, so the timer set by onModal may still be waiting. It is run off
        // here, while the flag it writes to by reference still exists.
        QCoreApplication::processEvents();
    }

    void failedOpeningLeavesNoForm_data() { engineRows("table missing"); }
    void failedOpeningLeavesNoForm()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        std::unique_ptr<OpenerFixture> of;
        VP_VERIFY_SQL(of = std::make_unique<OpenerFixture>(sdm));
        // Dropped after the fixture is complete, so that the form is created as usual and the
        // failure comes from opening its list.
        VP_VERIFY_SQL(sdm.DB.execute(u"DROP TABLE TESTKAYIT"_s));

        // The error reaches the caller; the half-opened window does not stay to be reused by
        // the next opening, which would skip the right check.
        QPointer<TFormML> ref;
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError,
            of->opener.OpenForm(u"TFTestListe"_s, ref, 1, nullptr, false, u"ADI='A'"_s));
        QVERIFY(!ref);
        // There is no flushDeletes() before this search: a form merely queued for deletion would
        // still be found, so the opener has to free it at once.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != u"FTESTLISTE"_s);
    }

    // The right needed depends on the form and the mode: at level 2 a list and its record open,
    // while a plain dialog is refused. An empty message column means the form is expected to open.
    void rights_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("customText");
        QTest::addColumn<QString>("message");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "list at level 2 needs right 1")
                << u"TFTestListe"_s << 0 << 2 << QString() << QString();
            vp::test::newEngineRow(e, "record at level 2 through the pick right")
                << u"TFTestListe"_s << 1 << 2 << QString() << QString();
            vp::test::newEngineRow(e, "list at level 0")
                << u"TFTestListe"_s << 0 << 0 << QString()
                << u"KASA Kodlu Grup veya Kullanıcının Test Listesi Formunu Açma Yetkisi Yok"_s;
            vp::test::newEngineRow(e, "dialog at level 2 needs right 3")
                << u"TFTestDiyalog"_s << 0 << 2 << QString()
                << u"KASA Kodlu Grup veya Kullanıcının Test Diyalog Formunu Açma Yetkisi Yok"_s;
            // The configured text replaces the whole message; neither the rights code nor the
            // form's title is put into it.
            vp::test::newEngineRow(e, "custom refusal text")
                << u"TFTestDiyalog"_s << 0 << 2 << u"Bu ekranı açamazsınız"_s
                << u"Bu ekranı açamazsınız"_s;
        }
    }
    void rights()
    {
        QFETCH(QString, engine);
        QFETCH(QString, className);
        QFETCH(int, mode);
        QFETCH(int, level);
        QFETCH(QString, customText);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        std::unique_ptr<OpenerFixture> of;
        VP_VERIFY_SQL(of = std::make_unique<OpenerFixture>(sdm));
        // Overrides the level 4 that the fixture has just set.
        vp::loginState().rightLevel = level;
        sdm.startup.noSpecialRightMessage = customText;

        QPointer<TFormML> ref;
        // The result is 0 whether the form opens or is refused, so the reference and the messages
        // have to tell the two apart.
        QCOMPARE(of->opener.OpenForm(className, ref, mode, nullptr, false, u"ADI='A'"_s), 0);
        if (message.isEmpty()) {
            QVERIFY(ref && ref->isVisible());
            QCOMPARE(fx.ui.messages, QStringList());
        } else {
            // The refusal text carries the title, which the form's constructor sets, so a form had
            // been built by then. Its deletion is deferred and has to be flushed before the check.
            flushDeletes();
            QVERIFY(!ref);
            QCOMPARE(fx.ui.messages, QStringList { message });
            QCOMPARE(of->strip()->count(), 0);
        }
    }

    void showFormModalRefusal_data() { engineRows("refused"); }
    // ShowFormModal takes the start page, and the right it asks for depends on that page: at level
    // 2 page 1 is refused and page 0 opens.
    void showFormModalRefusal()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        std::unique_ptr<OpenerFixture> of;
        VP_VERIFY_SQL(of = std::make_unique<OpenerFixture>(sdm));
        vp::loginState().rightLevel = 2;
        QPointer<TFormML> ref;
        // Page 1 asks for right 3, which level 2 lacks; the text keeps to plain letters.
        QCOMPARE(of->opener.ShowFormModal(u"TFTestListe"_s, ref, 1), 0);
        QVERIFY(!ref);
        QCOMPARE(fx.ui.messages,
            QStringList {
                u"KASA Kodlu Grup veya Kullanicinin Test Listesi Formunu Acma Yetkisi Yok"_s });

        // Emptied so that the last check sees messages of the second opening alone.
        fx.ui.messages.clear();
        onModal([](TFormML *form) {
            if (form)
                form->done(1);
        });
        // Here 1 is the value given to done(), whereas the refused call above returned 0 without
        // running a dialog.
        QCOMPARE(of->opener.ShowFormModal(u"TFTestListe"_s, ref, 0), 1);
        QVERIFY(!ref);
        QCOMPARE(fx.ui.messages, QStringList());
    }

    // An extra filter is passed to the list as it is; an empty one becomes " 1=1 ", blanks
    // included, which selects every row.
    void pickMode_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("extraFilter");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("listFilter");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("key");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "row picked, empty extra filter")
                << QString() << true << u" 1=1 "_s << vp::gui::mrPicked << u"42"_s;
            vp::test::newEngineRow(e, "row picked under the extra filter")
                << u"ADI='A'"_s << true << u"ADI='A'"_s << vp::gui::mrPicked << u"42"_s;
            // Closing without a pick gives the plain dialog result and leaves the key empty, so a
            // caller cannot mistake an old key for a new choice.
            vp::test::newEngineRow(e, "closed without a pick")
                << QString() << false << u" 1=1 "_s << int(QDialog::Rejected) << QString();
        }
    }
    void pickMode()
    {
        QFETCH(QString, engine);
        QFETCH(QString, extraFilter);
        QFETCH(bool, pick);
        QFETCH(QString, listFilter);
        QFETCH(int, result);
        QFETCH(QString, key);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        std::unique_ptr<OpenerFixture> of;
        VP_VERIFY_SQL(of = std::make_unique<OpenerFixture>(sdm));
        // An old key is planted to show that ShowPickForm empties it before the form appears, not
        // just when a row is picked.
        vp::gui::chosenKey() = u"left from before"_s;

        // The form is gone once ShowPickForm returns, so what is to be checked is copied out while
        // it is on screen.
        FormOpenRequest seen;
        QString filterSeen;
        // If the act never reaches the list, this text remains and the comparison with an empty
        // key fails.
        QString keyAtShow = u"not shown"_s;
        onModal([&](TFormML *form) {
            auto *list = qobject_cast<TFTestListe *>(form);
            // Nothing is closed here: the second timer in onModal ends a form of another type.
            if (!list)
                return;
            seen = list->request;
            filterSeen = list->list.eFilter;
            keyAtShow = vp::gui::chosenKey();
            if (pick)
                list->pickRow(u"42"_s);
            else
                list->reject();
        });
        QPointer<TFormML> ref;
        QCOMPARE(of->opener.ShowPickForm(u"TFTestListe"_s, ref, extraFilter), result);
        QVERIFY(!ref);
        QVERIFY(seen.pick);
        QVERIFY(seen.shownModally);
        QCOMPARE(seen.startPage, 0);
        QCOMPARE(filterSeen, listFilter);
        QCOMPARE(keyAtShow, QString());
        QCOMPARE(vp::gui::chosenKey(), key);
    }

    // The hint is the button's text, with the shortcut added in parentheses when one is set.
    void buttonShortcut_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("hint");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "shortcut set")
                << u"Ctrl+K"_s << u"Ctrl+K"_s << u"Yeni Kayıt (Ctrl+K)"_s;
            vp::test::newEngineRow(e, "no shortcut") << QString() << QString() << u"Yeni Kayıt"_s;
        }
    }
    void buttonShortcut()
    {
        QFETCH(QString, engine);
        QFETCH(QString, value);
        QFETCH(QString, shortcut);
        QFETCH(QString, hint);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const QString key = u"Standart Form Yeni Kayıt Kısayolu"_s;
        // Without a value nothing is written, so the CONFIG row counted at the end must then come
        // from ApplyButtonShortcut itself. With a value the same count of 1 shows that the row is
        // not duplicated.
        if (!value.isEmpty())
            VP_VERIFY_SQL(sdm.WriteConfigValue(u"Sistem"_s, key, value));
        QAction button(u"Yeni Kayıt"_s);
        VP_VERIFY_SQL(vp::gui::ApplyButtonShortcut(sdm, &button));
        QCOMPARE(button.shortcut(), QKeySequence::fromString(shortcut));
        QCOMPARE(button.toolTip(), hint);
        // The setting is there to be filled in, also when it was never set.
        QCOMPARE(sdm.DB
                     .scalar(u"SELECT COUNT(*) FROM CONFIG WHERE SECTIONSTR='Sistem' AND KEYNAME="_s
                         + SqlQuote(key))
                     .toInt(),
            1);
    }

    // The text is shortened only in the row with a long part after its hyphen, where 19 characters
    // are kept, the blank included: " Satış Faturaları v". A caption without a hyphen stays whole
    // even at 27 characters.
    void tabCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tab");
        QTest::newRow("no hyphen")
            << u"Cari Hesap Kartları Listesi"_s << u"Cari Hesap Kartları Listesi"_s;
        QTest::newRow("long text after the hyphen")
            << u"Fatura - Satış Faturaları ve İadeleri"_s << u"Fatura - Satış Faturaları v"_s;
        QTest::newRow("short text after the hyphen") << u"Kasa -Giriş"_s << u"Kasa -Giriş"_s;
    }
    void tabCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, tab);
        QCOMPARE(FormTabStrip::tabCaption(caption), tab);
    }
    void dictionaryEditorForAForm_data() { engineRows("dictionary"); }
    // Shows that the opener answers the form's request for the dictionary editor by opening
    // TFLangDict as another windowed form, and ignores the request outside server mode.
    void dictionaryEditorForAForm()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        std::unique_ptr<OpenerFixture> of;
        VP_VERIFY_SQL(of = std::make_unique<OpenerFixture>(sdm));
        // An ordinary test dialog is registered under the editor's class name. The opened form is
        // still called FLANGDICT, so the object name follows the registered name and not the C++
        // type.
        of->registry.add(u"TFLangDict"_s,
            [](TFSDM *m, vp::TranslationEngine *d) { return new TFTestDiyalog(m, d); });
        QPointer<TFormML> dialog;
        of->opener.OpenForm(u"TFTestDiyalog"_s, dialog);
        QVERIFY(dialog);

        // Ctrl+Alt+L on the form: the editor opens beside it, with the form as its source.
        emit dialog->dictionaryEditorRequested(dialog.data());
        QCOMPARE(vp::gui::langDictSourceForm().data(), static_cast<QWidget *>(dialog.data()));
        // One tab for the dialog and one for the editor, the newer in front.
        QCOMPARE(of->strip()->count(), 2);
        QCOMPARE(of->strip()->formAt(0)->objectName(), u"FLANGDICT"_s);

        // The dictionary lives in the set-up database of server mode only.
        sdm.Settings.SqlServerMode = false;
        // Emptied first, so that a source form found afterwards could only come from the second
        // request.
        vp::gui::langDictSourceForm().clear();
        emit dialog->dictionaryEditorRequested(dialog.data());
        QVERIFY(!vp::gui::langDictSourceForm());
        QCOMPARE(of->strip()->count(), 2);
        sdm.Settings.SqlServerMode = true;
    }

    // Runs on SQLite alone and has no data rows: it checks how the opener passes the request on,
    // which does not depend on the engine.
    void rightsEditorForAForm()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        std::unique_ptr<OpenerFixture> of;
        VP_VERIFY_SQL(of = std::make_unique<OpenerFixture>(*fx.sdm));
        QPointer<TFormML> dialog;
        of->opener.OpenForm(u"TFTestDiyalog"_s, dialog);
        QVERIFY(dialog);
        // Without a rights editor nothing opens; with one it gets the form's caption.
        emit dialog->rightsEditorRequested(dialog->windowTitle(), QString());
        QStringList captions;
        QWidget *source = nullptr;
        // The callback writes to the two locals above by reference, so no request may be sent
        // after they go out of scope.
        of->opener.rightsEditor = [&](const QString &caption, QWidget *form) {
            captions << caption;
            source = form;
        };
        emit dialog->rightsEditorRequested(dialog->windowTitle(), QString());
        // Exactly one caption: the request sent before the callback was set is dropped, not kept
        // and delivered later.
        QCOMPARE(captions, QStringList { dialog->windowTitle() });
        // The signal carries just the caption and a string; the opener adds the form that sent it.
        QCOMPARE(source, static_cast<QWidget *>(dialog.data()));
    }
};

QTEST_MAIN(TstGuiFormOpener)
#include "tst_gui_formopener.moc"
