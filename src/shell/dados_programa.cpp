#include <QCoreApplication>

#include "platform/db/local_config.h"
#include "shell/inicio_dados.h"

namespace app {

namespace {

class Dados : public DadosPrograma {
public:
  explicit Dados(std::unique_ptr<platform::db::TDatabase> db) : db_(std::move(db)) {}
  platform::db::TDatabase& Banco() override { return *db_; }
  void EntraUsuario(const UsuarioLogin& usuario) override { usuario_ = usuario; }
  void EntraEmpresa(const EmpresaUsuario& empresa) override { empresa_ = empresa; }
  const EmpresaUsuario& Empresa() const override { return empresa_; }
  IAssistenteEmpresa* Assistente() override { return nullptr; }
  void CarregaParametros() override {}
  void Desconecta() override { db_->Close(); }

private:
  std::unique_ptr<platform::db::TDatabase> db_;
  UsuarioLogin usuario_;
  EmpresaUsuario empresa_;
};

}  // namespace

std::unique_ptr<DadosPrograma> AbreDados(const std::filesystem::path& pastaPrograma, IAskInform& ai) {
  std::string endereco;
  try {
    const platform::db::TLocalConfig cfg = platform::db::ReadLocalConfig(pastaPrograma.string());
    endereco = cfg.Params().Address();
    auto db = std::make_unique<platform::db::TDatabase>(cfg.Params());
    db->Open();
    return std::make_unique<Dados>(std::move(db));
  } catch (const std::exception& e) {
    Mostra(ai, Mensagem::ErroConectarBanco, {}, std::string(e.what()) + "\r\n" + endereco);
    return nullptr;
  }
}

}  // namespace app
