// Block C outside the invoice branch: C300 to C897.
#include "platform/util/text/text.h"
#include "sped/efd/bloco_c.h"

namespace sped {

using V = TVAZaVersaoLeiauteSPEDFiscal;
namespace util = platform::util;

namespace {
// These four situations make WriteRegistroC800 blank the amounts of a coupon. Adding one here
// changes which coupons go out without values.
bool Anulado(TVAZaCodSit sit) {
  return sit == TVAZaCodSit::sdCancelado || sit == TVAZaCodSit::sdCanceladoExtemp ||
         sit == TVAZaCodSit::sdDoctoDenegado || sit == TVAZaCodSit::sdDoctoNumInutilizada;
}
// Turns the position of the enumerator into a two-digit code, so position 2 gives "02". Reordering
// TVAZaCodSit would change the codes in C460 and C800, while C500 uses CodSitToStr instead.
std::string Situacao(TVAZaCodSit sit) { return util::IntToStrZero(Ord(sit), 2); }
// Any value other than pfPerfilA reads as "PerfilB", so a further profile would need its own case
// here.
const char* TextoPerfil(TVAZaIndPerfil p) { return p == TVAZaIndPerfil::pfPerfilA ? "PerfilA" : "PerfilB"; }
}  // namespace

TRegistroC321& TBloco_C::RegistroC321New() {
  // Tested before Last() is called on the list below. The message spells out the full chain,
  // because the caller may have skipped more than one level.
  if (RegistroC001().RegistroC300.Empty())
    throw EVAZaSPEDFiscalException(
        "O registro C321 deve ser filho de um registro C320 filho de um registro C300, e não existe nenhum C300 pai!");
  // The C300 is known to exist by now, so only the C320 level is left for UltimoDe.
  return UltimoDe(RegistroC001().RegistroC300.Last().RegistroC320, "C321", "C320").RegistroC321.New();
}

TRegistroC330& TBloco_C::RegistroC330New() {
  // Each level gets its own test from the top down, so the message names the highest missing
  // parent. With neither a C300 nor a C320 present, the caller is told about the C300.
  if (RegistroC001().RegistroC300.Empty())
    throw EVAZaSPEDFiscalException("O registro C330 deve ser filho de um registro C321 filho de um registro C320 filho "
                                   "de um registro C300, e não existe nenhum C300 pai!");
  TRegistroC300& c300 = RegistroC001().RegistroC300.Last();
  if (c300.RegistroC320.Empty())
    throw EVAZaSPEDFiscalException(
        "O registro C330 deve ser filho do registro C321 filho de um registro C320, e não existe nenhum C320 pai!");
  // Both outer levels have been tested, which makes the call to Last() on the C320 list valid. The
  // C330 then goes under the last C321 of that C320.
  return UltimoDe(c300.RegistroC320.Last().RegistroC321, "C330", "C321").RegistroC330.New();
}

void TBloco_C::AchadoPerfil(bool lista, const char* registro, TVAZaIndPerfil perfil, bool entradaNemSaida) {
  // An empty list or another profile ends the check at once. A missing block 0 does too, because
  // Perfil is then false.
  if (!lista || !Perfil(perfil)) return;
  // Only the register code is joined in here. The %s stays in the text as a placeholder for the
  // profile name, which is handed to Check as an argument.
  const std::string msg = std::string("O Registro") + registro +
                          (entradaNemSaida ? ", não deve ser gerado em movimentações de entrada nem saída, no %s , "
                                             "conforme ATO COTEPE 09/08"
                                           : ", não deve ser gerado em movimentações de saída, no %s, conforme ATO "
                                             "COTEPE 09/08");
  // The condition was already decided above, so false is passed outright. Nothing here removes the
  // records, and the callers go on to write them.
  Check(false, msg, {TextoPerfil(perfil)});
}

// Gives the thirteen columns that C330, C380, C430 and C480 have in common. The caller puts the
// register code in front, and all but C330 add CST_ICMS and CFOP behind, so a new column here
// shifts four record types at once.
std::string TBloco_C::Restituicao(const TRegistroC330& r) const {
  return LFill(r.COD_MOT_REST_COMPL) + LFill(r.QUANT_CONV, 0, 6) + LFill(r.UNID) + LFill(r.VL_UNIT_CONV, 0, 6) +
         LFill(r.VL_UNIT_ICMS_NA_OPERACAO_CONV, 0, 6) + LFill(r.VL_UNIT_ICMS_OP_CONV, 0, 6) +
         LFill(r.VL_UNIT_ICMS_OP_ESTOQUE_CONV, 0, 6) + LFill(r.VL_UNIT_ICMS_ST_ESTOQUE_CONV, 0, 6) +
         LFill(r.VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV, 0, 6) + VDFill(r.VL_UNIT_ICMS_ST_CONV_REST, 6) +
         VDFill(r.VL_UNIT_FCP_ST_CONV_REST, 6) + VDFill(r.VL_UNIT_ICMS_ST_CONV_COMPL, 6) +
         VDFill(r.VL_UNIT_FCP_ST_CONV_COMPL, 6);
}

// Same thirteen columns in the same order as Restituicao, but the five ICMS columns in the middle
// go through VLFill instead of LFill. A change of order has to be made in both methods.
std::string TBloco_C::RestituicaoSAT(const TRegistroC815& r) const {
  return LFill(r.COD_MOT_REST_COMPL) + LFill(r.QUANT_CONV, 0, 6) + LFill(r.UNID) + LFill(r.VL_UNIT_CONV, 0, 6) +
         VLFill(r.VL_UNIT_ICMS_NA_OPERACAO_CONV, 6, 2) + VLFill(r.VL_UNIT_ICMS_OP_CONV, 6, 2) +
         VLFill(r.VL_UNIT_ICMS_OP_ESTOQUE_CONV, 6, 2) + VLFill(r.VL_UNIT_ICMS_ST_ESTOQUE_CONV, 6, 2) +
         VLFill(r.VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV, 6, 2) + VDFill(r.VL_UNIT_ICMS_ST_CONV_REST, 6) +
         VDFill(r.VL_UNIT_FCP_ST_CONV_REST, 6) + VDFill(r.VL_UNIT_ICMS_ST_CONV_COMPL, 6) +
         VDFill(r.VL_UNIT_FCP_ST_CONV_COMPL, 6);
}

// Ten columns for C590 and C790. C690 cannot share them, because it puts VL_RED_BC before the two
// ICMS_ST columns and not after them.
std::string TBloco_C::Analitico(const TAnaliticoConta& r) const {
  return LFill(r.CST_ICMS, 3) + LFill(r.CFOP, 4) + LFill(r.ALIQ_ICMS, 6) + LFill(r.VL_OPR) + LFill(r.VL_BC_ICMS) +
         LFill(r.VL_ICMS) + LFill(r.VL_BC_ICMS_ST) + LFill(r.VL_ICMS_ST) + LFill(r.VL_RED_BC) + LFill(r.COD_OBS);
}

// The seven columns match those of the C857 overload below, and the two bodies have to be changed
// together.
std::string TBloco_C::Ajuste(const TRegistroC597& r) const {
  return LFill(r.COD_AJ) + LFill(r.DESCR_COMPL_AJ) + LFill(r.COD_ITEM) + LFill(r.VL_BC_ICMS) + LFill(r.ALIQ_ICMS, 6) +
         LFill(r.VL_ICMS) + LFill(r.VL_OUTROS);
}

std::string TBloco_C::Ajuste(const TRegistroC857& r) const {
  return LFill(r.COD_AJ) + LFill(r.DESCR_COMPL_AJ) + LFill(r.COD_ITEM) + LFill(r.VL_BC_ICMS) + LFill(r.ALIQ_ICMS, 6) +
         LFill(r.VL_ICMS) + LFill(r.VL_OUTROS);
}

// ---- C300: daily summary of consumer-sale notes -------------------------------

void TBloco_C::WriteRegistroC300(TRegistroC001& c001) {
  // Called before the loop, so it is raised at most once per pass, however many C300 records there
  // are.
  AchadoPerfil(!c001.RegistroC300.Empty(), "C300", TVAZaIndPerfil::pfPerfilA);
  // Each C300 is followed by its own children before the next one starts. A C300 with two C310 and
  // one C320 holding three C321 gives C300, C310, C310, C320, C321, C321, C321. The children are
  // attempted even when Linha returns false for the parent, which only leaves the counter
  // unchanged.
  for (TRegistroC300& r : c001.RegistroC300) {
    if (Linha(LFill("C300") + LFill(r.COD_MOD, 2) + LFill(r.SER) + LFill(r.SUB) + LFill(r.NUM_DOC_INI) +
              LFill(r.NUM_DOC_FIN) + LFill(r.DT_DOC) + LFill(r.VL_DOC) + LFill(r.VL_PIS) + LFill(r.VL_COFINS) +
              LFill(r.COD_CTA)))
      ++RegistroC300Count;
    // Child lists are checked inside the loop, so this finding can come up once for each C300 that
    // has a C310.
    AchadoPerfil(!r.RegistroC310.Empty(), "C310", TVAZaIndPerfil::pfPerfilA);
    for (const TRegistroC310& c : r.RegistroC310)
      if (Linha(LFill("C310") + LFill(c.NUM_DOC_CANC))) ++RegistroC310Count;
    WriteRegistroC320(r);
  }
  // Clearing comes last because the loop works on references into this list. The counters are left
  // alone and go on adding up over later passes.
  c001.RegistroC300.Clear();
}

void TBloco_C::WriteRegistroC320(TRegistroC300& c300) {
  AchadoPerfil(!c300.RegistroC320.Empty(), "C320", TVAZaIndPerfil::pfPerfilA);
  for (TRegistroC320& r : c300.RegistroC320) {
    if (Linha(LFill("C320") + LFill(r.CST_ICMS, 3) + LFill(r.CFOP, 4) + LFill(r.ALIQ_ICMS, 6) + LFill(r.VL_OPR) +
              LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_RED_BC) + LFill(r.COD_OBS)))
      ++RegistroC320Count;
    // Checked once per C320. The C330 level further down has no profile check of its own.
    AchadoPerfil(!r.RegistroC321.Empty(), "C321", TVAZaIndPerfil::pfPerfilA);
    for (TRegistroC321& i : r.RegistroC321) {
      if (Linha(LFill("C321") + LFill(i.COD_ITEM) + DFill(i.QTD, 3) + LFill(i.UNID) + LFill(i.VL_ITEM) +
                LFill(i.VL_DESC) + LFill(i.VL_BC_ICMS) + LFill(i.VL_ICMS) + LFill(i.VL_PIS) + LFill(i.VL_COFINS)))
        ++RegistroC321Count;
      // The C330 lines must come out inside the item loop, directly after their C321, since
      // position is what ties them to it.
      for (const TRegistroC330& c : i.RegistroC330)
        if (Linha(LFill("C330") + Restituicao(c))) ++RegistroC330Count;
    }
  }
}

