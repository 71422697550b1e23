#pragma once
// The one service through which screens ask and inform: the data layer's
// ask/inform interface (the message dialog VDialog for questions and
// messages, the typed and masked inputs, the status window) plus the
// system's plain boxes that some screens use. Screens' logic talks to this
// interface only; the forms give it the Qt dialogs and the tests a script.
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "data/user_prompts.h"
#include "shell/dialogos/mensagens.h"

namespace app {

class IAskInform : public data::TAskInform {
public:
  // The system's plain information box.
  virtual void Informa(const std::string& texto, const std::string& titulo) = 0;
  // The system's plain Yes/No box; true for Yes.
  virtual bool Pergunta(const std::string& texto, const std::string& titulo) = 0;
};

// Shows a message of the catalogue in the dialog of its kind; the answer of
// a question, true otherwise.
bool Mostra(IAskInform& ai, Mensagem m, const std::vector<std::string>& args = {},
            const std::string& detalhes = {});

// A failure of the data layer in the registrations' error dialog: its own
// words, or, when they are the engine's, a headline of ours with them under
// "Leia mais".
void MostraFalha(IAskInform& ai, const std::exception& e);

// The VDialog kind ("PERGUNTA", "ERRO", "INFO", "INFO2") of a dialog kind.
std::string NomeTipo(data::TDialogKind kind);

// Answers from a script, for tests and unattended runs: every call is recorded;
// questions take the next scripted answer (true when none is left), inputs the
// next scripted text (Cancel when none is left or the entry is empty).
class ScriptedAskInform : public IAskInform {
public:
  struct Registro {
    std::string tipo;  // "PERGUNTA", "ERRO", "INFO", "INFO2", "CAIXA", "CAIXAPERGUNTA", "SENHA", "TEXTO"
    std::string texto, titulo, detalhes;
  };

  std::deque<bool> respostas;
  std::deque<std::optional<std::string>> textos;
  std::vector<Registro> registros;
  std::vector<std::string> status;  // texts of the status window; "" when it closed

  bool Ask(const std::string& text, const std::string& title) override;
  void Inform(const std::string& text, const std::string& title, data::TDialogKind kind,
              const std::string& details = {}) override;
  std::optional<std::string> AskText(const std::string& prompt, const std::string& title, bool secret) override;
  void ShowStatus(const std::string& text) override;
  void HideStatus() override;
  void Informa(const std::string& texto, const std::string& titulo) override;
  bool Pergunta(const std::string& texto, const std::string& titulo) override;

  // The texts shown, in order.
  std::vector<std::string> Textos() const;

private:
  bool ProximaResposta();
};

}  // namespace app
