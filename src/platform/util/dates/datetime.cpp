/*
 * Converts between TDateTime day counts, calendar parts, text and UTC offsets. Encoding and
 * parsing go through TryEncodeDate and Combine, while formatting and Unix conversion start from
 * DecodeDateTime, which rounds to the millisecond. The zone functions count in minutes east of UTC
 * and take the offset from a TTimeZoneConf: a fixed text, the zone of a state or the zone of the
 * system. Overloads without a conf read the process-wide one, which is copied in and out under a
 * mutex.
 */
#include "platform/util/dates/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"
#include "platform/util/dates/tzfile.h"

namespace platform::util {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixEpochDays = 25569;  // 1970-01-01 as a TDateTime

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from 1 March, so January and February belong to the year before and a leap
  // day falls at the year's end.
  y -= m <= 2;
  // Leap years repeat every 400 years, or 146097 days. Taking 399 off first makes the division
  // round down for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 * month + 2) / 5 gives the days before a month counted from March = 0: April, month 1,
  // gives 155 / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 moves the origin from 0000-03-01 to 1970-01-01. For that last date era is 4 and doe is
  // 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, using the same eras and March-based years; the two must change
// together.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days gathered so far, so that a division by 365 gives the year within the
  // era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year.
  y = static_cast<int>(yy + (m <= 2));
}

TDateTime Combine(TDateTime date, TDateTime time) {
  // Before day 0 the whole part is negative but the fraction still counts forward through the day,
  // so the time is subtracted: day -2 at 06:00 is -2.25. DecodeDateTime relies on this.
  return date.Value() < 0 ? TDateTime(date.Value() - time.Value()) : TDateTime(date.Value() + time.Value());
}

[[noreturn]] void BadDate(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid date and time");
}

bool ParseTimePart(std::string_view t, int& h, int& n, int& s, int& ms) {
  h = n = s = ms = 0;
  std::string tt = Trim(t);
  std::vector<std::string> parts;
  std::string cur;
  for (char c : tt) {
    // Colon and point both split, so "10:20:30.5" gives four parts. Hour and minute are required,
    // seconds and fraction are optional.
    if (c == ':' || c == '.') { parts.push_back(cur); cur.clear(); }
    else cur += c;
  }
  parts.push_back(cur);
  if (parts.size() < 2 || parts.size() > 4) return false;
  int* dst[4] = {&h, &n, &s, &ms};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!IsAllDigits(parts[i])) return false;
    // The fourth part is a decimal fraction, not a count: "5" means 500 ms, and "1234567" is cut
    // to 123.
    if (i == 3) {
      std::string f = parts[i].substr(0, 3);
      while (f.size() < 3) f += '0';
      ms = StrToIntDef(f, 0);
    } else {
      *dst[i] = StrToIntDef(parts[i], -1);
    }
  }
  // Milliseconds need no test because they come from three digits. An hour of 24 or a second of 60
  // is refused.
  return h >= 0 && h < 24 && n >= 0 && n < 60 && s >= 0 && s < 60;
}

int ExpandYear(const std::string& y) {
  int v = StrToIntDef(y, -1);
  if (v < 0) return -1;
  // Years of one or two digits fall between 1950 and 2049: "49" is 2049 and "50" is 1950.
  if (y.size() <= 2) return v < 50 ? 2000 + v : 1900 + v;
  return v;
}

}  // namespace

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return (m == 2 && IsLeapYear(y)) ? 29 : kDays[m - 1];
}

bool TryEncodeDate(int y, int m, int d, TDateTime& out) {
  // On failure out keeps its former value; the month is tested before DaysInMonth is asked.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  out = TDateTime(static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + kUnixEpochDays));
  return true;
}

