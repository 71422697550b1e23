/*
 * Holds the issuer's database connection, shared queries, document components, printers and mail
 * component together, and carries the lookups and settings helpers that work on them. The
 * components exist from construction on, but the shared queries are created by Conectar, so their
 * accessors may be used only after a connection has succeeded. Screen queries run in TRPrinc, the
 * parameter query in TRPrinc2 and the code and value lookups in TRAux. The current company and
 * user come from iEmp and iCodUsu, which live outside the class and must be set before the methods
 * that filter by them. Mail and MDF-e progress comes back through callbacks that drive the status
 * display of ui_.
 */
#include "data/dm.h"

#include <cctype>

#include "data/login_context.h"
#include "data/senhas.h"
#include "platform/db/local_config.h"
#include "platform/db/secrets.h"
#include "platform/db/sql_text.h"
#include "platform/util/files/files.h"
#include "platform/util/ini/ini.h"
#include "platform/util/text/text.h"

namespace data {

using platform::db::CheckIdentifier;
using platform::db::TDataSet;
using platform::db::TQuery;

namespace {

// Keeps a text on one line for GravaIni, where a line break inside a value would start a new line
// of the file: "a", CR, LF, "b" becomes "ab".
std::string NoLineBreaks(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != '\r' && c != '\n') r.push_back(c);
  return r;
}

// The left joins keep a route whose SIGLA_ORIGEM or SIGLA_DESTINO has no match; its ORIGEM or
// DESTINO is then null. Matching COD_EMP as well keeps the codes of other companies out.
const char* kSqlRotas =
    "SELECT R.*, O.ENDERECO AS ORIGEM, D.ENDERECO AS DESTINO FROM CTE_ROTAS R "
    "LEFT JOIN CTE_SIGLAS O ON O.COD_EMP = R.COD_EMP AND O.SIGLA = R.SIGLA_ORIGEM "
    "LEFT JOIN CTE_SIGLAS D ON D.COD_EMP = R.COD_EMP AND D.SIGLA = R.SIGLA_DESTINO "
    "WHERE R.COD_EMP = :COD_EMP";

}  // namespace

// Builds and links the components without touching the database. The folder gets its closing
// delimiter here, which is why file names can be appended to programFolder_ directly.
TDM::TDM(std::string programFolder, TAskInform& ui)
    : programFolder_(platform::util::PathWithDelim(programFolder)), ui_(ui) {
  cte_ = std::make_unique<cte::TVAZaCTe>();
  mdfe_ = std::make_unique<mdfe::TVAZaMDFe>();
  dacqr_ = std::make_unique<print::TVAZaCTeDACTeRL>();
  damdfe_ = std::make_unique<print::TVAZaMDFeDAMDFeRL>();
  // Signing and transport through the certificate store, libxml2 signatures.
  cte_->Configuracoes().Geral().SetSSLLib(dfe::TSSLLib::libWinCrypt);
  mdfe_->Configuracoes().Geral().SetSSLLib(dfe::TSSLLib::libWinCrypt);
  dacqr_->PrintDialog = true;
  // The printers get plain pointers to components that TDM owns; the destructor takes them back.
  dacqr_->SetVAZaCTE(cte_.get());
  damdfe_->SetVAZaMDFe(mdfe_.get());
  mdfe_->OnStatusChange = [this](dfe::ZEVIrAZa&) { MDFeStatusChange(); };
  enviaEmail_ = std::make_unique<platform::mail::TVAZaMailSMTP>();
  enviaEmail_->IsHTML = true;
  enviaEmail_->Timeout = 10000;
  enviaEmail_->Attempts = 3;
  enviaEmail_->UseThread = true;
  // Both mail callbacks capture this. That holds because TDM cannot be copied and owns the
  // component that calls them.
  enviaEmail_->OnMailProcess = [this](platform::mail::TMailStatus s) { EnviaEmailMailProcess(s); };
  enviaEmail_->OnMailException = [this](const std::string& e) { EnviaEmailMailException(e); };
  cte_->SetMAIL(enviaEmail_.get());
  sqlROtas = kSqlRotas;
  // The global DM points to the module constructed last.
  DM = this;
}

