// The client of the maker's web service against a stand-in on 127.0.0.1.
#include "remote/nemraservissoap.h"
#include "tests/support/nemraservisserver.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using vp::remote::EFaturaFirmalar;
using vp::remote::GetNemraServisSoap;
using vp::test::NemraServisServer;

// Checks the SOAP client end to end over local HTTP, with one server shared by all the tests. The
// server is started and filled once, and its fault and bad date are cleared before each run. Each
// test builds its own service object, calls it and compares the decoded records or the thrown
// error.
class TstNemraServis : public QObject
{
    Q_OBJECT

    NemraServisServer m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // The first two dates are one second apart across midnight, so a query from 5 March must
        // drop 23:59:59 and keep 00:00:00. The second record has no code or type, and the third
        // needs XML escaping.
        m_server.setFirmalar({
            { u"1111111111"_s, u"Çınar Turizm A.Ş."_s, u"urn:mail:defaultpk@cinar.com.tr"_s,
                u"ozel"_s, QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59)) },
            { u"22222222222"_s, u"Ayşe Yılmaz"_s, {}, {},
                QDateTime(QDate(2024, 3, 5), QTime(0, 0)) },
            { u"3333333333"_s, u"Belediye <Su> & Park"_s, u"urn:mail:pk@bld.gov.tr"_s, u"kamu"_s,
                QDateTime(QDate(2024, 3, 19), QTime(14, 30, 5)) },
        });
    }
    void init()
    {
        // Qt Test calls this before every test function and data row, so a fault set by one test
        // can't reach the next.
        m_server.setFault({});
        m_server.setBadDate({});
    }

    // The whole list and the list from a day on, posted to the address or found through the
    // service description; both time-outs are the contract's.
    void users_data()
    {
        QTest::addColumn<bool>("useWsdl");
        QTest::newRow("address") << false;
        QTest::newRow("description") << true;
    }
    void users()
    {
        QFETCH(bool, useWsdl);
        auto service = GetNemraServisSoap(useWsdl, useWsdl ? m_server.wsdlUrl() : m_server.url());
        QCOMPARE(service->client().connectTimeout, 720000);
        QCOMPARE(service->client().receiveTimeout, 720000);
        const QList<EFaturaFirmalar> all = service->GetEFaturaFirma();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].VDNO, u"1111111111"_s);
        QCOMPARE(all[0].UNVANI, u"Çınar Turizm A.Ş."_s);
        QCOMPARE(all[0].KODU, u"urn:mail:defaultpk@cinar.com.tr"_s);
        QCOMPARE(all[0].TIPI, u"ozel"_s);
        QCOMPARE(all[0].KAYITTARIHI.date(), QDate(2024, 3, 4));
        // QString's equality treats null and empty alike, so either passes here.
        QCOMPARE(all[1].KODU, QString());
        QCOMPARE(all[2].UNVANI, u"Belediye <Su> & Park"_s);

        const QList<EFaturaFirmalar> recent = service->GetEFaturaFirmaTarihli(2024, 3, 5);
        QCOMPARE(recent.size(), 2);
        QCOMPARE(recent[0].VDNO, u"22222222222"_s);
        QCOMPARE(recent[1].KAYITTARIHI, QDateTime(QDate(2024, 3, 19), QTime(14, 30, 5)));
        QVERIFY2(m_server.refusals().isEmpty(), qPrintable(m_server.refusals().join(u'\n')));
        // Only the last two calls are compared, so entries left by an earlier data row don't
        // matter. Month 3 and day 5 are expected padded, as 03-05.
        QCOMPARE(m_server.calls().mid(m_server.calls().size() - 2),
            QStringList({ u"GetEFaturaFirma"_s, u"GetEFaturaFirmaTarihli 2024-03-05"_s }));
    }

    // A fault, a transport error and an unreadable answer reach the caller with their text.
    void failures()
    {
        auto service = GetNemraServisSoap(false, m_server.url());
        m_server.setFault(u"Veritabanı bağlantısı yok"_s);
        try {
            service->GetEFaturaFirma();
            // Reached only when the call returns normally; QFAIL then ends the test.
            QFAIL("no fault");
        } catch (const vp::soap::SoapFault &e) {
            QCOMPARE(e.faultString(), u"Veritabanı bağlantısı yok"_s);
        }
        // The fault has to go first, so that the next answer is a list carrying the bad date.
        m_server.setFault({});
        m_server.setBadDate(u"05.03.2024"_s);
        try {
            service->GetEFaturaFirma();
            QFAIL("bad date read");
        } catch (const vp::soap::SoapError &e) {
            QVERIFY2(e.message().contains(u"05.03.2024"_s), qPrintable(e.message()));
        }
        // Port 1 is expected to have no listener, so the connection itself fails.
        auto nowhere = GetNemraServisSoap(false, u"http://127.0.0.1:1/NemraWs/NemraServis.asmx"_s);
        QVERIFY_THROWS_EXCEPTION(vp::soap::SoapError, nowhere->GetEFaturaFirma());
    }
};

QTEST_GUILESS_MAIN(TstNemraServis)
#include "tst_nemraservis.moc"
