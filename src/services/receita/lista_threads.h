#pragma once
// TListaMultiThread: the process-wide list of worker threads (TMyThread) of
// the company-registry lookups. FLock guards the list; exactly one party frees
// a worker: the list when it stops it, or the worker itself (handed to the
// list's finished set, joined at the next call) when its job ends on its own.
// Nobody waits for a worker while holding FLock.
//
// A job reaches the main thread only through Sincronizar(), which runs the
// call there while the worker waits; once the worker is being stopped, calls
// not yet begun are skipped, so a window can await its job while its own
// thread is the main thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace services {

class TListaMultiThread;

class TMyThread {
public:
  TMyThread(std::function<void()> proc, TListaMultiThread* lista);
  ~TMyThread();
  bool Terminated() const { return terminated_; }
  void Terminate() { terminated_ = true; }
  void WaitFor();

private:
  friend class TListaMultiThread;
  void Start();
  void Execute();

  std::function<void()> FProc;
  TListaMultiThread* FLista;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

class TListaMultiThread {
public:
  TListaMultiThread() = default;
  ~TListaMultiThread();  // TerminarTodos
  TListaMultiThread(const TListaMultiThread&) = delete;
  TListaMultiThread& operator=(const TListaMultiThread&) = delete;

  // After each addition or removal: the list and its count.
  std::function<void(TListaMultiThread&, int)> FOnStatus;

  // One worker for each of jobs[0..ultimo].
  void Start(const std::vector<std::function<void()>>& jobs, int ultimo);
  void Start(std::function<void()> job) { Start({std::move(job)}, 0); }
  void Remover(int Index);
  void TerminarTodos();
  int Count();

private:
  friend class TMyThread;
  void Terminou(TMyThread* t);  // a worker whose job ended on its own
  void Notifica();
  void Recolhe();  // joins and frees the workers that ended on their own

  std::mutex FLock;
  std::vector<std::unique_ptr<TMyThread>> itens_;
  std::vector<std::unique_ptr<TMyThread>> terminados_;
};

// The process-wide list, created at start and emptied at exit.
TListaMultiThread& ListaThreads();

// From a worker: runs `f` on the main thread and waits for it; skipped when
// the worker is being stopped before the call began. Returns whether it ran.
// Outside a worker (or without an application loop) it runs `f` at once.
// `parar`, when given, skips the call the same way (a window that is closing).
bool Sincronizar(const std::function<void()>& f, const std::atomic<bool>* parar = nullptr);

}  // namespace services
