// The updater's whole run: the program started with "AUTO" against two
// identical embedded databases, a failing backup, a failing script, and the window.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "drift_cases.h"
#include "fb_test_db.h"
#include "qt_app.h"
#include "updater/ui/status_atualizar_window.h"

using namespace updater;
using namespace updater_test;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a test that looks for the absence of a
// text should also look for one that must be there.
std::string ReadAll(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A program folder as the updater finds it: settings, version files, the
// customer's database and the reference database beside it.
struct ProgramFolder {
  test_support::TempDir dir;
  std::string customer, reference;

  // `caminho` goes only into the settings file; the customer's database is made at Dados/DUNEL.FDB
  // whatever it says. A test can thus point the program at a file that does not exist and still
  // read the real database afterwards. With `makeCustomer` false only the reference is made.
  explicit ProgramFolder(const std::string& caminho = "Dados/DUNEL.FDB", bool makeCustomer = true) {
    fs::create_directories(dir.path + "/Dados");
    fs::create_directories(dir.path + "/BaseNova");
    customer = dir.path + "/Dados/DUNEL.FDB";
    reference = dir.path + "/BaseNova/BANCO.GDB";
    const std::string ddl = std::string(kVersaoDDL) + "CREATE TABLE CLIENTES (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60));\n";
    // Both databases get the same structure, so a run finds no drift but what the test adds to one
    // side afterwards.
    for (const std::string& db : {customer, reference}) {
      if (db == customer && !makeCustomer) continue;
      CreateDatabase(db);
      Isql(db, ddl);
    }
    // Lower case on disk: the file is found without regard to case.
    dir.Write("zerivuzozav.ini", "[ConfiguracaoLocal]\r\nSERVIDOR=\r\nCaminhoBanco=" + caminho + "\r\n");
    // The two version files write their dates differently, with slashes here and dashes in the
    // next one, both with the day first: the tests expect 2020-11-25 and 2026-02-01 in the version
    // rows.
    dir.Write("versao.txt", "[Controle]\r\nSVN=1234\r\nversao=3.1\r\nRelease=7\r\nData_Compilacao=25/11/2020 14:30:05\r\n");
    dir.Write("versaoCTE.txt",
              "[Controle]\r\nSVN=99\r\nversao=4.0\r\nRelease=12\r\nData_Compilacao=01-02-2026 08:00:00\r\nProduto=CTE\r\n");
  }
  // The engine of this process lets a file go when its last attachment ends,
  // so isql-fb can read it between runs without shutting the engine down.
  std::string Versions() {
    // Each row becomes one text such as 3.1/7/2020-11-25/14:30:05. The order by key lets a test
    // tell from the positions in the text which row was numbered first.
    return Isql(customer, "SELECT NUM_VERSAO || '/' || NUM_RELEASE || '/' || DATA_COMPILACAO || '/' || "
                          "HORA_COMPILACAO AS V FROM VERSAO ORDER BY IDVERSAO;\n");
  }
  std::vector<std::string> Backups() const {
    std::vector<std::string> out;
    // With the error code, a folder that was never made gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir.path + "/BackupsAtualizacoes", ec))
      out.push_back(e.path().filename().string());
    return out;
  }
  // Starts a copy of the program in this folder (its program folder), offscreen.
  void Start(QProcess& p, const QStringList& args) const {
    const std::string exe = dir.path + "/HalvorinAtualiza";
    // Overwriting matters to the tests that start the program several times in one folder.
    fs::copy_file(UPDATER_EXE, exe, fs::copy_options::overwrite_existing);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(dir.path));
    p.start(QString::fromStdString(exe), args);
  }
};

