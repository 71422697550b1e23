#pragma once
// Workstations on one private server, each a worker program of its own: the
// server's database seeded through SYSDBA, the workers started at once with
// their own lock folders and released together by a file, and the worker's
// side of that start and of its end.
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "data/scripted_ui.h"
#include "platform/db/connection.h"
#include "support/fake_authority/process.h"
#include "support/firebird/firebird_test.h"

namespace issuing_test {

// The private server's database as SYSDBA, for the rows the workstations work on.
inline platform::db::TConnectionParams ComoSysdba(const test_support::FirebirdServer& server,
                                                  platform::db::TConnectionParams p) {
  p.user = "SYSDBA";
  p.password = server.Password();
  return p;
}

struct TEstacao {
  bool ok = false;    // exited with 0
  std::string saida;  // what it printed, both streams
};

// Starts one worker per argument list, all at once, with the server's
// credentials; creating the file `go` releases them together. Waits for all.
inline std::vector<TEstacao> RodaEstacoes(test_support::FirebirdServer& server, const std::string& nome,
                                          const std::vector<std::vector<std::string>>& argumentos,
                                          const std::string& go) {
  std::vector<pid_t> pid;
  std::vector<std::string> out;
  for (size_t i = 0; i < argumentos.size(); ++i) {
    out.push_back(server.DataFolder() + "/" + nome + std::to_string(i) + ".out");
    const std::string lock = server.DataFolder() + "/lock-" + nome + std::to_string(i) + "/";
    std::filesystem::create_directories(lock);
    const std::vector<std::string> e = {server.EnvUser(), server.EnvPassword(), "FIREBIRD_LOCK=" + lock};
    pid.push_back(test_support::StartProgram(argumentos[i], out[i], e));
  }
  std::ofstream(go) << "go";
  std::vector<TEstacao> r(pid.size());
  for (size_t i = 0; i < pid.size(); ++i) {
    int status = 0;
    waitpid(pid[i], &status, 0);
    r[i].ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r[i].saida = test_support::ReadFile(out[i]);
  }
  return r;
}

// The worker's side: waits, a minute at the most, for the file that releases every workstation.
inline void EsperaLargada(const std::string& go) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(go) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The worker's end: a message the scripted screens showed fails it too.
inline int FimDaEstacao(const data_test::ScriptedUI& ui, int rc) {
  for (auto& s : ui.shown) std::cerr << "shown: " << s << "\n";
  return ui.shown.empty() ? rc : 1;
}

}  // namespace issuing_test
