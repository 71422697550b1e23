#include "updater/core/run/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace updater {

namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void BlockStopSignals() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void WatchStopSignals(std::function<void(int)> onSignal) {
  // The thread lives as long as the process: it only ever waits.
  std::thread([fn = std::move(onSignal)] {
    const sigset_t set = StopSet();
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) == 0 && fn) fn(sig);
    }
  }).detach();
}

}  // namespace updater
