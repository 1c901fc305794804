// A stand-in for the GİB integration service on the company's network, as its contract describes
// it: document/literal SOAP 1.1 at "/EFatura.asmx" (its description at "?WSDL"), the SOAPAction
// the target namespace followed by the operation, `BelgeGonder` with a zipped envelope, its MD5
// digest and the service's access code. It unzips the package, compares the digest, reads the
// envelope and hands it to the checker the test gives (the official schemas), and answers with
// the digest it computed, or with the reason and no digest when it refuses the package.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace vp::test {

class GibEntegrasyonServer
{
public:
    static constexpr auto Path = "/EFatura.asmx";

    /// How the service answers the next calls.
    enum class Mode {
        /// Checks the package and answers by what it finds.
        Check,
        /// A SOAP fault (HTTP 500) with faultText.
        Fault,
        /// HTTP 500 without an envelope.
        Http500,
        /// HTTP 200 with an empty body.
        Empty,
        /// No answer at all (the client's time-out).
        Silence,
    };

    /// What arrived in one call, as the service read it.
    struct Received
    {
        QString soapAction;
        QString accessCode;
        QString fileName;
        QString contentType;
        QString hash;
        /// The MD5 of the bytes that arrived, lower-case hexadecimal.
        QString computedHash;
        QStringList entryNames;
        QByteArray envelope;
        QString instanceIdentifier;
        QString envelopeType;
        QString elementType;
        int elementCount = 0;
        /// The local names of the element list's children, in order.
        QStringList elements;
        /// The UUIDs of the documents in the list.
        QStringList documentUuids;
        /// Why the package was refused; empty when it was accepted.
        QString refusal;
    };

    /// Checks an envelope as the service does before it takes it; empty when it passes, else the
    /// reason.
    using Checker = std::function<QString(const QByteArray &envelope)>;

    GibEntegrasyonServer(QString targetNamespace, QString gibNamespace, QString accessCode);
    bool start();
    QString url() const { return m_http.url(QString::fromLatin1(Path)); }
    QString wsdlUrl() const { return url() + QStringLiteral("?WSDL"); }

    void setMode(Mode mode, const QString &faultText = {});
    void setChecker(Checker checker);

    /// Every BelgeGonder that was read, accepted or not.
    QList<Received> received() const;
    /// Requests that were not a BelgeGonder of this contract, each with the reason.
    QStringList refusals() const;

private:
    HttpReply answer(const HttpRequest &request);
    HttpReply description() const;
    HttpReply soapFault(const QString &code, const QString &text) const;
    HttpReply refuse(const QString &reason);
    /// Reads the zip and its envelope into `r`; the reason of a refusal, else empty.
    QString readPackage(const QByteArray &zip, Received &r) const;

    LocalHttpServer m_http;
    QString m_targetNs;
    QString m_gibNs;
    QString m_accessCode;
    mutable QMutex m_mutex;
    Mode m_mode = Mode::Check;
    QString m_faultText;
    Checker m_checker;
    QList<Received> m_received;
    QStringList m_refusals;
};

} // namespace vp::test
