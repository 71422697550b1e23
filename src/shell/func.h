#pragma once
// The shell's shared text routines: CNPJ and CPF formatting and check digits,
// file names, padding and punctuation removal. Two groups keep their own
// FormataCNPJ, which differ: Func's pads the digits, Ubibli1's formats only
// an exact length.
#include <string>
#include <string_view>

namespace app {

namespace Func {
// Empty for a text of 11 characters or fewer; else its digits padded with "0"
// to 14 as NN.NNN.NNN/NNNN-NN.
std::string FormataCNPJ(std::string_view texto);
// Empty for a text of 9 characters or fewer; else its digits padded with "0"
// to 11 as NNN.NNN.NNN-NN.
std::string FormataCPF(std::string_view texto);
// FormataCPF of the digits when there are fewer than 12, else FormataCNPJ.
std::string FormataCNPJ_CPF(std::string_view texto);
// The modulo-11 check digits of a CPF (11 digits) or CNPJ (14 digits);
// characters other than digits are ignored.
bool ValidaCPFCNPJ(std::string_view texto);
// The file name without its folder and with the first occurrence of its extension removed.
std::string ExtractName(std::string_view fileName);
}  // namespace Func

namespace Ubibli1 {
// `valor` with `complemento` in front once for each character missing up to
// `tamanho` (a number as text; raises EConvertError otherwise).
std::string FormataStringD(std::string_view valor, std::string_view tamanho, std::string_view complemento);
// Without ".", "-", ",", "/" and ":".
std::string RetiraCaracter(std::string_view texto);
// Without ".", "-", "/", ")", "(" and ",".
std::string EliminaCaracter(std::string_view texto);
// EliminaCaracter of the text as NNN.NNN.NNN-NN (11 characters) or
// NN.NNN.NNN/NNNN-NN (14); empty for any other length.
std::string FormataCNPJ(std::string_view texto);
}  // namespace Ubibli1

}  // namespace app
