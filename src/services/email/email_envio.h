#pragma once
// The logic of the sending window TfrmSendEmail: filled with the company's
// subject and message and the attachments, it sends over SMTP through the
// mail component of TDM (on its own thread) or hands the message to the
// outside sender when the company's account is on the web-mail provider.
#include <string>
#include <vector>

#include "data/dm.h"
#include "services/email/email_config.h"
#include "services/email/envio_externo.h"
#include "services/servicos_config.h"
#include "shell/dialogos/ask_inform.h"

namespace services {

class TSendEmailLogic {
public:
  TSendEmailLogic(data::TDM& dm, app::IAskInform& ui, TConfigServicos cfg, TAbreDownload abreDownload);

  std::string edtPara, edtAssunto, edtMen;
  std::vector<std::string> cxFiles;
  bool enviaPDF = true;  // " Enviar PDFs ": "Sim"

  // EnviarEmail's filling, before the window shows.
  void Abrir(const std::string& EmailDest, const std::vector<std::string>& ArquivosEnv);
  // "Enviar Email".
  void Enviar();
  // The attachments of the SMTP road (PDFs dropped when "Não").
  std::vector<std::string> AnexosSMTP() const;

  TEnvioExternoOpcoes opcoesEnvioExterno;  // tests shorten the waits

private:
  data::TDM& dm_;
  app::IAskInform& ui_;
  TConfigServicos cfg_;
  TAbreDownload abreDownload_;
};

}  // namespace services
