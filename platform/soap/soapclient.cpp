/*
 * Sends SOAP 1.1 calls over HTTP with libcurl and turns the answers into elements or exceptions.
 * SoapClient::call builds the envelope, resolves the endpoint, posts the request, and has
 * readEnvelope split the answer into headers and body. The address is either given directly or
 * read from a WSDL once and then cached. Both the WSDL download and the call go through perform,
 * whose libcurl callbacks share one Transfer. Failures surface as SoapError with a kind, and a
 * fault sent by the service as the derived SoapFault.
 */
#include "platform/soap/soapclient.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QXmlStreamWriter>

#include <cstring>
#include <curl/curl.h>

using namespace Qt::StringLiterals;

namespace vp::soap {

SoapError::SoapError(Kind kind, const QString &message, long httpStatus)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_httpStatus(httpStatus)
{
}

// The exception's message is the fault string, or the fault code when the service sent no string.
SoapFault::SoapFault(const QString &code, const QString &string, const QString &actor,
    SoapElement detail, long httpStatus)
    : SoapError(Kind::Fault, string.isEmpty() ? code : string, httpStatus)
    , m_code(code)
    , m_string(string)
    , m_actor(actor)
    , m_detail(std::move(detail))
{
}

// mustUnderstand is written as "1" when set, as "0" only when writeNotRequired asks for it, and is
// otherwise left out.
SoapElement SoapHeader::toElement() const
{
    SoapElement e(ns, elementName);
    e.attributes = attributes;
    if (mustUnderstand)
        e.setAttribute(kEnvelopeNs, u"mustUnderstand"_s, u"1"_s);
    else if (writeNotRequired)
        e.setAttribute(kEnvelopeNs, u"mustUnderstand"_s, u"0"_s);
    if (!actor.isEmpty())
        e.setAttribute(kEnvelopeNs, u"actor"_s, actor);
    e.children = children;
    return e;
}

// The envelope's own mustUnderstand and actor attributes are moved into fields and kept out of the
// attribute list, so toElement does not meet them twice. Both "1" and "true" count as set.
SoapHeader SoapHeader::fromElement(const SoapElement &element)
{
    SoapHeader h(element.ns, element.name);
    h.children = element.children;
    for (const SoapAttribute &a : element.attributes) {
        if (a.ns == kEnvelopeNs && a.name == u"mustUnderstand"_s)
            h.mustUnderstand
                = a.value == u"1"_s || a.value.compare(u"true"_s, Qt::CaseInsensitive) == 0;
        else if (a.ns == kEnvelopeNs && a.name == u"actor"_s)
            h.actor = a.value;
        else
            h.attributes.append(a);
    }
    return h;
}

QByteArray buildEnvelope(
    const QList<SoapElement> &headers, const QList<SoapElement> &body, SoapStyle style)
{
    SoapElement envelope(kEnvelopeNs, u"Envelope"_s);
    if (!headers.isEmpty()) {
        // add returns a reference into the envelope, so filling it here changes the envelope
        // itself. With no headers the Header element is left out entirely.
        SoapElement &header = envelope.add(SoapElement(kEnvelopeNs, u"Header"_s));
        header.children = headers;
    }
    SoapElement &bodyElement = envelope.add(SoapElement(kEnvelopeNs, u"Body"_s));
    bodyElement.children = body;
    // In encoded style the encodingStyle attribute goes on each child of Body, not on the
    // envelope.
    if (style == SoapStyle::RpcEncoded) {
        for (SoapElement &e : bodyElement.children)
            e.setAttribute(kEnvelopeNs, u"encodingStyle"_s, kEncodingNs);
    }
    return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_s + writeElement(envelope)).toUtf8();
}

