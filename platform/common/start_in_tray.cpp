/*
 * Matches the whole argument list, so an extra argument gives false.
 */
#include "start_in_tray.h"

namespace mivo {

bool isStartInTray(const std::vector<std::string>& arguments) {
    return arguments.size() == 1 && arguments.front() == kStartInTrayArgument;
}

} // namespace mivo
