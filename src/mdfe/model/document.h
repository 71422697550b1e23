/*
 * Defines the nested value types of one manifest, from its identification down to the cargo units
 * inside a transport unit of a carried document. A repeated group is an item struct followed by
 * its TObjectList alias, and inner groups are declared before the groups that hold them, ending in
 * TMDFe. The groups of all four modals exist side by side, and Ide.modal says which one applies.
 * Since groups cannot be absent, code that reads the tree has to judge from field values whether a
 * group was filled.
 */
#pragma once
// TMDFe: the in-memory MDF-e (cargo manifest, model 58). One tree carries the
// groups of layouts 1.00 and 3.00; the writer chooses what to write. Groups
// are plain members and lists own their items, so nothing in the tree is
// ever absent or replaced; the tree itself checks and converts nothing.
// Values follow the layout's own types: amounts and quantities are doubles,
// formatted by the writer with the decimals each field asks for.
#include <cstdint>
#include <optional>
#include <string>

#include "dfe/code_tables.h"
#include "dfe/ssl/signature.h"
#include "mdfe/model/conversions.h"
#include "mdfe/model/protocol.h"
#include "platform/util/types.h"

namespace mdfe {

using platform::util::TDateTime;
using platform::util::TObjectList;

struct TinfMDFe {
  std::string Id;  // "MDFe" + the access key; set by the writer
  // The 0.0 start matches neither layout; DblToVersaoMDFe accepts only 1.0 and 3.0.
  double versao = 0.0;
};

// Identification.

struct TinfMunCarregaCollectionItem {
  int32_t cMunCarrega = 0;
  std::string xMunCarrega;
};
using TinfMunCarregaCollection = TObjectList<TinfMunCarregaCollectionItem>;

struct TinfPercursoCollectionItem {
  std::string UFPer;
};
using TinfPercursoCollection = TObjectList<TinfPercursoCollectionItem>;

struct TIde {
  // The state as a number, the form CUFtoUF takes; UFIni and UFFim hold letters instead.
  int32_t cUF = 0;
  dfe::TpcnTipoAmbiente tpAmb{};
  // Empty braces select the enumerator with value zero, here teTransportadora, so an unset issuer
  // type looks the same as one set to that member.
  TTpEmitenteMDFe tpEmit{};
  // ttNenhum converts to "0", not to empty text, so code that leaves the field out must test the
  // member and not its text.
  TTransportadorMDFe tpTransp = TTransportadorMDFe::ttNenhum;
  std::string modelo;  // written as mod
  int32_t serie = 0;
  int32_t nMDF = 0;
  int32_t cMDF = 0;  // 0: the key generator draws one
  // Zero is both the starting value and a possible check digit, so it does not show whether the
  // digit was computed.
  int32_t cDV = 0;
  TModalMDFe modal = TModalMDFe::moRodoviario;
  TDateTime dhEmi;
  dfe::TpcnTipoEmissao tpEmis{};
  dfe::TpcnProcessoEmissao procEmi{};
  std::string verProc;
  std::string UFIni;
  std::string UFFim;
  TinfMunCarregaCollection infMunCarrega;
  TinfPercursoCollection infPercurso;
  TDateTime dhIniViagem;
  // Named explicitly, so the starting value does not depend on the order of the members of
  // TIndicador.
  dfe::TIndicador indCanalVerde = dfe::TIndicador::tiNao;
  dfe::TIndicador indCarregaPosterior = dfe::TIndicador::tiNao;
};

// Issuer.

struct TenderEmit {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int32_t cMun = 0;
  std::string xMun;
  // Stored as a number, so leading zeros are lost: 01234567 becomes 1234567 and has to be padded
  // back to eight digits when it is turned into text.
  int32_t CEP = 0;
  std::string UF;
  std::string fone;
  std::string email;
};

struct Temit {
  // Holds either a company's 14-digit number or a person's 11-digit one; the length is what tells
  // them apart.
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string xFant;
  TenderEmit enderEmit;
};

// Seals: the whole load, the road vehicle, transport and cargo units.

struct TlacresCollectionItem {
  std::string nLacre;
};
using TlacresCollection = TObjectList<TlacresCollectionItem>;

// Road modal.

struct TinfCIOTCollectionItem {
  std::string CIOT;
  std::string CNPJCPF;
};
using TinfCIOTCollection = TObjectList<TinfCIOTCollectionItem>;

struct TinfContrato {
  std::string NroContrato;
  double vContratoGlobal = 0.0;
};

struct TinfContratanteCollectionItem {
  std::string xNome;
  std::string CNPJCPF;
  // Identifies a foreign party, which has no CNPJ or CPF; nothing here prevents both fields from
  // being filled.
  std::string idEstrangeiro;
  TinfContrato infContrato;
};
using TinfContratanteCollection = TObjectList<TinfContratanteCollectionItem>;

struct TdispCollectionItem {
  std::string CNPJForn;
  std::string CNPJPg;  // a CNPJ (14 digits) or a CPF (11); the writer picks the element by length
  std::string nCompra;
  double vValePed = 0.0;
  // tvpNenhum converts to empty text, so an item whose kind was not given produces no code.
  TtpValePed tpValePed = TtpValePed::tvpNenhum;
};
using TdispCollection = TObjectList<TdispCollectionItem>;

struct TvalePed {
  TdispCollection disp;
  TcategCombVeic categCombVeic = TcategCombVeic::tcNenhum;
};

struct TCompCollectionItem {
  // TComp has no "none" member, so an untouched item reads as tcValePedagio, code "01". Whoever
  // adds an item must set the kind.
  TComp tpComp{};
  double vComp = 0.0;
  std::string xComp;
};
using TCompCollection = TObjectList<TCompCollectionItem>;

struct TInfPrazoCollectionItem {
  int32_t nParcela = 0;
  TDateTime dVenc;
  double vParcela = 0.0;
};
using TInfPrazoCollection = TObjectList<TInfPrazoCollectionItem>;

// Alternative ways to name where the payment goes: bank and branch, the CNPJ of the payment
// institution, or a PIX key. The struct accepts several at once, so keeping to one is up to the
// code that fills it.
struct TinfBanc {
  std::string codBanco;
  std::string codAgencia;
  std::string CNPJIPEF;
  std::string PIX;
};

struct TinfPagCollectionItem {
  std::string xNome;
  std::string CNPJCPF;
  std::string idEstrangeiro;
  TCompCollection Comp;
  double vContrato = 0.0;
  dfe::TIndicador indAltoDesemp{};
  // Starts as ipVista, code "0"; instalments in infPrazo do not change it by themselves.
  TIndPag indPag{};
  double vAdiant = 0.0;
  dfe::TIndicador indAntecipaAdiant = dfe::TIndicador::tiNao;
  TInfPrazoCollection infPrazo;
  // taNenhum gives empty text, while taNaoPermiteAntecipar gives "0", an explicit answer. Starting
  // at taNenhum keeps "not stated" apart from "not allowed".
  TtpAntecip tpAntecip = TtpAntecip::taNenhum;
  TinfBanc infBanc;
};
using TinfPagCollection = TObjectList<TinfPagCollectionItem>;

struct TinfANTT {
  std::string RNTRC;
  TinfCIOTCollection infCIOT;
  TinfContratanteCollection infContratante;
  TvalePed valePed;
  TinfPagCollection infPag;
};

// Owner of a vehicle that is not the issuer's.
struct Tprop {
  std::string CNPJCPF;
  std::string RNTRC;
  std::string xNome;
  std::string IE;
  std::string UF;
  dfe::TpcteProp tpProp{};
};

struct TcondutorCollectionItem {
  std::string xNome;
  std::string CPF;
};
using TcondutorCollection = TObjectList<TcondutorCollectionItem>;

struct TveicTracao {
  std::string cInt;
  std::string placa;
  std::string RENAVAM;
  int32_t tara = 0;
  int32_t capKG = 0;
  int32_t capM3 = 0;
  // Present even when the vehicle belongs to the issuer, so only its fields can show whether there
  // is a separate owner.
  Tprop prop;
  TcondutorCollection condutor;
  dfe::TpcteTipoRodado tpRod{};
  dfe::TpcteTipoCarroceria tpCar{};
  std::string UF;
};

// Repeats the fields of TveicTracao except the drivers and the wheel type, which belong to the
// towing vehicle. A change to the shared fields has to be made in both structs.
struct TveicReboqueCollectionItem {
  std::string cInt;
  std::string placa;
  std::string RENAVAM;
  int32_t tara = 0;
  int32_t capKG = 0;
  int32_t capM3 = 0;
  Tprop prop;
  dfe::TpcteTipoCarroceria tpCar{};
  std::string UF;
};
using TveicReboqueCollection = TObjectList<TveicReboqueCollectionItem>;

// Fields of both layouts sit side by side and nothing here copies one to the other. The code that
// fills the tree must use the set that matches the version being written, or the value stays in a
// field that version does not use.
struct Trodo {
  std::string RNTRC;  // layout 1.00; 3.00 uses infANTT.RNTRC
  std::string CIOT;   // layout 1.00
  TinfANTT infANTT;
  TveicTracao veicTracao;
  TveicReboqueCollection veicReboque;
  TvalePed valePed;  // layout 1.00; 3.00 uses infANTT.valePed
  std::string codAgPorto;
  TlacresCollection lacRodo;
};

// Air modal.

struct Taereo {
  std::string nac;
  std::string matr;
  std::string nVoo;
  std::string cAerEmb;
  std::string cAerDes;
  TDateTime dVoo;
};

// Waterway modal.

struct TinfTermCarregCollectionItem {
  std::string cTermCarreg;
  std::string xTermCarreg;
};
using TinfTermCarregCollection = TObjectList<TinfTermCarregCollectionItem>;

struct TinfTermDescarregCollectionItem {
  std::string cTermDescarreg;
  std::string xTermDescarreg;
};
using TinfTermDescarregCollection = TObjectList<TinfTermDescarregCollectionItem>;

struct TinfEmbCombCollectionItem {
  std::string cEmbComb;
  std::string xBalsa;
};
using TinfEmbCombCollection = TObjectList<TinfEmbCombCollectionItem>;

// Units travelling empty are listed on their own. Unlike the loaded units under infDoc, they have
// no seals and no apportioned quantity.
struct TinfUnidCargaVaziaCollectionItem {
  std::string idUnidCargaVazia;
  dfe::TpcnUnidCarga tpUnidCargaVazia{};
};
using TinfUnidCargaVaziaCollection = TObjectList<TinfUnidCargaVaziaCollectionItem>;

struct TinfUnidTranspVaziaCollectionItem {
  std::string idUnidTranspVazia;
  dfe::TpcnUnidTransp tpUnidTranspVazia{};
};
using TinfUnidTranspVaziaCollection = TObjectList<TinfUnidTranspVaziaCollectionItem>;

struct Taquav {
  std::string CNPJAgeNav;  // layout 1.00
  std::string irin;        // layout 3.00
  std::string tpEmb;
  std::string cEmbar;
  std::string xEmbar;
  std::string nViagem;  // written as nViag
  std::string cPrtEmb;
  std::string cPrtDest;
  std::string prtTrans;
  // Unset when the manifest gives none: the element is optional.
  std::optional<dfe::TTipoNavegacao> tpNav;
  TinfTermCarregCollection infTermCarreg;
  TinfTermDescarregCollection infTermDescarreg;
  TinfEmbCombCollection infEmbComb;
  TinfUnidCargaVaziaCollection infUnidCargaVazia;
  TinfUnidTranspVaziaCollection infUnidTranspVazia;
};

// Rail modal.

struct TvagCollectionItem {
  double pesoBC = 0.0;
  double pesoR = 0.0;
  std::string tpVag;
  std::string serie;
  int32_t nVag = 0;
  int32_t nSeq = 0;
  double TU = 0.0;
};
using TvagCollection = TObjectList<TvagCollectionItem>;

struct Tferrov {
  std::string xPref;
  TDateTime dhTrem;
  std::string xOri;
  std::string xDest;
  // Stored separately from the vag list and not derived from it, so code that adds or removes a
  // wagon must update this count as well.
  int32_t qVag = 0;
  TvagCollection vag;
};

// Documents carried, by unloading municipality.

struct TinfUnidCargaCollectionItem {
  dfe::TpcnUnidCarga tpUnidCarga{};
  std::string idUnidCarga;
  TlacresCollection lacUnidCarga;
  double qtdRat = 0.0;
};
using TinfUnidCargaCollection = TObjectList<TinfUnidCargaCollectionItem>;

// Nests one level deeper: a transport unit has its own seals and holds cargo units, each with
// seals of its own. Both levels have a separate qtdRat, and nothing here checks that they agree.
// Despite the alias name, the list serves CT, NFe, NF and MDFe documents as well as CTe.
struct TinfUnidTranspCollectionItem {
  dfe::TpcnUnidTransp tpUnidTransp{};
  std::string idUnidTransp;
  TlacresCollection lacUnidTransp;
  TinfUnidCargaCollection infUnidCarga;
  double qtdRat = 0.0;
};
using TinfUnidTranspCTeCollection = TObjectList<TinfUnidTranspCollectionItem>;

struct TPeriCollectionItem {
  std::string nONU;
  std::string xNomeAE;
  std::string xClaRisco;
  std::string grEmb;
  // Text, unlike the other quantities of the tree, so it is kept as given and no numeric
  // formatting applies.
  std::string qTotProd;
  std::string qVolTipo;
};
using TPeriCTeCollection = TObjectList<TPeriCollectionItem>;

// A plain member of each CTe item, so both values at zero are what a CTe without partial delivery
// looks like.
struct TinfEntregaParcial {
  double qtdTotal = 0.0;
  double qtdParcial = 0.0;
};

struct TinfCTeCollectionItem {
  // Access keys are text because their 44 digits exceed the range of the built-in integer types.
  std::string chCTe;
  // indReentrega below is also plain text, so its code is stored as given, without an enumeration
  // to check it.
  std::string SegCodBarra;
  std::string indReentrega;
  TinfUnidTranspCTeCollection infUnidTransp;
  TPeriCTeCollection peri;
  TinfEntregaParcial infEntregaParcial;
};
using TinfCTeCollection = TObjectList<TinfCTeCollectionItem>;

// Paper CT of layout 1.00.
struct TinfCTCollectionItem {
  std::string nCT;
  int32_t serie = 0;
  int32_t subser = 0;
  TDateTime dEmi;
  double vCarga = 0.0;
  TinfUnidTranspCTeCollection infUnidTransp;
};
using TinfCTCollection = TObjectList<TinfCTCollectionItem>;

struct TinfNFeCollectionItem {
  std::string chNFe;
  std::string SegCodBarra;
  std::string indReentrega;
  TinfUnidTranspCTeCollection infUnidTransp;
  TPeriCTeCollection peri;
};
using TinfNFeCollection = TObjectList<TinfNFeCollectionItem>;

// Paper NF of layout 1.00.
struct TinfNFCollectionItem {
  std::string CNPJ;
  std::string UF;
  int32_t nNF = 0;
  int32_t serie = 0;
  TDateTime dEmi;
  double vNF = 0.0;
  int32_t PIN = 0;
  TinfUnidTranspCTeCollection infUnidTransp;
};
using TinfNFCollection = TObjectList<TinfNFCollectionItem>;

struct TinfMDFeTranspCollectionItem {
  std::string chMDFe;
  std::string indReentrega;
  TinfUnidTranspCTeCollection infUnidTransp;
  TPeriCTeCollection peri;
};
using TinfMDFeTranspCollection = TObjectList<TinfMDFeTranspCollectionItem>;

// Each kind of document has its own list, so the order between documents of different kinds in one
// municipality is not kept.
struct TinfMunDescargaCollectionItem {
  int32_t cMunDescarga = 0;
  std::string xMunDescarga;
  TinfCTeCollection infCTe;
  TinfCTCollection infCT;
  TinfNFeCollection infNFe;
  TinfNFCollection infNF;
  TinfMDFeTranspCollection infMDFeTransp;
};
using TinfMunDescargaCollection = TObjectList<TinfMunDescargaCollectionItem>;

struct TinfDoc {
  TinfMunDescargaCollection infMunDescarga;
};

// Insurance.

struct TAverCollectionItem {
  std::string nAver;
};
using TAverCollection = TObjectList<TAverCollectionItem>;

struct TSegCollectionItem {
  // Starts as rsEmitente, code "1", so an item whose responsible party is the service taker must
  // set it explicitly.
  TRspSegMDFe respSeg{};
  std::string CNPJCPF;  // the responsible party when it is the service taker
  std::string xSeg;     // insurer's name
  std::string CNPJ;     // insurer's CNPJ
  std::string nApol;
  TAverCollection aver;
};
using TSegCollection = TObjectList<TSegCollectionItem>;

// Totals, parties allowed the XML, additional data, software maker.

struct Ttot {
  int32_t qCTe = 0;
  int32_t qCT = 0;
  int32_t qNFe = 0;
  int32_t qNF = 0;
  int32_t qMDFe = 0;
  double vCarga = 0.0;
  // The unit in which qCarga is expressed; changing one without the other changes the stated
  // weight or volume.
  dfe::TUnidMed cUnid{};
  double qCarga = 0.0;
};

struct TautXMLCollectionItem {
  std::string CNPJCPF;
};
using TautXMLCollection = TObjectList<TautXMLCollectionItem>;

struct TinfAdic {
  std::string infAdFisco;
  std::string infCpl;
};

struct TinfRespTec {
  std::string CNPJ;
  std::string xContato;
  std::string email;
  std::string fone;
  int32_t idCSRT = 0;   // read back; the writer takes its own
  std::string hashCSRT;  // read back; the writer computes its own
};

struct TinfMDFeSupl {
  std::string qrCodMDFe;
};

// Predominant product.

struct TinfLocal {
  int32_t CEP = 0;
  double latitude = 0.0;
  double longitude = 0.0;
};

struct TprodPred {
  // Starts as tcGranelSolido, code "01", so the cargo type alone does not show that a product was
  // given; xProd starts empty and can.
  TCarga tpCarga{};
  std::string xProd;
  std::string cEAN;
  std::string NCM;
  TinfLocal infLocalCarrega;
  TinfLocal infLocalDescarrega;
};

class TMDFe {
public:
  TMDFe() = default;
  // With the copy operations declared as deleted, no move operations are generated either, so a
  // manifest is passed on by reference or pointer and cannot be duplicated by accident.
  TMDFe(const TMDFe&) = delete;
  TMDFe& operator=(const TMDFe&) = delete;

  TinfMDFe infMDFe;
  TIde Ide;
  Temit emit;
  Trodo rodo;
  Taereo aereo;
  Taquav aquav;
  Tferrov ferrov;
  TinfDoc infDoc;
  TSegCollection seg;
  Ttot tot;
  TlacresCollection lacres;
  TautXMLCollection autXML;
  TinfAdic infAdic;
  TinfRespTec infRespTec;
  TinfMDFeSupl infMDFeSupl;
  TprodPred prodPred;
  TProcMDFe procMDFe;  // the writer appends the protocol when its nProt is set
  dfe::TSignature signature;
};

}  // namespace mdfe