// Checks the envelope first, then collects the headers, and looks at the body last. A fault is
// thrown whatever the HTTP status was, so an answer that is returned never holds one as its first
// body element.
SoapAnswer readEnvelope(const QByteArray &xml, long httpStatus)
{
    QString parseError;
    auto root = parseElement(xml, &parseError);
    if (!root || root->name != u"Envelope"_s || root->ns != kEnvelopeNs) {
        throw SoapError(SoapError::Kind::Malformed,
            u"Servisin cevabı bir SOAP zarfı değil"_s
                + (parseError.isEmpty() ? QString() : u": "_s + parseError),
            httpStatus);
    }
    SoapAnswer answer;
    answer.httpStatus = httpStatus;
    // The tree is moved before any lookup, so the pointers taken below point into the answer's own
    // envelope.
    answer.envelope = std::move(*root);
    if (const SoapElement *header = answer.envelope.child(u"Header", kEnvelopeNs)) {
        for (const SoapElement &h : header->children)
            answer.headers.append(SoapHeader::fromElement(h));
    }
    const SoapElement *body = answer.envelope.child(u"Body", kEnvelopeNs);
    if (!body)
        throw SoapError(
            SoapError::Kind::Malformed, u"Servisin cevabında SOAP gövdesi yok"_s, httpStatus);
    // Only the first body element is kept here; an empty Body leaves a default element. Bare
    // answers, which may have several, are searched through the envelope in result().
    if (!body->children.isEmpty())
        answer.body = body->children.first();
    if (answer.body.name == u"Fault"_s && answer.body.ns == kEnvelopeNs) {
        // The children of a SOAP 1.1 fault carry no namespace, so they are looked up by name
        // alone.
        const SoapElement *detail = answer.body.child(u"detail");
        throw SoapFault(answer.body.childText(u"faultcode").trimmed(),
            answer.body.childText(u"faultstring").trimmed(),
            answer.body.childText(u"faultactor").trimmed(), detail ? *detail : SoapElement(),
            httpStatus);
    }
    return answer;
}

// Gives the location of the first matching port that has an address child. An empty service name
// or port matches any: with no service name and port "B", the first service with an addressed port
// "B" wins. An unreadable WSDL or no match gives an empty string.
QString endpointFromWsdl(const QByteArray &wsdl, const QString &serviceName, const QString &port)
{
    const auto root = parseElement(wsdl);
    if (!root)
        return {};
    for (const SoapElement *service : root->childrenNamed(u"service")) {
        if (!serviceName.isEmpty()
            && service->attribute(u"name").value_or(QString()) != serviceName)
            continue;
        for (const SoapElement *p : service->childrenNamed(u"port")) {
            if (!port.isEmpty() && p->attribute(u"name").value_or(QString()) != port)
                continue;
            for (const SoapElement &c : p->children) {
                if (c.name == u"address"_s)
                    return c.attribute(u"location").value_or(QString());
            }
        }
    }
    return {};
}

namespace {

    struct CurlGlobal
    {
        CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
        ~CurlGlobal() { curl_global_cleanup(); }
    };

    // The static local is initialised once, even when several threads make their first client
    // together, and cleaned up at program exit.
    void ensureCurl() { static CurlGlobal global; }

} // namespace

// In bare style the result sits directly under Body, otherwise inside the wrapper element held in
// body. The pointer leads into this answer and must not outlive it; null means no result name is
// set or the element is absent.
const SoapElement *SoapAnswer::result() const
{
    if (resultName.isEmpty())
        return nullptr;
    const SoapElement *holder = bare ? envelope.child(u"Body", kEnvelopeNs) : &body;
    return holder ? holder->child(resultName) : nullptr;
}

namespace {

    // State of one request, shared by perform and the three callbacks. It lives on perform's
    // stack, which is enough because curl_easy_perform blocks until the transfer ends.
    struct Transfer
    {
        QByteArray upload;
        qsizetype offset = 0;
        QByteArray download;
        QElapsedTimer idle;
        // Starting at -1 makes the first progress call count as movement, so the idle clock
        // restarts there.
        curl_off_t lastUp = -1;
        curl_off_t lastDown = -1;
        bool timedOut = false;
        bool sending = true;
        // Must be set before the transfer, since onProgress dereferences it without a null test;
        // the function it points to may be empty.
        const std::function<void()> *progress = nullptr;
        int sendTimeout = 0;
        int receiveTimeout = 0;
    };

