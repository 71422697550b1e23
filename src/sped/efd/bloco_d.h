/*
 * Models one block of the tax file as a tree of records and declares the class that fills and
 * writes it. The record types are plain data holders: a parent keeps its children in lists, and
 * the tree hangs from TRegistroD001. TBloco_D owns that root and the closing record D990. Callers
 * build from the top down, because a New method for a child attaches to the most recently added
 * parent, so the order of calls decides where a record lands. Output starts from WriteRegistroD001
 * and WriteRegistroD990, with counters kept per record type.
 */
#pragma once
// Block D of the EFD ICMS/IPI file: service documents (transport documents,
// tickets, communication bills). This system fills D001, one D100 per CT-e or
// CT-e OS and one D190 per D100 with a tax analysis.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"

namespace sped {

// The operation code sits behind a setter so that it has one stored form. Analyses given as
// "5.353" and "5353" hold the same text and can be compared directly. The public fields are stored
// as assigned.
class TRegistroD190 {
public:
  std::string CST_ICMS;
  // Returns a reference to the private string, not a copy. It lives as long as the record and
  // shows the effect of a later SetCFOP, so copy it if the old value is still needed.
  const std::string& CFOP() const { return FCFOP; }
  // Stores the code without blanks and punctuation: "5.353" becomes "5353".
  void SetCFOP(const std::string& Value);
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_RED_BC;
  std::string COD_OBS;

private:
  std::string FCFOP;
};
using TRegistroD190List = TObjectList<TRegistroD190>;

class TRegistroD101 {
public:
  Currency VL_FCP_UF_DEST, VL_ICMS_UF_DEST, VL_ICMS_UF_REM;
};
class TRegistroD120 {
public:
  std::string COD_MUN_ORIG, COD_MUN_DEST, VEIC_ID, UF_ID;
};
class TRegistroD110 {
public:
  // A number here, while NUM_ITEM in TRegistroD510 is text, so code shared by the two item records
  // must convert. The type does not number its items.
  int NUN_ITEM = 0;
  std::string COD_ITEM;
  Currency VL_SERV, VL_OUT;
  TObjectList<TRegistroD120> RegistroD120;
};
class TRegistroD130 {
public:
  std::string COD_PART_CONSG, COD_PART_RED;
  // Starts as "no redispatch". The type does not link this to COD_PART_RED, so code that fills
  // that participant must set the indicator as well.
  TVAZaTipoFreteRedespacho IND_FRT_RED = TVAZaTipoFreteRedespacho::frSemRedespacho;
  std::string COD_MUN_ORIG, COD_MUN_DEST, VEIC_ID;
  Currency VL_LIQ_FRT, VL_SEC_CAT, VL_DESP, VL_PEDG, VL_OUT, VL_FRT;
  std::string UF_ID;
};
class TRegistroD140 {
public:
  std::string COD_PART_CONSG, COD_MUN_ORIG, COD_MUN_DEST;
  // This and IND_NAV start on real choices, a vessel and inland navigation, not on an unset value.
  // A record left untouched cannot be told from one where they were chosen.
  TVAZaTipoVeiculo IND_VEIC = TVAZaTipoVeiculo::tvEmbarcacao;
  std::string VEIC_ID;
  TVAZaTipoNavegacao IND_NAV = TVAZaTipoNavegacao::tnInterior;
  std::string VIAGEM;
  Currency VL_FRT_LIQ, VL_DESP_PORT, VL_DESP_CAR_DESC, VL_OUT, VL_FRT_BRT, VL_FRT_MM;
};
class TRegistroD150 {
public:
  std::string COD_MUN_ORIG, COD_MUN_DEST, VEIC_ID, VIAGEM;
  TVAZaTipoTarifa IND_TFA = TVAZaTipoTarifa::tipExp;
  Currency VL_PESO_TX, VL_TX_TERR, VL_TX_RED, VL_OUT, VL_TX_ADV;
};
class TRegistroD161 {
public:
  TVAZaTipoTransporte IND_CARGA = TVAZaTipoTransporte::ttRodoviario;
  std::string CNPJ_COL, IE_COL, COD_MUN_COL, CNPJ_ENTG, IE_ENTG, COD_MUN_ENTG;
};
class TRegistroD162 {
public:
  std::string COD_MOD, SER, NUM_DOC;
  TDateTime DT_DOC;
  Currency VL_DOC, VL_MERC;
  // A plain int member has no value of its own in a new object. The initializer is what makes the
  // count start at 0 and not at an indeterminate number.
  int QTD_VOL = 0;
  Currency PESO_BRT, PESO_LIQ;
};
// D161 and D162 are siblings: both hang from the dispatch, so a D162 added after a D161 does not
// nest under it.
class TRegistroD160 {
public:
  std::string DESPACHO, CNPJ_CPF_REM, IE_REM, COD_MUN_ORI, CNPJ_CPF_DEST, IE_DEST, COD_MUN_DEST;
  TObjectList<TRegistroD161> RegistroD161;
  TObjectList<TRegistroD162> RegistroD162;
};
class TRegistroD170 {
public:
  std::string COD_PART_CONSG, COD_PART_RED, COD_MUN_ORIG, COD_MUN_DEST, OTM;
  TVAZaNaturezaFrete IND_NAT_FRT = TVAZaNaturezaFrete::nfNegociavel;
  Currency VL_LIQ_FRT, VL_GRIS, VL_PDG, VL_OUT, VL_FRT;
  std::string VEIC_ID, UF_ID;
};
class TRegistroD180 {
public:
  std::string NUM_SEQ;
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  std::string CNPJ_EMIT, UF_EMIT, IE_EMIT, COD_MUN_ORIG, CNPJ_CPF_TOM, UF_TOM, IE_TOM, COD_MUN_DEST, COD_MOD, SER,
      SUB, NUM_DOC;
  TDateTime DT_DOC;
  Currency VL_DOC;
};
// Has the same seven fields as TRegistroD737 but shares no base with it. A field that both need
// has to be added in both places.
class TRegistroD197 {
public:
  std::string COD_AJ, DESCR_COMPL_AJ, COD_ITEM;
  Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_OUTROS;
};
class TRegistroD195 {
public:
  std::string COD_OBS, TXT_COMPL;
  TObjectList<TRegistroD197> RegistroD197;
};

class TRegistroD100 {
public:
  // The defaults of a new document look like real data: an inbound acquisition, own issue, regular
  // status, freight on the issuer's account. Filling code must set each indicator that differs,
  // since an outbound document left at this default would read as an inbound one.
  TVAZaIndOper IND_OPER = TVAZaIndOper::tpEntradaAquisicao;
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  std::string COD_PART, COD_MOD;
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string SER, SUB, NUM_DOC, CHV_CTE;
  TDateTime DT_DOC, DT_A_P;
  std::string TP_CT_e, CHV_CTE_REF;
  Currency VL_DOC, VL_DESC;
  TVAZaIndFrt IND_FRT = TVAZaIndFrt::tfPorContaEmitente;
  Currency VL_SERV, VL_BC_ICMS, VL_ICMS, VL_NT;
  std::string COD_INF, COD_CTA, COD_MUN_ORIG, COD_MUN_DEST;