// Runs this process's event loop until `done` holds or `ms` have passed; a run inside the test
// needs it to move on, as nothing else serves its events. The condition is asked once more at the
// end, so the result is its state on return and a timeout shows as false.
template <typename F>
bool ServeUntil(F done, int ms = 120000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// The run with a script of our own in place of the comparison's.
class RunWithScript : public TStatusAtualizar {
public:
  using TStatusAtualizar::TStatusAtualizar;
  // To be filled before FormShow starts the run, since GerarScript reads it during the run.
  std::vector<std::pair<std::string, TStatType>> statements;

protected:
  // Whatever the comparison found is cleared and only `statements` are queued. The object name,
  // kind and operation are the same for each of them, so only the text and the statement type
  // vary.
  void GerarScript() override {
    IBSQLExec1.Clear();
    for (const auto& [text, typ] : statements) IBSQLExec1.Add(text, typ, "X", TDbObject::dboTable, TDbOperation::odbCreate);
  }
};

// The run with an extraction that cannot reach its database.
class RunWithoutExtraction : public TStatusAtualizar {
public:
  // FormCreate is called here, so a test goes straight to FormShow. The pointer is cleared after
  // it, so that nothing FormCreate sets can put it back. `target` picks the customer's side,
  // otherwise the reference's side is cut off.
  RunWithoutExtraction(const std::string& dir, bool target) : TStatusAtualizar(dir, {"AUTO"}) {
    FormCreate();
    (target ? dbComparer.DBCTarget : dbComparer.DBCMaster) = nullptr;
  }
};

}  // namespace

TEST(UpdaterRun, AutoRunBacksUpStampsAndCloses) {
  ProgramFolder pf;
  QProcess p;
  pf.Start(p, {"AUTO"});
  // Nobody closes the window here, so the process ending within three minutes is itself the proof
  // that AUTO closes it.
  ASSERT_TRUE(p.waitForFinished(180000)) << "the AUTO run did not close by itself";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const auto backups = pf.Backups();
  ASSERT_EQ(backups.size(), 1u);
  // Fourteen digits of date and time and the four characters of ".bck" make 18.
  EXPECT_EQ(backups[0].size(), 18u);  // ddmmyyyyhhnnss.bck
  // Rules out a backup file that was created but left empty or nearly so.
  EXPECT_GT(fs::file_size(pf.dir.path + "/BackupsAtualizacoes/" + backups[0]), 1024u);
  const std::string v = pf.Versions();
  const size_t a = v.find("3.1/7/2020-11-25/14:30:05");
  const size_t b = v.find("4.0/12/2026-02-01/08:00:00");
  ASSERT_NE(a, std::string::npos) << v;
  ASSERT_NE(b, std::string::npos) << v;
  EXPECT_LT(a, b);  // versao.txt first, then versaoCTE.txt: the newest row is the issuer's
  // The issuer's check: the newest row against versaoCTE.txt.
  const std::string newest = Isql(pf.customer,
                                  "SET LIST ON;\nSELECT FIRST 1 NUM_VERSAO, NUM_RELEASE FROM VERSAO ORDER BY IDVERSAO DESC;\n");
  EXPECT_NE(newest.find("4.0"), std::string::npos) << newest;
  EXPECT_NE(newest.find("12"), std::string::npos) << newest;
}

// isql-fb's extraction of a database, its lines ordered, without the file's name.
std::vector<std::string> OrderedExtract(const std::string& db) {
  // Sorting makes two databases comparable when the same objects were created in a different
  // order; repeated lines stay, so a line missing once still shows. The lines that hold the file's
  // path are left out because they differ between any two databases.
  std::vector<std::string> l;
  std::istringstream in(IsqlExtractText(db));
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line.find(db) == std::string::npos) l.push_back(line);
  std::sort(l.begin(), l.end());
  return l;
}

