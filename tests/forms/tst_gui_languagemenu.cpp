// The language menu and the language definitions screen: the approval switch toggles its setting,
// the Google switch is shown by the screen's check box and the menu action alike.
#include "core/formrights.h"
#include "core/tabledefs.h"
#include "forms/gui/formopener.h"
#include "forms/gui/languagemenu.h"
#include "forms/languagetools.h"
#include "tests/forms/translationsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// The lookup is by object name and goes through all levels of children, so it also finds an action
// that sits in a submenu. It gives null for an unknown name, hence the check after each call.
QAction *action(QMenu &menu, const QString &name) { return menu.findChild<QAction *>(name); }
} // namespace

class TstGuiLanguageMenu : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the stored setting at the start, after one trigger and after two. The "off"
    // row goes 0, 1, 0.
    void approvalToggles_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("third");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "off") << u"0"_s << u"1"_s << u"0"_s;
            vp::test::newEngineRow(e, "on") << u"1"_s << u"0"_s << u"1"_s;
            // Anything but "0" is first written as "0".
            vp::test::newEngineRow(e, "other value") << u"X"_s << u"0"_s << u"1"_s;
        }
    }
    // The same action is triggered twice, and after each trigger the stored value and the check
    // mark must agree.
    void approvalToggles()
    {
        QFETCH(QString, engine);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, third);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The starting value has to be stored before the menu is filled, so that the action is
        // built over it.
        sdm.WriteConfigValue(u"LANG"_s, u"Textlerin Tercumesini Onaylat"_s, first);
        vp::gui::FormOpener opener(sdm);
        QMenu menu;
        vp::gui::fillLanguageMenu(&menu, opener);
        QAction *approve = action(menu, u"MesajlarinTercumesiniOnaylat"_s);
        QVERIFY(approve);
        // The cached entry is dropped before reading, so the answer has to come from what was
        // really stored. A missing entry reads as "0".
        auto stored = [&] {
            sdm.RemoveConfigCacheEntry(u"LANG"_s, u"Textlerin Tercumesini Onaylat"_s);
            return sdm.ReadConfigValue(u"LANG"_s, u"Textlerin Tercumesini Onaylat"_s, u"0"_s);
        };
        approve->trigger();
        QCOMPARE(stored(), second);
        QCOMPARE(approve->isChecked(), second == u"1"_s);
        approve->trigger();
        QCOMPARE(stored(), third);
        QCOMPARE(approve->isChecked(), third == u"1"_s);
        // The menu is never opened here, so its signal is sent by hand; refreshing the action must
        // not change its state.
        Q_EMIT menu.aboutToShow();
        QCOMPARE(approve->isChecked(), third == u"1"_s);
    }

    void googleSwitch_data() { vp::test::engineRows(); }
    // The switch is followed in a circle: stored setting to menu action, setting to the screen's
    // check box, a click back to the setting, and from there to the menu again.
    void googleSwitch()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
        // The language codes belong to the setup database, the two form tables above to the
        // company database, so each goes through its own connection.
        VP_VERIFY_SQL(vp::ensureTable(sdm.DBSetup, vp::tables::langcode()));
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"DELETE FROM LANGCODE"_s));
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('EN', 'ENGLISH')"_s));
        sdm.WriteConfigValue(u"Sistem"_s, u"Use Google Translation"_s, u"1"_s);

        vp::gui::FormOpener opener(sdm);
        QMenu menu;
        vp::gui::fillLanguageMenu(&menu, opener);
        QAction *google = action(menu, u"GoogleCeviriciAktif"_s);
        QVERIFY(google);
        // The action is found by name yet is no direct entry of the menu, which is why the
        // recursive lookup is needed.
        QVERIFY(!menu.actions().contains(google));
        Q_EMIT menu.aboutToShow();
        QVERIFY(google->isChecked());

        // The login state outlives a single test, and rights worked out for an earlier user could
        // still be cached, so the cache is cleared after the user is set.
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
        // Declared before the screen, this is destroyed after it, so the login lasts as long as
        // the form. It also runs when a failed check leaves the test early.
        struct Reset
        {
            ~Reset()
            {
                vp::loginState().reset();
                ClearRightsCache();
            }
        } reset;
        TFLangCode screen(sdm, nullptr);
        screen.show();
        QCOMPARE(screen.windowTitle(), u"Dil Tanimlari"_s);
        QVERIFY(screen.cbGoogle->isChecked());
        QVERIFY(screen.tDBG.isActive());
        QVERIFY(screen.tDBG.locate(u"LANGCODE"_s, u"EN"_s));

        // The backup asks first; a server that cannot back up says so and nothing else happens.
        fx.ui.messages.clear();
        fx.ui.answers = { false };
        screen.BackupAl->trigger();
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(fx.ui.messages[0].startsWith(u"Backup To :"_s));
        QVERIFY(fx.ui.messages[0].endsWith(u"NEMRASETUP.BCK"_s));
        // The messages are not cleared in between: one question from the refused attempt, the
        // question again, and the notice that follows make three.
        fx.ui.answers = { true };
        screen.BackupAl->trigger();
        QCOMPARE(fx.ui.messages.size(), 3);
        QVERIFY(!screen.DosyadanYukle->isEnabled());

        // The setting started as "1", so one click turns it off. The menu action is only compared
        // after the next aboutToShow.
        screen.cbGoogle->click();
        QVERIFY(!vp::googleTranslationOn(sdm));
        Q_EMIT menu.aboutToShow();
        QVERIFY(!google->isChecked());
    }

    // The "failure" row has no dictionary table on the central side; "empty dictionary" has the
    // table without rows, which must still count as success.
    void download_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<int>("dictionaryRows");
        QTest::addColumn<bool>("centralHasDictionary");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "rows") << 2 << true;
            vp::test::newEngineRow(e, "empty dictionary") << 0 << true;
            vp::test::newEngineRow(e, "failure") << 0 << false;
        }
    }
    void download()
    {
        QFETCH(QString, engine);
        QFETCH(int, dictionaryRows);
        QFETCH(bool, centralHasDictionary);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The central server's tables stand in the company database of the test.
        vp::sql::SqlConnection &central = sdm.DB;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DBSetup, vp::tables::langcode()));
        VP_VERIFY_SQL(vp::ensureTable(sdm.DBSetup, vp::tables::langdict()));
        VP_VERIFY_SQL(vp::ensureTable(central, vp::tables::langcode()));
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"DELETE FROM LANGCODE"_s));
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"DELETE FROM LANGDICT"_s));
        // This old row is the marker: a successful copy must remove it, a failed one must keep it.
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGDICT (APPNAME, [TYPE], TR, EN) VALUES ('A', 0, 'ESKI', 'OLD')"_s));
        VP_VERIFY_SQL(central.execute(u"DELETE FROM LANGCODE"_s));
        VP_VERIFY_SQL(central.execute(
            u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('TR', 'TURKISH')"_s));
        VP_VERIFY_SQL(central.execute(
            u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('EN', 'ENGLISH')"_s));
        if (centralHasDictionary) {
            VP_VERIFY_SQL(vp::ensureTable(central, vp::tables::langdict()));
            VP_VERIFY_SQL(central.execute(u"DELETE FROM LANGDICT"_s));
            // With two rows this writes KELIME0/WORD0 and KELIME1/WORD1; the NULL note takes an
            // empty field through the copy as well.
            for (int i = 0; i < dictionaryRows; ++i)
                VP_VERIFY_SQL(central.execute(
                    u"INSERT INTO LANGDICT (APPNAME, [TYPE], TR, EN, NOTE) VALUES ('A', 1, 'KELIME%1', 'WORD%1', NULL)"_s
                        .arg(i)));
        } else if (central.tableExists(u"LANGDICT"_s)) {
            VP_VERIFY_SQL(central.execute(u"DROP TABLE LANGDICT"_s));
        }

        // The second run proves that a copy replaces and does not add: still 2 languages, and 2
        // dictionary rows rather than 4.
        for (int run = 0; run < 2; ++run) {
            fx.ui.messages.clear();
            // The window has no parent and the test never deletes it; the QPointer turns null once
            // it has gone.
            QPointer<vp::gui::TFDownloadLangs> window = new vp::gui::TFDownloadLangs();
            window->show();
            const bool done = window->run(sdm, central);
            QCOMPARE(done, centralHasDictionary);
            auto count = [&](const QString &sql) { return sdm.DBSetup.scalar(sql).toInt(); };
            // Two languages are expected in the failure row too, so the language codes arrive even
            // when the dictionary cannot be copied.
            QCOMPARE(count(u"SELECT COUNT(*) FROM LANGCODE"_s), 2);
            if (centralHasDictionary) {
                QVERIFY(window->btnKapat->isVisible());
                QCOMPARE(window->lbDurum->text(), u"Tamamlandı."_s);
                QVERIFY(fx.ui.messages.isEmpty());
                QCOMPARE(count(u"SELECT COUNT(*) FROM LANGDICT"_s), dictionaryRows);
                QCOMPARE(
                    count(
                        u"SELECT COUNT(*) FROM LANGDICT WHERE TR = 'KELIME1' AND EN = 'WORD1' AND [TYPE] = 1"_s),
                    dictionaryRows > 1 ? 1 : 0);
            } else {
                // A failed copy leaves the local dictionary as it was; its window goes once the
                // error is told.
                QCOMPARE(fx.ui.messages.size(), 1);
                QCOMPARE(count(u"SELECT COUNT(*) FROM LANGDICT WHERE TR = 'ESKI'"_s), 1);
                // The window may go only when events are processed, so the check keeps the event
                // loop running until it has. After that there is no button left to click, hence
                // the continue.
                QTRY_VERIFY(!window);
                continue;
            }
            window->btnKapat->click();
            QTRY_VERIFY(!window);
        }
    }
};

// The tests show widgets, so they need the application object this macro creates.
QTEST_MAIN(TstGuiLanguageMenu)
#include "tst_gui_languagemenu.moc"
