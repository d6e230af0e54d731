#pragma once

// The start's timeline: with MIVO_START_TIMELINE=1 in the environment, each step of the start
// prints its milliseconds since main's first line to stderr; without it a step costs a load
// and a test. The executable and the module it loads each link their own copy, so the zero
// travels between them in the environment.
namespace mivo {

// main's first line: fixes the zero for this process.
void beginStartTimeline();

// Whether the steps print; watches that cost something are installed only then.
bool startTimelineOn();

// `step` is a fixed name, never data of the user's or the server's.
void markStartStep(const char* step);

} // namespace mivo