TDM::~TDM() {
  // Datasets go before the connection they read from.
  qparametros_.reset();
  qparametrosEmail_.reset();
  qempresa_.reset();
  qmunicipio_.reset();
  qcfop_.reset();
  qrotas_.reset();
  qrotasParadas_.reset();
  consulta_.reset();
  qconsulta_.reset();
  conec_.reset();
  dacqr_->SetVAZaCTE(nullptr);
  damdfe_->SetVAZaMDFe(nullptr);
  // Another TDM constructed later may have taken over DM; its pointer is then left alone.
  if (DM == this) DM = nullptr;
  LimpaContextoLogin();
}

bool TDM::DataModuleCreate() {
  sqlROtas = kSqlRotas;
  // Declared outside the try so that the catch can name it. It is still empty when reading the
  // settings is what failed, and the message then goes without an address.
  std::string address;
  try {
    platform::db::TLocalConfig cfg = platform::db::ReadLocalConfig(programFolder_);
    address = cfg.Params().Address();
    // The question is asked only when a server is named and no password is found for it; with no
    // server named, the connection is tried as configured.
    if (!cfg.servidor.empty() && cfg.Params().EffectivePassword().empty()) return ConectaPedindoSenha(cfg);
    Conectar(cfg.Params());
    return true;
  } catch (const std::exception& e) {
    // EConnectionError already names the address; other failures get it added.
    std::string details = e.what();
    if (!address.empty() && details.find(address) == std::string::npos) details += "\n" + address;
    ui_.Inform("Erro ao conectar na base de dados!", kTituloErro, TDialogKind::Erro, details);
    return false;
  }
}

// A workstation set up on a server without its password: the password is
// asked (again after a refusal, until Cancel) and, once it connects, kept
// encrypted in the settings file, so the next starts ask nothing.
bool TDM::ConectaPedindoSenha(const platform::db::TLocalConfig& cfg) {
  platform::db::TConnectionParams p = cfg.Params();
  // Three things lead on to another question: an empty answer, a refused password and any other
  // connection failure. Cancel leaves with false, a successful connection with true.
  for (;;) {
    const std::optional<std::string> senha =
        ui_.AskText("Senha do usuário " + p.EffectiveUser() + " no servidor de banco de dados " + cfg.servidor + ":",
                    kTituloSenhaServidor, true);
    if (!senha) {
      ui_.Inform("Erro ao conectar na base de dados!", kTituloErro, TDialogKind::Erro,
                 "A senha do servidor não foi informada.\n" + p.Address());
      return false;
    }
    // An empty answer is not Cancel: it asks again without trying to connect.
    if (senha->empty()) continue;
    p.password = *senha;
    try {
      Conectar(p);
    } catch (const std::exception& e) {
      std::string details = e.what();
      if (details.find(p.Address()) == std::string::npos) details += "\n" + p.Address();
      ui_.Inform("Erro ao conectar na base de dados!", kTituloErro, TDialogKind::Erro, details);
      continue;
    }
    // Saved only after the connection succeeded, so a refused password never reaches the file. A
    // failed save is reported, but the result stays true because the connection is open.
    if (!platform::db::SaveDatabasePassword(programFolder_, *senha))
      ui_.Inform("A senha do servidor não pôde ser gravada em " + std::string(platform::db::kLocalIniFile) +
                     ": ela será pedida de novo na próxima vez.",
                 kTituloSenhaServidor, TDialogKind::Info);
    return true;
  }
}

