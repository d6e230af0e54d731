// MivoCRM on Linux: the same job as the Windows host, over Qt.
#include "application_icon.h"
#include "start_in_tray.h"
#include "crash_line.h"
#include "crash_loop.h"
#include "hand_over.h"
#include "engine_project.h"
#include "engine_view.h"
#include "folder_names.h"
#include "qt_window_manager.h"
#include "run_record.h"
#include "scene_graph_choice.h"
#include "single_instance.h"
#include "start_timeline.h"
#include "termination_signals.h"
#include "xdg_directory_provider.h"
#ifdef MIVO_TEST_FAULT_SWITCH
#include "test_fault_switch.h"
#endif

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWindowX = 10;
constexpr int kWindowY = 10;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
// How long a start waits for a running program that holds the lock but does not listen: one
// that started at the same moment, or one still shutting down.
constexpr std::chrono::seconds kInstancePatience{10};

std::optional<std::filesystem::path> logFolder() {
    const auto support = mivo::XdgDirectoryProvider().applicationSupportFolder();
    if (!support) {
        return std::nullopt;
    }
    // The user's alone, as the log file's writer makes it; the folder above already is.
    auto folder = *support / mivo::kLogFolderName;
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        return std::nullopt;
    }
    return folder;
}

std::optional<mivo::engine::PreviousRunEnding> toldOf(const std::optional<mivo::PreviousRun>& run) {
    if (!run) {
        return std::nullopt;
    }
    mivo::engine::PreviousRunEnding ending{.startedAtMicroseconds = 0,
                                          .endedBy = run->endedBy,
                                          .backtrace = run->backtrace,
                                          .shortEndsInARow = run->shortEndsInARow};
    if (run->startedAt) {
        ending.startedAtMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                                           run->startedAt->time_since_epoch())
                                           .count();
    }
    return ending;
}

} // namespace

int main(int argc, char** argv) {
    mivo::beginStartTimeline();
    // First of all, so that a fault anywhere later leaves its line once the file is open.
    mivo::installCrashLine();
    // The arguments are data: a link at most, as the desktop entry's "%u" gives it. Qt and the
    // web engine see only the program's name, so nothing in a link can become one of their
    // options; the engine's switches come from the environment alone.
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    // The autostart entry's one switch, taken only as the whole command line and before any
    // link is read: no link can become it, and it never reaches the link rule.
    const bool startInTray = mivo::isStartInTray(arguments);
    if (startInTray) {
        arguments.clear();
    }
    const mivo::StartLink startLink = mivo::startLinkOf(arguments);
    int qtArgumentCount = std::min(argc, 1);
    const QStringList noSwitches;
    const bool openGlLeftOut = mivo::engine::leaveOutOpenGlIfUnused(noSwitches);
    // Qt WebEngine shares one GL context with the widgets; this must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(qtArgumentCount, argv);
    // Also the class of the window's WM_CLASS, which the desktop entry names as StartupWMClass.
    QApplication::setApplicationName(QStringLiteral("MivoCRM"));
    QApplication::setDesktopFileName(QString::fromLatin1(mivo::engine::kDesktopName));
    mivo::markStartStep("application made");

    // Before any web engine: two engines on one profile would share its cookies and log.
    using mivo::engine::SingleInstance;
    if (startLink.refused) {
        std::cerr << mivo::kRefusedLinkText << std::endl;
    }
    SingleInstance::Claim claim{SingleInstance::Outcome::First, nullptr};
    if (const auto address = mivo::engine::userInstanceAddress()) {
        claim = SingleInstance::claim(*address, kInstancePatience,
                                      *mivo::composeHandOver(startLink.link));
    } else {
        std::cerr << "No private folder for the hand-over between starts; running without it."
                  << std::endl;
    }
    switch (claim.outcome) {
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Refused:
        std::cerr << "Mivo CRM is already running and refused the link." << std::endl;
        return 1;
    case SingleInstance::Outcome::Unanswered:
        std::cerr << "Mivo CRM is already running but does not answer." << std::endl;
        return 1;
    case SingleInstance::Outcome::First:
        break;
    }
    mivo::markStartStep("single instance claimed");
    // Only the start that runs owns the run's files; one that handed over leaves them alone.
    const auto runFolder = logFolder();
    std::optional<mivo::PreviousRun> previousRun;
    const auto runStart = std::chrono::steady_clock::now();
    if (runFolder) {
        previousRun = mivo::beginRun(*runFolder);
    }
    mivo::markStartStep("run marker written");
    mivo::engine::finishSceneGraphChoice(openGlLeftOut, noSwitches);
    // Before the engine: the window setup shows the window while the module starts, and the
    // window must carry its icon from the moment it is mapped.
    QApplication::setWindowIcon(mivo::engine::builtInApplicationIcon());

    mivo::engine::EngineProject project(mivo::engine::kProjectFolderName);
    // The first page: the module opens it instead of the login page.
    project.startLink = startLink.link;
    project.previousRun = toldOf(previousRun);
    if (startInTray) {
        // The module keeps the window hidden when there is a tray to start in.
        project.entryPointArguments.emplace_back(mivo::kStartInTrayArgument);
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Mivo CRM Desktop"));
    window.setGeometry(kWindowX, kWindowY, kWindowWidth, kWindowHeight);

    mivo::QtWindowManager windowManager(&window);
    if (claim.instance) {
        QObject::connect(claim.instance.get(), &SingleInstance::activationRequested, &window,
                         [&windowManager] { windowManager.bringForward(); });
    }

    mivo::markStartStep("window made");
    auto engine = mivo::engine::EngineView::create(project, window);
    mivo::markStartStep("module started");
    if (!engine) {
        std::cerr << "Failed to create view controller." << std::endl;
        if (runFolder) {
            mivo::removeRunMarker(*runFolder);
        }
        return 1;
    }
    if (claim.instance) {
        QObject::connect(claim.instance.get(), &SingleInstance::linkHandedOver, &window,
                         [&engine](const QString& handedOver) { engine->openLink(handedOver); });
    }
    // Logout, shutdown and Ctrl+C close the window as the user would, and the exit is 0.
    // Quit too: before the window shows, closing it would not end the loop.
    if (auto* terminations = mivo::engine::TerminationSignals::install(&application)) {
        QObject::connect(terminations, &mivo::engine::TerminationSignals::received, &window,
                         [&window] {
                             window.close();
                             QCoreApplication::exit(0);
                         });
    }
    // Shown once the engine has had its first turn to draw, like the host's first frame.
    // A start in the tray leaves it to the module, which shows it where there is no tray.
    if (!startInTray) {
        QTimer::singleShot(0, &window, [&window] {
            if (!window.isVisible())
                window.showNormal();
            mivo::markStartStep("window shown");
        });
    }
    // A run that has lived this long is no part of a crash loop, should it end unexpectedly.
    // Precise and a little late: a coarse timer may fire up to 5 % early, before the run has
    // lived the bound, and it fires only once.
    if (runFolder) {
        QTimer::singleShot(mivo::kShortRun + std::chrono::milliseconds(200), Qt::PreciseTimer,
                           &window, [folder = *runFolder, runStart] {
            mivo::settleRunMarker(folder, std::chrono::steady_clock::now() - runStart);
        });
    }
#ifdef MIVO_TEST_FAULT_SWITCH
    mivo::test::armFaultSwitch(&window);
#endif
    const int result = application.exec();
    engine.reset();
    // The clean end: the window closed, "Quit", or a signal of the desktop's.
    if (runFolder) {
        mivo::removeRunMarker(*runFolder);
    }
    return result == 0 ? 0 : 1;
}
