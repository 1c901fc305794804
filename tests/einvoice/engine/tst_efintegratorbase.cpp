/*
 * Checks what the integrator adapters share through their base class, using a small adapter that
 * adds little more than a name. Sending, answering, cancelling and the code maps are tested on
 * objects in memory. Logging and fetching use a database, and the SOAP copies a local HTTP server.
 * The log and host connections are static, so the tests that set them hold an
 * EngineConnectionsReset. The files that the calls write go into one temporary folder, which is
 * set before the first test and shared by them all.
 */
#include "einvoice/model/efschema.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "platform/soap/soapclient.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Publishes AddGelenFatura, so that a test can fill the list of incoming invoices without a
// server. The name it returns also appears in front of the files it saves, as in Deneme_zarf.xml.
class DenemeAdapter : public TEFaturaEntegratorBase
{
public:
    QString EntegratorAdi() const override { return u"Deneme"_s; }
    using TEFaturaEntegratorBase::AddGelenFatura;
};

// The caller gets ownership and hands it on to AddGelenFatura. The UUID decides whether a fetch
// offers the invoice, and siraNo is the number a fetch reports as the last one.
std::unique_ptr<TEFFatura> invoice(const QString &no, const QString &uuid, const QString &siraNo)
{
    auto f = std::make_unique<TEFFatura>();
    f->EFaturaNo = no;
    f->setUUID(uuid);
    f->EntBelgeSiraNo = siraNo;
    return f;
}

int count(vp::sql::SqlConnection &c, const QString &sql) { return c.scalar(sql).toInt(); }

} // namespace