// ---- C350: single consumer-sale notes -----------------------------------------

void TBloco_C::WriteRegistroC350(TRegistroC001& c001) {
  // The opposite of C300: here profile B draws the finding, so with block 0 set a file is flagged
  // for at most one of the two branches.
  AchadoPerfil(!c001.RegistroC350.Empty(), "C350", TVAZaIndPerfil::pfPerfilB);
  for (TRegistroC350& r : c001.RegistroC350) {
    if (Linha(LFill("C350") + LFill(r.SER) + LFill(r.SUB_SER) + LFill(r.NUM_DOC) + LFill(r.DT_DOC) + LFill(r.CNPJ_CPF) +
              LFill(r.VL_MERC) + LFill(r.VL_DOC) + LFill(r.VL_DESC) + LFill(r.VL_PIS) + LFill(r.VL_COFINS) +
              LFill(r.COD_CTA)))
      ++RegistroC350Count;
    AchadoPerfil(!r.RegistroC370.Empty(), "C370", TVAZaIndPerfil::pfPerfilB);
    for (TRegistroC370& i : r.RegistroC370) {
      if (Linha(LFill("C370") + LFill(i.NUM_ITEM, 3) + LFill(i.COD_ITEM) + DFill(i.QTD, 3) + LFill(i.UNID) +
                LFill(i.VL_ITEM, 0, 3) + LFill(i.VL_DESC, 0, 3)))
        ++RegistroC370Count;
      // The shared columns come first and the two codes after them, without a width, unlike the
      // three and four digits given in C390.
      for (const TRegistroC380& c : i.RegistroC380)
        if (Linha(LFill("C380") + Restituicao(c) + LFill(c.CST_ICMS) + LFill(c.CFOP))) ++RegistroC380Count;
    }
    // C390 follows all items of the note, so this check and loop stay outside the C370 loop.
    AchadoPerfil(!r.RegistroC390.Empty(), "C390", TVAZaIndPerfil::pfPerfilB);
    for (const TRegistroC390& a : r.RegistroC390)
      if (Linha(LFill("C390") + LFill(a.CST_ICMS, 3) + LFill(a.CFOP, 4) + LFill(a.ALIQ_ICMS) + LFill(a.VL_OPR) +
                LFill(a.VL_BC_ICMS) + LFill(a.VL_ICMS) + LFill(a.VL_RED_BC) + LFill(a.COD_OBS)))
        ++RegistroC390Count;
  }
  // From here on a C370 or C390 needs a new C350 first.
  c001.RegistroC350.Clear();
}

