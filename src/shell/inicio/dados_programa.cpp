/*
 * Opens the program's database and keeps the data module alive behind the DadosPrograma interface
 * for the rest of the run. AbreDados first prepares a new installation if needed, then builds
 * Dados and connects it, handing the object over only when the connection succeeded. Later the
 * login and each company selection are copied into the data layer's globals, which the company
 * wizard reads when it is opened.
 */
#include <QApplication>

#include "data/dm.h"
#include "data/instalacao.h"
#include "data/login_context.h"
#include "platform/db/local_config.h"
#include "shell/empresa/frm_cad_emp.h"
#include "shell/inicio/inicio_dados.h"

namespace app {

namespace {

// The company wizard, opened modally over the active window for the logged user.
class AssistenteEmpresa : public IAssistenteEmpresa {
public:
  AssistenteEmpresa(data::TDM& dm, IAskInform& ai) : dm_(dm), ai_(ai) {}
  void EditarEmpresa(int codigo) override {
    TfrmCadEmp::EditarEmpresa(dm_, ai_, codigo, data::iCodUsu, QApplication::activeWindow());
  }
  void NovaEmpresa() override { TfrmCadEmp::NovaEmpresa(dm_, ai_, data::iCodUsu, QApplication::activeWindow()); }

private:
  data::TDM& dm_;
  IAskInform& ai_;
};

class Dados : public DadosPrograma {
public:
  Dados(const std::filesystem::path& pasta, IAskInform& ai)
      : pasta_(pasta), ai_(ai), dm_(pasta.string(), ai), assistente_(dm_, ai) {}

  bool Abre() {
    // An embedded database is opened as the engine's own user: no user name
    // or password of the settings goes with it.
    platform::db::TLocalConfig cfg;
    try {
      cfg = platform::db::ReadLocalConfig(pasta_.string());
    } catch (const std::exception&) {
      // Unreadable settings leave no way to tell an embedded database from a server, so the data
      // module takes its ordinary path.
      return dm_.DataModuleCreate();  // it reports the settings' failure itself
    }
    // A named server keeps its user and password; an empty one means the embedded database,
    // connected directly below.
    if (!cfg.servidor.empty()) return dm_.DataModuleCreate();
    platform::db::TConnectionParams p = cfg.Params();
    p.user.clear();
    p.password.clear();
    try {
      dm_.Conectar(p);
      return true;
    } catch (const std::exception& e) {
      ai_.Inform("Erro ao conectar na base de dados!", data::kTituloErro, data::TDialogKind::Erro,
                 std::string(e.what()) + "\n" + p.Address());
      return false;
    }
  }

  platform::db::TDatabase& Banco() override { return dm_.Conec(); }
  void EntraUsuario(const UsuarioLogin& usuario) override {
    data::iCodUsu = usuario.codigo;
    data::UsuarioStr = usuario.nome;
    data::GrupoStr = usuario.grupo;
  }
  void EntraEmpresa(const EmpresaUsuario& empresa) override {
    // The copy kept here backs Empresa(), whose reference shows the new company after the next
    // call. A caller that may need to go back must copy the old value first.
    empresa_ = empresa;
    data::iEmp = empresa.codigo;
    data::iTipoEmp = empresa.tipo;
    data::sCNPJEmpresa = empresa.cnpj;
    data::sRazaoEmp = empresa.razao;
  }
  const EmpresaUsuario& Empresa() const override { return empresa_; }
  // The wizard belongs to this object: callers must not delete it or use it after the object is
  // gone.
  IAssistenteEmpresa* Assistente() override { return &assistente_; }
  bool CarregaParametros() override { return dm_.CarregaParametros(false); }
  void Desconecta() override { dm_.Conec().Close(); }

private:
  std::filesystem::path pasta_;
  IAskInform& ai_;
  // Declared before the wizard, which holds a reference to it; members are destroyed in reverse
  // order, so the wizard goes first.
  data::TDM dm_;
  AssistenteEmpresa assistente_;
  EmpresaUsuario empresa_;
};

}  // namespace

std::unique_ptr<DadosPrograma> AbreDados(const std::filesystem::path& pastaPrograma, IAskInform& ai) {
  bool nova = false;
  try {
    nova = data::PreparaNovaInstalacao(pastaPrograma.string(), ai);
  } catch (const std::exception& e) {
    ai.Inform(e.what(), data::kTituloInstalacao, data::TDialogKind::Erro);
    return nullptr;
  }
  auto dados = std::make_unique<Dados>(pastaPrograma, ai);
  const bool aberta = dados->Abre();
  // Done before the result is tested, so the installation's status window goes away on a failed
  // opening too.
  if (nova) ai.HideStatus();  // the new database is open: the login comes next
  if (!aberta) return nullptr;
  return dados;
}

}  // namespace app