TEST(UpdaterRun, AutoRunBringsAnOlderCustomerDatabaseUpToTheReference) {
  ProgramFolder pf;
  // The foreign key needs both the new table and the new column, so the run succeeds only if its
  // script creates those two before the constraint.
  Isql(pf.reference,
       "CREATE GENERATOR GEN_CIDADES;\n"
       "CREATE TABLE CIDADES (COD INTEGER NOT NULL, NOME VARCHAR(60), CONSTRAINT PK_CIDADES PRIMARY KEY (COD));\n"
       "ALTER TABLE CLIENTES ADD COD_CIDADE INTEGER;\n"
       "ALTER TABLE CLIENTES ADD CONSTRAINT FK_CLIENTES_CIDADE FOREIGN KEY (COD_CIDADE) REFERENCES CIDADES (COD);\n"
       "CREATE INDEX IX_CLIENTES_NOME ON CLIENTES (NOME);\nCOMMIT;\n");
  // Makes sure there is a difference to begin with; without it the equality after the run would
  // prove nothing.
  ASSERT_NE(OrderedExtract(pf.customer), OrderedExtract(pf.reference));
  QProcess p;
  pf.Start(p, {"AUTO"});
  ASSERT_TRUE(p.waitForFinished(180000)) << "the AUTO run did not close by itself";
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(pf.Backups().size(), 1u);
  EXPECT_EQ(OrderedExtract(pf.customer), OrderedExtract(pf.reference));
  EXPECT_NE(pf.Versions().find("4.0/12/2026-02-01/08:00:00"), std::string::npos);
}

// Every kind at once through the program: columns, a column type, an index, a
// foreign key, domains, views, procedures, triggers, generators, exceptions and
// grants; a second run then finds nothing to do.
TEST(UpdaterRun, AutoRunBringsEveryKindUp) {
  ProgramFolder pf;
  // The objects lean on one another: the table uses the domain, the view and the procedure read
  // the table, the trigger uses the generator, and the grants need the view, the procedure and the
  // role. The script must therefore get its order right as well as its statements.
  Isql(pf.reference,
       "CREATE DOMAIN DM_VALOR AS NUMERIC(15,2) DEFAULT 0 NOT NULL;\n"
       "CREATE EXCEPTION E_RECUSA 'Recusado';\nCREATE GENERATOR GEN_PEDIDOS;\n"
       "CREATE TABLE PEDIDOS (NUM INTEGER NOT NULL PRIMARY KEY, COD_CLI INTEGER, TOTAL DM_VALOR, OBS VARCHAR(200),\n"
       "  CONSTRAINT FK_PEDIDOS_CLI FOREIGN KEY (COD_CLI) REFERENCES CLIENTES (COD));\n"
       "ALTER TABLE CLIENTES ADD EMAIL VARCHAR(80);\nALTER TABLE CLIENTES ALTER COLUMN NOME TYPE VARCHAR(100);\n"
       "CREATE INDEX IX_PEDIDOS_TOTAL ON PEDIDOS (TOTAL);\n"
       "CREATE VIEW V_PEDIDOS (NUM, NOME) AS SELECT P.NUM, C.NOME FROM PEDIDOS P JOIN CLIENTES C ON C.COD = P.COD_CLI;\n"
       "SET TERM ^ ;\n"
       "CREATE PROCEDURE P_TOTAL (N INTEGER) RETURNS (T NUMERIC(15,2)) AS BEGIN\n"
       "  SELECT TOTAL FROM PEDIDOS WHERE NUM = :N INTO :T; IF (T IS NULL) THEN EXCEPTION E_RECUSA; SUSPEND; END^\n"
       "CREATE TRIGGER PEDIDOS_BI FOR PEDIDOS ACTIVE BEFORE INSERT POSITION 0 AS BEGIN\n"
       "  IF (NEW.NUM IS NULL) THEN NEW.NUM = GEN_ID(GEN_PEDIDOS, 1); END^\n"
       "SET TERM ; ^\n"
       "CREATE ROLE R_CAIXA;\nGRANT SELECT ON V_PEDIDOS TO R_CAIXA;\nGRANT EXECUTE ON PROCEDURE P_TOTAL TO PUBLIC;\n"
       "GRANT UPDATE (OBS) ON PEDIDOS TO R_CAIXA;\nCOMMIT;\n");
  // The customer's side holds both an older PEDIDOS and objects the reference lacks. DM_VELHO is
  // in use by COD_CLI, so that column has to change its type before the domain can go. The rows
  // are there to show that the changes keep the data.
  Isql(pf.customer,
       "CREATE DOMAIN DM_VELHO AS INTEGER;\nCREATE GENERATOR GEN_VELHO;\n"
       "CREATE TABLE PEDIDOS (NUM INTEGER NOT NULL PRIMARY KEY, COD_CLI DM_VELHO, TOTAL NUMERIC(15,2));\n"
       "CREATE VIEW V_VELHA (NUM) AS SELECT NUM FROM PEDIDOS;\nGRANT SELECT ON PEDIDOS TO PUBLIC;\nCOMMIT;\n"
       "INSERT INTO CLIENTES (COD, NOME) VALUES (1, 'ANA');\nINSERT INTO PEDIDOS (NUM, COD_CLI, TOTAL) VALUES (1, 1, 10);\n"
       "COMMIT;\n");
  // The second pass starts from a database that already equals the reference and must leave it so,
  // again with exit code 0.
  for (int run = 0; run < 2; ++run) {
    QProcess p;
    pf.Start(p, {"AUTO"});
    ASSERT_TRUE(p.waitForFinished(180000)) << "the AUTO run did not close by itself";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(OrderedExtract(pf.customer), OrderedExtract(pf.reference));
  }
  // The join returns the row only if COD_CLI kept its value 1 through the change of type, and
  // 10.00 shows that TOTAL kept its amount and its two decimals.
  const std::string rows = Isql(pf.customer, "SET LIST ON;\nSELECT C.NOME, P.TOTAL FROM PEDIDOS P JOIN CLIENTES C ON C.COD = P.COD_CLI;\n");
  EXPECT_NE(rows.find("ANA"), std::string::npos) << rows;
  EXPECT_NE(rows.find("10.00"), std::string::npos) << rows;
}

