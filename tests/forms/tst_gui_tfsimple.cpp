// The dialog base: Save, Cancel, Esc and Help, Enter to the next control, the optional rights on
// Save, and what closing does to a windowed and to a modal dialog.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "forms/gui/formopener.h"
#include "forms/gui/formtabstrip.h"
#include "forms/gui/tfsimple.h"
#include "tests/core/coresupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::TFormML;

namespace {

/// A record dialog: Save refuses an empty name before the base closes the dialog.
class TFSifreDegistir : public TFSimple
{
    Q_OBJECT
public:
    // The base is constructed first because Panel3, the parent of all three controls, belongs to
    // it. Qt's default tab order is the order of creation, so name comes before code, and
    // helpAndEnter() counts on that. The object name is what the help handler receives; the title
    // is what Panel2 shows and what the rights rows are stored under.
    TFSifreDegistir(TFSDM *module, vp::TranslationEngine *dictionary = nullptr)
        : TFSimple(module, dictionary)
    {
        setObjectName(u"FSIFREDEGISTIR"_s);
        setWindowTitle(u"Şifre Değiştir"_s);
        auto *layout = new QVBoxLayout(Panel3);
        name = new QLineEdit(Panel3);
        name->setObjectName(u"edAdi"_s);
        code = new QLineEdit(Panel3);
        code->setObjectName(u"edKodu"_s);
        grid = new QTableView(Panel3);
        // setModel() does not take ownership, so the model gets the grid as its parent and is
        // deleted with it.
        grid->setModel(new QStandardItemModel(2, 2, grid));
        layout->addWidget(name);
        layout->addWidget(code);
        layout->addWidget(grid);
    }
    void BtnPostClick() override
    {
        // Counted before the check, so a refused save counts as well: an empty name still leaves
        // postChecks at 1.
        ++postChecks;
        if (name->text().isEmpty())
            throw vp::SilentAbort();
        TFSimple::BtnPostClick();
    }
    QLineEdit *name;
    QLineEdit *code;
    QTableView *grid;
    int postChecks = 0;
};

// Call this before exec(), which blocks: the zero timer fires once the dialog's own event loop
// runs. The act is copied into the timer, but locals it captured by reference must outlive exec().
// It receives null when the active modal widget is not a TFSimple, so it has to check.
template <typename Act> void onModal(Act act)
{
    QTimer::singleShot(0, qApp, [act] {
        const QPointer<QDialog> modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        act(qobject_cast<TFSimple *>(modal.data()));
        // A form the act left open is closed, so that a failing test ends.
        QTimer::singleShot(0, qApp, [modal] {
            // A dialog the act has closed is no longer visible and keeps its result. One that is
            // still open ends with -1, the value the refused save expects.
            if (modal && modal->isVisible())
                modal->done(-1);
        });
    });
}

// LISTE is fixed at 1, so rows differ in the adding right alone and a disabled Save can be traced
// to EKLE.
void addRightsRow(TFSDM &sdm, const QString &code, const QString &form, int ekle)
{
    sdm.DB.execute(u"INSERT INTO USERD (KODU,FORM,LISTE,EKLE) VALUES ("_s + SqlQuote(code) + u','
        + SqlQuote(form) + u",1,"_s + QString::number(ekle) + u')');
}

} // namespace

