#include <windows.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A crash must end the test run, not wait on an error dialog nobody sees under Xvfb.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
