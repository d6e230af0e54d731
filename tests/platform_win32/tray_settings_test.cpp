// The tray settings' file in a scratch folder, read and written by the code the Linux build
// uses, against the rows the Linux test faces.
#include "test_files.h"
#include "tray_settings_rows.h"

#include <gtest/gtest.h>

namespace mivo::win32 {
namespace {

class TraySettingsFileTest : public testing::TestWithParam<test::TraySettingsRow> {
protected:
    test::ScratchFolder folder;
};

TEST_P(TraySettingsFileTest, DefaultsWhereTheFileCannotBeUsed) {
    test::ExpectTraySettingsRow(GetParam(), folder.Path());
}

INSTANTIATE_TEST_SUITE_P(Files, TraySettingsFileTest, testing::ValuesIn(test::TraySettingsRows()),
                         test::TraySettingsRowName);

TEST(TraySettingsFile, WrittenInTheOneFormAndReadBack) {
    test::ScratchFolder folder;
    test::ExpectTraySettingsWrittenAndReadBack(folder.Path());
}

} // namespace
} // namespace mivo::win32
