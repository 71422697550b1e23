/*
 * Keeps the current company's vehicles in one dataset, on top of the shared registration logic.
 * The company is set as a query parameter before opening and filtering, and as a field on
 * insertion. A new vehicle gets its code in AntesGravar, when the row is about to be stored. The
 * option lists pair captions with one-digit text values, and ConfigConsVeiculos sets up the lookup
 * window.
 */
#include "registry/frota/cad_veiculos.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/login_context.h"
#include "platform/util/text/text.h"

namespace registry {

TCadVeiculosLogic::TCadVeiculosLogic(data::TDM& dm, app::IAskInform& ai)
    : TDonoDataSet(internal::NovoDataSet(dm.TRPrinc(), kSql, "VEICULOS", {"COD_EMP", "COD"})),
      TCadNovoLogic(dm, ai, *dono_, {{"COD", " Códido "}, {"RENAVAM", " Renavam  "}, {"PLACA", " Placa "}},
                    std::string(data::funcoes::Veiculos), kSql, " and ") {
  dm.ChaveNova(QVeiculos(), "VEICULOS", "COD", "COD_EMP", std::to_string(data::iEmp));
}

TCadVeiculosLogic::~TCadVeiculosLogic() { QVeiculos().Close(); }

void TCadVeiculosLogic::FormShow() {
  TCadNovoLogic::FormShow();
  auto& q = QVeiculos();
  q.SetSQL(kSql);
  q.ParamByName("COD_EMP") = data::iEmp;
  q.Open();
}

void TCadVeiculosLogic::novoClick() {
  TCadNovoLogic::novoClick();
  auto& q = QVeiculos();
  if (q.State() == platform::db::TDataSetState::dsInsert) q.SetField("COD_EMP", data::iEmp);
}

void TCadVeiculosLogic::btnFiltroClick(const std::string& filtro) {
  edtFiltro = filtro.empty() ? std::string("%") : filtro;
  QVeiculos().ParamByName("COD_EMP") = data::iEmp;
  TCadNovoLogic::btnFiltroClick(edtFiltro);
}

bool TCadVeiculosLogic::pnlPropVisivel() const {
  // Active() is tested first so that no field is read from a closed dataset; Trim lets a padded "T
  // " count as "T".
  return dono_->Active() && platform::util::Trim(dono_->FieldByName("PROPRIEDADE_VEIC").AsString()) == "T";
}

// A new vehicle starts as "P", so the owner panel, which needs "T", stays hidden until the field
// changes.
void TCadVeiculosLogic::DepoisInserir() { QVeiculos().SetField("PROPRIEDADE_VEIC", "P"); }

bool TCadVeiculosLogic::AntesGravar() {
  auto& q = QVeiculos();
  // An edited row keeps the code it has; a number is sought just for an inserted one.
  if (q.State() != platform::db::TDataSetState::dsInsert) return true;
  const int cod = ProximoCodigo("VEICULOS", "COD", "COD_EMP", std::to_string(data::iEmp));
  // Without a positive number the method returns false before it has touched the row.
  if (cod <= 0) return false;
  // COD_EMP and COD form the dataset's key, so both come from the same data::iEmp the number was
  // sought for.
  q.SetField("COD_EMP", data::iEmp);
  q.SetField("COD", cod);
  return true;
}

const std::vector<TOpcao>& OpcoesRodado() {
  static const std::vector<TOpcao> o{{"Truck", "0"}, {"Toco", "1"}, {"Cavalo Mecânico", "2"},
                                     {"VAN", "3"},   {"Utilitário", "4"}, {"Outros", "5"}};
  return o;
}
const std::vector<TOpcao>& OpcoesCarroceria() {
  static const std::vector<TOpcao> o{{"Não aplicável", "0"}, {"Aberta", "1"},          {"Fechada/Baú", "2"},
                                     {"Granelera", "3"},     {"Porta Container", "4"}, {"Sider", "5"}};
  return o;
}
const std::vector<TOpcao>& OpcoesTipoVeiculo() {
  static const std::vector<TOpcao> o{{"Tração", "0"}, {"Reboque", "1"}};
  return o;
}
const std::vector<TOpcao>& OpcoesTipoPropriedade() {
  static const std::vector<TOpcao> o{{"TAC – Agregado", "0"}, {"TAC Independente", "1"}, {"Outros", "2"}};
  return o;
}

TConfigConsNovos ConfigConsVeiculos(int codEmpresa) {
  TConfigConsNovos c;
  c.caption = "Consulta de Veiculos";
  c.rotulo = "Filtrar :";
  c.sqlBase = "SELECT * FROM VEICULOS WHERE COD_EMP = :COD_EMP";
  c.juncao = " AND ";
  // Filter and order go by the plate, while campoCodigo names COD, which counts within the
  // company.
  c.campoFiltro = "PLACA";
  c.tabela = "VEICULOS";
  c.ordem = "PLACA";
  c.campoCodigo = "COD";
  c.colunas = {{"COD", "Código "},
               {"RENAVAM", "Renavam"},
               {"PLACA", " Placa "},
               {"PROPRIEDADE_VEIC", " Próprio "},
               {"P_NOME", " Nome do Proprietário "}};
  c.parametros = [codEmpresa](platform::db::TDataSet& ds) { ds.ParamByName("COD_EMP") = codEmpresa; };
  return c;
}

}  // namespace registry
