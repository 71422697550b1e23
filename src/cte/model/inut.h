#pragma once
// Number voiding of a CT-e series: the request inutCTe (written, and read
// back from a saved request or processed voiding) and the authority's answer
// retInutCTe.
#include <cstdint>
#include <string>

#include "dfe/code_tables.h"
#include "dfe/ssl/signature.h"
#include "dfe/xml/reader.h"
#include "dfe/xml/writer.h"
#include "platform/util/types.h"

namespace cte {

class TRetInutCTe {
public:
  dfe::TLeitor Leitor;  // the caller puts the text into Leitor.Arquivo
  std::string versao;
  std::string Id;  // of the request, when the text holds one
  dfe::TpcnTipoAmbiente tpAmb = dfe::TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  int32_t cStat = 0;
  std::string xMotivo;
  std::string xJust;
  int32_t cUF = 0;
  int32_t ano = 0;
  std::string CNPJ;
  int32_t Modelo = 0;
  int32_t Serie = 0;
  int32_t nCTIni = 0;
  int32_t nCTFin = 0;
  platform::util::TDateTime dhRecbto;
  std::string nProt;

  // True when a retInutCTe or infInut group was found and read; never throws.
  bool LerXml();
};

class TinutCTe {
public:
  dfe::TGerador Gerador;
  dfe::TLeitor Leitor;
  TRetInutCTe RetInutCTe;
  dfe::TSignature signature;

  dfe::TpcnTipoAmbiente tpAmb = dfe::TpcnTipoAmbiente::taProducao;
  int32_t cUF = 0;
  int32_t ano = 0;
  std::string CNPJ;
  int32_t modelo = 0;
  int32_t serie = 0;
  int32_t nCTIni = 0;
  int32_t nCTFin = 0;
  std::string xJust;
  std::string ID;
  std::string Versao;

  // Computes ID and writes the request into Gerador.ArquivoFormatoXML; true
  // when no alert was raised. The XML is complete even with alerts.
  bool GerarXML();
  // The file as text; false when it cannot be read.
  bool LerXML(const std::string& CaminhoArquivo);
  // A request, an answer or a processed voiding; true when its answer part was read.
  bool LerXMLFromString(const std::string& AXML);
};

}  // namespace cte
