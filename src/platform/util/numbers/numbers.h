#pragma once
// Number <-> text, independent of the machine's locale: the decimal separator
// is always the caller's choice.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/util/types.h"

namespace platform::util {

// Exactly `decimals` decimals, rounded half away from zero on the number's
// shortest decimal form (so 1.005 gives "1.01"), no thousands separator.
std::string FormatDecimal(double v, int decimals, char decSep = '.');
std::string FormatDecimal(Currency v, int decimals, char decSep = '.');
// The shortest text that reads back as the same double, never in exponent form.
std::string FloatToString(double v, char decSep = '.');

// Text to number: blanks around removed; "." and "," both count as the decimal
// separator, and when several occur all but the last are dropped (thousands
// separators of either style are accepted). Returns nothing for an unreadable text.
std::optional<double> TryStringToFloat(std::string_view s);
// As above; an empty or unreadable text raises EConvertError.
double StringToFloat(std::string_view s);
// As above; an empty or unreadable text gives `def`.
double StringToFloatDef(std::string_view s, double def);

// Whole numbers: optional blanks around and a sign; nothing else.
std::optional<int64_t> TryStrToInt64(std::string_view s);
std::optional<int32_t> TryStrToInt(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
// Raises EConvertError "'<s>' is not a valid integer value".
int32_t StrToInt(std::string_view s);

// Rounds half away from zero to `decimals` places, on the shortest decimal form.
double RoundTo(double v, int decimals);

}  // namespace platform::util
