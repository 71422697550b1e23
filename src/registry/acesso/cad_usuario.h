#pragma once
// The user registration (TfrmCadUsuario's logic): login data, group, the
// companies the user may enter and the user's own sending account.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "registry/cad_novo.h"
#include "registry/consulta.h"
#include "registry/internal/dono.h"
#include "shell/dialogos/mensagens.h"

namespace registry {

// A preset of the sending account, chosen by the address's domain.
struct TPresetEmail {
  std::string dominio, host;
  std::optional<int> porta;
  std::optional<int> protocolo;  // PROTOCOLOSSL: 1 SSL, 2 TLS
};
const std::vector<TPresetEmail>& PresetsEmail();

// What "Testar Conexão" hands to the mail component.
struct TEnvioTeste {
  std::string host, usuario, senha, assunto, porta, remetente, nomeRemetente, destinatario, texto;
  bool ssl = false, tls = false;
};

class TCadUsuarioLogic : private internal::TDonoDataSet, public TCadNovoLogic {
public:
  static constexpr const char* kSql =
      "SELECT U.*, G.NOME_GRUPO AS DESC_GRUPO FROM USUARIO U LEFT JOIN GRUPO_USUARIO G ON G.COD_GRUPO = U.COD_GRUPO";
  TCadUsuarioLogic(data::TDM& dm, app::IAskInform& ai);
  ~TCadUsuarioLogic() override;

  platform::db::TDataSet& QUsuario() { return *dono_; }
  platform::db::TDataSet& QGrupo() { return *qgrupo_; }
  platform::db::TDataSet& QEmpUsuario() { return *qempUsuario_; }

  void novoClick() override;

  // The login password as typed (the box never shows the stored value); it
  // is kept as its salted hash when the row is saved.
  void SenhaDigitada(const std::string& senha) { senhaUsu_ = senha; }
  // The sending account's masked box shows only what was typed (empty when
  // a user is shown: the stored password never goes back into it); a typed
  // password replaces the stored one, encrypted with the installation key
  // once, when the row is saved.
  std::string SenhaSmtpTela() const { return senhaSmtp_.value_or(std::string()); }
  void SenhaSmtpDigitada(const std::string& senha) { senhaSmtp_ = senha; }
  // The password the test send uses: the typed one, else the stored one in plain form.
  std::string SenhaSmtp();

  // The group: from the lookup (tag 0) or typed in edtGrupo. False when the
  // group does not exist: the column is emptied; the lookup's choice tells
  // it, a typed code is refused by the form in its box (GrupoNaoCadastrado).
  bool InsereGrupo(int codGrupo);
  bool edtGrupoExit(const std::string& texto);
  std::string NomeGrupo() const;
  bool PodeConsultarGrupo() const;  // while the user row is being inserted or edited

  // The company links. The edits' contents after each step.
  std::string edtEmpresa, edtDescEmpresa;
  bool EmpresaUsuario(int codEmp);
  // A code typed that no company has, or of a company the user is linked to
  // already, stays in the box: the message it is refused with, which the
  // form says in the box and the links' "Salvar" in a message.
  std::optional<app::Mensagem> edtEmpresaExit(const std::string& texto);
  void InsereEmpresa(int codEmp, const std::string& nome);
  bool btnSalvarClick();      // posts the pending link; false when the code typed is refused
  void btnExcluiItensClick(); // deletes the current link
  void btnCancItemClick();    // cancels the pending link
  void LinkRolou();           // moving in the links shows the current one

  // "Carregar configuração padrão": the presets of the address in
  // edtSMTP_EMAIL, when the user confirms. Asked from a button, never on
  // leaving the box, so the keys typed next never fall into the question.
  void CarregaConfiguracaoPadrao(const std::string& endereco);
  // "Testar Conexão": false (nothing sent) for a return address without "@".
  std::function<void(const TEnvioTeste&)> EnviaTeste;  // the data module's mail component
  bool TestarConexao();

  // Changing pages: 0 cancels everything pending, 1 edits a browsed row.
  void PaginaMudou(int pagina);

  // The group registration and the lookups the screen opens.
  void LigaConsultas(TDestinos& grupo, TDestinos& empresa);

protected:
  void DepoisRolar() override;
  void DepoisInserir() override;
  bool AntesGravar() override;
  std::string ExpressaoFiltro(const std::string& campo) const override;

private:
  bool LinkPermitido(std::string_view tipo);
  // The current user's group and links (none for a new row).
  void LeGrupoELinks();
  bool LeGrupo(int codGrupo);
  void LimpaEmpresa();
  std::optional<app::Mensagem> recusaEmpresa_;  // the code typed, refused
  void NovoLink(int codEmp, const std::string& razao);
  // After a new user is saved: the link to the company shown in the edits.
  void VinculaNovo();
  std::unique_ptr<platform::db::TDataSet> qgrupo_, qempUsuario_, qempresa_;
  std::optional<std::string> senhaUsu_, senhaSmtp_;
};

// TfrmConsGrupo and TfrmConsEmpresa.
TConfigConsNovos ConfigConsGrupo();
TConfigConsNovos ConfigConsEmpresa();

}  // namespace registry