void TDM::Conectar(const platform::db::TConnectionParams& params) {
  conec_.reset();
  // The new connection stays in a local until Open succeeds. If Open throws, conec_ remains empty
  // and Conec raises its own error instead of handing out a half-open database.
  auto db = std::make_unique<platform::db::TDatabase>(params);
  db->Open();
  conec_ = std::move(db);
  CriaConsultas();
}

// Creates the shared queries anew on the current connection without opening them, so their users
// set the parameters and call Open. It relies on conec_ being set, since the transactions come
// from Conec.
void TDM::CriaConsultas() {
  consulta_ = std::make_unique<TQuery>(TRPrinc());
  qconsulta_ = std::make_unique<TQuery>(TRPrinc());
  // The inner join means that a company without an EMPRESA row gives no parameters at all, while a
  // missing PARAMETROS row merely leaves the logo path null.
  qparametros_ = std::make_unique<TDataSet>(
      TRPrinc2(),
      "SELECT P.*, E.EST_EMP, PR.CAMINHO_LOGOMARCA_DANFE FROM PARAMETROS_CTE P "
      "INNER JOIN EMPRESA E ON E.COD_EMP = P.COD_EMP LEFT JOIN PARAMETROS PR ON PR.COD_EMP = P.COD_EMP "
      "WHERE P.COD_EMP = :COD_EMP");
  // The select joins three tables, so the one that receives posted changes is named here with its
  // key column.
  qparametros_->SetUpdateTable("PARAMETROS_CTE", {"COD_EMP"});
  qparametrosEmail_ = std::make_unique<TDataSet>(
      TRPrinc(),
      "SELECT COD_EMP, SMTP_TIPO, SMTP_HOST, SMTP_PORTA, SMTP_EMAIL, SMTP_NOME, SMTP_USUARIO, SMTP_SENHA, SMTP_AUT, "
      "SMTP_ASSUNTO, SMTP_MEN FROM PARAMETROS WHERE COD_EMP = :COD_EMP");
  qparametrosEmail_->SetUpdateTable("PARAMETROS", {"COD_EMP"});
  qempresa_ = std::make_unique<TDataSet>(TRPrinc(), "SELECT * FROM EMPRESA WHERE COD_EMP = :COD_EMP");
  qempresa_->SetUpdateTable("EMPRESA", {"COD_EMP"});
  qmunicipio_ = std::make_unique<TDataSet>(TRPrinc(), "SELECT * FROM MUNICIPIOS ORDER BY DESCRICAO");
  qcfop_ = std::make_unique<TDataSet>(TRPrinc(), "SELECT * FROM CFOP ORDER BY COD_CFO");
  qrotas_ = std::make_unique<TDataSet>(TRPrinc(), sqlROtas);
  qrotas_->SetUpdateTable("CTE_ROTAS", {"COD", "COD_EMP"});
  qrotasParadas_ = std::make_unique<TDataSet>(
      TRPrinc(), "SELECT * FROM CTE_ROTAS_PARADAS WHERE COD_ROTA = :COD_ROTA AND COD_EMP = :COD_EMP ORDER BY ORDEM");
  qrotasParadas_->SetUpdateTable("CTE_ROTAS_PARADAS", {"COD_ROTA", "COD_EMP", "ORDEM"});
}

// Turns use without a connection into an EConnectionError that callers can show, instead of a null
// dereference.
platform::db::TDatabase& TDM::Conec() {
  if (!conec_) throw platform::db::EConnectionError("Sem conexão com a base de dados.");
  return *conec_;
}

platform::db::TTransaction& TDM::TRPrinc() { return Conec().Transaction("TRPrinc"); }
platform::db::TTransaction& TDM::TRPrinc2() { return Conec().Transaction("TRPrinc2"); }
platform::db::TTransaction& TDM::TRAux() { return Conec().Transaction("TRAux"); }

std::string TDM::ChaveInstalacao() const { return platform::db::LoadInstallationKey(programFolder_); }

// --- codes and lookups -------------------------------------------------------------

