/*
 * Reads trips and their items, shapes them into template datasets, and holds the report window's
 * rules. Executa turns the boxes into a TFiltroViagem, reads the database through NoAux, fills the
 * template and sends it to preview, print or PDF. The synthetic report derives three datasets from
 * one list of trips; the analytic one joins that list with grouped item lines. Condicoes and
 * Parametros keep these reads on the same period, company and places, and must be changed
 * together.
 */
#include "registry/viagens/rel_viagem.h"

#include <algorithm>
#include <map>

#include "data/dm.h"
#include "data/login_context.h"
#include "platform/db/query.h"
#include "platform/util/text/text.h"
#include "registry/viagens/cad_centro_custo.h"
#include "shell/relatorio_pdf.h"

namespace registry {

using app::Mensagem;
using platform::db::TQuery;
using platform::report::TTemplateDataset;
using platform::util::Trim;

namespace {

// The conditions every dataset shares; only values travel as parameters.
std::string Condicoes(const TFiltroViagem& f) {
  // The text refers to the alias V, so each query using it must call VIAGEM by that name. Both
  // ends of the period are included, and a zero origin or destination adds no condition.
  std::string c = " WHERE V.COD_EMP = :EMP AND V.DATA_SAIDA BETWEEN :INI AND :FIM";
  if (f.origem) c += " AND V.ORIGEM = :ORIGEM";
  if (f.destino) c += " AND V.DESTINO = :DESTINO";
  return c;
}

// Binds just the names Condicoes wrote, by repeating its tests for zero.
void Parametros(TQuery& q, const TFiltroViagem& f) {
  q.ParamByName("EMP") = f.empresa;
  q.ParamByName("INI") = f.inicio;
  q.ParamByName("FIM") = f.fim;
  if (f.origem) q.ParamByName("ORIGEM") = f.origem;
  if (f.destino) q.ParamByName("DESTINO") = f.destino;
}

// Totals of one trip's items. An item marked as fuel with DC 'D' counts in both desp and
// combValor, so the two must not be added together.
struct TSomas {
  double desp = 0, rec = 0, combValor = 0, combQtde = 0;
};

// One trip as read, with its sums at zero until the second query of LeViagens fills them.
struct TViagemLida {
  int cod = 0;
  bool veiculoDaEmpresa = false;
  QVariant saida, retorno;
  std::string placa, origem, destino, motorista;
  int km = 0;
  TSomas s;
  std::string status;
};

// A null name means the join found no municipality, and the result is empty. Otherwise " Recife "
// and "PE" give "Recife PE".
std::string Municipio(const platform::db::TValue& nome, const platform::db::TValue& uf) {
  if (nome.IsNull()) return {};
  return Trim(nome.AsString()) + " " + Trim(uf.AsString());
}

// Trips and item sums come from two queries, and pos links them by mapping a trip code to its
// index in the result. A trip without items keeps zero sums. The callers run it inside NoAux,
// which supplies the transaction.
std::vector<TViagemLida> LeViagens(data::TDM& dm, const TFiltroViagem& f) {
  auto& tr = dm.TRAux();
  std::vector<TViagemLida> r;
  std::map<int, size_t> pos;
  TQuery q(tr,
           "SELECT V.COD_VIAGEM, VE.COD, V.DATA_SAIDA, V.DATA_RETORNO, UPPER(VE.PLACA), MO.DESCRICAO, MO.UF, "
           "MD.DESCRICAO, MD.UF, F.NOME_FUN, COALESCE(V.KM_FINAL, 0) - COALESCE(V.KM_INICIAL, 0) FROM VIAGEM V "
           "LEFT JOIN VEICULOS VE ON VE.COD_EMP = V.COD_EMP AND VE.COD = V.COD_VEICULO "
           "LEFT JOIN MUNICIPIOS MO ON MO.CODIGO_MUNICIPIO = V.ORIGEM "
           "LEFT JOIN MUNICIPIOS MD ON MD.CODIGO_MUNICIPIO = V.DESTINO "
           "LEFT JOIN FUNCIONARIO F ON F.COD_FUN = V.COD_FUN" +
               Condicoes(f) + " ORDER BY V.COD_VIAGEM");
  Parametros(q, f);
  TQuery s(tr,
           "SELECT I.COD_VIAGEM, SUM(CASE WHEN I.DC = 'D' THEN I.VALOR ELSE 0 END), "
           "SUM(CASE WHEN I.DC = 'C' THEN I.VALOR ELSE 0 END), "
           "SUM(CASE WHEN I.COMBUSTIVEL = 'S' THEN I.VALOR ELSE 0 END), "
           "SUM(CASE WHEN I.COMBUSTIVEL = 'S' THEN I.QUANTIDADE ELSE 0 END) FROM ITENS_VIAGEM I "
           "JOIN VIAGEM V ON V.COD_EMP = I.COD_EMP AND V.COD_VIAGEM = I.COD_VIAGEM" +
               Condicoes(f) + " GROUP BY I.COD_VIAGEM");
  Parametros(s, f);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TViagemLida v;
    v.cod = q.Field(0).AsInteger();
    // The vehicle join also matches the company, so a null code means the trip has no vehicle
    // registered under that company.
    v.veiculoDaEmpresa = !q.Field(1).IsNull();
    v.saida = q.Field(2).AsVariant();
    v.retorno = q.Field(3).AsVariant();
    v.placa = q.Field(4).AsString();
    v.origem = Municipio(q.Field(5), q.Field(6));
    v.destino = Municipio(q.Field(7), q.Field(8));
    v.motorista = q.Field(9).AsString();
    v.km = q.Field(10).AsInteger();
    const QDate ret = q.Field(3).AsDate();
    // A trip is finished only if it returned before hoje. With hoje at 10 May, a return on 9 May
    // gives FINALIZADO, while 10 May or no date gives EM VIAGEM.
    v.status = q.Field(3).IsNull() || !ret.isValid() || ret >= f.hoje ? "EM VIAGEM" : "FINALIZADO";
    pos[v.cod] = r.size();
    r.push_back(std::move(v));
  }
  q.Close();
  s.Open();
  for (; !s.Eof(); s.Next()) {
    auto it = pos.find(s.Field(0).AsInteger());
    // Sums for a trip that the first query did not return are dropped.
    if (it == pos.end()) continue;
    auto& t = r[it->second].s;
    t.desp = s.Field(1).AsFloat();
    t.rec = s.Field(2).AsFloat();
    t.combValor = s.Field(3).AsFloat();
    t.combQtde = s.Field(4).AsFloat();
  }
  return r;
}

// Runs f in a new transaction and returns its result after the commit. A transaction already open
// on TRAux is committed first, not rolled back, so pending work there becomes permanent. If f or
// the commit throws, the work is rolled back and the caller gets the exception.
template <class F>
auto NoAux(data::TDM& dm, F&& f) {
  auto& tr = dm.TRAux();
  // Report queries run on their own transaction, begun afresh for each run.
  if (tr.InTransaction()) tr.Commit();
  tr.StartTransaction();
  try {
    auto r = f();
    tr.Commit();
    return r;
  } catch (...) {
    // A failing rollback is swallowed so that the first exception, which tells the real cause, is
    // the one passed on.
    try {
      tr.Rollback();
    } catch (...) {
    }
    throw;
  }
}

// Distance per unit of fuel: 300 over 30 gives 10. Without fuel the answer is 0 instead of a
// division by zero.
double Media(double km, double qtde) { return qtde > 0 ? km / qtde : 0.0; }

TTemplateDataset MontaRelViagem(const std::vector<TViagemLida>& vs) {
  TTemplateDataset d;
  d.Fields = {"COD_VIAGEM", "DATA_SAIDA", "DATA_RETORNO", "VEICULO",  "ORIGEM",    "DESTINO",      "MOTORISTA",
              "STATUS",     "VALOR_DESP", "VALOR_REC",    "VALOR_COMBUSTIVEL", "TOTAL_KM", "MEDIA_CONSUMO"};
  for (const auto& v : vs) {
    // Trips without one of the company's vehicles stay out of the lines.
    if (!v.veiculoDaEmpresa) continue;
    // The values follow the order of Fields; a column added to one list needs the same place in
    // the other.
    d.Rows.push_back({v.cod, v.saida, v.retorno, QString::fromStdString(v.placa), QString::fromStdString(v.origem),
                      QString::fromStdString(v.destino), QString::fromStdString(v.motorista),
                      QString::fromStdString(v.status), v.s.desp, v.s.rec, v.s.combValor, v.km,
                      Media(v.km, v.s.combQtde)});
  }
  return d;
}

// Adds up expenses and revenue per status over all the trips given, including those MontaRelViagem
// leaves out, so the totals can differ from the sum of its lines. The map yields the statuses in
// alphabetical order, and a status without trips has no row.
TTemplateDataset MontaRelTotal(const std::vector<TViagemLida>& vs) {
  std::map<std::string, std::pair<double, double>> porStatus;
  for (const auto& v : vs) {
    auto& t = porStatus[v.status];
    t.first += v.s.desp;
    t.second += v.s.rec;
  }
  TTemplateDataset d;
  d.Fields = {"STATUS", "VALOR_DESP", "VALOR_REC"};
  for (const auto& [st, t] : porStatus) d.Rows.push_back({QString::fromStdString(st), t.first, t.second});
  return d;
}

// Gives exactly one row, with zeros when there are no trips. Expenses of 400 and revenue of 1000
// make REC_LIQUIDA 600.
TTemplateDataset MontaRelTotalSint(const std::vector<TViagemLida>& vs) {
  double desp = 0, rec = 0;
  for (const auto& v : vs) {
    desp += v.s.desp;
    rec += v.s.rec;
  }
  TTemplateDataset d;
  d.Fields = {"VALOR_DESP", "VALOR_REC", "REC_LIQUIDA"};
  d.Rows.push_back({desp, rec, rec - desp});
  return d;
}

}  // namespace

