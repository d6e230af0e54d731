// Controls and records of the stand-in engine, for tests.
//
// The stand-in also reads two environment variables when an engine is created, so that a test
// can steer a separate MivoCRM.exe:
//   MIVO_STANDIN_FAIL=engine | view-controller   make that creation fail
//   MIVO_STANDIN_REPORT=<file>                   write the engine properties received there
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mivo::engine::standin {

enum class Failure { None, Engine, ViewController };

struct Counters {
    int enginesCreated = 0;
    int enginesDestroyed = 0;
    int viewControllersCreated = 0;
    int viewControllersDestroyed = 0;
    int framesPresented = 0;
    int nextFrameCallbacksRun = 0;
    int redrawsForced = 0;
    int fontReloads = 0;
    int messagesOffered = 0;
    int outputResyncs = 0;
};

struct ReceivedProperties {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring modulePath;
    std::string entryPointName;
    std::vector<std::string> entryPointArguments;
    bool argumentArrayGiven = false;
    std::int32_t renderingPreference = 0;
    std::int32_t threadingPreference = 0;
};

struct HalfRegistration {
    std::string half;          // which registration function ran
    std::string registrarName; // the name the registrar it got was requested under
};

// Returns true and sets *result to consume a message of the top-level window.
using MessageConsumer = std::function<bool(UINT message, WPARAM, LPARAM, LRESULT* result)>;

// Back to a working engine at the system's DPI, presenting frames freely; records cleared.
void reset();

const Counters& counters();
void setFailure(Failure failure);

// 0 asks the system.
void setMonitorDpi(UINT dpi);
HMONITOR lastDpiMonitor();

// While held, frames wait; releasing presents the ones that waited.
void holdFrames(bool held);
// Presents a frame inside createViewController, before the host can set its callback.
void presentFrameOnCreate(bool present);

// Consulted through the window manager half's top-level message delegate.
void setMessageConsumer(MessageConsumer consumer);
const MessageConsumer& messageConsumer();

const std::vector<std::string>& requestedRegistrars();
const std::vector<HalfRegistration>& registeredHalves();
void recordHalfRegistration(HalfRegistration registration);

std::optional<ReceivedProperties> lastProperties();
// The size a view controller was last created at.
SIZE lastViewControllerSize();
bool engineRunning();
HWND viewWindow();

} // namespace mivo::engine::standin
