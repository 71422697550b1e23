#pragma once
// The logic of the two base lookups. TConsNovosLogic: one filter box over a
// fixed column (TfrmConsNovos). TConsNovoLogic: a search mode chosen among
// "Palavra Chave", "Nome" and "Código" (TFrmConsNovo). Both hand the chosen
// row back by their tag (consulta_tags.h). No widgets.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/grid_model.h"
#include "registry/consulta_tags.h"

namespace data {
class TDM;
}

namespace registry {

// The width in characters of a text column; 0 when it is none or unknown.
int LarguraColuna(platform::db::TTransaction& tr, const std::string& tabela, const std::string& campo);

// A small lookup: every row on show, those whose filter column contains the
// typed text on Enter.
struct TConfigConsNovos {
  std::string caption, rotulo;
  std::string sqlBase;           // may filter already (then `juncao` is " AND ")
  std::string juncao = " WHERE ";
  std::string campoFiltro;       // fixed by the lookup
  std::string ordem;             // ORDER BY of the filtered list
  std::string campoCodigo;       // a row without it is no choice
  std::vector<platform::db::TGridColumn> colunas;
  std::function<void(platform::db::TDataSet&)> parametros;  // binds the base statement's own parameters
  std::string tabela;            // the table of `campoFiltro`, whose width limits the filter box
};

class TConsNovosLogic {
public:
  TConsNovosLogic(platform::db::TTransaction& tr, TConfigConsNovos config);
  const TConfigConsNovos& Config() const { return config_; }
  platform::db::TDataSet& Dados() { return ds_; }

  int Tag = 0;
  TDestinos Destinos;
  std::string Busca_campo, Descricao_campo_busca;

  void FormShow();                           // all rows; the first column searches
  void Filtra(const std::string& texto);     // Enter in edtFiltro
  // The width of the filter column: the longest text the box takes (0: no limit known).
  int LarguraFiltro();
  bool VisualizaConsultaTitleClick(int coluna);
  // Button1 or a double click: true when the choice went out (the lookup closes).
  bool Escolhe();
  void FormClose();

private:
  platform::db::TDataSet ds_;
  TConfigConsNovos config_;
  int largura_ = -1;
};

// A lookup by mode. Each mode gives a condition and an order; the text is
// bound as :TEXTO.
struct TModoConsulta {
  std::string condicao;      // with :TEXTO; empty for no condition
  std::string ordem;         // ORDER BY text, or empty
  std::string condicaoVazia; // used when the text is empty (empty: `condicao`)
  std::string ordemVazia;    // order when the text is empty
  bool semTextoTodos = false;  // an empty text lists everything (no condition)
  std::function<std::string(const std::string&)> valor;  // the bound value from the text
};

struct TConfigConsNovo {
  std::string caption = "Consulta";
  std::string nomeJanela;    // for [PosicaoCombobox] "<nome>.ComboCons"; empty: not remembered
  std::string sqlBase;
  std::string juncao = " WHERE ";
  std::vector<std::string> modos{"Palavra Chave", "Nome", "Código"};
  std::vector<std::string> rotulos{"Palavra chave", "Nome", "Código"};
  std::vector<TModoConsulta> consultas;
  int modoCodigo = 2;        // the mode whose box takes digits only
  bool codigoComPonto = true;  // whether that box also takes "."
  std::string campoLetra;    // a letter typed in the grid goes to the first row whose column begins with it
  std::string campoCodigo;   // a row without it is no choice
  std::vector<platform::db::TGridColumn> colunas;
  // Per mode, the column of `tabela` its text is compared with: its width is
  // the longest text the mode takes (none given: no limit known).
  std::string tabela;
  std::vector<std::string> camposModo;
  // The list is filled on show as an empty search of the mode chosen fills it.
  bool listaAoMostrar = false;
};

class TConsNovoLogic {
public:
  // `ds` null: the lookup reads through a dataset of its own on `tr`;
  // otherwise through the given one (a query of TDM).
  TConsNovoLogic(data::TDM& dm, TConfigConsNovo config, platform::db::TDataSet* ds = nullptr);
  ~TConsNovoLogic();
  const TConfigConsNovo& Config() const { return config_; }
  platform::db::TDataSet& Dados() { return *ds_; }

  int Tag = 0;
  TDestinos Destinos;

  void FormShow();                 // mode from the settings (0 when unreadable)
  void ComboConsChange(int modo);  // clears the text, sets the label
  int Modo() const { return modo_; }
  const std::string& LTipo() const { return ltipo_; }
  const std::string& EdtCons() const { return texto_; }
  void SetEdtCons(const std::string& t) { texto_ = t; }
  // EdtConsKeyPress: in the code mode only digits, ".", Backspace and Enter pass.
  bool AceitaTecla(char c) const;
  // The longest text the current mode takes (the width of its column; 0:
  // no limit known): the form limits its box to it.
  int LarguraTexto();
  // Runs the mode's query; a text longer than the mode's column is refused
  // with a message, and a database failure is told, before and instead.
  void BtnOKClick();
  // A letter typed in the grid: the first row whose letter column begins with it.
  bool PulaParaLetra(char c);
  bool Escolhe();
  void FormClose();

private:
  data::TDM& dm_;
  TConfigConsNovo config_;
  std::unique_ptr<platform::db::TDataSet> proprio_;
  platform::db::TDataSet* ds_;
  std::string sqlOriginal_;
  std::vector<int> larguras_;  // per mode, -1 until read
  int modo_ = 0;
  std::string ltipo_, texto_;
};

// Reads and writes a lookup's remembered mode in zerivuzozav.ini.
int LeModo(data::TDM& dm, const std::string& nomeJanela, int modos);
void GravaModo(data::TDM& dm, const std::string& nomeJanela, int modo);

}  // namespace registry
