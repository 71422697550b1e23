#pragma once
// The CT-e event batch: the events queued for the authority and the XML of
// the event message eventoCTe, written for the first event and read back
// from saved or signed event files.
#include <cstdint>
#include <string>
#include <string_view>

#include "cte/model/conversions.h"
#include "cte/evento_model.h"
#include "cte/xml/protcte.h"
#include "dfe/code_tables.h"
#include "dfe/exceptions.h"
#include "dfe/xml/writer.h"

namespace cte::evento {

using cte::kNameSpaceCTe;

class EventoCTeException : public dfe::EVAZaDFeException {
public:
  using dfe::EVAZaDFeException::EVAZaDFeException;
};

// The event writer's own options; only ValidarInscricoes is looked at.
struct TGeradorOpcoes {
  bool AjustarTagNro = true;
  bool NormatizarMunicipios = false;
  dfe::TpcnTagAssinatura GerarTagAssinatura = dfe::TpcnTagAssinatura::taSomenteSeAssinada;
  std::string PathArquivoMunicipios;
  bool ValidarInscricoes = false;
  bool ValidarListaServicos = false;
};

class TEventoCTe {
public:
  dfe::TGerador Gerador;
  TGeradorOpcoes Opcoes;
  int64_t idLote = 0;
  TInfEventoCollection Evento;
  std::string Versao;
  std::string XML;  // the last text given to LerXMLFromString
  TVersaoCTe VersaoDF = TVersaoCTe::ve200;

  // Takes the items over from `lista`, which is left empty.
  void SetEvento(TInfEventoCollection&& lista);

  // Writes the first event into Gerador.ArquivoFormatoXML; true when this
  // call raised no alert. The XML is complete even when alerts were raised.
  bool GerarXML();
  // The file as text; file errors pass to the caller.
  bool LerXML(const std::string& CaminhoArquivo);
  // Appends one event read from the text, whatever the reading gave.
  bool LerXMLFromString(const std::string& AXML);
  // Empties Evento and reads the events of an INI text or INI file; the
  // values are not checked here (the writer's alerts do that). `CCe` is kept
  // for callers of the older form and changes nothing.
  bool LerFromIni(const std::string& AIniString, bool CCe = false);
  // A file name for the correction letter, the cancellation and the EPEC.
  std::string ObterNomeArquivo(dfe::TpcnTpEvento tpEvento);

private:
  void GerarDetalhe(TInfEventoCollectionItem& item);
  std::string DataHoraUTC(TDateTime dt, std::string_view UF) const;
  void GerarIE(std::string_view ID, const std::string& IE, const std::string& UF, bool validar, int16_t ocorrencias);
};

}  // namespace cte::evento
