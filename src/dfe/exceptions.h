#pragma once
// The exception family of the document libraries.
#include <string>

#include "platform/util/exceptions.h"

namespace dfe {

class EVAZaDFeException : public platform::util::EVAZaException {
public:
  explicit EVAZaDFeException(const std::string& msg) : platform::util::EVAZaException(msg) {}
  // The integer of the original's second constructor carries nothing.
  EVAZaDFeException(const std::string& msg, int /*unused*/) : platform::util::EVAZaException(msg) {}
  static EVAZaDFeException Create(const std::string& msg) { return EVAZaDFeException(msg); }
  static EVAZaDFeException CreateDef(const std::string& msg, int code) { return EVAZaDFeException(msg, code); }
};

// A certificate whose private key cannot be exported.
class EVAZaDFeExceptionNoPrivateKey : public EVAZaDFeException {
public:
  using EVAZaDFeException::EVAZaDFeException;
};

}  // namespace dfe
