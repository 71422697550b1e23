#pragma once
// Check digits and the federal registry numbers.
#include <string>
#include <string_view>

namespace platform::util {

// Sum of the digits times weights running from `pesoInicial` up to `pesoFinal`
// from the rightmost digit leftwards (then starting again), modulo 11.
int Modulo11Resto(std::string_view digits, int pesoInicial = 2, int pesoFinal = 9);
// The modulo-11 check digit: 11 minus the remainder, 0 when the remainder is 0 or 1.
int Modulo11(std::string_view digits, int pesoInicial = 2, int pesoFinal = 9);

// The registry number validators: an empty text when the number is valid,
// otherwise the reason. Only digits are accepted (no dots, bars or dashes).
std::string ValidarDocumentoCNPJ(std::string_view numero);
std::string ValidarDocumentoCPF(std::string_view numero);

}  // namespace platform::util
