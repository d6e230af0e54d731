// The time of the last run's newest record, read back from the end of its log file.
#include "log_file_appender.h"
#include "log_file_tail.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace mivo {
namespace {

namespace fs = std::filesystem;

struct TailCase {
    const char* name;
    // Null and an empty string differ here: the row RotatedJustBefore needs a current file that
    // exists with no bytes in it, so that the answer comes from the older file.
    const char* current; // null: no file
    const char* older;
    std::optional<std::string> expected;
};

class LastRecordTime : public ::testing::TestWithParam<TailCase> {};

TEST_P(LastRecordTime, IsTheNewestWholeRecordsAt) {
    QTemporaryDir temp;
    const fs::path folder = temp.path().toStdString();
    if (GetParam().current) {
        // Binary mode keeps the row's bytes as they are, so a torn line stays without its newline
        // on disk. The unnamed stream closes at the end of the statement, so the text is in the
        // file before lastRecordTime reads it.
        std::ofstream(folder / kLogFileName, std::ios::binary) << GetParam().current;
    }
    if (GetParam().older) {
        std::ofstream(folder / kOlderLogFileName, std::ios::binary) << GetParam().older;
    }
    EXPECT_EQ(lastRecordTime(folder), GetParam().expected);
}

// TornLastLine breaks off inside the value T2, so T1 is expected; LineThatIsNoRecord must step
// back over a numeric at and over plain text.
INSTANTIATE_TEST_SUITE_P(
    Rows, LastRecordTime,
    ::testing::Values(
        TailCase{"NoFile", nullptr, nullptr, std::nullopt},
        TailCase{"LastLine", "{\"type\":\"a\",\"at\":\"T1\"}\n{\"type\":\"b\",\"at\":\"T2\"}\n",
                 nullptr, "T2"},
        TailCase{"OneLine", "{\"type\":\"a\",\"at\":\"T1\"}\n", nullptr, "T1"},
        TailCase{"TornLastLine", "{\"type\":\"a\",\"at\":\"T1\"}\n{\"type\":\"b\",\"at\":\"T2",
                 nullptr, "T1"},
        TailCase{"LineThatIsNoRecord", "{\"type\":\"a\",\"at\":\"T1\"}\nnot json\n{\"at\":3}\n",
                 nullptr, "T1"},
        TailCase{"RotatedJustBefore", "", "{\"type\":\"a\",\"at\":\"T0\"}\n", "T0"},
        TailCase{"NothingWhole", "{\"type\":\"a\"", nullptr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo
