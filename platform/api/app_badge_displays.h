#pragma once

#include "app_badge.h"

#include <memory>
#include <vector>

namespace mivo {

// Every place that shows the badge (the dock, the tray), fed the same badge. One that comes
// later is shown the badge of the moment at once.
class AppBadgeDisplays final : public AppBadgeDisplay {
public:
    void add(std::shared_ptr<AppBadgeDisplay> display);
    void showBadge(const AppBadge& badge) override;

private:
    std::vector<std::shared_ptr<AppBadgeDisplay>> m_displays;
    AppBadge m_badge;
};

} // namespace mivo
