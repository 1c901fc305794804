// The grid form's columns on a real table: how each kind of field is shown and typed (date mask,
// number titles, "Evet;Hayır", lookup and calculated colours, the detail grids' titles), the
// record grid's ellipsis button and its drop-down that opens by itself, the lookup box of a
// built record page, and what the form shows when it opens on its record or detail page.
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/tddsetmodel.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfstdado.h"
#include "platform/ini/inifile.h"
#include "tests/core/coresupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using C = vp::ColumnKind;

vp::TableDef grupTable()
{
    return { u"GRUP"_s, { { u"GRUPKODU"_s, C::Text, 5 }, { u"GRUPADI"_s, C::Text, 30 } } };
}

vp::TableDef stokTable()
{
    return { u"STOK"_s,
        { { u"STOKID"_s, C::Integer, 0 }, { u"KODU"_s, C::Text, 10 },
            { u"TARIH"_s, C::DateTime, 0 }, { u"GIRISSAAT"_s, C::DateTime, 0 },
            { u"FIYAT"_s, C::Float, 0 }, { u"AKTIF"_s, C::Boolean, 0 },
            { u"GRUPKODU"_s, C::Text, 5 } } };
}

vp::TableDef hareketTable()
{
    return { u"STOKHAR"_s,
        { { u"HARID"_s, C::AutoInc, 0 }, { u"STOKKODU"_s, C::Text, 10 },
            { u"GRUPKODU"_s, C::Text, 5 }, { u"MIKTAR"_s, C::Integer, 0 } } };
}

/// A stock screen: the group's name looked up, a calculated price with VAT, a record page
/// built from the fields, the stock's moves in the detail grid and in the record grid.
class TFStok : public TFStdAdo
{
    Q_OBJECT
public:
    explicit TFStok(TFSDM &module)
        : TFStdAdo(module, nullptr)
        , groups(this, &module)
        , moves(this, &module)
        , lines(this, &module)
    {
        setObjectName(u"FStok"_s);
        setWindowTitle(u"Stoklar"_s);
        groups.setConnection(&module.DB);
        groups.eTableName = u"GRUP"_s;
        groups.eOrder = u"GRUPKODU"_s;
        groups.addFields(grupTable());
        tDBG.eTableName = u"STOK"_s;
        tDBG.eOrder = u"STOKID"_s;
        tDBG.addFields(stokTable());
        tDBG.addLookupField(u"GRUP"_s, u"GRUPKODU"_s, &groups, u"GRUPKODU"_s, u"GRUPADI"_s);
        tDBG.addCalculatedField(u"KDVLI"_s, vp::FieldKind::Float);
        for (TDDSet *set : { &moves, &lines }) {
            set->setConnection(&module.DB);
            set->eTableName = u"STOKHAR"_s;
            set->eOrder = u"HARID"_s;
            set->addFields(hareketTable());
            set->addLookupField(u"GRUP"_s, u"GRUPKODU"_s, &groups, u"GRUPKODU"_s, u"GRUPADI"_s);
        }
        setFieldTag(tDBG, u"GIRISSAAT"_s, 99);
        setFieldTag(tDBG, u"KDVLI"_s, 99);
        // The group is chosen by its name only.
        setFieldTag(tDBG, u"GRUPKODU"_s, 99);
        RFOlustur();
        DBD->setDataSet(&moves);
        RDBD->setDataSet(&lines);
    }
    TDDSet groups;
    TDDSet moves;
    TDDSet lines;
};

void fill(TCorvanaDB &db)
{
    for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd(),
             vp::tables::sayaclar(), grupTable(), stokTable(), hareketTable() })
        vp::ensureTable(db, t);
    // The codes' order is not the names'.
    for (const QString &r : { u"'A','Çanta'"_s, u"'B','Ayakkabı'"_s, u"'C','Buzdolabı'"_s })
        db.execute(u"INSERT INTO GRUP (GRUPKODU,GRUPADI) VALUES ("_s + r + u')');
    db.execute(u"INSERT INTO STOK (STOKID,KODU,TARIH,FIYAT,AKTIF,GRUPKODU) VALUES "
               "(1,'S1',NULL,10.5,1,'A')"_s);
    db.execute(u"INSERT INTO STOK (STOKID,KODU,TARIH,FIYAT,AKTIF,GRUPKODU) VALUES "
               "(2,'S2',NULL,3,0,'B')"_s);
    for (const QString &r : { u"'S1','A',5"_s, u"'S1',NULL,2"_s })
        db.execute(u"INSERT INTO STOKHAR (STOKKODU,GRUPKODU,MIKTAR) VALUES ("_s + r + u')');
}

