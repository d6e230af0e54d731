/*
 * Runs the facility registration against factories that note each call and can be told to throw,
 * then checks three things: the order of the calls, the text written to the diagnostics stream,
 * and which facilities ended up set. One failing facility must cost exactly that facility and one
 * printed line. The failing case runs once for each id in the expected order, so that list is both
 * the expectation and the source of the parameters.
 */
#include "facility_registration.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace mivo {
namespace {

using Calls = std::vector<std::string>;

// A facility added to the registration belongs here too: the failure test below takes its
// parameters from this list.
const Calls kRegistrationOrder = {kWebViewFacilityId, kDesktopNotificationsFacilityId,
                                  kVersionProviderFacilityId, kDirectoryProviderFacilityId,
                                  kUrlLauncherFacilityId};

// Factories that record their call and throw when they are the one chosen to fail.
struct RecordingFactories {
    Calls calls;
    std::string failing;
    // Replaceable, so that a test can throw something that does not derive from std::exception.
    std::function<void()> fail = [] { throw std::runtime_error("plugin binary missing"); };

    // Notes the id before it may throw, so the failing factory shows in the calls as well and the
    // expected list is the same with and without a failure.
    void visit(const std::string& id) {
        calls.push_back(id);
        if (id == failing) {
            fail();
        }
    }

    // The lambdas hold this recorder by pointer, so it must outlive every use of the factories.
    FacilityFactories factories() {
        return FacilityFactories{
            .webView = [this] { visit(kWebViewFacilityId); },
            .desktopNotifications =
                [this] {
                    visit(kDesktopNotificationsFacilityId);
                    return std::make_shared<testing::FakeDesktopNotifications>();
                },
            .versionProvider =
                [this] {
                    visit(kVersionProviderFacilityId);
                    return std::make_shared<testing::FakeVersionProvider>();
                },
            .directoryProvider =
                [this] {
                    visit(kDirectoryProviderFacilityId);
                    return std::make_shared<testing::FakeDirectoryProvider>();
                },
            .urlLauncher =
                [this] {
                    visit(kUrlLauncherFacilityId);
                    return std::make_shared<testing::FakeLauncher>();
                },
        };
    }
};

// The newline that ends a line adds no empty entry: "a\n" gives one line, while "a\n\n" gives two,
// the second empty.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(FacilityRegistration, RegistersAllFiveInOrderAndSaysNothing) {
    RecordingFactories recorder;
    Facilities facilities;
    std::ostringstream diagnostics;
    registerFacilities(recorder.factories(), facilities, diagnostics);
    EXPECT_EQ(recorder.calls, kRegistrationOrder);
    EXPECT_EQ(diagnostics.str(), "");
    EXPECT_TRUE(facilities.desktopNotifications && facilities.versionProvider &&
                facilities.directoryProvider && facilities.urlLauncher);
}

class FacilityRegistrationFailure : public ::testing::TestWithParam<std::string> {};

TEST_P(FacilityRegistrationFailure, PrintsOneLineForTheFailingFacilityAndGoesOn) {
    RecordingFactories recorder;
    recorder.failing = GetParam();
    Facilities facilities;
    std::ostringstream diagnostics;
    registerFacilities(recorder.factories(), facilities, diagnostics);

    // The full list, although one factory threw: those after it were still called.
    EXPECT_EQ(recorder.calls, kRegistrationOrder);
    const auto lines = linesOf(diagnostics.str());
    ASSERT_EQ(lines.size(), 1u) << diagnostics.str();
    EXPECT_TRUE(lines[0].starts_with(GetParam() + ": ")) << lines[0];
    EXPECT_NE(lines[0].find("plugin binary missing"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("may not work as expected until that facility is removed"),
              std::string::npos)
        << lines[0];

    // Each pointer is empty exactly when its own facility failed. When the web view is the one
    // that fails, all four must be set, since it leaves no object behind to look at.
    EXPECT_EQ(!facilities.desktopNotifications, GetParam() == kDesktopNotificationsFacilityId);
    EXPECT_EQ(!facilities.versionProvider, GetParam() == kVersionProviderFacilityId);
    EXPECT_EQ(!facilities.directoryProvider, GetParam() == kDirectoryProviderFacilityId);
    EXPECT_EQ(!facilities.urlLauncher, GetParam() == kUrlLauncherFacilityId);
}

INSTANTIATE_TEST_SUITE_P(EachFacility, FacilityRegistrationFailure,
                         ::testing::ValuesIn(kRegistrationOrder),
                         [](const auto& info) { return info.param; });

TEST(FacilityRegistration, AFailureThatIsNoStandardExceptionIsReportedToo) {
    RecordingFactories recorder;
    recorder.failing = kDirectoryProviderFacilityId;
    // An int has no what() to print, so the line must carry a general text in its place.
    recorder.fail = [] { throw 42; };
    Facilities facilities;
    std::ostringstream diagnostics;
    registerFacilities(recorder.factories(), facilities, diagnostics);
    EXPECT_EQ(recorder.calls, kRegistrationOrder);
    EXPECT_TRUE(diagnostics.str().starts_with("directory_provider: ")) << diagnostics.str();
    EXPECT_NE(diagnostics.str().find("unknown error"), std::string::npos) << diagnostics.str();
}

} // namespace
} // namespace mivo
