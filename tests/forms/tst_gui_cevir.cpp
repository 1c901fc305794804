// The "Auto Translate" window: the Turkish row is added to the languages at show, and a phrase
// is translated with the chosen languages or shown as typed when the service gives nothing.
#include "core/tabledefs.h"
#include "forms/gui/tfcevir.h"
#include "forms/onlinetranslation.h"
#include "tests/forms/translationsupport.h"
#include "tests/support/localhttpserver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// Drives the translation window through its own widgets, with a local HTTP server answering as the
// translation service. The language table is first cut down to English and the service address is
// written to the configuration, then the window is built and shown. Three clicks follow in order:
// no source language, a phrase the server knows, and a phrase it answers with an empty body.
class TstGuiCevir : public QObject
{
    Q_OBJECT

private slots:
    void translatesAPhrase_data() { vp::test::engineRows("dictionary"); }
    void translatesAPhrase()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
        VP_VERIFY_SQL(vp::ensureTable(sdm.DBSetup, vp::tables::langcode()));
        // Leaves English as the sole row, so the Turkish row found after show() must have been
        // added by the window.
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"DELETE FROM LANGCODE"_s));
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('EN', 'ENGLISH')"_s));
        vp::test::LocalHttpServer server;
        QVERIFY(server.start([](const vp::test::HttpRequest &request) {
            vp::test::HttpReply r;
            r.contentType = "application/json";
            // Phrases other than Kasa get a reply without a body, which the last translation below
            // relies on.
            if (request.path.contains("q=Kasa"))
                r.body = "{\"translatedText\": \"Cash desk\"}";
            return r;
        }));
        const QString s = QString::fromUtf16(vp::translationsettings::Section);
        // Written before the window is built, so that its requests go to the local server, where
        // they can be read back.
        sdm.WriteConfigValue(
            s, QString::fromUtf16(vp::translationsettings::GoogleHost), server.url({}));

        TFCevir window(sdm, nullptr);
        window.show();
        QCOMPARE(window.windowTitle(), u"Auto Translate"_s);
        QVERIFY(window.rbGoogle->isChecked());
        QCOMPARE(window.cbKaynak->count(), 2);
        QCOMPARE(
            sdm.DBSetup.scalar(u"SELECT LANGNAME FROM LANGCODE WHERE LANGCODE = 'TR'"_s).toString(),
            u"TURKISH"_s);

        // Without a source language the command stops with its message.
        window.edKelime->setText(u"Kasa"_s);
        // Index -1 means no selection. The target is set, so the source alone is missing.
        window.cbKaynak->setCurrentIndex(-1);
        window.cbHedef->setCurrentIndex(window.cbHedef->findData(u"EN"_s));
        window.btncevir->click();
        QCOMPARE(fx.ui.messages, QStringList(u"Hangi Dilden Çevirileceğini Seçiniz!"_s));
        QVERIFY(window.edCeviri->text().isEmpty());

        window.cbKaynak->setCurrentIndex(window.cbKaynak->findData(u"TR"_s));
        window.btncevir->click();
        QCOMPARE(window.edCeviri->text(), u"Cash desk"_s);
        // The query is the part after '?'; value(1) gives an empty array instead of failing when
        // there is none.
        const QUrlQuery q(
            QString::fromLatin1(server.requests().constLast().path.split('?').value(1)));
        QCOMPARE(q.queryItemValue(u"source"_s), u"TR"_s);
        QCOMPARE(q.queryItemValue(u"target"_s), u"EN"_s);

        // Nothing back: the typed phrase stands in the translation box.
        window.edKelime->setText(u"Folyo"_s);
        // The box still holds "Cash desk" here, so the check also shows that the old translation
        // is replaced.
        window.btncevir->click();
        QCOMPARE(window.edCeviri->text(), u"Folyo"_s);

        window.SpeedButton1->click();
        QVERIFY(window.isHidden());
    }
};

QTEST_MAIN(TstGuiCevir)
#include "tst_gui_cevir.moc"
