#pragma once
// The route window's logic (TfrmCriaRota): origin, destination and way points
// sent to the directions service, the alternatives and steps it returns, and
// the route saved with its stops in CTE_ROTAS / CTE_ROTAS_PARADAS of the
// current company. No widgets: the form shows these members.
//
// The map servers are settings of the installation, [Mapas] of
// zerivuzozav.ini: Geocodificador, Roteador, Mosaicos (tile address with
// {z}, {x}, {y}), Atribuicao (the tile server's credit line), OrigemPadrao,
// DestinoPadrao and PastaSkins.
//
// A computation runs on a worker thread (the window keeps answering): while
// it runs Calculando() is true and every action that would start another
// one, save, delete or load is ignored; its outcome arrives through OnChange.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/maps/directions.h"
#include "shell/dialogos/ask_inform.h"

namespace data {
class TDM;
}

namespace registry {

platform::maps::TMapasConfig LeConfigMapas(data::TDM& dm);

struct TCdsRota {
  std::string Origem, Destino;
  double Distancia = 0;  // km
  std::string siglade, siglapara;
};

struct TCdsRotaStep {
  int cod = 0;
  std::string endereco, parada, Titulo, sigla;
};

struct TNoParada {
  std::string texto;
  bool parada = true;  // the stop picture; the pass picture otherwise
};

struct TNoTrecho {
  std::string texto;
  std::vector<std::string> passos;
};

class TCriaRotaLogic {
public:
  TCriaRotaLogic(data::TDM& dm, app::IAskInform& ai);

  int Cod_Rota = 0;
  platform::maps::TDirecoes Direcoes;
  std::optional<TCdsRota> cdsRota;
  std::vector<TCdsRotaStep> cdsRotaSteps;

  std::string edtDe, edtSiglaD, edtPara, edtSiglaPara;
  std::string edtEndPoint, edtTituloPoint;
  bool chkParar = false;
  bool pnlPointsVisivel = false;

  std::vector<std::string> tvRotas;
  int rotaSelecionada = -1;  // -1: none selected
  std::vector<TNoParada> tvParadas;
  int paradaSelecionada = -1;
  std::vector<TNoTrecho> tvSteps;
  std::string lblDistancia = "Distância : ";
  std::vector<platform::maps::TMarca> Mark;
  std::vector<platform::maps::TLatLng> Linha;
  std::string erroDirecoes;  // why the last computation found nothing

  bool Calculando() const { return Direcoes.Ocupado(); }
  // Blocks until a running computation has ended and shows its outcome.
  void Aguarda() { Direcoes.Aguarda(); }
  // Called after a computation's outcome is in the members above.
  std::function<void()> OnChange;

  // Toolbar and caption by state.
  bool NovoHabilitado() const { return Cod_Rota > 0; }
  bool ExcluirHabilitado() const { return Cod_Rota > 0; }
  std::string displayRota() const;

  void Reseta();                       // "Novo" and creation
  void btnVerClick();                  // also Enter in edtPara
  void edtSiglaDExit();
  void edtSiglaParaExit();
  void edtTituloPointEnter();
  void AbrePainelPonto();
  bool ConfirmaPonto();                // false when refused (the panel stays)
  void ApagaPonto();
  void SobePonto();
  void DescePonto();
  // Shows alternative i; its distance is the one shown and saved.
  void SelecionaRota(int i);
  void novoClick();
  void gravarClick();  // a database failure is shown and changes nothing
  void excluirClick();
  // After the route lookup: loads the chosen route of TDM.QRotas when it has a row.
  void CarregaRotaEscolhida();
  // The address of an abbreviation of the current company; empty when none.
  std::string EnderecoSigla(const std::string& sigla);

  // Starts the request; its outcome rebuilds the results, a failure clears them.
  void Calcula();

private:
  void Terminou(bool ok);
  void PegaResultados();
  void PegaSteps();
  void LimpaResultados();
  void Grava();
  void GravaParadas(int cod);

  data::TDM& dm_;
  app::IAskInform& ai_;
  std::string pastaSkins_, origemPadrao_, destinoPadrao_;
  std::vector<double> kmRotas_;
  int paradaAposCalculo_ = -1;  // the moved way point stays selected
};

// "0.## km".
std::string FormataKm(double km);

}  // namespace registry