// This function and the next two each read the trips anew. Executa reads once and calls the
// builders itself.
TTemplateDataset RelViagem(data::TDM& dm, const TFiltroViagem& f) {
  return MontaRelViagem(NoAux(dm, [&] { return LeViagens(dm, f); }));
}
TTemplateDataset RelTotal(data::TDM& dm, const TFiltroViagem& f) {
  return MontaRelTotal(NoAux(dm, [&] { return LeViagens(dm, f); }));
}
TTemplateDataset RelTotalSint(data::TDM& dm, const TFiltroViagem& f) {
  return MontaRelTotalSint(NoAux(dm, [&] { return LeViagens(dm, f); }));
}

// Builds the analytic lines: for each trip with matching items, one net line followed by its items
// in account order. Trips and items are read in one transaction, and the rows are built after it
// ends. A trip whose items are all filtered out produces no rows, not even the net line.
TTemplateDataset RelViagemAnalit(data::TDM& dm, const TFiltroViagem& f) {
  struct TLinha {
    int viagem;
    std::string conta, descricao, nomePro, unidade;
    int produto;
    double qtde, valor;
  };
  std::vector<TViagemLida> viagens;
  std::vector<TLinha> linhas;
  std::map<char, std::string> categorias;
  NoAux(dm, [&] {
    viagens = LeViagens(dm, f);
    auto& tr = dm.TRAux();
    TQuery c(tr, "SELECT TRIM(CONTA), TRIM(DESCRICAO) FROM CENTRO_CUSTO WHERE CHAR_LENGTH(TRIM(CONTA)) = 1");
    c.Open();
    for (; !c.Eof(); c.Next()) {
      const std::string conta = c.Field(0).AsString();
      // Accounts of one character name the categories, keyed by that character. If an account is
      // repeated, the first row read wins.
      if (!conta.empty() && !categorias.count(conta[0])) categorias[conta[0]] = conta + " " + c.Field(1).AsString();
    }
    // The account and product filters narrow only the item lines. LeViagens does not apply them,
    // so the net result and fuel figures still describe the whole trip.
    std::string cond = Condicoes(f);
    if (f.conta) cond += " AND TRIM(I.CONTA) = :CONTA";
    if (f.produto) cond += " AND I.COD_PRO = :PRODUTO";
    // The MIN subquery picks a single CENTRO_CUSTO row per account; joining directly would
    // multiply the sums when an account is repeated. Ordering by trip first matters too, because
    // the loop below expects each trip's lines to be adjacent.
    TQuery q(tr,
             "SELECT I.COD_VIAGEM, TRIM(I.CONTA), CC.DESCRICAO, COALESCE(I.COD_PRO, 0), P.NOME_PRO, U.DESCRICAO, "
             "SUM(COALESCE(I.QUANTIDADE, 0)), SUM(COALESCE(I.VALOR, 0)) FROM ITENS_VIAGEM I "
             "JOIN VIAGEM V ON V.COD_EMP = I.COD_EMP AND V.COD_VIAGEM = I.COD_VIAGEM "
             "LEFT JOIN CENTRO_CUSTO CC ON CC.CODIGO = (SELECT MIN(X.CODIGO) FROM CENTRO_CUSTO X "
             "WHERE TRIM(X.CONTA) = TRIM(I.CONTA)) "
             "LEFT JOIN VIAGEM_PRODUTO P ON P.COD_PRO = I.COD_PRO "
             "LEFT JOIN UNIDADE_MEDIDA U ON U.CODIGO = P.UNIDADE_MED" +
                 cond + " GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 4");
    Parametros(q, f);
    // The account is compared with trimmed text, so the number is bound as a string.
    if (f.conta) q.ParamByName("CONTA") = std::to_string(f.conta);
    if (f.produto) q.ParamByName("PRODUTO") = f.produto;
    q.Open();
    // TLinha's members are not in the order of the select: the product code, field 3, goes after
    // the four texts.
    for (; !q.Eof(); q.Next())
      linhas.push_back({q.Field(0).AsInteger(), q.Field(1).AsString(), q.Field(2).AsString(), q.Field(4).AsString(),
                        q.Field(5).AsString(), q.Field(3).AsInteger(), q.Field(6).AsFloat(), q.Field(7).AsFloat()});
    // NoAux stores what the lambda returns, so it cannot be void; the 0 is ignored.
    return 0;
  });

  TTemplateDataset d;
  d.Fields = {"COD_VIAGEM", "DATA_SAIDA", "DATA_RETORNO", "ORIGEM",   "DESTINO",  "STATUS",   "MEDIA_KM",
              "CONSUMO_KM", "CATEGORIA",  "VALOR_CAT",    "CONTA",    "DESCRICAO", "QTDE",    "VALOR",
              "VALOR_CCUSTO", "COD_PRO",  "NOME_PRO",     "UNID_MED", "VALOR_VIAGEM"};
  // These pointers lead into viagens, which must not grow or be reordered from here on.
  std::map<int, const TViagemLida*> porCodigo;
  for (const auto& v : viagens) porCodigo[v.cod] = &v;
  size_t i = 0;
  while (i < linhas.size()) {
    const int cod = linhas[i].viagem;
    // Lines i up to, but not including, fim belong to one trip. For trips 7, 7, 9 the first pass
    // covers 0 and 1 and the next starts at 2.
    size_t fim = i;
    while (fim < linhas.size() && linhas[fim].viagem == cod) ++fim;
    auto it = porCodigo.find(cod);
    if (it == porCodigo.end()) {
      i = fim;
      continue;
    }
    const TViagemLida& v = *it->second;
    const double liquido = v.s.rec - v.s.desp;
    // With 300 km, 30 units of fuel and 150 of fuel value, mediaKm is 10 and consumoKm is 0.5, the
    // fuel cost per km.
    const double mediaKm = Media(v.km, v.s.combQtde);
    const double consumoKm = v.km > 0 ? v.s.combValor / v.km : 0.0;
    // Puts the eight trip columns before the eleven given in resto, to match the nineteen Fields.
    auto cabeca = [&](std::vector<QVariant> resto) {
      std::vector<QVariant> r{cod, v.saida, v.retorno, QString::fromStdString(v.origem),
                              QString::fromStdString(v.destino), QString::fromStdString(v.status), mediaKm, consumoKm};
      r.insert(r.end(), resto.begin(), resto.end());
      return r;
    };
    // Both totals need a full pass before any row is built, since each row carries the total of
    // its category and account. Two lines of 100 and 50 in one account both show 150. They add
    // only the filtered lines, unlike liquido.
    std::map<char, double> porCategoria;
    std::map<std::string, double> porConta;
    for (size_t k = i; k < fim; ++k) {
      const auto& l = linhas[k];
      if (!l.conta.empty()) porCategoria[l.conta[0]] += l.valor;
      porConta[l.conta] += l.valor;
    }
    // The trip's net line: its empty account sorts it first.
    std::vector<std::pair<std::string, std::vector<QVariant>>> saida;
    saida.push_back({"", cabeca({QStringLiteral("1 RECEITA LIQUIDA (2 - 3)"), liquido, QString(), QString(), 0.0, 0.0,
                                 0.0, 0, QString(), QString(), 0.0})});
    for (size_t k = i; k < fim; ++k) {
      const auto& l = linhas[k];
      // A line without an account uses a blank as its category key, which gets a total of zero in
      // porCategoria.
      const char dig = l.conta.empty() ? ' ' : l.conta[0];
      const auto cat = categorias.find(dig);
      const std::string mascara = MascaraConta(l.conta);
      saida.push_back({mascara, cabeca({cat == categorias.end() ? QString() : QString::fromStdString(cat->second),
                                        porCategoria[dig], QString::fromStdString(mascara),
                                        QString::fromStdString(Trim(l.descricao)), l.qtde, l.valor, porConta[l.conta],
                                        l.produto, QString::fromStdString(Trim(l.nomePro)),
                                        QString::fromStdString(Trim(l.unidade)), liquido})});
    }
    // The order is by masked account text. Stability keeps lines of the same account in the
    // query's product order, and the net line, pushed first, ahead of others with an empty key.
    std::stable_sort(saida.begin(), saida.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [k, row] : saida) d.Rows.push_back(std::move(row));
    i = fim;
  }
  return d;
}

