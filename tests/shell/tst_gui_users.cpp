// The users, groups and rights editors on the screen: only users or only groups listed, a typed
// password stored as its hash and never shown or logged, calendar sources and switches written to
// the row, the group's rights rows from Users.Cfg and the switch-all commands, the module
// settings' captions, and the rights editor of one form opened on its caption.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/sqlquote.h"
#include "core/userpassword.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/maskedcolumndelegate.h"
#include "shell/tfusers.h"
#include "tests/shell/shellsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Keeps TEST logged in at level 7 until the end of the test, even when a check returns early, and
// empties the cached rights at both ends so that no test answers from another's.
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

// Makes the tables that the screens read. Call it before addUser and before a form is made.
void prepare(TFSDM &sdm)
{
    vp::test::createLoginTables(sdm);
    for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::sayaclar() })
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
    sdm.startup.windowedForms = false;
}

// Builds the name from the code, so ALI is called "ALI adı"; the tests look for that text in the
// calendar list and in the rights editor. Groups live in the same table as users and differ by
// YGRUBU, 1 for a group and 0 for a user.
void addUser(TFSDM &sdm, const QString &code, int level, bool group)
{
    VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO [USER] (KODU, ADI, YETKISI, YGRUBU) VALUES ("_s
        + SqlQuote(code) + u", "_s + SqlQuote(code + u" adı"_s) + u", "_s + QString::number(level)
        + u", "_s + (group ? u"1"_s : u"0"_s) + u")"_s));
}

// The column name goes into the SQL as it stands and only the code is quoted, so pass plain column
// names. A user that does not exist gives an invalid value, which the deletion steps use as their
// test.
QVariant userValue(TFSDM &sdm, const QString &code, const QString &column)
{
    return sdm.DB.scalar(u"SELECT "_s + column + u" FROM [USER] WHERE KODU="_s + SqlQuote(code));
}

/// Every text the LOG table holds, one row a line.
QString logText(TFSDM &sdm)
{
    // Takes every column of every row, so a password would be found wherever in the log it had
    // been written.
    QString all;
    QSqlQuery q = sdm.DB.query(u"SELECT * FROM LOG"_s);
    while (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            all += q.value(i).toString() + u' ';
        all += u'\n';
    }
    return all;
}

// Gives null when the window does not appear in time, so callers check the result before they use
// it. The form belongs to the caller and closes with the pointer.
template <typename Form> std::unique_ptr<Form> shownForm(TFSDM &sdm)
{
    auto form = std::make_unique<Form>(sdm, nullptr);
    form->resize(1000, 700);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

} // namespace

// Each test builds its own database, login and form, so none relies on rows left by another. Apart
// from the registration check, each runs once per engine row from its _data slot.
class TstGuiUsers : public QObject
{
    Q_OBJECT

private slots:
    void registration()
    {
        vp::gui::FormRegistry registry;
        vp::gui::registerUserScreens(registry);
        for (const QString &c : { u"TFUser"_s, u"TFUserGrup"_s, u"TFYetkiTDev"_s })
            QVERIFY(registry.contains(c));
    }

