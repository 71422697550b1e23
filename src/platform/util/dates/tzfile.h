#pragma once
// Reader of the system's compiled time-zone files (TZif, /usr/share/zoneinfo).
#include <cstdint>
#include <string_view>

namespace platform::util {

// Seconds east of UTC in force in `zone` at the UTC instant `unixUtc`.
// Zones are read once and kept; an unknown zone raises EVAZaException.
int TzOffsetSeconds(std::string_view zone, int64_t unixUtc);

}  // namespace platform::util
