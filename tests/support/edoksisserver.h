// A stand-in for the EdokSis integrator's invoice service (`FaturaServiceSoap` of service
// "FaturaService") as its contract describes it: SOAP 1.1, document/literal wrapped, every
// element in the service namespace, the SOAPAction the namespace, "/" and the operation, the
// request record as the single child "Girdi" of the operation's element, the answer record as
// "<operation>Result" inside "<operation>Response". It checks the names, order, required fields,
// value types and the credentials block of each request, keeps what arrived, and answers as the
// test sets it: success, a refusal (`Sonuc` "0" with the text), a SOAP fault, HTTP 500, an empty
// answer or silence. Given the UBL-TR document of an invoice, it compares the amounts of an
// envelope's invoice record with that document's.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace vp::test {

class EdokSisServer
{
public:
    static constexpr auto Path = "/FaturaService.asmx";

    enum class Mode { Answer, Refusal, Fault, Http500, Empty, Silence };

    struct Call
    {
        QString operation;
        QString soapAction;
        QByteArray envelope;
        /// Leaf texts below "Girdi" by path ("Kimlik/Kullanici", "Zarf/Gonderen/KimlikNO"); a
        /// repeated path keeps each value in order.
        QHash<QString, QStringList> values;
        /// Why the request broke the contract; empty when it met it.
        QString refusal;
        /// False when the credentials block did not carry the account.
        bool authenticated = false;
        /// The amounts that differ from the UBL-TR document given (ZarfGonder only).
        QStringList moneyMismatches;
        QString value(const QString &path) const { return values.value(path).value(0); }
        bool has(const QString &path) const { return values.contains(path); }
    };

    struct Line
    {
        QString name;
        double quantity = 0;
        QString unit;
        double price = 0;
        double amount = 0;
        double vat = 0;
        QList<double> rates;
        /// None: no `IskontoArtirim`.
        std::optional<std::pair<bool, double>> discount;
        QString note;
    };

    struct Party
    {
        QString kimlikNo;
        QString tipi;
        QString adi;
        QString soyadi;
        QString vergiDairesi;
        QString sehir;
    };

    struct Incoming
    {
        QString faturaNo;
        QString ettn;
        QString zarfEttn;
        QString senaryo = QStringLiteral("TICARIFATURA");
        QString tipi = QStringLiteral("SATIS");
        QString currency = QStringLiteral("TRY");
        std::optional<std::pair<double, QDateTime>> rate;
        QDateTime issued;
        QStringList notes;
        QByteArray xslt;
        Party seller;
        Party buyer;
        QList<Line> lines;
        double total = 0, vat = 0, withVat = 0;
    };

    struct ResponseItem
    {
        QString reference;
        QDateTime referenceDate;
        QString code;
        QStringList texts;
        /// The code of the first line's first answer; empty sends no line.
        QString lineCode;
    };

    struct Response
    {
        QString ettn;
        QString receiverName;
        QDateTime created;
        QList<ResponseItem> items;
    };

    struct Firm
    {
        QString identifier, alias, title, type;
        QDateTime registered;
    };

    EdokSisServer(QString serviceNamespace, QString userName, QString password);
    bool start();
    QString wsdlUrl() const;

    void setMode(const QString &operation, Mode mode, const QString &text = {});
    void reset();
    void setStatus(const QString &durum, const QString &aciklama);
    void setIncoming(const QList<Incoming> &invoices);
    void setResponses(const QList<Response> &responses);
    void setFirms(const QList<Firm> &firms);
    /// The UBL-TR document whose amounts the next envelopes must carry; empty compares nothing.
    void setExpectedDocument(const QByteArray &ubl);

    QList<Call> calls() const;

private:
    HttpReply answer(const HttpRequest &request);
    HttpReply description() const;
    HttpReply reply(const Call &call, Mode mode, const QString &text);
    QString check(const QByteArray &body, Call &call) const;
    QStringList compareMoney(const Call &call) const;

    LocalHttpServer m_http;
    QString m_ns;
    QString m_user;
    QString m_password;
    mutable QMutex m_mutex;
    QHash<QString, QPair<Mode, QString>> m_modes;
    QString m_durum, m_aciklama;
    QList<Incoming> m_incoming;
    QList<Response> m_responses;
    QList<Firm> m_firms;
    QByteArray m_expected;
    QList<Call> m_calls;
};

} // namespace vp::test
