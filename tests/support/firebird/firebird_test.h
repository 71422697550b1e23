#pragma once
// Firebird for tests: every test process gets its own lock and temporary
// folders for the embedded engine, and a private server can be started on
// 127.0.0.1 with its own configuration and security database.
#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

// Sets FIREBIRD_LOCK, FIREBIRD_TMP and ISC_USER for this process before the
// engine is first used, and shuts the engine down before removing them.
// Registered once per test program as a GoogleTest environment.
class FirebirdProcess {
public:
  static FirebirdProcess& Instance();
  const std::string& Folder() const { return folder_; }
  // A fresh folder for one test below the process folder.
  std::string NewFolder(const std::string& prefix) const;
  ~FirebirdProcess();

private:
  FirebirdProcess();
  std::string folder_;
};

// A Firebird 3 SuperServer of our own on 127.0.0.1 and a free port, running as
// a child process; stopped by its process id.
class FirebirdServer {
public:
  FirebirdServer();
  ~FirebirdServer();
  FirebirdServer(const FirebirdServer&) = delete;
  FirebirdServer& operator=(const FirebirdServer&) = delete;

  // False (with Why()) when the server binary cannot be had on this machine.
  // Without `wireCrypt` the traffic goes in clear (for DatabaseRelay).
  bool Start(bool wireCrypt = true);
  void Stop();
  // Stops the server process and starts it again on the same port and
  // folders, as an office's server restarted under open workstations.
  bool Restart();
  // The same in two steps, the server down in between.
  void Halt();
  bool Resume();
  const std::string& Why() const { return why_; }

  std::string Host() const { return "127.0.0.1/" + std::to_string(port_); }
  int Port() const { return port_; }
  const std::string& Password() const { return password_; }  // SYSDBA's
  // A folder that the server may write databases into.
  const std::string& DataFolder() const { return data_; }
  // The environment a client process needs: ISC_USER and ISC_PASSWORD.
  std::string EnvUser() const { return "ISC_USER=SYSDBA"; }
  std::string EnvPassword() const { return "ISC_PASSWORD=" + password_; }

private:
  bool Launch();

  std::string folder_, data_, password_, why_, bin_;
  std::vector<std::string> env_;
  int port_ = 0;
  pid_t pid_ = 0;
};

// Another workstation attached to a database: the program `outra_estacao`
// (so the engine names another process) holding `connections` connections
// until Stop() or the end of the object.
class OtherWorkstation {
public:
  OtherWorkstation() = default;
  ~OtherWorkstation() { Stop(); }
  OtherWorkstation(const OtherWorkstation&) = delete;
  OtherWorkstation& operator=(const OtherWorkstation&) = delete;

  // False (with Why()) when it could not attach within a minute.
  bool Start(const std::string& address, const std::string& password, int connections = 1);
  void Stop();
  const std::string& Why() const { return why_; }
  // The program's file name, as the engine reports its process.
  static std::string Program() { return "outra_estacao"; }

private:
  pid_t pid_ = 0;
  std::string why_;
};

}  // namespace test_support
