/*
 * Drives the user registration: the user's row, its group, its links to companies, its two
 * passwords and its mail settings. The base class runs the usual insert, change and save, and
 * calls back here at scroll, insert and before saving, where group and links are reread or the row
 * is checked and completed. Typed passwords wait outside the row until saving. A company link can
 * exist only for a saved user, so a new user's company is linked after the post, while links of an
 * existing user are appended and posted on their own.
 */
#include "registry/acesso/cad_usuario.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/login_context.h"
#include "data/senhas.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace registry {

using platform::db::TDataSet;
using platform::db::TDataSetState;
using app::Mensagem;

namespace {
bool Editando(const TDataSet& q) {
  return q.State() == TDataSetState::dsInsert || q.State() == TDataSetState::dsEdit;
}
// Gives -1 for text that is not all digits or is too long. Nine digits fit a 32-bit int, so
// 999999999 is converted while 1000000000 gives -1 instead of making stoi throw.
int Numero(const std::string& t) {
  const std::string s = platform::util::Trim(t);
  if (!platform::util::IsAllDigits(s) || s.size() > 9) return -1;
  return std::stoi(s);
}
}  // namespace

// An absent port or protocol means the preset has none of its own, and the general value set
// before it is applied stays.
const std::vector<TPresetEmail>& PresetsEmail() {
  static const std::vector<TPresetEmail> p{
      {"gmail", "smtp.gmail.com", 465, std::nullopt},
      {"yahoo", "smtp.mail.yahoo.com", 465, std::nullopt},
      {"outlook", "smtp.office365.com", std::nullopt, 2},
      {"hotmail", "smtp-mail.outlook.com", std::nullopt, std::nullopt},
      {"live", "smtp-mail.outlook.com", std::nullopt, std::nullopt},
      {"terra", "smtp.terra.com.br", std::nullopt, std::nullopt},
      {"uol", "smtps.uol.com.br", std::nullopt, std::nullopt},
  };
  return p;
}

// TDonoDataSet has to be built before TCadNovoLogic, which receives the dataset it owns through
// *dono_.
TCadUsuarioLogic::TCadUsuarioLogic(data::TDM& dm, app::IAskInform& ai)
    : TDonoDataSet(internal::NovoDataSet(dm.TRPrinc(), kSql, "USUARIO", {"COD_USU"})),
      TCadNovoLogic(dm, ai, *dono_, {{"COD_USU", "Código"}, {"NOME_USU", "Nome"}, {"DESC_GRUPO", "Grupo"}},
                    std::string(data::funcoes::Usuarios), kSql) {
  dm.ChaveNova(QUsuario(), "USUARIO", "COD_USU");
  qgrupo_ = std::make_unique<TDataSet>(dm.TRPrinc(), "SELECT * FROM GRUPO_USUARIO WHERE COD_GRUPO = :COD_GRUPO");
  qempresa_ = std::make_unique<TDataSet>(dm.TRPrinc(), "SELECT * FROM EMPRESA WHERE COD_EMP = :COD_EMP");
  qempUsuario_ = internal::NovoDataSet(
      dm.TRPrinc(),
      "SELECT EU.COD_USU, EU.COD_EMP, E.RAZAO_EMP FROM EMPRESA_USUARIO EU "
      "JOIN EMPRESA E ON E.COD_EMP = EU.COD_EMP WHERE EU.COD_USU = :COD_USU",
      "EMPRESA_USUARIO", {"COD_USU", "COD_EMP"});
  qempUsuario_->AfterScroll = [this](TDataSet&) { LinkRolou(); };
  // A new user dropped, or a change undone: the group and links shown are
  // the current user's again.
  QUsuario().AfterCancel = [this](TDataSet&) { LeGrupoELinks(); };
  // The test goes through the data module's mail component: it sends on its
  // own thread and shows its stages and failures itself.
  EnviaTeste = [&dm](const TEnvioTeste& t) {
    platform::mail::TVAZaMailSMTP& m = dm.EnviaEmail();
    m.Clear();
    m.Host = t.host;
    m.Username = t.usuario;
    m.Password = t.senha;
    m.SetSubject(t.assunto);
    // Port text that is not a number falls back to 25.
    m.Port = platform::util::StrToIntDef(platform::util::Trim(t.porta), 25);
    m.From = t.remetente;
    m.FromName = t.nomeRemetente;
    m.AddAddress(t.destinatario);
    m.SetAltBody(t.texto);
    // Only the text: an empty HTML part beside it is what a mail reader would show.
    m.IsHTML = false;
    m.SetSSL = t.ssl;
    m.SetTLS = t.tls;
    m.Send();
  };
  QUsuario().Open();
}

