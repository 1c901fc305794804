/*
 * Plays an SMS provider with four HTTP interfaces that share one account, one set of message rules
 * and one list of accepted messages. answer() handles a forced status and the encoding, then picks
 * the interface by path; the interface parses its own format, notes the call, checks the account
 * and passes the message through check(). Failures go to the refusal log and come back in the form
 * that interface uses, as an HTTP status or as a code in a normal reply. m_mutex guards the logs
 * and the settings made through setters, but not the public account fields, which should be set
 * before requests arrive.
 */
#include "tests/support/smsproviderserver.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <map>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {

    /// The texts of the leaf elements of an XML document by local name; false when it does not
    /// parse.
    bool readLeaves(
        const QByteArray &xml, std::map<QString, QString> &leaves, QString *root = nullptr)
    {
        // Text is cleared at each start and end tag, so a leaf keeps its own text and a parent
        // gets only what follows its last child. In <a>1<b>2</b></a>, b yields "2" and a yields an
        // empty text.
        QXmlStreamReader r(xml);
        QString text;
        bool first = true;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                if (first && root)
                    *root = r.name().toString();
                first = false;
                text.clear();
            } else if (r.isCharacters()) {
                // Appends because the reader may deliver one element's text in several pieces, for
                // instance around a CDATA section.
                text += r.text();
            } else if (r.isEndElement()) {
                // emplace() does not overwrite, so of several elements with one name the first to
                // close counts.
                leaves.emplace(r.name().toString(), text);
                text.clear();
            }
        }
        return !r.hasError();
    }

    // A missing element gives a null string, which compares equal to an empty one: the callers
    // treat both alike.
    QString leaf(const std::map<QString, QString> &leaves, const QString &name)
    {
        const auto it = leaves.find(name);
        return it == leaves.end() ? QString() : it->second;
    }

    // Also turns away bytes that are valid UTF-8 but contain the replacement character itself, the
    // usual trace of text that was lost in an earlier conversion.
    bool validUtf8(const QByteArray &bytes)
    {
        QStringDecoder d(QStringDecoder::Utf8);
        const QString s = d(bytes);
        return !d.hasError() && !s.contains(QChar::ReplacementCharacter);
    }

    HttpReply text(const QString &body, int status = 200)
    {
        HttpReply r;
        r.status = status;
        r.contentType = "text/plain; charset=utf-8";
        r.body = body.toUtf8();
        return r;
    }

} // namespace

bool SmsProviderServer::start()
{
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

// An empty code gives the gateway its own results back.
void SmsProviderServer::setGatewayCode(const QString &code)
{
    QMutexLocker lock(&m_mutex);
    m_gatewayCode = code;
}

void SmsProviderServer::setSoapAnswer(const QString &answer)
{
    QMutexLocker lock(&m_mutex);
    m_soapAnswer = answer;
}

// 0 ends the forced status and lets requests through to the interfaces again.
void SmsProviderServer::setHttpStatus(int status)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
}

QList<SmsProviderServer::Message> SmsProviderServer::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QStringList SmsProviderServer::refusals() const
{
    QMutexLocker lock(&m_mutex);
    return m_refusals;
}

QStringList SmsProviderServer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

// Returns the reason it has noted, so that a caller can put it straight into the reply. It locks
// m_mutex, which is not recursive, so the caller must not hold it.
QString SmsProviderServer::refuse(const QString &reason)
{
    QMutexLocker lock(&m_mutex);
    m_refusals << reason;
    return reason;
}

// Tests number, text and originator in that order and reports the first that fails. It touches no
// guarded member and needs no lock.
QString SmsProviderServer::check(const QString &number, const QString &message,
    const QString &originator, bool needsOriginator) const
{
    // A 5 and nine more digits, alone or after 0 or 90. A leading +, spaces, or several numbers in
    // one field do not match, so a message has one recipient.
    static const QRegularExpression mobile(u"^(0|90)?5\\d{9}$"_s);
    if (!mobile.match(number).hasMatch())
        return u"number "_s + number;
    if (message.isEmpty())
        return u"empty text"_s;
    // The company code is accepted as an originator beside the listed names.
    if (needsOriginator && !originatorNames.contains(originator) && originator != company)
        return u"originator "_s + originator;
    return {};
}

