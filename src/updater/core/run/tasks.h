#pragma once
// Work on worker threads, heard about on the main thread: a task runs one
// procedure; the task list starts tasks, reports their start, end, progress
// and count on the main thread through blocking synchronised calls, and stops
// them all; the locked string list serialises its additions.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace updater {

class TPelmoraTSP;
class TPelmoraTSPList;

using TPelmoraTSPInicioFim = std::function<void(TPelmoraTSP* Sender, int Index, const std::string& Descricao)>;
using TPelmoraTSPProgresso = std::function<void(TPelmoraTSP* Sender, int Index, const std::string& Descricao,
                                                const std::string& Status, int Progresso)>;
using TPelmoraTSPCount = std::function<void(TPelmoraTSPList* Sender, int Count)>;

// Runs `fn` on the main (application) thread and waits for it; on the main
// thread it runs at once. Without an application object it runs in place.
void Synchronize(const std::function<void()>& fn);
bool IsMainThread();
// Runs the calls that workers handed to the main thread; the main thread's
// waits call it, and a queued wake-up after each hand-over.
void ServeSynchronizedCalls();

// A thread of the standard library: its start and end are seen by the thread
// checkers, so the hand-over of the task's object needs nothing else.
class TPelmoraTSP {
public:
  TPelmoraTSP(TPelmoraTSPList* List, std::function<void(TPelmoraTSP*)> Proc, std::string Descricao,
              std::string Modulo);
  ~TPelmoraTSP();
  TPelmoraTSP(const TPelmoraTSP&) = delete;
  TPelmoraTSP& operator=(const TPelmoraTSP&) = delete;

  void Start();
  void RequestStop() { stop_ = true; }
  // Whether the thread body has returned.
  bool Ended() const { return ended_; }
  void Join();

  // Raises the list's progress event on the main thread.
  void Progresso(int iProgresso, const std::string& sStatus);
  // Whether the task has been asked to stop (the procedure checks it).
  bool StopRequested() const { return stop_; }

  const std::string& Descricao() const { return descricao_; }
  const std::string& Modulo() const { return modulo_; }
  std::string Status() const;
  bool Terminado() const { return terminado_; }
  int ProgressoAtual = 0;

private:
  void Run();
  void SetStatus(const std::string& s);
  std::function<void(TPelmoraTSP*)> proc_;
  std::string descricao_, modulo_;
  TPelmoraTSPList* list_;
  mutable std::mutex statusMutex_;
  std::string status_;
  bool terminado_ = false;
  std::atomic<bool> stop_{false}, ended_{false};
  std::thread thread_;
};

class TPelmoraTSPList {
public:
  TPelmoraTSPList();
  virtual ~TPelmoraTSPList();
  TPelmoraTSPList(const TPelmoraTSPList&) = delete;
  TPelmoraTSPList& operator=(const TPelmoraTSPList&) = delete;

  void NovaTarefa(std::function<void(TPelmoraTSP*)> Proc, const std::string& Descricao,
                  const std::string& Modulo);
  // Asks every task to stop and waits for each, serving its synchronised calls meanwhile.
  void PararTodas();

  virtual void Delete(int Index);
  virtual void Add(TPelmoraTSP* Item);
  int Count();
  int IndexOf(TPelmoraTSP* t);
  void DoChangeCount();
  void Lock() { mutex_.lock(); }
  void UnLock() { mutex_.unlock(); }

  TPelmoraTSPInicioFim OnInicioTSP, OnFimTSP;
  TPelmoraTSPProgresso OnProgresso;
  TPelmoraTSPCount OnChangeCount;

private:
  friend class TPelmoraTSP;
  void TarefaTerminada(TPelmoraTSP* t);
  std::recursive_mutex mutex_;
  std::vector<TPelmoraTSP*> items_;  // not owned
};

class TPelmoraStringList {
public:
  void Adicionar(const std::string& Str);
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  // Readers that want a consistent view hold Lock/Unlock around these.
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Strings(int i) const { return items_.at(i); }
  void Clear();

private:
  std::recursive_mutex mutex_;
  std::vector<std::string> items_;
};

}  // namespace updater
