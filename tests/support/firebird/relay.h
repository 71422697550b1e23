#pragma once
// A TCP relay on 127.0.0.1 in front of the private Firebird server, that cuts
// a connection at a chosen step of the wire protocol: as the client sends that
// step, the relay either drops the connection without passing it on, or passes
// it on, waits for the server's answer and drops the connection instead of
// relaying the answer (the server has done the step; the client never learns).
// The server must run without wire encryption (FirebirdServer::Start(false)),
// so that the relay can read the steps.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

enum class TPasso { Prepare, Execute, Fetch, Commit };

class DatabaseRelay {
public:
  explicit DatabaseRelay(int serverPort);
  ~DatabaseRelay();
  DatabaseRelay(const DatabaseRelay&) = delete;
  DatabaseRelay& operator=(const DatabaseRelay&) = delete;

  bool Start();
  std::string Host() const { return "127.0.0.1/" + std::to_string(port_); }

  // The next `passo` sent by any client cuts its connection: after the
  // server's answer (`depoisDaResposta`) or before the server sees it. A
  // commit is cut only on a connection that prepared an insert, update or
  // delete since its last commit.
  void Corta(TPasso passo, bool depoisDaResposta);
  void Desarma();
  // Whether the cut armed last happened.
  bool Cortou() const { return cortou_; }
  // While set, new connections are closed as they come (the server out of reach).
  void Recusa(bool recusa) { recusa_ = recusa; }

private:
  void Loop();

  int serverPort_;
  int port_ = 0;
  int listen_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false}, recusa_{false}, cortou_{false};
  std::mutex mutex_;
  bool armado_ = false, depois_ = false;
  TPasso passo_ = TPasso::Commit;
};

}  // namespace test_support
