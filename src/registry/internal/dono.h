#pragma once
// Keeps a screen's main dataset alive before the base screen that works on it
// is built, and after it is gone (a base class listed first).
#include <memory>

#include "platform/db/dataset.h"

namespace registry::internal {

struct TDonoDataSet {
  explicit TDonoDataSet(std::unique_ptr<platform::db::TDataSet> ds) : dono_(std::move(ds)) {}
  std::unique_ptr<platform::db::TDataSet> dono_;
};

// A dataset writing back to `tabela` by its key.
inline std::unique_ptr<platform::db::TDataSet> NovoDataSet(platform::db::TTransaction& tr, const std::string& sql,
                                                           const std::string& tabela,
                                                           std::vector<std::string> chave) {
  auto q = std::make_unique<platform::db::TDataSet>(tr, sql);
  q->SetUpdateTable(tabela, std::move(chave));
  return q;
}

}  // namespace registry::internal

namespace registry::internal {

// Keeps a form's logic alive until the form's widgets (which refer to it) are gone.
template <class T>
struct TDonoLogica {
  explicit TDonoLogica(std::unique_ptr<T> l) : logica_(std::move(l)) {}
  std::unique_ptr<T> logica_;
};

}  // namespace registry::internal