  // Membership in these lists is what ties a child to its document. The children hold no pointer
  // or key back to it, so a child put in the wrong D100 gives no sign of that by itself.
  TObjectList<TRegistroD101> RegistroD101;
  TObjectList<TRegistroD110> RegistroD110;
  TObjectList<TRegistroD130> RegistroD130;
  TObjectList<TRegistroD140> RegistroD140;
  TObjectList<TRegistroD150> RegistroD150;
  TObjectList<TRegistroD160> RegistroD160;
  TObjectList<TRegistroD170> RegistroD170;
  TObjectList<TRegistroD180> RegistroD180;
  TRegistroD190List RegistroD190;
  TObjectList<TRegistroD195> RegistroD195;
};
using TRegistroD100List = TObjectList<TRegistroD100>;

class TRegistroD301 {
public:
  std::string NUM_DOC_CANC;
};
class TRegistroD310 {
public:
  std::string COD_MUN_ORIG;
  Currency VL_SERV, VL_BC_ICMS, VL_ICMS;
};
// One record covers a run of documents from NUM_DOC_INI to NUM_DOC_FIN. Both ends are text, so
// leading zeros survive: "000120" to "000145" keeps its width. Comparing the ends as strings gives
// numeric order just when they have the same number of digits.
class TRegistroD300 {
public:
  // CFOP is a plain string here, without the setter of TRegistroD190: "5.353" assigned to it stays
  // "5.353" in the record.
  std::string COD_MOD, SER, SUB, NUM_DOC_INI, NUM_DOC_FIN, CST_ICMS, CFOP;
  Currency ALIQ_ICMS;
  TDateTime DT_DOC;
  Currency VL_OPR, VL_DESC, VL_SERV, VL_SEG, VL_OUT_DESP, VL_BC_ICMS, VL_ICMS, VL_RED_BC;
  std::string COD_OBS, COD_CTA;
  TObjectList<TRegistroD301> RegistroD301;
  TObjectList<TRegistroD310> RegistroD310;
};

class TRegistroD360 {
public:
  Currency VL_PIS, VL_COFINS;
};
class TRegistroD370 {
public:
  std::string COD_MUN_ORIG;
  Currency VL_SERV;
  int QTD_BILH = 0;
  Currency VL_BC_ICMS, VL_ICMS;
};
class TRegistroD365 {
public:
  std::string COD_TOT_PAR;
  Currency VLR_ACUM_TOT;
  std::string NR_TOT, DESCR_NR_TOT;
  TObjectList<TRegistroD370> RegistroD370;
};
class TRegistroD390 {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ISSQN, ALIQ_ISSQN, VL_ISSQN, VL_BC_ICMS, VL_ICMS;
  std::string COD_OBS;
};
// D360, D365 and D390 are siblings below one D355. D370 sits one level deeper, under a D365, so it
// needs that record first.
class TRegistroD355 {
public:
  TDateTime DT_DOC;
  int CRO = 0, CRZ = 0, NUM_COO_FIN = 0;
  Currency GT_FIN, VL_BRT;
  TObjectList<TRegistroD360> RegistroD360;
  TObjectList<TRegistroD365> RegistroD365;
  TObjectList<TRegistroD390> RegistroD390;
};
class TRegistroD350 {
public:
  std::string COD_MOD, ECF_MOD, ECF_FAB, ECF_CX;
  TObjectList<TRegistroD355> RegistroD355;
};

class TRegistroD411 {
public:
  std::string NUM_DOC_CANC;
};
class TRegistroD410 {
public:
  std::string COD_MOD, SER, SUB, NUM_DOC_INI, NUM_DOC_FIN;
  TDateTime DT_DOC;
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_DESC, VL_SERV, VL_BC_ICMS, VL_ICMS;
  TObjectList<TRegistroD411> RegistroD411;
};
using TRegistroD420 = TRegistroD310;
// The children split here: D410 and D420 hang from this record, while D411 hangs from a D410.
class TRegistroD400 {
public:
  std::string COD_PART, COD_MOD;
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string SER, SUB, NUM_DOC;
  TDateTime DT_DOC;
  Currency VL_DOC, VL_DESC, VL_SERV, VL_BC_ICMS, VL_ICMS, VL_PIS, VL_COFINS;
  std::string COD_CTA;
  TObjectList<TRegistroD410> RegistroD410;
  TObjectList<TRegistroD420> RegistroD420;
};

class TRegistroD510 {
public:
  std::string NUM_ITEM, COD_ITEM, COD_CLASS;
  Currency QTD;
  std::string UNID;
  Currency VL_ITEM, VL_DESC;
  std::string CST_ICMS, CFOP;
  Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_BC_ICMS_UF, VL_ICMS_UF;
  // Starts as a service rendered. An item with another kind of revenue has to set it, because the
  // default is a real choice and not a blank.
  TVAZaIndReceita IND_REC = TVAZaIndReceita::recServicoPrestado;
  std::string COD_PART;
  Currency VL_PIS, VL_COFINS;
  std::string COD_CTA;
};
class TRegistroD530 {
public:
  TVAZaServicoPrestado IND_SERV = TVAZaServicoPrestado::spTelefonia;
  TDateTime DT_INI_SERV, DT_FIN_SERV;
  std::string PER_FISCAL, COD_AREA, TERMINAL;
};
// D590, D696: the analysis of a communication document.
class TRegistroD590 {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_UF, VL_ICMS_UF, VL_RED_BC;
  std::string COD_OBS;
};
// The amounts are independent fields. The type does not add D510 items or D590 analyses into
// VL_DOC or VL_ICMS, so filling code must keep the document and its children in step.
class TRegistroD500 {
public:
  TVAZaIndOper IND_OPER = TVAZaIndOper::tpEntradaAquisicao;
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  std::string COD_PART, COD_MOD;
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string SER, SUB, NUM_DOC;
  TDateTime DT_DOC, DT_A_P;
  Currency VL_DOC, VL_DESC, VL_SERV, VL_SERV_NT, VL_TERC, VL_DA, VL_BC_ICMS, VL_ICMS;
  std::string COD_INF;
  Currency VL_PIS, VL_COFINS;
  std::string COD_CTA;
  // Starts on an explicit "none" value, so an unset subscriber type can be told from a chosen one,
  // unlike IND_OPER or COD_SIT above.
  TVAZaTpAssinante TP_ASSINANTE = TVAZaTpAssinante::assNenhum;
  TObjectList<TRegistroD510> RegistroD510;
  TObjectList<TRegistroD530> RegistroD530;
  TObjectList<TRegistroD590> RegistroD590;
};

class TRegistroD610 {};
class TRegistroD690 {};
class TRegistroD600 {
public:
  TObjectList<TRegistroD610> RegistroD610;
  TObjectList<TRegistroD690> RegistroD690;
};

class TRegistroD697 {
public:
  std::string UF;
  Currency VL_BC_ICMS, VL_ICMS;
};
// Inherits the analysis fields, so Analise(const TRegistroD590&) accepts this type too and a field
// added to the base appears in both. The D697 list is not visible through that base reference and
// must be reached from the TRegistroD696 itself.
class TRegistroD696 : public TRegistroD590 {
public:
  TObjectList<TRegistroD697> RegistroD697;
};
class TRegistroD695 {
public:
  std::string COD_MOD, SER;
  int NRO_ORD_INI = 0, NRO_ORD_FIN = 0;
  TDateTime DT_DOC_INI, DT_DOC_FIN;
  std::string NOM_MEST, CHV_COD_DIG;
  TObjectList<TRegistroD696> RegistroD696;
};

class TRegistroD731 {
public:
  Currency VL_FCP_OP;
};
// Has the same fields as TRegistroD760, and the child lists even share an element type, as
// TRegistroD761 is an alias of TRegistroD731. The two parents are still unrelated classes, so each
// needs its own overload of Analise.
class TRegistroD730 {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_RED_BC;
  std::string COD_OBS;
  TObjectList<TRegistroD731> RegistroD731;
};
class TRegistroD737 {
public:
  std::string COD_AJ, DESCR_COMPL_AJ, COD_ITEM;
  Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_OUTROS;
};
class TRegistroD735 {
public:
  std::string COD_OBS, TXT_COMPL;
  TObjectList<TRegistroD737> RegistroD737;
};
class TRegistroD700 {
public:
  TVAZaIndOper IND_OPER = TVAZaIndOper::tpEntradaAquisicao;
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  std::string COD_PART, COD_MOD;
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string SER, NUM_DOC;
  TDateTime DT_DOC, DT_E_S;
  Currency VL_DOC, VL_DESC, VL_SERV, VL_SERV_NT, VL_TERC, VL_DA, VL_BC_ICMS, VL_ICMS;
  std::string COD_INF;
  Currency VL_PIS, VL_COFINS;
  std::string CHV_DOCe;
  // Starts as "not defined", which marks that no purpose was chosen. TIP_FAT below starts as
  // normal billing instead, so there a missing choice looks like a deliberate one.
  TVAZaFinEmissaoFaturaEletronica FIN_DOCe = TVAZaFinEmissaoFaturaEletronica::ffcNaoDefinida;
  TVAZaTipoFaturamentoDocumentoEletronico TIP_FAT = TVAZaTipoFaturamentoDocumentoEletronico::tfdeFaturamentoNormal;
  std::string COD_MOD_DOC_REF, CHV_DOCe_REF, HASH_DOC_REF, SER_DOC_REF, NUM_DOC_REF, MES_DOC_REF, COD_MUN_DEST;
  TObjectList<TRegistroD730> RegistroD730;
  TObjectList<TRegistroD735> RegistroD735;
};
using TRegistroD761 = TRegistroD731;
class TRegistroD760 {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_RED_BC;
  std::string COD_OBS;
  TObjectList<TRegistroD761> RegistroD761;
};
class TRegistroD750 {
public:
  std::string COD_MOD, SER;
  TDateTime DT_DOC;
  Currency QTD_CONS;
  // Starts as prepaid. Filling code must set it for other payment forms, since an untouched record
  // claims prepaid.
  TVAZaIndicadorFormaPagto IND_PREPAGO = TVAZaIndicadorFormaPagto::fpgPrePago;
  Currency VL_DOC, VL_SERV, VL_SERV_NT, VL_TERC, VL_DESC, VL_DA, VL_BC_ICMS, VL_ICMS, VL_PIS, VL_COFINS;
  TObjectList<TRegistroD760> RegistroD760;
};

// Root of the tree. Order is kept within a list but not between lists: adding a D500 before a D100
// leaves no trace here, so the order across record types is up to the code that walks them.
class TRegistroD001 : public TOpenBlocos {
public:
  TRegistroD100List RegistroD100;
  TObjectList<TRegistroD300> RegistroD300;
  TObjectList<TRegistroD350> RegistroD350;
  TObjectList<TRegistroD400> RegistroD400;
  TObjectList<TRegistroD500> RegistroD500;
  TObjectList<TRegistroD600> RegistroD600;
  TObjectList<TRegistroD695> RegistroD695;
  TObjectList<TRegistroD700> RegistroD700;
  TObjectList<TRegistroD750> RegistroD750;
};

class TRegistroD990 {
public:
  int QTD_LIN_D = 0;
};

// The unique_ptr members make a block impossible to copy, so it has to be handed around by
// reference or pointer. That also keeps one owner for the record tree.
class TBloco_D : public TVAZaSPED {
public:
  // A virtual call made during construction or destruction resolves to the version of TBloco_D,
  // even if a derived class overrides it. A subclass with records of its own must therefore create
  // and release them in its own constructor and destructor.
  TBloco_D() { CriaRegistros(); }
  ~TBloco_D() override { LiberaRegistros(); }

