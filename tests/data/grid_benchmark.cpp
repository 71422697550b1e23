// Benchmark (not a test): the time to show the first page of a 100,000-row
// customer list through the grid model, and the memory it takes.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "data/reference_db.h"
#include "platform/db/dataset.h"
#include "platform/db/grid_model.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "support/fake_authority/process.h"

namespace {

// Measures what the grid costs on a long customer list. It fills a temporary database through one
// connection, then on a second one times opening the sorted query and reading 40 lines through the
// model, and after that fetching the remainder. Memory is the growth in this process's resident
// size, read from /proc, so it works on Linux only and counts as 0 if the entry is absent.
long RssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0, hence an empty list.
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string dir = test_support::MakeTempFolder("dunel-bench");
  std::filesystem::create_directories(dir + "/lock");
  // Set ahead of the first database call, because the engine takes these from the environment.
  setenv("FIREBIRD_LOCK", (dir + "/lock/").c_str(), 1);
  setenv("FIREBIRD_TMP", dir.c_str(), 1);
  setenv("ISC_USER", "SYSDBA", 1);
  const char* src = std::getenv("DUNEL_SOURCE_DIR");
  std::string resources = std::string(src ? src : DUNEL_SOURCE) + "/resources";
  {
    platform::db::TConnectionParams p;
    p.database = dir + "/bench.fdb";
    platform::db::TCreateOptions o;
    // Speeds up loading; durability does not matter for a folder deleted at the end.
    o.forcedWrites = false;
    platform::db::CreateDatabase(p, o);
    platform::db::TDatabase db(p);
    data::LoadSchema(resources, db);
    auto& tr = db.DefaultTransaction();
    // One transaction and one statement serve all the rows; only the parameters change.
    tr.Run([&] {
      platform::db::TQuery ins(tr, "INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, CIDRES_CLI, CNPJ_CLI) "
                                   "VALUES (:C, 'J', :N, 'São Paulo', '11.222.333/0001-81')");
      for (int i = 1; i <= rows; ++i) {
        ins.ParamByName("C") = i;
        ins.ParamByName("N") = "CLIENTE DE TESTE NÚMERO " + std::to_string(i);
        ins.ExecSQL();
      }
    });
    db.Close();

    platform::db::TDatabase view(p);
    long before = RssKb();
    // The clock covers building the dataset and model as well as the sort.
    auto t0 = std::chrono::steady_clock::now();
    platform::db::TDataSet ds(view.DefaultTransaction(),
                              "SELECT COD_CLI, NOME_CLI, CIDRES_CLI, CNPJ_CLI FROM CLIENTE ORDER BY NOME_CLI");
    platform::db::TDataSetGridModel model(ds, {{"COD_CLI", " Código "}, {"NOME_CLI", " Nome"},
                                               {"CIDRES_CLI", "Cidade"}, {"CNPJ_CLI", "CNPJ/CPF"}});
    ds.Open();
    // What a grid of 40 visible lines asks for its first page.
    for (int r = 0; r < 40 && r < model.rowCount(); ++r)
      for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(r, c));
    auto t1 = std::chrono::steady_clock::now();
    long after = RssKb();
    std::printf("first page of %d customers: %.1f ms, %d rows read, memory +%ld KiB\n", rows,
                std::chrono::duration<double, std::milli>(t1 - t0).count(), model.rowCount(), after - before);
    auto t2 = std::chrono::steady_clock::now();
    ds.FetchAll();
    auto t3 = std::chrono::steady_clock::now();
    // The time is for the rows after the first page, but the memory is counted from before it.
    std::printf("whole list for comparison: %.1f ms, %d rows, memory +%ld KiB\n",
                std::chrono::duration<double, std::milli>(t3 - t2).count(), ds.RecordCount(), RssKb() - before);
  }
  // Comes after the block above has destroyed the connections, and before the folder holding the
  // database is removed.
  platform::db::ShutdownEngine();
  std::filesystem::remove_all(dir);
  return 0;
}
