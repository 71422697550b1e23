#pragma once
// Value forms and the section reader that the CT-e and MDF-e INI texts share.
#include <cstdint>
#include <string>

#include "platform/util/dates/datetime.h"
#include "platform/util/ini/ini.h"
#include "platform/util/numbers/numbers.h"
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

// Writes the keys of one section at a time; each document's writer adds its
// own text and number forms. Chosen as w("secao"), then w.I("chave", ...).
template <class Escritor>
struct EscritorSecoes {
  platform::util::TMemIniFile& ini;
  std::string s;

  Escritor& operator()(const std::string& secao) {
    s = secao;
    return static_cast<Escritor&>(*this);
  }
  void I(const char* k, int64_t v) { ini.WriteInteger(s, k, v); }
  void D(const char* k, TDateTime v) { ini.WriteString(s, k, Data(v)); }
  void DH(const char* k, TDateTime v) { ini.WriteString(s, k, DataEHoraSeHouver(v)); }
  void H(const char* k, TDateTime v) { ini.WriteString(s, k, Hora(v)); }
};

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

// The technical responsible, a section both document forms carry alike.
template <class Escritor, class RespTec>
void GravarInfRespTec(Escritor& w, const RespTec& r) {
  w("infRespTec");
  w.T("CNPJ", r.CNPJ);
  w.T("xContato", r.xContato);
  w.T("email", r.email);
  w.T("fone", r.fone);
}
template <class Leitor, class RespTec>
void LerInfRespTec(Leitor& l, RespTec& r) {
  if (!l("infRespTec").Existe()) return;
  r.CNPJ = l.T("CNPJ");
  r.xContato = l.T("xContato");
  r.email = l.T("email");
  r.fone = l.T("fone");
}

}  // namespace dfe::ini_formato