  // Events exist for D100, D110 and D510, in three groups of before, during and after. Other
  // record types of the block have no event member here.
  TWriteRegistroEvent OnBeforeWriteRegistroD100, OnBeforeWriteRegistroD110, OnBeforeWriteRegistroD510;
  TWriteRegistroEvent OnWriteRegistroD100, OnWriteRegistroD110, OnWriteRegistroD510;
  TWriteRegistroEvent OnAfterWriteRegistroD100, OnAfterWriteRegistroD110, OnAfterWriteRegistroD510;

  // A plain pointer that starts null. The block 0 object it is given must stay alive for as long
  // as this block uses it.
  TBloco_0* Bloco_0 = nullptr;

  // Dereferences without a null test, so the root must exist when this is called. References into
  // the tree become invalid once the root is released or replaced.
  TRegistroD001& RegistroD001() { return *FRegistroD001; }
  TRegistroD990& RegistroD990() { return *FRegistroD990; }

  // These zeros are set before the constructor body, and so before CriaRegistros runs. The
  // counters count lines, not records in the lists: adding a record through a New method below
  // does not change them.
  int RegistroD100Count = 0, RegistroD101Count = 0, RegistroD110Count = 0, RegistroD120Count = 0,
      RegistroD130Count = 0, RegistroD140Count = 0, RegistroD150Count = 0, RegistroD160Count = 0,
      RegistroD161Count = 0, RegistroD162Count = 0, RegistroD170Count = 0, RegistroD180Count = 0,
      RegistroD190Count = 0, RegistroD195Count = 0, RegistroD197Count = 0, RegistroD300Count = 0,
      RegistroD301Count = 0, RegistroD310Count = 0, RegistroD350Count = 0, RegistroD355Count = 0,
      RegistroD360Count = 0, RegistroD365Count = 0, RegistroD370Count = 0, RegistroD390Count = 0,
      RegistroD400Count = 0, RegistroD410Count = 0, RegistroD411Count = 0, RegistroD420Count = 0,
      RegistroD500Count = 0, RegistroD510Count = 0, RegistroD530Count = 0, RegistroD590Count = 0,
      RegistroD600Count = 0, RegistroD610Count = 0, RegistroD690Count = 0, RegistroD695Count = 0,
      RegistroD696Count = 0, RegistroD697Count = 0, RegistroD700Count = 0, RegistroD730Count = 0,
      RegistroD731Count = 0, RegistroD735Count = 0, RegistroD737Count = 0, RegistroD750Count = 0,
      RegistroD760Count = 0, RegistroD761Count = 0;

  // Lines written per register type, in the order of block 9.
  std::vector<std::pair<std::string, int>> Contagens() const;

  // Creates nothing. The block has a single root, and this returns it, so a second call keeps the
  // records already added.
  TRegistroD001& RegistroD001New() { return RegistroD001(); }
  // Needs no earlier record, and the new document becomes the target of the child calls that
  // follow, up to the next RegistroD100New.
  TRegistroD100& RegistroD100New() { return RegistroD001().RegistroD100.New(); }
  TRegistroD190& RegistroD190New();
  // The name passed down is that of the child asked for, not of the list searched. It lets the
  // lookup tell which call had no parent to attach to.
  TRegistroD101& RegistroD101New() { return UltimoD100("D101").RegistroD101.New(); }
  TRegistroD110& RegistroD110New() { return UltimoD100("D110").RegistroD110.New(); }
  TRegistroD130& RegistroD130New() { return UltimoD100("D130").RegistroD130.New(); }
  TRegistroD140& RegistroD140New() { return UltimoD100("D140").RegistroD140.New(); }
  TRegistroD150& RegistroD150New() { return UltimoD100("D150").RegistroD150.New(); }
  TRegistroD160& RegistroD160New() { return UltimoD100("D160").RegistroD160.New(); }
  TRegistroD170& RegistroD170New() { return UltimoD100("D170").RegistroD170.New(); }
  TRegistroD180& RegistroD180New() { return UltimoD100("D180").RegistroD180.New(); }
  TRegistroD195& RegistroD195New() { return UltimoD100("D195").RegistroD195.New(); }
  // Goes down two levels, newest first: the last D100, then the last D110 inside it. With
  // documents A and B added in that order, and a D110 in A alone, the call looks in B and does not
  // fall back to the D110 of A.
  TRegistroD120& RegistroD120New() { return UltimoDe(UltimoD100("D120").RegistroD110, "D120", "D110").RegistroD120.New(); }
  TRegistroD161& RegistroD161New() { return UltimoDe(UltimoD100("D161").RegistroD160, "D161", "D160").RegistroD161.New(); }
  TRegistroD162& RegistroD162New() { return UltimoDe(UltimoD100("D162").RegistroD160, "D162", "D160").RegistroD162.New(); }
  TRegistroD300& RegistroD300New() { return RegistroD001().RegistroD300.New(); }
  TRegistroD350& RegistroD350New() { return RegistroD001().RegistroD350.New(); }
  TRegistroD400& RegistroD400New() { return RegistroD001().RegistroD400.New(); }
  TRegistroD500& RegistroD500New() { return RegistroD001().RegistroD500.New(); }
  TRegistroD600& RegistroD600New() { return RegistroD001().RegistroD600.New(); }
  TRegistroD695& RegistroD695New() { return RegistroD001().RegistroD695.New(); }
  TRegistroD700& RegistroD700New() { return RegistroD001().RegistroD700.New(); }
  TRegistroD750& RegistroD750New() { return RegistroD001().RegistroD750.New(); }
  TRegistroD301& RegistroD301New() { return UltimoDe(RegistroD001().RegistroD300, "D301", "D300").RegistroD301.New(); }
  TRegistroD310& RegistroD310New() { return UltimoDe(RegistroD001().RegistroD300, "D310", "D300").RegistroD310.New(); }
  TRegistroD355& RegistroD355New() { return UltimoDe(RegistroD001().RegistroD350, "D355", "D350").RegistroD355.New(); }
  // Needs a D350 and then a D355 added before it, as UltimoD355 walks both levels.
  TRegistroD360& RegistroD360New() { return UltimoD355("D360").RegistroD360.New(); }
  TRegistroD365& RegistroD365New() { return UltimoD355("D365").RegistroD365.New(); }
  TRegistroD390& RegistroD390New() { return UltimoD355("D390").RegistroD390.New(); }
  TRegistroD370& RegistroD370New() { return UltimoDe(UltimoD355("D370").RegistroD365, "D370", "D365").RegistroD370.New(); }
  TRegistroD410& RegistroD410New() { return UltimoDe(RegistroD001().RegistroD400, "D410", "D400").RegistroD410.New(); }
  // The returned type is TRegistroD310 under another name. The list it is added to, here that of
  // the last D400, is what makes the record a D420.
  TRegistroD420& RegistroD420New() { return UltimoDe(RegistroD001().RegistroD400, "D420", "D400").RegistroD420.New(); }
  // Two nested lookups with the same child name and a different parent name, D400 and then D410,
  // so the level that came up empty can be told apart.
  TRegistroD411& RegistroD411New() {
    return UltimoDe(UltimoDe(RegistroD001().RegistroD400, "D411", "D400").RegistroD410, "D411", "D410").RegistroD411.New();
  }
  TRegistroD510& RegistroD510New() { return UltimoDe(RegistroD001().RegistroD500, "D510", "D500").RegistroD510.New(); }
  TRegistroD530& RegistroD530New() { return UltimoDe(RegistroD001().RegistroD500, "D530", "D500").RegistroD530.New(); }
  TRegistroD590& RegistroD590New() { return UltimoDe(RegistroD001().RegistroD500, "D590", "D500").RegistroD590.New(); }
  TRegistroD610& RegistroD610New() { return UltimoDe(RegistroD001().RegistroD600, "D610", "D600").RegistroD610.New(); }
  TRegistroD690& RegistroD690New() { return UltimoDe(RegistroD001().RegistroD600, "D690", "D600").RegistroD690.New(); }
  TRegistroD696& RegistroD696New() { return UltimoDe(RegistroD001().RegistroD695, "D696", "D695").RegistroD696.New(); }
  // Takes the last D695 and then the last D696 in it. To fill several analyses, add one D696 with
  // its D697 records before starting the next D696.
  TRegistroD697& RegistroD697New() {
    return UltimoDe(UltimoDe(RegistroD001().RegistroD695, "D697", "D695").RegistroD696, "D697", "D696").RegistroD697.New();
  }
  TRegistroD730& RegistroD730New() { return UltimoDe(RegistroD001().RegistroD700, "D730", "D700").RegistroD730.New(); }
  TRegistroD735& RegistroD735New() { return UltimoDe(RegistroD001().RegistroD700, "D735", "D700").RegistroD735.New(); }
  TRegistroD731& RegistroD731New() {
    return UltimoDe(UltimoDe(RegistroD001().RegistroD700, "D731", "D700").RegistroD730, "D731", "D730").RegistroD731.New();
  }
  TRegistroD737& RegistroD737New() {
    return UltimoDe(UltimoDe(RegistroD001().RegistroD700, "D737", "D700").RegistroD735, "D737", "D735").RegistroD737.New();
  }
  TRegistroD760& RegistroD760New() { return UltimoDe(RegistroD001().RegistroD750, "D760", "D750").RegistroD760.New(); }
  // Same element type as a D731, but reached through D750 and D760. Calling the wrong one of the
  // two methods still compiles, because the types are identical.
  TRegistroD761& RegistroD761New() {
    return UltimoDe(UltimoDe(RegistroD001().RegistroD750, "D761", "D750").RegistroD760, "D761", "D760").RegistroD761.New();
  }
  TRegistroD197& RegistroD197New() { return UltimoDe(UltimoD100("D197").RegistroD195, "D197", "D195").RegistroD197.New(); }

