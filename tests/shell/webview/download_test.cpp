/*
 * Checks where the save dialog opens and which file name it offers. The first half calls
 * saveDialogStart with plain paths; the second starts a real download and reads the dialog that
 * appears. Both use a temporary home, with or without a Downloads folder, so the user's own
 * folders play no part. In the second half the environment changes with each case, while the
 * settings folder stays the same for the whole suite.
 */
#include "web_view_fixture.h"

#include "download_handler.h"
#include "scoped_environment.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

namespace mivo::testing {
namespace {

namespace fs = std::filesystem;

// A home folder of its own, with or without a Downloads folder in it.
class TemporaryHome {
public:
    explicit TemporaryHome(bool withDownloads) {
        if (withDownloads)
            QDir(m_dir.path()).mkdir("Downloads");
    }
    QString path() const { return m_dir.path(); }
    // Gives the path even when nothing exists there, which the cases with a missing folder or a
    // plain file rely on.
    QString downloads() const { return m_dir.path() + "/Downloads"; }

private:
    // Removes the folder and its contents when the home object is destroyed.
    QTemporaryDir m_dir;
};

struct StartCase {
    const char* name;
    // What lies at the Downloads path: a folder, nothing, or a plain file; Unknown means that no
    // path is given at all.
    enum { Present, Missing, AFile, Unknown } downloads;
    const char* suggested;
    bool inDownloads;
    const char* fileName;
};

void PrintTo(const StartCase& row, std::ostream* out) {
    *out << row.name;
}

class SaveDialogStartChoice : public ::testing::TestWithParam<StartCase> {};

TEST_P(SaveDialogStartChoice, IsDownloadsOrHomeWithTheNameAlone) {
    const auto& row = GetParam();
    // Only Present makes the folder here, so in the AFile case the path is still free for the file
    // written next.
    TemporaryHome home(row.downloads == StartCase::Present);
    if (row.downloads == StartCase::AFile)
        std::ofstream(home.downloads().toStdString()) << "x";
    // An unknown location is passed as an empty string, while Missing passes a real path with
    // nothing at it.
    const QString downloads = row.downloads == StartCase::Unknown ? QString() : home.downloads();

    const auto start = saveDialogStart(downloads, home.path(), QString::fromUtf8(row.suggested));
    EXPECT_EQ(start.folder.toStdString(),
              (row.inDownloads ? home.downloads() : home.path()).toStdString());
    EXPECT_EQ(start.fileName.toStdString(), row.fileName);
}

// Downloads is used only if it is an existing folder; the other cases fall back to home. A
// suggested "reports/लीड.csv" loses its folder and becomes "लीड.csv", which also shows that names
// outside ASCII survive.
INSTANTIATE_TEST_SUITE_P(
    Folders, SaveDialogStartChoice,
    ::testing::Values(
        StartCase{"DownloadsExists", StartCase::Present, "export.csv", true, "export.csv"},
        StartCase{"NoDownloadsFolder", StartCase::Missing, "export.csv", false, "export.csv"},
        StartCase{"DownloadsIsAFile", StartCase::AFile, "export.csv", false, "export.csv"},
        StartCase{"NoDownloadsLocation", StartCase::Unknown, "export.csv", false, "export.csv"},
        StartCase{"NameWithAFolder", StartCase::Present, "reports/लीड.csv", true, "लीड.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

class DownloadDialog : public WebViewTest, public ::testing::WithParamInterface<bool> {
protected:
    // Closing, the dialog stores its state through QSettings, whose folder Qt fixes at first
    // use: a folder that outlives every home of this suite, never the user's own.
    static void SetUpTestSuite() {
        // This function hides the base class's one of the same name, so the base version has to be
        // called by hand; the teardown does the same in reverse order.
        WebViewTest::SetUpTestSuite();
        settingsFolder = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder->path());
    }
    static void TearDownTestSuite() {
        // The settings path is pointed back to the usual config folder before the temporary one is
        // deleted.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        settingsFolder.reset();
        WebViewTest::TearDownTestSuite();
    }

    // Static because both parameter cases share it; it is made before the first and removed after
    // the last.
    static inline std::unique_ptr<QTemporaryDir> settingsFolder;
};

// Fault guarded against: without a Downloads folder the dialog opened in the program's own
// folder, offering "root/Downloads/export.csv" as the name.
TEST_P(DownloadDialog, OpensInDownloadsOrHomeOfferingTheFileName) {
    TemporaryHome home(GetParam());
    const QString config = home.path() + "/.config";
    ::testing::ScopedEnvironment environment{{"HOME", home.path().toUtf8().constData()},
                                             {"XDG_CONFIG_HOME", config.toUtf8().constData()}};
    const QString expected = GetParam() ? home.downloads() : home.path();

    // Stays empty until a dialog has appeared, which tells "no dialog" apart from a dialog with
    // blank values.
    std::optional<std::pair<QString, QString>> shown; // folder, selected files
    whenSaveDialogShows([&](QFileDialog& dialog) {
        // The values are copied out here and compared later, because the dialog is gone by then;
        // rejecting it ends the download without a file.
        shown.emplace(dialog.directory().absolutePath(), dialog.selectedFiles().join('|'));
        dialog.reject();
    });
    testing::waitFor(view->loadRequest(server->url("/files/leads-export.csv")));
    ASSERT_TRUE(waitUntil([&] { return shown.has_value(); })) << "no save dialog";
    EXPECT_EQ(shown->first.toStdString(), expected.toStdString());
    // selectedFiles() gives full paths, so a name that still carried a folder would show up here
    // as an extra path part.
    EXPECT_EQ(shown->second.toStdString(), (expected + "/leads-export.csv").toStdString());
    EXPECT_TRUE(waitUntil([&] { return !view->findChild<QFileDialog*>(); }))
        << "the dialog goes when closed";
}

INSTANTIATE_TEST_SUITE_P(Homes, DownloadDialog, ::testing::Bool(), [](const auto& info) {
    return info.param ? "WithDownloadsFolder" : "WithoutDownloadsFolder";
});

} // namespace
} // namespace mivo::testing
