// The company list on the screen: the companies of the set-up database with their connections
// shown without passwords, and the command that stores a company's connection without its
// password.
#include "core/formrights.h"
#include "core/gui/connectionstringdialog.h"
#include "core/loginstate.h"
#include "core/setupdatabase.h"
#include "core/sqlquote.h"
#include "forms/gui/listgrid.h"
#include "shell/tfsirketler.h"
#include "tests/core/coresupport.h"

#include <QAction>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Logs in TEST at level 7 for as long as the object lives. The destructor also runs when a failed
// check returns from the test early, so neither the login nor the cached rights reach the next
// row.
struct LoginScope
{
    LoginScope()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        // Rights read under an earlier login would otherwise still answer for this one.
        ClearRightsCache();
    }
    ~LoginScope()
    {
        vp::loginState().reset();
        ClearRightsCache();
    }
};

/// Fills the next connection-string editor and presses OK (or Cancel); a dialog left open is
/// closed so that a failing step ends the test.
void answerEditor(std::function<void(vp::ConnectionStringDialog *)> fill, bool *seen)
{
    // Has to be called before the command that opens the editor: the modal dialog holds that call
    // until it closes, and this timer fires inside the dialog's own event loop. The function is
    // copied into the timer, but the flag is only pointed to and must outlive it.
    QTimer::singleShot(0, qApp, [fill, seen] {
        // Becomes null if the dialog is destroyed before the second timer looks at it.
        const QPointer<QDialog> modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *editor = qobject_cast<vp::ConnectionStringDialog *>(modal.data());
        *seen = editor != nullptr;
        if (editor)
            fill(editor);
        // Runs one turn later. A dialog that was accepted is no longer visible and is left alone;
        // one still open is rejected, so that the waiting command returns.
        QTimer::singleShot(0, qApp, [modal] {
            if (modal && modal->isVisible())
                modal->reject();
        });
    });
}

// Reads the set-up database, where the companies are kept, and not the company database in sdm.DB.
QString storedConnection(TFSDM &sdm, const QString &company)
{
    return sdm.DBSetup
        .scalar(u"SELECT SIRKETCS FROM SIRKETLER WHERE SIRKETADI="_s + SqlQuote(company))
        .toString();
}

/// What the list shows in a company's connection cell.
QString shownConnection(TFSIRKETLER &form, const QString &company)
{
    QTableView *view = form.DBG->view();
    const QAbstractItemModel *m = view->model();
    // Column 1 holds the company's name and column 2 its connection; the test checks both captions
    // below.
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->index(r, 1).data().toString() != company)
            continue;
        // The delegate has the last word on the text painted, so it is asked for it; the model's
        // raw value may differ from what the user sees.
        auto *delegate
            = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(m->index(r, 2)));
        return delegate ? delegate->displayText(m->index(r, 2).data(), QLocale())
                        : m->index(r, 2).data().toString();
    }
    // A company that is not listed gives a text that fails the check for its catalog, so a missing
    // row cannot pass as a hidden password.
    return u"<none>"_s;
}

// Serves both as the row put into the table and as the value expected to be unchanged after
// another company is edited.
const QString LegacyConnection
    = u"Provider=SQLOLEDB.1;Password=eski-gizli;User ID=sa;Initial Catalog=ESKI;Data Source=srv"_s;

} // namespace

