/*
 * Sends a catalogue message to the dialog of its kind, and plays the user from a script. Mostra
 * fills in the text and picks the IAskInform call; ScriptedAskInform records what would be shown
 * and uses up its queued answers from the front, so they must stand in the order the questions
 * come.
 */
#include "shell/ask_inform.h"

namespace app {

bool Mostra(IAskInform& ai, Mensagem m, const std::vector<std::string>& args, const std::string& detalhes) {
  const TextoMensagem& t = Catalogo(m);
  const std::string texto = Formata(t.texto, args);
  const std::string titulo(t.titulo);
  switch (t.tipo) {
    case TipoMensagem::Caixa:
      ai.Informa(texto, titulo);
      return true;
    case TipoMensagem::CaixaPergunta:
      return ai.Pergunta(texto, titulo);
    // Only VDialog has a place for detalhes; the two plain boxes show the text alone.
    default:
      return ai.VDialog(texto, titulo, std::string(Icone(t.tipo)), detalhes);
  }
}

bool ScriptedAskInform::ProximaResposta() {
  if (respostas.empty()) return true;
  const bool r = respostas.front();
  respostas.erase(respostas.begin());
  return r;
}

bool ScriptedAskInform::VDialog(const std::string& texto, const std::string& titulo, const std::string& icone,
                                const std::string& leiaMais) {
  registros.push_back({icone, texto, titulo, leiaMais});
  // Only a PERGUNTA uses up an answer; an ERRO or INFO leaves respostas for the next question.
  return icone == "PERGUNTA" ? ProximaResposta() : true;
}

void ScriptedAskInform::Informa(const std::string& texto, const std::string& titulo) {
  registros.push_back({"CAIXA", texto, titulo, {}});
}

bool ScriptedAskInform::Pergunta(const std::string& texto, const std::string& titulo) {
  registros.push_back({"CAIXAPERGUNTA", texto, titulo, {}});
  return ProximaResposta();
}

std::optional<std::string> ScriptedAskInform::PedeSenha(const std::string& titulo, const std::string& texto,
                                                        const std::function<bool(const std::string&)>& aceita) {
  registros.push_back({"SENHA", texto, titulo, {}});
  while (!senhas.empty()) {
    std::optional<std::string> s = senhas.front();
    // Taken off before aceita runs, so a refused password is not tried again: with "a" and "b"
    // queued and only "b" accepted, both are used up and "b" is returned.
    senhas.erase(senhas.begin());
    if (!s) return std::nullopt;
    if (!aceita || aceita(*s)) return s;
  }
  return std::nullopt;
}

void ScriptedAskInform::MostraStatus(const std::string& texto) {
  registros.push_back({"STATUS", texto, {}, {}});
  statusAberto = true;
}

void ScriptedAskInform::FechaStatus() { statusAberto = false; }

std::vector<std::string> ScriptedAskInform::Textos() const {
  std::vector<std::string> r;
  for (const Registro& x : registros)
    if (x.tipo != "STATUS") r.push_back(x.texto);
  return r;
}

}  // namespace app
