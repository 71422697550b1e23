#pragma once
// Work that locks a row (a numbering, say) done in a fresh transaction and
// done again after an update conflict: another workstation held the row and
// committed first. A short random pause keeps two workstations from meeting
// again at once.
#include <chrono>
#include <random>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"

namespace platform::db {

// `tentativa` commits or rolls back itself and returns its outcome; any other
// database error, or `tentativas` conflicts, gives `erro` with the
// transaction rolled back.
template <class R, class F>
R RepeteEmConflito(TTransaction& tr, int tentativas, R erro, F&& tentativa) {
  for (int i = 1; i <= tentativas; ++i) {
    if (tr.InTransaction()) tr.Commit();
    tr.StartTransaction();
    try {
      return tentativa();
    } catch (const EDatabaseError& e) {
      try {
        tr.Rollback();
      } catch (...) {
      }
      if (!e.IsUpdateConflict()) return erro;
      static thread_local std::mt19937 rng{std::random_device{}()};
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 40)(rng)));
    }
  }
  return erro;
}

}  // namespace platform::db
