/*
 * Starts, awaits and ends child processes with posix_spawn and waitpid, and holds the small file
 * helpers used around them. StartProgram hands the caller a bare pid, which must be reaped once,
 * by StopProgram or by the caller's own waitpid; RunProgram covers both halves in one blocking
 * call. The children's output goes to a log file that callers can read back with ReadFile to
 * explain a failure.
 */
#include "support/fake_authority/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {

std::string MakeTempFolder(const std::string& prefix, const std::string& parent) {
  std::filesystem::path base = parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
  std::string tmpl = (base / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's inside the buffer itself, so tmpl holds the real folder name
  // afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed for " + tmpl);
  return tmpl;
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::string& logFile,
                   const std::vector<std::string>& extraEnv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  for (const auto& e : extraEnv) envStore.push_back(e);
  std::vector<char*> env;
  // Pointers are taken only once envStore is complete, since adding to it could move the strings
  // and leave them dangling.
  for (auto& e : envStore) env.push_back(e.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Must follow the open of descriptor 1: stderr becomes a copy of it, so both streams share one
  // file position.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("could not start " + argv[0]);
  return pid;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& logFile,
               const std::vector<std::string>& extraEnv) {
  pid_t pid = StartProgram(argv, logFile, extraEnv);
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so only that error is retried.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StopProgram(pid_t pid, int graceMs) {
  if (pid <= 0) return;
  int status = 0;
  // Reaps a child that has already ended, and then no signal is sent.
  if (waitpid(pid, &status, WNOHANG) == pid) return;
  kill(pid, SIGTERM);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this wait needs no time limit.
  waitpid(pid, &status, 0);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace test_support
