#pragma once
// The authorisation protocol of a CT-e, CT-e OS or GTV-e (protCTe/infProt).
// For now it holds the protocol's values, which the document model, the
// reader and the services fill; the processed-envelope building (its own
// field writer and GerarXML) is added to this class with the envelope code.
#include <cstdint>
#include <string>

#include "dfe/code_tables.h"
#include "platform/util/types.h"

namespace cte {

class TProcCTe {
public:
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
};

}  // namespace cte
