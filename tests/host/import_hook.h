#pragma once

#include <vector>

namespace mivo::test {

// Points the test executable's import of dll!function at a replacement for its lifetime. The
// host code is linked into the test executable, so its calls of that function go through the
// patched slot, while the system's own calls do not.
class ImportHook {
public:
    ImportHook(const char* dll, const char* function, void* replacement);
    ~ImportHook();

    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    bool Installed() const { return !slots.empty(); }

    template <typename Function> Function Original() const {
        return reinterpret_cast<Function>(originalFunction);
    }

private:
    std::vector<void**> slots;
    void* originalFunction = nullptr;
};

} // namespace mivo::test
