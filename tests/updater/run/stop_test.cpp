// A stop signal at each step of a run of a large database: the program ends
// within a second with 128 + the signal, records no version, leaves the
// database whole for gfix and says in its error file at which step it
// stopped; a backup killed half way is never left under a backup's name.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <signal.h>

#include <algorithm>

#include "platform/util/text/encoding.h"
#include "program_folder.h"
#include "qt_app.h"
#include "support/command.h"

using namespace updater_test;

namespace {

// 1,500 tables and 300,000 rows, so that the backup, the extraction, the
// comparison (it drops every table the reference lacks) and the script each
// last; the version table's trigger is slow in both databases, so that the
// version rows take seconds too.
const char* kLento =
    "SET TERM ^ ;\n"
    "CREATE TRIGGER VERSAO_LENTO FOR VERSAO ACTIVE BEFORE INSERT POSITION 1 AS\n"
    "DECLARE I INTEGER = 0;\nBEGIN WHILE (I < 30000000) DO I = I + 1; END^\n"
    "SET TERM ; ^\nCOMMIT;\n";
const char* kGrande =
    "SET TERM ^ ;\n"
    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
    "  WHILE (I <= 1500) DO BEGIN\n"
    "    EXECUTE STATEMENT 'CREATE TABLE T' || LPAD(I, 4, '0') || ' (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60))';\n"
    "    I = I + 1;\n"
    "  END\n"
    "END^\n"
    "SET TERM ; ^\nCOMMIT;\n"
    "CREATE TABLE DADOS (ID INTEGER NOT NULL PRIMARY KEY, TXT VARCHAR(80));\nCOMMIT;\n"
    "SET TERM ^ ;\n"
    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
    "  WHILE (I < 300000) DO BEGIN\n"
    "    INSERT INTO DADOS VALUES (:I, UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID())); I = I + 1;\n"
    "  END\n"
    "END^\n"
    "SET TERM ; ^\nCOMMIT;\n";

struct StopCase {
  const char* name;
  const char* passo;     // the step line that starts the stage
  const char* inicio;    // its description
  int sig;
  size_t backups;        // whole backups left afterwards
};

const StopCase kCases[] = {
    {"Backup", "1: Efetuando Backup", "Inicio...", SIGTERM, 0},
    {"Extracao", "2: Extraindo Bases", "Base Alvo Inicio...", SIGINT, 1},
    {"Comparacao", "3: Comparando Bases", "Inicio...", SIGTERM, 1},
    {"Script", "4: Atualizando base", "Iniciando...", SIGTERM, 1},
    {"Versao", "5: Atualizando Versão", "Iniciando...", SIGINT, 1},
};

// The case's name in the test's name.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

std::string CountVersions(const std::string& db) {
  std::string out = Isql(db, "SET LIST ON;\nSELECT COUNT(*) AS N FROM VERSAO;\n");
  out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == ' ' || c == '\n'; }), out.end());
  return out;
}

class UpdaterStop : public ::testing::TestWithParam<StopCase> {};

}  // namespace

TEST_P(UpdaterStop, EndsAtOnceWholeAndSaysWhere) {
  App();
  const StopCase& c = GetParam();
  UpdaterFolder pf(std::string(kLento) + kGrande, kLento);
  QProcess p;
  pf.Start(p, {"AUTO"});
  ASSERT_TRUE(p.waitForStarted(10000));
  std::string seen;
  ASSERT_TRUE(UpdaterFolder::WaitForStep(p, c.passo, c.inicio, seen)) << seen << p.readAllStandardError().toStdString();
  ::kill(static_cast<pid_t>(p.processId()), c.sig);
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(p.waitForFinished(30000)) << "the run did not stop";
  const qint64 ms = t.elapsed();
  std::printf("%s: stopped %lld ms after the signal\n", c.name, static_cast<long long>(ms));
  EXPECT_LT(ms, 1000) << "the stop took " << ms << " ms";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 128 + c.sig) << p.readAllStandardError().toStdString();

  EXPECT_EQ(CountVersions(pf.customer), "N0");
  const auto gfix = test_support::RunShell("gfix -v -full -user SYSDBA '" + pf.customer + "'");
  EXPECT_EQ(gfix.status, 0) << gfix.output;
  EXPECT_EQ(gfix.output, "");

  const auto erros = pf.Files("", "ErrosAtu");
  ASSERT_EQ(erros.size(), 1u) << "the error file of the stopped run";
  const std::string texto = UpdaterFolder::ReadAll(pf.dir.path + "/" + erros[0]);
  const std::string onde = platform::util::Utf8ToWin1252(std::string("pelo sinal ") + (c.sig == SIGTERM ? "SIGTERM" : "SIGINT") +
                                                         " no passo \"" + c.passo + "\"");
  EXPECT_NE(texto.find(onde), std::string::npos) << texto;
  // Windows-1252, as iconv reads it.
  const auto lido = test_support::RunShell("iconv -f WINDOWS-1252 -t UTF-8 '" + pf.dir.path + "/" + erros[0] + "'");
  EXPECT_EQ(lido.status, 0);
  EXPECT_NE(lido.output.find("Atualização interrompida pelo sinal"), std::string::npos) << lido.output;
  EXPECT_NE(lido.output.find("a versão não foi registrada"), std::string::npos) << lido.output;

  size_t whole = 0;
  for (const auto& f : pf.Files("/BackupsAtualizacoes")) {
    EXPECT_EQ(f.find(".parcial"), std::string::npos) << "a stopped backup is removed: " << f;
    if (f.size() > 4 && f.substr(f.size() - 4) == ".bck") ++whole;
  }
  EXPECT_EQ(whole, c.backups);
}

