/*
 * Plain data holders for the transport modes: structs with public fields and no methods, so
 * nothing here checks, converts or computes a value. Each mode has one top struct that nests its
 * parts by value and keeps repeating parts in TObjectList collections. Every integer, double and
 * enum field has an initialiser, so an untouched group reads as zeros and zero-valued enums. There
 * are no presence flags: code that reads a group must judge from its fields and list counts
 * whether it was filled.
 */
#pragma once
// Transport-mode groups of infCTeNorm (rodo, rodoOS, aereo, aquav, ferrov,
// duto, multimodal) and the seal list they share with the carried documents.
// All seven exist in every document; the writer picks one by ide.modal.
#include <cstdint>
#include <string>

#include "cte/model/conversions.h"
#include "dfe/code_tables.h"
#include "platform/util/types.h"

namespace cte {

using platform::util::Currency;
using platform::util::TDateTime;
using platform::util::TObjectList;

// Seals: rodo.lacRodo, a container's Lacre, the transport and cargo units.
struct TLacreCollectionItem {
  std::string nLacre;
};
using TLacreCollection = TObjectList<TLacreCollectionItem>;

// Road mode of a CT-e.

struct TEmiOCC {
  // Nested by value in the item below, so each item has exactly one, and its absence can only show
  // as blank fields.
  std::string CNPJ;
  std::string cInt;
  std::string IE;
  std::string UF;
  std::string fone;
};

struct TOccCollectionItem {
  std::string serie;
  // Held as an integer: leading zeros are not kept, and 0 cannot be told from a number that was
  // never set.
  int32_t nOcc = 0;
  TDateTime dEmi;
  TEmiOCC emiOcc;
};
using TOccCollection = TObjectList<TOccCollectionItem>;

struct TValePedCollectionItem {
  std::string CNPJForn;
  std::string nCompra;
  std::string CNPJPg;
  Currency vValePed;
};
using TValePedCollection = TObjectList<TValePedCollectionItem>;

struct TProp {
  std::string CNPJCPF;
  std::string RNTRC;
  std::string xNome;
  std::string IE;
  std::string UF;
  dfe::TpcteProp tpProp{};
};

struct TVeicCollectionItem {
  std::string cInt;
  std::string RENAVAM;
  std::string placa;
  int32_t tara = 0;
  int32_t capKG = 0;
  int32_t capM3 = 0;
  // This tpProp and Prop.tpProp share a name but not an enum type. Setting one leaves the other at
  // its zero value, so both need filling.
  TpcteTipoPropriedade tpProp{};
  TpcteTipoVeiculo tpVeic{};
  dfe::TpcteTipoRodado tpRod{};
  dfe::TpcteTipoCarroceria tpCar{};
  std::string UF;
  TProp Prop;
};
using TVeicCollection = TObjectList<TVeicCollectionItem>;

struct TMotoCollectionItem {
  std::string xNome;
  std::string CPF;
};
using TMotoCollection = TObjectList<TMotoCollectionItem>;

struct TRodo {
  std::string RNTRC;
  TDateTime dPrev;
  // The braces select the enumerator with value zero; without them the field would hold an
  // indeterminate value until set.
  TpcteLotacao lota{};
  std::string CIOT;
  TOccCollection occ;
  TValePedCollection valePed;
  TVeicCollection veic;
  TLacreCollection lacRodo;
  TMotoCollection moto;
};

// Road mode of a CT-e OS: a single vehicle, its owner with TAF and state
// registration instead of RNTRC.

struct TPropOS {
  std::string CNPJCPF;
  std::string TAF;
  std::string NroRegEstadual;
  std::string xNome;
  std::string IE;
  std::string UF;
  dfe::TpcteProp tpProp{};
};

// Two UF fields meet here, the vehicle's own and the one in prop. Nothing copies one into the
// other.
struct TVeicOS {
  std::string placa;
  std::string RENAVAM;
  TPropOS prop;
  std::string UF;
};

struct TinfFretamento {
  TtpFretamento tpFretamento{};
  TDateTime dhViagem;
};

// TAF and NroRegEstadual also occur inside veic.prop. The two pairs are independent, so filling
// the outer one does not describe the owner.
struct TRodoOS {
  std::string TAF;
  std::string NroRegEstadual;
  // A single struct, not a list as in TRodo: code reaches the plate as veic.placa, without an
  // index or a count check.
  TVeicOS veic;
  TinfFretamento infFretamento;
};

// Air mode.

struct TTarifa {
  std::string CL;
  std::string cTar;
  Currency vTar;
};

struct TpInfManuCollectionItem {
  TpInfManu nInfManu{};
};
using TpInfManuCollection = TObjectList<TpInfManuCollectionItem>;

struct TNatCarga {
  std::string xDime;
  TpInfManuCollection cinfManu;
  std::string cIMP;
};

struct TAereo {
  int32_t nMinu = 0;
  std::string nOCA;
  TDateTime dPrevAereo;
  std::string xLAgEmi;
  std::string IdT;
  TTarifa tarifa;
  TNatCarga natCarga;
};

// Waterway mode.

struct TBalsaCollectionItem {
  std::string xBalsa;
};
using TBalsaCollection = TObjectList<TBalsaCollectionItem>;

struct TInfNFAquavCollectionItem {
  std::string serie;
  std::string nDoc;
  // A binary double, unlike the Currency fields around it: shares such as 0.1 are not exact, so
  // compare sums with a tolerance.
  double unidRat = 0.0;
};
using TInfNFAquavCollection = TObjectList<TInfNFAquavCollectionItem>;

struct TInfNFeAquavCollectionItem {
  std::string chave;
  double unidRat = 0.0;
};
using TInfNFeAquavCollection = TObjectList<TInfNFeAquavCollectionItem>;

// The two lists are independent members and may both hold items; a reader has to walk both to see
// everything in a container.
struct TInfDocAquav {
  TInfNFAquavCollection infNF;
  TInfNFeAquavCollection infNFe;
};

struct TdetContCollectionItem {
  std::string nCont;
  // Belongs to this container alone. Seals of several containers are never pooled, so a search for
  // one goes through detCont first.
  TLacreCollection Lacre;
  TInfDocAquav infDoc;
};
using TdetContCollection = TObjectList<TdetContCollectionItem>;

struct TAquav {
  Currency vPrest;
  Currency vAFRMM;
  std::string nBooking;
  std::string nCtrl;
  std::string xNavio;
  TBalsaCollection balsa;
  std::string nViag;
  TpcteDirecao direc{};
  std::string prtEmb;
  std::string prtTrans;
  std::string prtDest;
  dfe::TTipoNavegacao tpNav{};
  std::string irin;
  TdetContCollection detCont;
};

// Rail mode.

struct TTrafMut {
  // respFat and ferrEmi have the same enum type, so swapping them in an assignment compiles
  // without a warning.
  TpcteTrafegoMutuo respFat{};
  TpcteTrafegoMutuo ferrEmi{};
  std::string chCTeFerroOrigem;
};

struct TEnderFerro {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int32_t cMun = 0;
  std::string xMun;
  // An integer drops the leading zero of a postal code: 01310-100 is kept as 1310100, so output
  // has to be padded back to eight digits.
  int32_t CEP = 0;
  std::string UF;
};

struct TFerroEnvCollectionItem {
  std::string CNPJ;
  std::string cInt;
  std::string IE;
  std::string xNome;
  TEnderFerro enderFerro;
};
using TFerroEnvCollection = TObjectList<TFerroEnvCollectionItem>;

struct TDetVagCollectionItem {
  int32_t nVag = 0;
  Currency cap;
  std::string tpVag;
  Currency pesoR;
  Currency pesoBC;
};
using TDetVagCollection = TObjectList<TDetVagCollectionItem>;

struct TFerrov {
  TpcteTipoTrafego tpTraf{};
  TTrafMut trafMut;
  std::string fluxo;
  std::string idTrem;
  Currency vFrete;
  TFerroEnvCollection ferroEnv;
  TDetVagCollection detVag;
};

// Pipeline and multimodal.

struct TDuto {
  // Not the same field as TTarifa.vTar of the air mode: the two share only a name, and each mode
  // carries its own amount.
  Currency vTar;
  TDateTime dIni;
  TDateTime dFim;
};

struct TMultimodal {
  // xSeg, nApol and nAver also exist in the insurance list of the normal group. These are separate
  // fields, and filling one set leaves the other blank.
  std::string COTM;
  TpcnindNegociavel indNegociavel{};
  std::string xSeg;
  std::string CNPJ;
  std::string nApol;
  std::string nAver;
};

}  // namespace cte
