/*
 * Gives the test process private folders for the embedded engine and runs Firebird servers and a
 * second client as child processes. FirebirdProcess is created before the first test and sets the
 * environment variables the engine reads. FirebirdServer::Start finds or downloads the server
 * binary, writes a configuration, creates a security database and then launches; Halt and Resume
 * reuse what Start stored, while Stop also deletes the folders. OtherWorkstation is followed
 * through the words its program prints to a log.
 */
#include "support/firebird/firebird_test.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "support/fake_authority/process.h"

namespace fs = std::filesystem;

namespace test_support {

namespace {

// SetUp runs before the first test, so the variables are in place before a test can touch the
// engine.
class Environment : public ::testing::Environment {
public:
  void SetUp() override { FirebirdProcess::Instance(); }
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Binding to port 0 lets the kernel choose, and getsockname tells which port it took. The socket
// is closed again because the server has to bind that port itself.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  close(s);
  return port;
}

// A completed connect is the test. It shows that something listens on the port, not that a login
// would work.
bool PortOpen(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

std::string RandomPassword() {
  static const char chars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device rd;
  std::string s;
  // sizeof counts the closing NUL, so one is taken off to keep it out of the password. Letters and
  // digits alone also let the password stand in a quoted SQL string without escaping.
  for (int i = 0; i < 20; ++i) s.push_back(chars[rd() % (sizeof chars - 1)]);
  return s;
}

// The server binary: extracted from the Debian package (never installed as a
// service), by the install script or, failing that, into the build folder.
std::string ServerBinary(std::string& why) {
  // The second folder is also where the download below is unpacked, so a later run finds the
  // binary here and needs no network.
  for (const char* dir : {DUNEL_FBSERVER_DIR, DUNEL_FBSERVER_CACHE}) {
    std::string bin = std::string(dir) + "/usr/sbin/firebird";
    if (fs::exists(bin)) return bin;
  }
  std::string cache = DUNEL_FBSERVER_CACHE;
  fs::create_directories(cache);
  std::string log = cache + "/download.log";
  std::string deb;
  int rc = RunProgram({"/bin/sh", "-c", "cd '" + cache + "' && apt-get download firebird3.0-server"}, log);
  // The package is found by its extension because apt-get puts the version into the file name.
  for (auto& e : fs::directory_iterator(cache))
    if (e.path().extension() == ".deb") deb = e.path().string();
  if (rc != 0 || deb.empty()) { why = "apt-get download firebird3.0-server failed: " + ReadFile(log); return {}; }
  if (RunProgram({"/usr/bin/dpkg-deb", "-x", deb, cache}, log) != 0) { why = "dpkg-deb failed: " + ReadFile(log); return {}; }
  std::string bin = cache + "/usr/sbin/firebird";
  if (!fs::exists(bin)) { why = "no server binary in " + deb; return {}; }
  return bin;
}

}  // namespace

FirebirdProcess& FirebirdProcess::Instance() {
  // Built on first use and destroyed at normal program exit, which is when the engine is shut down
  // and the folder removed.
  static FirebirdProcess p;
  return p;
}

FirebirdProcess::FirebirdProcess() {
  folder_ = MakeTempFolder("dunel-fb");
  fs::create_directories(folder_ + "/lock");
  fs::create_directories(folder_ + "/tmp");
  setenv("FIREBIRD_LOCK", (folder_ + "/lock/").c_str(), 1);
  setenv("FIREBIRD_TMP", (folder_ + "/tmp").c_str(), 1);
  setenv("ISC_USER", "SYSDBA", 1);
}

FirebirdProcess::~FirebirdProcess() {
  // The engine goes first because it may still hold files in the folder removed below. The
  // error_code form keeps a failed removal from throwing out of the destructor.
  platform::db::ShutdownEngine();
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::string FirebirdProcess::NewFolder(const std::string& prefix) const { return MakeTempFolder(prefix, folder_); }

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer() { Stop(); }

// The order matters: the port goes into the configuration, the configuration names the security
// database, and that database must hold SYSDBA before the server starts. A failure leaves its
// reason in why_, and folders already made remain until Stop.
bool FirebirdServer::Start(bool wireCrypt) {
  std::string bin = ServerBinary(why_);
  if (bin.empty()) return false;
  folder_ = MakeTempFolder("dunel-fbsrv");
  data_ = folder_ + "/data";
  std::string root = folder_ + "/root", lock = folder_ + "/lock/", tmp = folder_ + "/tmp";
  for (auto& d : {data_, root, lock, tmp}) fs::create_directories(d);
  std::string lib = FIREBIRD_LIB_DIR;
  // The root folder is private so that it can hold its own configuration, while plugins and
  // messages are linked from the installed library. Items this machine lacks are skipped.
  for (const char* item : {"plugins", "intl", "UDF", "firebird.msg", "plugins.conf"})
    if (fs::exists(lib + "/" + item)) fs::create_symlink(lib + "/" + item, root + "/" + item);
  std::ofstream(root + "/databases.conf") << "";
  port_ = FreePort();
  std::ofstream(root + "/firebird.conf") << "RemoteBindAddress = 127.0.0.1\n"
                                         << "RemoteServicePort = " << port_ << "\n"
                                         << "SecurityDatabase = " << folder_ << "/security3.fdb\n"
                                         << "TempDirectories = " << tmp << "\n"
                                         << "ServerMode = Super\n"
                                         << "WireCrypt = " << (wireCrypt ? "Enabled" : "Disabled") << "\n";
  password_ = RandomPassword();
  std::vector<std::string> env = {"FIREBIRD=" + root, "FIREBIRD_LOCK=" + lock, "FIREBIRD_TMP=" + tmp};
  std::string log = folder_ + "/setup.log";
  std::ofstream(folder_ + "/create.sql") << "create database '" << folder_ << "/security3.fdb';\n";
  std::ofstream(folder_ + "/user.sql") << "create user SYSDBA password '" << password_ << "' using plugin Srp;\ncommit;\n";
  // Both paths lack a host name, so isql opens the file through the embedded engine with no server
  // running yet. The user is added only if creating the database succeeded.
  if (RunProgram({"/usr/bin/isql-fb", "-q", "-i", folder_ + "/create.sql"}, log, env) != 0 ||
      RunProgram({"/usr/bin/isql-fb", "-q", "-user", "SYSDBA", "-i", folder_ + "/user.sql", folder_ + "/security3.fdb"},
                 log, env) != 0) {
    why_ = "security database: " + ReadFile(log);
    return false;
  }
  // Kept so that Resume can launch the same binary with the same environment.
  bin_ = bin;
  env_ = env;
  if (!Launch()) {
    Stop();
    return false;
  }
  return true;
}

// Starts the process and polls until its port accepts a connection. On a timeout pid_ stays set,
// so the child still has to be ended with Halt or Stop.
bool FirebirdServer::Launch() {
  pid_ = StartProgram({bin_}, folder_ + "/server.out", env_);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!PortOpen(port_)) {
    if (std::chrono::steady_clock::now() > until) {
      why_ = "server did not listen: " + ReadFile(folder_ + "/server.out");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Leaves the folders, port and password alone, so databases survive and Resume can bring the
// server back under the same address.
void FirebirdServer::Halt() {
  if (pid_ > 0) {
    StopProgram(pid_, 5000);
    pid_ = 0;
  }
}

bool FirebirdServer::Resume() {
  // The old process has let the port go before the new one binds it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (PortOpen(port_) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Launch();
}

bool FirebirdServer::Restart() {
  Halt();
  return Resume();
}

void FirebirdServer::Stop() {
  if (pid_ > 0) {
    StopProgram(pid_, 5000);
    pid_ = 0;
  }
  // Done after the process has ended, so it no longer writes there. Clearing the name makes a
  // second Stop do nothing.
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
  }
}

bool OtherWorkstation::Start(const std::string& address, const std::string& password, int connections) {
  // Ends a child from an earlier Start, whose pid would otherwise be overwritten and never reaped.
  Stop();
  const std::string log = FirebirdProcess::Instance().NewFolder("estacao") + "/estacao.log";
  pid_ = StartProgram({DUNEL_OUTRA_ESTACAO, address, std::to_string(connections)}, log,
                      {"ISC_USER=SYSDBA", "ISC_PASSWORD=" + password});
  // 600 rounds of 100 ms make the one minute limit, not counting the time spent reading the log.
  for (int i = 0; i < 600; ++i) {
    const std::string out = ReadFile(log);
    // These words are what the program prints on success and on failure. The log is in a new
    // folder for each Start, so output of an earlier run cannot match.
    if (out.find("conectado") != std::string::npos) return true;
    if (out.find("erro") != std::string::npos) {
      why_ = out;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (why_.empty()) why_ = "the other workstation did not attach: " + ReadFile(log);
  Stop();
  return false;
}

void OtherWorkstation::Stop() {
  if (pid_ > 0) StopProgram(pid_);
  // Zero marks that no child is running, so the destructor can call this again after an explicit
  // Stop.
  pid_ = 0;
}

}  // namespace test_support
