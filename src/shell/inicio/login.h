#pragma once
// The login: a user name and password checked against USUARIO and its group;
// on success the user is remembered on this workstation.
#include <filesystem>
#include <optional>
#include <string>

#include "shell/dialogos/ask_inform.h"

namespace app {

inline constexpr std::string_view kArquivoConfiguracao = "zerivuzozav.ini";

struct UsuarioLogin {
  int codigo = 0;
  std::string nome;
  std::string senha;  // as stored: a salted hash, or a legacy plain value
  std::string grupo;
};

// The users' table, inside the main transaction of the screens.
class IUsuariosBanco {
public:
  virtual ~IUsuariosBanco() = default;
  // Commits the main transaction when active and starts it.
  virtual void Inicia() = 0;
  // The user with exactly this name whose group exists.
  virtual std::optional<UsuarioLogin> BuscaUsuario(const std::string& nome) = 0;
  // Replaces the stored password of a user, in the same transaction.
  virtual void GravaSenha(int codigo, const std::string& hash) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
};

// Whether a stored password is in the salted hash form of the data layer
// (anything else is a value kept as typed by earlier versions).
bool EhHash(std::string_view guardada);

// The width of USUARIO.NOME_USU.
inline constexpr int kTamanhoNomeUsuario = 10;

class LoginLogic {
public:
  enum class Resultado { Entrou, UsuarioNaoCadastrado, SenhaInvalida, Erro };

  LoginLogic(IUsuariosBanco& banco, IAskInform& ai, std::filesystem::path pastaPrograma);

  // The last user name that logged in here (trimmed), for the name box.
  std::string UltimoUsuario() const;
  // Checks name and password and reports a refusal. The name is looked up as
  // typed and remembered trimmed. A legacy plain password that matches is
  // replaced by its hash.
  Resultado Entrar(const std::string& usuario, const std::string& senha);
  // The logged user after Entrar answered Entrou.
  const UsuarioLogin& Usuario() const { return usuario_; }
  // The window closes only after a successful login.
  bool PodeFechar() const { return fechaForm_; }

private:
  IUsuariosBanco& banco_;
  IAskInform& ai_;
  std::filesystem::path pasta_;
  UsuarioLogin usuario_;
  bool fechaForm_ = false;
};

}  // namespace app
