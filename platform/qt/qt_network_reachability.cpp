#include "qt_network_reachability.h"

namespace mivo {
namespace {

QNetworkInformation* loadNetworkInformation() {
    if (auto* loaded = QNetworkInformation::instance()) {
        return loaded;
    }
    // The NetworkManager backend declines where that service does not run.
    for (const QString& backend : {QStringLiteral("networkmanager"), QStringLiteral("glib")}) {
        if (QNetworkInformation::loadBackendByName(backend)) {
            return QNetworkInformation::instance();
        }
    }
    return nullptr;
}

// Site counts: a CRM inside the office network is reachable without the internet.
bool isReachable(QNetworkInformation::Reachability reachability) {
    using R = QNetworkInformation::Reachability;
    return reachability == R::Site || reachability == R::Online;
}

bool isUnreachable(QNetworkInformation::Reachability reachability) {
    using R = QNetworkInformation::Reachability;
    return reachability == R::Disconnected || reachability == R::Local;
}

} // namespace

QtNetworkReachability::QtNetworkReachability(QObject* parent) : QObject(parent) {
    QNetworkInformation* information = loadNetworkInformation();
    if (!information || !information->supports(QNetworkInformation::Feature::Reachability)) {
        return;
    }
    m_reporting = true;
    m_unreachable = isUnreachable(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            &QtNetworkReachability::onReachabilityChanged);
}

void QtNetworkReachability::onReachableAgain(std::function<void()> listener) {
    m_listener = std::move(listener);
}

void QtNetworkReachability::onReachabilityChanged(
    QNetworkInformation::Reachability reachability) {
    if (isUnreachable(reachability)) {
        m_unreachable = true;
        return;
    }
    // Unknown says nothing either way: a loss before it still waits for its return.
    if (!isReachable(reachability) || !m_unreachable) {
        return;
    }
    m_unreachable = false;
    if (m_listener) {
        // A copy: the listener may replace itself.
        const auto listener = m_listener;
        listener();
    }
}

} // namespace mivo
