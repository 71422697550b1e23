#pragma once
// The logic of the mail settings window TfrmConfigEmail: the company's
// PARAMETROS mail columns through TDM::QParametrosEmail, the defaults offered
// when the sender address is left, saving (the password stored encrypted)
// and the test send, over SMTP or handed to the outside sender.
#include <functional>
#include <string>

#include <QVariant>

#include "data/dm.h"
#include "services/servicos_config.h"
#include "shell/dialogos/ask_inform.h"

namespace services {

// Opens the download window modally for the sender package.
using TAbreDownload = std::function<void(const std::string& link, const std::string& mensagem)>;

inline constexpr const char* kMsgBaixarEnvio = "Arquivo de envio de email não encontrado e sera baixado.";
// No sender package address is set: nothing to download, the test goes by the mail component.
inline constexpr const char* kMsgSairSemGravar =
    "O que foi digitado na configuração de e-mail não foi gravado.\rDeseja sair sem gravar?";
inline constexpr const char* kMsgSemEnvioExterno =
    "O programa externo de envio de email não está instalado. O teste será feito pelo componente de email.";

class TConfigEmailLogic {
public:
  TConfigEmailLogic(data::TDM& dm, app::IAskInform& ui, TConfigServicos cfg, TAbreDownload abreDownload);

  void Mostrar();  // opens the company's row
  void Fechar();   // cancels what is pending and closes the query
  platform::db::TDataSet& Q() { return dm_.QParametrosEmail(); }

  // The stored password in plain form, for the test send only: the box never shows it.
  std::string Senha();
  // A password typed into the box (masked, empty at opening) replaces the
  // stored one in its encrypted form; an empty box keeps it.
  void SetSenha(const std::string& senha);
  // A bound control changed: the row goes into edit state and takes the value.
  void SetCampo(const std::string& campo, const QVariant& valor);
  // Another text in "Email": the user takes it too.
  void EmailMudou(const std::string& email);
  // "Carregar configuração padrão": offers the defaults for the address. A
  // button asks, never leaving "Email": the keys typed next would fall into
  // the question.
  void CarregaConfiguracaoPadrao();
  // "Salvar Configurações": true when the window closes with OK.
  bool Salvar();
  // Leaving without saving (Esc, the title bar): true when nothing was typed
  // or the user agrees to drop it.
  bool PodeSair();
  // "Testar Envio de Email"; false when the return address was refused (the form focuses it).
  bool Testar(const std::string& emailRetorno);

private:
  void Edita();
  data::TDM& dm_;
  app::IAskInform& ui_;
  TConfigServicos cfg_;
  TAbreDownload abreDownload_;
};

}  // namespace services