    // Hands libcurl the next piece of the envelope; 0 tells it the body is finished. With room for
    // 16384, an upload of 40000 bytes goes out as 16384, 16384 and 7232.
    size_t readBody(char *buffer, size_t size, size_t count, void *user)
    {
        auto *t = static_cast<Transfer *>(user);
        const size_t room = size * count;
        const size_t left = size_t(t->upload.size() - t->offset);
        const size_t n = left < room ? left : room;
        std::memcpy(buffer, t->upload.constData() + t->offset, n);
        t->offset += qsizetype(n);
        return n;
    }

    // Returning any count other than the one received would make libcurl abort the transfer.
    size_t writeBody(char *data, size_t size, size_t count, void *user)
    {
        auto *t = static_cast<Transfer *>(user);
        t->download.append(data, qsizetype(size * count));
        return size * count;
    }

    // libcurl calls this at least once a second while a transfer waits: the idle clock for the send
    // and receive time-outs, and the caller's progress hook.
    int onProgress(void *user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
    {
        auto *t = static_cast<Transfer *>(user);
        // Bytes moving in either direction restart the clock, so the limits bound silence and not
        // the total time: a slow but steady transfer is not cut off.
        if (ulnow != t->lastUp || dlnow != t->lastDown) {
            t->lastUp = ulnow;
            t->lastDown = dlnow;
            t->idle.restart();
        }
        // Once the whole upload is out, the receive limit replaces the send limit for good. Until
        // then, time spent connecting also counts against the send limit.
        if (t->sending && ulnow >= curl_off_t(t->upload.size()))
            t->sending = false;
        const int limit = t->sending ? t->sendTimeout : t->receiveTimeout;
        if (limit > 0 && t->idle.elapsed() > limit) {
            // A non-zero return makes libcurl stop with an "aborted by callback" code; the flag
            // lets perform report it as a time-out.
            t->timedOut = true;
            return 1;
        }
        // The hook runs on the calling thread inside libcurl's C code, so it must not throw.
        if (*t->progress)
            (*t->progress)();
        return 0;
    }

} // namespace

SoapClient::SoapClient(const ServiceDescription &service)
    : m_service(service)
{
    ensureCurl();
}

SoapClient::~SoapClient() = default;

// Direct address and WSDL exclude each other: each setter clears the other's field, and endpoint()
// chooses by whether m_wsdl is empty. Clearing m_resolved drops an address found earlier.
void SoapClient::setUrl(const QString &url, const QString &port)
{
    m_url = url;
    m_port = port;
    m_wsdl.clear();
    m_resolved.clear();
}

void SoapClient::setWsdlLocation(
    const QString &wsdl, const QString &serviceName, const QString &port)
{
    m_wsdl = wsdl;
    m_wsdlService = serviceName;
    m_port = port;
    m_url.clear();
    m_resolved.clear();
}

// Zero or less switches off the two idle limits and leaves connecting to libcurl's own default.
void SoapClient::setTimeouts(int milliseconds)
{
    connectTimeout = sendTimeout = receiveTimeout = milliseconds;
}

// Reads the WSDL on first use and keeps the address it finds. A failure throws before anything is
// stored, so the next call tries again.
QString SoapClient::endpoint()
{
    if (m_wsdl.isEmpty())
        return m_url;
    if (m_resolved.isEmpty()) {
        long status = 0;
        const QByteArray wsdl = get(m_wsdl, &status);
        if (status != 200) {
            throw SoapError(SoapError::Kind::Http,
                u"WSDL okunamadı (HTTP %1): %2"_s.arg(status).arg(m_wsdl), status);
        }
        const QString resolved = endpointFromWsdl(wsdl, m_wsdlService, m_port);
        if (resolved.isEmpty()) {
            throw SoapError(SoapError::Kind::Malformed,
                u"WSDL içinde %1 servisinin %2 kapısının adresi yok: %3"_s.arg(
                    m_wsdlService, m_port, m_wsdl));
        }
        // Accounts and access codes go to that address: only to the server the description was
        // read from, and never from an encrypted connection to a plain one.
        const QUrl from(m_wsdl);
        const QUrl to(resolved);
        // Host and scheme are compared without regard to case. Going from http to https is
        // allowed, the reverse is not.
        if (to.host().compare(from.host(), Qt::CaseInsensitive) != 0
            || (from.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0
                && to.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0)) {
            throw SoapError(SoapError::Kind::Malformed,
                u"WSDL'deki servis adresi (%1) WSDL'in okunduğu bağlantıyla (%2) aynı sunucuda ve "
                "aynı güvenlikte değil; servise gönderilmedi."_s.arg(resolved, m_wsdl));
        }
        // Stored only after the checks above, so later calls can return it without repeating them.
        m_resolved = resolved;
    }
    return m_resolved;
}

SoapElement SoapClient::element(const QString &name, const QString &text) const
{
    return SoapElement(m_service.targetNamespace, name, text);
}

// Runs one operation from parameters to checked answer. The hooks surround the HTTP exchange
// itself, and the status is judged after them, so they also see the response of a failed request.
SoapAnswer SoapClient::call(const QString &operation, const QList<SoapElement> &parameters)
{
    const OperationInfo op = m_service.operation(operation);
    QList<SoapElement> headerElements;
    // Null entries in the header list are skipped.
    for (const auto &h : headers) {
        if (h)
            headerElements.append(h->toElement());
    }
    QList<SoapElement> body;
    QList<SoapElement> typed = parameters;
    if (m_service.style == SoapStyle::RpcEncoded) {
        // Encoded parameters name their type; a parameter of plain text is a string unless the
        // caller typed it.
        for (SoapElement &p : typed) {
            // Parameters with children are left alone, since a structure is not a string.
            if (!p.attribute(u"type", kXsiNs) && p.children.isEmpty())
                setXsiType(p, kXsdNs, u"string"_s);
        }
    }
    // Bare style puts the parameters straight into Body; the other styles wrap them in one element
    // named after the request.
    if (m_service.style == SoapStyle::DocumentBare) {
        body = parameters;
    } else {
        SoapElement wrapper(m_service.targetNamespace, op.requestElement);
        wrapper.children = typed;
        body.append(std::move(wrapper));
    }
    QByteArray request = buildEnvelope(headerElements, body, m_service.style);
    // Resolved before the hook runs, so an unusable WSDL fails the call without beforeExecute
    // being told of it.
    const QString url = endpoint();
    if (beforeExecute)
        beforeExecute(operation, request);
    // Recorded after the hook, so it holds the request as it is sent.
    m_lastRequest = request;
    long status = 0;
    QByteArray response = post(url, m_service.soapAction(operation), request, &status);
    if (afterExecute)
        afterExecute(operation, response);
    // Set only when post returned; after a transport failure it still holds the previous response.
    m_lastResponse = response;

    // A fault comes with HTTP 500; any other failure status without an envelope is the transport's.
    if (status != 200 && status != 500) {
        throw SoapError(SoapError::Kind::Http, u"HTTP %1: %2"_s.arg(status).arg(url), status);
    }
    SoapAnswer answer;
    try {
        answer = readEnvelope(response, status);
    } catch (const SoapFault &) {
        throw;
    } catch (const SoapError &e) {
        // A 500 whose content is no envelope, such as a web server's error page, is reported as an
        // HTTP failure and not as a malformed answer.
        if (status == 500)
            throw SoapError(SoapError::Kind::Http, u"HTTP 500: %1"_s.arg(url), status);
        throw;
    }
    // An envelope that arrived with 500 but held no fault is still a failure.
    if (status == 500)
        throw SoapError(SoapError::Kind::Http, u"HTTP 500: %1"_s.arg(url), status);
    // Both fields must be set before the check below, because result() reads them.
    answer.resultName = op.resultElement;
    answer.bare = m_service.style == SoapStyle::DocumentBare;
    if (!op.resultElement.isEmpty() && !answer.result() && !op.resultOptional) {
        throw SoapError(SoapError::Kind::Malformed,
            u"%1 cevabında %2 yok"_s.arg(operation, op.resultElement), status);
    }
    return answer;
}

QByteArray SoapClient::post(
    const QString &url, const QString &soapAction, const QByteArray &body, long *status)
{
    return perform(url, &body, soapAction, status);
}

QByteArray SoapClient::get(const QString &url, long *status)
{
    return perform(url, nullptr, QString(), status);
}

// Does one blocking request: a POST when body is given, a GET when it is null. An HTTP error
// status is not an exception here; it goes to the caller through status, which is written only
// when the transfer itself succeeded.
QByteArray SoapClient::perform(
    const QString &url, const QByteArray *body, const QString &soapAction, long *status)
{
    CURL *c = curl_easy_init();
    if (!c)
        throw SoapError(SoapError::Kind::Transport, u"HTTP istemcisi açılamadı"_s);
    Transfer t;
    t.progress = &progress;
    t.sendTimeout = sendTimeout;
    t.receiveTimeout = receiveTimeout;
    if (body)
        t.upload = *body;
    // A GET has nothing to send, so the receive limit applies from the start.
    t.sending = body != nullptr;
    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    // Keeps libcurl from opening other kinds of address, such as file:, that a configured location
    // might name.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Stops libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_slist *list = nullptr;
    if (body) {
        list = curl_slist_append(list,
            QByteArray("Content-Type: text/xml; charset=" + m_service.charset.toUtf8())
                .constData());
        // curl_slist_append copies the string, so the temporary may go away at once.
        list = curl_slist_append(
            list, QByteArray("SOAPAction: \"" + soapAction.toUtf8() + '"').constData());
        // No "100-continue" round trip before the envelope.
        list = curl_slist_append(list, "Expect:");
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(c, CURLOPT_READDATA, &t);
        // The known size lets libcurl send a Content-Length instead of a chunked body.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.upload.size()));
    }
    // These extra headers go out with the WSDL download too, as do the credentials below.
    for (const auto &h : httpHeaders)
        list = curl_slist_append(list, QByteArray(h.first + ": " + h.second).constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    const QByteArray user = userName.toUtf8();
    const QByteArray pass = password.toUtf8();
    if (!userName.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this line neither the idle limits nor the
    // progress hook would work.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    if (connectTimeout > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeout));
    // Zeroed so that an empty text means libcurl gave no detail, in which case the general message
    // for the code is used.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    t.idle.start();
    const CURLcode rc = curl_easy_perform(c);
    long code = 0;
    // The code is read before the handle is freed, and both handle and list are freed before any
    // throw below.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    curl_slist_free_all(list);
    curl_easy_cleanup(c);
    // Tested before the general failure, since a transfer stopped by onProgress also returns an
    // error code. The second condition covers libcurl's own connect time-out.
    if (t.timedOut || rc == CURLE_OPERATION_TIMEDOUT) {
        throw SoapError(
            SoapError::Kind::Timeout, u"Zaman aşımı: %1 zamanında cevap vermedi"_s.arg(url));
    }
    if (rc != CURLE_OK) {
        const QString detail = QString::fromUtf8(errorBuffer);
        throw SoapError(SoapError::Kind::Transport,
            u"%1: %2"_s.arg(
                url, detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : detail));
    }
    *status = code;
    return t.download;
}

} // namespace vp::soap
