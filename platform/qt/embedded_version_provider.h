#pragma once

#include "facilities.h"
#include "version_strings.h"

namespace mivo {

// Reads the version block compiled into the program (Linux has no version resource).
class EmbeddedVersionProvider final : public VersionProvider {
public:
    QCoro::Task<AppVersionInfo> loadVersionInfo() override;
};

} // namespace mivo
