/*
 * Describes a SOAP service to the program's registry and offers typed calls on it. The factory
 * takes the caller's client or makes one on the shared binding, points it at an address or a
 * service description, and wraps it in the interface object. Calls go from there through the
 * client, and answers holding company records are turned into plain structures. The binding is
 * filled on first use and shared by later clients.
 */
#include "remote/nemraservissoap.h"

#include "platform/soap/soapxml.h"

using namespace Qt::StringLiterals;

namespace vp::remote {

namespace {

    // The operations of the service in the order of its interface, with the item element of the
    // array each one answers (none for a plain result).
    const QPair<const char16_t *, const char16_t *> Operations[]
        = { { u"Ping", nullptr }, { u"Corvana_GetSQLRecords", nullptr },
              { u"GetLocations", u"Locations" }, { u"GetCities", u"Cities" },
              { u"GetOptions", u"Options" }, { u"GetEFaturaFirma", u"EFaturaFirmalar" },
              { u"GetEFaturaFirmaTarihli", u"EFaturaFirmalar" }, { u"StdReports_Set", nullptr },
              { u"StdReports_Get", u"ModulRaporListesi" },
              { u"Halvexa_IlacBirim_GetList", u"Halvexa_IlacBirimleri" },
              { u"Halvexa_IlacEtkinMadde_GetList", u"Halvexa_IlacEtkinMaddeleri" },
              { u"Halvexa_SutFiyat_GetList", u"Halvexa_SutFiyatListesi" },
              { u"Halvexa_ICD10Kod_GetList", u"Halvexa_ICD10Listesi" },
              { u"Halvexa_SKRSIslem_GetList", u"Halvexa_SKRSListesi" },
              { u"Halvexa_SN_AdresKod_GetList", u"Halvexa_SN_AdresKodListesi" },
              { u"Personel_BordroParametre_GetList", u"Personel_Bordro_ParametreListesi" } };

