// The POSIX appends against the rotation rows that the Win32 ones face under Wine.
#include "line_file_rotation_rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mivo {
namespace {

namespace fs = std::filesystem;

class LineFileRotationTest : public testing::TestWithParam<test::RotationRow> {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "mivo-line-file-XXXXXX").string();
        // mkdtemp creates the folder and writes its final name over the X characters, so it needs
        // the string's own buffer.
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder = name;
    }
    // Also runs when SetUp failed; the path is then empty and nothing is removed.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
};

// Each row gets a fresh folder, because the check counts the folder's entries.
TEST_P(LineFileRotationTest, GenerationsHoldTheNewestLines) {
    test::ExpectRotationRow(GetParam(), folder);
}

INSTANTIATE_TEST_SUITE_P(Limits, LineFileRotationTest, testing::ValuesIn(test::RotationRows()),
                         test::RotationRowName);

} // namespace
} // namespace mivo