// ---- C400: fiscal-printer days -------------------------------------------------

void TBloco_C::WriteRegistroC400(TRegistroC001& c001) {
  // No profile check is made for C400 or C405. The findings of this branch start at C425 and C460.
  for (TRegistroC400& r : c001.RegistroC400) {
    if (Linha(LFill("C400") + LFill(r.COD_MOD) + LFill(r.ECF_MOD) + LFill(r.ECF_FAB) + LFill(r.ECF_CX)))
      ++RegistroC400Count;
    WriteRegistroC405(r);
  }
  c001.RegistroC400.Clear();
}

void TBloco_C::WriteRegistroC405(TRegistroC400& c400) {
  // The COO column is nine wide when the period starts on or after 1 October 2013, otherwise six.
  // A start on 1 September 2013 gives 6, one on 1 October gives 9. It depends on the file and not
  // on the record, so it is worked out once per call.
  const int coo = IniciaEmOuApos(2013, 10, 1) ? 9 : 6;
  for (TRegistroC405& r : c400.RegistroC405) {
    if (Linha(LFill("C405") + LFill(r.DT_DOC) + LFill(r.CRO, 3) + LFill(r.CRZ, 6) + LFill(r.NUM_COO_FIN, coo) +
              LFill(r.GT_FIN) + LFill(r.VL_BRT)))
      ++RegistroC405Count;
    for (const TRegistroC410& c : r.RegistroC410)
      if (Linha(LFill("C410") + LFill(c.VL_PIS) + LFill(c.VL_COFINS))) ++RegistroC410Count;
    // The order under a C405 is fixed by these steps: C410, then C420 with its children, then C460
    // with its children, then C490.
    WriteRegistroC420(r);
    WriteRegistroC460(r);
    for (const TRegistroC490& a : r.RegistroC490)
      if (Linha(LFill("C490") + LFill(a.CST_ICMS, 3) + LFill(a.CFOP, 4) + LFill(a.ALIQ_ICMS, 6) + LFill(a.VL_OPR) +
                LFill(a.VL_BC_ICMS) + LFill(a.VL_ICMS) + LFill(a.COD_OBS)))
        ++RegistroC490Count;
  }
}

