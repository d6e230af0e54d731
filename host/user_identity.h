// Who a process runs as, and objects only the current user may open.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace mivo::host {

// The current user's SID as text (S-1-5-...); nothing when the token cannot be read.
std::optional<std::wstring> CurrentUserSidText();

// True when the process runs as the current user.
bool RunsAsCurrentUser(DWORD processId);

// Full access for the current user and nobody else, for the mutex and the pipe.
class UserOnlySecurity {
public:
    UserOnlySecurity();
    ~UserOnlySecurity();
    UserOnlySecurity(const UserOnlySecurity&) = delete;
    UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;

    // Null without a descriptor: the objects then get the process's default security.
    SECURITY_ATTRIBUTES* Attributes() { return descriptor != nullptr ? &attributes : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

} // namespace mivo::host
