#pragma once
// The CT-e window's logic (TfrmEmissao): the company's CT-e rows on the base
// registration screen, their lifecycle guards, the party codes, the list's
// filter and status icons, and the detail grids tied to the current CT-e.
// No widgets: the form binds to this.
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/numeros.h"
#include "registry/cad_novo.h"
#include "registry/consulta_tags.h"
#include "registry/internal/dono.h"
#include "issuing/cte/icms.h"

namespace app {

// Where a CT-e row stands, shown beside the row at all times.
enum class TEstadoCte { Novo, Salvo, Numerado, Transmitido, Autorizado, Cancelado, Inutilizado };
TEstadoCte EstadoCte(const platform::db::TDataSet& q);
const char* TextoEstadoCte(TEstadoCte e);

// One picture of the status cell: image index of the window's list and its
// distance from the cell's left edge.
struct TIconeStatus {
  int imagem, x;
  bool operator==(const TIconeStatus&) const = default;
};
std::vector<TIconeStatus> IconesStatus(const std::string& justificaCancel, const std::string& cancelado,
                                       const std::string& transmitida, const std::string& email,
                                       const std::string& protocolo, const std::string& chave);

// The stored observation: the first 2000 characters of what was typed and
// then the company's text, the whole cut to the column's 2000.
std::string ObservacaoGravada(const std::string& obs, const std::string& observacaoEmpresa);

// The insurance grid's calculated column RES: who answers for the insurance
// (empty for a value outside 0 to 5).
std::string ResSeguro(const platform::db::TValue& responsavel);

// A number as a clerk types it, read by the one numbers helper ("8.500" is
// eight thousand five hundred). An empty text gives no value; false when the
// text is no number or has more digits than the format takes.
bool NumeroDigitado(const std::string& texto, std::optional<double>& valor,
                    const platform::ui::TFormatoNumero& formato = {4, 13, false, 2});

// One detail grid of the CT-e: a child table keyed by (COD_CTE, COD_EMP, ORDEM).
class TGradeCte {
public:
  struct TConfig {
    std::string tabela;          // child table
    std::string sql;             // select with :cod_emp and :cod_cte
    std::string erroSequencia;   // "Erro ao buscar sequencia" or its capitalised twin
    int nfTipo = -1;             // CTE_NOTAS: 0, 1 or 2
    bool excluiSemPerguntar = false;
    int eletronico = -1;         // CTE_DOC_ANT: bound as ELET
  };
  TGradeCte(data::TDM& dm, app::IAskInform& ai, TConfig c);
  ~TGradeCte();

  platform::db::TDataSet& Q() { return *q_; }
  const TConfig& Config() const { return c_; }
  // The three document pages share CTE_NOTAS: 0 notas fiscais, 1 NF-es, 2 others.
  void SetNfTipo(int tipo) { c_.nfTipo = tipo; }
  // The previous documents: 1 the electronic page, 0 the paper one.
  void SetEletronico(int eletronico) { c_.eletronico = eletronico; }
  // Buttons "Novo" / "Alterar" / "Excluir": off while closed, on while browsing.
  bool BotoesLigados() const { return botoes_; }

  // Tab shown: closed without a CT-e code, else reopened on it.
  void Abrir(int codCte);
  void Fechar();

  // The dialog edits the pending row of Q(); true for "Salvar".
  using TDialogo = std::function<bool(platform::db::TDataSet&)>;
  bool Novo(const TDialogo& dialogo);
  bool Alterar(const TDialogo& dialogo);
  bool Excluir();
  // Lookup-driven rows (vehicles, drivers): one row with `campo` := `codigo`.
  bool InsereCodigo(const std::string& campo, int codigo);

  // Run before a row is posted; false cancels it (message shown).
  std::function<bool(platform::db::TDataSet&)> AntesGravar;
  // Run by the dialog on "Salvar" with what was typed: the column it must
  // not close with (its message shown), empty when the row can be kept.
  std::function<std::string(platform::db::TDataSet&)> Confere;
  // Run after a row is posted or deleted.
  std::function<void()> DepoisMudar;
  // What happened to the CT-e the grid belongs to ("autorizado",
  // "transmitido", "numerado") when another workstation changed it so since
  // the window read it, asked with its row locked in the transaction that
  // writes the grid's row; empty while it is as read. A row refused so is not
  // written, and DocumentoRecusado is told why.
  std::function<std::string(platform::db::TTransaction&)> DocumentoMudou;
  std::function<void(const std::string& motivo)> DocumentoRecusado;

private:
  bool Grava();
  data::TDM& dm_;
  app::IAskInform& ai_;
  TConfig c_;
  std::unique_ptr<platform::db::TDataSet> q_;
  int codCte_ = 0;
  bool botoes_ = false;
};

class TEmissaoLogic : private registry::internal::TDonoDataSet, public registry::TCadNovoLogic {
public:
  static const char* const kSql;
  TEmissaoLogic(data::TDM& dm, app::IAskInform& ai);
  ~TEmissaoLogic() override;
  platform::db::TDataSet& QCTe() { return *dono_; }

  // Guards of the lifecycle: a transmitted row is changed through neither
  // "Alterar" nor the list's double click; a numbered row is never deleted.
  void alterarClick();
  void excluirClick();
  void VisualizaConsultaDblClick();
  void btnFiltroClick(const std::string& filtro) override;
  std::string edtFiltro;  // the pattern bound last

