#pragma once
// Map tiles from a tile server: the address has {z}, {x} and {y} in it, the
// usual numbering of 256-pixel Web Mercator tiles. Tiles are fetched over
// HTTP by two worker threads (the window keeps painting) and kept in memory;
// an arrival is reported on the thread of the Qt event loop. A tile that
// failed is not asked for again while the address stays the same.
#include <QImage>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform::http {
class THttpClient;
}

namespace platform::maps {

struct TMosaicoId {
  int z = 0, x = 0, y = 0;
  uint64_t Chave() const { return (uint64_t(z) << 56) | (uint64_t(uint32_t(x)) << 28) | uint32_t(y); }
};

class TMosaicos {
public:
  TMosaicos();
  ~TMosaicos();  // ends the fetches and awaits the workers
  TMosaicos(const TMosaicos&) = delete;
  TMosaicos& operator=(const TMosaicos&) = delete;

  // A new address drops what was kept. Empty: no tiles.
  void SetEndereco(std::string modelo, std::string userAgent, int tempoLimiteMs);
  bool Ativo() const { return !modelo_.empty(); }
  // The address of one tile.
  std::string Url(const TMosaicoId& t) const;

  // The tile when it is here; otherwise null.
  const QImage* Mosaico(const TMosaicoId& t) const;
  // The tiles a drawing needs now: those missing are asked for, in this
  // order, in place of what was still waiting.
  void Pede(const std::vector<TMosaicoId>& visiveis);
  // Called on the event loop's thread after a tile arrived.
  std::function<void()> OnChegou;
  // Tiles asked for whose arrival the event loop has not handled yet.
  size_t EmCurso() const;

private:
  void Trabalha();
  void Chegou(uint64_t geracao, uint64_t chave, QImage img);

  struct TPedido {
    uint64_t chave, geracao;
    std::string url;
  };
  static constexpr size_t kGuardados = 256;  // about 64 MB of pictures at most
  std::string modelo_;
  std::unordered_map<uint64_t, QImage> cache_;
  std::deque<uint64_t> ordem_;  // the oldest kept goes first
  std::set<uint64_t> falhos_;

  // Shared with the workers, under lock_.
  mutable std::mutex lock_;
  std::condition_variable cv_;
  std::string userAgent_;
  int tempoLimiteMs_ = 15000;
  std::deque<TPedido> fila_;
  std::set<uint64_t> emCurso_;                          // queued or being fetched
  std::vector<http::THttpClient*> clientes_;
  uint64_t geracao_ = 0;
  bool parar_ = false;
  std::vector<std::thread> workers_;
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace platform::maps
