// The conversions must give the same texts whatever the machine's locale and zone.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <locale>
#include <optional>
#include <string>

#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/ini/ini.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

using namespace platform::util;

namespace {
// Builds a fixed-order list of texts from the conversions under test; the test below picks entries
// 0 and 9 by position, so a new entry belongs at the end. The zone mode is set first so that the
// "AM" date gets its offset from the state, -04:00, and not from TZ.
std::vector<std::string> Sample() {
  TTimeZoneConf pcn;
  pcn.SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
  SetProcessTimeZone(pcn);
  TMemIniFile ini;
  ini.LoadFromText("[a]\nv=1234,5\n");
  TDateTime dt = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
  std::vector<std::string> out = {
      FormatDecimal(1234.565, 2),
      FormatDecimal(1234.565, 2, ','),
      FloatToString(0.1),
      FormatDecimal(StringToFloat("1.234,56"), 4),
      FormatDecimal(ini.ReadFloat("a", "v", 0), 2),
      FormatDecimal(Currency::FromDouble(9.87654), 4),
      std::to_string(StrToIntDef("1234", 0)),
      FormatDateTime("dd/mm/yyyy hh:nn:ss:zzz", dt),
      FormatDateTime("dd/mm/yyyy", StringToDateTime("05/03/2024 10:20")),
      DateTimeTodhUTC(dt, "AM"),
      FormatDecimal(StringToDateTime("2024-03-05").Value(), 1),
      UpperCase("ação"),
      TiraAcentos("São Paulo"),
      ToHex(SHA1("abc")),
  };
  // The zone setting belongs to the whole process, so it goes back to the default before the texts
  // are returned.
  SetProcessTimeZone(TTimeZoneConf());
  return out;
}
}  // namespace

TEST(Locale, SameResultsUnderACommaLocaleAndAnotherZone) {
  // The process's locale and zone come back however the test ends.
  struct Devolve {
    // The value is copied into a string because a later setenv may invalidate the pointer getenv
    // gave. An empty optional stands for a TZ that was not set, which the destructor restores by
    // removing the variable.
    std::optional<std::string> tz = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
    ~Devolve() {
      std::locale::global(std::locale::classic());
      std::setlocale(LC_ALL, "C");
      if (tz) setenv("TZ", tz->c_str(), 1);
      else unsetenv("TZ");
      tzset();
    }
  } devolve;
  std::setlocale(LC_ALL, "C");
  const auto expected = Sample();
  EXPECT_EQ(expected[0], "1234.57");
  EXPECT_EQ(expected[9], "2024-03-05T07:08:09-04:00");

  // The same locale goes by two spellings depending on the system, and setlocale returns null for
  // one that is not installed. Skipping returns from the test, and the destructor above still
  // runs.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
    GTEST_SKIP() << "no comma-decimal locale on this machine";
  // With a null name setlocale just reports the locale chosen above. C++ streams take theirs from
  // the global std::locale, so both worlds have to use the comma.
  std::locale::global(std::locale(std::setlocale(LC_ALL, nullptr)));
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  // Without this check the comparison could pass merely because the locale had not changed.
  ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
  EXPECT_EQ(Sample(), expected);
}
