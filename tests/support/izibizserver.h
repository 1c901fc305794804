// A stand-in for the IziBiz integrator's two services, as their contracts describe them: the
// e-invoice service at "/EFaturaOIB" and the e-archive service at "/EIArchiveWS/EFaturaArchive"
// (each with its description at "?wsdl"), SOAP 1.1, document/literal with bare parameters, an
// empty SOAPAction, the request elements in the service's namespace and everything below them
// unqualified. It checks the names, namespaces and order of what arrives, the request header and
// its session (issued by a login of the e-invoice service, empty in the login itself), the
// zipped documents (one entry, named by the document's UUID) and keeps each request with the MD5
// of each archive. A request that breaks the contract gets the service's fault. Each operation
// answers as the test sets it: success, the service's fault, an answer carrying an error block,
// HTTP 500, an empty answer or silence.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace vp::test {

class IziBizServer
{
public:
    static constexpr auto InvoicePath = "/EFaturaOIB";
    static constexpr auto ArchivePath = "/EIArchiveWS/EFaturaArchive";

    enum class Mode {
        /// Checks the request and answers by the data set below.
        Answer,
        /// The service's fault (HTTP 500, `RequestFault` in the detail) with the text.
        Fault,
        /// HTTP 200 with the answer element holding only an `ERROR_TYPE` block with the text.
        ErrorType,
        /// HTTP 500 without an envelope.
        Http500,
        /// HTTP 200 with an empty body.
        Empty,
        /// No answer at all (the client's time-out).
        Silence,
    };

    /// One request as the service read it.
    struct Call
    {
        /// The operation's request element ("LoginRequest", ...).
        QString element;
        bool archive = false;
        bool soapActionPresent = false;
        QString soapAction;
        bool sessionIdPresent = false;
        QString sessionId;
        /// The whole request as it arrived.
        QByteArray envelope;
        /// Leaf texts and attributes below the request element by path ("REQUEST_HEADER/
        /// COMPRESSED", "INVOICE/@UUID"); a repeated path keeps each value in order.
        QHash<QString, QStringList> values;
        /// For each archive: its entries' names, its MD5 (lower-case hex) and its first entry.
        QList<QStringList> zipEntries;
        QStringList zipMd5;
        QList<QByteArray> zipContents;
        /// Why it was refused; empty when it met the contract.
        QString refusal;
        QString value(const QString &path) const { return values.value(path).value(0); }
    };

    struct User
    {
        QString identifier;
        QString alias;
        QString title;
        QString type;
        QString registerTime;
        QString unit;
    };

    struct Incoming
    {
        QString id;
        QString uuid;
        /// The UBL document zipped into CONTENT under the UUID; empty sends no CONTENT.
        QByteArray xml;
    };

    /// base: the schema namespaces' base; the account that a login must carry.
    IziBizServer(QString namespaceBase, QString userName, QString password);
    bool start();
    QString invoiceWsdlUrl() const;
    QString archiveWsdlUrl() const;

    /// How one operation answers ("SendInvoice", "Login", ...); all answer by default.
    void setMode(const QString &operation, Mode mode, const QString &text = {});
    void resetModes();
    void setInvoiceStatus(const QString &status, const QString &description,
        const QString &gibDescription = {}, bool present = true);
    void setArchiveStatus(const QString &status, const QString &description, int returnCode,
        bool withInvoice = true, bool withReturn = true);
    void setCancelReturnCode(int returnCode, bool withReturn = true);
    void setIncoming(const QList<Incoming> &invoices);
    void setUsers(const QList<User> &users);

    QList<Call> calls() const;
    QString namespaceBase() const { return m_base; }

private:
    HttpReply answer(const HttpRequest &request);
    HttpReply description(bool archive) const;
    HttpReply reply(const Call &call, Mode mode, const QString &text);
    QString check(const QByteArray &body, bool archive, Call &call);

    LocalHttpServer m_http;
    QString m_base;
    QString m_user;
    QString m_password;
    mutable QMutex m_mutex;
    QHash<QString, QPair<Mode, QString>> m_modes;
    QStringList m_sessions;
    qint64 m_txn = 1000;
    QString m_status, m_statusDescription, m_gibDescription;
    bool m_statusPresent = true;
    QString m_archiveStatus, m_archiveDescription;
    int m_archiveReturnCode = 0;
    bool m_archiveInvoice = true, m_archiveReturn = true;
    int m_cancelReturnCode = 0;
    bool m_cancelReturn = true;
    QList<Incoming> m_incoming;
    QList<User> m_users;
    QList<Call> m_calls;
};

} // namespace vp::test
