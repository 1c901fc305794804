// The address book on the screen: typing in the filter row reopens the list on the matching
// contacts; a contact is added, edited, copied and deleted through the form's actions.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfrehber.h"
#include "tests/core/coresupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The names go in out of alphabetical order, so Ahmet, Ali, Veli on the screen shows that the list
// sorts them itself. No counter is given in the insert. The tables have to exist before the form
// is built.
void fill(TCorvanaDB &db)
{
    for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd(),
             vp::tables::sayaclar(), vp::tables::rehber() })
        vp::ensureTable(db, t);
    for (const QString &name : { u"Veli Kaya"_s, u"Ahmet Yılmaz"_s, u"Ali Demir"_s })
        db.execute(u"INSERT INTO REHBER (ADISOYADI,CEPTEL) VALUES (N'"_s + name + u"','555')"_s);
}

// A result that cannot be turned into a number counts as 0.
int count(TCorvanaDB &db, const QString &sql) { return db.scalar(sql).toInt(); }

// Reads the texts of column 1 from the view's model, in the order shown, so it checks what the
// user sees rather than the table. It relies on the name being in that column.
QStringList names(TFStdDev &form)
{
    QStringList values;
    const QAbstractItemModel *m = form.DBG->view()->model();
    const int c = 1;
    for (int r = 0; r < m->rowCount(); ++r)
        values << m->index(r, c).data().toString();
    return values;
}

// The login state and the rights cache are shared by the whole process. Both are reset on entry
// and on exit, and the cache is cleared after the login changes, so rights worked out for another
// user are not carried over.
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

} // namespace

// A macro and not a function, because its checks must return from the test itself and because it
// leaves `fx`, `login` and `form` in the test's scope. They are destroyed in reverse: the form
// first, then the login, then the data module it works on. It can stand only once in a scope.
#define VP_REHBER_FIXTURE(engine)                                                                  \
    VP_CORE_FIXTURE(fx, engine);                                                                   \
    VP_VERIFY_SQL(fill(fx.sdm->DB));                                                               \
    LoginScope login;                                                                              \
    fx.sdm->startup.windowedForms = false;                                                         \
    auto form = std::make_unique<TFRehber>(*fx.sdm, nullptr);                                      \
    form->resize(900, 600);                                                                        \
    form->show();                                                                                  \
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