INSTANTIATE_TEST_SUITE_P(EachStep, UpdaterStop, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// Killed outright while the backup is being written: whatever the service
// wrote is not under a backup's name, so nobody restores a cut backup.
TEST(UpdaterStop, KilledBackupLeavesNoBackupFile) {
  App();
  UpdaterFolder pf(kGrande, "");
  QProcess p;
  pf.Start(p, {"AUTO"});
  ASSERT_TRUE(p.waitForStarted(10000));
  std::string seen;
  ASSERT_TRUE(UpdaterFolder::WaitForStep(p, "1: Efetuando Backup", "Inicio...", seen)) << seen;
  QElapsedTimer t;
  t.start();
  while (pf.Files("/BackupsAtualizacoes").empty() && p.state() == QProcess::Running && t.elapsed() < 30000)
    p.waitForFinished(2);
  ASSERT_FALSE(pf.Files("/BackupsAtualizacoes").empty()) << "the backup never started";
  ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
  ASSERT_TRUE(p.waitForFinished(10000));
  seen += p.readAllStandardOutput().toStdString();
  std::string all;
  for (const auto& f : pf.Files("/BackupsAtualizacoes")) {
    all += f + " ";
    EXPECT_FALSE(f.size() > 4 && f.substr(f.size() - 4) == ".bck") << "a cut backup under a backup's name: " << f;
  }
  // The run was really cut inside the backup.
  EXPECT_EQ(seen.find("-> Fim..."), std::string::npos) << seen << all;
}

// Signals that keep coming while the program ends on its own: whatever
// moment they meet, the program ends as a program, never as a crash.
TEST(UpdaterStop, SignalsWhileTheProgramEndsNeverCrashIt) {
  App();
  UpdaterFolder pf("", "");
  QProcess p;
  pf.Start(p, {"AUTO"});
  ASSERT_TRUE(p.waitForStarted(10000));
  std::string seen;
  ASSERT_TRUE(UpdaterFolder::WaitForStep(p, "5: Atualizando Versão", "Finalizado.", seen)) << seen;
  // The window closes itself a second after the run; signals all along.
  const pid_t pid = static_cast<pid_t>(p.processId());
  QElapsedTimer t;
  t.start();
  while (p.state() == QProcess::Running && t.elapsed() < 20000) {
    ::kill(pid, SIGTERM);
    p.waitForFinished(1);
  }
  ASSERT_EQ(p.state(), QProcess::NotRunning);
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(p.exitCode() == 0 || p.exitCode() == 128 + SIGTERM) << p.exitCode();
  EXPECT_TRUE(pf.Files("", "ErrosAtu").empty()) << "the run had ended: nothing was stopped";
}

// The step lines go to standard output; a reader that goes away (an
// installer's script that ended) does not end the run.
TEST(UpdaterStop, AReaderThatGoesAwayDoesNotStopTheRun) {
  App();
  UpdaterFolder pf("", "");
  std::filesystem::copy_file(UPDATER_EXE, pf.dir.path + "/HalvorinAtualiza");
  const auto r = test_support::RunShell("cd '" + pf.dir.path +
                                        "' && (QT_QPA_PLATFORM=offscreen ./HalvorinAtualiza AUTO 2>/dev/null; "
                                        "echo $? > rc.txt) | true",
                                        test_support::TStderr::Merged, 120);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(UpdaterFolder::ReadAll(pf.dir.path + "/rc.txt"), "0\n");
  EXPECT_EQ(CountVersions(pf.customer), "N2");
}
