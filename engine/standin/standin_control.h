// Controls and records of the stand-in engine DLL (MivoStandInEngine.dll), for tests only.
//
// The stand-in also reads two environment variables when an engine is created, so that a test
// can steer a separate MivoCRM.exe that was given the stand-in as its engine:
//   MIVO_STANDIN_FAIL=engine | view-controller   make that creation fail
//   MIVO_STANDIN_REPORT=<file>                   write the engine properties received there,
//                                                the start link ("start"), the title of the
//                                                process's console, a
//                                                line for each link the host passes on later,
//                                                the last run's ending ("previous_*"), and
//                                                "event" lines: "close" when WM_CLOSE is
//                                                offered, "stopped" when the engine stops
//   MIVO_STANDIN_FAULT=after-first-frame         an access violation once the host has run
//                                                the first frame's callback
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifdef MIVO_ENGINE_BUILDING
#define MIVO_STANDIN_API __declspec(dllexport)
#else
#define MIVO_STANDIN_API __declspec(dllimport)
#endif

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
    std::optional<std::string> startLink;
    // The last run's ending as given: its start, how it ended, its lines.
    std::optional<std::int64_t> previousStartedAtMicroseconds;
    std::optional<std::string> previousEndedBy;
    std::vector<std::string> previousBacktrace;
    std::int32_t renderingPreference = 0;
    std::int32_t threadingPreference = 0;
};

struct HalfRegistration {
    std::string half;          // which registration function ran
    std::string registrarName; // the name the registrar it got was requested under
};

struct OpenedLink {
    std::string link;
    bool windowInForeground = false; // the top-level window's state at the call
};

// Returns true and sets *result to consume a message of the top-level window.
using MessageConsumer = std::function<bool(UINT message, WPARAM, LPARAM, LRESULT* result)>;

// Back to a working engine at the system's DPI, presenting frames freely; records cleared.
MIVO_STANDIN_API void Reset();

MIVO_STANDIN_API const Counters& GetCounters();
MIVO_STANDIN_API void SetFailure(Failure failure);

// 0 asks the system.
MIVO_STANDIN_API void SetMonitorDpi(UINT dpi);
MIVO_STANDIN_API HMONITOR LastDpiMonitor();

// While held, frames wait; releasing presents the ones that waited.
MIVO_STANDIN_API void HoldFrames(bool held);
// Presents a frame inside createViewController, before the host can set its callback.
MIVO_STANDIN_API void PresentFrameOnCreate(bool present);

// Consulted by the engine for every message of the top-level window, before the delegates.
MIVO_STANDIN_API void SetMessageConsumer(MessageConsumer consumer);
MIVO_STANDIN_API const MessageConsumer& GetMessageConsumer();

MIVO_STANDIN_API const std::vector<std::string>& RequestedRegistrars();
MIVO_STANDIN_API const std::vector<HalfRegistration>& RegisteredHalves();
MIVO_STANDIN_API void RecordHalfRegistration(HalfRegistration registration);

MIVO_STANDIN_API std::optional<ReceivedProperties> LastProperties();
// The size a view controller was last created at.
MIVO_STANDIN_API SIZE LastViewControllerSize();
MIVO_STANDIN_API bool EngineRunning();
MIVO_STANDIN_API HWND ViewWindow();
// The links MivoEngineOpenLink was given, in order.
MIVO_STANDIN_API const std::vector<OpenedLink>& OpenedLinks();

} // namespace mivo::engine::standin
