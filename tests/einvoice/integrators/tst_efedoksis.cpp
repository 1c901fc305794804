// The EdokSis adapter against a stand-in of the integrator's invoice service on 127.0.0.1 that
// checks each request as the service's contract describes it (names, namespaces, order,
// required fields and their types, the SOAPAction and the credentials block): the invoice copied
// into the service's records with the amounts of its UBL-TR document, the test parties on a copy,
// fetched invoices and application responses built back and marked, statuses, answers and the
// registered users, the masked copies, and every kind of failure reaching the invoice as its
// error text, a progress line and a log row.
#include "core/tabledefs.h"
#include "efsamples.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/edoksis/tefaturaedoksis.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "platform/soap/soapclient.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/edoksisserver.h"
#include "tests/support/testdatabase.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using vp::test::EdokSisServer;
using Mode = EdokSisServer::Mode;

namespace {

const QString kUser = u"dalgapark.edoksis"_s;
const QString kPassword = u"Ed0k!sifre"_s;

// The adapter under test with its settings read from memory instead of a configuration table. The
// callback captures this, so an Adapter is used where it was constructed and not copied or moved.
class Adapter : public TEFaturaEdokSis
{
public:
    // Overrides by setting key. A key missing here gives the default that the adapter passed in,
    // so a test inserts only what it wants to differ, as the test mode case does with the
    // receiver's title.
    QHash<QString, QString> settings;
    Adapter()
    {
        // The hash is looked up at the time of each read, so a test can still insert a setting
        // after construction, as long as it does so before the adapter asks for it.
        OnReadSetting
            = [this](const QString &key, const QString &def) { return settings.value(key, def); };
    }
};

// A dollar invoice with VAT at 20 % and at 10 % and a discount on one of its lines.
std::unique_ptr<TEFFatura> dollarInvoice()
{
    // Starts from the shared commercial dollar sample and replaces its state, sender mailbox,
    // lines and note, so the numbers checked in the tests are those written here and not those of
    // the sample.
    auto f = vp::test::makeEfSample(u"ticari-satis-usd"_s);
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    f->GonderenFirma.PostaKutusu = u"urn:mail:defaultgb@dalgapark.example"_s;
    f->FaturaDetaylari().clear();
    // 40 pieces at 12.5 make 500; the 10 % discount set on the next line takes off 50 and leaves
    // the 450 given here. The send test expects exactly these figures: 500 as the base, 50 as the
    // amount and 10 as the rate.
    f->AddFaturaDetay(vp::test::efSampleLine(u"Acenta grup girişi"_s, 40, 12.5, 450, 20));
    // last() refers to the line just added, so the discount and the note have to be set before the
    // next AddFaturaDetay.
    f->FaturaDetaylari().last().IndirimOran = 10;
    f->FaturaDetaylari().last().Aciklama = u"Grup indirimi"_s;
    f->AddFaturaDetay(vp::test::efSampleLine(u"Dolap kiralama"_s, 40, 1.25, 50, 20));
    // The only line at 10 %. With two lines at 20 % before it, the invoice has three lines but two
    // VAT rates, which is why the send test expects three line taxes and two tax subtotals.
    f->AddFaturaDetay(vp::test::efSampleLine(u"Yiyecek paketi"_s, 10, 7.35, 73.5, 10));
    // Comes after the last line and its discount are in place, because it is handed the invoice as
    // it stands at that moment.
    vp::test::efSampleTotal(*f);
    // The line break is CR LF on purpose: the send test splits on it and expects two separate
    // notes in the request.
    f->Aciklama = u"Rezervasyon 2024/117\r\nÖdeme 30 gün"_s;
    return f;
}

// Reduces calls to their operation names in the order received, so one comparison checks which
// operations were called, how often and in what order.
QStringList operations(const QList<EdokSisServer::Call> &calls)
{
    QStringList names;
    for (const EdokSisServer::Call &c : calls)
        names << c.operation;
    return names;
}

// A file that can't be opened reads as empty, the same as an empty file. A test that checks for
// something being absent from a file must therefore first check that something expected is
// present.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The tests share one server and one program folder for the whole run. A typical test sets the
// server's mode or data, takes count(), calls the adapter and then examines since(before), so it
// sees only its own requests. Those with a _data twin run once per row, and the rows named after
// an engine repeat the test for each database engine.
class TestEfEdokSis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void registeredByName();
    void everyRecordInItsPlace();
    void send_data() { vp::test::engineRows("send"); }
    void send();
    void testModeSendsTheTestPartiesOnACopy();
    void parties_data();
    void parties();
    void sendFailures_data();
    void sendFailures();
    void addressRefused_data();
    void addressRefused();
    void outgoingStatus_data();
    void outgoingStatus();
    void incomingStatus();
    void fetchAndMark_data() { vp::test::engineRows("fetch"); }
    void fetchAndMark();
    void fetchRefusedOrEmpty();
    void applicationResponses();
    void answer_data();
    void answer();
    void registeredUsers();
    void fromTheControllerSettings_data() { vp::test::engineRows("controller"); }
    void fromTheControllerSettings();

private:
    void configure(Adapter &a) const;
    // Takes the count noted before the adapter was called and returns the calls received after it.
    // The result is a new list, so callers either keep the list or copy the one Call they need out
    // of it.
    QList<EdokSisServer::Call> since(int before) const { return m_server->calls().mid(before); }
    // The narrowing to int matches the parameter of since() and the plain comparisons in the
    // tests.
    int count() const { return int(m_server->calls().size()); }
    // Without a progress dialog this gives an empty list. Tests that go on to last() rely on the
    // adapter having written at least one line by then.
    static QStringList progress(const TEFaturaEntegratorBase &a)
    {
        return a.ProgressDialog() ? a.ProgressDialog()->flattened() : QStringList();
    }
    // Checks that the server found nothing to object to in each request and accepted its
    // credentials. The operation name goes into the message, because a test may pass several calls
    // at once.
    static void checkContract(const QList<EdokSisServer::Call> &calls)
    {
        for (const EdokSisServer::Call &c : calls) {
            QVERIFY2(c.refusal.isEmpty(), qPrintable(c.operation + u": "_s + c.refusal));
            QVERIFY(c.authenticated);
        }
    }

    // Serves as the program folder, under which the adapter writes its copies of requests and
    // answers; it is removed with its contents when the test object is destroyed.
    QTemporaryDir m_folder;
    std::unique_ptr<EdokSisServer> m_server;
};

// Runs once before all tests. The program folder has to be set before an adapter writes its first
// copy, and the server must be running before configure() hands out its address.
void TestEfEdokSis::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    // The server is told the adapter's default namespace and the test credentials, so a request in
    // another namespace or with another user doesn't match what it expects.
    m_server
        = std::make_unique<EdokSisServer>(TEFaturaEdokSis::namespaceDefault(), kUser, kPassword);
    QVERIFY(m_server->start());
}

// Qt Test calls this before each test function and again before each data row. Without it a
// Refusal or Fault set for one row would still be in force in the next; the controller test, for
// instance, sends without setting a mode and expects success.
void TestEfEdokSis::init() { m_server->reset(); }

// Gives an adapter what it needs to reach the server. Tests that want another address, test mode
// or a shorter timeout change it after this call, since it would overwrite an earlier address or
// timeout.
void TestEfEdokSis::configure(Adapter &a) const
{
    a.WsdlAdres = m_server->wsdlUrl();
    a.UserName = kUser;
    a.Password = kPassword;
    // Long enough that a slow machine doesn't turn a normal answer into a timeout. Only the
    // Silence row of sendFailures lowers it, because there the timeout itself is what is tested.
    a.Timeout = 60000;
}

void TestEfEdokSis::registeredByName()
{
    // The adapters have to be registered before NewIntegrator can create one by its class name.
    vp::registerIntegratorAdapters();
    for (const QString &name : { u"EDOKSIS"_s, u"EDOKSİS"_s }) {
        auto adapter = NewIntegrator(vp::IntegratorClassName(name));
        // The cast gives null both for a missing adapter and for one of another class, so this
        // single check guards the calls through the pointer below.
        QVERIFY2(dynamic_cast<TEFaturaEdokSis *>(adapter.get()), qPrintable(name));
        QCOMPARE(adapter->EntegratorAdi(), u"Edoksis"_s);
        QVERIFY(adapter->UygulamaYanitiAlModu());
        // The test service's address receives the credentials: never over plain HTTP.
        QVERIFY(adapter->TestGidenWsdl().startsWith(u"https://"_s));
        QVERIFY(adapter->TestGelenWsdl().endsWith(u"/FaturaService.asmx?WSDL"_s));
    }
}

