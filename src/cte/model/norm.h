/*
 * Declares the data tree under TInfCTeNorm and several groups that stay outside it, all as plain
 * structs without methods. The leaves come first and TInfCTeNorm late, because a member held by
 * value needs its complete type. Since every group is a value and not a pointer, a reader never
 * meets null but must look at fields and list counts to know what was filled. Totals, keys and
 * amounts are stored as given; nothing here derives one from another or keeps them consistent.
 */
#pragma once
// infCTeNorm (cargo, carried and previous documents, insurance, CT-e OS
// service data, dangerous goods, new vehicles, billing, substitution, GTV-e
// list) and the closing groups of the document root.
#include <cstdint>
#include <string>

#include "cte/model/conversions.h"
#include "cte/model/modal.h"
#include "dfe/code_tables.h"
#include "platform/util/types.h"

namespace cte {

struct TinfServico {
  std::string xDescServ;
  // Currency here, while the field of the same name in TdetGTV is a double; moving a value between
  // them needs a conversion.
  Currency qCarga;
};

struct TinfDocRefCollectionItem {
  std::string nDoc;
  std::string serie;
  std::string subserie;
  TDateTime dEmi;
  Currency vDoc;
  // Kept beside nDoc, serie and subserie, with nothing to make the two ways of naming a document
  // exclusive; the code that fills the item decides.
  std::string chBPe;
};
using TinfDocRefCollection = TObjectList<TinfDocRefCollectionItem>;

struct TinfGlobalizado {
  std::string xObs;
};

struct TinfCTeMultimodalCollectionItem {
  std::string chCTeMultimodal;
};
using TinfCTeMultimodalCollection = TObjectList<TinfCTeMultimodalCollectionItem>;

// A wrapper around one list, which keeps the nesting of the XML: the path is
// infServVinc.infCTeMultimodal, then the item. An empty list is the only sign that the group is
// absent.
struct TinfServVinc {
  TinfCTeMultimodalCollection infCTeMultimodal;
};

// Cargo.

struct TInfQCollectionItem {
  dfe::TUnidMed cUnid{};
  std::string tpMed;
  Currency qCarga;
};
using TInfQCollection = TObjectList<TInfQCollectionItem>;

struct TInfCarga {
  Currency vCarga;
  std::string proPred;
  std::string xOutCat;
  TInfQCollection infQ;
  // Independent of vCarga: setting the cargo value does not set this one, which keeps its default
  // until assigned.
  Currency vCargaAverb;
};

// Transport and cargo units, shared by invoices, NF-e and other documents.

struct TinfUnidCargaCollectionItem {
  dfe::TpcnUnidCarga tpUnidCarga{};
  std::string idUnidCarga;
  TLacreCollection lacUnidCarga;
  // A double with 0.0 as the default, so a zero share and a share that was never given look the
  // same.
  double qtdRat = 0.0;
};
using TinfUnidCargaCollection = TObjectList<TinfUnidCargaCollectionItem>;

// Seals exist on two levels: lacUnidTransp closes the transport unit, and each entry of
// infUnidCarga brings its own lacUnidCarga. Collecting all seals means walking both.
struct TinfUnidTranspCollectionItem {
  dfe::TpcnUnidTransp tpUnidTransp{};
  std::string idUnidTransp;
  TLacreCollection lacUnidTransp;
  TinfUnidCargaCollection infUnidCarga;
  double qtdRat = 0.0;
};
// Invoices and other documents carry transport units of the same shape.
using TinfUnidTranspNFCollection = TObjectList<TinfUnidTranspCollectionItem>;
using TinfUnidTranspOutrosCollection = TObjectList<TinfUnidTranspCollectionItem>;

// Documents carried.

struct TInfNFCollectionItem {
  // Number and series are text here, so a series such as "001" keeps its zeros; TRefNF below
  // stores them as integers and would keep 1.
  std::string nRoma;
  std::string nPed;
  dfe::TpcteModeloNF modelo{};
  std::string serie;
  std::string nDoc;
  TDateTime dEmi;
  Currency vBC;
  Currency vICMS;
  Currency vBCST;
  Currency vST;
  Currency vProd;
  Currency vNF;
  int32_t nCFOP = 0;
  Currency nPeso;
  std::string PIN;
  TDateTime dPrev;
  TinfUnidTranspNFCollection infUnidTransp;
  // Cargo units can hang in two places: directly here, or one level down in infUnidTransp. Code
  // that looks only at this list misses the units loaded inside a transport unit.
  TinfUnidCargaCollection infUnidCarga;
};
using TInfNFCollection = TObjectList<TInfNFCollectionItem>;

struct TInfNFeCollectionItem {
  // Text because an access key has 44 digits, far beyond the 20 that a 64-bit integer can reach.
  std::string chave;
  std::string PIN;
  TDateTime dPrev;
  TinfUnidTranspNFCollection infUnidTransp;
  TinfUnidCargaCollection infUnidCarga;
};
using TInfNFeCollection = TObjectList<TInfNFeCollectionItem>;

struct TInfOutrosCollectionItem {
  TpcteTipoDocumento tpDoc{};
  std::string descOutros;
  std::string nDoc;
  TDateTime dEmi;
  Currency vDocFisc;
  TDateTime dPrev;
  TinfUnidTranspOutrosCollection infUnidTransp;
  TinfUnidCargaCollection infUnidCarga;
};
using TInfOutrosCollection = TObjectList<TInfOutrosCollectionItem>;

// Three independent lists: nothing stops more than one from being filled, so a count of carried
// documents has to add all three.
struct TInfDoc {
  TInfNFCollection infNF;
  TInfNFeCollection infNFe;
  TInfOutrosCollection infOutros;
};

// Previous documents: issuers, their groups, paper and electronic documents.

struct TIdDocAntPapCollectionItem {
  TpcteTipoDocumentoAnterior tpDoc{};
  std::string serie;
  std::string subser;
  std::string nDoc;
  TDateTime dEmi;
};
using TIdDocAntPapCollection = TObjectList<TIdDocAntPapCollectionItem>;

struct TIdDocAntEleCollectionItem {
  // chave and chCTe are two separate fields for a key. Assigning one does not fill the other, so
  // reader and writer must agree on which is used.
  std::string chave;
  std::string chCTe;
};
using TIdDocAntEleCollection = TObjectList<TIdDocAntEleCollectionItem>;

// One group can hold paper and electronic documents at once. The full path to a key is
// docAnt.emiDocAnt, idDocAnt, idDocAntEle, with an index at each list.
struct TIdDocAntCollectionItem {
  TIdDocAntPapCollection idDocAntPap;
  TIdDocAntEleCollection idDocAntEle;
};
using TIdDocAntCollection = TObjectList<TIdDocAntCollectionItem>;

struct TEmiDocAntCollectionItem {
  std::string CNPJCPF;
  std::string IE;
  std::string UF;
  std::string xNome;
  TIdDocAntCollection idDocAnt;
};
using TEmiDocAntCollection = TObjectList<TEmiDocAntCollectionItem>;

struct TDocAnt {
  TEmiDocAntCollection emiDocAnt;
};

// Insurance, dangerous goods, new vehicles.

struct TSegCollectionItem {
  TpcteRspSeg respSeg{};
  std::string xSeg;
  std::string nApol;
  std::string nAver;
  // Separate from infCarga.vCarga; a change to the cargo value has to be repeated here by whoever
  // sets it.
  Currency vCarga;
};
using TSegCollection = TObjectList<TSegCollectionItem>;

struct TPeriCollectionItem {
  std::string nONU;
  std::string xNomeAE;
  std::string xClaRisco;
  std::string grEmb;
  // The quantities in this struct are text and keep whatever form they were given; arithmetic on
  // them needs parsing first.
  std::string qTotProd;
  std::string qVolTipo;
  std::string pontoFulgor;
  std::string qTotEmb;
  TpUniMed uniAP{};
};
using TPeriCollection = TObjectList<TPeriCollectionItem>;

struct TVeicNovosCollectionItem {
  std::string chassi;
  std::string cCor;
  std::string xCor;
  std::string cMod;
  Currency vUnit;
  Currency vFrete;
};
using TVeicNovosCollection = TObjectList<TVeicNovosCollectionItem>;

// Billing.

struct TFat {
  std::string nFat;
  Currency vOrig;
  Currency vDesc;
  // Stored, not computed: with vOrig 1000.00 and vDesc 50.00 it does not become 950.00 unless the
  // caller assigns that.
  Currency vLiq;
};

struct TDupCollectionItem {
  std::string nDup;
  TDateTime dVenc;
  Currency vDup;
};
using TDupCollection = TObjectList<TDupCollectionItem>;

// The instalments in dup are not compared with fat.vLiq; three of 100.00 beside a net value of
// 350.00 are held without complaint.
struct TCobr {
  TFat fat;
  TDupCollection dup;
};

// Substitute CT-e.

struct TRefNF {
  std::string CNPJCPF;
  std::string modelo;
  int32_t serie = 0;
  int32_t subserie = 0;
  int32_t nro = 0;
  Currency valor;
  TDateTime dEmi;
};

// Three ways to point at a document side by side. All exist at the same time, so a writer picks by
// which one is filled.
struct TTomaICMS {
  std::string refNFe;
  TRefNF refNF;
  std::string refCte;
};

struct TTomaNaoICMS {
  std::string refCteAnu;
};

struct TInfCteSub {
  std::string chCte;
  std::string refCteAnu;
  TTomaICMS tomaICMS;
  TTomaNaoICMS tomaNaoICMS;
  // Names its default instead of using empty braces, so an untouched group says "no" whichever
  // enumerator happens to have the value zero.
  dfe::TIndicador indAlteraToma = dfe::TIndicador::tiNao;
};

// GTV-e documents of a CT-e OS.

struct TinfGTVeCompCollectionItem {
  TtpComp tpComp{};
  Currency vComp;
  std::string xComp;
};
using TinfGTVeCompCollection = TObjectList<TinfGTVeCompCollectionItem>;

struct TinfGTVeCollectionItem {
  std::string chCTe;
  TinfGTVeCompCollection Comp;
};
using TinfGTVeCollection = TObjectList<TinfGTVeCollectionItem>;

// Copies nothing from the groups that close the document root: those are declared below and have
// to be filled on their own.
struct TInfCTeNorm {
  TInfCarga infCarga;
  TInfDoc infDoc;
  TDocAnt docAnt;
  TSegCollection seg;
  TRodo rodo;
  TRodoOS rodoOS;
  TAereo aereo;
  TAquav aquav;
  TFerrov ferrov;
  TDuto duto;
  TMultimodal multimodal;
  TPeriCollection peri;
  TVeicNovosCollection veicNovos;
  TCobr cobr;
  TInfCteSub infCteSub;
  TinfGlobalizado infGlobalizado;
  TinfServVinc infServVinc;
  TinfServico infServico;
  TinfDocRefCollection infDocRef;
  std::string refCTeCanc;
  TinfGTVeCollection infGTVe;
};

// Closing groups of the document root.

// Up to layout 3.00: one complemented document.
struct TInfCteComp {
  // The same kind of key is called chCTe in the list form below, so code that serves both layouts
  // must choose the struct as well as the field name.
  std::string chave;
};

// From layout 4.00: up to ten complemented documents.
struct TInfCteCompCollectionItem {
  std::string chCTe;
};
using TInfCteCompCollection = TObjectList<TInfCteCompCollectionItem>;

struct TInfCteAnu {
  std::string chCTe;
  TDateTime dEmi;
};

struct TautXMLCollectionItem {
  std::string CNPJCPF;
};
using TautXMLCollection = TObjectList<TautXMLCollectionItem>;

struct TinfRespTec {
  std::string CNPJ;
  std::string xContato;
  std::string email;
  std::string fone;
  // 0 is the untouched state. As an integer it also loses leading zeros, which output of a fixed
  // width has to restore.
  int32_t idCSRT = 0;
  std::string hashCSRT;
};

struct TinfCTeSupl {
  std::string qrCodCTe;
};

// Cash and valuables of a GTV-e.

struct TinfEspecieCollectionItem {
  TEspecie tpEspecie{};
  // A double where most amounts in this tree are Currency: adding 0.1 and 0.2 leaves a binary
  // remainder, so round before comparing totals.
  double vEspecie = 0.0;
  TtpNumerario tpNumerario{};
  std::string xMoedaEstr;
};
using TinfEspecieCollection = TObjectList<TinfEspecieCollectionItem>;

struct TinfVeiculoCollectionItem {
  std::string placa;
  std::string UF;
  std::string RNTRC;
};
using TinfVeiculoCollection = TObjectList<TinfVeiculoCollectionItem>;

struct TdetGTV {
  TinfEspecieCollection infEspecie;
  double qCarga = 0.0;
  TinfVeiculoCollection infVeiculo;
};

}  // namespace cte