class TstGuiTFSimple : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // Qt Test runs this after each data row, also after a failed one. The handler set in
    // helpAndEnter() holds references to that test's locals, so it must not outlast it.
    void cleanup() { TFSimple::setHelpHandler({}); }

    void buttons_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("postChecks");
        QTest::newRow("save") << u"save"_s << u"ali"_s << int(TFSimple::mrOk) << 1;
        // The check runs once and throws, the dialog stays open, and onModal() then closes it with
        // -1.
        QTest::newRow("save refused by the descendant's check")
            << u"save"_s << QString() << -1 << 1;
        QTest::newRow("cancel") << u"cancel"_s << QString() << int(TFSimple::mrCancel) << 0;
        // A name is typed here so that Save would have succeeded; zero checks prove that Esc does
        // not pass through BtnPostClick().
        QTest::newRow("escape") << u"escape"_s << u"ali"_s << int(TFSimple::mrCancel) << 0;
    }
    void buttons()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(int, postChecks);
        // Without a module there is no rights lookup to draw on, and Save must still be enabled.
        TFSifreDegistir form(nullptr);
        form.name->setText(typed);
        // Recorded inside the act and tested after exec(), because a failing QVERIFY in the lambda
        // would return from the lambda alone. It starts false, so a dialog that never appeared
        // fails the test too.
        bool postEnabled = false;
        onModal([&](TFSimple *shown) {
            if (!shown)
                return;
            postEnabled = shown->BtnPost->isEnabled();
            if (action == u"save"_s)
                shown->BtnPost->click();
            else if (action == u"cancel"_s)
                shown->BtnVazgec->click();
            else
                QTest::keyClick(form.name, Qt::Key_Escape);
        });
        QCOMPARE(form.exec(), result);
        QVERIFY(postEnabled);
        QCOMPARE(form.postChecks, postChecks);
        QCOMPARE(form.BtnPost->text(), u"&Kaydet"_s);
        QCOMPARE(form.BtnVazgec->text(), u"&Vazgeç"_s);
        QCOMPARE(form.Panel2->text(), u"Şifre Değiştir"_s);
    }

    void helpAndEnter()
    {
        TFSifreDegistir form(nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Without a help screen the button does nothing; with one it gets the component name.
        form.SBHelp->click();
        QWidget *helpForm = nullptr;
        QString helpFile;
        TFSimple::setHelpHandler([&](QWidget *f, const QString &file) {
            helpForm = f;
            helpFile = file;
        });
        form.SBHelp->click();
        QCOMPARE(helpForm, &form);
        QCOMPARE(helpFile, u"FSIFREDEGISTIR"_s);

        // Enter moves to the next control and does not close the dialog; a grid keeps its Enter.
        form.activateWindow();
        // focusWidget() is null unless one of the application's windows is active, hence the
        // activation before the focus is set.
        form.name->setFocus();
        // In a plain QDialog, Return in a line edit would press the default button; the visibility
        // check below shows that it does not get that far.
        QTest::keyClick(form.name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.code);
        QVERIFY(form.isVisible());
        form.grid->setFocus();
        QTest::keyClick(form.grid, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.grid);
    }

    // Save depends on three things in turn: the switch, then a row for the form, then the level.
    // Level 0 with a granting row is enabled and level 5 with a refusing row is disabled, so a row
    // outweighs the level.
    void rights_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("switchValue");
        QTest::addColumn<QString>("rowCaption");
        QTest::addColumn<int>("ekle");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("enabled");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "switch off keeps save whatever the rights")
                << u"0"_s << u"Şifre Değiştir"_s << 0 << 0 << true;
            vp::test::newEngineRow(e, "row grants adding")
                << u"1"_s << u"Şifre Değiştir"_s << 1 << 0 << true;
            vp::test::newEngineRow(e, "row refuses adding")
                << u"1"_s << u"Şifre Değiştir"_s << 0 << 5 << false;
            // At level 5 a missing row would leave Save enabled, as at level 1, so the refusal
            // proves that the row was found under its folded caption.
            vp::test::newEngineRow(e, "row stored with the folded caption")
                << u"1"_s << u"SIFRE DEGISTIR"_s << 0 << 5 << false;
            vp::test::newEngineRow(e, "no row at level 0")
                << u"1"_s << QString() << 0 << 0 << false;
            vp::test::newEngineRow(e, "no row at level 1") << u"1"_s << QString() << 0 << 1 << true;
        }
    }
    void rights()
    {
        QFETCH(QString, engine);
        QFETCH(QString, switchValue);
        QFETCH(QString, rowCaption);
        QFETCH(int, ekle);
        QFETCH(int, level);
        QFETCH(bool, enabled);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::userd()));
        if (!rowCaption.isEmpty())
            VP_VERIFY_SQL(addRightsRow(sdm, u"KASA"_s, rowCaption, ekle));
        // Another code's row must not count.
        VP_VERIFY_SQL(addRightsRow(sdm, u"MUDUR"_s, u"Şifre Değiştir"_s, enabled ? 0 : 1));
        VP_VERIFY_SQL(sdm.WriteConfigValue(u"Sipmle Formlar"_s, u"Yetkilendirme"_s, switchValue));
        vp::LoginState &login = vp::loginState();
        // The user code differs from the rights code on purpose: the rows and the panel text both
        // go by KASA, not by AHMET.
        login.userCode = u"AHMET"_s;
        login.rightsCode = u"KASA"_s;
        login.rightLevel = level;

        TFSifreDegistir form(&sdm);
        form.show();
        QCOMPARE(form.BtnPost->isEnabled(), enabled);
        QCOMPARE(form.name->isEnabled(), enabled);
        // The grid is checked by its edit triggers rather than by its enabled state.
        QCOMPARE(form.grid->editTriggers() == QAbstractItemView::NoEditTriggers, !enabled);
        QVERIFY(form.BtnVazgec->isEnabled());
        QCOMPARE(fx.ui.messages, QStringList());
        if (switchValue == u"1"_s)
            QVERIFY(fx.ui.panelTexts.contains(
                qMakePair(0, u"User : KASA    Form : Şifre Değiştir  ve  Şifre Değiştir Menu "_s)));
        login.reset();
    }

    void closing_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<bool>("modalFlag");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "windowed dialog goes with its tab") << false;
            vp::test::newEngineRow(e, "modal flag leaves it to the caller") << true;
        }
    }
    void closing()
    {
        QFETCH(QString, engine);
        QFETCH(bool, modalFlag);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::userd()));
        vp::loginState().rightLevel = 4;
        // Rights cached by an earlier test must not decide what this one may open.
        ClearRightsCache();
        sdm.startup.windowedForms = true;
        vp::gui::FormRegistry registry;
        // The key has to equal the name passed to OpenForm(). Since this factory is the only one
        // registered, the static_cast further down is valid.
        registry.add(u"TFSifreDegistir"_s,
            [](TFSDM *m, vp::TranslationEngine *d) { return new TFSifreDegistir(m, d); });
        vp::gui::FormOpener opener(sdm, nullptr, registry);
        QWidget mainWindow;
        opener.setMainWindow(&mainWindow);

        QPointer<TFormML> ref;
        QCOMPARE(opener.OpenForm(u"TFSifreDegistir"_s, ref, 0, nullptr, false, u"KODU='A'"_s), 0);
        QVERIFY(ref && ref->isVisible());
        auto *dialog = static_cast<TFSifreDegistir *>(ref.data());
        QCOMPARE(dialog->filterText, u"KODU='A'"_s);
        QVERIFY(!dialog->modalFlag);
        auto *strip = mainWindow.findChild<vp::gui::FormTabStrip *>(u"PCForms"_s);
        QVERIFY(strip);
        QCOMPARE(strip->count(), 1);

        dialog->modalFlag = modalFlag;
        dialog->BtnVazgec->click();
        // deleteLater() takes effect when its event is delivered, and no event loop is running
        // here, so the event is pushed through by hand before the QPointer is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bool(ref), modalFlag);
        QCOMPARE(strip->count(), modalFlag ? 1 : 0);
        // In the windowed case the pointer is already null and delete does nothing. With the modal
        // flag the test is the owner, and deleting the dialog must also remove its tab.
        delete ref.data();
        QCOMPARE(strip->count(), 0);
        vp::loginState().reset();
        ClearRightsCache();
    }
};

// The tests show widgets, so they need the QApplication that this macro creates.
QTEST_MAIN(TstGuiTFSimple)
#include "tst_gui_tfsimple.moc"
