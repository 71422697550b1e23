#pragma once
// Geocoding and directions against self-hostable engines: addresses go to a
// geocoder answering the Nominatim search format (GET <geocoder>/search?q=..
// &format=json&limit=1), the positions to a router answering the OSRM route
// format (GET <router>/route/v1/<profile>/<lng,lat;...>). Both addresses are
// settings of the installation; nothing is built in and no key is sent.
//
// TDirecoes keeps a request as the route window edits it (origin,
// destination, way points with a stop-over flag) and the results of the
// requests run. Pass-through points do not end a leg: they are reported as
// the leg's via points, so legs run from stop to stop. The router is asked
// for its alternatives; it gives them for a request without way points.
//
// Inicia() runs a request on a worker thread so that a window keeps
// answering; its outcome is delivered on the thread that started it.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::http {
class THttpClient;
}

namespace platform::maps {

struct TMapasConfig {
  std::string Geocodificador;   // base address of the geocoder; empty: none configured
  std::string Roteador;         // base address of the router; empty: none configured
  std::string Perfil = "driving";
  std::string Mosaicos;         // tile address with {z}, {x} and {y} in it; empty: plain drawing
  std::string Atribuicao;       // the tile server's credit line, drawn in a corner of the map
  int TempoLimiteMs = 15000;
  std::string UserAgent = "Dunel";  // the public geocoders refuse requests without one
};

struct TLatLng {
  double lat = 0, lng = 0;
};

// A marker of the drawing: start, end, a stop, a pass-through point.
enum class TTipoMarca { Inicio, Fim, Parada, Caminho };

struct TMarca {
  std::string titulo;
  TLatLng posicao;
  TTipoMarca tipo = TTipoMarca::Parada;
};

struct TPassoRota {
  double distancia = 0;      // metres
  std::string instrucoes;
  TLatLng inicio, fim;
};

struct TTrecho {
  double distancia = 0;      // metres
  std::string enderecoFim;
  TLatLng fim;
  std::vector<TLatLng> via;  // pass-through points inside the leg
  std::vector<TPassoRota> passos;
};

struct TRotaCalculada {
  std::vector<TTrecho> trechos;
  std::vector<TLatLng> linha;  // the drawn polyline
  double DistanciaKm() const;
};

struct TPontoPassagem {
  std::string endereco, titulo;
  bool parada = true;
};

// Results of one request.
struct TResultado {
  std::string origem, destino;
  std::vector<TPontoPassagem> pontos;
  std::vector<TLatLng> posicoesPontos;
  std::vector<TRotaCalculada> rotas;
};

// Parsers of the two formats, public for the tests: nullopt when the text is
// no answer of that kind or holds no result.
std::optional<TLatLng> LeNominatim(const std::string& json);
std::optional<std::vector<TRotaCalculada>> LeOSRM(const std::string& json);

class TDirecoes {
public:
  explicit TDirecoes(TMapasConfig config = {}) : config_(std::move(config)) {}
  void SetConfig(TMapasConfig c) { config_ = std::move(c); }
  const TMapasConfig& Config() const { return config_; }

  std::string Origem, Destino;
  std::vector<TPontoPassagem>& Pontos() { return pontos_; }
  void AdicionaPonto(TPontoPassagem p) { pontos_.push_back(std::move(p)); }
  void LimpaPontos() { pontos_.clear(); }
  bool ApagaPonto(size_t i);
  bool SobePonto(size_t i);   // not the first
  bool DescePonto(size_t i);  // not the last

  ~TDirecoes();  // ends a running request and awaits its worker

  // Runs the request on the caller's thread. True when a route came back;
  // then it is the newest result. On false nothing is added and Erro() says why.
  bool Executa();

  // Runs the request, as it stands now, on a worker thread. False, and
  // nothing started, while another one runs. When it ends, Resultados() and
  // Erro() change and `pronto(ok)` is called on the thread of the Qt event
  // loop (or in Aguarda()).
  bool Inicia(std::function<void(bool ok)> pronto);
  bool Ocupado() const { return ocupado_; }
  // Blocks until the running request has ended and delivers its outcome.
  void Aguarda();
  // Ends the running request; its outcome is dropped.
  void Cancela();

  const std::vector<TResultado>& Resultados() const { return resultados_; }
  void LimpaResultados() { resultados_.clear(); }
  const std::string& Erro() const { return erro_; }

private:
  struct TSaida {
    bool ok = false;
    TResultado res;
    std::string erro;
  };
  void Entrega();
  void Junta();

  TMapasConfig config_;
  std::vector<TPontoPassagem> pontos_;
  std::vector<TResultado> resultados_;
  std::string erro_;

  bool ocupado_ = false;
  std::function<void(bool)> pronto_;
  std::thread worker_;
  std::mutex lock_;
  std::optional<TSaida> saida_;   // the worker's outcome, until delivered
  std::atomic<bool> cancelado_{false};
  http::THttpClient* cliente_ = nullptr;  // the worker's handle, under lock_, for Cancela()
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace platform::maps
