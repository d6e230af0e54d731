// Who may use the program's folders: the user, SYSTEM and the Administrators, as in the user's
// profile. The log kept there holds the CRM's customer data.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace mivo::win32 {

// A protected DACL granting full access to the user the process runs as, SYSTEM and the
// Administrators, passed on to everything made inside. Empty when the user cannot be read.
class PrivateFolderSecurity {
public:
    PrivateFolderSecurity();
    ~PrivateFolderSecurity();
    PrivateFolderSecurity(const PrivateFolderSecurity&) = delete;
    PrivateFolderSecurity& operator=(const PrivateFolderSecurity&) = delete;

    bool Valid() const { return descriptor_ != nullptr; }
    PSID User() const;
    PSECURITY_DESCRIPTOR Descriptor() const { return descriptor_; }
    // For CreateDirectoryW; nullptr when empty, so that a folder is still made.
    SECURITY_ATTRIBUTES* Attributes();

private:
    std::vector<BYTE> tokenUser_;
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

// True when the DACL lets anyone but `user`, SYSTEM and the Administrators in, now or in what
// is made inside (inherit-only entries count). No DACL at all lets everyone in; an entry of a
// kind that does not name one trustee counts as letting others in.
bool GrantsBeyondPrivate(const ACL* dacl, PSID user);

// The same for a folder's DACL as the system reports it; nothing when it cannot be read.
std::optional<bool> FolderGrantsBeyondPrivate(const std::wstring& folder, PSID user);

// Narrows the folder's DACL to `security` when it lets others in. True when the folder is
// private afterwards.
bool KeepFolderPrivate(const std::wstring& folder, const PrivateFolderSecurity& security);

} // namespace mivo::win32
