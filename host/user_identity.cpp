/*
 * Finds the user a process runs as and builds a security descriptor that admits the current user.
 * It all starts from the process's token: its SID is turned into text for names and for the
 * descriptor, or compared with that of another process. When a token cannot be read, the result is
 * no text, no match or no descriptor.
 */
#include "user_identity.h"

#include "overlapped_io.h"

#include <sddl.h>

namespace mivo::host {
namespace {

// The TOKEN_USER of a process's token; empty when it cannot be read.
std::vector<BYTE> TokenUserOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
        return {};
    }
    HandleCloser closer{token};
    DWORD size = 0;
    // This call is meant to fail: it only reports the size needed, since a SID varies in length.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    return buffer;
}

// The SID lies in the same buffer, so the pointer is good only while the vector lives unchanged.
// The vector must not be empty.
PSID SidOf(std::vector<BYTE>& tokenUser) {
    return reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid;
}

} // namespace

std::optional<std::wstring> CurrentUserSidText() {
    std::vector<BYTE> user = TokenUserOf(GetCurrentProcess());
    wchar_t* text = nullptr;
    if (user.empty() || !ConvertSidToStringSidW(SidOf(user), &text)) {
        return std::nullopt;
    }
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

bool RunsAsCurrentUser(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return false;
    }
    HandleCloser closer{process};
    std::vector<BYTE> theirs = TokenUserOf(process);
    std::vector<BYTE> ours = TokenUserOf(GetCurrentProcess());
    // An unreadable token on either side counts as another user; the checks also keep SidOf away
    // from an empty buffer.
    return !theirs.empty() && !ours.empty() && EqualSid(SidOf(theirs), SidOf(ours));
}

UserOnlySecurity::UserOnlySecurity() {
    std::optional<std::wstring> sid = CurrentUserSidText();
    if (!sid) {
        return;
    }
    // One entry allows this SID full access (GA), and P keeps inherited entries out; whoever is
    // not listed gets nothing.
    std::wstring sddl = L"D:P(A;;GA;;;" + *sid + L")";
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                             &descriptor, nullptr)) {
        // Only borrowed here: the destructor frees the descriptor, so the attributes must not be
        // used after this object is gone.
        attributes.lpSecurityDescriptor = descriptor;
    }
}

UserOnlySecurity::~UserOnlySecurity() {
    if (descriptor != nullptr) {
        LocalFree(descriptor);
    }
}

} // namespace mivo::host
