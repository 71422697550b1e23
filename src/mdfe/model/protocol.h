#pragma once
// The authorisation protocol of one MDF-e (protMDFe) and the builder of the
// distribution document mdfeProc: the signed manifest followed by its
// protocol, the form in which an authorised manifest is kept.
#include <cstdint>
#include <string>
#include <string_view>

#include "dfe/code_tables.h"
#include "dfe/xml/writer.h"
#include "platform/util/types.h"

namespace mdfe {

// The MDF-e namespace of the published layout.
inline constexpr const char* kNameSpaceMDFe = "http://www.portalfiscal.inf.br/mdfe";

class TProcMDFe {
public:
  dfe::TGerador Gerador;  // after GerarXML: the mdfeProc text and the alerts
  std::string PathMDFe;             // file form: the signed manifest
  std::string PathRetConsReciMDFe;  // file form: a receipt answer holding the protocol
  std::string PathRetConsSitMDFe;   // file form: a situation answer holding the protocol
  dfe::TpcnTipoAmbiente tpAmb{};
  std::string verAplic;
  std::string chMDFe;
  platform::util::TDateTime dhRecbto;
  std::string nProt;  // not empty: the document writer wraps the manifest in mdfeProc
  std::string digVal;
  int32_t cStat = 0;
  std::string xMotivo;
  std::string Versao;
  int32_t cMsg = 0;  // 0: no message of the authority
  std::string xMsg;
  std::string XML_MDFe;
  std::string XML_Prot;

  // Builds mdfeProc from XML_MDFe and XML_Prot (derived from the files when
  // both are empty); true when no alert was raised.
  bool GerarXML();

  // The protMDFe element of the fields above under the given version: no
  // line breaks, no namespace, every text escaped.
  std::string ProtocoloDosCampos(std::string_view versao) const;

private:
  void LerDeArquivos();
};

// The infrastructure protocol a situation answer may carry.
struct TProcInfraSA {
  std::string nProtDTe;
  platform::util::TDateTime dhProt;
};

}  // namespace mdfe
