// The grid form's record actions on a real table: add, edit, copy, delete with its question,
// save and cancel on the record page; the required fields; a save that fails; pick mode; the
// detail page with its balance and rows; the keyboard; closing with a row being typed; and the
// prints through the text layouts (list, record, detail) and the detail export.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfstdado.h"
#include "platform/ini/inifile.h"
#include "tests/core/coresupport.h"
#include "tests/reports/reportsupport.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

vp::TableDef kartTable()
{
    using C = vp::ColumnKind;
    return { u"KART"_s,
        { { u"KARTID"_s, C::AutoInc, 0 }, { u"KODU"_s, C::Text, 10 }, { u"ADI"_s, C::Text, 30 },
            { u"MIKTAR"_s, C::Integer, 0 } } };
}

vp::TableDef hareketTable()
{
    using C = vp::ColumnKind;
    return { u"KARTHAR"_s,
        { { u"HARID"_s, C::AutoInc, 0 }, { u"KODU"_s, C::Text, 10 }, { u"BORC"_s, C::Float, 0 },
            { u"ALACAK"_s, C::Float, 0 } } };
}

/// A small screen with a record page of two editors and a detail grid of the card's moves.
class TFKart : public TFStdAdo
{
    Q_OBJECT
public:
    explicit TFKart(TFSDM &module)
        : TFStdAdo(module, nullptr)
        , moves(this, &module)
    {
        setObjectName(u"FKart"_s);
        setWindowTitle(u"Kartlar"_s);
        tDBG.eTableName = u"KART"_s;
        tDBG.eOrder = u"KARTID"_s;
        tDBG.addFields(kartTable());
        EKODU = new QLineEdit(Panel3);
        EKODU->setObjectName(u"EKODU"_s);
        EADI = new QLineEdit(Panel3);
        EADI->setObjectName(u"EADI"_s);
        Panel3->layout()->addWidget(EKODU);
        Panel3->layout()->addWidget(EADI);
        bindEditor(EKODU, u"KODU"_s);
        bindEditor(EADI, u"ADI"_s);
        moves.setConnection(&module.DB);
        moves.eTableName = u"KARTHAR"_s;
        moves.eOrder = u"HARID"_s;
        moves.addFields(hareketTable());
        DBD->setDataSet(&moves);
    }
    QLineEdit *EKODU = nullptr;
    QLineEdit *EADI = nullptr;
    TDDSet moves;
    int outputKindAnswer = 1;
    int layoutAnswer = 0;
    QStringList layoutKeysShown;
    vp::test::RecordingOutputs outputs;

protected:
    int chooseOutputKind() override { return outputKindAnswer; }
    int chooseRecordLayout(const QStringList &keys) override
    {
        layoutKeysShown = keys;
        return layoutAnswer;
    }
    vp::ReportOutputs *textOutputs() override { return &outputs; }
};

/// The card screen with the card's name looked up by its code in the list.
class TFKartLookup : public TFKart
{
    Q_OBJECT
public:
    explicit TFKartLookup(TFSDM &module)
        : TFKart(module)
        , cards(this, &module)
    {
        cards.setConnection(&module.DB);
        cards.eTableName = u"KART"_s;
        cards.eOrder = u"KARTID"_s;
        cards.addFields(kartTable());
        tDBG.addLookupField(u"KARTADI"_s, u"KODU"_s, &cards, u"KODU"_s, u"ADI"_s);
    }
    TDDSet cards;
};

QStringList layoutLines(const QString &name)
{
    QFile f(vp::dataPath(u"Tsr/"_s + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void fill(TCorvanaDB &db)
{
    for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd(),
             vp::tables::sayaclar(), kartTable(), hareketTable() })
        vp::ensureTable(db, t);
    for (const QString &r : { u"'K1','Ali',5"_s, u"'K2','Veli',3"_s })
        db.execute(u"INSERT INTO KART (KODU,ADI,MIKTAR) VALUES ("_s + r + u')');
    for (const QString &r : { u"'K1',100,0"_s, u"'K1',0,40"_s, u"'K2',7,0"_s })
        db.execute(u"INSERT INTO KARTHAR (KODU,BORC,ALACAK) VALUES ("_s + r + u')');
}

struct LoginScope
{
    LoginScope()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA"_s;
        vp::loginState().rightsCode = u"KASA"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
    }
    ~LoginScope()
    {
        vp::loginState().reset();
        ClearRightsCache();
    }
};

