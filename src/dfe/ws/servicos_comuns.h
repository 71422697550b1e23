/*
 * Pairs each query with a class that reads its reply. A query object yields its XML, as a return
 * value or inside its Gerador; the reply text is then placed in XmlRetorno or in Leitor, and the
 * read method spreads it over the public fields. For the receipt pair both objects need the same
 * tag group, since consReci and retConsReci are each completed with it.
 */
#pragma once
// Messages that every document kind shares: the service status query, the
// batch receipt query with one protocol per document, and the taxpayer
// registry query. The tag group ("CTe", "Cte", "MDFe") forms the element names.
#include <cstdint>
#include <string>

#include "dfe/code_tables.h"
#include "dfe/xml/document.h"
#include "dfe/xml/reader.h"
#include "dfe/xml/writer.h"
#include "platform/util/types.h"

namespace dfe {

class TConsStatServ {
public:
  TConsStatServ(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, bool AGerarcUF);
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  int cUF = 0;
  std::string GerarXML() const;
  std::string ObterNomeArquivo() const;

  const std::string Versao, NameSpace, tagGrupoMsg;
  const bool GerarcUF;
};

// The reader works from XmlRetorno, which must be set before LerXml; an empty string makes it
// return false.
class TRetConsStatServ {
public:
  explicit TRetConsStatServ(std::string AtagGrupoMsg) : tagGrupoMsg(std::move(AtagGrupoMsg)) {}
  bool LerXml();

  std::string versao;
  TVAZaTipoAmbiente tpAmb = TVAZaTipoAmbiente::taProducao;
  platform::util::TDateTime dhRecbto;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0;
  std::string verAplic;
  int tMed = 0;
  platform::util::TDateTime dhRetorno;
  std::string xObs;
  const std::string tagGrupoMsg;
  std::string XmlRetorno;
};

class TConsReciDFe {
public:
  TConsReciDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg);
  TGerador Gerador;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string nRec;
  bool GerarXML();
  std::string ObterNomeArquivo() const;

  const std::string Versao, NameSpace, tagGrupoMsg;
};

// If the protocol has no infProt group, only XMLprotDFe is filled and cStat stays 0.
struct TProtDFeCollectionItem {
  std::string Id;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  std::string chDFe;
  platform::util::TDateTime dhRecbto;
  std::string nProt;
  std::string digVal;
  int cStat = 0;
  std::string xMotivo;
  std::string XMLprotDFe;
  int cMSg = 0;
  std::string xMsg;
};
using TProtDFeCollection = platform::util::TObjectList<TProtDFeCollectionItem>;

// For an independent result, use a new object or clear ProtDFe between reads. The const tag group
// rules out resetting the object by assigning a fresh one to it.
class TRetConsReciDFe {
public:
  explicit TRetConsReciDFe(std::string AtagGrupoMsg) : tagGrupoMsg(std::move(AtagGrupoMsg)) {}
  // Reads Leitor.Arquivo; protocols are appended to ProtDFe.
  bool LerXML();

  TLeitor Leitor;
  std::string versao;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  std::string nRec;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0;
  int cMsg = 0;
  std::string xMsg;
  TProtDFeCollection ProtDFe;
  const std::string tagGrupoMsg;
};

// Versao is an ordinary field here, not a constructor argument, so it must be set before GerarXML
// or the attribute is written empty.
class TConsCad {
public:
  std::string UF, IE, CNPJ, CPF, Versao;
  std::string GerarXML() const;
};

struct TInfCadCollectionItem {
  std::string IE, CNPJ, CPF, UF;
  int cSit = 0, indCredNFe = 0, indCredCTe = 0;
  std::string xNome, xFant, xRegApur;
  int CNAE = 0;
  platform::util::TDateTime dIniAtiv, dUltSit, dBaixa;
  std::string IEUnica, IEAtual, xLgr, nro, xCpl, xBairro;
  int cMun = 0;
  std::string xMun;
  // Stored as a number, so a postal code such as 01001000 is held as 1001000 and must be padded
  // back to eight digits for display.
  int CEP = 0;
};
using TInfCadCollection = platform::util::TObjectList<TInfCadCollectionItem>;

// As with the status reply, XmlRetorno is the input and must be filled before LerXML.
class TRetConsCad {
public:
  bool LerXML();
  std::string versao, verAplic;
  int cStat = 0;
  std::string xMotivo, UF, IE, CNPJ, CPF;
  platform::util::TDateTime dhCons;
  int cUF = 0;
  TInfCadCollection InfCad;
  std::string XmlRetorno;
};

// The namespace of the published NF-e layout, which the registry query uses.
inline constexpr const char* kNameSpaceNFe = "http://www.portalfiscal.inf.br/nfe";

}  // namespace dfe
