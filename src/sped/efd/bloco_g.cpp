/*
 * Builds the block G tree and turns it into lines. A parent's line goes out before those of its
 * children: G110, then G125, then its G126 and G130, and G140 under G130. Lines pass through
 * Linha, which keeps the block total, while each writer raises its own type's counter only for
 * accepted lines. The layout version in Bloco_0 decides which fields and registers appear.
 * WriteRegistroG001 must come first and WriteRegistroG990 last, because the trailer prints the
 * total reached so far.
 */
#include "sped/efd/bloco_g.h"

namespace sped {

// Replaces both root objects, so references obtained earlier from the tree no longer hold. The
// line total restarts at zero with the new G990.
void TBloco_G::CriaRegistros() {
  FRegistroG001 = std::make_unique<TRegistroG001>();
  FRegistroG990 = std::make_unique<TRegistroG990>();
  // These counters live in the block and not in the registers, so new objects alone would leave
  // the old values.
  RegistroG110Count = RegistroG125Count = RegistroG130Count = RegistroG140Count = RegistroG126Count = 0;
}

// Afterwards RegistroG001() and RegistroG990() have nothing to dereference, while the two public
// writers test for this and return. The type counters keep their values.
void TBloco_G::LiberaRegistros() {
  FRegistroG001.reset();
  FRegistroG990.reset();
}

// A missing level anywhere on the way up names the register asked for and
// the level that is missing.
TRegistroG125& TBloco_G::RegistroG125New() {
  auto& g110 = RegistroG001().RegistroG110;
  // Last() needs a list that isn't empty, so the next line relies on RaiseSemPai not returning.
  if (g110.Empty()) RaiseSemPai("G125", "G110");
  return g110.Last().RegistroG125.New();
}

// Looks only under the last G110. If the first G110 has a G125 and a second G110 was just added,
// asking for a G126 raises with G125 as the missing level.
TRegistroG125& TBloco_G::UltimoG125(const char* filho) {
  auto& g110 = RegistroG001().RegistroG110;
  if (g110.Empty()) RaiseSemPai(filho, "G110");
  auto& g125 = g110.Last().RegistroG125;
  if (g125.Empty()) RaiseSemPai(filho, "G125");
  return g125.Last();
}

TRegistroG126& TBloco_G::RegistroG126New() { return UltimoG125("G126").RegistroG126.New(); }
TRegistroG130& TBloco_G::RegistroG130New() { return UltimoG125("G130").RegistroG130.New(); }

TRegistroG140& TBloco_G::RegistroG140New() {
  // Passes "G140" and not "G130", so the message names the register the caller asked for.
  auto& g130 = UltimoG125("G140").RegistroG130;
  if (g130.Empty()) RaiseSemPai("G140", "G130");
  return g130.Last().RegistroG140.New();
}

// Counts after AddRegistro has accepted the line, so a refused line leaves the total unchanged.
bool TBloco_G::Linha(std::string linha) {
  if (!AddRegistro(std::move(linha))) return false;
  ++FRegistroG990->QTD_LIN_G;
  return true;
}

void TBloco_G::WriteRegistroG001() {
  if (!FRegistroG001) return;
  Linha(LFill("G001") + LFill(Ord(FRegistroG001->IND_MOV), 0));
  // With any other IND_MOV the registers already in the tree stay out of the file, and no error is
  // raised.
  if (FRegistroG001->IND_MOV == TVAZaIndMov::imComDados) WriteRegistroG110(*FRegistroG001);
}

void TBloco_G::WriteRegistroG110(TRegistroG001& g001) {
  // False when Bloco_0 is null, so a block that isn't linked is written in the later layout.
  const bool v102 = Bloco_0 && Bloco_0->Registro0000().COD_VER <= TVAZaVersaoLeiauteSPEDFiscal::vlVersao102;
  for (TRegistroG110& r : g001.RegistroG110) {
    std::string linha = LFill("G110") + LFill(r.DT_INI) + LFill(r.DT_FIN);
    // After the two dates the older layout has nine fields and the later one seven: MODO_CIAP and
    // SALDO_FN_ICMS are dropped.
    if (v102)
      linha += LFill(r.MODO_CIAP) + LFill(r.SALDO_IN_ICMS) + LFill(r.SALDO_FN_ICMS) + LFill(r.SOM_PARC) +
               LFill(r.VL_TRIB_EXP) + LFill(r.VL_TOTAL) + DFill(r.IND_PER_SAI, 8) + LFill(r.ICMS_APROP) +
               LFill(r.SOM_ICMS_OC);
    else
      linha += LFill(r.SALDO_IN_ICMS) + LFill(r.SOM_PARC) + LFill(r.VL_TRIB_EXP) + LFill(r.VL_TOTAL) +
               DFill(r.IND_PER_SAI, 8) + LFill(r.ICMS_APROP) + LFill(r.SOM_ICMS_OC);
    if (Linha(std::move(linha))) ++RegistroG110Count;
    // Runs even when the G110 line was refused; the children don't depend on the parent's result.
    WriteRegistroG125(r);
  }
}

void TBloco_G::WriteRegistroG125(TRegistroG110& g110) {
  const bool v102 = Bloco_0 && Bloco_0->Registro0000().COD_VER <= TVAZaVersaoLeiauteSPEDFiscal::vlVersao102;
  for (TRegistroG125& r : g110.RegistroG125) {
    std::string linha = LFill("G125") + LFill(r.COD_IND_BEM) + LFill(r.DT_MOV) + LFill(MovimentoBensToStr(r.TIPO_MOV)) +
                        LFill(r.VL_IMOB_ICMS_OP) + LFill(r.VL_IMOB_ICMS_ST) + LFill(r.VL_IMOB_ICMS_FRT) +
                        LFill(r.VL_IMOB_ICMS_DIF) + LFill(r.NUM_PARC, 3) + LFill(r.VL_PARC_PASS);
    // The older layout ends G125 with this amount; in the later one it is carried by the G126
    // lines.
    if (v102) linha += LFill(r.VL_PARC_APROP);
    if (Linha(std::move(linha))) ++RegistroG125Count;
    // G126 registers are skipped without notice in the older layout. They must precede the G130
    // lines of the same G125.
    if (!v102)
      for (const TRegistroG126& p : r.RegistroG126)
        if (Linha(LFill("G126") + LFill(p.DT_INI) + LFill(p.DT_FIN) + LFill(p.NUM_PARC, 3) + LFill(p.VL_PARC_PASS) +
                  LFill(p.VL_TRIB_OC) + LFill(p.VL_TOTAL) + DFill(p.IND_PER_SAI, 8) + LFill(p.VL_PARC_APROP)))
          ++RegistroG126Count;
    WriteRegistroG130(r);
  }
}

void TBloco_G::WriteRegistroG130(TRegistroG125& g125) {
  // A null Bloco_0 gives false here too, so the version 113 fields are left out.
  const bool v113 = Bloco_0 && Bloco_0->Registro0000().COD_VER >= TVAZaVersaoLeiauteSPEDFiscal::vlVersao113;
  for (TRegistroG130& r : g125.RegistroG130) {
    std::string linha = LFill("G130") + LFill(Ord(r.IND_EMIT), 0) + LFill(r.COD_PART) + LFill(r.COD_MOD) +
                        LFill(r.SERIE) + LFill(r.NUM_DOC) + LFill(r.CHV_NFE_CTE) + LFill(r.DT_DOC);
    if (v113) linha += LFill(r.NUM_DA);
    if (Linha(std::move(linha))) ++RegistroG130Count;
    WriteRegistroG140(r);
  }
}

void TBloco_G::WriteRegistroG140(TRegistroG130& g130) {
  const bool v113 = Bloco_0 && Bloco_0->Registro0000().COD_VER >= TVAZaVersaoLeiauteSPEDFiscal::vlVersao113;
  for (const TRegistroG140& r : g130.RegistroG140) {
    // Fails on a null Bloco_0 as well as on an unknown item, so G140 can't be written without a
    // linked block 0. The lines of its parents have been handed over by then.
    Check(Bloco_0 && Bloco_0->Registro0001().Registro0200.LocalizaRegistro(r.COD_ITEM),
          "(G-G140) ITENS: O código do item \"%s\" não existe no registro 0200!", {r.COD_ITEM});
    std::string linha = LFill("G140") + LFill(r.NUM_ITEM, 3) + LFill(r.COD_ITEM);
    if (v113)
      linha += LFill(r.QTDE, 0) + LFill(r.UNID) + LFill(r.VL_ICMS_OP_APLICADO, 0) + LFill(r.VL_ICMS_ST_APLICADO, 0) +
               LFill(r.VL_ICMS_FRT_APLICADO, 0) + LFill(r.VL_ICMS_DIF_APLICADO, 0);
    if (Linha(std::move(linha))) ++RegistroG140Count;
  }
}

void TBloco_G::WriteRegistroG990() {
  if (!FRegistroG990) return;
  // Raised before printing so that the trailer counts itself: G001, one G110 and two G125 make 4,
  // and G990 shows 5. A second call would add another trailer.
  ++FRegistroG990->QTD_LIN_G;
  Add(LFill("G990") + LFill(FRegistroG990->QTD_LIN_G, 0));
}

}  // namespace sped
