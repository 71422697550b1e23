#include "sped/efd/bloco_g.h"

namespace sped {

void TBloco_G::CriaRegistros() {
  FRegistroG001 = std::make_unique<TRegistroG001>();
  FRegistroG990 = std::make_unique<TRegistroG990>();
}

void TBloco_G::LiberaRegistros() {
  FRegistroG001.reset();
  FRegistroG990.reset();
}

void TBloco_G::WriteRegistroG001() {
  if (!FRegistroG001) return;
  Add(LFill("G001") + LFill(Ord(FRegistroG001->IND_MOV), 0));
  ++FRegistroG990->QTD_LIN_G;
}

void TBloco_G::WriteRegistroG990() {
  if (!FRegistroG990) return;
  ++FRegistroG990->QTD_LIN_G;
  Add(LFill("G990") + LFill(FRegistroG990->QTD_LIN_G, 0));
}

}  // namespace sped
