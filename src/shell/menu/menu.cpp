/*
 * Decides which document entries a company may use and words the status bar, leaving the widgets
 * to the caller. The number rule sits in one free function, so report entries and guarded tiles
 * agree. Nothing is cached: each question asks the parameter interface for the company's numbers
 * again.
 */
#include "shell/menu/menu.h"

#include <system_error>

namespace app {

Habilitacao HabilitacaoPara(const std::optional<NumerosEmpresa>& n) {
  if (!n) return {};
  // No row leaves all three off; numeroInicial 5 with cteosNumero 0 gives {true, true, false}.
  return {n->numeroInicial > 0, n->numeroInicial > 0, n->cteosNumero > 0};
}

std::string TextoPainelEmpresa(int codigo, const std::string& razao) {
  if (razao.empty()) return std::string(kAguardandoConexao);
  return std::to_string(codigo) + " - " + razao;
}

std::string TextoPainelUsuario(int codigo, const std::string& nome, const std::string& grupo) {
  if (nome.empty()) return std::string(kAguardandoConexao);
  return std::to_string(codigo) + " - " + nome + " ( " + grupo + " )";
}

MenuLogic::MenuLogic(IParametrosMenu& parametros, IEmpresasBanco& empresas, IAskInform& ai,
                     std::filesystem::path pastaPrograma)
    : parametros_(parametros), empresas_(empresas), ai_(ai), pasta_(std::move(pastaPrograma)) {}

Habilitacao MenuLogic::Habilita(int codEmpresa) { return HabilitacaoPara(parametros_.Numeros(codEmpresa)); }

bool MenuLogic::TileLiberado(EntradaMenu tile, int codEmpresa) {
  const Habilitacao h = Habilita(codEmpresa);
  // An entry other than these three falls through to true, so it is neither refused nor answered
  // with a message.
  const bool liberado = tile == EntradaMenu::CTe    ? h.cte
                        : tile == EntradaMenu::MDFe ? h.mdfe
                        : tile == EntradaMenu::CTeOS ? h.cteos
                                                     : true;
  // The CT-e's next number also governs the MDF-e entry.
  if (!liberado) Mostra(ai_, Mensagem::ModuloNaoHabilitado, {tile == EntradaMenu::CTeOS ? "CT-e OS" : "CT-e"});
  return liberado;
}

void MenuLogic::VerificaAtualizacao(const std::function<bool(const std::filesystem::path&)>& inicia) {
  const std::filesystem::path p = pasta_ / kAtualizador;
  std::error_code ec;
  // Passing `ec` keeps a file system error from throwing; a path that cannot be examined then
  // counts as absent.
  if (!std::filesystem::is_regular_file(p, ec)) return;
  if (!inicia(p)) Mostra(ai_, Mensagem::ErroAbrirAtualizador);
}

bool MenuLogic::PerguntaBackup() { return Mostra(ai_, Mensagem::BackupSeguranca); }

}  // namespace app