HttpReply SmsProviderServer::answer(const HttpRequest &request)
{
    {
        // A forced status comes before everything else, so such a request appears in neither the
        // calls nor the refusals. The block ends the lock before the interfaces run, since they
        // take it themselves.
        QMutexLocker lock(&m_mutex);
        if (m_status)
            return text(u"Sunucu hatası"_s, m_status);
    }
    if (!validUtf8(request.body)) {
        refuse(u"not UTF-8"_s);
        return text(u"bad encoding"_s, 400);
    }
    const QByteArray path = request.path;
    // The path includes the query, and the comparison is exact: only the lower-case "?wsdl" gets
    // the description.
    if (path == QByteArray(SoapPath) + "?wsdl" && request.method == "GET")
        return description();
    if (path == SoapPath)
        return soap(request);
    if (path == FormPath)
        return form(request);
    if (path == XmlPath || path == XmlCreditPath)
        return xml(request, path == XmlCreditPath);
    if (path == GatewayPath)
        return gateway(request);
    // An unknown path, also a known one with an unexpected query, gets 404 without an entry in the
    // refusals.
    return text(u"not found"_s, 404);
}

HttpReply SmsProviderServer::description() const
{
    HttpReply reply;
    reply.body = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
                            "targetNamespace=\"")
        + SoapNamespace
        + "\"><wsdl:service name=\"Service1\"><wsdl:port name=\"Service1Soap\" "
          "binding=\"tns:Service1Soap\"><soap:address location=\""
        + url(SoapPath).toUtf8() + "\"/></wsdl:port></wsdl:service></wsdl:definitions>";
    return reply;
}

bool SmsProviderServer::inServiceNamespace(const QByteArray &envelope)
{
    // The operation's element and each of its parameters are in the service's namespace.
    QXmlStreamReader r(envelope);
    int depth = 0;
    // -1 before the operation is met, its depth while inside it, and -2 once it has closed. Only
    // -2 at the end counts as success, so a document without the operation fails.
    int operationDepth = -1;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (r.name() == u"sendSingleSMS"_s)
                operationDepth = depth;
            // Covers the operation and its direct children; elements nested deeper are not tested.
            if (operationDepth > 0 && depth <= operationDepth + 1
                && r.namespaceUri() != QLatin1String(SoapNamespace))
                return false;
        } else if (r.isEndElement()) {
            if (depth == operationDepth)
                operationDepth = -2;
            --depth;
        }
    }
    return operationDepth == -2 && !r.hasError();
}

