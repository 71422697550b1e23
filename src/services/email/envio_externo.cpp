/*
 * Exchanges files with a separate sender program: a job goes out, and an answer file comes back.
 * SendEmailExterno clears old answers, writes the script and the job, starts the script and then
 * polls until an answer or the last check. TArquivosEnvio supplies the paths for all steps, so
 * writer, script and polling agree on them. The waiting and launching steps can be replaced
 * through TEnvioExternoOpcoes.
 */
#include "services/email/envio_externo.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/util/files/files.h"

namespace services {

namespace fs = std::filesystem;

namespace {

// A line break inside a value would start a new line in the job file and could be read as another
// key; "a\r\nb" becomes "ab".
std::string SemQuebras(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != '\r' && c != '\n') r.push_back(c);
  return r;
}

// Nothing is special to the shell between single quotes except the quote itself, which is written
// by closing, adding an escaped quote and reopening: it's becomes 'it'\''s'.
std::string AspasShell(const std::string& s) {
  std::string r = "'";
  for (char c : s) {
    if (c == '\'')
      r += "'\\''";
    else
      r.push_back(c);
  }
  return r + "'";
}

// The steady clock keeps the wait right when the system time changes. User input is held back
// while events run, so a click cannot start a second send in the middle of this one. Without an
// application object it just sleeps.
void EsperaUmSegundo() {
  auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < fim) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool IniciaScript(const std::string& script, const std::string& pasta) {
  // Detached: the sender outlives nothing of ours and leaves no child to reap.
  return QProcess::startDetached(QStringLiteral("/bin/sh"), {QString::fromStdString(script)},
                                 QString::fromStdString(pasta));
}

// The error_code overload keeps a failed removal from raising; a file that is not there is no
// error either.
void Remove(const std::string& f) {
  std::error_code ec;
  fs::remove(f, ec);
}

}  // namespace

TArquivosEnvio::TArquivosEnvio(const std::string& programFolder) {
  std::string base = platform::util::PathWithDelim(programFolder);
  pasta = base + kPastaSendEmail + "/";
  programa = pasta + kProgramaEnvio;
  script = pasta + kScriptEnvio;
  pastaJob = pasta + kPastaArqEmail + "/";
  job = pastaJob + kArquivoJob;
  ok = job + "Ok";
  erro = job + "Erro";
}

std::string TextoJob(const std::string& destino, const std::vector<std::string>& arquivos, bool teste) {
  std::string t;
  auto linha = [&](const std::string& k, const std::string& v) { t += k + "=" + SemQuebras(v) + "\r\n"; };
  t += "[Email]\r\n";
  linha("Destino", destino);
  linha("Assunto", teste ? "Email de teste Sistema de transportes." : "CTe - Nota de Transporte");
  linha("CorpoEmail", teste ? "<HTML><BODY>Teste de email Ok</BODY></HTML>"
                            : "<HTML><BODY>Segue em anexo nota fiscal </BODY></HTML>");
  linha("Encoding", "Content-Type: text/html;charset=utf-8");
  t += "[Arquivos]\r\n";
  // Keys count from 1: two files give Arquivo1, Arquivo2 and Total=2, and an empty list gives only
  // Total=0.
  for (size_t i = 0; i < arquivos.size(); ++i) linha("Arquivo" + std::to_string(i + 1), arquivos[i]);
  linha("Total", std::to_string(arquivos.size()));
  return t;
}

// With exec the sender takes the shell's place, so no shell process stays behind waiting for it.
std::string TextoScript(const TArquivosEnvio& a) {
  // A shell line ends with LF alone: a CR would become part of the last argument.
  return "exec " + AspasShell(a.programa) + " " + AspasShell(a.job) + "\n";
}

// Returns true only when the Ok file was seen. An error answer, a timeout, a missing program, an
// empty recipient or an exception all give false, each after its own message.
bool SendEmailExterno(const std::string& programFolder, app::IAskInform& ui, const std::string& pEmailDestino,
                      const std::vector<std::string>& ArquivosEnv, bool Teste, const TEnvioExternoOpcoes& opcoes) {
  const std::string T = Teste ? "Teste de Email" : "Envio de Email";
  using K = data::TDialogKind;
  if (pEmailDestino.empty()) {
    ui.Inform("Obrigatório preenchimento do destinatário !", T, K::Info, "Erro ao enviar Email !");
    return false;
  }
  TArquivosEnvio a(programFolder);
  // Without the sender nobody will ever answer: say so now rather than after a minute.
  if (!platform::util::FileExists(a.programa)) {
    ui.Inform("Arquivo Halvorin_Send_Email.exe não encontrado.", T, K::Info);
    return false;
  }
  bool enviado = false;
  try {
    fs::create_directories(a.pastaJob);
    // An answer left by an earlier hand-off must never be read as this one's.
    Remove(a.ok);
    Remove(a.erro);
    // Script and job are both complete before anything starts, since the sender reads the job as
    // soon as it runs. A failed write jumps to the catch below, so nothing is launched.
    if (!platform::util::WriteFileAtomic(a.script, TextoScript(a)))
      throw std::runtime_error("Não foi possível gravar " + a.script);
    if (!platform::util::WriteFileAtomic(a.job, TextoJob(pEmailDestino, ArquivosEnv, Teste)))
      throw std::runtime_error("Não foi possível gravar " + a.job);
    if (platform::util::FileExists(a.script)) {
      auto inicia = opcoes.inicia ? opcoes.inicia : IniciaScript;
      if (!inicia(a.script, a.pasta)) throw std::runtime_error("Não foi possível iniciar " + a.script);
      auto espera = opcoes.espera ? opcoes.espera : EsperaUmSegundo;
      // Zero or a negative count falls back to 60, so the loop always makes at least one check and
      // can reach its timeout branch.
      const int n = opcoes.verificacoes > 0 ? opcoes.verificacoes : 60;
      // Each round looks before it waits, and the last round ends without waiting: 60 checks take
      // 59 waits, about a minute. If both answer files exist, Ok wins because it is tested first.
      for (int i = 1; i <= n; ++i) {
        if (platform::util::FileExists(a.ok)) {
          ui.Inform(Teste ? "Email de teste enviado com Sucesso !" : "Email enviado com Sucesso !", T, K::Info,
                    "Enviado com Sucesso !");
          Remove(a.ok);
          enviado = true;
          break;
        }
        if (platform::util::FileExists(a.erro)) {
          ui.Inform("Envio de email houve um erro !", T, K::Info, "Erro ao enviar Email !");
          Remove(a.erro);
          break;
        }
        if (i == n) {
          ui.Inform("Tempo de espera excedido... ", T, K::Info, "Erro ao enviar email !");
          // A job already reported as failed is withdrawn, so it does not stay in the folder.
          Remove(a.job);
          break;
        }
        espera();
      }
    }
    // Removed only now, after an answer or the timeout, because the detached shell needs to read
    // the script after inicia has returned.
    Remove(a.script);
  } catch (const std::exception& e) {
    // Failures of the folder, the writes or the launch end here as a message, so callers need no
    // handler for them.
    ui.Inform("Erro !", T, K::Erro, e.what());
  }
  return enviado;
}

}  // namespace services