TDateTime EncodeDate(int y, int m, int d) {
  TDateTime r;
  if (!TryEncodeDate(y, m, d, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
    throw EConvertError("Invalid argument to time encode");
  return TDateTime((((h * 60 + n) * 60 + s) * 1000.0 + ms) / kMsPerDay);
}

TDateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms) {
  return Combine(EncodeDate(y, m, d), EncodeTime(h, n, s, ms));
}

TDateTimeParts DecodeDateTime(TDateTime dt) {
  double v = dt.Value();
  double whole = std::trunc(v);
  int64_t days = static_cast<int64_t>(whole);
  // Rounds to the nearest millisecond, because a binary fraction seldom holds one exactly. The
  // absolute value fits the layout built by Combine for negative days.
  int64_t ms = std::llround(std::fabs(v - whole) * kMsPerDay);
  // Rounding can reach a full day: 10.999999999 gives 86400000 ms, which must become day 11 at
  // 00:00 or the hour would read 24.
  if (ms >= kMsPerDay) { ms -= kMsPerDay; days += 1; }
  TDateTimeParts p;
  CivilFromDays(days - kUnixEpochDays, p.Year, p.Month, p.Day);
  p.Hour = static_cast<int>(ms / 3600000);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.Millisecond = static_cast<int>(ms % 1000);
  return p;
}

TDateTime DateOf(TDateTime dt) {
  // Uses the rounded parts, so a value less than half a millisecond before midnight already yields
  // the next day.
  auto p = DecodeDateTime(dt);
  return EncodeDate(p.Year, p.Month, p.Day);
}

TDateTime TimeOf(TDateTime dt) {
  auto p = DecodeDateTime(dt);
  return EncodeTime(p.Hour, p.Minute, p.Second, p.Millisecond);
}

TDateTime UnixToDateTime(int64_t secs) { return TDateTime(static_cast<double>(secs) / 86400.0 + kUnixEpochDays); }

int64_t DateTimeToUnix(TDateTime dt) {
  // Reads the value as UTC and drops the milliseconds. A caller with local time must take the
  // offset off the result, as ZoneOffsetAtLocal does.
  auto p = DecodeDateTime(dt);
  return DaysFromCivil(p.Year, static_cast<unsigned>(p.Month), static_cast<unsigned>(p.Day)) * 86400 +
         p.Hour * 3600 + p.Minute * 60 + p.Second;
}

TDateTime NowUTC() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return TDateTime(static_cast<double>(ms) / kMsPerDay + kUnixEpochDays);
}

TDateTime Now() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  // The tm fields count years from 1900 and months from 0. Milliseconds come from the original
  // reading, since time_t holds whole seconds.
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                        static_cast<int>(ms % 1000));
}

std::string FormatDateTime(std::string_view fmt, TDateTime dt) {
  auto p = DecodeDateTime(dt);
  std::string out;
  // Settles what an "m" means: minutes after an hour, otherwise the month. Separators and quoted
  // text leave the flag alone, so "hh:mm" prints minutes and "yyyy-mm" the month.
  bool lastWasHour = false;
  auto num = [&](int v, size_t width) {
    std::string t = std::to_string(v);
    if (t.size() < width) t.insert(0, width - t.size(), '0');
    out += t;
  };
  for (size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    char lc = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    if (c == '"' || c == '\'') {
      size_t e = fmt.find(c, i + 1);
      // A quote that is not closed runs to the end of the format.
      if (e == std::string_view::npos) e = fmt.size();
      out.append(fmt.substr(i + 1, e - i - 1));
      i = e + 1;
      continue;
    }
    size_t n = 1;
    while (i + n < fmt.size() && (fmt[i + n] | 0x20) == lc) ++n;
    switch (lc) {
      case 'y':
        // One or two letters print a two-digit year, three or more print four digits.
        if (n <= 2) num(p.Year % 100, 2);
        else num(p.Year, 4);
        lastWasHour = false;
        break;
      case 'm':
        if (lastWasHour) num(p.Minute, n >= 2 ? 2 : 1);
        else num(p.Month, n >= 2 ? 2 : 1);
        lastWasHour = false;
        break;
      case 'd': num(p.Day, n >= 2 ? 2 : 1); lastWasHour = false; break;
      case 'h': num(p.Hour, n >= 2 ? 2 : 1); lastWasHour = true; break;
      case 'n': num(p.Minute, n >= 2 ? 2 : 1); lastWasHour = false; break;
      case 's': num(p.Second, n >= 2 ? 2 : 1); lastWasHour = false; break;
      case 'z': num(p.Millisecond, n >= 3 ? 3 : 1); lastWasHour = false; break;
      default:
        // Other characters are copied as they stand, and the hour flag is kept on purpose of the
        // "hh:mm" case.
        out.append(fmt.substr(i, n));
        break;
    }
    i += n;
  }
  return out;
}

