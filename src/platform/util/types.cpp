#include "platform/util/types.h"

#include <cmath>

#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace platform::util {

namespace {
// a * b / d rounded half away from zero, through 128-bit intermediates.
int64_t MulDivRound(int64_t a, int64_t b, int64_t d) {
  __int128 p = static_cast<__int128>(a) * b;
  bool neg = (p < 0) != (d < 0);
  __int128 ap = p < 0 ? -p : p;
  __int128 ad = d < 0 ? -static_cast<__int128>(d) : d;
  __int128 q = (ap + ad / 2) / ad;
  return static_cast<int64_t>(neg ? -q : q);
}
}  // namespace

Currency Currency::FromDouble(double v) {
  // Rounded on the number's shortest decimal form, so 1.00005 stays 1.0001.
  if (!std::isfinite(v)) return {};
  std::string t = FormatDecimal(v, 4);
  bool neg = !t.empty() && t[0] == '-';
  int64_t raw = StrToInt64Def(OnlyNumber(t), 0);
  return FromRaw(neg ? -raw : raw);
}

Currency Currency::operator*(Currency o) const { return FromRaw(MulDivRound(raw_, o.raw_, Scale)); }

Currency Currency::operator/(Currency o) const {
  if (o.raw_ == 0) throw EVAZaException("Division by zero");
  return FromRaw(MulDivRound(raw_, Scale, o.raw_));
}

}  // namespace platform::util
