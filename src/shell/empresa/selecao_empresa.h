#pragma once
// The company selection: the companies linked to the logged user, a local
// search, entering one (which writes Update.INI for the outside update
// program) and, behind the administrator password, the company wizard.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/dialogos/ask_inform.h"

namespace app {

inline constexpr std::string_view kArquivoUpdate = "Update.INI";
inline constexpr std::string_view kEmpresaTeste = "EMPRESA TESTE";

struct EmpresaUsuario {
  int codigo = 0;
  std::string razao;
  int tipo = 0;
  std::string cnpj;
  std::string foto;
};

class IEmpresasBanco {
public:
  virtual ~IEmpresasBanco() = default;
  // The companies linked to the user, by code. Raises on a database failure.
  virtual std::vector<EmpresaUsuario> EmpresasDoUsuario(int codUsuario) = 0;
  // Whether `senha` is the administrator password (the password of a user of
  // a super group).
  virtual bool ConfereSenhaAdministrador(const std::string& senha) = 0;
};

// The company wizard, when the build has one.
class IAssistenteEmpresa {
public:
  virtual ~IAssistenteEmpresa() = default;
  virtual void EditarEmpresa(int codigo) = 0;
  virtual void NovaEmpresa() = 0;
};

// The administrator-password input: asks until the password is right (true)
// or the user cancels (false); a wrong one is told "Senha inválida!".
bool ConfirmaAdministrador(IEmpresasBanco& banco, IAskInform& ai);

class SelecaoEmpresaLogic {
public:
  enum class Saida { Fecha, EncerraPrograma };

  // `tag` 0: opened by the login ("Sair" ends the program); otherwise by the main window.
  SelecaoEmpresaLogic(IEmpresasBanco& banco, IAskInform& ai, std::filesystem::path pastaPrograma, int tag,
                      int codUsuario, IAssistenteEmpresa* assistente);

  // The window is shown: the list is loaded; a lone sample company opens the
  // wizard (behind the administrator password) so that its data is replaced.
  void Mostrar();
  // Reloads the list, keeping the search.
  void Atualiza();

  // The search: rows whose code, name or CNPJ contain the text; empty shows all.
  void Localiza(const std::string& texto);
  const std::vector<EmpresaUsuario>& Lista() const { return visiveis_; }
  bool EntrarHabilitado() const { return !todas_.empty(); }
  bool TemAssistente() const { return assistente_ != nullptr; }

  // "Entrar" on a row of Lista(): the company chosen, also when Update.INI
  // could not be written (which is reported). Empty for no row.
  std::optional<EmpresaUsuario> Entrar(int linha);
  // "Editar Empresa" and "Nova Empresa": both ask the administrator password first.
  void EditarEmpresa(int linha);
  void NovaEmpresa();
  Saida Sair();

  bool PodeFechar() const { return fechaForm_; }

private:
  void Filtra();

  IEmpresasBanco& banco_;
  IAskInform& ai_;
  std::filesystem::path pasta_;
  int tag_;
  int codUsuario_;
  IAssistenteEmpresa* assistente_;
  std::vector<EmpresaUsuario> todas_, visiveis_;
  std::string filtro_;
  bool fechaForm_ = false;
};

}  // namespace app
