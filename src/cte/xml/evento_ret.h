#pragma once
// Reads the texts that carry CT-e events: the event service's answer
// (retEventoCTe, the older retEnvEvento, retEvento), an event on its own
// (eventoCTe, a saved or signed event) and the processed event
// (procEventoCTe), which holds both. One pass reads whichever parts exist.
#include <cstdint>
#include <string>

#include "cte/evento_model.h"
#include "dfe/ssl/signature.h"
#include "dfe/xml/reader.h"

namespace cte::evento {

class TRetEventoCTe {
public:
  dfe::TLeitor Leitor;  // the caller puts the text into Leitor.Arquivo
  int64_t idLote = 0;
  std::string versao;
  dfe::TpcnTipoAmbiente tpAmb = dfe::TpcnTipoAmbiente::taProducao;  // of the last answer item
  std::string verAplic;
  int32_t cOrgao = 0;
  int32_t cStat = 0;        // of the last answer item
  std::string xMotivo;      // of the last answer item
  TInfEvento InfEvento;
  TRetInfEventoCollection retEvento;
  std::string XML;
  dfe::TSignature signature;

  // True when an event part or an answer part was read; a reading error
  // gives false with what was read so far in place.
  bool LerXml();

private:
  void LerEvento();
  void LerResposta();
};

}  // namespace cte::evento
