#pragma once
// The filter every text value passes through on its way into XML, its inverse
// for values read back, and the basic checks of the field writer.
#include <cstdint>
#include <string>
#include <string_view>

namespace dfe {

// Accents removed (optional), narrowed to Windows-1252, the five special
// characters escaped ("&" first, so an existing entity is escaped again),
// blank runs collapsed (optional), line breaks replaced (optional), trimmed.
std::string FiltrarTextoXML(bool RetirarEspacos, std::string_view aTexto, bool RetirarAcentos,
                            bool SubstituirQuebrasLinha, std::string_view QuebraLinha);

// A CDATA text loses only its first "<![CDATA[" and first "]]>"; otherwise the
// entities are decoded once and "&#x..;" references give their Windows-1252
// characters, two hexadecimal digits each. The result is trimmed.
std::string ReverterFiltroTextoXML(std::string_view aTexto);

// "&#NNN;" and "&#xHH;" become their characters, in UTF-8; everything else,
// the named entities included, stays. For the texts the authorities answer.
std::string ResolverReferencias(const std::string& s);

// Exactly `tamanho` characters: the last ones of zeros followed by the number.
std::string IntToStrZero(int64_t Numero, int tamanho);

// 1-based byte position of SubStr in S at or after Offset; 0 when absent.
size_t RetornarPosEx(std::string_view SubStr, std::string_view S, size_t Offset = 1);

// Not empty and only the digits 0 to 9.
bool ValidarNumeros(std::string_view s);
bool ValidarCNPJ(std::string_view numero);
bool ValidarCPF(std::string_view numero);

}  // namespace dfe
