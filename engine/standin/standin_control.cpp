#include "standin_state.h"

#include <utility>

namespace mivo::engine::standin {

State& state() {
    static State instance;
    return instance;
}

void reset() {
    State& current = state();
    current.counters = {};
    current.failure = Failure::None;
    current.monitorDpi = 0;
    current.lastDpiMonitor = nullptr;
    current.framesHeld = false;
    current.presentOnCreate = false;
    current.consumer = nullptr;
    current.requestedRegistrars.clear();
    current.registeredHalves.clear();
    current.lastProperties.reset();
    current.lastViewControllerSize = {};
}

const Counters& counters() {
    return state().counters;
}

void setFailure(Failure failure) {
    state().failure = failure;
}

void setMonitorDpi(UINT dpi) {
    state().monitorDpi = dpi;
}

HMONITOR lastDpiMonitor() {
    return state().lastDpiMonitor;
}

void holdFrames(bool held) {
    state().framesHeld = held;
    if (held) {
        return;
    }
    for (ViewController* controller : state().liveControllers) {
        for (; controller->heldFrames > 0; --controller->heldFrames) {
            requestFrame(*controller);
        }
    }
}

void presentFrameOnCreate(bool present) {
    state().presentOnCreate = present;
}

void setMessageConsumer(MessageConsumer consumer) {
    state().consumer = std::move(consumer);
}

const MessageConsumer& messageConsumer() {
    return state().consumer;
}

const std::vector<std::string>& requestedRegistrars() {
    return state().requestedRegistrars;
}

const std::vector<HalfRegistration>& registeredHalves() {
    return state().registeredHalves;
}

void recordHalfRegistration(HalfRegistration registration) {
    state().registeredHalves.push_back(std::move(registration));
}

std::optional<ReceivedProperties> lastProperties() {
    return state().lastProperties;
}

SIZE lastViewControllerSize() {
    return state().lastViewControllerSize;
}

bool engineRunning() {
    return !state().liveControllers.empty();
}

HWND viewWindow() {
    const auto& live = state().liveControllers;
    return live.empty() ? nullptr : live.back()->view.window;
}

} // namespace mivo::engine::standin
