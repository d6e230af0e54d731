// Regression: a page's token with a line break put a header line of the page's choosing into
// the installation request.
#include "backend_fixture.h"

namespace mivo {
namespace {

using testing::BackendFixture;

// One unusable token; name becomes the last part of the test's name.
struct BrokenTokenCase {
    const char* name;
    std::string token;
};

// GoogleTest calls this to show the parameter, which keeps raw line breaks and the 4097-character
// token out of the output.
void PrintTo(const BrokenTokenCase& row, std::ostream* out) {
    *out << row.name;
}

class BrokenToken : public BackendFixture, public ::testing::WithParamInterface<BrokenTokenCase> {};

// Covers both states: first no usable token has been seen, so the report is refused with a
// message; later a good one is held and must survive a broken one.
TEST_P(BrokenToken, IsNeverSentAndTheLastUsableOneStays) {
    QSignalSpy snacks(state.get(), &DesktopCrmShellState::snackRequested);
    token = GetParam().token;
    finishLoad();
    testing::waitFor(state->sendReport("other", "Broken token", QString(), true));
    EXPECT_EQ(server.requestCount(), 0u);
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks.at(0).at(0).toString(), "Login ke baad report admin ko send hogi.");

    token = "tok-good";
    finishLoad();
    token = GetParam().token;
    finishLoad();
    // One request for each of the two loads since "tok-good" was set. Both must carry that token,
    // although the page offered the broken one at the second load.
    ASSERT_TRUE(server.waitForRequests(2));
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.values("Authorization"), std::vector<std::string>{"Bearer tok-good"});
        EXPECT_TRUE(request.values("X-Evil").empty());
    }
    for (const auto& text : records()) {
        EXPECT_EQ(text.find("X-Evil"), std::string::npos) << text;
    }
}

// The 4097-character token has no line break, so that row tests refusal by length alone.
INSTANTIATE_TEST_SUITE_P(Tokens, BrokenToken,
                         ::testing::Values(BrokenTokenCase{"CarriageReturnLineFeed",
                                                           "abc\r\nX-Evil: 1"},
                                           BrokenTokenCase{"LineFeed", "abc\nX-Evil: 1"},
                                           BrokenTokenCase{"CarriageReturn", "abc\rX-Evil: 1"},
                                           BrokenTokenCase{"TooLong", std::string(4097, 'a')}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo
