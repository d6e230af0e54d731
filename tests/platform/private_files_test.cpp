#include "fakes.h"
#include "log_file_appender.h"
#include "log_file_reading.h"
#include "personal_dictionary.h"
#include "scoped_environment.h"
#include "xdg_directory_provider.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace mivo {
namespace {

namespace fs = std::filesystem;

constexpr char kCustomerData[] = "https://crm.example/leads?phone=98100";

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// What a second local user reads of the file, or nothing when they cannot. Acting as another
// user needs root: without it the check fails rather than passing unseen.
std::optional<std::string> neighbourReads(const fs::path& file) {
    if (::geteuid() != 0) {
        ADD_FAILURE() << "reading as a second local user needs root (setpriv)";
        return std::nullopt;
    }
    QProcess cat;
    cat.start(QStringLiteral("setpriv"),
              {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
               QStringLiteral("--clear-groups"), QStringLiteral("cat"),
               QString::fromStdString(file.string())});
    if (!cat.waitForFinished(10000)) {
        ADD_FAILURE() << "setpriv did not run: " << cat.errorString().toStdString();
        return std::nullopt;
    }
    if (cat.exitStatus() != QProcess::NormalExit || cat.exitCode() != 0) {
        return std::nullopt;
    }
    return cat.readAllStandardOutput().toStdString();
}

// Puts the umask back after the test.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

struct PrivacyCase {
    const char* name;
    mode_t umask;
    bool olderOpenFiles; // the folders 0755 and the files 0644 from an earlier version
};

void PrintTo(const PrivacyCase& row, std::ostream* out) {
    *out << row.name;
}

// The data folder as a neighbour can walk it: every folder above the program's is 0755, so only
// the program's own rights keep them out.
class PrivateFiles : public ::testing::TestWithParam<PrivacyCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        base = fs::path(m_temp.path().toStdString());
        fs::permissions(base, fs::perms(0755));
        fs::create_directories(base / "data");
        fs::permissions(base / "data", fs::perms(0755));
        // The control: a file the neighbour may read, which shows they can reach the folder.
        std::ofstream(base / "data" / "open.txt") << "open";
        fs::permissions(base / "data" / "open.txt", fs::perms(0644));
    }

    QTemporaryDir m_temp;
    fs::path base;
};

TEST_P(PrivateFiles, TheLogAndTheDictionaryAreTheUsersAlone) {
    ::testing::ScopedEnvironment dataHome{{"XDG_DATA_HOME", (base / "data").c_str()}};
    ScopedUmask mask(GetParam().umask);
    XdgDirectoryProvider provider;
    // Where the provider puts the program's folder; what it made to say so goes again.
    const fs::path programFolder = *provider.applicationSupportFolder();
    ASSERT_EQ(programFolder.parent_path().parent_path(), base / "data");
    fs::remove_all(programFolder.parent_path());
    const fs::path logFolder = programFolder / kLogFolderName;
    const fs::path logFile = logFolder / kLogFileName;
    const fs::path dictionaryFolder = programFolder / "webview" / "storage";
    const fs::path dictionary = dictionaryFolder / "Custom Dictionary.txt";
    if (GetParam().olderOpenFiles) {
        fs::create_directories(dictionaryFolder);
        fs::create_directories(logFolder);
        for (const fs::path& folder : {programFolder.parent_path(), programFolder, logFolder,
                                       programFolder / "webview", dictionaryFolder}) {
            fs::permissions(folder, fs::perms(0755));
        }
        std::ofstream(logFile) << "{\"older\":true}\n";
        std::ofstream(dictionary) << "older\n";
        fs::permissions(logFile, fs::perms(0644));
        fs::permissions(dictionary, fs::perms(0644));
        ASSERT_EQ(neighbourReads(logFile), "{\"older\":true}\n") << "the older log was open";
    }

    LogFileAppender appender([&]() { return provider.applicationSupportFolder(); });
    testing::waitFor(appender.append(std::string("{\"url\":\"") + kCustomerData + "\"}\n"));
    ASSERT_TRUE(PersonalDictionary(QString::fromStdString(dictionaryFolder.string()))
                    .add(QStringLiteral("Mivo")));

    ASSERT_NE(testing::readWholeFile(logFile).find(kCustomerData), std::string::npos);
    EXPECT_EQ(modeOf(programFolder), 0700u);
    EXPECT_EQ(modeOf(logFolder), 0700u);
    EXPECT_EQ(modeOf(logFile), 0600u);
    EXPECT_EQ(modeOf(dictionary), 0600u);
    EXPECT_EQ(modeOf(dictionaryFolder), 0700u);
    if (!GetParam().olderOpenFiles) {
        EXPECT_EQ(modeOf(programFolder.parent_path()), 0700u) << "made by the program";
    } else {
        EXPECT_EQ(modeOf(programFolder.parent_path()), 0755u) << "not the program's to narrow";
    }
    EXPECT_EQ(neighbourReads(base / "data" / "open.txt"), "open");
    EXPECT_EQ(neighbourReads(logFile), std::nullopt);
    EXPECT_EQ(neighbourReads(dictionary), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Modes, PrivateFiles,
                         ::testing::Values(PrivacyCase{"NewUnderAnOpenUmask", 0000, false},
                                           PrivacyCase{"NewUnderTheUsualUmask", 0022, false},
                                           PrivacyCase{"OlderOpenFiles", 0000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo
