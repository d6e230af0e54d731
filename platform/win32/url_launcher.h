// Hands telephone, mail, messaging, map and store links to the application the system has
// registered for their scheme, without ever making the UI thread wait for the system.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <string>
#include <string_view>

namespace mivo::win32 {

using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

class UrlLauncher {
public:
    // Whether the system opened the URI.
    using Completion = std::function<void(bool opened)>;

    // Made on the UI thread, whose message loop then delivers the outcomes.
    explicit UrlLauncher(ShellExecuteExFunction shellExecute = ShellExecuteExW);
    ~UrlLauncher();
    UrlLauncher(const UrlLauncher&) = delete;
    UrlLauncher& operator=(const UrlLauncher&) = delete;

    // When the URI's (UTF-8) scheme is one of the external ones, asks the system to open it on
    // a thread of its own and returns true at once; `done` runs later on the launcher's thread.
    // Other schemes are never handed over: false, and `done` never runs. Outcomes that arrive
    // after the launcher is gone are dropped.
    bool Launch(std::string_view uri, Completion done);

private:
    ShellExecuteExFunction shellExecute;
    HWND replyWindow = nullptr;
};

} // namespace mivo::win32
