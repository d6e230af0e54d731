// The fault switch of the program's test build: with MIVO_TEST_FAULT set to a kind of fault
// (see faults.h), SIGUSR1 makes the program fault that way on its main thread, at the moment
// a test chooses; with MIVO_TEST_FAULT_AFTER_MS too, also that many milliseconds after it was
// armed. Only the test build (MivoCRM-fault-switch) has it.
#pragma once

class QObject;

namespace mivo::test {

// Nothing without MIVO_TEST_FAULT. The switch lives as long as `context`.
void armFaultSwitch(QObject* context);

} // namespace mivo::test