void TBloco_C::WriteRegistroC420(TRegistroC405& c405) {
  for (TRegistroC420& r : c405.RegistroC420) {
    if (Linha(LFill("C420") + LFill(r.COD_TOT_PAR) + LFill(r.VLR_ACUM_TOT) + LFill(r.NR_TOT, 2, true) +
              LFill(r.DESCR_NR_TOT)))
      ++RegistroC420Count;
    // Worded as "not obligatory" and so raised directly, not through AchadoPerfil, whose message
    // says the record must not be generated. It comes up once per C420 that has items.
    if (!r.RegistroC425.Empty() && Perfil(TVAZaIndPerfil::pfPerfilA))
      Check(false, "O RegistroC425, não é obrigatório no %s.", {"PerfilA"});
    for (TRegistroC425& i : r.RegistroC425) {
      // The item must be registered in the 0200 list of block 0. With no block 0 the condition is
      // false, so each C425 is reported. The line is still passed to Linha afterwards.
      Check(Bloco_0 && Bloco_0->Registro0001().Registro0200.LocalizaRegistro(i.COD_ITEM),
            "(C-C425) ITENS: O código do item \"%s\" não existe no registro 0200!", {i.COD_ITEM});
      if (Linha(LFill("C425") + LFill(i.COD_ITEM) + DFill(i.QTD, 3) + LFill(i.UNID) + LFill(i.VL_ITEM) +
                LFill(i.VL_PIS) + LFill(i.VL_COFINS)))
        ++RegistroC425Count;
      // Same layout as C380: the shared columns, then CST_ICMS and CFOP.
      for (const TRegistroC430& c : i.RegistroC430)
        if (Linha(LFill("C430") + Restituicao(c) + LFill(c.CST_ICMS) + LFill(c.CFOP))) ++RegistroC430Count;
    }
  }
}

void TBloco_C::WriteRegistroC460(TRegistroC405& c405) {
  // Same date switch as for the COO in C405: NUM_DOC is nine wide from 1 October 2013 and six
  // before. Keep the two in step.
  const int num = IniciaEmOuApos(2013, 10, 1) ? 9 : 6;
  AchadoPerfil(!c405.RegistroC460.Empty(), "C460", TVAZaIndPerfil::pfPerfilB);
  for (TRegistroC460& r : c405.RegistroC460) {
    // The address of an event may be taken only when FEvents is set, hence the choice of a null
    // pointer in the second argument.
    if (Linha(LFill("C460") + LFill(r.COD_MOD) + LFill(Situacao(r.COD_SIT)) + LFill(r.NUM_DOC, num) + LFill(r.DT_DOC) +
                  LFill(r.VL_DOC, 0, 2, true) + LFill(r.VL_PIS, 0, 2, true) + LFill(r.VL_COFINS, 0, 2, true) +
                  LFill(r.CPF_CNPJ) + LFill(r.NOM_ADQ),
              FEvents ? &FEvents->OnWriteRegistroC460 : nullptr))
      ++RegistroC460Count;

    AchadoPerfil(!r.RegistroC465.Empty(), "C465", TVAZaIndPerfil::pfPerfilB);
    // The hooks before and after run once per C460, even when it has no C465, so a handler must
    // not assume that a line lies between them.
    if (FEvents) LinhaDeGancho(FEvents->OnBeforeWriteRegistroC465);
    for (const TRegistroC465& c : r.RegistroC465)
      if (Linha(LFill("C465") + LFill(c.CHV_CFE) + LFill(c.NUM_CCF), FEvents ? &FEvents->OnWriteRegistroC465 : nullptr))
        ++RegistroC465Count;
    if (FEvents) LinhaDeGancho(FEvents->OnAfterWriteRegistroC465);

    AchadoPerfil(!r.RegistroC470.Empty(), "C470", TVAZaIndPerfil::pfPerfilB);
    if (FEvents) LinhaDeGancho(FEvents->OnBeforeWriteRegistroC470);
    // C480 lines are written within the loop, right after their C470. The hook after C470
    // therefore runs when the last C480 is out, and not between the two record types.
    for (const TRegistroC470& i : r.RegistroC470) {
      if (Linha(LFill("C470") + LFill(i.COD_ITEM) + DFill(i.QTD, 3) + DFill(i.QTD_CANC, 3) + LFill(i.UNID) +
                    LFill(i.VL_ITEM) + LFill(i.CST_ICMS, 3) + LFill(i.CFOP, 4) + LFill(i.ALIQ_ICMS, 6) +
                    LFill(i.VL_PIS) + LFill(i.VL_COFINS),
                FEvents ? &FEvents->OnWriteRegistroC470 : nullptr))
        ++RegistroC470Count;
      for (const TRegistroC480& c : i.RegistroC480)
        if (Linha(LFill("C480") + Restituicao(c) + LFill(c.CST_ICMS) + LFill(c.CFOP))) ++RegistroC480Count;
    }
    if (FEvents) LinhaDeGancho(FEvents->OnAfterWriteRegistroC470);
  }
}

