#pragma once

#include <optional>

namespace mivo {

// Chromium's zoom levels, from 25% to 500%.
inline constexpr double kZoomSteps[] = {0.25, 1.0 / 3, 0.5,  2.0 / 3, 0.75, 0.8, 0.9, 1.0, 1.1,
                                        1.25, 1.5,     1.75, 2.0,     2.5,  3.0, 4.0, 5.0};

// The next level up or down from `factor`, which need not be one of the steps; the end steps
// stay where they are.
double zoomInFrom(double factor);
double zoomOutFrom(double factor);

// The step `factor` is, as the engine rounds it; nothing when it is none of them.
std::optional<double> zoomStep(double factor);

// The level as the user reads it: 33%, 125%.
int zoomPercent(double factor);

} // namespace mivo
