#pragma once
// Helpers of the services tests: the loopback servers of
// support/loopback_servers.py, an application object for queued calls, and
// an event loop run until a condition holds (bounded).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "support/command.h"
#include "support/fake_authority/process.h"
#include "support/temp_dir.h"

namespace services_test {

inline QCoreApplication& App() {
  static int argc = 1;
  static char nome[] = "services_tests";
  static char* argv[] = {nome, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                              : new QCoreApplication(argc, argv);
  return *app;
}

// Runs the event loop until `ok` holds or `ms` pass; the last value of `ok`.
inline bool Espera(const std::function<bool()>& ok, int ms = 60000) {
  auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!ok()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline std::string Le(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One server of loopback_servers.py, stopped with the object.
class TServidor {
public:
  TServidor(const std::string& pasta, std::vector<std::string> args) : pasta_(pasta) {
    std::string portFile = pasta + "/port";
    std::vector<std::string> argv = {SERVICES_PYTHON3, SERVICES_SERVERS_SCRIPT};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--port-file");
    argv.push_back(portFile);
    log_ = pasta + "/server.log";
    pid_ = test_support::StartProgram(argv, log_);
    auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(portFile)) {
      if (std::chrono::steady_clock::now() > fim) {
        test_support::StopProgram(pid_);
        throw std::runtime_error("server did not start: " + Le(log_));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    port_ = std::stoi(Le(portFile));
  }
  ~TServidor() { test_support::StopProgram(pid_, 1000); }
  int Port() const { return port_; }
  std::string Log() const { return Le(log_); }

private:
  std::string pasta_, log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Output of a command line (stdout and stderr).
inline std::string Saida(const std::string& cmd) { return test_support::RunShell(cmd).output; }

}  // namespace services_test