    // Fills the registry's own entry for the port and returns a reference to it. It should run
    // once only, which the static in NemraServisSoapBinding ensures.
    vp::soap::ServiceDescription &registerBinding()
    {
        vp::soap::ServiceDescription &s
            = vp::soap::ServiceRegistry::global().service(QString::fromUtf16(NemraServisPortName));
        s.targetNamespace = QString::fromUtf16(NemraServisNamespace);
        // The namespace already ends in a slash, so the operation name placeholder can follow it
        // directly.
        s.soapActionPattern = s.targetNamespace + u"%operationName%"_s;
        s.style = vp::soap::SoapStyle::DocumentWrapped;
        s.charset = u"utf-8"_s;
        for (const auto &[name, item] : Operations) {
            vp::soap::OperationInfo op;
            op.name = QString::fromUtf16(name);
            // The result element is the operation name plus "Result": "GetCities" answers in
            // "GetCitiesResult".
            op.resultElement = op.name + u"Result"_s;
            op.resultOptional = true;
            s.addOperation(op);
            // Only operations with an item get an array type: "Cities" gives "ArrayOfCities" with
            // items named "Cities". The two operations returning EFaturaFirmalar register the same
            // array type with the same values.
            if (item) {
                const QString type = u"ArrayOf"_s + QString::fromUtf16(item);
                s.types.registerType(type, type, s.targetNamespace);
                s.types.registerListItem(type, QString::fromUtf16(item));
            }
        }
        for (const char16_t *type : { u"WsDate", u"ModulRaporListesi", u"Locations", u"Options",
                 u"Cities", u"Corvana_GetSQLRecordsResult", u"EFaturaFirmalar",
                 u"Halvexa_SN_AdresKodListesi", u"Halvexa_SKRSListesi",
                 u"Halvexa_IlacEtkinMaddeleri", u"Personel_Bordro_ParametreListesi",
                 u"Halvexa_IlacBirimleri", u"Halvexa_ICD10Listesi", u"Halvexa_SutFiyatListesi" })
            s.types.registerType(
                QString::fromUtf16(type), QString::fromUtf16(type), s.targetNamespace);
        // In these three types the name "Name_" is paired with the name "Name", so the two
        // spellings differ only here.
        for (const char16_t *type : { u"Locations", u"Options", u"Cities" })
            s.types.registerMember(QString::fromUtf16(type), u"Name_"_s, u"Name"_s);
        return s;
    }

} // namespace

const vp::soap::ServiceDescription &NemraServisSoapBinding()
{
    // C++ initialises a local static once, even when several threads arrive together, so the
    // registration is not repeated.
    static vp::soap::ServiceDescription &binding = registerBinding();
    return binding;
}

// A given `client` wins; otherwise the owned one is used. At least one of them must be non-null,
// because the calls use the pointer unchecked. The fallback reads m_own, not the emptied
// parameter, and relies on m_own being declared before m_client.
NemraServisSoap::NemraServisSoap(
    std::unique_ptr<vp::soap::SoapClient> own, vp::soap::SoapClient *client)
    : m_own(std::move(own))
    , m_client(client ? client : m_own.get())
{
}

// Frees only an owned client. A client passed in by the caller is left alone and must outlive this
// object.
NemraServisSoap::~NemraServisSoap() = default;

vp::soap::SoapAnswer NemraServisSoap::call(
    const QString &operation, const QList<QPair<QString, QString>> &parameters)
{
    QList<vp::soap::SoapElement> elements;
    for (const auto &[name, value] : parameters)
        elements << m_client->element(name, value);
    return m_client->call(operation, elements);
}

// Reads the records into values of their own, so the list does not depend on the answer
// afterwards. An answer without a result element gives an empty list, the same as one without
// records.
QList<EFaturaFirmalar> NemraServisSoap::firmalar(const vp::soap::SoapAnswer &answer) const
{
    QList<EFaturaFirmalar> out;
    const vp::soap::SoapElement *result = answer.result();
    if (!result)
        return out;
    for (const vp::soap::SoapElement *item : result->childrenNamed(u"EFaturaFirmalar")) {
        EFaturaFirmalar f;
        f.VDNO = item->childText(u"VDNO");
        f.UNVANI = item->childText(u"UNVANI");
        f.KODU = item->childText(u"KODU");
        f.TIPI = item->childText(u"TIPI");
        const QString when = item->childText(u"KAYITTARIHI");
        const std::optional<QDateTime> parsed = vp::soap::parseXsdDateTime(when);
        // One unreadable date ends the whole call, and the records read so far are not returned.
        // The message carries the received text and the record's VDNO so that the entry can be
        // found.
        if (!parsed)
            throw vp::soap::SoapError(vp::soap::SoapError::Kind::Malformed,
                u"Geçersiz kayıt tarihi: \""_s + when + u"\" ("_s + f.VDNO + u')');
        f.KAYITTARIHI = *parsed;
        out << f;
    }
    return out;
}

QList<EFaturaFirmalar> NemraServisSoap::GetEFaturaFirma()
{
    return firmalar(m_client->call(u"GetEFaturaFirma"_s, {}));
}

// The numbers are sent as plain decimal text without leading zeros: 2024, 3, 5 goes out as "2024",
// "3", "5". No range is checked here.
QList<EFaturaFirmalar> NemraServisSoap::GetEFaturaFirmaTarihli(int Yil, int Ay, int Gun)
{
    return firmalar(m_client->call(u"GetEFaturaFirmaTarihli"_s,
        { m_client->element(u"Yil"_s, QString::number(Yil)),
            m_client->element(u"Ay"_s, QString::number(Ay)),
            m_client->element(u"Gun"_s, QString::number(Gun)) }));
}

std::unique_ptr<NemraServisSoap> GetNemraServisSoap(
    bool useWsdl, const QString &address, vp::soap::SoapClient *client)
{
    std::unique_ptr<vp::soap::SoapClient> own;
    // With no client given, one is made on the shared binding and `client` is pointed at it. That
    // pointer stays good after `own` is moved below, since the move hands over ownership and
    // leaves the object where it is.
    if (!client) {
        own = std::make_unique<vp::soap::SoapClient>(NemraServisSoapBinding());
        client = own.get();
    }
    if (useWsdl)
        client->setWsdlLocation(address, QString::fromUtf16(NemraServisServiceName),
            QString::fromUtf16(NemraServisPortName));
    else
        client->setUrl(address, QString::fromUtf16(NemraServisPortName));
    // This is twelve minutes. It is also set on a client supplied by the caller, as is the address
    // above, so that client is changed by the call.
    client->setTimeouts(NemraServisTimeoutMs);
    return std::make_unique<NemraServisSoap>(std::move(own), client);
}

} // namespace vp::remote