int32_t TDM::BuscaUltimoCodigo(const std::string& tabela, const std::string& campo, const std::string& filtro1,
                               const std::string& filtro2, const std::string& valor1, const std::string& valor2) {
  // Table and column names cannot be bound as SQL parameters, so they are checked before being
  // joined into the text; the filter values are bound.
  CheckIdentifier(tabela);
  CheckIdentifier(campo);
  std::string sql = "SELECT MAX(" + campo + ") AS ULTIMO FROM " + tabela;
  // The second filter is nested in the first: filtro2 given without filtro1 is ignored, and the
  // maximum is then taken over the whole table. The binding below repeats these conditions so that
  // it matches the parameters in the text.
  if (!filtro1.empty()) {
    CheckIdentifier(filtro1);
    sql += " WHERE " + filtro1 + " = :FILTRO1";
    if (!filtro2.empty()) {
      CheckIdentifier(filtro2);
      sql += " AND " + filtro2 + " = :FILTRO2";
    }
  }
  auto& tr = TRAux();
  // Ends whatever is open on TRAux, so that the maximum is read in a fresh transaction and not in
  // one begun earlier.
  if (tr.InTransaction()) tr.Commit();
  int32_t ultimo = 0;
  tr.Run([&] {
    TQuery q(tr, sql);
    if (!filtro1.empty()) q.ParamByName("FILTRO1") = valor1;
    if (!filtro1.empty() && !filtro2.empty()) q.ParamByName("FILTRO2") = valor2;
    q.Open();
    // MAX over no rows is null and read as 0, so the first code is 1; a highest code of 41 gives
    // 42. Nothing is reserved by this read, so two workstations can get the same number.
    ultimo = q.FieldByName("ULTIMO").AsInteger(0);
  }, [](platform::db::TTransaction&) { return true; });  // a read: a lost commit answer loses nothing
  return ultimo + 1;
}

void TDM::ChaveNova(TDataSet& ds, const std::string& tabela, const std::string& campo, const std::string& filtro1,
                    const std::string& valor1, const std::string& filtro2, const std::string& valor2) {
  // The key function runs later, when the row is posted, so it holds copies of the texts. Mind the
  // order: this method takes filter, value, filter, value, but BuscaUltimoCodigo takes both
  // filters and then both values, and the compiler cannot notice a swap among strings.
  ds.SetNewKey(campo, [=, this] { return QVariant(BuscaUltimoCodigo(tabela, campo, filtro1, filtro2, valor1, valor2)); });
}

// Common read behind RetornaStringTabela and RetornaDoubleTabela. It takes the first row without
// any ordering, so the keys should identify a single row.
platform::db::TValue TDM::ValorTabela(const std::string& CampoRetorno, const std::string& tabela,
                                      const std::string& Campochave1, const std::string& campoChave2,
                                      const std::string& ValorChave1, const std::string& ValorChave2) {
  CheckIdentifier(CampoRetorno);
  CheckIdentifier(tabela);
  CheckIdentifier(Campochave1);
  std::string sql = "SELECT " + CampoRetorno + " FROM " + tabela + " WHERE " + Campochave1 + " = :COD";
  // An empty campoChave2 means a one-column key; ValorChave2 is then ignored.
  if (!campoChave2.empty()) {
    CheckIdentifier(campoChave2);
    sql += " AND " + campoChave2 + " = :COD2";
  }
  TQuery q(TRAux(), sql);
  q.ParamByName("COD") = ValorChave1;
  if (!campoChave2.empty()) q.ParamByName("COD2") = ValorChave2;
  q.Open();
  return q.Field(0);  // null when no row matched
}

std::string TDM::RetornaStringTabela(const std::string& CampoRetorno, const std::string& tabela,
                                     const std::string& Campochave1, const std::string& campoChave2,
                                     const std::string& ValorChave1, const std::string& ValorChave2) {
  return ValorTabela(CampoRetorno, tabela, Campochave1, campoChave2, ValorChave1, ValorChave2).AsString();
}

