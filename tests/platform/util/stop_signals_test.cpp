// The stop signals reach the watch of a program whose every thread blocks
// them. Each case runs in a child process of its own, whose only thread is
// the forking one, so the signal cannot land on a thread that does not block it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/util/signals/stop_signals.h"

namespace {

// The child's exit code: the signal the watch heard, 0 when none came within 10 s.
int HeardInAChild(int sig) {
  const pid_t pid = fork();
  if (pid == 0) {
    platform::util::BlockStopSignals();
    std::atomic<int> heard{0};
    platform::util::TStopSignalWatch watch([&](int s) { heard = s; });
    kill(getpid(), sig);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heard == 0 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    _exit(heard.load());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

TEST(StopSignals, TermAndIntReachTheWatchAndEndNothing) {
  for (int sig : {SIGTERM, SIGINT}) EXPECT_EQ(HeardInAChild(sig), sig) << strsignal(sig);
}
