#pragma once
// Dates and times as TDateTime (days since 1899-12-30), their texts and the
// time zones of the Brazilian states. Nothing here reads the machine's locale;
// only the "system" time-zone mode and Now() read the machine's clock and zone.
#include <string>
#include <string_view>

#include "platform/util/types.h"

namespace platform::util {

struct TDateTimeParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

bool TryEncodeDate(int y, int m, int d, TDateTime& out);
TDateTime EncodeDate(int y, int m, int d);                    // EConvertError when invalid
TDateTime EncodeTime(int h, int n, int s, int ms = 0);        // EConvertError when invalid
TDateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms = 0);
TDateTimeParts DecodeDateTime(TDateTime dt);                  // milliseconds rounded
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
bool IsLeapYear(int y);
int DaysInMonth(int y, int m);

// Whole seconds since 1970-01-01 and back.
TDateTime UnixToDateTime(int64_t secs);
int64_t DateTimeToUnix(TDateTime dt);

TDateTime Now();      // the machine's local time
TDateTime NowUTC();

// Delphi-style patterns: yyyy yy mm m dd d hh h nn n ss s zzz, "..." or '...'
// literals; every other character stands for itself ("/" and ":" included).
// "mm" right after "h"/"hh" means minutes, as in the original patterns.
std::string FormatDateTime(std::string_view fmt, TDateTime dt);

// A user's or an INI's date: "" or "0" give 0 (no date); otherwise day, month,
// year with "/", "-" or "." between (year first when it has four digits),
// optionally a blank and hh:nn[:ss[.zzz]]. EConvertError when unreadable.
TDateTime StringToDateTime(std::string_view s);
bool TryStringToDateTime(std::string_view s, TDateTime& out);
// hh:nn[:ss[.zzz]]; EConvertError when unreadable.
TDateTime StringToTime(std::string_view s);

// "yyyy-mm-ddThh:nn:ss".
std::string DateTimeToIso(TDateTime dt);
// yyyy-mm-dd[(T| )hh:nn[:ss[.fff]]][Z|+hh:mm|-hh:mm]; the zone is not applied.
bool TryIsoToDateTime(std::string_view s, TDateTime& out);

// ---- Time zones -----------------------------------------------------------

enum class TTimeZoneModoDeteccao { tzSistema, tzPCN, tzManual };

// How the offset of a date-time with zone is found: the machine's zone, the
// zone of the document's state (tzdata), or a fixed "-03:00" text.
class TTimeZoneConf {
public:
  TTimeZoneModoDeteccao ModoDeteccao() const { return modo_; }
  void SetModoDeteccao(TTimeZoneModoDeteccao m) { modo_ = m; }
  const std::string& TimeZone() const { return tz_; }
  // "+hh:mm" or "-hh:mm"; an empty text clears it. Raises EVAZaException otherwise.
  void SetTimeZone(std::string_view tz);
  void Assign(const TTimeZoneConf& o) { modo_ = o.modo_; tz_ = o.tz_; }
  bool operator==(const TTimeZoneConf&) const = default;

private:
  TTimeZoneModoDeteccao modo_ = TTimeZoneModoDeteccao::tzSistema;
  std::string tz_;
};

// The process-wide setting used by every date-time with zone.
TTimeZoneConf GetProcessTimeZone();
void SetProcessTimeZone(const TTimeZoneConf& conf);

// The IANA zone of a state's letters (America/Sao_Paulo for unknown letters).
std::string TimeZoneOfUF(std::string_view uf);
// Offset in minutes east of UTC of an IANA zone at a UTC instant (tzdata).
int ZoneOffsetAtUTC(std::string_view zone, TDateTime utc);
// Offset of an IANA zone at a wall-clock time of that zone.
int ZoneOffsetAtLocal(std::string_view zone, TDateTime local);
// The offset text "-03:00" for a state's wall-clock time, under `conf`; the
// forms without it take the process setting.
std::string GetUTC(const TTimeZoneConf& conf, std::string_view uf, TDateTime local);
std::string GetUTC(std::string_view uf, TDateTime local);
// "yyyy-mm-ddThh:nn:ss" + GetUTC: the 25-character date-time with zone.
std::string DateTimeTodhUTC(const TTimeZoneConf& conf, TDateTime local, std::string_view uf);
std::string DateTimeTodhUTC(TDateTime local, std::string_view uf);
// A date-time read with its zone ("2026-03-10T20:13:00-04:00", "...Z") as the
// wall-clock time that DateTimeTodhUTC writes for the state `uf` under the
// process setting: the same instant, whatever zone it was read in. `clock` is
// the text's own clock time, returned as it is when the text carries no zone.
TDateTime dhUTCToLocal(std::string_view text, TDateTime clock, std::string_view uf);
// Minutes as "+hh:mm" / "-hh:mm".
std::string OffsetToStr(int minutes);
// Current wall-clock time of a state under the given setting.
TDateTime NowInUF(const TTimeZoneConf& conf, std::string_view uf);

}  // namespace platform::util