// --- the window ----------------------------------------------------------------------------

TRelViagemLogic::TRelViagemLogic(data::TDM& dm, app::IAskInform& ai) : dm_(dm), ai_(ai) {
  // Position 0 is the choice of all places. Its code 0 is what Condicoes treats as no condition.
  municipios_.push_back({0, "TODOS"});
  TQuery q(dm.TRAux(), "SELECT CODIGO_MUNICIPIO, DESCRICAO, UF FROM MUNICIPIOS ORDER BY DESCRICAO");
  dm.TRAux().Run([&] {
    q.Open();
    for (; !q.Eof(); q.Next())
      municipios_.push_back({q.Field(0).AsInteger(), Trim(q.Field(1).AsString()) + " / " + Trim(q.Field(2).AsString()) +
                                                         " - " + q.Field(0).AsString()});
  });
}

void TRelViagemLogic::FormShow() {
  edtDataIni = edtDataFim = QDate::currentDate();
  cbOrigem = cbDestino = 0;
  Foco = "edtDataIni";
}

// The synthetic report takes no account or product, so choosing it empties those boxes; switching
// back does not restore them.
void TRelViagemLogic::cxRadioTipoChange(bool sinteticoEscolhido) {
  sintetico = sinteticoEscolhido;
  if (sintetico) edtConta.clear(), edtCentroCusto.clear(), edtCodProduto.clear(), edtProduto.clear();
}

