#pragma once

#include "app_badge_displays.h"
#include "facilities.h"

namespace mivo {

// The one place that builds the Linux implementations of the facilities: the five of the
// registration through it (with its diagnostics), the others alongside. The module lives as
// long as the process; so do its facilities.
Facilities& moduleFacilities();

// Every display of the badge; the facility's badge goes to each of them.
const std::shared_ptr<AppBadgeDisplays>& moduleBadgeDisplays();

// Runs the registration into moduleFacilities(); once, before the entry point.
void registerModuleFacilities();

} // namespace mivo
