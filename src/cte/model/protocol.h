#pragma once
// The authorisation protocol of a CT-e, CT-e OS or GTV-e (protCTe/infProt)
// and the builder of the processed document (cteProc, cteOSProc, GTVeProc):
// the signed document followed by its protocol.
#include <cstdint>
#include <string>
#include <string_view>

#include "dfe/code_tables.h"
#include "dfe/xml/writer.h"
#include "platform/util/types.h"

namespace cte {

class TProcCTe {
public:
  dfe::TGerador Gerador;           // receives the envelope
  std::string PathCTe;             // file mode: the document's XML file
  std::string PathRetConsReciCTe;  // file mode: a batch-receipt answer holding the protocol
  std::string PathRetConsSitCTe;   // file mode: a status-query answer holding the protocol
  dfe::TpcnTipoAmbiente tpAmb{};
  std::string verAplic;
  std::string chCTe;
  platform::util::TDateTime dhRecbto;
  std::string nProt;  // not empty: the writer wraps the document in its processed envelope
  std::string digVal;
  int32_t cStat = 0;
  std::string xMotivo;
  std::string Id;
  std::string Versao;
  int32_t cMsg = 0;  // 0: no fiscal message
  std::string xMsg;
  std::string XML_CTe;
  std::string XML_prot;

  // Builds the envelope into Gerador.ArquivoFormatoXML. Text mode: XML_CTe
  // and XML_prot given; file mode (both empty): from PathCTe and an answer
  // file, or from the fields above. True when no alert was raised; on false
  // ArquivoFormatoXML is empty, so no half-built envelope is ever taken.
  bool GerarXML();
};

// "<TAG>" + the text between the first <TAG> and the next </TAG> + "</TAG>".
std::string PreencherTAG(std::string_view TAG, std::string_view Texto);

}  // namespace cte
