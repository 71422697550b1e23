/*
 * Keeps the current company's address abbreviations in one dataset, on top of the shared
 * registration logic. The overrides supply the company: as the parameter kSql needs before it is
 * opened or filtered, and as a field of an inserted row. ConfigConsSigla sets up the lookup window
 * with the same limit.
 */
#include "registry/frota/cad_siglas.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/login_context.h"

namespace registry {

// TDonoDataSet is the first base, so the dataset exists before TCadNovoLogic receives *dono_; the
// order of the bases must stay.
TCadSiglasLogic::TCadSiglasLogic(data::TDM& dm, app::IAskInform& ai)
    : TDonoDataSet(internal::NovoDataSet(dm.TRPrinc(), kSql, "CTE_SIGLAS", {"COD_EMP", "SIGLA"})),
      TCadNovoLogic(dm, ai, *dono_, {{"SIGLA", " Sigla"}, {"ENDERECO", " Endereço "}, {"DESCRICAO", " Descrição"}},
                    std::string(data::funcoes::Siglas), kSql, " and ") {}

TCadSiglasLogic::~TCadSiglasLogic() { QSiglas().Close(); }

void TCadSiglasLogic::FormShow() {
  TCadNovoLogic::FormShow();
  auto& q = QSiglas();
  q.SetSQL(kSql);
  q.ParamByName("COD_EMP") = data::iEmp;
  q.Open();
}

void TCadSiglasLogic::novoClick() {
  TCadNovoLogic::novoClick();
  auto& q = QSiglas();
  if (q.State() == platform::db::TDataSetState::dsInsert) q.SetField("COD_EMP", data::iEmp);
}

void TCadSiglasLogic::btnFiltroClick(const std::string& filtro) {
  edtFiltro = filtro.empty() ? std::string("%") : filtro;
  QSiglas().ParamByName("COD_EMP") = data::iEmp;
  TCadNovoLogic::btnFiltroClick(edtFiltro);
}

TConfigConsNovos ConfigConsSigla(int codEmpresa) {
  TConfigConsNovos c;
  c.caption = "Consulta Siglas";
  c.rotulo = "Filtrar :";
  c.sqlBase = "SELECT * FROM CTE_SIGLAS WHERE COD_EMP = :COD_EMP";
  c.juncao = " AND ";
  c.campoFiltro = "SIGLA";
  c.tabela = "CTE_SIGLAS";
  c.ordem = "SIGLA";
  c.campoCodigo = "SIGLA";
  c.colunas = {{"SIGLA", " Sigla"}, {"DESCRICAO", " Descrição"}, {"ENDERECO", " Endereço"}};
  // The company is captured by value because the function runs after this one has returned.
  c.parametros = [codEmpresa](platform::db::TDataSet& ds) { ds.ParamByName("COD_EMP") = codEmpresa; };
  return c;
}

}  // namespace registry
