/*
 * Reads the current time from the standard library's system clock at each call.
 */
#pragma once

#include "facilities.h"

namespace mivo {

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::now();
    }
};

} // namespace mivo
