// What the tests of incoming e-invoices share: an accounting database (with a general ledger or
// without one) as the controller's connection, the UyumSoft adapter pointed at its stand-in, and
// a received-documents choice that takes the first invoices offered.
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

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vp::test::efimport {

using namespace Qt::StringLiterals;

using vp::test::row;
using vp::test::UiReset;

inline const QString kUser = u"dalgatest"_s;
inline const QString kPassword = u"gelen-parola"_s;
inline const QString kLastKey = u"FATURA Son Alinan Belge No"_s;

// The children of an invoice element as the service keeps them.
inline QByteArray invoiceContent(const TEFFatura &inv)
{
    using namespace vp::uyumsoft;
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
    int take = 2;
    QStringList numbers;
    int offered = 0;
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
        for (int i = 0; i < chosen.size() && i < numbers.size(); ++i)
            chosen[i]->EntBelgeSiraNo = numbers[i];
        return chosen;
    }
};

/// An accounting database as the controller's only connection, the receiving branch 3 and the
/// UyumSoft adapter pointed at the stand-in.
struct Fixture
{
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    vp::test::RecordingInteraction messages;
    QTemporaryDir keys;
    vp::test::EngineConnectionsReset reset;
    QList<TEFLogInfo> logged;
    QStringList chooserCaptions;
    QStringList chooserAnswers;

    bool start(const QString &engine, bool ledger, const QString &url, QString *whyNot)
    {
        db = vp::test::TestDatabase::create(engine, whyNot);
        if (!db)
            return false;
        c = db->connect();
        vp::ensureTable(*c, vp::tables::config());
        vp::ensureTable(*c, vp::tables::sayaclar());
        vp::ensureTable(*c, vp::tables::subeler());
        vp::setEfInteraction(&messages);
        vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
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
        const QString party = u"UNVANI NVARCHAR(200), VD NVARCHAR(100), VDNO NVARCHAR(50), ADRES1 "
                              u"NVARCHAR(200), SEHIR NVARCHAR(50), ULKE NVARCHAR(50), EMAIL "
                              u"NVARCHAR(100), WEB NVARCHAR(100)"_s;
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
            for (const QString &kind : { u"SATIŞ"_s, u"ALIŞ"_s, u"SATIŞ İADE"_s })
                c->execute(u"INSERT INTO FATTUR (TURADI) VALUES (?)"_s, { kind });
            c->execute(u"INSERT INTO KVS_CARI (CARIID, KODU, UNVANI, VDNO) VALUES (17, '0', 'Ege "
                       u"Tur', '987 654 3210')"_s);
        }
        c->execute(u"INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEVDNO) VALUES (3, 'SB3', "
                   u"'123 456 7890')"_s);
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"KVSV4"_s, vp::test::efAdoFor(*db), QString(),
            nullptr, nullptr, u"3"_s, u"Stok"_s));
        if (!ctl)
            return false;
        auto a = std::make_unique<TEFaturaUyumSoft>();
        a->WsdlAdres = url;
        a->UserName = kUser;
        a->Password = kPassword;
        a->Timeout = 30000;
        a->OnLog = [this](const TEFLogInfo &info) { logged.append(info); };
        ctl->setEntegrator(std::move(a));
        return true;
    }

    vp::EfAccountChoice chooser()
    {
        return [this](const QString &caption, const QString &startCode) {
            chooserCaptions << caption + u" / "_s + startCode;
            return chooserAnswers.isEmpty() ? QString() : chooserAnswers.takeFirst();
        };
    }

    QStringList takenUuids() const
    {
        QStringList out;
        for (const TEFLogInfo &info : logged)
            if (info.Islem == u"FaturaAlindi"_s)
                out << info.UUID;
        return out;
    }

    int count(const QString &sql) { return c->scalar(sql).toInt(); }
    QString lastNumber() { return ctl->GetConfigValue(TEFaturaEntegrator::section(), kLastKey); }
};

/// Three incoming invoices from two suppliers, served by the stand-in: a purchase, one with
/// withholding (from a second supplier), a return.
inline std::vector<std::unique_ptr<TEFFatura>> offerSamples(UyumSoftServer &server)
{
    std::vector<std::unique_ptr<TEFFatura>> out;
    QList<UyumSoftServer::Incoming> incoming;
    for (const QString &name : { u"temel-satis-tl"_s, u"ticari-tevkifat"_s, u"temel-iade"_s }) {
        auto inv = vp::test::makeEfSample(name);
        inv->setUUID(vp::NewGuidString());
        // Sent to the park by a supplier: the sample's parties the other way round.
        std::swap(inv->GonderenFirma, inv->AliciFirma);
        if (name == u"ticari-tevkifat"_s) {
            inv->GonderenFirma.Unvani = u"Ada Gıda Ltd. Şti."_s;
            inv->GonderenFirma.setVergiNosu(u"1111111111"_s);
        }
        incoming << UyumSoftServer::Incoming { u"L-"_s + inv->EFaturaNo, invoiceContent(*inv) };
        out.push_back(std::move(inv));
    }
    server.setIncoming(incoming);
    return out;
}

} // namespace vp::test::efimport
