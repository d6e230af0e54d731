/*
 * Stands in for the host's window manager in tests: plain fields hold the window's state and the
 * answers, and every operation is logged as text. Each operation first awaits call(), which
 * records the name, yields to the event loop and may throw; only then is a field read or written.
 * A failed operation therefore appears in the log but changes no field, and a test can alter an
 * answer while the query is pending.
 */
#pragma once

#include "facilities.h"
#include "fakes.h"
#include "window_manager.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace mivo::testing {

// A window manager that records each call by name and answers from its fields. The call
// whose name starts with `failingCall`, at its `failingOccurrence`-th time, throws.
class FakeWindowManager final : public WindowManager {
public:
    std::vector<std::string> calls;
    // Matched as a prefix of the logged text, arguments included: "setFullScreen" counts both
    // setFullScreen(true) and setFullScreen(false), while the full text counts just one of them.
    // Empty means that nothing fails.
    std::string failingCall;
    int failingOccurrence = 1;

    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    // Answers of isMinimized taken before `minimized`, for a window minimised meanwhile.
    std::deque<bool> minimizedAnswers;
    LogicalSize windowSize{1280, 720};
    std::optional<Display> primary =
        Display{{1920, 1080}, LogicalPoint{0, 0}, LogicalSize{1920, 1040}};
    // Initialised from primary, so it must stay declared after it; a later change to primary does
    // not reach this list.
    std::vector<Display> displays = {*primary};
    std::optional<LogicalPoint> pointer = LogicalPoint{100, 100};
    // The title bar a window manager adds as it maps the window; sizes are the outer window's.
    double titleBarOnShow = 0;

    QCoro::Task<> ensureInitialized() override { co_await call("ensureInitialized"); }
    QCoro::Task<> waitUntilReadyToShow() override { co_await call("waitUntilReadyToShow"); }
    QCoro::Task<bool> isFullScreen() override {
        co_await call("isFullScreen");
        co_return fullScreen;
    }
    QCoro::Task<> setFullScreen(bool value) override {
        co_await call(value ? "setFullScreen(true)" : "setFullScreen(false)");
        fullScreen = value;
    }
    QCoro::Task<bool> isMaximized() override {
        co_await call("isMaximized");
        co_return maximized;
    }
    QCoro::Task<> unmaximize() override {
        co_await call("unmaximize");
        maximized = false;
    }
    QCoro::Task<> maximize() override {
        co_await call("maximize");
        maximized = true;
    }
    QCoro::Task<bool> isMinimized() override {
        co_await call("isMinimized");
        // With minimizedAnswers {true, false} and minimized true, three queries give true, false,
        // true; restore() leaves the queue alone.
        if (!minimizedAnswers.empty()) {
            const bool answer = minimizedAnswers.front();
            minimizedAnswers.pop_front();
            co_return answer;
        }
        co_return minimized;
    }
    QCoro::Task<> restore() override {
        co_await call("restore");
        minimized = false;
    }
    QCoro::Task<LogicalSize> size() override {
        co_await call("size");
        co_return windowSize;
    }
    QCoro::Task<> setSize(LogicalSize value) override {
        co_await call("setSize(" + text(value) + ")");
        windowSize = value;
    }
    QCoro::Task<> setPosition(LogicalPoint value) override {
        // Only logged: no field holds a position, so a test checks the move through calls.
        co_await call("setPosition(" + text(value) + ")");
    }
    QCoro::Task<> setMinimumSize(LogicalSize value) override {
        co_await call("setMinimumSize(" + text(value) + ")");
    }
    QCoro::Task<> setTitle(QString value) override {
        co_await call("setTitle(" + value.toStdString() + ")");
    }
    QCoro::Task<> show() override {
        co_await call("show");
        // The exchange zeroes the bar, so it is added once: height 720 with a bar of 30 becomes
        // 750 and stays 750 on a second show.
        windowSize.height += std::exchange(titleBarOnShow, 0);
    }
    QCoro::Task<> focus() override { co_await call("focus"); }
    QCoro::Task<> bringForward() override {
        co_await call("bringForward");
        minimized = false;
    }
    QCoro::Task<std::optional<Display>> primaryDisplay() override {
        co_await call("primaryDisplay");
        std::optional<Display> copy = primary;
        co_return copy;
    }
    QCoro::Task<std::vector<Display>> allDisplays() override {
        co_await call("allDisplays");
        // A copy: QCoro's Task moves from an lvalue handed to co_return.
        std::vector<Display> copy = displays;
        co_return copy;
    }
    QCoro::Task<std::optional<LogicalPoint>> cursorScreenPoint() override {
        co_await call("cursorScreenPoint");
        co_return pointer;
    }

    static std::string text(LogicalSize size) {
        return QStringLiteral("%1x%2").arg(size.width).arg(size.height).toStdString();
    }
    static std::string text(LogicalPoint point) {
        return QStringLiteral("%1,%2").arg(point.x).arg(point.y).toStdString();
    }

private:
    // Each call goes through the event loop, as a call into the host does.
    QCoro::Task<> call(std::string name) {
        // The counter moves only on a matching name and is compared for equality, so with
        // occurrence 2 the first match passes, the second throws and later ones pass. This must be
        // worked out before the name is moved into the log.
        const bool fails = !failingCall.empty() && name.starts_with(failingCall) &&
                           ++m_failingCallSeen == failingOccurrence;
        calls.push_back(std::move(name));
        co_await nextTurn();
        if (fails) {
            throw FacilityError("the host did not answer");
        }
    }

    int m_failingCallSeen = 0;
};

} // namespace mivo::testing