bool TryStringToDateTime(std::string_view in, TDateTime& out) {
  std::string s = Trim(in);
  out = TDateTime();
  // An empty text or "0" succeeds and leaves the zero value in out, so success alone does not mean
  // that a date was given.
  if (s.empty() || s == "0") return true;
  std::string datePart = s, timePart;
  size_t blank = s.find(' ');
  if (blank != std::string::npos) {
    datePart = s.substr(0, blank);
    timePart = Trim(s.substr(blank + 1));
  }
  // A slash wins over a dash and a dash over a point; the chosen separator must give exactly three
  // parts.
  char sep = datePart.find('/') != std::string::npos ? '/' : datePart.find('-') != std::string::npos ? '-' : '.';
  auto parts = Split(datePart, sep);
  if (parts.size() != 3) return false;
  for (auto& x : parts)
    if (!IsAllDigits(x)) return false;
  int y, m, d;
  // Four characters in front mean year, month, day; otherwise the day comes first, so "03/04/24"
  // is 3 April 2024.
  if (parts[0].size() == 4) {
    y = ExpandYear(parts[0]); m = StrToIntDef(parts[1], 0); d = StrToIntDef(parts[2], 0);
  } else {
    d = StrToIntDef(parts[0], 0); m = StrToIntDef(parts[1], 0); y = ExpandYear(parts[2]);
  }
  TDateTime date;
  if (!TryEncodeDate(y, m, d, date)) return false;
  int h = 0, n = 0, sec = 0, ms = 0;
  if (!timePart.empty() && !ParseTimePart(timePart, h, n, sec, ms)) return false;
  out = Combine(date, EncodeTime(h, n, sec, ms));
  return true;
}

TDateTime StringToDateTime(std::string_view s) {
  TDateTime r;
  if (!TryStringToDateTime(s, r)) BadDate(s);
  return r;
}

TDateTime StringToTime(std::string_view s) {
  int h, n, sec, ms;
  if (!ParseTimePart(s, h, n, sec, ms))
    throw EConvertError("'" + std::string(s) + "' is not a valid time");
  return EncodeTime(h, n, sec, ms);
}

std::string DateTimeToIso(TDateTime dt) { return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dt); }

bool TryIsoToDateTime(std::string_view in, TDateTime& out) {
  std::string s = Trim(in);
  out = TDateTime();
  // The length test must come first, as the positions below are read directly.
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
  std::string y = s.substr(0, 4), m = s.substr(5, 2), d = s.substr(8, 2);
  if (!IsAllDigits(y) || !IsAllDigits(m) || !IsAllDigits(d)) return false;
  TDateTime date;
  if (!TryEncodeDate(StrToIntDef(y, 0), StrToIntDef(m, 0), StrToIntDef(d, 0), date)) return false;
  int h = 0, n = 0, sec = 0, ms = 0;
  if (s.size() > 10) {
    if (s[10] != 'T' && s[10] != ' ') return false;
    std::string t = s.substr(11);
    // The zone is cut off, not applied: "2024-05-01T10:00:00-03:00" gives 10:00. dhUTCToLocal can
    // shift that clock afterwards with the same text.
    size_t z = t.find_first_of("Z+-");
    if (z != std::string::npos) t = t.substr(0, z);
    if (!ParseTimePart(t, h, n, sec, ms)) return false;
  }
  out = Combine(date, EncodeTime(h, n, sec, ms));
  return true;
}

// ---- Time zones -------------------------------------------------------------

void TTimeZoneConf::SetTimeZone(std::string_view tz) {
  std::string t = Trim(tz);
  // An empty text is accepted and clears the fixed offset. Anything else must have the exact form
  // "+hh:mm" or "-hh:mm" with at most 14 hours, because NowInUF later reads hours and minutes by
  // position.
  if (!t.empty()) {
    bool ok = t.size() == 6 && (t[0] == '+' || t[0] == '-') && t[3] == ':' && IsAllDigits(t.substr(1, 2)) &&
              IsAllDigits(t.substr(4, 2)) && StrToIntDef(t.substr(1, 2), 99) <= 14 && StrToIntDef(t.substr(4, 2), 99) < 60;
    if (!ok) throw EVAZaException("TimeZone inválido: " + t);
  }
  tz_ = t;
}

namespace {
std::mutex g_tzMutex;
TTimeZoneConf g_tz;
}  // namespace

TTimeZoneConf GetProcessTimeZone() {
  std::lock_guard lock(g_tzMutex);
  return g_tz;
}

void SetProcessTimeZone(const TTimeZoneConf& conf) {
  std::lock_guard lock(g_tzMutex);
  g_tz = conf;
}

