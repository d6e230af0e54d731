// The switch that starts the program with its window hidden in the tray, the same on Linux (the
// autostart entry's Exec line) and Windows (the Run value). Qt-free.
#pragma once

#include <string>
#include <vector>

namespace mivo {

// It counts only when it is the whole command line, compared before anything is read as a
// link: a link comes alone or after "--", and this text has no scheme, so neither can ever be
// taken for the other.
inline constexpr char kStartInTrayArgument[] = "--mivo-start-in-tray";

// `arguments` without the program's name.
bool isStartInTray(const std::vector<std::string>& arguments);

} // namespace mivo
