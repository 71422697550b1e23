// The shared text routines as tables, and the check digits against the
// registry validators of the utility layer.
#include <gtest/gtest.h>

#include <random>

#include "platform/util/exceptions.h"
#include "platform/util/brazil/validators.h"
#include "shell/func.h"

namespace {

using namespace app;

// Table-driven checks run text through the formatting, validation, name-extraction and padding
// routines of Func and Ubibli1 and compare the results with literals. Caso pairs one input with
// its expected text, and the loops print the failing input. Unformattable input is expected to
// give an empty string, not an exception. A separate randomized run compares the check-digit logic
// with independent validators.
struct Caso {
  const char* entrada;
  const char* esperado;
};

TEST(Func, FormataCNPJPadsDigits) {
  // Length is judged before punctuation is stripped: 13 characters are enough, even with only 10
  // digits among them, which are then zero-padded to 14. With 15 digits, the last one is dropped.
  for (const Caso& c : std::initializer_list<Caso>{
           {"123", ""},
           {"12345678901", ""},  // 11 characters: nothing
           {"1234567800019", "01.234.567/8000-19"},
           {"11222333000181", "11.222.333/0001-81"},
           {"11.222.333/0001-81", "11.222.333/0001-81"},
           {"123.456.789-0", "00.001.234/5678-90"},  // 10 digits in 13 characters
           {"112223330001819", "11.222.333/0001-81"},
       })
    EXPECT_EQ(Func::FormataCNPJ(c.entrada), c.esperado) << c.entrada;
}

TEST(Func, FormataCPFAndEither) {
  for (const Caso& c : std::initializer_list<Caso>{
           {"123456789", ""},
           {"1234567890", "012.345.678-90"},
           {"12345678909", "123.456.789-09"},
           {"123.456.789-09", "123.456.789-09"},
       })
    EXPECT_EQ(Func::FormataCPF(c.entrada), c.esperado) << c.entrada;
  // Eleven digits take the CPF mask; 12 already count as a CNPJ and gain two leading zeros.
  for (const Caso& c : std::initializer_list<Caso>{
           {"123.456.789-09", "123.456.789-09"},
           {"11222333000181", "11.222.333/0001-81"},
           {"123456789012", "00.123.456/7890-12"},
           {"12345", ""},
       })
    EXPECT_EQ(Func::FormataCNPJ_CPF(c.entrada), c.esperado) << c.entrada;
}

TEST(Func, ValidaCPFCNPJTable) {
  struct V {
    const char* numero;
    bool valido;
  };
  // 12345678900 fails on its last digit alone, since 123456789 requires 09.
  for (const V& v : std::initializer_list<V>{
           {"123.456.789-09", true},
           {"12345678909", true},
           {"12345678900", false},
           {"11.222.333/0001-81", true},
           {"11222333000182", false},
           {"112223330001", false},  // 12 digits
           {"00000000000", true},    // repeated digit whose check digits fit
           {"", false},
           {"abc", false},
       })
    EXPECT_EQ(Func::ValidaCPFCNPJ(v.numero), v.valido) << v.numero;
}

// The utility layer's validators implement the registries' rule on their
// own; both must agree on every number (repeated digits aside, which they refuse).
TEST(Func, ValidaCPFCNPJAgreesWithRegistryValidators) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 rng(25);
  std::uniform_int_distribution<int> digit(0, 9);
  int validos = 0;
  for (int i = 0; i < 20000; ++i) {
    const size_t n = i % 2 ? 11 : 14;
    std::string s;
    for (size_t k = 0; k < n; ++k) s += static_cast<char>('0' + digit(rng));
    // Make about one in ten numbers valid by fixing the check digits.
    if (i % 10 == 0) {
      // Tries the 100 possible endings and leaves the accepted one in s. Multiples of ten are
      // even, so n is 14 here; 11-digit numbers are valid only by chance.
      for (char d1 = '0'; d1 <= '9'; ++d1)
        for (char d2 = '0'; d2 <= '9'; ++d2) {
          s[n - 2] = d1;
          s[n - 1] = d2;
          if (Func::ValidaCPFCNPJ(s)) goto feito;
        }
    }
  feito:
    // Func accepts repeated digits such as 00000000000 while the validators refuse them, so
    // comparing these would fail.
    if (s.find_first_not_of(s[0]) == std::string::npos) continue;
    // An empty result from the validators means the number was accepted.
    const bool outro = (n == 11 ? platform::util::ValidarDocumentoCPF(s) : platform::util::ValidarDocumentoCNPJ(s)).empty();
    ASSERT_EQ(Func::ValidaCPFCNPJ(s), outro) << s;
    validos += outro;
  }
  // Guards against a run where both sides merely agree on rejections: about 2000 of the 20000
  // numbers were completed to be valid.
  EXPECT_GT(validos, 1500);
}

TEST(Func, ExtractName) {
  for (const Caso& c : std::initializer_list<Caso>{
           {"C:\\Programa\\SendEmail.zip", "SendEmail"},
           {"/opt/dunel/SendEmail.zip", "SendEmail"},
           {"SendEmail", "SendEmail"},
           {"a.zip.b.zip", "a.b.zip"},  // the first occurrence of the extension goes
       })
    EXPECT_EQ(Func::ExtractName(c.entrada), c.esperado) << c.entrada;
}

TEST(Ubibli1, CharacterRemovalAndFormat) {
  // The two removers differ: RetiraCaracter drops the colon but keeps parentheses, EliminaCaracter
  // does the reverse and keeps the space.
  EXPECT_EQ(Ubibli1::RetiraCaracter("1..2"), "12");
  EXPECT_EQ(Ubibli1::RetiraCaracter("01/02/2018"), "01022018");
  EXPECT_EQ(Ubibli1::RetiraCaracter("a-b,c:d()"), "abcd()");
  EXPECT_EQ(Ubibli1::EliminaCaracter("(11) 2.3-4/5,6:"), "11 23456:");
  for (const Caso& c : std::initializer_list<Caso>{
           {"12345678909", "123.456.789-09"},
           {"11.222.333/0001-81", "11.222.333/0001-81"},
           {"1234567800019", ""},  // no padding here, unlike Func
           {"123", ""},
       })
    EXPECT_EQ(Ubibli1::FormataCNPJ(c.entrada), c.esperado) << c.entrada;
}

TEST(Ubibli1, FormataStringD) {
  EXPECT_EQ(Ubibli1::FormataStringD("12", "5", "0"), "00012");
  EXPECT_EQ(Ubibli1::FormataStringD("123456", "5", "0"), "123456");
  EXPECT_EQ(Ubibli1::FormataStringD("ção", "5", " "), "  ção");  // characters, not bytes
  // The pad text is added once per missing character, so two missing places add "ab" twice and the
  // result exceeds the width of 3.
  EXPECT_EQ(Ubibli1::FormataStringD("1", "3", "ab"), "abab1");
  EXPECT_THROW(Ubibli1::FormataStringD("1", "x", "0"), platform::util::EConvertError);
}

}  // namespace
