// A stand-in for the UI engine, in plain Win32: it runs no application module, paints its view
// in one colour and records what the host asks of it.
#include "standin_state.h"

#include <shellscalingapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace mivo::engine {
namespace {

// A value of 259 characters still fits beside its terminator. For one of 260 the call returns 261,
// the size it would need, and the value counts as unset, just like an empty one.
std::wstring EnvironmentValue(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// A failure set in the process wins, and the environment is read only when none is set. Both
// creation functions ask here and compare with their own value, so "view-controller" lets the
// engine be created and fails the step after it. Unknown text means no failure.
standin::Failure ConfiguredFailure() {
    standin::Failure failure = standin::GetState().failure;
    if (failure != standin::Failure::None) {
        return failure;
    }
    std::wstring fromEnvironment = EnvironmentValue(L"MIVO_STANDIN_FAIL");
    if (fromEnvironment == L"engine") {
        return standin::Failure::Engine;
    }
    if (fromEnvironment == L"view-controller") {
        return standin::Failure::ViewController;
    }
    return standin::Failure::None;
}

// Two lower-case digits per byte, so a line break or "=" inside a value cannot upset the report's
// lines. The loop variable is unsigned because a byte such as 0xC3 in a signed char would give a
// negative index; as it is, it becomes "c3".
std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::string Utf8(const std::wstring& text) {
    // The first call only measures and the second fills. The length is passed explicitly, so no
    // terminator is counted; for empty text both calls return 0 and the result is empty.
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string bytes(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                        length, nullptr, nullptr);
    return bytes;
}

// One "key=hex of the UTF-8 value" line per item, so any byte survives the trip.
void WriteReport(const standin::ReceivedProperties& properties) {
    std::wstring path = EnvironmentValue(L"MIVO_STANDIN_REPORT");
    if (path.empty()) {
        return;
    }
    // "wb" empties whatever the file held, while links and events are appended later, so this has
    // to run before any of them. Binary mode also keeps each line end a single byte.
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) {
        return;
    }
    std::fprintf(file, "assets=%s\n", Hex(Utf8(properties.assetsPath)).c_str());
    std::fprintf(file, "icu=%s\n", Hex(Utf8(properties.icuDataPath)).c_str());
    std::fprintf(file, "module=%s\n", Hex(Utf8(properties.modulePath)).c_str());
    std::fprintf(file, "entry=%s\n", Hex(properties.entryPointName).c_str());
    for (const std::string& argument : properties.entryPointArguments) {
        std::fprintf(file, "arg=%s\n", Hex(argument).c_str());
    }
    if (properties.startLink) {
        std::fprintf(file, "start=%s\n", Hex(*properties.startLink).c_str());
    }
    // MivoEngineCreate fills the start time and the ending together, so testing the ending is
    // enough to dereference both.
    if (properties.previousEndedBy) {
        std::fprintf(file, "previous_started=%s\n",
                     Hex(std::to_string(*properties.previousStartedAtMicroseconds)).c_str());
        std::fprintf(file, "previous_ended=%s\n", Hex(*properties.previousEndedBy).c_str());
        for (const std::string& line : properties.previousBacktrace) {
            std::fprintf(file, "previous_line=%s\n", Hex(line).c_str());
        }
    }
    // The title of the console the process is attached to by now, which tells whose console
    // it is; no line without a console.
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        CloseHandle(console);
        wchar_t title[256] = {};
        GetConsoleTitleW(title, 256);
        std::fprintf(file, "console=%s\n", Hex(Utf8(title)).c_str());
    }
    std::fclose(file);
}

// Appended, so that a test reading the report sees each link once its line is complete.
void ReportOpenedLink(const standin::OpenedLink& opened) {
    std::wstring path = EnvironmentValue(L"MIVO_STANDIN_REPORT");
    if (path.empty()) {
        return;
    }
    FILE* file = _wfopen(path.c_str(), L"ab");
    if (file == nullptr) {
        return;
    }
    // One call writes both lines, so a "foreground" line belongs to the "link" line directly above
    // it.
    std::fprintf(file, "link=%s\nforeground=%s\n", Hex(opened.link).c_str(),
                 Hex(opened.windowInForeground ? "yes" : "no").c_str());
    std::fclose(file);
}

// What the engine was told as the program ends, in order: "close" when the top-level window's
// WM_CLOSE reaches it, "stopped" when its view controller is destroyed.
void ReportEvent(const char* event) {
    standin::AppendReportLine("event", event);
}

} // namespace

