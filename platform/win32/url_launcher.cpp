#include "url_launcher.h"

#include "common/external_schemes.h"
#include "common/hand_over.h"
#include "wide_text.h"

#include <objbase.h>

#include <memory>

namespace mivo::win32 {
namespace {

constexpr wchar_t kReplyClassName[] = L"MivoUrlLauncherReplies";
constexpr UINT kLaunchDone = WM_APP + 1;

struct PendingLaunch {
    ShellExecuteExFunction shellExecute;
    std::wstring uri;
    HWND replyWindow;
    UrlLauncher::Completion done;
    bool opened = false;
};

LRESULT CALLBACK ReplyProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kLaunchDone) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    std::unique_ptr<PendingLaunch> launch(reinterpret_cast<PendingLaunch*>(lparam));
    launch->done(launch->opened);
    return 0;
}

HWND CreateReplyWindow() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ReplyProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kReplyClassName;
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered) {
        return nullptr;
    }
    return CreateWindowExW(0, kReplyClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// The shell can take seconds to find and start a handler, so it never runs on the UI thread.
DWORD WINAPI RunLaunch(void* parameter) {
    auto* launch = static_cast<PendingLaunch*>(parameter);
    // Protocol handlers may be COM objects, which want an apartment on the calling thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // FLAG_NO_UI: no error box and no prompt to look for an app when no handler is registered.
    // NOASYNC: this thread ends right after the call, so the call must finish its work first.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = launch->uri.c_str();
    info.nShow = SW_SHOWNORMAL;
    launch->opened = launch->shellExecute(&info) != FALSE;
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    if (!PostMessageW(launch->replyWindow, kLaunchDone, 0, reinterpret_cast<LPARAM>(launch))) {
        delete launch; // the launcher is gone
    }
    return 0;
}

} // namespace

UrlLauncher::UrlLauncher(ShellExecuteExFunction shellExecute)
    : shellExecute(shellExecute), replyWindow(CreateReplyWindow()) {
}

UrlLauncher::~UrlLauncher() {
    if (replyWindow == nullptr) {
        return;
    }
    MSG pending;
    while (PeekMessageW(&pending, replyWindow, kLaunchDone, kLaunchDone, PM_REMOVE)) {
        delete reinterpret_cast<PendingLaunch*>(pending.lParam);
    }
    DestroyWindow(replyWindow);
}

bool UrlLauncher::Launch(std::string_view uri, Completion done) {
    if (replyWindow == nullptr || !mivo::isExternalScheme(mivo::linkScheme(uri))) {
        return false;
    }
    auto* launch = new PendingLaunch{shellExecute, ToWide(uri), replyWindow, std::move(done)};
    HANDLE thread = CreateThread(nullptr, 0, RunLaunch, launch, 0, nullptr);
    if (thread == nullptr) {
        delete launch;
        return false;
    }
    CloseHandle(thread);
    return true;
}

} // namespace mivo::win32