/// The layout as a user leaves it: KODU, ADI and MIKTAR listed, KODU required, and a detail
/// caption that names the card.
void writeLayout()
{
    QDir().mkpath(vp::dataPath(u"Tnm"_s));
    vp::IniFile ini(vp::dataPath(u"Tnm/FKart.Tnm"_s));
    ini.setValue(u"Alanlar"_s, u"KODU"_s, u"Kod,60"_s);
    ini.setValue(u"Alanlar"_s, u"ADI"_s, u"Adı,150"_s);
    ini.setValue(u"Alanlar"_s, u"MIKTAR"_s, u"Miktar,60"_s);
    ini.setValue(u"Zorunlu Alanlar"_s, u"KODU"_s, u"1"_s);
    ini.setValue(u"Başlık"_s, u"Detay Başlığı"_s, u"Hareketler :KODU - :ADI :YOK"_s);
    QVERIFY(ini.save());
}

std::unique_ptr<TFKart> showForm(TFSDM &sdm, const vp::gui::FormOpenRequest *request = nullptr)
{
    writeLayout();
    auto form = std::make_unique<TFKart>(sdm);
    if (request)
        form->receiveOpenRequest(*request);
    form->resize(900, 500);
    form->show();
    QApplication::setActiveWindow(form.get());
    return form;
}

int columnOf(TDDSet &set, const QString &name)
{
    for (int c = 0; c < set.fieldCount(); ++c)
        if (set.field(c).FieldName == name)
            return c;
    return -1;
}

/// While it lives, writing a card row fails as a refused statement would.
struct CardWriteFails
{
    explicit CardWriteFails(vp::sql::SqlConnection &db)
        : connection(db)
    {
        connection.onWillExecute = [this](vp::sql::SqlConnection &, const QString &tsql) {
            static const QRegularExpression write(
                u"^\\s*(INSERT\\s+INTO|UPDATE)\\s+[\"\\[]?KART[\"\\]]?[\\s(]"_s,
                QRegularExpression::CaseInsensitiveOption);
            if (write.match(tsql).hasMatch()) {
                ++fired;
                throw vp::sql::SqlError(u"Test: the card is refused"_s);
            }
        };
    }
    ~CardWriteFails() { connection.onWillExecute = nullptr; }
    vp::sql::SqlConnection &connection;
    int fired = 0;
};