namespace standin {

// Appended, so that a test reading the report sees each line once it is complete.
void AppendReportLine(const char* key, const std::string& value) {
    // The file is opened and closed for each line, so a line already written survives a crash of
    // the process. PresentFrame relies on this: it reports the frame just before it may fault.
    std::wstring path = EnvironmentValue(L"MIVO_STANDIN_REPORT");
    if (path.empty()) {
        return;
    }
    FILE* file = _wfopen(path.c_str(), L"ab");
    if (file == nullptr) {
        return;
    }
    std::fprintf(file, "%s=%s\n", key, Hex(value).c_str());
    std::fclose(file);
}

// An unset variable reads as empty and equals no named moment, so nothing happens unless a test
// asks for it.
void FaultWhenAsked(const wchar_t* moment) {
    if (EnvironmentValue(L"MIVO_STANDIN_FAULT") == moment) {
        // Read back through a volatile, so that the compiler neither sees nor drops the fault.
        static volatile std::uintptr_t nowhere = 0x2a;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    }
}

} // namespace standin
} // namespace mivo::engine

using namespace mivo::engine;

extern "C" {

// The strings are copied, so the caller's need not outlive the call. The caller owns the returned
// engine until MivoEngineCreateViewController succeeds with it.
EngineRef MivoEngineCreate(const EngineProperties* given) {
    const EngineProperties& properties = *given;
    // Tested before anything is allocated, so a refused creation leaves no properties, report or
    // count behind.
    if (ConfiguredFailure() == standin::Failure::Engine) {
        return nullptr;
    }
    auto engine = new Engine();
    standin::ReceivedProperties& received = engine->properties;
    received.assetsPath = properties.assetsPath;
    received.icuDataPath = properties.icuDataPath;
    received.modulePath = properties.modulePath;
    received.entryPointName = properties.entryPointName;
    // Noted separately because a null array and an array with no entries both leave the same empty
    // list.
    received.argumentArrayGiven = properties.entryPointArguments != nullptr;
    for (int i = 0; i < properties.entryPointArgumentCount; ++i) {
        received.entryPointArguments.emplace_back(properties.entryPointArguments[i]);
    }
    if (properties.startLink != nullptr) {
        received.startLink = properties.startLink;
    }
    if (const PreviousRunProperties* previous = properties.previousRun) {
        received.previousStartedAtMicroseconds = previous->startedAtMicroseconds;
        // A null ending becomes an empty string, so the optional is set whenever a previous run
        // was given, as WriteReport expects.
        received.previousEndedBy = previous->endedBy != nullptr ? previous->endedBy : "";
        for (int i = 0; i < previous->backtraceLineCount; ++i) {
            received.previousBacktrace.emplace_back(previous->backtraceLines[i]);
        }
    }
    received.renderingPreference = properties.renderingPreference;
    received.threadingPreference = properties.threadingPreference;
    // This copy does not depend on the engine's lifetime, so it can still be read after the engine
    // is gone.
    standin::GetState().lastProperties = received;
    WriteReport(received);
    // Must follow WriteReport, which would wipe lines recorded earlier. The hooks go in only when
    // there is a report, because the menu hook reads the menu instead of showing it.
    if (!EnvironmentValue(L"MIVO_STANDIN_REPORT").empty()) {
        standin::ReportTrayCalls();
    }
    ++standin::GetState().counters.enginesCreated;
    return engine;
}

// Only for an engine that no view controller has taken over. After a successful
// MivoEngineCreateViewController the controller deletes it, and calling this too would delete it
// twice.
void MivoEngineDestroy(EngineRef engine) {
    if (engine != nullptr) {
        ++standin::GetState().counters.enginesDestroyed;
        delete engine;
    }
}

// The size is recorded even for an attempt that fails. On a null return the engine still belongs
// to the caller, because ownership moves only once the view window exists.
ViewControllerRef MivoEngineCreateViewController(int width, int height, EngineRef engine) {
    standin::GetState().lastViewControllerSize = {width, height};
    if (ConfiguredFailure() == standin::Failure::ViewController) {
        return nullptr;
    }
    // The view is a WS_CHILD window and cannot be created without a parent, so this invisible
    // popup stands in as one.
    HWND parking = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    HWND view = standin::CreateViewWindow(parking, width, height);
    if (view == nullptr) {
        DestroyWindow(parking);
        return nullptr;
    }
    auto controller = new ViewController();
    // From here the controller owns the engine. The pointer back to the controller is a plain one
    // and cannot outlast it, since both go together.
    controller->engine.reset(engine);
    controller->view.window = view;
    controller->parking = parking;
    engine->controller = controller;
    // ViewWindowProc finds the controller through this value and ignores a frame message that
    // arrives while it is still null.
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    standin::GetState().liveControllers.push_back(controller);
    ++standin::GetState().counters.viewControllersCreated;

    // Like a real engine, the started module draws its first frame by itself.
    if (standin::GetState().presentOnCreate) {
        standin::PresentFrame(*controller);
    } else {
        // Only posts a message, so the frame comes when the host pumps messages, and a callback
        // set before then still catches it. While frames are held it is merely counted.
        standin::RequestFrame(*controller);
    }
    return controller;
}

void MivoEngineDestroyViewController(ViewControllerRef controller) {
    if (controller == nullptr) {
        return;
    }
    auto& live = standin::GetState().liveControllers;
    live.erase(std::remove(live.begin(), live.end(), controller), live.end());
    // The view may be a child of the host's window by now, so destroying the parking window would
    // not take it along. Both go before the delete, since the view's window data points at the
    // controller.
    DestroyWindow(controller->view.window);
    DestroyWindow(controller->parking);
    ++standin::GetState().counters.viewControllersDestroyed;
    // Deleting the controller deletes its engine without MivoEngineDestroy, so the engine is
    // counted here.
    ++standin::GetState().counters.enginesDestroyed;
    delete controller;
    ReportEvent("stopped");
}

ViewRef MivoEngineGetView(ViewControllerRef controller) {
    return &controller->view;
}

HWND MivoEngineGetNativeWindow(ViewRef view) {
    return view->window;
}

// Every request is listed, repeats included, but each name gets one registrar per engine. The
// pointer stays valid until the engine is destroyed.
PluginRegistrarRef MivoEngineGetPluginRegistrar(EngineRef engine, const char* pluginName) {
    standin::GetState().requestedRegistrars.emplace_back(pluginName);
    auto& registrar = engine->registrars[pluginName];
    if (!registrar) {
        registrar = std::make_unique<PluginRegistrar>(PluginRegistrar{engine, pluginName});
    }
    return registrar.get();
}

// There is a single slot: a later call replaces the callback, and null cancels it. PresentFrame
// empties the slot before calling, so a callback runs once per setting and may set the next one
// itself.
void MivoEngineSetNextFrameCallback(EngineRef engine, NextFrameCallback callback, void* context) {
    engine->nextFrame = callback;
    engine->nextFrameContext = context;
}

void MivoEngineForceRedraw(ViewControllerRef controller) {
    ++standin::GetState().counters.redrawsForced;
    standin::RequestFrame(*controller);
}

bool MivoEngineHandleTopLevelWindowMessage(ViewControllerRef controller, HWND window, UINT message,
                                           WPARAM wparam, LPARAM lparam, LRESULT* result) {
    ++standin::GetState().counters.messagesOffered;
    // Reported before anyone can consume the message, so "close" appears even when the closing is
    // then refused.
    if (message == WM_CLOSE) {
        ReportEvent("close");
    }
    // The engine itself consumes what the test tells it to.
    const standin::MessageConsumer& consumer = standin::GetState().consumer;
    if (consumer && consumer(message, wparam, lparam, result)) {
        return true;
    }
    // Delegates run in the order they were added, and the first to return true ends the search.
    // None may add another from inside its call, because the vector being walked could move.
    for (const Delegate& delegate : controller->engine->delegates) {
        if (delegate.function(window, message, wparam, lparam, result, delegate.context)) {
            return true;
        }
    }
    return false;
}

void MivoEngineReloadSystemFonts(EngineRef) {
    ++standin::GetState().counters.fontReloads;
}

void MivoEngineOpenLink(EngineRef engine, const char* utf8Link) {
    standin::OpenedLink opened{utf8Link};
    ViewController* controller = engine->controller;
    if (controller != nullptr) {
        // The root is the host's window once the view has been moved there. A minimised window is
        // ruled out separately, and a link that comes before any view controller is recorded as
        // not in the foreground.
        HWND topLevel = GetAncestor(controller->view.window, GA_ROOT);
        opened.windowInForeground =
            topLevel != nullptr && GetForegroundWindow() == topLevel && !IsIconic(topLevel);
    }
    standin::GetState().openedLinks.push_back(opened);
    ReportOpenedLink(opened);
}

UINT MivoEngineGetDpiForMonitor(HMONITOR monitor) {
    standin::State& current = standin::GetState();
    // Recorded before the override is applied, so a test with a fixed DPI still sees which monitor
    // was asked about.
    current.lastDpiMonitor = monitor;
    if (current.monitorDpi != 0) {
        return current.monitorDpi;
    }
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK) {
        return 96;
    }
    return dpiX;
}

void MivoEngineResyncOutputStreams() {
    ++standin::GetState().counters.outputResyncs;
}

// Null until the engine has a view controller, so a plugin registered earlier gets no view.
ViewRef MivoEngineGetRegistrarView(PluginRegistrarRef registrar) {
    ViewController* controller = registrar->engine->controller;
    return controller != nullptr ? &controller->view : nullptr;
}

// The delegate stays until the engine is destroyed, so its context must live as long.
void MivoEngineAddTopLevelMessageDelegate(PluginRegistrarRef registrar,
                                          TopLevelMessageDelegate delegate, void* context) {
    registrar->engine->delegates.push_back({delegate, context});
}

} // extern "C"
