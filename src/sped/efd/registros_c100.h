/*
 * Declares the data of an invoice and everything nested under it as plain records without
 * behaviour. C100 is the root: it owns lists of its direct children, and C110, C140, C170, C190
 * and C195 own further lists, so destroying an invoice is meant to take its whole branch along.
 * Children are declared before their parents because the list members name them. Amounts and
 * totals are stored as given; nothing here calculates or compares them.
 */
#pragma once
// The invoice branch of block C: C100 and its children C101 to C197.
#include <string>

#include "sped/efd/sped_base.h"

namespace sped {

using platform::util::TObjectList;

class TRegistroC101 {
public:
  Currency VL_FCP_UF_DEST, VL_ICMS_UF_DEST, VL_ICMS_UF_REM;
};
class TRegistroC105 {
public:
  // Like most enum fields here, this starts on a real option, so a record where it was never set
  // looks the same as one where that option was chosen.
  TVAZaIndTipoOperacaoST OPER = TVAZaIndTipoOperacaoST::toCombustiveisLubrificantes;
  std::string UF;
};
class TRegistroC111 {
public:
  std::string NUM_PROC;
  TVAZaOrigemProcesso IND_PROC = TVAZaOrigemProcesso::opSefaz;
};
class TRegistroC112 {
public:
  // Starts as a state collection document; set it for any other kind.
  TVAZaDoctoArrecada COD_DA = TVAZaDoctoArrecada::daEstadualArrecadacao;
  std::string UF, NUM_DA, COD_AUT;
  Currency VL_DA;
  TDateTime DT_VCTO, DT_PGTO;
};
class TRegistroC113 {
public:
  // Direction and issuer of the referenced document, set separately from those of the C100 above
  // it. Both start as in C100: entry, own issue.
  TVAZaIndOper IND_OPER = TVAZaIndOper::tpEntradaAquisicao;
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  std::string COD_PART, COD_MOD, SER, SUB, NUM_DOC;
  TDateTime DT_DOC;
  std::string CHV_DOCe;
};
class TRegistroC114 {
public:
  std::string COD_MOD, ECF_FAB, ECF_CX, NUM_DOC;
  TDateTime DT_DOC;
};
class TRegistroC115 {
public:
  TVAZaTipoTransporte IND_CARGA = TVAZaTipoTransporte::ttRodoviario;
  // Two parallel sets of fields, _COL for collection and _ENTG for delivery. Each has both CNPJ
  // and CPF, kept as text so that leading zeros survive.
  std::string CNPJ_COL, IE_COL, CPF_COL, COD_MUN_COL, CNPJ_ENTG, IE_ENTG, CPF_ENTG, COD_MUN_ENTG;
};
class TRegistroC116 {
public:
  std::string COD_MOD, NR_SAT, CHV_CFE, NUM_CFE;
  TDateTime DT_DOC;
};
// Groups the references of one complementary note. The C111 to C116 records hang from this C110,
// not from the invoice, so an invoice with two notes keeps two separate sets.
class TRegistroC110 {
public:
  std::string COD_INF, TXT_COMPL;
  TObjectList<TRegistroC111> RegistroC111;
  TObjectList<TRegistroC112> RegistroC112;
  TObjectList<TRegistroC113> RegistroC113;
  TObjectList<TRegistroC114> RegistroC114;
  TObjectList<TRegistroC115> RegistroC115;
  TObjectList<TRegistroC116> RegistroC116;
};
class TRegistroC120 {
public:
  TVAZaDoctoImporta COD_DOC_IMP = TVAZaDoctoImporta::diImportacao;
  std::string NUM_DOC__IMP;
  Currency PIS_IMP, COFINS_IMP;
  std::string NUM_ACDRAW;
};
class TRegistroC130 {
public:
  Currency VL_SERV_NT, VL_BC_ISSQN, VL_ISSQN, VL_BC_IRRF, VL_IRRF, VL_BC_PREV, VL_PREV;
};
class TRegistroC141 {
public:
  std::string NUM_PARC;
  TDateTime DT_VCTO;
  Currency VL_PARC;
};
class TRegistroC140 {
public:
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  TVAZaTipoTitulo IND_TIT = TVAZaTipoTitulo::tcDuplicata;
  std::string DESC_TIT, NUM_TIT;
  // Not derived from RegistroC141: for three instalments, set 3 here and add three C141 records.
  int QTD_PARC = 0;
  Currency VL_TIT;
  TObjectList<TRegistroC141> RegistroC141;
};
class TRegistroC160 {
public:
  std::string COD_PART, VEIC_ID;
  int QTD_VOL = 0;
  // The weights use Currency although they are not money.
  Currency PESO_BRT, PESO_LIQ;
  std::string UF_ID;
};
class TRegistroC165 {
public:
  std::string COD_PART, VEIC_ID, COD_AUT, NR_PASSE, HORA, TEMPER;
  // The int and double fields need their = 0, as a built-in member without an initializer would
  // hold an undefined value.
  int QTD_VOL = 0;
  Currency PESO_BRT, PESO_LIQ;
  std::string NOM_MOT, CPF, UF_ID;
};

class TRegistroC171 {
public:
  std::string NUM_TANQUE;
  // Quantities are double, while most amounts in these records are Currency.
  double QTDE = 0;
};
class TRegistroC172 {
public:
  // The rate sits beside its base and tax and is not applied here: a base of 200.00 at 5 percent
  // needs VL_ISSQN set to 10.00.
  Currency VL_BC_ISSQN, ALIQ_ISSQN, VL_ISSQN;
};
class TRegistroC173 {
public:
  std::string LOTE_MED;
  double QTD_ITEM = 0;
  TDateTime DT_FAB, DT_VAL;
  // Both enums start on a concrete choice, so a medicine record needs them set along with the
  // batch and dates.
  TVAZaTipoBaseMedicamento IND_MED = TVAZaTipoBaseMedicamento::bmCalcTabeladoSugerido;
  TVAZaTipoProduto TP_PROD = TVAZaTipoProduto::tpSimilar;
  Currency VL_TAB_MAX;
};
class TRegistroC174 {
public:
  TVAZaTipoArmaFogo IND_ARM = TVAZaTipoArmaFogo::tafPermitido;
  std::string NUM_ARM, DESCR_COMPL;
};
class TRegistroC175 {
public:
  TVAZaIndVeicOper IND_VEIC_OPER = TVAZaIndVeicOper::tovVendaPConcess;
  std::string CNPJ, UF, CHASSI_VEIC;
};
class TRegistroC176 {
public:
  std::string COD_MOD_ULT_E, NUM_DOC_ULT_E, SER_ULT_E;
  TDateTime DT_ULT_E;
  std::string COD_PART_ULT_E;
  // These three are double, whereas the unit amounts further down are Currency; keep that in mind
  // when comparing or adding across them.
  double QUANT_ULT_E = 0, VL_UNIT_ULT_E = 0, VL_UNIT_BC_ST = 0;
  std::string CHAVE_NFE_ULT_E, NUM_ITEM_ULT_E;
  Currency VL_UNIT_BC_ICMS_ULT_E, ALIQ_ICMS_ULT_E, VL_UNIT_LIMITE_BC_ICMS_ULT_E, VL_UNIT_ICMS_ULT_E, ALIQ_ST_ULT_E,
      VL_UNIT_RES;
  std::string COD_RESP_RET;
  // Starts at tmrNenhum, so here an unset reason can be told from a chosen one.
  TVAZaMotivoRessarcimento COD_MOT_RES = TVAZaMotivoRessarcimento::tmrNenhum;
  std::string CHAVE_NFE_RET, COD_PART_NFE_RET, SER_NFE_RET, NUM_NFE_RET, ITEM_NFE_RET, COD_DA, NUM_DA;
  Currency VL_UNIT_RES_FCP_ST;
};
class TRegistroC177 {
public:
  std::string COD_SELO_IPI;
  // A count of seals held as Currency, unlike the double quantities elsewhere.
  Currency QT_SELO_IPI;
  std::string COD_INF_ITEM;
};
class TRegistroC178 {
public:
  std::string CL_ENQ;
  Currency VL_UNID;
  double QUANT_PAD = 0;
};
class TRegistroC179 {
public:
  Currency BC_ST_ORIG_DEST, ICMS_ST_REP, ICMS_ST_COMPL, BC_RET, ICMS_RET;
};
class TRegistroC180 {
public:
  std::string COD_RESP_RET;
  double QUANT_CONV = 0;
  std::string UNID;
  // The unit amounts are double and start at 0, so a value left out cannot be told from a true
  // zero.
  double VL_UNIT_CONV = 0, VL_UNIT_ICMS_OP_CONV = 0, VL_UNIT_BC_ICMS_ST_CONV = 0, VL_UNIT_ICMS_ST_CONV = 0,
         VL_UNIT_FCP_ST_CONV = 0;
  std::string COD_DA, NUM_DA;
};
class TRegistroC181 {
public:
  std::string COD_MOT_REST_COMPL;
  double QUANT_CONV = 0;
  std::string UNID, COD_MOD_SAIDA, SERIE_SAIDA, ECF_FAB_SAIDA, NUM_DOC_SAIDA, CHV_DFE_SAIDA;
  TDateTime DT_DOC_SAIDA;
  std::string NUM_ITEM_SAIDA;
  double VL_UNIT_CONV_SAIDA = 0;
  // TVariant instead of the double used in C180, so code shared between the two records must
  // handle both types.
  TVariant VL_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA, VL_UNIT_ICMS_ST_ESTOQUE_CONV_SAIDA,
      VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV_SAIDA, VL_UNIT_ICMS_NA_OPERACAO_CONV_SAIDA, VL_UNIT_ICMS_OP_CONV_SAIDA,
      VL_UNIT_ICMS_ST_CONV_REST, VL_UNIT_FCP_ST_CONV_REST, VL_UNIT_ICMS_ST_CONV_COMPL, VL_UNIT_FCP_ST_CONV_COMPL;
};

// One item of the invoice, with the registers that detail it. The C171 to C181 lists belong to the
// item, so a batch or refund record is added to its own C170 and not to the C100.
class TRegistroC170 {
public:
  std::string NUM_ITEM, COD_ITEM, DESCR_COMPL;
  double QTD = 0;
  std::string UNID;
  Currency VL_ITEM, VL_DESC;
  TVAZaIndMovFisica IND_MOV = TVAZaIndMovFisica::mfSim;
  // Codes are text: a CST of "060" as a number would lose its leading zero.
  std::string CST_ICMS, CFOP, COD_NAT;
  Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_BC_ICMS_ST, ALIQ_ST, VL_ICMS_ST;
  TVAZaApuracaoIPI IND_APUR = TVAZaApuracaoIPI::iaMensal;
  std::string CST_IPI, COD_ENQ;
  Currency VL_BC_IPI, ALIQ_IPI, VL_IPI;
  std::string CST_PIS;
  // PIS can be stated in two ways: a value base with a percentage, or a quantity with an amount
  // per unit in the next line. For example, 1000.00 at 1.65 percent gives 16.50, and 100 units at
  // 0.05 give 5.00. VL_PIS holds the result and must be set by the caller.
  Currency VL_BC_PIS, ALIQ_PIS_PERC;
  double QUANT_BC_PIS = 0, ALIQ_PIS_R = 0;
  Currency VL_PIS;
  std::string CST_COFINS;
  // Same two ways as for PIS, with separate fields, so setting one tax does not fill the other.
  Currency VL_BC_COFINS, ALIQ_COFINS_PERC;
  double QUANT_BC_COFINS = 0, ALIQ_COFINS_R = 0;
  Currency VL_COFINS;
  std::string COD_CTA;
  Currency VL_ABAT_NT;
  TObjectList<TRegistroC171> RegistroC171;
  TObjectList<TRegistroC172> RegistroC172;
  TObjectList<TRegistroC173> RegistroC173;
  TObjectList<TRegistroC174> RegistroC174;
  TObjectList<TRegistroC175> RegistroC175;
  TObjectList<TRegistroC176> RegistroC176;
  TObjectList<TRegistroC177> RegistroC177;
  TObjectList<TRegistroC178> RegistroC178;
  TObjectList<TRegistroC179> RegistroC179;
  TObjectList<TRegistroC180> RegistroC180;
  TObjectList<TRegistroC181> RegistroC181;
};

class TRegistroC185 {
public:
  std::string NUM_ITEM, COD_ITEM, CST_ICMS, CFOP, COD_MOT_REST_COMPL;
  double QUANT_CONV = 0;
  std::string UNID;
  double VL_UNIT_CONV = 0;
  // The same choice of TVariant as in C181, while QUANT_CONV and VL_UNIT_CONV above remain double.
  TVariant VL_UNIT_ICMS_NA_OPERACAO_CONV, VL_UNIT_ICMS_OP_CONV, VL_UNIT_ICMS_OP_ESTOQUE_CONV,
      VL_UNIT_ICMS_ST_ESTOQUE_CONV, VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV, VL_UNIT_ICMS_ST_CONV_REST,
      VL_UNIT_FCP_ST_CONV_REST, VL_UNIT_ICMS_ST_CONV_COMPL, VL_UNIT_FCP_ST_CONV_COMPL;
};
class TRegistroC186 {
public:
  std::string NUM_ITEM, COD_ITEM, CST_ICMS, CFOP, COD_MOT_REST_COMPL;
  double QUANT_CONV = 0;
  std::string UNID, COD_MOD_ENTRADA, SERIE_ENTRADA, NUM_DOC_ENTRADA, CHV_DFE_ENTRADA;
  TDateTime DT_DOC_ENTRADA;
  std::string NUM_ITEM_ENTRADA;
  // Here the unit amounts are double again, unlike in C185, although both records hang from the
  // C100 and share their first fields.
  double VL_UNIT_CONV_ENTRADA = 0, VL_UNIT_ICMS_OP_CONV_ENTRADA = 0, VL_UNIT_BC_ICMS_ST_CONV_ENTRADA = 0,
         VL_UNIT_ICMS_ST_CONV_ENTRADA = 0, VL_UNIT_FCP_ST_CONV_ENTRADA = 0;
};
class TRegistroC191 {
public:
  Currency VL_FCP_OP, VL_FCP_ST, VL_FCP_RET;
};
// Summary of the items by CST_ICMS, CFOP and ALIQ_ICMS. It is filled separately from the C170
// list, so changing an item does not update it.
class TRegistroC190 {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_RED_BC, VL_IPI;
  std::string COD_OBS;
  TObjectList<TRegistroC191> RegistroC191;
};
class TRegistroC197 {
public:
  std::string COD_AJ, DESCR_COMPL_AJ, COD_ITEM;
  Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_OUTROS;
};
class TRegistroC195 {
public:
  std::string COD_OBS, TXT_COMPL;
  // Adjustments belong to the observation they explain, so a C197 needs its C195 first.
  TObjectList<TRegistroC197> RegistroC197;
};

// The invoice itself. Its own fields make up the header and totals, and the lists hold the direct
// children in register order. Grandchildren are reached through their parent, for example a C171
// through RegistroC170.
class TRegistroC100 {
public:
  TVAZaIndOper IND_OPER = TVAZaIndOper::tpEntradaAquisicao;
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  std::string COD_PART, COD_MOD;
  // A cancelled or otherwise special document must have this set, since an untouched record counts
  // as sdRegular.
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string SER, NUM_DOC, CHV_NFE;
  TDateTime DT_DOC, DT_E_S;
  // Independent of the items: two C170 of 50.00 do not make this 100.00 by themselves.
  Currency VL_DOC;
  TVAZaIndPgto IND_PGTO = TVAZaIndPgto::tpVista;
  Currency VL_DESC, VL_ABAT_NT, VL_MERC;
  TVAZaIndFrt IND_FRT = TVAZaIndFrt::tfPorContaEmitente;
  Currency VL_FRT, VL_SEG, VL_OUT_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_IPI, VL_PIS, VL_COFINS,
      VL_PIS_ST, VL_COFINS_ST;
  TObjectList<TRegistroC101> RegistroC101;
  TObjectList<TRegistroC105> RegistroC105;
  TObjectList<TRegistroC110> RegistroC110;
  TObjectList<TRegistroC120> RegistroC120;
  TObjectList<TRegistroC130> RegistroC130;
  TObjectList<TRegistroC140> RegistroC140;
  TObjectList<TRegistroC160> RegistroC160;
  TObjectList<TRegistroC165> RegistroC165;
  TObjectList<TRegistroC170> RegistroC170;
  TObjectList<TRegistroC185> RegistroC185;
  TObjectList<TRegistroC186> RegistroC186;
  TObjectList<TRegistroC190> RegistroC190;
  TObjectList<TRegistroC195> RegistroC195;
};

}  // namespace sped