HttpReply SmsProviderServer::soap(const HttpRequest &request)
{
    const QByteArray action = request.header("soapaction");
    std::map<QString, QString> leaves;
    // Faults in the request itself end in an HTTP error. Wrong account or message data, further
    // down, comes back with a normal reply and a WP code as the result.
    if (request.method != "POST" || !readLeaves(request.body, leaves)
        || !request.header("content-type").contains("text/xml")) {
        refuse(u"soap: no envelope"_s);
        return text(u"bad request"_s, 400);
    }
    // A second pass over the body, because readLeaves() keeps local names only.
    if (!inServiceNamespace(request.body)) {
        refuse(u"soap: namespace"_s);
        return text(u"bad request"_s, 400);
    }
    if (action != QByteArray("\"") + SoapNamespace + "sendSingleSMS\"") {
        refuse(u"soap: action "_s + QString::fromUtf8(action));
        return text(u"unknown action"_s, 500);
    }
    {
        // Noted before the account is checked, so a send with a wrong password is in both the
        // calls and the refusals.
        QMutexLocker lock(&m_mutex);
        m_calls << u"soap send"_s;
    }
    QString result;
    const QString number = leaf(leaves, u"numbers"_s);
    const QString message = leaf(leaves, u"message"_s);
    const QString origin = leaf(leaves, u"origin"_s);
    QString forced;
    {
        // Copied out under a short lock, because the branches below call refuse(), which locks
        // again.
        QMutexLocker lock(&m_mutex);
        forced = m_soapAnswer;
    }
    // The first condition that fails gives the code, and its refuse() call runs only in that
    // branch. A forced answer comes last but one: it replaces the success of a correct request,
    // and the message is then not stored.
    if (leaf(leaves, u"username"_s) != user || leaf(leaves, u"password"_s) != password) {
        result = u"WP:01 "_s + refuse(u"soap: account"_s);
    } else if (leaf(leaves, u"sd"_s) != u"0"_s || leaf(leaves, u"ed"_s) != u"0"_s) {
        result = u"WP:09 "_s + refuse(u"soap: dates"_s);
    } else if (const QString reason = check(number, message, origin, false); !reason.isEmpty()) {
        result = u"WP:05 "_s + refuse(u"soap: "_s + reason);
    } else if (origin != company) {
        // check() ran without the originator test, so that a wrong origin gets a code of its own
        // here instead of WP:05.
        result = u"WP:06 "_s + refuse(u"soap: origin "_s + origin);
    } else if (!forced.isEmpty()) {
        result = forced;
    } else {
        QMutexLocker lock(&m_mutex);
        m_messages << Message { u"soap"_s, number, message, origin };
        // Counts after appending, so the first message gets *OK*7001. Messages accepted by the
        // other interfaces raise the number too.
        result = u"*OK*"_s + QString::number(7000 + m_messages.size());
    }
    HttpReply reply;
    // The result can repeat text from the request, such as a refused number, and must be escaped
    // to keep the envelope well-formed.
    reply.body
        = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                     "<soap:Body><sendSingleSMSResponse xmlns=\"")
        + SoapNamespace + "\"><sendSingleSMSResult>" + result.toHtmlEscaped().toUtf8()
        + "</sendSingleSMSResult></sendSingleSMSResponse></soap:Body></soap:Envelope>";
    return reply;
}

HttpReply SmsProviderServer::form(const HttpRequest &request)
{
    if (request.method != "POST"
        || !request.header("content-type").startsWith("application/x-www-form-urlencoded")) {
        refuse(u"form: not a form"_s);
        return text(u"bad request"_s, 400);
    }
    QUrlQuery q(QString::fromUtf8(request.body));
    // The query is split before values are decoded, so an & sent as %26 stays inside its value.
    auto field = [&q](const QString &name) { return q.queryItemValue(name, QUrl::FullyDecoded); };
    const QString api = field(u"apiNo"_s);
    {
        QMutexLocker lock(&m_mutex);
        // Whatever is not "2" is noted as a send, even an apiNo that is refused further down.
        m_calls << (api == u"2"_s ? u"form credit"_s : u"form send"_s);
    }
    if (field(u"user"_s) != user || field(u"pass"_s) != password)
        return text(refuse(u"form: account"_s), 401);
    if (api == u"2"_s)
        return text(creditText);
    if (api != u"1"_s)
        return text(refuse(u"form: api "_s + api), 400);
    // This interface insists on an originator: an empty baslik is refused.
    const QString reason
        = check(field(u"numaralar"_s), field(u"mesaj"_s), field(u"baslik"_s), true);
    if (!reason.isEmpty())
        return text(refuse(u"form: "_s + reason), 422);
    // Taken after the last refuse() and held to the end, so that the number in the reply belongs
    // to the message just added.
    QMutexLocker lock(&m_mutex);
    m_messages << Message { u"form"_s, field(u"numaralar"_s), field(u"mesaj"_s),
        field(u"baslik"_s) };
    return text(u"OK "_s + QString::number(m_messages.size()));
}