std::string TimeZoneOfUF(std::string_view ufIn) {
  static const struct { const char* uf; const char* zone; } kZones[] = {
      {"AC", "America/Rio_Branco"}, {"AL", "America/Maceio"},    {"AP", "America/Belem"},
      {"AM", "America/Manaus"},     {"BA", "America/Bahia"},     {"CE", "America/Fortaleza"},
      {"DF", "America/Sao_Paulo"},  {"ES", "America/Sao_Paulo"}, {"GO", "America/Sao_Paulo"},
      {"MA", "America/Fortaleza"},  {"MT", "America/Cuiaba"},    {"MS", "America/Campo_Grande"},
      {"MG", "America/Sao_Paulo"},  {"PA", "America/Belem"},     {"PB", "America/Fortaleza"},
      {"PR", "America/Sao_Paulo"},  {"PE", "America/Recife"},    {"PI", "America/Fortaleza"},
      {"RJ", "America/Sao_Paulo"},  {"RN", "America/Fortaleza"}, {"RS", "America/Sao_Paulo"},
      {"RO", "America/Porto_Velho"}, {"RR", "America/Boa_Vista"}, {"SC", "America/Sao_Paulo"},
      {"SP", "America/Sao_Paulo"},  {"SE", "America/Maceio"},    {"TO", "America/Araguaina"}};
  std::string uf = UpperCase(Trim(ufIn));
  for (auto& z : kZones)
    if (uf == z.uf) return z.zone;
  // An unknown or empty state falls back to this zone instead of raising an error.
  return "America/Sao_Paulo";
}

int ZoneOffsetAtUTC(std::string_view zone, TDateTime utc) {
  return TzOffsetSeconds(zone, DateTimeToUnix(utc)) / 60;
}

int ZoneOffsetAtLocal(std::string_view zone, TDateTime local) {
  // The offset in force at (local - offset); two rounds settle the hour around a change.
  int64_t t = DateTimeToUnix(local);
  // The first lookup treats the local time as if it were UTC; the second uses the corrected
  // instant. Noon at -03:00 is looked up again as 15:00 UTC.
  int off = TzOffsetSeconds(zone, t);
  off = TzOffsetSeconds(zone, t - off);
  return off / 60;
}

std::string OffsetToStr(int minutes) {
  // The sign is taken before dividing, since -30 / 60 is 0 and would lose it: -30 gives "-00:30"
  // and -210 gives "-03:30".
  char sign = minutes < 0 ? '-' : '+';
  int m = std::abs(minutes);
  return std::string(1, sign) + IntToStrZero(m / 60, 2) + ":" + IntToStrZero(m % 60, 2);
}

namespace {
int SystemOffsetAtLocal(TDateTime local) {
  auto p = DecodeDateTime(local);
  std::tm tm{};
  tm.tm_year = p.Year - 1900;
  tm.tm_mon = p.Month - 1;
  tm.tm_mday = p.Day;
  tm.tm_hour = p.Hour;
  tm.tm_min = p.Minute;
  tm.tm_sec = p.Second;
  // A negative value lets mktime work out whether daylight saving applied at that date.
  tm.tm_isdst = -1;
  std::time_t t = mktime(&tm);
  std::tm lt{};
  localtime_r(&t, &lt);
  return static_cast<int>(lt.tm_gmtoff / 60);
}
}  // namespace

std::string GetUTC(std::string_view uf, TDateTime local) { return GetUTC(GetProcessTimeZone(), uf, local); }

std::string GetUTC(const TTimeZoneConf& conf, std::string_view uf, TDateTime local) {
  switch (conf.ModoDeteccao()) {
    case TTimeZoneModoDeteccao::tzManual:
      // A fixed offset wins in manual mode. Without one the state's zone is used, just as in
      // tzPCN, and the offset is that of the given date, not of today.
      if (!conf.TimeZone().empty()) return conf.TimeZone();
      return OffsetToStr(ZoneOffsetAtLocal(TimeZoneOfUF(uf), local));
    case TTimeZoneModoDeteccao::tzPCN:
      return OffsetToStr(ZoneOffsetAtLocal(TimeZoneOfUF(uf), local));
    case TTimeZoneModoDeteccao::tzSistema:
    default:
      return OffsetToStr(SystemOffsetAtLocal(local));
  }
}

