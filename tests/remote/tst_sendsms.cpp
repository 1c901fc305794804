// SMS sending against a stand-in of the provider on 127.0.0.1: each route of a bulk send, the
// credit and originator answers, the gateway's result codes, the checks that send nothing, the
// failures that end a bulk send and the logs it writes.
#include "core/actionlog.h"
#include "core/secretseal.h"
#include "platform/ini/inifile.h"
#include "platform/net/httpget.h"
#include "remote/sendsms.h"
#include "remote/service1soap.h"
#include "tests/core/coresupport.h"
#include "tests/support/smsproviderserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::remote::SmsSending;
using vp::test::SmsProviderServer;
namespace sms = vp::remote::smssettings;

namespace {

QString s(const char16_t *text) { return QString::fromUtf16(text); }

const QString Text = u"Yarın çocuk havuzu & kaydırak <açık>"_s;

enum class Route { Soap, Form, Xml, Gateway };

struct SmsFixture
{
    vp::test::CoreFixture &core;
    SmsProviderServer provider;
    QStringList opened;

    explicit SmsFixture(vp::test::CoreFixture &fx)
        : core(fx)
    {
    }
    TFSDM &sdm() { return *core.sdm; }
    void set(const char16_t *section, const char16_t *key, const QString &value)
    {
        sdm().WriteConfigValue(s(section), s(key), value);
    }
    /// The account and the addresses of the stand-in; the route's switches.
    void configure(Route route)
    {
        set(sms::AccountSection, sms::User, provider.user);
        set(sms::AccountSection, sms::Company, provider.company);
        set(sms::AccountSection, sms::Password, provider.password);
        set(sms::Section, sms::ServiceAddress, provider.url(SmsProviderServer::SoapPath));
        set(sms::Section, sms::GatewayAddress, provider.url(SmsProviderServer::GatewayPath));
        set(sms::Section, sms::UrlPostAddress,
            provider.url(
                route == Route::Xml ? SmsProviderServer::XmlPath : SmsProviderServer::FormPath));
        set(sms::Section, sms::UrlCreditAddress, provider.url(SmsProviderServer::XmlCreditPath));
        set(sms::Section, sms::UrlPostOn, route == Route::Form ? u"1"_s : u"0"_s);
        set(sms::Section, sms::XmlPostOn, route == Route::Xml ? u"1"_s : u"0"_s);
        set(sms::Section, sms::Provider, route == Route::Soap ? u"ttmesaj"_s : QString());
    }
    std::unique_ptr<SmsSending> form()
    {
        auto f = std::make_unique<SmsSending>(sdm());
        f->FormCreate();
        f->openLog = [this](const QString &path) { opened << path; };
        return f;
    }
    QStringList messages() const { return core.ui.messages; }
};

/// The values of an action log file, in their order.
QStringList logLines(const QString &fileName)
{
    vp::IniFile ini(vp::actionLogPath(fileName));
    if (!ini.load())
        return {};
    QStringList lines;
    for (const QString &key : ini.keys(u"Liste"_s))
        lines << ini.value(u"Liste"_s, key);
    return lines;
}

QString xmlLogName()
{
    return u"Sms_"_s + QDate::currentDate().toString(u"dd.MM.yy"_s) + u".log"_s;
}

} // namespace

class TstSendSms : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;