// A null or missing value comes back as 0.0, so the caller cannot tell it from a stored zero.
double TDM::RetornaDoubleTabela(const std::string& CampoRetorno, const std::string& tabela,
                                const std::string& Campochave1, const std::string& campoChave2,
                                const std::string& ValorChave1, const std::string& ValorChave2) {
  return ValorTabela(CampoRetorno, tabela, Campochave1, campoChave2, ValorChave1, ValorChave2).AsFloat(0.0);
}

// Gives the highest number in use for the company and series, not the next one as
// BuscaUltimoCodigo does: 120 stays 120, and an empty series gives 0.
int32_t TDM::UltimoNumero(const std::string& tabela, const std::string& campo, int32_t serie) {
  CheckIdentifier(tabela);
  CheckIdentifier(campo);
  TQuery q(TRAux(), "SELECT MAX(" + campo + ") AS NUMERO FROM " + tabela + " WHERE COD_EMP = :COD_EMP AND SERIE = :SERIE");
  q.ParamByName("COD_EMP") = iEmp;
  q.ParamByName("SERIE") = serie;
  q.Open();
  return q.FieldByName("NUMERO").AsInteger(0);
}

bool TDM::ExisteNumero(const std::string& tabela, const std::string& campo, int32_t serie, int32_t valor) {
  try {
    CheckIdentifier(tabela);
    CheckIdentifier(campo);
    TQuery q(TRAux(), "SELECT " + campo + " FROM " + tabela + " WHERE " + campo +
                          " = :VALOR AND COD_EMP = :COD_EMP AND SERIE = :SERIE");
    q.ParamByName("VALOR") = valor;
    q.ParamByName("COD_EMP") = iEmp;
    q.ParamByName("SERIE") = serie;
    q.Open();
    // The column is read as text, trimmed and then converted, so a number kept with padding in a
    // character column, such as " 15 ", still compares as 15. With no row the result is -1, which
    // equals no number from 0 up.
    int32_t lido = q.Eof() ? -1 : platform::db::TValue(QVariant(QString::fromStdString(platform::util::Trim(q.Field(0).AsString())))).AsInteger(-1);
    return lido == valor;
  } catch (const std::exception&) {
    return false;  // a failed read counts as "not found"
  }
}

void TDM::AtualizaStatusCte(int32_t Cod, const std::string& campo, const std::string& Status) {
  CheckIdentifier(campo);
  // The text "NULL" is a marker, not a value: it leaves JUSTIFICA_CANCEL as it is and sets just
  // the flag column. Any other text, even an empty one, is stored as the justification.
  bool comJustificativa = Status != "NULL";
  std::string sql = "UPDATE CTE SET " + campo + " = 'S'";
  if (comJustificativa) sql += ", JUSTIFICA_CANCEL = :STATUS";
  sql += " WHERE COD = :COD AND COD_EMP = :COD_EMP";
  TQuery q(TRAux(), sql);
  if (comJustificativa) q.ParamByName("STATUS") = Status;
  q.ParamByName("COD") = Cod;
  q.ParamByName("COD_EMP") = iEmp;
  TRAux().Run([&] { q.ExecSQL(); });
}

// --- folders and INI files ----------------------------------------------------------

