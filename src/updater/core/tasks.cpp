/*
 * Runs each procedure on a QThread of its own and brings its events to the main thread. NovaTarefa
 * lists and starts a task; run() then makes blocking calls for the start event, the end event and
 * the removal from the list, with the procedure between the first two. Whether the task or
 * PararTodas frees the object is settled once, under the list's mutex. The main thread must keep
 * handling events while a task runs, or the task stays blocked in Synchronize.
 */
#include "updater/core/tasks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

#include <algorithm>

namespace updater {

bool IsMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void Synchronize(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  // The caller sleeps until the main thread has run fn, so callers can capture their locals by
  // reference. Made from the main thread itself, this call would deadlock; hence the branch above.
  QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

TPelmoraTSP::TPelmoraTSP(TPelmoraTSPList* List, std::function<void(TPelmoraTSP*)> Proc, std::string Descricao,
                         std::string Modulo)
    : proc_(std::move(Proc)), descricao_(std::move(Descricao)), modulo_(std::move(Modulo)), list_(List) {}

TPelmoraTSP::~TPelmoraTSP() { wait(); }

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

void TPelmoraTSP::run() {
  TPelmoraTSPList* list = list_;
  try {
    SetStatus("Iniciando...");
    Synchronize([&] {
      if (list->OnInicioTSP) list->OnInicioTSP(this, list->IndexOf(this), descricao_);
    });
    // This inner try keeps a failed procedure from skipping the "Finalizado..." status and the end
    // event.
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
    // PararTodas sets the stop request under this same mutex, so both sides agree on the owner:
    // with the request seen here PararTodas frees the task, otherwise the task unlists and frees
    // itself, even if a request comes later.
    std::lock_guard<std::recursive_mutex> g(list->mutex_);
    terminado_ = isInterruptionRequested();
    freeItself = !terminado_;
  }
  Synchronize([&] { list->TarefaTerminada(this); });
  if (freeItself && QCoreApplication::instance()) {
    // Freed on the main thread once this thread has really ended.
    TPelmoraTSP* self = this;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
          self->wait();
          delete self;
        },
        Qt::QueuedConnection);
  }
}

TPelmoraTSPList::~TPelmoraTSPList() { PararTodas(); }

void TPelmoraTSPList::NovaTarefa(std::function<void(TPelmoraTSP*)> Proc, const std::string& Descricao,
                                 const std::string& Modulo) {
  TPelmoraTSP* t;
  {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    t = new TPelmoraTSP(this, std::move(Proc), Descricao, Modulo);
    Add(t);
  }
  t->start();
}

void TPelmoraTSPList::PararTodas() {
  for (;;) {
    TPelmoraTSP* t;
    {
      std::lock_guard<std::recursive_mutex> g(mutex_);
      if (items_.empty()) return;
      t = items_.front();
      t->requestInterruption();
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
      // Waits at most 5 ms at a time, because the task may be blocked in Synchronize and only
      // processEvents below lets it go on; an unlimited wait would hang both threads.
      if (t->wait(QDeadlineTimer(5))) break;
      QCoreApplication::processEvents();
    }
    if (!t) continue;
    std::lock_guard<std::recursive_mutex> g(mutex_);
    auto it = std::find(items_.begin(), items_.end(), t);
    if (it != items_.end()) {
      Delete(static_cast<int>(it - items_.begin()));
      delete t;
    }
  }
}

// Only unlists the task, without freeing it; Index must be a valid position. Callers may already
// hold the mutex, which is why it is recursive.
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
  // Compares addresses without reading the task, so PararTodas can ask about one already freed.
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
