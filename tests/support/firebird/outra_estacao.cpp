// Another workstation for the tests of several workstations: a program of its
// own holding connections to a database until it is stopped (at most five
// minutes). Arguments: the address ("host/port:path" or a path) and how many
// connections; the password comes from ISC_PASSWORD. Prints "conectado" once
// every connection is open.
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/db/connection.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QCoreApplication app(argc, argv);
  const int n = argc > 2 ? std::atoi(argv[2]) : 1;
  std::vector<std::unique_ptr<platform::db::TDatabase>> conexoes;
  try {
    for (int i = 0; i < n; ++i) {
      conexoes.push_back(std::make_unique<platform::db::TDatabase>(platform::db::TConnectionParams::FromAddress(argv[1])));
      conexoes.back()->Open();
    }
  } catch (const std::exception& e) {
    std::printf("erro: %s\n", e.what());
    return 1;
  }
  std::printf("conectado\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::minutes(5));
  return 0;
}
