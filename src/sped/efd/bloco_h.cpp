/*
 * Builds the inventory tree of block H and writes it: H005, its H010 items, and under each item
 * H011, H020 and H030. Both the layout version and the dates of the file's period decide which
 * fields and registers appear. Linha keeps the block total that WriteRegistroH990 prints, so the
 * trailer must be written last.
 */
#include "sped/efd/bloco_h.h"

namespace sped {

// Scans the list in order and compares the codes exactly, so case and spaces count. An empty list
// gives false.
bool TRegistroH010List::LocalizaRegistro(const std::string& pCOD_ITEM) const {
  for (const TRegistroH010& r : *this)
    if (r.COD_ITEM == pCOD_ITEM) return true;
  return false;
}

void TBloco_H::CriaRegistros() {
  FRegistroH001 = std::make_unique<TRegistroH001>();
  FRegistroH990 = std::make_unique<TRegistroH990>();
  // Kept outside the register objects, so they need their own reset.
  RegistroH005Count = RegistroH010Count = RegistroH020Count = RegistroH011Count = RegistroH030Count = 0;
}

void TBloco_H::LiberaRegistros() {
  FRegistroH001.reset();
  FRegistroH990.reset();
}

TRegistroH010& TBloco_H::RegistroH010New() {
  auto& h005 = RegistroH001().RegistroH005;
  if (h005.Empty()) RaiseSemPai("H010", "H005");
  return h005.Last().RegistroH010.New();
}

// Follows the last H005 only; items of earlier inventories can't receive children this way.
TRegistroH010& TBloco_H::UltimoH010(const char* filho) {
  auto& h005 = RegistroH001().RegistroH005;
  if (h005.Empty()) RaiseSemPai(filho, "H005");
  auto& h010 = h005.Last().RegistroH010;
  if (h010.Empty()) RaiseSemPai(filho, "H010");
  return h010.Last();
}

bool TBloco_H::Linha(std::string linha) {
  if (!AddRegistro(std::move(linha))) return false;
  ++FRegistroH990->QTD_LIN_H;
  return true;
}

void TBloco_H::WriteRegistroH001() {
  if (!FRegistroH001) return;
  Linha(LFill("H001") + LFill(Ord(FRegistroH001->IND_MOV), 0));
  // Inventories in the tree are left out, without an error, unless IND_MOV is imComDados.
  if (FRegistroH001->IND_MOV == TVAZaIndMov::imComDados) WriteRegistroH005(*FRegistroH001);
}

void TBloco_H::WriteRegistroH005(TRegistroH001& h001) {
  const TVAZaVersaoLeiauteSPEDFiscal versao = VersaoDoBloco_0(Bloco_0);
  const bool antiga = versao < TVAZaVersaoLeiauteSPEDFiscal::vlVersao104;
  for (TRegistroH005& r : h001.RegistroH005) {
    std::string linha = LFill("H005") + LFill(r.DT_INV) + LFill(r.VL_INV);
    if (antiga) {
      // Before version 104 only profile D gets this field; for the others the line ends at VL_INV.
      if (Bloco_0 && Bloco_0->Registro0000().IND_PERFIL == TVAZaIndPerfil::pfPerfilD) linha += LFill("05");
    } else if (TerminaEmOuApos(2012, 7, 1)) {
      // Moves the enum from 0-5 to codes 1-6: ordinal 0 gives 1 and 4 gives 5. A value outside the
      // range, such as 9, falls back to 1.
      int codigo = Ord(r.MOT_INV) >= 0 && Ord(r.MOT_INV) <= 5 ? Ord(r.MOT_INV) + 1 : 1;
      linha += LFill(codigo, 2);
    }
    if (Linha(std::move(linha))) ++RegistroH005Count;
    WriteRegistroH010(r);
  }
}

void TBloco_H::WriteRegistroH010(TRegistroH005& h005) {
  const TVAZaVersaoLeiauteSPEDFiscal versao = VersaoDoBloco_0(Bloco_0);
  // Tests IniciaEmOuApos, whereas H005 tests TerminaEmOuApos with the same date, so the two
  // conditions can differ for one file.
  const bool julho2012 = IniciaEmOuApos(2012, 7, 1);
  // H020 and H030 need both the date and version 104; H011 below needs the date alone.
  const bool detalhes = julho2012 && versao >= TVAZaVersaoLeiauteSPEDFiscal::vlVersao104;
  for (const TRegistroH010& r : h005.RegistroH010) {
    std::string linha = LFill("H010") + LFill(r.COD_ITEM) + LFill(r.UNID) + DFill(r.QTD, 3) + DFill(r.VL_UNIT, 6) +
                        LFill(r.VL_ITEM) + LFill(Ord(r.IND_PROP), 0) + LFill(r.COD_PART) + LFill(r.TXT_COMPL) +
                        LFill(r.COD_CTA);
    // Depends on the date and not on the version, and has to stay the last field.
    if (IniciaEmOuApos(2015, 1, 1)) linha += LFill(r.VL_ITEM_IR, 0);
    if (Linha(std::move(linha))) ++RegistroH010Count;
    if (julho2012)
      for (const TRegistroH011& f : r.RegistroH011)
        if (Linha(LFill("H011") + LFill(f.CNPJ))) ++RegistroH011Count;
    if (detalhes) {
      for (const TRegistroH020& f : r.RegistroH020)
        if (Linha(LFill("H020") + LFill(f.CST_ICMS) + LFill(f.BC_ICMS) + LFill(f.VL_ICMS))) ++RegistroH020Count;
      for (const TRegistroH030& f : r.RegistroH030)
        if (Linha(LFill("H030") + DFill(f.VL_ICMS_OP, 6) + DFill(f.VL_BC_ICMS_ST, 6) + DFill(f.VL_ICMS_ST, 6) +
                  DFill(f.VL_FCP, 6)))
          ++RegistroH030Count;
    }
  }
}

void TBloco_H::WriteRegistroH990() {
  if (!FRegistroH990) return;
  // Counts the trailer itself before printing: three lines so far give 4.
  ++FRegistroH990->QTD_LIN_H;
  Add(LFill("H990") + LFill(FRegistroH990->QTD_LIN_H, 0));
}

}  // namespace sped
