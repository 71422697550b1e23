#pragma once
// The one service through which screens ask and inform: the message dialog
// VDialog, the system's plain boxes, the masked password input and the status
// window. Screens' logic talks to this interface only; the forms give it the
// Qt dialogs and the tests a scripted stand-in.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/mensagens.h"

namespace app {

class IAskInform {
public:
  virtual ~IAskInform() = default;

  // The message dialog: `icone` is "PERGUNTA", "ERRO", "INFO" or "INFO2";
  // `leiaMais` the details behind "Leia mais". True for "&Sim" or "OK".
  virtual bool VDialog(const std::string& texto, const std::string& titulo, const std::string& icone,
                       const std::string& leiaMais) = 0;
  // The system's plain information box.
  virtual void Informa(const std::string& texto, const std::string& titulo) = 0;
  // The system's plain Yes/No box; true for Yes.
  virtual bool Pergunta(const std::string& texto, const std::string& titulo) = 0;
  // A masked input with OK and Cancel. OK runs `aceita`, which may refuse (and
  // say why through this service), keeping the input open. Empty for Cancel.
  virtual std::optional<std::string> PedeSenha(const std::string& titulo, const std::string& texto,
                                               const std::function<bool(const std::string&)>& aceita) = 0;
  // The status window: shows the stage of a long operation without blocking.
  virtual void MostraStatus(const std::string& texto) = 0;
  virtual void FechaStatus() = 0;
};

// Shows a message of the catalogue in the dialog of its kind; the answer of
// a question, true otherwise.
bool Mostra(IAskInform& ai, Mensagem m, const std::vector<std::string>& args = {},
            const std::string& detalhes = {});

// Answers from a script, for tests and unattended runs: every call is recorded;
// questions take the next scripted answer (true when none is left), password
// inputs the next scripted password (Cancel when none is left).
class ScriptedAskInform : public IAskInform {
public:
  struct Registro {
    std::string tipo;  // "PERGUNTA", "ERRO", "INFO", "INFO2", "CAIXA", "CAIXAPERGUNTA", "SENHA", "STATUS"
    std::string texto, titulo, detalhes;
  };

  std::vector<bool> respostas;                         // taken from the front
  std::vector<std::optional<std::string>> senhas;      // taken from the front
  std::vector<Registro> registros;
  bool statusAberto = false;

  bool VDialog(const std::string& texto, const std::string& titulo, const std::string& icone,
               const std::string& leiaMais) override;
  void Informa(const std::string& texto, const std::string& titulo) override;
  bool Pergunta(const std::string& texto, const std::string& titulo) override;
  std::optional<std::string> PedeSenha(const std::string& titulo, const std::string& texto,
                                       const std::function<bool(const std::string&)>& aceita) override;
  void MostraStatus(const std::string& texto) override;
  void FechaStatus() override;

  // The texts shown, in order (status texts excluded).
  std::vector<std::string> Textos() const;

private:
  bool ProximaResposta();
};

}  // namespace app