// Without a RecusaNaSaida callback the refusal is silent, though the calling method has already
// cleared the box.
void TRelViagemLogic::Recusa(Mensagem m, const char* caixa) {
  if (RecusaNaSaida) RecusaNaSaida(caixa, app::Formata(app::Catalogo(m).texto, {}));
}

// Checks the typed account and brings its description. Empty or "0" means no filter and is
// accepted without a message.
void TRelViagemLogic::edtContaExit() {
  const std::string t = ContaSemPontos(edtConta);
  if (t.empty() || t == "0") {
    edtConta.clear();
    edtCentroCusto.clear();
    return;
  }
  // Two limits apply: under four characters the level is refused here, while the query accepts
  // only accounts longer than five. So "123" gets NivelContaInvalido, and "12345" passes this test
  // but ends as CentroCustoNaoCadastrado.
  if (t.size() < 4) {
    edtConta.clear();
    return Recusa(Mensagem::NivelContaInvalido, "edtConta");
  }
  std::string d;
  bool achou = false;
  TQuery q(dm_.TRAux(),
           "SELECT DESCRICAO FROM CENTRO_CUSTO WHERE CHAR_LENGTH(TRIM(CONTA)) > 5 AND TRIM(CONTA) = :C");
  q.ParamByName("C") = t;
  dm_.TRAux().Run([&] {
    q.Open();
    if (!q.Eof()) {
      achou = true;
      d = q.Field(0).AsString();
    }
  });
  if (!achou) {
    edtConta.clear();
    edtCentroCusto.clear();
    return Recusa(Mensagem::CentroCustoNaoCadastrado, "edtConta");
  }
  edtConta = t;
  edtCentroCusto = Trim(d);
}

