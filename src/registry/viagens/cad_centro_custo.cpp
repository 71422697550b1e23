/*
 * Holds the logic of three small registrations (cost centres, trip products and units of measure),
 * their search set-ups and the standard chart of accounts. TCadSimplesLogic runs the shared edit
 * window: Acao sets buttons, mode and cleared fields for an action letter, while btnGravarClick
 * and btnExcluirClick change the database. The derived classes supply Limpa, Confere, Valores and
 * Carrega, which work on their edt and cb members. Records are saved and deleted on TRPrinc and
 * the classes' own queries read on TRAux; the standard chart is both read and written on TRAux.
 */
#include "registry/viagens/cad_centro_custo.h"

#include <cctype>

#include <QString>

#include "data/dm.h"
#include "data/funcoes.h"
#include "platform/db/query.h"
#include "platform/util/text/text.h"

namespace registry {

using app::Mensagem;
using platform::db::TDataSetState;
using platform::db::TQuery;
using platform::util::Trim;

// The flags are positional, so a change in the order of TEstadoBotoes' members would silently move
// them to other buttons. 'N' and 'A' differ only in the sixth flag, 'G' and 'P' are equal, and an
// unknown letter is treated like 'C' and 'E'.
TEstadoBotoes Botoes(char acao) {
  switch (acao) {
    case 'N': return {true, false, true, true, false, false, false};
    case 'A': return {true, false, true, true, false, true, false};
    case 'G': return {false, true, false, false, true, true, true};
    case 'P': return {false, true, false, false, true, true, true};
    default: return {false, true, false, false, false, false, true};  // "C", "E"
  }
}

// Altering and having saved keep what is on screen; the other letters start from empty fields.
bool BotoesLimpa(char acao) { return acao != 'A' && acao != 'G'; }

// Splits the digits into groups of one, two and three: "301001" becomes "3.01.001", "301" becomes
// "3.01" and "3" stays "3". Digits after the sixth are not shown, and an empty account gives an
// empty text.
std::string MascaraConta(const std::string& conta) {
  const std::string c = Trim(conta);
  std::string r = c.substr(0, 1);
  if (c.size() > 1) r += "." + c.substr(1, 2);
  if (c.size() > 3) r += "." + c.substr(3, 3);
  return r;
}

// The way back from MascaraConta: "3.01.001" becomes "301001", the form in which accounts are
// stored and compared.
std::string ContaSemPontos(const std::string& texto) {
  std::string r;
  for (char ch : texto)
    if (ch != '.') r += ch;
  return Trim(r);
}

constexpr std::string_view kContaCombustivel = "301001";

// The length of an account gives its level: one digit for a group, three for a subgroup and six
// for an account that the cost centre search offers.
const std::vector<TContaPadrao>& PlanoPadrao() {
  // Four accounts hold the digit zero as their identification: the edit
  // window reads it as "EXTRA OPERACIONAL".
  static const std::vector<TContaPadrao> p{
      {"2", "RECEITA BRUTA", "R", 1, "O"},
      {"201", "RECEITA BRUTA", "R", 1, "O"},
      {"202001", "TOTAL DAS MERCADORIAS", "R", 1, "O"},
      {"202002", "TOTAL DA VIAGEM", "R", 1, "O"},
      {"3", "DESPESAS COM TRANSPORTE", "D", 0, "0"},
      {"301", "VEICULO", "D", 0, "O"},
      {"301001", "COMBUSTIVEL", "D", 0, "O"},
      {"301002", "HIDRAULICA", "D", 0, "O"},
      {"301003", "LAVAGEM", "D", 0, "O"},
      {"301004", "LUBRIFICACAO", "D", 0, "O"},
      {"301005", "MANUTENCAO AUTOMOTIVA", "D", 0, "O"},
      {"301006", "MANUTENCAO ELETRICA", "D", 0, "O"},
      {"301007", "TROCA DE PNEU", "D", 0, "O"},
      {"302", "VIAGEM", "D", 1, "O"},
      {"302001", "DESPESAS GERAIS", "D", 0, "0"},
      {"302002", "MULTAS DE TRANSITO", "D", 0, "0"},
      {"302003", "PEDAGIO", "D", 0, "0"},
      {"4", "DESPESAS OPERACIONAIS", "D", 0, "O"},
      {"401", "DESPESAS TRIBUTARIAS", "D", 0, "O"},
      {"401001", "(-) ICMS", "D", 0, "O"},
      {"401002", "(-) IMPOSTOS FEDERAIS", "D", 0, "O"},
      {"401003", "(-) ISSQN", "D", 0, "O"},
      {"401004", "COFINS", "D", 0, "O"},
      {"401005", "CONTRIBUICAO SOCIAL", "D", 0, "O"},
      {"401006", "CS/IRPJ", "D", 0, "O"},
      {"401007", "EMISSAO DE CONHECIMENTO DE CARGA", "D", 0, "O"},
  };
  return p;
}

// Adds the standard accounts that the table lacks and returns how many were added, or 0 after an
// error. It runs whenever the cost centre logic is created, so a standard account that was deleted
// is inserted again the next time.
int InserePlanoPadrao(data::TDM& dm, app::IAskInform& ai) {
  auto& tr = dm.TRAux();
  int inseridas = 0;
  try {
    // Work already pending on TRAux is committed first, so the rollback below undoes the chart's
    // rows alone.
    if (tr.InTransaction()) tr.Commit();
    tr.StartTransaction();
    // The codes are counted here rather than by a sequence made for the
    // occasion: the program never changes the database's structure.
    TQuery existe(tr, "SELECT 1 FROM CENTRO_CUSTO WHERE TRIM(CONTA) = :CONTA");
    TQuery maior(tr, "SELECT COALESCE(MAX(CODIGO), 0) FROM CENTRO_CUSTO");
    maior.Open();
    // New codes continue from the highest one. With 40 as the maximum, the first missing account
    // gets 41; accounts already present are skipped and use up no number.
    int codigo = maior.Field(0).AsInteger();
    maior.Close();
    TQuery ins(tr,
               "INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO, TIPO, RECEITA_DESPESA, DEBCRED, OPERACIONAL, "
               "COMBUSTIVEL) VALUES (:CODIGO, :CONTA, :DESCRICAO, 'A', :RD, :DC, :OP, :COMB)");
    for (const auto& c : PlanoPadrao()) {
      existe.ParamByName("CONTA") = std::string(c.conta);
      existe.Open();
      const bool tem = !existe.Eof();
      // Closed on each pass, because the same query is opened again with the next account.
      existe.Close();
      if (tem) continue;
      ins.ParamByName("CODIGO") = ++codigo;
      ins.ParamByName("CONTA") = std::string(c.conta);
      ins.ParamByName("DESCRICAO") = std::string(c.descricao);
      ins.ParamByName("RD") = std::string(c.receitaDespesa);
      ins.ParamByName("DC") = c.debcred;
      ins.ParamByName("OP") = std::string(c.operacional);
      // The chart's fuel account is one: its entries carry the litres that
      // the trip reports' kilometres per litre and cost per kilometre need.
      if (std::string_view(c.conta) == kContaCombustivel) ins.ParamByName("COMB") = std::string("S");
      else ins.ParamByName("COMB").Clear();
      ins.ExecSQL();
      ++inseridas;
    }
    tr.Commit();
  } catch (const std::exception& e) {
    if (tr.InTransaction()) tr.Rollback();
    app::Mostra(ai, Mensagem::ErroPlanoContas, {e.what()});
    return 0;
  }
  return inseridas;
}

// --- the shared edit window ------------------------------------------------------------

TCadSimplesLogic::TCadSimplesLogic(data::TDM& dm, app::IAskInform& ai, std::string tabela, std::string chave,
                                   std::string funcao)
    : dm_(dm), ai_(ai), tabela_(std::move(tabela)), chave_(std::move(chave)), funcao_(std::move(funcao)) {
  // The permission check is held as a function; btnExcluirClick treats an empty one as a refusal.
  acesso_ = [this](std::string_view f, std::string_view t) { return dm_.Acesso(f, t); };
}

// Tag 0 opens the window on a new record. Any other tag only sets the 'G' buttons, which clears no
// field.
void TCadSimplesLogic::Inicia(int tag) {
  if (tag == 0) btnNovoClick();
  else Acao('G');
}

// The single place where the window changes state. Clearing also forgets the current code, except
// for 'P', where CarregaCodigo is about to set it. The mode becomes 'I' for a new record, 'A' for
// an alteration and 0 for every other letter.
void TCadSimplesLogic::Acao(char a) {
  acao_ = a;
  estado_ = Botoes(a);
  if (BotoesLimpa(a)) {
    Limpa();
    if (a != 'P') codigo_.reset();
  }
  if (a == 'N' || a == 'A') modo_ = a == 'N' ? 'I' : 'A';
  else modo_ = 0;
}

// DepoisNovo comes last because Acao('N') clears the fields and the next line clears the focus;
// defaults set earlier would be lost.
void TCadSimplesLogic::btnNovoClick() {
  Acao('N');
  foco_.clear();
  DepoisNovo();
}

void TCadSimplesLogic::btnAlterarClick() {
  // Needs a current record, and a second click during editing does nothing.
  if (!codigo_ || Editando()) return;
  Acao('A');
  foco_ = FocoAlterar();
}

void TCadSimplesLogic::btnCancelarClick() { Acao('C'); }

// Checks in turn that there is a current record, that the user's group may delete and that the
// user confirms. A refusal or an error leaves the window as it was, with the record still shown.
void TCadSimplesLogic::btnExcluirClick() {
  if (!codigo_) return;
  bool ok = false;
  try {
    ok = acesso_ && acesso_(funcao_, "E");
  } catch (const std::exception& e) {
    app::Mostra(ai_, Mensagem::ErroGravarRegistro, {e.what()}, e.what());
    return;
  }
  if (!ok) {
    app::Mostra(ai_, Mensagem::SemPermissaoGrupo);
    return;
  }
  if (!app::Mostra(ai_, Mensagem::ConfirmaExclusaoGrupo)) return;
  try {
    dm_.TRPrinc().Run([&] {
      TQuery q(dm_.TRPrinc(), "DELETE FROM " + tabela_ + " WHERE " + chave_ + " = :K");
      q.ParamByName("K") = *codigo_;
      q.ExecSQL();
    });
  } catch (const std::exception& e) {
    app::Mostra(ai_, Mensagem::ErroGravarRegistro, {e.what()}, e.what());
    return;
  }
  // Has to come before Acao('E'), which resets codigo_ and would leave nothing to compare the last
  // saved code with.
  if (gravado_ == codigo_) gravado_.reset();
  Acao('E');
}

// Confere checks the typed fields and Valores turns them into columns; either may refuse, and then
// nothing is written. Every failure returns false before the mode changes, so the typed data stays
// and the user can try again.
bool TCadSimplesLogic::btnGravarClick() {
  if (!Editando()) return false;
  if (!Confere()) return false;
  std::vector<std::pair<std::string, QVariant>> campos;
  if (!Valores(campos)) return false;
  int codigo = codigo_.value_or(0);
  if (Inserindo()) {
    try {
      // The returned value is used as the new key just as it comes.
      codigo = dm_.BuscaUltimoCodigo(tabela_, chave_);
    } catch (const std::exception& e) {
      app::Mostra(ai_, Mensagem::ErroBuscarUltimoCodigo, {},
                  std::string("Erro interno ao buscar ultimo código\n") + e.what());
      return false;
    }
  }
  try {
    // The statement is built from the column names that Valores gives, while the values travel as
    // parameters. A unit gives "INSERT INTO UNIDADE_MEDIDA (CODIGO, DESCRICAO) VALUES (:K,
    // :DESCRICAO)" or "UPDATE UNIDADE_MEDIDA SET DESCRICAO = :DESCRICAO WHERE CODIGO = :K".
    // Valores must return at least one column, or the UPDATE would have an empty SET.
    std::string sql;
    if (Inserindo()) {
      std::string nomes = chave_, valores = ":K";
      for (const auto& [c, v] : campos) {
        nomes += ", " + c;
        valores += ", :" + c;
      }
      sql = "INSERT INTO " + tabela_ + " (" + nomes + ") VALUES (" + valores + ")";
    } else {
      std::string sets;
      for (const auto& [c, v] : campos) sets += (sets.empty() ? "" : ", ") + c + " = :" + c;
      sql = "UPDATE " + tabela_ + " SET " + sets + " WHERE " + chave_ + " = :K";
    }
    auto& tr = dm_.TRPrinc();
    // Commits whatever was pending on TRPrinc, so that the save runs in a transaction of its own.
    if (tr.InTransaction()) tr.Commit();
    tr.Run([&] {
      TQuery q(tr, sql);
      q.ParamByName("K") = codigo;
      for (const auto& [c, v] : campos) {
        // Only an int QVariant is bound as a number; any other type is sent as text.
        if (v.metaType().id() == QMetaType::Int) q.ParamByName(c) = v.toInt();
        else q.ParamByName(c) = v.toString().toStdString();
      }
      q.ExecSQL();
    });
  } catch (const std::exception& e) {
    app::Mostra(ai_, Mensagem::ErroGravarRegistro, {e.what()}, e.what());
    return false;
  }
  codigo_ = codigo;
  gravado_ = codigo;
  Acao('G');
  // Reads the row back so that the fields show what was stored, such as a cost centre's
  // description now in capitals. Acao('G') before it neither clears the fields nor drops the code.
  Carrega(codigo);
  return true;
}

// Acao('P') comes first because it clears the fields that Carrega then fills. The code becomes
// current only once the row is found; otherwise 'C' empties the window and no record is current.
bool TCadSimplesLogic::CarregaCodigo(int codigo) {
  Acao('P');
  if (!Carrega(codigo)) {
    Acao('C');
    return false;
  }
  codigo_ = codigo;
  return true;
}

// --- cost centres ----------------------------------------------------------------------

TCadCentroCustoLogic::TCadCentroCustoLogic(data::TDM& dm, app::IAskInform& ai)
    : TCadSimplesLogic(dm, ai, "CENTRO_CUSTO", "CODIGO", std::string(data::funcoes::CentroCusto)) {
  // An error here is shown to the user by the function itself and does not stop the window from
  // being created.
  InserePlanoPadrao(dm, ai);
}

// Labels and stored values are tied together: Valores saves the first letter of the chosen label,
// and Carrega goes back to index 0 or 1 by comparing that letter. Changing a label's initial or
// the order of a list therefore needs a change in Carrega too. The same holds for the other lists
// below, except that DEBCRED is stored as 1 or 0.
const std::vector<std::string>& TCadCentroCustoLogic::ItensTipo() {
  static const std::vector<std::string> i{"ANALÍTICA", "SINTÉTICA"};
  return i;
}
const std::vector<std::string>& TCadCentroCustoLogic::ItensReceitaDespesa() {
  static const std::vector<std::string> i{"RECEITA", "DESPESA"};
  return i;
}
const std::vector<std::string>& TCadCentroCustoLogic::ItensDebCred() {
  static const std::vector<std::string> i{"DÉBITO", "CRÉDITO"};
  return i;
}
const std::vector<std::string>& TCadCentroCustoLogic::ItensOperacional() {
  static const std::vector<std::string> i{"OPERACIONAL", "EXTRA OPERACIONAL"};
  return i;
}
const std::vector<std::string>& TCadCentroCustoLogic::ItensCombustivel() {
  static const std::vector<std::string> i{"SIM", "NAO"};
  return i;
}

void TCadCentroCustoLogic::Limpa() {
  edtConta.clear();
  edtDescricao.clear();
  cbTipo = cbReceitaDespesa = cbDebCred = cbOperacional = 0;
  // Index 1 is "NAO": an account is not a fuel account unless the user says so.
  cbCombustivel = 1;
}

void TCadCentroCustoLogic::DepoisNovo() {
  cbTipo = 0;            // ANALÍTICA
  cbReceitaDespesa = 0;  // RECEITA
  cbDebCred = 0;         // DÉBITO
  cbOperacional = 0;     // OPERACIONAL
  cbCombustivel = 1;     // NAO
  foco_ = "edtConta";
}

bool TCadCentroCustoLogic::Confere() {
  if (Trim(edtDescricao).empty()) {
    app::Mostra(ai_, Mensagem::DigiteNomeConta);
    foco_ = "edtDescricao";
    return false;
  }
  // An account of the chart is there once: the clerk is told which one holds it.
  const std::string conta = ContaSemPontos(edtConta);
  // An account left empty skips the duplicate test.
  if (conta.empty()) return true;
  TQuery q(dm_.TRAux(), "SELECT FIRST 1 TRIM(DESCRICAO) FROM CENTRO_CUSTO WHERE TRIM(CONTA) = :CONTA AND CODIGO <> :C");
  q.ParamByName("CONTA") = conta;
  // A new record has no code to leave out, so -1 stands in; a NULL would make the <> comparison
  // match no row at all. When altering, the record's own code is excluded so that it does not
  // clash with itself.
  q.ParamByName("C") = Inserindo() ? -1 : codigo_.value_or(-1);
  std::optional<std::string> existente;
  dm_.TRAux().Run([&] {
    q.Open();
    if (!q.Eof()) existente = q.Field(0).AsString();
  });
  if (!existente) return true;
  app::Mostra(ai_, Mensagem::ContaJaCadastrada, {MascaraConta(conta) + " - " + *existente});
  foco_ = "edtConta";
  return false;
}

namespace {
// Takes one byte, so each label has to begin with an unaccented letter. An index outside the list,
// such as the -1 of a box with no choice, counts as the first item.
std::string Primeira(const std::vector<std::string>& itens, int i) {
  if (i < 0 || i >= static_cast<int>(itens.size())) i = 0;
  return itens[static_cast<size_t>(i)].substr(0, 1);
}
// Goes through QString so that accented letters are raised too: "manutenção" becomes "MANUTENÇÃO",
// which a byte-by-byte conversion of UTF-8 would not manage.
std::string Maiusculas(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }
}  // namespace

bool TCadCentroCustoLogic::Valores(std::vector<std::pair<std::string, QVariant>>& campos) {
  campos = {{"CONTA", QString::fromStdString(ContaSemPontos(edtConta))},
            {"DESCRICAO", QString::fromStdString(Maiusculas(Trim(edtDescricao)))},
            {"TIPO", QString::fromStdString(Primeira(ItensTipo(), cbTipo))},
            {"RECEITA_DESPESA", QString::fromStdString(Primeira(ItensReceitaDespesa(), cbReceitaDespesa))},
            {"DEBCRED", Primeira(ItensDebCred(), cbDebCred) == "C" ? 1 : 0},
            {"OPERACIONAL", QString::fromStdString(Primeira(ItensOperacional(), cbOperacional))},
            {"COMBUSTIVEL", QString::fromStdString(Primeira(ItensCombustivel(), cbCombustivel))}};
  return true;
}

// Each box falls back to its second item when the column does not hold the expected letter. A NULL
// COMBUSTIVEL thus shows as "NAO", and saving the record then writes "N".
bool TCadCentroCustoLogic::Carrega(int codigo) {
  TQuery q(dm_.TRAux(), "SELECT * FROM CENTRO_CUSTO WHERE CODIGO = :C");
  q.ParamByName("C") = codigo;
  bool achou = false;
  dm_.TRAux().Run([&] {
    q.Open();
    if (q.Eof()) return;
    achou = true;
    edtConta = MascaraConta(q.FieldByName("CONTA").AsString());
    edtDescricao = q.FieldByName("DESCRICAO").AsString();
    cbTipo = Trim(q.FieldByName("TIPO").AsString()) == "A" ? 0 : 1;
    cbReceitaDespesa = Trim(q.FieldByName("RECEITA_DESPESA").AsString()) == "R" ? 0 : 1;
    cbDebCred = q.FieldByName("DEBCRED").AsInteger() == 1 ? 1 : 0;
    cbOperacional = Trim(q.FieldByName("OPERACIONAL").AsString()) == "O" ? 0 : 1;
    cbCombustivel = Trim(q.FieldByName("COMBUSTIVEL").AsString()) == "S" ? 0 : 1;
  });
  return achou;
}

// Accepts the account with or without dots. If no row has it, the window stays as it is.
void TCadCentroCustoLogic::InsereCentroCusto(const std::string& conta) {
  TQuery q(dm_.TRAux(), "SELECT CODIGO FROM CENTRO_CUSTO WHERE TRIM(CONTA) = :CONTA");
  q.ParamByName("CONTA") = ContaSemPontos(conta);
  int codigo = 0;
  dm_.TRAux().Run([&] {
    q.Open();
    if (!q.Eof()) codigo = q.Field(0).AsInteger();
  });
  if (codigo > 0) CarregaCodigo(codigo);
}

// --- products --------------------------------------------------------------------------

TCadProdViagemLogic::TCadProdViagemLogic(data::TDM& dm, app::IAskInform& ai)
    : TCadSimplesLogic(dm, ai, "VIAGEM_PRODUTO", "COD_PRO", std::string(data::funcoes::ProdutoViagem)) {}

void TCadProdViagemLogic::Limpa() {
  edtNome.clear();
  edtCodigo.clear();
  edtUnidade.clear();
  edtDescUnidade.clear();
}

bool TCadProdViagemLogic::Confere() {
  if (!Trim(edtNome).empty()) return true;
  app::Mostra(ai_, Mensagem::DigiteNomeProduto);
  foco_ = "edtNome";
  return false;
}

namespace {
// Accepts digits alone, after trimming: " 12 " gives 12, while "-5", "1.5" and an empty text give
// nothing. A number too large for an int, such as 3000000000, also gives nothing, because toInt
// reports failure.
std::optional<int> Numero(const std::string& s) {
  const std::string t = Trim(s);
  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  bool ok = false;
  const int v = QString::fromStdString(t).toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}
// An empty result means that the row does not exist. A row whose description is empty returns a
// single space instead, so callers test empty() for existence and then trim the text. The query
// must name its parameter :C and return the description first.
std::string Descricao(data::TDM& dm, const std::string& sql, int codigo) {
  TQuery q(dm.TRAux(), sql);
  q.ParamByName("C") = codigo;
  std::string r;
  bool achou = false;
  dm.TRAux().Run([&] {
    q.Open();
    if (!q.Eof()) {
      achou = true;
      r = q.Field(0).AsString();
    }
  });
  return achou ? (r.empty() ? std::string(" ") : r) : std::string();
}
}  // namespace

void TCadProdViagemLogic::edtUnidadeExit() {
  if (!Editando()) return;
  const std::string t = Trim(edtUnidade);
  // Blank and "0" both mean that no unit was given, so they clear the pair without a message.
  if (t.empty() || t == "0") {
    edtUnidade.clear();
    edtDescUnidade.clear();
    return;
  }
  const auto cod = Numero(t);
  const std::string d = cod ? Descricao(dm_, "SELECT DESCRICAO FROM UNIDADE_MEDIDA WHERE CODIGO = :C", *cod) : "";
  if (d.empty()) {
    // An unknown unit loses its description but the typed code stays, and the caller is told
    // through RecusaNaSaida if that is bound.
    edtDescUnidade.clear();
    if (RecusaNaSaida) RecusaNaSaida("edtUnidade", app::Formata(app::Catalogo(Mensagem::UnidadeNaoCadastrada).texto, {}));
    return;
  }
  edtDescUnidade = Trim(d);
}

// Checks the unit again, since leaving the box does not remove an unknown code. A missing unit is
// refused as well, so a product is saved only with one that exists.
bool TCadProdViagemLogic::Valores(std::vector<std::pair<std::string, QVariant>>& campos) {
  const auto unidade = Numero(edtUnidade);
  if (!unidade || Descricao(dm_, "SELECT DESCRICAO FROM UNIDADE_MEDIDA WHERE CODIGO = :C", *unidade).empty()) {
    app::Mostra(ai_, Mensagem::UnidadeInvalida);
    foco_ = "edtUnidade";
    return false;
  }
  campos = {{"NOME_PRO", QString::fromStdString(Trim(edtNome))}, {"UNIDADE_MED", *unidade}};
  return true;
}

// The LEFT JOIN lets a product load even when its unit is absent from UNIDADE_MEDIDA; the
// description is then blank. Fields are read by position, so the order of the SELECT list matters.
bool TCadProdViagemLogic::Carrega(int codigo) {
  TQuery q(dm_.TRAux(),
           "SELECT P.COD_PRO, P.NOME_PRO, P.UNIDADE_MED, U.DESCRICAO FROM VIAGEM_PRODUTO P "
           "LEFT JOIN UNIDADE_MEDIDA U ON U.CODIGO = P.UNIDADE_MED WHERE P.COD_PRO = :C");
  q.ParamByName("C") = codigo;
  bool achou = false;
  dm_.TRAux().Run([&] {
    q.Open();
    if (q.Eof()) return;
    achou = true;
    edtCodigo = q.Field(0).AsString();
    edtNome = q.Field(1).AsString();
    edtUnidade = q.Field(2).AsString();
    edtDescUnidade = q.Field(3).AsString();
  });
  return achou;
}

void TCadProdViagemLogic::InsereProduto(int codigo) { CarregaCodigo(codigo); }

// Receives a unit by its code; an unknown one leaves both unit boxes unchanged.
void TCadProdViagemLogic::InsereUnidade(int codigo) {
  const std::string d = Descricao(dm_, "SELECT DESCRICAO FROM UNIDADE_MEDIDA WHERE CODIGO = :C", codigo);
  if (d.empty()) return;
  edtUnidade = std::to_string(codigo);
  edtDescUnidade = Trim(d);
}

// --- units -----------------------------------------------------------------------------

TCadUnidadeMedLogic::TCadUnidadeMedLogic(data::TDM& dm, app::IAskInform& ai)
    : TCadSimplesLogic(dm, ai, "UNIDADE_MEDIDA", "CODIGO", std::string(data::funcoes::UnidadeMedida)) {}

void TCadUnidadeMedLogic::Limpa() {
  edtDescricao.clear();
  edtCodigo.clear();
}

bool TCadUnidadeMedLogic::Confere() {
  if (!Trim(edtDescricao).empty()) return true;
  app::Mostra(ai_, Mensagem::DigiteUnidadeMedida);
  foco_ = "edtDescricao";
  return false;
}

bool TCadUnidadeMedLogic::Valores(std::vector<std::pair<std::string, QVariant>>& campos) {
  campos = {{"DESCRICAO", QString::fromStdString(Trim(edtDescricao))}};
  return true;
}

bool TCadUnidadeMedLogic::Carrega(int codigo) {
  const std::string d = Descricao(dm_, "SELECT DESCRICAO FROM UNIDADE_MEDIDA WHERE CODIGO = :C", codigo);
  // Only a missing row fails here. A unit with an empty description comes back from Descricao as a
  // space and is loaded with an empty text.
  if (d.empty()) return false;
  edtCodigo = std::to_string(codigo);
  edtDescricao = Trim(d);
  return true;
}

void TCadUnidadeMedLogic::InsereUnidade(int codigo) { CarregaCodigo(codigo); }

// --- lookups ---------------------------------------------------------------------------

namespace {
// Lets an account be searched with its dots: "3.01.001" becomes "301001", as stored.
std::string Digitos(const std::string& t) {
  std::string r;
  for (char c : t)
    if (std::isdigit(static_cast<unsigned char>(c))) r += c;
  return r;
}
// A code that is no number finds nothing rather than failing.
std::string CodigoOuNada(const std::string& t) {
  const std::string d = Digitos(t);
  // Comparing with the trimmed text rejects mixed input: "12a" leaves "12", which differs, so the
  // search uses -1, while " 12 " is accepted as 12.
  return d.empty() || d != Trim(t) ? std::string("-1") : d;
}
}  // namespace

TConfigConsNovo ConfigConsCentroCusto() {
  TConfigConsNovo c;
  c.caption = "Consulta Centro de Custo";
  c.nomeJanela = "FrmConsCentroCusto";
  // The length test keeps the six-digit accounts and leaves out groups such as "3" and "301".
  c.sqlBase =
      "SELECT CODIGO, CONTA, DESCRICAO, CASE WHEN DEBCRED = 1 THEN 'CREDITO' ELSE 'DEBITO' END AS DEB_CRED, "
      "CASE WHEN RECEITA_DESPESA = 'R' THEN 'RECEITA' ELSE 'DESPESA' END AS REC_DESP "
      "FROM CENTRO_CUSTO WHERE CHAR_LENGTH(TRIM(CONTA)) > 5";
  c.juncao = " AND ";
  c.modos = {"CÓDIGO", "NÚMERO DA CONTA", "NOME DA CONTA"};
  c.rotulos = {"Código", "Número da Conta", "Nome da Conta"};
  c.modoCodigo = 0;
  c.codigoComPonto = false;
  // The clerk sees the accounts to choose from as the window opens.
  c.listaAoMostrar = true;
  // The modes stand in the same order in modos, rotulos, consultas and camposModo, and modoCodigo
  // is an index into them. CONTAINING finds the text anywhere in the name, regardless of case.
  c.consultas = {
      {"CODIGO = :TEXTO", "CODIGO", {}, "CODIGO", true, CodigoOuNada},
      {"TRIM(CONTA) = :TEXTO", "CONTA", {}, "CONTA", true, Digitos},
      {"DESCRICAO CONTAINING :TEXTO", "DESCRICAO", {}, "DESCRICAO", false, {}},
  };
  c.campoCodigo = "CODIGO";
  c.tabela = "CENTRO_CUSTO";
  // The account is typed with its dots ("3.01.001") and compared by its digits.
  c.camposModo = {"CODIGO", "", "DESCRICAO"};
  // The account number first: it is what the trip's "Centro Custo" box takes.
  c.colunas = {{"CONTA", "Conta"},
               {"CODIGO", "Código"},
               {"DESCRICAO", "Descrição"},
               {"DEB_CRED", "Déb. Créd."},
               {"REC_DESP", "Receita. Desp."}};
  return c;
}

TConfigConsNovo ConfigConsProdViagem() {
  TConfigConsNovo c;
  c.caption = "Consulta de Produtos";
  c.nomeJanela = "FrmConsProdViagem";
  c.sqlBase =
      "SELECT P.COD_PRO, P.NOME_PRO, U.DESCRICAO AS UNIDADE FROM VIAGEM_PRODUTO P "
      "LEFT JOIN UNIDADE_MEDIDA U ON U.CODIGO = P.UNIDADE_MED";
  c.modos = {"CÓDIGO", "DESCRIÇÃO"};
  c.rotulos = {"Código", "Descrição do Produto"};
  c.modoCodigo = 0;
  c.codigoComPonto = false;
  // Conditions use the P. prefix because they go into the joined query, while campoCodigo and
  // camposModo name result columns. STARTING WITH matches only the beginning: "DIE" finds "DIESEL"
  // but not "OLEO DIESEL".
  c.consultas = {
      {"P.COD_PRO = :TEXTO", "P.COD_PRO", {}, "P.COD_PRO", true, CodigoOuNada},
      {"P.NOME_PRO STARTING WITH :TEXTO", "P.NOME_PRO", {}, "P.NOME_PRO", false, {}},
  };
  c.campoCodigo = "COD_PRO";
  c.tabela = "VIAGEM_PRODUTO";
  c.camposModo = {"COD_PRO", "NOME_PRO"};
  c.colunas = {{"COD_PRO", "Código"}, {"NOME_PRO", "Produto"}, {"UNIDADE", "Unidade"}};
  return c;
}

TConfigConsNovo ConfigConsUnidadeMed() {
  TConfigConsNovo c;
  c.caption = "Consulta Unidade de Medida";
  c.nomeJanela = "FrmConsUnidadeMed";
  c.sqlBase = "SELECT CODIGO, DESCRICAO FROM UNIDADE_MEDIDA";
  c.modos = {"CÓDIGO", "DESCRIÇÃO"};
  c.rotulos = {"Código", "Descrição da Unidade"};
  c.modoCodigo = 0;
  c.codigoComPonto = false;
  // As in the other searches, text that is not a plain number in code mode looks for -1 rather
  // than raising a conversion error.
  c.consultas = {
      {"CODIGO = :TEXTO", "CODIGO", {}, "CODIGO", true, CodigoOuNada},
      {"DESCRICAO STARTING WITH :TEXTO", "DESCRICAO", {}, "DESCRICAO", false, {}},
  };
  c.campoCodigo = "CODIGO";
  c.tabela = "UNIDADE_MEDIDA";
  c.camposModo = {"CODIGO", "DESCRICAO"};
  c.colunas = {{"CODIGO", "Código"}, {"DESCRICAO", "Descrição"}};
  return c;
}

}  // namespace registry
