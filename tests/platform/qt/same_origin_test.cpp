/*
 * Checks sameOrigin over a table of URL pairs, each with the answer expected for it. Every row is
 * tried in both orders, so a rule that treats its two arguments differently fails even where one
 * order happens to be right.
 */
#include "crm_settings.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

struct OriginCase {
    const char* name;
    const char* a;
    const char* b;
    bool same;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const OriginCase& row, std::ostream* out) {
    *out << row.name;
}

class SameOrigin : public ::testing::TestWithParam<OriginCase> {};

// One rule for the permissions, the token and the redirects of the backend client.
TEST_P(SameOrigin, SchemeAndHostIgnoreCaseAndMissingPortsAreTheDefaults) {
    const OriginCase& row = GetParam();
    EXPECT_EQ(sameOrigin(QUrl(QString::fromUtf8(row.a)), QUrl(QString::fromUtf8(row.b))), row.same);
    EXPECT_EQ(sameOrigin(QUrl(QString::fromUtf8(row.b)), QUrl(QString::fromUtf8(row.a))), row.same)
        << "symmetric";
}

// A missing port counts as the scheme's own: https with :443 equals https without a port. The
// scheme is still compared, so http on 443 differs from https although both use port 443. A URL
// without a host has no origin to share, which is why NoHost and Empty expect false even though
// both sides are identical.
INSTANTIATE_TEST_SUITE_P(
    Urls, SameOrigin,
    ::testing::Values(
        OriginCase{"SamePageOtherPath", "https://crm.example.com/login",
                   "https://crm.example.com/api/x?q=1", true},
        OriginCase{"HostCase", "https://CRM.Example.com/", "https://crm.example.com/", true},
        OriginCase{"SchemeCase", "HTTPS://crm.example.com/", "https://crm.example.com/", true},
        OriginCase{"HttpsDefaultPortWritten", "https://crm.example.com:443/",
                   "https://crm.example.com/", true},
        OriginCase{"HttpDefaultPortWritten", "http://127.0.0.1:80/", "http://127.0.0.1/", true},
        OriginCase{"HttpsPortOnHttp", "http://crm.example.com:443/", "https://crm.example.com/",
                   false},
        OriginCase{"OtherPort", "http://127.0.0.1:8765/", "http://127.0.0.1:8766/", false},
        OriginCase{"OtherScheme", "http://crm.example.com/", "https://crm.example.com/", false},
        OriginCase{"OtherHost", "https://crm.example.com/", "https://crm.example.com.evil.test/",
                   false},
        OriginCase{"SubdomainIsAnotherOrigin", "https://a.crm.example.com/",
                   "https://crm.example.com/", false},
        OriginCase{"UserInfoDoesNotChangeTheHost", "https://user@crm.example.com/",
                   "https://crm.example.com/", true},
        OriginCase{"NoHost", "about:blank", "about:blank", false},
        OriginCase{"Empty", "", "", false}),
    [](const ::testing::TestParamInfo<OriginCase>& info) { return info.param.name; });

} // namespace
} // namespace mivo
