// The command lines the start-in-tray switch faces on both systems, and the check of one row:
// the Linux test and the Win32 host's, run under Wine, include this file.
#pragma once

#include "hand_over.h"
#include "start_in_tray.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace mivo::test {

struct StartInTrayRow {
    const char* name;
    std::vector<std::string> arguments; // without the program's name
    bool startInTray;
};

inline const std::vector<StartInTrayRow>& StartInTrayRows() {
    static const std::vector<StartInTrayRow> rows{
        {"Alone", {kStartInTrayArgument}, true},
        {"None", {}, false},
        {"WithALink", {kStartInTrayArgument, "mivo-crm://leads"}, false},
        {"LinkFirst", {"mivo-crm:open", kStartInTrayArgument}, false},
        {"AfterTheMarker", {"--", kStartInTrayArgument}, false},
        {"InsideALink", {"mivo-crm:--mivo-start-in-tray"}, false},
        {"WithAValue", {"--mivo-start-in-tray=1"}, false},
        {"Twice", {kStartInTrayArgument, kStartInTrayArgument}, false},
        {"UpperCase", {"--MIVO-START-IN-TRAY"}, false},
        {"TrailingSpace", {"--mivo-start-in-tray "}, false},
        {"SingleDash", {"-mivo-start-in-tray"}, false},
        {"OldWindowsSwitch", {"--hidden"}, false},
    };
    return rows;
}

inline void PrintTo(const StartInTrayRow& row, std::ostream* out) {
    *out << row.name;
}

inline std::string StartInTrayRowName(const testing::TestParamInfo<StartInTrayRow>& info) {
    return info.param.name;
}

// Faults guarded against: a link (or a launcher's split of one) that starts the program without
// a window, and the switch read as a link and refused.
inline void ExpectStartInTrayRow(const StartInTrayRow& row) {
    EXPECT_EQ(isStartInTray(row.arguments), row.startInTray);
    if (row.startInTray) {
        const StartLink link = startLinkOf(row.arguments);
        EXPECT_FALSE(link.link.has_value());
        EXPECT_FALSE(link.refused);
    }
}

} // namespace mivo::test