TEST(UpdaterRun, FailedBackupKeepsTheWindowAndChangesNothing) {
  ProgramFolder pf("Dados/NAO_EXISTE.FDB");
  QProcess p;
  pf.Start(p, {"AUTO"});
  ASSERT_TRUE(p.waitForStarted(10000));
  // Here a timeout is the success: the process must still be running after eight seconds. It is
  // then killed, as it would not end by itself.
  EXPECT_FALSE(p.waitForFinished(8000)) << "a failed run must keep its window";
  p.kill();
  p.waitForFinished(5000);
  // Reads the real Dados/DUNEL.FDB, which the settings did not name; no version may have been
  // stamped there.
  EXPECT_EQ(pf.Versions().find("3.1"), std::string::npos);
}

TEST(UpdaterRun, FailedBackupStopsBeforeAnyChange) {
  App();
  ProgramFolder pf("Dados/NAO_EXISTE.FDB");
  RunWithScript run(pf.dir.path, {"AUTO"});
  // Would create a table if the run went past the backup; it is the bait for the checks on the
  // steps below.
  run.statements = {{"CREATE TABLE NUNCA (ID INTEGER)", TStatType::stStatement}};
  // FormCreate comes before FormShow, which starts the run; FormDestroy follows once `Finalizado`
  // is set.
  run.FormCreate();
  run.FormShow();
  ASSERT_TRUE(ServeUntil([&] { return run.Finalizado; }));
  run.FormDestroy();
  EXPECT_TRUE(run.Erro);
  // An error must not schedule the closing, even under AUTO.
  EXPECT_FALSE(run.FechaAgendado);
  ASSERT_FALSE(run.Linhas.empty());
  EXPECT_EQ(run.Linhas.back().Passo, "1: Efetuando Backup");
  EXPECT_EQ(run.Linhas.back().Descricao.rfind("Erro: ", 0), 0u) << run.Linhas.back().Descricao;
  // With no line of another step in the list, neither the extraction nor the script has reported
  // anything after the failed backup.
  for (const auto& l : run.Linhas) EXPECT_EQ(l.Passo, "1: Efetuando Backup");
}

