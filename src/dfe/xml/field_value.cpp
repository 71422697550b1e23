/*
 * Converts the single value held in v_ to the type the caller asks for, leaving the held value
 * unchanged. Each conversion either visits the variant with one lambda per alternative or builds
 * on another conversion: AsInteger narrows AsInt64, and AsCurrency falls back on AsDouble. A value
 * with no acceptable reading ends in Bad, which throws EConvertError. The numeric failures quote
 * AsString in that message, so AsString has to work for each alternative.
 */
#include "dfe/xml/field_value.h"

#include <cmath>
#include <limits>

#include "platform/util/dates/datetime.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace dfe {

namespace pu = platform::util;

namespace {
// Merges several lambdas into one callable, so std::visit selects by overload resolution. An exact
// match beats a conversion, which is why a bool reaches the bool lambda and not the int64_t or
// double one.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
// Deduces the lambda types, which have no names to write as template arguments.
template <class... F>
Overload(F...) -> Overload<F...>;

// [[noreturn]] lets a lambda that must return a value end in this call without a return statement.
[[noreturn]] void Bad(const std::string& what, const std::string& text) {
  throw pu::EConvertError("Could not convert variant '" + text + "' into type " + what);
}
}  // namespace

std::string TValor::AsString() const {
  return std::visit(Overload{
                        [](const std::string& s) { return s; },
                        [](int64_t i) { return std::to_string(i); },
                        [](double d) { return pu::FloatToString(d); },
                        [](pu::Currency c) { return pu::FloatToString(c.ToDouble()); },
                        [](pu::TDateTime d) {
                          // A zero time part counts as a pure date: 45000.0 prints the date alone,
                          // 45000.25 also prints its time.
                          if (pu::TimeOf(d).Value() == 0) return pu::FormatDateTime("yyyy-mm-dd", d);
                          return pu::DateTimeToIso(d);
                        },
                        [](bool b) { return std::string(b ? "True" : "False"); },
                    },
                    v_);
}

int64_t TValor::AsInt64() const {
  return std::visit(Overload{
                        [](const std::string& s) -> int64_t {
                          auto r = pu::TryStrToInt64(s);
                          if (!r) Bad("Int64", s);
                          return *r;
                        },
                        [](int64_t i) -> int64_t { return i; },
                        [this](double d) -> int64_t {
                          // NaN fails the first test because it differs from itself; infinity
                          // passes it and is stopped by the second. The limit lies just under 2^63
                          // (about 9.223e18), where the cast would become undefined. So 3.0 gives
                          // 3 and 3.5 throws.
                          if (std::trunc(d) != d || std::fabs(d) > 9.2e18) Bad("Int64", AsString());
                          return static_cast<int64_t>(d);
                        },
                        [this](pu::Currency c) -> int64_t {
                          // Raw counts units of 1/Scale, so a remainder is a fraction; without one
                          // the division is exact.
                          if (c.Raw() % pu::Currency::Scale != 0) Bad("Int64", AsString());
                          return c.Raw() / pu::Currency::Scale;
                        },
                        [this](pu::TDateTime d) -> int64_t {
                          // The time of day is the fraction of the day count: 45000.0 gives 45000,
                          // 45000.5 throws.
                          if (std::trunc(d.Value()) != d.Value()) Bad("Int64", AsString());
                          return static_cast<int64_t>(d.Value());
                        },
                        [](bool b) -> int64_t { return b ? 1 : 0; },
                    },
                    v_);
}

int32_t TValor::AsInteger() const {
  int64_t v = AsInt64();
  // The range is checked before narrowing: 2147483648 fits int64_t but throws here instead of
  // wrapping.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) Bad("Integer", AsString());
  return static_cast<int32_t>(v);
}

// Only a text can fail here. An integer beyond 2^53 may be rounded, since a double cannot hold
// each one.
double TValor::AsDouble() const {
  return std::visit(Overload{
                        [](const std::string& s) -> double {
                          auto r = pu::TryStringToFloat(s);
                          if (!r) Bad("Double", s);
                          return *r;
                        },
                        [](int64_t i) -> double { return static_cast<double>(i); },
                        [](double d) -> double { return d; },
                        [](pu::Currency c) -> double { return c.ToDouble(); },
                        [](pu::TDateTime d) -> double { return d.Value(); },
                        [](bool b) -> double { return b ? 1.0 : 0.0; },
                    },
                    v_);
}

pu::Currency TValor::AsCurrency() const {
  // A held Currency is returned as it is, so it never takes a rounding trip through double.
  if (IsCurrency()) return std::get<pu::Currency>(v_);
  return pu::Currency::FromDouble(AsDouble());
}

pu::TDateTime TValor::AsDateTime() const {
  return std::visit(Overload{
                        [](const std::string& s) -> pu::TDateTime {
                          pu::TDateTime r;
                          // Blank text is not an error: it gives the default TDateTime.
                          if (pu::Trim(s).empty()) return r;
                          // ISO goes first, so it decides for any text both parsers would accept.
                          if (pu::TryIsoToDateTime(s, r)) return r;
                          if (pu::TryStringToDateTime(s, r)) return r;
                          Bad("Date", s);
                        },
                        [](int64_t i) -> pu::TDateTime { return pu::TDateTime(static_cast<double>(i)); },
                        [](double d) -> pu::TDateTime { return pu::TDateTime(d); },
                        [](pu::Currency c) -> pu::TDateTime { return pu::TDateTime(c.ToDouble()); },
                        [](pu::TDateTime d) -> pu::TDateTime { return d; },
                        [](bool b) -> pu::TDateTime { Bad("Date", b ? "True" : "False"); },
                    },
                    v_);
}

// Integer 1 is true, but double 1.0 throws: fractional kinds and dates are refused whatever their
// value.
bool TValor::AsBoolean() const {
  return std::visit(Overload{
                        [](const std::string& s) -> bool {
                          std::string t = pu::LowerCase(pu::Trim(s));
                          if (t == "true") return true;
                          if (t == "false") return false;
                          auto i = pu::TryStrToInt64(t);
                          // The message quotes the text as held, not the trimmed, lower-cased
                          // copy.
                          if (!i) Bad("Boolean", s);
                          return *i != 0;
                        },
                        [](int64_t i) -> bool { return i != 0; },
                        [this](double) -> bool { Bad("Boolean", AsString()); },
                        [this](pu::Currency) -> bool { Bad("Boolean", AsString()); },
                        [this](pu::TDateTime) -> bool { Bad("Boolean", AsString()); },
                        [](bool b) -> bool { return b; },
                    },
                    v_);
}

}  // namespace dfe
