/*
 * Models these registers as plain data trees. A parent owns one list for each kind of child, and
 * that nesting is the parent-child relation of the layout, so a child has no key back to its
 * parent. Apart from one lookup by serial number, the classes hold no logic: they carry values
 * until a writer walks the lists. Counters, double quantities and coded fields get explicit
 * starting values, and the other types rely on their own default construction. Several codes share
 * one class by alias or inheritance, so a field added to such a class appears in all of them.
 */
#pragma once
// Block C outside the invoice branch: consumer-sale summaries (C300 to C390),
// fiscal-printer days (C400 to C495), utility bills (C500 to C791) and SAT
// coupons (C800 to C897).
#include <string>

#include "sped/efd/sped_base.h"

namespace sped {

using platform::util::TObjectList;

// C330, C380, C430 and C480: the unit values of restitution and complement.
class TRegistroC330 {
public:
  std::string COD_MOT_REST_COMPL;
  // A Currency here, while TRegistroC815 keeps the field of the same name as a double, so code for
  // one cannot be moved to the other unchanged.
  Currency QUANT_CONV;
  std::string UNID;
  Currency VL_UNIT_CONV, VL_UNIT_ICMS_NA_OPERACAO_CONV, VL_UNIT_ICMS_OP_CONV, VL_UNIT_ICMS_OP_ESTOQUE_CONV,
      VL_UNIT_ICMS_ST_ESTOQUE_CONV, VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV;
  // TVariant, unlike the Currency unit values above, so the group cannot be filled or formatted
  // through a single type.
  TVariant VL_UNIT_ICMS_ST_CONV_REST, VL_UNIT_FCP_ST_CONV_REST, VL_UNIT_ICMS_ST_CONV_COMPL, VL_UNIT_FCP_ST_CONV_COMPL;
};
// A C330 plus the tax situation and operation code. C330 can do without them because its C320
// grandparent carries both, whereas C370 and C425, which own lists of this class, have neither.
// The two aliases below name the same type, so overloads cannot tell C380, C430 and C480 apart.
class TRegistroC380 : public TRegistroC330 {
public:
  std::string CST_ICMS, CFOP;
};
using TRegistroC430 = TRegistroC380;
using TRegistroC480 = TRegistroC380;

class TRegistroC321 {
public:
  std::string COD_ITEM;
  double QTD = 0;
  std::string UNID;
  Currency VL_ITEM, VL_DESC, VL_BC_ICMS, VL_ICMS, VL_PIS, VL_COFINS;
  TObjectList<TRegistroC330> RegistroC330;
};
// Totals for one combination of tax situation, operation code and rate; the items behind them hang
// below as C321, which do not repeat that combination.
class TRegistroC320 {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_RED_BC;
  std::string COD_OBS;
  TObjectList<TRegistroC321> RegistroC321;
};
class TRegistroC310 {
public:
  std::string NUM_DOC_CANC;
};
class TRegistroC300 {
public:
  // The document range is text, so leading zeros survive; C700 keeps its range as integers
  // instead.
  std::string COD_MOD, SER, SUB, NUM_DOC_INI, NUM_DOC_FIN;
  TDateTime DT_DOC;
  Currency VL_DOC, VL_PIS, VL_COFINS;
  std::string COD_CTA;
  // The cancelled numbers and the totals are independent lists of the same C300: a C310 is never
  // below a C320.
  TObjectList<TRegistroC310> RegistroC310;
  TObjectList<TRegistroC320> RegistroC320;
};

class TRegistroC370 {
public:
  std::string NUM_ITEM, COD_ITEM;
  double QTD = 0;
  std::string UNID;
  Currency VL_ITEM, VL_DESC;
  TObjectList<TRegistroC380> RegistroC380;
};
// Has the same value fields as C320 but no children, and is a separate class, so a change in one
// does not reach the other.
class TRegistroC390 {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_RED_BC;
  std::string COD_OBS;
};
class TRegistroC350 {
public:
  std::string SER, SUB_SER, NUM_DOC;
  TDateTime DT_DOC;
  std::string CNPJ_CPF;
  Currency VL_MERC, VL_DOC, VL_DESC, VL_PIS, VL_COFINS;
  std::string COD_CTA;
  // Two views of the same document: its items here, and below them the totals by tax combination.
  // Nothing in the class keeps the two in agreement.
  TObjectList<TRegistroC370> RegistroC370;
  TObjectList<TRegistroC390> RegistroC390;
};

class TRegistroC410 {
public:
  Currency VL_PIS, VL_COFINS;
};
class TRegistroC425 {
public:
  std::string COD_ITEM;
  double QTD = 0;
  std::string UNID;
  Currency VL_ITEM, VL_PIS, VL_COFINS;
  TObjectList<TRegistroC430> RegistroC430;
};
class TRegistroC420 {
public:
  std::string COD_TOT_PAR;
  Currency VLR_ACUM_TOT;
  int NR_TOT = 0;
  std::string DESCR_NR_TOT;
  TObjectList<TRegistroC425> RegistroC425;
};
class TRegistroC465 {
public:
  std::string CHV_CFE, NUM_CCF;
};
class TRegistroC470 {
public:
  std::string COD_ITEM;
  // Sold and cancelled quantities are separate fields; neither is derived from the other.
  double QTD = 0, QTD_CANC = 0;
  std::string UNID;
  Currency VL_ITEM;
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_PIS, VL_COFINS;
  TObjectList<TRegistroC480> RegistroC480;
};
class TRegistroC460 {
public:
  std::string COD_MOD;
  // An untouched document counts as regular: the first member has ordinal 0, which CodSitToStr
  // pads to two digits, "00".
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string NUM_DOC;
  TDateTime DT_DOC;
  Currency VL_DOC, VL_PIS, VL_COFINS;
  std::string CPF_CNPJ, NOM_ADQ;
  TObjectList<TRegistroC465> RegistroC465;
  TObjectList<TRegistroC470> RegistroC470;
};
class TRegistroC490 {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS;
  std::string COD_OBS;
};
// One day of one printer. The day's totals, totalizers, coupons and analytic summary are four
// sibling lists; the coupons nest further into C465 and C470.
class TRegistroC405 {
public:
  TDateTime DT_DOC;
  int CRO = 0, CRZ = 0, NUM_COO_FIN = 0;
  Currency GT_FIN, VL_BRT;
  TObjectList<TRegistroC410> RegistroC410;
  TObjectList<TRegistroC420> RegistroC420;
  TObjectList<TRegistroC460> RegistroC460;
  TObjectList<TRegistroC490> RegistroC490;
};
class TRegistroC400 {
public:
  std::string COD_MOD, ECF_MOD, ECF_FAB, ECF_CX;
  TObjectList<TRegistroC405> RegistroC405;
};
// Exists to add a search to the plain list; the elements and their ownership stay those of
// TObjectList.
class TRegistroC400List : public TObjectList<TRegistroC400> {
public:
  // True when a C400 of the list has exactly this manufacturing serial number.
  bool LocalizaRegistro(const std::string& pECF_FAB) const {
    // Scans from the front and stops at the first match. The comparison is plain string equality,
    // so "AB12" matches neither "ab12" nor "AB12 ".
    for (const TRegistroC400& r : *this)
      if (r.ECF_FAB == pECF_FAB) return true;
    // Also the answer for an empty list.
    return false;
  }
};
// Stands apart from the C400 tree: no class here lists it as a child.
class TRegistroC495 {
public:
  Currency ALIQ_ICMS;
  std::string COD_ITEM;
  double QTD = 0, QTD_CANC = 0;
  std::string UNID;
  Currency VL_ITEM, VL_DESC, VL_CANC, VL_ACMO, VL_BC_ICMS, VL_ICMS, VL_ISEN, VL_NT, VL_ICMS_ST;
};

class TRegistroC510 {
public:
  std::string NUM_ITEM, COD_ITEM, COD_CLASS;
  double QTD = 0;
  std::string UNID;
  Currency VL_ITEM, VL_DESC;
  std::string CST_ICMS, CFOP;
  Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_BC_ICMS_ST, ALIQ_ST, VL_ICMS_ST;
  // The enumeration has no "none" member, so an item left untouched says own revenue.
  TVAZaIndRec IND_REC = TVAZaIndRec::trPropria;
  std::string COD_PART;
  Currency VL_PIS, VL_COFINS;
  std::string COD_CTA;
};
class TRegistroC591 {
public:
  Currency VL_FCP_OP, VL_FCP_ST;
};
// The fields of C590 and C790: the analytic summary of a bill.
class TAnaliticoConta {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_RED_BC;
  std::string COD_OBS;
};
// Inherits the summary fields and adds only its own child list; C790 does the same with C791,
// which is why the shared base has no list.
class TRegistroC590 : public TAnaliticoConta {
public:
  TObjectList<TRegistroC591> RegistroC591;
};
// C597 and C857, C897: an adjustment from a document.
class TRegistroC597 {
public:
  std::string COD_AJ, DESCR_COMPL_AJ, COD_ITEM;
  Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_OUTROS;
};
// An observation that groups adjustments: the C597 records below it carry the values, this one
// only the code and text.
class TRegistroC595 {
public:
  std::string COD_OBS, TXT_COMPL;
  TObjectList<TRegistroC597> RegistroC597;
};
class TRegistroC500 {
public:
  // Neither of these two enumerations has an empty member, so a bill left untouched reads as an
  // own-issued entry, "0" and "0" once converted.
  TVAZaIndOper IND_OPER = TVAZaIndOper::tpEntradaAquisicao;
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  std::string COD_PART, COD_MOD;
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string SER, SUB, COD_CONS, NUM_DOC;
  TDateTime DT_DOC, DT_E_S;
  Currency VL_DOC, VL_DESC, VL_FORN, VL_SERV_NT, VL_TERC, VL_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST;
  std::string COD_INF;
  Currency VL_PIS, VL_COFINS;
  // The "none" members do not convert alike: TipoLigacaoToInt turns this one into 0, while
  // GrupoTensaoToStr and FinalidadeEmissaoDocEletToStr turn theirs into an empty string.
  TVAZaTpLigacao TP_LIGACAO = TVAZaTpLigacao::tlNenhum;
  TVAZaGrupoTensao COD_GRUPO_TENSAO = TVAZaGrupoTensao::gtNenhum;
  std::string CHV_DOCe;
  TVAZaFinalidadeEmissaoDocumentoEletronico FIN_DOCe = TVAZaFinalidadeEmissaoDocumentoEletronico::fedcNaoDefinida;
  std::string CHV_DOCe_REF;
  // Has no undefined member, so the default converts to 1, not to a blank.
  TVAZaIndicadorDestinatarioAcessante IND_DEST = TVAZaIndicadorDestinatarioAcessante::iedaContribuinteICMS;
  std::string COD_MUN_DEST, COD_CTA;
  std::string COD_MOD_DOC_REF, HASH_DOC_REF, SER_DOC_REF, NUM_DOC_REF, MES_DOC_REF;
  TVariant ENER_INJET, OUTRAS_DED;
  TObjectList<TRegistroC510> RegistroC510;
  TObjectList<TRegistroC590> RegistroC590;
  TObjectList<TRegistroC595> RegistroC595;
};

class TRegistroC601 {
public:
  std::string NUM_DOC_CANC;
};
class TRegistroC610 {
public:
  std::string COD_CLASS, COD_ITEM;
  double QTD = 0;
  std::string UNID;
  Currency VL_ITEM, VL_DESC;
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_PIS, VL_COFINS;
  std::string COD_CTA;
};
class TRegistroC690 {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_RED_BC, VL_BC_ICMS_ST, VL_ICMS_ST;
  std::string COD_OBS;
};
class TRegistroC600 {
public:
  std::string COD_MOD, COD_MUN, SER, SUB, COD_CONS;
  // Quantities held as Currency, unlike the double QTD of the C610 items below.
  Currency QTD_CONS, QTD_CANC;
  TDateTime DT_DOC;
  Currency VL_DOC, VL_DESC, CONS, VL_FORN, VL_SERV_NT, VL_TERC, VL_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST,
      VL_ICMS_ST, VL_PIS, VL_COFINS;
  TObjectList<TRegistroC601> RegistroC601;
  TObjectList<TRegistroC610> RegistroC610;
  TObjectList<TRegistroC690> RegistroC690;
};

class TRegistroC791 {
public:
  std::string UF;
  Currency VL_BC_ICMS_ST, VL_ICMS_ST;
};
class TRegistroC790 : public TAnaliticoConta {
public:
  TObjectList<TRegistroC791> RegistroC791;
};
class TRegistroC700 {
public:
  std::string COD_MOD, SER;
  // Integers, so a number such as "000120" is held as 120 and any padding has to be added on
  // output.
  int NRO_ORD_INI = 0, NRO_ORD_FIN = 0;
  TDateTime DT_DOC_INI, DT_DOC_FIN;
  std::string NOM_MEST, CHV_COD_DIG;
  TObjectList<TRegistroC790> RegistroC790;
};

// C815 and C880: the restitution values of one SAT item.
class TRegistroC815 {
public:
  std::string COD_MOT_REST_COMPL;
  // Doubles for the quantity and the unit value, and TVariant for the nine tax values, where C330
  // uses Currency for most of its fields.
  double QUANT_CONV = 0;
  std::string UNID;
  double VL_UNIT_CONV = 0;
  TVariant VL_UNIT_ICMS_NA_OPERACAO_CONV, VL_UNIT_ICMS_OP_CONV, VL_UNIT_ICMS_OP_ESTOQUE_CONV,
      VL_UNIT_ICMS_ST_ESTOQUE_CONV, VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV, VL_UNIT_ICMS_ST_CONV_REST,
      VL_UNIT_FCP_ST_CONV_REST, VL_UNIT_ICMS_ST_CONV_COMPL, VL_UNIT_FCP_ST_CONV_COMPL;
};
using TRegistroC880 = TRegistroC815;

class TRegistroC810 {
public:
  std::string NUM_ITEM, COD_ITEM;
  double QTD = 0;
  std::string UNID;
  Currency VL_ITEM;
  std::string CST_ICMS, CFOP;
  // Created and freed with its C810; always written after it.
  TRegistroC815 RegistroC815;
};
// C850 and C890: the analytic summary of coupons.
class TRegistroC850 {
public:
  std::string CST_ICMS, CFOP;
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS;
  std::string COD_OBS;
};
using TRegistroC890 = TRegistroC850;
// Fields in alphabetical order; written in the layout's order.
class TRegistroC857 {
public:
  Currency ALIQ_ICMS;
  std::string COD_AJ, COD_ITEM, DESCR_COMPL_AJ;
  Currency VL_BC_ICMS, VL_ICMS, VL_OUTROS;
};
using TRegistroC897 = TRegistroC857;
class TRegistroC855 {
public:
  std::string COD_OBS, TXT_COMPL;
  // C857 and C897 are one type, so this list and the one in C895 are also the same type, though
  // C855 and C895 remain distinct classes.
  TObjectList<TRegistroC857> RegistroC857;
};
class TRegistroC895 {
public:
  std::string COD_OBS, TXT_COMPL;
  TObjectList<TRegistroC897> RegistroC897;
};
class TRegistroC800 {
public:
  std::string COD_MOD;
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string NUM_CFE;
  TDateTime DT_DOC;
  Currency VL_CFE;
  // TVariant here and for the two ST amounts below, while the other amounts of the coupon are
  // Currency.
  TVariant VL_PIS, VL_COFINS;
  std::string CNPJ_CPF, NR_SAT, CHV_CFE;
  Currency VL_DESC, VL_MERC, VL_OUT_DA, VL_ICMS;
  TVariant VL_PIS_ST, VL_COFINS_ST;
  TObjectList<TRegistroC810> RegistroC810;
  TObjectList<TRegistroC850> RegistroC850;
  TObjectList<TRegistroC855> RegistroC855;
};

class TRegistroC870 {
public:
  // Holds quantity and tax codes but no item value, unlike C810.
  std::string COD_ITEM;
  double QTD = 0;
  std::string UNID, CST_ICMS, CFOP;
  // Created and freed with its C870; always written after it.
  TRegistroC880 RegistroC880;
};
class TRegistroC860 {
public:
  std::string COD_MOD, NR_SAT;
  TDateTime DT_DOC;
  // One record covers a range of coupons of a single device on a single date, whereas C800
  // describes one coupon.
  std::string DOC_INI, DOC_FIN;
  TObjectList<TRegistroC870> RegistroC870;
  TObjectList<TRegistroC890> RegistroC890;
  TObjectList<TRegistroC895> RegistroC895;
};

}  // namespace sped
