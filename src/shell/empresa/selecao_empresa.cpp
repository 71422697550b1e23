/*
 * Keeps the user's companies in todas_ and those matching the search in visiveis_, the list the
 * window shows and whose row numbers it sends back. Atualiza() reloads the first from the
 * database, and Filtra() derives the second from it. Opening the wizard needs the administrator
 * password, and the list is reloaded afterwards.
 */
#include "shell/empresa/selecao_empresa.h"

#include "platform/util/ini/ini.h"
#include "platform/util/text/text.h"

namespace app {

SelecaoEmpresaLogic::SelecaoEmpresaLogic(IEmpresasBanco& banco, IAskInform& ai, std::filesystem::path pastaPrograma,
                                         int tag, int codUsuario, IAssistenteEmpresa* assistente)
    : banco_(banco), ai_(ai), pasta_(std::move(pastaPrograma)), tag_(tag), codUsuario_(codUsuario),
      assistente_(assistente) {}

void SelecaoEmpresaLogic::Mostrar() {
  filtro_.clear();
  fechaForm_ = false;
  Atualiza();
  // The password prompt is the last condition, so it appears only for a lone sample company when a
  // wizard exists.
  if (todas_.size() == 1 && todas_[0].razao == kEmpresaTeste && assistente_ && ConfirmaAdministrador(banco_, ai_)) {
    assistente_->EditarEmpresa(todas_[0].codigo);
    Atualiza();
  }
}

void SelecaoEmpresaLogic::Atualiza() {
  try {
    todas_ = banco_.EmpresasDoUsuario(codUsuario_);
  } catch (const std::exception& e) {
    // A failed load empties the list instead of keeping old rows, which also makes
    // EntrarHabilitado() false.
    todas_.clear();
    Mostra(ai_, Mensagem::ErroBuscarEmpresa, {}, e.what());
  }
  Filtra();
}

void SelecaoEmpresaLogic::Localiza(const std::string& texto) {
  filtro_ = texto;
  Filtra();
}

// Any one of the three fields is enough: the text "12" keeps a company with code 112 whatever its
// name.
void SelecaoEmpresaLogic::Filtra() {
  visiveis_.clear();
  for (const EmpresaUsuario& e : todas_) {
    if (filtro_.empty() || platform::util::ContainsText(std::to_string(e.codigo), filtro_) ||
        platform::util::ContainsText(e.razao, filtro_) || platform::util::ContainsText(e.cnpj, filtro_))
      visiveis_.push_back(e);
  }
}

std::optional<EmpresaUsuario> SelecaoEmpresaLogic::Entrar(int linha) {
  if (linha < 0 || linha >= static_cast<int>(visiveis_.size())) return std::nullopt;
  const EmpresaUsuario escolhida = visiveis_[static_cast<size_t>(linha)];
  // Set before the file is written, so a failed write is reported but still lets the window close.
  fechaForm_ = true;
  platform::util::TMemIniFile ini((pasta_ / kArquivoUpdate).string());
  ini.WriteString("Update", "CNPJEmp", escolhida.cnpj);
  ini.WriteString("Update", "PLANOSIS", "9");
  ini.WriteString("Update", "UpdateAuto", "S");
  if (!ini.UpdateFile())
    Mostra(ai_, Mensagem::ErroBuscarParametros, {}, "Não foi possível gravar " + ini.FileName());
  return escolhida;
}

// Only a wrong password repeats the prompt. A database error is reported and counts as a refusal,
// since asking again could loop on the same failure.
bool ConfirmaAdministrador(IEmpresasBanco& banco, IAskInform& ai) {
  for (;;) {
    const std::optional<std::string> senha =
        ai.AskText(std::string(kTextoSenhaAdministrador), std::string(kTituloSenhaAdministrador), true);
    if (!senha) return false;
    try {
      if (banco.ConfereSenhaAdministrador(*senha)) return true;
    } catch (const std::exception& e) {
      Mostra(ai, Mensagem::ErroBuscarEmpresa, {}, e.what());
      return false;
    }
    Mostra(ai, Mensagem::SenhaAdministradorInvalida);
  }
}

void SelecaoEmpresaLogic::EditarEmpresa(int linha) {
  if (!assistente_ || linha < 0 || linha >= static_cast<int>(visiveis_.size())) return;
  // `linha` counts rows of the filtered list, so the code is taken from visiveis_, not from
  // todas_.
  const int codigo = visiveis_[static_cast<size_t>(linha)].codigo;
  if (!ConfirmaAdministrador(banco_, ai_)) return;
  assistente_->EditarEmpresa(codigo);
  Atualiza();
}

void SelecaoEmpresaLogic::NovaEmpresa() {
  if (!assistente_ || !ConfirmaAdministrador(banco_, ai_)) return;
  assistente_->NovaEmpresa();
  Atualiza();
}

// Permits closing and derives the outcome from the tag: 0 ends the program, any other value only
// closes the window.
SelecaoEmpresaLogic::Saida SelecaoEmpresaLogic::Sair() {
  fechaForm_ = true;
  return tag_ == 0 ? Saida::EncerraPrograma : Saida::Fecha;
}

}  // namespace app
