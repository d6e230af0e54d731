#pragma once

#include "app_badge.h"
#include "app_version_info.h"
#include "desktop_notifications.h"
#include "proxy_login.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace mivo {

// A platform facility that could not give its answer.
class FacilityError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VersionProvider {
public:
    virtual ~VersionProvider() = default;
    // Throws FacilityError when the version information cannot be read.
    virtual QCoro::Task<AppVersionInfo> loadVersionInfo() = 0;
};

class DirectoryProvider {
public:
    virtual ~DirectoryProvider() = default;
    // Safe to call from any thread: the log writer asks for it off the UI thread.
    virtual std::optional<std::filesystem::path> applicationSupportFolder() const = 0;
};

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Opens the URI with the application the system registered for its scheme, outside the
    // program; answers whether it did.
    virtual QCoro::Task<bool> launchExternally(const QUrl& uri) = 0;
};

class PlatformInfo {
public:
    virtual ~PlatformInfo() = default;
    virtual std::string hostName() const = 0;
    virtual std::string operatingSystemVersion() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

// Calls its listener once a second while started; the countdown of an automatic retry runs
// on it.
class Ticker {
public:
    virtual ~Ticker() = default;
    // Replaces any earlier listener.
    virtual void start(std::function<void()> tick) = 0;
    virtual void stop() = 0;
};

// Says when the network has become reachable again after it was not. Where the system
// reports nothing about the network, it never calls.
class NetworkReachability {
public:
    virtual ~NetworkReachability() = default;
    // One listener; an empty function ends the calls.
    virtual void onReachableAgain(std::function<void()> listener) = 0;
};

// Says when the machine has woken from sleep.
class ResumeWatch {
public:
    virtual ~ResumeWatch() = default;
    // One listener; an empty function ends the calls.
    virtual void onResumed(std::function<void()> listener) = 0;
};

class HttpClient;

// The module's side of the platform: filled at registration, handed to the controller.
struct Facilities {
    std::shared_ptr<VersionProvider> versionProvider;
    std::shared_ptr<DirectoryProvider> directoryProvider;
    std::shared_ptr<UrlLauncher> urlLauncher;
    std::shared_ptr<PlatformInfo> platformInfo;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<HttpClient> httpClient;
    std::shared_ptr<AppBadgeDisplay> appBadge;
    std::shared_ptr<Ticker> ticker;
    std::shared_ptr<NetworkReachability> networkReachability;
    std::shared_ptr<ResumeWatch> resumeWatch;
    std::shared_ptr<DesktopNotifications> desktopNotifications;
    // Shared by the page and the backend requests, so the user is asked once per proxy.
    std::shared_ptr<ProxyLogins> proxyLogins;
};

} // namespace mivo
