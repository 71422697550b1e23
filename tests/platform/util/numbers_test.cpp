/*
 * Checks decimal formatting, parsing, fixed-point money and an owning list, mostly through tables
 * of input and expected result. Formatting and Currency round halves away from zero on the decimal
 * text of a number, not on its binary value. Parsing comes in three forms that must agree on what
 * is bad input: an empty optional, a caller's default, or EConvertError. Currency is compared
 * through its raw integer, which counts ten-thousandths.
 */
#include "platform/util/numbers/numbers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform::util;

TEST(Numbers, FormatDecimalRoundsHalfAwayFromZero) {
  struct Case { double v; int dec; char sep; const char* out; } cases[] = {
      {1.005, 2, '.', "1.01"},     // binary 1.00499..., decimal rounding on the shortest form
      {2.675, 2, '.', "2.68"},
      {0.125, 2, '.', "0.13"},
      {-0.125, 2, '.', "-0.13"},
      {-0.001, 2, '.', "0.00"},    // no "-0.00"
      {15, 2, ',', "15,00"},
      {9.995, 2, '.', "10.00"},
      {1234567.891, 3, ',', "1234567,891"},
      {0.5, 0, '.', "1"},
      {123.456, 10, '.', "123.4560000000"},
      {std::numeric_limits<double>::quiet_NaN(), 2, '.', "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDecimal(c.v, c.dec, c.sep), c.out) << c.v;
  EXPECT_EQ(FloatToString(0.1), "0.1");
  // Large values are written out in full, without an exponent.
  EXPECT_EQ(FloatToString(1e20), "100000000000000000000");
  EXPECT_EQ(FloatToString(-2.5, ','), "-2,5");
  // Exact equality is meant: the result has to be the double nearest to 2.68.
  EXPECT_EQ(RoundTo(2.675, 2), 2.68);
}

TEST(Numbers, StringToFloatAcceptsEitherSeparator) {
  // The last separator is the decimal one and those before it are dropped, so "1.234.567" reads as
  // 1234.567. Outer blanks, a plus sign and an exponent are accepted.
  struct Case { const char* in; double out; } ok[] = {
      {"1.5", 1.5}, {"1,5", 1.5}, {" 12 ", 12}, {"1.234,56", 1234.56}, {"1,234.56", 1234.56},
      {"1.234.567", 1234.567}, {"-3,25", -3.25}, {"+2", 2}, {"1e3", 1000},
  };
  for (const auto& c : ok) EXPECT_DOUBLE_EQ(StringToFloat(c.in), c.out) << c.in;
  // Blank text, a lone separator, a doubled sign and trailing letters are refused as a whole;
  // "1.2x" does not yield 1.2.
  for (const char* bad : {"", "  ", "abc", "1.2x", ",", "--1"}) {
    EXPECT_FALSE(TryStringToFloat(bad).has_value()) << bad;
    EXPECT_EQ(StringToFloatDef(bad, -1), -1) << bad;
  }
  EXPECT_THROW(StringToFloat("x"), EConvertError);
}

TEST(Numbers, WholeNumbers) {
  EXPECT_EQ(StrToIntDef(" 42 ", 0), 42);
  EXPECT_EQ(StrToIntDef("007", 0), 7);
  EXPECT_EQ(StrToIntDef("-5", 0), -5);
  EXPECT_EQ(StrToIntDef("4.2", -1), -1);
  EXPECT_EQ(StrToIntDef("3000000000", -1), -1);  // beyond 32 bits
  EXPECT_EQ(StrToInt64Def("3000000000", -1), 3000000000LL);
  EXPECT_EQ(StrToIntDef("", 9), 9);
  EXPECT_THROW(StrToInt("a1"), EConvertError);
}

TEST(Currency, FixedPointArithmetic) {
  // 1.00005 is 10000.5 ten-thousandths, a half that goes away from zero to 10001, and to -10001
  // for the negative value.
  EXPECT_EQ(Currency::FromDouble(1.00005).Raw(), 10001);  // rounded on the decimal form
  EXPECT_EQ(Currency::FromDouble(-1.00005).Raw(), -10001);
  EXPECT_EQ(Currency::FromDouble(0.1).Raw() * 3, Currency::FromDouble(0.3).Raw());
  Currency a = Currency::FromDouble(10.5), b = Currency::FromDouble(3);
  // The raw product carries the scale twice and is divided by it once: 105000 * 30000 / 10000 =
  // 315000.
  EXPECT_EQ((a * b).Raw(), 315000);
  EXPECT_EQ((Currency::FromInt(10) / Currency::FromInt(3)).Raw(), 33333);
  // Division rounds instead of truncating: -0.66666... becomes -6667, while 10 / 3 above stays at
  // 33333.
  EXPECT_EQ((Currency::FromInt(-2) / Currency::FromInt(3)).Raw(), -6667);
  EXPECT_THROW(a / Currency(), EVAZaException);
  // Two roundings follow one another: four decimals on entry give 1234.5679, then two on output
  // give 1234.57.
  EXPECT_EQ(FormatDecimal(Currency::FromDouble(1234.56785), 2), "1234.57");
  EXPECT_EQ(FormatDecimal(Currency::FromDouble(-0.004), 2), "0.00");
  EXPECT_EQ(FormatDecimal(Currency::FromDouble(2.5), 6, ','), "2,500000");
  EXPECT_LT(Currency::FromInt(1), Currency::FromInt(2));
}

TEST(ObjectList, OwnsItemsAndChecksRange) {
  // Counts its live instances through the pointer, so the test sees when the list destroys an
  // item.
  struct Item {
    explicit Item(int* live) : live_(live) { ++*live_; }
    ~Item() { --*live_; }
    int* live_;
  };
  int live = 0;
  {
    TObjectList<Item> list;
    list.New(&live);
    list.Add(&live);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(live, 2);
    EXPECT_THROW(list.Items(2), EListError);
    EXPECT_THROW(list.Items(-1), EListError);
    // The new item raises the count to three until the list destroys the one it replaces, which
    // brings it back to two.
    list.SetItems(0, std::make_unique<Item>(&live));
    EXPECT_EQ(live, 2);
    list.Delete(0);
    EXPECT_EQ(live, 1);
    int n = 0;
    for (auto& it : list) { (void)it; ++n; }
    EXPECT_EQ(n, 1);
  }
  EXPECT_EQ(live, 0);
}