TEST(UpdaterRun, FailedScriptKeepsTheWindowWritesFilesAndStampsNothing) {
  App();
  ProgramFolder pf;
  // The same password is in the environment and in the second statement below, so the searches for
  // it in the written files cover both sources.
  setenv("ISC_PASSWORD", "segredo123", 1);
  const fs::path before = fs::current_path();
  // The run names its files without a folder, and they are read back from the program folder
  // further down, so the current folder has to be that one while it runs.
  fs::current_path(pf.dir.path);
  RunWithScript run(pf.dir.path, {"AUTO"});
  // The middle statement is broken on purpose by "USIN". The valid ones on either side show that
  // what ran before the error stays and that the script goes on after it.
  run.statements = {{"CREATE TABLE BOA (ID INTEGER)", TStatType::stStatement},
                    {"CREATE USER X PASSWORD 'segredo123' USIN PLUGIN Srp", TStatType::stStatement},
                    {"CREATE TABLE OUTRA (ID INTEGER)", TStatType::stStatement}};
  run.FormCreate();
  run.FormShow();
  // Kept in a variable instead of asserted at once: a failed ASSERT leaves the test immediately,
  // and the current folder and the password would then stay changed for the tests that follow.
  const bool done = ServeUntil([&] { return run.Finalizado; });
  run.FormDestroy();
  fs::current_path(before);
  unsetenv("ISC_PASSWORD");
  ASSERT_TRUE(done);
  EXPECT_TRUE(run.Erro);
  EXPECT_FALSE(run.FechaAgendado);
  std::vector<std::string> passos;
  for (const auto& l : run.Linhas) passos.push_back(l.Passo + " / " + l.Descricao);
  EXPECT_NE(std::find(passos.begin(), passos.end(), "4: Atualizando base / Finalizado com Erros..."), passos.end());
  // The version step still reports, but only to say that nothing was recorded; the version rows
  // are checked further down.
  EXPECT_EQ(passos.back(), "5: Atualizando Versão / Versão não registrada: o script terminou com erros.");
  ASSERT_FALSE(run.ArquivoErros.empty());
  const std::string erros = ReadAll(pf.dir.path + "/" + run.ArquivoErros);
  const std::string script = ReadAll(pf.dir.path + "/" + run.ArquivoScript);
  EXPECT_NE(erros.find(" Script -> "), std::string::npos) << erros;
  EXPECT_NE(script.find("CREATE TABLE BOA (ID INTEGER);"), std::string::npos) << script;
  // The statement is still written to the script file, with its password replaced by asterisks.
  // This also shows that the file was read, so the searches for the plain password below are not
  // passed by an empty text.
  EXPECT_NE(script.find("PASSWORD '**********'"), std::string::npos) << script;
  EXPECT_EQ(script.find("segredo123"), std::string::npos);
  EXPECT_EQ(erros.find("segredo123"), std::string::npos);
  EXPECT_EQ(run.ArquivoErros.rfind("ErrosAtu", 0), 0u);
  // Compares lengths only, since the date and time in the name change: eight letters, eight
  // digits, an underscore, six digits and ".txt" make 27.
  EXPECT_EQ(run.ArquivoErros.size(), std::string("ErrosAtu14122026_190512.txt").size());
  const std::string v = pf.Versions();
  EXPECT_EQ(v.find("3.1"), std::string::npos) << v;
  const std::string tables = Isql(pf.customer, "SHOW TABLES;\n");
  // Both tables exist, so the failed statement neither undid the first one nor stopped the third.
  EXPECT_NE(tables.find("BOA"), std::string::npos);
  EXPECT_NE(tables.find("OUTRA"), std::string::npos);
}

