#pragma once
// Formats the prints share: documents, CEP, phones and plates as the
// authorities print them.
#include <cctype>
#include <string>

#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"

namespace print::fmt {

inline std::string DataHora(platform::util::TDateTime dt) {
  return platform::util::FormatDateTime("dd/mm/yyyy hh:nn:ss", dt);
}

// "<BR>" in any letter case becomes a line break, whether it came escaped or not.
inline std::string QuebrasDeLinha(const std::string& s) {
  return platform::util::ReplaceAll(platform::util::ReplaceAll(s, "&lt;BR&gt;", "\n", true), "<BR>", "\n", true);
}

inline std::string CNPJouCPF(const std::string& v) {
  const std::string d = platform::util::OnlyNumber(v);
  if (d.size() == 14)
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
  if (d.size() == 11) return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
  return v;
}

inline std::string CEP(int cep) {
  if (cep <= 0) return {};
  const std::string d = platform::util::IntToStrZero(cep, 8);
  return d.substr(0, 5) + "-" + d.substr(5, 3);
}

// No default area code: numbers without one print without it.
inline std::string Fone(const std::string& v) {
  std::string d = platform::util::OnlyNumber(v);
  if (d.size() > 11 && d[0] == '0') d.erase(0, 1);
  switch (d.size()) {
    case 8: return d.substr(0, 4) + "-" + d.substr(4);
    case 9: return d.substr(0, 5) + "-" + d.substr(5);
    case 10: return "(" + d.substr(0, 2) + ")" + d.substr(2, 4) + "-" + d.substr(6);
    case 11: return "(" + d.substr(0, 2) + ")" + d.substr(2, 5) + "-" + d.substr(7);
    default: return v;
  }
}

// The old plates (AAA9999) print as "AAA-9999"; Mercosul plates (AAA9A99)
// and anything else print as they are.
inline std::string Placa(const std::string& v) {
  const std::string p = platform::util::UpperCase(platform::util::Trim(v));
  if (p.size() != 7) return v;
  auto letra = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  auto digito = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  for (int i = 0; i < 3; ++i)
    if (!letra(p[i])) return v;
  for (int i = 3; i < 7; ++i)
    if (!digito(p[i])) return v;
  return p.substr(0, 3) + "-" + p.substr(3);
}

}  // namespace print::fmt
