#pragma once
// SendEmailExterno: hands a message to the outside sender program kept in
// SendEmail beside the issuer. It writes the job file
// SendEmail/ArqEmail/Email_Envio.mail and the launch script
// SendEmail/ExecSendEmail.sh, starts the script detached, and checks once a
// second, up to 60 times, for the answer file Email_Envio.mailOk or
// Email_Envio.mailErro. Every outcome is shown here; nothing is raised.
#include <functional>
#include <string>
#include <vector>

#include "shell/dialogos/ask_inform.h"

namespace services {

inline constexpr const char* kPastaSendEmail = "SendEmail";
inline constexpr const char* kProgramaEnvio = "Halvorin_Send_Email";  // the sender program on this platform
inline constexpr const char* kScriptEnvio = "ExecSendEmail.sh";
inline constexpr const char* kPastaArqEmail = "ArqEmail";
inline constexpr const char* kArquivoJob = "Email_Envio.mail";

// Where the pieces of the hand-off lie below the program folder.
struct TArquivosEnvio {
  std::string pasta, programa, script, pastaJob, job, ok, erro;
  explicit TArquivosEnvio(const std::string& programFolder);
};

struct TEnvioExternoOpcoes {
  int verificacoes = 60;
  // Between two checks; by default one second with the windows kept painted.
  std::function<void()> espera;
  // Starts the script with the folder as working folder; false when it could not.
  std::function<bool(const std::string& script, const std::string& pasta)> inicia;
};

// The job file's text (INI, CR LF), values without line breaks.
std::string TextoJob(const std::string& destino, const std::vector<std::string>& arquivos, bool teste);
// The launch script's text: the sender with the job file, each path quoted.
std::string TextoScript(const TArquivosEnvio& a);

bool SendEmailExterno(const std::string& programFolder, app::IAskInform& ui, const std::string& pEmailDestino,
                      const std::vector<std::string>& ArquivosEnv, bool Teste,
                      const TEnvioExternoOpcoes& opcoes = {});

}  // namespace services
