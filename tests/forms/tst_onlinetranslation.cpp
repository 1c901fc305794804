// The online translation services against a local HTTP server: the Google request and its answer,
// the Microsoft request and its XML, the rules of the "Auto Translate" window and the machine
// translation of dictionary rows.
#include "core/tddset.h"
#include "forms/langdictionary.h"
#include "forms/onlinetranslation.h"
#include "platform/sql/sqlsecrets.h"
#include "tests/forms/translationsupport.h"
#include "tests/support/localhttpserver.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;
using vp::test::HttpReply;
using vp::test::HttpRequest;
using vp::test::LocalHttpServer;

namespace {

// useServer stores this key and the id below in the settings. The request tests then compare them
// with what reached the server, and the trace is searched for the key.
const QString Key = u"AIzaTESTKEY0123456789abcdefghijklmnopq"_s;
const QString AppId = u"0123456789ABCDEF0123456789ABCDEF01234567"_s;

// Builds a JSON reply. The status is 200 unless a test passes another, as googleFailures does with
// 403.
HttpReply json(const QByteArray &body, int status = 200)
{
    HttpReply r;
    r.status = status;
    r.contentType = "application/json; charset=utf-8";
    r.body = body;
    return r;
}

/// Points the module's translation settings at the local server.
void useServer(TFSDM &sdm, const LocalHttpServer &server)
{
    // The section and setting names are UTF-16 constants and need converting first. The host
    // settings get the server's address with an empty path, because the code under test appends
    // its own. Callers start the server before this, so that the address is the one it listens on.
    const QString s = QString::fromUtf16(vp::translationsettings::Section);
    sdm.WriteConfigValue(
        s, QString::fromUtf16(vp::translationsettings::GoogleHost), server.url({}));
    sdm.WriteConfigValue(s, QString::fromUtf16(vp::translationsettings::GoogleKey), Key);
    sdm.WriteConfigValue(s, QString::fromUtf16(vp::translationsettings::MsHost), server.url({}));
    sdm.WriteConfigValue(s, QString::fromUtf16(vp::translationsettings::MsAppId), AppId);
}

// Takes what follows the first question mark as the query. Without one, indexOf gives -1 and the
// whole path is parsed. Latin-1 is enough because a phrase arrives percent-encoded; the UTF-8
// behind it is decoded only when a value is read.
QUrlQuery queryOf(const HttpRequest &request)
{
    const QByteArray path = request.path;
    return QUrlQuery(QString::fromLatin1(path.mid(path.indexOf('?') + 1)));
}

} // namespace

