/*
 * Plays a SOAP web service for tests over a local HTTP listener. A request passes through
 * answer(), which checks path, method, content type, envelope, namespace, SOAPAction and operation
 * in that order; the first check that fails ends in refuse(), which notes the reason. A request
 * that passes is noted as a call and answered with the configured list or fault. The test sets
 * answers and reads the two logs through the public methods, and m_mutex guards the state they
 * share with the handler. Settings are read per request, so they can change while the server runs.
 */
#include "tests/support/nemraservisserver.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {
    constexpr auto SoapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";

    /// The body's first element (its name and namespace) and the texts of its children.
    struct Request
    {
        QString operation;
        QString ns;
        std::map<QString, QString> fields;
    };

    // Finds elements by their depth relative to Body, whatever wraps them. With Envelope at depth
    // 1 and Body at 2, the operation is the element at 3 and its parameters are those at 4. Gives
    // nullopt for malformed XML and for a Body without an operation.
    std::optional<Request> readRequest(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        Request out;
        int depth = 0;
        // Stays -1 until Body is met, so that elements of a SOAP header before it are not taken
        // for the operation.
        int bodyDepth = -1;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                ++depth;
                // Compares local name and namespace, so the client may use whatever prefix it
                // likes for the envelope.
                if (r.name() == u"Body"_s && r.namespaceUri() == QLatin1String(SoapEnvelopeNs))
                    bodyDepth = depth;
                else if (bodyDepth > 0 && depth == bodyDepth + 1) {
                    out.operation = r.name().toString();
                    out.ns = r.namespaceUri().toString();
                } else if (bodyDepth > 0 && depth == bodyDepth + 2) {
                    const QString name = r.name().toString();
                    // readElementText() also consumes the end tag, which the loop then never sees,
                    // so the depth is taken back here. Without that, Ay after Yil would count as
                    // depth 5 and be missed. A parameter with child elements makes the reader
                    // fail, and a repeated name keeps its last text.
                    out.fields[name] = r.readElementText();
                    --depth;
                }
            } else if (r.isEndElement()) {
                --depth;
            }
        }
        if (r.hasError() || out.operation.isEmpty())
            return std::nullopt;
        return out;
    }

    // Wraps what the callback writes in Envelope and Body. The callback must close the elements it
    // opens, as the end tags after it close whatever is innermost.
    HttpReply envelope(const std::function<void(QXmlStreamWriter &)> &body, int status = 200)
    {
        HttpReply reply;
        reply.status = status;
        QXmlStreamWriter w(&reply.body);
        w.writeStartDocument();
        // Written before the first element, the declaration lands on Envelope, and Body and a
        // Fault inside it then share the prefix.
        w.writeNamespace(QString::fromLatin1(SoapEnvelopeNs), u"soap"_s);
        w.writeStartElement(QString::fromLatin1(SoapEnvelopeNs), u"Envelope"_s);
        w.writeStartElement(QString::fromLatin1(SoapEnvelopeNs), u"Body"_s);
        body(w);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return reply;
    }
} // namespace

bool NemraServisServer::start()
{
    // The handler keeps a pointer to this object, so the object must stay where it is while m_http
    // serves.
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

void NemraServisServer::setFirmalar(const QList<Firma> &firmalar)
{
    QMutexLocker lock(&m_mutex);
    m_firmalar = firmalar;
}

void NemraServisServer::setFault(const QString &faultString)
{
    QMutexLocker lock(&m_mutex);
    m_fault = faultString;
}

void NemraServisServer::setBadDate(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_badDate = text;
}

QStringList NemraServisServer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QStringList NemraServisServer::refusals() const
{
    QMutexLocker lock(&m_mutex);
    return m_refusals;
}

// Takes m_mutex itself, and the mutex is not recursive: call it only with the lock released.
HttpReply NemraServisServer::refuse(const QString &reason, int status)
{
    {
        QMutexLocker lock(&m_mutex);
        m_refusals << reason;
    }
    HttpReply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = reason.toUtf8();
    return r;
}

HttpReply NemraServisServer::description() const
{
    // The address is built from the running listener, so a client that follows the description
    // comes back to this server.
    HttpReply reply;
    reply.body = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
                            "xmlns:tns=\"")
        + Namespace + "\" targetNamespace=\"" + Namespace
        + "\"><wsdl:service name=\"NemraServis\"><wsdl:port name=\"NemraServisSoap\" "
          "binding=\"tns:NemraServisSoap\"><soap:address location=\""
        + url().toUtf8() + "\"/></wsdl:port></wsdl:service></wsdl:definitions>";
    return reply;
}

