#pragma once
// A clerk who is no administrator, logged in with the rights his group has
// on the CT-e screen: what the rights checks read from the database.
#include <string>
#include <string_view>

#include "data/funcoes.h"
#include "data/login_context.h"
#include "issuing_fixture.h"

namespace issuing_test {

// User 2 of group 2 ("FATURAMENTO", not a super group) becomes the current
// user; his group holds on the CT-e screen the rights among "I", "A" and "E"
// that `direitos` names, and none other. Called again, it changes them.
inline void EntraBalconista(const TExec& Exec, std::string_view direitos) {
  int funcao = 0;
  for (const auto& f : data::Funcoes())
    if (f.itemMenu == data::funcoes::CTe) funcao = f.codigo;
  auto sn = [&](char c) { return std::string(direitos.find(c) == std::string_view::npos ? "'N'" : "'S'"); };
  Exec("update or insert into GRUPO_USUARIO (COD_GRUPO, NOME_GRUPO, SUPER_GRUPO) values (2, 'FATURAMENTO', 'N') "
       "matching (COD_GRUPO)");
  Exec("update or insert into USUARIO (COD_USU, NOME_USU, COD_GRUPO) values (2, 'ANA', 2) matching (COD_USU)");
  Exec("update or insert into FUNCOES_GRUPO_USUARIO (COD_GRUPO, COD_FUNCAO, INSERIR, ALTERAR, EXCLUIR) values (2, " +
       std::to_string(funcao) + ", " + sn('I') + ", " + sn('A') + ", " + sn('E') + ") matching (COD_GRUPO, COD_FUNCAO)");
  data::iCodUsu = 2;
}

}  // namespace issuing_test
