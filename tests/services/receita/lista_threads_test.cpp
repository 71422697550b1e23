// The thread list under start/stop stress (this program is built with ThreadSanitizer).
#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "services/receita/lista_threads.h"

using services::Sincronizar;
using services::TListaMultiThread;

namespace {

// Qt keeps references to argc and argv for the application's lifetime, so both are static, and the
// object is never deleted.
QCoreApplication& App() {
  static int argc = 1;
  static char nome[] = "tsan";
  static char* argv[] = {nome, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

TEST(ListaThreads, StartStopStress) {
  App();
  TListaMultiThread lista;
  std::atomic<int> status{0};
  lista.FOnStatus = [&](TListaMultiThread&, int) { ++status; };
  std::atomic<int> terminados{0};
  int noPrincipal = 0;  // touched only on the main thread, through Sincronizar
  // The fixed seed repeats the same job counts, delays and stop choices on each run; only the
  // thread interleaving varies.
  std::mt19937 rnd(7);
  for (int volta = 0; volta < 150; ++volta) {
    std::vector<std::function<void()>> jobs;
    int n = 1 + static_cast<int>(rnd() % 4);
    for (int i = 0; i < n; ++i) {
      int ms = static_cast<int>(rnd() % 3);
      // ms is copied because it dies with its loop pass, before the worker may read it.
      jobs.push_back([&, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        Sincronizar([&] { ++noPrincipal; });
        // Thrown after the synchronized increment, so such a job can raise noPrincipal but never
        // terminados.
        if (ms == 2) throw std::runtime_error("swallowed");
        ++terminados;
      });
    }
    lista.Start(jobs, n - 1);
    switch (rnd() % 4) {
      case 0: lista.Remover(0); break;
      case 1: lista.Remover(lista.Count() - 1); break;
      case 2: lista.TerminarTodos(); break;
      default:
        for (int k = 0; k < 3; ++k) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QCoreApplication::processEvents();
  }
  lista.TerminarTodos();
  EXPECT_EQ(lista.Count(), 0);
  EXPECT_GT(status.load(), 0);
  // Only an upper bound: n is at most 1 + 3 = 4 per round, and a job stopped early may never reach
  // its increment.
  EXPECT_LE(noPrincipal, 150 * 4);
}

TEST(ListaThreads, WorkersThatEndAloneLeaveTheList) {
  App();
  TListaMultiThread lista;
  std::atomic<int> feitos{0};
  std::vector<std::function<void()>> jobs(8, [&] { ++feitos; });
  lista.Start(jobs, 7);
  auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // No events are processed here, and the jobs need none since they never call Sincronizar; the
  // deadline turns a stuck worker into a failure.
  while (lista.Count() > 0 && std::chrono::steady_clock::now() < fim)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(lista.Count(), 0);
  EXPECT_EQ(feitos.load(), 8);
}

}  // namespace