void TRelViagemLogic::edtCodProdutoExit() {
  const std::string t = Trim(edtCodProduto);
  if (t.empty() || t == "0") {
    edtCodProduto.clear();
    edtProduto.clear();
    return;
  }
  // At most nine digits are accepted, which always fit a 32-bit integer. Other text skips the
  // lookup and is refused like an unknown code.
  bool digitos = t.size() < 10;
  for (char c : t) digitos = digitos && c >= '0' && c <= '9';
  const std::string n =
      digitos ? dm_.RetornaStringTabela("NOME_PRO", "VIAGEM_PRODUTO", "COD_PRO", {}, t, {}) : std::string();
  if (n.empty()) {
    edtCodProduto.clear();
    edtProduto.clear();
    return Recusa(Mensagem::ProdutoNaoCadastrado, "edtCodProduto");
  }
  edtProduto = n;
}

// Takes the row picked in the search window without a new lookup, and stores the account in the
// form edtContaExit leaves.
void TRelViagemLogic::InsereCentroCusto(const std::string& conta, const std::string& descricao) {
  edtConta = ContaSemPontos(conta);
  edtCentroCusto = descricao;
}

void TRelViagemLogic::InsereProduto(const std::string& codigo, const std::string& nome) {
  edtCodProduto = codigo;
  edtProduto = nome;
}

