// Starts as MivoCRM does in a given log folder, says on stdout how the last run ended (one JSON
// line, or "previous: none"), then ends as asked: cleanly, by a fault of the kind named, or not
// at all (it waits to be killed).
#include "crash_line.h"
#include "faults.h"
#include "run_record.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const char* folder = argv[1];
    const std::string mode = argv[2];
    if (!mivo::installCrashLine()) {
        std::puts("not installed");
        return 3;
    }
    if (const auto previous = mivo::beginRun(folder)) {
        nlohmann::json told{{"ended_by", previous->endedBy}, {"backtrace", previous->backtrace}};
        if (previous->startedAt) {
            told["started_at_us"] = std::chrono::duration_cast<std::chrono::microseconds>(
                                        previous->startedAt->time_since_epoch())
                                        .count();
        }
        std::printf("previous: %s\n", told.dump().c_str());
    } else {
        std::puts("previous: none");
    }
    std::puts("ready");
    std::fflush(stdout);

    if (mode == "clean") {
        mivo::removeRunMarker(folder);
        return 0;
    }
    if (mode == "wait") {
        for (;;) {
            ::pause();
        }
    }
    mivo::test::faultNow(mode, folder);
    return 5;
}
