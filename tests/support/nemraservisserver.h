// A stand-in for the maker's web service NemraServis on 127.0.0.1, as its contract describes it:
// document/literal SOAP 1.1 at "/NemraWs/NemraServis.asmx" (its description at "?WSDL"), the
// SOAPAction the namespace followed by the operation, and the registered e-invoice users answered
// whole (GetEFaturaFirma) or from a day on (GetEFaturaFirmaTarihli with Yil, Ay, Gun).
#pragma once

#include "tests/support/localhttpserver.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace vp::test {

class NemraServisServer
{
public:
    static constexpr auto Path = "/NemraWs/NemraServis.asmx";
    static constexpr auto Namespace = "http://tempuri.org/";

    /// One registered user the service knows.
    struct Firma
    {
        QString vdNo;
        QString unvani;
        QString kodu;
        QString tipi;
        QDateTime kayitTarihi;
    };

    bool start();
    QString url() const { return m_http.url(QString::fromLatin1(Path)); }
    QString wsdlUrl() const { return url() + QStringLiteral("?WSDL"); }

    void setFirmalar(const QList<Firma> &firmalar);
    /// Answers every call with a SOAP fault of that text (empty: answers normally).
    void setFault(const QString &faultString);
    /// Answers a user's KAYITTARIHI with this text instead of its date (for bad answers).
    void setBadDate(const QString &text);

    /// The calls understood, in order ("GetEFaturaFirma", "GetEFaturaFirmaTarihli 2024-03-05").
    QStringList calls() const;
    /// Requests refused, each with the reason.
    QStringList refusals() const;

private:
    HttpReply answer(const HttpRequest &request);
    HttpReply description() const;
    HttpReply refuse(const QString &reason, int status);

    LocalHttpServer m_http;
    mutable QMutex m_mutex;
    QList<Firma> m_firmalar;
    QString m_fault;
    QString m_badDate;
    QStringList m_calls;
    QStringList m_refusals;
};

} // namespace vp::test