TEST(UpdaterRun, RepeatedDescriptionsAndVersionTexts) {
  App();
  TStatusAtualizar s("/tmp", {});
  // Four calls leave two lines. The second repeats the first, and the third is dropped because
  // "Aguarde" is already part of the newest description, although its step is another. The fourth
  // has a new text and is added, which makes its step the status.
  s.InsereProgresso("1: Efetuando Backup", "10:00:00 -> Aguarde...");
  s.InsereProgresso("1: Efetuando Backup", "10:00:00 -> Aguarde...");
  s.InsereProgresso("2: Extraindo Bases", "Aguarde");  // a substring of the newest row
  s.InsereProgresso("1: Efetuando Backup", "10:00:01 -> Fim...");
  ASSERT_EQ(s.Linhas.size(), 2u);
  EXPECT_EQ(s.lblStatus, "1: Efetuando Backup");
  std::string d, h;
  SeparaDataHora("25/11/2020 14:30:05", d, h);
  EXPECT_EQ(d, "25.11.2020");
  EXPECT_EQ(h, "14:30:05");
  // A text without the expected separators gives an empty date and its first nine characters as
  // the time. `d` still holds 25.11.2020 from the call before, so this also checks that the old
  // value is cleared.
  SeparaDataHora("20201125143005XYZ", d, h);
  EXPECT_EQ(d, "");
  EXPECT_EQ(h, "202011251");
}

TEST(UpdaterWindow, ShowsTheRunAndSavesAScreenshot) {
  App();
  ProgramFolder pf;
  // Started without arguments, so the run is the same but the window does not close at its end.
  TfrmStatusAtualizar w(pf.dir.path, {});
  w.show();
  ASSERT_TRUE(ServeUntil([&] { return w.Logica().Finalizado; }));
  EXPECT_FALSE(w.Logica().Erro);
  EXPECT_FALSE(w.Logica().FechaAgendado);  // no "AUTO": the window stays
  EXPECT_EQ(w.Logica().lblStatus2, "Finalizado.");
  // The title carries 3.1, the version in versao.txt, and not the 4.0 of versaoCTE.txt.
  EXPECT_EQ(w.windowTitle().toStdString(), "Halvorin - Atualizando Base de Dados 3.1");
  // Lets pending paint and layout events through, so the picture shows the finished state.
  QCoreApplication::processEvents();
  // Under the screenshots folder when one is given, else in the test's own folder.
  const char* shots = std::getenv("DUNEL_SCREENSHOTS");
  // A variable that is set but empty counts as not given.
  const std::string dir = shots && *shots ? std::string(shots) : pf.dir.path;
  fs::create_directories(dir);
  const std::string png = dir + "/updater_window.png";
  EXPECT_TRUE(w.grab().save(QString::fromStdString(png)));
  EXPECT_TRUE(fs::exists(png));
}

// An error of either extraction reaches the error list under the database it concerns.
TEST(UpdaterRun, ExtractionErrorsNameTheirDatabase) {
  App();
  // With `target` true the customer's database is cut off and the error must be filed under
  // "Velha"; with false it is the reference and "Nova".
  for (const auto& [target, label] : {std::pair{true, " Velha -> "}, std::pair{false, " Nova -> "}}) {
    ProgramFolder pf;
    // The constructor has already called FormCreate, hence only FormShow below.
    RunWithoutExtraction run(pf.dir.path, target);
    run.FormShow();
    ASSERT_TRUE(ServeUntil([&] { return run.Finalizado; }));
    run.FormDestroy();
    EXPECT_TRUE(run.Erro);
    ASSERT_FALSE(run.cxErros.empty()) << label;
    EXPECT_NE(run.cxErros.front().find(label), std::string::npos) << run.cxErros.front();
    // The first error must be the extraction's own and not a later one of the comparison that had
    // nothing to compare.
    EXPECT_EQ(run.cxErros.front().find("Compare ->"), std::string::npos) << run.cxErros.front();
    EXPECT_EQ(pf.Versions().find("3.1"), std::string::npos);
  }
}

