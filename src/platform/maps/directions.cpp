/*
 * Works out driving routes by asking a geocoder for the position of each address and a routing
 * server for the way between them. Calcula does the whole request and is shared by Executa, which
 * blocks, and Inicia, which runs it on a worker thread. The worker leaves its outcome in saida_
 * and Entrega takes it up on the main thread, through a queued Qt call or through Aguarda. lock_
 * guards saida_ and cliente_, and the atomic cancelado_ carries a cancellation to the worker.
 */
#include "platform/maps/directions.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QMetaObject>
#include <QUrl>

#include "platform/http/http_client.h"

namespace platform::maps {
namespace {

// The reply puts longitude first and TLatLng latitude first, so the two are swapped: [-46.6,
// -23.5] becomes {-23.5, -46.6}. Short or non-numeric arrays give nullopt.
std::optional<TLatLng> Posicao(const QJsonValue& v) {
  const QJsonArray a = v.toArray();  // [lng, lat]
  if (a.size() < 2 || !a[0].isDouble() || !a[1].isDouble()) return std::nullopt;
  return TLatLng{a[1].toDouble(), a[0].toDouble()};
}

std::string Direcao(const QString& m) {
  if (m == "right") return "à direita";
  if (m == "left") return "à esquerda";
  if (m == "slight right") return "levemente à direita";
  if (m == "slight left") return "levemente à esquerda";
  if (m == "sharp right") return "acentuadamente à direita";
  if (m == "sharp left") return "acentuadamente à esquerda";
  if (m == "uturn") return "em retorno";
  // "straight" and unknown modifiers come out empty, which Instrucao turns into "Siga" instead of
  // "Vire".
  return {};
}

// The engine gives the manoeuvre, not a sentence: say it as a driver reads it.
std::string Instrucao(const QJsonObject& passo) {
  // A missing object or field reads as empty in Qt's JSON classes, so an incomplete step still
  // gets a sentence, at least "Continue".
  const QJsonObject man = passo.value("maneuver").toObject();
  const QString tipo = man.value("type").toString();
  const std::string dir = Direcao(man.value("modifier").toString());
  const std::string via = passo.value("name").toString().toStdString();
  const std::string em = via.empty() ? std::string() : " em " + via;
  if (tipo == "depart") return via.empty() ? "Siga em frente" : "Siga por " + via;
  if (tipo == "arrive") return "Chegada ao destino";
  if (tipo == "roundabout" || tipo == "rotary") return "Entre na rotatória" + (via.empty() ? "" : " e saia em " + via);
  // A turn with modifier "right" into Rua A reads "Vire à direita em Rua A".
  if (tipo == "turn" || tipo == "end of road" || tipo == "fork" || tipo == "on ramp" || tipo == "off ramp")
    return dir.empty() ? "Siga" + em : "Vire " + dir + em;
  return "Continue" + em;
}

}  // namespace

// Leg distances are in metres: legs of 1500 and 2500 give 4.0.
double TRotaCalculada::DistanciaKm() const {
  double m = 0;
  for (const auto& t : trechos) m += t.distancia;
  return m / 1000.0;
}

// Takes the first hit only. An empty array, which is how the server says nothing was found, gives
// nullopt just as broken JSON does.
std::optional<TLatLng> LeNominatim(const std::string& json) {
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
  if (!doc.isArray() || doc.array().isEmpty()) return std::nullopt;
  const QJsonObject o = doc.array().first().toObject();
  bool okLat = false, okLng = false;
  // The server sends the coordinates as JSON strings, so they are read as text and then converted;
  // the flags tell a real 0 from a failed conversion.
  const double lat = o.value("lat").toString().toDouble(&okLat);
  const double lng = o.value("lon").toString().toDouble(&okLng);
  if (!okLat || !okLng) return std::nullopt;
  return TLatLng{lat, lng};
}

// Reads routes, their legs and the steps of the legs. Unreadable line points are left out, routes
// without legs are dropped, and nullopt means no usable route. The addresses and via points are
// not in the reply; Calcula adds them.
std::optional<std::vector<TRotaCalculada>> LeOSRM(const std::string& json) {
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
  if (!doc.isObject() || doc.object().value("code").toString() != "Ok") return std::nullopt;
  std::vector<TRotaCalculada> rotas;
  for (const QJsonValue& rv : doc.object().value("routes").toArray()) {
    const QJsonObject r = rv.toObject();
    TRotaCalculada rota;
    for (const QJsonValue& c : r.value("geometry").toObject().value("coordinates").toArray())
      if (auto p = Posicao(c)) rota.linha.push_back(*p);
    for (const QJsonValue& lv : r.value("legs").toArray()) {
      const QJsonObject l = lv.toObject();
      TTrecho t;
      t.distancia = l.value("distance").toDouble();
      for (const QJsonValue& sv : l.value("steps").toArray()) {
        const QJsonObject s = sv.toObject();
        TPassoRota p;
        p.distancia = s.value("distance").toDouble();
        p.instrucoes = Instrucao(s);
        if (auto ini = Posicao(s.value("maneuver").toObject().value("location"))) p.inicio = *ini;
        const QJsonArray g = s.value("geometry").toObject().value("coordinates").toArray();
        auto fim = g.isEmpty() ? std::nullopt : Posicao(g.last());
        // A step without a readable line ends where it starts.
        p.fim = fim ? *fim : p.inicio;
        t.passos.push_back(std::move(p));
      }
      if (!t.passos.empty()) t.fim = t.passos.back().fim;
      rota.trechos.push_back(std::move(t));
    }
    if (!rota.trechos.empty()) rotas.push_back(std::move(rota));
  }
  if (rotas.empty()) return std::nullopt;
  return rotas;
}

// The three list methods return false and change nothing for an index they cannot act on, such as
// moving the first point up.
bool TDirecoes::ApagaPonto(size_t i) {
  if (i >= pontos_.size()) return false;
  pontos_.erase(pontos_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

bool TDirecoes::SobePonto(size_t i) {
  if (i == 0 || i >= pontos_.size()) return false;
  std::swap(pontos_[i], pontos_[i - 1]);
  return true;
}

bool TDirecoes::DescePonto(size_t i) {
  if (i + 1 >= pontos_.size()) return false;
  std::swap(pontos_[i], pontos_[i + 1]);
  return true;
}

namespace {

// Holds references only, so it must not outlive the call that built it. Executa and Inicia fill it
// differently, which lets Calcula work without touching the TDirecoes object.
struct TCtx {
  const TMapasConfig& config;
  http::THttpClient& cli;
  const std::atomic<bool>& cancelado;
  std::string& erro;
};

http::THttpResponse Pede(TCtx& c, std::string url) {
  http::THttpRequest req;
  req.URL = std::move(url);
  req.UserAgent = c.config.UserAgent;
  // The one configured limit serves for all three time-outs, per request and not for the whole
  // calculation.
  req.Timeouts = {c.config.TempoLimiteMs, c.config.TempoLimiteMs, c.config.TempoLimiteMs};
  return c.cli.Execute(req);
}

std::optional<TLatLng> Geocodifica(TCtx& c, const std::string& endereco) {
  if (endereco.empty()) {
    c.erro = "Endereço vazio.";
    return std::nullopt;
  }
  const http::THttpResponse resp =
      Pede(c, c.config.Geocodificador + "/search?format=json&limit=1&q=" +
                  QUrl::toPercentEncoding(QString::fromStdString(endereco)).toStdString());
  if (!resp.Ok() || resp.StatusCode != 200) {
    c.erro = "Falha ao consultar o endereço \"" + endereco + "\": " +
             (resp.Ok() ? "HTTP " + std::to_string(resp.StatusCode) : resp.ErrorDetail);
    return std::nullopt;
  }
  auto p = LeNominatim(resp.Body);
  if (!p) c.erro = "Endereço não encontrado: " + endereco;
  return p;
}

// One whole request: every address geocoded, then the route. Runs on any thread.
bool Calcula(TCtx& c, TResultado& res) {
  if (c.config.Geocodificador.empty() || c.config.Roteador.empty()) {
    c.erro = "Servidores de mapas não configurados.";
    return false;
  }
  const auto& pontos = res.pontos;
  std::vector<TLatLng> pos;
  // Origin, points, destination, in that order. Positions keep the same indexes, so point k is at
  // index k + 1; the leg joining below relies on this.
  std::vector<std::string> enderecos{res.origem};
  for (const auto& p : pontos) enderecos.push_back(p.endereco);
  enderecos.push_back(res.destino);
  for (const auto& e : enderecos) {
    // A cancelled run returns false without setting a text of its own.
    if (c.cancelado) return false;
    auto p = Geocodifica(c, e);
    if (!p) return false;
    pos.push_back(*p);
  }
  // Drops origin and destination, leaving one position per point.
  res.posicoesPontos.assign(pos.begin() + 1, pos.end() - 1);

  std::string coords;
  char buf[64];
  for (const auto& p : pos) {
    // Longitude goes first, as the routing server expects, with ";" before all pairs but the
    // first.
    std::snprintf(buf, sizeof buf, "%s%.6f,%.6f", coords.empty() ? "" : ";", p.lng, p.lat);
    coords += buf;
  }
  if (c.cancelado) return false;
  const http::THttpResponse resp = Pede(c, c.config.Roteador + "/route/v1/" + c.config.Perfil + "/" + coords +
                                               "?alternatives=true&steps=true&overview=full&geometries=geojson");
  if (!resp.Ok() || resp.StatusCode != 200) {
    c.erro = "Falha ao calcular a rota: " + (resp.Ok() ? "HTTP " + std::to_string(resp.StatusCode) : resp.ErrorDetail);
    return false;
  }
  auto rotas = LeOSRM(resp.Body);
  if (!rotas) {
    c.erro = "Nenhuma rota encontrada.";
    return false;
  }
  for (auto& r : *rotas) {
    // N positions must give N - 1 legs; otherwise the indexes below would pair legs with the wrong
    // addresses.
    if (r.trechos.size() != pos.size() - 1) {
      c.erro = "Resposta de rota incompleta.";
      return false;
    }
    // Leg i ends at position i + 1; a pass-through point joins its two legs.
    std::vector<TTrecho> juntos;
    // With A a stop and B a pass-through point, the legs O-A, A-B and B-D become O-A and A-D, the
    // second having B in via. At i = 2, pontos[1] is B, so the leg is added to the one before. Leg
    // 0 is always kept, so juntos has a last element when a join happens.
    for (size_t i = 0; i < r.trechos.size(); ++i) {
      TTrecho t = std::move(r.trechos[i]);
      t.enderecoFim = enderecos[i + 1];
      if (i > 0 && !pontos[i - 1].parada) {
        TTrecho& ant = juntos.back();
        ant.via.push_back(pos[i]);
        ant.distancia += t.distancia;
        ant.enderecoFim = t.enderecoFim;
        ant.fim = t.fim;
        for (auto& p : t.passos) ant.passos.push_back(std::move(p));
        for (auto& v : t.via) ant.via.push_back(v);
      } else {
        juntos.push_back(std::move(t));
      }
    }
    r.trechos = std::move(juntos);
  }
  res.rotas = std::move(*rotas);
  return true;
}

}  // namespace

// Cancelling first aborts a request under way, so the join need not wait for the servers. The
// callback of a search still running is not called.
TDirecoes::~TDirecoes() {
  Cancela();
  Junta();
  vivo_.reset();  // a delivery left queued finds nobody
}

// Runs on the calling thread and appends to resultados_ on success only. It is refused during a
// background search, as both write erro_ and resultados_.
bool TDirecoes::Executa() {
  if (ocupado_) {
    erro_ = "Já há uma busca de rota em andamento.";
    return false;
  }
  erro_.clear();
  TResultado res{Origem, Destino, pontos_, {}, {}};
  http::THttpClient cli;
  // A blocking run cannot be cancelled, so Calcula gets a flag that stays false.
  const std::atomic<bool> nunca{false};
  TCtx c{config_, cli, nunca, erro_};
  if (!Calcula(c, res)) return false;
  resultados_.push_back(std::move(res));
  return true;
}

// Returns whether the search was started; the outcome comes later through pronto. Origin,
// destination, points and config are copied, so they may be edited meanwhile.
bool TDirecoes::Inicia(std::function<void(bool ok)> pronto) {
  if (ocupado_) return false;
  // Assigning to a std::thread that is still joinable would end the program.
  Junta();
  ocupado_ = true;
  cancelado_ = false;
  pronto_ = std::move(pronto);
  saida_.reset();
  TResultado pedido{Origem, Destino, pontos_, {}, {}};
  worker_ = std::thread([this, config = config_, pedido = std::move(pedido), vivo = std::weak_ptr<bool>(vivo_)]() mutable {
    http::THttpClient cli;
    {
      std::lock_guard<std::mutex> g(lock_);
      cliente_ = &cli;
    }
    // Closes a gap: a Cancela that ran before cliente_ was set found no client to abort, but it
    // had already set cancelado_, which is seen here.
    if (cancelado_) cli.Abort();
    TSaida s;
    s.res = std::move(pedido);
    TCtx c{config, cli, cancelado_, s.erro};
    s.ok = Calcula(c, s.res);
    {
      // cli dies with this lambda, so its pointer is cleared under the lock Cancela holds while
      // calling Abort. The outcome is stored in the same step.
      std::lock_guard<std::mutex> g(lock_);
      cliente_ = nullptr;
      saida_ = std::move(s);
    }
    // Without a Qt application nothing is posted, and the outcome stays in saida_ until Aguarda
    // collects it.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app,
          [this, vivo] {
            if (vivo.lock()) Entrega();
          },
          Qt::QueuedConnection);
  });
  return true;
}

void TDirecoes::Junta() {
  if (worker_.joinable()) worker_.join();
}

// Runs on the owner's thread. Swapping saida_ out makes delivery happen once: if Aguarda came
// first, the queued call finds it empty and returns.
void TDirecoes::Entrega() {
  std::optional<TSaida> s;
  {
    std::lock_guard<std::mutex> g(lock_);
    s.swap(saida_);
  }
  if (!s || !ocupado_) return;
  Junta();  // the worker has only its return left
  ocupado_ = false;
  // A cancelled search ends silently, with no result, error text or callback. Until this point
  // ocupado_ is still true and Inicia refuses a new search.
  if (cancelado_) return;
  erro_ = s->erro;
  if (s->ok) resultados_.push_back(std::move(s->res));
  // Moved out before the call, so the callback can start another search with its own pronto. No
  // member is touched after it returns.
  auto pronto = std::move(pronto_);
  pronto_ = nullptr;
  if (pronto) pronto(s->ok);
}

// Waits for the worker and delivers at once, so pronto is called from inside this method.
void TDirecoes::Aguarda() {
  if (!ocupado_) return;
  Junta();
  Entrega();
}

void TDirecoes::Cancela() {
  if (!ocupado_) return;
  // Set before the lock is taken, so that either this side finds the client or the worker finds
  // the flag. The call does not wait for the worker to end.
  cancelado_ = true;
  std::lock_guard<std::mutex> g(lock_);
  if (cliente_) cliente_->Abort();
}

}  // namespace platform::maps
