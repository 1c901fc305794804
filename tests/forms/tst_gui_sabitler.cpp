// The constants editor and the form list on the screen: a saved constant carries its look-up's
// section and its name as value when it has none, an edited one keeps its section, state and
// creation time; a new configuration row of the form list has the list form's defaults, and the
// designed fields of a form are shown with it and deleted only after the question.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "forms/gui/constantslookup.h"
#include "forms/gui/languagescreens.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfformlist.h"
#include "forms/gui/tfsabitler.h"
#include "forms/langdictionary.h"
#include "tests/core/coresupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Holds a test login for its lifetime. Declared before the form in the tests, it outlives the
// form, so the login is still set while the form is being destroyed.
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
        // The current section is shared by the whole process as well; left set, it would be the
        // starting section of the next test.
        vp::currentConstantsSection().clear();
        ClearRightsCache();
    }
};

// Makes the tables used through sdm.DB. The constants themselves are in OPTIONS, which the tests
// reach through sdm.DBSetup, and are not created here.
void companyTables(TCorvanaDB &db)
{
    for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd(),
             vp::tables::sayaclar(), vp::tables::formdetay() })
        vp::ensureTable(db, t);
}

// The mode is switched before the form is constructed. The caller owns the result, and `sdm` has
// to outlive it. The window is shown without waiting for it to be exposed.
template <typename Form> std::unique_ptr<Form> showForm(TFSDM &sdm)
{
    sdm.startup.windowedForms = false;
    auto form = std::make_unique<Form>(sdm, nullptr);
    form->resize(900, 600);
    form->show();
    return form;
}

} // namespace

class TstGuiSabitler : public QObject
{
    Q_OBJECT

private slots:
    // Checks the two text functions alone, with no database: data set and field are joined with a
    // dot and put in upper case, so "tRez" and "OdemeTipi" give "TREZ.ODEMETIPI".
    void sectionOfALookUp()
    {
        QCOMPARE(vp::constantsSection(u"tRez"_s, u"OdemeTipi"_s), u"TREZ.ODEMETIPI"_s);
        QCOMPARE(vp::constantsCondition(u"TREZ.ODEMETIPI"_s),
            u"SECTION = 'TREZ.ODEMETIPI' AND ACTIVE = 1 AND DELETED = 0"_s);
        // A quote in a name cannot end the condition's text.
        QCOMPARE(vp::constantsCondition(u"T'X.A"_s),
            u"SECTION = 'T''X.A' AND ACTIVE = 1 AND DELETED = 0"_s);
    }

    void savingAConstant_data() { vp::test::engineRows("constants"); }
    void savingAConstant()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(companyTables(sdm.DB));
        LoginScope login;
        auto form = showForm<TFSabitler>(sdm);
        QVERIFY(form->tDBG.isActive());
        QCOMPARE(form->windowTitle(), u"Sabitler"_s);

        // The function returns a reference, so this assignment sets the section that the new row
        // is expected to take.
        vp::currentConstantsSection() = vp::constantsSection(u"tRez"_s, u"ODEMETIPI"_s);
        form->tDBG.insert();
        // Only the name is given. The value must come out as the same "NAKIT" and the section as
        // the current one, both filled in on the way to the table.
        form->tDBG.fieldByName(u"NAME"_s).setValue(u"NAKIT"_s);
        VP_VERIFY_SQL(form->tDBG.post());
        QCOMPARE(fx.ui.messages, QStringList());
        TCorvanaDB &setup = sdm.DBSetup;
        QCOMPARE(setup.scalar(u"SELECT VALUE FROM OPTIONS WHERE NAME = 'NAKIT'"_s).toString(),
            u"NAKIT"_s);
        QCOMPARE(setup.scalar(u"SELECT SECTION FROM OPTIONS WHERE NAME = 'NAKIT'"_s).toString(),
            u"TREZ.ODEMETIPI"_s);
        // Counting with the look-up's own condition also shows that the new row is active and not
        // deleted, although the test sets neither.
        QCOMPARE(setup
                     .scalar(u"SELECT COUNT(*) FROM OPTIONS WHERE "_s
                         + vp::constantsCondition(u"TREZ.ODEMETIPI"_s))
                     .toInt(),
            1);
        // A new constant has a creation time but no modification time; the same column is expected
        // to be filled after the edit below.
        QVERIFY(setup.scalar(u"SELECT MODIFIED FROM OPTIONS WHERE NAME = 'NAKIT'"_s).isNull());
        const QDateTime created
            = setup.scalar(u"SELECT CREATED FROM OPTIONS WHERE NAME = 'NAKIT'"_s).toDateTime();
        QVERIFY(created.isValid());

