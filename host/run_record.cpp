/*
 * Reports how the last run ended and sets up the same record for this one. BeginRun reads the old
 * marker and the dump that belongs to it, then writes its own marker, arms a dump and remembers
 * the folders. EndRunCleanly uses those folders to take the marker away again, so a marker left
 * behind speaks of a run that did not get that far.
 */
#include "run_record.h"

#include "application_support_folder.h"
#include "crash_dump_folder.h"
#include "crash_dump_writer.h"
#include "folder_creation.h"
#include "folder_names.h"
#include "folder_security.h"
#include "run_marker.h"
#include "run_marker_file.h"
#include "wide_text.h"

#include <windows.h>

namespace mivo::host {
namespace {

struct RunFolders {
    std::wstring logs;
    std::wstring dumps;
};

// Set by BeginRun and emptied by EndRunCleanly; while it is empty there is no run to end.
std::optional<RunFolders>& CurrentRun() {
    static std::optional<RunFolders> folders;
    return folders;
}

std::optional<engine::PreviousRunEnding> PreviousRunIn(const RunFolders& folders) {
    const std::optional<std::string> text = win32::ReadRunMarker(folders.logs);
    if (!text) {
        return std::nullopt;
    }
    const RunMarker marker = parseRunMarker(*text);
    // A marker whose process is still another run of this program tells of no ending yet.
    if (marker.processId && win32::IsOtherRunOfThisProgram(static_cast<DWORD>(*marker.processId))) {
        return std::nullopt;
    }
    engine::PreviousRunEnding ending{.startedAtMicroseconds = 0, .endedBy = "unknown", .backtrace = {}};
    // Without a start time the dump's name cannot be built, so the ending stays "unknown" with a
    // start of 0.
    if (!marker.startedAt) {
        return ending;
    }
    ending.startedAtMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                                       marker.startedAt->time_since_epoch())
                                       .count();
    if (marker.processId) {
        // The dump is found by its name alone: BeginRun armed it with the same time and process id
        // that went into the marker. The marker's text must therefore keep the time as exactly as
        // the file name uses it.
        const std::wstring dump =
            CrashDumpFileName(*marker.startedAt, static_cast<DWORD>(*marker.processId));
        if (const auto exception = ReadDumpedException(folders.dumps + L"\\" + dump)) {
            ending.endedBy = ExceptionText(*exception) + " (minidump " +
                             win32::ToUtf8(std::wstring(kCrashDumpFolderName) + L"\\" + dump) + ")";
        }
    }
    return ending;
}

} // namespace

std::optional<engine::PreviousRunEnding> BeginRun(const std::wstring& applicationFolder) {
    const RunFolders folders{applicationFolder + L"\\" + win32::ToWide(kLogFolderName),
                             applicationFolder + L"\\" + kCrashDumpFolderName};
    // Has to come before WriteRunMarker, which replaces the old marker, and before the pruning,
    // which could delete the dump that goes with it.
    std::optional<engine::PreviousRunEnding> previous = PreviousRunIn(folders);

    const auto now = std::chrono::system_clock::now();
    const DWORD processId = GetCurrentProcessId();
    win32::WriteRunMarker(folders.logs, runMarkerText(processId, now));
    win32::PrivateFolderSecurity security;
    // Without the folder no dump is armed, but the run goes on and its marker can still tell the
    // next start of an unclean end.
    if (win32::CreateFolderWithParents(folders.dumps, security.Attributes())) {
        // Room for this run's own.
        PruneCrashDumps(folders.dumps, kKeptCrashDumps - 1);
        ArmCrashDump(folders.dumps + L"\\" + CrashDumpFileName(now, processId));
    }
    CurrentRun() = folders;
    return previous;
}

std::optional<engine::PreviousRunEnding> BeginRun() {
    const std::optional<std::wstring> folder = win32::ApplicationSupportFolder();
    if (!folder) {
        return std::nullopt;
    }
    return BeginRun(*folder);
}

void EndRunCleanly() {
    std::optional<RunFolders>& current = CurrentRun();
    if (!current) {
        return;
    }
    DisarmCrashDump();
    win32::RemoveRunMarker(current->logs);
    // Makes a further call return at the check above.
    current.reset();
}

} // namespace mivo::host