QStringList table(TFSDM &sdm, const QString &sql)
{
    QStringList rows;
    QSqlQuery q = sdm.DB.query(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList cards(TFSDM &sdm)
{
    return table(sdm, u"SELECT KODU, ADI, MIKTAR FROM KART ORDER BY KARTID"_s);
}

void goToCard(TFStdAdo &form, const QString &code)
{
    QVERIFY(form.listSet()->locate(u"KODU"_s, code));
    form.DBG->view()->selectRow(form.listSet()->currentRow());
}

/// A filter no card meets.
void typeFilterNone(TFStdAdo &form)
{
    QLineEdit *e = form.filterEditor(u"KODU"_s);
    QVERIFY(e);
    e->setText(u"YOK"_s);
    form.btnFilitreleClick();
    QCOMPARE(form.listSet()->recordCount(), 0);
}

void goToRow(TFStdAdo &form, int row)
{
    form.listSet()->setCurrentRow(row);
    form.DBG->view()->selectRow(row);
}

} // namespace

#define VP_RECORDS_FIXTURE(engine)                                                                 \
    VP_CORE_FIXTURE(fx, engine);                                                                   \
    VP_VERIFY_SQL(fill(fx.sdm->DB));                                                               \
    TFSDM &sdm = *fx.sdm;                                                                          \
    LoginScope login;

class TstGuiStdAdoRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void addEditCopyAndCancel_data() { vp::test::engineRows("record page"); }
    void addEditCopyAndCancel()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        auto form = showForm(sdm);
        QVERIFY(form->TSR);
        QCOMPARE(form->currentPage(), 0);

        // Add: the record page, the editors empty; saved, the list page again.
        form->NewRec->click();
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->EKODU->text(), QString());
        QVERIFY(form->BtnKaydet->isEnabled());
        form->EKODU->setText(u"K3"_s);
        form->EADI->setText(u"Ayşe"_s);
        form->BtnKaydet->click();
        QCOMPARE(form->currentPage(), 0);
        QCOMPARE(cards(sdm), (QStringList { u"K1|Ali|5"_s, u"K2|Veli|3"_s, u"K3|Ayşe|0"_s }));
        QCOMPARE(form->LCount->text(), u"Toplam : 3 Kayıt"_s);

        // Edit, then cancel: nothing is written and the row shows its stored values.
        goToCard(*form, u"K1"_s);
        form->EditRec->click();
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->EADI->text(), u"Ali"_s);
        form->EADI->setText(u"Yazılmayacak"_s);
        form->BtnVazgec->click();
        QCOMPARE(form->currentPage(), 0);
        QCOMPARE(form->listSet()->state(), vp::DataSetState::Browse);
        QCOMPARE(form->listSet()->fieldByName(u"ADI"_s).AsString(), u"Ali"_s);
        QCOMPARE(cards(sdm).first(), u"K1|Ali|5"_s);

        // Copy: every value but the key, which the database gives.
        goToCard(*form, u"K2"_s);
        form->CloneRec->click();
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->EADI->text(), u"Veli"_s);
        QVERIFY(form->listSet()->fieldByName(u"KARTID"_s).IsNull());
        form->EKODU->setText(u"K4"_s);
        form->BtnKaydet->click();
        QCOMPARE(cards(sdm).last(), u"K4|Veli|3"_s);
        QCOMPARE(table(sdm, u"SELECT COUNT(DISTINCT KARTID) FROM KART"_s), { u"4"_s });

        // Save and new: the row is written and a new one waits on the record page.
        form->NewRec->click();
        form->EKODU->setText(u"K5"_s);
        form->BitBtn10->click();
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->listSet()->state(), vp::DataSetState::Insert);
        QCOMPARE(form->EKODU->text(), QString());
        QCOMPARE(cards(sdm).size(), 5);
        form->BtnVazgec->click();
        QCOMPARE(cards(sdm).size(), 5);
        QCOMPARE(form->listSet()->recordCount(), 5);
    }

    void requiredFieldsAndFailedSave_data() { vp::test::engineRows("save refused"); }
    void requiredFieldsAndFailedSave()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        auto form = showForm(sdm);
        form->NewRec->click();
        form->EADI->setText(u"Kodsuz"_s);
        form->BtnKaydet->click();
        QCOMPARE(fx.ui.messages.last(),
            u"KODU Alanı Doldurulması Zorunludur\nLütfen Kaydetmeden Önce Bu Alanı Doldurunuz"_s);
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->listSet()->state(), vp::DataSetState::Insert);
        QCOMPARE(cards(sdm).size(), 2);

        // The write itself fails: the message, the row still being typed, nothing stored.
        form->EKODU->setText(u"K9"_s);
        {
            CardWriteFails failing(sdm.DB);
            form->BtnKaydet->click();
            QCOMPARE(failing.fired, 1);
        }
        QVERIFY(fx.ui.messages.last().startsWith(u"Kayıt yapılamadı : "_s));
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->listSet()->state(), vp::DataSetState::Insert);
        QCOMPARE(cards(sdm).size(), 2);
        form->BtnKaydet->click();
        QCOMPARE(cards(sdm).last(), u"K9|Kodsuz|0"_s);
    }

    void deleteAsksForTheSelection_data() { vp::test::engineRows("delete"); }
    void deleteAsksForTheSelection()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        auto form = showForm(sdm);
        goToRow(*form, 0);
        fx.ui.threeWayAnswers = { vp::DialogAnswer::No };
        form->DeleteRec->click();
        QCOMPARE(fx.ui.messages.last(), u"1 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "_s);
        QCOMPARE(cards(sdm).size(), 2);

        form->DBG->view()->selectAll();
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form->DeleteRec->click();
        QCOMPARE(fx.ui.messages.last(), u"2 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "_s);
        QCOMPARE(cards(sdm), QStringList());
        QCOMPARE(form->LCount->text(), u"Toplam : 0 Kayıt"_s);
    }

    void pickMode_data() { vp::test::engineRows("pick"); }
    void pickMode()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        vp::gui::FormOpenRequest request;
        request.pick = true;
        {
            auto form = showForm(sdm, &request);
            // A search text typed: the choice filters and the form stays.
            form->EAra->setFocus();
            form->EAra->setText(u"K"_s);
            form->SelectRec->click();
            QVERIFY(form->isVisible());
            QVERIFY(!form->rowPicked());
            // Otherwise the first field of the row becomes the key and the form ends with 99.
            form->EAra->clear();
            goToRow(*form, 1);
            form->SelectRec->click();
            QVERIFY(!form->isVisible());
            QCOMPARE(form->result(), vp::gui::mrPicked);
            QVERIFY(form->rowPicked());
            QVERIFY(!form->pickMode());
            QCOMPARE(vp::gui::chosenKey(), form->chosenKeyText());
            QCOMPARE(vp::gui::chosenKey(),
                table(sdm, u"SELECT KARTID FROM KART WHERE KODU = 'K2'"_s).value(0));
        }
        {
            // Enter on the focused "Seç" button ends the form with OK and the row's key.
            auto form = showForm(sdm, &request);
            goToRow(*form, 0);
            form->SelectRec->setFocus();
            QTest::keyClick(form->SelectRec, Qt::Key_Return);
            QVERIFY(!form->isVisible());
            QCOMPARE(form->result(), int(QDialog::Accepted));
            QCOMPARE(form->chosenKeyText(),
                table(sdm, u"SELECT KARTID FROM KART WHERE KODU = 'K1'"_s).value(0));
        }
    }

    void detailGridLayouts_data() { vp::test::engineRows("detail layouts"); }
    void detailGridLayouts()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        const QString path = vp::dataPath(u"Tnm/FKart.Tnm"_s);
        {
            // A first show writes both grids' columns as designed and the record grid's
            // button and drop-down columns from its first two.
            writeLayout();
            TFKart form(sdm);
            form.RDBD->setDataSet(&form.moves);
            form.show();
            vp::IniFile ini(path);
            QVERIFY(ini.load());
            const QStringList all { u"HARID"_s, u"KODU"_s, u"BORC"_s, u"ALACAK"_s };
            QCOMPARE(ini.keys(u"Detay Alanlar"_s), all);
            QCOMPARE(ini.keys(u"Record Form Detay Alanlar"_s), all);
            QCOMPARE(ini.value(u"Record Form Detay Parametreleri"_s, u"Edit Buton Kolonu"_s),
                u"HARID"_s);
            QCOMPARE(form.autoOpenColumn(), u"KODU"_s);
        }
        vp::IniFile ini(path);
        QVERIFY(ini.load());
        for (const QString &key : ini.keys(u"Detay Alanlar"_s))
            ini.removeKey(u"Detay Alanlar"_s, key);
        ini.setValue(u"Detay Alanlar"_s, u"BORC"_s, u"Borç,80"_s);
        ini.setValue(u"Detay Alanlar"_s, u"KODU"_s, u"Kod,x"_s);
        ini.setValue(u"Record Form Detay Parametreleri"_s, u"Edit Buton Kolonu"_s, u"borc"_s);
        QVERIFY(ini.save());
        TFKart form(sdm);
        form.RDBD->setDataSet(&form.moves);
        form.show();
        form.moves.open();
        QHeaderView *header = form.DBD->view()->horizontalHeader();
        const int borc = columnOf(form.moves, u"BORC"_s);
        const int kodu = columnOf(form.moves, u"KODU"_s);
        QCOMPARE(header->logicalIndex(0), borc);
        QCOMPARE(header->logicalIndex(1), kodu);
        QCOMPARE(header->sectionSize(borc), 80);
        QCOMPARE(header->sectionSize(kodu), 30);
        QVERIFY(header->isSectionHidden(columnOf(form.moves, u"HARID"_s)));
        // The columns are kept upper case.
        QCOMPARE(form.editButtonColumn(), u"BORC"_s);
        vp::IniFile again(path);
        QVERIFY(again.load());
        QCOMPARE(
            again.value(u"Record Form Detay Parametreleri"_s, u"Edit Buton Kolonu"_s), u"BORC"_s);
    }

    void detailPage_data() { vp::test::engineRows("detail"); }
    void detailPage()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        auto form = showForm(sdm);
        form->moves.eFilter = u"KODU = 'K1'"_s;
        goToRow(*form, 0);
        QVERIFY(form->BtnDetay->isEnabled());
        form->BtnDetay->click();
        QCOMPARE(form->currentPage(), 2);
        // The caption's tokens take the row's values; a token naming no field goes.
        QCOMPARE(form->Panel1->title(), u"Hareketler K1 - Ali "_s);
        QVERIFY(form->moves.isActive());
        QCOMPARE(form->moves.recordCount(), 2);
        QVERIFY2(form->DBakiye->text().contains(u"Bakiye :"_s), qPrintable(form->DBakiye->text()));
        QVERIFY(form->DBakiye->text().contains(u"60"_s));

        // Copy a row: the values but the key; delete it again after the question.
        form->moves.setCurrentRow(0);
        form->BitBtn6->click();
        QCOMPARE(form->moves.state(), vp::DataSetState::Insert);
        QCOMPARE(form->moves.fieldByName(u"BORC"_s).AsFloat(), 100.0);
        form->moves.post();
        QCOMPARE(table(sdm, u"SELECT COUNT(*) FROM KARTHAR WHERE BORC = 100"_s), { u"2"_s });
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form->BitBtn4->click();
        QCOMPARE(fx.ui.messages.last(), u"1 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "_s);
        QCOMPARE(table(sdm, u"SELECT COUNT(*) FROM KARTHAR WHERE BORC = 100"_s), { u"1"_s });

        // A row added and left unsaved: the question, and Yes writes it.
        form->BtnAdd->click();
        form->moves.fieldByName(u"KODU"_s).setValue(u"K1"_s);
        form->moves.fieldByName(u"BORC"_s).setValue(5);
        fx.ui.answers = { true };
        form->BitBtn1->setFocus();
        QCOMPARE(fx.ui.messages.last(),
            u"Yaptığınız Değişiklikler Kaydedilmedi; Kaydetmek İster misiniz ?"_s);
        QCOMPARE(table(sdm, u"SELECT COUNT(*) FROM KARTHAR WHERE BORC = 5"_s), { u"1"_s });

        // "Kapat" goes back to the list and the detail closes.
        form->BitBtn1->click();
        QCOMPARE(form->currentPage(), 0);
        QVERIFY(!form->moves.isActive());
        QCOMPARE(form->Panel1->title(), u"Kartlar"_s);
    }

    void lookupCells_data() { vp::test::engineRows("lookup"); }
    void lookupCells()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        writeLayout();
        {
            vp::IniFile ini(vp::dataPath(u"Tnm/FKart.Tnm"_s));
            ini.setValue(u"Alanlar"_s, u"KARTADI"_s, u"Kart,100"_s);
            QVERIFY(ini.save());
        }
        auto form = std::make_unique<TFKartLookup>(sdm);
        form->cards.open();
        form->resize(900, 500);
        form->show();
        QApplication::setActiveWindow(form.get());
        TDDSet &set = *form->listSet();
        QTableView *view = form->DBG->view();
        QAbstractItemModel *model = view->model();
        const int kodu = columnOf(set, u"KODU"_s);
        const int lookup = columnOf(set, u"KARTADI"_s);
        QVERIFY(form->DBG->isLookupColumn(lookup));
        QVERIFY(!form->DBG->isLookupColumn(kodu));
        QCOMPARE(model->index(1, lookup).data().toString(), u"Veli"_s);
        const auto openList = [&]() -> QComboBox * {
            QCoreApplication::processEvents();
            for (QComboBox *combo : view->findChildren<QComboBox *>(u"lookup_KARTADI"_s))
                if (combo->isVisible() && combo->view()->isVisible())
                    return combo;
            return nullptr;
        };

        // Entering the lookup column of a row in browse opens nothing; of a row being typed,
        // its drop-down of the looked-up names; the name chosen writes its code.
        goToRow(*form, 0);
        view->setFocus();
        view->setCurrentIndex(model->index(0, kodu));
        view->setCurrentIndex(model->index(0, lookup));
        QVERIFY(!openList());
        set.edit();
        view->setCurrentIndex(model->index(0, kodu));
        view->setCurrentIndex(model->index(0, lookup));
        QComboBox *combo = openList();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), u"Veli"_s);
        QCOMPARE(combo->currentText(), u"Ali"_s);
        combo->hidePopup();
        combo->setCurrentIndex(1);
        QVERIFY(QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget *, combo)));
        QCOMPARE(set.fieldByName(u"KODU"_s).AsString(), u"K2"_s);
        QCOMPARE(model->index(0, lookup).data().toString(), u"Veli"_s);
        QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget *, combo),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        set.cancel();
        QCOMPARE(set.state(), vp::DataSetState::Browse);

        // Alt+Down on a lookup cell opens its drop-down.
        view->setFocus();
        view->setCurrentIndex(model->index(1, lookup));
        QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
        combo = openList();
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), u"Veli"_s);
        QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget *, combo),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
        set.cancel();

        // Delete on a lookup cell empties the key; on another column, or on an empty key, it
        // changes nothing.
        goToRow(*form, 1);
        view->setFocus();
        view->setCurrentIndex(model->index(1, kodu));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(set.state(), vp::DataSetState::Browse);
        QCOMPARE(set.fieldByName(u"KODU"_s).AsString(), u"K2"_s);
        view->setCurrentIndex(model->index(1, lookup));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(set.currentRow(), 1);
        QCOMPARE(set.state(), vp::DataSetState::Edit);
        QVERIFY(set.fieldByName(u"KODU"_s).IsNull());
        QCOMPARE(model->index(1, lookup).data().toString(), QString());
        set.post();
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(set.state(), vp::DataSetState::Browse);
        QCOMPARE(
            sdm.DB.scalar(u"SELECT COUNT(*) FROM KART WHERE KODU IS NULL AND ADI='Veli'"_s).toInt(),
            1);
    }

    void keyboard_data() { vp::test::engineRows("keys"); }
    void keyboard()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        auto form = showForm(sdm);
        QTableView *view = form->DBG->view();
        TDDSet &set = *form->listSet();

        // End and Home on the list page.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(set.currentRow(), 1);
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(set.currentRow(), 0);

        // Enter in the list walks the visible columns; past the last one a row is appended.
        QHeaderView *header = view->horizontalHeader();
        const int kodu = columnOf(set, u"KODU"_s);
        view->setCurrentIndex(view->model()->index(1, kodu));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(header->visualIndex(view->currentIndex().column()), 1);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(set.state(), vp::DataSetState::Insert);
        QCOMPARE(set.recordCount(), 3);
        QCOMPARE(view->currentIndex().column(), kodu);
        set.cancel();

        // On the record page Enter moves to the next editor; Esc returns to the list.
        goToRow(*form, 0);
        form->RecordShow();
        form->EKODU->setFocus();
        QTest::keyClick(form->EKODU, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form->EADI);
        QTest::keyClick(form->EADI, Qt::Key_Escape);
        QCOMPARE(form->currentPage(), 0);
        QVERIFY(form->isVisible());

        // Ctrl+Insert on the record page saves the row and opens a new one.
        form->EditRec->click();
        form->EADI->setText(u"Ali Can"_s);
        form->EADI->setFocus();
        QTest::keyClick(form->EADI, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(set.state(), vp::DataSetState::Insert);
        QCOMPARE(form->EADI->text(), QString());
        QCOMPARE(cards(sdm).first(), u"K1|Ali Can|5"_s);
        // Esc while a row is typed does nothing; cancelled, Esc on the list closes the form.
        QTest::keyClick(form->EADI, Qt::Key_Escape);
        QCOMPARE(form->currentPage(), 1);
        form->BtnVazgec->click();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(cards(sdm), (QStringList { u"K1|Ali Can|5"_s, u"K2|Veli|3"_s }));
    }

    void closingSavesTheRowBeingTyped_data() { vp::test::engineRows("close"); }
    void closingSavesTheRowBeingTyped()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        {
            auto form = showForm(sdm);
            goToRow(*form, 1);
            form->EditRec->click();
            form->EADI->setText(u"Veli Han"_s);
            form->BtnPost->click();
            QVERIFY(!form->isVisible());
            QCOMPARE(cards(sdm).last(), u"K2|Veli Han|3"_s);
        }
        {
            // A write that fails is told, and the form still closes with nothing stored.
            auto form = showForm(sdm);
            form->NewRec->click();
            form->EKODU->setText(u"K7"_s);
            CardWriteFails failing(sdm.DB);
            form->BtnPost->click();
            QCOMPARE(failing.fired, 1);
            QVERIFY(!form->isVisible());
            QVERIFY(fx.ui.messages.last().endsWith(u" : Form Kapanacaktır ! Kayıt Yapılamadı."_s));
        }
        QCOMPARE(cards(sdm).size(), 2);
    }

    void listPrint_data() { vp::test::engineRows("list print"); }
    void listPrint()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        auto form = showForm(sdm);
        // The output chooser's cancel ends the print before anything is asked.
        form->outputKindAnswer = 2;
        form->Report->click();
        QCOMPARE(form->outputs.viewerShows, 0);
        QVERIFY(fx.ui.messages.isEmpty());

        // The layout is written from the grid, then the question; No prints nothing.
        form->outputKindAnswer = 1;
        fx.ui.threeWayAnswers = { vp::DialogAnswer::No };
        form->Report->click();
        QCOMPARE(fx.ui.messages.last(), u"Kartlar Yazdırılacaktır. Emin misiniz ? "_s);
        QCOMPARE(form->outputs.viewerShows, 0);
        const QStringList lines = layoutLines(u"FKart.Lst"_s);
        QCOMPARE(lines.size(), 9);
        QVERIFY(lines[1].startsWith(u" Corvana Veritak"_s));
        QVERIFY(lines[1].endsWith(u"Tarih : [BUGUN   ]"_s));
        QVERIFY(lines[2].endsWith(u"Saat  : [>BUSAAT ]"_s));
        QVERIFY(lines[3].endsWith(u"Yetki.: [PYETKILI]"_s));
        QCOMPARE(lines[4], u" Kartlar"_s);
        QCOMPARE(lines[7], u" -------"_s + u" "_s + QString(18, u'-') + u" ---------"_s);
        // KODU 60 pixels: 7 characters; ADI 150: 18; the numeric MIKTAR its name, ">" and 2.
        QCOMPARE(lines[8], u"{[KODU ] [ADI"_s + QString(13, u' ') + u"] [>MIKTAR]}"_s);

        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form->Report->click();
        QCOMPARE(form->outputs.viewerShows, 1);
        const QString shown = form->outputs.viewerLines.join(u'\n');
        QVERIFY2(shown.contains(u"K1"_s) && shown.contains(u"Veli"_s), qPrintable(shown));

        // Re-design from the form: the hand-edited layout is written again.
        vp::test::putLayout(u"FKart.Lst"_s, "{[KODU]}\r\n");
        fx.ui.answers = { true };
        form->ListektsnOtomaikDizaynEt1Click();
        QCOMPARE(fx.ui.messages.last(), u"Mevcut Forma Göre Liste Çıktı Dizaynı Yapıldı"_s);
        QCOMPARE(layoutLines(u"FKart.Lst"_s), lines);

        // Nothing to print: the message, and the viewer stays as it was.
        typeFilterNone(*form);
        form->Report->click();
        QCOMPARE(fx.ui.messages.last(), u"Yazdırılacak Kayıt Yok ! "_s);
        QCOMPARE(form->outputs.viewerShows, 1);
    }

    void recordPrint_data() { vp::test::engineRows("record print"); }
    void recordPrint()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        // Receipt layouts go to the screen here, not straight to the printer.
        sdm.WriteConfigValue(u"Yazici"_s, u"Siparis ve Adisyon Direk Dos Ciktisi Ver"_s, u"0"_s);
        auto form = showForm(sdm);
        vp::IniFile ini(vp::dataPath(u"Tnm/FKart.Tnm"_s));
        ini.load();
        ini.setValue(u"Yazdır"_s, u"FRF Dizaynı Kullan"_s, u"0"_s);
        QVERIFY(ini.save());
        vp::test::putLayout(u"FKart.Rpf"_s, "Kart : [KODU] [ADI]\r\n");
        vp::test::putLayout(u"FKartE.Rpf"_s, "Etiket [ADI       ]\r\n");

        // One layout: printed with the component name, without asking; the row is saved first.
        goToCard(*form, u"K1"_s);
        form->EditRec->click();
        form->EADI->setText(u"Ali Can"_s);
        form->KYaz->click();
        QCOMPARE(cards(sdm).first(), u"K1|Ali Can|5"_s);
        QCOMPARE(form->currentPage(), 0);
        QVERIFY(form->layoutKeysShown.isEmpty());
        QCOMPARE(form->outputs.viewerShows, 1);
        QVERIFY2(form->outputs.viewerLines.join(u'\n').contains(u"Kart : K1"_s),
            qPrintable(form->outputs.viewerLines.join(u'\n')));
        ini.load();
        QCOMPARE(ini.value(u"Raporlar"_s, u"FKart Formu"_s), u"FKart"_s);

        // Two layouts: the chooser lists the keys; the chosen key's layout prints, cancel none.
        ini.setValue(u"Raporlar"_s, u"Etiket"_s, u"FKartE"_s);
        QVERIFY(ini.save());
        form->layoutAnswer = 1;
        form->PrintRecClick();
        QCOMPARE(form->layoutKeysShown, (QStringList { u"FKart Formu"_s, u"Etiket"_s }));
        QCOMPARE(form->outputs.viewerShows, 2);
        QVERIFY(form->outputs.viewerLines.join(u'\n').contains(u"Etiket Ali Can"_s));
        form->layoutAnswer = -1;
        form->PrintRecClick();
        QCOMPARE(form->outputs.viewerShows, 2);
    }

    void detailPrintAndExport_data() { vp::test::engineRows("detail output"); }
    void detailPrintAndExport()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        // Receipt layouts go to the screen here, not straight to the printer.
        sdm.WriteConfigValue(u"Yazici"_s, u"Siparis ve Adisyon Direk Dos Ciktisi Ver"_s, u"0"_s);
        auto form = showForm(sdm);
        form->moves.eFilter = u"KODU = 'K1'"_s;
        goToCard(*form, u"K1"_s);
        form->BtnDetay->click();

        // The detail layout is made from the detail's fields; the print after the question.
        fx.ui.answers = { true };
        form->BitBtn7->click();
        QCOMPARE(fx.ui.messages.last(), u"Kayıt Yazdırılacaktır. Emin misiniz ? "_s);
        const QStringList lines = layoutLines(u"DFKart.Rpf"_s);
        QCOMPARE(lines.value(1), u"KODU                 : [KODU]"_s);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(form->outputs.viewerShows, 1);

        // The export: a workbook titled with the caption, handed to the desktop.
        form->BitBtn8->click();
        QCOMPARE(form->outputs.opened.size(), 1);
        QVERIFY(QFileInfo::exists(form->outputs.opened.first()));
        QVERIFY(form->outputs.opened.first().endsWith(u".xlsx"_s));

        // Without Excel: a text list of the detail grid, read back from the viewer.
        sdm.WriteConfigValue(u"StdForm"_s, u"Detay Listede Excel Aktif"_s, u"0"_s);
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form->BitBtn8->click();
        QCOMPARE(form->outputs.viewerShows, 2);
        const QString shown = form->outputs.viewerLines.join(u'\n');
        QVERIFY2(shown.contains(u"Hareketler K1 - Ali  Raporu"_s) && shown.contains(u"100"_s)
                && shown.contains(u"40"_s),
            qPrintable(shown));
        QVERIFY(!layoutLines(u"DFKart.Lst"_s).isEmpty());

        // An empty detail has nothing to send.
        form->moves.close();
        form->moves.eFilter = u"KODU = 'YOK'"_s;
        form->moves.open();
        form->BitBtn8->click();
        QCOMPARE(fx.ui.messages.last(), u"Gönderilecek Kayıt Yok ! "_s);
    }

    void toolsMenu_data() { vp::test::engineRows("tools"); }
    void toolsMenu()
    {
        QFETCH(QString, engine);
        VP_RECORDS_FIXTURE(engine);
        QStringList opened;
        sdm.setFormOpenHook([&opened](const QString &name, int, bool modal, const QString &filter) {
            opened << name + (modal ? u" modal "_s : u" "_s) + filter;
            return 0;
        });
        auto form = showForm(sdm);
        // The record history of the row: its key and its table.
        goToCard(*form, u"K2"_s);
        form->KaytTarihesiLog1Click();
        const QString key = form->listSet()->field(0).AsString();
        QCOMPARE(opened.value(0), u"TFLog modal KAYITNO='"_s + key + u"' AND [TABLOADI]='KART'"_s);

        // Every row from the current one to the last is selected.
        goToRow(*form, 1);
        form->HepsiniSe1Click();
        QCOMPARE(form->DBG->selectedRows(), QList<int> { 1 });
        goToRow(*form, 0);
        form->HepsiniSe1Click();
        QCOMPARE(form->DBG->selectedRows(), (QList<int> { 0, 1 }));

        // The list's statement, and the detail's with its state.
        form->LOGOClick();
        QVERIFY(fx.ui.messages.last().startsWith(form->listSet()->CommandText() + u'\n'));
        QVERIFY(fx.ui.messages.last().contains(u"Detay : (Kapalı) "_s));
        form->elefonRehberi1Click();
        QCOMPARE(opened.value(1), u"TFRehber modal "_s);

        // The working parameters only after the system password.
        VP_VERIFY_SQL(sdm.WriteConfigValue(u"Sistem"_s, u"Sistem Şifresi"_s, u"1234"_s));
        const qsizetype shown = fx.ui.messages.size();
        fx.ui.passwordAnswers = { u"yanlış"_s, u"1234"_s };
        form->AktifParametrelerClick();
        QCOMPARE(fx.ui.messages.size(), shown + 1);
        QVERIFY(!fx.ui.messages.last().contains(u"Liste SQL"_s));
        form->AktifParametrelerClick();
        const QString parameters = fx.ui.messages.last();
        QVERIFY2(parameters.contains(u"Tablo : KART\n"_s), qPrintable(parameters));
        QVERIFY(parameters.contains(u"Seçim Modu : Hayır\n"_s));
        QVERIFY(parameters.contains(u"Liste SQL : "_s + form->listSet()->CommandText()));
    }
};

QTEST_MAIN(TstGuiStdAdoRecords)
#include "tst_gui_stdado_records.moc"
