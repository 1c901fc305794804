// The language menu and the language definitions screen: the approval switch toggles its setting,
// the Google switch is shown by the screen's check box and the menu action alike.
#include "core/tabledefs.h"
#include "forms/gui/formopener.h"
#include "forms/gui/languagemenu.h"
#include "forms/languagetools.h"
#include "tests/forms/translationsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {
QAction *action(QMenu &menu, const QString &name) { return menu.findChild<QAction *>(name); }
} // namespace

class TstGuiLanguageMenu : public QObject
{
    Q_OBJECT

private slots:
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
    void approvalToggles()
    {
        QFETCH(QString, engine);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, third);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"LANG"_s, u"Textlerin Tercumesini Onaylat"_s, first);
        vp::gui::FormOpener opener(sdm);
        QMenu menu;
        vp::gui::fillLanguageMenu(&menu, opener);
        QAction *approve = action(menu, u"MesajlarinTercumesiniOnaylat"_s);
        QVERIFY(approve);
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
        Q_EMIT menu.aboutToShow();
        QCOMPARE(approve->isChecked(), third == u"1"_s);
    }

    void googleSwitch_data() { vp::test::engineRows(); }
    void googleSwitch()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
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
        QVERIFY(!menu.actions().contains(google));
        Q_EMIT menu.aboutToShow();
        QVERIFY(google->isChecked());

        TFLangCode screen(sdm, nullptr);
        screen.show();
        QCOMPARE(screen.windowTitle(), u"Dil Tanimlari"_s);
        QVERIFY(screen.cbGoogle->isChecked());
        QVERIFY(screen.tDBG.isActive());
        QVERIFY(screen.tDBG.locate(u"LANGCODE"_s, u"EN"_s));

        screen.cbGoogle->click();
        QVERIFY(!vp::googleTranslationOn(sdm));
        Q_EMIT menu.aboutToShow();
        QVERIFY(!google->isChecked());
    }
};

QTEST_MAIN(TstGuiLanguageMenu)
#include "tst_gui_languagemenu.moc"
