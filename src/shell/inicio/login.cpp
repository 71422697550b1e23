#include "shell/inicio/login.h"

#include <QString>

#include "platform/util/ini/ini.h"
#include "data/senhas.h"
#include "platform/util/text/text.h"

namespace app {

namespace {
constexpr std::string_view kSecaoLocal = "ConfiguracaoLocal";
}

bool EhHash(std::string_view guardada) { return platform::util::StartsStr("pbkdf2-sha256$", guardada); }

LoginLogic::LoginLogic(IUsuariosBanco& banco, IAskInform& ai, std::filesystem::path pastaPrograma)
    : banco_(banco), ai_(ai), pasta_(std::move(pastaPrograma)) {}

std::string LoginLogic::UltimoUsuario() const {
  platform::util::TMemIniFile ini((pasta_ / kArquivoConfiguracao).string());
  return platform::util::Trim(ini.ReadString(kSecaoLocal, "Usuario"));
}

LoginLogic::Resultado LoginLogic::Entrar(const std::string& usuario, const std::string& senha) {
  // The database compares names without their trailing blanks, so that is
  // the name looked up; longer than the column (leading blanks count), it
  // cannot be a user's: said before the query, which would fail on it.
  const std::string procurado = platform::util::TrimRight(usuario);
  if (QString::fromStdString(procurado).size() > kTamanhoNomeUsuario) {
    Mostra(ai_, Mensagem::TextoLongo, {"O usuário", std::to_string(kTamanhoNomeUsuario)});
    return Resultado::UsuarioNaoCadastrado;
  }
  try {
    banco_.Inicia();
    std::optional<UsuarioLogin> u = banco_.BuscaUsuario(procurado);
    if (!u) {
      banco_.Commit();
      Mostra(ai_, Mensagem::UsuarioNaoCadastrado);
      return Resultado::UsuarioNaoCadastrado;
    }
    bool confere;
    if (EhHash(u->senha)) {
      confere = data::ConfereSenha(senha, u->senha);
    } else {
      // Earlier data kept the password as typed: accepted once, then hashed.
      // An empty password never enters, whatever an older row holds.
      confere = !senha.empty() && platform::util::Trim(u->senha) == senha;
      if (confere) banco_.GravaSenha(u->codigo, data::HashSenha(senha));
    }
    if (!confere) {
      banco_.Rollback();
      fechaForm_ = false;
      Mostra(ai_, Mensagem::SenhaInvalida);
      return Resultado::SenhaInvalida;
    }
    platform::util::TMemIniFile ini((pasta_ / kArquivoConfiguracao).string());
    ini.WriteString(kSecaoLocal, "Usuario", platform::util::Trim(usuario));
    (void)ini.UpdateFile();  // a read-only installation only forgets the name
    banco_.Commit();
    u->senha.clear();
    usuario_ = std::move(*u);
    fechaForm_ = true;
    return Resultado::Entrou;
  } catch (const std::exception& e) {
    try {
      banco_.Rollback();
    } catch (...) {
    }
    Mostra(ai_, Mensagem::ErroSelecionarUsuario, {}, e.what());
    return Resultado::Erro;
  }
}

}  // namespace app
