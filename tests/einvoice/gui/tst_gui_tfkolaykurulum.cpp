// The e-invoice quick set-up opened from the controller's dispatcher on a park database that is
// both the accounting and the host database: the connection strings shown with their passwords
// masked, the branch and company rows in their edits with the record navigator, the e-invoice
// settings of each database, and a typed password stored sealed.
#include "core/secretseal.h"
#include "core/tabledefs.h"
#include "einvoice/controller/efpublished.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/gui/efscreens.h"
#include "einvoice/gui/tfkolaykurulum.h"
#include "einvoice/util/effolders.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/park/modalsupport.h"
#include "tests/support/testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Put into the connection strings below and then looked for in the form's edits. It must be a text
// that appears nowhere else in those strings, or the check that it is hidden fails for the wrong
// reason.
const QString kPassword = u"Gizli.2024"_s;

/// The cells of a column of a settings grid, by the column's name.
QStringList column(QTableView *grid, const QString &name)
{
    QStringList cells;
    QAbstractItemModel *m = grid->model();
    if (!m)
        return cells;
    for (int col = 0; col < m->columnCount(); ++col) {
        if (m->headerData(col, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive))
            continue;
        for (int row = 0; row < m->rowCount(); ++row)
            cells << m->index(row, col).data().toString();
    }
    return cells;
}

} // namespace

class TestGuiTFKolayKurulum : public QObject
{
    Q_OBJECT

private slots:
    // Runs once ahead of the engine rows, so the screens are installed before an action is
    // dispatched.
    void initTestCase() { vp::gui::installEInvoiceScreens(); }
    void openFromTheBar_data() { vp::test::engineRows("quick set-up"); }
    void openFromTheBar();
};

