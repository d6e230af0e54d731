#pragma once

namespace mivo {

// Qt WebEngine 6.4 on Linux builds the page's accessibility tree only when the variable
// QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY is set, and reads it once, when the first web view
// starts the engine. Sets it when a screen reader runs (or accessibility is forced on), so
// that the CRM's pages are read out; a desktop without one keeps the engine's faster default.
// A value already in the environment is left as it is. Call before the first web view.
void exposePagesToScreenReaders();

// Whether the desktop's accessibility bus says a screen reader runs.
bool screenReaderRunning();

} // namespace mivo
