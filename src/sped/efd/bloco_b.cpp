/*
 * Builds the lines of block B from its record tree and keeps two counts beside them: QTD_LIN_B for
 * the whole block and one Count member per register type. The child New methods hang a record
 * under the last parent added. WriteRegistroB001 writes the opening and then the entries, a parent
 * line followed by its children. WriteRegistroB990 has to come after it, since it prints the total
 * reached so far.
 */
#include "sped/efd/bloco_b.h"

namespace sped {

// Also serves to start over: make_unique replaces the old tree, which ends references into it, and
// the counters go back to zero so that a second file does not inherit the first one's counts.
void TBloco_B::CriaRegistros() {
  FRegistroB001 = std::make_unique<TRegistroB001>();
  FRegistroB990 = std::make_unique<TRegistroB990>();
  RegistroB020Count = RegistroB025Count = RegistroB030Count = RegistroB035Count = RegistroB350Count = 0;
  RegistroB420Count = RegistroB440Count = RegistroB460Count = RegistroB470Count = RegistroB500Count = 0;
  RegistroB510Count = 0;
}

// The write methods test for the null pointers this leaves behind; the accessors and Linha do not,
// so they need CriaRegistros again first.
void TBloco_B::LiberaRegistros() {
  FRegistroB001.reset();
  FRegistroB990.reset();
}

TRegistroB025& TBloco_B::RegistroB025New() {
  // The test must precede Last(), which has no element to give on an empty list. With two B020
  // records present, the new B025 goes under the second.
  if (RegistroB001().RegistroB020.Empty()) RaiseSemPai("B025", "B020");
  return RegistroB001().RegistroB020.Last().RegistroB025.New();
}

TRegistroB035& TBloco_B::RegistroB035New() {
  if (RegistroB001().RegistroB030.Empty()) RaiseSemPai("B035", "B030");
  return RegistroB001().RegistroB030.Last().RegistroB035.New();
}

TRegistroB510& TBloco_B::RegistroB510New() {
  if (RegistroB001().RegistroB500.Empty()) RaiseSemPai("B510", "B500");
  return RegistroB001().RegistroB500.Last().RegistroB510.New();
}

// Counts a line only when AddRegistro accepts it, and passes the answer on so that the caller
// raises its register counter under the same condition.
bool TBloco_B::Linha(std::string linha) {
  if (!AddRegistro(std::move(linha))) return false;
  ++FRegistroB990->QTD_LIN_B;
  return true;
}

// Holds the columns common to B025 and B035, which are one and the same type. A change in order or
// content here alters both registers.
std::string TBloco_B::Servico(const TRegistroB025& r) const {
  return LFill(r.VL_CONT_P) + LFill(r.VL_BC_ISS_P) + LFill(r.ALIQ_ISS) + LFill(r.VL_ISS_P) + LFill(r.VL_ISNT_ISS_P) +
         LFill(r.COD_SERV);
}

void TBloco_B::WriteRegistroB001() {
  if (!FRegistroB001) return;
  TRegistroB001& b001 = *FRegistroB001;
  // The block total doubles as the "already opened" mark: it is zero only before the first line,
  // so a repeated call adds no second B001.
  if (FRegistroB990->QTD_LIN_B == 0) Linha(LFill("B001") + LFill(Ord(b001.IND_MOV), 0));
  // Only the Distrito Federal declares ISS in this file.
  if (!Bloco_0 || Bloco_0->Registro0000().UF != "DF") {
    b001.IND_MOV = TVAZaIndMov::imSemDados;
    return;
  }
  // A block flagged as having no data ends with its opening line, even if the lists hold records.
  if (b001.IND_MOV != TVAZaIndMov::imComDados) return;

  for (const TRegistroB020& r : b001.RegistroB020) {
    if (Linha(LFill("B020") + LFill(Ord(r.IND_OPER), 0) + LFill(Ord(r.IND_EMIT), 0) + LFill(r.COD_PART) +
              LFill(r.COD_MOD) + LFill(CodSitToStr(r.COD_SIT)) + LFill(r.SER) + LFill(r.NUM_DOC) + LFill(r.CHV_NFE) +
              LFill(r.DT_DOC) + LFill(r.COD_MUN_SERV) + LFill(r.VL_CONT) + LFill(r.VL_MAT_TERC) + LFill(r.VL_SUB) +
              LFill(r.VL_ISNT_ISS) + LFill(r.VL_DED_BC) + LFill(r.VL_BC_ISS) + LFill(r.VL_BC_ISS_RT) +
              LFill(r.VL_ISS_RT) + LFill(r.VL_ISS) + LFill(r.COD_INF_OBS)))
      ++RegistroB020Count;
    // Runs inside the loop over B020, so that the service lines follow their own document and not
    // the whole list of documents.
    for (const TRegistroB025& f : r.RegistroB025)
      if (Linha(LFill("B025") + Servico(f))) ++RegistroB025Count;
  }
  for (const TRegistroB030& r : b001.RegistroB030) {
    if (Linha(LFill("B030") + LFill(r.COD_MOD) + LFill(r.SER) + LFill(r.NUM_DOC_INI) + LFill(r.NUM_DOC_FIN) +
              LFill(r.DT_DOC) + LFill(r.QTD_CANC) + LFill(r.VL_CONT, 0, 2, true) + LFill(r.VL_ISNT_ISS, 0, 2, true) +
              LFill(r.VL_BC_ISS, 0, 2, true) + LFill(r.VL_ISS, 0, 2, true) + LFill(r.COD_INF_OBS)))
      ++RegistroB030Count;
    for (const TRegistroB035& f : r.RegistroB035)
      if (Linha(LFill("B035") + Servico(f))) ++RegistroB035Count;
  }
  for (const TRegistroB350& r : b001.RegistroB350)
    if (Linha(LFill("B350") + LFill(r.COD_CTD) + LFill(r.CTA_ISS) + LFill(r.CTA_COSIF, 8) + LFill(r.QTD_OCOR) +
              LFill(r.COD_SERV, 4) + LFill(r.VL_CONT) + LFill(r.VL_BC_ISS) + LFill(r.ALIQ_ISS) + LFill(r.VL_ISS) +
              LFill(r.COD_INF_OBS)))
      ++RegistroB350Count;
  for (const TRegistroB420& r : b001.RegistroB420)
    if (Linha(LFill("B420") + LFill(r.VL_CONT) + LFill(r.VL_BC_ISS) + LFill(r.ALIQ_ISS) + LFill(r.VL_ISNT_ISS) +
              LFill(r.VL_ISS) + LFill(r.COD_SERV)))
      ++RegistroB420Count;
  for (const TRegistroB440& r : b001.RegistroB440)
    if (Linha(LFill("B440") + LFill(IndOperToStr(r.IND_OPER)) + LFill(r.COD_PART) + LFill(r.VL_CONT_RT) +
              LFill(r.VL_BC_ISS_RT) + LFill(r.VL_ISS_RT)))
      ++RegistroB440Count;
  for (const TRegistroB460& r : b001.RegistroB460)
    if (Linha(LFill("B460") + LFill(IndicadorDeducaoToStr(r.IND_DED)) + LFill(r.VL_DED) + LFill(r.NUM_PROC) +
              LFill(IndicadorProcessoToStr(r.IND_PROC)) + LFill(r.PROC) + LFill(r.COD_INF_OBS) +
              LFill(IndicadorObrigacaoToStr(r.IND_OBR))))
      ++RegistroB460Count;
  for (const TRegistroB470& r : b001.RegistroB470)
    if (Linha(LFill("B470") + LFill(r.VL_CONT) + LFill(r.VL_MAT_TERC) + LFill(r.VL_MAT_PROP) + LFill(r.VL_SUB) +
              LFill(r.VL_ISNT) + LFill(r.VL_DED_BC) + LFill(r.VL_BC_ISS) + LFill(r.VL_BC_ISS_RT) + LFill(r.VL_ISS) +
              LFill(r.VL_ISS_RT) + LFill(r.VL_DED) + LFill(r.VL_ISS_REC) + LFill(r.VL_ISS_ST) +
              LFill(r.VL_ISS_REC_UNI)))
      ++RegistroB470Count;
  for (const TRegistroB500& r : b001.RegistroB500) {
    if (Linha(LFill("B500") + LFill(r.VL_REC) + LFill(r.QTD_PROF) + LFill(r.VL_OR))) ++RegistroB500Count;
    for (const TRegistroB510& p : r.RegistroB510)
      if (Linha(LFill("B510") + LFill(p.IND_PROF) + LFill(p.IND_ESC) + LFill(p.IND_SOC) + LFill(p.CPF) + LFill(p.NOME)))
        ++RegistroB510Count;
  }
  // The documents are written once; a later pass starts from empty lists.
  b001.RegistroB020.Clear();
  // The B035 children are held by value in their B030 and go with it, so references from
  // RegistroB035New must not be used after a write.
  b001.RegistroB030.Clear();
}

void TBloco_B::WriteRegistroB990() {
  if (!FRegistroB990) return;
  // The closing line counts itself, hence the increment before printing: after 9 lines it shows
  // 10. Each call adds one more, so call it once per file.
  ++FRegistroB990->QTD_LIN_B;
  Add(LFill("B990") + LFill(FRegistroB990->QTD_LIN_B, 0));
}

}  // namespace sped