// Seeds the database, builds the controller on it and dispatches the action. The form is checked
// from a callback while it is modal; what it stored is checked after it has closed.
void TestGuiTFKolayKurulum::openFromTheBar()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    for (const vp::TableDef &t :
        { vp::tables::config(), vp::tables::sayaclar(), vp::tables::subeler(), vp::tables::otel() })
        vp::ensureTable(*c, t);
    c->execute(u"INSERT INTO SUBELER (SUBEID, SUBEADI, SUBEVDNO) VALUES (3, 'Merkez', "
               u"'1111111111')"_s);
    // A second branch gives the navigator somewhere to go: Next moves from 3 to 5, First moves
    // back.
    c->execute(u"INSERT INTO SUBELER (SUBEID, SUBEADI, SUBEVDNO) VALUES (5, 'Plaj', "
               u"'5555555555')"_s);
    // EFATURA_PAROLA is left out, so the value read at the end can only have come from the form.
    c->execute(u"INSERT INTO OTEL (OTEL, UNVAN, VDNO, EFATURA_KULLANICI) VALUES ('Dalga Park', "
               u"'Dalga Su Parkı A.Ş.', '1234567890', 'dalga')"_s);
    // Locals are destroyed in reverse order: the controller goes first, then this reset, and the
    // connection opened above it last.
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    QTemporaryDir keys;
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    vp::setSecretKeyFile(keys.filePath(u"efatura.key"_s));
    // A connection string with a password, which the form never shows.
    QString ado = vp::test::efAdoFor(*db);
    // An existing field gets the password right after its equals sign, so an empty "Password="
    // becomes "Password=Gizli.2024"; without such a field one is appended.
    ado = ado.contains(u"Password="_s) ? ado.replace(u"Password="_s, u"Password="_s + kPassword)
                                       : ado + u";Password="_s + kPassword;
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(
        nullptr, nullptr, u"CORVANAV4"_s, ado, ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    // Gives the parameters page a secret to hide: the key must be listed there, its value must
    // not.
    ctl->SetConfigValue(TEFaturaEntegrator::section(), u"Parola"_s, u"Servis.Sifre"_s);
    // Drops what creating the controller reported, so the check for no messages covers the form
    // alone.
    ui.messages.clear();
    EfPublishedController bar(std::move(ctl));

    vp::test::Watchdog watchdog;
    // A failed check inside the callback leaves just the callback. This flag is set on its last
    // line, so it stays false when a check failed or the form never opened.
    bool ran = false;
    vp::test::whenModal<TFKolayKurulum>([&](TFKolayKurulum *f) {
        // Clicks Close on early returns too; otherwise the modal form would stay open and
        // DispatchAction would not return.
        const auto close = qScopeGuard([&] { f->btnKapat->click(); });
        QCOMPARE(f->windowTitle(), u"E-Fatura Kolay Kurulum"_s);
        QStringList pages;
        for (int i = 0; i < f->PageControl1->count(); ++i)
            pages << f->PageControl1->tabText(i);
        QCOMPARE(pages,
            (QStringList {
                u"Veritabanı"_s, u"Şube Tanımları"_s, u"Otel Tanımları"_s, u"Parametreler"_s }));
        for (QLineEdit *e : { f->edtKvsDB, f->edtOtelDB }) {
            QVERIFY2(!e->text().contains(kPassword), qPrintable(e->text()));
            QVERIFY2(e->text().contains(u"Password=***"_s), qPrintable(e->text()));
            QVERIFY(e->text().contains(db->companyDatabase()));
            QVERIFY(e->isReadOnly());
        }

        f->PageControl1->setCurrentIndex(1);
        // The first argument of edit() chooses the row: false for the branch, true for the
        // company.
        QCOMPARE(f->edit(false, u"SUBEADI"_s)->text(), u"Merkez"_s);
        f->btnNext->click();
        QCOMPARE(f->edit(false, u"SUBEADI"_s)->text(), u"Plaj"_s);
        QCOMPARE(f->edit(false, u"SUBEVDNO"_s)->text(), u"5555555555"_s);
        f->btnFirst->click();
        QCOMPARE(f->edit(false, u"SUBEADI"_s)->text(), u"Merkez"_s);

        f->PageControl1->setCurrentIndex(2);
        QCOMPARE(f->edit(true, u"OTEL"_s)->text(), u"Dalga Park"_s);
        QCOMPARE(f->edit(true, u"VDNO"_s)->text(), u"1234567890"_s);
        QCOMPARE(f->edit(true, u"EFATURA_KULLANICI"_s)->text(), u"dalga"_s);
        QLineEdit *password = f->edit(true, u"EFATURA_PAROLA"_s);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, u"Yeni.Parola1"_s);
        f->btnPost->click();

        f->PageControl1->setCurrentIndex(3);
        for (QTableView *grid : { f->grdKvsParams, f->grdOtelParams }) {
            const QStringList names = column(grid, u"KEYNAME"_s);
            // The test never wrote this key, so the grid must list settings beyond those stored
            // here.
            QVERIFY2(names.contains(u"Entegrator Kullaniliyor"_s), qPrintable(names.join(u',')));
            QVERIFY(names.contains(u"Parola"_s));
            QVERIFY(!column(grid, u"VALUESTR"_s).contains(u"Servis.Sifre"_s));
            const QStringList sections = column(grid, u"SECTIONSTR"_s);
            // The set folds repeated names, so a row from another section would show up as a
            // second element.
            QCOMPARE(QSet<QString>(sections.begin(), sections.end()), QSet { u"EFaturaEnt"_s });
        }
        ran = true;
    });
    bar.DispatchAction(u"AEFKolayKurulum"_s);
    QVERIFY(ran);
    QVERIFY(!watchdog.fired);
    QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messages.join(u'\n')));
    // The typed password is kept sealed, and opens to what was typed.
    const QString stored = c->scalar(u"SELECT EFATURA_PAROLA FROM OTEL"_s).toString();
    // Checked apart from the decoding below, so that a password stored as typed fails here.
    QVERIFY2(vp::isSealed(stored), qPrintable(stored));
    QCOMPARE(vp::efUnprotect(stored), u"Yeni.Parola1"_s);
    QCOMPARE(c->scalar(u"SELECT OTEL FROM OTEL"_s).toString(), u"Dalga Park"_s);
}

QTEST_MAIN(TestGuiTFKolayKurulum)
#include "tst_gui_tfkolaykurulum.moc"
