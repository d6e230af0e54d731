/*
 * Runs each factory inside its own exception guard and stores what it returns in the shared set of
 * facilities. The lambdas capture by reference, which holds because registerGuarded calls them
 * before it returns.
 */
#include "facility_registration.h"

#include <exception>
#include <string_view>

namespace mivo {

namespace {

template <typename Registration>
void registerGuarded(std::string_view id, Registration&& registration, std::ostream& diagnostics) {
    std::string error;
    try {
        // An unset factory ends in the handlers below too: calling an empty std::function throws
        // std::bad_function_call.
        registration();
        return;
    } catch (const std::exception& exception) {
        error = exception.what();
    } catch (...) {
        error = "unknown error";
    }
    diagnostics << id << ": registration failed: " << error
                << ". The application may not work as expected until that facility is removed."
                << std::endl;
}

} // namespace

void registerFacilities(const FacilityFactories& factories, Facilities& facilities,
                        std::ostream& diagnostics) {
    registerGuarded(
        kWebViewFacilityId, [&] { factories.webView(); }, diagnostics);
    // The assignment runs only after the factory has returned, so a throw leaves the earlier
    // pointer in place.
    registerGuarded(
        kDesktopNotificationsFacilityId,
        [&] { facilities.desktopNotifications = factories.desktopNotifications(); }, diagnostics);
    registerGuarded(
        kVersionProviderFacilityId,
        [&] { facilities.versionProvider = factories.versionProvider(); }, diagnostics);
    registerGuarded(
        kDirectoryProviderFacilityId,
        [&] { facilities.directoryProvider = factories.directoryProvider(); }, diagnostics);
    registerGuarded(
        kUrlLauncherFacilityId, [&] { facilities.urlLauncher = factories.urlLauncher(); },
        diagnostics);
}

} // namespace mivo
