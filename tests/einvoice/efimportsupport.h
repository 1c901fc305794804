// What the tests of incoming e-invoices share: an accounting database (with a general ledger or
// without one) as the controller's connection, the UyumSoft adapter pointed at its stand-in, and
// a received-documents choice that takes the first invoices offered; and the accounting database
// whose received invoices are answered.
#pragma once

#include "core/tabledefs.h"
#include "core/userinteraction.h"
#include "efsamples.h"
#include "einvoice/controller/efimport.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/uyumsoft/tefaturauyumsoft.h"
#include "einvoice/integrators/uyumsoft/uyumsoftcontract.h"
#include "einvoice/integrators/uyumsoft/uyumsoftmapping.h"
#include "einvoice/util/efutils.h"
#include "platform/soap/soapclient.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/testdatabase.h"
#include "tests/support/uyumsoftserver.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace vp::test::efimport {

using namespace Qt::StringLiterals;

using vp::test::row;
using vp::test::UiReset;

// Sets up two kinds of accounting database and puts a controller on each. Fixture::start builds
// the tables, then the controller, then an adapter that logs back into the fixture, while
// offerSamples loads the test server with invoices and ChoosingUi decides which of them are taken.
// AnswerAccounting works in two steps, open and then setUp, because the integrator's settings are
// written through the controller that open creates. Both structs hold the database, the connection
// and the controller, and their last members clear the engine-wide pointers before any of these
// go.
inline const QString kUser = u"dalgatest"_s;
inline const QString kPassword = u"gelen-parola"_s;
inline const QString kLastKey = u"FATURA Son Alinan Belge No"_s;

// The children of an invoice element as the service keeps them.
inline QByteArray invoiceContent(const TEFFatura &inv)
{
    using namespace vp::uyumsoft;
    // The invoice is written as a complete element, and only its children are joined below, so the
    // outer Invoice tag and its attributes are not part of the result.
    const vp::soap::SoapElement e = writeInvoice(
        IntegrationBinding().types, *BuildUyumSoftInvoice(inv), u"Invoice"_s, kServiceNamespace);
    QByteArray out;
    for (const vp::soap::SoapElement &c : e.children)
        out += vp::soap::writeElement(c).toUtf8();
    return out;
}

// The query dialog takes its defaults; the received-documents dialog takes the first `take`
// invoices offered (numbered when asked) and remembers what it was offered.
class ChoosingUi : public vp::EfEngineUi
{
public:
    // An upper limit: with 5 here and three invoices offered, all three are chosen, and with 0
    // none is.
    int take = 2;
    QStringList numbers;
    int offered = 0;
    // The same objects that were offered, not copies. Nothing here deletes them, so they can be
    // read only while their owner keeps the invoices alive.
    QList<TEFFatura *> chosen;
    /// The progress lines shown last, children indented.
    QStringList progress;
    bool editQueryParams(QObject &) override { return true; }
    void showProgress(const EfProgress &p) override { progress = p.flattened(); }
    TEFFaturaListesi chooseInvoices(
        TEFaturaEntegratorBase *, const TEFFaturaListesi &list, const TEFFaturaListesi &) override
    {
        offered = int(list.size());
        chosen = list.mid(0, take);
        // Numbers pair with invoices by position, and the shorter list ends the loop. With two
        // chosen and one number, the first invoice gets it and the second keeps the value it had.
        // The write goes through the pointer, so the caller's invoice changes too.
        for (int i = 0; i < chosen.size() && i < numbers.size(); ++i)
            chosen[i]->EntBelgeSiraNo = numbers[i];
        return chosen;
    }
};

/// The rows of a test on each engine, with the general ledger ("ledger") and without it
/// ("accounts") in the column `ledger`.
inline void addLedgerRows()
{
    // QTest fills a row's values in column order, so the bool streamed in last lands in `ledger`
    // only if the engine column is added first.
    vp::test::addEngineColumn();
    QTest::addColumn<bool>("ledger");
    for (const QString &e : { u"sqlite"_s, u"postgres"_s }) {
        vp::test::newEngineRow(e, "ledger") << true;
        vp::test::newEngineRow(e, "accounts") << false;
    }
}

