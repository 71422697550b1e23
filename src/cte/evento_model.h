#pragma once
// The CT-e events (correction letter, cancellation, EPEC, delivery proof and
// the other kinds) and the authority's answer to each. The classes live in
// their own namespace: several names repeat those of the document model.
#include <cstdint>
#include <string>
#include <string_view>

#include "cte/model/conversions.h"
#include "dfe/code_tables.h"
#include "dfe/ssl/signature.h"
#include "platform/util/types.h"

namespace cte::evento {

using platform::util::Currency;
using platform::util::TDateTime;
using platform::util::TObjectList;

// Conditions of use that every correction letter carries, word for word.
extern const std::string_view kXCondUsoCCe;

struct TInfCorrecaoCollectionItem {
  std::string grupoAlterado;
  std::string campoAlterado;
  std::string valorAlterado;
  int32_t nroItemAlterado = 0;  // occurrence of a repeated group; 0 = not given
};
using TInfCorrecaoCollection = TObjectList<TInfCorrecaoCollectionItem>;

struct TInfEspecieCollectionItem {
  TEspecie tpEspecie = TEspecie::teNumerario;
  Currency vEspecie;
};
using TInfEspecieCollection = TObjectList<TInfEspecieCollectionItem>;

struct TInfRemDest {
  std::string CNPJCPF;
  std::string IE;
  std::string UF;
  std::string xNome;
};

struct TInfGTVCollectionItem {
  std::string nDoc;
  std::string id;
  std::string serie;
  std::string subserie;
  TDateTime dEmi;
  int32_t nDV = 0;
  Currency qCarga;
  TInfEspecieCollection infEspecie;
  TInfRemDest rem;
  TInfRemDest dest;
  std::string placa;
  std::string UF;
  std::string RNTRC;
};
using TInfGTVCollection = TObjectList<TInfGTVCollectionItem>;

struct TInfEntregaCollectionItem {
  std::string chNFe;
};
using TInfEntregaCollection = TObjectList<TInfEntregaCollectionItem>;

// The detail of every kind of event; each kind uses its own fields.
class TDetEvento {
public:
  std::string descEvento;  // filled by the reader; the writer writes the fixed description
  std::string nProt;
  std::string xJust;
  std::string xOBS;
  Currency vICMS;
  Currency vICMSST;
  Currency vTPrest;
  Currency vCarga;
  TpcteTomador toma = TpcteTomador::tmRemetente;
  std::string UF;
  std::string CNPJCPF;
  std::string IE;
  dfe::TpcteModal modal = dfe::TpcteModal::mdRodoviario;
  std::string UFIni;
  std::string UFFim;
  TpcteTipoCTe tpCTe = TpcteTipoCTe::tcNormal;
  TDateTime dhEmi;
  std::string xRegistro;
  std::string nDoc;
  TInfCorrecaoCollection infCorrecao;
  TInfGTVCollection infGTV;
  TDateTime dhEntrega;
  std::string xNome;
  double latitude = 0;
  double longitude = 0;
  std::string hashEntrega;
  TDateTime dhHashEntrega;
  TInfEntregaCollection infEntrega;
  std::string nProtCE;
  TDateTime dhTentativaEntrega;
  int32_t nTentativa = 0;
  TtpMotivo tpMotivo = TtpMotivo::tmNaoEncontrado;
  std::string xJustMotivo;
  std::string hashTentativaEntrega;
  TDateTime dhHashTentativaEntrega;
  std::string nProtIE;

  const std::string& xCondUso() const { return FxCondUso; }
  // The text is fixed by law: whatever is given, the conditions text is stored.
  void SetxCondUso(std::string_view ignorado);
  // Takes the items over from `lista`, which is left empty.
  void SetinfCorrecao(TInfCorrecaoCollection&& lista);

private:
  std::string FxCondUso;
};

// One event's data.
class TInfEvento {
public:
  std::string Id;
  dfe::TpcnTipoAmbiente tpAmb = dfe::TpcnTipoAmbiente::taProducao;
  std::string CNPJ;  // CNPJ or CPF of the author
  int32_t cOrgao = 0;
  std::string chCTe;
  TDateTime dhEvento;
  // The UTC offset dhEvento was read with ("-02:00"), written back as read;
  // empty for a new event, which takes its state's offset.
  std::string dhEventoFuso;
  dfe::TpcnTpEvento tpEvento = dfe::TpcnTpEvento::teNaoMapeado;
  int32_t nSeqEvento = 0;
  std::string versaoEvento;
  TDetEvento detEvento;

  // The stored authority, or the state code at the head of the key.
  int32_t getcOrgao() const;
  // The six-digit code of the kind; empty when it has none.
  std::string getTipoEvento() const;
  std::string TipoEvento() const { return getTipoEvento(); }
  // The fixed description the layout expects in descEvento.
  std::string getDescEvento() const;
  std::string DescEvento() const { return getDescEvento(); }
  // The printable title of a kind.
  static std::string DescricaoTipoEvento(dfe::TpcnTpEvento TipoEvento);
};

// The authority's answer to one event.
struct TRetInfEvento {
  std::string Id;
  dfe::TpcnTipoAmbiente tpAmb = dfe::TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  int32_t cOrgao = 0;
  int32_t cStat = 0;
  std::string xMotivo;
  std::string chCTe;
  dfe::TpcnTpEvento tpEvento = dfe::TpcnTpEvento::teNaoMapeado;
  std::string xEvento;
  int32_t nSeqEvento = 0;
  std::string CNPJDest;
  std::string emailDest;
  TDateTime dhRegEvento;
  std::string nProt;
  std::string XML;  // the answer's infEvento as received; the sender later puts the whole procEventoCTe here
  std::string NomeArquivo;
};

struct TRetInfEventoCollectionItem {
  TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TObjectList<TRetInfEventoCollectionItem>;

// One queued event with its answer and signature.
struct TInfEventoCollectionItem {
  TInfEvento InfEvento;
  TRetInfEvento RetInfEvento;
  dfe::TSignature signature;
};
using TInfEventoCollection = TObjectList<TInfEventoCollectionItem>;

// Deep copies, for the reader's results and the sender's own batch.
void CopiarDetEvento(const TDetEvento& origem, TDetEvento& destino);
void CopiarInfEvento(const TInfEvento& origem, TInfEvento& destino);

}  // namespace cte::evento
