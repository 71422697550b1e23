#pragma once
// The database layer's exceptions. Messages carry the engine's text and, for a
// connection, the address tried; never a user name or a password.
#include <string>

#include "platform/util/exceptions.h"

namespace platform::db {

class EDatabaseError : public platform::util::EVAZaException {
public:
  // `sqlCode` is the engine's SQLCODE (0 when unknown), `gdsCode` its first
  // ISC status code (0 when unknown).
  explicit EDatabaseError(const std::string& msg, int sqlCode = 0, long gdsCode = 0)
      : platform::util::EVAZaException(msg), sqlCode_(sqlCode), gdsCode_(gdsCode) {}
  int SqlCode() const { return sqlCode_; }
  long GdsCode() const { return gdsCode_; }
  // A primary or unique key refused the row (another workstation took the value).
  bool IsUniqueViolation() const;
  // Two transactions changed the same row; the later one may retry.
  bool IsUpdateConflict() const;

private:
  int sqlCode_;
  long gdsCode_;
};

// A statement the engine refused, in the engine's own words (English): a
// screen shows them as the details of a message of its own.
class EEngineError : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

// The database could not be reached or opened.
class EConnectionError : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

// A save found its row no longer as it was read: another workstation changed
// or deleted it meanwhile. Nothing was written; the dataset shows the row as
// it now is (or no longer lists it).
class ERowChangedError : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

// The connection to the server was lost (the server restarted, the network
// dropped): the work of the transaction in course is gone, and the next use
// of the transaction connects again.
class EConnectionLost : public EConnectionError {
public:
  using EConnectionError::EConnectionError;
};

// The connection was lost after the commit was sent and before its answer
// came, and the database could not be read again: whether the work is
// there is not known.
class ECommitUnknown : public EConnectionLost {
public:
  using EConnectionLost::EConnectionLost;
};

// A value does not fit its column; raised before anything is sent.
class EFieldSizeError : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

}  // namespace platform::db
