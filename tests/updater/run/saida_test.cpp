// The outcome of a run as an installer reads it: the exit status of each
// outcome, the refusal of a database another workstation holds (nothing is
// changed, as isql-fb reads it), the version rows written together, and a
// backup left half written by a killed run removed by the next.
#include <gtest/gtest.h>

#include <QProcess>

#include <signal.h>
#include <stdlib.h>

#include <filesystem>

#include "program_folder.h"
#include "qt_app.h"
#include "updater/ui/status_atualizar_window.h"

using namespace updater;
using namespace updater_test;
namespace fs = std::filesystem;

namespace {

const char* kClientes = "CREATE TABLE CLIENTES (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60));\nCOMMIT;\n";
const std::string kComCidades =
    std::string(kClientes) + "CREATE TABLE CIDADES (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60));\nCOMMIT;\n";

// The window's run in `folder` (its current folder meanwhile), until it has
// finished or, with `fechaLogo`, closed by its user as soon as it started;
// the status the program would exit with.
int RodaJanela(const std::string& folder, std::string* aviso = nullptr, bool fechaLogo = false) {
  App();
  const fs::path antes = fs::current_path();
  fs::current_path(folder);
  int codigo = -1;
  {
    TfrmStatusAtualizar w(folder, {"AUTO"});
    w.show();
    QElapsedTimer t;
    t.start();
    while (!fechaLogo && !w.Logica().Finalizado && t.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    if (aviso) *aviso = w.Logica().Aviso;
    w.close();
    codigo = w.CodigoSaida();
  }
  fs::current_path(antes);
  return codigo;
}

std::string Tabelas(const std::string& db) { return Isql(db, "SHOW TABLES;\n"); }
std::string Versoes(const std::string& db) {
  return Isql(db, "SET LIST ON;\nSELECT COUNT(*) AS N FROM VERSAO;\n");
}

}  // namespace

// Each outcome on the embedded engine: a failed step, a failed script, and a
// window closed before the run ended are told apart from a clean run.
TEST(UpdaterSaida, EachOutcomeHasItsExitStatus) {
  {
    SCOPED_TRACE("limpa");
    UpdaterFolder pf(kClientes, kComCidades);
    EXPECT_EQ(RodaJanela(pf.dir.path), 0);
    EXPECT_NE(Tabelas(pf.customer).find("CIDADES"), std::string::npos);
  }
  {
    SCOPED_TRACE("backup");
    UpdaterFolder pf(kClientes, kComCidades);
    pf.dir.Write("zerivuzozav.ini", "[ConfiguracaoLocal]\r\nSERVIDOR=\r\nCaminhoBanco=Dados/NENHUM.FDB\r\n");
    EXPECT_EQ(RodaJanela(pf.dir.path), 1);
  }
  {
    SCOPED_TRACE("script");
    UpdaterFolder pf(std::string(kClientes) + "INSERT INTO CLIENTES VALUES (1, 'ANA');\nINSERT INTO CLIENTES VALUES "
                                              "(2, 'ANA');\nCOMMIT;\n",
                     std::string(kClientes) + "CREATE UNIQUE INDEX UX_CLIENTES_NOME ON CLIENTES (NOME);\nCOMMIT;\n");
    EXPECT_EQ(RodaJanela(pf.dir.path), 2);
  }
  {
    SCOPED_TRACE("janela fechada");
    UpdaterFolder pf(kClientes, kComCidades);
    EXPECT_EQ(RodaJanela(pf.dir.path, nullptr, true), 5);
    EXPECT_EQ(Tabelas(pf.customer).find("CIDADES"), std::string::npos);
  }
}

// A run with nothing to change exits 0 as a clean one does; what a killed run
// left half written in the backup folder is gone after the next.
TEST(UpdaterSaida, NothingToDoIsCleanAndAHalfBackupGoes) {
  App();
  UpdaterFolder pf(kClientes, kComCidades);
  pf.dir.Write("BackupsAtualizacoes/01012026120000.bck.parcial", "cortado");
  for (int vez = 1; vez <= 2; ++vez) {
    SCOPED_TRACE(vez);
    QProcess p;
    pf.Start(p, {"AUTO"});
    ASSERT_TRUE(p.waitForFinished(180000)) << "the AUTO run did not close by itself";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
  }
  const auto backups = pf.Files("/BackupsAtualizacoes");
  EXPECT_EQ(backups.size(), 2u) << testing::PrintToString(backups);
  for (const auto& b : backups) EXPECT_EQ(b.find(".parcial"), std::string::npos) << b;
  EXPECT_NE(Versoes(pf.customer).find("N                               2"), std::string::npos) << Versoes(pf.customer);
}

// On a server another workstation holds: the run by hand and the AUTO run
// refuse before the backup, naming it, and change nothing; a refused login
// is its own outcome; once it has left, the same run goes through.
TEST(UpdaterSaida, AnotherWorkstationOnTheServerIsNamedAndNothingChanges) {
  App();
  FirebirdHome();
  test_support::FirebirdServer srv;
  ASSERT_TRUE(srv.Start()) << srv.Why();
  UpdaterFolder pf(kClientes, kComCidades);
  pf.dir.Write("zerivuzozav.ini",
               "[ConfiguracaoLocal]\r\nSERVIDOR=" + srv.Host() + "\r\nCaminhoBanco=" + pf.customer + "\r\n");
  const std::string endereco = srv.Host() + ":" + pf.customer;
  const auto isql = [&](const std::string& script) {
    return test_support::RunShell("echo '" + script + "' | isql-fb -q -user SYSDBA -password '" + srv.Password() +
                                  "' '" + endereco + "'")
        .output;
  };
  const auto nadaMudou = [&] {
    EXPECT_EQ(isql("SHOW TABLES;").find("CIDADES"), std::string::npos);
    EXPECT_NE(isql("SET LIST ON; SELECT COUNT(*) AS N FROM VERSAO;").find("N                               0"),
              std::string::npos);
    EXPECT_TRUE(pf.Files("/BackupsAtualizacoes").empty());
  };
  setenv("ISC_USER", "SYSDBA", 1);
  setenv("ISC_PASSWORD", "errada", 1);
  EXPECT_EQ(RodaJanela(pf.dir.path), 3);
  setenv("ISC_PASSWORD", srv.Password().c_str(), 1);

  {
    test_support::OtherWorkstation outra;
    ASSERT_TRUE(outra.Start(endereco, srv.Password(), 1)) << outra.Why();
    std::string aviso;
    EXPECT_EQ(RodaJanela(pf.dir.path, &aviso), 4);
    EXPECT_EQ(aviso.rfind("A atualização não foi feita: a base de dados está aberta em outras estações:\n", 0), 0u)
        << aviso;
    EXPECT_NE(aviso.find("SYSDBA em "), std::string::npos) << aviso;
    EXPECT_NE(aviso.find(test_support::OtherWorkstation::Program()), std::string::npos) << aviso;
    EXPECT_EQ(aviso.find("updater_tests"), std::string::npos) << aviso;  // never this program's own
    nadaMudou();

    QProcess p;
    pf.Start(p, {"AUTO"});
    ASSERT_TRUE(p.waitForStarted(10000));
    std::string visto;
    ASSERT_TRUE(UpdaterFolder::WaitForStep(p, "1: Efetuando Backup", "outras estações", visto))
        << visto;
    EXPECT_FALSE(p.waitForFinished(1500)) << "a refused run keeps its window";
    visto += p.readAllStandardOutput().toStdString();
    EXPECT_NE(visto.find(test_support::OtherWorkstation::Program()), std::string::npos) << visto;
    nadaMudou();
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(15000));
  }

