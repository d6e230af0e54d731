// An unhandled exception anywhere in the process leaves a minidump, then ends the process as it
// would have ended without one.
#pragma once

#include <string>

namespace mivo::host {

// Opens `path` now and installs the unhandled-exception filter that fills it. Once per process
// until DisarmCrashDump; false when the file or the writer's thread could not be had.
bool ArmCrashDump(const std::wstring& path);

// The clean end: the previous filter is back and the empty file is gone. Does nothing when
// not armed.
void DisarmCrashDump();

} // namespace mivo::host