// Fills the service's records by hand and sends them through the service object, without an
// invoice or the adapter's conversion. It shows that nested, optional and repeated records are
// written under the right names, in the right order and at the right depth. The expected values
// below are the ones assigned here, followed by their element path.
void TestEfEdokSis::everyRecordInItsPlace()
{
    using namespace vp::edoksis;
    Adapter a;
    configure(a);
    // Has to follow configure(): this call throws when the address is missing or refused, as
    // addressRefused shows.
    auto service = a.GetEFaturaService();
    // A fixed moment in UTC keeps the request the same whatever the time zone of the machine.
    const QDateTime when(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());
    ZarfGonderGirdi g;
    g.Kimlik = Kimlik { u"urn:mail:defaultgb@dalgapark.example"_s, kUser, kPassword };
    Mukellef m;
    m.KimlikNO = u"1234567890"_s;
    m.TarafKimlikleri = QList<TarafKimlikleri> { { u"MERSISNO"_s, u"0123"_s } };
    m.Kasaba = u"Alsancak"_s;
    Taraf t;
    t.KimlikNO = u"9876543210"_s;
    t.Etiket = u"urn:mail:defaultpk@egetur.example"_s;
    // A guid left empty still travels, as an empty element.
    g.Zarf = GidenZarf { QString(), m, t };
    GidenFatura f;
    f.FaturaETTN = u"3F2504E0-4F89-11D3-9A0C-0305E82C0002"_s;
    // One rate record is assigned to both fields through the chained assignment, so the tax rate
    // and the pricing rate are equal here.
    f.VergiKuru = f.FiyatlandirmaKuru = Kur { u"USD"_s, u"USD"_s, when, 30.5, u"TRY"_s };
    // The values are positional, so their order must follow the record's declaration. The fourth
    // one, 1, is the SureBirimi that is checked in the request below; the 30 before it would show
    // up there if the two were swapped.
    f.FaturaDonemi = Donem { when, when.addDays(30), 30, 1, u"Haziran"_s };
    f.OdemeKosulu = OdemeKosulu { u"30 gün"_s, 1.5, 0, 100, when.addDays(30) };
    f.OdemeSekilleri = QList<FaturaOdemeSekli> { { u"42"_s, {}, when, {}, u"TR00"_s, {}, {}, {} } };
    FaturaDokumanlari doc;
    doc.BelgeTipi = u"XSLT"_s;
    // Here the period starts and ends at the same moment and has no description, the other extreme
    // to the invoice's period of 30 days above.
    doc.GecerlilikDonemi = Donem { when, when, 0, 0, {} };
    doc.Yayinlayan = m;
    f.Dokumanlar = QList<FaturaDokumanlari> { doc };
    f.Genisletmeler = QList<Genisletme> { { u"ANAHTAR"_s, u"deger"_s } };
    f.Notlar = QStringList { u"not"_s };
    f.OdenecekTutar_ParaBirimi = u"USD"_s;
    // Inner records are completed before they are assigned to the outer ones: the parcel and the
    // note go into the shipment, the shipment into extra and extra into the invoice. A change made
    // to a local after its assignment would not reach the request.
    FaturaUBLTR12 extra;
    extra.FaturaTipiOzel = u"OZEL"_s;
    extra.HizmetAlanTaraf = m;
    Sevkiyat shipment;
    shipment.SevkiyatID = u"S1"_s;
    shipment.TeslimatAdresi
        = Adres { {}, {}, u"Sahil Cad."_s, {}, u"İzmir"_s, {}, {}, {}, {}, {}, {}, {} };
    Irsaliye note;
    note.ID = u"IRS-55"_s;
    note.Iletisim = Iletisim { u"0232"_s, {}, {} };
    shipment.Irsaliye = note;
    SevkiyatGonderi parcel;
    parcel.BrutAgirlik = 12.5;
    // An address record that is present but has no field filled in, in contrast to the delivery
    // address above, which has two.
    parcel.SonCikisLimani = Adres();
    shipment.Gonderi = parcel;
    shipment.TeslimatKosullari = QList<TeslimatKosulu> { { u"FOB"_s, {}, 3 } };
    extra.Sevkiyatlar = QList<Sevkiyat> { shipment };
    extra.ToplamIskonto = 4;
    f.UBLTR12YeniAlanlar = extra;
    f.Satici = m;
    f.Alici = t;
    GidenFaturaKalemi k;
    k.KalemID = 1;
    // The member is called Not_ but its element is called Not, which is the path checked further
    // down.
    k.Not_ = u"satır notu"_s;
    k.Genisletmeler = QList<Genisletme> { { u"K"_s, u"V"_s } };
    k.Tutar_ParaBirimi = u"USD"_s;
    k.AltKalemler = QList<AltKalem> { { 2, u"NIU"_s, u"1.1"_s, u"Alt"_s, 5, 10 } };
    IskontoArttirim discount;
    discount.Tutar = 1;
    discount.SiraNumarasi = 1;
    k.IskontoArtirimlar = QList<IskontoArttirim> { discount };
    Tevkifat w;
    w.ToplamVergiTutari = 9;
    // A tax record with nothing set, nested in a withholding that does have a total, so the
    // request also holds a record made up of default values.
    w.VergiAraToplamlari = QList<Vergi> { Vergi() };
    k.Tevkifatlar = QList<Tevkifat> { w };
    g.Faturalar = QList<GidenFaturaComplex> { { f, QList<GidenFaturaKalemi> { k } } };
    CevapGirdi answer;
    answer.Satici = t;
    answer.Cevap = u"KABUL"_s;
    // Invoices and answers travel in the same envelope here, which checks that the second list is
    // written as well as the first.
    g.Cevaplar = QList<CevapGirdi> { answer };
    const int before = count();
    const ZarfGonderCikti result = service->ZarfGonder(g);
    QVERIFY(result.basarili());
    QCOMPARE(result.SistemTarafindanVerilenFaturaNumaralari.size(), 1);
    QCOMPARE(result.SistemTarafindanVerilenFaturaNumaralari.first().FaturaETTN, f.FaturaETTN);
    // The Call is copied, not referenced, because the list returned by since() is gone at the end
    // of this statement.
    const EdokSisServer::Call s = since(before).first();
    checkContract({ s });
    // value() gives an empty string for a missing element too, so has() is what tells an empty
    // element from one that was left out.
    QVERIFY(s.has(u"Zarf/ZarfETTN"_s));
    QCOMPARE(s.value(u"Zarf/ZarfETTN"_s), QString());
    QCOMPARE(s.value(u"Zarf/Gonderen/TarafKimlikleri/TarafKimlikleri/KimlikTipi"_s), u"MERSISNO"_s);
    const QString inv = u"Faturalar/GidenFaturaComplex/Fatura/"_s;
    // Numbers are expected in their shortest form: 1 here, 12.5 for the weight and 4 for the total
    // discount, with no trailing zeros.
    QCOMPARE(s.value(inv + u"FaturaDonemi/SureBirimi"_s), u"1"_s);
    QCOMPARE(s.value(inv + u"Dokumanlar/FaturaDokumanlari/Yayinlayan/KimlikNO"_s), u"1234567890"_s);
    // Fields that were never set take the schema's least value, never nothing.
    QCOMPARE(s.value(inv + u"IadeEdilenFaturaOlusturmaZamani"_s), u"0001-01-01T00:00:00"_s);
    const QString line = u"Faturalar/GidenFaturaComplex/Kalemler/GidenFaturaKalemi/"_s;
    QCOMPARE(s.value(line + u"Not"_s), u"satır notu"_s);
    QCOMPARE(s.value(line + u"Tevkifatlar/Tevkifat/ToplamVergiTutari"_s), u"9"_s);
    QCOMPARE(s.value(u"Cevaplar/CevapGirdi/Cevap"_s), u"KABUL"_s);
    const QString ubl = inv + u"UBLTR12YeniAlanlar/"_s;
    QCOMPARE(s.value(ubl + u"Sevkiyatlar/Sevkiyat/Irsaliye/Iletisim/Telefon"_s), u"0232"_s);
    QCOMPARE(s.value(ubl + u"Sevkiyatlar/Sevkiyat/Gonderi/BrutAgirlik"_s), u"12.5"_s);
    QCOMPARE(s.value(ubl + u"ToplamIskonto"_s), u"4"_s);
}

