#pragma once

#include <cstdint>

namespace mivo {

// What the program's dock or taskbar entry shows besides its icon.
struct AppBadge {
    enum class Kind { None, Mark, Count };
    Kind kind = Kind::None;
    std::uint64_t count = 0; // for Kind::Count; never 0 there

    friend bool operator==(const AppBadge&, const AppBadge&) = default;
};

class AppBadgeDisplay {
public:
    virtual ~AppBadgeDisplay() = default;
    // Takes the place of the badge shown before. Never fails: without a dock nothing shows.
    virtual void showBadge(const AppBadge& badge) = 0;
};

} // namespace mivo
