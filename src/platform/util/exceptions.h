#pragma once
// Exception roots of the utility layer. Every library's family derives from
// EVAZaException so a screen can catch one type per operation.
#include <stdexcept>
#include <string>

namespace platform::util {

class EVAZaException : public std::runtime_error {
public:
  explicit EVAZaException(const std::string& msg) : std::runtime_error(msg) {}
};

// A text that does not read as the number, date or time asked for.
class EConvertError : public EVAZaException {
public:
  using EVAZaException::EVAZaException;
};

// An index outside an owning list.
class EListError : public EVAZaException {
public:
  using EVAZaException::EVAZaException;
};

}  // namespace platform::util