void writeLayout()
{
    QDir().mkpath(vp::dataPath(u"Tnm"_s));
    vp::IniFile ini(vp::dataPath(u"Tnm/FStok.Tnm"_s));
    for (const auto &[key, value] : { std::pair { u"KODU"_s, u"Kod,60"_s },
             { u"TARIH"_s, u"Tarih,80"_s }, { u"GIRISSAAT"_s, u"Saat,60"_s },
             { u"FIYAT"_s, u"Fiyat,60"_s }, { u"AKTIF"_s, u"Aktif,60"_s },
             { u"GRUP"_s, u"Grup,90"_s }, { u"KDVLI"_s, u"KDV'li,60"_s } })
        ini.setValue(u"Alanlar"_s, key, value);
    for (const QString &key : { u"HARID"_s, u"STOKKODU"_s, u"MIKTAR"_s })
        ini.setValue(u"Detay Alanlar"_s, key, key + u",70"_s);
    for (const QString &key : { u"STOKKODU"_s, u"GRUP"_s, u"MIKTAR"_s })
        ini.setValue(u"Record Form Detay Alanlar"_s, key, key + u",90"_s);
    ini.setValue(u"Başlık"_s, u"Detay Başlığı"_s, u"Hareketler :KODU"_s);
    QVERIFY(ini.save());
}

struct LoginScope
{
    LoginScope()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA"_s;
        vp::loginState().rightLevel = 7;
    }
    ~LoginScope() { vp::loginState().reset(); }
};

int columnOf(const TDDSet &set, const QString &name)
{
    for (int c = 0; c < set.fieldCount(); ++c)
        if (set.field(c).FieldName == name)
            return c;
    return -1;
}

QModelIndex cell(vp::ListGrid *grid, int row, const QString &field)
{
    return grid->dataModel()->index(row, columnOf(*grid->dataSet(), field));
}

/// The colour painted in the middle of a rectangle of a widget.
QColor colourAt(QWidget *w, const QRect &r)
{
    return w->grab().toImage().pixelColor(r.right() - 4, r.center().y());
}

QComboBox *openPopup(QWidget *viewport)
{
    for (QComboBox *c : viewport->findChildren<QComboBox *>())
        if (c->isVisible() && c->view()->isVisible())
            return c;
    return nullptr;
}

QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

#define VP_COLUMNS_FIXTURE(engine)                                                                 \
    VP_CORE_FIXTURE(fx, engine);                                                                   \
    VP_VERIFY_SQL(fill(fx.sdm->DB));                                                               \
    TFSDM &sdm = *fx.sdm;                                                                          \
    LoginScope login;                                                                              \
    writeLayout();