class TstGuiRehber : public QObject
{
    Q_OBJECT

private slots:
    void filterRowReopensTheList_data() { vp::test::engineRows("prefix"); }
    void filterRowReopensTheList()
    {
        QFETCH(QString, engine);
        VP_REHBER_FIXTURE(engine);
        QCOMPARE(names(*form), QStringList({ u"Ahmet Yılmaz"_s, u"Ali Demir"_s, u"Veli Kaya"_s }));
        // The same column that names() reads, so the filter and the check look at the contact's
        // name.
        QLineEdit *editor = form->DBG->filterEditor(1);
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClicks(editor, u"A"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // The typed text has become a condition for the query. "A" is expected to match the
        // beginning of a name: Ahmet and Ali stay, while Veli Kaya goes although it has an "a"
        // further on.
        QVERIFY(form->tDBG.eFilterUser.contains(u"LIKE"_s));
        QCOMPARE(form->tDBG.eTop, QString());
        QCOMPARE(names(*form), QStringList({ u"Ahmet Yılmaz"_s, u"Ali Demir"_s }));

        // The typed text stays in the filter row over the reopen; emptying it brings every
        // contact back.
        editor = form->DBG->filterEditor(1);
        QCOMPARE(editor->text(), u"A"_s);
        editor->setFocus();
        // With everything selected a single Backspace empties the field, however long its text is.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(form->tDBG.eFilterUser.isEmpty());
        QCOMPARE(names(*form), QStringList({ u"Ahmet Yılmaz"_s, u"Ali Demir"_s, u"Veli Kaya"_s }));
    }

    void addEditCopyDelete_data() { vp::test::engineRows("actions"); }
    // The steps build on each other: the contact added first is the one edited and then copied,
    // and the final count depends on them all. Most results are read back with SQL, so they show
    // what reached the table and not just what the form displays.
    void addEditCopyDelete()
    {
        QFETCH(QString, engine);
        VP_REHBER_FIXTURE(engine);

        form->action(u"AEkle"_s)->trigger();
        // Page 1 is the record page and page 0 the list; a save or a cancel is expected to return
        // to the list.
        QCOMPARE(form->currentPage(), 1);
        QTest::keyClicks(form->editorOf(u"ADISOYADI"_s), u"Zeynep Ak"_s);
        // Address fields are edited in upper case.
        QTest::keyClicks(form->editorOf(u"ISADRES"_s), u"kara yol"_s);
        QCOMPARE(form->editorOf(u"ISADRES"_s)->text(), u"KARA YOL"_s);
        // Set as free text, so the group does not have to be one of the combo's entries to be
        // saved.
        form->DBGrup->setEditText(u"VIP"_s);
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(form->currentPage(), 0);
        QCOMPARE(
            count(fx.sdm->DB,
                u"SELECT COUNT(*) FROM REHBER WHERE ADISOYADI='Zeynep Ak' AND ISADRES='KARA YOL' "
                "AND GRUBU='VIP'"_s),
            1);

        // The edit, copy and delete actions work on the current row, so each is preceded by a
        // locate that makes the wanted contact current.
        QVERIFY(form->tDBG.locate(u"ADISOYADI"_s, u"Zeynep Ak"_s));
        form->action(u"AYenile"_s)->trigger();
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->editorOf(u"ADISOYADI"_s)->text(), u"Zeynep Ak"_s);
        form->editorOf(u"CEPTEL"_s)->setText(u"5321112233"_s);
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(
            count(fx.sdm->DB,
                u"SELECT COUNT(*) FROM REHBER WHERE ADISOYADI='Zeynep Ak' AND CEPTEL='5321112233'"_s),
            1);

        // A copy takes the values but not the counter, which the server gives at save.
        QVERIFY(form->tDBG.locate(u"ADISOYADI"_s, u"Zeynep Ak"_s));
        form->action(u"ACogalt"_s)->trigger();
        QVERIFY(form->tDBG.fieldByName(u"COUNTER"_s).IsNull());
        QCOMPARE(form->editorOf(u"CEPTEL"_s)->text(), u"5321112233"_s);
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(
            count(fx.sdm->DB, u"SELECT COUNT(*) FROM REHBER WHERE ADISOYADI='Zeynep Ak'"_s), 2);
        // COUNT(DISTINCT) leaves out NULL and counts equal values once, so 2 means that both rows
        // have a counter and that the two differ.
        QCOMPARE(count(fx.sdm->DB,
                     u"SELECT COUNT(DISTINCT COUNTER) FROM REHBER WHERE ADISOYADI='Zeynep Ak'"_s),
            2);

        // Cancel on the record page leaves the row as it was.
        QVERIFY(form->tDBG.locate(u"ADISOYADI"_s, u"Ali Demir"_s));
        form->action(u"AYenile"_s)->trigger();
        form->editorOf(u"ADISOYADI"_s)->setText(u"Ali Değişti"_s);
        // The answer has to be in place before the trigger, because the action runs, with its
        // question, before trigger() returns.
        fx.ui.answers = { true };
        form->action(u"Kapat"_s)->trigger();
        QCOMPARE(form->currentPage(), 0);
        QCOMPARE(
            count(fx.sdm->DB, u"SELECT COUNT(*) FROM REHBER WHERE ADISOYADI='Ali Demir'"_s), 1);

        QVERIFY(form->tDBG.locate(u"ADISOYADI"_s, u"Veli Kaya"_s));
        // The deletion asks a question with three choices, which takes its answer from a list of
        // its own.
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form->action(u"ASil"_s)->trigger();
        QCOMPARE(
            count(fx.sdm->DB, u"SELECT COUNT(*) FROM REHBER WHERE ADISOYADI='Veli Kaya'"_s), 0);
        // Three contacts from fill(), one added, one copied and one deleted: 3 + 1 + 1 - 1 = 4.
        // The cancelled edit changes nothing.
        QCOMPARE(form->tDBG.recordCount(), 4);
    }

    void messagingCommandsAndLists()
    {
        VP_REHBER_FIXTURE(u"sqlite"_s);
        // The rights of the menu switch the messaging commands on.
        QVERIFY(form->MCari->isEnabled());
        QVERIFY(form->btnEMail->isEnabled());
        // The contacts from fill() have no group, so the combo is expected to offer the built-in
        // ones and nothing more.
        QCOMPARE(form->DBGrup->count(), TFRehber::builtInGroups().size());
        QCOMPARE(form->DBCins->count(), 2);
    }
};

QTEST_MAIN(TstGuiRehber)
#include "tst_gui_rehber.moc"
