#pragma once
// TCTe: the in-memory CT-e, CT-e OS or GTV-e. One tree holds the union of the
// groups of models 57, 67 and 64 and of layouts 2.00 to 4.00; the writer
// chooses what to write. Groups are plain members and lists own their items,
// so nothing in the tree is ever absent or replaced; the model itself checks
// and converts nothing.
#include <cstdint>
#include <string>

#include "cte/model/conversions.h"
#include "cte/model/modal.h"
#include "cte/model/norm.h"
#include "cte/model/protocol.h"
#include "dfe/code_tables.h"
#include "dfe/ssl/signature.h"
#include "platform/util/types.h"

namespace cte {

// Written as the infCte element's attributes.
struct TInfCTe {
  std::string Id;  // "CTe" + the access key; set by the writer
  double versao = 0.0;
};

// Address of the taker, sender, dispatcher, receiver and recipient.
struct TEndereco {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int32_t cMun = 0;
  std::string xMun;
  int32_t CEP = 0;
  std::string UF;
  int32_t cPais = 0;
  std::string xPais;
};

// Issuer's address, also the origin and destination of a GTV-e; no country.
struct TEnderEmit {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int32_t cMun = 0;
  std::string xMun;
  int32_t CEP = 0;
  std::string UF;
  std::string fone;
};

// Identification.

struct TToma03 {
  TpcteTomador Toma{};
};

struct TToma4 {
  TpcteTomador toma{};
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string xFant;
  std::string fone;
  TEndereco enderToma;
  std::string email;
};

struct TinfPercursoCollectionItem {
  std::string UFPer;
};
using TinfPercursoCollection = TObjectList<TinfPercursoCollectionItem>;

struct TIde {
  int32_t cUF = 0;
  int32_t cCT = 0;
  int32_t CFOP = 0;
  std::string natOp;
  TpcteFormaPagamento forPag{};
  int32_t modelo = 0;  // written as mod
  int32_t serie = 0;
  int32_t nCT = 0;
  TDateTime dhEmi;
  dfe::TpcnTipoImpressao tpImp{};
  dfe::TpcnTipoEmissao tpEmis{};
  int32_t cDV = 0;
  dfe::TpcnTipoAmbiente tpAmb{};
  TpcteTipoCTe tpCTe{};
  dfe::TpcnProcessoEmissao procEmi{};
  std::string verProc;
  dfe::TIndicador indGlobalizado = dfe::TIndicador::tiNao;
  std::string refCTe;  // written as refCTE
  int32_t cMunEnv = 0;
  std::string xMunEnv;
  std::string UFEnv;
  dfe::TpcteModal modal{};
  TpcteTipoServico tpServ{};
  int32_t cMunIni = 0;
  std::string xMunIni;
  std::string UFIni;
  int32_t cMunFim = 0;
  std::string xMunFim;
  std::string UFFim;
  TpcteRetira retira{};
  std::string xDetRetira;
  dfe::TpcnindIEDest indIEToma{};
  TDateTime dhSaidaOrig;
  TDateTime dhChegadaDest;
  TToma03 toma03;
  TToma4 toma4;
  TinfPercursoCollection infPercurso;
  TDateTime dhCont;
  std::string xJust;
};

// Taker of a CT-e OS.
struct TToma {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string xFant;
  std::string fone;
  TEndereco enderToma;
  std::string email;
};

// Complementary data.

struct TObsContCollectionItem {
  std::string xCampo;
  std::string xTexto;
};
// Serves both ObsCont and ObsFisco.
using TObsContCollection = TObjectList<TObsContCollectionItem>;

struct TPassCollectionItem {
  std::string xPass;
};
using TPassCollection = TObjectList<TPassCollectionItem>;

struct TFluxo {
  std::string xOrig;
  TPassCollection pass;
  std::string xDest;
  std::string xRota;
};

struct TSemData {
  TpcteTipoDataPeriodo tpPer{};
};

struct TComData {
  TpcteTipoDataPeriodo tpPer{};
  TDateTime dProg;
};

struct TNoPeriodo {
  TpcteTipoDataPeriodo tpPer{};
  TDateTime dIni;
  TDateTime dFim;
};

struct TSemHora {
  TpcteTipoHorarioIntervalo tpHor{};
};

struct TComHora {
  TpcteTipoHorarioIntervalo tpHor{};
  TDateTime hProg;
};

struct TNoInter {
  TpcteTipoHorarioIntervalo tpHor{};
  TDateTime hIni;
  TDateTime hFim;
};

// TipoData and TipoHora only choose which date and time group is written.
struct TEntrega {
  TpcteTipoDataPeriodo TipoData{};
  TpcteTipoHorarioIntervalo TipoHora{};
  TSemData semData;
  TComData comData;
  TNoPeriodo noPeriodo;
  TSemHora semHora;
  TComHora comHora;
  TNoInter noInter;
};

struct TCompl {
  std::string xCaracAd;
  std::string xCaracSer;
  std::string xEmi;
  TFluxo fluxo;
  TEntrega Entrega;
  std::string origCalc;
  std::string destCalc;
  std::string xObs;
  TObsContCollection ObsCont;
  TObsContCollection ObsFisco;
};

// Parties.

struct TEmit {
  std::string CNPJ;
  std::string IE;
  std::string IEST;
  std::string xNome;
  std::string xFant;
  TEnderEmit enderEmit;
  TCRT CRT{};
};

// A place of collection or delivery, with its address fields inline.
struct TLocColeta {
  std::string CNPJCPF;
  std::string xNome;
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int32_t cMun = 0;
  std::string xMun;
  std::string UF;
};

struct TLocEnt {
  std::string CNPJCPF;
  std::string xNome;
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int32_t cMun = 0;
  std::string xMun;
  std::string UF;
};

struct TRem {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string xFant;
  std::string fone;
  TEndereco enderReme;
  std::string email;
  TLocColeta locColeta;
};

struct TExped {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string fone;
  TEndereco enderExped;
  std::string email;
};

struct TReceb {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string fone;
  TEndereco enderReceb;
  std::string email;
};

struct TDest {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string fone;
  std::string ISUF;
  TEndereco enderDest;
  std::string email;
  TLocEnt locEnt;
};

// Service values.

struct TCompCollectionItem {
  std::string xNome;
  Currency vComp;
};
using TCompCollection = TObjectList<TCompCollectionItem>;

struct TVPrest {
  Currency vTPrest;
  Currency vRec;
  TCompCollection Comp;
};

// Taxes. Each ICMS group starts its CST at cst00 like any enumeration: the
// filler sets it to the group's own situation.

struct TCST00 {
  dfe::TpcnCSTIcms CST{};
  Currency vBC;
  Currency pICMS;
  Currency vICMS;
};

struct TCST20 {
  dfe::TpcnCSTIcms CST{};
  Currency pRedBC;
  Currency vBC;
  Currency pICMS;
  Currency vICMS;
  double vICMSDeson = 0.0;
  std::string cBenef;
};

struct TCST45 {
  dfe::TpcnCSTIcms CST{};
  double vICMSDeson = 0.0;
  std::string cBenef;
};

struct TCST60 {
  dfe::TpcnCSTIcms CST{};
  Currency vBCSTRet;
  Currency vICMSSTRet;
  Currency pICMSSTRet;
  Currency vCred;
  double vICMSDeson = 0.0;
  std::string cBenef;
};

struct TCST90 {
  dfe::TpcnCSTIcms CST{};
  Currency pRedBC;
  Currency vBC;
  Currency pICMS;
  Currency vICMS;
  Currency vCred;
  double vICMSDeson = 0.0;
  std::string cBenef;
};

struct TICMSOutraUF {
  dfe::TpcnCSTIcms CST{};
  Currency pRedBCOutraUF;
  Currency vBCOutraUF;
  Currency pICMSOutraUF;
  Currency vICMSOutraUF;
  double vICMSDeson = 0.0;
  std::string cBenef;
};

struct TICMSSN {
  dfe::TpcnCSTIcms CST{};
  int32_t indSN = 0;
};

// SituTrib chooses the one group the document carries (cst40, cst41 and
// cst51 all go in ICMS45); the others are not written.
struct TICMS {
  dfe::TpcnCSTIcms SituTrib{};
  TCST00 ICMS00;
  TCST20 ICMS20;
  TCST45 ICMS45;
  TCST60 ICMS60;
  TCST90 ICMS90;
  TICMSOutraUF ICMSOutraUF;
  TICMSSN ICMSSN;
};

struct TICMSUFFim {
  Currency vBCUFFim;
  Currency pFCPUFFim;
  Currency pICMSUFFim;
  Currency pICMSInter;
  Currency pICMSInterPart;
  Currency vFCPUFFim;
  Currency vICMSUFFim;
  Currency vICMSUFIni;
};

struct TinfTribFed {
  Currency vPIS;
  Currency vCOFINS;
  Currency vIR;
  Currency vINSS;
  Currency vCSLL;
};

struct TImp {
  TICMS ICMS;
  Currency vTotTrib;
  std::string infAdFisco;
  TICMSUFFim ICMSUFFim;
  TinfTribFed infTribFed;
};

// The document.
class TCTe {
public:
  TCTe() = default;
  // A document is one tree owned by its document item; it is not copied.
  TCTe(const TCTe&) = delete;
  TCTe& operator=(const TCTe&) = delete;

  TInfCTe infCTe;
  TIde ide;
  // compl is a reserved word of C++ (the alternative spelling of ~).
  TCompl compl_;
  TEmit emit;
  TToma toma;
  TRem rem;
  TExped exped;
  TReceb receb;
  TDest dest;
  TVPrest vPrest;
  TImp imp;
  TInfCTeNorm infCTeNorm;
  TInfCteComp infCteComp;
  TInfCteCompCollection infCteComp10;
  TInfCteAnu infCteAnu;
  TautXMLCollection autXML;
  TinfRespTec infRespTec;
  TinfCTeSupl infCTeSupl;
  TEnderEmit origem;
  TEnderEmit destino;
  TdetGTV detGTV;
  TProcCTe procCTe;
  dfe::TSignature signature;
};

}  // namespace cte