// What the engine refuses only at commit fails the script: no version row, the
// window stays; SIGTERM and SIGINT then end the program cleanly.
TEST(UpdaterRun, CommitErrorsFailTheRunAndStopSignalsEndTheProgram) {
  // Each signal gets a fresh folder and a run of its own, as the first one ends the program.
  for (int sig : {SIGTERM, SIGINT}) {
    ProgramFolder pf;
    // Two rows with the same name make the unique index impossible, and rows that have no CPF make
    // the new NOT NULL column impossible. On an empty table both changes would go through and the
    // run would not fail.
    Isql(pf.customer, "INSERT INTO CLIENTES VALUES (1, 'ANA');\nINSERT INTO CLIENTES VALUES (2, 'ANA');\nCOMMIT;\n");
    Isql(pf.reference, "ALTER TABLE CLIENTES ADD CPF VARCHAR(14) NOT NULL;\n"
                       "CREATE UNIQUE INDEX UX_CLIENTES_NOME ON CLIENTES (NOME);\nCOMMIT;\n");
    QProcess p;
    pf.Start(p, {"AUTO"});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The appearance of a file whose name starts with ErrosAtu is the only sign from outside that
    // the script has ended. The loop below looks for it every 100 ms, up to 1800 times or three
    // minutes, and stops early if the program ends; waitForFinished serves as its pause.
    const auto errosAtu = [&] {
      for (const auto& e : fs::directory_iterator(pf.dir.path))
        if (e.path().filename().string().rfind("ErrosAtu", 0) == 0) return true;
      return false;
    };
    // The files are written once the script has run; the version step follows.
    for (int i = 0; i < 1800 && !errosAtu() && p.state() == QProcess::Running; ++i) p.waitForFinished(100);
    EXPECT_TRUE(errosAtu());
    // The extra second and a half also gives the version step time to run before the version rows
    // are read.
    EXPECT_FALSE(p.waitForFinished(1500)) << "a failed script must keep the window";
    EXPECT_EQ(pf.Versions().find("3.1"), std::string::npos) << pf.Versions();
    const std::string x = IsqlExtractText(pf.customer);
    // Neither refused change may have left a trace in the structure.
    EXPECT_EQ(x.find("CPF"), std::string::npos) << x;
    EXPECT_EQ(x.find("UX_CLIENTES_NOME"), std::string::npos) << x;
    ::kill(static_cast<pid_t>(p.processId()), sig);
    ASSERT_TRUE(p.waitForFinished(15000)) << "signal " << sig << " did not end the program";
    // A process killed by the signal itself would be reported as a crash, so a normal exit shows
    // that the program caught it and closed in its own way.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
    // 143 for SIGTERM (15) and 130 for SIGINT (2), the usual shell convention.
    EXPECT_EQ(p.exitCode(), 128 + sig);
    const std::string rows = Isql(pf.customer, "SELECT COUNT(*) FROM CLIENTES;\n");
    EXPECT_NE(rows.find("2"), std::string::npos) << rows;
  }
}