// Follows one successful send from the invoice to each of its traces: the request received by the
// server, the result, the progress line, the copies on disk and the row in the log table.
void TestEfEdokSis::send()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // Declared after the connection and so destroyed before it, which means the connections set
    // below are reset while the object they point to still exists.
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    // The connections are set on the class, not on one adapter. They are passed as raw pointers
    // while c keeps ownership, so c has to outlive their use.
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());

    Adapter a;
    configure(a);
    auto f = dollarInvoice();
    // The service must find the amounts of the invoice's UBL-TR document in its records.
    m_server->setExpectedDocument(f->UblDocument().toUtf8());
    const int before = count();
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // The service gets the invoice's UUID as the envelope's ETTN, and the same UUID comes back as
    // the reference. Later status queries are made with this value.
    QCOMPARE(result->ReferansNo, f->UUID());

    const QList<EdokSisServer::Call> calls = since(before);
    QCOMPARE(operations(calls), QStringList { u"ZarfGonder"_s });
    checkContract(calls);
    // A reference is enough here because the list it points into is a named local that lives to
    // the end of the test.
    const EdokSisServer::Call &s = calls.first();
    // Filled by the server when an amount in the records differs from the expected document; the
    // joined text shows all differences at once if the check fails.
    QVERIFY2(s.moneyMismatches.isEmpty(), qPrintable(s.moneyMismatches.join(u"; "_s)));
    QCOMPARE(s.soapAction, TEFaturaEdokSis::namespaceDefault() + u"/ZarfGonder"_s);
    QCOMPARE(s.value(u"Kimlik/Kullanici"_s), kUser);
    // For a send, Sistem carries the sender's mailbox. In the status queries and list requests of
    // the other tests the element is absent instead.
    QCOMPARE(s.value(u"Kimlik/Sistem"_s), f->GonderenFirma.PostaKutusu);
    QCOMPARE(s.value(u"Zarf/ZarfETTN"_s), f->UUID());
    QCOMPARE(s.value(u"Zarf/Gonderen/KimlikNO"_s), u"1234567890"_s);
    QCOMPARE(s.value(u"Zarf/Gonderen/Tipi"_s), u"TUZEL"_s);
    QCOMPARE(s.value(u"Zarf/Gonderen/Adi"_s), f->GonderenFirma.Unvani);
    QCOMPARE(s.value(u"Zarf/Gonderen/BinaAdi"_s), u"Dalga Plaza"_s);
    QCOMPARE(s.value(u"Zarf/Alici/Etiket"_s), f->AliciFirma.PostaKutusu);
    // The sender carries a building name and the receiver doesn't; the element is left out rather
    // than sent empty.
    QVERIFY(!s.has(u"Zarf/Alici/BinaAdi"_s));
    const QString inv = u"Faturalar/GidenFaturaComplex/Fatura/"_s;
    QCOMPARE(s.value(inv + u"Senaryo"_s), u"TICARIFATURA"_s);
    QCOMPARE(s.value(inv + u"FaturaTipi"_s), u"SATIS"_s);
    QCOMPARE(s.value(inv + u"FaturaNo"_s), f->EFaturaNo);
    // The invoice's own currency by its ISO code.
    QCOMPARE(s.value(inv + u"BelgeParaBirimiKodu"_s), u"USD"_s);
    QCOMPARE(s.value(inv + u"BelgeParaBirimiKoduDonusmus"_s), u"USD"_s);
    // The flag tells an increase from a discount: false means that the amount is taken off.
    QCOMPARE(s.value(inv + u"IskontoArtirim/Artirim"_s), u"false"_s);
    // values holds every occurrence of a path in order, so the two lines of the note must arrive
    // as two string elements and not as one with a line break in it.
    QCOMPARE(s.values.value(inv + u"Notlar/string"_s), f->Aciklama.split(u"\r\n"_s));
    QCOMPARE(s.value(inv + u"Satici/KimlikNO"_s), u"1234567890"_s);
    QCOMPARE(s.value(inv + u"ERPReferansi"_s), QString::number(f->FatId));
    // The pair of checks means present but empty, unlike OdemeKuru below, which must not be there
    // at all.
    QVERIFY(s.has(inv + u"TersKayitFaturaNo"_s));
    QCOMPARE(s.value(inv + u"TersKayitFaturaNo"_s), QString());
    QCOMPARE(s.value(inv + u"YaziIleFaturaTutari"_s), f->Yaziyla());
    QVERIFY(!s.has(inv + u"OdemeKuru"_s));
    // Three lines but two rates give two subtotals: the lines of 450 and 50 share the one at 20 %,
    // and the line of 73.5 has the one at 10 %. Both carry the same tax code.
    QCOMPARE(s.values.value(inv
                 + u"VergiToplamlari/VergiToplami/VergiAraToplamlari/Vergi/"
                   "VergiTipi/Kodu"_s),
        (QStringList { u"15"_s, u"15"_s }));
    const QString line = u"Faturalar/GidenFaturaComplex/Kalemler/GidenFaturaKalemi/"_s;
    // Line numbers start at 1 and follow the order in which the lines were added.
    QCOMPARE(s.values.value(line + u"KalemID"_s), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
    QCOMPARE(s.values.value(line + u"MalHizmetAdi"_s),
        (QStringList { u"Acenta grup girişi"_s, u"Dolap kiralama"_s, u"Yiyecek paketi"_s }));
    QCOMPARE(s.values.value(line + u"Not"_s).first(), u"Grup indirimi"_s);
    QCOMPARE(s.values.value(line + u"OlcuBirimiKoduDonusmus"_s).first(), u"NIU"_s);
    // Every line carries its discount record; only the first has a discount.
    QCOMPARE(s.values.value(line + u"IskontoArtirim/Artirim"_s),
        (QStringList { u"false"_s, u"false"_s, u"false"_s }));
    // 10 % of 40 × 12.5 = 500 is 50. The two lines without a discount still send a record, with
    // the amount 0.
    QCOMPARE(s.values.value(line + u"IskontoArtirim/Tutar"_s),
        (QStringList { u"50"_s, u"0"_s, u"0"_s }));
    QCOMPARE(s.values.value(line + u"IskontoArtirim/UygulananTutar"_s).first(), u"500"_s);
    QCOMPARE(s.values.value(line + u"IskontoArtirim/Oran"_s).first(), u"10"_s);
    QCOMPARE(s.values.value(line + u"Vergiler/Vergi/VergiOrani"_s),
        (QStringList { u"20"_s, u"20"_s, u"10"_s }));
    QCOMPARE(s.values.value(line + u"Vergiler/Vergi/VergiTipi/VergiAdi"_s).first(),
        u"Katma Değer Vergisi"_s);

    QCOMPARE(progress(a).last(), u"  (Gönderildi)"_s);
    // The copies never show the password.
    const QString folder = m_folder.path() + u"/Actions_EFatura/"_s;
    const QByteArray copy = readFile(folder + u"ZarfGonder_gonderim.xml"_s);
    // Makes sure the copy exists and holds the credentials block. Otherwise the next check would
    // also pass for a file that could not be read.
    QVERIFY(copy.contains("Sifre") && copy.contains(kUser.toUtf8()));
    QVERIFY(!copy.contains(kPassword.toUtf8()));
    QVERIFY(!readFile(folder + u"Edoksis_ZarfGonder_cevap.xml"_s).isEmpty());

    QSqlQuery &q
        = c->query(u"SELECT EFATNO, ISLEM, HATAMESAJI, ACIKLAMA FROM EFATURA_LOG WHERE UUID = ?"_s,
            { f->UUID() });
    // Exactly one row must exist for this UUID: this next() has to succeed and the one after the
    // column checks has to fail.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), f->EFaturaNo);
    QCOMPARE(q.value(1).toString(), u"FaturaGonder"_s);
    // An empty error text is what marks the row as a success; the reference is stored in ACIKLAMA.
    QCOMPARE(q.value(2).toString(), QString());
    QCOMPARE(q.value(3).toString(), f->UUID());
    QVERIFY(!q.next());
}

