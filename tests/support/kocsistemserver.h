// A stand-in for the KocSistem integrator's two services as their contracts describe them, on
// 127.0.0.1: the e-invoice connector at "/ERPConnector" (document/literal, wrapped, in the revenue
// administration's connector namespace, SOAPAction the namespace, "/" and the operation) and the
// e-archive processing service at "/OnlineProcessingService/Process.svc" (data contracts,
// SOAPAction the namespace, "IProcess/" and the operation). Both check the `UserCredentials`
// header; the e-archive service also the WCF fields where a request carries them. A package is
// unzipped, its digest compared and its invoice's amounts checked against one another; the
// answers come from what the test set: envelope status codes, application responses, the
// incoming archive, the user list, and a way of failing.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace vp::test {

class KocSistemServer
{
public:
    static constexpr auto ConnectorPath = "/ERPConnector";
    static constexpr auto ProcessPath = "/OnlineProcessingService/Process.svc";

    enum class Mode {
        /// Answers by what it finds.
        Normal,
        /// Takes the call but refuses it: a send answer without the digest, an e-archive result
        /// with Status false.
        Refuse,
        /// A SOAP fault (HTTP 500) with the fault text and detail set.
        Fault,
        /// HTTP 500 without an envelope.
        Http500,
        /// HTTP 200 with an empty body.
        Empty,
        /// An envelope whose answer element holds no result.
        NoResult,
        /// No answer at all.
        Silence,
    };

    struct User
    {
        QString identifier;
        QString alias;
        QString title;
        QString type;
        QString registerTime;
    };

    struct Call
    {
        QString service; // "connector" or "process"
        QString operation;
        QString soapAction;
        QString userName;
        QString password;
        bool authenticated = false;
        /// The request's fields by local name (the first of each), below the operation element
        /// and its parameter.
        QHash<QString, QString> fields;
        /// The namespaces of the fields (data contracts and members).
        QHash<QString, QString> fieldNs;
        /// Of a package: the entries' names, the envelope, the digest computed here.
        QStringList entryNames;
        QByteArray envelope;
        QString computedHash;
        QString contentType;
        /// The invoice that arrived (the envelope's first, or the e-archive file).
        QByteArray invoice;
        /// The invoice's amounts: "LegalMonetaryTotal/<name>", "TaxTotal/TaxAmount".
        QMap<QString, double> amounts;
        /// Totals of the invoice that do not add up.
        QStringList moneyMismatches;
        QString refusal;
    };

    KocSistemServer(QString connectorNs, QString processNs, QString dataContractBase, QString user,
        QString password, QString arsivUser, QString arsivPassword);
    bool start();
    QString connectorUrl() const { return m_http.url(QString::fromLatin1(ConnectorPath)); }
    QString processUrl() const { return m_http.url(QString::fromLatin1(ProcessPath)); }

    /// Mode of the next calls of one operation (all operations when empty).
    void setMode(Mode mode, const QString &operation = {}, const QString &faultText = {},
        const QString &faultDetail = {});
    void reset();
    /// The envelope status code of an id; an invoice taken by `sendDocument` starts as 1000
    /// (loaded) unless one was set.
    void setStatusCode(const QString &instanceIdentifier, const QString &code);
    /// The application-response answer for an id: its text, or a fault with that detail.
    void setApplicationResponse(const QString &instanceIdentifier, const QString &text);
    void setApplicationResponseFault(const QString &instanceIdentifier, const QString &detail);
    void setIncoming(const QString &fileName, const QByteArray &zip);
    void setUsers(const QList<User> &users);
    /// The text `setDocumentResponse` gives back.
    void setDocumentResponseText(const QString &text);

    QList<Call> calls() const;

private:
    HttpReply answer(const HttpRequest &request);
    HttpReply fault(const QString &text, const QString &detail = {}) const;
    HttpReply reply(const QString &ns, const QString &operation, const QString &resultXml) const;
    HttpReply connector(Call &call, const QString &mode);
    HttpReply process(Call &call, const QString &mode);
    void readPackage(const QByteArray &zipBase64, Call &call) const;
    void checkMoney(Call &call) const;

    LocalHttpServer m_http;
    QString m_connectorNs;
    QString m_processNs;
    QString m_dcBase;
    QString m_user;
    QString m_password;
    QString m_arsivUser;
    QString m_arsivPassword;
    mutable QMutex m_mutex;
    QHash<QString, Mode> m_modes;
    QString m_faultText;
    QString m_faultDetail;
    QHash<QString, QString> m_codes;
    QHash<QString, QString> m_appResponses;
    QHash<QString, QString> m_appFaults;
    QString m_incomingName;
    QByteArray m_incoming;
    QList<User> m_users;
    QString m_documentResponse;
    QList<Call> m_calls;
};

} // namespace vp::test
