// The stand-in engine's objects and the one record of everything tests can read or steer.
#pragma once

#include "engine_api.h"
#include "standin_control.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mivo::engine {

struct PluginRegistrar {
    Engine* engine;
    std::string name;
};

struct Delegate {
    TopLevelMessageDelegate function;
    void* context;
};

struct Engine {
    standin::ReceivedProperties properties;
    std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars;
    std::vector<Delegate> delegates;
    NextFrameCallback nextFrame = nullptr;
    void* nextFrameContext = nullptr;
    ViewController* controller = nullptr;
};

struct View {
    HWND window = nullptr;
};

struct ViewController {
    std::unique_ptr<Engine> engine;
    View view;
    // Holds the view until the host makes it a child of its own window.
    HWND parking = nullptr;
    int heldFrames = 0;
};

} // namespace mivo::engine

namespace mivo::engine::standin {

struct State {
    Counters counters;
    Failure failure = Failure::None;
    UINT monitorDpi = 0;
    HMONITOR lastDpiMonitor = nullptr;
    bool framesHeld = false;
    bool presentOnCreate = false;
    MessageConsumer consumer;
    std::vector<std::string> requestedRegistrars;
    std::vector<HalfRegistration> registeredHalves;
    std::optional<ReceivedProperties> lastProperties;
    SIZE lastViewControllerSize{};
    std::vector<ViewController*> liveControllers;
    std::vector<OpenedLink> openedLinks;
};

State& GetState();

// The view window and its frames.
HWND CreateViewWindow(HWND parent, int width, int height);
void RequestFrame(ViewController& controller);
void PresentFrame(ViewController& controller);

// An access violation at 0x2a when MIVO_STANDIN_FAULT names this moment: the crash tests'
// deliberate fault, which the product's MivoCRM.exe never asks for.
void FaultWhenAsked(const wchar_t* moment);
// Appends "key=hex of value" to the MIVO_STANDIN_REPORT file, when there is one.
void AppendReportLine(const char* key, const std::string& value);
// With a report to write: the host's notification icon and its menu are recorded there
// (standin_tray_report.cpp).
void ReportTrayCalls();

} // namespace mivo::engine::standin