// Both handlers capture this, and the cancel one reopens the group and link queries, so they are
// detached before the closing starts.
TCadUsuarioLogic::~TCadUsuarioLogic() {
  QUsuario().AfterCancel = nullptr;
  qempUsuario_->AfterScroll = nullptr;
  qempUsuario_->Close();
  qgrupo_->Close();
  QUsuario().Close();
}

// DESC_GRUPO is filtered as G.NOME_GRUPO; other fields get the user alias, so NOME_USU becomes
// U.NOME_USU.
std::string TCadUsuarioLogic::ExpressaoFiltro(const std::string& campo) const {
  return campo == "DESC_GRUPO" ? std::string("G.NOME_GRUPO") : "U." + campo;
}

void TCadUsuarioLogic::novoClick() {
  senhaUsu_.reset();
  senhaSmtp_.reset();
  // A new user is offered the company being worked in; saving the user links
  // it. Set before the insert, so the screen shows it as the row appears.
  const std::string antes = edtEmpresa, descAntes = edtDescEmpresa;
  LimpaEmpresa();
  if (data::iEmp > 0) {
    qempresa_->Close();
    qempresa_->ParamByName("COD_EMP") = data::iEmp;
    qempresa_->Open();
    // A current company that is not found leaves both boxes blank, and then VinculaNovo has
    // nothing to link.
    if (!qempresa_->IsEmpty()) {
      edtEmpresa = std::to_string(data::iEmp);
      edtDescEmpresa = qempresa_->FieldByName("RAZAO_EMP").AsString();
    }
  }
  TCadNovoLogic::novoClick();
  if (QUsuario().State() != TDataSetState::dsInsert) {  // refused: the edits as they were
    edtEmpresa = antes;
    edtDescEmpresa = descAntes;
  }
}

// Typed passwords belong to the row being left; kept, they would be saved into the next user
// shown.
void TCadUsuarioLogic::DepoisRolar() {
  senhaUsu_.reset();
  senhaSmtp_.reset();
  LeGrupoELinks();
}

void TCadUsuarioLogic::LeGrupoELinks() {
  auto& u = QUsuario();
  // A new row has no group and no links yet: nothing of the user shown before stays.
  const bool temLinha = u.Active() && !u.IsEmpty() && u.State() != TDataSetState::dsInsert;
  qgrupo_->Close();
  // Without a usable row, both queries run with code 0 instead of keeping the previous user's
  // code.
  qgrupo_->ParamByName("COD_GRUPO") = temLinha ? u.FieldByName("COD_GRUPO").AsInteger(0) : 0;
  qgrupo_->Open();
  qempUsuario_->Close();
  qempUsuario_->ParamByName("COD_USU") = temLinha ? u.FieldByName("COD_USU").AsInteger(0) : 0;
  qempUsuario_->Open();
}

void TCadUsuarioLogic::DepoisInserir() {
  LeGrupoELinks();
  Mudou();  // the group's name beside the box goes too
}

// A password typed but not yet saved wins over the stored one. One that cannot be opened is
// reported and comes back empty, the same result as having none stored.
std::string TCadUsuarioLogic::SenhaSmtp() {
  if (senhaSmtp_ && !senhaSmtp_->empty()) return *senhaSmtp_;
  const std::string guardada = QUsuario().FieldByName("SENHA").AsString();
  if (guardada.empty()) return {};
  // Values saved before the installation key are still read.
  const auto senha = data::AbreSegredo(DM().ChaveInstalacao(), guardada, data::TFormaAnterior::Substituida);
  if (!senha) AI().Inform(data::TextoSegredoIlegivel("A senha do e-mail do usuário"), data::kTituloErro, data::TDialogKind::Info);
  return senha.value_or("");
}