/// An accounting database as the controller's only connection, the receiving branch 3 and the
/// UyumSoft adapter pointed at the stand-in.
struct Fixture
{
    // Members are destroyed in reverse order, so the database declared first outlives the
    // connection, and the connection outlives the controller that works on the same data.
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    vp::test::RecordingInteraction ui;
    QTemporaryDir keys;
    // Declared after the controller, the connection and `ui`, so its destructor runs before
    // theirs. The engine's static connections and its interaction pointer are cleared while the
    // objects behind them still exist.
    vp::test::EngineConnectionsReset reset;
    QList<TEFLogInfo> logged;
    QStringList chooserCaptions;
    // Answers for chooser(), used up from the front, one for each call.
    QStringList chooserAnswers;

    bool start(const QString &engine, bool ledger, const QString &url, QString *whyNot)
    {
        if (!vp::test::openEfDatabase(engine, db, c, whyNot))
            return false;
        // Registered before the controller is created, so that messages shown during creation are
        // recorded in `ui` and can explain a failed start.
        vp::setEfInteraction(&ui);
        // The key file lives in the fixture's temporary directory, which is deleted together with
        // the fixture.
        vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
        // FATID is a plain key without IDENTITY, so whoever inserts an invoice must bring its
        // number. FATISLID in the lines table below is given by the database.
        c->execute(u"CREATE TABLE FATURA (FATID INT NOT NULL PRIMARY KEY, KAPALI INT, TURADI "
                   u"NVARCHAR(20), SUBEID INT, TUR INT, KURUMTIPI INT, FISTURID INT, FISDURUMID "
                   u"INT, FISHESAPID INT, CARIID INT, TARIH DATETIME, VADE DATETIME, FATNO "
                   u"NVARCHAR(20), UNVANI NVARCHAR(200), ADRES1 NVARCHAR(200), ADRES3 "
                   u"NVARCHAR(100), VD NVARCHAR(100), VDNO NVARCHAR(50), ULKEKODU NVARCHAR(5), "
                   u"DOVIZ NVARCHAR(5), DOVIZKODU NVARCHAR(5), TOPLAM FLOAT, KDV FLOAT, "
                   u"TEVKIFATTOPLAM FLOAT, GTOPLAM FLOAT, DTOPLAM FLOAT, KUR FLOAT, DOVIZKURU "
                   u"FLOAT, FISIVAR INT, BABSHARIC INT, EFATURAACIKLAMA NVARCHAR(1200), "
                   u"EFATURADURUM INT, EFATNO NVARCHAR(16), UUID NVARCHAR(38), EFATTURU INT, "
                   u"EFATURA_ENTREFNO NVARCHAR(100), SIND FLOAT, SIPARISNO NVARCHAR(255), "
                   u"SIPARISTARIHI DATETIME, IRSALIYENO NVARCHAR(100), IRSALIYETARIHI DATETIME, "
                   u"EDEVLETDURUM INT, DEPOID INT, EFATURAZARF NVARCHAR(38))"_s);
        c->execute(u"CREATE TABLE FATISL (FATISLID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, FATID "
                   u"INT, STOKID INT, KDV FLOAT, TEVKANUNKODU NVARCHAR(20), TEVKANUNACIKLAMA "
                   u"NVARCHAR(200), TEVORAN NVARCHAR(10), ACIKLAMA NVARCHAR(400), ADET FLOAT, "
                   u"FADET FLOAT, FBIRIM NVARCHAR(20), BFIYAT FLOAT, FBFIYAT FLOAT, ARATOPLAM "
                   u"FLOAT, SATIRIND FLOAT, URETICIKODU NVARCHAR(50), ALICIKODU NVARCHAR(50), "
                   u"SATICIKODU NVARCHAR(50))"_s);
        // The columns that describe a supplier, shared by MUH_HESAP and KVS_CARI, so that both
        // layouts hold the same party details and differ only in their other columns.
        const QString party = u"UNVANI NVARCHAR(200), VD NVARCHAR(100), VDNO NVARCHAR(50), ADRES1 "
                              u"NVARCHAR(200), SEHIR NVARCHAR(50), ULKE NVARCHAR(50), EMAIL "
                              u"NVARCHAR(100), WEB NVARCHAR(100)"_s;
        // The flag decides which tables exist at all: MUH_HESAP and the QMUH_FATURA view with a
        // ledger, KVS_CARI and FATTUR without one. Both branches store the known supplier under id
        // 17 with the same spaced tax number, so a test can expect the same id in either layout.
        if (ledger) {
            c->execute(u"CREATE TABLE MUH_HESAP (HESAPID INT NOT NULL PRIMARY KEY, UCHESAP INT, "
                       u"FAALIYETICI INT, HESAPTIPID NVARCHAR(10), ACIKLAMA NVARCHAR(200), KODU "
                       u"NVARCHAR(50), DOVIZ NVARCHAR(5), "_s
                + party + u")"_s);
            c->execute(u"CREATE VIEW QMUH_FATURA AS SELECT * FROM FATURA"_s);
            // The supplier of the first invoice is known, its tax number stored with blanks.
            c->execute(u"INSERT INTO MUH_HESAP (HESAPID, KODU, UNVANI, VDNO, ADRES1) VALUES (17, "
                       u"'320.01.001', 'Ege Tur', '987 654 3210', 'Eski adres')"_s);
        } else {
            c->execute(u"CREATE TABLE KVS_CARI (CARIID INT NOT NULL PRIMARY KEY, TIP NVARCHAR(10), "
                       u"KODU NVARCHAR(50), "_s
                + party + u")"_s);
            c->execute(u"CREATE TABLE FATTUR (TURADI NVARCHAR(20) NOT NULL PRIMARY KEY)"_s);
            // TURADI is the primary key, so these three kinds exist once each and inserting one of
            // them again would fail.
            for (const QString &kind : { u"SATIŞ"_s, u"ALIŞ"_s, u"SATIŞ İADE"_s })
                c->execute(u"INSERT INTO FATTUR (TURADI) VALUES (?)"_s, { kind });
            c->execute(u"INSERT INTO KVS_CARI (CARIID, KODU, UNVANI, VDNO) VALUES (17, '0', 'Ege "
                       u"Tur', '987 654 3210')"_s);
        }
        // This tax number is stored with blanks as well, like the supplier's. The row is in place
        // before the controller is created for branch 3.
        c->execute(u"INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEVDNO) VALUES (3, 'SB3', "
                   u"'123 456 7890')"_s);
        // The arguments are evaluated before the call, and efAdoFor registers the server settings
        // as it builds the string. They are therefore known when the controller is created.
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"KVSV4"_s, vp::test::efAdoFor(*db), QString(),
            nullptr, nullptr, u"3"_s, u"Stok"_s));
        // `db` is already set here, so VP_START_FIXTURE reports this as a failure and not as a
        // missing engine. `whyNot` is not filled in, which leaves the messages recorded by `ui` as
        // the explanation.
        if (!ctl)
            return false;
        auto a = std::make_unique<TEFaturaUyumSoft>();
        a->WsdlAdres = url;
        a->UserName = kUser;
        a->Password = kPassword;
        a->Timeout = 30000;
        // The callback keeps a pointer to this fixture, so the fixture must stay at the same
        // address while the adapter can still log.
        a->OnLog = [this](const TEFLogInfo &info) { logged.append(info); };
        // Ownership passes to the controller and `a` is null afterwards, so the address, the login
        // and the log callback are all set before this.
        ctl->setEntegrator(std::move(a));
        return true;
    }

    vp::EfAccountChoice chooser()
    {
        // Each call is noted as "caption / start code" and takes the next answer. With one answer
        // prepared, the first call returns it and the second returns a null string. The function
        // captures this fixture and must not be called after it is gone.
        return [this](const QString &caption, const QString &startCode) {
            chooserCaptions << caption + u" / "_s + startCode;
            return chooserAnswers.isEmpty() ? QString() : chooserAnswers.takeFirst();
        };
    }

    QStringList takenUuids() const
    {
        // Keeps the order in which the entries were logged and does not remove duplicates, so an
        // invoice logged as taken twice appears twice.
        QStringList out;
        for (const TEFLogInfo &info : logged)
            if (info.Islem == u"FaturaAlindi"_s)
                out << info.UUID;
        return out;
    }

    // A null result or text that is not a number also comes back as 0.
    int count(const QString &sql) { return c->scalar(sql).toInt(); }
    QString lastNumber() { return ctl->GetConfigValue(TEFaturaEntegrator::section(), kLastKey); }
};

