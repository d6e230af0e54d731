// The later start's side of the hand-over pipe.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace mivo::host {

enum class HandOverResult { Accepted, Refused, NoAnswer };

// Sends the bytes to the holder of the pipe, after checking that it runs as this user and
// allowing it to take the foreground. Waits at most waitMilliseconds for its answer.
HandOverResult SendHandOver(const std::wstring& pipeName, std::string_view message,
                            DWORD waitMilliseconds);

} // namespace mivo::host
