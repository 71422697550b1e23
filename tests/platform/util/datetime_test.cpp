/*
 * Checks dates kept as a count of days, with the time of day as the fraction, from encoding
 * through formatting and parsing to the UTC offset of each Brazilian state. The offset tests first
 * set a time zone configuration that holds for the whole process, and put the default back when
 * they end. The last test turns a text with its zone into a state's clock time, writes it out
 * again and has the system's date command confirm that both texts name the same instant.
 */
#include "platform/util/dates/datetime.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/util/text/text.h"
#include "support/command.h"

using namespace platform::util;

TEST(DateTime, SerialNumbersMatchTheDelphiEpoch) {
  EXPECT_EQ(EncodeDate(1899, 12, 30).Value(), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1).Value(), 2);
  // 1 January 1900 is 2; 124 years with 30 leap days add 45290, and 59 more days reach 29
  // February: 45351.
  EXPECT_EQ(EncodeDate(2024, 2, 29).Value(), 45351);
  EXPECT_EQ(EncodeDate(1899, 12, 29).Value(), -1);
  EXPECT_DOUBLE_EQ(EncodeDateTime(2024, 2, 29, 12, 0, 0).Value(), 45351.5);
  // An impossible day throws instead of rolling over to 1 March, and so does hour 24 instead of
  // becoming the next midnight.
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
  // One millisecond before midnight, where a rounding slip in the fraction would carry into day 17
  // or lose the 999.
  auto p = DecodeDateTime(EncodeDateTime(2026, 12, 16, 23, 59, 59, 999));
  EXPECT_EQ(p.Year, 2026);
  EXPECT_EQ(p.Month, 12);
  EXPECT_EQ(p.Day, 16);
  EXPECT_EQ(p.Hour, 23);
  EXPECT_EQ(p.Minute, 59);
  EXPECT_EQ(p.Second, 59);
  EXPECT_EQ(p.Millisecond, 999);
  // One day of 86400 seconds plus one second, with no zone offset applied.
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1970, 1, 2, 0, 0, 1)), 86401);
  EXPECT_EQ(UnixToDateTime(86400).Value(), EncodeDate(1970, 1, 2).Value());
}

// One letter drops the leading zero and two keep it. mm is the month unless it follows an hour,
// while nn is the minutes in either place; quoted text is copied without its quotes.
TEST(DateTime, FormatPatterns) {
  TDateTime dt = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
  struct Case { const char* fmt; const char* out; } cases[] = {
      {"dd/mm/yyyy", "05/03/2024"},
      {"d/m/yy", "5/3/24"},
      {"hh:nn:ss:zzz", "07:08:09:045"},
      {"ddmmyyyy_hhnn", "05032024_0708"},
      {"ddmmyyhhnnss", "050324070809"},
      {"yyyy-mm-dd\"T\"hh:nn:ss", "2024-03-05T07:08:09"},
      {"hh:mm", "07:08"},   // minutes after an hour
      {"'Dia' dd", "Dia 05"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, dt), c.out) << c.fmt;
  EXPECT_EQ(DateTimeToIso(dt), "2024-03-05T07:08:09");
}

// The day comes before the month unless the text opens with a four-digit year. Empty text and "0"
// both give the zero date, while a missing year, a fourth part or hour 25 throws.
TEST(DateTime, ReadsUserAndIniDates) {
  struct Case { const char* in; TDateTime out; } good[] = {
      {"", TDateTime()},
      {"0", TDateTime()},
      {"05/03/2024", EncodeDate(2024, 3, 5)},
      {"05-03-2024", EncodeDate(2024, 3, 5)},
      {"05.03.2024", EncodeDate(2024, 3, 5)},
      {"2024-03-05", EncodeDate(2024, 3, 5)},
      {"05/03/24", EncodeDate(2024, 3, 5)},
      {"05/03/2024 10:20", EncodeDateTime(2024, 3, 5, 10, 20, 0)},
      {"05/03/2024 10:20:30", EncodeDateTime(2024, 3, 5, 10, 20, 30)},
  };
  for (const auto& c : good) EXPECT_EQ(StringToDateTime(c.in).Value(), c.out.Value()) << c.in;
  for (const char* bad : {"31/02/2024", "abc", "05/03", "05/03/2024 25:00", "1/2/3/4"}) {
    EXPECT_THROW(StringToDateTime(bad), EConvertError) << bad;
  }
  EXPECT_DOUBLE_EQ(StringToTime("12:00").Value(), 0.5);
  TDateTime iso;
  ASSERT_TRUE(TryIsoToDateTime("2024-03-05T10:20:30-03:00", iso));
  // The -03:00 is accepted but not applied: the clock time stays 10:20:30.
  EXPECT_EQ(iso.Value(), EncodeDateTime(2024, 3, 5, 10, 20, 30).Value());
  EXPECT_TRUE(TryIsoToDateTime("2024-03-05", iso));
  // The Try form answers false for month 13, where StringToDateTime throws on a bad text.
  EXPECT_FALSE(TryIsoToDateTime("2024-13-05", iso));
}

