#pragma once

#include "facilities.h"

namespace mivo {

// The one place that builds the Linux implementations of the facilities: the five of the
// registration through it (with its diagnostics), the others alongside. The module lives as
// long as the process; so do its facilities.
Facilities& moduleFacilities();

// Makes the network and sleep watches, which matter only once a page has failed; the first
// call does, later ones do nothing.
void makeWatchesForPageFailure();

// Runs the registration into moduleFacilities(); once, before the entry point.
void registerModuleFacilities();

} // namespace mivo
