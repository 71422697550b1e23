// Task threads: notifications on the main thread, self-freeing, stopping all,
// and the locked string list. Also built under ThreadSanitizer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "updater/core/run/tasks.h"

using namespace updater;

namespace {

// The first test to call this creates the one application object Qt allows, or takes one that
// already exists. It is never deleted, and argc and argv are static because QCoreApplication keeps
// references to them for its whole life.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "updater_tasks";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return *app;
}

// Serves the main thread's queue until `done` or the time runs out.
template <typename F>
bool ServeUntil(F done, int ms = 60000) {
  // Calls queued to the main thread only run while it processes events, so a test waits here
  // rather than sleeping. The condition is read once more on return, so one met in the last pass
  // still counts.
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// Held by a task's procedure, which goes with the task: expired once the task is freed.
struct Testemunha {
  std::shared_ptr<int> viva = std::make_shared<int>();
  // Built from viva, so it must stay declared after it.
  std::weak_ptr<int> tarefa = viva;
  // The procedure to hand the task, holding the witness; ours is let go.
  std::function<void(TPelmoraTSP*)> Segura(std::function<void(TPelmoraTSP*)> proc) {
    // The move leaves the procedure and its copies as the only owners of viva, so the weak pointer
    // expires when the last copy is destroyed. A witness therefore serves one task: a second call
    // would hand over an empty pointer.
    return [proc = std::move(proc), viva = std::move(viva)](TPelmoraTSP* t) { proc(t); };
  }
  bool Liberada() const { return tarefa.expired(); }
};

struct Recorder {
  // Has no lock, as the handlers that append to it are expected on the main thread.
  std::vector<std::string> events;
  std::vector<int> counts;
  std::atomic<bool> ended{false};
  // The handlers keep a pointer to this recorder, so it must be alive for as long as the list can
  // still call them.
  void Bind(TPelmoraTSPList& l) {
    l.OnInicioTSP = [this](TPelmoraTSP*, int i, const std::string& d) {
      EXPECT_TRUE(IsMainThread());
      events.push_back("inicio " + d + " " + std::to_string(i));
    };
    l.OnFimTSP = [this](TPelmoraTSP* t, int i, const std::string& d) {
      EXPECT_TRUE(IsMainThread());
      events.push_back("fim " + d + " " + std::to_string(i) + " " + t->Status());
      ended = true;
    };
    l.OnProgresso = [this](TPelmoraTSP*, int, const std::string&, const std::string& s, int p) {
      EXPECT_TRUE(IsMainThread());
      events.push_back("progresso " + s + " " + std::to_string(p));
    };
    l.OnChangeCount = [this](TPelmoraTSPList*, int c) { counts.push_back(c); };
  }
};

}  // namespace

TEST(UpdaterTasks, TaskReportsOnTheMainThreadAndFreesItself) {
  App();
  TPelmoraTSPList list;
  Recorder r;
  r.Bind(list);
  Testemunha w;
  list.NovaTarefa(w.Segura([](TPelmoraTSP* t) { t->Progresso(50, "metade"); }), "Backup", "Teste");
  // Waits for both conditions, so the test does not depend on whether the end notice or the
  // removal from the list comes first.
  ASSERT_TRUE(ServeUntil([&] { return list.Count() == 0 && r.ended; }));
  EXPECT_EQ(r.events, (std::vector<std::string>{"inicio Backup 0", "progresso metade 50", "fim Backup 0 Finalizado..."}));
  EXPECT_EQ(r.counts, (std::vector<int>{1, 0}));  // appended, then removed
  EXPECT_TRUE(ServeUntil([&] { return w.Liberada(); }));  // the ended task frees itself
}

TEST(UpdaterTasks, AFailingProcedureStillEnds) {
  App();
  TPelmoraTSPList list;
  Recorder r;
  r.Bind(list);
  Testemunha w;
  list.NovaTarefa(w.Segura([](TPelmoraTSP*) { throw std::runtime_error("falhou"); }), "Falha", "Teste");
  ASSERT_TRUE(ServeUntil([&] { return list.Count() == 0 && r.ended; }));
  // The exception stays inside the task: its last event has the same status text as a normal end.
  EXPECT_EQ(r.events.back(), "fim Falha 0 Finalizado...");
  EXPECT_TRUE(ServeUntil([&] { return w.Liberada(); }));
}

TEST(UpdaterTasks, StopAllWaitsWhileServingTheTasksCalls) {
  App();
  TPelmoraTSPList list;
  Recorder r;
  r.Bind(list);
  EXPECT_EQ(list.Count(), 0);
  list.PararTodas();  // an empty list returns at once
  std::atomic<int> steps{0};
  std::atomic<bool> started{false};
  // One task watches the stop request, one never does: PararTodas waits for both.
  Testemunha vigia, teimosa;
  list.NovaTarefa(
      vigia.Segura([&](TPelmoraTSP* t) {
        started = true;
        // Ends only on a stop request, so the test would hang if PararTodas did not make one.
        while (!t->StopRequested()) {
          t->Progresso(++steps, "aguarde");
        }
      }),
      "Vigia", "Teste");
  list.NovaTarefa(
      teimosa.Segura([&](TPelmoraTSP* t) {
        // Ignores the request and runs for at least 40 ms (20 rounds of 2 ms), so PararTodas has
        // something to wait for.
        for (int i = 0; i < 20; ++i) {
          t->Progresso(i, "sem parar");
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      }),
      "Teimosa", "Teste");
  // Makes sure the first task is well inside its loop before the stop; a task stopped before it
  // ran would prove little.
  ASSERT_TRUE(ServeUntil([&] { return started.load() && steps > 3; }));
  list.PararTodas();
  // No ServeUntil comes between, so PararTodas itself must have emptied the list and let both end
  // handlers run before returning.
  EXPECT_EQ(list.Count(), 0);
  int fins = 0;
  for (const auto& e : r.events) fins += e.rfind("fim ", 0) == 0;
  EXPECT_EQ(fins, 2);
  EXPECT_TRUE(ServeUntil([&] { return vigia.Liberada() && teimosa.Liberada(); }));
}

TEST(UpdaterTasks, SilentWithoutHandlersAndLockedStrings) {
  App();
  Testemunha w;
  {
    // The list has no handlers and is destroyed at the end of this block, before the witness is
    // checked below.
    TPelmoraTSPList list;
    std::atomic<bool> ran{false};
    list.NovaTarefa(w.Segura([&](TPelmoraTSP*) { ran = true; }), "x", "y");
    ASSERT_TRUE(ServeUntil([&] { return ran.load() && list.Count() == 0; }));
  }
  TPelmoraStringList s;
  std::vector<std::thread> ts;
  for (int k = 0; k < 4; ++k)
    ts.emplace_back([&s, k] {
      for (int i = 0; i < 250; ++i) s.Adicionar(std::to_string(k));
    });
  for (auto& t : ts) t.join();
  s.Lock();
  // Count() is called while this thread holds the lock, so it must not block on it. Four threads
  // adding 250 strings each give 1000; a lost append would show as less.
  EXPECT_EQ(s.Count(), 1000);
  s.Unlock();
  s.Clear();
  EXPECT_EQ(s.Count(), 0);
  EXPECT_TRUE(ServeUntil([&] { return w.Liberada(); }));
}