void TBloco_C::WriteRegistroC495(TRegistroC001& c001) {
  // Three things must hold besides a non-empty list: a period starting in 2014 or later, block 0
  // present, and a company in Bahia. Block 0 is tested before UF is read. The finding is raised
  // once and the C495 lines follow all the same.
  if (!c001.RegistroC495.Empty() && IniciaEmOuApos(2014, 1, 1) && Bloco_0 && Bloco_0->Registro0000().UF == "BA")
    Check(false, "A partir de 01/01/2014, os contribuintes situados na Bahia obrigados a este registro devem apresentar "
                 "o registro C425.");
  for (const TRegistroC495& r : c001.RegistroC495)
    if (Linha(LFill("C495") + LFill(r.ALIQ_ICMS, 6) + LFill(r.COD_ITEM) + DFill(r.QTD, 3) + DFill(r.QTD_CANC, 3) +
              LFill(r.UNID) + LFill(r.VL_ITEM) + LFill(r.VL_DESC) + LFill(r.VL_CANC) + LFill(r.VL_ACMO) +
              LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_ISEN) + LFill(r.VL_NT) + LFill(r.VL_ICMS_ST)))
      ++RegistroC495Count;
  c001.RegistroC495.Clear();
}

// ---- C500: electricity, water and gas bills -----------------------------------

namespace {
// Decides whether a consumption class fits the model. The model must already be in upper case, and
// the class is compared as text, with its leading zero.
bool ClasseServe(const std::string& modelo, const std::string& classe) {
  // The length is tested first, so both characters exist when they are read. "01" to "08" pass,
  // while "00", "09" and a bare "1" fail.
  if (modelo == "06" || modelo == "28")
    return classe.size() == 2 && classe[0] == '0' && classe[1] >= '1' && classe[1] <= '8';
  // Model 29 has a list with gaps, so a range test would not do: "07" and "20" pass, but "08" and
  // "98" do not. "00" is valid here, though not for models 06 and 28.
  if (modelo == "29") {
    static const char* const validas[] = {"00", "01", "02", "03", "04", "05", "06", "07", "20", "21", "22", "23",
                                          "24", "25", "26", "27", "80", "90", "91", "92", "93", "94", "95", "96",
                                          "97", "99"};
    for (const char* v : validas)
      if (classe == v) return true;
    return false;
  }
  // Model 66 and unknown models accept any class. An unknown model is reported by the model check
  // alone and does not bring a second finding.
  return true;
}
}  // namespace

