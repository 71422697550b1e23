#pragma once
// SIGTERM and SIGINT for a program that runs a database client: the client
// installs handlers of its own for them that shut its engine down and leave
// the program running. Blocked in every thread and awaited by one thread of
// ours, they reach the program however the client handles signals.
#include <functional>

namespace updater {

// Blocks SIGTERM and SIGINT in the calling thread and every thread it starts
// afterwards; call first thing in main, before any thread exists.
void BlockStopSignals();

// Starts the thread that waits for them; `onSignal` runs on that thread with
// the signal's number, once per signal.
void WatchStopSignals(std::function<void(int)> onSignal);

}  // namespace updater
