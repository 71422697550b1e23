#pragma once
// The logic of the base registration screen: one dataset shown as a list and
// edited on a second page, a toolbar that follows the dataset's state, the
// rights of the screen checked before every insert, change and delete, the
// filter on the search column and the incremental search. No widgets: the
// form TfrmCadNovo binds its controls to this.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/grid_model.h"
#include "shell/dialogos/ask_inform.h"

namespace data {
class TDM;
}

namespace registry {

// Which data buttons are on ("Sair" always is).
struct TBarra {
  bool novo = false, gravar = false, cancelar = false, alterar = false, excluir = false, atualizar = false;
  bool operator==(const TBarra&) const = default;
};

// A choice of a radio group or list box: its caption and the value stored.
struct TOpcao {
  std::string caption, valor;
};

// What a column of the screen's table holds, for the box bound to it.
enum class TTipoCampo { Outro, Texto, Inteiro, Decimal, Data, Hora, DataHora };
struct TInfoCampo {
  TTipoCampo tipo = TTipoCampo::Outro;
  int tamanho = 0;  // characters of a text column
  int escala = 0;   // decimals of a NUMERIC / DECIMAL column
};

// The toolbar for a dataset state.
TBarra BarraPara(platform::db::TDataSetState estado);

// The rights check of the screens: TDM::Acesso in the program, a table in tests.
using TAcesso = std::function<bool(std::string_view funcao, std::string_view tipo)>;

class TCadNovoLogic {
public:
  // `colunas` are the list's columns: the only names a filter or a search may
  // use. `sqlBase` is the statement every filter starts from; `juncao` joins
  // the filter's condition to it (" WHERE ", or " and " when it already filters).
  TCadNovoLogic(data::TDM& dm, app::IAskInform& ai, platform::db::TDataSet& ds,
                std::vector<platform::db::TGridColumn> colunas, std::string funcao, std::string sqlBase,
                std::string juncao = " WHERE ");
  virtual ~TCadNovoLogic();
  TCadNovoLogic(const TCadNovoLogic&) = delete;
  TCadNovoLogic& operator=(const TCadNovoLogic&) = delete;

  data::TDM& DM() { return dm_; }
  app::IAskInform& AI() { return ai_; }
  platform::db::TDataSet& DSPadrao() { return ds_; }
  const std::vector<platform::db::TGridColumn>& Colunas() const { return colunas_; }
  const std::string& Funcao() const { return funcao_; }
  void SetAcesso(TAcesso acesso) { acesso_ = std::move(acesso); }

  std::string Busca_campo;
  std::string Descricao_campo_Busca;

  TBarra Barra() const { return barra_; }
  int Pagina() const { return pagina_; }

  // FormShow: the first column searches, page 0, toolbar for the state.
  virtual void FormShow();
  // FormClose: false keeps the window open (a pending change the user keeps).
  bool FormClose();

  virtual void novoClick();
  // Every save starts with ConfereTela: nothing is posted while it refuses.
  virtual void gravarClick();
  // The form reads and checks every bound box of its window here (a value
  // still in its box is written, one that cannot be is refused with a word),
  // so each road to a save, whichever key or button starts it, passes it.
  std::function<bool()> AntesDeGravarTela;
  bool ConfereTela() { return !AntesDeGravarTela || AntesDeGravarTela(); }
  void cancelarClick();
  void alterarClick();
  virtual void excluirClick();
  void AtualizarClick();
  void VisualizaConsultaDblClick();
  // The clicked list column becomes the search column; false for a column
  // outside the list's own.
  bool VisualizaConsultaTitleClick(int coluna);
  void LocalizarChange(const std::string& texto);
  // "%" for an empty filter, else "%" + text + "%".
  static std::string StringSearch(const std::string& filtro);
  // The filter of the derived screens: the base statement and a condition on
  // the search column; the text travels only as the parameter.
  virtual void btnFiltroClick(const std::string& filtro);

  // Puts the current row in edit state after the edit check; false when
  // refused (message shown) or nothing is current. Every way into editing goes here.
  bool Edita();
  // The rights check with its message.
  bool Permite(std::string_view tipo);

  // The column as the database declares it in the screen's table (read once).
  TInfoCampo InfoCampo(const std::string& campo) { return InfoCampo(ds_.UpdateTable(), campo); }
  // The most the filter and the search of the search column can hold: what
  // the column holds as text (its characters, a number's or a date's digits).
  int LarguraBusca();
  // Why a filter is longer than the search column holds; empty when it fits.
  std::string FiltroLongo(const std::string& filtro);

  // The form follows these (several listeners each). A change of one column
  // of the row being edited goes to AoMudarCampo when anyone listens there,
  // else to AoMudar; a new row, a move or a state change goes to AoMudar.
  void AoMudar(std::function<void()> f) { aoMudar_.push_back(std::move(f)); }
  void AoMudarCampo(std::function<void(const std::string&)> f) { aoCampo_.push_back(std::move(f)); }
  void AoMudarPagina(std::function<void(int)> f) { aoPagina_.push_back(std::move(f)); }
  // The form is going: nothing more is told.
  void Desliga() {
    AntesDeGravarTela = nullptr;
    aoMudar_.clear();
    aoCampo_.clear();
    aoPagina_.clear();
  }

protected:
  // Steps of the derived screens around the base ones.
  virtual void DepoisInserir() {}
  // Gives a new row its code before it is posted; false abandons the save.
  virtual bool AntesGravar() { return true; }
  virtual void DepoisRolar() {}
  virtual void CampoMudou(const std::string& /*campo*/) {}
  // A save refused because another workstation changed or deleted the row
  // since it was read; the dataset already shows the row as it now is.
  virtual void RegistroMudou(const std::exception& e) { Falha(e); }
  // The expression a list column is filtered by (a column of a joined table).
  virtual std::string ExpressaoFiltro(const std::string& campo) const { return campo; }
  // The table and column a list column is read from, for its width.
  struct TOrigem {
    std::string tabela, coluna;
  };
  virtual TOrigem OrigemColuna(const std::string& campo) const { return {ds_.UpdateTable(), campo}; }
  TInfoCampo InfoCampo(const std::string& tabela, const std::string& campo);
  // Reads the next code; a failed read shows its own error and gives 0.
  int ProximoCodigo(const std::string& tabela, const std::string& campo, const std::string& filtro = {},
                    const std::string& valor = {}, const std::string& detalhes = {});
  void MostraPagina(int p);
  void Mudou();
  void Falha(const std::exception& e);
  // The incremental search for `texto` as a condition over the list's row L
  // and the typed text in upper case (:DUNEL_TEXTO); empty when the search
  // column's kind cannot be compared by the database as the list shows it.
  std::string CondicaoBusca(int col, const std::string& texto);

  std::string sqlBase_;
  std::string juncao_;

private:
  data::TDM& dm_;
  app::IAskInform& ai_;
  platform::db::TDataSet& ds_;
  std::vector<platform::db::TGridColumn> colunas_;
  std::string funcao_;
  TAcesso acesso_;
  TBarra barra_;
  int pagina_ = 0;
  std::vector<std::function<void()>> aoMudar_;
  std::vector<std::function<void(int)>> aoPagina_;
  std::vector<std::function<void(const std::string&)>> aoCampo_;
  // Per table read: its columns as declared.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, TInfoCampo>>>> infoCampos_;
};

}  // namespace registry