HttpReply NemraServisServer::answer(const HttpRequest &request)
{
    const QByteArray path = request.path;
    // The path still carries its query here. Requiring '?' after the exact path keeps longer paths
    // with the same beginning out.
    if (path != Path && !path.startsWith(QByteArray(Path) + '?'))
        return refuse(u"not found: "_s + QString::fromUtf8(path), 404);
    // Upper-casing lets "?wsdl" through as well as "?WSDL".
    if (request.method == "GET" && path.toUpper().endsWith("?WSDL"))
        return description();
    if (request.method != "POST" || !request.header("content-type").contains("text/xml"))
        return refuse(u"no SOAP request"_s, 400);
    const std::optional<Request> call = readRequest(request.body);
    if (!call)
        return refuse(u"no envelope"_s, 400);
    if (call->ns != QLatin1String(Namespace))
        return refuse(u"namespace "_s + call->ns, 400);
    const QByteArray action = request.header("soapaction");
    // The header must hold the quotation marks too; the same action without them is refused.
    if (action != QByteArray("\"") + Namespace + call->operation.toUtf8() + '"')
        return refuse(u"action "_s + QString::fromUtf8(action), 500);

    // Stays invalid for GetEFaturaFirma. Below, its validity decides both the text noted in
    // m_calls and whether the list is filtered.
    QDate from;
    if (call->operation == u"GetEFaturaFirmaTarihli"_s) {
        bool okY = false, okM = false, okD = false;
        // A missing field leaves its flag false, which tells it apart from a field that really
        // holds 0.
        auto field = [&](const QString &n, bool *ok) {
            const auto it = call->fields.find(n);
            return it == call->fields.end() ? 0 : it->second.toInt(ok);
        };
        from = QDate(field(u"Yil"_s, &okY), field(u"Ay"_s, &okM), field(u"Gun"_s, &okD));
        // Numbers alone are not enough: 2024, 2, 30 convert but make no valid date. The size test
        // turns away parameters beyond the three.
        if (!okY || !okM || !okD || !from.isValid() || call->fields.size() != 3)
            return refuse(u"GetEFaturaFirmaTarihli: Yil, Ay, Gun"_s, 500);
    } else if (call->operation != u"GetEFaturaFirma"_s || !call->fields.empty()) {
        return refuse(u"operation "_s + call->operation, 500);
    }

    QList<Firma> firmalar;
    QString fault;
    QString badDate;
    {
        // Copies the settings in one locked step, so that one answer does not mix old and new ones
        // and the XML is written without the lock. The call is noted even when a fault is the
        // answer.
        QMutexLocker lock(&m_mutex);
        m_calls << (from.isValid() ? call->operation + u' ' + from.toString(Qt::ISODate)
                                   : call->operation);
        firmalar = m_firmalar;
        fault = m_fault;
        badDate = m_badDate;
    }
    if (!fault.isEmpty()) {
        return envelope(
            [&](QXmlStreamWriter &w) {
                // SOAP 1.1 over HTTP sends a fault with status 500, and its faultcode and
                // faultstring belong to no namespace.
                w.writeStartElement(QString::fromLatin1(SoapEnvelopeNs), u"Fault"_s);
                w.writeTextElement(u"faultcode"_s, u"soap:Server"_s);
                w.writeTextElement(u"faultstring"_s, fault);
                w.writeEndElement();
            },
            500);
    }
    return envelope([&](QXmlStreamWriter &w) {
        const QString ns = QString::fromLatin1(Namespace);
        // Declared ahead of the Response element, so that it and its descendants are written
        // without a prefix.
        w.writeDefaultNamespace(ns);
        w.writeStartElement(ns, call->operation + u"Response"_s);
        w.writeStartElement(ns, call->operation + u"Result"_s);
        for (const Firma &f : std::as_const(firmalar)) {
            // The day itself is included: from 2024-03-05, a Firma of 2024-03-05 00:00 stays and
            // one of 2024-03-04 23:59 is left out.
            if (from.isValid() && f.kayitTarihi.date() < from)
                continue;
            w.writeStartElement(ns, u"EFaturaFirmalar"_s);
            // Optional texts are written only when set.
            const QPair<QString, QString> texts[] = { { u"VDNO"_s, f.vdNo },
                { u"UNVANI"_s, f.unvani }, { u"KODU"_s, f.kodu }, { u"TIPI"_s, f.tipi } };
            for (const auto &[name, value] : texts) {
                // Null and empty differ: a null text leaves the element out, while an empty one
                // that is not null writes an empty element.
                if (!value.isNull())
                    w.writeTextElement(ns, name, value);
            }
            // The replacement text goes to all the users listed, while the filter above still
            // works on their real dates.
            w.writeTextElement(ns, u"KAYITTARIHI"_s,
                badDate.isEmpty() ? f.kayitTarihi.toString(u"yyyy-MM-ddTHH:mm:ss"_s) : badDate);
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    });
}

} // namespace vp::test