        // Switched off elsewhere and edited from another look-up: the constant keeps its
        // section, its state and its creation time; the edit is stamped.
        VP_VERIFY_SQL(setup.execute(u"UPDATE OPTIONS SET ACTIVE = 0 WHERE NAME = 'NAKIT'"_s));
        // The row was changed by SQL behind the data set's back, so it is read again before the
        // edit; otherwise the data set would still hold the old state.
        TDDSet::ReopenDataSet(form->tDBG);
        // A different section on purpose: if saving an edited row took the current section, the
        // constant would move to TFOLIO.TIPI and the check below would fail.
        vp::currentConstantsSection() = u"TFOLIO.TIPI"_s;
        QVERIFY(form->tDBG.locate(u"NAME"_s, u"NAKIT"_s));
        form->tDBG.fieldByName(u"VALUE"_s).setValue(u"N"_s);
        VP_VERIFY_SQL(form->tDBG.post());
        QCOMPARE(
            setup.scalar(u"SELECT VALUE FROM OPTIONS WHERE NAME = 'NAKIT'"_s).toString(), u"N"_s);
        QCOMPARE(setup.scalar(u"SELECT SECTION FROM OPTIONS WHERE NAME = 'NAKIT'"_s).toString(),
            u"TREZ.ODEMETIPI"_s);
        QVERIFY(!setup.scalar(u"SELECT ACTIVE FROM OPTIONS WHERE NAME = 'NAKIT'"_s).toBool());
        QCOMPARE(setup.scalar(u"SELECT CREATED FROM OPTIONS WHERE NAME = 'NAKIT'"_s).toDateTime(),
            created);
        QVERIFY(!setup.scalar(u"SELECT MODIFIED FROM OPTIONS WHERE NAME = 'NAKIT'"_s).isNull());
    }

    void constantsLookUp_data() { vp::test::engineRows("look-up"); }
    void constantsLookUp()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The lambda has an extra pair of parentheses because the preprocessor would otherwise
        // split the macro's argument at the commas inside the braces.
        VP_VERIFY_SQL(([&] {
            companyTables(sdm.DB);
            const QString rows[][3] = { { u"NAKIT"_s, u"TREZ.ODEMETIPI"_s, u"1"_s },
                { u"KREDI KARTI"_s, u"TREZ.ODEMETIPI"_s, u"1"_s },
                { u"ESKI"_s, u"TREZ.ODEMETIPI"_s, u"0"_s },
                { u"GRUP"_s, u"TFOLIO.TIPI"_s, u"1"_s } };
            // The name serves as the value too. The third text becomes the active flag through the
            // dialect, so that each engine gets its own boolean literal. ESKI is inactive and GRUP
            // belongs to another section, so neither may appear in the look-up.
            for (const auto &r : rows)
                sdm.DBSetup.execute(
                    u"INSERT INTO OPTIONS (NAME, VALUE, SECTION, ACTIVE, DELETED) VALUES ('"_s
                    + r[0] + u"', '"_s + r[0] + u"', '"_s + r[1] + u"', "_s
                    + sdm.DBSetup.dialect().booleanLiteral(r[2] == u"1"_s) + u", "_s
                    + sdm.DBSetup.dialect().booleanLiteral(false) + u')');
        })());
        LoginScope login;
        vp::gui::FormRegistry registry;
        vp::gui::registerLanguageScreens(registry);
        vp::gui::FormOpener opener(sdm, nullptr, registry);
        vp::gui::FormOpener::setCurrent(&opener);
        // Clears the shared current opener even when a failed check returns early. Declared after
        // `opener`, it is destroyed first, so the pointer never refers to a destroyed opener.
        struct ResetOpener
        {
            ~ResetOpener() { vp::gui::FormOpener::setCurrent(nullptr); }
        } resetOpener;

        QWidget host;
        auto *other = new QLineEdit(&host);
        auto *combo = new QComboBox(&host);
        combo->setEditable(true);
        combo->move(0, 40);
        vp::gui::ConstantsLookup *lookUp = nullptr;
        VP_VERIFY_SQL(lookUp = vp::gui::wireConstantsLookup(sdm, combo, u"tRez"_s, u"ODEMETIPI"_s));
        QCOMPARE(lookUp->section(), u"TREZ.ODEMETIPI"_s);
        QCOMPARE(combo->toolTip(), u"Kayıt seçimi için F3 e basınız"_s);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The focus is first put elsewhere, so that moving it to the combo is a real entry into
        // the field.
        other->setFocus();

        // Entering lists the section's active constants and makes it the editor's section.
        combo->setFocus();
        // Focus depends on window activation, which may take a few turns of the event loop, so
        // this waits for it instead of checking once.
        QTRY_VERIFY(combo->hasFocus());
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        // Sorted, so that the comparison depends on which constants are listed and not on their
        // order.
        std::sort(items.begin(), items.end());
        QCOMPARE(items, QStringList({ u"KREDI KARTI"_s, u"NAKIT"_s }));
        QCOMPARE(vp::currentConstantsSection(), u"TREZ.ODEMETIPI"_s);
        QCOMPARE(fx.ui.messages, QStringList());

        // F3: the constants editor on the section; the row taken there is the combo's value.
        int listed = -1;
        // Armed before F3 is sent, since that key opens the editor modally and the key click
        // returns only when it is closed. `listed` starts at -1, so a handler that never ran is
        // noticed.
        QTimer::singleShot(0, qApp, [&listed] {
            auto *form = qobject_cast<TFSabitler *>(QApplication::activeModalWidget());
            if (!form)
                return;
            // Two records, the same ones as in the combo: the editor is opened on the section and
            // not on all four constants.
            listed = form->tDBG.recordCount();
            QVERIFY(form->tDBG.locate(u"NAME"_s, u"KREDI KARTI"_s));
            QTableView *view = form->DBG->view();
            // locate() has moved the data set's current row; the view is put on the same row so
            // that the choice takes KREDI KARTI.
            view->setCurrentIndex(view->model()->index(form->tDBG.currentRow(), 1));
            form->ASecExecute();
            // Closes an editor that the choice has left open, so that the key click below can
            // return.
            QTimer::singleShot(0, qApp, [form] {
                if (QApplication::activeModalWidget() == form)
                    form->done(-1);
            });
        });
        QTest::keyClick(combo, Qt::Key_F3);
        QCOMPARE(fx.ui.messages, QStringList());
        QCOMPARE(listed, 2);
        QCOMPARE(combo->currentText(), u"KREDI KARTI"_s);
        QCOMPARE(sdm.TSABITLER.eFilter, lookUp->condition());
    }

    // Each engine is run twice: without a stored limit, where 1000 is expected, and with "250"
    // stored, where 250 is expected.
    void formListRows_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("maxRows");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "default limit") << QString() << 1000;
            vp::test::newEngineRow(e, "site limit") << u"250"_s << 250;
        }
    }
    void formListRows()
    {
        QFETCH(QString, engine);
        QFETCH(QString, limit);
        QFETCH(int, maxRows);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(companyTables(sdm.DB));
        // Nothing is written in the default rows, so they test the value used when the setting is
        // missing. The setting is stored before the form is built and a row inserted.
        if (!limit.isEmpty())
            VP_VERIFY_SQL(
                sdm.WriteConfigValue(u"DataSet"_s, u"Listelerde Std Kayit Sayisi"_s, limit));
        LoginScope login;
        auto form = showForm<TFFormList>(sdm);
        QVERIFY(form->tDBG.isActive());
        // Widening TABSQL where the engine cannot is only traced.
        QCOMPARE(fx.ui.messages, QStringList());

        form->tDBG.insert();
        // Read straight after the insert, before the test sets any field, so these values can only
        // be the form's own defaults.
        QCOMPARE(form->tDBG.fieldByName(u"CLASSNAME"_s).AsString(), u"TFStdDev"_s);
        QCOMPARE(form->tDBG.fieldByName(u"TASARIMAKTIF"_s).AsInteger(), 1);
        QCOMPARE(form->tDBG.fieldByName(u"MAXKAYIT"_s).AsInteger(), maxRows);
        form->tDBG.fieldByName(u"FORMADI"_s).setValue(u"FTEST"_s);
        VP_VERIFY_SQL(form->tDBG.post());
        // Only the form's name was typed in; the class name found in the table shows that the
        // defaults are saved and not just displayed.
        QCOMPARE(
            sdm.DB.scalar(u"SELECT CLASSNAME FROM FORMLAR WHERE FORMADI = 'FTEST'"_s).toString(),
            u"TFStdDev"_s);
        // The record page edits the row's columns.
        QVERIFY(form->findChild<QLineEdit *>(u"DBETABLENAME"_s));
    }

    void designedFieldsOfAForm_data() { vp::test::engineRows("designed fields"); }
    void designedFieldsOfAForm()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(([&] {
            companyTables(sdm.DB);
            sdm.DB.execute(
                u"INSERT INTO FORMLAR (FORMADI, CAPTION) VALUES ('FA', 'A'), ('FB', 'B')"_s);
            // Two fields belong to FA and one to FB, so a deletion that reached beyond the current
            // form would show.
            sdm.DB.execute(
                u"INSERT INTO FORMDETAY (FORMDETAYID, FORMADI, ALANADI) VALUES (1, 'FA', 'X'), (2, 'FA', 'Y'), (3, 'FB', 'Z')"_s);
        })());
        LoginScope login;
        auto form = showForm<TFFormList>(sdm);
        QVERIFY(form->tDBG.locate(u"FORMADI"_s, u"FA"_s));
        // The click opens the fields of the current row, so FA has to be located first; of the
        // three rows two are listed.
        form->Panel5->click();
        QVERIFY(form->tFormDetay.isActive());
        QCOMPARE(form->tFormDetay.recordCount(), 2);

        // With the question declined all three rows must stay. Its text lands among the recorded
        // messages, where it is the last one.
        fx.ui.answers = { false };
        form->DeleteAllDesignedFields();
        QCOMPARE(fx.ui.messages.last(), u"Tüm Tasarlanan Alanlar Silinecektir ; Emin misiniz ?"_s);
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM FORMDETAY"_s).toInt(), 3);

        // Confirmed, the deletion takes FA's two rows and leaves the one of FB: 3 - 2 = 1.
        fx.ui.answers = { true };
        VP_VERIFY_SQL(form->DeleteAllDesignedFields());
        QCOMPARE(
            sdm.DB.scalar(u"SELECT COUNT(*) FROM FORMDETAY WHERE FORMADI = 'FA'"_s).toInt(), 0);
        QCOMPARE(
            sdm.DB.scalar(u"SELECT COUNT(*) FROM FORMDETAY WHERE FORMADI = 'FB'"_s).toInt(), 1);
    }
};

QTEST_MAIN(TstGuiSabitler)
#include "tst_gui_sabitler.moc"