  QProcess p;
  pf.Start(p, {"AUTO"});
  ASSERT_TRUE(p.waitForFinished(180000)) << "the AUTO run did not close by itself";
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
  EXPECT_NE(isql("SHOW TABLES;").find("CIDADES"), std::string::npos);
  unsetenv("ISC_PASSWORD");
  unsetenv("ISC_USER");
}

// Both version rows in one statement: numbered after the largest key, each
// version once, no value padded; a row the engine refuses takes the other
// with it.
TEST(UpdaterSaida, VersionRowsAreWrittenTogether) {
  UpdaterFolder pf(kClientes, kClientes);
  Isql(pf.customer, "INSERT INTO VERSAO VALUES (5, '1234', '3.1', '7', '25.11.2020', '14:30:05');\nCOMMIT;\n");
  const auto roda = [&](const std::vector<TVersaoArquivo>& v) {
    std::string script;
    for (const auto& l : ScriptVersao(v)) script += l + "\n";
    return Isql(pf.customer, script + ";\nCOMMIT;\n");
  };
  const TVersaoArquivo velha{"1234", "3.1", "7", "25.11.2020", "14:30:05"};
  const TVersaoArquivo nova{"99", "4.0'b", "12", "01.02.2026", "08:00:00"};
  std::string out = roda({velha, nova});
  EXPECT_EQ(out.find("Statement failed"), std::string::npos) << out;
  const std::string linhas =
      "SELECT IDVERSAO || '|' || SVN || '|' || NUM_VERSAO || '|' || NUM_RELEASE || '|' || DATA_COMPILACAO AS L "
      "FROM VERSAO ORDER BY IDVERSAO;\n";
  const std::string antes = Isql(pf.customer, linhas);
  EXPECT_NE(antes.find("5|1234|3.1|7|2020-11-25"), std::string::npos) << antes;
  EXPECT_NE(antes.find("6|99|4.0'b|12|2026-02-01"), std::string::npos) << antes;
  EXPECT_EQ(antes.find("\n7|"), std::string::npos) << antes;

  out = roda({{"7", "5.0", "1", "01.03.2026", "08:00:00"}, {"8", "5.0", "1", "31.02.2026", "08:00:00"}});
  EXPECT_NE(out.find("Statement failed"), std::string::npos) << out;
  EXPECT_EQ(Isql(pf.customer, linhas), antes);
}
