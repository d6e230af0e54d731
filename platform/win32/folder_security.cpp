/*
 * Builds a security descriptor from the process token's user and uses it to judge and narrow a
 * folder's access list. The constructor reads the token, writes the rules as SDDL text and
 * converts them; a failure on the way leaves the object not Valid. KeepFolderPrivate checks the
 * folder first, writes only when the list is too wide, and reads it back after each write, so its
 * answer rests on what the system reports and not on the write calls' results.
 */
#include "folder_security.h"

#include "folder_creation.h"

#include <aclapi.h>
#include <sddl.h>

namespace mivo::win32 {
namespace {

std::vector<BYTE> ReadTokenUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    // This call is expected to fail: it only reports the size needed, which varies with the length
    // of the SID.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        buffer.clear();
    }
    CloseHandle(token);
    return buffer;
}

bool IsPrivateTrustee(PSID sid, PSID user) {
    return EqualSid(sid, user) || IsWellKnownSid(sid, WinLocalSystemSid) ||
           IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

} // namespace

// tokenUser_ is filled before the body runs, which User() relies on below.
PrivateFolderSecurity::PrivateFolderSecurity() : tokenUser_(ReadTokenUser()) {
    LPWSTR user = nullptr;
    if (tokenUser_.empty() || !ConvertSidToStringSidW(User(), &user)) {
        return;
    }
    // P: nothing inherited from above; OICI: files and folders made inside get the same.
    const std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;") + user +
                              L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    LocalFree(user);
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor_, nullptr)) {
        descriptor_ = nullptr;
        return;
    }
    attributes_.nLength = sizeof(attributes_);
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
}

PrivateFolderSecurity::~PrivateFolderSecurity() {
    LocalFree(descriptor_);
}

// The SID lies inside tokenUser_, so the pointer is good only as long as this object lives.
PSID PrivateFolderSecurity::User() const {
    return tokenUser_.empty() ? nullptr
                              : reinterpret_cast<const TOKEN_USER*>(tokenUser_.data())->User.Sid;
}

SECURITY_ATTRIBUTES* PrivateFolderSecurity::Attributes() {
    return Valid() ? &attributes_ : nullptr;
}

bool GrantsBeyondPrivate(const ACL* dacl, PSID user) {
    if (dacl == nullptr) {
        return true;
    }
    // Deny entries can only take access away, so they are passed over. An allow entry counts as
    // wider unless its mask is empty or its trustee is one of the three private ones.
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(const_cast<ACL*>(dacl), i, &ace)) {
            return true;
        }
        switch (static_cast<const ACE_HEADER*>(ace)->AceType) {
        case ACCESS_DENIED_ACE_TYPE:
        case ACCESS_DENIED_OBJECT_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE:
            continue;
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
            // Both kinds keep the mask and the trustee at the same places.
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            if (allowed->Mask != 0 && !IsPrivateTrustee(&allowed->SidStart, user)) {
                return true;
            }
            continue;
        }
        default:
            return true;
        }
    }
    return false;
}

std::optional<bool> FolderGrantsBeyondPrivate(const std::wstring& folder, PSID user) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD result = GetNamedSecurityInfoW(ExtendedLengthPath(folder).c_str(), SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                               &dacl, nullptr, &descriptor);
    if (result != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // dacl points into descriptor, so it has to be judged before the descriptor is freed.
    const bool wider = GrantsBeyondPrivate(dacl, user);
    LocalFree(descriptor);
    return wider;
}

bool KeepFolderPrivate(const std::wstring& folder, const PrivateFolderSecurity& security) {
    if (!security.Valid()) {
        return false;
    }
    const std::optional<bool> wider = FolderGrantsBeyondPrivate(folder, security.User());
    // A DACL that cannot be read gives false; one already narrow enough gives true with nothing
    // written.
    if (!wider || !*wider) {
        return wider.has_value();
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    // This dacl points into the descriptor that `security` owns, so it is not freed here.
    if (!GetSecurityDescriptorDacl(security.Descriptor(), &present, &dacl, &defaulted)) {
        return false;
    }
    std::wstring path = ExtendedLengthPath(folder);
    constexpr SECURITY_INFORMATION kProtectedDacl =
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    // Also passes the DACL on to the files already inside, such as a log written while the
    // folder was open to others.
    SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, kProtectedDacl, nullptr, nullptr, dacl,
                          nullptr);
    // An empty optional does not equal false, so a DACL that cannot be read back does not pass as
    // private.
    if (FolderGrantsBeyondPrivate(folder, security.User()) == false) {
        return true;
    }
    // Wine (8.0) adds the parent's inheritable entries to a DACL set that way even when it is
    // protected; SetFileSecurityW sets the descriptor as it is given.
    SetFileSecurityW(path.c_str(), kProtectedDacl, security.Descriptor());
    return FolderGrantsBeyondPrivate(folder, security.User()) == false;
}

} // namespace mivo::win32