std::string DateTimeTodhUTC(TDateTime local, std::string_view uf) {
  return DateTimeTodhUTC(GetProcessTimeZone(), local, uf);
}

std::string DateTimeTodhUTC(const TTimeZoneConf& conf, TDateTime local, std::string_view uf) {
  return DateTimeToIso(local) + GetUTC(conf, uf, local);
}

namespace {
// The zone at the end of an ISO date-time, in minutes east of UTC.
bool ZoneOfIso(std::string_view s, int& minutes) {
  // For a blank text npos + 1 wraps to 0, so the view becomes empty and fails the length test
  // below.
  s = std::string_view(s).substr(0, s.find_last_not_of(" \t\r\n") + 1);
  if (s.size() < 20 || (s[10] != 'T' && s[10] != ' ') || s.find('/') != std::string_view::npos) return false;
  // The date and time fill 19 characters; what follows is an optional fraction and then the zone.
  std::string_view z = s.substr(19);
  if (!z.empty() && z[0] == '.') {
    size_t i = 1;
    while (i < z.size() && z[i] >= '0' && z[i] <= '9') ++i;
    z = z.substr(i);
  }
  if (z == "Z" || z == "z") {
    minutes = 0;
    return true;
  }
  // Six characters are "+hh:mm" and five are "+hhmm", with either sign, so "-0330" gives -210. On
  // failure minutes is left untouched.
  if (z.size() != 6 && z.size() != 5) return false;
  if (z[0] != '+' && z[0] != '-') return false;
  std::string digits(z.substr(1, 2));
  digits += z.size() == 6 ? std::string(z.substr(4, 2)) : std::string(z.substr(3, 2));
  if ((z.size() == 6 && z[3] != ':') || !IsAllDigits(digits)) return false;
  int h = (digits[0] - '0') * 10 + (digits[1] - '0');
  int m = (digits[2] - '0') * 10 + (digits[3] - '0');
  if (h > 23 || m > 59) return false;
  minutes = (h * 60 + m) * (z[0] == '-' ? -1 : 1);
  return true;
}

int OffsetMinutes(const std::string& z) {
  int m = 0;
  // ZoneOfIso expects a whole date-time, so a fixed one of 19 characters goes in front. An
  // unreadable zone counts as 0.
  return ZoneOfIso("2000-01-01T00:00:00" + z, m) ? m : 0;
}
}  // namespace

TDateTime dhUTCToLocal(std::string_view text, TDateTime clock, std::string_view uf) {
  int read = 0;
  // clock is the time as written in text. It comes back unchanged when it is zero or when text
  // carries no zone to convert from.
  if (clock.IsZero() || !ZoneOfIso(text, read)) return clock;
  // A clock of 15:00 written with +00:00 is 15:00 UTC; with a target of -180 the result is 12:00.
  const double utc = clock.Value() - read / 1440.0;
  // The writer's offset depends on the wall-clock time it is given: two rounds settle it.
  int target = OffsetMinutes(GetUTC(uf, TDateTime(utc)));
  target = OffsetMinutes(GetUTC(uf, TDateTime(utc + target / 1440.0)));
  // With equal offsets the original value is returned as it is, without being encoded again.
  if (target == read) return clock;
  // Encoded again from its parts, as a date-time read is: no drift from the fractions of a day.
  const auto p = DecodeDateTime(TDateTime(clock.Value() + (target - read) / 1440.0));
  return EncodeDateTime(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.Millisecond);
}

TDateTime NowInUF(const TTimeZoneConf& conf, std::string_view uf) {
  if (conf.ModoDeteccao() == TTimeZoneModoDeteccao::tzSistema) return Now();
  int off;
  if (conf.ModoDeteccao() == TTimeZoneModoDeteccao::tzManual && !conf.TimeZone().empty()) {
    const std::string& z = conf.TimeZone();
    // The positions hold because SetTimeZone admits only the six-character form: "-03:30" gives
    // -210.
    off = (StrToIntDef(z.substr(1, 2), 0) * 60 + StrToIntDef(z.substr(4, 2), 0)) * (z[0] == '-' ? -1 : 1);
  } else {
    // The current instant is already known in UTC, so one lookup is enough here.
    off = ZoneOffsetAtUTC(TimeZoneOfUF(uf), NowUTC());
  }
  return TDateTime(NowUTC().Value() + off / 1440.0);
}

}  // namespace platform::util
