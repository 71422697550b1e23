// One workstation of the next-code test: takes `count` new customer codes on
// the database at `address` (credentials from ISC_USER / ISC_PASSWORD) once
// the file `go` exists, and prints each code it got.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include <unistd.h>

#include "data/dm.h"
#include "scripted_ui.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: data_codes_worker <address> <count> <go file>\n";
    return 2;
  }
  data_test::ScriptedUI ui;
  int rc = 0;
  try {
    data::TDM dm(std::filesystem::temp_directory_path().string(), ui);
    dm.Conectar(platform::db::TConnectionParams::FromAddress(argv[1]));
    platform::db::TDataSet ds(dm.TRPrinc(), "SELECT COD_CLI, NOME_CLI, FJ_CLI FROM CLIENTE WHERE COD_CLI < 0");
    ds.SetUpdateTable("CLIENTE", {"COD_CLI"});
    dm.ChaveNova(ds, "CLIENTE", "COD_CLI");
    ds.Open();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(argv[3]) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int count = std::stoi(argv[2]);
    for (int i = 0; i < count; ++i) {
      ds.Append();
      ds.SetField("NOME_CLI", "CLIENTE " + std::to_string(getpid()) + "-" + std::to_string(i));
      ds.SetField("FJ_CLI", "J");
      ds.Post();
      std::cout << ds.FieldByName("COD_CLI").AsInteger() << "\n";
    }
    ds.Close();
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    rc = 1;
  }
  for (auto& s : ui.shown) std::cerr << "shown: " << s << "\n";
  if (!ui.shown.empty()) rc = 1;
  platform::db::ShutdownEngine();
  return rc;
}
