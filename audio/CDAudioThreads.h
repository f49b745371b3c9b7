#pragma once
// The audio engine's background threads (the manager's initialiser, the buffer loader) are
// owned here, never detached: CDJoinAudioThreads waits for them at shutdown (the program's
// owner calls it as it ends), and a process that returns from main while one still runs
// waits for it as the statics go, before the objects it uses are torn down.

#include <functional>

namespace audio {

// Runs the work on a new owned thread.
void CDStartAudioThread(std::function<void()> work);

// Waits until every thread started so far has finished. A call from one of these threads
// waits for the others only.
void CDJoinAudioThreads();

}  // namespace audio
