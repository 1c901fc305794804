// A stand-in for the CyberSoft integrator's two services, as their contracts describe them: the
// connector service at "/connector/ws/connectorService" (document/literal: the operation element
// in the connector namespace, written with a prefix that the envelope declares, everything below
// it unqualified) and the e-archive service at "/earsiv/ws/EarsivWebService" (RPC with SOAP
// encoding: each parameter unqualified with its xsi:type, the JSON text `input` beside the
// document), each with its description at "?wsdl", SOAP 1.1 with an empty SOAPAction. It checks
// the names, namespaces and order of the fields of the called operations, the WS-Security
// user-name token (account, plain-text password type, "SecurityToken-" ids), the MD5 digest of
// every document sent (upper-case hex) and the JSON inputs, and keeps each request. A request
// that breaks the contract gets a fault. Each operation answers as the test sets it: success,
// a refusal (the e-archive result's error code, or the connector's fault), a fault, HTTP 500,
// an empty answer or silence.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace vp::test {

class CyberSoftServer
{
public:
    static constexpr auto ConnectorPath = "/connector/ws/connectorService";
    static constexpr auto EarsivPath = "/earsiv/ws/EarsivWebService";

    enum class Mode {
        /// Checks the request and answers by the data set below.
        Answer,
        /// The e-archive result with the error code "AE00001" and the text; for the connector
        /// the service's fault (`Exception` in the detail) with the text.
        Refusal,
        /// A SOAP fault (HTTP 500) with the text as its fault string.
        Fault,
        /// HTTP 500 without an envelope.
        Http500,
        /// HTTP 200 with an empty body.
        Empty,
        /// HTTP 200 with an envelope whose answer element holds no result.
        NoResult,
        /// No answer at all (the client's time-out).
        Silence,
    };

    /// One request as the service read it.
    struct Call
    {
        /// The operation's element.
        QString operation;
        bool earsiv = false;
        bool soapActionPresent = false;
        QString soapAction;
        /// The security token: present, its id, user name, password and password type.
        bool security = false;
        QString tokenId;
        QString userName;
        QString password;
        QString passwordType;
        /// The whole request as it arrived.
        QByteArray envelope;
        /// The names of the operation element's children, in order.
        QStringList fields;
        /// Leaf texts below the operation element by path ("parametreler/belgeNo"); a repeated
        /// path keeps each value in order.
        QHash<QString, QStringList> values;
        /// The xsi:type of each e-archive parameter as {namespace}local name.
        QHash<QString, QString> types;
        /// The e-archive input, parsed.
        QJsonObject input;
        /// Base64 documents decoded ("parametreler/veri", "fatura/belgeIcerigi").
        QHash<QString, QByteArray> documents;
        /// Why it was refused; empty when it met the contract.
        QString refusal;
        QString value(const QString &path) const { return values.value(path).value(0); }
    };

    struct OutgoingStatus
    {
        /// The derived type named in xsi:type ("gidenBelgeDurum" ... "gidenBelgeDurumv4").
        QString type = QStringLiteral("gidenBelgeDurum");
        QString aciklama, alimTarihi, belgeNo, ettn, gonderimCevabiDetayi, gonderimTarihi,
            olusturulmaTarihi, yanitDetayi, yanitTarihi;
        int durum = 0, gonderimCevabiKodu = 0, gonderimDurumu = 0, yanitDurumu = 0;
    };

    struct IncomingStatus
    {
        QString alimTarihi, belgeNo, ettn, yanitDetayi, yanitGonderimTarihi;
        int yanitDurumu = 0;
    };

    struct Document
    {
        QString belgeNo, belgeSiraNo, belgeTarihi, ettn, gonderenVknTckn, zarfId;
        /// The envelope XML, sent as `zarfXml` and zipped as `zarfVerisi`.
        QByteArray zarfXml;
    };

    struct User
    {
        QString etiket, kayitZamani, unvan, vergiTcKimlikNo;
        bool kamuKurulusu = false;
    };

    /// The two namespaces and the accounts that the security tokens must carry.
    CyberSoftServer(QString connectorNs, QString earsivNs, QString user, QString password,
        QString earsivUser, QString earsivPassword);
    bool start();
    QString connectorWsdlUrl() const;
    QString earsivWsdlUrl() const;

    /// How one operation answers ("belgeGonderExt", "faturaOlustur", ...); all answer by default.
    /// For the status query, `belgeNoTipi` limits the mode to that kind of number.
    void setMode(const QString &operation, Mode mode, const QString &text = {},
        const QString &belgeNoTipi = {});
    void resetModes();
    /// The answer of the outgoing status query to the kind of number; none answer "no status".
    void setOutgoingStatus(const QString &belgeNoTipi, const OutgoingStatus &status);
    void setIncomingStatus(const IncomingStatus &status);
    /// The result of the e-archive status query: the code, the text and the extra entries.
    void setArchiveResult(const QString &operation, const QString &code, const QString &text,
        const QList<QPair<QString, QString>> &extra = {});
    void setDocuments(const QList<Document> &documents);
    void setUsers(const QList<User> &users);
    void setRegistered(bool registered) { m_registered = registered; }
    /// The question about one number answers whether it is one of these, whatever
    /// `setRegistered` said; until the next reset.
    void setRegisteredNumbers(const QStringList &numbers);

    QList<Call> calls() const;

private:
    HttpReply answer(const HttpRequest &request);
    HttpReply description(bool earsiv) const;
    QString check(const HttpRequest &request, bool earsiv, Call &call) const;

    LocalHttpServer m_http;
    QString m_connectorNs, m_earsivNs, m_user, m_password, m_earsivUser, m_earsivPassword;
    mutable QMutex m_mutex;
    QHash<QString, QPair<Mode, QString>> m_modes;
    QHash<QString, OutgoingStatus> m_outgoing;
    IncomingStatus m_incoming;
    QHash<QString, QPair<QPair<QString, QString>, QList<QPair<QString, QString>>>> m_archive;
    QList<Document> m_documents;
    QList<User> m_users;
    bool m_registered = true;
    std::optional<QStringList> m_registeredNumbers;
    int m_oid = 5000;
    QList<Call> m_calls;
};

} // namespace vp::test