// The tests share nothing but the folder in m_folder; adapters and invoices are made anew in each.
class TestEfIntegratorBase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests and runs none of them if it fails. The folder has to
    // be set here because sending, fetching and SOAP calls write below it.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        vp::setEfProgramFolder(m_folder.path());
    }

    // The direction and the status are checked before anything is sent. Refused rows leave the
    // notes empty, because the test then compares with the text the invoice had before.
    void faturaGonder_data()
    {
        QTest::addColumn<int>("yon");
        QTest::addColumn<int>("durum");
        QTest::addColumn<QString>("aciklama");
        QTest::addColumn<QString>("iletim");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("notes");
        QTest::newRow("incoming") << int(TEFaturaYon::GELEN) << int(TEFaturaDurum::efdrmBeklemede)
                                  << QString() << QString() << false
                                  << u"ABC1 giden fatura olmadığından gönderilemez."_s << QString();
        QTest::newRow("already-uploaded")
            << int(TEFaturaYon::GIDEN) << int(TEFaturaDurum::efdrmYüklendi) << QString()
            << u"MAIL"_s << false << u"ABC1 zaten gönderilmiş görünüyor."_s << QString();
        // A note of blanks counts as empty and is replaced by a single "#". The two mailbox labels
        // follow, then the way of delivery: "MAIL" gives ELEKTRONIK.
        QTest::newRow("mail-with-labels")
            << int(TEFaturaYon::GIDEN) << int(TEFaturaDurum::efdrmBeklemede) << u"  "_s << u"MAIL"_s
            << true << u"ABC1 gönderiliyor..."_s
            << u"#\r\n#EFN_SATICI_ETIKET#urn:mail:satici#\r\n#EFN_ALICI_ETIKET#urn:mail:alici#"
               u"\r\nGönderim Şekli: ELEKTRONIK"_s;
        // A real note stays as the first line. The lower-case "mail" is not taken for "MAIL", so
        // this invoice is marked KAGIT.
        QTest::newRow("paper-keeps-note")
            << int(TEFaturaYon::GIDEN) << int(TEFaturaDurum::efdrmBeklemede) << u"Not"_s
            << u"mail"_s << true << u"ABC1 gönderiliyor..."_s
            << u"Not\r\n#EFN_SATICI_ETIKET#urn:mail:satici#\r\n#EFN_ALICI_ETIKET#urn:mail:"
               u"alici#\r\nGönderim Şekli: KAGIT"_s;
    }

    void faturaGonder()
    {
        QFETCH(int, yon);
        QFETCH(int, durum);
        QFETCH(QString, aciklama);
        QFETCH(QString, iletim);
        QFETCH(bool, sent);
        QFETCH(QString, line);
        QFETCH(QString, notes);
        DenemeAdapter a;
        TEFFatura f;
        f.EFaturaNo = u"ABC1"_s;
        // The columns carry the enums as int, so they are turned back here.
        f.Yon = TEFaturaYon(yon);
        f.Durum = TEFaturaDurum(durum);
        f.Aciklama = aciklama;
        f.IletimYontemi = iletim;
        // These two addresses are the source of the EFN_SATICI_ETIKET and EFN_ALICI_ETIKET lines
        // in the expected notes.
        f.GonderenFirma.PostaKutusu = u"urn:mail:satici"_s;
        f.AliciFirma.PostaKutusu = u"urn:mail:alici"_s;
        const auto result = a.FaturaGonder(f);
        QCOMPARE(bool(result), sent);
        QVERIFY(a.ProgressDialog());
        // A refusal is not thrown: it comes back as a false result, and its reason is the last
        // line of the progress dialog.
        QCOMPARE(a.ProgressDialog()->lines.last().text, line);
        // A refused invoice keeps its note unchanged. The lines are added only to one that is
        // really sent.
        QCOMPARE(f.Aciklama, sent ? notes : aciklama);
    }

    // The invoice has no mailbox labels, no note and no way of delivery. The text therefore starts
    // with "#", has no label lines and ends with KAGIT, with the five lines for an online sale in
    // between.
    void onlineNotes()
    {
        DenemeAdapter a;
        TEFFatura f;
        f.Yon = TEFaturaYon::GIDEN;
        f.Durum = TEFaturaDurum::efdrmBeklemede;
        f.Online = true;
        f.ONLINE_WEBADRES = u"www.park.test"_s;
        f.ONLINE_ODEMESEKLI = u"KREDIKARTI"_s;
        // The time of day is set on purpose: the expected lines show the date alone.
        f.ONLINE_ODEME_TARIHI = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
        f.ONLINE_GONDERIM_TARIHI = QDateTime(QDate(2026, 3, 6), QTime(10, 0));
        f.ONLINE_GONDERIM_TASIYANADI = u"Kargo"_s;
        QVERIFY(a.FaturaGonder(f));
        // The lines are joined by CR and LF. Splitting there gives seven entries, and their order
        // is compared as well.
        const QStringList lines = f.Aciklama.split(u"\r\n"_s);
        // The dates are written in the short format of the default locale. Building the expected
        // text the same way lets the test pass whatever the machine's language is.
        const QLocale locale;
        QCOMPARE(lines,
            (QStringList { u"#"_s, u"##internetSatis_webAdresi#Web Adresi:www.park.test#"_s,
                u"##internetSatis_odemeSekli#Ödeme Şekli:KREDIKARTI#"_s,
                u"##internetSatis_odemeTarihi#Ödeme Tarihi:%1#"_s.arg(
                    locale.toString(QDate(2026, 3, 5), QLocale::ShortFormat)),
                u"##internetSatis_gonderimTarihi#Gönderim Tarihi:%1#"_s.arg(
                    locale.toString(QDate(2026, 3, 6), QLocale::ShortFormat)),
                u"##internetSatis_gonderiTasiyanAd#Gönderi Taşıyan Kişi Ad:Kargo#"_s,
                u"Gönderim Şekli: KAGIT"_s }));
    }

    // One table serves two operations. The answer rows use the invoice type and the answer code,
    // the cancel rows the direction and the status, and the columns an operation does not need are
    // 0.
    void answerAndCancelRefusals_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("tip");
        QTest::addColumn<int>("yanit");
        QTest::addColumn<int>("yon");
        QTest::addColumn<int>("durum");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("line");
        // The type is refused although the answer itself is valid. This message speaks about
        // invoices in general and does not begin with the number N1.
        QTest::newRow("answer-sale")
            << u"cevap"_s << int(TEFFaturaTip::SATIS) << int(TEFUygulamaYaniti::KABUL) << 0 << 0
            << false
            << u"Sadece İade ve Alış faturası tipinde olan faturalara cevap gönderebilirsiniz!"_s;
        // The type is allowed here, so the refusal comes from the missing answer.
        QTest::newRow("answer-none")
            << u"cevap"_s << int(TEFFaturaTip::ALIS) << int(TEFUygulamaYaniti::CEVAPSIZ) << 0 << 0
            << false << u"N1 Lütfen uygun bir cevap girin ve daha sonra gönderin."_s;
        QTest::newRow("answer-return")
            << u"cevap"_s << int(TEFFaturaTip::IADE) << int(TEFUygulamaYaniti::RET) << 0 << 0
            << true << u"N1 cevap gönderiliyor..."_s;
        QTest::newRow("cancel-incoming") << u"iptal"_s << 0 << 0 << int(TEFaturaYon::GELEN)
                                         << int(TEFaturaDurum::efdrmGönderildi) << false
                                         << u"N1 gelen Arsiv fatura olmadığından iptal edilemez."_s;
        // An outgoing invoice that was accepted can be cancelled, while the one still waiting in
        // the next row cannot. The direction is the same in both, so the status decides.
        QTest::newRow("cancel-accepted")
            << u"iptal"_s << 0 << 0 << int(TEFaturaYon::GIDEN)
            << int(TEFaturaDurum::efdrmKabulEdildi) << true << u"N1 Arsiv İptal gönderiliyor..."_s;
        QTest::newRow("cancel-waiting")
            << u"iptal"_s << 0 << 0 << int(TEFaturaYon::GIDEN) << int(TEFaturaDurum::efdrmBeklemede)
            << false << u"N1 Arsiv Iptal Edilemez"_s;
    }

    void answerAndCancelRefusals()
    {
        QFETCH(QString, operation);
        QFETCH(int, tip);
        QFETCH(int, yanit);
        QFETCH(int, yon);
        QFETCH(int, durum);
        QFETCH(bool, result);
        QFETCH(QString, line);
        DenemeAdapter a;
        TEFFatura f;
        f.EFaturaNo = u"N1"_s;
        f.FaturaTipi = TEFFaturaTip(tip);
        // The answer is part of the invoice and has to be filled in before FaturaCevap looks at
        // it.
        f.UygulamaYaniti().YanitKodu = TEFUygulamaYaniti(yanit);
        f.Yon = TEFaturaYon(yon);
        f.Durum = TEFaturaDurum(durum);
        const auto r = operation == u"cevap"_s ? a.FaturaCevap(f) : a.ArsivIptal(f);
        QCOMPARE(bool(r), result);
        QCOMPARE(a.ProgressDialog()->lines.last().text, line);
    }

    // Both of the first calls ask for a nested line. As the first line of all, "bir" stays at the
    // left edge and "alt" goes two blanks in; "iki", without the flag, is back at the left.
    void progressLines()
    {
        DenemeAdapter a;
        a.ShowProgress(u"bir"_s, true);
        a.ShowProgress(u"alt"_s, true);
        a.ShowProgress(u"iki"_s);
        QCOMPARE(a.ProgressDialog()->flattened(), (QStringList { u"bir"_s, u"  alt"_s, u"iki"_s }));
        // Closing drops the dialog altogether, so the lines gathered so far are gone with it.
        a.CloseProgress();
        QVERIFY(!a.ProgressDialog());
        // With the display switched off there is still a dialog object after ShowProgress, but it
        // gets no lines. Code that asks for the dialog then finds one in either case.
        a.ShowProgressDialog = false;
        a.ShowProgress(u"gizli"_s);
        QVERIFY(a.ProgressDialog());
        QVERIFY(a.ProgressDialog()->lines.isEmpty());
    }

    // An empty message marks the names that have to give an adapter. The spellings differ in case
    // and in Turkish letters and still have to lead to the same class.
    void factory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("message");
        QTest::newRow("lower-case") << u"izibiz"_s << u"TEFaturaIziBiz"_s << QString();
        QTest::newRow("turkish-letters") << u"İzibiz"_s << u"TEFaturaIziBiz"_s << QString();
        QTest::newRow("koçsistem") << u"koçsistem"_s << u"TEFaturaKocSistem"_s << QString();
        QTest::newRow("kocsistem") << u"KocSistem"_s << u"TEFaturaKocSistem"_s << QString();
        QTest::newRow("türkkep") << u"TürkKEP"_s << u"TEFaturaTurkKEP"_s << QString();
        // A name that is listed but has no class: the class name is empty, and the message differs
        // from the one for a name that is not known.
        QTest::newRow("edm") << u"edm"_s << QString()
                             << u"EDM Entegratörü Listede var ancak şu an desteklenmiyor! "_s;
        // The message repeats the name in capitals, with the Turkish letter kept: "Başka" becomes
        // "BAŞKA".
        QTest::newRow("unknown") << u"Başka"_s << QString()
                                 << u"BAŞKA Entegratörü desteklenmiyor! "_s;
        // This name does have a class name, but no adapter is registered under it in this program,
        // so creating one is refused all the same.
        QTest::newRow("not-built")
            << u"LINK"_s << u"TEFaturaLink"_s << u"LINK Entegratörü desteklenmiyor! "_s;
    }

    void factory()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, message);
        vp::test::EngineConnectionsReset reset;
        vp::test::RecordingInteraction ui;
        vp::setEfInteraction(&ui);
        // Registers the classes the successful rows need and no others. Adding TEFaturaLink here
        // would break the "not-built" row.
        for (const QString &cls :
            { u"TEFaturaIziBiz"_s, u"TEFaturaKocSistem"_s, u"TEFaturaTurkKEP"_s })
            vp::RegisterIntegratorClass(cls, [] { return std::make_unique<DenemeAdapter>(); });
        QCOMPARE(vp::IntegratorClassName(name), className);
        if (message.isEmpty()) {
            QVERIFY(CreateIntegratorByName(name));
            QVERIFY(ui.messages.isEmpty());
        } else {
            // The reason goes to the message handler, and the exception that follows does no more
            // than end the call. The text is therefore checked in the recorded messages.
            QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, CreateIntegratorByName(name));
            QCOMPARE(ui.messages, QStringList { message });
        }
    }

    // All rows run without a connection, so the answers come from the tables built into the
    // program. The expected column holds either the code or the text of the error.
    void builtInMaps_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("euro") << u"doviz"_s << u"EURO"_s << u"EUR"_s;
        QTest::newRow("empty-is-lira") << u"doviz"_s << QString() << u"TRL"_s;
        QTest::newRow("dollar-sign") << u"doviz"_s << u"$"_s << u"USD"_s;
        QTest::newRow("program-ytl") << u"programdoviz"_s << u"YTL"_s << u"TRL"_s;
        QTest::newRow("kutu") << u"birim"_s << u"kutu"_s << u"BX"_s;
        QTest::newRow("niu") << u"programbirim"_s << u"niu"_s << u"Adet"_s;
        QTest::newRow("gbp-unknown")
            << u"doviz"_s << u"GBP"_s << u"GBP döviz tanımı için hedef tanım bulunamadı"_s;
        // The built-in tables are not mirror images: EURO leads to EUR, but EUR has no way back.
        // With a database it has one, as logAndFetch shows.
        QTest::newRow("eur-not-built-in-back")
            << u"programdoviz"_s << u"EUR"_s << u"EUR döviz tanımı için hedef tanım bulunamadı"_s;
        // The error names the unit in capitals, so "koli" is reported as KOLI.
        QTest::newRow("unit-unknown")
            << u"birim"_s << u"koli"_s << u"KOLI birim tanımı için hedef tanım bulunamadı"_s;
    }

    void builtInMaps()
    {
        QFETCH(QString, map);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString got;
        // Turns an error into its text, so that both kinds of row end in the one comparison below.
        try {
            if (map == u"doviz"_s)
                got = TEFaturaEntegratorBase::EFaturaDovizKodu(text, nullptr);
            else if (map == u"programdoviz"_s)
                got = TEFaturaEntegratorBase::ProgramDovizKodu(text, nullptr);
            else if (map == u"birim"_s)
                got = TEFaturaEntegratorBase::EFaturaBirimKodu(text, nullptr);
            else
                got = TEFaturaEntegratorBase::ProgramBirimKodu(text, nullptr);
        } catch (const vp::EfError &e) {
            got = e.message();
        }
        QCOMPARE(got, expected);
    }

    void logAndFetch_data()
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, "log-and-fetch");
    }

    void logAndFetch()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        // Declared before the reset object, so the connection is closed only after the reset has
        // run.
        auto host = db->connect();
        vp::test::EngineConnectionsReset reset;
        vp::test::RecordingInteraction ui;
        vp::setEfInteraction(&ui);
        // The test has not made any e-invoice table. After these two calls EFATURA_LOG has to
        // exist, along with the currency rows used further down.
        TEFaturaEntegratorBase::SetLogConnection(host.get());
        TEFaturaEntegratorBase::SetConnections(nullptr, host.get());
        QVERIFY2(host->tableExists(u"EFATURA_LOG"_s), qPrintable(ui.messages.join(u'\n')));

        DenemeAdapter a;
        TEFBelgeResult failed;
        // Longer than what is stored: of the 300 characters the row keeps 254. The quotes in the
        // next text check that it reaches the table as data and does not break the statement.
        failed.HataMesaji = QString(300, u'x');
        failed.Aciklama = u"ref 'tırnaklı'"_s;
        TEFFatura sent;
        sent.EFaturaNo = u"PRK2026000000001"_s;
        sent.setUUID(u"11111111-2222-3333-4444-555555555555"_s);
        a.LogFaturaGonder(sent, failed);
        // A status has no invoice number. Its reference goes into EFATNO instead, the UUID stays
        // NULL, and DURUM gets the name of the enum value as text.
        TEFBelgeDurumResult status;
        status.ReferansNo = u"REF9"_s;
        status.Durum = TEFaturaDurum::efdrmGönderildi;
        a.LogFaturaDurum(status);
        // Ordered by ID, so the rows come back in the order they were logged.
        QSqlQuery q = host->query(
            u"SELECT EFATNO, UUID, DURUM, ISLEM, HATAMESAJI, ACIKLAMA, TARIH FROM EFATURA_LOG ORDER BY ID"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), sent.EFaturaNo);
        QCOMPARE(q.value(1).toString(), sent.UUID());
        // The result was never marked as a success, so the row is logged as an error.
        QCOMPARE(q.value(2).toString(), u"Hata Olustu"_s);
        QCOMPARE(q.value(3).toString(), u"FaturaGonder"_s);
        QCOMPARE(q.value(4).toString(), QString(254, u'x'));
        QCOMPARE(q.value(5).toString(), u"ref 'tırnaklı'"_s);
        QVERIFY(q.value(6).toDateTime().isValid());
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"REF9"_s);
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toString(), u"efdrmGönderildi"_s);
        QVERIFY(ui.messages.size() == 1); // the currency rows' notice

        // A hidden invoice is not offered again; one that was only sent is.
        host->execute(u"INSERT INTO EFATURA_LOG (UUID, ISLEM, TARIH) VALUES "
                      u"('aaaaaaaa-0000-0000-0000-000000000001', "
                      "'FaturaGizle', GETDATE())"_s);
        host->execute(u"INSERT INTO EFATURA_LOG (UUID, ISLEM, TARIH) VALUES "
                      u"('aaaaaaaa-0000-0000-0000-000000000002', "
                      "'FaturaGonder', GETDATE())"_s);
        // G1 carries the UUID hidden above and has to be left out. The log is matched by UUID,
        // since the rows inserted there have no invoice number.
        a.AddGelenFatura(invoice(u"G1"_s, u"aaaaaaaa-0000-0000-0000-000000000001"_s, u"17"_s));
        a.AddGelenFatura(invoice(u"G2"_s, u"aaaaaaaa-0000-0000-0000-000000000002"_s, u""_s));
        // The number holds a path on purpose. The two slashes and the two dots each become an
        // underscore, so "G3/../x" is saved as G3____x.xml inside the folder.
        a.AddGelenFatura(
            invoice(u"G3/../x"_s, u"aaaaaaaa-0000-0000-0000-000000000003"_s, u"102"_s));
        // The original XML is what ends up in that file, so this invoice is given one.
        a.GelenFaturalar().last()->OzgunXML = u"<Invoice/>"_s;
        QStringList last;
        // Number and type are put into one flat list, which also shows how often the callback ran:
        // two entries mean one call.
        a.OnSetLastDocumentNo = [&](const QString &no, const QString &type) { last << no << type; };
        TEFFaturaListesi fetched;
        // The base class asks no server, so the fetch works on the three invoices added above and
        // hands out those that are not hidden, in the order they were added.
        a.FaturaAl(u"1234567890"_s, u"0"_s, fetched, false);
        QCOMPARE(fetched.size(), 2);
        QCOMPARE(fetched.at(0)->EFaturaNo, u"G2"_s);
        QCOMPARE(fetched.at(1)->EFaturaNo, u"G3/../x"_s);
        // One report for the whole fetch. G2 has no number and G1 was dropped with its 17, which
        // as text would sort after 102.
        QCOMPARE(last, (QStringList { u"102"_s, u"FATURA"_s }));
        // A received number never leads outside the folder of received invoices.
        QVERIFY(QFile::exists(m_folder.path() + u"/Actions_EFatura/GelenFatura/G3____x.xml"_s));

        // FaturaAlindi logs the invoice as taken, so the next fetch drops it.
        QVERIFY(a.FaturaAlindi(*fetched.at(0)));
        // Nothing was added since the first fetch, so the adapter still holds its invoices. G1 is
        // hidden and G2 is now logged as taken, which leaves G3.
        TEFFaturaListesi again;
        a.FaturaAl(u"1234567890"_s, u"0"_s, again, false);
        QCOMPARE(again.size(), 1);

        // The currency map reads the rows the upkeep wrote; a missing source is an error.
        QCOMPARE(TEFaturaEntegratorBase::EFaturaDovizKodu(u"GBP"_s, host.get()), u"GBP"_s);
        // The built-in table does not know GBP, so the answer above came from this row. With the
        // row deleted the lookup has to fail and may not return the text it was given.
        host->execute(u"DELETE FROM EFATURA_DOVIZ WHERE KAYNAK = 'GBP'"_s);
        QVERIFY_THROWS_EXCEPTION(
            vp::EfError, TEFaturaEntegratorBase::EFaturaDovizKodu(u"GBP"_s, host.get()));
        // This direction fails without a connection, so the answer comes from the rows in the
        // database.
        QCOMPARE(TEFaturaEntegratorBase::ProgramDovizKodu(u"EUR"_s, host.get()), u"EUR"_s);

        // OnLog replaces the row.
        int before = count(*host, u"SELECT COUNT(*) FROM EFATURA_LOG"_s);
        // The handler below collects what would have been logged.
        QList<TEFLogInfo> seen;
        a.OnLog = [&](const TEFLogInfo &info) { seen.append(info); };
        // A result without an answer is logged as CEVAPSIZ. The handler gets the entry, and the
        // unchanged row count shows that nothing was written beside it.
        a.LogFaturaCevap(sent, TEFBelgeResult());
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().Durum, u"CEVAPSIZ"_s);
        QCOMPARE(count(*host, u"SELECT COUNT(*) FROM EFATURA_LOG"_s), before);
    }

    void logWithoutTable()
    {
        // A log connection without EFATURA_LOG gives the error box and raises nothing.
        QString whyNot;
        // Fixed to SQLite and not run per engine. A failure to create it fails the test and does
        // not skip it.
        auto db = vp::test::TestDatabase::create(u"sqlite"_s, &whyNot);
        QVERIFY2(db, qPrintable(whyNot));
        auto c = db->connect();
        vp::test::EngineConnectionsReset reset;
        vp::test::RecordingInteraction ui;
        vp::setEfInteraction(&ui);
        // Only the log connection is set. Without SetConnections the table is never made, so the
        // insert has to fail.
        TEFaturaEntegratorBase::SetLogConnection(c.get());
        DenemeAdapter a;
        // An exception from here would fail the test. A log that cannot be written must not break
        // the call that wanted to log.
        a.DoLog(TEFLogInfo());
        QCOMPARE(ui.messages.size(), 1);
        // The start and the end are fixed, while the error details between them are left open.
        QVERIFY(ui.messages.first().startsWith(
            u"EFATURA_LOG Sorgulanamadı\r\n\r\nException class = "_s));
        QVERIFY(ui.messages.first().endsWith(
            u"Modul = EFaturaBase\r\nMethod = TEFaturaEntegratorBase.DoLog"_s));
    }

    void soapCopiesHideSecrets()
    {
        // Each request gets the same login answer, whose SESSION_ID is a secret that must not
        // reach the saved copy.
        vp::test::LocalHttpServer server;
        QVERIFY(server.start([](const vp::test::HttpRequest &) {
            vp::test::HttpReply r;
            r.body = "<s:Envelope "
                     "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><LoginResponse "
                     "xmlns=\"urn:x\"><SESSION_ID>oturum-123</SESSION_ID></LoginResponse></"
                     "s:Body></s:Envelope>";
            return r;
        }));
        vp::soap::ServiceDescription service(u"ITest"_s);
        service.targetNamespace = u"urn:x"_s;
        DenemeAdapter a;
        // Set before the client is made, because the client takes the value over for both
        // connecting and receiving.
        a.Timeout = 1500;
        // The "&" is written as "&amp;" in the XML, so the password has to be hidden although it
        // looks different in the request.
        a.Password = u"Gizli-Parola&1"_s;
        auto client = a.CreateFaturaRio(service);
        QCOMPARE(client->receiveTimeout, 1500);
        QCOMPARE(client->connectTimeout, 1500);
        client->setUrl(server.url(u"/svc"_s));
        auto user = client->element(u"USER"_s, u"ali"_s);
        auto password = client->element(u"PASSWORD"_s, a.Password);
        // The password also stands in an element with a harmless name. Masking by element name
        // alone would leave it in the copy.
        auto note = client->element(u"NOT"_s, u"parola: "_s + a.Password);
        const auto answer = client->call(u"Login"_s, { user, password, note });
        QCOMPARE(answer.body.childText(u"SESSION_ID"), u"oturum-123"_s);
        // What went out and what the adapter reads keep the secrets; the copies do not.
        QVERIFY(server.requests().last().body.contains("Gizli-Parola&amp;1"));
        // The copy of the request is named after the operation alone, while that of the answer
        // also carries the adapter's name.
        QFile sentCopy(m_folder.path() + u"/Actions_EFatura/Login_gonderim.xml"_s);
        QVERIFY(sentCopy.open(QIODevice::ReadOnly));
        const QByteArray sent = sentCopy.readAll();
        QVERIFY(sent.contains("<USER>ali</USER>"));
        QVERIFY(sent.contains("<PASSWORD>********</PASSWORD>"));
        // Looks through the whole copy, the NOT element included.
        QVERIFY2(!sent.contains("Gizli-Parola"), sent.constData());
        QFile answerCopy(m_folder.path() + u"/Actions_EFatura/Deneme_Login_cevap.xml"_s);
        QVERIFY(answerCopy.open(QIODevice::ReadOnly));
        const QByteArray answered = answerCopy.readAll();
        QVERIFY(answered.contains("<SESSION_ID>********</SESSION_ID>"));
        QVERIFY(!answered.contains("oturum-123"));

        // A copy that cannot be written does not stop the call.
        QFile::remove(m_folder.path() + u"/Actions_EFatura/Login_gonderim.xml"_s);
        // An ordinary file takes the place of the program folder. No folder can be made below it,
        // so saving a copy has to fail.
        QFile blocker(m_folder.path() + u"/blocked"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The client is still the one made before. Its next copies go to the folder set now, so
        // the change reaches a client already in use.
        vp::setEfProgramFolder(m_folder.path() + u"/blocked"_s);
        QCOMPARE(client->call(u"Login"_s, {}).body.childText(u"SESSION_ID"), u"oturum-123"_s);
        // The folder is shared by the whole process and has to be put back for the tests that
        // follow.
        vp::setEfProgramFolder(m_folder.path());
    }

    // An answer cut short is no XML; its copy is masked on the text, its attributes too.
    void brokenAnswerCopyHidesSecrets()
    {
        vp::test::LocalHttpServer server;
        QVERIFY(server.start([](const vp::test::HttpRequest &) {
            vp::test::HttpReply r;
            // Ends in the middle of the "sifre" element. The three secrets stand in an attribute,
            // in a finished element and in one that is never closed.
            r.body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                     "<LoginResponse xmlns=\"urn:x\" token=\"jeton-1\"><SESSION_ID>oturum-456"
                     "</SESSION_ID><sifre>parola-2";
            return r;
        }));
        vp::soap::ServiceDescription service(u"ITest"_s);
        service.targetNamespace = u"urn:x"_s;
        DenemeAdapter a;
        a.Timeout = 1500;
        auto client = a.CreateFaturaRio(service);
        client->setUrl(server.url(u"/svc"_s));
        // The call may throw or return; either way the copy has to be there afterwards.
        try {
            client->call(u"Login"_s, {});
        } catch (const std::exception &) {
            // The broken answer itself is the call's failure; the copy is what is checked.
        }
        // The login test above saves under the same name. The "sifre" element looked for below
        // occurs only in this answer, so a leftover copy would not pass.
        QFile answerCopy(m_folder.path() + u"/Actions_EFatura/Deneme_Login_cevap.xml"_s);
        QVERIFY(answerCopy.open(QIODevice::ReadOnly));
        const QByteArray answered = answerCopy.readAll();
        // The last element has no end tag, so everything from there to the end of the text has to
        // be masked.
        QVERIFY2(answered.contains("<SESSION_ID>********</SESSION_ID><sifre>********"),
            answered.constData());
        QVERIFY2(answered.contains("token=\"********\""), answered.constData());
        // Searches for the values themselves, so a secret left over anywhere in the copy is found.
        for (const char *secret : { "jeton-1", "oturum-456", "parola-2" })
            QVERIFY2(!answered.contains(secret), answered.constData());
    }

    // Broken XML has to arrive as an EfError, the type the module's callers catch for their
    // messages, and not as an empty invoice.
    void faturaXmlOku()
    {
        DenemeAdapter a;
        QVERIFY_THROWS_EXCEPTION(vp::EfError, a.FaturaXmlOku(u"<Invoice"_s));
    }

    // The returned path is where the file really is, with the adapter's name in front of the one
    // given. The text is stored as UTF-8 without an XML declaration added, and the "ş" would show
    // a wrong encoding.
    void saveActionXml()
    {
        DenemeAdapter a;
        const QString path = a.SaveActionXml(u"zarf.xml"_s, vp::EfXmlDocument(u"<a>ş</a>"_s));
        QCOMPARE(QFileInfo(path).fileName(), u"Deneme_zarf.xml"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), u"<a>ş</a>"_s);
    }

private:
    // Lives as long as the test object and takes the saved files with it when it is destroyed.
    // Tests that read a copy build its path from here.
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestEfIntegratorBase)
#include "tst_efintegratorbase.moc"
