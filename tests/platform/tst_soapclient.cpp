/*
 * Runs the SOAP client against an HTTP server on the local machine and checks the layers below it,
 * envelopes, XML Schema values, masking and the type registry, without a network. initTestCase()
 * starts the server with answer() as its handler, and the path of a request selects the reply: a
 * sum, an empty answer, a fault, a service description, an HTTP error or silence. The server also
 * records what it receives. Tests of outgoing data therefore make a call first and then read the
 * last recorded request. That record is shared and grows from test to test, so a test looks at its
 * end or at the difference in size, not at a fixed position.
 */
#include "platform/soap/soapclient.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/localsmtpserver.h"

#include <QElapsedTimer>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using namespace vp::soap;

namespace {

// envelope() and answer() spell this namespace out in their XML, so a change here has to be made
// there as well.
const QString kNs = u"urn:test:calc"_s;
const QString kSecNs
    = u"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"_s;

ServiceDescription calcService()
{
    ServiceDescription s(u"ICalc"_s);
    s.targetNamespace = kNs;
    // The operation name replaces the placeholder, so Add is sent with the action
    // urn:test:calc/ICalc/Add.
    s.soapActionPattern = u"urn:test:calc/ICalc/%operationName%"_s;
    s.addOperation({ u"Add"_s, {}, {}, u"AddResult"_s, false, std::nullopt });
    // The true marks the result as optional: an answer without PingResult is accepted. Add has
    // false in that place.
    s.addOperation({ u"Ping"_s, {}, {}, u"PingResult"_s, true, std::nullopt });
    return s;
}

// Wraps a body in an envelope with the prefix "s" and one Session header. The client itself writes
// the prefix SOAP-ENV, so it can only read these replies if it goes by namespace. The body is
// inserted as it is and has to be well-formed XML already.
QByteArray envelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?><s:Envelope "
           "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<s:Header><Session xmlns=\"urn:test:calc\" s:mustUnderstand=\"true\" "
           "s:actor=\"me\">42</Session></s:Header>"
           "<s:Body>"
        + body + "</s:Body></s:Envelope>";
}

// Answers Add with the sum of its two numbers, Ping with an empty answer, the fault path with a
// SOAP fault, the WSDL path with a description that points at the service (or at another
// server), and "slow" never.
vp::test::HttpReply answer(const vp::test::HttpRequest &request, int port)
{
    vp::test::HttpReply reply;
    // Only this path is matched by its start. The others are compared whole, query string
    // included, so "/svc?wsdl" and a plain "/svc" take different branches.
    if (request.path.startsWith("/slow")) {
        reply.never = true;
    } else if (request.path == "/svc?wsdl") {
        // Two of the three addresses are decoys: one has the right port name under the wrong
        // service, the other the right service with the wrong port name. A client that compares
        // only one of the two names ends up at an address that does not answer.
        reply.body = "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                     "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                     "<service name=\"Other\"><port name=\"CalcPort\"><soap:address "
                     "location=\"http://127.0.0.1:1/no\"/></port></service>"
                     "<service name=\"Calc\"><port name=\"Other\"><soap:address "
                     "location=\"http://127.0.0.1:1/no\"/></port>"
                     "<port name=\"CalcPort\"><soap:address location=\"http://127.0.0.1:"
            + QByteArray::number(port) + "/svc\"/></port></service></definitions>";
    } else if (request.path == "/svc?wsdl-elsewhere") {
        // Service and port names both match here. What differs is the host in the address, which
        // is not the one the description was fetched from.
        reply.body = "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                     "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                     "<service name=\"Calc\"><port name=\"CalcPort\"><soap:address "
                     "location=\"http://192.0.2.7:"
            + QByteArray::number(port) + "/svc\"/></port></service></definitions>";
    } else if (request.path == "/fault") {
        // SOAP 1.1 sends faults with HTTP status 500, so the client has to look for a fault in the
        // body before it reports a plain HTTP error.
        reply.status = 500;
        reply.body = envelope(
            "<s:Fault><faultcode>s:Client</faultcode><faultstring>Kullanıcı adı veya "
            "şifre hatalı</faultstring><detail><Code xmlns=\"urn:x\">17</Code></detail></s:Fault>");
    } else if (request.path == "/html500") {
        // The same status as the fault path, but without an envelope, so it has to be reported as
        // an HTTP error.
        reply.status = 500;
        reply.contentType = "text/html";
        reply.body = "<html><body>Internal error</body></html>";
    } else if (request.path == "/notfound") {
        reply.status = 404;
        reply.body = "no";
    } else {
        // A body that does not parse, or one without an Add element, falls through to the Ping
        // answer.
        const auto req = parseElement(request.body);
        const SoapElement *add = req ? req->find(u"Body/Add") : nullptr;
        if (add) {
            // A missing or unreadable number counts as 0, so a call with one parameter still gets
            // a sum.
            const double sum = parseXsdDecimal(add->childText(u"a")).value_or(0)
                + parseXsdDecimal(add->childText(u"b")).value_or(0);
            reply.body = envelope("<AddResponse xmlns=\"urn:test:calc\"><AddResult>"
                + xsdDecimal(sum).toUtf8() + "</AddResult></AddResponse>");
        } else {
            // The response element is there but holds no PingResult, which is the case that the
            // optional flag in calcService() covers.
            reply.body = envelope("<PingResponse xmlns=\"urn:test:calc\"/>");
        }
    }
    return reply;
}

} // namespace

class TestSoapClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The handler asks for the port when a request arrives, since the port is known only after
        // start(). If this check fails, Qt Test does not run the test functions at all.
        QVERIFY(m_server.start(
            [this](const vp::test::HttpRequest &r) { return answer(r, m_server.port()); }));
    }

    // Builds an envelope in memory and parses it again, so writer and reader are checked against
    // each other without the server.
    void envelopeRoundTrip()
    {
        SoapHeader security(kSecNs, u"Security"_s);
        security.mustUnderstand = true;
        security.actor = u"urn:actor"_s;
        SoapElement token(kSecNs, u"UsernameToken"_s);
        token.add(u"Username"_s, u"ali"_s);
        // The text holds "&", "<" and ">", which come back intact only if the writer escapes them.
        // add() hands back the new child, so the attribute lands on Password and not on the token.
        token.add(u"Password"_s, u"gizli & <şifre>"_s)
            .setAttribute({}, u"Type"_s, u"#PasswordText"_s);
        security.children.append(token);
        SoapElement call(kNs, u"Gonder"_s);
        call.add(u"metin"_s, u"Çağrı ğüşiöç İı"_s);
        call.add(SoapElement({}, u"bos"_s)).setAttribute(kXsiNs, u"nil"_s, u"true"_s);

        const QByteArray xml = buildEnvelope({ security.toElement() }, { call });
        // These three checks look at the written bytes, because a parsed tree would no longer show
        // the prefix or whether mustUnderstand was written as 1 or as true.
        QVERIFY2(xml.contains("<SOAP-ENV:Envelope"), xml.constData());
        QVERIFY(xml.contains("SOAP-ENV:mustUnderstand=\"1\""));
        QVERIFY(xml.contains("SOAP-ENV:actor=\"urn:actor\""));

        const auto root = parseElement(xml);
        QVERIFY(root);
        // The path starts below the root and uses local names, so the namespace needs its own
        // comparison.
        const SoapElement *header = root->find(u"Header/Security");
        QVERIFY(header);
        QCOMPARE(header->ns, kSecNs);
        const SoapHeader read = SoapHeader::fromElement(*header);
        QVERIFY(read.mustUnderstand);
        QCOMPARE(read.actor, u"urn:actor"_s);
        QCOMPARE(header->find(u"UsernameToken/Password")->text, u"gizli & <şifre>"_s);
        const SoapElement *body = root->find(u"Body/Gonder");
        QVERIFY(body);
        QCOMPARE(body->ns, kNs);
        QCOMPARE(body->childText(u"metin"), u"Çağrı ğüşiöç İı"_s);
        // A child written without a namespace stays without one under a namespaced parent.
        QCOMPARE(body->child(u"bos")->ns, QString());
        QVERIFY(body->child(u"bos")->isNil());
    }

    void rpcStyleCarriesEncoding()
    {
        const QByteArray xml
            = buildEnvelope({}, { SoapElement(kNs, u"Op"_s) }, SoapStyle::RpcEncoded);
        const auto root = parseElement(xml);
        // The attribute has to sit on the operation element itself and in the envelope namespace;
        // without that namespace the lookup finds nothing.
        QCOMPARE(
            root->find(u"Body/Op")->attribute(u"encodingStyle", kEnvelopeNs).value_or(QString()),
            kEncodingNs);
    }

    void xsdValues()
    {
        QCOMPARE(xsdDecimal(1234.5), u"1234.5"_s);
        // As a double the sum is 0.30000000000000004. The writer has to drop that noise while
        // keeping real digits.
        QCOMPARE(xsdDecimal(0.1 + 0.2), u"0.3"_s);
        // Negative zero must lose its sign.
        QCOMPARE(xsdDecimal(-0.0), u"0"_s);
        // Large values are written out in full, since xsd:decimal does not allow an exponent.
        QCOMPARE(xsdDecimal(1e12), u"1000000000000"_s);
        QCOMPARE(xsdDate(QDate(2026, 3, 5)), u"2026-03-05"_s);
        QCOMPARE(xsdDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), Qt::UTC)),
            u"2026-03-05T14:07:09Z"_s);
        QCOMPARE(
            xsdDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), Qt::OffsetFromUTC, 3 * 3600)),
            u"2026-03-05T14:07:09+03:00"_s);
        // The offset is applied when reading: 14:07:09 at +03:00 is 11:07:09 in UTC.
        QCOMPARE(parseXsdDateTime(u"2026-03-05T14:07:09+03:00")->toUTC(),
            QDateTime(QDate(2026, 3, 5), QTime(11, 7, 9), Qt::UTC));
        // A bare date is accepted as well, but the dotted Turkish form in the next check is
        // refused.
        QCOMPARE(parseXsdDateTime(u"2026-03-05")->date(), QDate(2026, 3, 5));
        QVERIFY(!parseXsdDateTime(u"05.03.2026"));
        QCOMPARE(parseXsdBoolean(u"1"), std::optional<bool>(true));
        // A word outside the XML Schema forms gives no value at all, which is different from
        // false.
        QVERIFY(!parseXsdBoolean(u"yes"));
        // The bytes below 0x20 show that binary data survives the round trip. The second hex
        // escape ends at "z" because that is no hex digit; a letter from a to f there would be
        // taken into the escape.
        QCOMPARE(parseXsdBase64(xsdBase64("\x01\x02zip")), QByteArray("\x01\x02zip"));
    }

    // Secrets are replaced by eight asterisks whatever their length, so the masked text does not
    // give the length away. The rest of the input has to come back byte for byte.
    void masking_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("expected");
        // The text contains a character reference and has to be replaced as a whole. The attribute
        // on the same element stays.
        QTest::newRow("local-name")
            << QByteArray("<a><Password Type=\"x\">s3cr&amp;t</Password><User>ali</User></a>")
            << QStringList { u"Password"_s }
            << QByteArray("<a><Password Type=\"x\">********</Password><User>ali</User></a>");
        // A listed name with a prefix is matched by its local part, so the element without a
        // prefix is masked too.
        QTest::newRow("qualified") << QByteArray(
            "<a xmlns:wsse=\"u\"><wsse:Password>p</wsse:Password><Password>q</Password></a>")
                                   << QStringList { u"wsse:Password"_s }
                                   << QByteArray("<a "
                                                 "xmlns:wsse=\"u\"><wsse:Password>********</"
                                                 "wsse:Password><Password>********</Password></a>");
        // Matches are masked at different depths, and an empty element stays empty instead of
        // gaining asterisks.
        QTest::newRow("every-occurrence")
            << QByteArray("<a><t>1</t><b><t>2</t></b><t/></a>") << QStringList { u"t"_s }
            << QByteArray("<a><t>********</t><b><t>********</t></b><t/></a>");
        // Turkish letters take two bytes in UTF-8. Positions counted in characters would put the
        // mask in the wrong place after them.
        QTest::newRow("turkish-text-kept")
            << QByteArray("<a><ş>ğ</ş><sifre>şifre</sifre></a>") << QStringList { u"sifre"_s }
            << QByteArray("<a><ş>ğ</ş><sifre>********</sifre></a>");
        // Other spellings of a listed name, and attributes.
        QTest::newRow("other-spellings")
            << QByteArray(
                   "<a xmlns:n=\"u\"><n:PASSWORD>1</n:PASSWORD><UserPassword>2</UserPassword>"
                   "<kullaniciSifresi>3</kullaniciSifresi><Kullanici>ali</Kullanici></a>")
            << QStringList { u"Password"_s, u"Sifre"_s }
            << QByteArray(
                   "<a xmlns:n=\"u\"><n:PASSWORD>********</n:PASSWORD><UserPassword>********"
                   "</UserPassword><kullaniciSifresi>********</kullaniciSifresi><Kullanici>ali"
                   "</Kullanici></a>");
        // The name matches although its case differs. The value contains a double quote inside
        // single quotes, so it ends only at the quote character that opened it.
        QTest::newRow("attribute")
            << QByteArray("<a><Login user=\"ali\" password='p\"w' Type=\"x\"/></a>")
            << QStringList { u"Password"_s }
            << QByteArray("<a><Login user=\"ali\" password='********' Type=\"x\"/></a>");
        // What does not parse is masked on its text: cut short, a tag left open, CDATA.
        QTest::newRow("not-xml") << QByteArray("<a><Password>x") << QStringList { u"Password"_s }
                                 << QByteArray("<a><Password>********");
        // The wrong closing tag makes the parser give up, yet both names must still be masked.
        // Token has no closing tag, so its mask runs to the end of the input.
        QTest::newRow("broken-keeps-the-rest")
            << QByteArray("<a><b>1</c><Sifre a=\"1\">x</Sifre><Token>t")
            << QStringList { u"Sifre"_s, u"Token"_s }
            << QByteArray("<a><b>1</c><Sifre a=\"1\">********</Sifre><Token>********");
        // The CDATA markers stay and only their content is replaced. The comment and the tag cut
        // off at the end come back unchanged, and pwd is not a listed name.
        QTest::newRow("broken-attribute-and-cdata")
            << QByteArray("<a><Auth Password=\"p1\" pwd=x><Password><![CDATA[p2]]></Password>"
                          "<!-- <Password>note</Password> --><Password Type='t' ")
            << QStringList { u"Password"_s }
            << QByteArray("<a><Auth Password=\"********\" pwd=x><Password><![CDATA[********]]>"
                          "</Password><!-- <Password>note</Password> --><Password Type='t' ");
    }

    void masking()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, expected);
        QCOMPARE(maskElementTexts(xml, names), expected);
    }

    // Encoded parameters carry their XML Schema type: plain text as a string, the caller's own
    // types as given, a record typed in its namespace with a prefix that resolves there.
    void rpcParametersCarryTheirTypes()
    {
        ServiceDescription service(u"IRpc"_s);
        service.targetNamespace = kNs;
        // The encoded style is what makes the client write types; the document-style client at the
        // end of this test serves as the counterpart.
        service.style = SoapStyle::RpcEncoded;
        service.soapActionPattern = QString();
        SoapClient client(service);
        client.setUrl(m_server.url(u"/svc"_s));
        client.setTimeouts(5000);
        // This parameter is given no type, so the client has to add xsd:string itself. The other
        // two bring their own, which must not be overwritten.
        SoapElement input({}, u"input"_s, u"{\"a\": 1}"_s);
        SoapElement count({}, u"adet"_s, u"1"_s);
        setXsiType(count, kXsdNs, u"int"_s);
        SoapElement record({}, u"fatura"_s);
        setXsiType(record, kNs, u"belge"_s);
        record.children.append(SoapElement({}, u"belgeFormati"_s, u"UBL"_s));
        // The answer is of no interest here; the test reads the request that the server recorded.
        client.call(u"Ping"_s, { input, count, record });

        const QByteArray sent = m_server.requests().last().body;
        QXmlStreamReader r(sent);
        // A prefix means nothing by itself, so the map keeps the namespace that each one resolves
        // to.
        QHash<QString, QPair<QString, QString>> types; // parameter -> (namespace, local name)
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString type = r.attributes().value(kXsiNs, u"type"_s).toString();
            if (type.isEmpty())
                continue;
            const QString prefix = type.section(u':', 0, 0);
            QString resolved;
            // The reader lists only the declarations made on the current element. A prefix
            // declared further up is not found here, which is why xsd is handled separately below.
            for (const QXmlStreamNamespaceDeclaration &d : r.namespaceDeclarations()) {
                if (d.prefix() == prefix)
                    resolved = d.namespaceUri().toString();
            }
            if (resolved.isEmpty() && prefix == u"xsd"_s)
                resolved = kXsdNs; // declared on the envelope
            types.insert(r.name().toString(), { resolved, type.section(u':', 1) });
        }
        QCOMPARE(types.value(u"input"_s), qMakePair(kXsdNs, u"string"_s));
        QCOMPARE(types.value(u"adet"_s), qMakePair(kXsdNs, u"int"_s));
        QCOMPARE(types.value(u"fatura"_s), qMakePair(kNs, u"belge"_s));
        // Members of a record are not parameters.
        QVERIFY(!types.contains(u"belgeFormati"_s));
        // The loop took it for granted that xsd is declared on the envelope; this check confirms
        // the declaration was really sent.
        QVERIFY(sent.contains("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""));

        // Document style writes no types.
        const ServiceDescription calc = calcService();
        // calcService() sets no style, so this client uses the default one, which is document
        // style.
        SoapClient plain(calc);
        plain.setUrl(m_server.url(u"/svc"_s));
        plain.call(u"Ping"_s, { SoapElement({}, u"x"_s, u"1"_s) });
        QVERIFY(!m_server.requests().last().body.contains("type="));
    }

    // Follows one call from start to end: hooks, credentials, extra HTTP header and SOAP header on
    // the way out, then result, status and headers on the way back.
    void callAnswersWithHooksAndHeaders()
    {
        const ServiceDescription service = calcService();
        SoapClient client(service);
        client.setUrl(m_server.url(u"/svc"_s), u"CalcPort"_s);
        client.setTimeouts(5000);
        client.userName = u"ali"_s;
        client.password = u"veli"_s;
        client.httpHeaders.append(qMakePair(QByteArray("X-Extra"), QByteArray("1")));
        auto header = std::make_shared<SoapHeader>(kSecNs, u"Security"_s);
        header->mustUnderstand = true;
        client.headers.append(header);
        QString seenBefore, seenAfter;
        QByteArray answerCopy;
        // The request is handed over as a reference that can be changed, so what the hook leaves
        // in it is what gets sent.
        client.beforeExecute = [&](const QString &op, QByteArray &request) {
            seenBefore = op;
            // The hook may rewrite what goes out.
            request.replace("<b>2</b>", "<b>40</b>");
        };
        client.afterExecute = [&](const QString &op, QByteArray &response) {
            seenAfter = op;
            answerCopy = response;
        };
        // Both numbers start as 2, and the hook turns b into 40. An answer of 42 instead of 4
        // proves that the server received the rewritten request.
        SoapElement a = client.element(u"a"_s, xsdDecimal(2));
        SoapElement b = client.element(u"b"_s, xsdDecimal(2));
        const SoapAnswer answer = client.call(u"Add"_s, { a, b });
        QCOMPARE(seenBefore, u"Add"_s);
        QCOMPARE(seenAfter, u"Add"_s);
        QVERIFY(answer.result());
        QCOMPARE(answer.result()->text, u"42"_s);
        QCOMPARE(answer.httpStatus, 200L);
        // The one header is the Session element from envelope(). It says mustUnderstand="true", so
        // the reader has to accept the word as well as the digit 1.
        QCOMPARE(answer.headers.size(), 1);
        QVERIFY(answer.headers.first().mustUnderstand);
        QCOMPARE(answer.headers.first().actor, u"me"_s);
        // The after hook and lastResponse() must show the same bytes.
        QCOMPARE(answerCopy, client.lastResponse());

        // Taken as a copy before the Ping call below adds another request to the record.
        const vp::test::HttpRequest sent = m_server.requests().last();
        QCOMPARE(sent.method, QByteArray("POST"));
        // The quotes are part of the header value, as SOAP 1.1 asks for a quoted action.
        QCOMPARE(sent.header("SOAPAction"), QByteArray("\"urn:test:calc/ICalc/Add\""));
        QCOMPARE(sent.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(
            sent.header("Authorization"), QByteArray("Basic " + QByteArray("ali:veli").toBase64()));
        QCOMPARE(sent.header("X-Extra"), QByteArray("1"));
        QVERIFY(sent.body.contains("<b>40</b>"));
        QVERIFY(sent.body.contains("Security"));
        // lastRequest() has to give the text after the hook has changed it, which is exactly what
        // the server received.
        QCOMPARE(client.lastRequest(), sent.body);

        // An optional result that the answer leaves out is no error.
        const SoapAnswer ping = client.call(u"Ping"_s, {});
        QVERIFY(!ping.result());
        QCOMPARE(ping.body.name, u"PingResponse"_s);
    }

    void soapActionForms()
    {
        ServiceDescription s(u"I"_s);
        s.targetNamespace = u"http://tempuri.org/"_s;
        // No pattern has been set yet, so the default applies: the target namespace followed by
        // the operation name.
        QCOMPARE(s.soapAction(u"Login"_s), u"http://tempuri.org/Login"_s);
        s.soapActionPattern = QString();
        QCOMPARE(s.soapAction(u"Login"_s), QString());
        // An operation with an action of its own uses it, even though the pattern of the service
        // has just been cleared.
        s.addOperation({ u"Own"_s, {}, {}, {}, false, u"urn:own"_s });
        QCOMPARE(s.soapAction(u"Own"_s), u"urn:own"_s);
        // Login was not added to the service. Asking for it still gives a usable description, with
        // the response element named after the operation.
        QCOMPARE(s.operation(u"Login"_s).responseElement, u"LoginResponse"_s);

        // service() returns a reference into the registry, so what is registered through it is
        // visible to find(). The registry is global, and the entry outlasts this test.
        ServiceDescription &registered = ServiceRegistry::global().service(u"IRegistered"_s);
        registered.types.registerType(u"TInvoiceInfo"_s, u"InvoiceInfo"_s, u"urn:x"_s);
        // The program's name "type_" stands for "type" on the wire, and the lookups below check
        // the translation in both directions.
        registered.types.registerMember(u"TInvoiceInfo"_s, u"type_"_s, u"type"_s);
        registered.types.registerListItem(u"ArrayOfString"_s, u"string"_s);
        registered.types.registerEnumValue(
            u"tFault"_s, u"wsu_MessageExpired"_s, u"wsu:MessageExpired"_s);
        const ServiceDescription *found = ServiceRegistry::global().find(u"IRegistered"_s);
        QVERIFY(found);
        QCOMPARE(found->types.xmlName(u"TInvoiceInfo"_s), u"InvoiceInfo"_s);
        QCOMPARE(found->types.member(u"TInvoiceInfo"_s, u"type_"_s).wireName, u"type"_s);
        // registerMember() was given no namespace, so the member takes the one of its type.
        QCOMPARE(found->types.member(u"TInvoiceInfo"_s, u"type_"_s).ns, u"urn:x"_s);
        QCOMPARE(found->types.memberFromWire(u"TInvoiceInfo"_s, u"type"_s), u"type_"_s);
        QCOMPARE(found->types.listItemName(u"ArrayOfString"_s), u"string"_s);
        // A list type that was not registered falls back to "item" as the name of its elements.
        QCOMPARE(found->types.listItemName(u"ArrayOfOther"_s), u"item"_s);
        QCOMPARE(found->types.enumFromWire(u"tFault"_s, u"wsu:MessageExpired"_s),
            u"wsu_MessageExpired"_s);
    }

    void wsdlAddressing()
    {
        const ServiceDescription service = calcService();
        SoapClient client(service);
        client.setWsdlLocation(m_server.url(u"/svc?wsdl"_s), u"Calc"_s, u"CalcPort"_s);
        // The address is found by fetching the description from the server and matching both
        // names, which leaves the one entry that is no decoy.
        QCOMPARE(client.endpoint(), m_server.url(u"/svc"_s));
        QCOMPARE(client
                     .call(u"Add"_s,
                         { client.element(u"a"_s, u"1.5"_s), client.element(u"b"_s, u"1"_s) })
                     .result()
                     ->text,
            u"2.5"_s);

        SoapClient wrongPort(service);
        wrongPort.setWsdlLocation(m_server.url(u"/svc?wsdl"_s), u"Calc"_s, u"Missing"_s);
        // The service exists but the port does not. That has to raise an error instead of falling
        // back to another port of the service.
        QVERIFY_THROWS_EXCEPTION(SoapError, wrongPort.endpoint());

        // A description that sends the calls to another server is not followed: nothing is
        // posted there or anywhere.
        SoapClient elsewhere(service);
        elsewhere.setWsdlLocation(m_server.url(u"/svc?wsdl-elsewhere"_s), u"Calc"_s, u"CalcPort"_s);
        // Remembered so that the checks below can count exactly what this client sends.
        const qsizetype before = m_server.requests().size();
        try {
            elsewhere.call(u"Add"_s, { elsewhere.element(u"a"_s, u"1"_s) });
            QFAIL("called the service of another server");
        } catch (const SoapError &e) {
            QVERIFY2(e.message().contains(u"aynı sunucuda"_s), qPrintable(e.message()));
        }
        // One more request, and a GET: the description was fetched, but no call was posted to this
        // server afterwards.
        QCOMPARE(m_server.requests().size(), before + 1);
        QCOMPARE(m_server.requests().last().method, QByteArray("GET"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<long>("status");
        QTest::newRow("fault") << u"/fault"_s << int(SoapError::Kind::Fault) << 500L;
        // The status is the same as in the row above; the missing envelope alone changes the kind
        // of error.
        QTest::newRow("http-500-without-envelope")
            << u"/html500"_s << int(SoapError::Kind::Http) << 500L;
        QTest::newRow("http-404") << u"/notfound"_s << int(SoapError::Kind::Http) << 404L;
        QTest::newRow("time-out") << u"/slow"_s << int(SoapError::Kind::Timeout) << 0L;
        // An empty path tells failures() to aim at a local port where nothing listens.
        QTest::newRow("refused") << QString() << int(SoapError::Kind::Transport) << 0L;
    }

    void failures()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(long, status);
        const ServiceDescription service = calcService();
        SoapClient client(service);
        // Kept short so that the "/slow" row ends soon; the limit of 4000 ms checked below leaves
        // ample room for a busy machine.
        client.receiveTimeout = 700;
        client.setUrl(path.isEmpty() ? u"http://127.0.0.1:%1/svc"_s.arg(vp::test::freeLocalPort())
                                     : m_server.url(path));
        bool hookRan = false;
        // Set only when a response reaches the hook. The fault handler checks it, since a fault is
        // still an answer and has to pass through the hook before the exception.
        client.afterExecute = [&](const QString &, QByteArray &) { hookRan = true; };
        QElapsedTimer timer;
        timer.start();
        try {
            client.call(u"Add"_s, {});
            QFAIL("the call succeeded");
        } catch (const SoapFault &fault) {
            QCOMPARE(int(fault.kind()), kind);
            QCOMPARE(fault.faultCode(), u"s:Client"_s);
            QCOMPARE(fault.faultString(), u"Kullanıcı adı veya şifre hatalı"_s);
            QCOMPARE(fault.message(), u"Kullanıcı adı veya şifre hatalı"_s);
            QCOMPARE(fault.detail().childText(u"Code"), u"17"_s);
            QVERIFY(hookRan);
        } catch (const SoapError &e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY(!e.message().isEmpty());
            if (kind == int(SoapError::Kind::Timeout)) {
                // Without an answer there is no text from the service to show, so the message has
                // to name the address that was called.
                QVERIFY(e.message().contains(client.url()));
                QVERIFY2(timer.elapsed() < 4000, "the time-out did not end the call");
            }
            if (kind == int(SoapError::Kind::Transport))
                QVERIFY(e.message().contains(client.url()));
        }
        Q_UNUSED(status);
    }

    // What a hostile service may answer: a document type (entities, an outside file) or nesting
    // without end is refused with the reason; nesting up to the limit still parses.
    void hostileAnswers_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("refusal");
        // Builds the given number of elements inside each other: two levels give <a><a></a></a>.
        const auto nested = [](int levels) {
            return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
        };
        QTest::newRow("entity") << QByteArray("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>")
                                << u"DOCTYPE"_s;
        QTest::newRow("outside file")
            << QByteArray("<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><a>&x;</a>")
            << u"DOCTYPE"_s;
        // One level above the limit is refused, and the next row, exactly at the limit, must still
        // parse. The pair pins the boundary from both sides.
        QTest::newRow("too deep") << nested(kMaxElementDepth + 1) << u"derin"_s;
        QTest::newRow("deepest kept") << nested(kMaxElementDepth) << QString();
    }

    void hostileAnswers()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, refusal);
        QString error;
        const auto root = parseElement(xml, &error);
        // A row without a refusal text expects the document to parse; with one, the parse has to
        // fail and the reason has to contain that text.
        QCOMPARE(root.has_value(), refusal.isEmpty());
        QVERIFY2(error.contains(refusal), qPrintable(error));
    }

private:
    // One server for the whole run. Its handler captures this test object, and the record of
    // requests is not cleared between tests.
    vp::test::LocalHttpServer m_server;
};

QTEST_GUILESS_MAIN(TestSoapClient)
#include "tst_soapclient.moc"
