// The program's folders are the user's, SYSTEM's and the Administrators' alone. Under Wine a
// folder's DACL is made from its Unix permission bits (the user, SYSTEM, and Everyone for the
// "other" bits), so only an Everyone entry can be put on a real folder here; the other trustees
// are checked on descriptors built in memory.
#include "application_support_folder.h"
#include "folder_creation.h"
#include "folder_security.h"
#include "line_file.h"
#include "test_files.h"
#include "wide_text.h"

#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

namespace mivo::win32 {
namespace {

using test::BesideTests;

std::wstring UserSidText(const PrivateFolderSecurity& security) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(security.User(), &text)) {
        return {};
    }
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

class Descriptor {
public:
    explicit Descriptor(const std::wstring& sddl) {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                             &descriptor, nullptr);
        attributes.lpSecurityDescriptor = descriptor;
    }
    ~Descriptor() { LocalFree(descriptor); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    bool Valid() const { return descriptor != nullptr; }
    const ACL* Dacl() const {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL dacl = nullptr;
        GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
        return dacl;
    }

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

struct DaclRow {
    const char* name;
    std::wstring entries; // after "D:"; USER stands for the user's SID
    bool wider;
};

class GrantsBeyondPrivateTest : public testing::TestWithParam<DaclRow> {};

// Fault guarded against: a folder open to a group or another user taken for a private one.
TEST_P(GrantsBeyondPrivateTest, OnlyUserSystemAndAdministratorsArePrivate) {
    PrivateFolderSecurity security;
    ASSERT_TRUE(security.Valid());
    std::wstring entries = GetParam().entries;
    for (std::size_t at; (at = entries.find(L"USER")) != std::wstring::npos;) {
        entries.replace(at, 4, UserSidText(security));
    }
    const Descriptor descriptor(L"D:" + entries);
    ASSERT_TRUE(descriptor.Valid()) << ToUtf8(entries);
    EXPECT_EQ(GrantsBeyondPrivate(descriptor.Dacl(), security.User()), GetParam().wider);
}

constexpr wchar_t kPrivate[] = L"P(A;OICI;FA;;;USER)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

INSTANTIATE_TEST_SUITE_P(
    Dacls, GrantsBeyondPrivateTest,
    testing::Values(DaclRow{"UserSystemAdministrators", kPrivate, false},
                    DaclRow{"UserAlone", L"P(A;OICI;FA;;;USER)", false},
                    DaclRow{"Everyone", std::wstring(kPrivate) + L"(A;OICI;FR;;;WD)", true},
                    DaclRow{"Users", std::wstring(kPrivate) + L"(A;OICI;FR;;;BU)", true},
                    DaclRow{"AuthenticatedUsers", std::wstring(kPrivate) + L"(A;;FR;;;AU)", true},
                    DaclRow{"AnotherUser",
                            std::wstring(kPrivate) + L"(A;OICI;FA;;;S-1-5-21-1-2-3-1001)", true},
                    // It reaches every file made inside.
                    DaclRow{"EveryoneOnWhatIsMadeInside",
                            std::wstring(kPrivate) + L"(A;OICIIO;FA;;;WD)", true},
                    DaclRow{"EveryoneDenied", std::wstring(kPrivate) + L"(D;OICI;FA;;;WD)",
                            false},
                    DaclRow{"EmptyDaclLetsNobodyIn", L"P", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Built directly: Wine reads "D:NO_ACCESS_CONTROL" as an empty DACL, not as none.
TEST(GrantsBeyondPrivateTest, NoDaclAtAllLetsEveryoneIn) {
    PrivateFolderSecurity security;
    EXPECT_TRUE(GrantsBeyondPrivate(nullptr, security.User()));
}

bool Private(const std::wstring& folder) {
    PrivateFolderSecurity security;
    return FolderGrantsBeyondPrivate(folder, security.User()) == false;
}

// Fault guarded against: the log with the CRM's customer data kept in a folder that a folder
// left open before (by an installer, a copied profile) keeps open to every user.
TEST(ApplicationSupportFolderSecurityTest, FoldersOpenToEveryoneAreNarrowedToTheUser) {
    test::ScratchFolder scratch;
    const std::wstring company = scratch.Path() + L"\\Mivo CRM";
    const std::wstring product = company + L"\\Mivo CRM Desktop";
    Descriptor everyone(L"D:(A;OICI;FA;;;WD)");
    ASSERT_TRUE(CreateDirectoryW(company.c_str(), &everyone.attributes));
    ASSERT_TRUE(CreateDirectoryW(product.c_str(), &everyone.attributes));
    ASSERT_FALSE(Private(company));
    ASSERT_FALSE(Private(product));

    EXPECT_EQ(ApplicationSupportFolder(scratch.Path(), BesideTests(L"MivoCRM.exe")), product);
    EXPECT_TRUE(Private(company));
    EXPECT_TRUE(Private(product));
    // Still the user's to write in.
    EXPECT_TRUE(appendWholeLine(std::filesystem::path(product) / L"mivo.log", "line\n"));
}

// Fault guarded against: a new folder open to others until something narrows it, or for good
// when narrowing fails.
TEST(ApplicationSupportFolderSecurityTest, CreatedFoldersAreTheUsersFromTheStart) {
    test::ScratchFolder scratch;
    // A roaming folder open to everyone, with entries that folders made inside inherit.
    const std::wstring roaming = scratch.Path() + L"\\Roaming";
    Descriptor everyone(L"D:(A;OICI;FA;;;WD)");
    ASSERT_TRUE(CreateDirectoryW(roaming.c_str(), &everyone.attributes));
    ASSERT_FALSE(Private(roaming));

    const std::wstring company = roaming + L"\\Mivo CRM";
    const std::wstring product = company + L"\\Mivo CRM Desktop";
    PrivateFolderSecurity security;
    ASSERT_TRUE(CreateFolderWithParents(product, security.Attributes()));
    EXPECT_TRUE(Private(company));
    EXPECT_TRUE(Private(product));
}

} // namespace
} // namespace mivo::win32
