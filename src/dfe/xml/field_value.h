#pragma once
// The loosely typed value of one XML field: what the writers hand to the field
// writer and what the text reader gives back. Conversions never read the
// machine's locale.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/util/types.h"

namespace dfe {

class TValor {
public:
  using Storage = std::variant<std::string, int64_t, double, platform::util::Currency,
                               platform::util::TDateTime, bool>;

  TValor() : v_(std::string()) {}
  TValor(const char* s) : v_(std::string(s ? s : "")) {}
  TValor(std::string s) : v_(std::move(s)) {}
  TValor(std::string_view s) : v_(std::string(s)) {}
  TValor(int v) : v_(static_cast<int64_t>(v)) {}
  TValor(long v) : v_(static_cast<int64_t>(v)) {}
  TValor(long long v) : v_(static_cast<int64_t>(v)) {}
  TValor(unsigned v) : v_(static_cast<int64_t>(v)) {}
  TValor(unsigned long v) : v_(static_cast<int64_t>(v)) {}
  TValor(unsigned long long v) : v_(static_cast<int64_t>(v)) {}
  TValor(double v) : v_(v) {}
  TValor(platform::util::Currency v) : v_(v) {}
  TValor(platform::util::TDateTime v) : v_(v) {}
  TValor(bool v) : v_(v) {}

  const Storage& Value() const { return v_; }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsInteger() const { return std::holds_alternative<int64_t>(v_); }
  bool IsDouble() const { return std::holds_alternative<double>(v_); }
  bool IsCurrency() const { return std::holds_alternative<platform::util::Currency>(v_); }
  bool IsDateTime() const { return std::holds_alternative<platform::util::TDateTime>(v_); }
  bool IsBoolean() const { return std::holds_alternative<bool>(v_); }

  // Text form: numbers with a point, dates as "yyyy-mm-ddThh:nn:ss" (date only
  // when there is no time), booleans "True"/"False".
  std::string AsString() const;
  // Whole numbers: a text must read as one; a double must have no fraction.
  // EConvertError otherwise.
  int64_t AsInt64() const;
  int32_t AsInteger() const;
  // Numbers; a text with "." or "," as the separator. EConvertError otherwise.
  double AsDouble() const;
  platform::util::Currency AsCurrency() const;
  // Date-times; numbers as days; a text in ISO or day/month/year form.
  // EConvertError otherwise (booleans included).
  platform::util::TDateTime AsDateTime() const;
  // Booleans; whole numbers (not 0 is true); the texts "true"/"false" in any
  // case. EConvertError otherwise.
  bool AsBoolean() const;

  bool operator==(const TValor&) const = default;

private:
  Storage v_;
};

}  // namespace dfe
