#pragma once
// The IBGE municipality table, built into the program.
#include <string>
#include <string_view>
#include <vector>

namespace platform::util {

struct TCidadeIBGE {
  int Codigo = 0;          // 7-digit IBGE code
  std::string Municipio;   // name as published (UTF-8, accented)
  int CodUF = 0;
  std::string UF;          // state letters
  double Latitude = 0, Longitude = 0;
  bool Capital = false;
  std::string TimeZone;    // IANA zone
};

// Process-wide lookup, read on first use; safe to call from any thread.
class TCidadesIBGE {
public:
  static const TCidadesIBGE& Instance();

  const std::vector<TCidadeIBGE>& Cidades() const { return cidades_; }
  // nullptr when no city has the code.
  const TCidadeIBGE* BuscarPorCodigo(int codigo) const;
  // Names compared without accents or case. With `exata` only equal names;
  // otherwise equal names first and, when there are none, names that start
  // with the text. An empty `uf` matches every state.
  std::vector<const TCidadeIBGE*> BuscarPorNome(std::string_view nome, std::string_view uf = {},
                                                bool exata = false) const;

private:
  TCidadesIBGE();
  std::vector<TCidadeIBGE> cidades_;
};

// Letters of an IBGE state code and back ("" / 0 when unknown).
std::string CodigoUFToUF(int codUF);
int UFToCodigoUF(std::string_view uf);

}  // namespace platform::util