private slots:
    void initTestCase() { vp::setSecretKeyFile(m_keys.filePath(u"efatura.key"_s)); }

    // "SMS Şifre" is kept sealed: the stored value is not the password, and a send still
    // authenticates with it, as with a value typed into the settings by hand; the longest
    // password that fits the settings row once sealed comes back whole, a longer one is refused;
    // a value sealed with another key is told and nothing is sent.
    void passwordStoredSealed_data() { vp::test::engineRows("sealed password"); }
    void passwordStoredSealed()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        SmsFixture sf(fx);
        QVERIFY(sf.provider.start());
        sf.configure(Route::Gateway);
        TFSDM &sdm = sf.sdm();
        const QString section = s(sms::AccountSection);
        const QString key = s(sms::Password);
        const auto stored = [&] {
            return sdm.DB
                .scalar(u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR = ? AND KEYNAME = ?"_s,
                    { section, key })
                .toString();
        };
        const auto send = [&] {
            auto form = sf.form();
            form->messageLines = { Text };
            fx.ui.answers = { true };
            return form->BulkSend({ u"05321112233"_s });
        };

        VP_VERIFY_SQL(QVERIFY(vp::remote::storeSmsPassword(sdm, sf.provider.password)));
        QVERIFY(stored().startsWith(u"ENC1:"_s));
        QVERIFY(!stored().contains(sf.provider.password));
        QVERIFY2(send(), qPrintable(fx.ui.messages.join(u" | "_s)));
        QCOMPARE(sf.provider.refusals(), QStringList());
        QCOMPARE(sf.provider.messages().size(), 1);
        QCOMPARE(fx.ui.passwordCaptions, QStringList());

        VP_VERIFY_SQL(
            sdm.DB.execute(u"UPDATE CONFIG SET VALUESTR = ? WHERE SECTIONSTR = ? AND KEYNAME = ?"_s,
                { sf.provider.password, section, key }));
        sdm.RemoveConfigCacheEntry(section, key);
        QVERIFY(send());
        QCOMPARE(sf.provider.refusals(), QStringList());
        QCOMPARE(sf.provider.messages().size(), 2);

        // 52 two-byte letters take 197 of the row's 200 characters sealed, one more 201.
        const QString longest(52, u'ş');
        VP_VERIFY_SQL(QVERIFY(vp::remote::storeSmsPassword(sdm, longest)));
        QCOMPARE(stored().size(), 197);
        QCOMPARE(vp::remote::storedSmsPassword(sdm), longest);
        const QString before = stored();
        fx.ui.messages.clear();
        QVERIFY(!vp::remote::storeSmsPassword(sdm, longest + u'ş'));
        QCOMPARE(fx.ui.messages,
            QStringList { u"Şifre çok uzun: şifrelenmiş hali 200 karakterlik Değeri alanına "_s
                          u"sığmıyor."_s });
        QCOMPARE(stored(), before);

        VP_VERIFY_SQL(QVERIFY(vp::remote::storeSmsPassword(sdm, sf.provider.password)));
        QTemporaryDir other;
        vp::setSecretKeyFile(other.filePath(u"baska.key"_s));
        const auto restoreKey
            = qScopeGuard([this] { vp::setSecretKeyFile(m_keys.filePath(u"efatura.key"_s)); });
        const qsizetype calls = sf.provider.calls().size();
        fx.ui.messages.clear();
        QVERIFY(!send());
        QCOMPARE(fx.ui.messages,
            (QStringList { u"Mesaj Seçili Tüm Kişilere Gönderilecektir"_s,
                u"Kayıtlı SMS şifresi çözülemedi; şifreyi yeniden girin."_s }));
        QCOMPARE(sf.provider.calls().size(), calls);
    }

    // A bulk send to three contacts and one without a mobile number, by each route: every number
    // gets the text in UTF-8 from the account, the log holds the text and the numbers as the
    // route writes them, and it is opened at the end.
    void bulkSendByEachRoute_data()
    {
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("originator");
        QTest::addColumn<QStringList>("numberLines");
        const QStringList plain = { u"05321112233"_s, u"5442223344"_s, u"905553334455"_s };
        QTest::newRow("soap") << int(Route::Soap) << u"PRK042"_s
                              << QStringList { u"905553334455 7001"_s, u"5442223344 7002"_s,
                                     u"05321112233 7003"_s };
        QTest::newRow("form post") << int(Route::Form) << u""_s << QStringList();
        QTest::newRow("xml post") << int(Route::Xml) << u"PRK042"_s << plain;
        QTest::newRow("gateway") << int(Route::Gateway) << u""_s << plain;
    }
    void bulkSendByEachRoute()
    {
        QFETCH(int, route);
        QFETCH(QString, originator);
        QFETCH(QStringList, numberLines);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        QVERIFY(sf.provider.start());
        sf.configure(Route(route));
        auto form = sf.form();
        form->messageLines = { Text, u"Bilet: 150 TL"_s };
        if (Route(route) == Route::Form) {
            // The form interface gives no originators; the one typed into the form is used.
            form->originator = u"VIRODORA"_s;
        }
        fx.ui.answers = { true };
        const QStringList numbers
            = { u"905553334455"_s, QString(), u"5442223344"_s, u"05321112233"_s };
        bool done = false;
        VP_VERIFY_SQL(done = form->BulkSend(numbers));
        QVERIFY2(done, qPrintable(fx.ui.messages.join(u" | "_s)));
        QCOMPARE(sf.messages(), QStringList { u"Mesaj Seçili Tüm Kişilere Gönderilecektir"_s });
        QCOMPARE(sf.provider.refusals(), QStringList());

        const QString sent = Text + u"\r\nBilet: 150 TL\r\n"_s;
        QList<SmsProviderServer::Message> expected;
        const QString routeName
            = QStringList { u"soap"_s, u"form"_s, u"xml"_s, u"gateway"_s }[route];
        const QString received = sent;
        const QString origin = Route(route) == Route::Form ? u"VIRODORA"_s : originator;
        for (const QString &n : { u"905553334455"_s, u"5442223344"_s, u"05321112233"_s })
            expected << SmsProviderServer::Message { routeName, n, received, origin };
        const auto got = sf.provider.messages();
        QCOMPARE(got.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(got[i].number, expected[i].number);
            QCOMPARE(got[i].route, expected[i].route);
            QCOMPARE(QString(got[i].text).remove(u'\r'), QString(expected[i].text).remove(u'\r'));
            QCOMPARE(got[i].originator, expected[i].originator);
        }
        // The form keeps the message's CR LF; XML readers take it as one line feed.
        if (Route(route) == Route::Form)
            QCOMPARE(got[0].text, sent);

        // The credit was asked first; the gateway also names the originators.
        const QString creditCall = QStringList { u"gateway credit"_s, u"form credit"_s,
            u"xml credit"_s, u"gateway credit"_s }[route];
        QCOMPARE(sf.provider.calls().first(), creditCall);
        QCOMPARE(form->credit, u"1500"_s);
        if (Route(route) == Route::Gateway || Route(route) == Route::Soap)
            QCOMPARE(form->originators, sf.provider.originatorNames);

        QVERIFY(form->logFileName.startsWith(u"SMS"_s));
        QVERIFY(form->logFileName.endsWith(u".Txt"_s));
        QCOMPARE(logLines(form->logFileName).first(),
            QString(sent).replace(u"\r\n"_s, u" "_s).trimmed());
        QStringList lines = logLines(form->logFileName).mid(1);
        std::sort(lines.begin(), lines.end());
        std::sort(numberLines.begin(), numberLines.end());
        QCOMPARE(lines, numberLines);
        QCOMPARE(sf.opened, QStringList { vp::actionLogPath(form->logFileName) });
        if (Route(route) == Route::Xml) {
            // The XML log keeps what was sent and answered, never the password or the company
            // code.
            const QStringList xmlLog = logLines(xmlLogName());
            QCOMPARE(xmlLog.size(), 8);
            QVERIFY(xmlLog.at(2).startsWith(u"Gönderilen :<SMS>"_s));
            QVERIFY(xmlLog.at(3).startsWith(u"Sms Sonuç:<SONUC>"_s));
            for (const QString &line : xmlLog) {
                QVERIFY2(!line.contains(u"gizli"_s) && !line.contains(sf.provider.company),
                    qPrintable(line));
            }
        }
    }

    // Which route a send takes when more than one is switched on.
    void routeOrder_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("urlPost");
        QTest::addColumn<QString>("xmlPost");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("both switches: form post")
            << u""_s << u"1"_s << u"1"_s << QStringList { u"form credit"_s, u"form send"_s };
        QTest::newRow("soap wins for sends")
            << u"ttmesaj"_s << u"1"_s << u"1"_s << QStringList { u"form credit"_s, u"soap send"_s };
        QTest::newRow("a switch counts only as 1")
            << u"TTMESAJ"_s << u"evet"_s << u"1 "_s
            << QStringList { u"gateway credit"_s, u"gateway send"_s };
    }
    void routeOrder()
    {
        QFETCH(QString, provider);
        QFETCH(QString, urlPost);
        QFETCH(QString, xmlPost);
        QFETCH(QStringList, calls);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        QVERIFY(sf.provider.start());
        sf.configure(Route::Gateway);
        sf.set(sms::Section, sms::UrlPostAddress, sf.provider.url(SmsProviderServer::FormPath));
        sf.set(sms::Section, sms::Provider, provider);
        sf.set(sms::Section, sms::UrlPostOn, urlPost);
        sf.set(sms::Section, sms::XmlPostOn, xmlPost);
        auto form = sf.form();
        form->messageLines = { Text };
        form->originator = u"VIRODORA"_s;
        fx.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(form->BulkSend({ u"05321112233"_s })));
        QCOMPARE(sf.provider.calls(), calls);
        QCOMPARE(sf.provider.messages().size(), 1);
    }

    // The credit and originators of each kind of answer.
    void creditAnswers()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        sf.provider.originatorNames = { u"BIR"_s };
        QVERIFY(sf.provider.start());
        sf.configure(Route::Gateway);
        auto form = sf.form();
        form->user = sf.provider.user;
        form->password = sf.provider.password;
        form->company = sf.provider.company;
        form->GetCreditOriginator();
        QCOMPARE(form->credit, u"1500"_s);
        QCOMPARE(form->originators, QStringList { u"BIR"_s });
        QCOMPARE(form->originator, u"BIR"_s);
        // Every query adds its originators to the list.
        form->GetCreditOriginator();
        QCOMPARE(form->originators, (QStringList { u"BIR"_s, u"BIR"_s }));

        // Credit, first and second originator without a final line feed: only the first is
        // complete.
        vp::test::LocalHttpServer raw;
        QVERIFY(raw.start([](const vp::test::HttpRequest &) {
            vp::test::HttpReply r;
            r.body = "820\nILK\nIKINCI";
            return r;
        }));
        sf.set(sms::Section, sms::GatewayAddress, raw.url(u"/com.mobilus"_s));
        auto second = sf.form();
        second->user = u"a"_s;
        second->password = u"b"_s;
        second->company = u"c"_s;
        second->GetCreditOriginator();
        QCOMPARE(second->credit, u"820"_s);
        QCOMPARE(second->originators, QStringList { u"ILK"_s });

        // The form interface's credit names no originator: a send then stops at the second
        // check, sending nothing.
        sf.configure(Route::Form);
        auto third = sf.form();
        third->user = sf.provider.user;
        third->password = sf.provider.password;
        third->company = sf.provider.company;
        third->GetCreditOriginator();
        QCOMPARE(third->credit, u"1500"_s);
        QCOMPARE(third->originators, QStringList());
        third->messageLines = { Text };
        third->gsmNumber = u"05321112233"_s;
        fx.ui.messages.clear();
        third->Send();
        QCOMPARE(fx.ui.messages,
            QStringList { u"Lütfen \"Bilgileri İste\" butonuna basarak\nKredi ve Originator "
                          u"bilgilerinizi ayarlayınız"_s });
        QCOMPARE(sf.provider.messages().size(), 0);
        QVERIFY(!sf.provider.calls().contains(u"form send"_s));
    }

    // Each code of the gateway: its text is shown, nothing counts as a result, and the number is
    // still logged.
    void gatewayCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        const QStringList texts = { u"Hatalı Kullanıcı Adı/Parola"_s, u"Yetersiz kredi"_s,
            u"Tanımsız Action değeri"_s, u"Gelen XML Yok"_s, u"XML Düğümü eksik ve ya hatalı"_s,
            u"Tanımsız Originator"_s, u"MsgId yok"_s, u"Verilen tarihlerde gönderilmiş rapor yok"_s,
            u"Tarih alanları boş hatalı"_s, u"SMS gönderilemedi"_s, u"Tanımlanamayan hata!!!"_s,
            u"Admin yetkisiyle ulaşılan bir alana Adminden başkası ulaşmaya çalıştı"_s,
            u"Rapor istenen User yok"_s, u"Eksik bilgi girişi.Yeni User oluşturulamadı"_s,
            u"Eklenmeye çalışılan User mevcut"_s, u"User başarıyla eklendi"_s };
        for (int i = 0; i < texts.size(); ++i) {
            const QString code = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            QTest::newRow(qPrintable(code)) << code << texts.at(i);
        }
    }
    void gatewayCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        QVERIFY(sf.provider.start());
        sf.configure(Route::Gateway);
        auto form = sf.form();
        form->messageLines = { Text };
        fx.ui.answers = { true };
        sf.provider.setGatewayCode(code);
        // The credit query's answer is a code too: no credit, so the send stops at its check.
        VP_VERIFY_SQL(QVERIFY(form->BulkSend({ u"05321112233"_s })));
        QCOMPARE(form->credit, QString());
        QCOMPARE(fx.ui.messages.mid(1, 1), QStringList { text });

        form->credit = u"10"_s;
        form->originator = u"VIRODORA"_s;
        fx.ui.messages.clear();
        form->gsmNumber = u"05321112233"_s;
        form->Send();
        QCOMPARE(fx.ui.messages, QStringList { text });
        QCOMPARE(logLines(form->logFileName).last(), u"05321112233"_s);
        QCOMPARE(sf.provider.messages().size(), 0);
    }

    // The checks of a send, in their order: each shows its message and nothing is sent.
    void sendChecks_data()
    {
        QTest::addColumn<bool>("xmlPost");
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("message");
        const QString account = u"Lütfen kullanıcı bilgilerinizi tam olarak giriniz"_s;
        const QString credit = u"Lütfen \"Bilgileri İste\" butonuna basarak\nKredi ve "
                               u"Originator bilgilerinizi ayarlayınız"_s;
        QTest::newRow("no user") << false << u"user"_s << account;
        QTest::newRow("no password") << false << u"password"_s << account;
        QTest::newRow("no company code") << false << u"company"_s << account;
        QTest::newRow("no credit") << false << u"credit"_s << credit;
        QTest::newRow("no originator") << false << u"originator"_s << credit;
        QTest::newRow("no message") << false << u"message"_s << u"Lütfen mesajınızı giriniz"_s;
        QTest::newRow("no number")
            << false << u"number"_s << u"Lütfen telefon numarasını giriniz"_s;
        QTest::newRow("xml post: no password") << true << u"password"_s << account;
        QTest::newRow("xml post: no message")
            << true << u"message"_s << u"Lütfen mesajınızı giriniz"_s;
    }
    void sendChecks()
    {
        QFETCH(bool, xmlPost);
        QFETCH(QString, blank);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        QVERIFY(sf.provider.start());
        sf.configure(xmlPost ? Route::Xml : Route::Gateway);
        auto form = sf.form();
        form->user = blank == u"user"_s ? QString() : sf.provider.user;
        form->password = blank == u"password"_s ? QString() : sf.provider.password;
        form->company = blank == u"company"_s ? QString() : sf.provider.company;
        form->credit = blank == u"credit"_s ? QString() : u"10"_s;
        form->originator = blank == u"originator"_s ? QString() : u"VIRODORA"_s;
        if (blank != u"message"_s)
            form->messageLines = { Text };
        form->gsmNumber = blank == u"number"_s ? QString() : u"05321112233"_s;
        form->Send();
        QCOMPARE(fx.ui.messages, QStringList { message });
        QCOMPARE(sf.provider.calls(), QStringList());
    }

    // With XML Post on, neither the company code nor credit and originator are needed to send;
    // the credit query still asks for the company code.
    void xmlPostNeedsNoCompanyCode()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        QVERIFY(sf.provider.start());
        sf.configure(Route::Xml);
        auto form = sf.form();
        form->user = sf.provider.user;
        form->password = sf.provider.password;
        form->GetCreditOriginator();
        QCOMPARE(fx.ui.messages,
            QStringList { u"Bağlantı parametreleri eksik.Lütfen bilgilerinizi kontrol ediniz"_s });
        QCOMPARE(sf.provider.calls(), QStringList());
        fx.ui.messages.clear();
        form->messageLines = { Text };
        form->gsmNumber = u"05321112233"_s;
        form->Send();
        QCOMPARE(fx.ui.messages, QStringList());
        QCOMPARE(sf.provider.messages().size(), 1);
        // The company code goes in as the subject placeholder: empty here.
        QCOMPARE(sf.provider.messages().first().originator, QString());
    }

    // A refusal of the SOAP service logs the number and a blank; the user is told.
    void soapRefusal()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        QVERIFY(sf.provider.start());
        sf.configure(Route::Soap);
        sf.provider.setSoapAnswer(u"WP:02 Yetersiz kredi"_s);
        auto form = sf.form();
        form->messageLines = { Text };
        fx.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(form->BulkSend({ u"05321112233"_s })));
        QFile raw(vp::actionLogPath(form->logFileName));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QStringList rawLines = QString::fromUtf8(raw.readAll()).split(u"\r\n"_s);
        QVERIFY2(
            rawLines.size() > 2 && rawLines.at(rawLines.size() - 2).endsWith(u"=05321112233 "_s),
            qPrintable(rawLines.join(u'|')));
        QVERIFY(fx.ui.messages.contains(u"SMS gönderilemedi: 05321112233 WP:02 Yetersiz kredi"_s));
    }

    // A failure that leaves a send ends the bulk send: later numbers are not sent and the log is
    // not opened; each route names what failed.
    void failuresEndTheBulkSend_data()
    {
        QTest::addColumn<int>("route");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("soap") << int(Route::Soap) << QStringList { u"*HTTP 500*"_s };
        QTest::newRow("form post")
            << int(Route::Form) << QStringList { u"*> Sayfa Açılamadı.HTTP 500 Sunucu hatası"_s };
        QTest::newRow("xml post") << int(Route::Xml) << QStringList { u"*HTTP 500*"_s };
        QTest::newRow("gateway") << int(Route::Gateway)
                                 << QStringList { u"Dönüş bilgisi alınamadı. (287)"_s,
                                        u"Program Akışı Durduruldu"_s };
    }
    void failuresEndTheBulkSend()
    {
        QFETCH(int, route);
        QFETCH(QStringList, messages);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        QVERIFY(sf.provider.start());
        sf.configure(Route(route));
        auto form = sf.form();
        form->messageLines = { Text };
        form->credit = u"10"_s;
        form->originator = u"VIRODORA"_s;
        form->user = sf.provider.user;
        form->password = sf.provider.password;
        form->company = sf.provider.company;
        sf.provider.setHttpStatus(500);
        form->gsmNumber = u"05321112233"_s;
        bool ended = false;
        try {
            vp::runUserAction(fx.ui, [&] { form->Send(); });
            ended = true;
        } catch (...) {
        }
        QVERIFY(ended);
        QCOMPARE(fx.ui.messages.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            const QString &want = messages.at(i);
            if (want.startsWith(u'*'))
                QVERIFY2(fx.ui.messages.at(i).contains(QString(want).remove(u'*')),
                    qPrintable(fx.ui.messages.at(i)));
            else
                QCOMPARE(fx.ui.messages.at(i), want);
        }
        QCOMPARE(sf.provider.messages().size(), 0);

        // In a bulk send the first failure stops the rest, and the log stays closed.
        fx.ui.messages.clear();
        fx.ui.answers = { true };
        sf.provider.setHttpStatus(0);
        auto bulk = sf.form();
        bulk->messageLines = { Text };
        bulk->originator = u"VIRODORA"_s;
        sf.set(sms::AccountSection, sms::Password, u"yanlis"_s);
        const bool done = vp::runUserAction(fx.ui, [&] {
            bulk->BulkSend({ u"05321112233"_s, u"05442223344"_s });
        });
        if (Route(route) == Route::Gateway || Route(route) == Route::Soap) {
            // A wrong password is a code of the gateway (no credit: both sends stop at their
            // check) and a refusal of the SOAP service: neither ends the run.
            QVERIFY(done);
        } else {
            QVERIFY(!done);
            QCOMPARE(sf.opened, QStringList());
        }
        QCOMPARE(sf.provider.messages().size(), 0);
    }

    // The gateway's steps: nothing listening names the sending step, then the query's own step.
    void gatewaySteps()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        QVERIFY(sf.provider.start());
        sf.configure(Route::Gateway);
        sf.set(sms::Section, sms::GatewayAddress, u"http://127.0.0.1:1/com.mobilus"_s);
        auto form = sf.form();
        form->user = u"a"_s;
        form->password = u"b"_s;
        form->company = u"c"_s;
        QVERIFY(!vp::runUserAction(fx.ui, [&] { form->GetCreditOriginator(); }));
        QCOMPARE(fx.ui.messages,
            (QStringList {
                u"Sorgu bilgisi gönderilemedi. (285)"_s, u"Sunucudan bilgi alınamıyor. (393)"_s }));
    }

    // The account's password goes over TLS only, or to this computer; nothing else is sent to.
    void credentialsOnlyOverTls_data()
    {
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("address");
        QTest::newRow("soap") << int(Route::Soap) << u"http://sms.example.net/service1.asmx"_s;
        QTest::newRow("form post") << int(Route::Form) << u"http://sms.example.net/api"_s;
        QTest::newRow("xml post") << int(Route::Xml) << u"http://sms.example.net/xml"_s;
        QTest::newRow("gateway") << int(Route::Gateway) << u"http://192.0.2.7/com.mobilus"_s;
    }
    void credentialsOnlyOverTls()
    {
        QFETCH(int, route);
        QFETCH(QString, address);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        sf.configure(Route(route));
        const char16_t *key = Route(route) == Route::Soap ? sms::ServiceAddress
            : Route(route) == Route::Gateway              ? sms::GatewayAddress
                                                          : sms::UrlPostAddress;
        sf.set(sms::Section, key, address);
        auto form = sf.form();
        form->user = u"a"_s;
        form->password = u"b"_s;
        form->company = u"c"_s;
        form->credit = u"1"_s;
        form->originator = u"O"_s;
        form->messageLines = { Text };
        form->gsmNumber = u"05321112233"_s;
        QVERIFY(!vp::runUserAction(fx.ui, [&] { form->Send(); }));
        QCOMPARE(fx.ui.messages.first(),
            u"Kullanıcı bilgileri yalnızca güvenli (https) adreslere gönderilir: "_s + address);
        QVERIFY(vp::net::mayCarryCredentials(u"https://sms.example.net/api"_s));
        QVERIFY(vp::net::mayCarryCredentials(u"http://127.0.0.1:8080/api"_s));
        QVERIFY(!vp::net::mayCarryCredentials(u"http://localhost/api"_s));
        QVERIFY(!vp::net::mayCarryCredentials(u"ftp://127.0.0.1/api"_s));
    }

    // Without a stored password it is asked in a masked box; cancelling it sends nothing.
    void passwordAskedWhenNotStored()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        SmsFixture sf(fx);
        QVERIFY(sf.provider.start());
        sf.configure(Route::Gateway);
        sf.set(sms::AccountSection, sms::Password, QString());
        auto form = sf.form();
        form->messageLines = { Text };
        fx.ui.answers = { true };
        QVERIFY(!form->BulkSend({ u"05321112233"_s }));
        QCOMPARE(fx.ui.passwordCaptions, QStringList { u"Şifre"_s });
        QCOMPARE(sf.provider.calls(), QStringList());

        fx.ui.answers = { true };
        fx.ui.passwordAnswers = { sf.provider.password };
        QVERIFY(form->BulkSend({ u"05321112233"_s }));
        QCOMPARE(sf.provider.messages().size(), 1);
        QCOMPARE(form->password, sf.provider.password);
    }

    // The service reached through its description: the endpoint named there gets the call,
    // and the answer's text comes back as the service gave it.
    void serviceByItsDescription()
    {
        SmsProviderServer provider;
        QVERIFY(provider.start());
        auto service = vp::remote::GetService1Soap(
            true, provider.url(SmsProviderServer::SoapPath) + u"?wsdl"_s);
        QString answer;
        VP_VERIFY_SQL(answer = service->sendSingleSMS(provider.user, provider.password,
                          u"05321112233"_s, Text, provider.company, u"0"_s, u"0"_s));
        QCOMPARE(answer, u"*OK*7001"_s);
        QCOMPARE(provider.messages().size(), 1);
        QCOMPARE(provider.messages().first().text, Text);
        QCOMPARE(provider.refusals(), QStringList());
    }

    // The template's placeholders take their values as XML text.
    void templateValuesAreEscaped()
    {
        const QString xml = vp::remote::FillSmsTemplate(s(sms::DefaultMessageTemplate),
            { { u"[UNAME]"_s, u"a</kullanici><x>"_s }, { u"[PWD]"_s, u"p&q"_s },
                { u"[KONU]"_s, u"K"_s }, { u"[MESAJ]"_s, u"1 < 2"_s }, { u"[TELNO]"_s, u"5"_s } });
        QCOMPARE(xml,
            u"<SMS><oturum><kullanici>a&lt;/kullanici&gt;&lt;x&gt;</kullanici><sifre>p&amp;q"
            u"</sifre></oturum><mesaj><baslik>K</baslik><metin>1 &lt; 2</metin><alicilar>5"
            u"</alicilar></mesaj></SMS>"_s);
        QCOMPARE(vp::remote::SmsLogFileName(QDateTime(QDate(1899, 12, 31), QTime(12, 0))),
            u"SMS1500.Txt"_s);
    }
};

QTEST_GUILESS_MAIN(TstSendSms)
#include "tst_sendsms.moc"
