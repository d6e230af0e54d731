// What the user is told when a download ends, with real downloads from the stand-in server.
#include "web_view_fixture.h"

#include "download_messages.h"
#include "scoped_environment.h"
#include "shell_state_access.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace mivo::testing {
namespace {

struct FolderCase {
    const char* name;
    const char* folder;
    const char* label;
};

// GoogleTest finds this function by the argument's type and prints the case name instead of the
// struct's bytes.
void PrintTo(const FolderCase& row, std::ostream* out) {
    *out << row.name;
}

class FolderLabel : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderLabel, NamesTheFolderAsTheUserKnowsIt) {
    EXPECT_EQ(downloadFolderLabel(GetParam().folder, "/home/asha").toStdString(), GetParam().label);
}

// A folder below home is shown relative to it and without its closing slash, home itself gets
// words instead of a path, and a folder elsewhere keeps its full path.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderLabel,
    ::testing::Values(FolderCase{"Downloads", "/home/asha/Downloads", "Downloads"},
                      FolderCase{"Nested", "/home/asha/Documents/Reports/", "Documents/Reports"},
                      FolderCase{"Home", "/home/asha/", "your home folder"},
                      FolderCase{"Elsewhere", "/srv/exports", "/srv/exports"},
                      // Fault guarded against: a plain prefix test took this for a subfolder.
                      FolderCase{"SiblingOfHome", "/home/asha2/Downloads",
                                 "/home/asha2/Downloads"}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine's text is added for a real failure such as a lost network. It is left out for a
// cancel, even though the engine supplies one, and an empty reason leaves no loose colon behind.
TEST(DownloadFailureMessage, GivesTheReasonOnlyWhenItIsTrue) {
    using Request = QWebEngineDownloadRequest;
    EXPECT_EQ(downloadFailureMessage("a.csv", Request::NetworkDisconnected, "Network disconnected")
                  .toStdString(),
              "a.csv download failed: Network disconnected");
    EXPECT_EQ(
        downloadFailureMessage("a.csv", Request::UserCanceled, "Download canceled by the user")
            .toStdString(),
        "a.csv download failed");
    EXPECT_EQ(downloadFailureMessage("a.csv", Request::NoReason, "").toStdString(),
              "a.csv download failed");
}

// One download from start to end: the file asked for, the user's choice in the dialog, and what
// must be said and saved.
struct DownloadCase {
    const char* name;
    const char* path;
    bool save;
    // Compared only as the beginning of the message, so a reason after "download failed" may vary.
    const char* message;
    // Null where the case does not look for a file.
    const char* savedFile;
};

void PrintTo(const DownloadCase& row, std::ostream* out) {
    *out << row.name;
}

// WebViewTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DownloadMessages : public WebViewTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadMessages, SayWhatBecameOfTheDownload) {
    const auto& row = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkdir("Downloads"));
    // Home and the config folder both point into the temporary home, so the "Downloads" in the
    // message is the folder made above and not the user's own.
    const QString config = home.path() + "/.config";
    ::testing::ScopedEnvironment environment{{"HOME", home.path().toUtf8().constData()},
                                             {"XDG_CONFIG_HOME", config.toUtf8().constData()}};
    QStringList messages;
    QObject::connect(state.get(), &DesktopCrmShellState::snackRequested, view.get(),
                     [&](const QString& message) { messages << message; });

    // The user's choice in the save dialog, made while the engine waits for it.
    whenSaveDialogShows([&](QFileDialog& dialog) {
        if (row.save) {
            // The full path is chosen, so the file lands in Downloads whatever folder the dialog
            // opened in.
            dialog.selectFile(home.path() + "/Downloads/" + QFileInfo(row.path).fileName());
            // QFileDialog makes accept() protected, while it is public in QDialog; the call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog&>(dialog).accept(); // the Save button
        } else {
            dialog.reject();
        }
    });
    testing::waitFor(view->loadRequest(server->url(row.path)));
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); })) << "nothing was said";
    EXPECT_TRUE(messages.front().startsWith(row.message)) << messages.join(" | ").toStdString();
    if (row.savedFile) {
        EXPECT_TRUE(QFile::exists(home.path() + "/Downloads/" + row.savedFile));
    }
    // The dialog must be gone, and a further 200 ms must pass, before messages are counted; a
    // second message for the same download would show up in that time.
    EXPECT_TRUE(waitUntil([&] { return !view->findChild<QFileDialog*>(); }));
    QTest::qWait(200);
    EXPECT_EQ(messages.size(), 1) << "one download, one message: "
                                  << messages.join(" | ").toStdString();
    // The outcome is told to the user only: a record whose type contains "download" fails the
    // test.
    for (const auto& record : testing::activityLog(*state)) {
        EXPECT_EQ(record.type().find("download"), std::string::npos) << record.type();
    }
}

// "Saved" and "Cancelled" ask for the same file and differ only in the user's choice, while
// "BrokenOff" is accepted in the dialog and fails afterwards.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, DownloadMessages,
    ::testing::Values(DownloadCase{"Saved", "/files/leads-export.csv", true,
                                   "leads-export.csv saved to Downloads", "leads-export.csv"},
                      DownloadCase{"BrokenOff", "/files/broken-export.csv", true,
                                   "broken-export.csv download failed", nullptr},
                      DownloadCase{"Cancelled", "/files/leads-export.csv", false,
                                   "leads-export.csv download cancelled", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::testing
