/*
 * Converts numbers to text and back by way of digit strings, so rounding works on decimal digits
 * and not on binary fractions. Formatting splits a value into sign, whole part and fraction,
 * rounds those strings with a carry where needed, and joins them with the caller's separator.
 * Parsing trims the text, then requires that everything left be read as one number; the throwing
 * and defaulting forms are thin layers over the ones returning an optional.
 */
#include "platform/util/numbers/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/util/text/text.h"

namespace platform::util {

namespace {

// Splits the shortest fixed form of a finite double into sign, whole and fraction digits.
void Digits(double v, bool& neg, std::string& whole, std::string& frac) {
  // The longest fixed forms have 309 whole digits, or "0." and some 324 fraction digits, so 400
  // characters hold every finite double and the conversion cannot run out of room.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string_view t(buf, static_cast<size_t>(r.ptr - buf));
  neg = !t.empty() && t[0] == '-';
  if (neg) t.remove_prefix(1);
  size_t dot = t.find('.');
  whole = std::string(t.substr(0, dot));
  frac = dot == std::string_view::npos ? std::string() : std::string(t.substr(dot + 1));
}

// Rounds the digit strings half away from zero to `decimals` fraction digits.
void RoundDigits(std::string& whole, std::string& frac, int decimals) {
  size_t d = static_cast<size_t>(decimals);
  // The first dropped digit decides, and must be read before resize cuts it off. For "1" and "005"
  // at two places the '5' rounds up: "100" becomes "101", split again into "1" and "01".
  bool up = frac.size() > d && frac[d] >= '5';
  frac.resize(d, '0');
  if (!up) return;
  std::string all = whole + frac;
  int i = static_cast<int>(all.size()) - 1;
  while (i >= 0) {
    if (all[static_cast<size_t>(i)] == '9') { all[static_cast<size_t>(i)] = '0'; --i; }
    else { ++all[static_cast<size_t>(i)]; break; }
  }
  // The carry ran past the first digit: "9" and "995" at two places turn "999" into "000", then
  // "1000", giving "10" and "00".
  if (i < 0) all.insert(all.begin(), '1');
  whole = all.substr(0, all.size() - d);
  frac = all.substr(all.size() - d);
}

std::string Compose(bool neg, const std::string& whole, const std::string& frac, char decSep) {
  // A value that rounded to zero loses its minus: -0.001 at two places prints "0.00".
  bool zero = whole.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
  std::string out = (neg && !zero) ? "-" : "";
  out += whole.empty() ? "0" : whole;
  if (!frac.empty()) { out += decSep; out += frac; }
  return out;
}

}  // namespace

std::string FormatDecimal(double v, int decimals, char decSep) {
  if (!std::isfinite(v)) v = 0;
  if (decimals < 0) decimals = 0;
  bool neg;
  std::string whole, frac;
  Digits(v, neg, whole, frac);
  RoundDigits(whole, frac, decimals);
  return Compose(neg, whole, frac, decSep);
}

std::string FormatDecimal(Currency v, int decimals, char decSep) {
  if (decimals < 0) decimals = 0;
  int64_t raw = v.Raw();
  bool neg = raw < 0;
  // Negating the smallest int64_t would overflow, so one is added before the negation and given
  // back in unsigned arithmetic.
  uint64_t mag = neg ? static_cast<uint64_t>(-(raw + 1)) + 1 : static_cast<uint64_t>(raw);
  std::string whole = std::to_string(mag / 10000);
  // The raw value counts ten-thousandths, so the remainder needs its leading zeros: raw 10050
  // gives "1" and "0050".
  std::string frac = IntToStrZero(static_cast<int64_t>(mag % 10000), 4);
  if (decimals < 4) RoundDigits(whole, frac, decimals);
  else frac.resize(static_cast<size_t>(decimals), '0');
  return Compose(neg, whole, frac, decSep);
}

std::string FloatToString(double v, char decSep) {
  if (!std::isfinite(v)) v = 0;
  bool neg;
  std::string whole, frac;
  Digits(v, neg, whole, frac);
  return Compose(neg, whole, frac, decSep);
}

std::optional<double> TryStringToFloat(std::string_view in) {
  std::string s = Trim(in);
  if (s.empty()) return std::nullopt;
  size_t last = s.find_last_of(".,");
  std::string norm;
  norm.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.' || c == ',') {
      // "1.234,56" becomes "1234.56", while "1,234" becomes "1.234", because its single comma is
      // also the last separator.
      if (i == last) norm += '.';
      continue;
    }
    norm += c;
  }
  const char* b = norm.data();
  const char* e = b + norm.size();
  // std::from_chars accepts a leading minus but no plus.
  if (b != e && *b == '+') ++b;
  if (b == e) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(b, e, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
  return v;
}

double StringToFloat(std::string_view s) {
  auto v = TryStringToFloat(s);
  if (!v) throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
  return *v;
}

double StringToFloatDef(std::string_view s, double def) { return TryStringToFloat(s).value_or(def); }

std::optional<int64_t> TryStrToInt64(std::string_view in) {
  std::string s = Trim(in);
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  if (b == e) return std::nullopt;
  int64_t v = 0;
  auto r = std::from_chars(b, e, v);
  if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
  return v;
}

std::optional<int32_t> TryStrToInt(std::string_view s) {
  auto v = TryStrToInt64(s);
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(*v);
}

int32_t StrToIntDef(std::string_view s, int32_t def) { return TryStrToInt(s).value_or(def); }
int64_t StrToInt64Def(std::string_view s, int64_t def) { return TryStrToInt64(s).value_or(def); }

int32_t StrToInt(std::string_view s) {
  auto v = TryStrToInt(s);
  if (!v) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return *v;
}

double RoundTo(double v, int decimals) {
  // Going through text makes 1.005 at two places return 1.01; infinity and NaN come back as 0.
  return StringToFloatDef(FormatDecimal(v, decimals), 0.0);
}

}  // namespace platform::util