class TstGuiStdAdoColumns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void preparedColumns_data() { vp::test::engineRows("columns"); }
    void preparedColumns()
    {
        QFETCH(QString, engine);
        VP_COLUMNS_FIXTURE(engine);
        TFStok form(sdm);
        form.resize(1000, 500);
        form.show();
        vp::ListGrid *grid = form.DBG;
        const QColor maroon(0x80, 0x00, 0x00);
        const QColor yellow(0xFF, 0xFF, 0x00);
        const QColor blue(0x00, 0x00, 0xFF);
        const auto right = Qt::AlignRight | Qt::AlignVCenter;
        const auto left = Qt::AlignLeft | Qt::AlignVCenter;
        // field, edit mask, title alignment, title colour, cell colour
        const QList<std::tuple<QString, QString, Qt::Alignment, QColor, QColor>> expected {
            { u"KODU"_s, QString(), left, Qt::white, QColor() },
            { u"TARIH"_s, u"00.00.9999;_"_s, left, Qt::white, QColor() },
            // A time of day keeps its own typing.
            { u"GIRISSAAT"_s, QString(), left, Qt::white, QColor() },
            { u"FIYAT"_s, QString(), right, Qt::white, QColor() },
            { u"AKTIF"_s, QString(), left, Qt::white, QColor() },
            { u"GRUP"_s, QString(), left, yellow, QColor(0xFF, 0xFF, 0x80) },
            { u"KDVLI"_s, QString(), right, blue, QColor(0x80, 0xFF, 0xFF) },
        };
        for (const auto &[field, mask, alignment, title, colour] : expected) {
            const vp::ColumnLook look = grid->columnLook(field);
            QVERIFY2(look.editMask == mask, qPrintable(field));
            QVERIFY2(look.titleAlignment == alignment, qPrintable(field));
            QVERIFY2(look.titleColor == title, qPrintable(field));
            QVERIFY2(look.color == colour, qPrintable(field));
            QVERIFY2(look.titleBackground == maroon && look.titleFont.bold(), qPrintable(field));
        }
        // The filter editors above the columns: light yellow to type in, none on a calculated
        // column.
        QCOMPARE(form.filterEditor(u"KODU"_s)->palette().color(QPalette::Base),
            QColor(0xFC, 0xFD, 0xC8));
        QVERIFY(form.filterEditor(u"GRUP"_s)->isEnabled());
        QLineEdit *calculated = form.filterEditor(u"KDVLI"_s);
        QVERIFY(!calculated->isEnabled());
        QCOMPARE(calculated->palette().color(QPalette::Base),
            calculated->palette().color(QPalette::Button));

        // A date field with the tag 9 is typed without the mask.
        TFStdAdo::setFieldTag(form.tDBG, u"TARIH"_s, 9);
        form.AlanlariOku();
        QCOMPARE(grid->columnLook(u"TARIH"_s).editMask, QString());
        TFStdAdo::setFieldTag(form.tDBG, u"TARIH"_s, 0);
        form.AlanlariOku();

        // What the screen shows: the Boolean texts, the titles and cells in their colours.
        TDDSet &set = *form.listSet();
        QCOMPARE(grid->dataModel()->data(cell(grid, 0, u"AKTIF"_s)).toString(), u"Evet"_s);
        QCOMPARE(grid->dataModel()->data(cell(grid, 1, u"AKTIF"_s)).toString(), u"Hayır"_s);
        QHeaderView *header = grid->view()->horizontalHeader();
        const int kodu = columnOf(set, u"KODU"_s);
        const QRect koduTitle(header->sectionViewportPosition(kodu), 0, header->sectionSize(kodu),
            header->height() / 3);
        QCOMPARE(colourAt(header, koduTitle), maroon);
        grid->view()->clearSelection();
        grid->view()->setCurrentIndex(cell(grid, 0, u"KODU"_s));
        grid->view()->clearSelection();
        QCOMPARE(
            colourAt(grid->view()->viewport(), grid->view()->visualRect(cell(grid, 1, u"GRUP"_s))),
            QColor(0xFF, 0xFF, 0x80));

        // The detail grid's titles white on navy in 9-point Arial, the record grid's on blue.
        const vp::ColumnLook detail = form.DBD->columnLook(u"MIKTAR"_s);
        QCOMPARE(detail.titleBackground, QColor(0x00, 0x00, 0x80));
        QCOMPARE(detail.titleColor, QColor(Qt::white));
        QCOMPARE(detail.titleFont.family(), u"Arial"_s);
        QCOMPARE(detail.titleFont.pointSize(), 9);
        QCOMPARE(detail.titleAlignment, right);
        QCOMPARE(form.RDBD->columnLook(u"STOKKODU"_s).titleBackground, blue);
        QCOMPARE(form.RDBD->columnLook(u"GRUP"_s).titleColor, yellow);
    }

    void maskedDateTyped_data() { vp::test::engineRows("masked date"); }
    void maskedDateTyped()
    {
        QFETCH(QString, engine);
        VP_COLUMNS_FIXTURE(engine);
        TFStok form(sdm);
        form.resize(1000, 500);
        form.show();
        QApplication::setActiveWindow(&form);
        vp::ListGrid *grid = form.DBG;
        TDDSet &set = *form.listSet();
        auto typeDate = [&](const QString &keys) -> QLineEdit * {
            const QModelIndex at = cell(grid, 0, u"TARIH"_s);
            grid->view()->setCurrentIndex(at);
            grid->view()->edit(at);
            QLineEdit *editor = nullptr;
            for (QLineEdit *e : grid->view()->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    editor = e;
            if (!editor)
                return nullptr;
            editor->setFocus();
            editor->home(false);
            QTest::keyClicks(editor, keys);
            QTest::keyClick(editor, Qt::Key_Return);
            // The grid takes the typed value after the key.
            QCoreApplication::processEvents();
            return editor;
        };
        QLineEdit *editor = typeDate(u"05012026"_s);
        QVERIFY(editor);
        QCOMPARE(editor->inputMask(), u"00.00.9999;_"_s);
        set.setCurrentRow(0);
        QCOMPARE(set.fieldByName(u"TARIH"_s).AsDateTime(), QDate(2026, 1, 5).startOfDay());
        VP_VERIFY_SQL(set.post());
        QSqlQuery q = sdm.DB.query(u"SELECT TARIH FROM STOK WHERE STOKID = 1"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDateTime().date(), QDate(2026, 1, 5));

        // A day that does not exist is refused with its message; the row keeps its date.
        fx.ui.messages.clear();
        QVERIFY(typeDate(u"31022026"_s));
        QCOMPARE(fx.ui.messages.value(0), u"Tarih alanına geçersiz değer: \"31.02.2026\""_s);
        set.setCurrentRow(0);
        QCOMPARE(set.fieldByName(u"TARIH"_s).AsDateTime(), QDate(2026, 1, 5).startOfDay());
    }

    void recordGridButtonAndDropDown_data() { vp::test::engineRows("record grid"); }
    void recordGridButtonAndDropDown()
    {
        QFETCH(QString, engine);
        VP_COLUMNS_FIXTURE(engine);
        {
            vp::IniFile ini(vp::dataPath(u"Tnm/FStok.Tnm"_s));
            QVERIFY(ini.load());
            ini.setValue(
                u"Record Form Detay Parametreleri"_s, u"Otomatik Acilacak Kolon"_s, u"grup"_s);
            QVERIFY(ini.save());
        }
        TFStok form(sdm);
        form.resize(1000, 600);
        form.show();
        QApplication::setActiveWindow(&form);
        form.listSet()->setCurrentRow(0);
        form.EditRecClick();
        QCOMPARE(form.currentPage(), 1);
        vp::ListGrid *grid = form.RDBD;
        QVERIFY(grid->isVisible());
        QCOMPARE(form.editButtonColumn(), u"STOKKODU"_s);
        QVERIFY(grid->columnLook(u"STOKKODU"_s).editButton);
        QVERIFY(!grid->columnLook(u"MIKTAR"_s).editButton);
        // Rows with an even record number on a light rose.
        const QModelIndex plain = cell(grid, 1, u"MIKTAR"_s);
        QCOMPARE(colourAt(grid->view()->viewport(), grid->view()->visualRect(plain)),
            QColor(0xFE, 0xEB, 0xF0));

        // The current cell of the edit-button column has the button; a press on it is the
        // button's; other cells have none.
        QSignalSpy pressed(grid, &vp::ListGrid::editButtonClicked);
        const QModelIndex code = cell(grid, 1, u"STOKKODU"_s);
        grid->view()->setCurrentIndex(code);
        const QRect button = grid->editButtonRect(code);
        QVERIFY(!button.isEmpty());
        QVERIFY(grid->view()->visualRect(code).contains(button));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(pressed.first().first().value<QModelIndex>(), code);
        QVERIFY(grid->editButtonRect(cell(grid, 0, u"STOKKODU"_s)).isEmpty());
        QVERIFY(grid->editButtonRect(cell(grid, 1, u"MIKTAR"_s)).isEmpty());
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
            grid->view()->visualRect(cell(grid, 1, u"MIKTAR"_s)).center());
        QCOMPARE(pressed.size(), 1);

        // Entering the drop-down column in a row without a group opens the list, sorted by
        // the group's name; a row with a group opens nothing.
        QCOMPARE(form.autoOpenColumn(), u"GRUP"_s);
        grid->view()->setCurrentIndex(cell(grid, 0, u"MIKTAR"_s));
        grid->view()->setCurrentIndex(cell(grid, 0, u"GRUP"_s));
        QTest::qWait(0);
        QVERIFY(!openPopup(grid->view()->viewport()));
        grid->view()->setCurrentIndex(cell(grid, 1, u"MIKTAR"_s));
        grid->view()->setCurrentIndex(cell(grid, 1, u"GRUP"_s));
        QComboBox *popup = nullptr;
        QTRY_VERIFY((popup = openPopup(grid->view()->viewport())));
        QCOMPARE(items(popup), (QStringList { u"Ayakkabı"_s, u"Buzdolabı"_s, u"Çanta"_s }));
        popup->hidePopup();
    }

    void builtPageLookupBox_data() { vp::test::engineRows("lookup box"); }
    void builtPageLookupBox()
    {
        QFETCH(QString, engine);
        VP_COLUMNS_FIXTURE(engine);
        TFStok form(sdm);
        form.resize(1000, 600);
        form.show();
        QApplication::setActiveWindow(&form);
        TDDSet &set = *form.listSet();
        set.setCurrentRow(1);
        form.EditRecClick();
        auto *box = form.SCB->findChild<QComboBox *>(u"EGRUP"_s);
        QVERIFY(box);
        // Filled from the looked-up rows, showing the row's group.
        QCOMPARE(items(box), (QStringList { u"Çanta"_s, u"Ayakkabı"_s, u"Buzdolabı"_s }));
        QCOMPARE(box->currentText(), u"Ayakkabı"_s);
        box->setCurrentIndex(box->findText(u"Buzdolabı"_s));
        form.BtnKaydetClick();
        QSqlQuery q = sdm.DB.query(u"SELECT GRUPKODU FROM STOK WHERE STOKID = 2"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"C"_s);

        // Delete in the box empties the group.
        set.setCurrentRow(0);
        form.EditRecClick();
        QCOMPARE(box->currentText(), u"Çanta"_s);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Delete);
        QVERIFY(set.fieldByName(u"GRUPKODU"_s).IsNull());
        form.BtnKaydetClick();
        q = sdm.DB.query(u"SELECT GRUPKODU FROM STOK WHERE STOKID = 1"_s);
        QVERIFY(q.next());
        QVERIFY(q.value(0).isNull());
    }

    void opensOnItsPage_data() { vp::test::engineRows("open mode"); }
    void opensOnItsPage()
    {
        QFETCH(QString, engine);
        VP_COLUMNS_FIXTURE(engine);
        {
            // On the record page: the current row in its editors, the record grid open, the
            // focus in the page's first editor.
            TFStok form(sdm);
            form.setOpenMode(1);
            form.resize(1000, 600);
            form.show();
            QCOMPARE(form.currentPage(), 1);
            QCOMPARE(form.Panel1->title(), u"Stoklar"_s);
            QCOMPARE(form.SCB->findChild<QLineEdit *>(u"EKODU"_s)->text(), u"S1"_s);
            QVERIFY(form.lines.isActive());
            QCOMPARE(form.focusWidget(), form.SCB->findChild<QWidget *>(u"ESTOKID"_s));
        }
        // On the detail page: the detail open with its balance, the caption with the row's
        // values, the focus in the detail's search box; "Kapat" ends the form with OK.
        TFStok form(sdm);
        form.setOpenMode(2);
        form.resize(1000, 600);
        form.show();
        QCOMPARE(form.currentPage(), 2);
        QVERIFY(form.moves.isActive());
        QCOMPARE(form.moves.recordCount(), 2);
        QCOMPARE(form.Panel1->title(), u"Hareketler S1"_s);
        QCOMPARE(form.focusWidget(), form.EAraD.data());
        form.BitBtn1->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TstGuiStdAdoColumns)
#include "tst_gui_stdado_columns.moc"
