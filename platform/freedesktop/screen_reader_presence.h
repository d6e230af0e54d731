#pragma once

namespace mivo {

// Puts the question to the desktop's accessibility bus whether a screen reader runs, without
// waiting for the answer, so that the start goes on while the bus answers. Asks without
// starting the bus where none runs. Later calls do nothing.
void askWhetherScreenReaderRuns();

// The answer: asks now when nobody asked yet, and waits for the answer at most half a second
// from the asking.
bool screenReaderRunning();

} // namespace mivo
