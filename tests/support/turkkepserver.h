// A stand-in for the TürkKEP integrator's service `EFaturaEntegrasyon2` as its contract describes
// it: document/literal SOAP 1.1 posted to "/EFaturaEntegrasyon2.asmx" (the "?wsdl" query may
// follow), the SOAPAction the target namespace followed by the operation, one element named after
// the operation holding the parameters, the answer "<operation>Result" inside
// "<operation>Response". `OturumAc` checks the account and gives a session token; every other
// operation takes the token as its first parameter `token` and faults with the service's text of
// an invalid session for a token it did not give or has dropped. A sent UBL-TR invoice is checked
// for its money (lines, taxes, totals and the rounding) and refused with a fault when they do not
// add up. On request it answers a refusal (id 0), a fault, HTTP 500, an empty body or nothing.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <utility>

namespace vp::test {

class TurkKepServer
{
public:
    static constexpr auto Path = "/EFaturaEntegrasyon2.asmx";
    static QString expiredText()
    {
        return QStringLiteral(
            "Oturum bilgileri doğrulanmadan web servis yöntemleri çalıştırılamaz");
    }

    /// How the operations other than the login answer.
    enum class Mode { Accept, Refuse, Fault, Http500, Empty, Silence };

    /// An invoice the service keeps: sent ones and incoming ones.
    struct Stored
    {
        qint64 id = 0;
        QString uuid;
        QString reference;
        QString profile;
        qint64 status = 1;
        QString responseDescription;
        QString applicationResponseDescription;
        QDateTime receiptDate;
        QDateTime issueDate;
        QString senderAlias;
        QString supplierTaxNo;
        QString xml;
        /// For an invoice sent as the service's object: the text of each member by its path
        /// ("Profile", "CustomerParty/PersonName", "Lines/InvoiceLine[1]/QuantityType", ...).
        QMap<QString, QString> members;
        /// The members' names in the order they arrived.
        QStringList order;
    };

    /// One call that reached an operation: its name and parameters by name.
    struct Call
    {
        QString operation;
        QString soapAction;
        QMap<QString, QString> params;
    };

    struct User
    {
        QString kimlikNo, etiket, unvan, tip;
        QDateTime ilk;
    };

    TurkKepServer(QString targetNamespace, QString userName, QString password);
    bool start();
    QString url() const { return m_http.url(QString::fromLatin1(Path)) + QStringLiteral("?wsdl"); }

    void setMode(Mode mode, const QString &text = {});
    /// How one operation answers, before the mode of all; Accept gives it back to that mode.
    void setModeFor(const QString &operation, Mode mode, const QString &text = {});
    /// The login answers an empty token.
    void setEmptyLogin(bool empty);
    /// The tokens given so far stop being valid.
    void expireSessions();
    int logins() const;
    QList<Call> calls() const;
    QStringList refusals() const;
    QList<Stored> sent() const;
    /// The state the status queries answer for a sent invoice.
    void setStatus(qint64 id, qint64 status, const QString &profile = {},
        const QString &description = {}, const QString &note = {});
    void addIncoming(const Stored &invoice);
    /// The state and the answer's note of an incoming invoice, as the park's answer left them.
    void setIncomingStatus(qint64 id, qint64 status, const QString &note = {});
    void setUsers(const QList<User> &users);
    QStringList cancelled() const;

private:
    HttpReply answer(const HttpRequest &request);
    HttpReply fault(const QString &code, const QString &text);
    HttpReply refuse(const QString &reason);

    LocalHttpServer m_http;
    QString m_ns;
    QString m_user;
    QString m_password;
    mutable QMutex m_mutex;
    Mode m_mode = Mode::Accept;
    QString m_text;
    QMap<QString, std::pair<Mode, QString>> m_operationModes;
    bool m_emptyLogin = false;
    int m_logins = 0;
    QStringList m_tokens;
    qint64 m_nextId = 5000;
    QList<Call> m_calls;
    QStringList m_refusals;
    QList<Stored> m_sent;
    QList<Stored> m_incoming;
    QList<User> m_users;
    QStringList m_cancelled;
};

} // namespace vp::test
