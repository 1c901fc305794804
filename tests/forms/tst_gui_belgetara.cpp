// "Belge Tara" against SANE's own test device (its configuration of the test's own through
// SANE_CONFIG_DIR) on SQLite and PostgreSQL: the sources listed, a page scanned under the next
// form name and saved as a JPEG file in the record's folder with its LOG row; the refusals; and
// the white margins cropped from a page.
#include "core/loginstate.h"
#include "core/tabledefs.h"
#include "forms/gui/tfstdbelgetara.h"
#include "forms/recorddocuments.h"
#include "tests/core/coresupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::scanner::ScannedPage;
using vp::test::engineRows;

namespace {

/// A page of `w` × `h` white pixels with the listed pixels black.
ScannedPage page(int w, int h, const QList<QPoint> &black)
{
    ScannedPage p;
    p.width = w;
    p.height = h;
    p.rgb = QByteArray(qsizetype(w) * h * 3, char(255));
    for (const QPoint &at : black)
        for (int c = 0; c < 3; ++c)
            p.rgb[(qsizetype(at.y()) * w + at.x()) * 3 + c] = 0;
    return p;
}

} // namespace

class TstGuiBelgeTara : public QObject
{
    Q_OBJECT

    QTemporaryDir m_sane;

private slots:
    void initTestCase()
    {
        vp::setThisProgramIdentity();
        // SANE's test backend only, in colour, with this test's configuration alone.
        QFile dll(m_sane.filePath(u"dll.conf"_s));
        QVERIFY(dll.open(QIODevice::WriteOnly));
        dll.write("test\n");
        dll.close();
        QFile test(m_sane.filePath(u"test.conf"_s));
        QVERIFY(test.open(QIODevice::WriteOnly));
        test.write("number_of_devices 2\nmode Color\ndepth 8\ntest-picture \"Color pattern\"\n");
        test.close();
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_sane.path()));
    }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
    }

    // The test device's page scanned as "Form100001", saved with its LOG row in the record's
    // folder; the next scan proposes "Form100002".
    void scanToFolder_data() { engineRows("scan"); }
    void scanToFolder()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t : { vp::tables::sayaclar(), vp::tables::log() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
        QTemporaryDir folder;
        vp::RecordDocuments documents(sdm);
        documents.folder = folder.path() + u"/kayit/"_s;
        documents.tableName = u"REHBER"_s;
        documents.recordKey = u"7"_s;
        TFStdBelgeTara form(&sdm, nullptr);
        form.setDocuments(&documents);
        form.FormShow();
        QCOMPARE(form.PageControl1->tabText(0), u"Taranan Belge"_s);
        QCOMPARE(form.PageControl1->tabText(1), u"Metne Dönüşümü"_s);
        QCOMPARE(form.cbKaynak->count(), 2);
        QCOMPARE(form.cbKaynak->currentText(), u"test:0"_s);
        QVERIFY2(form.Tara(), qPrintable(fx.ui.messages.join(u'\n')));
        QCOMPARE(form.edDosyaAdi->text(), u"Form100001"_s);
        QVERIFY(!form.belge.isNull());
        fx.ui.answers = { true };
        QVERIFY(form.Kaydet());
        const QString path = documents.folder + u"Form100001.jpg"_s;
        QCOMPARE(form.sonKaydedilen, path);
        QImage saved;
        QVERIFY(saved.load(path, "JPEG"));
        QCOMPARE(saved.size(), form.belge.size());
        QSqlQuery q = sdm.DB.query(
            u"SELECT [TABLE], KAYITNO, ISLEM, DEGISIKLIK FROM LOG WHERE ISLEM='EKLE'"_s);
        QVERIFY(q.next());
        QCOMPARE(
            q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString(),
            u"REHBER|7|EKLE"_s);
        QCOMPARE(q.value(3).toString(), (u"BELGE -> "_s + path).left(100));
        QVERIFY(form.Tara());
        QCOMPARE(form.edDosyaAdi->text(), u"Form100002"_s);
    }

    // Without a source, without a name or with the question answered No nothing is written; a
    // name that reaches out of the folder stays one file of it.
    void refusals_data() { engineRows("refusals"); }
    void refusals()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t : { vp::tables::sayaclar(), vp::tables::log() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
        QTemporaryDir folder;
        vp::RecordDocuments documents(sdm);
        documents.folder = folder.path() + u"/"_s;
        TFStdBelgeTara form(&sdm, nullptr);
        form.setDocuments(&documents);
        form.FormShow();
        form.cbKaynak->setCurrentIndex(-1);
        QVERIFY(!form.Tara());
        QCOMPARE(fx.ui.messages, QStringList { u"Önce Tarayıcı veya KamerayıSeçiniz"_s });
        form.cbKaynak->setCurrentIndex(1);
        QVERIFY(form.Tara());
        fx.ui.messages.clear();
        form.edDosyaAdi->clear();
        QVERIFY(!form.Kaydet());
        QCOMPARE(fx.ui.messages, QStringList { u"Önce Form Adını Giriniz !"_s });
        form.edDosyaAdi->setText(u"../Disari"_s);
        fx.ui.answers = { false };
        QVERIFY(!form.Kaydet());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM LOG"_s).toInt(), 0);
        fx.ui.answers = { true };
        QVERIFY(form.Kaydet());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { u".._Disari.jpg"_s });
    }

    // The white margins go: the smallest rectangle that holds every pixel not pure white.
    void cropsWhiteMargins_data()
    {
        QTest::addColumn<QList<QPoint>>("black");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("one pixel") << QList<QPoint> { { 2, 1 } } << QRect(2, 1, 1, 1);
        QTest::newRow("two corners") << QList<QPoint> { { 1, 0 }, { 3, 2 } } << QRect(1, 0, 3, 3);
        QTest::newRow("all white") << QList<QPoint> {} << QRect(0, 0, 5, 4);
    }
    void cropsWhiteMargins()
    {
        QFETCH(QList<QPoint>, black);
        QFETCH(QRect, kept);
        const ScannedPage p = page(5, 4, black);
        const ScannedPage c = vp::scanner::cropWhiteMargins(p);
        QCOMPARE(QSize(c.width, c.height), kept.size());
        for (int y = 0; y < c.height; ++y)
            QCOMPARE(c.rgb.mid(qsizetype(y) * c.width * 3, c.width * 3),
                p.rgb.mid((qsizetype(kept.y() + y) * p.width + kept.x()) * 3, c.width * 3));
    }
};

QTEST_MAIN(TstGuiBelgeTara)
#include "tst_gui_belgetara.moc"
