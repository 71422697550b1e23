#pragma once
// A variable set to a value for one scope: it gets its own value back when
// the scope ends, also when an exception leaves it.
#include <utility>

namespace platform::util {

template <class T>
class TScopedValue {
public:
  TScopedValue(T& var, T valor) : var_(var), antes_(std::exchange(var, std::move(valor))) {}
  ~TScopedValue() { var_ = std::move(antes_); }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

private:
  T& var_;
  T antes_;
};

}  // namespace platform::util
