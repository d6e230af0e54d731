// The window's starting shape and the window setup's steps in their order, once for every
// runner: the module's (asynchronous, over its window manager) and the Win32 tests' one that
// drives the halves directly. Qt-free for the cross compiler.
#pragma once

#include "screen_geometry.h"

#include <array>

namespace mivo::setup {

inline constexpr LogicalSize kStartSize{1280, 820};
inline constexpr LogicalSize kMinimumSize{1024, 700};
inline constexpr char kTitle[] = "Mivo CRM";

// What decides whether a step's action runs.
enum class Check { Always, IfFullScreen, IfMaximized, IfMinimized };

enum class Action {
    WaitUntilReadyToShow,
    LeaveFullScreen,
    Unmaximize,
    Restore,
    SetStartSize,   // keeps the position
    Centre,         // in the work area of the display under the pointer, shrunk to it if larger
    SetMinimumSize, // no larger than that work area
    SetTitle,
    Show, // as the active window, returning once it is on screen
    Focus,
};

struct Step {
    Check check;
    Action action;
};

// Each step waits for the one before; a step that fails ends the setup there.
inline constexpr std::array<Step, 13> kSteps{{
    {Check::Always, Action::WaitUntilReadyToShow},
    {Check::IfFullScreen, Action::LeaveFullScreen},
    {Check::IfMaximized, Action::Unmaximize},
    {Check::IfMinimized, Action::Restore},
    {Check::Always, Action::SetStartSize},
    {Check::Always, Action::Centre},
    {Check::Always, Action::SetMinimumSize},
    {Check::Always, Action::SetTitle},
    // The user may have minimised the window while the steps above ran.
    {Check::IfMinimized, Action::Restore},
    {Check::Always, Action::Show},
    // Again, now that the window manager has framed the window and told its extent: the
    // title bar it added must fit as well.
    {Check::Always, Action::SetMinimumSize},
    {Check::Always, Action::Centre},
    {Check::Always, Action::Focus},
}};

} // namespace mivo::setup
