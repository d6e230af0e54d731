// Files and folders the tests of the Win32 halves work with.
#pragma once

#include <string>

namespace mivo::test {

// A file beside the test executable, such as MivoCRM.exe or one of the probes.
std::wstring BesideTests(const std::wstring& fileName);
std::wstring TestExecutablePath();

// A fresh, empty folder under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return folder; }

private:
    std::wstring marker;
    std::wstring folder;
};

bool FolderExists(const std::wstring& path);

} // namespace mivo::test
