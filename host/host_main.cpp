#include "host_main.h"

#include "command_line.h"
#include "hand_over.h"
#include "debug_console.h"
#include "engine_project.h"
#include "application_support_folder.h"
#include "host_window.h"
#include "executable_path.h"
#include "run_record.h"
#include "single_instance.h"
#include "start_in_tray.h"
#include "url_scheme_registration.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>

namespace mivo::host {
namespace {

// How long a start waits for a running program that holds the mutex but does not answer: one
// that started at the same moment, or one still shutting down.
constexpr DWORD kInstancePatienceMilliseconds = 10000;

void PrintError(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

} // namespace

int RunHost() {
    // Started from a console, diagnostics go there; under a debugger without one, to a new one.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        OpenDebugConsole();
    }
    // The arguments are data, a link at most: none of them reaches the engine. A refused link
    // still gets the window forward, or a first start's window.
    const std::vector<std::string> arguments = CollectArguments();
    const StartLink startLink = startLinkOf(arguments);
    if (startLink.refused) {
        PrintError(kRefusedLinkText);
        PrintError("\n");
    }

    // Before any engine: two engines on one profile would share its cookies and log.
    std::unique_ptr<SingleInstance> instance;
    if (std::optional<InstanceNames> names = UserInstanceNames()) {
        SingleInstance::Claim claim = SingleInstance::ClaimInstance(
            *names, *composeHandOver(startLink.link), kInstancePatienceMilliseconds);
        switch (claim.outcome) {
        case SingleInstance::Outcome::HandedOver:
            return 0;
        case SingleInstance::Outcome::Refused:
            PrintError("Mivo CRM is already running and refused the link.\n");
            return 1;
        case SingleInstance::Outcome::Unanswered:
            PrintError("Mivo CRM is already running but does not answer.\n");
            return 1;
        case SingleInstance::Outcome::First:
            break;
        }
        instance = std::move(claim.instance);
    }
    HostWindow::Setup setup;
    setup.startHidden = isStartInTray(arguments);
    if (std::optional<std::wstring> executable = win32::RunningExecutablePath()) {
        // A failure leaves links unregistered; the program itself runs as before.
        RegisterUrlScheme(*executable);
        setup.executable = *executable;
    }
    if (std::optional<std::wstring> folder = win32::ApplicationSupportFolder()) {
        setup.applicationFolder = *folder;
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    engine::EngineProject project(engine::kProjectFolderName);
    project.startLink = startLink.link;
    // Only the start that runs owns the run's files; one that handed over leaves them alone.
    project.previousRun = BeginRun();

    HostWindow window(project, std::move(setup));
    if (!window.Open(L"Mivo CRM Desktop", {10, 10}, {1280, 720})) {
        EndRunCleanly();
        CoUninitialize();
        return 1;
    }
    window.SetQuitWhenClosed(true);
    if (instance != nullptr) {
        instance->Listen([&window](const std::optional<std::string>& link) {
            return window.TakeHandOver(link);
        });
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Before the window object goes: the listener calls into it.
    instance.reset();
    EndRunCleanly();
    CoUninitialize();
    return 0;
}

} // namespace mivo::host