    void userEditor_data() { vp::test::engineRows("screen"); }
    void userEditor()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        prepare(sdm);
        LoginScope login;
        addUser(sdm, u"KASA"_s, 2, true);
        addUser(sdm, u"ALI"_s, 2, false);
        // YGRUBU is left out here, so the row carries no explicit mark; it still has to be listed
        // as a user. ALI and VELI make the two records expected below, and KASA is the group left
        // out.
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO [USER] (KODU, ADI, YETKISI) VALUES ('VELI', "
                                     "'Veli', 3)"_s));

        auto form = shownForm<TFUser>(sdm);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), u"Kullanıcı Tanımları"_s);
        // Users only, groups not; the stored password is not among the columns shown.
        QCOMPARE(form->tDBG.recordCount(), 2);
        QVERIFY(!form->tDBG.locate(u"KODU"_s, u"KASA"_s));
        // The field's number is used as the view's column number as well: the grid has its columns
        // in the order of the fields.
        for (int i = 0; i < form->tDBG.fieldCount(); ++i)
            if (form->tDBG.field(i).FieldName.compare(u"SIFRESI"_s, Qt::CaseInsensitive) == 0)
                QVERIFY(form->DBG->view()->isColumnHidden(i));

        // The list is not printed.
        QAction *print = form->action(u"AYazdir"_s);
        // The command stays enabled and refuses with a message when it is used, so both are
        // checked.
        QVERIFY(print->isEnabled());
        print->trigger();
        QCOMPARE(fx.ui.messages.last(), u"Güvenlik Açısından Bu Bilgiler Yazdırılamaz"_s);

        // A new user: no group mark, the password typed (in capitals, as the login reads it)
        // and stored as its hash only.
        form->action(u"AEkle"_s)->trigger();
        // Page 1 is the one with the record's fields; adding a record switches to it.
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Insert);
        form->editorOf(u"KODU"_s)->setText(u"YENI"_s);
        form->editorOf(u"ADI"_s)->setText(u"Yeni Kasiyer"_s);
        QCOMPARE(form->DBSifre->echoMode(), QLineEdit::Password);
        // Its last key a letter: the capital the field puts in its place is a change too.
        QTest::keyClicks(form->DBSifre, u"9gizli"_s);
        QCOMPARE(form->DBSifre->text(), u"9GIZLI"_s);
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Browse);
        const QString stored = userValue(sdm, u"YENI"_s, u"SIFRESI"_s).toString();
        QVERIFY2(vp::isUserPasswordHash(stored), qPrintable(stored));
        QVERIFY(vp::verifyUserPassword(stored, false, u"9GIZLI"_s));
        // Neither value was entered: a new user gets level 0 and no group mark from the form.
        QCOMPARE(userValue(sdm, u"YENI"_s, u"YGRUBU"_s).toInt(), 0);
        QCOMPARE(userValue(sdm, u"YENI"_s, u"YETKISI"_s).toInt(), 0);
        // The typed text does not stay in the field after the save. An empty field stands for no
        // new password, which is why the next save leaves the hash alone.
        QVERIFY(form->DBSifre->text().isEmpty());

        // Changing something else keeps the stored hash; the editor never shows it.
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"YENI"_s));
        form->action(u"AYenile"_s)->trigger();
        QVERIFY(form->DBSifre->text().isEmpty());
        form->editorOf(u"ADI"_s)->setText(u"Yeni Kasiyer 2"_s);
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(userValue(sdm, u"YENI"_s, u"ADI"_s).toString(), u"Yeni Kasiyer 2"_s);
        // Compares the stored text itself. Hashing the same password again with a fresh salt would
        // verify just as well but give another text, so equality shows that the column was not
        // written anew.
        QCOMPARE(userValue(sdm, u"YENI"_s, u"SIFRESI"_s).toString(), stored);
        // A new password replaces the hash; neither password reaches the audit rows.
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"YENI"_s));
        form->action(u"AYenile"_s)->trigger();
        QTest::keyClicks(form->DBSifre, u"BASKA7"_s);
        // Typing in the password field is enough to put the record into editing, as a change in
        // another field would.
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Edit);
        form->action(u"AKaydet"_s)->trigger();
        const QString changed = userValue(sdm, u"YENI"_s, u"SIFRESI"_s).toString();
        QVERIFY(changed != stored);
        QVERIFY(vp::verifyUserPassword(changed, false, u"BASKA7"_s));
        const QString audit = logText(sdm);
        // Looks for both passwords and for the opening of a hash, so the log may hold neither the
        // plain text nor its stored form.
        QVERIFY2(!audit.contains(u"9GIZLI"_s) && !audit.contains(u"BASKA7"_s)
                && !audit.contains(u"$argon2id$"_s),
            qPrintable(audit));

        // A password typed into the list's cell is stored as its hash too, and shown masked.
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"YENI"_s));
        // Found by the field's name, whatever its case, so the test does not depend on where the
        // column stands.
        int passwordColumn = -1;
        for (int i = 0; i < form->tDBG.fieldCount(); ++i)
            if (form->tDBG.field(i).FieldName.compare(u"SIFRESI"_s, Qt::CaseInsensitive) == 0)
                passwordColumn = i;
        QTableView *view = form->DBG->view();
        const QModelIndex cell = view->model()->index(form->tDBG.currentRow(), passwordColumn);
        // Goes the way of a cell edited in the list, past the password field of the editor page;
        // the hashing must therefore also happen when the dataset posts.
        QVERIFY(view->model()->setData(cell, u"ACIK1"_s));
        VP_VERIFY_SQL(form->tDBG.post());
        const QString fromCell = userValue(sdm, u"YENI"_s, u"SIFRESI"_s).toString();
        QVERIFY2(vp::isUserPasswordHash(fromCell), qPrintable(fromCell));
        QVERIFY(vp::verifyUserPassword(fromCell, false, u"ACIK1"_s));
        auto *masked
            = dynamic_cast<vp::gui::MaskedColumnDelegate *>(view->itemDelegateForIndex(cell));
        QVERIFY(masked);
        // Six stars for the five letters of ACIK1: the mask does not follow the length of the
        // password.
        QCOMPARE(masked->textFor(form->tDBG.currentRow()), u"******"_s);

        // Calendar sources: every other row offered; a tick goes into the row as the ids.
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"ALI"_s));
        form->action(u"AYenile"_s)->trigger();
        // The table now holds KASA, ALI, VELI and YENI. ALI is the record being edited and is left
        // out, which makes three; the group is offered as well.
        QCOMPARE(form->LBTakvim->count(), 3);
        QListWidgetItem *veli = nullptr;
        for (int i = 0; i < form->LBTakvim->count(); ++i) {
            QVERIFY(form->LBTakvim->item(i)->text() != u"ALI adı"_s);
            if (form->LBTakvim->item(i)->text() == u"Veli"_s)
                veli = form->LBTakvim->item(i);
        }
        QVERIFY(veli);
        // The label shows while no source is ticked and is hidden once one is stored, as checked
        // after the reload. isHidden is used because isVisible also depends on the parents being
        // shown.
        QVERIFY(!form->findChild<QLabel *>(u"LblTakvim"_s)->isHidden());
        veli->setCheckState(Qt::Checked);
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Edit);
        // A switch writes its column.
        form->DBPasif->click();
        form->action(u"AKaydet"_s)->trigger();
        // The list shows names but the row stores ids, so the expected value is looked up from
        // VELI. With one tick the column holds that single id and no separator.
        const int veliId = userValue(sdm, u"VELI"_s, u"USERID"_s).toInt();
        QCOMPARE(userValue(sdm, u"ALI"_s, u"TAKVIMKAYNAK"_s).toString(), QString::number(veliId));
        QCOMPARE(userValue(sdm, u"ALI"_s, u"PASIF"_s).toInt(), 1);
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"ALI"_s));
        // Opens the record anew, so the switch and the label are checked as read back from the row
        // and not as they were left by the clicks.
        form->action(u"AYenile"_s)->trigger();
        QVERIFY(form->DBPasif->isChecked());
        QVERIFY(form->findChild<QLabel *>(u"LblTakvim"_s)->isHidden());
        form->action(u"AKaydet"_s)->trigger();

        // A user goes with its rights, after the question; No keeps both.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO USERD (KODU, FORM, LISTE) VALUES ('VELI', 'Rehber', 1)"_s));
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"VELI"_s));
        // Deleting asks two questions of different kinds, each with its own queue of scripted
        // answers. Yes to one and No to the other must still keep the user and its rights.
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        fx.ui.answers = { false };
        form->action(u"ASil"_s)->trigger();
        QCOMPARE(fx.ui.messages.last(), u"İşlem iptal Edildi"_s);
        QVERIFY(userValue(sdm, u"VELI"_s, u"USERID"_s).isValid());
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        fx.ui.answers = { true };
        form->action(u"ASil"_s)->trigger();
        QVERIFY(!userValue(sdm, u"VELI"_s, u"USERID"_s).isValid());
        // The rights are tied to the user by code alone, so they are counted separately: the
        // missing user would not show that its USERD rows went too.
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM USERD WHERE KODU='VELI'"_s).toInt(), 0);
    }

    void groupButton_data() { vp::test::engineRows("screen"); }
    void groupButton()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        prepare(sdm);
        LoginScope login;
        addUser(sdm, u"KASA"_s, 2, true);
        addUser(sdm, u"MUDUR"_s, 5, true);
        addUser(sdm, u"ALI"_s, 2, false);
        vp::gui::FormRegistry registry;
        vp::gui::registerUserScreens(registry);
        vp::gui::FormOpener opener(sdm, nullptr, registry);
        // The group button finds its opener through this global pointer, as the test hands none to
        // the form.
        vp::gui::FormOpener::setCurrent(&opener);
        // A guard that owns nothing: its deleter sets the global pointer back to null. Declared
        // after the opener, it is destroyed before it, so the pointer never outlives the local
        // object, even when a check returns early.
        const std::unique_ptr<void, void (*)(void *)> restore(
            &opener, [](void *) { vp::gui::FormOpener::setCurrent(nullptr); });

        auto form = shownForm<TFUser>(sdm);
        QVERIFY(form);
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"ALI"_s));
        form->action(u"AYenile"_s)->trigger();

        // Without a group code the group list opens for picking; the picked group's code is
        // taken.
        int listed = -1;
        // Queued before the click because the click does not return while the group list is open.
        // Capturing by reference works for the same reason: the locals are still there when the
        // timer fires.
        QTimer::singleShot(0, qApp, [&] {
            auto *groups = qobject_cast<TFUserGrup *>(QApplication::activeModalWidget());
            if (!groups) {
                // If some other dialog came up it is closed, so that the click returns and the
                // checks below report the failure instead of the test hanging.
                if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    modal->reject();
                return;
            }
            listed = groups->tDBG.recordCount();
            groups->tDBG.locate(u"KODU"_s, u"MUDUR"_s);
            // Choosing closes the list and hands the current row's code back, so the row is
            // located first.
            groups->action(u"ASec"_s)->trigger();
        });
        form->BtnGrup->click();
        // KASA and MUDUR; ALI is a user and not listed.
        QCOMPARE(listed, 2);
        // The code is only in the editor so far; it reaches the table with the save that follows.
        QCOMPARE(form->editorOf(u"GRUBU"_s)->text(), u"MUDUR"_s);
        form->action(u"AKaydet"_s)->trigger();
        QCOMPARE(userValue(sdm, u"ALI"_s, u"GRUBU"_s).toString(), u"MUDUR"_s);

        // With a code the group editor opens on that group.
        QString shown;
        QTimer::singleShot(0, qApp, [&] {
            auto *groups = qobject_cast<TFUserGrup *>(QApplication::activeModalWidget());
            // One record on page 1 means that the editor was opened for that group alone. In any
            // other case the text stays empty and the comparison after the click fails.
            if (groups && groups->tDBG.recordCount() == 1 && groups->currentPage() == 1)
                shown = groups->editorOf(u"KODU"_s)->text();
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                modal->reject();
        });
        QVERIFY(form->tDBG.locate(u"KODU"_s, u"ALI"_s));
        // It opens the record for editing: closing it asks first.
        fx.ui.answers = { true };
        form->BtnGrup->click();
        QCOMPARE(shown, u"MUDUR"_s);
    }

    void groupEditor_data() { vp::test::engineRows("screen"); }
    void groupEditor()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        prepare(sdm);
        LoginScope login;
        addUser(sdm, u"KASA"_s, 2, true);
        addUser(sdm, u"ALI"_s, 2, false);
        // The file has to be there before the command that adds the forms is used. It names two
        // forms, one a line, with the Turkish letters written out as UTF-8 bytes so that the
        // source file's encoding does not matter.
        QFile cfg(vp::dataPath(u"Users.Cfg"_s));
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write("Rehber\r\nD\xc3\xb6viz Kurlar\xc4\xb1\r\n");
        cfg.close();

        auto form = shownForm<TFUserGrup>(sdm);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), u"Grup Tanımları"_s);
        QCOMPARE(form->tDBG.recordCount(), 1);
        QCOMPARE(form->tDBG.fieldByName(u"KODU"_s).AsString(), u"KASA"_s);
        // With the module settings off (their defaults) the captions say so.
        QCOMPARE(form->GBGiris->title(), u"Giriş İzinleri (Şuan AKTİF DEĞİLDİR)"_s);
        QVERIFY(!form->LblGirisKapali->isHidden());
        QVERIFY(!form->LblYetkiKapali->isHidden());
        for (QWidget *w : std::as_const(form->moduleLevelEditors))
            QVERIFY(w->isHidden());
        // The boxes are reached by position below, from 0 to 13, so their number is fixed here
        // first.
        QCOMPARE(form->hotelMenuBoxes.size(), 14);

        // All forms for the level-2 group, shown on its rights page; twice adds nothing.
        form->TumModulleriEkle->trigger();
        // Two rows for each form, one for the form itself and one for its menu entry: the two
        // lines of Users.Cfg give four.
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM USERD WHERE KODU='KASA'"_s).toInt(), 4);
        form->TumModulleriEkle->trigger();
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM USERD WHERE KODU='KASA'"_s).toInt(), 4);
        QCOMPARE(form->tRights.recordCount(), 4);
        // The rights of an added row depend on the group's level; at level 2 this one starts
        // switched off.
        QCOMPARE(sdm.DB.scalar(u"SELECT YENILE FROM USERD WHERE KODU='KASA' AND FORM='Rehber'"_s)
                     .toInt(),
            0);

        // The switch-all commands walk down the rows.
        form->tRights.first();
        const QString firstForm = form->tRights.fieldByName(u"FORM"_s).AsString();
        form->TumYetkileriVer->trigger();
        QVERIFY(form->tRights.fieldByName(u"FORM"_s).AsString() != firstForm);
        QCOMPARE(sdm.DB
                     .scalar(u"SELECT SIL FROM USERD WHERE KODU='KASA' AND FORM="_s
                         + SqlQuote(firstForm))
                     .toInt(),
            1);
        form->TumYetkileriKaldir->trigger();
        // Each use changes one row and moves on: only one of the four has lost LISTE, and the
        // others keep theirs.
        QCOMPARE(
            sdm.DB.scalar(u"SELECT COUNT(*) FROM USERD WHERE KODU='KASA' AND LISTE=0"_s).toInt(),
            1);

        // A new group carries the group mark; its hotel menu and entry switches are stored.
        form->action(u"AEkle"_s)->trigger();
        QCOMPARE(form->tDBG.state(), vp::DataSetState::Insert);
        form->editorOf(u"KODU"_s)->setText(u"MUDUR"_s);
        // Box 1 is "Resepsiyon" and box 13, the last, "Rapor Tasarım". The column stores the
        // captions of the ticked boxes in the order of the boxes, with a line break between them
        // and none at the end.
        form->hotelMenuBoxes.at(1)->click();
        form->hotelMenuBoxes.at(13)->click();
        form->findChild<QCheckBox *>(u"DBPOS"_s)->click();
        form->action(u"AKaydet"_s)->trigger();
        // Nobody entered the mark: this form sets 1 on a new record, where the user editor sets 0.
        QCOMPARE(userValue(sdm, u"MUDUR"_s, u"YGRUBU"_s).toInt(), 1);
        QCOMPARE(
            userValue(sdm, u"MUDUR"_s, u"OTELMENU"_s).toString(), u"Resepsiyon\r\nRapor Tasarım"_s);
        QCOMPARE(userValue(sdm, u"MUDUR"_s, u"POS"_s).toInt(), 1);

        // With the settings on the captions follow them.
        sdm.WriteConfigValue(
            u"Yetkilendirme"_s, u"Modul Bazinda Giris Sinirlamasi Devrede"_s, u"1"_s);
        sdm.WriteConfigValue(
            u"Yetkilendirme"_s, u"Modul Bazinda Yetki Seviyeleri Devrede"_s, u"1"_s);
        // The open form keeps the captions it was built with, so the settings are tested on a new
        // one; the old one is destroyed first.
        form.reset();
        form = shownForm<TFUserGrup>(sdm);
        QVERIFY(form);
        QCOMPARE(form->GBGiris->title(), u"Giriş İzinleri"_s);
        QVERIFY(form->LblGirisKapali->isHidden());
        QVERIFY(form->LblYetkiKapali->isHidden());
        for (QWidget *w : std::as_const(form->moduleLevelEditors))
            QVERIFY(!w->isHidden());
        // Opening the form with the levels switched on leaves this marker. The default asked for
        // is "0", so "1" can only come from a stored value.
        QCOMPARE(sdm.ReadConfigValue(u"Yetkilendirme"_s,
                     u"Modul Bazinda Yetki Seviyesi On Hazirlik Yapildi v1"_s, u"0"_s),
            u"1"_s);
    }

    void rightsEditor_data() { vp::test::engineRows("screen"); }
    void rightsEditor()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        prepare(sdm);
        LoginScope login;
        addUser(sdm, u"KASA"_s, 2, true);
        // A user, not a group: adding the groups must give it no rights row, as counted at the
        // end.
        addUser(sdm, u"ALI"_s, 7, false);
        const QString caption = u"Döviz Kurları"_s;
        // A row for another form, which the editor must leave out of its list.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO USERD (KODU, FORM, LISTE) VALUES ('DIGER', 'Rehber', 1)"_s));

        vp::gui::FormRegistry registry;
        vp::gui::registerUserScreens(registry);
        vp::gui::FormOpener opener(sdm, nullptr, registry);
        // A right read before the editor runs is read again after it.
        vp::loginState().rightLevel = 2;
        QVERIFY(!HasFormRight(sdm, u"KASA"_s, caption, 3));
        vp::loginState().rightLevel = 7;

        QString heading;
        int listed = -1;
        QString newForm;
        QStringList seen;
        // All work in the editor happens in this timer, since openRightsEditor returns only when
        // the dialog closes. What is found is kept in the locals above and compared afterwards.
        QTimer::singleShot(0, qApp, [&] {
            auto *editor = qobject_cast<TFYetkiTDev *>(QApplication::activeModalWidget());
            if (!editor) {
                if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    modal->reject();
                return;
            }
            heading = editor->mnuFormCaption->text();
            // Nothing listed yet: the commands say what to do first.
            editor->TumYetkileriVer->trigger();
            // value gives an empty text when there is no message at all, where last would need at
            // least one.
            seen << fx.ui.messages.value(fx.ui.messages.size() - 1);
            editor->TumYetkileriAl->trigger();
            seen << fx.ui.messages.value(fx.ui.messages.size() - 1);
            QVERIFY(!editor->KullanicilariEkle->isVisible());
            // Adding the groups asks first, so the answer is laid ready.
            fx.ui.answers = { true };
            editor->GruplariEkle->trigger();
            listed = editor->tDBG.recordCount();
            // Picks the row of the form itself and not that of its menu entry, because the command
            // below works from the current row.
            QVERIFY(editor->tDBG.locate(u"FORM"_s, caption));
            QCOMPARE(editor->tDBG.fieldByName(u"ADI"_s).AsString(), u"KASA adı"_s);
            editor->TumYetkileriVer->trigger();
            // A new row starts with the caption the editor was opened for. It is cancelled at
            // once, so nothing of it is stored.
            editor->tDBG.append();
            newForm = editor->tDBG.fieldByName(u"FORM"_s).AsString();
            editor->tDBG.cancel();
            // Closes the dialog through its base class, which lets openRightsEditor return.
            static_cast<QDialog *>(editor)->reject();
        });
        vp::gui::openRightsEditor(opener, caption);
        QCOMPARE(heading, caption + u" Yetkileri"_s);
        QCOMPARE(seen,
            (QStringList { u"Önce Grup ve Kullanıcıları Ekleyiniz..."_s,
                u"Önce Grup ve Kullaıcıları Ekleyiniz..."_s }));
        // The group's row for the form and for its menu entry; other forms' rows not listed.
        QCOMPARE(listed, 2);
        QCOMPARE(newForm, caption);
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM USERD WHERE KODU='ALI'"_s).toInt(), 0);
        // The rights given apply at once: the cache was emptied.
        QVERIFY(HasFormRight(sdm, u"KASA"_s, caption, 3));
    }
};

// The generated main runs the slots in the order in which they are declared; a test's name, or
// name:row, on the command line runs it alone.
QTEST_MAIN(TstGuiUsers)
#include "tst_gui_users.moc"
