/*
 * Gives each test a newly created Firebird database and a program folder, both inside a folder of
 * its own. SetUp reads the DDL from the source tree, strips its comments and runs it as one
 * script. The row helpers then insert through the same default transaction that Valor reads from.
 * A derived fixture calls this SetUp first and returns if the test was skipped, because no
 * database is open then.
 */
#pragma once
// A fresh issuer database for one test: the schema's DDL on an embedded
// Firebird file in a folder of its own, with the rows a test asks for, and
// a program folder beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "data/senhas.h"
#include "support/firebird/firebird_test.h"

namespace shell_test {

// Binary mode keeps the bytes as they are, line ends included. A file that cannot be opened gives
// an empty string, not an error.
inline std::string LeArquivo(const std::string& nome) {
  std::ifstream f(nome, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The DDL without its /* */ comments.
inline std::string SemComentarios(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "/*") == 0) {
      const size_t fim = s.find("*/", i + 2);
      if (fim == std::string::npos) break;
      i = fim + 1;
      continue;
    }
    r += s[i];
  }
  return r;
}

class BancoTeste : public ::testing::Test {
protected:
  void SetUp() override {
    const char* fonte = std::getenv("DUNEL_SOURCE_DIR");
    ASSERT_NE(fonte, nullptr);
    const std::string schema = std::string(fonte) + "/resources/database/schema.sql";
    // The skip leaves SetUp here with db_ still null; TearDown's reset accepts that.
    if (!std::filesystem::exists(schema)) GTEST_SKIP() << "no schema at " << schema;
    pasta_ = test_support::FirebirdProcess::Instance().NewFolder("shell");
    programa_ = std::filesystem::path(pasta_) / "programa";
    std::filesystem::create_directories(programa_);
    platform::db::TConnectionParams p;
    p.database = pasta_ + "/dunel.fdb";
    platform::db::TCreateOptions o;
    o.forcedWrites = false;
    platform::db::CreateDatabase(p, o);
    db_ = std::make_unique<platform::db::TDatabase>(p);
    db_->Open();
    db_->DefaultTransaction().ExecuteScript(SemComentarios(LeArquivo(schema)));
  }
  void TearDown() override { db_.reset(); }

  void Sql(const std::string& sql) {
    platform::db::TQuery q(db_->DefaultTransaction(), sql);
    q.ExecSQL();
  }
  // First column of the first row as text; no row at all also gives an empty string.
  std::string Valor(const std::string& sql) {
    platform::db::TQuery q(db_->DefaultTransaction(), sql);
    q.Open();
    return q.Eof() ? std::string() : q.Field(0).AsString();
  }
  void Grupo(int cod, const std::string& nome, bool super) {
    Sql("INSERT INTO GRUPO_USUARIO (COD_GRUPO, NOME_GRUPO, SUPER_GRUPO) VALUES (" + std::to_string(cod) + ", '" +
        nome + "', '" + (super ? "S" : "N") + "')");
  }
  // `senha` is stored as given: pass data::HashSenha(...) for the current form.
  void Usuario(int cod, const std::string& nome, const std::string& senha, int grupo) {
    // The values are bound, so a password hash or name may hold any character without disturbing
    // the SQL.
    platform::db::TQuery q(db_->DefaultTransaction(),
                           "INSERT INTO USUARIO (COD_USU, NOME_USU, SENHA_USU, COD_GRUPO) VALUES (:C, :N, :S, :G)");
    q.ParamByName("C") = cod;
    q.ParamByName("N") = nome;
    q.ParamByName("S") = senha;
    q.ParamByName("G") = grupo;
    q.ExecSQL();
  }
  void Empresa(int cod, const std::string& razao, const std::string& cnpj, int numeroInicial = 0,
               int cteosNumero = 0) {
    Sql("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, CNPJ_EMP, TIPO_EMP) VALUES (" + std::to_string(cod) + ", '" + razao +
        "', '" + cnpj + "', 1)");
    // The parameters row shares the company's code, so tests can later set its columns with a
    // plain UPDATE.
    Sql("INSERT INTO PARAMETROS_CTE (COD_EMP, NUMERO_INICIAL, CTEOS_NUMERO) VALUES (" + std::to_string(cod) + ", " +
        std::to_string(numeroInicial) + ", " + std::to_string(cteosNumero) + ")");
  }
  void Vincula(int usuario, int empresa) {
    Sql("INSERT INTO EMPRESA_USUARIO (COD_USU, COD_EMP) VALUES (" + std::to_string(usuario) + ", " +
        std::to_string(empresa) + ")");
  }
  void Versao(const std::string& versao, const std::string& release) {
    Sql("INSERT INTO VERSAO (NUM_VERSAO, NUM_RELEASE) VALUES ('" + versao + "', '" + release + "')");
  }
  // versaoCTE.txt beside the program.
  void ArquivoVersao(const std::string& versao, const std::string& release) {
    // The temporary stream closes at the end of the statement, so the file is complete on return;
    // a second call replaces it.
    std::ofstream(programa_ / "versaoCTE.txt") << "[Controle]\r\nversao=" << versao << "\r\nRelease=" << release
                                               << "\r\n";
  }
  // The usual people: an administrator (group 1, super) and a clerk (group 2).
  void Pessoas() {
    Grupo(1, "ADMINISTRADORES", true);
    Grupo(2, "FATURAMENTO", false);
    Usuario(1, "ADMIN", data::HashSenha("chefe"), 1);
    Usuario(2, "ANA", data::HashSenha("ana123"), 2);
  }

  std::string pasta_;
  std::filesystem::path programa_;
  std::unique_ptr<platform::db::TDatabase> db_;
};

}  // namespace shell_test
