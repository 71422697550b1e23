#pragma once
// The three small registrations behind the trip entries: the chart of
// cost-centre accounts (TfrmCadCentroCusto), the trip products
// (TfrmCadProdViagem) and their units of measure (TfrmCadUnidadeMed), with
// their lookups. The three tables are shared by every company. No widgets:
// the forms keep the boxes' texts here and follow Estado().
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "registry/cad_novo.h"
#include "registry/consulta.h"

namespace data {
class TDM;
}

namespace registry {

// What `Botoes` sets for an action letter: "N" new, "A" change, "G" saved,
// "C" cancelled, "E" deleted, "P" loaded from a lookup.
struct TEstadoBotoes {
  bool editavel = false, novo = true, salvar = false, cancelar = false, alterar = false, excluir = false,
       consultar = true;
  bool operator==(const TEstadoBotoes&) const = default;
};
TEstadoBotoes Botoes(char acao);
// Whether the action empties the boxes ("P" empties them before filling).
bool BotoesLimpa(char acao);

// "301001" as "3.01.001" (shorter accounts as far as they go).
std::string MascaraConta(const std::string& conta);
// The digits of a masked account, trimmed.
std::string ContaSemPontos(const std::string& texto);

// One account of the default chart.
struct TContaPadrao {
  const char* conta;
  const char* descricao;
  const char* receitaDespesa;
  int debcred;
  const char* operacional;
};
const std::vector<TContaPadrao>& PlanoPadrao();

// Inserts the default chart's accounts that the table lacks, coded after the
// table's highest code, in one transaction of TRAux. A failure shows
// "Erro = " and the database's text and leaves the table as it was.
// Returns the number of accounts inserted.
int InserePlanoPadrao(data::TDM& dm, app::IAskInform& ai);

// The shared life of the three edit windows: one row of `tabela` keyed by
// `chave`, loaded by code, edited in the boxes and saved from them.
class TCadSimplesLogic {
public:
  TCadSimplesLogic(data::TDM& dm, app::IAskInform& ai, std::string tabela, std::string chave, std::string funcao);
  virtual ~TCadSimplesLogic() = default;
  TCadSimplesLogic(const TCadSimplesLogic&) = delete;
  TCadSimplesLogic& operator=(const TCadSimplesLogic&) = delete;

  void SetAcesso(TAcesso a) { acesso_ = std::move(a); }
  // Created by a registration button (`Tag` 0) a new row starts at once;
  // by a lookup (`Tag` 1) the window starts in the saved state.
  void Inicia(int tag);

  const TEstadoBotoes& Estado() const { return estado_; }
  char UltimaAcao() const { return acao_; }
  bool Inserindo() const { return modo_ == 'I'; }
  bool Editando() const { return modo_ != 0; }
  // The box the window puts the focus in after the last action (empty: none).
  const std::string& Foco() const { return foco_; }
  std::optional<int> Codigo() const { return codigo_; }
  // The row last saved in this window and not deleted since: what an opener
  // that started the window to make a row takes back as chosen.
  std::optional<int> Gravado() const { return gravado_; }

  void btnNovoClick();
  void btnAlterarClick();
  void btnCancelarClick();
  void btnExcluirClick();
  // False when the row stayed in editing (a check failed, message shown).
  bool btnGravarClick();

protected:
  virtual void Limpa() = 0;
  virtual void DepoisNovo() {}
  // The required box: its message and box name when empty.
  virtual bool Confere() = 0;
  // Column values from the boxes; false refuses the save.
  virtual bool Valores(std::vector<std::pair<std::string, QVariant>>& campos) = 0;
  virtual std::string FocoAlterar() const = 0;
  // Loads the row of `codigo` into the boxes; false when there is none.
  virtual bool Carrega(int codigo) = 0;
  void Acao(char a);
  bool CarregaCodigo(int codigo);

  data::TDM& dm_;
  app::IAskInform& ai_;
  std::string tabela_, chave_, funcao_;
  std::optional<int> codigo_, gravado_;
  std::string foco_;

private:
  TAcesso acesso_;
  TEstadoBotoes estado_ = Botoes('C');
  char acao_ = 'C';
  char modo_ = 0;  // 'I' inserting, 'A' editing, 0 neither
};

class TCadCentroCustoLogic : public TCadSimplesLogic {
public:
  // Creating the window first completes the default chart.
  TCadCentroCustoLogic(data::TDM& dm, app::IAskInform& ai);

  // Boxes and combos (index of the chosen item).
  std::string edtConta, edtDescricao;
  int cbTipo = 0, cbReceitaDespesa = 0, cbDebCred = 0, cbOperacional = 0, cbCombustivel = 1;
  static const std::vector<std::string>& ItensTipo();           // "ANALÍTICA", "SINTÉTICA"
  static const std::vector<std::string>& ItensReceitaDespesa();  // "RECEITA", "DESPESA"
  static const std::vector<std::string>& ItensDebCred();        // "DÉBITO", "CRÉDITO"
  static const std::vector<std::string>& ItensOperacional();    // "OPERACIONAL", "EXTRA OPERACIONAL"
  static const std::vector<std::string>& ItensCombustivel();    // "SIM", "NAO"

  // The lookup's choice (`Tag` 0): the account by its number without dots.
  void InsereCentroCusto(const std::string& conta);

protected:
  void Limpa() override;
  void DepoisNovo() override;
  bool Confere() override;
  bool Valores(std::vector<std::pair<std::string, QVariant>>& campos) override;
  std::string FocoAlterar() const override { return "edtConta"; }
  bool Carrega(int codigo) override;
};

class TCadProdViagemLogic : public TCadSimplesLogic {
public:
  TCadProdViagemLogic(data::TDM& dm, app::IAskInform& ai);
  std::string edtNome, edtCodigo, edtUnidade, edtDescUnidade;
  // Leaving the unit box while editing. A code no unit has stays as typed,
  // for the save to refuse, and is told through RecusaNaSaida: the box, by
  // object name, and why (the form marks the box).
  void edtUnidadeExit();
  std::function<void(const std::string& caixa, const std::string& motivo)> RecusaNaSaida;
  void InsereProduto(int codigo);
  void InsereUnidade(int codigo);

protected:
  void Limpa() override;
  bool Confere() override;
  bool Valores(std::vector<std::pair<std::string, QVariant>>& campos) override;
  std::string FocoAlterar() const override { return "edtNome"; }
  bool Carrega(int codigo) override;
};

class TCadUnidadeMedLogic : public TCadSimplesLogic {
public:
  TCadUnidadeMedLogic(data::TDM& dm, app::IAskInform& ai);
  std::string edtDescricao, edtCodigo;
  void InsereUnidade(int codigo);

protected:
  void Limpa() override;
  bool Confere() override;
  bool Valores(std::vector<std::pair<std::string, QVariant>>& campos) override;
  std::string FocoAlterar() const override { return "edtDescricao"; }
  bool Carrega(int codigo) override;
};

// The lookups: TFrmConsCentroCusto (level-3 accounts only),
// TFrmConsProdViagem and TFrmConsUnidadeMed.
TConfigConsNovo ConfigConsCentroCusto();
TConfigConsNovo ConfigConsProdViagem();
TConfigConsNovo ConfigConsUnidadeMed();

}  // namespace registry