  TEstadoCte Estado() const { return EstadoCte(*dono_); }
  // "Enviar" of the list (and btnEnvia2) on while browsing.
  bool EnviaLigado() const;

  // A typed party code left (tags 1 to 6): empty or "0" clears it; an
  // unknown or inactive customer clears it and is refused (false) with
  // ParteNaoCadastrada, which the form marks on the box that keeps it.
  bool ParteDigitada(registry::TTagConsulta tag, const std::string& texto);
  static std::string ParteNaoCadastrada(registry::TTagConsulta tag);
  // The customer lookup's choice, by tag, goes into QCTe.
  registry::TDestinos& Destinos() { return destinos_; }
  // Puts QCTe into edit before a party lookup opens.
  void AntesConsultaParte();

  // Leaving "Dados Gerais" with a new row saves it, so the grids have a code.
  void SaiPrimeiraAba();
  bool ResetarPaginas = true;
  void gravarClick() override;
  // Sends every page control of the edit page back to its first page: after
  // a save (unless ResetarPaginas is off), a cancel, or moving to another row.
  std::function<void()> PaginasReset;

  // Model tabs: true for "Rodoviário", false for "Aquaviário".
  bool Rodoviario() const;
  // "Valor Seguro:" shown only when the company uses insurance.
  bool MostraSeguro();
  // The route label: origin " / " destination of the row's route.
  std::string DetalheRota();

  // The detail grids.
  TGradeCte Notas, Servicos, Seguro, Carga, Perigosos, VeiculosNovos, ObsFisco, ObsContribuinte, Veiculos,
      Motoristas, ValePedagio, Balsas, Anteriores;
  std::vector<TGradeCte*> Grades();
  // The CT-e's code, 0 while the row has none.
  int CodCte() const;
  void AbrirGrade(TGradeCte& g) { g.Abrir(CodCte()); }
  void InsereVeiculo(int codVeiculo);
  void InsereMotorista(int codMoto);

  // Tax edits open for the row's CST; a CST outside the list leaves them as
  // they were. Nothing is open while the row is only browsed.
  TCamposIcms CamposImpostos();
  // A number typed into a column of the row (decimal comma or point); the
  // reduction and the rate run "Calcula ICMS" again, so the taxes and the
  // amount to receive follow what is typed. False when the text is no number
  // (the row keeps its value).
  bool ValorDigitado(const std::string& campo, const std::string& texto);
  void CstEscolhido(const std::string& cst);
  // "Calcula ICMS": only while the row is being edited or inserted.
  bool CalculaIcmsClick();

  // "Consulta Rota": the route lookup leaves its choice current in
  // TDM.QRotas; its COD goes into FLUXO_ROTA. False when there is none.
  bool RotaEscolhida();
  // The name of a customer by its typed code (the notes' pick-up customer).
  std::string NomeCliente(const std::string& codigo);

  // The lists of the CFOP and municipality combos, read again on drop-down.
  platform::db::TDataSet& QCFOP() { return *qcfop_; }
  platform::db::TDataSet& QMunicipios() { return *qmunicipios_; }
  void ReabreListas();
  // A code chosen in one of the combos (CFOP, INI_IBGE, FIM_IBGE).
  void CodigoEscolhido(const std::string& campo, int codigo);
  // Active customers (code, name) for the previous documents' customer column.
  std::vector<std::pair<int, std::string>> ClientesAtivos();

  // "Doc. Anteriores", typed in the grid: "Eletrônicos" (1) or "Papel" (0).
  void AbrirAnteriores(bool eletronico);
  bool AnterioresEletronico() const { return eletronicoAnt_; }
  // A cell typed on row `linha` (the row after the last starts a new one).
  // The key of an electronic row or the date of a paper one posts the row
  // and starts the next at once.
  bool AnteriorDigitado(int linha, const std::string& campo, const QVariant& valor);
  // Leaving the row: posts what was typed, drops a row left untouched.
  bool AnteriorSai();

  // "Visualizar" and "Enviar", bound by the program to the data module and
  // TEnviarCte (tests bind their own).
  std::function<void(int cod)> Enviar, Previsualizar;
  // A click while a send runs (the window keeps answering) is ignored.
  void EnviarClick();
  bool Enviando() const { return enviando_; }
  void VisualizarClick();

protected:
  void DepoisInserir() override;
  bool AntesGravar() override;
  void DepoisRolar() override;
  void RegistroMudou(const std::exception& e) override;
  TOrigem OrigemColuna(const std::string& campo) const override;

private:
  std::string MontaSql(const std::string& condicao) const;
  // What happened to the CT-e read here when its stored state is no longer
  // the one read (see TGradeCte::DocumentoMudou).
  std::string MotivoMudanca(platform::db::TTransaction& tr);
  registry::TDestinos destinos_;
  std::unique_ptr<platform::db::TDataSet> qcfop_, qmunicipios_;
  TCamposIcms campos_{};
  bool eletronicoAnt_ = true;
  bool gravando_ = false;
  bool enviando_ = false;
  void Reseta();
};

// The paper previous-document types of "Doc. Anteriores".
const std::vector<std::pair<int, std::string>>& TiposDocAnt();

}  // namespace app
