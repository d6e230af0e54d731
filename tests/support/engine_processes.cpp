/*
 * Finds child processes by scanning /proc, where an all-digit directory name is a pid: the parent
 * in its stat file must be this program before its command line is searched for the type flag.
 */
#include "engine_processes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace mivo::testing {
namespace {

pid_t parentOf(const std::filesystem::path& process) {
    std::ifstream stat(process / "stat");
    std::string line;
    // A process can exit during the scan; its file then gives no line, and 0 never equals
    // getpid().
    if (!std::getline(stat, line)) return 0;
    // The command name in parentheses may hold spaces: the fields follow its last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    // From `12 (my app) S 77 ...` this keeps `S 77 ...`, so the second field read is the parent.
    std::istringstream fields(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

std::string commandLine(const std::filesystem::path& process) {
    std::ifstream file(process / "cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (char& c : text) {
        if (c == '\0') c = ' ';
    }
    // The flag ends in a space, so the last argument needs one after it to match.
    return text + ' ';
}

} // namespace

std::vector<pid_t> engineHelpers(const std::string& type) {
    std::vector<pid_t> found;
    const std::string flag = "--type=" + type + " ";
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (parentOf(entry.path()) == getpid() &&
            commandLine(entry.path()).find(flag) != std::string::npos) {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

} // namespace mivo::testing
