#include "engine_processes.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

namespace mivo::testing {
namespace {

std::map<pid_t, pid_t> parentsOfAll() {
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The command name in parentheses may hold spaces: the fields follow its last ')'.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        parents[std::stoi(name)] = parent;
    }
    return parents;
}

std::string commandLine(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (char& c : text) {
        if (c == '\0') c = ' ';
    }
    return text;
}

} // namespace

std::vector<pid_t> engineProcesses(const std::string& type) {
    const auto parents = parentsOfAll();
    std::set<pid_t> ours{getpid()};
    // Parents come before their children only by chance: repeat until nothing is added.
    for (bool added = true; added;) {
        added = false;
        for (const auto& [pid, parent] : parents) {
            if (ours.count(parent) && ours.insert(pid).second) added = true;
        }
    }
    std::vector<pid_t> found;
    const std::string flag = "--type=" + type + " ";
    for (const pid_t pid : ours) {
        if (pid != getpid() && (commandLine(pid) + " ").find(flag) != std::string::npos) {
            found.push_back(pid);
        }
    }
    return found;
}

} // namespace mivo::testing
