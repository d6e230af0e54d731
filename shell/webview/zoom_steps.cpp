#include "zoom_steps.h"

#include <cmath>
#include <iterator>

namespace mivo {
namespace {

// Factors come back from the engine rounded; this much apart counts as the same step.
constexpr double kSameStep = 0.001;

} // namespace

double zoomInFrom(double factor) {
    for (const double step : kZoomSteps) {
        if (step > factor + kSameStep)
            return step;
    }
    return kZoomSteps[std::size(kZoomSteps) - 1];
}

double zoomOutFrom(double factor) {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < factor - kSameStep)
            return *it;
    }
    return kZoomSteps[0];
}

std::optional<double> zoomStep(double factor) {
    for (const double step : kZoomSteps) {
        if (std::abs(step - factor) <= kSameStep)
            return step;
    }
    return std::nullopt;
}

int zoomPercent(double factor) {
    return static_cast<int>(std::lround(factor * 100));
}

} // namespace mivo