/// Three incoming invoices from two suppliers, served by the stand-in: a purchase, one with
/// withholding (from a second supplier), a return.
inline std::vector<std::unique_ptr<TEFFatura>> offerSamples(UyumSoftServer &server)
{
    // The caller owns the invoices returned. The server is given only their serialized bytes, so
    // changing a returned invoice later does not change what is served.
    std::vector<std::unique_ptr<TEFFatura>> out;
    QList<UyumSoftServer::Incoming> incoming;
    for (const QString &name : { u"temel-satis-tl"_s, u"ticari-tevkifat"_s, u"temel-iade"_s }) {
        auto inv = vp::test::makeEfSample(name);
        // A fresh UUID for each call, set before invoiceContent runs so that the served bytes and
        // the returned object carry the same one.
        inv->setUUID(vp::NewGuidString());
        // Sent to the park by a supplier: the sample's parties the other way round.
        std::swap(inv->GonderenFirma, inv->AliciFirma);
        // This must follow the swap. Set earlier, the name and number would land on the party that
        // then becomes the receiver. The other two invoices keep the sample's own party as their
        // supplier.
        if (name == u"ticari-tevkifat"_s) {
            inv->GonderenFirma.Unvani = u"Ada Gıda Ltd. Şti."_s;
            inv->GonderenFirma.setVergiNosu(u"1111111111"_s);
        }
        // The service's id is the invoice number with "L-" in front, so number X1 is offered as
        // L-X1. The entry is built before the move below, which leaves `inv` null.
        incoming << UyumSoftServer::Incoming { u"L-"_s + inv->EFaturaNo, invoiceContent(*inv) };
        out.push_back(std::move(inv));
    }
    server.setIncoming(incoming);
    return out;
}

} // namespace vp::test::efimport