// Checks both sides of test mode: the request carries the test parties, while the caller's invoice
// still has its own. A replacement made on the invoice itself would leave the test parties behind
// in the engine's data.
void TestEfEdokSis::testModeSendsTheTestPartiesOnACopy()
{
    Adapter a;
    configure(a);
    a.TestMode = true;
    // Only the receiver's title is overridden, so this one has to come from the settings, while
    // the sender's title and both mailboxes have to fall back to their defaults.
    a.settings.insert(TEFaturaEdokSis::testAliciUnvanKey(), u"Deneme Alıcı"_s);
    auto f = dollarInvoice();
    // Noted before the send, so the comparison at the end is with the state before the adapter
    // touched the invoice.
    const QString vkn = f->GonderenFirma.VergiNosu();
    const QString title = f->AliciFirma.Unvani;
    const QString box = f->GonderenFirma.PostaKutusu;
    const int before = count();
    auto result = a.FaturaGonder(*f);
    QVERIFY(result && result->HataMesaji.isEmpty());
    const EdokSisServer::Call s = since(before).last();
    QCOMPARE(s.value(u"Zarf/Gonderen/KimlikNO"_s), a.TestGonderenVKN());
    QCOMPARE(s.value(u"Zarf/Gonderen/Adi"_s), TEFaturaEdokSis::testGonderenUnvanDefault());
    QCOMPARE(s.value(u"Zarf/Alici/KimlikNO"_s), a.TestAliciVKN());
    QCOMPARE(s.value(u"Zarf/Alici/Adi"_s), u"Deneme Alıcı"_s);
    QCOMPARE(s.value(u"Zarf/Alici/Etiket"_s), TEFaturaEdokSis::testAliciPostaKutusuDefault());
    QCOMPARE(
        s.value(u"Faturalar/GidenFaturaComplex/Fatura/Satici/KimlikNO"_s), a.TestGonderenVKN());
    QCOMPARE(s.value(u"Kimlik/Sistem"_s), TEFaturaEdokSis::testGonderenPostaKutusuDefault());
    // The engine's invoice keeps its own parties.
    QCOMPARE(f->GonderenFirma.VergiNosu(), vkn);
    QCOMPARE(f->GonderenFirma.PostaKutusu, box);
    QCOMPARE(f->AliciFirma.Unvani, title);
}

// The names are optionals because three outcomes have to be told apart: an element with text, an
// element that is present but empty, and no element at all.
void TestEfEdokSis::parties_data()
{
    QTest::addColumn<QString>("senderNumber");
    QTest::addColumn<QString>("senderTitle");
    QTest::addColumn<QString>("receiverNumber");
    QTest::addColumn<bool>("receiverPlaceEmpty");
    QTest::addColumn<QString>("senderTipi");
    QTest::addColumn<std::optional<QString>>("senderAdi");
    QTest::addColumn<std::optional<QString>>("receiverAdi");
    QTest::addColumn<QString>("receiverIlce");
    const QString firm = u"Dalga Su Parkı Turizm A.Ş."_s;
    QTest::newRow("firms") << u"1234567890"_s << firm << u"9876543210"_s << false << u"TUZEL"_s
                           << std::optional<QString>(firm)
                           << std::optional<QString>(u"Ege Tur Seyahat Acentası Ltd. Şti."_s)
                           << u"Karşıyaka"_s;
    // An 11 digit number makes the sender a person. The title is split at its space and Adi keeps
    // that space, so "Ayşe Yılmaz" gives "Ayşe " with a trailing blank.
    QTest::newRow("person sender, two words")
        << u"12345678901"_s << u"Ayşe Yılmaz"_s << u"9876543210"_s << false << u"GERCEK"_s
        << std::optional<QString>(u"Ayşe "_s)
        << std::optional<QString>(u"Ege Tur Seyahat Acentası Ltd. Şti."_s) << u"Karşıyaka"_s;
    // With no space to split at, Adi is still sent but is empty. That is QString() inside the
    // optional, not an empty optional.
    QTest::newRow("person sender, one word")
        << u"12345678901"_s << u"Ayşe"_s << u"9876543210"_s << false << u"GERCEK"_s
        << std::optional<QString>(QString())
        << std::optional<QString>(u"Ege Tur Seyahat Acentası Ltd. Şti."_s) << u"Karşıyaka"_s;
    // For a receiver that is a person, Adi is left out altogether. Without a district and a city,
    // both places are filled with "Türkiye".
    QTest::newRow("person receiver without a place")
        << u"1234567890"_s << firm << u"12345678901"_s << true << u"TUZEL"_s
        << std::optional<QString>(firm) << std::optional<QString>() << u"Türkiye"_s;
}

// Sends the dollar invoice with changed parties and checks each party in both places where it
// appears: in the envelope and in the invoice itself.
void TestEfEdokSis::parties()
{
    QFETCH(QString, senderNumber);
    QFETCH(QString, senderTitle);
    QFETCH(QString, receiverNumber);
    QFETCH(bool, receiverPlaceEmpty);
    QFETCH(QString, senderTipi);
    QFETCH(std::optional<QString>, senderAdi);
    QFETCH(std::optional<QString>, receiverAdi);
    QFETCH(QString, receiverIlce);
    Adapter a;
    configure(a);
    auto f = dollarInvoice();
    f->GonderenFirma.setVergiNosu(senderNumber);
    f->GonderenFirma.Unvani = senderTitle;
    f->AliciFirma.setVergiNosu(receiverNumber);
    // District and city are cleared together, matching the row that expects the replacement text
    // in both.
    if (receiverPlaceEmpty)
        f->AliciFirma.Ilce = f->AliciFirma.Sehir = QString();
    const int before = count();
    auto result = a.FaturaGonder(*f);
    QVERIFY(result && result->HataMesaji.isEmpty());
    const EdokSisServer::Call s = since(before).last();
    checkContract({ s });
    const QString inv = u"Faturalar/GidenFaturaComplex/Fatura/"_s;
    for (const QString &sender : { u"Zarf/Gonderen/"_s, inv + u"Satici/"_s }) {
        QCOMPARE(s.value(sender + u"Tipi"_s), senderTipi);
        // Presence is compared first, since value() alone can't tell a missing name from an empty
        // one.
        QCOMPARE(s.has(sender + u"Adi"_s), senderAdi.has_value());
        QCOMPARE(s.value(sender + u"Adi"_s), senderAdi.value_or(QString()));
    }
    for (const QString &receiver : { u"Zarf/Alici/"_s, inv + u"Alici/"_s }) {
        // The type follows from the length of the number: 11 characters give GERCEK, otherwise
        // TUZEL, as for the 10 digit numbers in these rows.
        QCOMPARE(
            s.value(receiver + u"Tipi"_s), receiverNumber.size() == 11 ? u"GERCEK"_s : u"TUZEL"_s);
        QCOMPARE(s.has(receiver + u"Adi"_s), receiverAdi.has_value());
        QCOMPARE(s.value(receiver + u"Adi"_s), receiverAdi.value_or(QString()));
        QCOMPARE(s.value(receiver + u"Ilce"_s), receiverIlce);
        QCOMPARE(s.value(receiver + u"Sehir"_s),
            receiverPlaceEmpty ? u"Türkiye"_s : f->AliciFirma.Sehir);
    }
}

// The text is what must come back as the error. An empty text means that the exact wording isn't
// checked, only that there is some message.
void TestEfEdokSis::sendFailures_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("refusal") << Mode::Refusal << u"Alıcı etiketi bulunamadı"_s;
    // The server refuses without giving a reason, so the adapter has to supply this sentence with
    // the result code.
    QTest::newRow("refusal without a text")
        << Mode::Refusal << u"Edoksis servisi isteği kabul etmedi (sonuç kodu 0)."_s;
    QTest::newRow("fault") << Mode::Fault << u"Sunucu hatası oluştu"_s;
    QTest::newRow("HTTP 500") << Mode::Http500 << QString();
    QTest::newRow("empty answer") << Mode::Empty << QString();
    QTest::newRow("silence") << Mode::Silence << QString();
}