bool TCadUsuarioLogic::AntesGravar() {
  auto& u = QUsuario();
  // No user without a password: the login would take an empty one.
  const bool semSenha = senhaUsu_ ? senhaUsu_->empty() : platform::util::Trim(u.FieldByName("SENHA_USU").AsString()).empty();
  if (semSenha) {
    app::Mostra(AI(), Mensagem::DigiteSenhaUsuario);
    return false;
  }
  // Every user belongs to a group: said plainly, before the database refuses it.
  const int grupo = u.FieldByName("COD_GRUPO").AsInteger(0);
  if (grupo <= 0 || platform::util::Trim(DM().RetornaStringTabela("COD_GRUPO", "GRUPO_USUARIO", "COD_GRUPO", {},
                                                                   std::to_string(grupo), {})).empty()) {
    app::Mostra(AI(), Mensagem::InformeGrupoUsuario);
    return false;
  }
  const bool novo = u.State() == TDataSetState::dsInsert;
  if (novo) {
    // The code is requested after the password and group checks, so a save refused by them asks
    // for none. Zero or less stops the save.
    const int cod = ProximoCodigo("USUARIO", "COD_USU", {}, {}, "Erro interno ao buscar ultimo código do Usuário");
    if (cod <= 0) return false;
    u.SetField("COD_USU", cod);
  }
  // The login password is stored as a hash, since it only has to be compared. The mail password
  // below is stored in a form that SenhaSmtp can open again, because the mail server needs the
  // original text.
  if (senhaUsu_) u.SetField("SENHA_USU", data::HashSenha(*senhaUsu_));
  // An emptied box keeps the stored password.
  if (senhaSmtp_ && !senhaSmtp_->empty()) u.SetField("SENHA", data::GuardaSegredo(DM().ChaveInstalacao(), *senhaSmtp_));
  // The insert state is captured before the post, since it is gone afterwards. Typed passwords are
  // dropped only once the post succeeds, so a failed save can be repeated without typing them
  // again.
  u.AfterPost = [this, novo](TDataSet&) {
    senhaUsu_.reset();
    senhaSmtp_.reset();
    if (novo) VinculaNovo();
  };
  return true;
}

// Runs after the user is posted, because the link needs the final COD_USU. A failure is reported
// and drops only the link; the user stays saved.
void TCadUsuarioLogic::VinculaNovo() {
  const int cod = Numero(edtEmpresa);
  if (cod <= 0) return;
  auto& l = *qempUsuario_;
  try {
    l.Close();
    // The link query was last opened with code 0 for the new row, so it is reopened under the code
    // just given.
    l.ParamByName("COD_USU") = QUsuario().FieldByName("COD_USU").AsInteger(0);
    l.Open();
    if (EmpresaUsuario(cod)) return;
    NovoLink(cod, edtDescEmpresa);
    // NovoLink may have been refused by the rights check or have failed, and then there may be no
    // row to post.
    if (Editando(l)) l.Post();
  } catch (const std::exception& e) {
    if (Editando(l)) l.Cancel();
    app::Mostra(AI(), Mensagem::ErroGravarEmpresa, {}, e.what());
  }
}

bool TCadUsuarioLogic::PodeConsultarGrupo() const { return Editando(*dono_); }

// Loads the group for display and, only while the user is being edited, copies its code into the
// row. An unknown code sets COD_GRUPO to null, so the row does not keep a group other than the one
// shown.
bool TCadUsuarioLogic::LeGrupo(int codGrupo) {
  qgrupo_->Close();
  qgrupo_->ParamByName("COD_GRUPO") = codGrupo;
  qgrupo_->Open();
  if (qgrupo_->IsEmpty()) {
    if (Editando(QUsuario())) QUsuario().SetFieldValue("COD_GRUPO", QVariant());
    return false;
  }
  if (Editando(QUsuario())) QUsuario().SetField("COD_GRUPO", codGrupo);
  return true;
}

bool TCadUsuarioLogic::InsereGrupo(int codGrupo) {
  if (LeGrupo(codGrupo)) return true;
  app::Mostra(AI(), Mensagem::GrupoNaoCadastrado, {}, "Grupo");
  return false;
}

