/*
 * Brings up the program's data layer and hands it over as a DadosPrograma, or as null when a step
 * fails. AbreDados first prepares the installation folder, then builds Dados and opens its data
 * module. Later, the chosen user and company are copied into variables of the data namespace,
 * which other code can read without this object.
 */
#include "data/dm.h"
#include "data/instalacao.h"
#include "data/login_context.h"
#include "shell/inicio_dados.h"

namespace app {

namespace {

class Dados : public DadosPrograma {
public:
  Dados(const std::filesystem::path& pasta, IAskInform& ai) : dm_(pasta.string(), ai) {}
  bool Abre() { return dm_.DataModuleCreate(); }

  platform::db::TDatabase& Banco() override { return dm_.Conec(); }
  void EntraUsuario(const UsuarioLogin& usuario) override {
    data::iCodUsu = usuario.codigo;
    data::UsuarioStr = usuario.nome;
    data::GrupoStr = usuario.grupo;
  }
  void EntraEmpresa(const EmpresaUsuario& empresa) override {
    // The copy lets Empresa() return a reference that does not depend on the caller's object.
    empresa_ = empresa;
    data::iEmp = empresa.codigo;
    data::iTipoEmp = empresa.tipo;
    data::sCNPJEmpresa = empresa.cnpj;
    data::sRazaoEmp = empresa.razao;
  }
  const EmpresaUsuario& Empresa() const override { return empresa_; }
  // The company wizard and the parameter load come with the company registration.
  IAssistenteEmpresa* Assistente() override { return nullptr; }
  void CarregaParametros() override {}
  void Desconecta() override { dm_.Conec().Close(); }

private:
  data::TDM dm_;
  EmpresaUsuario empresa_;
};

}  // namespace

std::unique_ptr<DadosPrograma> AbreDados(const std::filesystem::path& pastaPrograma, IAskInform& ai) {
  try {
    data::PreparaNovaInstalacao(pastaPrograma.string(), ai);
  } catch (const std::exception& e) {
    // A preparation failure is shown here; a false from Abre() below ends in null with no message
    // added.
    ai.Inform(e.what(), data::kTituloInstalacao, data::TDialogKind::Erro);
    return nullptr;
  }
  auto dados = std::make_unique<Dados>(pastaPrograma, ai);
  if (!dados->Abre()) return nullptr;
  return dados;
}

}  // namespace app