// The field's drifts through the program: one AUTO run brings the customer's
// database with rows to the reference, and the runs after it leave it as it
// is; three runs record each version once.
TEST(UpdaterRun, AutoRunBringsEveryDriftUpOnce) {
  ProgramFolder pf;
  // The member pointer chooses which script of each case is used. The customer's rows go in last,
  // as they need the customer's tables.
  Isql(pf.reference, DriftScript(&DriftCase::reference));
  Isql(pf.customer, DriftScript(&DriftCase::customer));
  Isql(pf.customer, DriftScript(&DriftCase::rows));
  std::vector<std::string> after;
  for (int run = 0; run < 3; ++run) {
    QProcess p;
    pf.Start(p, {"AUTO"});
    ASSERT_TRUE(p.waitForFinished(180000)) << "AUTO run " << run << " did not close by itself";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(OrderedExtract(pf.customer), OrderedExtract(pf.reference)) << "after run " << run;
    if (run == 0)
      for (const DriftCase& d : DriftCases()) {
        // Each case brings its own query and the text its output must contain. They are asked
        // after the first run only; the later runs are held to the unchanged structure.
        const std::string out = Isql(pf.customer, d.check);
        EXPECT_NE(out.find(d.expected), std::string::npos) << d.name << "\n" << out;
      }
  }
  // One row for versao.txt and one for versaoCTE.txt. Recording them at each of the three runs
  // would give six.
  const std::string rows = Isql(pf.customer, "SELECT 'ROWS=' || COUNT(*) FROM VERSAO;\n");
  EXPECT_NE(rows.find("ROWS=2"), std::string::npos) << rows << pf.Versions();
  // One more run, in this process to read its script: the header alone.
  App();
  TStatusAtualizar again(pf.dir.path, {"AUTO"});
  again.FormCreate();
  again.FormShow();
  ASSERT_TRUE(ServeUntil([&] { return again.Finalizado; }));
  again.FormDestroy();
  EXPECT_FALSE(again.Erro) << ::testing::PrintToString(again.cxErros);
  std::vector<std::string> statements;
  // Says whether the loop is inside a comment, which may span several lines. It is set before a
  // line is collected and cleared after, so the opening and closing lines are skipped too, also
  // when both are the same line.
  bool comment = false;
  for (const std::string& l : again.cxScript) {
    // Cuts the line end and trailing spaces. For a blank line find_last_not_of returns npos, and
    // npos + 1 is 0, so the result is an empty string.
    const std::string t = l.substr(0, l.find_last_not_of("\r\n ") + 1);
    if (t.rfind("/*", 0) == 0) comment = true;
    if (!comment && !t.empty()) statements.push_back(t);
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, "*/") == 0) comment = false;
  }
  // Only the session settings remain: the comparison found nothing to change. The version count
  // below must still be 2 after this fourth run.
  EXPECT_EQ(statements, (std::vector<std::string>{"SET NAMES UTF8;", "SET SQL DIALECT 3;", "SET AUTODDL ON;"}))
      << ::testing::PrintToString(again.cxScript);
  EXPECT_NE(Isql(pf.customer, "SELECT 'ROWS=' || COUNT(*) FROM VERSAO;\n").find("ROWS=2"), std::string::npos);
}

// A customer's database whose version table holds rows but lacks the sequence
// and trigger that number it: the run creates them, the sequence past the
// rows' keys, and records its version.
TEST(UpdaterRun, AutoRunOverVersionRowsWithoutTheirSequence) {
  ProgramFolder pf;
  // The trigger goes first because it uses the generator, which could not be dropped before it.
  // The rows then get their keys 1 and 2 by hand, as nothing numbers them any more.
  Isql(pf.customer, "DROP TRIGGER VERSAO_BI;\nDROP GENERATOR GEN_VERSAO_ID;\nCOMMIT;\n"
                    "INSERT INTO VERSAO (IDVERSAO, NUM_VERSAO) VALUES (1, '3.0');\n"
                    "INSERT INTO VERSAO (IDVERSAO, NUM_VERSAO) VALUES (2, '3.0');\nCOMMIT;\n");
  QProcess p;
  pf.Start(p, {"AUTO"});
  ASSERT_TRUE(p.waitForFinished(60000)) << "the AUTO run did not close by itself";
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(OrderedExtract(pf.customer), OrderedExtract(pf.reference));
  EXPECT_NE(pf.Versions().find("4.0/12/2026-02-01/08:00:00"), std::string::npos) << pf.Versions();
  // Inserted without a key, so the new trigger has to supply one. A sequence that began again at 1
  // would run into the existing rows and the insert would fail.
  const std::string next = Isql(pf.customer, "INSERT INTO VERSAO (NUM_VERSAO) VALUES ('5.0');\nCOMMIT;\n"
                                             "SELECT 'N=' || COUNT(*) FROM VERSAO;\n");
  EXPECT_EQ(next.find("Statement failed"), std::string::npos) << next;
  // Two old rows, two recorded by the run and this one make five.
  EXPECT_NE(next.find("N=5"), std::string::npos) << next;
}