// One test with one row per engine; its steps build on each other, from the empty list to the
// edited cell, so their order matters.
class TstGuiSirketler : public QObject
{
    Q_OBJECT

private slots:
    void connectionCommand_data() { vp::test::engineRows("command"); }
    void connectionCommand()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t :
            { vp::tables::formlar(), vp::tables::userd(), vp::tables::sayaclar() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
        VP_VERIFY_SQL(vp::ensureTable(sdm.DBSetup, vp::tables::setup::sirketler()));
        LoginScope login;
        sdm.startup.windowedForms = false;

        vp::gui::FormRegistry registry;
        vp::gui::registerCompanyList(registry);
        // Made by name only to prove that the registry leads to the right class, then dropped; the
        // steps below use a form made directly.
        std::unique_ptr<vp::gui::TFormML> created(registry.create(u"TFSIRKETLER"_s, &sdm, nullptr));
        QVERIFY(qobject_cast<TFSIRKETLER *>(created.get()));
        created.reset();

        auto form = std::make_unique<TFSIRKETLER>(sdm, nullptr);
        form->resize(900, 600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->windowTitle(), u"Şirket Tanımları"_s);

        // Without a company there is nothing to connect.
        bool editorSeen = false;
        answerEditor([](vp::ConnectionStringDialog *) {}, &editorSeen);
        form->BaglantiSozdizesiTanimla1->trigger();
        QCOMPARE(fx.ui.messages.last(), u"Önce Şirket Kaydı Oluşturunuz"_s);
        // Lets the queued timer run now, so that the flag is settled; left pending, it could fire
        // inside a later dialog.
        QCoreApplication::processEvents();
        QVERIFY(!editorSeen);

        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS) VALUES ('PARK',"
            "'Provider=SQLOLEDB.1;User ID=sa;Initial Catalog=PARK;Data Source=srv')"_s));
        VP_VERIFY_SQL(
            sdm.DBSetup.execute(u"INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS) VALUES ('ESKI',"_s
                + SqlQuote(LegacyConnection) + u")"_s));
        // The rows were inserted by SQL behind the open dataset's back, so it is reopened to see
        // them.
        VP_VERIFY_SQL(TDDSet::ReopenDataSet(form->tDBG));
        QCOMPARE(form->tDBG.recordCount(), 2);
        QVERIFY(form->DBG->view()->isColumnHidden(0));
        // The columns carry their captions, while the grid still names the fields.
        const QAbstractItemModel *model = form->DBG->view()->model();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"Şirket Adı"_s);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), u"Bağlantı Dizesi"_s);
        // A password that another program stored is never shown.
        const QString shown = shownConnection(*form, u"ESKI"_s);
        // Proves that the right cell was read; without it the missing password would say little.
        QVERIFY2(shown.contains(u"Initial Catalog=ESKI"_s), qPrintable(shown));
        QVERIFY2(!shown.contains(u"eski-gizli"_s), qPrintable(shown));

        // The editor starts from the company's connection; the answer No stores nothing.
        QVERIFY(form->tDBG.locate(u"SIRKETADI"_s, u"PARK"_s));
        // Leaves the user name alone, so that the check for "User ID=sa" further down shows the
        // untouched parts being kept.
        const auto fillEditor = [](vp::ConnectionStringDialog *editor) {
            editor->databaseEdit()->setText(u"PARK2"_s);
            editor->passwordEdit()->setText(u"yeni-gizli"_s);
            editor->accept();
        };
        QString offeredDatabase;
        answerEditor(
            [&](vp::ConnectionStringDialog *editor) {
                // Taken before fillEditor overwrites the field: PARK is what the editor offered,
                // PARK2 what is typed over it.
                offeredDatabase = editor->databaseEdit()->text();
                fillEditor(editor);
            },
            &editorSeen);
        fx.ui.answers = { false };
        form->BaglantiSozdizesiTanimla1->trigger();
        QVERIFY(editorSeen);
        QCOMPARE(offeredDatabase, u"PARK"_s);
        QCOMPARE(fx.ui.messages.last(), u"PARK Adlı Şirketin Bağlantı Bilgisi Kaydedilsin mi ?"_s);
        // The semicolon matters: "Initial Catalog=PARK" alone would also be found in "Initial
        // Catalog=PARK2", the value that was refused.
        QVERIFY(storedConnection(sdm, u"PARK"_s).contains(u"Initial Catalog=PARK;"_s));

        // Yes stores the connection without the password that was typed.
        answerEditor(fillEditor, &editorSeen);
        fx.ui.answers = { true };
        form->BaglantiSozdizesiTanimla1->trigger();
        QVERIFY(editorSeen);
        const QString stored = storedConnection(sdm, u"PARK"_s);
        QVERIFY2(stored.contains(u"Initial Catalog=PARK2"_s), qPrintable(stored));
        QVERIFY2(stored.contains(u"User ID=sa"_s), qPrintable(stored));
        QVERIFY2(!stored.contains(u"yeni-gizli"_s), qPrintable(stored));
        // The key itself must be gone, in whatever case it is written, and not just its value.
        QVERIFY2(!stored.contains(u"Password"_s, Qt::CaseInsensitive), qPrintable(stored));
        // Storing one company's connection leaves the other row as it was, old password included.
        QCOMPARE(storedConnection(sdm, u"ESKI"_s), LegacyConnection);
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Browse);

        // A connection edited in the list itself loses its password when it is saved, too.
        QVERIFY(form->tDBG.locate(u"SIRKETADI"_s, u"ESKI"_s));
        QTableView *view = form->DBG->view();
        // The dataset's current row serves as the model's row, so locate has to come first.
        const QModelIndex cell = view->model()->index(form->tDBG.currentRow(), 2);
        // The added workstation shows that this edit reached the table. The text given still holds
        // the old password, so its absence afterwards is the work of the save.
        QVERIFY(view->model()->setData(cell, LegacyConnection + u";Workstation ID=KASA1"_s));
        VP_VERIFY_SQL(form->tDBG.post());
        const QString edited = storedConnection(sdm, u"ESKI"_s);
        QVERIFY2(edited.contains(u"Workstation ID=KASA1"_s), qPrintable(edited));
        QVERIFY2(!edited.contains(u"eski-gizli"_s), qPrintable(edited));
    }
};

// Supplies a main with an application object, which widgets need. The .moc is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstGuiSirketler)
#include "tst_gui_sirketler.moc"
