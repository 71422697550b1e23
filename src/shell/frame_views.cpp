/*
 * Holds the lookup lists that windows share, six read from the database and two fixed in memory,
 * together with the column layouts of their grids. The constructor only prepares the queries;
 * Abre() must run before rows can be read. The layouts are static and need no instance.
 */
#include "shell/frame_views.h"

namespace app {

using platform::db::TDataSet;
using platform::db::TGridColumn;

// DESC_MOST joins several columns into one text to show. A town CAMPINAS in SP with code 3509502
// becomes "CAMPINAS / SP - 3509502".
TFrameViews::TFrameViews(platform::db::TTransaction& tr, int codEmpresa)
    : codEmpresa_(codEmpresa),
      clientes_(std::make_unique<TDataSet>(tr, "SELECT * FROM CLIENTE ORDER BY NOME_CLI")),
      municipios_(std::make_unique<TDataSet>(
          tr, "SELECT M.*, M.DESCRICAO || ' / ' || M.UF || ' - ' || M.CODIGO_MUNICIPIO AS DESC_MOST FROM MUNICIPIOS M")),
      veiculos_(std::make_unique<TDataSet>(tr, "SELECT * FROM VEICULOS WHERE COD_EMP = :COD_EMP")),
      funcionarios_(std::make_unique<TDataSet>(tr, "SELECT * FROM FUNCIONARIO")),
      paises_(std::make_unique<TDataSet>(tr, "SELECT * FROM PAISES")),
      cfop_(std::make_unique<TDataSet>(tr, "SELECT C.*, C.COD_CFO || '-' || C.NOME_CFO AS DESC_MOST FROM CFOP C")),
      unidades_{{"1", "KG"}, {"2", "TONELADA"}},
      cst_{{"SN", "Simples Nacional"}, {"00", "Tributada integralmente"}, {"40", "Isenta"},
           {"41", "Não tributada"},    {"51", "Diferido"},                {"90", "Outras"}} {}

void TFrameViews::Abre() {
  // The vehicle query is the only one with a parameter, and it needs its value before Open() runs
  // it.
  veiculos_->ParamByName("COD_EMP") = codEmpresa_;
  for (TDataSet* ds : {clientes_.get(), municipios_.get(), veiculos_.get(), funcionarios_.get(), paises_.get(),
                       cfop_.get()})
    ds->Open();
}

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// other column functions work the same way.
const std::vector<TGridColumn>& TFrameViews::ColunasClientes() {
  static const std::vector<TGridColumn> c{
      {"COD_CLI", "Código"}, {"NOME_CLI", "Nome"}, {"CNPJ_CLI", "CNPJ/CPF"}, {"ESTRES_CLI", "UF"}};
  return c;
}
// DESC_MOST is the alias computed in the constructor's query; renaming it there requires the same
// change here.
const std::vector<TGridColumn>& TFrameViews::ColunasMunicipios() {
  static const std::vector<TGridColumn> c{
      {"DESC_MOST", "DESC_MOST"}, {"CODIGO_MUNICIPIO", "IBGE"}, {"DESCRICAO", "Munucípio"}, {"UF", "UF"}};
  return c;
}
const std::vector<TGridColumn>& TFrameViews::ColunasVeiculos() {
  static const std::vector<TGridColumn> c{{"COD", "Código"}, {"PLACA", "Placa"}, {"RENAVAM", "Renavam"}};
  return c;
}
const std::vector<TGridColumn>& TFrameViews::ColunasFuncionarios() {
  static const std::vector<TGridColumn> c{
      {"COD_FUN", "Código"}, {"NOME_FUN", "Nome"}, {"CPF_FUN", "CPF"}, {"DATA_ADM_FUN", "Admissão"}};
  return c;
}
const std::vector<TGridColumn>& TFrameViews::ColunasPaises() {
  static const std::vector<TGridColumn> c{{"COD", "Código"}, {"DESCRICAO", "Descrição"}};
  return c;
}
// One column is enough because the query already joins code and name: 5353 and X give "5353-X".
const std::vector<TGridColumn>& TFrameViews::ColunasCFOP() {
  static const std::vector<TGridColumn> c{{"DESC_MOST", "CFOP"}};
  return c;
}
// These rows come from the vector unidades_, so no query supplies the field names used here.
const std::vector<TGridColumn>& TFrameViews::ColunasUnidadesMDFe() {
  static const std::vector<TGridColumn> c{{"CODIGO", "Cód."}, {"DESCRICAO", "Descrição"}};
  return c;
}
const std::vector<TGridColumn>& TFrameViews::ColunasCST() {
  static const std::vector<TGridColumn> c{{"CST", "CST"}, {"DESCRICAO", "Descriçao"}};
  return c;
}

}  // namespace app
