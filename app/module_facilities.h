#pragma once

#include "facilities.h"

namespace mivo {

// The one place that builds the Linux implementations of the facilities: the five of the
// registration through it (with its diagnostics), the others alongside. The module lives as
// long as the process; so do its facilities.
Facilities& moduleFacilities();

// Makes the facilities that wait for the start to be over (the first page loaded); once.
void makeFacilitiesAfterStart();

// Runs the registration into moduleFacilities(); once, before the entry point.
void registerModuleFacilities();

} // namespace mivo
