// The settings editor and the log viewer on the screen: the settings command opens the editor
// modally on its rows; passwords stay masked in the grid and on the record page, and saves reach
// the settings cache; the log viewer is read-only, masks passwords and puts a deleted record back.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/secretseal.h"
#include "core/sqlquote.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/maskedcolumndelegate.h"
#include "forms/gui/settingsscreens.h"
#include "forms/gui/tfconfig.h"
#include "forms/gui/tflog.h"
#include "tests/core/settingssupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using vp::gui::MaskedColumnDelegate;

namespace {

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

void insertSetting(TCorvanaDB &db, const QString &program, const QString &section,
    const QString &key, const QString &value)
{
    db.execute(u"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ("_s
        + SqlQuote(program) + u","_s + SqlQuote(section) + u","_s + SqlQuote(key) + u","_s
        + SqlQuote(value) + u")"_s);
}

int columnOf(TDDSet &set, const QString &field)
{
    for (int i = 0; i < set.fieldCount(); ++i) {
        if (set.field(i).FieldName.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

MaskedColumnDelegate *delegateOf(TFStdDev &form, const QString &field)
{
    return dynamic_cast<MaskedColumnDelegate *>(
        form.DBG->view()->itemDelegateForColumn(columnOf(form.tDBG, field)));
}

QString valueOf(TCorvanaDB &db, const QString &section, const QString &key)
{
    return db
        .scalar(u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR="_s + SqlQuote(section)
            + u" AND KEYNAME="_s + SqlQuote(key))
        .toString();
}

/// Runs `body` on the first visible top-level widget of type T once it is shown.
template <typename T> void whenShown(std::function<void(T &)> body)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, body] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<T *>(w); form && form->isVisible()) {
                poll->stop();
                poll->deleteLater();
                body(*form);
                return;
            }
        }
    });
    poll->start();
}

} // namespace

class TstGuiSettingsScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;

