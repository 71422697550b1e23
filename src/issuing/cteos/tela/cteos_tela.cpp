/*
 * Drives the CT-e OS window without its widgets: the filtered list, the row being edited, the
 * states on its route and the document buttons. The rows live in the dataset of the base class,
 * and the route dataset is opened by hand for the current row. Setters fed by the window write
 * nothing outside insert or edit, AntesGravar completes the row before it is stored, and closed
 * rows are refused before a change. Document actions start from a row in browse state and end by
 * rereading it, since they may have changed its status in the database.
 */
#include "issuing/cteos/tela/cteos_tela.h"

#include <QDateTime>
#include <algorithm>
#include <optional>

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/emissao/emissao.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/util/text/text.h"

namespace app {

using platform::db::TDataSet;
using platform::db::TDataSetState;
using platform::db::TQuery;

namespace {

// The first title heads refusals and notices, the second the exceptions caught from a document
// action.
const char* const kTitulo = "Emissor de CTe";
const char* const kTituloErro = "Emissor de CTe-OS";

std::string T(const TDataSet& q, const char* campo) {
  return platform::util::Trim(q.FieldByName(campo).AsString());
}

bool Editando(const TDataSet& q) {
  return q.State() == TDataSetState::dsInsert || q.State() == TDataSetState::dsEdit;
}

// The list's columns: the only names the filter may use.
std::vector<platform::db::TGridColumn> ColunasLista() {
  return {{"COD", "Cód."},
          {"SERIE", "Série"},
          {"NUMERO", "Número"},
          {"DH_EMISS", "DH. Emiss"},
          {"TOMADOR", "Cod. Toma."},
          {"CLI_NOME_CLI", "Nome Toma."},
          {"CLI_CNPJ_CLI", "CNPJ Toma."},
          {"VEICULO", "Cód. Veic."},
          {"VEIC_PLACA", "Placa Veic."},
          {"VALOR_PREST", "Valor"},
          {"MUNINI_DESCRICAO", "Mun. Inicio"},
          {"MUNINI_UF", "UF Início"},
          {"MUNFIM_DESCRICAO", "Mun. Final"},
          {"MUNFIM_UF", "UF Final"},
          {"STATUS", "Status"}};
}

// Joined columns carry their table's alias before the first underscore.
const std::vector<std::string> kPrefixos{"VEIC_", "CLI_", "MUNINI_", "MUNFIM_"};

}  // namespace

// The row's own columns keep their names, so that the dataset writes them
// back to CTE_OS; the joined ones are aliased by their table.
const char* const TCTeOSLogic::kSql =
    "select CT.*, VEIC.PLACA as VEIC_PLACA, CLI.NOME_CLI as CLI_NOME_CLI, CLI.CNPJ_CLI as CLI_CNPJ_CLI, "
    "MUNINI.DESCRICAO as MUNINI_DESCRICAO, MUNINI.UF as MUNINI_UF, MUNFIM.DESCRICAO as MUNFIM_DESCRICAO, "
    "MUNFIM.UF as MUNFIM_UF from CTE_OS CT "
    "left join VEICULOS VEIC on VEIC.COD = CT.VEICULO and VEIC.COD_EMP = CT.COD_EMP "
    "left join CLIENTE CLI on CLI.COD_CLI = CT.TOMADOR "
    "left join MUNICIPIOS MUNINI on MUNINI.CODIGO_MUNICIPIO = CT.MUN_INI "
    "left join MUNICIPIOS MUNFIM on MUNFIM.CODIGO_MUNICIPIO = CT.MUN_FIM "
    "where CT.COD_EMP = :cod_emp";

// Codes other than these four are shown with the error mark: a row of status 204 reads "204 ( Erro
// )".
std::string TextoStatusCTeOS(int32_t status) {
  switch (status) {
    case 0: return "0 - Não Enviado";
    case 100: return "100 - Autorizado";
    case 101: return "101 - Cancelado";
    case 102: return "102 - Inutilizado";
    default: return std::to_string(status) + " ( Erro )";
  }
}

// A rejected row gets the system colour, the same as one not yet sent.
TCorStatusCTeOS CorStatusCTeOS(int32_t status) {
  if (status == 100) return TCorStatusCTeOS::Verde;
  if (status == 101 || status == 102) return TCorStatusCTeOS::Vermelho;
  return TCorStatusCTeOS::Sistema;
}

// The second text of each option is the value stored in FRETAMENTO_TIPO; CodigoEscolhido accepts
// the same range, 0 to 2, so a new option needs a change there too.
const std::vector<registry::TOpcao>& TiposFretamento() {
  static const std::vector<registry::TOpcao> t{{"Nenhum", "0"}, {"Eventual", "1"}, {"Contínuo", "2"}};
  return t;
}

// TDonoDataSet is initialised first because TCadNovoLogic receives the dataset it owns. The list
// is opened last, once the rights check, the search column and the client binding are in place.
TCTeOSLogic::TCTeOSLogic(data::TDM& dm, app::IAskInform& ai)
    : TDonoDataSet(registry::internal::NovoDataSet(dm.TRPrinc(), kSql, "CTE_OS", {"COD_EMP", "COD"})),
      TCadNovoLogic(dm, ai, *dono_, ColunasLista(), "CT2", kSql, " AND "),
      dmos_(dm),
      views_(std::make_unique<TFrameViews>(dm.TRPrinc(), data::iEmp)),
      percurso_(registry::internal::NovoDataSet(
          dm.TRPrinc(), "select * from CTE_OS_PERCURSO where COD_EMP = :cod_emp and COD = :cod order by ORDEM",
          "CTE_OS_PERCURSO", {"COD_EMP", "COD", "ORDEM"})) {
  SetAcesso([&dm](std::string_view f, std::string_view t) { return dm.Acesso(f, t); });
  Busca_campo = "COD";
  views_->Abre();
  registry::LigaClienteCTeOS(destinos_, QCTEOS());
  AbrirCTeOS();
}

TCTeOSLogic::~TCTeOSLogic() {
  FocoValor = nullptr;
  percurso_->Close();
  QCTEOS().Close();
}

// One check serves three places: this class, the base and the data module. The copy is taken
// before the argument is moved away. The data module's hook reads acesso_ at the moment of the
// call and denies the right when none is set.
void TCTeOSLogic::SetAcesso(registry::TAcesso acesso) {
  acesso_ = acesso;
  TCadNovoLogic::SetAcesso(std::move(acesso));
  dmos_.Acesso = [this](const std::string& f, const std::string& t) { return acesso_ && acesso_(f, t); };
}

// Zero stands for no current row; callers test for a code above zero before acting.
int32_t TCTeOSLogic::CodCTeOS() const {
  auto& q = *dono_;
  if (!q.Active() || q.IsEmpty()) return 0;
  return q.FieldByName("COD").AsInteger(0);
}

// Zero means both "not sent" and "no row", so a caller that must tell them apart checks CodCTeOS
// as well.
int32_t TCTeOSLogic::Status() const {
  auto& q = *dono_;
  if (!q.Active() || q.IsEmpty()) return 0;
  return q.FieldByName("STATUS").AsInteger(0);
}

bool TCTeOSLogic::Fechada() const { return CodCTeOS() > 0 && dono_->State() != TDataSetState::dsInsert && CTeOSFechada(Status()); }

// A name that GeraNomeCampo leaves unchanged is taken as a column of CTE_OS, so NUMERO becomes
// CT.NUMERO. The qualifier is needed because joined tables have columns of the same name, such as
// COD in VEICULOS, and a where clause cannot use the select's aliases.
std::string TCTeOSLogic::ExpressaoFiltro(const std::string& campo) const {
  const std::string nome = data::TDM::GeraNomeCampo(campo, kPrefixos);
  return nome == campo ? "CT." + campo : nome;
}

// Finds the table and real name behind an aliased column: MUNFIM_UF gives MUNICIPIOS and UF. Names
// without one of these prefixes are left to the base.
registry::TCadNovoLogic::TOrigem TCTeOSLogic::OrigemColuna(const std::string& campo) const {
  static const std::pair<const char*, const char*> tabelas[] = {
      {"VEIC_", "VEICULOS"}, {"CLI_", "CLIENTE"}, {"MUNINI_", "MUNICIPIOS"}, {"MUNFIM_", "MUNICIPIOS"}};
  for (const auto& [prefixo, tabela] : tabelas)
    if (campo.rfind(prefixo, 0) == 0) return {tabela, campo.substr(std::string_view(prefixo).size())};
  return TCadNovoLogic::OrigemColuna(campo);
}

void TCTeOSLogic::btnFiltroClick(const std::string& filtro) {
  filtro_ = filtro;
  AbrirCTeOS();
}

// Rebuilds the statement from sqlBase_ at each call, so conditions never pile up. When opening
// fails the error is shown, and the window still returns to the list page and is told of the
// change.
void TCTeOSLogic::AbrirCTeOS() {
  // Only a column of the list's own is named in the statement; the typed
  // text goes as the parameter.
  bool conhecida = false;
  // An unknown search column is no error: the filter is dropped and the full list opens.
  for (const auto& c : TCadNovoLogic::Colunas()) conhecida = conhecida || c.field == Busca_campo;
  const bool filtra = !filtro_.empty() && conhecida && platform::db::IsIdentifier(Busca_campo);
  std::string sql = sqlBase_;
  // The pattern is typed as text of its own: a short column (a state's two
  // letters) would otherwise refuse the longer "%RJ%".
  if (filtra) sql += " AND " + ExpressaoFiltro(Busca_campo) + " like cast(:param as varchar(8191))";
  sql += " ORDER BY CT.SERIE DESC, CT.NUMERO DESC";
  try {
    auto& q = QCTEOS();
    // The route belongs to a row of the list about to be replaced, so it is closed first.
    percurso_->Close();
    q.Close();
    q.SetSQL(sql);
    q.ParamByName("cod_emp") = data::iEmp;
    // The parameter exists only in the filtered statement, so it is set under the same condition
    // that added it.
    if (filtra) q.ParamByName("param") = StringSearch(filtro_);
    q.Open();
  } catch (const std::exception& e) {
    Falha(e);
  }
  MostraPagina(0);
  Mudou();
}

// True means refused, with the message already shown, so the caller just returns. The last wording
// covers 102, the one closed status left after 100 and 101.
bool TCTeOSLogic::RecusaFechada(const char* acao) {
  if (!Fechada()) return false;
  const int32_t s = Status();
  const char* como = s == 100 ? "autorizada" : s == 101 ? "cancelada" : "inutilizada";
  AI().Inform(std::string("CTe-OS ") + como + " não pode ser " + acao + ".", kTitulo, data::TDialogKind::Info);
  return true;
}

void TCTeOSLogic::alterarClick() {
  auto& q = QCTEOS();
  if (!q.Active() || q.IsEmpty()) return;
  // The check applies in browse state only; a row already in edit passed it when the edit began.
  if (q.State() == TDataSetState::dsBrowse && RecusaFechada("alterada")) return;
  TCadNovoLogic::alterarClick();
}

bool TCTeOSLogic::EditaLinha() {
  auto& q = QCTEOS();
  if (q.State() == TDataSetState::dsBrowse && RecusaFechada("alterada")) return false;
  return Edita();
}

void TCTeOSLogic::excluirClick() {
  auto& q = QCTEOS();
  if (q.Active() && q.State() == TDataSetState::dsBrowse && RecusaFechada("excluída")) return;
  TCadNovoLogic::excluirClick();
}

// Fills the defaults of a row just inserted. COD is still missing here: AntesGravar assigns it,
// and also replaces DH_EMISS with the time of saving.
void TCTeOSLogic::DepoisInserir() {
  auto& q = QCTEOS();
  const auto agora = platform::db::ToVariant(DM().CTe().DataHoraEmitente()).toDateTime();
  const std::string emp = std::to_string(data::iEmp);
  q.SetField("COD_EMP", data::iEmp);
  q.SetField("FRETAMENTO_TIPO", 1);
  q.SetField("FRETAMENTO_DH", agora);
  q.SetField("DH_EMISS", agora);
  q.SetField("DESC_SERVICO", "TRANSPORTE DE PESSOAS");
  const auto tipo = platform::util::Trim(DM().RetornaStringTabela("TIPO_EMP", "EMPRESA", "COD_EMP", {}, emp, {}));
  // A company of type "0" starts with CST "SN", any other with "00"; TextoEscolhido can change it
  // afterwards.
  q.SetField("IMP_CST", tipo == "0" ? "SN" : "00");
  for (const char* c : {"IMP_BC", "IMP_PICMS", "IMP_VICMS", "IMP_PREDBC", "IMP_VCRED"}) q.SetField(c, 0.0);
  q.SetField("RODOOS_REG", DM().RetornaStringTabela("CTEOS_REG_EST", "PARAMETROS_CTE", "COD_EMP", {}, emp, {}));
  q.SetField("RODOOS_TAF", DM().RetornaStringTabela("CTEOS_TAF", "PARAMETROS_CTE", "COD_EMP", {}, emp, {}));
}

// AntesGravar appends the company's own observation to a new row, so the room for typing is what
// that text leaves: with 300 characters there, 1700 remain, and with 2000 or more, none. The
// figure is read once during an insertion and dropped when called in another state.
int TCTeOSLogic::LimiteObs() {
  constexpr int kLimite = 2000;  // the layout's xObs
  if (QCTEOS().State() != TDataSetState::dsInsert) {
    limiteInsercao_.reset();
    return kLimite;
  }
  if (!limiteInsercao_) {
    const std::string empresa =
        DM().RetornaStringTabela("OBSERVACAO", "PARAMETROS_CTE", "COD_EMP", {}, std::to_string(data::iEmp), {});
    // QString counts UTF-16 units rather than UTF-8 bytes, so "ção" takes three places, not five.
    limiteInsercao_ = std::max(0, kLimite - static_cast<int>(QString::fromStdString(empresa).size()));
  }
  return *limiteInsercao_;
}

// Last step before the row is stored; false stops the save. A new row gets its code, issue time,
// status and company text here, while the withholding is worked out on edits too.
bool TCTeOSLogic::AntesGravar() {
  auto& q = QCTEOS();
  // Without a taker the document cannot be sent: the row stays in edit.
  if (q.FieldByName("TOMADOR").IsNull()) {
    AI().Informa(kTomadorNaoCadastrado, "CTe-OS");
    return false;
  }
  if (q.State() == TDataSetState::dsInsert) {
    const int cod = ProximoCodigo("cte_os", "cod", "cod_emp", std::to_string(data::iEmp),
                                  "Erro interno ao buscar ultimo código para o CTe-OS");
    // Without a valid code the row has no key, so the save stops.
    if (cod <= 0) return false;
    const auto observacao = DM().RetornaStringTabela("OBSERVACAO", "PARAMETROS_CTE", "COD_EMP", {},
                                                     std::to_string(data::iEmp), {});
    q.SetField("COD", cod);
    q.SetField("DH_EMISS", platform::db::ToVariant(DM().CTe().DataHoraEmitente()).toDateTime());
    q.SetField("COD_EMP", data::iEmp);
    q.SetField("STATUS", 0);
    // Done on insertion only; on an edit the company's text would be added again at each save.
    if (!observacao.empty()) q.SetField("OBS", q.FieldByName("OBS").AsString() + observacao);
  }
  // The taker's income-tax withholding on the service's value.
  TQuery c(DM().TRAux(),
           "select PERC_IMPOSTO_RENDA_CTOS from CLIENTE where ATIVO_CLI = 'S' and COD_CLI = :CLIENTE");
  c.ParamByName("CLIENTE") = q.FieldByName("TOMADOR").AsInteger(0);
  c.Open();
  // A taker that is inactive or not found counts as a rate of zero.
  const double perc = c.Eof() ? 0.0 : c.Field(0).AsFloat();
  c.Close();
  if (perc > 0) {
    const auto valor = q.FieldByName("VALOR_PREST");
    // With no service value yet, rate and amount are both stored as zero, so the rate never stands
    // without a base.
    if (valor.IsNull()) {
      q.SetField("PERC_IMPOSTO_RENDA_CLI", 0.0);
      q.SetField("VALOR_IMPRENDA_CLI", 0.0);
    } else {
      q.SetField("PERC_IMPOSTO_RENDA_CLI", perc);
      // A rate of 1.5 on a value of 2000.00 gives 30.00.
      q.SetField("VALOR_IMPRENDA_CLI", perc * valor.AsFloat() / 100.0);
    }
  }
  return true;
}

void TCTeOSLogic::gravarClick() {
  TCadNovoLogic::gravarClick();
  // The base reports no result, so the state tells: a row still in insert or edit was not saved,
  // and the window stays on it.
  if (QCTEOS().State() != TDataSetState::dsBrowse) return;
  Rele();
  MostraPagina(0);
}

// Rereads the rows so that joined names and a status stored elsewhere show up. During insert or
// edit it does nothing, which keeps the typed values.
void TCTeOSLogic::Rele() {
  auto& q = QCTEOS();
  if (!q.Active() || Editando(q)) return;
  try {
    q.Refresh();
  } catch (const std::exception& e) {
    Falha(e);
  }
  Mudou();
}

// A row being inserted has no COD yet, so its states would have no key to be stored under.
bool TCTeOSLogic::PercursoVisivel() const {
  auto& q = *dono_;
  return q.Active() && q.State() != TDataSetState::dsInsert && CodCTeOS() > 0;
}

// The old route is closed before the test, so a row that cannot have one leaves the dataset closed
// rather than showing another row's states.
void TCTeOSLogic::AbrirPercurso() {
  percurso_->Close();
  if (!PercursoVisivel()) return;
  percurso_->ParamByName("cod_emp") = data::iEmp;
  percurso_->ParamByName("cod") = CodCTeOS();
  percurso_->Open();
}

void TCTeOSLogic::FecharPercurso() { percurso_->Close(); }

// Adds a state at the end of the current row's route. The text is trimmed and raised first, so "
// sp " is taken as "SP"; true only when the state was stored.
bool TCTeOSLogic::EstadoEscolhido(const std::string& estado) {
  std::string uf = platform::util::Trim(estado);
  for (auto& ch : uf) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (uf.size() != 2 || !PercursoVisivel()) return false;
  if (RecusaFechada("alterada")) return false;
  // The open route may belong to a row visited earlier; the states must be those of the current
  // one.
  if (!percurso_->Active() || percurso_->FieldByName("COD").AsInteger(0) != CodCTeOS()) AbrirPercurso();
  auto& q = QCTEOS();
  // A missing or unknown municipality gives an empty text, which never equals the two letters of
  // uf and so blocks nothing.
  auto ufDe = [this](const platform::db::TValue& mun) {
    if (mun.IsNull()) return std::string();
    TQuery m(DM().TRAux(), "select UF from MUNICIPIOS where CODIGO_MUNICIPIO = :m");
    m.ParamByName("m") = mun.AsInteger();
    m.Open();
    std::string r = m.Eof() ? std::string() : platform::util::Trim(m.Field(0).AsString());
    m.Close();
    return r;
  };
  if (uf == ufDe(q.FieldByName("MUN_INI")) || uf == ufDe(q.FieldByName("MUN_FIM"))) {
    AI().Inform("Os Estados de Origem e Destino não podem conter no percurso!", "Não Informar",
                data::TDialogKind::Info);
    return false;
  }
  auto& p = *percurso_;
  try {
    // The next position follows the highest in use: after 1, 2 and 4 comes 5, and an empty route
    // starts at 1. Gaps left by deletions are not filled, so existing keys stay as they are.
    TQuery o(DM().TRAux(), "select coalesce(max(ORDEM), 0) + 1 from CTE_OS_PERCURSO where COD_EMP = :e and COD = :c");
    o.ParamByName("e") = data::iEmp;
    o.ParamByName("c") = CodCTeOS();
    o.Open();
    const int ordem = o.Field(0).AsInteger(1);
    o.Close();
    const int32_t cod = CodCTeOS();
    p.Append();
    p.SetField("COD", cod);
    p.SetField("COD_EMP", data::iEmp);
    p.SetField("ORDEM", ordem);
    p.SetField("UF", uf);
    p.Post();
  } catch (const std::exception& e) {
    // A failed Post can leave the dataset in insert; cancelling returns it to browse, the state
    // ExcluirEstado requires.
    if (Editando(p)) p.Cancel();
    Falha(e);
    return false;
  }
  return true;
}

// Deletes the route's current state; the others keep their ORDEM.
bool TCTeOSLogic::ExcluirEstado() {
  auto& p = *percurso_;
  if (!p.Active() || p.IsEmpty() || p.State() != TDataSetState::dsBrowse) return false;
  if (RecusaFechada("alterada")) return false;
  try {
    p.Delete();
  } catch (const std::exception& e) {
    Falha(e);
    return false;
  }
  return true;
}

// Returns -1 for anything but one to nine digits. A sign is refused, so -1 cannot come from the
// text itself, and nine digits (at most 999999999) fit an int32_t, so stoi cannot overflow.
int32_t TCTeOSLogic::Inteiro(const std::string& texto) const {
  const auto t = platform::util::Trim(texto);
  if (t.empty() || t.size() > 9) return -1;
  for (char c : t)
    if (c < '0' || c > '9') return -1;
  return std::stoi(t);
}

// False means the typed taker does not exist or is inactive, and the field is then cleared. Blank
// or "0" clears it too but is accepted; AntesGravar later refuses a row without a taker.
bool TCTeOSLogic::TomadorDigitado(const std::string& texto) {
  auto& q = QCTEOS();
  if (!Editando(q)) return true;
  const auto t = platform::util::Trim(texto);
  if (t.empty() || t == "0") {
    q.SetField("TOMADOR", nullptr);
    return true;
  }
  const int32_t cod = Inteiro(t);
  bool existe = false;
  if (cod > 0) {
    TQuery c(DM().TRAux(), "select COD_CLI from CLIENTE where ATIVO_CLI = 'S' and COD_CLI = :CLIENTE");
    c.ParamByName("CLIENTE") = cod;
    c.Open();
    existe = !c.Eof();
    c.Close();
  }
  if (!existe) {
    q.SetField("TOMADOR", nullptr);
    return false;
  }
  q.SetField("TOMADOR", cod);
  return true;
}

// Puts the row in edit before the taker search, because CodigoEscolhido ignores a choice made
// outside insert or edit. The state decides the answer, so a closed row gives false.
bool TCTeOSLogic::AntesConsultaTomador() {
  auto& q = QCTEOS();
  if (q.State() == TDataSetState::dsBrowse && !q.IsEmpty()) EditaLinha();
  return Editando(q);
}

// Inactive clients are not filtered out here, unlike in TomadorDigitado, so an old row still shows
// its taker's name.
std::string TCTeOSLogic::NomeTomador() const {
  auto& q = *dono_;
  if (!q.Active() || q.FieldByName("TOMADOR").IsNull()) return {};
  TQuery c(const_cast<TCTeOSLogic*>(this)->DM().TRAux(), "select NOME_CLI from CLIENTE where COD_CLI = :CLIENTE");
  c.ParamByName("CLIENTE") = q.FieldByName("TOMADOR").AsInteger();
  c.Open();
  std::string nome = c.Eof() ? std::string() : c.Field(0).AsString();
  c.Close();
  return nome;
}

// Only the listed columns can be written through this method; another name, or text that does not
// parse, returns false and leaves the row untouched.
bool TCTeOSLogic::ValorDigitado(const std::string& campo, const std::string& texto) {
  static const char* const campos[] = {"QUANT_CARGA", "VALOR_PREST", "IMP_PREDBC", "IMP_PICMS",
                                       "IMP_VICMS",   "IMP_VCRED",   "IMP_BC",     "IMP_PINSS"};
  auto& q = QCTEOS();
  if (!Editando(q) || std::find(std::begin(campos), std::end(campos), campo) == std::end(campos)) return false;
  std::optional<double> v;
  // The document's limits: eleven whole digits and four decimals for the
  // quantity, three whole digits for a rate, thirteen for a value.
  platform::ui::TFormatoNumero f{2, 13, false, 2};
  if (campo == "QUANT_CARGA") f = {4, 11, false, 4};
  else if (campo == "IMP_PREDBC" || campo == "IMP_PICMS" || campo == "IMP_PINSS") f = {2, 3, false, 2};
  if (!NumeroDigitado(texto, v, f)) return false;
  // A parse that succeeds without a value stores null, which AntesGravar tells apart from zero.
  if (v) q.SetField(campo, *v);
  else q.SetField(campo, nullptr);
  return true;
}

void TCTeOSLogic::CodigoEscolhido(const std::string& campo, int32_t codigo) {
  auto& q = QCTEOS();
  if (!Editando(q)) return;
  // Zero is a real choice for this field ("Nenhum"), so it is handled apart from the codes below,
  // where zero or less clears the column.
  if (campo == "FRETAMENTO_TIPO") {
    if (codigo >= 0 && codigo <= 2) q.SetField(campo, codigo);
    return;
  }
  if (campo != "MUN_INI" && campo != "MUN_FIM" && campo != "VEICULO" && campo != "TOMADOR" && campo != "CFOP")
    return;
  if (codigo > 0) q.SetField(campo, codigo);
  else q.SetField(campo, nullptr);
}

void TCTeOSLogic::TextoEscolhido(const std::string& campo, const std::string& texto) {
  auto& q = QCTEOS();
  if (!Editando(q) || (campo != "IMP_CST" && campo != "DESC_SERVICO")) return;
  const auto t = platform::util::Trim(texto);
  // Blank text is stored as null, which DescricoesServico leaves out of its list.
  if (t.empty()) q.SetField(campo, nullptr);
  else q.SetField(campo, t);
}

std::vector<std::string> TCTeOSLogic::DescricoesServico() {
  std::vector<std::string> r;
  TQuery d(DM().TRAux(), "select distinct DESC_SERVICO from CTE_OS where DESC_SERVICO is not null order by 1");
  d.Open();
  for (; !d.Eof(); d.Next()) r.push_back(d.Field(0).AsString());
  d.Close();
  return r;
}

void TCTeOSLogic::ReabreLista(TDataSet& lista) {
  try {
    lista.Close();
    lista.Open();
    lista.FetchAll();
  } catch (const std::exception& e) {
    Falha(e);
  }
}

// Creates the complement of the current row and opens it for editing. A false after
// NovoComplemento has returned a code does not undo it: the new row is already stored.
bool TCTeOSLogic::ComplementarClick() {
  auto& q = QCTEOS();
  if (!q.Active() || q.State() != TDataSetState::dsBrowse) return false;
  const int32_t cod = CodCTeOS();
  if (cod <= 0) return false;
  const int32_t novo = dmos_.NovoComplemento(cod);
  if (novo <= 0) return false;
  try {
    // The new row was written outside this dataset, so it must be read in before it can be
    // located.
    q.Refresh();
    if (!q.Locate("COD", novo)) return false;
    // The complement is opened for its value (the insert right was checked).
    q.Edit();
  } catch (const std::exception& e) {
    Falha(e);
    return false;
  }
  MostraPagina(1);
  if (FocoValor) FocoValor();
  return true;
}

// Sends the current row. enviando_ blocks a second send or another document action while this one
// waits, since the window keeps handling its painting meanwhile.
void TCTeOSLogic::EnviarClick() {
  auto& q = QCTEOS();
  if (enviando_ || !Acoes.Enviar || !q.Active() || q.State() != TDataSetState::dsBrowse) return;
  const int32_t cod = CodCTeOS();
  if (cod <= 0 || !Permite("A")) return;
  // A closed row, or one sent whose answer never came (consult it), is not
  // sent again; a rejected row is sent again once corrected.
  if (Fechada() || (T(q, "STATUS_TRANSMITIDA") == "S" && Status() == 0)) {
    AI().Inform("CTe-OS já foi transmitida!", kTitulo, data::TDialogKind::Info);
    return;
  }
  // Clears the flag on every way out of the method, so an exception cannot leave the buttons
  // blocked.
  struct TFim {
    bool& b;
    ~TFim() { b = false; }
  } fim{enviando_};
  enviando_ = true;
  try {
    Acoes.Enviar(cod);
  } catch (const std::exception& e) {
    AI().Inform(e.what(), kTituloErro, data::TDialogKind::Erro, e.what());
  }
  // Runs after a failure as well, because the send may have stored a number or status before it
  // stopped.
  Rele();
}

// Shared path of the buttons that act on one stored row. A null direito skips the rights check;
// errors are shown here, and the row is reread either way.
void TCTeOSLogic::Acao(const std::function<void(int32_t)>& acao, const char* direito) {
  auto& q = QCTEOS();
  if (enviando_ || !acao || !q.Active() || q.State() != TDataSetState::dsBrowse) return;
  const int32_t cod = CodCTeOS();
  if (cod <= 0) return;
  if (direito && !Permite(direito)) return;
  try {
    acao(cod);
  } catch (const std::exception& e) {
    AI().Inform(e.what(), kTituloErro, data::TDialogKind::Erro, e.what());
  }
  Rele();
}

void TCTeOSLogic::ConsultarClick() { Acao(Acoes.Consultar, nullptr); }
// Cancelling and voiding ask for right "E"; consulting, printing and e-mailing ask for none here.
void TCTeOSLogic::CancelarClick() { Acao(Acoes.Cancelar, "E"); }
void TCTeOSLogic::ImprimirClick() { Acao(Acoes.Imprimir, nullptr); }
void TCTeOSLogic::EmailClick() { Acao(Acoes.Email, nullptr); }
void TCTeOSLogic::InutilizarClick() { Acao(Acoes.Inutilizar, "E"); }

void TCTeOSLogic::CartaCorrecaoClick() {
  auto& q = QCTEOS();
  if (enviando_ || !Acoes.CartaCorrecao || !q.Active() || q.State() != TDataSetState::dsBrowse || CodCTeOS() <= 0)
    return;
  if (!Permite("A")) return;
  if (Status() != 100) {
    AI().Inform("Não possível corrigir nota que não esteja autorizada na SEFAZ.", "Aviso !", data::TDialogKind::Info);
    return;
  }
  // The right "A" was checked above, so null keeps Acao from asking again.
  Acao(Acoes.CartaCorrecao, nullptr);
}

// Asks about the service, not a document, so it needs no current row and rereads nothing.
void TCTeOSLogic::StatusClick() {
  if (enviando_ || !Acoes.StatusServico) return;
  try {
    Acoes.StatusServico();
  } catch (const std::exception& e) {
    AI().Inform(e.what(), kTituloErro, data::TDialogKind::Erro, e.what());
  }
}

}  // namespace app
