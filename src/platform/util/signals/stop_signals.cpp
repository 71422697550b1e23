#include "platform/util/signals/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <thread>

namespace platform::util {

namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

// Only plain values the waiting thread may still read while the program
// ends: the watch that listens, and a signal no watch has heard yet.
std::mutex gMutex;
TStopSignalWatch* gWatch = nullptr;
int gPending = 0;
std::once_flag gStarted;

}  // namespace

void BlockStopSignals() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void TStopSignalWatch::Deliver(int sig) {
  std::lock_guard<std::mutex> g(gMutex);
  if (gWatch && gWatch->fn_)
    gWatch->fn_(sig);
  else
    gPending = sig;
}

TStopSignalWatch::TStopSignalWatch(std::function<void(int)> onSignal) : fn_(std::move(onSignal)) {
  std::call_once(gStarted, [] {
    // The thread lives as long as the process: it only ever waits.
    std::thread([] {
      const sigset_t set = StopSet();
      for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) == 0) Deliver(sig);
      }
    }).detach();
  });
  std::lock_guard<std::mutex> g(gMutex);
  gWatch = this;
  if (gPending && fn_) {
    const int sig = gPending;
    gPending = 0;
    fn_(sig);
  }
}

TStopSignalWatch::~TStopSignalWatch() {
  std::lock_guard<std::mutex> g(gMutex);
  if (gWatch == this) gWatch = nullptr;
}

}  // namespace platform::util
