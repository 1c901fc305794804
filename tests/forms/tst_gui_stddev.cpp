// The standard list form on the screen: its FORMLAR row, the actions under rights, required
// fields, copy, delete of a row other rows refer to, save and cancel of cached updates, the
// record grid's row delete, the record counter, and pick mode.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/tddtransaction.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfstddev.h"
#include "tests/core/coresupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Used both to create the table in fill() and to declare the form's fields, so the two cannot
// drift apart.
vp::TableDef musteriTable()
{
    using C = vp::ColumnKind;
    return { u"MUSTERI"_s,
        { { u"MUSTERIID"_s, C::Integer, 0 }, { u"KODU"_s, C::Text, 10 },
            { u"ADI"_s, C::Text, 30 } } };
}

/// A small descendant as a screen declares itself: table, labels and two record editors.
class TFMusteri : public TFStdDev
{
    Q_OBJECT
public:
    // Everything is declared before the form is shown. The object name finds the FORMLAR row,
    // stored as FMUSTERI, and the window title is what a USERD row names in its FORM column.
    TFMusteri(TFSDM &module)
        : TFStdDev(module, nullptr)
    {
        setObjectName(u"FMusteri"_s);
        setWindowTitle(u"Müşteri"_s);
        tDBG.eTableName = u"MUSTERI"_s;
        tDBG.eOrder = u"MUSTERIID"_s;
        tDBG.addFields(musteriTable());
        // These labels are what the user reads when a required field is empty, in place of the
        // column name.
        setFieldLabel(u"KODU"_s, u"Müşteri Kodu"_s);
        setFieldLabel(u"ADI"_s, u"Müşteri Adı"_s);
        lblKodu = new QLabel(u"Kodu"_s, LC);
        // The object name lets an ETIKETLER entry such as "lblKodu=Müşteri Kodu" find this label
        // and change its text.
        lblKodu->setObjectName(u"lblKodu"_s);
        LCLayout->addWidget(lblKodu);
        kodu = new QLineEdit(LC);
        LCLayout->addWidget(kodu);
        // Binding ties the editor to the column: text typed into it reaches the current record,
        // and a copied record's value shows up in it.
        bindEditor(kodu, u"KODU"_s);
        adi = new QLineEdit(LC);
        LCLayout->addWidget(adi);
        bindEditor(adi, u"ADI"_s);
    }
    // Plain pointers, since each widget is created with LC as its parent and is deleted along with
    // it.
    QLabel *lblKodu;
    QLineEdit *kodu;
    QLineEdit *adi;
};

// MUSTERIID links a note to its customer. The table is not part of fill(), so a test that uses it
// must create it before showing the form.
vp::TableDef notTable()
{
    using C = vp::ColumnKind;
    return { u"MUSTERINOT"_s,
        { { u"MUSTERINOTID"_s, C::Integer, 0 }, { u"MUSTERIID"_s, C::Integer, 0 },
            { u"NOTU"_s, C::Text, 50 } } };
}

/// The customer with the notes of the current customer in its record grid.
class TFMusteriNot : public TFMusteri
{
    Q_OBJECT
public:
    // Runs after the TFMusteri constructor, so the object name set here replaces FMusteri and the
    // form gets a FORMLAR row of its own.
    TFMusteriNot(TFSDM &module)
        : TFMusteri(module)
    {
        setObjectName(u"FMusteriNot"_s);
        tNot.setConnection(&module.DB);
        tNot.eTableName = u"MUSTERINOT"_s;
        tNot.eOrder = u"MUSTERINOTID"_s;
        tNot.addFields(notTable());
        // The parameter takes its value from the master's current row, so with customer 1 current
        // the record grid holds only the notes whose MUSTERIID is 1.
        tNot.eMasterDetayFilter = u"MUSTERIID = :MUSTERIID"_s;
        tNot.setMaster(&tDBG);
        setRecordDataSet(&tNot);
    }
    // A member of the derived class, so it is destroyed before the base's tDBG that it has as
    // master.
    TDDSet tNot { this };
};

