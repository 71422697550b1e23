#pragma once
// The CT-e correction letters (CC-e, event 110110): the rows of CTE_CCE of
// one CT-e, the groups and fields that may be corrected (seeded from the
// product's own list on an empty database), the letter's send as one event
// carrying every row of the CT-e, and the print of the registered event.
// Also the group and field lookups and the field activation. No widgets.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dataset.h"

namespace data {
class TDM;
}

namespace app {

class IAskInform;
class TdmFuncoesCte;

// The groups and fields of the CT-e 4.00 layout that a letter may correct,
// as shipped with the program: "G|group|description" starts a group and
// "C|field|description" adds a field to it.
const std::string& CamposCartaCorrecaoCte();

// What the toolbar of the default screen shows for an action letter.
struct TBotoesCarta {
  bool editavel = false, novo = true, salvar = false, cancelar = false, grade = true, enviar = true;
  bool limpar = false;
  bool operator==(const TBotoesCarta&) const = default;
};
TBotoesCarta BotoesCarta(char acao);

class TCartaCorrecaoLogic {
public:
  // `CodCte`: the CT-e screen's current row, read whenever needed.
  TCartaCorrecaoLogic(data::TDM& dm, IAskInform& ai, TdmFuncoesCte& funcoes, std::function<int32_t()> CodCte);
  // The rights check of writing, saving and sending a letter: the right to
  // change ("A") on the CT-e screen's function, as the CT-e OS letter does;
  // TDM::Acesso unless replaced.
  std::function<bool(const std::string& funcao, const std::string& tipo)> Acesso;
  // False, with the refusal shown, when the user may not write letters.
  bool Permite();
  ~TCartaCorrecaoLogic();

  platform::db::TDataSet& QCarta() { return *carta_; }

  // The default screen's first showing: seeds both tables when both are empty
  // (false when the seed failed: the message was shown), then opens the rows.
  bool FormShow();
  // Shown while the seed runs (true) and hidden after (false).
  std::function<void(bool)> Aguarde;
  int ContaTabelas();
  bool Semear();

  // The toolbar by the last action letter ("N", "A", "G", "C").
  void Botoes(char acao) { botoes_ = BotoesCarta(acao); }
  const TBotoesCarta& EstadoBotoes() const { return botoes_; }

  void btnNovoClick();
  // False when a check stopped it ("Selecione um Grupo!", "Selecione um Campo!").
  bool btnGravarClick();
  void btnCancelarClick();
  // Where the focus goes after a refusal: "grupo" or "campo".
  std::string Foco;

  // The typed codes, checked when their box is left (while inserting or
  // editing) and again before a save. A code no row has leaves its field
  // empty and is told through Recusa: the box ("grupo", "campo") and why.
  std::function<void(const std::string& caixa, const std::string& motivo)> Recusa;
  bool SaiGrupo(const std::string& texto);
  bool SaiCampo(const std::string& texto);
  // The lookups' choices.
  void InsereGrupo(const std::string& Grupo);
  void InsereCampo(const std::string& Grupo, const std::string& Campo);
  // The description boxes of the current row.
  std::string DescricaoGrupo();
  std::string DescricaoCampo();
  bool Editando() const;
  // The current letter was sent: "Enviar" is off for it.
  bool CartaEnviada() const;

  // "Enviar": asks first on the default screen (`perguntar`).
  void btnEnviarClick(bool perguntar = true);
  void btnImprimirClick();
  // The event print and its PDF; by default the component's.
  std::function<void()> ImprimirEvento;
  // The event file of the current row.
  std::string ArquivoEvento();

private:
  struct TCte {
    int32_t cod = 0;
    std::string chave;
    bool achou = false;
  };
  TCte LerCte();
  bool CarregaCte(const TCte& c);
  void Abrir();

  data::TDM& dm_;
  IAskInform& ai_;
  TdmFuncoesCte& funcoes_;
  std::function<int32_t()> codCte_;
  std::unique_ptr<platform::db::TDataSet> carta_;
  TBotoesCarta botoes_ = BotoesCarta('C');
};

// The group lookup (`Campo` false) and the field lookup (`Campo` true).
class TConsCorrecaoLogic {
public:
  enum class TCriterio { Codigo, Descricao };
  // `grupoDaCarta`: the letter's group box, limiting the field lookup.
  TConsCorrecaoLogic(data::TDM& dm, bool Campo, std::string grupoDaCarta = {});
  ~TConsCorrecaoLogic();
  platform::db::TDataSet& Q() { return *q_; }
  void Pesquisar(TCriterio criterio, const std::string& texto);
  // The caption of the box around the search box.
  std::string Legenda(TCriterio criterio) const;
  int Tag = 0;

private:
  data::TDM& dm_;
  bool campo_;
  std::string grupo_;
  std::unique_ptr<platform::db::TDataSet> q_;
};

// The field activation: every field of every group, ATIVO toggled by a click.
class TCamposCartaLogic {
public:
  enum class TCriterio { Grupo, Campo, Descricao };
  explicit TCamposCartaLogic(data::TDM& dm);
  ~TCamposCartaLogic();
  platform::db::TDataSet& Q() { return *q_; }
  void Pesquisar(TCriterio criterio, const std::string& texto);
  // Toggles ATIVO of the row at `linha` and saves it.
  void Alterna(int linha);

private:
  data::TDM& dm_;
  std::unique_ptr<platform::db::TDataSet> q_;
};

}  // namespace app
