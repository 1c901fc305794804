// The maker's SOAP web service NemraServis: its binding, the operations the program calls and the
// factory of its interface.
#pragma once

#include "platform/soap/soapclient.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace vp::remote {

/// The service's target namespace (it ends in "/"); SOAPActions are this followed by the
/// operation's name.
inline constexpr auto NemraServisNamespace = u"http://tempuri.org/";
inline constexpr auto NemraServisServiceName = u"NemraServis";
inline constexpr auto NemraServisPortName = u"NemraServisSoap";
/// The path of the service on the maker's host; its description is the same address with "?WSDL".
inline constexpr auto NemraServisPath = u"/NemraWs/NemraServis.asmx";
/// Connect and receive time-out of the interface.
inline constexpr int NemraServisTimeoutMs = 720000;

/// The binding, registered once in the program's service registry with every operation of the
/// service and its result element.
const vp::soap::ServiceDescription &NemraServisSoapBinding();

/// One registered e-invoice user as the service sends it.
struct EFaturaFirmalar
{
    QString VDNO;
    QString UNVANI;
    QString KODU;
    QString TIPI;
    QDateTime KAYITTARIHI;
};

/// The interface `NemraServisSoap` as the program uses it: the two typed operations of the
/// registered e-invoice users and the plain call of the others.
class NemraServisSoap
{
public:
    NemraServisSoap(std::unique_ptr<vp::soap::SoapClient> own, vp::soap::SoapClient *client);
    ~NemraServisSoap();

    /// Every registered e-invoice user. A SOAP fault or a transport error raises
    /// vp::soap::SoapError with its text.
    QList<EFaturaFirmalar> GetEFaturaFirma();
    /// The users registered since that day.
    QList<EFaturaFirmalar> GetEFaturaFirmaTarihli(int Yil, int Ay, int Gun);

    /// Any operation of the service with its parameters in order (name, text); the answer.
    vp::soap::SoapAnswer call(
        const QString &operation, const QList<QPair<QString, QString>> &parameters);

    vp::soap::SoapClient &client() { return *m_client; }

private:
    QList<EFaturaFirmalar> firmalar(const vp::soap::SoapAnswer &answer) const;

    std::unique_ptr<vp::soap::SoapClient> m_own;
    vp::soap::SoapClient *m_client;
};

/// The interface on a client (a new one when `client` is null, living as long as the interface):
/// with `useWsdl` the endpoint is read from the service description at `address` (service
/// "NemraServis", port "NemraServisSoap"), otherwise calls go to `address`. Both time-outs are
/// set to 720000 ms.
std::unique_ptr<NemraServisSoap> GetNemraServisSoap(
    bool useWsdl, const QString &address, vp::soap::SoapClient *client = nullptr);

} // namespace vp::remote
