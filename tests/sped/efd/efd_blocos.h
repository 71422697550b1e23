#pragma once
// Block writers used on their own, with the options the writer component gives them.
#include <string>
#include <vector>

#include "sped/efd/sped_fiscal.h"

namespace efd_teste {

template <class B>
void Opcoes(B& b) {
  b.SetDelimitador("|");
  b.SetCurMascara("#0.00");
  b.SetTrimString(true);
}

// The text of a missing-parent failure.
template <class F>
std::string Falha(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "sem exceção";
}

inline size_t Campos(const std::string& linha) {
  size_t n = 0;
  for (char c : linha) n += c == '|';
  return n - 1;  // fields after the opening delimiter, REG included
}

}  // namespace efd_teste
