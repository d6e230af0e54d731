#pragma once

#include "facilities.h"

#include <functional>
#include <iostream>
#include <memory>

namespace mivo {

// Identifiers of the module's facilities, as the start-up diagnostics name them.
inline constexpr char kWebViewFacilityId[] = "web_view";
inline constexpr char kDesktopNotificationsFacilityId[] = "desktop_notifications";
inline constexpr char kVersionProviderFacilityId[] = "version_provider";
inline constexpr char kDirectoryProviderFacilityId[] = "directory_provider";
inline constexpr char kUrlLauncherFacilityId[] = "url_launcher";

// How each facility is brought up; any of them may throw.
struct FacilityFactories {
    // Readies the web engine; what must be settled before its first profile is.
    std::function<void()> webView;
    std::function<std::shared_ptr<DesktopNotifications>()> desktopNotifications;
    std::function<std::shared_ptr<VersionProvider>()> versionProvider;
    std::function<std::shared_ptr<DirectoryProvider>()> directoryProvider;
    std::function<std::shared_ptr<UrlLauncher>()> urlLauncher;
};

// Registers the five facilities in the order of FacilityFactories, each on its own: one that
// throws is left out, gets one diagnostic line on `diagnostics`, and the next one goes on.
// Providers that come up are put into `facilities`; the others there are left as they were.
void registerFacilities(const FacilityFactories& factories, Facilities& facilities,
                        std::ostream& diagnostics = std::cout);

} // namespace mivo
