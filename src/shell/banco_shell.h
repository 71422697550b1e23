#pragma once
// The shell's reads and writes on the issuer's database: the newest version,
// the users and their groups, the companies of a user, the administrator
// password and the company's next numbers.
#include "platform/db/connection.h"
#include "shell/inicio/login.h"
#include "shell/menu/menu.h"
#include "shell/empresa/selecao_empresa.h"
#include "shell/inicio/versao.h"

namespace app {

class BancoShell : public IVersaoBanco, public IUsuariosBanco, public IEmpresasBanco, public IParametrosMenu {
public:
  // Uses the named transactions of the data module: "TRPrinc" for the
  // version and login, "TRSelEmp" for the list of companies, "TRPrinc2" for
  // the parameters.
  explicit BancoShell(platform::db::TDatabase& db);

  std::string VersaoRecente() override;

  void Inicia() override;
  std::optional<UsuarioLogin> BuscaUsuario(const std::string& nome) override;
  void GravaSenha(int codigo, const std::string& hash) override;
  void Commit() override;
  void Rollback() override;

  std::vector<EmpresaUsuario> EmpresasDoUsuario(int codUsuario) override;
  bool ConfereSenhaAdministrador(const std::string& senha) override;

  std::optional<NumerosEmpresa> Numeros(int codEmpresa) override;

private:
  platform::db::TDatabase& db_;
};

}  // namespace app
