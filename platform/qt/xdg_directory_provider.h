#pragma once

#include "facilities.h"

namespace mivo {

// $XDG_DATA_HOME (or ~/.local/share) / company / product, named from the version block; the
// folder is the user's alone, made so again when found wider.
class XdgDirectoryProvider final : public DirectoryProvider {
public:
    XdgDirectoryProvider();
    std::optional<std::filesystem::path> applicationSupportFolder() const override;

private:
    std::string m_executableStem;
};

std::optional<std::filesystem::path> xdgDataHome();

} // namespace mivo