// USERD is created but left empty, so rights come from the level unless a test adds a row. Two of
// the three customers are called Ali, which lets a test tell a filter by name from a limit of two
// rows.
void fill(TCorvanaDB &db)
{
    for (const vp::TableDef &t :
        { vp::tables::formlar(), vp::tables::userd(), vp::tables::sayaclar(), musteriTable() })
        vp::ensureTable(db, t);
    for (const QString &r : { u"1,'M1','Ali'"_s, u"2,'M2','Veli'"_s, u"3,'M3','Ali'"_s })
        db.execute(u"INSERT INTO MUSTERI (MUSTERIID,KODU,ADI) VALUES ("_s + r + u')');
}

// Asks the database directly and not the form's data set, so it shows what was really written and
// not what is still cached.
int count(TCorvanaDB &db, const QString &sql) { return db.scalar(sql).toInt(); }

/// Login state and rights cache as each test expects them: all rights by level, no USERD row.
struct LoginScope
{
    // rightsCode is the KODU under which a test stores its USERD row. The cache is emptied on
    // entry and on exit, because rights read for one test would otherwise hold in the next.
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

// FORMLAR and USERD rows that a test wants to take effect must be stored before this call, because
// the form is built and shown here.
std::unique_ptr<TFMusteri> showForm(TFSDM &sdm)
{
    // Hidden, not freed, when it closes: the test owns it.
    sdm.startup.windowedForms = false;
    auto form = std::make_unique<TFMusteri>(sdm);
    form->resize(700, 500);
    form->show();
    return form;
}

// Reads the column by moving through the rows, since a field gives the value of the current row.
// The data set is left on its last row, so a caller that needs a certain row must set it again
// afterwards.
QStringList listColumn(TFStdDev &form, const QString &field)
{
    QStringList values;
    TDDField &f = form.tDBG.fieldByName(field);
    for (int r = 0; r < form.tDBG.recordCount(); ++r) {
        form.tDBG.setCurrentRow(r);
        values << f.AsString();
    }
    return values;
}

} // namespace

// Declares fx and login in the test's own scope. A form created afterwards is destroyed first,
// while its login state and data module still exist.
#define VP_STDDEV_FIXTURE(engine)                                                                  \
    VP_CORE_FIXTURE(fx, engine);                                                                   \
    VP_VERIFY_SQL(fill(fx.sdm->DB));                                                               \
    LoginScope login;

class TstGuiStdDev : public QObject
{
    Q_OBJECT

private slots:
    void missingRowIsCreated_data() { vp::test::engineRows("defaults"); }
    void missingRowIsCreated()
    {
        QFETCH(QString, engine);
        VP_STDDEV_FIXTURE(engine);
        fx.sdm->startup.listRecordCount = u"2"_s;
        QString filter = u"MUSTERIID IS NOT NULL"_s;
        // The first condition has 21 characters and each addition 26, so the loop stops at 151,
        // one more than EFILTER keeps. All parts hold for every row, so the filter removes nothing
        // from the list.
        while (filter.size() <= 150)
            filter += u" AND MUSTERIID IS NOT NULL"_s;
        fx.sdm->startup.windowedForms = false;
        // showForm cannot be used here: the opener's filter has to be set before the form is
        // shown.
        auto form = std::make_unique<TFMusteri>(*fx.sdm);
        form->setOpenerFilter(filter);
        form->show();

        auto row
            = fx.sdm->OpenQueryOnConnection(u"SELECT * FROM FORMLAR WHERE FORMADI='FMUSTERI'"_s);
        QCOMPARE(row->recordCount(), 1);
        QCOMPARE(row->fieldByName(u"TASARIMAKTIF"_s).AsInteger(), 1);
        QCOMPARE(row->fieldByName(u"MAXKAYIT"_s).AsInteger(), 2);
        QCOMPARE(row->fieldByName(u"CAPTION"_s).AsString(), u"Müşteri"_s);
        QCOMPARE(row->fieldByName(u"LBASLIK"_s).AsString(), u"Müşteri"_s);
        QCOMPARE(row->fieldByName(u"ETABLENAME"_s).AsString(), u"MUSTERI"_s);
        QCOMPARE(row->fieldByName(u"EFILTER"_s).AsString(), filter.left(150));
        QCOMPARE(row->fieldByName(u"TARIHARALIGI"_s).AsInteger(), 1);
        // The defaults take effect: an unfiltered list stops at MAXKAYIT rows.
        QCOMPARE(form->maxRows(), u"2"_s);
        // Two of the three rows, the limit taken from listRecordCount through the new row's
        // MAXKAYIT.
        QCOMPARE(form->tDBG.recordCount(), 2);
        QVERIFY(form->PStdT->isHidden());
        QCOMPARE(form->mnuFormCaption->text(), u"Müşteri"_s);
    }

