/*
 * Edits one company's mail settings row and tests them by sending a message. Changes from the form
 * pass through Edita, which puts the dataset into edit or insert state, and stay pending there
 * until Salvar posts them or Fechar cancels them. Mostrar has to open the query first. Testar
 * reads the same dataset and picks between the mail component and the outside sender, opening the
 * download window when the sender is not installed and an address for it is set.
 */
#include "services/email/email_config.h"

#include "data/login_context.h"
#include "data/senhas.h"
#include "platform/util/files/files.h"
#include "services/email/envio_externo.h"

namespace services {

using platform::db::TDataSetState;

TConfigEmailLogic::TConfigEmailLogic(data::TDM& dm, app::IAskInform& ui, TConfigServicos cfg, TAbreDownload abre)
    : dm_(dm), ui_(ui), cfg_(std::move(cfg)), abreDownload_(std::move(abre)) {}

// Closing first makes the query run again with the current company number, even if it was left
// open for another one.
void TConfigEmailLogic::Mostrar() {
  auto& q = Q();
  q.Close();
  q.ParamByName("COD_EMP") = data::iEmp;
  q.Open();
}

void TConfigEmailLogic::Fechar() {
  auto& q = Q();
  if (q.State() == TDataSetState::dsEdit || q.State() == TDataSetState::dsInsert) q.Cancel();
  q.Close();
}

// Edit state alone does not count as pending: the user is asked only when a field was really
// modified.
bool TConfigEmailLogic::PodeSair() {
  auto& q = Q();
  const bool pendente = (q.State() == TDataSetState::dsEdit || q.State() == TDataSetState::dsInsert) && q.Modified();
  return !pendente || ui_.Ask(kMsgSairSemGravar, "Configuração de Email");
}

// Safe to call before every field change: a row already in edit or insert state is left as it is,
// so earlier pending values survive. A company without a row gets a new one.
void TConfigEmailLogic::Edita() {
  auto& q = Q();
  if (q.State() == TDataSetState::dsEdit || q.State() == TDataSetState::dsInsert) return;
  if (q.IsEmpty())
    q.Append();
  else
    q.Edit();
}

// Gives an empty string when there is no row, and also when the stored value cannot be opened with
// the installation's key; only the second case tells the user.
std::string TConfigEmailLogic::Senha() {
  if (!Q().Active() || Q().IsEmpty()) return {};
  const auto senha = data::AbreSegredo(dm_.ChaveInstalacao(), Q().FieldByName("SMTP_SENHA").AsString());
  if (!senha) ui_.Inform(data::TextoSegredoIlegivel("A senha do e-mail da empresa"), data::kTituloErro, data::TDialogKind::Info);
  return senha.value_or("");
}

void TConfigEmailLogic::SetSenha(const std::string& senha) {
  auto& q = Q();
  // The box starts empty: emptied again, it keeps the stored password.
  if (senha.empty()) {
    // Undoes a password typed earlier in this edit by putting the current record's value back into
    // the field.
    if (q.State() == TDataSetState::dsEdit && q.RecNo() >= 0)
      q.SetFieldValue("SMTP_SENHA", q.ValueAt(q.RecNo(), q.FieldIndex("SMTP_SENHA")).AsVariant());
    return;
  }
  Edita();
  // Uses the same key that Senha opens it with; the plain text never reaches the field.
  q.SetField("SMTP_SENHA", data::GuardaSegredo(dm_.ChaveInstalacao(), senha));
}

void TConfigEmailLogic::SetCampo(const std::string& campo, const QVariant& valor) {
  Edita();
  Q().SetFieldValue(campo, valor);
}

void TConfigEmailLogic::EmailMudou(const std::string& email) {
  Edita();
  Q().SetField("SMTP_EMAIL", email);
  Q().SetField("SMTP_USUARIO", email);
}

void TConfigEmailLogic::CarregaConfiguracaoPadrao() {
  if (!ui_.Ask("Carregar configuração padrão?", "Configuração de Email")) return;
  Edita();
  auto& q = Q();
  q.SetField("SMTP_PORTA", 587);
  q.SetField("SMTP_TIPO", 1);
  q.SetField("SMTP_AUT", 1);
  // Read after Edita, so an address typed but not yet saved is the one matched.
  const std::string email = q.FieldByName("SMTP_EMAIL").AsString();
  for (size_t i = 0; i < cfg_.presets.size(); ++i) {
    const auto& p = cfg_.presets[i];
    // An empty domain would be found in every address, so such presets are skipped. There is no
    // break: if several domains occur in the address, the last one sets the host.
    if (p.dominio.empty() || email.find(p.dominio) == std::string::npos) continue;
    q.SetField("SMTP_HOST", p.host);
    // These two exceptions go by position, so the order of cfg_.presets matters. A match at index
    // 4 gives type 2 with port 587; one at index 5 gives type 1 with port 465.
    if (i == 4) q.SetField("SMTP_TIPO", 2);
    if (i == 5) q.SetField("SMTP_PORTA", 465);
  }
}

bool TConfigEmailLogic::Salvar() {
  auto& q = Q();
  if (q.State() == TDataSetState::dsEdit || q.State() == TDataSetState::dsInsert) {
    // Set here because a row appended by Edita does not yet carry the company number that Mostrar
    // selects by.
    q.SetField("COD_EMP", data::iEmp);
    q.Post();
  }
  return true;
}

// True means only that the return address was accepted, not that the message arrived: the result
// of either sending road is not passed on.
bool TConfigEmailLogic::Testar(const std::string& emailRetorno) {
  if (emailRetorno.find('@') == std::string::npos) {
    ui_.Informa("Email de retorno inválido", "Configuração de Email");
    return false;
  }
  TArquivosEnvio a(dm_.ProgramFolder());
  const bool semEnvio = !platform::util::DirectoryExists(a.pasta) || !platform::util::FileExists(a.programa);
  const bool semEndereco = platform::util::Trim(cfg_.sendEmailURL).empty();
  if (semEnvio && semEndereco) ui_.Informa(kMsgSemEnvioExterno, "Configuração de Email");
  else if (semEnvio && abreDownload_) abreDownload_(cfg_.sendEmailURL, kMsgBaixarEnvio);
  auto& q = Q();
  const std::string email = q.FieldByName("SMTP_EMAIL").AsString();
  // With neither a program nor an address to download it from, the test falls through to the mail
  // component, as the message above announced.
  if (UsaEnvioExternoTeste(cfg_, email) && !(semEnvio && semEndereco)) {
    SendEmailExterno(dm_.ProgramFolder(), ui_, emailRetorno, {}, true);
    return true;
  }
  auto& m = dm_.EnviaEmail();
  m.Clear();
  m.ClearAttachments();
  const bool aut = q.FieldByName("SMTP_AUT").AsInteger(0) == 1;
  m.Host = q.FieldByName("SMTP_HOST").AsString();
  m.Username = aut ? q.FieldByName("SMTP_USUARIO").AsString() : std::string();
  // Senha is called only with authentication on, so an unreadable password raises no message when
  // none is needed.
  m.Password = aut ? Senha() : std::string();
  m.Port = q.FieldByName("SMTP_PORTA").AsInteger(0);
  m.From = email;
  m.FromName = q.FieldByName("SMTP_NOME").AsString();
  m.SetSubject("Teste de Conexao");
  m.AddAddress(emailRetorno);
  m.IsHTML = false;
  m.SetBody({});
  m.SetAltBody("Mensagem de teste de conexao recebida com sucesso!");
  const int tipo = q.FieldByName("SMTP_TIPO").AsInteger(0);
  // Type 1 sets SSL, 2 sets TLS, 3 sets both, and other values set neither.
  m.SetSSL = tipo == 1 || tipo == 3;
  m.SetTLS = tipo == 2 || tipo == 3;
  m.Send();
  // The component is shared through dm_, and TSendEmailLogic::Enviar sets an HTML body without
  // setting this flag itself.
  m.IsHTML = true;
  return true;
}

}  // namespace services
