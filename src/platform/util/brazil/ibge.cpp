#include "platform/util/brazil/ibge.h"

#include <algorithm>

#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

extern "C" const char dunel_municipios_csv[];
extern const std::size_t dunel_municipios_csv_size;

namespace platform::util {

namespace {
struct UFEntry {
  int code;
  const char* uf;
};
constexpr UFEntry kUFs[] = {{11, "RO"}, {12, "AC"}, {13, "AM"}, {14, "RR"}, {15, "PA"}, {16, "AP"}, {17, "TO"},
                            {21, "MA"}, {22, "PI"}, {23, "CE"}, {24, "RN"}, {25, "PB"}, {26, "PE"}, {27, "AL"},
                            {28, "SE"}, {29, "BA"}, {31, "MG"}, {32, "ES"}, {33, "RJ"}, {35, "SP"}, {41, "PR"},
                            {42, "SC"}, {43, "RS"}, {50, "MS"}, {51, "MT"}, {52, "GO"}, {53, "DF"}};

std::string Fold(std::string_view s) { return UpperCase(TiraAcentos(Trim(s))); }
}  // namespace

std::string CodigoUFToUF(int codUF) {
  for (const auto& e : kUFs)
    if (e.code == codUF) return e.uf;
  return {};
}

int UFToCodigoUF(std::string_view uf) {
  std::string u = UpperCase(Trim(uf));
  for (const auto& e : kUFs)
    if (u == e.uf) return e.code;
  return 0;
}

const TCidadesIBGE& TCidadesIBGE::Instance() {
  static const TCidadesIBGE instance;
  return instance;
}

TCidadesIBGE::TCidadesIBGE() {
  // codigo_ibge,nome,latitude,longitude,capital,codigo_uf,siafi_id,ddd,fuso_horario
  std::string_view csv(dunel_municipios_csv, dunel_municipios_csv_size);
  bool header = true;
  for (size_t i = 0; i < csv.size();) {
    size_t e = csv.find('\n', i);
    if (e == std::string_view::npos) e = csv.size();
    std::string line = Trim(csv.substr(i, e - i));
    i = e + 1;
    if (header) { header = false; continue; }
    if (line.empty()) continue;
    auto f = Split(line, ',');
    if (f.size() < 9) continue;
    TCidadeIBGE c;
    c.Codigo = StrToIntDef(f[0], 0);
    c.Municipio = f[1];
    c.Latitude = StringToFloatDef(f[2], 0);
    c.Longitude = StringToFloatDef(f[3], 0);
    c.Capital = f[4] == "1";
    c.CodUF = StrToIntDef(f[5], 0);
    c.UF = CodigoUFToUF(c.CodUF);
    c.TimeZone = f[8];
    cidades_.push_back(std::move(c));
  }
  std::sort(cidades_.begin(), cidades_.end(), [](const auto& a, const auto& b) { return a.Codigo < b.Codigo; });
}

const TCidadeIBGE* TCidadesIBGE::BuscarPorCodigo(int codigo) const {
  auto it = std::lower_bound(cidades_.begin(), cidades_.end(), codigo,
                             [](const TCidadeIBGE& c, int v) { return c.Codigo < v; });
  return (it != cidades_.end() && it->Codigo == codigo) ? &*it : nullptr;
}

std::vector<const TCidadeIBGE*> TCidadesIBGE::BuscarPorNome(std::string_view nome, std::string_view uf,
                                                              bool exata) const {
  std::string n = Fold(nome), u = UpperCase(Trim(uf));
  std::vector<const TCidadeIBGE*> equal, starts;
  if (n.empty()) return equal;
  for (const auto& c : cidades_) {
    if (!u.empty() && c.UF != u) continue;
    std::string cn = Fold(c.Municipio);
    if (cn == n) equal.push_back(&c);
    else if (!exata && StartsStr(n, cn)) starts.push_back(&c);
  }
  return equal.empty() ? starts : equal;
}

}  // namespace platform::util
