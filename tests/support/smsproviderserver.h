// A stand-in for the SMS provider on 127.0.0.1: its SOAP service, its form-POST and XML-POST
// interfaces and its default gateway, as the provider's contract describes them. It checks the
// account, the numbers, the text and the originator of every message and answers as told.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QMutex>
#include <QString>
#include <QStringList>

namespace vp::test {

class SmsProviderServer
{
public:
    /// The account the provider knows.
    QString user = QStringLiteral("PARKSMS");
    QString password = QStringLiteral("gizli&<1>");
    QString company = QStringLiteral("PRK042");
    /// The originators of the account; the first one is its default.
    QStringList originatorNames = { QStringLiteral("VIRODORA"), QStringLiteral("AQUAPARK") };
    QString creditText = QStringLiteral("1500");

    /// The paths of the interfaces.
    static constexpr auto SoapPath = "/service1.asmx";
    static constexpr auto FormPath = "/api";
    static constexpr auto XmlPath = "/xml";
    static constexpr auto XmlCreditPath = "/bakiye";
    static constexpr auto GatewayPath = "/com.mobilus";
    static constexpr auto SoapNamespace = "http://tempuri.org/";

    /// One message as the provider understood it.
    struct Message
    {
        QString route;
        QString number;
        QString text;
        QString originator;
        bool operator==(const Message &) const = default;
    };

    bool start();
    QString url(const char *path) const { return m_http.url(QString::fromLatin1(path)); }

    /// A code the gateway answers every request with instead of its own result ("01" to "16").
    void setGatewayCode(const QString &code);
    /// The text the SOAP service answers a send with instead of its own ("WP:...").
    void setSoapAnswer(const QString &answer);
    /// Answers every request with an HTTP error status.
    void setHttpStatus(int status);

    /// The messages accepted, in order.
    QList<Message> messages() const;
    /// Requests refused, each with the reason.
    QStringList refusals() const;
    /// Every request's route and what it asked ("gateway credit", "soap send", ...).
    QStringList calls() const;
    QList<HttpRequest> requests() const { return m_http.requests(); }

private:
    HttpReply answer(const HttpRequest &request);
    HttpReply soap(const HttpRequest &request);
    /// The service description at the service's address with "?wsdl".
    HttpReply description() const;
    static bool inServiceNamespace(const QByteArray &envelope);
    HttpReply form(const HttpRequest &request);
    HttpReply xml(const HttpRequest &request, bool credit);
    HttpReply gateway(const HttpRequest &request);
    /// Empty when the message is acceptable; otherwise the reason it is not.
    QString check(const QString &number, const QString &text, const QString &originator,
        bool needsOriginator) const;
    QString refuse(const QString &reason);

    LocalHttpServer m_http;
    mutable QMutex m_mutex;
    QString m_gatewayCode;
    QString m_soapAnswer;
    int m_status = 0;
    QList<Message> m_messages;
    QStringList m_refusals;
    QStringList m_calls;
};

} // namespace vp::test
