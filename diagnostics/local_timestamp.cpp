/*
 * Splits a clock reading into whole seconds, which the C library turns into local calendar fields,
 * and a remainder printed as three or six digits.
 */
#include "local_timestamp.h"

#include <cstdio>
#include <ctime>

namespace mivo {

std::string formatLocalTimestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(when.time_since_epoch());
    // Floor, so that a reading before 1970 still gets a non-negative fraction.
    auto wholeSeconds = duration_cast<seconds>(sinceEpoch);
    // duration_cast rounds towards zero: a reading of -0.25 s gives 0 s, which is later than the
    // reading, so it becomes -1 s with 750000 microseconds left over.
    if (wholeSeconds > sinceEpoch) {
        wholeSeconds -= seconds(1);
    }
    const auto micros = (sinceEpoch - wholeSeconds).count();
    const std::time_t t = wholeSeconds.count();
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char text[40];
    const int millis = static_cast<int>(micros / 1000);
    const int microsWithinMilli = static_cast<int>(micros % 1000);
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                               local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                               local.tm_hour, local.tm_min, local.tm_sec, millis);
    // A remainder of 42318 microseconds is already ".042" here and gains "318".
    if (microsWithinMilli != 0) {
        length += std::snprintf(text + length, sizeof text - length, "%03d", microsWithinMilli);
    }
    return std::string(text, length);
}

} // namespace mivo