void TBloco_C::WriteRegistroC500(TRegistroC001& c001) {
  const int versao = Versao();
  for (TRegistroC500& r : c001.RegistroC500) {
    // The upper-case copy serves the checks only. The C500 line is written with COD_MOD as the
    // caller set it.
    const std::string modelo = util::UpperCase(r.COD_MOD);
    Check(modelo == "06" || modelo == "28" || modelo == "29" || modelo == "66",
          "Registro C500 : O código do modelo \"%s\" não está na lista de valores válidos \"%s\" !",
          {r.COD_MOD, "[06, 28, 29, 66]"});
    // The class is judged for models 06, 28 and 29, but the list in the message covers just the
    // first two. For model 29 the text points to the table.
    Check(ClasseServe(modelo, r.COD_CONS),
          "Registro C500 : Se o modelo for 06 (energia elétrica) ou 28 (gás canalizado), os valores válidos são \"%s\". "
          "Se o modelo for 29 (água canalizada), o valor deve constar da Tabela 4.4.2 do Ato COTEPE/ICMS nº 09, de 18 de "
          "abril de 2008. !",
          {"[01, 02, 03, 04, 05, 06, 07, 08]"});
    // The line is built in a string because later layouts add columns at its end. This first part
    // is the same for all layouts, so new columns must not be put into the middle of it.
    std::string l = LFill("C500") + LFill(Ord(r.IND_OPER), 0) + LFill(Ord(r.IND_EMIT), 0) + LFill(r.COD_PART) +
                    LFill(r.COD_MOD, 2) + LFill(CodSitToStr(r.COD_SIT)) + LFill(r.SER) + LFill(r.SUB) +
                    LFill(r.COD_CONS) + LFill(r.NUM_DOC, 9) + LFill(r.DT_DOC) + LFill(r.DT_E_S) + LFill(r.VL_DOC) +
                    LFill(r.VL_DESC) + LFill(r.VL_FORN) + LFill(r.VL_SERV_NT) + LFill(r.VL_TERC) + LFill(r.VL_DA) +
                    LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_BC_ICMS_ST) + LFill(r.VL_ICMS_ST) +
                    LFill(r.COD_INF) + LFill(r.VL_PIS, 0, 2, true) + LFill(r.VL_COFINS, 0, 2, true) +
                    LFill(TipoLigacaoToInt(r.TP_LIGACAO), 0, true) + LFill(GrupoTensaoToStr(r.COD_GRUPO_TENSAO));
    if (versao >= Ord(V::vlVersao113)) {
      // The recipient indicator is taken only for outgoing operations. For the rest it is 0, which
      // goes to LFill with its last flag set to true.
      const int dest = r.IND_OPER == TVAZaIndOper::tpSaidaPrestacao ? IndicadorDestinatarioAcessanteToInt(r.IND_DEST) : 0;
      // FIN_DOCe has meaning here only for model 66. Other models pass an empty string and do not
      // leave the call out, so the columns behind it keep their place.
      l += LFill(r.CHV_DOCe) + LFill(r.COD_MOD == "66" ? FinalidadeEmissaoDocEletToStr(r.FIN_DOCe) : std::string()) +
           LFill(r.CHV_DOCe_REF) + LFill(dest, 0, true) + LFill(r.COD_MUN_DEST) + LFill(r.COD_CTA);
    }
    // A layout that passes this test passes the one above too, so these columns come after
    // COD_CTA.
    if (versao >= Ord(V::vlVersao115))
      l += LFill(r.COD_MOD_DOC_REF) + LFill(r.HASH_DOC_REF) + LFill(r.SER_DOC_REF) + LFill(r.NUM_DOC_REF) +
           LFill(r.MES_DOC_REF) + VLFill(r.ENER_INJET, 0, 2) + VLFill(r.OUTRAS_DED, 0, 2);
    // The text is moved, not copied, so l must not be read after this point.
    if (Linha(std::move(l))) ++RegistroC500Count;

    // C510 comes first, then each C590 with its C591, then each C595 with its C597. The children
    // are written even if the C500 line was not counted.
    WriteRegistroC510(r);
    for (const TRegistroC590& a : r.RegistroC590) {
      if (Linha(LFill("C590") + Analitico(a))) ++RegistroC590Count;
      for (const TRegistroC591& f : a.RegistroC591)
        if (Linha(LFill("C591") + LFill(f.VL_FCP_OP) + LFill(f.VL_FCP_ST))) ++RegistroC591Count;
    }
    for (const TRegistroC595& o : r.RegistroC595) {
      if (Linha(LFill("C595") + LFill(o.COD_OBS) + LFill(o.TXT_COMPL))) ++RegistroC595Count;
      for (const TRegistroC597& a : o.RegistroC597)
        if (Linha(LFill("C597") + Ajuste(a))) ++RegistroC597Count;
    }
  }
  c001.RegistroC500.Clear();
}

void TBloco_C::WriteRegistroC510(TRegistroC500& c500) {
  // The last argument picks the wording for both incoming and outgoing operations, as for C600 and
  // its children.
  AchadoPerfil(!c500.RegistroC510.Empty(), "C510", TVAZaIndPerfil::pfPerfilB, true);
  // Runs once per C500, also when it has no items, and after the profile finding.
  if (FEvents) LinhaDeGancho(FEvents->OnBeforeWriteRegistroC510);
  for (const TRegistroC510& r : c500.RegistroC510)
    if (Linha(LFill("C510") + LFill(r.NUM_ITEM, 3) + LFill(r.COD_ITEM) + LFill(r.COD_CLASS, 4) + DFill(r.QTD, 3) +
                  LFill(r.UNID) + LFill(r.VL_ITEM) + LFill(r.VL_DESC) + LFill(r.CST_ICMS, 3) + LFill(r.CFOP, 4) +
                  LFill(r.VL_BC_ICMS) + LFill(r.ALIQ_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_BC_ICMS_ST) +
                  LFill(r.ALIQ_ST) + LFill(r.VL_ICMS_ST) + LFill(Ord(r.IND_REC), 0) + LFill(r.COD_PART) +
                  LFill(r.VL_PIS) + LFill(r.VL_COFINS) + LFill(r.COD_CTA),
              FEvents ? &FEvents->OnWriteRegistroC510 : nullptr))
      ++RegistroC510Count;
  if (FEvents) LinhaDeGancho(FEvents->OnAfterWriteRegistroC510);
}

// ---- C600: daily consolidation of bills ---------------------------------------

