/*
 * Keeps the latest badge and forwards it to each registered display in the order they were added.
 */
#include "app_badge_displays.h"

namespace mivo {

void AppBadgeDisplays::add(std::shared_ptr<AppBadgeDisplay> display) {
    if (!display) {
        return;
    }
    // None is not sent: a new display is taken to show nothing yet.
    if (m_badge.kind != AppBadge::Kind::None) {
        display->showBadge(m_badge);
    }
    m_displays.push_back(std::move(display));
}

void AppBadgeDisplays::showBadge(const AppBadge& badge) {
    m_badge = badge;
    for (const auto& display : m_displays) {
        display->showBadge(badge);
    }
}

} // namespace mivo
