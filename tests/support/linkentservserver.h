// A stand-in for the Link integrator's service `LinkEntServSoap` as its contract describes it:
// document/literal SOAP 1.1 posted to "/XmlAdapter/LinkEntServ.asmx" (the "?wsdl" query may
// follow), the SOAPAction the target namespace followed by the operation, and `sendUBLDocument`
// whose `xmlBelge` holds the UBL-TR Invoice as XML content (not escaped text). The service takes
// no credentials. It answers `sendUBLDocumentResult` with the reference it gives the document, or
// as the test asks: a refusal text, an empty result, a fault, HTTP 500, an empty body or silence.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

namespace vp::test {

class LinkEntServServer
{
public:
    static constexpr auto Path = "/XmlAdapter/LinkEntServ.asmx";

    /// How the service answers the next calls.
    enum class Mode {
        /// Checks the request and answers with a reference of its own ("LNK" and a number).
        Accept,
        /// A result that starts with "HATA: " followed by the text.
        Refuse,
        /// A result element without text.
        Blank,
        /// A SOAP fault (HTTP 500) with the text.
        Fault,
        /// HTTP 500 without an envelope.
        Http500,
        /// HTTP 200 with an empty body.
        Empty,
        /// No answer at all (the client's time-out).
        Silence,
    };

    /// The amounts and identity of a UBL-TR invoice, as the service reads them.
    struct Invoice
    {
        QString uuid;
        QString id;
        QString currency;
        /// "LineExtensionAmount", "TaxExclusiveAmount", "AllowanceTotalAmount",
        /// "PayableRoundingAmount", "PayableAmount", ... of the monetary total, with their
        /// currency: "12.50 USD".
        QMap<QString, QString> totals;
        /// Per tax percent: the taxable and tax amounts of its subtotal.
        QMap<QString, QString> taxes;
        /// Per line id: its amount without VAT.
        QMap<QString, QString> lines;
        bool operator==(const Invoice &) const = default;
    };
    /// Reads an invoice element; none read when it is not a UBL-TR Invoice.
    static std::optional<Invoice> readInvoice(const QByteArray &xml);

    /// What arrived in one call that the service read.
    struct Received
    {
        QString soapAction;
        QByteArray contentType;
        /// The Authorization header; the service takes none.
        QByteArray authorization;
        Invoice invoice;
        /// The Invoice element as it arrived, as a document of its own.
        QByteArray document;
        /// The reference given; empty when none was.
        QString reference;
    };

    explicit LinkEntServServer(QString targetNamespace);
    bool start();
    /// The address the adapter is given (the requests are posted to it).
    QString url() const { return m_http.url(QString::fromLatin1(Path)) + QStringLiteral("?wsdl"); }

    void setMode(Mode mode, const QString &text = {});
    QList<Received> received() const;
    /// Requests that were not a `sendUBLDocument` of this contract, each with the reason.
    QStringList refusals() const;

private:
    HttpReply answer(const HttpRequest &request);
    HttpReply refuse(const QString &reason);
    static HttpReply soapFault(const QString &code, const QString &text);
    HttpReply result(const QString &text) const;

    LocalHttpServer m_http;
    QString m_ns;
    mutable QMutex m_mutex;
    Mode m_mode = Mode::Accept;
    QString m_text;
    int m_issued = 0;
    QList<Received> m_received;
    QStringList m_refusals;
};

} // namespace vp::test
