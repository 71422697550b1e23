/*
 * Two message classes sit at the ends of one call, with plain value records between them. The
 * request object takes its layout strings at construction and its query fields by assignment, then
 * GerarXML writes through its own Gerador. The reply object is loaded through Leitor and parsed by
 * LerXml, which reports into public fields and the docZip list. Each list item holds by value a
 * record for a document summary, an event summary and a processed event, so code reading an item
 * needs schema or the records' contents to know which applies.
 */
#pragma once
// The national distribution service's messages: the request (from the last
// NSU received, one NSU, or one access key) and the answer, whose entries are
// gzip + Base64 documents and events read as summaries or processed documents.
#include <cstdint>
#include <string>

#include "dfe/code_tables.h"
#include "dfe/xml/reader.h"
#include "dfe/xml/writer.h"
#include "platform/util/types.h"

namespace dfe {

// The const members are fixed by the constructor, so an object can be given new query fields but
// cannot be assigned from another one; another layout needs a new object.
class TDistDFeInt {
public:
  TDistDFeInt(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, std::string AtagconsChDFe,
              std::string AtagchDFe, bool AGerarcUFAutor);
  TGerador Gerador;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  int cUFAutor = 0;
  std::string CNPJCPF, ultNSU, NSU, Chave;
  bool GerarXML();
  std::string ObterNomeArquivo() const;

  const std::string Versao, NameSpace, tagGrupoMsg, tagconsChDFe, tagchDFe;
  const bool GerarcUFAutor;
};

// The enum defaults are real values: a record that was never filled still shows tnEntrada and
// snAutorizado, so test a text field such as chDFe before relying on them.
struct TresDFe {
  std::string chDFe, CNPJCPF, xNome, IE;
  platform::util::TDateTime dhEmi;
  TpcnTipoNFe tpNF = TpcnTipoNFe::tnEntrada;
  platform::util::Currency vNF;
  std::string digVal;
  platform::util::TDateTime dhRecbto;
  std::string nProt;
  TSituacaoDFe cSitDFe = TSituacaoDFe::snAutorizado;
};

struct TresEvento {
  int cOrgao = 0;
  std::string CNPJCPF, chDFe;
  platform::util::TDateTime dhEvento;
  TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
  // This is an 8-bit integer, which C++ streams print as a character; widen it to int before
  // formatting. TprocEvento keeps the same field as a plain int.
  int8_t nSeqEvento = 0;
  std::string xEvento;
  platform::util::TDateTime dhRecbto;
  std::string nProt;
};

struct TDetEventoCTe {
  std::string chCTe;
  TpcteModal modal = TpcteModal::mdRodoviario;
  platform::util::TDateTime dhEmi;
  std::string nProt;
  platform::util::TDateTime dhRecbto;
};

struct TDetEventoEmit {
  std::string CNPJ, IE, xNome;
};

struct TitensAverbadosCollectionItem {
  platform::util::TDateTime dhEmbarque, dhAverbacao;
  std::string nDue;
  int nItem = 0, nItemDue = 0, qItem = 0, motAlteracao = 0;
};

struct TprocEvento_DetEvento {
  std::string versao, descEvento, nProt, xJust, xCorrecao;
  int tpAutor = 0;
  std::string verAplic;
  TDetEventoCTe CTe;
  TDetEventoEmit emit;
  platform::util::TObjectList<TitensAverbadosCollectionItem> itensAverbados;
};

// The key, event type and sequence number also exist in the enclosing TprocEvento, so code must
// choose which of the two copies it means.
struct TprocEvento_RetInfEvento {
  std::string Id;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  int cOrgao = 0, cStat = 0;
  std::string xMotivo, chDFe;
  TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
  std::string xEvento;
  int nSeqEvento = 0;
  std::string CNPJDest, emailDest;
  int cOrgaoAutor = 0;
  platform::util::TDateTime dhRegEvento;
  std::string nProt;
};

struct TprocEvento {
  std::string Id;
  int cOrgao = 0;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string CNPJ, chDFe;
  platform::util::TDateTime dhEvento;
  TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
  int nSeqEvento = 0;
  std::string verEvento;
  TprocEvento_DetEvento detEvento;
  TprocEvento_RetInfEvento RetinfEvento;
};

struct TdocZipCollectionItem {
  std::string NSU;
  TSchemaDFe schema = TSchemaDFe::schresNFe;
  std::string InfZip;
  TresDFe resDFe;
  TresEvento resEvento;
  TprocEvento procEvento;
  std::string XML;
  std::string NomeArq;
};
using TdocZipCollection = platform::util::TObjectList<TdocZipCollectionItem>;

class TRetDistDFeInt {
public:
  explicit TRetDistDFeInt(std::string AtpDFe) : tpDFe(std::move(AtpDFe)) {}
  // Reads Leitor.Arquivo. False only without "retDistDFeInt"; a damaged entry raises.
  bool LerXml();
  bool LerXMLFromFile(const std::string& CaminhoArquivo);

  TLeitor Leitor;
  std::string versao;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  platform::util::TDateTime dhResp;
  // Held as text, so leading zeros survive. Comparing them as strings gives numeric order only at
  // equal width, since "9" sorts after "10".
  std::string ultNSU, maxNSU;
  std::string XML;
  TdocZipCollection docZip;
  const std::string tpDFe;

private:
  void LerEntrada(TdocZipCollectionItem& item, const std::string& texto);
};

}  // namespace dfe
