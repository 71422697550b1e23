#include "support/firebird/relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <vector>

namespace test_support {

namespace {

// Operation codes of the Firebird wire protocol (a big-endian word opening
// each packet) for the steps the relay cuts, and the sizes of the packets the
// client library sends deferred in front of a step.
constexpr uint32_t kCommit = 30, kExecute = 63, kFetch = 65, kPrepare = 68, kExecute2 = 76;
constexpr uint32_t kAllocate = 62, kFree = 67;

uint32_t Word(const std::vector<char>& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The step a client's packet carries, after the deferred packets before it.
uint32_t Step(const std::vector<char>& b) {
  size_t at = 0;
  for (;;) {
    const uint32_t op = Word(b, at);
    if (op == kAllocate) at += 8;
    else if (op == kFree) at += 12;
    else return op;
  }
}

// Whether a prepare carries a statement that writes (its text travels in clear).
bool Writes(const std::vector<char>& b) {
  std::string text(b.begin(), b.end());
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* w : {"INSERT ", "UPDATE ", "DELETE "})
    if (text.find(w) != std::string::npos) return true;
  return false;
}

bool Matches(TPasso passo, uint32_t op) {
  switch (passo) {
    case TPasso::Prepare: return op == kPrepare;
    case TPasso::Execute: return op == kExecute || op == kExecute2;
    case TPasso::Fetch: return op == kFetch;
    case TPasso::Commit: return op == kCommit;
  }
  return false;
}

bool SendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Reads what the server answers, until it has been quiet for a moment (a
// step sent with deferred packets gets one answer for each), at most 10 s.
void SwallowAnswer(int server) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool got = false;
  char buf[65536];
  while (std::chrono::steady_clock::now() < limit) {
    pollfd p{server, POLLIN, 0};
    if (::poll(&p, 1, got ? 150 : 1000) <= 0) {
      if (got) return;
      continue;
    }
    if (::recv(server, buf, sizeof buf, 0) <= 0) return;
    got = true;
  }
}

}  // namespace

DatabaseRelay::DatabaseRelay(int serverPort) : serverPort_(serverPort) {}

DatabaseRelay::~DatabaseRelay() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listen_ >= 0) ::close(listen_);
}

bool DatabaseRelay::Start() {
  listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listen_ < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0 ||
      ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return false;
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void DatabaseRelay::Corta(TPasso passo, bool depoisDaResposta) {
  std::lock_guard<std::mutex> lock(mutex_);
  passo_ = passo;
  depois_ = depoisDaResposta;
  armado_ = true;
  cortou_ = false;
}

void DatabaseRelay::Desarma() {
  std::lock_guard<std::mutex> lock(mutex_);
  armado_ = false;
}

void DatabaseRelay::Loop() {
  struct Par {
    int client, server;
    bool escreveu = false;  // a statement that writes prepared since the last commit
  };
  std::vector<Par> pares;
  const auto fecha = [](Par& p) {
    ::close(p.client);
    ::close(p.server);
    p.client = p.server = -1;
  };
  std::vector<char> buf(1 << 16);
  while (!stop_) {
    std::vector<pollfd> fds{{listen_, POLLIN, 0}};
    for (const Par& p : pares) {
      fds.push_back({p.client, POLLIN, 0});
      fds.push_back({p.server, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
    const size_t vistos = pares.size();  // the pairs polled; one accepted now waits for the next round
    if (fds[0].revents & POLLIN) {
      const int c = ::accept(listen_, nullptr, nullptr);
      if (c >= 0 && recusa_) {
        ::close(c);
      } else if (c >= 0) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(serverPort_));
        if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          pares.push_back({c, s});
        } else {
          ::close(c);
          if (s >= 0) ::close(s);
        }
      }
    }
    for (size_t i = 0; i < vistos; ++i) {
      Par& p = pares[i];
      const short fromClient = fds[1 + 2 * i].revents, fromServer = fds[2 + 2 * i].revents;
      if (fromServer & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(p.server, buf.data(), buf.size(), 0);
        if (n <= 0 || !SendAll(p.client, buf.data(), static_cast<size_t>(n))) {
          fecha(p);
          continue;
        }
      }
      if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(p.client, buf.data(), buf.size(), 0);
        if (n <= 0) {
          fecha(p);
          continue;
        }
        std::vector<char> chunk(buf.begin(), buf.begin() + n);
        const uint32_t op = Step(chunk);
        if (op == kPrepare) p.escreveu = p.escreveu || Writes(chunk);
        bool corta = false, depois = false;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // A commit cut is one of work that wrote, never the driver's own end of a read.
          if (armado_ && Matches(passo_, op) && (op != kCommit || p.escreveu)) {
            corta = true;
            depois = depois_;
            armado_ = false;
          }
        }
        if (corta) {
          if (depois && SendAll(p.server, chunk.data(), chunk.size())) SwallowAnswer(p.server);
          cortou_ = true;  // before the client, woken by the close, asks
          fecha(p);
          continue;
        }
        if (op == kCommit) p.escreveu = false;
        if (!SendAll(p.server, chunk.data(), chunk.size())) fecha(p);
      }
    }
    std::erase_if(pares, [](const Par& p) { return p.client < 0; });
  }
  for (Par& p : pares) fecha(p);
}

}  // namespace test_support
