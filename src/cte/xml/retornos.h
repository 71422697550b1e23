#pragma once
// Readers of the authority's answers to a status query of one document
// (retConsSitCTe, also the renamed answer of a synchronous submission) and to
// a batch submission (retEnviCte). Both are tolerant: absent tags read empty
// or zero, and every error ends in a false result instead of an exception.
#include <cstdint>
#include <memory>
#include <string>

#include "cte/model/protocol.h"
#include "dfe/code_tables.h"
#include "dfe/ws/cabecalho_retorno.h"
#include "dfe/xml/reader.h"
#include "platform/util/types.h"

namespace cte {

// The cancellation group of the older layouts.
struct TRetCancCTe {
  std::string versao;  // never read
  std::string Id;
  dfe::TpcnTipoAmbiente tpAmb{};
  std::string verAplic;
  int32_t cStat = 0;
  std::string xMotivo;
  int32_t cUF = 0;
  std::string chCTe;
  platform::util::TDateTime dhRecbto;
  std::string nProt;
};

// One processed event of the answer. Its text is kept for the event-answer
// reader, which reads it when it is given this item.
struct TRetEventoCTeCollectionItem {
  std::string XML;
};
using TRetEventoCTeCollection = platform::util::TObjectList<TRetEventoCTeCollectionItem>;

class TRetConsSitCTe : public dfe::TCabecalhoRetorno {
public:
  std::string chCTe;
  TProcCTe protCTe;
  TRetCancCTe retCancCTe;
  std::unique_ptr<TRetEventoCTeCollection> procEventoCTe;  // null before the first read
  std::string XMLprotCTe;

  // Reads Leitor.Arquivo; false when the answer is not there or cannot be read.
  bool LerXml();
};

struct TInfREC {
  std::string nRec;
  platform::util::TDateTime dhRecbto;
  int32_t tMed = 0;
};

class TretEnvCTe : public dfe::TCabecalhoRetorno {
public:
  TInfREC infRec;

  bool LerXml();
};

}  // namespace cte
