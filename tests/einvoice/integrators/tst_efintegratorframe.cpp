// The adapter frame: the integrator names that choose the adapters, and the address a service
// getter may use when none is set.
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "einvoice/util/eferror.h"
#include "tests/einvoice/engine/efenginesupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The two data-driven tests cover the two choices the frame makes: which adapter a name gives, and
// which address is used when the adapter's own is empty. Both treat an exception as an expected
// result for some rows.
class TestEfIntegratorFrame : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first row, so registration is done by the time
    // CreateIntegratorByName() is asked.
    void initTestCase() { vp::registerIntegratorAdapters(); }

    void adapterByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayName");
        // An empty message marks a row that must give an adapter; a filled one must abort, and its
        // displayName is not looked at.
        QTest::addColumn<QString>("message");
        QTest::newRow("upper") << u"ENTEGRASYON"_s << u"GİB Entegrasyon"_s << QString();
        QTest::newRow("any case, blanks")
            << u" Entegrasyon "_s << u"GİB Entegrasyon"_s << QString();
        // The name goes in as "edm" and comes back as "EDM"; the blank at the end of the text is
        // compared too.
        QTest::newRow("EDM") << u"edm"_s << QString()
                             << u"EDM Entegratörü Listede var ancak şu an desteklenmiyor! "_s;
        QTest::newRow("unknown") << u"gibx"_s << QString()
                                 << u"GIBX Entegratörü desteklenmiyor! "_s;
    }

    void adapterByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, displayName);
        QFETCH(QString, message);
        vp::test::RecordingInteraction ui;
        vp::test::EngineConnectionsReset reset;
        vp::setEfInteraction(&ui);
        std::unique_ptr<TEFaturaEntegratorBase> adapter;
        bool aborted = false;
        // The refusal is shown through the interaction and then leaves as SilentAbort. The flag
        // keeps that apart from a plain null result.
        try {
            adapter = CreateIntegratorByName(name);
        } catch (const vp::SilentAbort &) {
            aborted = true;
        }
        if (message.isEmpty()) {
            QVERIFY(adapter);
            QCOMPARE(adapter->EntegratorAdi(), displayName);
            // The constructor's defaults of the frame: progress shown, nothing else switched on.
            QVERIFY(adapter->ShowProgressDialog);
            QVERIFY(!adapter->YanittaBilgiDoldur);
            QVERIFY(!adapter->UygulamaYanitiAlModu());
            QVERIFY(!adapter->XMLveUBL_TRCiftDestek);
            QVERIFY(ui.messages.isEmpty());
        } else {
            QVERIFY(aborted);
            QCOMPARE(ui.messages, QStringList { message });
        }
    }

    void serviceAddress_data()
    {
        QTest::addColumn<QString>("address");
        // The enum travels as an int and is cast back in serviceAddress().
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("builtIn");
        QTest::addColumn<bool>("testMode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");
        const int builtIn = int(vp::EfEmptyAddress::BuiltIn);
        const int testOnly = int(vp::EfEmptyAddress::TestOnly);
        const int required = int(vp::EfEmptyAddress::Required);
        const QString given = u"https://ws.example/svc"_s;
        const QString standard = u"https://test.example/svc"_s;
        const QString missing = u"Deneme servis adresi tanımlı değil."_s;
        // The blank before the given address is trimmed, and the built-in one is ignored even
        // under TestOnly outside test mode.
        QTest::newRow("given wins")
            << u" "_s + given << testOnly << standard << false << given << QString();
        QTest::newRow("built-in in production")
            << QString() << builtIn << standard << false << standard << QString();
        QTest::newRow("test endpoint in test mode")
            << QString() << testOnly << standard << true << standard << QString();
        // Two blanks count as empty. The row above differs in test mode alone: there the same rule
        // yields the built-in address.
        QTest::newRow("no test endpoint in production")
            << u"  "_s << testOnly << standard << false << QString()
            << u"Deneme servis adresi tanımlı değil. Canlı kullanımda test sistemine gönderim "
               u"yapılmaz."_s;
        // Required ignores the built-in address although one is passed and test mode is on.
        QTest::newRow("required") << QString() << required << standard << true << QString()
                                  << missing;
        // BuiltIn with nothing built in ends in the same error as Required.
        QTest::newRow("empty built-in setting")
            << QString() << builtIn << QString() << false << QString() << missing;
    }

    void serviceAddress()
    {
        QFETCH(QString, address);
        QFETCH(int, rule);
        QFETCH(QString, builtIn);
        QFETCH(bool, testMode);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        // Overriding the name is enough to create an adapter; the expected error texts begin with
        // that name.
        struct Deneme : TEFaturaEntegratorBase
        {
            QString EntegratorAdi() const override { return u"Deneme"_s; }
        } adapter;
        adapter.TestMode = testMode;
        try {
            const QString got
                = vp::efServiceAddress(adapter, address, vp::EfEmptyAddress(rule), builtIn);
            // Error rows have an empty expected address, so without this check an empty return in
            // place of the exception would pass.
            QVERIFY2(error.isEmpty(), qPrintable(got));
            QCOMPARE(got, expected);
        } catch (const vp::EfError &e) {
            // A row that expects an address has an empty error, so an unexpected exception fails
            // here.
            QCOMPARE(e.message(), error);
        }
    }
};

QTEST_GUILESS_MAIN(TestEfIntegratorFrame)
#include "tst_efintegratorframe.moc"
