#pragma once
// The trip report window's logic (TfrmRelViagem): the trips of the current
// company that departed in a period, as a summary per trip or broken down
// per account and product, handed as datasets to the templates
// "StatusViagemSint_Periodo.fr3" and "StatusViagemAnalit_Periodo.fr3" of
// the program's Report folder. No widgets.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QDate>

#include "platform/report/template.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/mensagens.h"

namespace data {
class TDM;
}

namespace registry {

inline constexpr const char* kModeloViagemSint = "StatusViagemSint_Periodo.fr3";
inline constexpr const char* kModeloViagemAnalit = "StatusViagemAnalit_Periodo.fr3";

// The filters of a run; 0 is "all" for the codes.
struct TFiltroViagem {
  int empresa = 0;
  QDate inicio, fim;
  int origem = 0, destino = 0;
  int conta = 0, produto = 0;  // analytic only
  QDate hoje = QDate::currentDate();
};

// The datasets as the templates see them.
platform::report::TTemplateDataset RelViagem(data::TDM& dm, const TFiltroViagem& f);
platform::report::TTemplateDataset RelTotal(data::TDM& dm, const TFiltroViagem& f);
platform::report::TTemplateDataset RelTotalSint(data::TDM& dm, const TFiltroViagem& f);
platform::report::TTemplateDataset RelViagemAnalit(data::TDM& dm, const TFiltroViagem& f);

class TRelViagemLogic {
public:
  TRelViagemLogic(data::TDM& dm, app::IAskInform& ai);

  // The municipality lists: "TODOS" (code 0) and then description, " / ",
  // state, " - ", code, ordered by description.
  const std::vector<std::pair<int, std::string>>& Municipios() const { return municipios_; }

  QDate edtDataIni, edtDataFim;
  bool sintetico = false;  // cxRadioTipo: "Analítico" (false) or "Sintético"
  int cbOrigem = 0, cbDestino = 0;  // index into Municipios()
  std::string edtConta, edtCentroCusto, edtCodProduto, edtProduto;
  std::string Foco;

  void FormShow();
  // "Sintético" empties and disables the account and product filters.
  void cxRadioTipoChange(bool sinteticoEscolhido);
  bool FiltrosAnaliticos() const { return !sintetico; }
  // A code no row has is emptied here and told through RecusaNaSaida: the
  // box, by object name, and why (the form marks the box, which keeps it).
  void edtContaExit();
  void edtCodProdutoExit();
  std::function<void(const std::string& caixa, const std::string& motivo)> RecusaNaSaida;
  // The lookups' choices (`Tag` 2).
  void InsereCentroCusto(const std::string& conta, const std::string& descricao);
  void InsereProduto(const std::string& codigo, const std::string& nome);

  // "Visualizar" (preview) or "Imprimir"; false when the run stopped.
  bool Executa(bool visualizar);
  // Where the prepared report goes: preview or print by default; tests and
  // the benchmark export it instead.
  std::function<void(platform::report::TTemplateReport&, bool visualizar)> Saida;
  // Where a report goes as a PDF when no printer is installed (the form asks the clerk).
  std::function<std::string(const std::string& sugestao)> EscolhePDF;
  TFiltroViagem Filtro() const;

private:
  void Recusa(app::Mensagem m, const char* caixa);
  data::TDM& dm_;
  app::IAskInform& ai_;
  std::vector<std::pair<int, std::string>> municipios_;
};

}  // namespace registry
