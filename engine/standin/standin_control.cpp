#include "standin_state.h"

#include <utility>

namespace mivo::engine::standin {

State& GetState() {
    static State instance;
    return instance;
}

// Leaves liveControllers alone, so EngineRunning and ViewWindow still answer for controllers that
// outlive a reset.
void Reset() {
    State& current = GetState();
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
    current.openedLinks.clear();
}

const Counters& GetCounters() {
    return GetState().counters;
}

void SetFailure(Failure failure) {
    GetState().failure = failure;
}

void SetMonitorDpi(UINT dpi) {
    GetState().monitorDpi = dpi;
}

HMONITOR LastDpiMonitor() {
    return GetState().lastDpiMonitor;
}

// Releasing the hold requests the frames each live controller has counted: with heldFrames at 3,
// RequestFrame runs three times and the count ends at 0. The flag is already false by then.
void HoldFrames(bool held) {
    GetState().framesHeld = held;
    if (held) {
        return;
    }
    for (ViewController* controller : GetState().liveControllers) {
        for (; controller->heldFrames > 0; --controller->heldFrames) {
            RequestFrame(*controller);
        }
    }
}

void PresentFrameOnCreate(bool present) {
    GetState().presentOnCreate = present;
}

void SetMessageConsumer(MessageConsumer consumer) {
    GetState().consumer = std::move(consumer);
}

const MessageConsumer& GetMessageConsumer() {
    return GetState().consumer;
}

// A reference to the live list, not a snapshot: Reset empties it under a caller that kept it.
const std::vector<std::string>& RequestedRegistrars() {
    return GetState().requestedRegistrars;
}

const std::vector<HalfRegistration>& RegisteredHalves() {
    return GetState().registeredHalves;
}

void RecordHalfRegistration(HalfRegistration registration) {
    GetState().registeredHalves.push_back(std::move(registration));
}

std::optional<ReceivedProperties> LastProperties() {
    return GetState().lastProperties;
}

SIZE LastViewControllerSize() {
    return GetState().lastViewControllerSize;
}

bool EngineRunning() {
    return !GetState().liveControllers.empty();
}

const std::vector<OpenedLink>& OpenedLinks() {
    return GetState().openedLinks;
}

// With several controllers alive, the last in the list answers; with none, null.
HWND ViewWindow() {
    const auto& live = GetState().liveControllers;
    return live.empty() ? nullptr : live.back()->view.window;
}

} // namespace mivo::engine::standin
