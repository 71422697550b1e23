/*
 * Runs shell tools for the tests and builds a fixture around one program folder. SetUp only
 * prepares paths; BancoEmbutido or BancoServidor then creates the database, writes the settings
 * file, notes the address in endereco_ and hands the connection parameters to Abre. One of those
 * two must run before Sql or Valor, because both go through db_, which is null until Abre. The
 * isql-fb helpers take an address instead, so they can look at a database without the program's
 * own query classes.
 */
#pragma once
// A program folder with its zerivuzozav.ini and a database made from the
// reference, for the backup and archive tests; isql-fb and unzip as the
// outside checkers.
#include <gtest/gtest.h>

#include <QDateTime>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "data/data_fixture.h"
#include "data/senhas.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "services/backup/backup_banco.h"
#include "shell/dialogos/ask_inform.h"
#include "support/command.h"
#include "support/firebird/firebird_test.h"

namespace services_test {

// The exit status is handed back only when rc is given; the helpers below leave it out and work
// from the output text alone.
inline std::string Roda(const std::string& cmd, int* rc = nullptr) {
  auto r = test_support::RunShell(cmd);
  if (rc) *rc = r.status;
  return r.output;
}

// Single quotes keep spaces and $ literal for the shell, so the text itself must hold no single
// quote.
inline std::string Aspas(const std::string& s) { return "'" + s + "'"; }

// isql-fb over the database at `endereco` (a path, or host/port:path with `senha`).
inline std::string Isql(const std::string& endereco, const std::string& script, const std::string& senha = {}) {
  // The name comes from the hash of the script, so running the same script again rewrites its own
  // file and different scripts do not share one.
  const std::string in = test_support::FirebirdProcess::Instance().Folder() + "/isql-" +
                         std::to_string(std::hash<std::string>{}(script)) + ".sql";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before isql-fb opens it.
  std::ofstream(in, std::ios::binary) << script;
  return Roda("isql-fb -q -user SYSDBA " + (senha.empty() ? std::string() : "-password " + Aspas(senha) + " ") +
              "-i " + Aspas(in) + " " + Aspas(endereco));
}

// Rows per user table, as isql-fb counts them.
inline std::map<std::string, long> Contagens(const std::string& endereco, const std::string& senha = {}) {
  // Works in two passes: the first lists the tables, leaving out system tables and views (a view
  // has a non-null RDB$VIEW_BLR), and the second runs one COUNT per table found.
  std::string tabelas = Isql(endereco,
                             "SET HEADING OFF;\nSELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                             "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1;\n",
                             senha);
  std::istringstream ls(tabelas);
  std::string t, script = "SET HEADING OFF;\n";
  std::vector<std::string> nomes;
  while (ls >> t) {
    nomes.push_back(t);
    // Each statement prints the name and then the count, so a table T1 with 3 rows gives "T1 3",
    // the pair read below. The name goes unquoted into FROM, so it must be a regular identifier.
    script += "SELECT '" + t + "', COUNT(*) FROM " + t + ";\n";
  }
  std::map<std::string, long> r;
  std::istringstream cs(Isql(endereco, script, senha));
  std::string nome;
  long n;
  while (cs >> nome >> n) r[nome] = n;
  return r;
}

// The names that unzip -l lists in an archive.
inline std::vector<std::string> Entradas(const std::string& zip) {
  // -Z1 prints bare names, one to a line, with no header or totals; getline then keeps names with
  // spaces whole.
  std::istringstream s(Roda("unzip -Z1 " + Aspas(zip)));
  std::vector<std::string> r;
  std::string l;
  while (std::getline(s, l))
    if (!l.empty()) r.push_back(l);
  // Sorted so that a test can compare the list without depending on the order inside the archive.
  std::sort(r.begin(), r.end());
  return r;
}

// What the backup window shows, recorded.
struct TelaGravada : services::TTelaBackup {
  std::vector<std::string> status, restauracao;
  int posicao = 0, maximo = 0, eventos = 0;
  bool restaurando = false;
  void LimpaStatus() override { status.clear(); }
  void LinhaStatus(const std::string& l) override { status.push_back(l); }
  std::vector<std::string> LinhasStatus() const override { return status; }
  void Progresso(int p, int m) override {
    posicao = p;
    maximo = m;
  }
  void MostraRestauracao(bool v) override { restaurando = v; }
  void LinhaRestauracao(const std::string& l) override {
    // An empty line is the signal to clear the list and is not recorded itself.
    if (l.empty())
      restauracao.clear();
    else
      restauracao.push_back(l);
  }
  void ProcessaEventos() override { ++eventos; }
};

// A program folder whose settings name a database made from the reference,
// with an administrator whose password is "chefe".
class ProgramaTeste : public ::testing::Test {
protected:
  void SetUp() override {
    pasta_ = test_support::FirebirdProcess::Instance().NewFolder("services");
    programa_ = std::filesystem::path(pasta_) / "programa";
    // Only the path is set here; the folder is not created, unlike programa_.
    backups_ = std::filesystem::path(pasta_) / "backups";
    std::filesystem::create_directories(programa_);
  }
  void TearDown() override {
    // The connection closes before the password leaves the environment. isc_ is filled only by
    // BancoServidor, so other tests leave the variable alone.
    db_.reset();
    if (!isc_.empty()) unsetenv("ISC_PASSWORD");
  }

