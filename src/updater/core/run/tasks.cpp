#include "updater/core/run/tasks.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>

namespace updater {

bool IsMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

namespace {
// The main thread looks at the hand-over queue every millisecond: a worker
// never posts into Qt's own queues, whose locks the thread checkers cannot see.
void EnsurePump() {
  static QTimer* pump = nullptr;
  QCoreApplication* app = QCoreApplication::instance();
  if (pump || !app || !IsMainThread()) return;
  pump = new QTimer(app);
  pump->setInterval(1);
  QObject::connect(pump, &QTimer::timeout, [] { ServeSynchronizedCalls(); });
  pump->start();
}
}  // namespace

namespace {

// Calls handed from worker threads to the main thread. The queue has a lock of
// its own, so every hand-over between the threads goes through one lock that
// the thread checkers see; the main thread serves it from a short timer and
// from every wait of its own.
struct Job {
  std::function<void()> fn;
  bool awaited = false;
  bool done = false;
  std::exception_ptr error;
};
std::mutex gJobsMutex;
std::condition_variable gJobsDone;
std::deque<std::shared_ptr<Job>> gJobs;

void Post(const std::shared_ptr<Job>& job) {
  {
    std::lock_guard<std::mutex> g(gJobsMutex);
    gJobs.push_back(job);
  }
}

}  // namespace

void ServeSynchronizedCalls() {
  if (!IsMainThread()) return;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard<std::mutex> g(gJobsMutex);
      if (gJobs.empty()) return;
      job = std::move(gJobs.front());
      gJobs.pop_front();
    }
    std::exception_ptr e;
    try {
      job->fn();
    } catch (...) {
      e = std::current_exception();
    }
    if (job->awaited) {
      std::lock_guard<std::mutex> g(gJobsMutex);
      job->error = e;
      job->done = true;
    }
    gJobsDone.notify_all();
  }
}

void Synchronize(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  auto job = std::make_shared<Job>();
  job->fn = [&fn] { fn(); };
  job->awaited = true;
  Post(job);
  std::unique_lock<std::mutex> lk(gJobsMutex);
  gJobsDone.wait(lk, [&] { return job->done; });
  if (job->error) std::rethrow_exception(job->error);
}

TPelmoraTSP::TPelmoraTSP(TPelmoraTSPList* List, std::function<void(TPelmoraTSP*)> Proc, std::string Descricao,
                         std::string Modulo)
    : proc_(std::move(Proc)), descricao_(std::move(Descricao)), modulo_(std::move(Modulo)), list_(List) {}

TPelmoraTSP::~TPelmoraTSP() { Join(); }

void TPelmoraTSP::Start() {
  thread_ = std::thread([this] {
    Run();
    ended_ = true;
  });
}

void TPelmoraTSP::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

std::string TPelmoraTSP::Status() const {
  std::lock_guard<std::mutex> g(statusMutex_);
  return status_;
}

void TPelmoraTSP::SetStatus(const std::string& s) {
  std::lock_guard<std::mutex> g(statusMutex_);
  status_ = s;
}

void TPelmoraTSP::Progresso(int iProgresso, const std::string& sStatus) {
  TPelmoraTSPList* list = list_;
  Synchronize([&] {
    if (list->OnProgresso) list->OnProgresso(this, list->IndexOf(this), descricao_, sStatus, iProgresso);
  });
}

void TPelmoraTSP::Run() {
  TPelmoraTSPList* list = list_;
  try {
    SetStatus("Iniciando...");
    Synchronize([&] {
      if (list->OnInicioTSP) list->OnInicioTSP(this, list->IndexOf(this), descricao_);
    });
    try {
      if (proc_) proc_(this);
    } catch (...) {
      // reporting a failure is the procedure's business
    }
    SetStatus("Finalizado...");
    Synchronize([&] {
      if (list->OnFimTSP) list->OnFimTSP(this, list->IndexOf(this), descricao_);
    });
  } catch (...) {
  }
  bool freeItself;
  {
    std::lock_guard<std::recursive_mutex> g(list->mutex_);
    terminado_ = stop_;
    freeItself = !terminado_;
  }
  Synchronize([&] { list->TarefaTerminada(this); });
  if (freeItself && QCoreApplication::instance()) {
    // Freed on the main thread once this thread has really ended.
    TPelmoraTSP* self = this;
    auto job = std::make_shared<Job>();
    job->fn = [self] {
      self->Join();
      delete self;
    };
    Post(job);
  }
}

TPelmoraTSPList::TPelmoraTSPList() { EnsurePump(); }

TPelmoraTSPList::~TPelmoraTSPList() { PararTodas(); }

void TPelmoraTSPList::NovaTarefa(std::function<void(TPelmoraTSP*)> Proc, const std::string& Descricao,
                                 const std::string& Modulo) {
  TPelmoraTSP* t;
  {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    t = new TPelmoraTSP(this, std::move(Proc), Descricao, Modulo);
    Add(t);
  }
  t->Start();
}

void TPelmoraTSPList::PararTodas() {
  for (;;) {
    TPelmoraTSP* t;
    {
      std::lock_guard<std::recursive_mutex> g(mutex_);
      if (items_.empty()) return;
      t = items_.front();
      t->RequestStop();
    }
    // The task's stop request was set under the lock, so it stays listed and
    // is ours to free; keep serving its synchronised calls while it ends.
    // A task that read no stop request takes itself out and frees itself
    // inside processEvents; once it is no longer listed it is not touched.
    for (;;) {
      if (IndexOf(t) < 0) {
        t = nullptr;
        break;
      }
      if (t->Ended()) break;
      ServeSynchronizedCalls();
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!t) continue;
    std::lock_guard<std::recursive_mutex> g(mutex_);
    auto it = std::find(items_.begin(), items_.end(), t);
    if (it != items_.end()) {
      Delete(static_cast<int>(it - items_.begin()));
      t->Join();
      delete t;
    }
  }
}

void TPelmoraTSPList::Delete(int Index) {
  {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    items_.erase(items_.begin() + Index);
  }
  DoChangeCount();
}

void TPelmoraTSPList::Add(TPelmoraTSP* Item) {
  {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    items_.push_back(Item);
  }
  DoChangeCount();
}

int TPelmoraTSPList::Count() {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return static_cast<int>(items_.size());
}

int TPelmoraTSPList::IndexOf(TPelmoraTSP* t) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  auto it = std::find(items_.begin(), items_.end(), t);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TPelmoraTSPList::DoChangeCount() {
  if (OnChangeCount) OnChangeCount(this, Count());
}

void TPelmoraTSPList::TarefaTerminada(TPelmoraTSP* t) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  if (t->Terminado()) return;  // PararTodas frees and removes it
  auto it = std::find(items_.begin(), items_.end(), t);
  if (it != items_.end()) Delete(static_cast<int>(it - items_.begin()));
}

void TPelmoraStringList::Adicionar(const std::string& Str) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  items_.push_back(Str);
}

void TPelmoraStringList::Clear() {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  items_.clear();
}

}  // namespace updater