// The offset depends on the date as well as the state: SP is -02:00 in January 2018 and -03:00 in
// June 2024, while BA had no daylight saving that summer. An unknown state gets -03:00.
TEST(TimeZone, StatesFollowTzdata) {
  TTimeZoneConf conf;
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
  SetProcessTimeZone(conf);
  struct Case { const char* uf; TDateTime local; const char* off; } cases[] = {
      {"SP", EncodeDateTime(2024, 6, 1, 10, 0, 0), "-03:00"},
      {"AM", EncodeDateTime(2024, 6, 1, 10, 0, 0), "-04:00"},
      {"AC", EncodeDateTime(2024, 6, 1, 10, 0, 0), "-05:00"},
      {"MT", EncodeDateTime(2024, 6, 1, 10, 0, 0), "-04:00"},
      {"SP", EncodeDateTime(2018, 1, 15, 10, 0, 0), "-02:00"},  // daylight saving, abolished in 2019
      {"BA", EncodeDateTime(2018, 1, 15, 10, 0, 0), "-03:00"},
      {"XX", EncodeDateTime(2024, 6, 1, 10, 0, 0), "-03:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetUTC(c.uf, c.local), c.off) << c.uf;
  EXPECT_EQ(DateTimeTodhUTC(EncodeDateTime(2024, 6, 1, 10, 0, 0), "SP"), "2024-06-01T10:00:00-03:00");
  // 19 characters of date and time plus 6 of offset.
  EXPECT_EQ(DateTimeTodhUTC(EncodeDateTime(2024, 6, 1, 10, 0, 0), "SP").size(), 25u);

  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  conf.SetTimeZone("-02:00");
  SetProcessTimeZone(conf);
  // In manual mode the state no longer counts: AC, -05:00 above, gets the configured offset.
  EXPECT_EQ(GetUTC("AC", EncodeDate(2024, 6, 1)), "-02:00");
  SetProcessTimeZone(TTimeZoneConf());

  // The setter checks the text itself, so a bad offset throws before the configuration is given to
  // the process.
  EXPECT_THROW(conf.SetTimeZone("3"), EVAZaException);
  EXPECT_THROW(conf.SetTimeZone("-03:99"), EVAZaException);
  // The offset is in minutes with the sign put in front: -150 is two hours and thirty minutes
  // behind.
  EXPECT_EQ(OffsetToStr(-150), "-02:30");
  EXPECT_EQ(OffsetToStr(60), "+01:00");
  EXPECT_THROW(ZoneOffsetAtUTC("../etc/passwd", NowUTC()), EVAZaException);
}

// A date-time read with its zone comes as the wall-clock time the writer gives
// the state: the same instant. `date` is the judge of the instant.
namespace {
// Seconds since 1970 of a date-time text, as the system's `date` reads it.
std::string Segundos(const std::string& texto) {
  // The text goes between single quotes in a shell command, so it must not hold one itself. Error
  // output is kept apart from the result, and Trim drops the line break that date prints.
  return Trim(test_support::RunShell("date -u -d '" + texto + "' +%s", test_support::TStderr::Apart).output);
}
}  // namespace

TEST(TimeZone, ReadWithZoneKeepsTheInstant) {
  TTimeZoneConf conf;
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
  SetProcessTimeZone(conf);
  const TDateTime relogio = EncodeDateTime(2026, 3, 10, 20, 13, 0);
  struct {
    const char* texto;
    const char* uf;
  } casos[] = {
      {"2026-03-10T20:13:00-04:00", "SP"}, {"2026-03-10T20:13:00-00:00", "SP"}, {"2026-03-10T20:13:00Z", "AM"},
      {"2026-03-10T20:13:00+01:00", "AC"}, {"2026-03-10T20:13:00-03:00", "SP"}, {"2026-03-10T20:13:00.500-02:00", "MS"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    // The same state must be given to both calls: the first moves the time to that state's clock,
    // the second appends that state's offset.
    const std::string escrito = DateTimeTodhUTC(dhUTCToLocal(c.texto, relogio, c.uf), c.uf);
    const std::string a = Segundos(c.texto);
    // Two texts that date could not read would both come back empty and compare equal.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(Segundos(escrito), a) << escrito;
  }
  // São Paulo keeps -03:00 in 2026: the -04:00 clock reads one hour later, the UTC one three hours earlier.
  EXPECT_EQ(dhUTCToLocal("2026-03-10T20:13:00-04:00", relogio, "SP"), EncodeDateTime(2026, 3, 10, 21, 13, 0));
  // -00:00 counts as UTC, just like Z, and not as a missing zone, which would leave 20:13
  // unchanged.
  EXPECT_EQ(dhUTCToLocal("2026-03-10T20:13:00-00:00", relogio, "SP"), EncodeDateTime(2026, 3, 10, 17, 13, 0));
  // 01:30 UTC less three hours is 22:30 of the day before, so the date must move along with the
  // hour.
  EXPECT_EQ(dhUTCToLocal("2026-03-10T01:30:00Z", EncodeDateTime(2026, 3, 10, 1, 30, 0), "SP"),
            EncodeDateTime(2026, 3, 9, 22, 30, 0));
  // No zone, or the writer's own: the clock time as read.
  for (const char* t : {"2026-03-10T20:13:00", "2026-03-10T20:13:00-03:00", "10/03/2026 20:13:00", "lixo"})
    EXPECT_EQ(dhUTCToLocal(t, relogio, "SP"), relogio) << t;
  SetProcessTimeZone(TTimeZoneConf());
}