void TBloco_C::WriteRegistroC600(TRegistroC001& c001) {
  // Profile A draws the finding here and profile B does for C510, so the bills are flagged either
  // as single items or as a daily summary.
  AchadoPerfil(!c001.RegistroC600.Empty(), "C600", TVAZaIndPerfil::pfPerfilA, true);
  for (TRegistroC600& r : c001.RegistroC600) {
    if (Linha(LFill("C600") + LFill(r.COD_MOD, 2) + LFill(r.COD_MUN, 7) + LFill(r.SER, 4) + LFill(r.SUB, 3) +
              LFill(r.COD_CONS, 2) + LFill(r.QTD_CONS) + LFill(r.QTD_CANC) + LFill(r.DT_DOC) + LFill(r.VL_DOC) +
              LFill(r.VL_DESC) + LFill(r.CONS) + LFill(r.VL_FORN) + LFill(r.VL_SERV_NT) + LFill(r.VL_TERC) +
              LFill(r.VL_DA) + LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_BC_ICMS_ST) + LFill(r.VL_ICMS_ST) +
              LFill(r.VL_PIS) + LFill(r.VL_COFINS)))
      ++RegistroC600Count;
    // C601, C610 and C690 are each checked separately, so one C600 with all three lists brings
    // three more findings under profile A.
    AchadoPerfil(!r.RegistroC601.Empty(), "C601", TVAZaIndPerfil::pfPerfilA, true);
    for (const TRegistroC601& c : r.RegistroC601)
      if (Linha(LFill("C601") + LFill(c.NUM_DOC_CANC))) ++RegistroC601Count;
    AchadoPerfil(!r.RegistroC610.Empty(), "C610", TVAZaIndPerfil::pfPerfilA, true);
    for (const TRegistroC610& i : r.RegistroC610)
      if (Linha(LFill("C610") + LFill(i.COD_CLASS, 4) + LFill(i.COD_ITEM) + LFill(i.QTD, 3) + LFill(i.UNID) +
                LFill(i.VL_ITEM) + LFill(i.VL_DESC) + LFill(i.CST_ICMS, 3) + LFill(i.CFOP, 4) +
                LFill(i.ALIQ_ICMS, 0, 3) + LFill(i.VL_BC_ICMS) + LFill(i.VL_ICMS) + LFill(i.VL_BC_ICMS_ST) +
                LFill(i.VL_ICMS_ST) + LFill(i.VL_PIS) + LFill(i.VL_COFINS) + LFill(i.COD_CTA)))
        ++RegistroC610Count;
    AchadoPerfil(!r.RegistroC690.Empty(), "C690", TVAZaIndPerfil::pfPerfilA, true);
    // The columns are written out here because VL_RED_BC stands before VL_BC_ICMS_ST, which
    // differs from the order in Analitico.
    for (const TRegistroC690& a : r.RegistroC690)
      if (Linha(LFill("C690") + LFill(a.CST_ICMS, 3) + LFill(a.CFOP, 4) + LFill(a.ALIQ_ICMS, 6) + LFill(a.VL_OPR) +
                LFill(a.VL_BC_ICMS) + LFill(a.VL_ICMS) + LFill(a.VL_RED_BC) + LFill(a.VL_BC_ICMS_ST) +
                LFill(a.VL_ICMS_ST) + LFill(a.COD_OBS)))
        ++RegistroC690Count;
  }
  c001.RegistroC600.Clear();
}

// ---- C700: consolidation of single-copy bills ---------------------------------

void TBloco_C::WriteRegistroC700(TRegistroC001& c001) {
  // Written without any profile or model check, whatever block 0 holds.
  for (TRegistroC700& r : c001.RegistroC700) {
    if (Linha(LFill("C700") + LFill(r.COD_MOD, 2) + LFill(r.SER, 4) + LFill(r.NRO_ORD_INI, 9) +
              LFill(r.NRO_ORD_FIN, 9) + LFill(r.DT_DOC_INI) + LFill(r.DT_DOC_FIN) + LFill(r.NOM_MEST) +
              LFill(r.CHV_COD_DIG)))
      ++RegistroC700Count;
    for (const TRegistroC790& a : r.RegistroC790) {
      if (Linha(LFill("C790") + Analitico(a))) ++RegistroC790Count;
      // The C791 lines follow their own C790, so the split by state stays tied to the right
      // CST_ICMS, CFOP and rate.
      for (const TRegistroC791& u : a.RegistroC791)
        if (Linha(LFill("C791") + LFill(u.UF) + LFill(u.VL_BC_ICMS_ST) + LFill(u.VL_ICMS_ST))) ++RegistroC791Count;
    }
  }
  c001.RegistroC700.Clear();
}

// ---- C800 and C860: SAT coupons -----------------------------------------------