    void storedRowTakesEffect_data() { vp::test::engineRows("stored"); }
    void storedRowTakesEffect()
    {
        QFETCH(QString, engine);
        VP_STDDEV_FIXTURE(engine);
        // The row is stored before the form opens. ETIKETLER holds name=text pairs separated by
        // semicolons, and TABS holds one tab per line, whose text is a value of the TABALAN
        // column.
        VP_VERIFY_SQL(fx.sdm->DB.execute(
            u"INSERT INTO FORMLAR (FORMADI,LBASLIK,KBASLIK,MAXKAYIT,ZORUNLUALAN,ETIKETLER,TABALAN,"
            "TABS,KAYITSAYFASIAKTIF) VALUES ('FMUSTERI','Müşteri Listesi','Müşteri Listesi',2,"
            "'KODU,','lblKodu=Müşteri Kodu;AEkle=Yeni;lblKodu=Son','ADI','&1 Ali\n&2 Veli',1)"_s));
        auto form = showForm(*fx.sdm);

        QCOMPARE(form->mnuFormCaption->text(), u"Müşteri Listesi"_s);
        // KBASLIK equal to LBASLIK: the record page shows the list caption.
        QCOMPARE(form->recordCaption(), u"Müşteri Listesi"_s);
        // lblKodu appears twice in ETIKETLER, and the first entry wins: the text is "Müşteri Kodu"
        // and not "Son".
        QCOMPARE(form->lblKodu->text(), u"Müşteri Kodu"_s);
        QCOMPARE(form->action(u"AEkle"_s)->text(), u"Yeni"_s);
        QCOMPARE(form->requiredFields(), u"KODU,"_s);
        QVERIFY(form->recordPageActive());
        QCOMPARE(form->tDBG.recordCount(), 2);

        QVERIFY(!form->TabG->isHidden());
        // The two stored tabs plus "&0 HEPSI", which is put in front of them, so index 1 is the
        // Ali tab.
        QCOMPARE(form->TabG->count(), 3);
        QCOMPARE(form->TabG->tabText(0), u"&0 HEPSI"_s);
        form->TabG->setCurrentIndex(1);
        // A tab condition lifts the row limit: both Ali rows, not two rows of everything.
        QCOMPARE(listColumn(*form, u"MUSTERIID"_s), QStringList({ u"1"_s, u"3"_s }));
        // Going back to the first tab must bring the limit back too: eTop is "2" again and two of
        // the three rows are listed.
        form->TabG->setCurrentIndex(0);
        QCOMPARE(form->tDBG.recordCount(), 2);
        QCOMPARE(form->tDBG.eTop, u"2"_s);
    }