std::string TDM::GetPathPDF(const QDate& Data, int Modelo) {
  // Model 57 gives "CTe/yyyyMM/CTe" below the PDF folder and 67 gives "CTeOS/yyyyMM/CTeOS", with
  // the year and month of Data filled in.
  std::string modelo = Modelo == 57 ? "CTe" : Modelo == 67 ? "CTeOS" : "";
  std::string mes = Data.toString("yyyyMM").toStdString();
  std::string rel = modelo + "/" + mes + "/" + modelo;
  // For any other model the name is empty and the text begins with "/"; dropping it leaves
  // "yyyyMM/", which stays relative to the PDF folder.
  if (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  return platform::util::PathWithDelim(dacqr_->PathPDF()) + rel;
}

// Splits at both kinds of separator and joins with "/", so backslashes are not kept: "C:\a\b\c"
// with level 1 gives "C:/a/b".
std::string TDM::GetPathAnterior(const std::string& Pasta, int Nivel) {
  if (Nivel <= 0) return Pasta;
  std::vector<std::string> partes;
  std::string atual;
  for (char c : Pasta) {
    if (c == '/' || c == '\\') {
      partes.push_back(atual);
      atual.clear();
    } else {
      atual.push_back(c);
    }
  }
  // The last part is added even when empty, so for "a/b/" the first level removes just the
  // trailing separator and gives "a/b".
  partes.push_back(atual);
  // Checked before the subtraction below, which is unsigned and would wrap to a huge size if Nivel
  // exceeded the number of parts.
  if (static_cast<size_t>(Nivel) >= partes.size()) return {};
  partes.resize(partes.size() - static_cast<size_t>(Nivel));
  std::string r;
  for (size_t i = 0; i < partes.size(); ++i) r += (i ? "/" : "") + partes[i];
  return r;
}

// A file already in the folder is found whatever the case of its name, so no second one differing
// only in case is made. If there is none, the path for a new file is returned.
std::string TDM::IniPath(const std::string& sArqIni) const {
  std::string found = platform::util::FindFileNoCase(programFolder_, sArqIni);
  return found.empty() ? platform::util::JoinInside(programFolder_, sArqIni) : found;
}

std::string TDM::LeIni(const std::string& sArqIni, const std::string& sSecao, const std::string& sVariavel) {
  platform::util::TMemIniFile ini(IniPath(sArqIni));
  return ini.ReadString(sSecao, sVariavel);
}

void TDM::GravaIni(const std::string& sArqIni, const std::string& sSecao, const std::string& sVariavel,
                   const std::string& sValor) {
  platform::util::TMemIniFile ini(IniPath(sArqIni));
  // WriteString changes the copy in memory; UpdateFile below puts it on disk, and its failure is
  // raised so that the caller does not take the setting as saved.
  ini.WriteString(NoLineBreaks(sSecao), NoLineBreaks(sVariavel), NoLineBreaks(sValor));
  if (!ini.UpdateFile())
    throw platform::util::EVAZaException("Não foi possível gravar o arquivo " + sArqIni + ".");
}

// --- rights -------------------------------------------------------------------------

bool TDM::Acesso(std::string_view Funcao, std::string_view TipoAcesso) {
  // Read in the screens' connection without ending its transaction: a pending
  // change of a screen is neither committed nor lost by a rights check.
  TQuery q(TRPrinc(),
           "SELECT G.SUPER_GRUPO FROM USUARIO U JOIN GRUPO_USUARIO G ON G.COD_GRUPO = U.COD_GRUPO "
           "WHERE U.COD_USU = :COD_USU");
  q.ParamByName("COD_USU") = iCodUsu;
  q.Open();
  // A super group passes before TipoAcesso is looked at, so its members are allowed even for an
  // unknown type.
  if (!q.Eof() && platform::util::Trim(q.FieldByName("SUPER_GRUPO").AsString()) == "S") return true;
  std::string coluna;
  // The column name comes from these fixed words and never from the caller's text. "C" borrows
  // INSERIR to complete the query, but its value is not used: further down the mere existence of a
  // row grants "C".
  if (TipoAcesso == "I" || TipoAcesso == "C") coluna = "INSERIR";
  else if (TipoAcesso == "A") coluna = "ALTERAR";
  else if (TipoAcesso == "E") coluna = "EXCLUIR";
  else return false;
  TQuery d(TRPrinc(),
           "SELECT FG." + coluna + " AS DIREITO FROM USUARIO U "
           "JOIN FUNCOES_GRUPO_USUARIO FG ON FG.COD_GRUPO = U.COD_GRUPO "
           "JOIN FUNCOES F ON F.COD_FUNCAO = FG.COD_FUNCAO "
           "WHERE U.COD_USU = :COD_USU AND F.ITEM_MENU = :FUNCAO");
  d.ParamByName("COD_USU") = iCodUsu;
  d.ParamByName("FUNCAO") = std::string(Funcao);
  d.Open();
  // No row for this group and function means no permission, whatever the type.
  if (d.Eof()) return false;
  if (TipoAcesso == "C") return true;
  return platform::util::Trim(d.FieldByName("DIREITO").AsString()) == "S";
}

// --- mail, margins, status ------------------------------------------------------------

std::string PaginaEmailHTML(const std::string& mensagem) {
  return "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n<title>E-Mail</title>\r\n"
         "</head>\r\n<body>\r\n" +
         mensagem + "\r\n</body>\r\n</html>";
}

// Reads the row into c first and then sets the component from c. The query is closed on both ways
// out, and unlike CarregaParametros a failure is passed on to the caller.
TConfigEmail TDM::ConfigurarEmail() {
  TDataSet& q = QParametrosEmail();
  TConfigEmail c;
  try {
    q.Close();
    q.ParamByName("COD_EMP") = iEmp;
    q.Open();
    c.host = q.FieldByName("SMTP_HOST").AsString();
    c.usuario = q.FieldByName("SMTP_USUARIO").AsString();
    const std::optional<std::string> senha = AbreSegredo(ChaveInstalacao(), q.FieldByName("SMTP_SENHA").AsString());
    // An unreadable password does not stop the load: the user is told and the settings go on with
    // an empty one.
    if (!senha) ui_.Inform(TextoSegredoIlegivel("A senha do e-mail da empresa"), kTituloErro, TDialogKind::Info);
    c.senha = senha.value_or("");
    c.assunto = q.FieldByName("SMTP_ASSUNTO").AsString();
    c.porta = q.FieldByName("SMTP_PORTA").AsInteger(0);
    c.remetente = q.FieldByName("SMTP_EMAIL").AsString();
    c.nomeRemetente = q.FieldByName("SMTP_NOME").AsString();
    c.mensagem = q.FieldByName("SMTP_MEN").AsString();
    int tipo = q.FieldByName("SMTP_TIPO").AsInteger(0);
    // SMTP_TIPO 1 means SSL, 2 means TLS and 3 means both; any other value, or none, leaves both
    // off.
    c.ssl = tipo == 1 || tipo == 3;
    c.tls = tipo == 2 || tipo == 3;
    c.autenticacao = q.FieldByName("SMTP_AUT").AsInteger(0) == 1;
    platform::mail::TVAZaMailSMTP& m = EnviaEmail();
    // Clear comes before the assignments, so that it cannot wipe the settings made here.
    m.Clear();
    m.Host = c.host;
    // A server that asks for no login is given none.
    m.Username = c.autenticacao ? c.usuario : std::string();
    m.Password = c.autenticacao ? c.senha : std::string();
    m.SetSubject(c.assunto);
    m.Port = c.porta;
    m.From = c.remetente;
    m.FromName = c.nomeRemetente;
    m.IsHTML = c.html;
    m.SetBody(PaginaEmailHTML(c.mensagem));
    m.SetSSL = c.ssl;
    m.SetTLS = c.tls;
  } catch (...) {
    q.Close();
    throw;
  }
  q.Close();
  return c;
}

void TDM::ConfiguraMargens() {
  std::string file = IniPath("ConfigImpressao.ini");
  platform::util::TMemIniFile ini(file);
  // The CT-e printer's present margins serve as defaults for missing entries, and the four results
  // go to both printers, so the MDF-e printer takes them over too.
  double inf = ini.ReadFloat("MARGENS", "MargemInferior", dacqr_->MargemInferior());
  double sup = ini.ReadFloat("MARGENS", "MargemSuperior", dacqr_->MargemSuperior());
  double esq = ini.ReadFloat("MARGENS", "MargemEsquerda", dacqr_->MargemEsquerda());
  double dir = ini.ReadFloat("MARGENS", "MargemDireita", dacqr_->MargemDireita());
  for (print::ZEVIrAZaReport* r : {static_cast<print::ZEVIrAZaReport*>(dacqr_.get()),
                                   static_cast<print::ZEVIrAZaReport*>(damdfe_.get())}) {
    r->SetMargemInferior(inf);
    r->SetMargemSuperior(sup);
    r->SetMargemEsquerda(esq);
    r->SetMargemDireita(dir);
  }
  // Written back even when unchanged, so a file that lacked the entries gets them with the values
  // in use, ready to be edited.
  ini.WriteFloat("MARGENS", "MargemInferior", inf);
  ini.WriteFloat("MARGENS", "MargemSuperior", sup);
  ini.WriteFloat("MARGENS", "MargemEsquerda", esq);
  ini.WriteFloat("MARGENS", "MargemDireita", dir);
  ini.UpdateFile();
}

void TDM::EnviaEmailMailProcess(platform::mail::TMailStatus status) {
  using S = platform::mail::TMailStatus;
  switch (status) {
    case S::pmsStartProcess: ui_.ShowStatus("Enviando e-mail..."); break;
    case S::pmsLoginSMTP: ui_.ShowStatus("SMTP - Login..."); break;
    case S::pmsStartSends: ui_.ShowStatus("Enviando..."); break;
    case S::pmsDone:
      ui_.HideStatus();
      ui_.Inform("Mensagem enviada com sucesso!", "Envio de e-mail", TDialogKind::Info);
      break;
    // Only hides the status: the text of the failure is shown by EnviaEmailMailException.
    case S::pmsError: ui_.HideStatus(); break;
  }
}

void TDM::EnviaEmailMailException(const std::string& erro) {
  ui_.HideStatus();
  ui_.Inform("Erro ao enviar e-mail", "Erro no envio de e-mail", TDialogKind::Erro, erro);
}

void TDM::MDFeStatusChange() {
  using S = mdfe::TStatusVAZaMDFe;
  const char* texto = nullptr;
  // Idle hides the display and a status not listed leaves it as it is. Both return from inside the
  // switch, so texto is set whenever ShowStatus is reached.
  switch (mdfe_->Status()) {
    case S::stMDFeIdle: ui_.HideStatus(); return;
    case S::stMDFeStatusServico: texto = "Consultando Status do Serviço..."; break;
    case S::stMDFeRecepcao: texto = "Eviando dados do MDF-e..."; break;
    case S::stMDFeRetRecepcao: texto = "Recebendo dados do MDF-e..."; break;
    case S::stMDFeConsulta: texto = "Consultando MDF-e..."; break;
    case S::stMDFeRecibo: texto = "Consultando Recibo de Lote..."; break;
    case S::stMDFeEmail: texto = "Enviando E-mail..."; break;
    case S::stMDFeEvento: texto = "Eviando evento..."; break;
    default: return;
  }
  ui_.ShowStatus(texto);
}

// Turns the first underscore into a dot when Str begins with one of the prefixes: "ide_a_b" with
// prefix "ide" gives "ide.a_b". A text that matches no prefix, or has no underscore, comes back
// unchanged.
std::string TDM::GeraNomeCampo(const std::string& Str, const std::vector<std::string>& Prefix) {
  for (const auto& p : Prefix) {
    // An empty prefix would match every text, so it is skipped.
    if (!p.empty() && Str.rfind(p, 0) == 0) {
      std::string r = Str;
      size_t u = r.find('_');
      if (u != std::string::npos) r[u] = '.';
      return r;
    }
  }
  return Str;
}

}  // namespace data
