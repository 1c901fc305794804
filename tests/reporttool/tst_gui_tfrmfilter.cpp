// The filter frame on the screen: its rows from the report's design, typed values and the keys
// of its editors giving the WHERE text, and a copy into a second frame.
#include "reports/tool/gui/tfrmfilter.h"
#include "reports/tool/tcrvreportdesigner.h"
#include "tests/reporttool/reporttoolsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void createData(vp::sql::SqlConnection &c)
{
    c.execute(u"CREATE TABLE SATIS (ID INT NOT NULL PRIMARY KEY, AD NVARCHAR(50), "
              "TARIH DATETIME, AKTIF BIT)"_s);
    const QString day = c.dialect().dateTimeLiteral(QDateTime(QDate(2024, 1, 31), QTime(10, 0)));
    c.execute(u"INSERT INTO SATIS VALUES (1, 'Ali', %1, 1)"_s.arg(day));
    c.execute(u"INSERT INTO SATIS VALUES (2, 'Veli', %1, 0)"_s.arg(day));
}

} // namespace

class TestGuiFrmFilter : public QObject
{
    Q_OBJECT

private slots:
    void typedValuesGiveTheWhereText_data() { vp::test::engineRows("frame"); }
    void typedValuesGiveTheWhereText()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createData(fx.sdm->DB));
        auto d = fx.newDefinition(u"Satış Listesi"_s);
        d->SetReportSqlText(u"SELECT ID, AD, TARIH, AKTIF FROM SATIS"_s);
        d->GridDesign
            = "[AD]\r\nCaption=Adı\r\nTag=1\r\n\r\n[TARIH]\r\nTag=1\r\n"
              "Properties=TcxDateEditProperties\r\nDefaultValue1=EncodeDate(2024, 1, 30)\r\n\r\n"
              "[AKTIF]\r\nProperties=TcxCheckBoxProperties\r\n";
        TfrmFilter frame(*fx.sdm);
        frame.show();
        frame.InitFilter(*d);
        QCOMPARE(frame.lblReportTitle->text(), u"Satış Listesi"_s);
        QCOMPARE(frame.chooser(0)->currentText(), u"Adı"_s);
        QCOMPARE(frame.panel(0, false)->objectName(), u"Edeger0"_s);
        QCOMPARE(frame.panel(2, true)->objectName(), u"EDeger2s"_s);
        QVERIFY(!frame.findChild<QPushButton *>(u"butOp1"_s)->isVisible());

        auto *name = qobject_cast<QLineEdit *>(frame.editor(0, false));
        QVERIFY(name);
        QTest::keyClicks(name, u"Al%"_s);
        auto *date = qobject_cast<QDateEdit *>(frame.editor(1, false));
        QVERIFY(date);
        QCOMPARE(date->date(), QDate(2024, 1, 30));
        QTest::keyClick(date, Qt::Key_Up);
        QCOMPARE(date->date(), QDate(2024, 1, 31));
        frame.findChild<QPushButton *>(u"BtnCopy1"_s)->click();
        QCOMPARE(qobject_cast<QDateEdit *>(frame.editor(1, true))->date(), QDate(2024, 1, 31));

        // A third field chosen in a free row gets its editor.
        frame.chooser(2)->setCurrentText(u"AKTIF"_s);
        auto *active = qobject_cast<QCheckBox *>(frame.editor(2, false));
        QVERIFY(active);
        active->setChecked(true);
        QTest::keyClicks(frame.txtOtelAdi, u"A,"_s);

        const auto &dialect = fx.sdm->DB.dialect();
        QString where;
        VP_VERIFY_SQL(where = frame.BuildFilterWhere());
        QCOMPARE(where,
            u"  ( 1=1  and (AD like 'Al%')AND (TARIH >= %1 and TARIH < %2)AND (AKTIF = 1) AND "
            "( OTEL IN('A') ) )"_s.arg(
                dialect.dateLiteral(QDate(2024, 1, 31)), dialect.dateLiteral(QDate(2024, 2, 1))));

        // Up and Down in a text editor browse the field's values.
        name->clear();
        QTest::keyClick(name, Qt::Key_Down);
        QCOMPARE(name->text(), u"Ali"_s);
        QTest::keyClick(name, Qt::Key_Down);
        QCOMPARE(name->text(), u"Veli"_s);

        // A second frame of the same report takes the choices.
        frame.txtOtelAdi->clear();
        TfrmFilter copy(*fx.sdm);
        copy.InitFilter(*d);
        copy.CopyFilterFrom(frame);
        QCOMPARE(copy.chooser(2)->currentText(), u"AKTIF"_s);
        QVERIFY(qobject_cast<QCheckBox *>(copy.editor(2, false))->isChecked());
        QCOMPARE(copy.BuildFilterWhere(), frame.BuildFilterWhere());
        QVERIFY(fx.ui.messages.isEmpty());

        // A free condition that is not one condition is refused with the system's message.
        QTest::keyClicks(frame.txtEkKosul, u"1=1) OR (1=1"_s);
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, frame.BuildFilterWhere());
        frame.ReleaseFilter();
        QVERIFY(!frame.editor(0, false));
    }
};

QTEST_MAIN(TestGuiFrmFilter)
#include "tst_gui_tfrmfilter.moc"
