#include "sped/efd/bloco_h.h"

namespace sped {

void TBloco_H::CriaRegistros() {
  FRegistroH001 = std::make_unique<TRegistroH001>();
  FRegistroH990 = std::make_unique<TRegistroH990>();
}

void TBloco_H::LiberaRegistros() {
  FRegistroH001.reset();
  FRegistroH990.reset();
}

void TBloco_H::WriteRegistroH001() {
  if (!FRegistroH001) return;
  Add(LFill("H001") + LFill(Ord(FRegistroH001->IND_MOV), 0));
  ++FRegistroH990->QTD_LIN_H;
}

void TBloco_H::WriteRegistroH990() {
  if (!FRegistroH990) return;
  ++FRegistroH990->QTD_LIN_H;
  Add(LFill("H990") + LFill(FRegistroH990->QTD_LIN_H, 0));
}

}  // namespace sped