namespace vp::test {

using namespace Qt::StringLiterals;

/// The accounting program's invoice tables with the e-invoice answer columns, and their views.
inline void createAnswerTables(vp::sql::SqlConnection &c)
{
    // EFATURADURUM falls back to 0 when an insert leaves it out, and so does ONLINE. FATID has no
    // default and must be given.
    c.execute(u"CREATE TABLE FATURA (FATID INT NOT NULL PRIMARY KEY, FATNO NVARCHAR(20), TARIH "
              u"DATETIME, SAAT DATETIME, VADE DATETIME, FISTURID INT, TURADI NVARCHAR(20), "
              u"SUBEID INT, CARIID INT, FISHESAPID INT, MODUL INT, FIPTAL INT, FISDURUMID INT, "
              u"ACIKLAMA NVARCHAR(100), EFATURAACIKLAMA NVARCHAR(1200), EFATURAACIKLAMA2 "
              u"NVARCHAR(250), UUID NVARCHAR(38), EFATNO NVARCHAR(16), EFATURADURUM INT NOT NULL "
              u"DEFAULT 0, EDEVLETDURUM INT, EDEVLET_ILETIMYONTEMI NVARCHAR(20), TOPLAM FLOAT, "
              u"GTOPLAM FLOAT, KDV FLOAT, SIND FLOAT, IND1 FLOAT, IND2 FLOAT, IND3 FLOAT, UNVANI "
              u"NVARCHAR(200), ADRES1 NVARCHAR(200), ADRES2 NVARCHAR(200), ADRES3 NVARCHAR(50), "
              u"VD NVARCHAR(100), VDNO NVARCHAR(50), TEL NVARCHAR(20), FAX NVARCHAR(20), EMAIL "
              u"NVARCHAR(50), WEB NVARCHAR(100), EFATURAZARF NVARCHAR(38), EFATURAINDYOK BIT, "
              u"EFATURA_LOG NVARCHAR(255), EFATURA_SONGONTAR DATETIME, EFATURA_ENTREFNO "
              u"NVARCHAR(100), DOVIZKODU NVARCHAR(5), DOVIZKURU FLOAT, EFATTURU INT, "
              u"EFATURA_CEVAPACK NVARCHAR(150), EFATURA_CEVAPTARIHI DATETIME, EFATURA_CEVAPREFNO "
              u"NVARCHAR(100), EFATURA_CEVAP_UUID NVARCHAR(38), EFATURA_CEVAPNO NVARCHAR(20), "
              u"KDVACIKLAMA NVARCHAR(100), KDVSIZLIKKODU NVARCHAR(20), SIPARISNO NVARCHAR(255), "
              u"SIPARISTARIHI DATETIME, IRSALIYENO NVARCHAR(100), IRSALIYETARIHI DATETIME, "
              u"EFATURA_PKUTUSU NVARCHAR(250), EFATURA_KABULREDNOTU NVARCHAR(250), ONLINE BIT NOT "
              u"NULL DEFAULT 0, ONLINE_WEBADRES NVARCHAR(100), ONLINE_ODEMESEKLI NVARCHAR(50), "
              u"ONLINE_ODEME_TARIHI DATETIME, ONLINE_GONDERIM_TARIHI DATETIME, "
              u"ONLINE_GONDERIM_TASIYANTURU NVARCHAR(50), ONLINE_GONDERIM_TASIYANKIMLIKNO "
              u"NVARCHAR(50), ONLINE_GONDERIM_TASIYANADI NVARCHAR(100))"_s);
    // Unlike the lines table in Fixture::start, FATISLID is not an identity here, so each inserted
    // line needs its own number.
    c.execute(u"CREATE TABLE FATISL (FATISLID INT NOT NULL PRIMARY KEY, FATID INT, STOKID INT, "
              u"ACIKLAMA NVARCHAR(200), FBIRIM NVARCHAR(50), FADET FLOAT, FBFIYAT FLOAT, KDV "
              u"FLOAT, KDV2 FLOAT, SATIRIND FLOAT, SATIRIND2 FLOAT, ARATOPLAM FLOAT, TEVORAN "
              u"NVARCHAR(5), TEVKDV FLOAT, KDVACIKLAMA NVARCHAR(100), KDVSIZLIKKODU NVARCHAR(20), "
              u"TEVKANUNKODU NVARCHAR(20), TEVKANUNACIKLAMA NVARCHAR(200))"_s);
    c.execute(u"CREATE TABLE STOK (STOKID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(100))"_s);
    c.execute(u"CREATE TABLE QMUH_FISTUR (FISTURID INT NOT NULL PRIMARY KEY, ALANTIPI "
              u"NVARCHAR(10))"_s);
    c.execute(u"CREATE TABLE MUH_HESAP (HESAPID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(50), ADI "
              u"NVARCHAR(200))"_s);
    // The outer join keeps an invoice whose FISHESAPID matches no account, with FATUNVANI null.
    // INDEKTOPLAM counts a missing discount as 0, so SIND 10 with IND1 null gives 10. NTOPLAM has
    // no such guard: GTOPLAM 120 and KDV 20 give 100, but a null in either gives null.
    c.execute(u"CREATE VIEW QMUH_FATURA AS SELECT F.*, M.ADI AS FATUNVANI, ISNULL(F.SIND, 0) + "
              u"ISNULL(F.IND1, 0) AS INDEKTOPLAM, F.GTOPLAM - F.KDV AS NTOPLAM, F.DOVIZKODU AS "
              u"DOVIZ FROM FATURA F LEFT OUTER JOIN MUH_HESAP M ON M.HESAPID = F.FISHESAPID"_s);
    // NTUTAR and SATIRNTUTART are both the stored ARATOPLAM, so they cannot differ in these tests.
    c.execute(u"CREATE VIEW QMUH_FATISL AS SELECT L.*, S.ADI AS STOKADI, L.ARATOPLAM AS NTUTAR, "
              u"L.ARATOPLAM AS SATIRNTUTART FROM FATISL L LEFT OUTER JOIN STOK S ON S.STOKID = "
              u"L.STOKID"_s);
}

/// The accounting program's database as the controller's only one, branch 3 receiving, the
/// supplier account 5 and purchases (51) as the ledger's credit kind; a received invoice is a
/// purchase of its FATURA. The integrator is set up from the settings given.
struct AnswerAccounting
{
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    vp::test::RecordingInteraction ui;
    vp::test::EngineConnectionsReset reset;