class TstOnlineTranslation : public QObject
{
    Q_OBJECT

private slots:
    void googleAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("translation");
        QTest::newRow("marker")
            << u"{\"data\":{\"translations\":[{\"translatedText\": \"Merhaba\"}]}}"_s
            << u"Merhaba"_s;
        // This is the same valid JSON without the blank after the colon, and it yields an empty
        // string. The answer is searched for a fixed marker as text, so a change to a JSON parser
        // would change this result.
        QTest::newRow("no blank after colon")
            << u"{\"data\":{\"translations\":[{\"translatedText\":\"Merhaba\"}]}}"_s << QString();
        // A bare fragment is enough for the search, and the first match wins.
        QTest::newRow("first of two")
            << u"\"translatedText\": \"Bir\", \"translatedText\": \"İki\""_s << u"Bir"_s;
        // An error answer has no marker and gives an empty string, so the service's own message
        // does not pass for a translation.
        QTest::newRow("error answer")
            << u"{\"error\":{\"code\":400,\"message\":\"API key not valid\"}}"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void googleAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, translation);
        QCOMPARE(vp::googleTranslationFromAnswer(answer), translation);
    }

    void credentialHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << u"https://translation.googleapis.com"_s << true;
        // Plain http is refused for a host elsewhere and accepted in the next two rows, where the
        // request does not leave this computer. The check therefore looks at scheme and host
        // together.
        QTest::newRow("plain http elsewhere") << u"http://api.example.com"_s << false;
        QTest::newRow("loopback") << u"http://127.0.0.1:8080"_s << true;
        QTest::newRow("localhost") << u"http://localhost"_s << true;
        QTest::newRow("other scheme") << u"ftp://example.com"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void credentialHosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, allowed);
        QCOMPARE(vp::mayCarryCredential(host), allowed);
    }

    // Key and id count as secret while the host in the same section does not, so the decision is
    // made by setting name and not for the whole section.
    void credentialsAreSecretSettings()
    {
        const QString s = QString::fromUtf16(vp::translationsettings::Section);
        QVERIFY(
            vp::sql::isSecretSetting(s, QString::fromUtf16(vp::translationsettings::GoogleKey)));
        QVERIFY(vp::sql::isSecretSetting(s, QString::fromUtf16(vp::translationsettings::MsAppId)));
        QVERIFY(
            !vp::sql::isSecretSetting(s, QString::fromUtf16(vp::translationsettings::GoogleHost)));
    }

    void googleRequest_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("sent");
        // Each engine gets all three phrases. The sent column holds what the server should read
        // after decoding, which differs from the phrase only in the percent row.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "plain") << u"Günaydın"_s << u"Günaydın"_s;
            // The percent sign is dropped before the request is built: "%50 indirim" goes out as
            // "50 indirim".
            vp::test::newEngineRow(e, "percent removed") << u"%50 indirim"_s << u"50 indirim"_s;
            // The phrase looks like query syntax on purpose. Sent without encoding, it would end q
            // at "a" and add a second target and a second q.
            vp::test::newEngineRow(e, "ampersand and equals")
                << u"a&target=XX&q=b=c"_s << u"a&target=XX&q=b=c"_s;
        }
    }
    void googleRequest()
    {
        QFETCH(QString, engine);
        QFETCH(QString, phrase);
        QFETCH(QString, sent);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LocalHttpServer server;
        QVERIFY(server.start([](const HttpRequest &) {
            return json("{\"data\":{\"translations\":[{\"translatedText\": \"Good morning\"}]}}");
        }));
        useServer(sdm, server);
        // Emptied after the settings are written, so that the trace read at the end holds only
        // what the translation call adds.
        sdm.sqlTrace.clear();

        QCOMPARE(vp::GoogleTranslateText(sdm, u"TR"_s, u"EN"_s, phrase), u"Good morning"_s);
        const QList<HttpRequest> requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].path.startsWith("/language/translate/v2?format=text&key="));
        const QUrlQuery q = queryOf(requests[0]);
        QCOMPARE(q.queryItemValue(u"key"_s), Key);
        QCOMPARE(q.queryItemValue(u"source"_s), u"TR"_s);
        QCOMPARE(q.queryItemValue(u"target"_s), u"EN"_s);
        // Full decoding is asked for because the default may leave escapes such as %26 in the
        // value, and the comparison with the phrase would fail.
        QCOMPARE(q.queryItemValue(u"q"_s, QUrl::FullyDecoded), sent);
        // The five are format, key, source, target and q. An ampersand that slipped through
        // unencoded would raise the number.
        QCOMPARE(q.queryItems().size(), 5);
        // The request is traced, its key is not.
        const QString trace = sdm.sqlTrace.join(u'\n');
        // Only the value of the key is cut out: "key=" is followed directly by the next parameter,
        // and the rest of the address stays readable in the trace.
        QVERIFY(trace.contains(u"/language/translate/v2?format=text&key=&source=TR"_s));
        QVERIFY(!trace.contains(Key));
    }

    void googleFailures_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<int>("status");
        // Tells whether a request should reach the server at all. The first three rows are settled
        // before any request, so their status of 200 is never sent.
        QTest::addColumn<bool>("asked");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "blank phrase")
                << u"TR"_s << u"EN"_s << u"   "_s << 200 << false;
            vp::test::newEngineRow(e, "no source")
                << QString() << u"EN"_s << u"Kasa"_s << 200 << false;
            vp::test::newEngineRow(e, "no target")
                << u"TR"_s << QString() << u"Kasa"_s << 200 << false;
            vp::test::newEngineRow(e, "error status")
                << u"TR"_s << u"EN"_s << u"Kasa"_s << 403 << true;
        }
    }
    void googleFailures()
    {
        QFETCH(QString, engine);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, phrase);
        QFETCH(int, status);
        QFETCH(bool, asked);
        VP_CORE_FIXTURE(fx, engine);
        LocalHttpServer server;
        QVERIFY(server.start([status](const HttpRequest &) {
            return json("{\"error\":{\"code\":403,\"message\":\"Forbidden\"}}", status);
        }));
        useServer(*fx.sdm, server);
        // A failure gives an empty string and no exception, unlike MsTranslateText, which throws.
        // Callers such as translatePhrase have to test for the empty result.
        QCOMPARE(vp::GoogleTranslateText(*fx.sdm, source, target, phrase), QString());
        QCOMPARE(server.requests().size(), asked ? 1 : 0);
    }

    void googleKeyStaysOffPlainHosts_data() { vp::test::engineRows("dictionary"); }
    void googleKeyStaysOffPlainHosts()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LocalHttpServer server;
        QVERIFY(server.start([](const HttpRequest &) { return json("x"); }));
        // Stores the key along with the local host. The write below replaces only the Google host,
        // so a key is present when the call is made.
        useServer(sdm, server);
        // A host that is neither https nor this computer never gets the key.
        sdm.WriteConfigValue(u"Sistem"_s, u"Google Translate Host"_s, u"http://192.0.2.1:9"_s);
        QCOMPARE(vp::GoogleTranslateText(sdm, u"TR"_s, u"EN"_s, u"Kasa"_s), QString());
    }

    void microsoftRequest_data() { vp::test::engineRows("dictionary"); }
    void microsoftRequest()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LocalHttpServer server;
        QVERIFY(server.start([](const HttpRequest &) {
            HttpReply r;
            // The text is split by a nested element. The expected "Good morning" is "Good " from
            // the outer element joined with "morning" from the inner one, so reading only the
            // outer element's own text is not enough.
            r.body = "<string xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">Good "
                     "<b>morning</b></string>";
            return r;
        }));
        useServer(sdm, server);

        // "Bind" translates from Turkish whatever the source chooser shows.
        QCOMPARE(vp::translatePhrase(
                     sdm, vp::Translator::Bind, u"Günaydın & iyi=günler"_s, u"DE"_s, u"EN"_s),
            u"Good morning"_s);
        const QList<HttpRequest> requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].path.startsWith("/v2/Http.svc/Translate?appId="));
        const QUrlQuery q = queryOf(requests[0]);
        QCOMPARE(q.queryItemValue(u"appId"_s), AppId);
        QCOMPARE(q.queryItemValue(u"text"_s, QUrl::FullyDecoded), u"Günaydın & iyi=günler"_s);
        // The call passed DE as the source, yet TR is sent.
        QCOMPARE(q.queryItemValue(u"from"_s), u"TR"_s);
        QCOMPARE(q.queryItemValue(u"to"_s), u"EN"_s);
        // The four are appId, text, from and to. The phrase holds an ampersand and an equals sign;
        // left unencoded, they would end the text early and add a fifth item.
        QCOMPARE(q.queryItems().size(), 4);
    }

    void microsoftNotXml_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reachable");
        for (const QString &e : vp::test::testEngines()) {
            // The html element is never closed, so the body is not well-formed XML.
            vp::test::newEngineRow(e, "html") << QByteArray("<html><body>Bad</body>") << true;
            // The body is never served in this row, because the host is changed to one that does
            // not answer.
            vp::test::newEngineRow(e, "no connection") << QByteArray() << false;
            // This body is well-formed, so the error expected here comes from turning down the
            // document type or its entity. A parser that expanded the entity would return "x" and
            // fail the test.
            vp::test::newEngineRow(e, "doctype")
                << QByteArray("<!DOCTYPE s [<!ENTITY e \"x\">]><string>&e;</string>") << true;
        }
    }
    void microsoftNotXml()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, body);
        QFETCH(bool, reachable);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LocalHttpServer server;
        QVERIFY(server.start([body](const HttpRequest &) {
            HttpReply r;
            r.body = body;
            return r;
        }));
        useServer(sdm, server);
        // Must follow useServer, which would otherwise set the host back to the local server.
        // Nothing is expected to listen on port 1, so the connection fails.
        if (!reachable)
            sdm.WriteConfigValue(
                u"Sistem"_s, u"Microsoft Translator Host"_s, u"http://127.0.0.1:1"_s);
        // Written as try and catch because the message is checked too. A failed connection must
        // raise the same error type as a bad body, so callers have one case to handle.
        try {
            vp::MsTranslateText(sdm, u"Kasa"_s, u"TR"_s, u"EN"_s);
            QFAIL("no error");
        } catch (const vp::TranslationXmlError &e) {
            QVERIFY2(e.message().startsWith(u"Error in Xml Data "_s), qPrintable(e.message()));
        }
    }

    void windowRules_data() { vp::test::engineRows("dictionary"); }
    void windowRules()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LocalHttpServer server;
        // The empty object holds no translation, so the one request made below counts as failed.
        QVERIFY(server.start([](const HttpRequest &) { return json("{}"); }));
        useServer(sdm, server);

        // Nothing happens without a phrase.
        QCOMPARE(vp::translatePhrase(sdm, vp::Translator::Google, QString(), QString(), QString()),
            QString());
        // Both languages were empty as well, and still no message appeared: the phrase is tested
        // before the choosers.
        QVERIFY(fx.ui.messages.isEmpty());
        // The choosers are checked in order.
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort,
            vp::translatePhrase(sdm, vp::Translator::Google, u"Kasa"_s, QString(), u"EN"_s));
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort,
            vp::translatePhrase(sdm, vp::Translator::Google, u"Kasa"_s, u"TR"_s, QString()));
        // Each refusal shows its message first and then throws SilentAbort, so the list holds one
        // entry for each of the two calls above.
        QCOMPARE(fx.ui.messages,
            QStringList({ u"Hangi Dilden Çevirileceğini Seçiniz!"_s,
                u"Hangi Dile Çevirileceğini Seçiniz!"_s }));
        QCOMPARE(server.requests().size(), 0);
        // Blanks and a failed translation come back as typed.
        QCOMPARE(
            vp::translatePhrase(sdm, vp::Translator::Google, u"   "_s, u"TR"_s, u"EN"_s), u"   "_s);
        QCOMPARE(vp::translatePhrase(sdm, vp::Translator::Google, u"Kasa"_s, u"TR"_s, u"EN"_s),
            u"Kasa"_s);
        // One request for the last two calls: the blank phrase is answered without asking, and
        // only "Kasa" reaches the server. GoogleTranslateText returns an empty string for both,
        // and translatePhrase gives back the phrase instead.
        QCOMPARE(server.requests().size(), 1);
    }

    void turkishLanguageRow_data() { vp::test::engineRows("dictionary"); }
    void turkishLanguageRow()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DBSetup, vp::tables::langcode()));
        // The table is emptied so that the two languages expected at the end are exactly the row
        // inserted here and the one the call adds.
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"DELETE FROM LANGCODE"_s));
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('EN', 'ENGLISH')"_s));
        QVERIFY(vp::ensureTurkishLanguage(sdm));
        // The first call added the row and answered true. The second finds it and answers false; a
        // repeated insert would show up as a third language below.
        QVERIFY(!vp::ensureTurkishLanguage(sdm));
        const auto languages = vp::translationLanguages(sdm);
        QCOMPARE(languages.size(), 2);
        QCOMPARE(languages[0], (QPair<QString, QString>(u"EN"_s, u"ENGLISH"_s)));
        QCOMPARE(languages[1], (QPair<QString, QString>(u"TR"_s, u"TURKISH"_s)));
    }

    void dictionaryRows_data() { vp::test::engineRows("dictionary"); }
    void dictionaryRows()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LocalHttpServer server;
        // Only KASA gets a translation; another phrase gets an empty object. The phrase is read
        // from the query here because the answer depends on it.
        QVERIFY(server.start([](const HttpRequest &request) {
            const QString q
                = QUrlQuery(QString::fromLatin1(request.path.mid(request.path.indexOf('?') + 1)))
                      .queryItemValue(u"q"_s, QUrl::FullyDecoded);
            if (q == u"KASA"_s)
                return json("{\"translatedText\": \"CASH DESK\"}");
            return json("{}");
        }));
        useServer(sdm, server);
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"DELETE FROM LANGDICT"_s));
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGDICT (APPNAME, [TYPE], TR, EN) VALUES ('A', 0, 'KASA', NULL)"_s));
        // The three rows cover the states of EN: NULL, an empty text and a filled one. The first
        // two both count as untranslated.
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGDICT (APPNAME, [TYPE], TR, EN) VALUES ('A', 0, 'FOLYO', '')"_s));
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGDICT (APPNAME, [TYPE], TR, EN) VALUES ('A', 0, 'FATURA', 'INVOICE')"_s));

        TDDSet dictionary;
        vp::setUpDictionaryDataSet(dictionary, &sdm.DBSetup);
        // Opened after the inserts, so that the rows can be located in the data set.
        VP_VERIFY_SQL(dictionary.open());

        {
            // In Turkish the command is refused before any row.
            vp::test::LanguageScope turkish(u"tr"_s);
            QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, vp::requireTranslationLanguage(sdm));
            QCOMPARE(fx.ui.messages.value(0), u"Login olurken lütfen yabancı bir dil seçiniz"_s);
        }
        vp::test::LanguageScope english(u"en"_s);
        // No exception may leave this call in English. The English scope lasts to the end of the
        // test, and the rows are translated into the EN column under it.
        vp::requireTranslationLanguage(sdm);
        int written = 0;
        for (const QString &tr : { u"KASA"_s, u"FOLYO"_s, u"FATURA"_s }) {
            // translateDictionaryRow works on the current row of the data set, so each row has to
            // be located first.
            QVERIFY(dictionary.locate(u"TR"_s, tr));
            written += vp::translateDictionaryRow(sdm, dictionary) ? 1 : 0;
        }
        // Only KASA is written. FOLYO is asked for but gets no translation, and FATURA already has
        // one, which also explains the two requests checked next.
        QCOMPARE(written, 1);
        // A filled row is never asked for; an empty answer leaves the row as it was.
        QCOMPARE(server.requests().size(), 2);
        // Reads straight from the table and not from the data set, so a change that was never
        // saved would be noticed. The text is placed between quotes unescaped, which is enough for
        // the plain words used here.
        auto en = [&](const QString &tr) {
            return sdm.DBSetup.scalar(u"SELECT EN FROM LANGDICT WHERE TR = '"_s + tr + u'\'')
                .toString();
        };
        QCOMPARE(en(u"KASA"_s), u"CASH DESK"_s);
        // The comparison treats a null string and an empty one as equal, so it accepts either in
        // the column.
        QCOMPARE(en(u"FOLYO"_s), QString());
        QCOMPARE(en(u"FATURA"_s), u"INVOICE"_s);
    }
};

// Runs on a core application without a display, so messages have to be read from the fixture and
// no window can be opened.
QTEST_GUILESS_MAIN(TstOnlineTranslation)
#include "tst_onlinetranslation.moc"