// Whatever goes wrong, FaturaGonder must return a result instead of throwing, without a reference
// and with the same error text in the result, in the last progress line and in the single log
// entry.
void TestEfEdokSis::sendFailures()
{
    QFETCH(Mode, mode);
    QFETCH(QString, text);
    // A text that starts with "Edoksis" is the adapter's own sentence and not something the
    // service says, so the server is given no text for that row.
    m_server->setMode(u"ZarfGonder"_s, mode, text.startsWith(u"Edoksis"_s) ? QString() : text);
    Adapter a;
    configure(a);
    // The server never answers in this mode, so the test lasts as long as the timeout does; the
    // value is shortened to keep it quick.
    if (mode == Mode::Silence)
        a.Timeout = 1500;
    QList<TEFLogInfo> logged;
    // Collects the log entries in memory, so no database is needed. The list is captured by
    // reference and is declared before the result it is compared with.
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = dollarInvoice();
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY(result->ReferansNo.isEmpty());
    QVERIFY(!result->HataMesaji.trimmed().isEmpty());
    if (!text.isEmpty())
        QCOMPARE(result->HataMesaji, text);
    QCOMPARE(progress(a).last(), u"  Hata :"_s + result->HataMesaji);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().Islem, u"FaturaGonder"_s);
    QCOMPARE(logged.first().HataMesaji, result->HataMesaji);
}

// Both addresses have to be refused before anything is sent, each with a message that tells the
// user what to change.
void TestEfEdokSis::addressRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<QString>("message");
    // In production an empty address must not fall back to the test service, since a real invoice
    // would then go to the wrong system.
    QTest::newRow("empty in production")
        << QString() << false
        << u"Edoksis servis adresi tanımlı değil. Canlı kullanımda test sistemine gönderim "
           "yapılmaz."_s;
    // Test mode doesn't relax the rule: a plain HTTP address of another computer is refused there
    // as well. The refused address is repeated in the message.
    QTest::newRow("plain HTTP to another computer")
        << u"http://efatura.example.org/FaturaService.asmx?WSDL"_s << true
        << u"Edoksis servis adresi güvenli değil (https olmalı): "
           "http://efatura.example.org/FaturaService.asmx?WSDL"_s;
}

void TestEfEdokSis::addressRefused()
{
    QFETCH(QString, address);
    QFETCH(bool, testMode);
    QFETCH(QString, message);
    Adapter a;
    configure(a);
    a.WsdlAdres = address;
    a.TestMode = testMode;
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = dollarInvoice();
    const int before = count();
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QCOMPARE(result->HataMesaji, message);
    // The number of calls hasn't changed, so the refusal came before any request reached the
    // server.
    QCOMPARE(count(), before);
    QCOMPARE(logged.size(), 1);
    // The same refusal seen one level lower: the service getter throws EfError, and FaturaGonder
    // above turned it into the error text of its result.
    QVERIFY_THROWS_EXCEPTION(vp::EfError, a.GetEFaturaService());
}

// The same code can mean different things: 1300 accepts a basic invoice at once, but leaves a
// commercial one as sent until the buyer has answered. The rows with a failure keep the state
// Normal and the answer Bekleniyor. An empty lastLine means that the progress text isn't compared
// in that way.
void TestEfEdokSis::outgoingStatus_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("durum");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<TEFaturaDurum>("state");
    QTest::addColumn<TEFaturaYanit>("answer");
    QTest::addColumn<QString>("lastLine");
    using D = TEFaturaDurum;
    using Y = TEFaturaYanit;
    QTest::newRow("basic invoice delivered")
        << u"temel-satis-tl"_s << u"1300"_s << Mode::Answer << D::efdrmKabulEdildi << Y::Kabul
        << u"  Alıcı Notu : Fatura yanıtı gerekmiyor."_s;
    QTest::newRow("commercial invoice delivered")
        << u"ticari-satis-usd"_s << u"1300"_s << Mode::Answer << D::efdrmGönderildi << Y::KendineSor
        << QString();
    // A rejection by the system sets the invoice to refused, but it isn't an answer from the
    // buyer, so the answer stays KendineSor.
    QTest::newRow("basic invoice refused by the system")
        << u"temel-satis-tl"_s << u"10085"_s << Mode::Answer << D::efdrmRedEdildi << Y::KendineSor
        << QString();
    QTest::newRow("refusal") << u"temel-satis-tl"_s << QString() << Mode::Refusal << D::efdrmNormal
                             << Y::Bekleniyor << u"  Hata:Zarf bulunamadı"_s;
    // The service answers successfully, but its state can't be read as a number. This must be
    // reported as an error and not taken as a state.
    QTest::newRow("state not a number")
        << u"temel-satis-tl"_s << u"YUKLENDI"_s << Mode::Answer << D::efdrmNormal << Y::Bekleniyor
        << u"  Hata:Edoksis servisinin verdiği durum bir sayı değil: YUKLENDI"_s;
    QTest::newRow("HTTP 500") << u"temel-satis-tl"_s << QString() << Mode::Http500 << D::efdrmNormal
                              << Y::Bekleniyor << QString();
}

void TestEfEdokSis::outgoingStatus()
{
    QFETCH(QString, sample);
    QFETCH(QString, durum);
    QFETCH(Mode, mode);
    QFETCH(TEFaturaDurum, state);
    QFETCH(TEFaturaYanit, answer);
    QFETCH(QString, lastLine);
    m_server->setStatus(durum, u"Zarf işlendi"_s);
    // The text matters for the refusal row, where it has to come back after "Hata:"; for the rows
    // in Answer mode no error text may appear.
    m_server->setMode(u"FaturaSorgulama"_s, mode, u"Zarf bulunamadı"_s);
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = vp::test::makeEfSample(sample);
    // Stands for what a successful send would have stored: the reference by which the envelope is
    // looked up.
    f->EntRefNo = f->UUID();
    const int before = count();
    auto r = a.GidenFaturaDurum(*f);
    QVERIFY(r);
    const QList<EdokSisServer::Call> calls = since(before);
    QCOMPARE(operations(calls), QStringList { u"FaturaSorgulama"_s });
    checkContract(calls);
    QCOMPARE(calls.first().value(u"ZarfETTN"_s), f->EntRefNo);
    QVERIFY(!calls.first().has(u"Kimlik/Sistem"_s));
    QCOMPARE(r->Durum, state);
    QCOMPARE(r->YanitDurumu, answer);
    // An error is expected unless the service answered with a positive number. "1300" in Answer
    // mode gives no error; "YUKLENDI" converts to 0 and so does, although the mode is Answer.
    QCOMPARE(r->HataMesaji.isEmpty(), mode == Mode::Answer && durum.toInt() > 0);
    if (!lastLine.isEmpty())
        QCOMPARE(progress(a).last(), lastLine);
    if (r->HataMesaji.isEmpty()) {
        QCOMPARE(r->ReferansNo, f->EntRefNo);
        // For an outgoing invoice the explanation comes from the engine's own text for the code,
        // not from the text that the service sent along with it.
        QCOMPARE(r->Aciklama, vp::EnvelopeStatusText(durum.toInt()));
    } else {
        QCOMPARE(progress(a).last(), u"  Hata:"_s + r->HataMesaji);
    }
    // One query writes one log entry, whether it succeeded or failed.
    QCOMPARE(logged.size(), 1);
}

