// The rows both implementations of the rotating appends (posix/, win32/) face, and the check of
// one row: the Linux test and the Win32 one, run under Wine, include this file.
#pragma once

#include "line_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace mivo::test {

struct RotationRow {
    const char* name;
    std::uintmax_t maximumBytes;
    std::size_t lineBytes;
    int lines;
    bool startsEmpty;                      // an empty file there before the first line
    std::optional<std::vector<int>> older; // none: no older generation
    std::vector<int> current;
};

inline std::vector<int> NumberRange(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

inline const std::vector<RotationRow>& RotationRows() {
    static const std::vector<RotationRow> rows{
        // Nine lines of 100 bytes fit; the tenth, with the line feed that may have to close a
        // torn line before it, could take the file past 1000 bytes.
        {"FullFileBecomesTheOlderGeneration", 1000, 100, 35, false, NumberRange(18, 26),
         NumberRange(27, 34)},
        // Ten fit when the tenth and that line feed reach the maximum exactly.
        {"LineReachingTheMaximumStillFits", 1001, 100, 35, false, NumberRange(20, 29),
         NumberRange(30, 34)},
        {"LineLongerThanTheMaximumStandsAlone", 50, 100, 3, false, std::vector<int>{1},
         std::vector<int>{2}},
        {"EmptyFileIsNotRotated", 50, 100, 1, true, std::nullopt, std::vector<int>{0}},
    };
    return rows;
}

inline void PrintTo(const RotationRow& row, std::ostream* out) {
    *out << row.name;
}

inline std::string RotationRowName(const testing::TestParamInfo<RotationRow>& info) {
    return info.param.name;
}

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A line of exactly `bytes` bytes, line feed included, that carries its number.
inline std::string NumberedLine(int n, std::size_t bytes) {
    std::string line = "n=" + std::to_string(n) + " ";
    return line + std::string(bytes - line.size() - 1, 'x') + "\n";
}

// The numbers of the lines in the file; -1 for a line that is not one whole numbered line.
inline std::vector<int> NumbersIn(const std::filesystem::path& file, std::size_t lineBytes) {
    std::vector<int> numbers;
    const std::string text = ReadWholeFile(file);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        const int n = line.starts_with("n=") ? std::atoi(line.c_str() + 2) : -1;
        numbers.push_back(line == NumberedLine(n, lineBytes) ? n : -1);
        start = end;
    }
    return numbers;
}

// Appends the row's lines to mivo.log in the empty `folder` and checks both generations.
// Faults guarded against: a file growing without bound, an older generation that is never
// replaced, a third file, a line lost in the rotation, an empty file set aside.
inline void ExpectRotationRow(const RotationRow& row, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path file = folder / "mivo.log";
    const fs::path older = folder / "mivo.1.log";
    if (row.startsEmpty) {
        std::ofstream(file, std::ios::binary).flush();
    }
    const RotatingLineFile target{file, older, row.maximumBytes};
    for (int n = 0; n < row.lines; ++n) {
        ASSERT_TRUE(appendWholeLine(target, NumberedLine(n, row.lineBytes))) << "line " << n;
    }
    if (row.older) {
        EXPECT_EQ(NumbersIn(older, row.lineBytes), *row.older);
    } else {
        EXPECT_FALSE(fs::exists(older));
    }
    EXPECT_EQ(NumbersIn(file, row.lineBytes), row.current);
    const auto entries = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    EXPECT_EQ(entries, row.older ? 2 : 1);
}

} // namespace mivo::test
