// A stand-in for UyumSoft's e-invoice web service on 127.0.0.1, as its contract describes it: SOAP
// 1.1, document/literal wrapped in the namespace "http://tempuri.org/", the SOAPAction that
// namespace followed by "IIntegration/" and the operation, HTTP Basic credentials and a WS-Security
// UsernameToken header with a plain-text password on every call. It checks each request and
// answers success, a refusal, a SOAP fault, HTTP 500, an empty answer, an answer without result or
// nothing at all.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vp::test {

class UyumSoftServer
{
public:
    static constexpr auto Path = "/Services/Integration";
    static constexpr auto Namespace = "http://tempuri.org/";

    enum class Answer {
        Success,
        /// The result with IsSucceded="false" and the refusal's message.
        Refusal,
        /// HTTP 500 with a SOAP fault whose detail carries the message.
        Fault,
        /// HTTP 500 with a plain text body.
        Http500,
        /// HTTP 200 with an empty body.
        Empty,
        /// The operation's answer element without its result.
        NoResult,
        /// No answer at all (the client's time-out).
        Silence
    };

    /// One registered user of the service's list.
    struct User
    {
        QString identifier;
        QString alias;
        QString title;
        QString type;
        QString created;
    };

    /// One incoming invoice: its id, and the children of its Invoice element as XML text in the
    /// UBL namespaces (declared on the element by the server).
    struct Incoming
    {
        QString id;
        QByteArray invoiceXml;
        /// Written into the answer byte for byte, not read first: a document that is not what
        /// it should be (entity references, nesting without end).
        bool raw = false;
    };

    bool start();
    QString url() const { return m_http.url(QString::fromLatin1(Path)); }

    /// The account the service accepts (Basic and the security header).
    void setAccount(const QString &userName, const QString &password);
    /// How every operation answers (one operation, when named).
    void setAnswer(Answer answer, const QString &message = QStringLiteral("İşlem reddedildi"));
    void setAnswerFor(const QString &operation, Answer answer,
        const QString &message = QStringLiteral("İşlem reddedildi"));

    void setUsers(const QList<User> &users);
    void setRegistered(const QStringList &taxNumbers);
    void setIncoming(const QList<Incoming> &invoices);
    /// A document type declaration put in front of the incoming invoices' answer (a hostile
    /// service); empty for none.
    void setIncomingDoctype(const QByteArray &doctype);
    /// Lists of answers as the public description has them: the invoice page's entries as
    /// repeated "Items" elements without their "InvoiceInfo" holder.
    void setUnwrappedLists(bool on);
    /// The state that the status queries answer for an invoice id (default "Approved", 1300); an
    /// empty state leaves the invoice out of the answer, as an invoice the service does not know.
    void setStatus(
        const QString &invoiceId, const QString &status, int code, const QString &message = {});

    /// The operations of accepted requests, in order.
    QStringList calls() const;
    /// Requests refused, each with the reason.
    QStringList refusals() const;
    /// The body's operation element of each accepted request (XML text), in order.
    QList<QByteArray> requestBodies() const;
    /// Incoming invoice ids marked as taken.
    QStringList taken() const;
    /// What the answers to invoices and cancellations carried: "<id> Approved <reason>", "<id>
    /// cancelled <date>".
    QStringList events() const;

private:
    HttpReply answer(const HttpRequest &request);

    LocalHttpServer m_http;
    mutable QMutex m_mutex;
    QString m_user;
    QString m_password;
    Answer m_answer = Answer::Success;
    QString m_message;
    QHash<QString, QPair<Answer, QString>> m_answerFor;
    QList<User> m_users;
    QSet<QString> m_registered;
    QList<Incoming> m_incoming;
    QByteArray m_incomingDoctype;
    bool m_unwrapped = false;
    QHash<QString, std::tuple<QString, int, QString>> m_status;
    QStringList m_calls;
    QStringList m_refusals;
    QList<QByteArray> m_bodies;
    QStringList m_taken;
    QStringList m_events;
};

} // namespace vp::test
