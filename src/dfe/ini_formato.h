#pragma once
// Value forms and the section reader that the CT-e and MDF-e INI texts share.
#include <cstdint>
#include <string>

#include "platform/util/datetime.h"
#include "platform/util/ini.h"
#include "platform/util/numbers.h"
#include "platform/util/types.h"

namespace dfe::ini_formato {

using platform::util::TDateTime;

// The position padded with zeros, as in "infNF001"; wider numbers in full.
std::string Num(int n, int digitos);
std::string Data(TDateTime d);      // dd/mm/yyyy
std::string Hora(TDateTime d);      // hh:nn:ss
std::string DataHora(TDateTime d);  // dd/mm/yyyy hh:nn:ss
// The date, followed by the time when there is one: the import restores both.
std::string DataEHoraSeHouver(TDateTime d);

// Reads the keys of one section at a time; each document's reader adds its
// own value forms. Chosen as r("secao").T("chave").
template <class Leitor>
struct LeitorSecoes {
  const platform::util::TMemIniFile& ini;
  std::string s;
  bool ok = false;

  Leitor& operator()(const std::string& secao) {
    s = secao;
    return static_cast<Leitor&>(*this);
  }
  std::string T(const char* k, const std::string& def = {}) const { return ini.ReadString(s, k, def); }
  int32_t I(const char* k, int32_t def = 0) const { return ini.ReadInteger(s, k, def); }
  double N(const char* k) const { return platform::util::StringToFloatDef(T(k), 0); }
  // "0" or empty is no date; an unreadable one stops the import.
  TDateTime D(const char* k) const { return platform::util::StringToDateTime(T(k, "0")); }
  bool Existe() const { return ini.SectionExists(s); }
  // A list goes on while its leading key is present and not "FIM" (and, for
  // some lists, not empty).
  bool Segue(const char* k, bool vazioEncerra = false) const {
    const std::string v = T(k, "FIM");
    return v != "FIM" && !(vazioEncerra && v.empty());
  }
};

}  // namespace dfe::ini_formato
