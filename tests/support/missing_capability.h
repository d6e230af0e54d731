// For a test that needs what a machine may not give (a small volume to fill, root, a second
// user): a developer running it by hand sees it skipped, and a run with
// MIVO_REQUIRE_CAPABILITIES=1, which scripts/test sets for CI, fails instead, so a lost test
// never counts as passed there. Qt-free: the Win32 tests under Wine use it too.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace mivo::test {

inline bool CapabilitiesRequired() {
    const char* value = std::getenv("MIVO_REQUIRE_CAPABILITIES");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace mivo::test

// Ends the test: a failure when capabilities are required, a skip otherwise.
#define MIVO_SKIP_WITHOUT_CAPABILITY(why)                                                       \
    do {                                                                                        \
        if (::mivo::test::CapabilitiesRequired()) {                                             \
            GTEST_FAIL() << "missing capability, required by MIVO_REQUIRE_CAPABILITIES=1: "    \
                         << (why);                                                              \
        }                                                                                       \
        GTEST_SKIP() << (why);                                                                  \
    } while (false)
