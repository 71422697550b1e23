#pragma once
// Reads the authority's answer to an MDF-e event and, from the same text,
// the event request when one is there: a bare answer, a bare event and a
// procEventoMDFe file read alike.
#include <cstdint>
#include <string>

#include "dfe/ssl/signature.h"
#include "dfe/xml/reader.h"
#include "mdfe/evento.h"

namespace mdfe {

struct TRetInfEventoCollectionItem {
  TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TObjectList<TRetInfEventoCollectionItem>;

class TRetEventoMDFe {
public:
  dfe::TLeitor Leitor;
  int64_t idLote = 0;
  std::string versao;
  dfe::TpcnTipoAmbiente tpAmb{};
  std::string verAplic;
  int32_t cOrgao = 0;
  int32_t cStat = 0;
  std::string xMotivo;
  TRetInfEventoCollection retEvento;
  TInfEvento InfEvento;
  dfe::TSignature signature;
  std::string XML;

  // True when an event request or an answer was read; never raises.
  bool LerXml();

private:
  bool LerEvento();
  void LerPagamentos();
};

}  // namespace mdfe
