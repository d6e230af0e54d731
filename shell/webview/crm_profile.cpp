#include "crm_profile.h"

#include "web_engine_start.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <vector>

namespace mivo {
namespace {

constexpr char kProfileFolder[] = "webview";
constexpr char kStorageFolder[] = "storage";
constexpr char kCacheFolder[] = "cache";

// Below the profile's folder: what the engine rebuilds by itself. The sign-in lives in
// storage/Cookies and the pages' data in Local Storage, IndexedDB and Session Storage.
constexpr const char* kEngineCaches[] = {
    "cache",
    "storage/Code Cache",
    "storage/GPUCache",
    "storage/DawnCache",
    "storage/GrShaderCache",
    "storage/ShaderCache",
    "storage/Service Worker",
};

// Qt WebEngine writes its preferences below the application's data location as it stands
// when the profile is made, before any storage path of ours applies. While one is made, that
// location is the program's own folder, so nothing lands beside it.
class DataLocationWithin {
public:
    explicit DataLocationWithin(const std::filesystem::path& folder)
        : m_organization(QCoreApplication::organizationName()),
          m_application(QCoreApplication::applicationName()) {
        const std::filesystem::path base =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
        const auto relative = folder.lexically_relative(base);
        const std::vector<std::filesystem::path> parts(relative.begin(), relative.end());
        if (base.empty() || parts.empty() || parts.size() > 2 || parts.front() == "..") {
            return;
        }
        QCoreApplication::setOrganizationName(
            parts.size() == 2 ? QString::fromStdString(parts[0].string()) : QString());
        QCoreApplication::setApplicationName(QString::fromStdString(parts.back().string()));
    }
    ~DataLocationWithin() {
        QCoreApplication::setOrganizationName(m_organization);
        QCoreApplication::setApplicationName(m_application);
    }
    DataLocationWithin(const DataLocationWithin&) = delete;
    DataLocationWithin& operator=(const DataLocationWithin&) = delete;

private:
    QString m_organization;
    QString m_application;
};

QWebEngineProfile* makeStoredProfile(const std::filesystem::path& storageFolder, QObject* parent) {
    QWebEngineProfile* profile = nullptr;
    {
        const DataLocationWithin ownFolder(storageFolder);
        profile = new QWebEngineProfile(QStringLiteral("crm"), parent);
    }
    const auto root = storageFolder / kProfileFolder;
    profile->setPersistentStoragePath(QString::fromStdString((root / kStorageFolder).string()));
    profile->setCachePath(QString::fromStdString((root / kCacheFolder).string()));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    return profile;
}

void applyShellSettings(QWebEngineSettings& settings) {
    settings.setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings.setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings.setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    settings.setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings.setAttribute(QWebEngineSettings::ShowScrollBars, true);
    // A file or link dropped where the page takes no drop would otherwise replace the CRM
    // with it; upload fields and the page's own drop zones still receive their drops.
    settings.setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // Without this, clicked links of unknown schemes go to the system before the page policy
    // is asked.
    settings.setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
}

} // namespace

std::vector<std::string> clearCrmProfileCaches(const std::filesystem::path& storageFolder) {
    std::vector<std::string> cleared;
    for (const char* name : kEngineCaches) {
        const auto folder = storageFolder / kProfileFolder / name;
        std::error_code error;
        if (std::filesystem::remove_all(folder, error) > 0 && !error) {
            cleared.emplace_back(name);
        }
    }
    return cleared;
}

QWebEngineProfile* makeCrmProfile(const PreparedWebEngine& engine, const QString& userAgent,
                                  QObject* parent) {
    QWebEngineProfile* profile = engine.storageFolder()
                                     ? makeStoredProfile(*engine.storageFolder(), parent)
                                     : new QWebEngineProfile(parent);
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setHttpUserAgent(userAgent);
    applyShellSettings(*profile->settings());
    return profile;
}

} // namespace mivo
