#pragma once
// SIGTERM and SIGINT for a program that runs a database client: the client
// installs handlers of its own for them that shut its engine down and leave
// the program running. Blocked in every thread and awaited by one thread of
// ours, they reach the program however the client handles signals.
#include <functional>

namespace platform::util {

// Blocks SIGTERM and SIGINT in the calling thread and every thread it starts
// afterwards; call first thing in main, before any thread exists.
void BlockStopSignals();

// While a watch lives, its function hears each SIGTERM and SIGINT, on the
// thread that waits for them (the first watch starts it). The destructor
// returns only once no call is running and none can start, so the function
// never touches what its owner has already destroyed. A signal that comes
// while no watch lives is kept for the next watch.
class TStopSignalWatch {
public:
  explicit TStopSignalWatch(std::function<void(int)> onSignal);
  ~TStopSignalWatch();
  TStopSignalWatch(const TStopSignalWatch&) = delete;
  TStopSignalWatch& operator=(const TStopSignalWatch&) = delete;

private:
  static void Deliver(int sig);
  std::function<void(int)> fn_;
};

}  // namespace platform::util
