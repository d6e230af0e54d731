// What a Win32 plugin half needs from the engine it is registered with. The engine's side
// implements it, so that the halves depend on no engine.
#pragma once

#include <windows.h>

namespace mivo::win32 {

// Returns true and sets *result when the half answered a message of the top-level window.
using TopLevelMessageHandler = bool (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                        LRESULT* result, void* context);

class HalfRegistrar {
public:
    // The engine's view, or null while there is none.
    virtual HWND ViewWindow() const = 0;
    // The handler sees the top-level window's messages before the host does.
    virtual void AddTopLevelMessageHandler(TopLevelMessageHandler handler, void* context) = 0;

protected:
    ~HalfRegistrar() = default;
};

} // namespace mivo::win32
