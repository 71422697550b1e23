/*
 * Holds the FUNCIONARIO row behind the employee form: the logic opens its own dataset, sets today
 * as the admission date of a new row and assigns its code on save. The state abbreviations and the
 * set-up of the employee search by name are here too.
 */
#include "registry/pessoas/cad_funcionario.h"

#include <QDate>

#include "data/dm.h"
#include "data/funcoes.h"

namespace registry {

const std::vector<std::string>& SiglasUF() {
  static const std::vector<std::string> uf{"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                           "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
  return uf;
}

// The dataset's owner is the first base, so *dono_ exists by the time TCadNovoLogic takes it.
TCadFuncionarioLogic::TCadFuncionarioLogic(data::TDM& dm, app::IAskInform& ai)
    : TDonoDataSet(internal::NovoDataSet(dm.TRPrinc(), kSql, "FUNCIONARIO", {"COD_FUN"})),
      TCadNovoLogic(dm, ai, *dono_, {{"COD_FUN", "Código"}, {"NOME_FUN", "Nome"}, {"CPF_FUN", "CPF"}},
                    std::string(data::funcoes::Funcionarios), kSql) {
  dm.ChaveNova(QFuncionarios(), "FUNCIONARIO", "COD_FUN");
  QFuncionarios().Open();
}

TCadFuncionarioLogic::~TCadFuncionarioLogic() { QFuncionarios().Close(); }

void TCadFuncionarioLogic::DepoisInserir() { QFuncionarios().SetField("DATA_ADM_FUN", QDate::currentDate()); }

bool TCadFuncionarioLogic::AntesGravar() {
  auto& q = QFuncionarios();
  // Only a new row draws a code; an edited one keeps its COD_FUN. A result of zero or less is
  // taken as failure and returns false.
  if (q.State() != platform::db::TDataSetState::dsInsert) return true;
  const int cod = ProximoCodigo("FUNCIONARIO", "COD_FUN", {}, {}, "Erro interno ao buscar ultimo código para o CTe");
  if (cod <= 0) return false;
  q.SetField("COD_FUN", cod);
  return true;
}

TConfigConsNovos ConfigConsFuncionario() {
  TConfigConsNovos c;
  c.caption = "Consulta de Funcionários";
  c.rotulo = "Filtrar :";
  c.sqlBase = "SELECT * FROM FUNCIONARIO";
  c.campoFiltro = "NOME_FUN";
  c.tabela = "FUNCIONARIO";
  c.ordem = "NOME_FUN";
  c.campoCodigo = "COD_FUN";
  c.colunas = {{"COD_FUN", " Código do Funcionário "},
               {"NOME_FUN", " Nome do Funcionário "},
               {"CPF_FUN", " Cpf do Funcionário "}};
  return c;
}

}  // namespace registry
