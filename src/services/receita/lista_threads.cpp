/*
 * Runs jobs on worker threads and lets them call into the main thread without a deadlock when they
 * are stopped. A worker whose job ends reports to Terminou, which moves it to the finished set,
 * and Recolhe joins it on a later call. Remover and TerminarTodos instead unlist the worker, raise
 * its stop flag and join it with FLock free, since an ending worker needs that lock. The flag
 * interrupts nothing: the join lasts until the job returns.
 */
#include "services/receita/lista_threads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace services {

namespace {
thread_local TMyThread* tCorrente = nullptr;
}

TMyThread::TMyThread(std::function<void()> proc, TListaMultiThread* lista) : FProc(std::move(proc)), FLista(lista) {}

TMyThread::~TMyThread() { WaitFor(); }

void TMyThread::WaitFor() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TMyThread::Start() { thread_ = std::thread([this] { Execute(); }); }

void TMyThread::Execute() {
  tCorrente = this;
  // An exception leaving the function of a std::thread would call std::terminate.
  try {
    if (FProc) FProc();
  } catch (...) {
    // The job reports its own failures through the window.
  }
  tCorrente = nullptr;
  FLista->Terminou(this);
}

TListaMultiThread::~TListaMultiThread() { TerminarTodos(); }

// Runs on whichever thread changed the list, an ending worker's included. FOnStatus is called with
// FLock free, so it may call Count without locking the mutex twice.
void TListaMultiThread::Notifica() {
  if (!FOnStatus) return;
  int n;
  {
    std::lock_guard<std::mutex> g(FLock);
    n = static_cast<int>(itens_.size());
  }
  FOnStatus(*this, n);
}

void TListaMultiThread::Recolhe() {
  std::vector<std::unique_ptr<TMyThread>> fim;
  {
    std::lock_guard<std::mutex> g(FLock);
    fim.swap(terminados_);
  }
  fim.clear();  // joins: these have left their job and the list already
}

void TListaMultiThread::Start(const std::vector<std::function<void()>>& jobs, int ultimo) {
  Recolhe();
  // ultimo is an inclusive index, cut to the size of jobs: with three jobs, 1 starts two, 9 starts
  // three and -1 none.
  for (int i = 0; i <= ultimo && i < static_cast<int>(jobs.size()); ++i) {
    {
      std::lock_guard<std::mutex> g(FLock);
      auto t = std::make_unique<TMyThread>(jobs[i], this);
      TMyThread* p = t.get();
      itens_.push_back(std::move(t));
      // Started under the lock, so the worker cannot look itself up before it is listed.
      p->Start();
    }
    Notifica();
  }
}

void TListaMultiThread::Terminou(TMyThread* t) {
  // Stays false when Remover or TerminarTodos took the worker out first; that caller owns it and
  // gives the notice.
  bool meu = false;
  {
    std::lock_guard<std::mutex> g(FLock);
    auto it = std::find_if(itens_.begin(), itens_.end(), [t](const auto& p) { return p.get() == t; });
    if (it != itens_.end()) {
      // Ended on its own: it leaves the list and is freed by the list's next call.
      terminados_.push_back(std::move(*it));
      itens_.erase(it);
      meu = true;
    }
  }
  if (meu) Notifica();
}

void TListaMultiThread::Remover(int Index) {
  std::unique_ptr<TMyThread> t;
  try {
    {
      std::lock_guard<std::mutex> g(FLock);
      if (Index < 0 || Index >= static_cast<int>(itens_.size())) return;
      t = std::move(itens_[Index]);
      itens_.erase(itens_.begin() + Index);
      t->Terminate();
    }
    t.reset();  // waits outside the lock
    Notifica();
  } catch (...) {
  }
  Recolhe();
}

void TListaMultiThread::TerminarTodos() {
  std::vector<std::unique_ptr<TMyThread>> todos;
  {
    std::lock_guard<std::mutex> g(FLock);
    todos.swap(itens_);
    for (auto& t : todos) t->Terminate();
  }
  while (!todos.empty()) {
    todos.pop_back();  // last first; each waits for its job
    Notifica();
  }
  Recolhe();
}

int TListaMultiThread::Count() {
  std::lock_guard<std::mutex> g(FLock);
  return static_cast<int>(itens_.size());
}

TListaMultiThread& ListaThreads() {
  static TListaMultiThread lista;
  return lista;
}

bool Sincronizar(const std::function<void()>& f, const std::atomic<bool>* parar) {
  auto parando = [&] { return (tCorrente && tCorrente->Terminated()) || (parar && *parar); };
  TMyThread* eu = tCorrente;
  QCoreApplication* app = QCoreApplication::instance();
  // On the main thread, queueing and then waiting would hang, as only that thread runs the queued
  // call.
  if (!eu || !app || QThread::currentThread() == app->thread()) {
    if (parar && *parar) return false;
    f();
    return true;
  }
  if (parando()) return false;
  struct TEstado {
    std::mutex m;
    std::condition_variable cv;
    enum { pendente, rodando, feito, abandonado } s = pendente;
  };
  // Shared by both threads, because an abandoned call can still sit in the event queue after this
  // function returned.
  auto st = std::make_shared<TEstado>();
  QMetaObject::invokeMethod(
      app,
      [st, f] {
        {
          std::lock_guard<std::mutex> g(st->m);
          if (st->s == TEstado::abandonado) return;
          st->s = TEstado::rodando;
        }
        f();
        {
          std::lock_guard<std::mutex> g(st->m);
          st->s = TEstado::feito;
        }
        st->cv.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lk(st->m);
  for (;;) {
    if (st->s == TEstado::feito) return true;
    // Only a pending call is given up: once running, f may use objects on this worker's stack, so
    // the worker stays.
    if (st->s == TEstado::pendente && parando()) {
      // The main thread may be waiting for this worker: never block it.
      st->s = TEstado::abandonado;
      return false;
    }
    // Raising a stop flag does not signal cv, so the wait wakes every 10 ms to read the flags.
    st->cv.wait_for(lk, std::chrono::milliseconds(10));
  }
}

}  // namespace services
