// A stand-in for IngBank's e-invoice service on 127.0.0.1, as its contract describes it: SOAP 1.1,
// document/literal with bare parameters in the service's namespace, the SOAPAction the bare
// operation name and HTTP Basic authorisation on every call. It checks each request (element
// names, namespaces, order, required fields, the account) and answers success, a refusal (a fault
// with the service's ProcessingFault), a fault, HTTP 500, an empty answer or nothing at all.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <utility>

namespace vp::test {

class IngBankServer
{
public:
    static constexpr auto Path = "/ClientEInvoiceServices/ClientEInvoiceServicesPort.svc";
    static constexpr auto Namespace = "http:/test.ingbank.local/eInvoice/";

    enum class Answer {
        Success,
        /// HTTP 500 with a fault whose detail is a ProcessingFault carrying the message.
        Refusal,
        /// HTTP 500 with a fault without detail.
        Fault,
        /// HTTP 500 with a plain text body.
        Http500,
        /// HTTP 200 with an empty body.
        Empty,
        /// No answer at all (the client's time-out).
        Silence
    };

    struct User
    {
        QString identifier;
        QString alias;
        QString title;
        QString type;
        QString registerTime;
    };

    struct Status
    {
        QString code;
        QString description;
        QString date;
    };

    bool start();
    QString url() const { return m_http.url(QString::fromLatin1(Path)); }

    void setAccount(const QString &userName, const QString &password);
    void setAnswer(Answer answer, const QString &message = QStringLiteral("İşlem reddedildi"));
    /// The answer of one operation (its SOAPAction) over the common one; Success clears it.
    void setAnswerFor(const QString &operation, Answer answer,
        const QString &message = QStringLiteral("İşlem reddedildi"));
    void setUsers(const QList<User> &users);
    /// The status answered for an invoice's UUID; an unknown UUID is left out of the answer.
    void setStatus(const QString &uuid, const Status &status);
    /// The incoming invoices: each the children of one Invoice element as XML text, unprefixed
    /// (the server puts them in its namespace).
    void setIncoming(const QList<QByteArray> &invoices);

    /// The operations of accepted requests, in order.
    QStringList calls() const;
    /// Requests refused, each with the reason.
    QStringList refusals() const;
    /// The body element of each accepted request (XML text), in order.
    QList<QByteArray> requestBodies() const;
    /// The amounts of each invoice sent, by path: "LegalMonetaryTotal/PayableAmount",
    /// "TaxTotal/TaxSubTotal[2]/TaxableAmount", "InvoiceLine[1]/LineExtensionAmount",
    /// "InvoiceLine[1]/TaxTotal/TaxSubTotal[1]/Percent", ... each with its currencyID after a
    /// blank when it has one.
    QList<QMap<QString, QString>> sentAmounts() const;
    /// The answers received: "<UUID> <AR> <note>".
    QStringList answers() const;

private:
    HttpReply answer(const HttpRequest &request);

    LocalHttpServer m_http;
    mutable QMutex m_mutex;
    QString m_user;
    QString m_password;
    Answer m_answer = Answer::Success;
    QString m_message;
    QHash<QString, std::pair<Answer, QString>> m_answerFor;
    QList<User> m_users;
    QHash<QString, Status> m_status;
    QList<QByteArray> m_incoming;
    QStringList m_calls;
    QStringList m_refusals;
    QList<QByteArray> m_bodies;
    QList<QMap<QString, QString>> m_amounts;
    QStringList m_answers;
};

} // namespace vp::test
