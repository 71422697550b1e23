/*
 * Computes modulo-11 check digits and uses them to verify CNPJ and CPF numbers. Both validators
 * require the exact count of bare digits, then compute two check digits, the second over a span
 * that includes the first as typed.
 */
#include "platform/util/brazil/validators.h"

#include "platform/util/text/text.h"

namespace platform::util {

int Modulo11Resto(std::string_view digits, int pesoInicial, int pesoFinal) {
  int sum = 0, peso = pesoInicial;
  for (size_t i = digits.size(); i-- > 0;) {
    char c = digits[i];
    // A skipped character does not use up a weight, so punctuation leaves the result unchanged.
    if (c < '0' || c > '9') continue;
    sum += (c - '0') * peso;
    peso = peso >= pesoFinal ? pesoInicial : peso + 1;
  }
  return sum % 11;
}

int Modulo11(std::string_view digits, int pesoInicial, int pesoFinal) {
  int r = Modulo11Resto(digits, pesoInicial, pesoFinal);
  return r < 2 ? 0 : 11 - r;
}

std::string ValidarDocumentoCNPJ(std::string_view n) {
  if (n.size() != 14 || !IsAllDigits(n)) return "CNPJ deve ter 14 dígitos. (Apenas números)";
  int d1 = Modulo11(n.substr(0, 12), 2, 9);
  int d2 = Modulo11(n.substr(0, 13), 2, 9);
  if (n[12] - '0' != d1 || n[13] - '0' != d2) return "CNPJ inválido.";
  return {};
}

std::string ValidarDocumentoCPF(std::string_view n) {
  if (n.size() != 11 || !IsAllDigits(n)) return "CPF deve ter 11 dígitos. (Apenas números)";
  // Weights 2 to 11 cover ten digits, so neither CPF sum starts the weights again.
  int d1 = Modulo11(n.substr(0, 9), 2, 11);
  int d2 = Modulo11(n.substr(0, 10), 2, 11);
  if (n[9] - '0' != d1 || n[10] - '0' != d2) return "CPF inválido.";
  return {};
}

}  // namespace platform::util
