// What every integrator adapter shares beyond its base class: the registration of the adapter
// classes, the address rule of the service getters and the error text of a failed call.
#pragma once

#include <QString>

#include <exception>

class TEFaturaEntegratorBase;

namespace vp {

/// Registers the virtual constructor of every adapter built into the program under its class
/// name, so that the integrator setting can choose it. Calling it again changes nothing (a class
/// registered in the place of one of them afterwards stays).
void registerIntegratorAdapters();

/// What a service getter does with an empty address.
enum class EfEmptyAddress {
    /// The adapter's built-in endpoint (the integrator's production endpoint or a local service),
    /// in both modes.
    BuiltIn,
    /// The integrator's test endpoint: taken only in test mode. In production an empty address is
    /// refused, so that real invoices never reach the test system.
    TestOnly,
    /// No built-in endpoint: an empty address is refused.
    Required,
};

/// The address a service getter binds its client to: the given address when set, otherwise as the
/// rule says. Raises EfError ("... servis adresi tanımlı değil.") when no address may be used.
QString efServiceAddress(const TEFaturaEntegratorBase &adapter, const QString &address,
    EfEmptyAddress whenEmpty, const QString &builtIn = {});

/// The text of a failed service call for the invoice's error and the progress line: the
/// service's fault text, the transport's or the time-out's message, or the error's own.
QString efCallErrorText(const std::exception &error);

} // namespace vp
