#pragma once
// The small messages of the MDF-e services: the situation and not-closed
// requests, and the readers of the situation, not-closed and batch answers.
#include <string>

#include "dfe/code_tables.h"
#include "dfe/ws/cabecalho_retorno.h"
#include "dfe/xml/reader.h"
#include "dfe/xml/writer.h"
#include "mdfe/xml/evento_ret.h"
#include "mdfe/model/protocol.h"
#include "platform/util/types.h"

namespace mdfe {

class TConsSitMDFe {
public:
  dfe::TGerador Gerador;
  dfe::TpcnTipoAmbiente tpAmb{};
  std::string chMDFe;
  std::string Versao;

  bool GerarXML();
};

class TConsMDFeNaoEnc {
public:
  dfe::TGerador Gerador;
  dfe::TpcnTipoAmbiente tpAmb{};
  std::string CNPJCPF;
  std::string Versao;

  bool GerarXML();
};

struct TRetEventoMDFeCollectionItem {
  TRetEventoMDFe RetEventoMDFe;
};
using TRetEventoMDFeCollection = TObjectList<TRetEventoMDFeCollectionItem>;

class TRetConsSitMDFe : public dfe::TCabecalhoRetorno {
public:
  std::string chMDFe;
  TProcMDFe protMDFe;
  std::string XMLprotMDFe;
  // Emptied and filled again by every read that finds the answer.
  TRetEventoMDFeCollection procEventoMDFe;
  TProcInfraSA procInfraSA;

  bool LerXml();
};

struct TRetInfMDFeCollectionItem {
  std::string chMDFe;
  std::string nProt;
};
using TRetInfMDFeCollection = TObjectList<TRetInfMDFeCollectionItem>;

class TRetConsMDFeNaoEnc : public dfe::TCabecalhoRetorno {
public:
  // Emptied and filled again by every read that finds the answer.
  TRetInfMDFeCollection InfMDFe;

  bool LerXml();
};

struct TInfREC {
  std::string nRec;
  platform::util::TDateTime dhRecbto;
  int32_t tMed = 0;
};

class TretEnvMDFe : public dfe::TCabecalhoRetorno {
public:
  TInfREC infRec;

  bool LerXml();
};

}  // namespace mdfe
