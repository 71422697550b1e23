#pragma once
// A registration test: a database made from the reference database of the
// build, the data module over it, a scripted ask/inform service, and the
// usual people: an administrator (super group 1) and a clerk (group 2,
// whose rights each test grants).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/login_context.h"
#include "data/senhas.h"
#include "data_fixture.h"
#include "platform/db/query.h"
#include "platform/db/secrets.h"
#include "shell/dialogos/ask_inform.h"

namespace registry_test {

class Cadastro : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = test_support::FirebirdProcess::Instance().NewFolder("registry");
    params_ = data_test::NewDatabaseFromReference(folder_);
    platform::db::SaveInstallationKey(folder_, platform::db::NewInstallationKey());
    dm_ = std::make_unique<data::TDM>(folder_, ai_);
    dm_->Conectar(params_);
    Exec("INSERT INTO GRUPO_USUARIO (COD_GRUPO, NOME_GRUPO, SUPER_GRUPO) VALUES (2, 'FATURAMENTO', 'N')");
    Exec("INSERT INTO USUARIO (COD_USU, NOME_USU, SENHA_USU, COD_GRUPO) VALUES (1, 'ADMIN', '" +
         data::HashSenha("admin") + "', 1)");
    Exec("INSERT INTO USUARIO (COD_USU, NOME_USU, SENHA_USU, COD_GRUPO) VALUES (2, 'ANA', '" + data::HashSenha("ana") +
         "', 2)");
    data::iEmp = 1;
    Entra(1);
  }
  void TearDown() override {
    dm_.reset();
    data::LimpaContextoLogin();
  }
  void Entra(int usuario) { data::iCodUsu = usuario; }
  // The clerk's group gets these rights ("S" or "N") on a screen's function.
  void Direitos(std::string_view funcao, const char* inserir, const char* alterar, const char* excluir) {
    int codigo = 0;
    for (const auto& f : data::Funcoes())
      if (f.itemMenu == funcao) codigo = f.codigo;
    ASSERT_NE(codigo, 0) << funcao;
    platform::db::TQuery q(dm_->TRPrinc(),
                           "UPDATE OR INSERT INTO FUNCOES_GRUPO_USUARIO (COD_GRUPO, COD_FUNCAO, INSERIR, ALTERAR, EXCLUIR) "
                           "VALUES (2, :C, :I, :A, :E) MATCHING (COD_GRUPO, COD_FUNCAO)");
    q.ParamByName("C") = codigo;
    q.ParamByName("I") = std::string(inserir);
    q.ParamByName("A") = std::string(alterar);
    q.ParamByName("E") = std::string(excluir);
    q.ExecSQL();
  }
  void Exec(const std::string& sql) { platform::db::TQuery(dm_->TRPrinc(), sql).ExecSQL(); }
  std::string Valor(const std::string& sql) {
    platform::db::TQuery q(dm_->TRAux(), sql);
    q.Open();
    return q.Eof() ? std::string() : q.Field(0).AsString();
  }
  // The last message shown, as "KIND|title|text".
  std::string Ultima() const {
    if (ai_.registros.empty()) return {};
    const auto& r = ai_.registros.back();
    return r.tipo + "|" + r.titulo + "|" + r.texto;
  }

  std::string folder_;
  platform::db::TConnectionParams params_;
  app::ScriptedAskInform ai_;
  std::unique_ptr<data::TDM> dm_;
};

}  // namespace registry_test