// The counterpart for received invoices. Unlike the outgoing query it passes on the service's own
// text as the explanation and returns the envelope's reference as BelgeNo.
void TestEfEdokSis::incomingStatus()
{
    m_server->setStatus(u"1300"_s, u"Fatura alındı"_s);
    Adapter a;
    configure(a);
    // A callback that does nothing, because this test neither sets a log connection nor looks at
    // the entries.
    a.OnLog = [](const TEFLogInfo &) {};
    auto f = vp::test::makeEfSample(u"ticari-satis-usd"_s);
    f->Yon = TEFaturaYon::GELEN;
    f->EntRefNo = u"7D4E1C2A-5B6F-4A3B-9C8D-0E1F2A3B4C5D"_s;
    auto r = a.GelenFaturaDurum(*f);
    QVERIFY(r && r->HataMesaji.isEmpty());
    QCOMPARE(r->Aciklama, u"Fatura alındı"_s);
    QCOMPARE(r->BelgeNo, f->EntRefNo);
    QCOMPARE(r->Durum, vp::EnvelopeStatusToDurum(1300));

    // A reference never stored travels as an empty element: the field is not optional.
    f->EntRefNo.clear();
    m_server->setMode(u"FaturaSorgulama"_s, Mode::Refusal, u"Yetkisiz"_s);
    const int before = count();
    r = a.GelenFaturaDurum(*f);
    const EdokSisServer::Call s = since(before).first();
    checkContract({ s });
    QVERIFY(s.has(u"ZarfETTN"_s));
    QCOMPARE(s.value(u"ZarfETTN"_s), QString());
    QCOMPARE(r->HataMesaji, u"Yetkisiz"_s);
    QCOMPARE(progress(a).last(), u"  Hata:Yetkisiz"_s);
    // After a refusal an incoming query gives KendineSor, where the outgoing one gives Bekleniyor.
    QCOMPARE(r->YanitDurumu, TEFaturaYanit::KendineSor);
}

// Takes one received invoice from the server's list to an engine invoice, checks the conversion
// field by field and then marks it as taken. Marking needs the UUID that the fetch stored, so the
// order of the two parts matters.
void TestEfEdokSis::fetchAndMark()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());

    EdokSisServer::Incoming in;
    in.faturaNo = u"EDK2024000000007"_s;
    in.ettn = u"1A2B3C4D-0000-4000-8000-000000000007"_s;
    in.zarfEttn = u"9F8E7D6C-0000-4000-8000-000000000070"_s;
    // Written in lower case on purpose: the scenario still has to be recognised as TEMELFATURA.
    in.senaryo = u"temelfatura"_s;
    in.tipi = u"ISTISNA"_s;
    in.currency = u"EUR"_s;
    in.rate = std::make_pair(35.125, QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    in.issued = QDateTime(QDate(2024, 5, 3), QTime(9, 30), QTimeZone::utc());
    in.notes = QStringList { u"A"_s, u"B"_s };
    // The stylesheet starts with a UTF-8 byte order mark, which must be gone from the text stored
    // in the invoice.
    in.xslt = QByteArray("\xEF\xBB\xBF<xsl:stylesheet/>");
    // A firm that also has a surname filled in. Only the title may be used, so "Soyad yok" must
    // not show up in the name; for the person below, name and surname are joined with a space.
    in.seller = { u"5550001112"_s, u"TUZEL"_s, u"Kıyı Tedarik A.Ş."_s, u"Soyad yok"_s, u"Konak"_s,
        u"İzmir"_s };
    in.buyer = { u"12345678901"_s, u"GERCEK"_s, u"Ayşe"_s, u"Yılmaz"_s, QString(), u"İzmir"_s };
    // 10 × 20 = 200 less 10 % gives 180. The two taxes of 18 and 2 add up to 20 %, and 20 % of 180
    // is 36. The false marks the 10 % as a discount.
    EdokSisServer::Line l1 { u"Şezlong"_s, 10, u"NIU"_s, 20, 180, 36, { 18, 2 },
        std::make_pair(false, 10.0), u"Sezon"_s };
    // 2 × 50 = 100 with 10 % VAT. Here true marks the 5 % as an increase, so the line must end up
    // with no discount rate.
    EdokSisServer::Line l2 { u"Şemsiye"_s, 2, u"NIU"_s, 50, 100, 10, { 10 },
        std::make_pair(true, 5.0), QString() };
    in.lines = { l1, l2 };
    // The sum of the lines before discount: 200 + 100. The VAT is 36 + 10 = 46, and the total with
    // VAT is 180 + 100 + 46 = 326.
    in.total = 300;
    in.vat = 46;
    in.withVat = 326;
    m_server->setIncoming({ in });

    Adapter a;
    configure(a);
    TEFFaturaListesi list;
    const int before = count();
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    QCOMPARE(list.size(), 1);
    const EdokSisServer::Call query = since(before).first();
    checkContract({ query });
    QCOMPARE(query.operation, u"GelenFaturaListeleme"_s);
    QCOMPARE(query.value(u"Mukellef/KimlikNO"_s), u"1234567890"_s);
    QVERIFY(!query.has(u"Kimlik/Sistem"_s));
    QVERIFY(progress(a).contains(u"EDK2024000000007 nolu fatura alınıyor"_s));

    TEFFatura &F = *list.first();
    QCOMPARE(F.EFaturaNo, in.faturaNo);
    QCOMPARE(F.UUID(), in.ettn);
    QCOMPARE(F.EntRefNo, in.zarfEttn);
    QCOMPARE(F.Tarih, in.issued);
    QCOMPARE(F.FaturaTuru, TEFFaturaTur::TEMELFATURA);
    // A type the engine knows keeps its name.
    QCOMPARE(F.FaturaTipi, TEFFaturaTip::ISTISNA);
    QCOMPARE(F.Doviz, TEFDovizCins::EUR);
    QCOMPARE(F.DovizKuru, 35.125);
    // Each note is followed by a carriage return, the last one included.
    QCOMPARE(F.Aciklama, u"A\rB\r"_s);
    QCOMPARE(F.XSLT, u"<xsl:stylesheet/>"_s);
    QCOMPARE(F.GonderenFirma.Unvani, u"Kıyı Tedarik A.Ş."_s);
    QCOMPARE(F.GonderenFirma.VergiNosu(), u"5550001112"_s);
    QCOMPARE(F.AliciFirma.Unvani, u"Ayşe Yılmaz"_s);
    QCOMPARE(F.FaturaDetaylari().size(), 2);
    const TEFFaturaDetay &d = F.FaturaDetaylari().first();
    QCOMPARE(d.UrunAdi, u"Şezlong"_s);
    QCOMPARE(d.Aciklama, u"Sezon"_s);
    // The engine's line holds one rate, so the two taxes of 18 and 2 are added together.
    QCOMPARE(d.KdvOran, 20.0);
    QCOMPARE(d.IndirimOran, 10.0);
    QCOMPARE(d.AraToplam, 180.0);
    // An increase isn't a discount: its 5 % must not be taken over as IndirimOran.
    QCOMPARE(F.FaturaDetaylari().last().IndirimOran, 0.0);
    QCOMPARE(F.Toplam, 300.0);
    QCOMPARE(F.GenelToplam, 326.0);
    // 326 with VAT less 46 VAT leaves 280. The discount of 20 is then what separates this from the
    // total of 300.
    QCOMPARE(F.NetToplam, 280.0);
    QCOMPARE(F.Indirim, 20.0);
    // The contract reads the records that the adapter leaves unused, too.
    vp::edoksis::GelenFaturaListelemeGirdi girdi;
    girdi.Kimlik = vp::edoksis::Kimlik { {}, kUser, kPassword };
    const vp::edoksis::GelenFaturaListelemeCikti listed
        = a.GetEFaturaService()->GelenFaturaListeleme(girdi);
    QCOMPARE(listed.Faturalar.size(), 1);
    // Refers into listed, which is therefore kept as a named local and not used as a temporary.
    const vp::edoksis::GelenFatura &record = *listed.Faturalar.first().Fatura;
    QCOMPARE(record.VergiToplamlari->first().ToplamVergiTutari, 46.0);
    QCOMPARE(record.Sertifika->Numarasi, u"MS-5550001112"_s);
    QCOMPARE(record.Satici->Etiket, u"urn:mail:defaultgb@5550001112.example"_s);
    QCOMPARE(listed.Faturalar.first().Kalemler.first().Vergiler->size(), 2);
    QCOMPARE(listed.Faturalar.first().Durum, u"YENI"_s);

    const int marked = count();
    auto taken = a.FaturaAlindi(F);
    QVERIFY(taken && taken->HataMesaji.isEmpty());
    QCOMPARE(taken->ReferansNo, u"Ok"_s);
    const EdokSisServer::Call mark = since(marked).first();
    checkContract({ mark });
    QCOMPARE(mark.operation, u"FaturaAlindi"_s);
    QCOMPARE(mark.value(u"FaturaETTN"_s), in.ettn);
    // False means that the invoice is marked as taken, and not that an earlier marking is undone.
    QCOMPARE(mark.value(u"TersIslem"_s), u"false"_s);
    QVERIFY(mark.has(u"Kimlik/Sistem"_s));
    QSqlQuery &q = c->query(u"SELECT ISLEM, DURUM FROM EFATURA_LOG WHERE UUID = ?"_s, { in.ettn });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"FaturaAlindi"_s);
    QCOMPARE(q.value(1).toString(), u"Alindi"_s);

    m_server->setMode(u"FaturaAlindi"_s, Mode::Refusal, u"Fatura zaten alınmış"_s);
    taken = a.FaturaAlindi(F);
    // A refusal is an answer from the service, so it comes back as the result's error text. The
    // fault in the next step is thrown to the caller instead, unlike in FaturaGonder, which turns
    // both into text.
    QCOMPARE(taken->HataMesaji, u"Fatura zaten alınmış"_s);
    m_server->setMode(u"FaturaAlindi"_s, Mode::Fault, u"Kilitli"_s);
    QVERIFY_THROWS_EXCEPTION(vp::soap::SoapFault, a.FaturaAlindi(F));
}

