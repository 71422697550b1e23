#pragma once
// Child processes and temporary folders for the test helpers. Programs are
// started without a shell, so no argument is ever read as a command.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace test_support {

// A new empty folder named prefix + a random part, below `parent` (by default
// the system's temporary folder).
std::string MakeTempFolder(const std::string& prefix, const std::string& parent = {});

// Starts `argv` with stdin from /dev/null and stdout and stderr appended to
// `logFile`; `extraEnv` are "NAME=value" entries added to the environment.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& logFile,
                   const std::vector<std::string>& extraEnv = {});
// Runs to the end; the exit status (-1 when it did not exit normally).
int RunProgram(const std::vector<std::string>& argv, const std::string& logFile,
               const std::vector<std::string>& extraEnv = {});
// SIGTERM, then SIGKILL after `graceMs`; always reaps the child.
void StopProgram(pid_t pid, int graceMs = 3000);

std::string ReadFile(const std::string& path);

}  // namespace test_support
