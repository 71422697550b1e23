/*
 * Decides whether a state registration number is valid by recomputing its check digits.
 * ValidarDocumentoIE cleans up the state and the text, turns away stray characters and hands the
 * bare digits to the routine of that state. Each routine tests the length first, then a fixed
 * prefix where the state has one, and last compares the check digits. Small helpers do the
 * arithmetic in two steps, digits to weighted sum and sum to check digit; they index straight into
 * the text, so the length test has to come before them.
 */
#include "platform/util/brazil/ie_validator.h"

#include <initializer_list>

#include "platform/util/text/text.h"

namespace platform::util {

namespace {

const char* const kInvalida = "Inscrição Estadual inválida";
const char* const kTamanho = "Inscrição Estadual com tamanho inválido";

// Needs i inside the text and a digit at that place; it checks neither, so callers test the length
// first.
int D(const std::string& s, size_t i) { return s[i] - '0'; }

// Digits s[0..weights.size()) times the weights, added.
int Soma(const std::string& s, std::initializer_list<int> pesos, size_t inicio = 0) {
  // The number of weights sets how many digits are read, so s must hold at least inicio +
  // pesos.size() characters.
  int soma = 0;
  size_t i = inicio;
  for (int p : pesos) soma += D(s, i++) * p;
  return soma;
}

// Weights n, n-1, ..., 2 over the first n-1 digits.
int SomaDecrescente(const std::string& s, int primeiroPeso, size_t inicio = 0) {
  // A first weight of 9 covers indexes 0 to 7 and so leaves index 8, the check digit of a
  // nine-digit number, out of the sum.
  int soma = 0;
  for (int p = primeiroPeso, i = static_cast<int>(inicio); p >= 2; --p, ++i) soma += D(s, static_cast<size_t>(i)) * p;
  return soma;
}

// The usual rule: 11 minus the remainder, 0 when the remainder is 0 or 1.
int Mod11(int soma) {
  // A sum of 90 leaves 2 and gives 9; a sum of 100 leaves 1 and gives 0, since 10 would not fit in
  // one digit.
  int r = soma % 11;
  return r < 2 ? 0 : 11 - r;
}
// The other usual rule: 11 minus the remainder, 0 when that gives 10 or 11.
int Mod11Dez(int soma) {
  // Remainders 0 and 1 become 11 and 10 here, so for non-negative sums the result equals that of
  // Mod11.
  int d = 11 - soma % 11;
  return d >= 10 ? 0 : d;
}

bool Tam(const std::string& s, std::initializer_list<size_t> tamanhos) {
  for (size_t t : tamanhos)
    if (s.size() == t) return true;
  return false;
}

bool AC(const std::string& s) {
  if (s.size() != 13 || s.substr(0, 2) != "01") return false;
  // The first sum covers eleven digits. The second covers twelve, so it takes in the first check
  // digit as it was typed.
  int d1 = Mod11Dez(Soma(s, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  int d2 = Mod11Dez(Soma(s, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  return D(s, 11) == d1 && D(s, 12) == d2;
}

bool AL(const std::string& s) {
  if (s.size() != 9 || s.substr(0, 2) != "24") return false;
  // Third digit: kind of company (normal, rural producer, micro, substitute, ...).
  if (std::string("03578").find(s[2]) == std::string::npos) return false;
  // Multiplying by 10 modulo 11 equals subtracting the remainder from 11: a sum of 90 gives 900 %
  // 11 = 9, the same as 11 - 2.
  int d = (SomaDecrescente(s, 9) * 10) % 11;
  if (d == 10) d = 0;
  return D(s, 8) == d;
}

bool AP(const std::string& s) {
  if (s.size() != 9 || s.substr(0, 2) != "03") return false;
  long faixa = std::stol(s.substr(0, 8));
  // The first eight digits, read as a number, choose p, which is added to the sum, and dd, the
  // digit used when the result is 11. Outside both ranges the two stay 0.
  int p = 0, dd = 0;
  if (faixa >= 3000001 && faixa <= 3017000) {
    p = 5;
    dd = 0;
  } else if (faixa >= 3017001 && faixa <= 3019022) {
    p = 9;
    dd = 1;
  }
  // For 03012345 the sum is 74 and p is 5, so 79 % 11 = 2 and the check digit is 9.
  int d = 11 - (p + SomaDecrescente(s, 9)) % 11;
  if (d == 10) d = 0;
  else if (d == 11) d = dd;
  return D(s, 8) == d;
}

bool AM(const std::string& s) {
  if (s.size() != 9) return false;
  int soma = SomaDecrescente(s, 9);
  // A sum of 0 gives 11, which no digit can equal, so nine zeros are refused. From 2 to 10 both
  // arms give the same digit.
  int d = soma < 11 ? 11 - soma : Mod11(soma);
  return D(s, 8) == d;
}

bool BA(const std::string& s) {
  if (!Tam(s, {8, 9})) return false;
  size_t n = s.size();
  // The digit that chooses the modulus is the first of 8, the second of 9.
  char sel = n == 8 ? s[0] : s[1];
  // A 6, 7 or 9 in this place selects modulo 11 instead.
  bool mod10 = std::string("0123458").find(sel) != std::string::npos;
  auto calc = [&](int soma) {
    if (mod10) {
      int r = soma % 10;
      return r == 0 ? 0 : 10 - r;
    }
    return Mod11(soma);
  };
  int base = static_cast<int>(n) - 2;  // digits before the two check digits
  // The second check digit comes first, over the base digits only.
  int d2 = calc(SomaDecrescente(s, base + 1));
  // The second check digit is appended to the base before the first is computed, so the order
  // matters. For 123456 the sum 77 gives d2 = 3; then 1234563 sums to 104 and gives d1 = 6, making
  // 12345663 valid.
  std::string com = s.substr(0, static_cast<size_t>(base)) + static_cast<char>('0' + d2);
  int d1 = calc(SomaDecrescente(com, base + 2));
  return D(s, n - 2) == d1 && D(s, n - 1) == d2;
}

// Eight digits weighted 9 down to 2, with regra turning the sum into the ninth. It tests the
// length itself, so states without a fixed prefix can be sent here directly.
bool Padrao9(const std::string& s, int (*regra)(int)) {
  if (s.size() != 9) return false;
  return D(s, 8) == regra(SomaDecrescente(s, 9));
}

bool DF(const std::string& s) {
  if (s.size() != 13 || s.substr(0, 2) != "07") return false;
  int d1 = Mod11Dez(Soma(s, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  int d2 = Mod11Dez(Soma(s, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  return D(s, 11) == d1 && D(s, 12) == d2;
}

bool GO(const std::string& s) {
  if (s.size() != 9) return false;
  std::string ini = s.substr(0, 2);
  if (ini != "10" && ini != "11" && ini != "15" && !(ini[0] == '2')) return false;
  long base = std::stol(s.substr(0, 8));
  // One number was issued with both check digits and both stay valid.
  if (base == 11094402) return s[8] == '0' || s[8] == '1';
  // Remainder 1 would give 10, which is not a digit: it becomes 1 for bases from 10103105 to
  // 10119997 and 0 for the others.
  int r = SomaDecrescente(s, 9) % 11;
  int d;
  if (r == 0) d = 0;
  else if (r == 1) d = (base >= 10103105 && base <= 10119997) ? 1 : 0;
  else d = 11 - r;
  return D(s, 8) == d;
}

bool MA(const std::string& s) { return s.size() == 9 && s.substr(0, 2) == "12" && Padrao9(s, Mod11); }

bool MT(std::string s) {
  if (s.size() > 11 || s.size() < 9) return false;
  // The ten weights expect eleven digits. Leading zeros add nothing to the sum and move the given
  // digits under their proper weights.
  s = PadLeft(s, 11, '0');
  return D(s, 10) == Mod11(Soma(s, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool MS(const std::string& s) {
  if (s.size() != 9 || (s.substr(0, 2) != "28" && s.substr(0, 2) != "50")) return false;
  int r = SomaDecrescente(s, 9) % 11;
  int d = 0;
  if (r != 0) {
    d = 11 - r;
    if (d > 9) d = 0;
  }
  return D(s, 8) == d;
}

bool MG(const std::string& s) {
  if (s.size() != 13) return false;
  // First check digit: a zero goes in after the municipality code, then the
  // digits are weighted 1, 2, 1, 2 ... and the digits of the products added.
  std::string t = s.substr(0, 3) + "0" + s.substr(3, 8);
  int soma = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    // A two-digit product counts as its digits: 9 * 2 = 18 adds 1 + 8 = 9.
    int prod = D(t, i) * (i % 2 == 0 ? 1 : 2);
    soma += prod / 10 + prod % 10;
  }
  // The outer % 10 matters when the sum is a multiple of ten: 32 gives 8, while 40 would give 10
  // and becomes 0.
  int d1 = (10 - soma % 10) % 10;
  // Works on the number as typed, without the inserted zero but with the first check digit.
  int d2 = Mod11(Soma(s, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  return D(s, 11) == d1 && D(s, 12) == d2;
}

bool PA(const std::string& s) { return s.size() == 9 && s.substr(0, 2) == "15" && Padrao9(s, Mod11); }

bool PR(const std::string& s) {
  if (s.size() != 10) return false;
  int d1 = Mod11(Soma(s, {3, 2, 7, 6, 5, 4, 3, 2}));
  int d2 = Mod11(Soma(s, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
  return D(s, 8) == d1 && D(s, 9) == d2;
}

bool PE(const std::string& s) {
  if (s.size() == 9) {
    // For 0321418 the sum 73 gives 4; with that 4 included the next sum is 100 and gives 0, so
    // 032141840 is valid.
    int d1 = Mod11(SomaDecrescente(s, 8));
    int d2 = Mod11(SomaDecrescente(s, 9));
    return D(s, 7) == d1 && D(s, 8) == d2;
  }
  if (s.size() == 14) {  // the former registration of 14 digits
    int d = 11 - Soma(s, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    // Unlike Mod11, a result of 11 becomes 1 here, and 10 becomes 0.
    if (d > 9) d -= 10;
    return D(s, 13) == d;
  }
  return false;
}

bool RJ(const std::string& s) { return s.size() == 8 && D(s, 7) == Mod11(Soma(s, {2, 7, 6, 5, 4, 3, 2})); }

bool RN(const std::string& s) {
  if (!Tam(s, {9, 10}) || s.substr(0, 2) != "20") return false;
  int n = static_cast<int>(s.size());
  // The length doubles as the first weight: nine digits start at 9 and ten digits start at 10, so
  // the last digit stays out of the sum.
  int d = (SomaDecrescente(s, n) * 10) % 11;
  if (d == 10) d = 0;
  return D(s, static_cast<size_t>(n - 1)) == d;
}

bool RS(const std::string& s) {
  if (s.size() != 10) return false;
  return D(s, 9) == Mod11Dez(Soma(s, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool RO(const std::string& s) {
  int d;
  if (s.size() == 14) {
    d = 11 - Soma(s, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
  } else if (s.size() == 9) {  // former form: municipality code and five digits
    // Starts at index 3, so the municipality code has no influence on the check digit.
    d = 11 - Soma(s, {6, 5, 4, 3, 2}, 3) % 11;
  } else {
    return false;
  }
  if (d >= 10) d -= 10;
  return D(s, s.size() - 1) == d;
}

bool RR(const std::string& s) {
  if (s.size() != 9 || s.substr(0, 2) != "24") return false;
  // The remainder itself is the check digit, so it runs from 0 to 8: 24006628 sums to 154 and
  // gives 1.
  return D(s, 8) == Soma(s, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

bool SC(const std::string& s) { return Padrao9(s, Mod11); }

bool SP(const std::string& s, bool rural) {
  // Both digits are the last digit of the remainder of 11.
  if (rural) {
    if (s.size() != 12) return false;
    // Only the ninth digit is checked in a rural number; the last three can hold any digits.
    return D(s, 8) == Soma(s, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
  }
  if (s.size() != 12) return false;
  int d1 = Soma(s, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
  // The eleven weights reach over the first check digit and the two digits after it. A remainder
  // of 10 counts as 0.
  int d2 = Soma(s, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
  return D(s, 8) == d1 && D(s, 11) == d2;
}

bool TO(const std::string& s) {
  std::string base;
  if (s.size() == 11) {
    // Former form: digits 3-4 are the kind of company and stay out of the sum.
    std::string tipo = s.substr(2, 2);
    if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99") return false;
    // Dropping the two digits of the kind leaves nine, so both forms share the check below.
    base = s.substr(0, 2) + s.substr(4);
  } else if (s.size() == 9) {
    base = s;
  } else {
    return false;
  }
  return D(base, 8) == Mod11(SomaDecrescente(base, 9));
}

}  // namespace

std::string ValidarDocumentoIE(std::string_view ie, std::string_view ufIn) {
  std::string uf = UpperCase(Trim(ufIn));
  std::string texto = UpperCase(Trim(ie));
  // Tested before the state is looked at, so the word passes whatever uf holds.
  if (texto == "ISENTO") return {};
  // The leading P is allowed for SP alone; for another state the loop below refuses it as a stray
  // character.
  bool rural = uf == "SP" && !texto.empty() && texto[0] == 'P';
  // Only the usual punctuation may surround the digits.
  for (size_t i = rural ? 1 : 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '/' && c != ' ') return kInvalida;
  }
  std::string s = OnlyNumber(texto);
  // Reached by an empty text or one of punctuation only. A wrong length found by a state's routine
  // is reported as kInvalida instead.
  if (s.empty()) return kTamanho;

  bool ok;
  if (uf == "AC") ok = AC(s);
  else if (uf == "AL") ok = AL(s);
  else if (uf == "AP") ok = AP(s);
  else if (uf == "AM") ok = AM(s);
  else if (uf == "BA") ok = BA(s);
  else if (uf == "CE") ok = Padrao9(s, Mod11Dez);
  else if (uf == "DF") ok = DF(s);
  else if (uf == "ES") ok = Padrao9(s, Mod11);
  else if (uf == "GO") ok = GO(s);
  else if (uf == "MA") ok = MA(s);
  else if (uf == "MT") ok = MT(s);
  else if (uf == "MS") ok = MS(s);
  else if (uf == "MG") ok = MG(s);
  else if (uf == "PA") ok = PA(s);
  else if (uf == "PB") ok = Padrao9(s, Mod11Dez);
  else if (uf == "PR") ok = PR(s);
  else if (uf == "PE") ok = PE(s);
  else if (uf == "PI") ok = Padrao9(s, Mod11Dez);
  else if (uf == "RJ") ok = RJ(s);
  else if (uf == "RN") ok = RN(s);
  else if (uf == "RS") ok = RS(s);
  else if (uf == "RO") ok = RO(s);
  else if (uf == "RR") ok = RR(s);
  else if (uf == "SC") ok = SC(s);
  else if (uf == "SP") ok = SP(s, rural);
  else if (uf == "SE") ok = Padrao9(s, Mod11Dez);
  else if (uf == "TO") ok = TO(s);
  else return "UF inválida: " + uf;
  return ok ? std::string() : std::string(kInvalida);
}

}  // namespace platform::util
