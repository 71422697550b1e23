/*
 * Checks the helpers that format numbers and dates as INI text, and the reader that walks numbered
 * sections until one of them ends the list.
 */
#include "dfe/ini_formato.h"

#include <gtest/gtest.h>

#include "platform/util/dates/datetime.h"
#include "platform/util/ini/ini.h"

namespace pu = platform::util;
using namespace dfe::ini_formato;

namespace {

TEST(IniFormato, ValueForms) {
  EXPECT_EQ(Num(7, 3), "007");
  // The width is a minimum: longer numbers are not cut.
  EXPECT_EQ(Num(1234, 3), "1234");
  const auto meiaNoite = pu::EncodeDate(2024, 3, 5);
  const auto tarde = pu::EncodeDateTime(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(Data(tarde), "05/03/2024");
  EXPECT_EQ(Hora(tarde), "14:07:09");
  EXPECT_EQ(DataHora(meiaNoite), "05/03/2024 00:00:00");
  // A time of exactly midnight counts as no time and is left out.
  EXPECT_EQ(DataEHoraSeHouver(meiaNoite), "05/03/2024");
  EXPECT_EQ(DataEHoraSeHouver(tarde), "05/03/2024 14:07:09");
}

// Passing itself as the template argument lets r("item001") return a Leitor, so Vazio can be
// called on the result.
struct Leitor : LeitorSecoes<Leitor> {
  bool Vazio() const { return T("x").empty(); }
};

TEST(IniFormato, SectionReader) {
  pu::TMemIniFile ini;
  ini.LoadFromText("[item001]\nx=a\nn=1.5\nd=05/03/2024 14:07:09\n[item002]\nx=\n[item003]\nx=FIM\n");
  Leitor r{{ini, {}}};
  EXPECT_FALSE(r("item001").Vazio());
  EXPECT_EQ(r.T("x"), "a");
  EXPECT_EQ(r.T("y", "b"), "b");
  EXPECT_EQ(r.I("y", 4), 4);
  EXPECT_DOUBLE_EQ(r.N("n"), 1.5);
  EXPECT_EQ(DataHora(r.D("d")), "05/03/2024 14:07:09");
  EXPECT_EQ(r.D("y").Value(), 0);
  EXPECT_TRUE(r.Existe());
  EXPECT_FALSE(r("item004").Existe());
  int n = 0;
  // An empty x still counts as an item, so item002 is included; the value FIM in item003 stops the
  // walk.
  for (int k = 1; r("item" + Num(k, 3)).Segue("x"); ++k) ++n;
  EXPECT_EQ(n, 2);
  n = 0;
  // With true, an empty value stops it too, leaving only item001.
  for (int k = 1; r("item" + Num(k, 3)).Segue("x", true); ++k) ++n;
  EXPECT_EQ(n, 1);
}

}  // namespace
