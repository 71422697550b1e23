/*
 * Lists the documents of one company in a period, with a status text worked out by the database,
 * and feeds detail and totals to a report template. Definicao supplies the SQL fragments of each
 * report, and LeDetalhe and LeTotal assemble them with the conditions of Condicoes and the values
 * of Parametros. RelStatus and RelStatusTotal each read in a transaction of their own, while
 * Executa reads both sets and the company header in one. TRelStatusLogic keeps the window's
 * values, checks party codes and turns them into the filter.
 */
#include "issuing/relatorios/rel_status.h"

#include "data/dm.h"
#include "data/login_context.h"
#include "platform/db/query.h"
#include "platform/util/text/text.h"
#include "shell/relatorio_pdf.h"

namespace app {

using platform::db::TQuery;
using platform::report::TTemplateDataset;
using platform::util::Trim;

namespace {

// What differs between the three reports; every text here is fixed, only
// the filter values travel, as parameters.
struct TDefinicao {
  const char* modelo;
  const char* caption;
  const char* dataset;
  // Each FROM gives the document table the alias C, which Condicoes and LeDetalhe rely on for
  // COD_EMP, NUMERO and SERIE.
  const char* de;      // FROM with the joins
  const char* data;    // the emission date-time column
  const char* classe;  // the status class, an expression
  const char* valor;   // the value column that the totals sum
  const char* ordem;
  const char* extra;   // conditions every run has
};

// The first matching branch wins, so the order matters. A row with 'INUTILIZADA', transmitted 'S'
// and cancelled 'S' is 'CANCELADO', not 'ENV. E CANCELADO'. The 'DIVERGENCIA' test stands before
// the two sent classes, so a transmitted document with a key but an empty protocol is not counted
// as sent.
const char* const kClasseCTe =
    "CASE WHEN C.JUSTIFICA_CANCEL = 'INUTILIZADA' AND C.ENVIO_STATUS_CANCELADO = 'S' THEN 'CANCELADO' "
    "WHEN C.ENVIO_STATUS_TRANSMITIDA = 'N' THEN 'NAO ENVIADO' "
    "WHEN C.ENVIO_STATUS_TRANSMITIDA = 'S' AND C.ENVIO_STATUS_CANCELADO = 'S' THEN 'ENV. E CANCELADO' "
    "WHEN C.PROTOCOLO = '' AND C.ENVIO_CHAVE <> '' THEN 'DIVERGENCIA' "
    "WHEN C.ENVIO_STATUS_TRANSMITIDA = 'S' AND C.ENVIO_STATUS_EMAIL = 'S' THEN 'ENV. E EMAIL' "
    "WHEN C.ENVIO_STATUS_TRANSMITIDA = 'S' THEN 'ENVIADO' ELSE '' END";

// The definitions are function-local statics, so the returned reference stays valid after the
// call.
const TDefinicao& Definicao(TRelStatus r) {
  // The join with CTE_SERVICOS yields one row per service: a CT-e with three services appears
  // three times, each time with its own S.VALOR, and the sort keeps those rows together. The left
  // joins keep documents that have no service or no matching customer.
  static const TDefinicao cte{
      "StatusCTE_Periodo.fr3", "Relatório Status CTE por Período", "RelStatusCTE",
      " FROM CTE C LEFT JOIN CLIENTE R ON R.COD_CLI = C.COD_REMETENTE "
      "LEFT JOIN CLIENTE D ON D.COD_CLI = C.COD_DESTINATARIO "
      "LEFT JOIN CTE_SERVICOS S ON S.COD_EMP = C.COD_EMP AND S.COD_CTE = C.COD",
      "C.DH_EMI", kClasseCTe, "S.VALOR", " ORDER BY C.COD, S.ORDEM", ""};
  static const TDefinicao cteos{
      "StatusCTEOS_Periodo.fr3", "Relatório Status CTE OS por Período", "RelStatusCTEOS",
      " FROM CTE_OS C LEFT JOIN CLIENTE T ON T.COD_CLI = C.TOMADOR "
      "LEFT JOIN MUNICIPIOS MI ON MI.CODIGO_MUNICIPIO = C.MUN_INI "
      "LEFT JOIN MUNICIPIOS MF ON MF.CODIGO_MUNICIPIO = C.MUN_FIM",
      "C.DH_EMISS",
      "CASE C.STATUS WHEN 0 THEN 'NAO ENVIADO' WHEN 100 THEN 'AUTORIZADO' WHEN 101 THEN 'CANCELADO' "
      "WHEN 102 THEN 'INUTILIZADO' ELSE '' END",
      "C.VALOR_PREST", " ORDER BY C.COD", ""};
  // A STATUS_GERAL without a branch, such as 2, gives an empty class; the document is still
  // listed, and its value is summed under that empty class.
  static const TDefinicao mdfe{
      "StatusMDFE_Periodo.fr3", "Relatório Status MDFE por Período", "RelStatusMDFE",
      " FROM MDFE_NEW C LEFT JOIN VEICULOS V ON V.COD_EMP = C.COD_EMP AND V.COD = C.COD_VEIC "
      "LEFT JOIN FUNCIONARIO F ON F.COD_FUN = C.COD_COND",
      "C.DH_EMI",
      "CASE C.STATUS_GERAL WHEN 0 THEN 'NAO ENVIADO' WHEN 1 THEN 'EM TRANSITO' WHEN 3 THEN 'ENCERRADA' "
      "WHEN 4 THEN 'CANCELADA' ELSE '' END",
      "C.CARGA_VALOR", " ORDER BY C.NUMERO", " AND C.MODULO = 1"};
  return r == TRelStatus::CTe ? cte : r == TRelStatus::CTeOS ? cteos : mdfe;
}

std::string Condicoes(const TDefinicao& d, TRelStatus r, const TFiltroRelStatus& f) {
  // The cast drops the time of day, so both ends of the period count in full: a document issued at
  // 23:50 on the end date is still included.
  std::string c = std::string(" WHERE CAST(") + d.data + " AS DATE) BETWEEN :INI AND :FIM AND C.COD_EMP = :EMP" +
                  d.extra;
  // A party condition enters the text only for a non-zero code. Parametros repeats the same tests,
  // and the two must change together, or a placeholder would lack its value or a value its
  // placeholder.
  if (r == TRelStatus::CTe && f.remetente) c += " AND C.COD_REMETENTE = :REM";
  if (r == TRelStatus::CTe && f.destinatario) c += " AND C.COD_DESTINATARIO = :DEST";
  return c;
}

void Parametros(TQuery& q, TRelStatus r, const TFiltroRelStatus& f) {
  q.ParamByName("INI") = f.inicio;
  q.ParamByName("FIM") = f.fim;
  q.ParamByName("EMP") = f.empresa;
  if (r == TRelStatus::CTe && f.remetente) q.ParamByName("REM") = f.remetente;
  if (r == TRelStatus::CTe && f.destinatario) q.ParamByName("DEST") = f.destinatario;
}

// The detail columns after NUMERO, SERIE, DATA and STATUS; a municipality
// is two columns (name, state) joined by a blank.
struct TColuna {
  const char* nome;
  const char* expr;
  const char* uf = nullptr;
};

// The order here fixes both the SELECT list and the dataset's fields, and the names become the
// field names that the template sees, so renaming one here renames it there.
std::vector<TColuna> Colunas(TRelStatus r) {
  switch (r) {
    case TRelStatus::CTe:
      return {{"REMETENTE", "R.NOME_CLI"},          {"MUNICIP_REMETENTE", "R.CIDRES_CLI", "R.ESTRES_CLI"},
              {"DESTINATARIO", "D.NOME_CLI"},       {"MUNICIP_DESTINARIO", "D.CIDRES_CLI", "D.ESTRES_CLI"},
              {"PRODUTO_PRED", "C.CARGA_PRODUTO_PRED"}, {"VALOR", "S.VALOR"}};
    case TRelStatus::CTeOS:
      return {{"TOMADOR", "T.NOME_CLI"},
              {"MUN_INICIAL", "MI.DESCRICAO", "MI.UF"},
              {"MUN_FIM", "MF.DESCRICAO", "MF.UF"},
              {"SERVICO", "C.DESC_SERVICO"},
              {"VALOR", "C.VALOR_PREST"}};
    case TRelStatus::MDFe:
      return {{"UF_INI", "C.UF_INI"},         {"UF_FIM", "C.UF_FIM"},
              {"VALOR", "C.CARGA_VALOR"},     {"VEI_PLACA", "UPPER(V.PLACA)"},
              {"NOME_FUNC", "F.NOME_FUN"},    {"MUNICIP_FUNC", "F.CID_FUN", "F.EST_FUN"}};
  }
  return {};
}

// A database null stays a null variant instead of turning into an empty text.
QVariant Texto(const platform::db::TValue& v) {
  return v.IsNull() ? QVariant() : QVariant(QString::fromStdString(Trim(v.AsString())));
}

// Report queries run on the auxiliary transaction, committed when a run
// begins (an earlier run that failed may have left it open) and at its end.
template <class F>
auto NoAux(data::TDM& dm, F&& f) {
  auto& tr = dm.TRAux();
  if (tr.InTransaction()) tr.Commit();
  tr.StartTransaction();
  // f has to return its data complete, since the transaction it reads in is committed before the
  // caller gets the result.
  auto r = f();
  tr.Commit();
  return r;
}

TTemplateDataset LeDetalhe(data::TDM& dm, TRelStatus r, const TFiltroRelStatus& f) {
  const TDefinicao& d = Definicao(r);
  const auto colunas = Colunas(r);
  // The four fixed columns take positions 0 to 3 of the SELECT list, which the row loop below
  // reads by number.
  std::string sql = std::string("SELECT C.NUMERO, C.SERIE, CAST(") + d.data + " AS DATE), " + d.classe;
  for (const auto& c : colunas) {
    sql += std::string(", ") + c.expr;
    if (c.uf) sql += std::string(", ") + c.uf;
  }
  sql += d.de + Condicoes(d, r, f) + d.ordem;
  TTemplateDataset ds;
  ds.Fields = {"NUMERO", "SERIE", "DATA", "STATUS"};
  for (const auto& c : colunas) ds.Fields.push_back(c.nome);
  TQuery q(dm.TRAux(), sql);
  Parametros(q, r, f);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    std::vector<QVariant> linha{q.Field(0).AsVariant(), q.Field(1).AsVariant(), q.Field(2).AsVariant(),
                                Texto(q.Field(3))};
    // Query position and dataset column drift apart, because a municipality uses two query fields
    // but fills one cell. For the CT-e, REMETENTE is field 4, MUNICIP_REMETENTE is fields 5 and 6,
    // and DESTINATARIO is field 7.
    int i = 4;
    for (const auto& c : colunas) {
      const auto v = q.Field(i++);
      if (c.uf) {
        const auto uf = q.Field(i++);
        // The cell is null only when both halves are; "Santos" and "SP" give "Santos SP".
        linha.push_back(v.IsNull() && uf.IsNull()
                            ? QVariant()
                            : QVariant(QString::fromStdString(Trim(v.AsString()) + " " + Trim(uf.AsString()))));
      } else if (std::string(c.nome) == "VALOR") {
        // The amount bypasses Texto, so it reaches the template as a value and not as trimmed
        // text.
        linha.push_back(v.AsVariant());
      } else {
        linha.push_back(Texto(v));
      }
    }
    ds.Rows.push_back(std::move(linha));
  }
  return ds;
}

TTemplateDataset LeTotal(data::TDM& dm, TRelStatus r, const TFiltroRelStatus& f) {
  const TDefinicao& d = Definicao(r);
  // GROUP BY 1 refers to the first selected column, the class expression, without repeating its
  // text. FROM and conditions are those of the detail, so the totals cover the same rows: a CT-e
  // with services of 100 and 50 adds 150 to its class.
  TQuery q(dm.TRAux(), std::string("SELECT ") + d.classe + ", SUM(" + d.valor + ")" + d.de + Condicoes(d, r, f) +
                           " GROUP BY 1 ORDER BY 1");
  Parametros(q, r, f);
  TTemplateDataset ds;
  ds.Fields = {"STATUS", "VALOR"};
  q.Open();
  for (; !q.Eof(); q.Next()) ds.Rows.push_back({Texto(q.Field(0)), q.Field(1).AsVariant()});
  return ds;
}

// Text that is not wholly an integer, or is too large for an int, gives 0, the value that means no
// filter: " 12 " gives 12, while "12a" and an empty text give 0.
int Inteiro(const std::string& s) {
  bool ok = false;
  const int v = QString::fromStdString(Trim(s)).toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

const char* ModeloRelStatus(TRelStatus r) { return Definicao(r).modelo; }
const char* CaptionRelStatus(TRelStatus r) { return Definicao(r).caption; }
const char* NomeDatasetRelStatus(TRelStatus r) { return Definicao(r).dataset; }

TTemplateDataset RelStatus(data::TDM& dm, TRelStatus r, const TFiltroRelStatus& f) {
  // The detail and the totals read through these two functions come from separate transactions;
  // Executa calls LeDetalhe and LeTotal directly to have both in one.
  return NoAux(dm, [&] { return LeDetalhe(dm, r, f); });
}

TTemplateDataset RelStatusTotal(data::TDM& dm, TRelStatus r, const TFiltroRelStatus& f) {
  return NoAux(dm, [&] { return LeTotal(dm, r, f); });
}

// --- the window ----------------------------------------------------------------------------

TRelStatusLogic::TRelStatusLogic(data::TDM& dm, IAskInform& ai, TRelStatus r) : dm_(dm), ai_(ai), rel_(r) {}

void TRelStatusLogic::FormShow() {
  edtDataIni = edtDataFim = QDate::currentDate();
  edtCodRemetente = edtCodDestinatario = "0";
  edtRemetente = edtDestinatario = "Todos";
  Foco = "edtDataIni";
}

void TRelStatusLogic::SaiCodigo(std::string& codigo, std::string& nome, bool remetente) {
  const std::string t = Trim(codigo);
  if (t.empty() || t == "0") {
    codigo = "0";
    nome = "Todos";
    return;
  }
  bool achou = false;
  std::string n;
  // Text that is not a number becomes 0 here, skips the query and is reported as an unknown party,
  // as is a negative number.
  const int cod = Inteiro(t);
  if (cod > 0) {
    TQuery q(dm_.TRAux(), "SELECT NOME_CLI FROM CLIENTE WHERE COD_CLI = :C");
    q.ParamByName("C") = cod;
    dm_.TRAux().Run([&] {
      q.Open();
      if (!q.Eof()) {
        achou = true;
        n = Trim(q.Field(0).AsString());
      }
    });
  }
  if (!achou) {
    codigo = "0";
    nome = "Todos";
    const auto m = remetente ? Mensagem::RemetenteNaoCadastrado : Mensagem::DestinatarioNaoCadastrado;
    if (RecusaNaSaida)
      RecusaNaSaida(remetente ? "edtCodRemetente" : "edtCodDestinatario", Formata(Catalogo(m).texto, {}));
    return;
  }
  // The trimmed text is kept, not the parsed number: "007" stays "007" in the box, and Filtro
  // turns it into 7.
  codigo = t;
  nome = n;
}

void TRelStatusLogic::edtCodRemetenteExit() { SaiCodigo(edtCodRemetente, edtRemetente, true); }
void TRelStatusLogic::edtCodDestinatarioExit() { SaiCodigo(edtCodDestinatario, edtDestinatario, false); }

// A code picked in the lookup is only trimmed; unlike a typed one, it isn't searched for in
// CLIENTE again.
void TRelStatusLogic::InsereRemetente(const std::string& codigo, const std::string& nome) {
  edtCodRemetente = Trim(codigo);
  edtRemetente = Trim(nome);
}

void TRelStatusLogic::InsereDestinatario(const std::string& codigo, const std::string& nome) {
  edtCodDestinatario = Trim(codigo);
  edtDestinatario = Trim(nome);
}

TFiltroRelStatus TRelStatusLogic::Filtro() const {
  TFiltroRelStatus f;
  // The company is read at the moment of the call, not when the window was opened.
  f.empresa = data::iEmp;
  f.inicio = edtDataIni;
  f.fim = edtDataFim;
  if (FiltraPartes()) {
    f.remetente = Inteiro(edtCodRemetente);
    f.destinatario = Inteiro(edtCodDestinatario);
  }
  return f;
}

bool TRelStatusLogic::Executa(bool visualizar) {
  const char* nome = ModeloRelStatus(rel_);
  const std::string caminho = platform::report::TemplatePath(dm_.ProgramFolder(), nome);
  // The template is looked for before any database work, so a missing one gets its own message and
  // leaves the transaction alone.
  if (caminho.empty()) {
    Mostra(ai_, Mensagem::ModeloNaoEncontrado, {nome});
    return false;
  }
  try {
    platform::report::TTemplateReport rel;
    rel.LoadFromFile(caminho);
    const TFiltroRelStatus f = Filtro();
    std::string cnpj, razao;
    auto& tr = dm_.TRAux();
    // These are the opening steps of NoAux written out, because the transaction has to span the
    // detail, the totals and the company header. Calling RelStatus here instead would commit it
    // halfway. It stays open until the output is done, so an error in preview or printing also
    // skips the commit.
    if (tr.InTransaction()) tr.Commit();
    tr.StartTransaction();
    rel.SetDataset(NomeDatasetRelStatus(rel_), LeDetalhe(dm_, rel_, f));
    rel.SetDataset("TOTAL", LeTotal(dm_, rel_, f));
    TQuery q(tr, "SELECT CNPJ_EMP, RAZAO_EMP FROM EMPRESA WHERE COD_EMP = :E");
    q.ParamByName("E") = f.empresa;
    q.Open();
    if (!q.Eof()) {
      cnpj = Trim(q.Field(0).AsString());
      razao = Trim(q.Field(1).AsString());
    }
    q.Close();
    rel.SetVariable("EMPRESA", "CNPJ: " + cnpj + " - " + razao);
    rel.SetVariable("DATAINI", f.inicio.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
    rel.SetVariable("DATAFIM", f.fim.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
    if (FiltraPartes()) {
      auto parte = [](int cod, const std::string& nome) {
        // Code 12 with the name "CLIENTE X" gives "12 - CLIENTE X"; code 0 gives the fixed text,
        // whatever the name box holds.
        return cod ? std::to_string(cod) + " - " + nome : std::string("0 - Todos");
      };
      rel.SetVariable("REMETENTE", parte(f.remetente, edtRemetente));
      rel.SetVariable("DESTINATARIO", parte(f.destinatario, edtDestinatario));
    }
    // Saida, when set, replaces both preview and printing. For the suggested PDF name the last
    // four characters, ".fr3", are cut: "StatusCTE_Periodo.fr3" becomes "StatusCTE_Periodo.pdf" in
    // the program folder.
    if (Saida) Saida(rel, visualizar);
    else if (visualizar) rel.Preview();
    else app::ImprimeOuPDF(rel, ai_, EscolhePDF,
                           dm_.ProgramFolder() + std::string(nome).substr(0, std::string(nome).size() - 4) + ".pdf");
    tr.Commit();
  } catch (const std::exception& e) {
    // The auxiliary transaction stays as it is; the next run commits it first.
    Mostra(ai_, Mensagem::ErroGravarRegistro, {e.what()}, e.what());
    return false;
  }
  return true;
}

}  // namespace app
