// Our "Fazer Backup" of a database with one table of N rows (100,000 by
// default) beside `gbak -b` of the same database: the median of seven runs of
// each, taken in turn, and their ratio beside its goal (exit status 1 when
// missed). Embedded engine; scripts/bench.sh runs it.
#include <stdlib.h>

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/services.h"
#include "services/backup/backup_banco.h"

namespace fs = std::filesystem;

namespace {

// Only the status lines are kept, because LinhasStatus has to give them back; the other calls do
// nothing, which keeps window work out of the timing.
struct Tela : services::TTelaBackup {
  std::vector<std::string> l;
  void LimpaStatus() override { l.clear(); }
  void LinhaStatus(const std::string& s) override { l.push_back(s); }
  std::vector<std::string> LinhasStatus() const override { return l; }
  void Progresso(int, int) override {}
  void MostraRestauracao(bool) override {}
  void LinhaRestauracao(const std::string&) override {}
  void ProcessaEventos() override {}
};

struct Admin : app::IEmpresasBanco {
  std::vector<app::EmpresaUsuario> EmpresasDoUsuario(int) override { return {}; }
  bool ConfereSenhaAdministrador(const std::string&) override { return false; }
};

// Takes a copy, so sorting leaves the caller's vector in run order. Seven values give index 3, the
// fourth smallest; an even count would give the upper of the two middle ones, and the vector must
// not be empty.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // atoi turns text that is not a number into 0, which leaves the table empty.
  const int linhas = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string modelo = (fs::temp_directory_path() / "dunel-bench-XXXXXX").string();
  // mkdtemp writes the real name over the X's in the string's own buffer, so modelo names the new
  // folder from here on.
  if (!mkdtemp(modelo.data())) return 2;
  const fs::path pasta = modelo;
  fs::create_directories(pasta / "lock");
  // Set before the engine is first used, and inherited by isql-fb and gbak, so that all of them
  // share one lock folder.
  setenv("FIREBIRD_LOCK", (pasta / "lock").c_str(), 1);
  setenv("FIREBIRD_TMP", pasta.c_str(), 1);
  setenv("ISC_USER", "SYSDBA", 1);

  const fs::path programa = pasta / "programa", banco = programa / "DUNEL.FDB", destino = pasta / "backups";
  fs::create_directories(programa);
  fs::create_directories(destino);
  {
    platform::db::TConnectionParams p;
    p.database = banco.string();
    platform::db::TCreateOptions o;
    o.forcedWrites = false;
    platform::db::CreateDatabase(p, o);
    // Filled by isql-fb in one block: the rows need not travel one by one.
    const fs::path script = pasta / "linhas.sql";
    // The block's body contains semicolons, so SET TERM makes ^ the terminator around it. Row 10
    // becomes 'CLIENTE 10', 15.00 and 2015-01-11; the dates start over after 3650 rows.
    std::ofstream(script) << "CREATE TABLE CLIENTE_BENCH (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), "
                             "CIDADE VARCHAR(40), VALOR NUMERIC(15,2), DATA DATE);\nCOMMIT;\nSET TERM ^ ;\n"
                             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < "
                          << linhas
                          << ") DO BEGIN INSERT INTO CLIENTE_BENCH VALUES (:I, 'CLIENTE ' || :I, 'SAO PAULO', "
                             ":I * 1.5, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01')); I = I + 1; END END^\n"
                             "SET TERM ; ^\nCOMMIT;\n";
    const std::string cmd = "isql-fb -q -user SYSDBA -i '" + script.string() + "' '" + banco.string() + "'";
    if (std::system(cmd.c_str()) != 0) return 1;
  }
  std::ofstream(programa / "zerivuzozav.ini") << "[ConfiguracaoLocal]\r\nSERVIDOR=\r\nCaminhoBanco=DUNEL.FDB\r\n";

  using relogio = std::chrono::steady_clock;
  std::vector<double> nosso, gbak;
  for (int i = 0; i < 7; ++i) {
    // Each run starts with an empty destination, and the clearing stays outside the measured time.
    for (const auto& e : fs::directory_iterator(destino)) fs::remove_all(e.path());
    app::ScriptedAskInform ai;
    Tela tela;
    Admin admin;
    services::TBackupBancoLogic l(programa, {}, ai, admin, tela);
    l.SetLocal(destino.string());
    // Only FazerBackup is timed, not building the objects. The run number is passed as the minute,
    // so the seven backups carry times from 00:00 to 00:06.
    const auto t0 = relogio::now();
    const bool ok = l.FazerBackup(QDateTime(QDate(2024, 1, 1), QTime(0, i)));
    nosso.push_back(std::chrono::duration<double, std::milli>(relogio::now() - t0).count());
    if (!ok) {
      std::fprintf(stderr, "backup failed: %s\n", ai.registros.empty() ? "" : ai.registros.back().detalhes.c_str());
      return 1;
    }
    const fs::path fbk = pasta / "gbak.fbk";
    // Removed before the clock starts, so that gbak writes a new file each time; on the first run
    // there is nothing to remove and that is no error.
    fs::remove(fbk);
    const std::string cmd = "gbak -b -g -user SYSDBA '" + banco.string() + "' '" + fbk.string() + "'";
    // This time includes starting the shell and the gbak process. The -g option keeps gbak from
    // collecting garbage during the backup.
    const auto t1 = relogio::now();
    if (std::system(cmd.c_str()) != 0) return 1;
    gbak.push_back(std::chrono::duration<double, std::milli>(relogio::now() - t1).count());
  }
  // With medians of 105 and 100 ms the ratio is 1.05, which prints ok and exits with 0; 115
  // against 100 gives 1.15, FAIL and 1.
  const double a = Mediana(nosso), b = Mediana(gbak), meta = 1.1;
  std::printf("rows %d\nours (engine backup + package) %.1f ms\ngbak -b %.1f ms\nratio %.2f  %s (goal <= %.1fx)\n",
              linhas, a, b, a / b, a / b <= meta ? "ok" : "FAIL", meta);
  // The engine is shut down before the folder goes, since its lock files and the database live
  // there.
  platform::db::ShutdownEngine();
  fs::remove_all(pasta);
  return a / b <= meta ? 0 : 1;
}