  void WriteRegistroD001();
  void WriteRegistroD990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  // Takes the text by value so that a caller can move a finished line in. The hook is optional: a
  // null pointer means that the record type has no event to pass.
  bool Linha(std::string linha, const TWriteRegistroEvent* hook = nullptr);
  void WriteRegistroD100(TRegistroD001& d001);
  void WriteRegistroD190(TRegistroD100& d100);
  void WriteFilhosD100(TRegistroD100& d100);
  // Passes filho to both lookups, so the name carried is that of the record asked for and not that
  // of the intermediate D355.
  TRegistroD355& UltimoD355(const char* filho) {
    return UltimoDe(UltimoDe(RegistroD001().RegistroD350, filho, "D350").RegistroD355, filho, "D355");
  }
  void WriteRegistroD300(TRegistroD001& d001);
  void WriteRegistroD350(TRegistroD001& d001);
  void WriteRegistroD400(TRegistroD001& d001);
  void WriteRegistroD500(TRegistroD001& d001);
  void WriteRegistroD600(TRegistroD001& d001);
  void WriteRegistroD695(TRegistroD001& d001);
  void WriteRegistroD700(TRegistroD001& d001);
  void WriteRegistroD750(TRegistroD001& d001);
  // One overload for each family of analysis record. A TRegistroD696 binds to this one through its
  // base, while the D730 and D760 types have no common base and need the two below.
  std::string Analise(const TRegistroD590& r) const;
  std::string Analise(const TRegistroD730& r) const;
  std::string Analise(const TRegistroD760& r) const;
  // Perfil A files carry no D600, D610 or D690.
  void RecusaNoPerfilA(bool vazia, const char* registro) const;
  // Common first step for the children of a document. It is evaluated anew on each call, so a
  // caller need not hold on to a D100 reference while adding children.
  TRegistroD100& UltimoD100(const char* filho) { return UltimoDe(RegistroD001().RegistroD100, filho, "D100"); }
  std::string IndFrt(TVAZaIndFrt v) const;

  // Owns the whole tree, since the child lists are members of the records above them. Releasing
  // this pointer releases them too.
  std::unique_ptr<TRegistroD001> FRegistroD001;
  std::unique_ptr<TRegistroD990> FRegistroD990;
};

}  // namespace sped
