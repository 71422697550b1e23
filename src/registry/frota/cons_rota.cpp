/*
 * Lists and searches the current company's routes in the shared query dm_.QRotas(). A title click
 * just changes Busca_campo, which the next Filtra turns into a search expression. Localizar moves
 * the query to the chosen row and notes the choice; FormClose then leaves the query open for its
 * next reader.
 */
#include "registry/frota/cons_rota.h"

#include "data/dm.h"
#include "data/login_context.h"
#include "registry/consulta.h"

namespace registry {

const std::vector<platform::db::TGridColumn>& TConsRotaLogic::Colunas() {
  static const std::vector<platform::db::TGridColumn> c{{"COD", " Código "},
                                                        {"SIGLA_ORIGEM", " Sigla Origem"},
                                                        {"ORIGEM", " Origem"},
                                                        {"SIGLA_DESTINO", " Sigla Destino"},
                                                        {"DESTINO", " Destino "},
                                                        {"DISTANCIA_TOTAL", " Distância"}};
  return c;
}

void TConsRotaLogic::FormShow() {
  auto& q = dm_.QRotas();
  q.SetSQL(dm_.sqlROtas + " ORDER BY R.COD");
  q.ParamByName("COD_EMP") = data::iEmp;
  q.Open();
}

void TConsRotaLogic::VisualizaConsultaTitleClick(int coluna) {
  // Column 3 selects SIGLA_DESTINO; an index outside the list, such as -1, keeps the earlier
  // field.
  if (coluna >= 0 && coluna < static_cast<int>(Colunas().size())) Busca_campo = Colunas()[coluna].field;
}

int TConsRotaLogic::LarguraFiltro() {
  // 20 and 30 are the VARCHAR lengths to which Filtra casts these two numbers, so the limits must
  // change together.
  if (Busca_campo == "COD") return 20;
  if (Busca_campo == "DISTANCIA_TOTAL") return 30;
  auto& tr = dm_.QRotas().Transaction();
  if (Busca_campo == "ORIGEM" || Busca_campo == "DESTINO") return LarguraColuna(tr, "CTE_SIGLAS", "ENDERECO");
  return LarguraColuna(tr, "CTE_ROTAS", Busca_campo);
}

void TConsRotaLogic::Filtra(const std::string& texto) {
  edtFiltro = texto.empty() ? std::string("%") : texto;
  // The searched expression comes from this fixed list, never from the box.
  std::string expr = "CAST(R.COD AS VARCHAR(20))";
  // A column added to Colunas needs a branch here, or its search would run on the route code.
  if (Busca_campo == "ORIGEM") expr = "O.ENDERECO";
  else if (Busca_campo == "DESTINO") expr = "D.ENDERECO";
  else if (Busca_campo == "SIGLA_ORIGEM") expr = "R.SIGLA_ORIGEM";
  else if (Busca_campo == "SIGLA_DESTINO") expr = "R.SIGLA_DESTINO";
  else if (Busca_campo == "DISTANCIA_TOTAL") expr = "CAST(R.DISTANCIA_TOTAL AS VARCHAR(30))";
  auto& q = dm_.QRotas();
  // The text is used as typed: "12" finds code 12 alone, while "12%" also finds 120.
  q.SetSQL(dm_.sqlROtas + " AND " + expr + " LIKE :PARAM ORDER BY R.COD");
  q.ParamByName("COD_EMP") = data::iEmp;
  q.ParamByName("PARAM") = edtFiltro;
  q.Open();
}

bool TConsRotaLogic::Localizar(int linha) {
  auto& q = dm_.QRotas();
  if (!q.Active() || q.IsEmpty() || linha < 0) return false;
  q.First();
  // The counter limits the moves to `linha`, so a number past the end stops and fails the test
  // below. The query is then left on the row it reached.
  for (int i = 0; i < linha && q.RecNo() < linha; ++i) q.Next();
  if (q.RecNo() != linha) return false;
  escolhido_ = true;
  return true;
}

void TConsRotaLogic::FormClose() {
  if (!escolhido_) dm_.QRotas().Close();
}

}  // namespace registry
