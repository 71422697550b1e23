#pragma once
// TCTeR reads the XML text of one CT-e, CT-e OS or GTV-e (layouts 2.00, 3.00
// and 4.00; bare or inside its processed envelope) back into a TCTe. It works
// on text with the shared text reader: groups are cut by tag and level and
// fields found by tag, so an absent group simply leaves the model as it was.
#include "cte/model/conversions.h"
#include "cte/model/document.h"
#include "dfe/xml/reader.h"

#include <string>
#include <vector>

namespace cte {

class TCTeR {
public:
  explicit TCTeR(TCTe& AOwner) : CTe(AOwner) {}

  dfe::TLeitor Leitor;
  TCTe& CTe;
  TVersaoCTe VersaoDF = TVersaoCTe::ve200;

  // Reads Leitor.Arquivo into CTe. Raises on a missing Id or versao and on
  // conversion errors; the groups read before an error stay in the model.
  // Content the model has no place for (a group repeated beyond what the
  // layout allows, an element out of place) is named in Alertas: what could be
  // read is in the model, and nothing is left out without a word.
  bool LerXml();

  std::vector<std::string> Alertas;

private:
  void LerDocumento();
  void ConferirConteudo();
  bool AutorizadoQueEhParte() const;
  bool AutorizadosQueSaoParteDeixadosDeFora();
  void PaisComoNaEscrita();
  void LerIde();
  void LerCompl();
  void LerEmit();
  void LerToma();
  void LerRem();
  void LerExped();
  void LerReceb();
  void LerDest();
  void LerOrigemDestino();
  void LerDetGTV();
  void LerVPrest();
  void LerImp();
  void LerInfCTeNorm();
  void LerDocumentos();
  void LerDocAnt();
  void LerRodo();
  void LerRodoOS();
  void LerAereo();
  void LerAquav();
  void LerFerrov();
  void LerInfCteSub();
  void LerCompAnu();
  void LerFinal();
};

}  // namespace cte
