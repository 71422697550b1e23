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
// the leg's via points, so legs run from stop to stop.
#include <optional>
#include <string>
#include <vector>

namespace platform::maps {

struct TMapasConfig {
  std::string Geocodificador;   // base address of the geocoder; empty: none configured
  std::string Roteador;         // base address of the router; empty: none configured
  std::string Perfil = "driving";
  std::string Mosaicos;         // tile server, "{z}/{x}/{y}" in it; empty: plain drawing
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

  // Runs the request. True when a route came back; then it is the newest result.
  // On false nothing is added and Erro() says why.
  bool Executa();
  const std::vector<TResultado>& Resultados() const { return resultados_; }
  void LimpaResultados() { resultados_.clear(); }
  const std::string& Erro() const { return erro_; }

private:
  std::optional<TLatLng> Geocodifica(const std::string& endereco);
  TMapasConfig config_;
  std::vector<TPontoPassagem> pontos_;
  std::vector<TResultado> resultados_;
  std::string erro_;
};

}  // namespace platform::maps
