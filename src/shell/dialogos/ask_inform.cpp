/*
 * Turns a catalogue message into a call on the ask/inform service, and offers a scripted service
 * that records calls instead of opening windows. Mostra looks the message up, fills in its
 * arguments and picks the dialog by its type; MostraFalha chooses the message for an exception and
 * goes through Mostra. In the scripted service, questions and inputs consume two separate queues
 * from the front, while the calls pile up in registros in order.
 */
#include "shell/dialogos/ask_inform.h"

#include "platform/db/db_error.h"

namespace app {

std::string NomeTipo(data::TDialogKind kind) {
  switch (kind) {
    case data::TDialogKind::Pergunta: return "PERGUNTA";
    case data::TDialogKind::Erro: return "ERRO";
    case data::TDialogKind::Info: return "INFO";
    case data::TDialogKind::Info2: return "INFO2";
  }
  // A value outside the enum gives an empty kind, which AparenciaPara draws as a question.
  return {};
}

void MostraFalha(IAskInform& ai, const std::exception& e) {
  // The cast also matches classes derived from EEngineError. The headline has no placeholder, so
  // the engine's words go in the details alone; for other exceptions they are both the text and
  // the details.
  if (dynamic_cast<const platform::db::EEngineError*>(&e)) Mostra(ai, Mensagem::BaseRecusou, {}, e.what());
  else Mostra(ai, Mensagem::ErroGravarRegistro, {e.what()}, e.what());
}

bool Mostra(IAskInform& ai, Mensagem m, const std::vector<std::string>& args, const std::string& detalhes) {
  const TextoMensagem& t = Catalogo(m);
  const std::string texto = Formata(t.texto, args);
  const std::string titulo(t.titulo);
  switch (t.tipo) {
    case TipoMensagem::Caixa:
      // The plain boxes have no room for details, so detalhes is dropped for them and for
      // questions.
      ai.Informa(texto, titulo);
      return true;
    case TipoMensagem::CaixaPergunta:
      return ai.Pergunta(texto, titulo);
    case TipoMensagem::Pergunta:
      return ai.Ask(texto, titulo);
    case TipoMensagem::Erro:
      ai.Inform(texto, titulo, data::TDialogKind::Erro, detalhes);
      return true;
    case TipoMensagem::Info:
      ai.Inform(texto, titulo, data::TDialogKind::Info, detalhes);
      return true;
    case TipoMensagem::Info2:
      ai.Inform(texto, titulo, data::TDialogKind::Info2, detalhes);
      return true;
  }
  return true;
}

bool ScriptedAskInform::ProximaResposta() {
  // An exhausted script answers Yes, so a test that expects a No must queue it.
  if (respostas.empty()) return true;
  const bool r = respostas.front();
  respostas.pop_front();
  return r;
}

bool ScriptedAskInform::Ask(const std::string& text, const std::string& title) {
  registros.push_back({"PERGUNTA", text, title, {}});
  return ProximaResposta();
}

void ScriptedAskInform::Inform(const std::string& text, const std::string& title, data::TDialogKind kind,
                               const std::string& details) {
  registros.push_back({NomeTipo(kind), text, title, details});
}

std::optional<std::string> ScriptedAskInform::AskText(const std::string& prompt, const std::string& title,
                                                      bool secret) {
  registros.push_back({secret ? "SENHA" : "TEXTO", prompt, title, {}});
  if (textos.empty()) return std::nullopt;
  std::optional<std::string> t = textos.front();
  textos.pop_front();
  // The empty entry has already left the queue, so it counts as one cancelled input.
  if (t && t->empty()) return std::nullopt;
  return t;
}

void ScriptedAskInform::ShowStatus(const std::string& text) { status.push_back(text); }
void ScriptedAskInform::HideStatus() { status.push_back({}); }

void ScriptedAskInform::Informa(const std::string& texto, const std::string& titulo) {
  registros.push_back({"CAIXA", texto, titulo, {}});
}

bool ScriptedAskInform::Pergunta(const std::string& texto, const std::string& titulo) {
  registros.push_back({"CAIXAPERGUNTA", texto, titulo, {}});
  return ProximaResposta();
}

std::vector<std::string> ScriptedAskInform::Textos() const {
  std::vector<std::string> r;
  for (const Registro& x : registros) r.push_back(x.texto);
  return r;
}

}  // namespace app
