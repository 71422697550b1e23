// Prints the time of a whole AUTO run of the updater (backup, both
// extractions, comparison, script, version rows) of the product's reference
// database against an empty database holding half of its tables; the median
// of repeated runs. Usage: updater_auto_bench [runs]
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "fb_test_db.h"
#include "qt_app.h"
#include "updater/core/run/status_atualizar.h"

using namespace updater_test;
namespace fs = std::filesystem;

namespace {

// Lists the user tables of `db`, views and system tables left out, one name per line of isql's
// output. ORDER BY 1 keeps the order the same from run to run, so main splits the tables into the
// same halves each time.
std::vector<std::string> Tables(const std::string& db) {
  const std::string out = Isql(db,
                               "SET HEADING OFF;\nSELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                               "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1;\n");
  std::vector<std::string> t;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    // Spaces and carriage returns go first, so a line of nothing but padding becomes empty and is
    // dropped below.
    line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\r'; }), line.end());
    if (!line.empty()) t.push_back(line);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  // Three runs by default. Text that is not a number reads as 0 and, like a negative count, is
  // raised to 1, so `ms` is never empty when the median is taken.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  App();
  const std::string reference = std::string(DUNEL_BIN_DIR) + "/BaseNova/BANCO.GDB";
  std::vector<double> ms;
  size_t tables = 0;
  for (int i = 0; i < runs; ++i) {
    test_support::TempDir dir;
    fs::create_directories(dir.path + "/BaseNova");
    fs::create_directories(dir.path + "/Dados");
    fs::copy_file(reference, dir.path + "/BaseNova/BANCO.GDB");
    const std::string customer = dir.path + "/Dados/DUNEL.FDB";
    // The customer's database starts as a copy of the reference, so the tables that stay differ
    // from it only in their rows.
    fs::copy_file(reference, customer);
    const std::vector<std::string> all = Tables(customer);
    tables = all.size();
    // Even positions are emptied and odd ones dropped: of five tables, 0, 2 and 4 stay without
    // rows while 1 and 3 go. Each statement has its own commit.
    std::string half;
    for (size_t k = 0; k < all.size(); ++k)
      half += (k % 2 ? "DROP TABLE \"" : "DELETE FROM \"") + all[k] + "\";\nCOMMIT;\n";
    Isql(customer, half);
    dir.Write("zerivuzozav.ini", "[ConfiguracaoLocal]\r\nSERVIDOR=\r\nCaminhoBanco=Dados/DUNEL.FDB\r\n");
    dir.Write("versaoCTE.txt", "[Controle]\r\nSVN=1\r\nversao=4.0\r\nRelease=1\r\nData_Compilacao=01/02/2026 08:00:00\r\n");
    updater::TStatusAtualizar run(dir.path, {"AUTO"});
    // Creation stays outside the measured time; the clock starts just before FormShow.
    run.FormCreate();
    QElapsedTimer t;
    t.start();
    run.FormShow();
    while (!run.Finalizado && t.elapsed() < 600000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Taken before FormDestroy, so closing down is not counted.
    const double elapsed = static_cast<double>(t.nsecsElapsed()) / 1e6;
    run.FormDestroy();
    // A run still unfinished after 600 seconds counts as failed too, and no median is printed from
    // the runs before it.
    if (!run.Finalizado || run.Erro) {
      std::fprintf(stderr, "the AUTO run failed\n");
      for (const auto& e : run.cxErros) std::fprintf(stderr, "%s\n", e.c_str());
      return 1;
    }
    ms.push_back(elapsed);
  }
  // With the times in order, the element at size / 2 is the median: index 1 of three runs, and the
  // upper of the two middle ones, index 2, of four.
  std::sort(ms.begin(), ms.end());
  std::printf("AUTO run of the reference database (%zu tables) against an empty database with half of them: "
              "%.0f ms (median of %d)\n",
              tables, ms[ms.size() / 2], runs);
  return 0;
}