// Blank or "0" removes the group and is accepted here; AntesGravar is what refuses a user without
// one. Text that is no number is looked up as code 0. False means the group was not found.
bool TCadUsuarioLogic::edtGrupoExit(const std::string& texto) {
  if (!Editando(QUsuario())) return true;
  const std::string t = platform::util::Trim(texto);
  if (t.empty() || t == "0") {
    QUsuario().SetFieldValue("COD_GRUPO", QVariant());
    qgrupo_->Close();
    return true;
  }
  const int cod = Numero(t);
  return LeGrupo(cod < 0 ? 0 : cod);
}

std::string TCadUsuarioLogic::NomeGrupo() const {
  return qgrupo_->Active() && !qgrupo_->IsEmpty() ? qgrupo_->FieldByName("NOME_GRUPO").AsString() : std::string();
}

// Asks the table through a query of its own, so a link still pending in qempUsuario_ is not
// counted and the list keeps its position.
bool TCadUsuarioLogic::EmpresaUsuario(int codEmp) {
  platform::db::TQuery q(DM().TRPrinc(),
                         "SELECT 1 FROM EMPRESA_USUARIO WHERE COD_EMP = :COD_EMP AND COD_USU = :COD_USU");
  q.ParamByName("COD_EMP") = codEmp;
  q.ParamByName("COD_USU") = QUsuario().FieldByName("COD_USU").AsInteger(0);
  q.Open();
  return !q.Eof();
}

void TCadUsuarioLogic::LimpaEmpresa() {
  edtEmpresa.clear();
  edtDescEmpresa.clear();
  recusaEmpresa_.reset();
}

bool TCadUsuarioLogic::LinkPermitido(std::string_view tipo) {
  // A link is a change of the user's rights: the screen's own checks apply.
  return Permite(tipo);
}

// Leaves the new link in insert state; btnSalvarClick or VinculaNovo posts it.
void TCadUsuarioLogic::NovoLink(int codEmp, const std::string& razao) {
  if (!LinkPermitido("I")) {
    LimpaEmpresa();
    return;
  }
  auto& l = *qempUsuario_;
  try {
    if (!l.Active()) {
      l.ParamByName("COD_USU") = QUsuario().FieldByName("COD_USU").AsInteger(0);
      l.Open();
    }
    // One link is pending at a time: choosing company 3 and then 5 before saving keeps only 5.
    if (Editando(l)) l.Cancel();
    l.Append();
    l.SetField("COD_USU", QUsuario().FieldByName("COD_USU").AsInteger(0));
    l.SetField("COD_EMP", codEmp);
    l.SetField("RAZAO_EMP", razao);
    // Filled after the cancel and append, since a row move can make LinkRolou write another link
    // into the boxes.
    edtEmpresa = std::to_string(codEmp);
    edtDescEmpresa = razao;
  } catch (const std::exception& e) {
    Falha(e);
  }
}

// A returned value is the reason for a refusal; nullopt covers an accepted, blank or ignored
// entry. While the user's own row is being edited the box is ignored here, and for a new user
// VinculaNovo reads it after the save.
std::optional<Mensagem> TCadUsuarioLogic::edtEmpresaExit(const std::string& texto) {
  if (Editando(QUsuario()) || !QUsuario().Active() || QUsuario().IsEmpty()) return std::nullopt;
  const std::string t = platform::util::Trim(texto);
  if (t.empty() || t == "0") {
    LimpaEmpresa();
    return std::nullopt;
  }
  const int cod = Numero(t);
  qempresa_->Close();
  qempresa_->ParamByName("COD_EMP") = cod < 0 ? 0 : cod;
  qempresa_->Open();
  const auto recusa = [&](Mensagem m) {
    // Said in the box, which keeps what was typed: a message here would take
    // the keys the clerk goes on typing.
    if (Editando(*qempUsuario_)) qempUsuario_->Cancel();
    edtEmpresa = t;
    edtDescEmpresa.clear();
    recusaEmpresa_ = m;
    return recusaEmpresa_;
  };
  if (qempresa_->IsEmpty()) return recusa(Mensagem::EmpresaNaoCadastrada);
  if (EmpresaUsuario(cod)) return recusa(Mensagem::UsuarioJaVinculado);
  recusaEmpresa_.reset();
  NovoLink(cod, qempresa_->FieldByName("RAZAO_EMP").AsString());
  return std::nullopt;
}