    /// The database and the controller on it, before any integrator setting.
    bool open(const QString &engine, QString *whyNot)
    {
        if (!vp::test::openEfDatabase(engine, db, c, whyNot))
            return false;
        createAnswerTables(*c);
        vp::setEfInteraction(&ui);
        // Created with "-1" where Fixture passes "3". Branch 3 is inserted only after the
        // controller exists.
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"KVSV4"_s, vp::test::efAdoFor(*db), QString(),
            nullptr, nullptr, u"-1"_s, u"Stok"_s));
        if (!ctl)
            return false;
        insertRow(*c, u"SUBELER"_s,
            { { u"SUBEID"_s, 3 }, { u"SUBEKODU"_s, u"SB3"_s },
                { u"YAZUNVANI"_s, u"Dalga Su Parkı Turizm A.Ş."_s }, { u"SUBEVD"_s, u"Konak"_s },
                { u"SUBEVDNO"_s, u"1234567890"_s }, { u"ADRES1"_s, u"Sahil Cad. 12"_s },
                { u"IL"_s, u"İzmir"_s }, { u"ILCE"_s, u"Konak"_s },
                { u"EFATURA_PREFIKS"_s, u"KVS"_s },
                { u"EFATURA_GONETIKET"_s, u"urn:mail:defaultgb@dalgapark.example"_s },
                { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultpk@dalgapark.example"_s } });
        insertRow(*c, u"QMUH_FISTUR"_s, { { u"FISTURID"_s, 51 }, { u"ALANTIPI"_s, u"ALACAK"_s } });
        // A FATURA row with FISHESAPID 5 shows this ADI as its FATUNVANI through the QMUH_FATURA
        // view.
        insertRow(*c, u"MUH_HESAP"_s,
            { { u"HESAPID"_s, 5 }, { u"KODU"_s, u"320.001"_s },
                { u"ADI"_s, u"Toptan Havlu Tekstil Ltd. Şti."_s } });
        return true;
    }

    /// The integrator in use with the settings given, set up from them.
    bool setUp(const QMap<QString, QString> &settings)
    {
        const QString s = TEFaturaEntegrator::section();
        // Written before the caller's settings, so a test that passes the same key with another
        // value overrides it. SetupIntegrator comes last, once every setting is stored.
        ctl->SetConfigValue(s, u"Entegrator Kullaniliyor"_s, u"1"_s);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            ctl->SetConfigValue(s, it.key(), it.value());
        return ctl->SetupIntegrator(true);
    }

    /// The state and answer columns of an invoice row, as texts.
    QStringList answerRow(int fatId)
    {
        // `q` is a reference to a query the connection hands out, not a local object, so leaving
        // this function does not end it. That is why finish() is called below, also when no row
        // was found.
        QSqlQuery &q = c->query(u"SELECT EFATURADURUM, EFATURA_LOG, EFATURA_CEVAPREFNO, "
                                u"EFATURA_CEVAPNO, EFATURA_CEVAP_UUID, EFATURA_CEVAPTARIHI, "
                                u"EFATURA_KABULREDNOTU, EFATURA_CEVAPACK FROM FATURA WHERE FATID "
                                u"= ?"_s,
            { fatId });
        // Stays empty when there is no such invoice; otherwise it has eight entries in the order
        // of the SELECT. A null column reads "<null>", which keeps it apart from an empty text.
        QStringList out;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << (q.isNull(i) ? u"<null>"_s : q.value(i).toString());
        q.finish();
        return out;
    }
    QVariant value(const QString &column, int fatId)
    {
        // A column name cannot be a bound parameter, so it is joined into the statement and must
        // name a column of FATURA. The id is bound.
        return c->scalar(u"SELECT "_s + column + u" FROM FATURA WHERE FATID = ?"_s, { fatId });
    }
};

} // namespace vp::test