// Tells apart an empty answer, which empties the caller's list, from a failed one, which must
// leave it alone.
void TestEfEdokSis::fetchRefusedOrEmpty()
{
    Adapter a;
    configure(a);
    // Lives on the stack and only marks the list's previous content. It holds as long as FaturaAl,
    // called with false, drops the pointer without deleting the invoice.
    TEFFatura kept;
    TEFFaturaListesi list { &kept };
    // No invoices: the answer leaves its list out.
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    QVERIFY(list.isEmpty());

    // The first part emptied the list, so it is filled again; otherwise an unchanged list couldn't
    // be told from a cleared one.
    list = { &kept };
    m_server->setMode(u"GelenFaturaListeleme"_s, Mode::Refusal, u"Kullanıcı pasif"_s);
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    QCOMPARE(list, TEFFaturaListesi { &kept });
    QCOMPARE(progress(a).last(), u"Kullanıcı pasif"_s);

    m_server->setMode(u"GelenFaturaListeleme"_s, Mode::Http500);
    // A refusal ends in a progress line, but a transport error is thrown. In both cases the list
    // keeps its old content.
    QVERIFY_THROWS_EXCEPTION(vp::soap::SoapError, a.FaturaAl(u"1"_s, QString(), list, false));
    QCOMPARE(list, TEFFaturaListesi { &kept });
}

// Two responses with two answers each are flattened into four entries, in the order given. The
// first response comes from the system and carries a status code, the second comes from a buyer
// and carries RED or KABUL with notes.
void TestEfEdokSis::applicationResponses()
{
    const QString known = u"3F2504E0-4F89-11D3-9A0C-0305E82C0001"_s;
    const QString unknown = u"3F2504E0-4F89-11D3-9A0C-0305E82C0099"_s;
    const QDateTime created(QDate(2024, 4, 2), QTime(10, 0), QTimeZone::utc());
    EdokSisServer::Response system { u"AAAAAAAA-0000-4000-8000-000000000001"_s, u"GİB"_s, created,
        { { known, created, u"S_APR"_s, { u"sistem"_s }, u"1200"_s },
            { unknown, created, u"S_APR"_s, {}, u"1200"_s } } };
    EdokSisServer::Response buyer { u"BBBBBBBB-0000-4000-8000-000000000002"_s,
        u"Ege Tur Seyahat Acentası Ltd. Şti."_s, created,
        { { unknown, created, u"RED"_s, { u"Miktar hatalı"_s, u"Yeniden kesiniz"_s }, {} },
            { unknown, created, u"KABUL"_s, {}, {} } } };
    m_server->setResponses({ system, buyer });

    Adapter a;
    configure(a);
    a.OnLog = [](const TEFLogInfo &) {};
    // Plays the part of the engine's invoice lookup. Leaving F untouched means that the invoice
    // isn't known, which is the case for three of the four answers.
    a.OnGetFaturaByUUID = [&known](const QString &uuid, std::unique_ptr<TEFFatura> &F) {
        if (uuid == known)
            F = vp::test::makeEfSample(u"temel-satis-tl"_s);
    };
    TEFUygulamaYanitiListesi list;
    const int before = count();
    a.UygulamaYanitiAl(u"1234567890"_s, QString(), list, false);
    const EdokSisServer::Call query = since(before).first();
    checkContract({ query });
    QCOMPARE(query.operation, u"UygulamaYanitiListeleme"_s);
    QCOMPARE(query.value(u"Mukellef/KimlikNO"_s), u"1234567890"_s);
    QCOMPARE(list.size(), 4);
    // The system's answer: a basic invoice is accepted; one the engine does not know waits.
    QCOMPARE(list[0]->FaturaYaniti, TEFaturaYanit::Kabul);
    QCOMPARE(list[0]->FaturaDurum, TEFaturaDurum::efdrmKabulEdildi);
    QCOMPARE(list[0]->SistemYaniti, 1200);
    // The system's short name is replaced by its full title, while the buyer's name further down
    // is taken as it was sent.
    QCOMPARE(list[0]->FirmaUnvani, u"Gelirler İdaresi Başkanlığı"_s);
    QCOMPARE(list[0]->Aciklama, vp::EnvelopeStatusText(1200));
    QVERIFY(list[0]->Fatura);
    // The same code 1200 as in the first entry gives a different result, because without the
    // invoice its scenario isn't known and acceptance can't be concluded.
    QCOMPARE(list[1]->FaturaYaniti, TEFaturaYanit::Bekleniyor);
    QCOMPARE(list[1]->FaturaDurum, TEFaturaDurum::efdrmGönderildi);
    QVERIFY(!list[1]->Fatura);
    QCOMPARE(list[2]->FaturaYaniti, TEFaturaYanit::Red);
    QCOMPARE(list[2]->FaturaDurum, TEFaturaDurum::efdrmRedEdildi);
    // Both notes are kept, each followed by a carriage return, as with the notes of a fetched
    // invoice.
    QCOMPARE(list[2]->Aciklama, u"Miktar hatalı\rYeniden kesiniz\r"_s);
    QCOMPARE(list[2]->FirmaUnvani, buyer.receiverName);
    QCOMPARE(list[2]->YanitETTN, buyer.ettn);
    QCOMPARE(list[2]->FaturaUUID, unknown);
    QCOMPARE(list[3]->FaturaDurum, TEFaturaDurum::efdrmKabulEdildi);

    // Each fetched response is marked as taken by its own ETTN.
    for (TEFUygulamaYanıtı *y : std::as_const(list)) {
        const int marked = count();
        auto r = a.UygulamaYanitiAlindi(*y);
        QVERIFY(r && r->HataMesaji.isEmpty());
        QCOMPARE(r->ReferansNo, u"Ok"_s);
        const EdokSisServer::Call mark = since(marked).first();
        checkContract({ mark });
        QCOMPARE(mark.operation, u"UygulamaYanitiAlindi"_s);
        QCOMPARE(mark.value(u"UygulamaYanitiETTN"_s), y->YanitETTN);
    }
    m_server->setMode(u"UygulamaYanitiAlindi"_s, Mode::Refusal, u"Yanıt yok"_s);
    QCOMPARE(a.UygulamaYanitiAlindi(*list.first())->HataMesaji, u"Yanıt yok"_s);

    // A refused list leaves the caller's as it was.
    m_server->setMode(u"UygulamaYanitiListeleme"_s, Mode::Refusal, u"Servis kapalı"_s);
    a.UygulamaYanitiAl(u"1234567890"_s, QString(), list, false);
    QCOMPARE(list.size(), 4);
    QCOMPARE(progress(a).last(), u"Servis kapalı"_s);
}