void TCadUsuarioLogic::InsereEmpresa(int codEmp, const std::string& nome) {
  if (codEmp <= 0) {
    app::Mostra(AI(), Mensagem::EmpresaNaoCadastrada, {}, "Empresa");
    LimpaEmpresa();
    return;
  }
  if (EmpresaUsuario(codEmp)) {
    app::Mostra(AI(), Mensagem::UsuarioJaVinculado, {}, "Empresa");
    LimpaEmpresa();
    return;
  }
  NovoLink(codEmp, nome);
}

bool TCadUsuarioLogic::btnSalvarClick() {
  // A refused code blocks saving until a valid entry, a cleared box or a move to an existing link
  // resets it.
  if (recusaEmpresa_) {
    app::Mostra(AI(), *recusaEmpresa_, {}, "Empresa");
    return false;
  }
  auto& l = *qempUsuario_;
  if (!Editando(l)) return true;
  try {
    l.Post();
  } catch (const std::exception& e) {
    app::Mostra(AI(), Mensagem::ErroGravarEmpresa, {}, e.what());
    l.Cancel();
    LimpaEmpresa();
  }
  return true;
}

void TCadUsuarioLogic::btnExcluiItensClick() {
  auto& l = *qempUsuario_;
  if (!l.Active() || l.IsEmpty()) return;
  if (!LinkPermitido("E")) return;
  if (!app::Mostra(AI(), Mensagem::ConfirmaExclusaoVinculo)) return;
  try {
    l.Delete();
  } catch (const std::exception& e) {
    Falha(e);
  }
}

void TCadUsuarioLogic::btnCancItemClick() {
  qempUsuario_->Cancel();
  LimpaEmpresa();
}

// An empty list leaves the boxes alone. This lets the company offered to a new user survive the
// reload of the links that follows the insert.
void TCadUsuarioLogic::LinkRolou() {
  auto& l = *qempUsuario_;
  if (!l.Active() || l.IsEmpty()) return;
  recusaEmpresa_.reset();
  edtEmpresa = l.FieldByName("COD_EMP").AsString();
  edtDescEmpresa = l.FieldByName("RAZAO_EMP").AsString();
}

void TCadUsuarioLogic::CarregaConfiguracaoPadrao(const std::string& endereco) {
  auto& u = QUsuario();
  if (!u.Active()) return;
  const std::string e = platform::util::Trim(endereco);
  if (e.empty()) return;
  if (!app::Mostra(AI(), Mensagem::CarregarConfiguracaoPadrao)) return;
  // A user who is only being viewed is put into edit first; when that is refused, none of the
  // settings change.
  if (!Editando(u) && !Edita()) return;
  u.SetField("EMAIL", e);
  // Starting values, overridden only where a preset has its own: the gmail entry takes port 465
  // and keeps protocol 1, while the outlook entry keeps 587 and takes protocol 2. With no matching
  // preset, SMTP stays as it was.
  u.SetField("PORTA", "587");
  u.SetField("PROTOCOLOSSL", 1);
  u.SetField("AUTENTICACAO", 1);
  for (const TPresetEmail& p : PresetsEmail()) {
    if (!platform::util::ContainsText(e, p.dominio)) continue;
    u.SetField("SMTP", p.host);
    if (p.porta) u.SetField("PORTA", std::to_string(*p.porta));
    if (p.protocolo) u.SetField("PROTOCOLOSSL", *p.protocolo);
  }
}