private slots:
    void initTestCase() { vp::setSecretKeyFile(m_keys.filePath(u"efatura.key"_s)); }

    // The program's settings command: the editor opens modally through the opener on the
    // running program's rows only, and the cache is empty once it is closed.
    void programSettingsOpenTheEditor_data() { vp::test::engineRows("program"); }
    void programSettingsOpenTheEditor()
    {
        QFETCH(QString, engine);
        VP_EDITOR_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
        const QString program = vp::programIdentity().programName;
        VP_VERIFY_SQL(insertSetting(sdm.DB, program, u"Deneme"_s, u"Ayar"_s, u"1"_s));
        VP_VERIFY_SQL(insertSetting(sdm.DB, u"BASKA"_s, u"Genel"_s, u"Baska"_s, u"2"_s));
        LoginScope login;
        sdm.startup.windowedForms = true;
        vp::gui::FormRegistry registry;
        vp::gui::registerSettingsScreens(registry);
        vp::gui::FormOpener opener(sdm, nullptr, registry);
        vp::gui::FormOpener::setCurrent(&opener);
        vp::gui::installFormOpenHook(sdm);
        QCOMPARE(sdm.ReadConfigValue(u"Deneme"_s, u"Ayar"_s, u"1"_s), u"1"_s);

        QStringList keys;
        bool modal = false;
        whenShown<TFConfig>([&](TFConfig &form) {
            modal = form.isModal() || QApplication::activeModalWidget() == &form;
            for (int r = 0; r < form.tDBG.recordCount(); ++r)
                keys << form.tDBG.valueAt(r, columnOf(form.tDBG, u"KEYNAME"_s)).toString();
            form.KapatExecute();
        });
        fx.ui.passwords << qMakePair(true, QString());
        sdm.EditProgramSettings();
        vp::gui::FormOpener::setCurrent(nullptr);

        QVERIFY(modal);
        QVERIFY(keys.contains(u"Ayar"_s));
        QVERIFY(!keys.contains(u"Baska"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"UPDATE CONFIG SET VALUESTR='3' WHERE KEYNAME='Ayar'"_s));
        QCOMPARE(sdm.ReadConfigValue(u"Deneme"_s, u"Ayar"_s, u"1"_s), u"3"_s);
    }

    // A password setting shows "***" in the grid and a masked field on the record page; what is
    // saved there or typed into a cell is in the table and the cache at once, and no password
    // reaches LOG.
    void editorMasksAndSaves_data() { vp::test::engineRows("editor"); }
    void editorMasksAndSaves()
    {
        QFETCH(QString, engine);
        VP_EDITOR_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
        const QString program = vp::programIdentity().programName;
        VP_VERIFY_SQL(insertSetting(sdm.DB, program, u"Deneme"_s, u"Ayar"_s, u"1"_s));
        VP_VERIFY_SQL(
            insertSetting(sdm.DB, program, u"MailServer"_s, u"Mail Şifresi"_s, u"gizli1"_s));
        sdm.DB.eUserCode = u"ADMIN"_s;
        LoginScope login;
        sdm.startup.windowedForms = false;
        auto form = std::make_unique<TFConfig>(sdm, nullptr);
        form->tDBG.eFilter = u"SECTIONSTR IN ('Deneme','MailServer')"_s;
        form->resize(900, 600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->tDBG.recordCount(), 2);
        QVERIFY(form->DBG->view()->isColumnHidden(columnOf(form->tDBG, u"CONFIGID"_s)));
        QVERIFY(form->DBG->view()->isColumnHidden(columnOf(form->tDBG, u"PROGNAME"_s)));
        QVERIFY(!form->lblDatabase->text().isEmpty());

        MaskedColumnDelegate *values = delegateOf(*form, u"VALUESTR"_s);
        QVERIFY(values);
        QCOMPARE(values->textFor(0), u"1"_s);
        QCOMPARE(values->textFor(1), u"***"_s);

        // The record page of the password row.
        form->tDBG.setCurrentRow(1);
        form->AYenileExecute();
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->DBVALUESTR->echoMode(), QLineEdit::Password);
        form->DBVALUESTR->setText(u"gizli2"_s);
        form->AKaydetExecute();
        QCOMPARE(valueOf(sdm.DB, u"MailServer"_s, u"Mail Şifresi"_s), u"gizli2"_s);
        VP_VERIFY_SQL(
            sdm.DB.execute(u"UPDATE CONFIG SET VALUESTR='x' WHERE KEYNAME LIKE 'Mail%'"_s));
        QCOMPARE(sdm.ReadConfigValue(u"MailServer"_s, u"Mail Şifresi"_s, QString()), u"gizli2"_s);
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM LOG"_s).toInt(), 1);
        QVERIFY(!sdm.DB.scalar(u"SELECT ICERIK1 FROM LOG"_s).toString().contains(u"gizli"_s));

        // A plain row's value typed into its cell.
        QCOMPARE(form->currentPage(), 0);
        QTableView *view = form->DBG->view();
        const int row = form->tDBG.findField(u"KEYNAME"_s) ? 0 : -1;
        QCOMPARE(form->tDBG.valueAt(row, columnOf(form->tDBG, u"KEYNAME"_s)).toString(), u"Ayar"_s);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, columnOf(form->tDBG, u"VALUESTR"_s)));
        QTest::keyClick(view, Qt::Key_F2);
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(cell);
        QCOMPARE(cell->echoMode(), QLineEdit::Normal);
        cell->selectAll();
        QTest::keyClicks(cell, u"0"_s);
        QTest::keyClick(cell, Qt::Key_Return);
        QTRY_COMPARE(valueOf(sdm.DB, u"Deneme"_s, u"Ayar"_s), u"0"_s);
        VP_VERIFY_SQL(sdm.DB.execute(u"UPDATE CONFIG SET VALUESTR='x' WHERE KEYNAME='Ayar'"_s));
        QCOMPARE(sdm.ReadConfigValue(u"Deneme"_s, u"Ayar"_s, QString()), u"0"_s);

        // The password row's cell hides what is typed.
        view->setCurrentIndex(view->model()->index(1, columnOf(form->tDBG, u"VALUESTR"_s)));
        QTest::keyClick(view, Qt::Key_F2);
        auto *secretCell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(secretCell);
        QCOMPARE(secretCell->echoMode(), QLineEdit::Password);
        QTest::keyClick(secretCell, Qt::Key_Escape);

        // A new row belongs to the running program and is in the cache once saved; typing a
        // password's key masks its value.
        form->AEkleExecute();
        QCOMPARE(form->currentPage(), 1);
        form->DBSECTIONSTR->setText(u"Deneme"_s);
        form->DBKEYNAME->setText(u"Yeni"_s);
        QCOMPARE(form->DBVALUESTR->echoMode(), QLineEdit::Normal);
        form->DBVALUESTR->setText(u"7"_s);
        form->AKaydetExecute();
        QCOMPARE(sdm.DB.scalar(u"SELECT PROGNAME FROM CONFIG WHERE KEYNAME='Yeni'"_s).toString(),
            program);
        VP_VERIFY_SQL(sdm.DB.execute(u"UPDATE CONFIG SET VALUESTR='x' WHERE KEYNAME='Yeni'"_s));
        QCOMPARE(sdm.ReadConfigValue(u"Deneme"_s, u"Yeni"_s, QString()), u"7"_s);
        form->AEkleExecute();
        form->DBKEYNAME->setText(u"Banka Şifresi"_s);
        QCOMPARE(form->DBVALUESTR->echoMode(), QLineEdit::Password);
    }

    // The SMS account's password typed into the editor is stored sealed, and opens to what was
    // typed; saved again unchanged it is not sealed twice; one too long to fit the row once
    // sealed is refused with the reason and the stored value stays.
    void editorSealsSmsPassword_data() { vp::test::engineRows("sms password"); }
    void editorSealsSmsPassword()
    {
        QFETCH(QString, engine);
        VP_EDITOR_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
        sdm.DB.eUserCode = u"ADMIN"_s;
        LoginScope login;
        sdm.startup.windowedForms = false;
        auto form = std::make_unique<TFConfig>(sdm, nullptr);
        form->tDBG.eFilter = u"SECTIONSTR = 'SMS'"_s;
        form->resize(900, 600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const auto stored = [&sdm] { return valueOf(sdm.DB, u"SMS"_s, u"SMS Şifre"_s); };

        form->AEkleExecute();
        form->DBSECTIONSTR->setText(u"SMS"_s);
        form->DBKEYNAME->setText(u"SMS Şifre"_s);
        QCOMPARE(form->DBVALUESTR->echoMode(), QLineEdit::Password);
        form->DBVALUESTR->setText(u"Gizli-Şifre1"_s);
        form->AKaydetExecute();
        const QString sealed = stored();
        QVERIFY(vp::isSealed(sealed));
        QVERIFY(!sealed.contains(u"Gizli"_s));
        QCOMPARE(vp::openSecret(sealed), u"Gizli-Şifre1"_s);
        QCOMPARE(vp::openSecret(sdm.ReadConfigValue(u"SMS"_s, u"SMS Şifre"_s, QString())),
            u"Gizli-Şifre1"_s);

        form->tDBG.setCurrentRow(0);
        form->AYenileExecute();
        QCOMPARE(form->currentPage(), 1);
        form->DBVALUESTR->setText(sealed);
        form->AKaydetExecute();
        QCOMPARE(stored(), sealed);

        form->tDBG.setCurrentRow(0);
        form->AYenileExecute();
        form->DBVALUESTR->setText(QString(105, u'x'));
        fx.ui.messages.clear();
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, form->AKaydetExecute());
        QCOMPARE(fx.ui.messages,
            QStringList { u"Şifre çok uzun: şifrelenmiş hali 200 karakterlik Değeri alanına "_s
                          u"sığmıyor."_s });
        QCOMPARE(stored(), sealed);
    }

    // The log viewer shows LOG newest first, edits nothing, masks a logged password, opens a
    // row on the record page and puts a deleted record back; a logged SQL text goes to the
    // report designer.
    void logViewer_data() { vp::test::engineRows("log"); }
    void logViewer()
    {
        QFETCH(QString, engine);
        VP_EDITOR_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
        VP_VERIFY_SQL(sdm.recreateLogListView());
        // What an older program logged of a password setting, two days ago, and a SQL text.
        const QString older = sdm.SqlDateLiteral(QDate::currentDate().addDays(-2));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO LOG (TARIH,SAAT,[USER],ISLEM,[TABLE],KAYITNO,DEGISIKLIK,ICERIK1) VALUES ("_s
            + older
            + u",'10:00:00','ESKI','SIL','CONFIG','4','BD','SECTIONSTR  : MailServer\rKEYNAME     "
              u": "
              "Mail Şifresi\rVALUESTR    : gizli1\r')"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO LOG (TARIH,SAAT,[USER],ISLEM,[TABLE],KAYITNO,DEGISIKLIK,ICERIK1) VALUES ("_s
            + sdm.SqlDateLiteral(QDate::currentDate().addDays(-1))
            + u",'10:00:00','ESKI','SQL','SQL','','','SELECT * FROM T WHERE A=\"x\"')"_s));
        VP_VERIFY_SQL(vp::test::deletedRow(sdm));
        QStringList designed;
        TFLog::reportDesigner() = [&designed](const QString &sql) { designed << sql; };
        LoginScope login;
        sdm.startup.windowedForms = false;
        struct DesignerScope
        {
            ~DesignerScope() { TFLog::reportDesigner() = {}; }
        } designer;
        auto form = std::make_unique<TFLog>(sdm, nullptr);
        form->resize(900, 600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        QCOMPARE(form->tDBG.recordCount(), 3);
        auto at = [&form](int row, const QString &field) {
            return form->tDBG.valueAt(row, columnOf(form->tDBG, field)).toString();
        };
        QCOMPARE(at(0, u"TABLOADI"_s), u"TGERIAL"_s);
        QCOMPARE(at(2, u"TABLOADI"_s), u"CONFIG"_s);
        for (const char *name : { "AEkle", "ASil", "ACogalt", "AYenile" })
            QVERIFY2(!form->action(QString::fromLatin1(name))->isEnabled(), name);
        const QModelIndex cell = form->DBG->view()->model()->index(0, 1);
        QVERIFY(!(cell.flags() & Qt::ItemIsEditable));

        MaskedColumnDelegate *content = delegateOf(*form, u"ICERIK1"_s);
        QVERIFY(content);
        QVERIFY(!content->textFor(2).contains(u"gizli1"_s));
        QVERIFY(content->textFor(2).contains(u"VALUESTR    : ***"_s));

        // The password row on the record page.
        form->tDBG.setCurrentRow(2);
        emit form->DBG->view()->doubleClicked(form->DBG->view()->model()->index(2, 1));
        QCOMPARE(form->currentPage(), 1);
        QVERIFY(form->DBICERIK1->isReadOnly());
        QVERIFY(!form->DBICERIK1->toPlainText().contains(u"gizli1"_s));
        QCOMPARE(form->DBTABLOADI->text(), u"CONFIG"_s);

        // The SQL row to the report designer, its double quotes as single quotes.
        form->tDBG.setCurrentRow(0);
        form->SQLRaporTasarimaGonder->trigger();
        QVERIFY(designed.isEmpty());
        form->tDBG.setCurrentRow(1);
        form->SQLRaporTasarimaGonder->trigger();
        QCOMPARE(designed, QStringList { u"SELECT * FROM T WHERE A='x'"_s });

        // The deleted record back into its table.
        form->tDBG.setCurrentRow(0);
        form->AGorExecute();
        QVERIFY(form->DBICERIK1->toPlainText().contains(u"KODU"_s));
        fx.ui.passwords << qMakePair(true, QString());
        QTest::mouseClick(form->btnGeriAl, Qt::LeftButton);
        QCOMPARE(fx.ui.messages, QStringList { u"Silinen kayıt tabloya tekrar eklendi."_s });
        QCOMPARE(
            sdm.DB.scalar(u"SELECT KODU FROM TGERIAL WHERE KAYITID=7"_s).toString(), u"Ağaç"_s);
    }
};

QTEST_MAIN(TstGuiSettingsScreens)
#include "tst_gui_settingsscreens.moc"
