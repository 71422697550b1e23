// The issuer's own database, made from an older reference (a table and a
// column missing, a column narrower, an index missing, and a table and a
// column that the reference no longer has) and holding rows, is brought up by
// `HalvorinAtualiza AUTO`: isql-fb's extraction of it then equals that of the
// reference, the rows are still there, and the issuer's data layer starts on
// it. Once on the embedded engine and once through a private server.
#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "data/dm.h"
#include "data/login_context.h"
#include "fb_test_db.h"
#include "platform/db/query.h"
#include "qt_app.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/banco_shell.h"
#include "shell/inicio/versao.h"

using namespace updater_test;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The older structure, the customer's rows, and what only the customer has.
const char* kOlder =
    "DROP TABLE CTE_CCE;\n"
    "ALTER TABLE CLIENTE DROP NOME_FANTASIA;\n"
    "ALTER TABLE CLIENTE DROP CIDRES_CLI;\n"
    "ALTER TABLE CLIENTE ADD CIDRES_CLI VARCHAR(20);\n"
    "DROP INDEX IX_CLIENTE_NOME;\n"
    "CREATE TABLE OBSOLETA (X INTEGER);\n"
    "ALTER TABLE CLIENTE ADD FAX_CLI VARCHAR(20);\n"
    "COMMIT;\n"
    "INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, CNPJ_EMP, EST_EMP) VALUES (7, 'TRANSPORTES ANTIGOS', '45997418000153', 'SP');\n"
    "INSERT INTO PARAMETROS (COD_EMP, CAMINHO_LOGOMARCA_DANFE) VALUES (7, 'logo.png');\n"
    "INSERT INTO PARAMETROS_CTE (COD_EMP, IMPRESSAO, TIPO_EMISSAO, AMBIENTE, SALVAR_LOGS, MDFE_HAMBIENTE, MDFE_IMP) "
    "VALUES (7, 'R', 0, 1, 'N', 1, 'R');\n"
    "INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, CIDRES_CLI, FAX_CLI) VALUES (1, 'J', 'CLIENTE ANTIGO', 'CAMPINAS', '1');\n"
    "COMMIT;\n";

std::string ReferenceFile() { return std::string(UPDATER_BIN_DIR) + "/BaseNova/BANCO.GDB"; }

Lines OrderedExtract(const std::string& address, const std::string& password) {
  FirebirdHome();
  Lines l;
  std::istringstream in(IsqlExtractText(address, password));
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line.find("CREATE DATABASE") == std::string::npos) l.push_back(line);
  std::sort(l.begin(), l.end());
  return l;
}

Lines Differences(const Lines& a, const Lines& b) {
  Lines d;
  std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
  return d;
}

struct IssuerFolder {
  test_support::TempDir dir;
  std::string customerFile, reference, servidor, caminho;

  // `dataFolder` holds the customer's database (the server's folder for a server run).
  IssuerFolder(const std::string& dataFolder, const std::string& server) : servidor(server) {
    fs::create_directories(dir.path + "/BaseNova");
    reference = dir.path + "/BaseNova/BANCO.GDB";
    fs::copy_file(ReferenceFile(), reference);
    customerFile = dataFolder + "/DUNEL.FDB";
    fs::copy_file(ReferenceFile(), customerFile, fs::copy_options::overwrite_existing);
    // Made older by an engine of its own, before any server sees the file.
    const std::string out = Isql(customerFile, kOlder);
    EXPECT_EQ(out.find("Statement failed"), std::string::npos) << out;
    caminho = server.empty() ? "Dados/DUNEL.FDB" : customerFile;
    if (server.empty()) {
      fs::create_directories(dir.path + "/Dados");
      fs::rename(customerFile, dir.path + "/Dados/DUNEL.FDB");
      customerFile = dir.path + "/Dados/DUNEL.FDB";
    }
    dir.Write("zerivuzozav.ini", "[ConfiguracaoLocal]\r\nSERVIDOR=" + server + "\r\nCaminhoBanco=" + caminho + "\r\n");
    dir.Write("versao.txt", "[Controle]\r\nSVN=1234\r\nversao=3.1\r\nRelease=7\r\nData_Compilacao=25/11/2020 14:30:05\r\n");
    dir.Write("versaoCTE.txt",
              "[Controle]\r\nSVN=99\r\nversao=4.0\r\nRelease=12\r\nData_Compilacao=01-02-2026 08:00:00\r\nProduto=CTE\r\n");
  }
  std::string CustomerAddress() const { return servidor.empty() ? customerFile : servidor + ":" + customerFile; }
  std::string ReferenceAddress() const { return servidor.empty() ? reference : servidor + ":" + reference; }

  void RunAuto(const std::string& password) {
    const std::string exe = dir.path + "/HalvorinAtualiza";
    fs::copy_file(UPDATER_EXE, exe, fs::copy_options::overwrite_existing);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!password.empty()) {
      env.insert("ISC_USER", "SYSDBA");
      env.insert("ISC_PASSWORD", QString::fromStdString(password));
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(dir.path));
    p.start(QString::fromStdString(exe), {"AUTO"});
    ASSERT_TRUE(p.waitForFinished(180000)) << "the AUTO run did not close by itself";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
};

void BringsUpAndStarts(IssuerFolder& f, const std::string& password) {
  ASSERT_FALSE(Differences(OrderedExtract(f.CustomerAddress(), password), OrderedExtract(f.ReferenceAddress(), password))
                   .empty());
  f.RunAuto(password);
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(Differences(OrderedExtract(f.CustomerAddress(), password), OrderedExtract(f.ReferenceAddress(), password)),
            Lines{});
  std::error_code ec;
  EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path + "/BackupsAtualizacoes", ec), fs::directory_iterator()), 1);

  // The issuer: its data module opens the database of its settings file, the
  // version check passes, the company's parameters load, the rows are kept.
  App();
  app::ScriptedAskInform ai;
  {
    data::TDM dm(f.dir.path, ai);
    ASSERT_TRUE(dm.DataModuleCreate()) << ::testing::PrintToString(ai.Textos());
    app::BancoShell banco(dm.Conec());
    EXPECT_TRUE(app::VerificaVersao(f.dir.path, banco, ai)) << ::testing::PrintToString(ai.Textos());
    data::iEmp = 7;
    data::sCNPJEmpresa = "45997418000153";
    EXPECT_TRUE(dm.CarregaParametros(false)) << (ai.registros.empty() ? "" : ai.registros.back().detalhes);
    platform::db::TQuery q(dm.TRPrinc(), "SELECT NOME_CLI, CIDRES_CLI FROM CLIENTE WHERE COD_CLI = 1");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NOME_CLI").AsString(), "CLIENTE ANTIGO");
    EXPECT_EQ(q.FieldByName("CIDRES_CLI").AsString(), "CAMPINAS");
  }
  data::LimpaContextoLogin();
}

}  // namespace

TEST(IssuerUpdate, AutoBringsAnOlderIssuerDatabaseUpAndTheIssuerStartsOnIt) {
  test_support::TempDir data;
  IssuerFolder f(data.path, "");
  BringsUpAndStarts(f, "");
}

TEST(IssuerUpdate, TheSameThroughAPrivateServer) {
  FirebirdHome();
  test_support::FirebirdServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  IssuerFolder f(server.DataFolder(), server.Host());
  setenv("ISC_USER", "SYSDBA", 1);
  setenv("ISC_PASSWORD", server.Password().c_str(), 1);
  BringsUpAndStarts(f, server.Password());
  unsetenv("ISC_PASSWORD");
}
