/*
 * Connects the integrator adapters to the rest of the program and holds two rules their service
 * calls share. Registration hands over a class name and a factory for each of the nine adapters,
 * so it has to run before one of them is looked up by name. The address rule then yields a
 * trimmed, non-empty address or throws EfError. Whatever a service call throws, that refusal
 * included, can be turned into a text for the user by the last function. Apart from the once flag,
 * nothing here keeps state.
 */
#include "einvoice/integrators/integratorframe.h"

#include "einvoice/integrators/cybersoft/tefaturacybersoft.h"
#include "einvoice/integrators/edoksis/tefaturaedoksis.h"
#include "einvoice/integrators/gib/tefaturaentegrasyon.h"
#include "einvoice/integrators/ingbank/tefaturaingbank.h"
#include "einvoice/integrators/izibiz/tefaturaizibiz.h"
#include "einvoice/integrators/kocsistem/tefaturakocsistem.h"
#include "einvoice/integrators/link/tefaturalink.h"
#include "einvoice/integrators/turkkep/tefaturaturkkep.h"
#include "einvoice/integrators/uyumsoft/tefaturauyumsoft.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "einvoice/util/eferror.h"
#include "platform/soap/soapclient.h"
#include "platform/sql/sqlconnection.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace vp {

void registerIntegratorAdapters()
{
    // Once per run: a class registered in its place afterwards (a test's stand-in) stays.
    static std::once_flag once;
    // Each factory builds a fresh adapter when it is invoked. The strings are lookup keys:
    // changing one breaks every setting that still holds the old name.
    std::call_once(once, [] {
        RegisterIntegratorClass(
            u"TEFaturaEntegrasyon"_s, [] { return std::make_unique<TEFaturaEntegrasyon>(); });
        RegisterIntegratorClass(
            u"TEFaturaIziBiz"_s, [] { return std::make_unique<TEFaturaIziBiz>(); });
        RegisterIntegratorClass(
            u"TEFaturaUyumSoft"_s, [] { return std::make_unique<TEFaturaUyumSoft>(); });
        RegisterIntegratorClass(
            u"TEFaturaEdokSis"_s, [] { return std::make_unique<TEFaturaEdokSis>(); });
        RegisterIntegratorClass(
            u"TEFaturaCyberSoft"_s, [] { return std::make_unique<TEFaturaCyberSoft>(); });
        RegisterIntegratorClass(u"TEFaturaLink"_s, [] { return std::make_unique<TEFaturaLink>(); });
        RegisterIntegratorClass(
            u"TEFaturaIngBank"_s, [] { return std::make_unique<TEFaturaIngBank>(); });
        RegisterIntegratorClass(
            u"TEFaturaTurkKEP"_s, [] { return std::make_unique<TEFaturaTurkKEP>(); });
        RegisterIntegratorClass(
            u"TEFaturaKocSistem"_s, [] { return std::make_unique<TEFaturaKocSistem>(); });
    });
}

QString efServiceAddress(const TEFaturaEntegratorBase &adapter, const QString &address,
    EfEmptyAddress whenEmpty, const QString &builtIn)
{
    if (!address.trimmed().isEmpty())
        return address.trimmed();
    const QString name
        = adapter.EntegratorAdi().isEmpty() ? u"Entegratör"_s : adapter.EntegratorAdi();
    // Required is never usable, even when a built-in address is passed. With TestOnly, an empty
    // address and TestMode off, this is false and the refusal about live use follows; with
    // TestMode on, the built-in endpoint is taken.
    const bool usable = !builtIn.trimmed().isEmpty()
        && (whenEmpty == EfEmptyAddress::BuiltIn
            || (whenEmpty == EfEmptyAddress::TestOnly && adapter.TestMode));
    if (usable)
        return builtIn.trimmed();
    if (whenEmpty == EfEmptyAddress::TestOnly && !adapter.TestMode)
        throw EfError(name
            + u" servis adresi tanımlı değil. Canlı kullanımda test sistemine gönderim "
              "yapılmaz."_s);
    throw EfError(name + u" servis adresi tanımlı değil."_s);
}

QString efCallErrorText(const std::exception &error)
{
    // The fault string is preferred, then the code: an empty string with the code "Server" gives
    // "Server". With both empty the fixed sentence is used, so a fault never produces an empty
    // text.
    if (const auto *fault = dynamic_cast<const soap::SoapFault *>(&error)) {
        const QString text
            = fault->faultString().isEmpty() ? fault->faultCode() : fault->faultString();
        return text.isEmpty() ? u"Servis bir hata bildirdi."_s : text;
    }
    if (const auto *soap = dynamic_cast<const soap::SoapError *>(&error))
        return soap->message();
    if (const auto *ef = dynamic_cast<const EfError *>(&error))
        return ef->message();
    return sql::errorMessage(error);
}

} // namespace vp
