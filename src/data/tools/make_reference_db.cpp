// Build step: makes the reference database BaseNova/BANCO.GDB of the program
// folder from the project's resources. Usage: make_reference_db <resources> <target>
#include <filesystem>
#include <iostream>

#include "data/reference_db.h"
#include "platform/db/connection.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_reference_db <resources folder> <target file>\n";
    return 2;
  }
  namespace fs = std::filesystem;
  std::string target = fs::absolute(argv[2]).string();
  std::string partial = target + ".part";
  int rc = 0;
  try {
    fs::create_directories(fs::path(target).parent_path());
    fs::remove(partial);
    platform::db::TConnectionParams p;
    p.database = partial;
    data::BuildReferenceDatabase(argv[1], p, false);
    fs::rename(partial, target);  // never a half-made reference database
  } catch (const std::exception& e) {
    std::cerr << "make_reference_db: " << e.what() << "\n";
    rc = 1;
  }
  platform::db::ShutdownEngine();
  return rc;
}
