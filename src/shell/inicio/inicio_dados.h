#pragma once
// What the start-up needs of the data layer: the data module with its opened
// database (laid first on a new machine), the login context, the parameter
// load and the company wizard when the build has one.
#include <filesystem>
#include <memory>

#include "platform/db/connection.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/inicio/login.h"
#include "shell/empresa/selecao_empresa.h"

namespace app {

class DadosPrograma {
public:
  virtual ~DadosPrograma() = default;
  virtual platform::db::TDatabase& Banco() = 0;
  // The login context: the user after the login, the company after each selection.
  virtual void EntraUsuario(const UsuarioLogin& usuario) = 0;
  virtual void EntraEmpresa(const EmpresaUsuario& empresa) = 0;
  virtual const EmpresaUsuario& Empresa() const = 0;
  virtual IAssistenteEmpresa* Assistente() = 0;
  // False when the load stopped (it said why).
  virtual bool CarregaParametros() = 0;
  virtual void Desconecta() = 0;
};

// Creates the data module; on a failure it has said why and gives nothing.
std::unique_ptr<DadosPrograma> AbreDados(const std::filesystem::path& pastaPrograma, IAskInform& ai);

}  // namespace app
