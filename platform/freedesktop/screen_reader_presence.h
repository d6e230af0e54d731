#pragma once

namespace mivo {

// Whether the desktop's accessibility bus says a screen reader runs. Asks without starting
// the bus where none runs, and waits at most half a second for the answer.
bool screenReaderRunning();

} // namespace mivo
