/*
 * Declares lookups of the host name and operating system that keep no state.
 */
#pragma once

#include "facilities.h"

namespace mivo {

class SystemPlatformInfo final : public PlatformInfo {
public:
    std::string hostName() const override;
    std::string operatingSystemVersion() const override;
};

} // namespace mivo
