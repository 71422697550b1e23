/*
 * Downloads map tiles on worker threads and keeps the decoded pictures for the painting thread.
 * Pede() queues requests, a worker fetches and decodes each, and the result is posted to the event
 * loop, where Chegou() stores it and calls the listener. The queue and the set of tiles in
 * progress are guarded by the mutex; the cache and the failed set are not, so the public methods
 * belong on the event loop's thread.
 */
#include "platform/maps/tile_cache.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/http/http_client.h"

namespace platform::maps {
namespace {

void Troca(std::string& s, const std::string& de, const std::string& para) {
  // The search resumes behind the inserted text, so a replacement is never itself searched.
  for (size_t i = s.find(de); i != std::string::npos; i = s.find(de, i + para.size())) s.replace(i, de.size(), para);
}

}  // namespace

TMosaicos::TMosaicos() = default;

TMosaicos::~TMosaicos() {
  {
    std::lock_guard<std::mutex> g(lock_);
    parar_ = true;
    for (auto* c : clientes_) c->Abort();
  }
  cv_.notify_all();
  // Joined before vivo_ is reset, because the workers copy it without holding the lock.
  for (auto& w : workers_) w.join();
  vivo_.reset();  // arrivals left queued find nobody
}

void TMosaicos::SetEndereco(std::string modelo, std::string userAgent, int tempoLimiteMs) {
  if (modelo == modelo_) return;
  modelo_ = std::move(modelo);
  cache_.clear();
  ordem_.clear();
  falhos_.clear();
  std::lock_guard<std::mutex> g(lock_);
  // Fetches still under way carry the old number, by which Chegou() drops their results.
  ++geracao_;
  userAgent_ = std::move(userAgent);
  tempoLimiteMs_ = tempoLimiteMs;
  fila_.clear();
  emCurso_.clear();
}

std::string TMosaicos::Url(const TMosaicoId& t) const {
  std::string u = modelo_;
  Troca(u, "{z}", std::to_string(t.z));
  Troca(u, "{x}", std::to_string(t.x));
  Troca(u, "{y}", std::to_string(t.y));
  return u;
}

const QImage* TMosaicos::Mosaico(const TMosaicoId& t) const {
  auto it = cache_.find(t.Chave());
  return it == cache_.end() ? nullptr : &it->second;
}

void TMosaicos::Pede(const std::vector<TMosaicoId>& visiveis) {
  if (!Ativo()) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    // What is still waiting was for an earlier drawing.
    for (const auto& p : fila_) emCurso_.erase(p.chave);
    fila_.clear();
    for (const auto& t : visiveis) {
      const uint64_t k = t.Chave();
      // The last test also skips a tile listed twice, as happens when the view spans more than one
      // world width.
      if (cache_.count(k) || falhos_.count(k) || emCurso_.count(k)) continue;
      fila_.push_back({k, geracao_, Url(t)});
      emCurso_.insert(k);
    }
    if (fila_.empty()) return;
  }
  // Two connections at most, as public tile servers ask.
  while (workers_.size() < 2) workers_.emplace_back([this] { Trabalha(); });
  cv_.notify_all();
}

size_t TMosaicos::EmCurso() const {
  std::lock_guard<std::mutex> g(lock_);
  return emCurso_.size();
}

void TMosaicos::Trabalha() {
  http::THttpClient cli;
  std::unique_lock<std::mutex> g(lock_);
  clientes_.push_back(&cli);
  for (;;) {
    cv_.wait(g, [this] { return parar_ || !fila_.empty(); });
    if (parar_) break;
    TPedido p = std::move(fila_.front());
    fila_.pop_front();
    http::THttpRequest req;
    req.URL = p.url;
    req.UserAgent = userAgent_;
    req.Timeouts = {tempoLimiteMs_, tempoLimiteMs_, tempoLimiteMs_};
    // Released for the download, so that painting never waits for the network.
    g.unlock();
    const http::THttpResponse r = cli.Execute(req);
    QImage img;
    // Any other reply leaves the picture null, which Chegou() records as a failure.
    if (r.Ok() && r.StatusCode == 200) img.loadFromData(reinterpret_cast<const uchar*>(r.Body.data()), static_cast<int>(r.Body.size()));
    std::weak_ptr<bool> vivo = vivo_;
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app,
          [this, vivo, p, img = std::move(img)]() mutable {
            if (vivo.lock()) Chegou(p.geracao, p.chave, std::move(img));
          },
          Qt::QueuedConnection);
    g.lock();
  }
  // The client is a local of this thread, so its pointer must leave the list before it is
  // destroyed.
  std::erase(clientes_, &cli);
}

void TMosaicos::Chegou(uint64_t geracao, uint64_t chave, QImage img) {
  {
    std::lock_guard<std::mutex> g(lock_);
    if (geracao != geracao_) return;
    emCurso_.erase(chave);
  }
  if (img.isNull()) {
    falhos_.insert(chave);
  } else {
    cache_[chave] = std::move(img);
    ordem_.push_back(chave);
    // Eviction goes by arrival, not by last use.
    if (ordem_.size() > kGuardados) {
      cache_.erase(ordem_.front());
      ordem_.pop_front();
    }
  }
  // Called without the lock, since the listener may call methods that take it.
  if (OnChegou) OnChegou();
}

}  // namespace platform::maps
