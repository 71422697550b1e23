/*
 * Runs a long job on its own thread while the calling thread loops over the lines it sends. Both
 * share a queue and an end flag under one mutex, and an exception of the job waits in `erro` until
 * the join.
 */
#include "services/backup/backup_segundo_plano.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace services {

void RodaEmSegundoPlano(const std::function<void(const TEnviaLinha&)>& trabalho,
                        const std::function<void(const std::string&)>& aoReceber,
                        const std::function<void()>& processaEventos) {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::string> linhas;
  bool fim = false;
  std::exception_ptr erro;

  std::thread t([&] {
    try {
      trabalho([&](const std::string& l) {
        std::lock_guard<std::mutex> g(m);
        linhas.push_back(l);
        cv.notify_one();
      });
    } catch (...) {
      erro = std::current_exception();
    }
    std::lock_guard<std::mutex> g(m);
    fim = true;
    cv.notify_one();
  });

  for (;;) {
    std::deque<std::string> lote;
    bool acabou = false;
    {
      std::unique_lock<std::mutex> g(m);
      // The 30 ms limit lets window events run even while the job is silent.
      cv.wait_for(g, std::chrono::milliseconds(30), [&] { return fim || !linhas.empty(); });
      // Swapping frees the lock before the callbacks run, so the job can go on writing.
      lote.swap(linhas);
      acabou = fim;
    }
    for (const std::string& l : lote) {
      if (aoReceber) aoReceber(l);
      if (processaEventos) processaEventos();
    }
    if (processaEventos) processaEventos();
    if (acabou) {
      std::lock_guard<std::mutex> g(m);
      if (linhas.empty()) break;
    }
  }
  t.join();
  if (erro) std::rethrow_exception(erro);
}

}  // namespace services