TFiltroViagem TRelViagemLogic::Filtro() const {
  TFiltroViagem f;
  f.empresa = data::iEmp;
  f.inicio = edtDataIni;
  f.fim = edtDataFim;
  // An index outside the list, such as the -1 of a combo with nothing selected, becomes 0 and so
  // means no filter.
  auto codigo = [&](int i) {
    return i >= 0 && i < static_cast<int>(municipios_.size()) ? municipios_[static_cast<size_t>(i)].first : 0;
  };
  f.origem = codigo(cbOrigem);
  f.destino = codigo(cbDestino);
  // Only the analytic report passes on account and product. An empty box converts to 0, which
  // again means no filter.
  if (!sintetico) {
    f.conta = QString::fromStdString(ContaSemPontos(edtConta)).toInt();
    f.produto = QString::fromStdString(Trim(edtCodProduto)).toInt();
  }
  return f;
}

// Returns false when the template is not found or something throws, in both cases after showing a
// message; otherwise true. Printing and preview are inside the try, so their exceptions end up
// there as well.
bool TRelViagemLogic::Executa(bool visualizar) {
  const char* nome = sintetico ? kModeloViagemSint : kModeloViagemAnalit;
  const std::string caminho = platform::report::TemplatePath(dm_.ProgramFolder(), nome);
  if (caminho.empty()) {
    app::Mostra(ai_, Mensagem::ModeloNaoEncontrado, {nome});
    return false;
  }
  try {
    platform::report::TTemplateReport rel;
    rel.LoadFromFile(caminho);
    const TFiltroViagem f = Filtro();
    if (sintetico) {
      // One read feeds all three datasets, so lines and totals describe the same state of the
      // data.
      const auto viagens = NoAux(dm_, [&] { return LeViagens(dm_, f); });
      rel.SetDataset("RelViagem", MontaRelViagem(viagens));
      rel.SetDataset("RelTotal", MontaRelTotal(viagens));
      rel.SetDataset("RelTotalSint", MontaRelTotalSint(viagens));
    } else {
      rel.SetDataset("RelViagemAnalit", RelViagemAnalit(dm_, f));
    }
    std::string cnpj, razao;
    // This runs after NoAux has ended its transaction. If the company has no row, the heading is
    // still set, with empty values.
    TQuery q(dm_.TRAux(), "SELECT CNPJ_EMP, RAZAO_EMP FROM EMPRESA WHERE COD_EMP = :E");
    q.ParamByName("E") = data::iEmp;
    dm_.TRAux().Run([&] {
      q.Open();
      if (!q.Eof()) {
        cnpj = q.Field(0).AsString();
        razao = q.Field(1).AsString();
      }
    });
    rel.SetVariable("EMPRESA", "CNPJ: " + cnpj + " - " + razao);
    rel.SetVariable("DATAINI", f.inicio.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
    rel.SetVariable("DATAFIM", f.fim.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
    // When Saida is set it receives the filled report in place of both preview and printing, along
    // with the flag telling which was asked for.
    if (Saida) Saida(rel, visualizar);
    else if (visualizar) rel.Preview();
    else
      app::ImprimeOuPDF(rel, ai_, EscolhePDF,
                        dm_.ProgramFolder() + (sintetico ? "StatusViagemSint_Periodo.pdf" : "StatusViagemAnalit_Periodo.pdf"));
  } catch (const std::exception& e) {
    app::Mostra(ai_, Mensagem::ErroGravarRegistro, {e.what()}, e.what());
    return false;
  }
  return true;
}

}  // namespace registry