    void actionsUnderRights_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("message");
        QTest::newRow("add") << u"AEkle"_s << u"Yetkiniz Yok"_s;
        QTest::newRow("edit") << u"AYenile"_s << u"Yetkiniz Yok"_s;
        QTest::newRow("delete") << u"ASil"_s << u"Yetkiniz Yok"_s;
        QTest::newRow("copy") << u"ACogalt"_s << u"Yetkiniz Yok"_s;
    }
    void actionsUnderRights()
    {
        QFETCH(QString, actionName);
        QFETCH(QString, message);
        VP_STDDEV_FIXTURE(u"sqlite"_s);
        // A USERD row with the list and pick rights only.
        VP_VERIFY_SQL(fx.sdm->DB.execute(
            u"INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,DETAY,RAPOR,"
            "GORUNTULE) VALUES ('TEST','Müşteri',1,0,0,0,1,0,0,0,0,0)"_s));
        // A delete that got past the right check would find its question already answered with Yes
        // and remove a row. The row count below would then show it.
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        auto form = showForm(*fx.sdm);
        // Triggering a disabled QAction does nothing, so this check alone would not show whether
        // the handler itself refuses. That is why the handlers are called directly below.
        QVERIFY(!form->action(actionName)->isEnabled());
        QVERIFY(form->action(u"ASec"_s)->isEnabled());

        // The key paths run the handlers directly: each checks its own right.
        fx.ui.messages.clear();
        if (actionName == u"AEkle"_s)
            vp::runAbortable([&] { form->AEkleExecute(); });
        else if (actionName == u"AYenile"_s)
            vp::runAbortable([&] { form->AYenileExecute(); });
        else if (actionName == u"ASil"_s)
            vp::runAbortable([&] { form->ASilExecute(); });
        else
            vp::runAbortable([&] { form->ACogaltExecute(); });
        QCOMPARE(fx.ui.messages, QStringList { message });
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Browse);
        QCOMPARE(count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERI"_s), 3);

        // Ctrl+Insert on the record page adds a row only with the add right.
        if (actionName == u"AEkle"_s) {
            // The record page is opened for viewing, which leaves the data set in Browse. The key
            // press therefore has to be what would start an insert.
            form->AGorExecute();
            QCOMPARE(form->currentPage(), 1);
            fx.ui.messages.clear();
            QTest::keyClick(form->kodu, Qt::Key_Insert, Qt::ControlModifier);
            QCOMPARE(fx.ui.messages, QStringList { message });
            QCOMPARE(form->tDBG.state(), vp::DataSetState::Browse);
        }
    }

    void readOnlyList()
    {
        VP_STDDEV_FIXTURE(u"sqlite"_s);
        auto form = showForm(*fx.sdm);
        // The user has all rights here, so the refusal can only come from the data set, which now
        // allows no kind of update. Adding and editing each give their own message, in the order
        // of the two calls.
        form->tDBG.eAllowedUpdateKinds = {};
        fx.ui.messages.clear();
        vp::runAbortable([&] { form->AEkleExecute(); });
        vp::runAbortable([&] { form->AYenileExecute(); });
        QCOMPARE(
            fx.ui.messages, QStringList({ u"Sadece Okuma Modu Aktif"_s, u"Sadece Okuma Modu"_s }));
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Browse);
        QCOMPARE(form->currentPage(), 0);
    }

    void requiredFieldNamesItsLabel_data() { vp::test::engineRows("empty KODU"); }
    void requiredFieldNamesItsLabel()
    {
        QFETCH(QString, engine);
        VP_STDDEV_FIXTURE(engine);
        // ADI comes first in the list and will be filled in, so the check has to go on past it to
        // find the empty KODU.
        VP_VERIFY_SQL(fx.sdm->DB.execute(
            u"INSERT INTO FORMLAR (FORMADI,ZORUNLUALAN,KAYITSAYFASIAKTIF) VALUES ('FMUSTERI','ADI,KODU,',1)"_s));
        auto form = showForm(*fx.sdm);
        form->action(u"AEkle"_s)->trigger();
        QCOMPARE(form->currentPage(), 1);
        QTest::keyClicks(form->adi, u"Ayse"_s);
        fx.ui.messages.clear();
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(fx.ui.messages,
            QStringList { u"Müşteri Kodu Alanı Doldurulması Zorunludur. Lütfen Kaydetmeden Önce Bu "
                          "Alanı Doldurunuz"_s });
        // A refused save keeps the insert open with what was typed, so the user can fill in the
        // missing field and save the same record again, as the next steps do.
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Insert);
        QCOMPARE(count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERI"_s), 3);

        QTest::keyClicks(form->kodu, u"M9"_s);
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Browse);
        QCOMPARE(form->currentPage(), 0);
        QCOMPARE(
            count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERI WHERE KODU='M9' AND ADI='Ayse'"_s), 1);
    }

    void copyTakesValuesButNotTheKey()
    {
        VP_STDDEV_FIXTURE(u"sqlite"_s);
        auto form = showForm(*fx.sdm);
        // Written in lower case on purpose of the check: the exclusion must match the column ADI
        // whatever its case.
        form->copyExclusions << u"adi"_s;
        // Rows are ordered by MUSTERIID, so index 1 is customer 2, with the values M2 and Veli.
        form->tDBG.setCurrentRow(1);
        form->action(u"ACogalt"_s)->trigger();
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Insert);
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->kodu->text(), u"M2"_s);
        QVERIFY(form->adi->text().isEmpty());
        // The new record must not carry the key of its source, or saving it would collide with
        // customer 2.
        QVERIFY(form->tDBG.fieldByName(u"MUSTERIID"_s).AsInteger() != 2);
    }

    void deleteOfReferredRow_data() { vp::test::engineRows("referred"); }
    void deleteOfReferredRow()
    {
        QFETCH(QString, engine);
        VP_STDDEV_FIXTURE(engine);
        // The standard tables declare no foreign keys: this one is the test's own.
        VP_VERIFY_SQL(fx.sdm->DB.native(
            u"CREATE TABLE MUSTERI_NOT (NOTID INTEGER PRIMARY KEY, MUSTERIID INTEGER "
            "REFERENCES MUSTERI (MUSTERIID))"_s));
        VP_VERIFY_SQL(
            fx.sdm->DB.execute(u"INSERT INTO MUSTERI_NOT (NOTID,MUSTERIID) VALUES (1,1)"_s));
        // Checks first that the engine reports the foreign key, since the refusal message below
        // names the referring table. Names are compared in upper case because engines may report
        // them in different case.
        const QList<vp::sql::ForeignKeyRef> refs = fx.sdm->DB.referringTables(u"MUSTERI"_s);
        QCOMPARE(refs.size(), 1);
        QCOMPARE(refs.first().table.toUpper(), u"MUSTERI_NOT"_s);
        QCOMPARE(refs.first().columns.join(u',').toUpper(), u"MUSTERIID"_s);

        auto form = showForm(*fx.sdm);
        form->tDBG.setCurrentRow(0);
        fx.ui.messages.clear();
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form->action(u"ASil"_s)->trigger();
        // The user's Yes comes first and the refusal after it, so the first message is the
        // question and the second names the table that still refers to the row.
        QCOMPARE(fx.ui.messages,
            QStringList({ u"1 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "_s,
                u"Silinen kayıtla ilişkili kayıtlar olduğu için kayıt silinemiyor! İlişkili "
                "tablo: MUSTERI_NOT"_s }));
        QCOMPARE(count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERI WHERE MUSTERIID=1"_s), 1);
        QCOMPARE(form->tDBG.recordCount(), 3);

        // A row nothing refers to goes; No leaves the list as it was.
        form->tDBG.setCurrentRow(1);
        // Each question uses up an answer, so a new list is set before every trigger.
        fx.ui.threeWayAnswers = { vp::DialogAnswer::No };
        form->action(u"ASil"_s)->trigger();
        QCOMPARE(form->tDBG.recordCount(), 3);
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form->action(u"ASil"_s)->trigger();
        QCOMPARE(count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERI"_s), 2);
        QCOMPARE(form->tDBG.recordCount(), 2);
    }

    void cachedUpdatesAreWrittenAndCancelled_data() { vp::test::engineRows("cached group"); }
    void cachedUpdatesAreWrittenAndCancelled()
    {
        QFETCH(QString, engine);
        VP_STDDEV_FIXTURE(engine);
        // Declared before the form so that it is destroyed after it: the form's data set keeps a
        // pointer to this group.
        TDDTransaction group;
        auto form = showForm(*fx.sdm);
        form->tDBG.seteTransaction(&group);
        group.setCachedUpdates(true);

        // Save writes the batch: the row is in the table, not only in the form.
        form->action(u"AEkle"_s)->trigger();
        QTest::keyClicks(form->kodu, u"M9"_s);
        QTest::keyClicks(form->adi, u"Ayse"_s);
        form->action(u"AKaydet"_s)->trigger();
        // Shows the messages when the save was refused, which explains a failure better than the
        // row count further down.
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
        QVERIFY(!group.hasPendingUpdates());
        QCOMPARE(
            count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERI WHERE KODU='M9' AND ADI='Ayse'"_s), 1);
        // currentRow counts from zero and the counter from one, hence the + 1. The total is the
        // three filled rows and the new one.
        QCOMPARE(form->mnuRecInfo->text(), u"%1 / 4"_s.arg(form->tDBG.currentRow() + 1));

        // Cancel drops the whole batch: a row the grid posted before and the record's change.
        QVERIFY(form->tDBG.locate(u"MUSTERIID"_s, 1));
        // Edits and posts through the data set, as a grid would. Under cached updates the post
        // stays in the group, so it counts as pending and the table is unchanged.
        form->tDBG.edit();
        form->tDBG.fieldByName(u"ADI"_s).setValue(u"Degisti"_s);
        form->tDBG.post();
        QVERIFY(group.hasPendingUpdates());
        QVERIFY(form->tDBG.locate(u"MUSTERIID"_s, 2));
        form->action(u"AYenile"_s)->trigger();
        QCOMPARE(form->currentPage(), 1);
        QTest::keyClicks(form->adi, u"X"_s);
        // Answers the question that closing a changed record raises. On the record page Kapat then
        // returns to the list and the form stays open.
        fx.ui.answers = { true };
        form->action(u"Kapat"_s)->trigger();
        QCOMPARE(form->currentPage(), 0);
        QVERIFY(!group.hasPendingUpdates());
        QCOMPARE(listColumn(*form, u"ADI"_s).count(u"Degisti"_s), 0);
        // Neither change may have reached the table: the posted "Degisti" of customer 1, nor the
        // "VeliX" that typing X after Veli would make of customer 2.
        QCOMPARE(
            count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERI WHERE ADI IN ('Degisti', 'VeliX')"_s),
            0);
        // Closing must not write anything left over from the cancelled batch: the count stays at
        // the three first rows and M9.
        form->close();
        QCOMPARE(count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERI"_s), 4);
    }

    void fileRowsJoinTheRecordGrid_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("message");
        // EK is no column of MUSTERINOT, so its value has to be passed over without stopping the
        // row.
        const QString good = u"<z:row MUSTERINOTID='7' MUSTERIID='1' NOTU='Dosya bir' EK='x'/>"
                             u"<z:row MUSTERINOTID='8' MUSTERIID='1' NOTU='Dosya iki'/>"_s;
        // "sekiz" is not a number, so the second row does not fit its integer column. The first
        // row is fine, which lets the test see that it is not kept alone.
        const QString bad = u"<z:row MUSTERINOTID='7' MUSTERIID='1' NOTU='Dosya bir'/>"
                            u"<z:row MUSTERINOTID='sekiz' MUSTERIID='1' NOTU='Dosya iki'/>"_s;
        for (const QString &engine : vp::test::testEngines()) {
            vp::test::newEngineRow(engine, "rows") << good << QString();
            vp::test::newEngineRow(engine, "bad value")
                << bad << u"\"MUSTERINOTID\" alanına dosyadaki değer uymuyor."_s;
            // The dash is a mark for the test itself: it writes an XML file that is no rowset. The
            // expected message only has to name the file.
            vp::test::newEngineRow(engine, "not a rowset") << u"-"_s << u"notlar.xml"_s;
            // The server refuses the second row: the first goes back with it.
            vp::test::newEngineRow(engine, "key taken")
                << u"<z:row MUSTERINOTID='7' MUSTERIID='1' NOTU='Dosya bir'/>"
                   u"<z:row MUSTERINOTID='1' MUSTERIID='1' NOTU='Dosya iki'/>"_s
                << QString();
        }
    }
    void fileRowsJoinTheRecordGrid()
    {
        QFETCH(QString, engine);
        QFETCH(QString, rows);
        QFETCH(QString, message);
        // An empty message has two meanings in the data: success, or a refusal whose wording is
        // the server's own. The end of the row's tag tells them apart, because the same case runs
        // under each engine.
        const bool refused = QByteArray(QTest::currentDataTag()).endsWith("key taken");
        VP_STDDEV_FIXTURE(engine);
        VP_VERIFY_SQL(vp::ensureTable(fx.sdm->DB, notTable()));
        // The one note present beforehand. Its key 1 is the one the "key taken" rows run into, and
        // it accounts for the count of 1 after each refusal.
        VP_VERIFY_SQL(fx.sdm->DB.execute(
            u"INSERT INTO MUSTERINOT (MUSTERINOTID,MUSTERIID,NOTU) VALUES (1,1,'Birinci')"_s));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"notlar.xml"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (rows == u"-"_s)
            file.write("<liste><satir/></liste>");
        else
            file.write((uR"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
 xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset'
 xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
<s:AttributeType name='MUSTERINOTID' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>
<s:AttributeType name='MUSTERIID' rs:number='2'><s:datatype dt:type='int'/></s:AttributeType>
<s:AttributeType name='NOTU' rs:number='3'><s:datatype dt:type='string'/></s:AttributeType>
<s:AttributeType name='EK' rs:number='4'><s:datatype dt:type='string'/></s:AttributeType>
<s:extends type='rs:rowbase'/></s:ElementType></s:Schema><rs:data>)"_s
                + rows + u"</rs:data></xml>"_s)
                           .toUtf8());
        // Closing writes out the buffered data. Without it the form could read an incomplete file,
        // since the QFile lives until the end of the test.
        file.close();

        fx.sdm->startup.windowedForms = false;
        auto form = std::make_unique<TFMusteriNot>(*fx.sdm);
        form->resize(700, 500);
        form->show();
        QVERIFY(form->tDBG.locate(u"MUSTERIID"_s, 1));
        form->action(u"AYenile"_s)->trigger();
        QCOMPARE(form->tNot.recordCount(), 1);
        QStringList titles;
        QString chosen;
        // Takes the place of the file dialog. "chosen" is captured by reference, so it is empty on
        // the first call, which means cancelled, and holds the path once the test assigns it.
        form->chooseOpenFile = [&](const QString &, const QString &title) {
            titles << title;
            return chosen;
        };
        // A cancelled dialog reads nothing.
        fx.ui.messages.clear();
        form->action(u"BBDosyadanOku"_s)->trigger();
        QCOMPARE(titles, QStringList { u"Dosyadan Oku"_s });
        QCOMPARE(form->tNot.recordCount(), 1);

        chosen = path;
        form->action(u"BBDosyadanOku"_s)->trigger();
        // Counted apart from the grid, so that rows shown but not stored, or stored but not shown,
        // would both be noticed.
        const int stored = count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERINOT"_s);
        if (message.isEmpty() && !refused) {
            QCOMPARE(fx.ui.messages, QStringList());
            QCOMPARE(form->tNot.recordCount(), 3);
            QCOMPARE(stored, 3);
            QCOMPARE(
                count(fx.sdm->DB,
                    u"SELECT COUNT(*) FROM MUSTERINOT WHERE MUSTERIID=1 AND NOTU LIKE 'Dosya%' "
                    u"AND MUSTERINOTID IN (7,8)"_s),
                2);
        } else {
            // The file is taken as a whole or not at all: exactly one message, and both the grid
            // and the table still hold just the first note. An empty expected message is contained
            // in any text, so "key taken" accepts whatever the server says.
            QCOMPARE(fx.ui.messages.size(), 1);
            QVERIFY2(fx.ui.messages.first().contains(message), qPrintable(fx.ui.messages.first()));
            QCOMPARE(form->tNot.recordCount(), 1);
            QCOMPARE(stored, 1);
        }
    }

    void recordGridDeletesItsRow_data() { vp::test::engineRows("notes"); }
    void recordGridDeletesItsRow()
    {
        QFETCH(QString, engine);
        VP_STDDEV_FIXTURE(engine);
        VP_VERIFY_SQL(vp::ensureTable(fx.sdm->DB, notTable()));
        // Two notes belong to customer 1 and one to customer 2, so the grid's count of 2 also
        // shows that the master filter works.
        for (const QString &r : { u"1,1,'Birinci'"_s, u"2,1,'Ikinci'"_s, u"3,2,'Baska'"_s })
            VP_VERIFY_SQL(fx.sdm->DB.execute(
                u"INSERT INTO MUSTERINOT (MUSTERINOTID,MUSTERIID,NOTU) VALUES ("_s + r + u')'));
        fx.sdm->startup.windowedForms = false;
        auto form = std::make_unique<TFMusteriNot>(*fx.sdm);
        form->resize(700, 500);
        form->show();
        QVERIFY(form->tDBG.locate(u"MUSTERIID"_s, 1));
        form->action(u"AYenile"_s)->trigger();
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->tNot.recordCount(), 2);

        // The command sits on the record grid's own menu.
        QAction *command = nullptr;
        // The action is looked up by object name among those of the grid's view, which proves that
        // it is attached there and not just present on the form.
        for (QAction *a : form->RDBD->view()->actions())
            if (a->objectName() == u"ARecSatirSil"_s)
                command = a;
        QVERIFY(command);
        // Refreshes the enabled state now. The triggers below would do nothing on a disabled
        // action.
        form->updateActions();
        QVERIFY(command->isEnabled());
        QCOMPARE(command->text(), u"Satır Sil"_s);
        // The notes are ordered by MUSTERINOTID, so row 1 is "Ikinci". Deleting it must leave
        // "Birinci".
        form->RDBD->view()->setCurrentIndex(form->RDBD->view()->model()->index(1, 0));

        fx.ui.messages.clear();
        // The first run answers No and must keep both notes; the second answers Yes and removes
        // one.
        fx.ui.answers = { false };
        command->trigger();
        QCOMPARE(fx.ui.messages, QStringList { u"Seçili Satır Silinecektir ; Emin misiniz ?"_s });
        QCOMPARE(form->tNot.recordCount(), 2);
        fx.ui.answers = { true };
        command->trigger();
        QCOMPARE(form->tNot.recordCount(), 1);
        QCOMPARE(form->tNot.fieldByName(u"NOTU"_s).AsString(), u"Birinci"_s);
        QCOMPARE(count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERINOT WHERE MUSTERIID=1"_s), 1);
        QCOMPARE(count(fx.sdm->DB, u"SELECT COUNT(*) FROM MUSTERINOT WHERE NOTU='Ikinci'"_s), 0);
    }

    void pickMode_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("key");
        QTest::newRow("second row") << QString() << u"2"_s;
        // A condition that is never true gives a list without rows, where picking has no key to
        // return.
        QTest::newRow("empty list") << u"1=0"_s << QString();
    }
    void pickMode()
    {
        QFETCH(QString, filter);
        QFETCH(QString, key);
        VP_STDDEV_FIXTURE(u"sqlite"_s);
        fx.sdm->startup.windowedForms = false;
        auto form = std::make_unique<TFMusteri>(*fx.sdm);
        // The mode and the modal flag are set before the form is shown, as the code opening it for
        // a pick would do.
        form->setPickMode(true);
        form->setShownModally(true);
        if (!filter.isEmpty())
            form->setOpenerFilter(filter);
        form->show();
        // Moves to the second row, whose MUSTERIID is 2. An empty list has no row to move to.
        if (!form->tDBG.isEmpty())
            form->tDBG.setCurrentRow(1);
        form->ASecExecute();
        QCOMPARE(form->result(), vp::gui::mrPicked);
        // On an empty list the result is still mrPicked and rowPicked is true, with an empty key.
        // A caller therefore has to look at the key and not only at the result.
        QCOMPARE(form->chosenKeyText(), key);
        QVERIFY(form->rowPicked());
        QVERIFY(!form->pickMode());
        // The form is hidden but not freed, which is why the result and key can still be read
        // after the pick.
        QVERIFY(form->isHidden());
    }
};

// The classes with Q_OBJECT are defined in this source file, so the moc output has to be included
// after them. Without it their meta-object code would be missing at link time.
QTEST_MAIN(TstGuiStdDev)
#include "tst_gui_stddev.moc"
