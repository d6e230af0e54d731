// Links handed over by other programs, and where in the CRM they may lead.
#include "crm_links.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

const QUrl kOrigin(QStringLiteral("https://crm.example.com"));

struct LinkCase {
    const char* link;
    const char* page; // nullptr: refused
};

class CrmLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(CrmLinks, LeadToTheCrmOrNowhere) {
    const auto& c = GetParam();
    const auto page = crmPageForLink(QString::fromUtf8(c.link), kOrigin);
    if (!c.page) {
        EXPECT_FALSE(page) << page->toString(QUrl::FullyEncoded).toStdString();
        return;
    }
    ASSERT_TRUE(page);
    EXPECT_EQ(page->toString(QUrl::FullyEncoded).toStdString(), c.page);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrmLinks,
    ::testing::Values(
        // The scheme's forms, with path, query and fragment kept and the case of the path too.
        LinkCase{"mivo-crm://leads/4711", "https://crm.example.com/leads/4711"},
        LinkCase{"mivo-crm://Leads/4711?tab=Notes#call-2",
                 "https://crm.example.com/Leads/4711?tab=Notes#call-2"},
        LinkCase{"MIVO-CRM://leads/1", "https://crm.example.com/leads/1"},
        LinkCase{"mivo-crm:leads/1", "https://crm.example.com/leads/1"},
        LinkCase{"mivo-crm:/leads/1", "https://crm.example.com/leads/1"},
        LinkCase{"mivo-crm:///leads/1", "https://crm.example.com/leads/1"},
        LinkCase{"mivo-crm://", "https://crm.example.com/"},
        LinkCase{"  mivo-crm://leads/1\n", "https://crm.example.com/leads/1"},
        LinkCase{"mivo-crm://deals/%C3%A4?q=a%20b", "https://crm.example.com/deals/%C3%A4?q=a%20b"},
        // Whatever follows the scheme stays a path of the CRM.
        LinkCase{"mivo-crm:////evil.example/x", "https://crm.example.com//evil.example/x"},
        LinkCase{"mivo-crm://@evil.example/x", "https://crm.example.com/@evil.example/x"},
        LinkCase{"mivo-crm://evil.example:443/x", "https://crm.example.com/evil.example:443/x"},
        LinkCase{"mivo-crm:\\\\evil.example\\x", nullptr},
        // The CRM's own URLs pass; any other origin or scheme does not.
        LinkCase{"https://crm.example.com/leads/9", "https://crm.example.com/leads/9"},
        LinkCase{"HTTPS://CRM.EXAMPLE.COM:443/leads/9", "https://crm.example.com/leads/9"},
        LinkCase{"http://crm.example.com/leads/9", nullptr},
        LinkCase{"https://crm.example.com:8443/leads/9", nullptr},
        LinkCase{"https://crm.example.com.evil.example/leads/9", nullptr},
        LinkCase{"https://user:pw@crm.example.com/leads/9", nullptr},
        LinkCase{"https://evil.example/?https://crm.example.com", nullptr},
        LinkCase{"file:///etc/passwd", nullptr},
        LinkCase{"javascript:alert(1)", nullptr},
        LinkCase{"mivo-crmx://leads/1", nullptr},
        LinkCase{"leads/4711", nullptr},
        LinkCase{"", nullptr},
        LinkCase{"   ", nullptr}));

} // namespace
} // namespace mivo