void TBloco_C::WriteRegistroC800(TRegistroC001& c001) {
  // Decides whether C855 and C857 go out. It depends on the layout alone, so it is read once for
  // all coupons.
  const bool desde017 = Versao() >= Ord(V::vlVersao116);
  for (TRegistroC800& r : c001.RegistroC800) {
    const bool vazio = Anulado(r.COD_SIT);
    // The variant amounts have a null state and are set to it here. This changes the record
    // itself, which is why the loop takes a non-const reference. The list is emptied at the end,
    // so the change does not reach a later pass.
    if (vazio) r.VL_PIS = r.VL_COFINS = r.VL_PIS_ST = r.VL_COFINS_ST = TVariantNull{};
    // The plain Currency amounts cannot be null, so they carry vazio to LFill as a flag instead.
    // The lambda captures it by reference and is used only within this turn of the loop.
    auto v = [&](Currency c) { return LFill(c, 0, 2, vazio); };
    if (Linha(LFill("C800") + LFill(r.COD_MOD, 2) + LFill(Situacao(r.COD_SIT)) + LFill(r.NUM_CFE, 6) +
              LFill(r.DT_DOC, "ddmmyyyy", vazio) + v(r.VL_CFE) + VLFill(r.VL_PIS, 0, 2) + VLFill(r.VL_COFINS, 0, 2) +
              LFill(r.CNPJ_CPF) + LFill(r.NR_SAT, 9) + LFill(r.CHV_CFE) + v(r.VL_DESC) + v(r.VL_MERC) +
              v(r.VL_OUT_DA) + v(r.VL_ICMS) + VLFill(r.VL_PIS_ST, 0, 2) + VLFill(r.VL_COFINS_ST, 0, 2)))
      ++RegistroC800Count;
    for (const TRegistroC810& i : r.RegistroC810) {
      // When the C810 is not written, its C815 is skipped too, because it would otherwise follow
      // some other line and seem to belong to it.
      if (!Linha(LFill("C810") + LFill(i.NUM_ITEM) + LFill(i.COD_ITEM) + LFill(i.QTD, 0, 5) + LFill(i.UNID) +
                 LFill(i.VL_ITEM) + LFill(i.CST_ICMS) + LFill(i.CFOP)))
        continue;
      ++RegistroC810Count;
      // The C815 lines are counted in 9900 through the C810 count.
      Linha(LFill("C815") + RestituicaoSAT(i.RegistroC815));
    }
    for (const TRegistroC850& a : r.RegistroC850)
      if (Linha(LFill("C850") + LFill(a.CST_ICMS, 3) + LFill(a.CFOP, 4) + LFill(a.ALIQ_ICMS, 6) + LFill(a.VL_OPR) +
                LFill(a.VL_BC_ICMS) + LFill(a.VL_ICMS) + LFill(a.COD_OBS)))
        ++RegistroC850Count;
    // Below this layout the C855 and C857 records are not written, and they go away with the rest
    // when the list is cleared.
    if (desde017)
      for (const TRegistroC855& o : r.RegistroC855) {
        if (Linha(LFill("C855") + LFill(o.COD_OBS) + LFill(o.TXT_COMPL))) ++RegistroC855Count;
        // Each C857 adjustment has to follow the C855 note it belongs to, so the loop is nested.
        for (const TRegistroC857& a : o.RegistroC857)
          if (Linha(LFill("C857") + Ajuste(a))) ++RegistroC857Count;
      }
  }
  c001.RegistroC800.Clear();
}

void TBloco_C::WriteRegistroC860(TRegistroC001& c001) {
  const bool desde017 = Versao() >= Ord(V::vlVersao116);
  for (TRegistroC860& r : c001.RegistroC860) {
    if (Linha(LFill("C860") + LFill(r.COD_MOD, 2) + LFill(r.NR_SAT) + LFill(r.DT_DOC) + LFill(r.DOC_INI) +
              LFill(r.DOC_FIN)))
      ++RegistroC860Count;
    // Each C870 holds exactly one C880 as a member, not a list, so the two go out in pairs.
    for (const TRegistroC870& i : r.RegistroC870) {
      // Same rule as for C810: no C870 line means no C880 line either.
      if (!Linha(LFill("C870") + LFill(i.COD_ITEM) + LFill(i.QTD, 0, 5) + LFill(i.UNID) + LFill(i.CST_ICMS) +
                 LFill(i.CFOP)))
        continue;
      ++RegistroC870Count;
      // The result is not used and C880 has no counter of its own, just as with C815.
      Linha(LFill("C880") + RestituicaoSAT(i.RegistroC880));
    }
    for (const TRegistroC890& a : r.RegistroC890)
      if (Linha(LFill("C890") + LFill(a.CST_ICMS, 3) + LFill(a.CFOP, 4) + LFill(a.ALIQ_ICMS, 6) + LFill(a.VL_OPR) +
                LFill(a.VL_BC_ICMS) + LFill(a.VL_ICMS) + LFill(a.COD_OBS)))
        ++RegistroC890Count;
    // Same layout limit as C855 in the coupon branch, here for C895 and its C897 lines.
    if (desde017)
      for (const TRegistroC895& o : r.RegistroC895) {
        if (Linha(LFill("C895") + LFill(o.COD_OBS) + LFill(o.TXT_COMPL))) ++RegistroC895Count;
        // The columns are those of the C857 adjustments, so a change in Ajuste shows up in both
        // coupon branches.
        for (const TRegistroC897& a : o.RegistroC897)
          if (Linha(LFill("C897") + Ajuste(a))) ++RegistroC897Count;
      }
  }
  // After this a C890 or C895 needs a new C860, while the counters keep their totals.
  c001.RegistroC860.Clear();
}

}  // namespace sped