// The path decides between credit and send; the root element must then agree with it, RAPOR for
// credit and SMS for a send.
HttpReply SmsProviderServer::xml(const HttpRequest &request, bool credit)
{
    std::map<QString, QString> leaves;
    QString root;
    if (request.method != "POST" || !readLeaves(request.body, leaves, &root))
        return text(refuse(u"xml: not XML"_s), 400);
    {
        QMutexLocker lock(&m_mutex);
        m_calls << (credit ? u"xml credit"_s : u"xml send"_s);
    }
    if (leaf(leaves, u"kullanici"_s) != user || leaf(leaves, u"sifre"_s) != password)
        return text(refuse(u"xml: account"_s), 401);
    if (credit)
        return root == u"RAPOR"_s ? text(creditText) : text(refuse(u"xml: root "_s + root), 400);
    const QString reason
        // An empty subject sends under the account's own originator.
        = check(leaf(leaves, u"alicilar"_s), leaf(leaves, u"metin"_s), leaf(leaves, u"baslik"_s),
            !leaf(leaves, u"baslik"_s).isEmpty());
    // Both failures share one status. When the message itself is bad, its reason is reported and
    // the root's name is not.
    if (root != u"SMS"_s || !reason.isEmpty())
        return text(refuse(u"xml: "_s + (reason.isEmpty() ? root : reason)), 422);
    QMutexLocker lock(&m_mutex);
    m_messages << Message { u"xml"_s, leaf(leaves, u"alicilar"_s), leaf(leaves, u"metin"_s),
        leaf(leaves, u"baslik"_s) };
    return text(u"<SONUC>"_s + QString::number(m_messages.size()) + u"</SONUC>"_s);
}

// Reads its XML from the body of a GET. Refusals come back as a two-digit code with status 200, so
// a client has to look at the text to see a failure.
HttpReply SmsProviderServer::gateway(const HttpRequest &request)
{
    std::map<QString, QString> leaves;
    QString root;
    if (request.method != "GET" || !readLeaves(request.body, leaves, &root)) {
        refuse(u"gateway: no XML"_s);
        return text(u"04"_s);
    }
    const QString action = leaf(leaves, u"Action"_s);
    {
        QMutexLocker lock(&m_mutex);
        m_calls << (action == u"4"_s ? u"gateway credit"_s : u"gateway send"_s);
        // A forced code needs a parseable request but comes before the account check, so nothing
        // is refused or stored, and a credit query gets it as well.
        if (!m_gatewayCode.isEmpty())
            return text(m_gatewayCode);
    }
    // The account travels as one field: user, a hyphen and company.
    if (leaf(leaves, u"UserName"_s) != user + u'-' + company
        || leaf(leaves, u"PassWord"_s) != password) {
        refuse(u"gateway: account"_s);
        return text(u"01"_s);
    }
    if (action == u"4"_s && root == u"MainReportRoot"_s) {
        // The credit is on the first line and the originators follow, one to a line, with a line
        // break after the last.
        QString answer = creditText + u'\n';
        for (const QString &o : originatorNames)
            answer += o + u'\n';
        return text(answer);
    }
    if (action != u"0"_s || root != u"MainmsgBody"_s) {
        refuse(u"gateway: action "_s + action);
        return text(u"03"_s);
    }
    const QString number = leaf(leaves, u"Numbers"_s);
    const QString message = leaf(leaves, u"Mesgbody"_s);
    // The originator is not tested here, and the message below stores it just as it came.
    if (const QString reason = check(number, message, {}, false); !reason.isEmpty()) {
        refuse(u"gateway: "_s + reason);
        return text(u"05"_s);
    }
    QMutexLocker lock(&m_mutex);
    m_messages << Message { u"gateway"_s, number, message, leaf(leaves, u"Originator"_s) };
    return text(u"ID"_s + QString::number(9000 + m_messages.size()));
}

} // namespace vp::test