// The engine's RET is called RED by the service; KABUL has the same name on both sides. The two
// rows that fail still have to send the right word.
void TestEfEdokSis::answer_data()
{
    QTest::addColumn<TEFUygulamaYaniti>("code");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("cevap");
    QTest::addColumn<QString>("error");
    QTest::newRow("accept") << TEFUygulamaYaniti::KABUL << Mode::Answer << u"KABUL"_s << QString();
    QTest::newRow("reject") << TEFUygulamaYaniti::RET << Mode::Answer << u"RED"_s << QString();
    QTest::newRow("refused") << TEFUygulamaYaniti::RET << Mode::Refusal << u"RED"_s
                             << u"Süre doldu"_s;
    QTest::newRow("fault") << TEFUygulamaYaniti::KABUL << Mode::Fault << u"KABUL"_s
                           << u"Sunucu hatası"_s;
}

// Sends the answer to a received invoice. Here both a refusal and a fault come back as the
// result's error text, so the same checks hold for all rows.
void TestEfEdokSis::answer()
{
    QFETCH(TEFUygulamaYaniti, code);
    QFETCH(Mode, mode);
    QFETCH(QString, cevap);
    QFETCH(QString, error);
    // In the two successful rows the error is empty, and the server is left in its answering mode.
    m_server->setMode(u"CevapVer"_s, mode, error);
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = vp::test::makeEfAnsweredSample(code);
    f->FaturaTipi = TEFFaturaTip::ALIS;
    const int before = count();
    auto r = a.FaturaCevap(*f);
    QVERIFY(r);
    const EdokSisServer::Call s = since(before).first();
    checkContract({ s });
    QCOMPARE(s.operation, u"CevapVer"_s);
    QCOMPARE(s.value(u"FaturaETTN"_s), f->UUID());
    QCOMPARE(s.value(u"Cevap"_s), cevap);
    QCOMPARE(s.value(u"Aciklama"_s), f->UygulamaYaniti().UygulamaYanitiNotu);
    QVERIFY(s.has(u"Kimlik/Sistem"_s));
    QCOMPARE(r->HataMesaji, error);
    // Success is shown by the fixed text as the reference, and a failure by no reference at all.
    QCOMPARE(r->ReferansNo, error.isEmpty() ? u"başarılı"_s : QString());
    if (!error.isEmpty())
        QCOMPARE(progress(a).last(), u"  Hata:"_s + error);
    QCOMPARE(logged.size(), 1);
}

void TestEfEdokSis::registeredUsers()
{
    const QDateTime when(QDate(2024, 1, 5), QTime(8, 0), QTimeZone::utc());
    // One private firm and one public body. The type of the second is in lower case, and it must
    // still be recognised as public.
    m_server->setFirms({ { u"1234567890"_s, u"urn:mail:defaultpk@a.example"_s, u"A Ltd."_s,
                             u"Ozel"_s, when },
        { u"2222222222"_s, u"urn:mail:defaultpk@kurum.example"_s, u"Kurum"_s, u"kamu"_s, when } });
    Adapter a;
    configure(a);
    TEFKayitliKullaniciListesi list;
    const int before = count();
    a.KayitliKullanicilar(list, when.addDays(-3));
    const EdokSisServer::Call s = since(before).first();
    checkContract({ s });
    QCOMPARE(s.operation, u"EFaturaFirmalari"_s);
    // Compared as a moment and not as text, so the way the date is written doesn't matter. Three
    // days before 5 January 08:00 UTC is 2 January 08:00 UTC.
    QCOMPARE(vp::soap::parseXsdDateTime(s.value(u"SorgulamaZamani"_s)), when.addDays(-3));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].VergiTcKimlikNo, u"1234567890"_s);
    QCOMPARE(list[0].Etiket, u"urn:mail:defaultpk@a.example"_s);
    QCOMPARE(list[0].Unvani, u"A Ltd."_s);
    QCOMPARE(list[0].KayitZamani, when);
    QVERIFY(!list[0].KamuKurulusu);
    QVERIFY(list[1].KamuKurulusu);
    QCOMPARE(progress(a).last(), u"Toplam 2 adet kullanıcı bulundu"_s);

    m_server->setMode(u"EFaturaFirmalari"_s, Mode::Refusal, u"Liste hazır değil"_s);
    a.KayitliKullanicilar(list, when);
    // The refusal must leave the two users from the first query in the list; the fault below is
    // thrown, and the list has to survive that too.
    QCOMPARE(list.size(), 2);
    QCOMPARE(progress(a).last(), u"  Hata :Liste hazır değil"_s);
    m_server->setMode(u"EFaturaFirmalari"_s, Mode::Fault, u"Hata"_s);
    QVERIFY_THROWS_EXCEPTION(vp::soap::SoapFault, a.KayitliKullanicilar(list, when));
    QCOMPARE(list.size(), 2);
    // The mode is still Fault here, and the expected answer is false although this number is among
    // the firms given to the server.
    QVERIFY(!a.KayitliKullaniciMi(u"1234567890"_s));
}

// Builds the adapter the way the program does: settings are written to the database, the
// controller reads them and creates the adapter, and an invoice is sent and then queried. It
// covers the wiring that the other tests skip by using the Adapter class.
void TestEfEdokSis::fromTheControllerSettings()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // Both tables have to exist before the controller is created and settings are written.
    vp::ensureTable(*c, vp::tables::config());
    vp::ensureTable(*c, vp::tables::sayaclar());
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    // Keeps the key file in a folder of its own that disappears with the test, so no key file of
    // the machine is used or changed.
    QTemporaryDir keys;
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    // The controller gets the database by its connection string, while the test prepares and
    // checks the same database through c.
    const QString ado = vp::test::efAdoFor(*db);
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(
        nullptr, nullptr, u"CORVANAV4"_s, QString(), ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    const QString section = TEFaturaEntegrator::section();
    // All settings have to be stored before SetupIntegrator, which chooses and configures the
    // adapter from them.
    ctl->SetConfigValue(section, u"Entegrator Kullaniliyor"_s, u"1"_s);
    ctl->SetConfigValue(section, u"Entegrator Firmasi"_s, u"EDOKSİS"_s);
    ctl->SetConfigValue(section, u"Entegrator Wsdl Adresi"_s, m_server->wsdlUrl());
    ctl->SetConfigValue(section, u"Kullanici Adi"_s, kUser);
    ctl->SetConfigValue(section, u"Parola"_s, kPassword);
    QVERIFY(ctl->SetupIntegrator(true));
    // A plain pointer to the adapter held by the controller; it isn't deleted here and is used
    // only while ctl exists.
    auto *a = dynamic_cast<TEFaturaEdokSis *>(ctl->Entegrator());
    QVERIFY(a);
    auto f = dollarInvoice();
    const int before = count();
    auto result = a->FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // Carries the reference from the send to the status query, as a stored invoice would. The last
    // request is then expected to ask for the invoice's UUID.
    f->EntRefNo = result->ReferansNo;
    m_server->setStatus(u"1300"_s, QString());
    auto status = a->GidenFaturaDurum(*f);
    QVERIFY(status && status->HataMesaji.isEmpty());
    const QList<EdokSisServer::Call> calls = since(before);
    QCOMPARE(operations(calls), (QStringList { u"ZarfGonder"_s, u"FaturaSorgulama"_s }));
    checkContract(calls);
    QCOMPARE(calls.last().value(u"ZarfETTN"_s), f->UUID());
    // A setting the adapter read for the first time is written with its default.
    QCOMPARE(ctl->GetConfigValue(section, TEFaturaEdokSis::namespaceKey()),
        TEFaturaEdokSis::namespaceDefault());
    // Counting with the operation name finds the one row of the send, and the query below finds
    // the one row of the status by the state it recorded.
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ?"_s,
                  { f->UUID(), u"FaturaGonder"_s })
                 .toInt(),
        1);
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND DURUM = ?"_s,
                  { f->UUID(), vp::enumName(status->Durum) })
                 .toInt(),
        1);
}

// Runs the tests with an event loop but without a graphical application, so no display is needed.
QTEST_GUILESS_MAIN(TestEfEdokSis)
#include "tst_efedoksis.moc"