// Tests with the values of the current row and a mail password that may not be saved yet. True
// means that EnviaTeste took the message without throwing, not that it was delivered.
bool TCadUsuarioLogic::TestarConexao() {
  auto& u = QUsuario();
  const std::string retorno = u.FieldByName("EMAIL_RETORNO").AsString();
  if (retorno.find('@') == std::string::npos) {
    app::Mostra(AI(), Mensagem::EmailRetornoInvalido);
    return false;
  }
  TEnvioTeste t;
  t.host = u.FieldByName("SMTP").AsString();
  t.usuario = u.FieldByName("EMAIL").AsString();
  t.senha = SenhaSmtp();
  t.assunto = "Teste de Conexao";
  t.porta = u.FieldByName("PORTA").AsString();
  t.remetente = t.usuario;
  t.nomeRemetente = u.FieldByName("REMETENTE").AsString();
  t.destinatario = retorno;
  t.texto = "Mensagem de teste de conexao recebida com sucesso!";
  const int seg = u.FieldByName("PROTOCOLOSSL").AsInteger(0);
  // PROTOCOLOSSL 1 turns on SSL, 2 TLS and 3 both; another value leaves the two off.
  t.ssl = seg == 1 || seg == 3;
  t.tls = seg == 2 || seg == 3;
  if (!EnviaTeste) return false;
  try {
    EnviaTeste(t);
  } catch (const std::exception& e) {
    AI().Inform(e.what(), "Murvalta - Erros", data::TDialogKind::Erro, e.what());
    return false;
  }
  return true;
}

// Page 0 abandons whatever is pending. Opening another page while browsing counts as a request to
// change the user, and goes back to page 0 if the edit does not start.
void TCadUsuarioLogic::PaginaMudou(int pagina) {
  if (pagina == 0) {
    // The user is cancelled first, which rereads group and links through AfterCancel. The boxes
    // are cleared after the loop because that reread can fill them again through LinkRolou.
    for (TDataSet* d : {&QUsuario(), qgrupo_.get(), qempUsuario_.get(), qempresa_.get()})
      if (Editando(*d)) d->Cancel();
    LimpaEmpresa();
    senhaUsu_.reset();
    senhaSmtp_.reset();
    MostraPagina(0);
  } else if (QUsuario().State() == TDataSetState::dsBrowse) {
    alterarClick();
    if (QUsuario().State() != TDataSetState::dsEdit) MostraPagina(0);  // refused or nothing to edit
  } else {
    MostraPagina(pagina);
  }
}

// The handlers capture this, so neither destination may call them once this object is destroyed.
// Picked rows take the routes that report a refusal in a message, unlike codes typed in the boxes.
void TCadUsuarioLogic::LigaConsultas(TDestinos& grupo, TDestinos& empresa) {
  grupo.Liga(TTagConsulta::GrupoUsuario,
             [this](const TDataSet& g) { InsereGrupo(g.FieldByName("COD_GRUPO").AsInteger(0)); });
  empresa.Liga(TTagConsulta::EmpresaUsuario, [this](const TDataSet& e) {
    InsereEmpresa(e.FieldByName("COD_EMP").AsInteger(0), e.FieldByName("RAZAO_EMP").AsString());
  });
}

// The handler in LigaConsultas reads COD_GRUPO from the chosen row, so the query must keep
// returning that column.
TConfigConsNovos ConfigConsGrupo() {
  TConfigConsNovos c;
  c.caption = "Consulta de Grupo";
  c.rotulo = "Grupo:";
  c.sqlBase = "SELECT * FROM GRUPO_USUARIO";
  c.campoFiltro = "NOME_GRUPO";
  c.tabela = "GRUPO_USUARIO";
  c.ordem = "NOME_GRUPO";
  c.campoCodigo = "COD_GRUPO";
  c.colunas = {{"COD_GRUPO", "Código"}, {"NOME_GRUPO", "Grupo"}, {"SUPER_GRUPO", "Super Grupo"}};
  return c;
}

// LigaConsultas takes both COD_EMP and RAZAO_EMP from the chosen row, the name going straight into
// the link without another read of EMPRESA.
TConfigConsNovos ConfigConsEmpresa() {
  TConfigConsNovos c;
  c.caption = "Consulta de Empresa";
  c.rotulo = "Empresa:";
  c.sqlBase = "SELECT * FROM EMPRESA";
  c.campoFiltro = "RAZAO_EMP";
  c.tabela = "EMPRESA";
  c.ordem = "RAZAO_EMP";
  c.campoCodigo = "COD_EMP";
  c.colunas = {{"COD_EMP", "Código"}, {"CNPJ_EMP", "CNPJ"}, {"RAZAO_EMP", "Empresa"}, {"CID_EMP", "Cidade"},
               {"EST_EMP", "Estado"}};
  return c;
}

}  // namespace registry
