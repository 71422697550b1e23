#pragma once
// The MDF-e event request (cancellation, closing, driver and document
// inclusion, payment) and the classes of one event's data, shared with the
// event answer and the situation query.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "dfe/code_tables.h"
#include "dfe/ssl/signature.h"
#include "dfe/xml/writer.h"
#include "mdfe/model/document.h"
#include "platform/util/types.h"

namespace mdfe {

class EventoException : public std::runtime_error {
public:
  explicit EventoException(const std::string& msg) : std::runtime_error(msg) {}
};

struct TInfDocCollectionItem {
  int32_t cMunDescarga = 0;
  std::string xMunDescarga;
  std::string chNFe;
};
using TInfDocCollection = TObjectList<TInfDocCollectionItem>;

struct TInfViagens {
  int32_t qtdViagens = 0;
  int32_t nroViagem = 0;
};

struct TDetEvento {
  std::string descEvento;
  std::string nProt;
  TDateTime dtEnc;
  int32_t cUF = 0;
  int32_t cMun = 0;
  std::string xJust;
  std::string xNome;
  std::string CPF;
  int32_t cMunCarrega = 0;
  std::string xMunCarrega;
  TInfDocCollection infDoc;
  TInfViagens infViagens;
  TinfPagCollection infPag;
  dfe::TIndicador indEncPorTerceiro = dfe::TIndicador::tiNao;
};

class TInfEvento {
public:
  std::string Id;
  int32_t FcOrgao = 0;  // the stored value; read through cOrgao()
  dfe::TpcnTipoAmbiente tpAmb{};
  std::string CNPJCPF;
  std::string chMDFe;
  TDateTime dhEvento;
  dfe::TpcnTpEvento tpEvento = dfe::TpcnTpEvento::teNaoMapeado;
  int32_t nSeqEvento = 0;
  std::string versaoEvento;
  TDetEvento detEvento;

  // The stored code, or the state of the key when none was stored.
  int32_t cOrgao() const;
  void SetcOrgao(int32_t v) { FcOrgao = v; }
  std::string DescEvento() const;
  std::string TipoEvento() const;
  static std::string DescricaoTipoEvento(dfe::TpcnTpEvento tipo);
};

struct TRetInfEvento {
  std::string Id;
  dfe::TpcnTipoAmbiente tpAmb{};
  std::string verAplic;
  int32_t cOrgao = 0;
  int32_t cStat = 0;
  std::string xMotivo;
  std::string chMDFe;
  dfe::TpcnTpEvento tpEvento = dfe::TpcnTpEvento::teNaoMapeado;
  std::string xEvento;
  int32_t nSeqEvento = 0;
  std::string CNPJDest;
  std::string emailDest;
  TDateTime dhRegEvento;
  std::string nProt;
  std::string XML;
  std::string NomeArquivo;
};

struct TInfEventoCollectionItem {
  TInfEvento InfEvento;
  dfe::TSignature signature;
  TRetInfEvento RetInfEvento;
};
using TInfEventoCollection = TObjectList<TInfEventoCollectionItem>;

// Copies one event item field by field (the lists of the detail included).
void CopiarEvento(const TInfEventoCollectionItem& origem, TInfEventoCollectionItem& destino);

class TEventoMDFe {
public:
  dfe::TGerador Gerador;
  TInfEventoCollection Evento;
  int64_t idLote = 0;
  std::string Versao = "3.00";

  // Replaces the own list with copies of the given list's items.
  void SetEvento(const TInfEventoCollection& lista);

  bool GerarXML();
  bool LerXML(const std::string& CaminhoArquivo);
  bool LerXMLFromString(const std::string& AXML);
  bool LerFromIni(const std::string& AIniString);
  std::string ObterNomeArquivo(dfe::TpcnTpEvento tpEvento) const;

private:
  void GerarDetEvento(const TInfEvento& ev);
  void GerarInfPag(const TinfPagCollectionItem& p);
};

}  // namespace mdfe