  void Ini(const std::string& servidor, const std::string& caminho) {
    std::ofstream(programa_ / "zerivuzozav.ini", std::ios::binary)
        << "[ConfiguracaoLocal]\r\nSERVIDOR=" << servidor << "\r\nCaminhoBanco=" << caminho << "\r\n";
  }

  // The embedded database Dados/DUNEL.FDB of the program folder.
  void BancoEmbutido() {
    std::filesystem::create_directories(programa_ / "Dados");
    platform::db::TConnectionParams p = data_test::NewDatabaseFromReference((programa_ / "Dados").string(), "DUNEL.FDB");
    // The settings hold the path relative to the program folder, while endereco_ keeps the one
    // from the connection parameters for isql-fb, which would resolve a relative path against its
    // own working directory.
    Ini("", "Dados/DUNEL.FDB");
    endereco_ = p.database;
    Abre(p);
  }

  // The same on a private server on 127.0.0.1.
  bool BancoServidor(test_support::FirebirdServer& srv) {
    // On false nothing has been set up yet, and db_ is still null.
    if (!srv.Start()) return false;
    isc_ = srv.Password();
    // Must come before the restore and Abre: p carries no password, so the Firebird client takes
    // it from this variable.
    setenv("ISC_PASSWORD", isc_.c_str(), 1);
    const std::string caminho = srv.DataFolder() + "/DUNEL.FDB";
    platform::db::TConnectionParams ref;
    ref.database = pasta_ + "/ref.fdb";
    std::filesystem::copy_file(data_test::ReferenceDatabase(), ref.database);
    // ref names no server, so the embedded engine reads the copy; the restore below goes through
    // srv, which creates the database file itself.
    platform::db::BackupDatabase(ref, pasta_ + "/ref.fbk");
    platform::db::TConnectionParams p;
    p.server = srv.Host();
    p.database = caminho;
    platform::db::RestoreDatabase(pasta_ + "/ref.fbk", p);
    Ini(srv.Host(), caminho);
    endereco_ = srv.Host() + ":" + caminho;
    Abre(p);
    return true;
  }

  void Abre(const platform::db::TConnectionParams& p) {
    db_ = std::make_unique<platform::db::TDatabase>(p);
    db_->Open();
    // The group goes in first because the user row below refers to it by number 90.
    Sql("INSERT INTO GRUPO_USUARIO (COD_GRUPO, NOME_GRUPO, SUPER_GRUPO) VALUES (90, 'DIRETORIA', 'S')");
    platform::db::TQuery q(db_->DefaultTransaction(),
                           "INSERT INTO USUARIO (COD_USU, NOME_USU, SENHA_USU, COD_GRUPO) VALUES (90, 'CHEFE', :S, 90)");
    q.ParamByName("S") = data::HashSenha("chefe");
    q.ExecSQL();
  }

  void Sql(const std::string& sql) {
    platform::db::TQuery q(db_->DefaultTransaction(), sql);
    q.ExecSQL();
  }
  std::string Valor(const std::string& sql) {
    platform::db::TQuery q(db_->DefaultTransaction(), sql);
    q.Open();
    // No row gives an empty string, so a test need not check for that first.
    return q.Eof() ? std::string() : q.Field(0).AsString();
  }

  std::string pasta_;
  std::filesystem::path programa_, backups_;
  std::unique_ptr<platform::db::TDatabase> db_;
  std::string endereco_, isc_;
};

}  // namespace services_test
