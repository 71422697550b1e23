#include "sped/efd/bloco_k.h"

namespace sped {

void TBloco_K::CriaRegistros() {
  FRegistroK001 = std::make_unique<TRegistroK001>();
  FRegistroK990 = std::make_unique<TRegistroK990>();
}

void TBloco_K::LiberaRegistros() {
  FRegistroK001.reset();
  FRegistroK990.reset();
}

void TBloco_K::WriteRegistroK001() {
  if (!FRegistroK001) return;
  Add(LFill("K001") + LFill(Ord(FRegistroK001->IND_MOV), 0));
  ++FRegistroK990->QTD_LIN_K;
}

void TBloco_K::WriteRegistroK990() {
  if (!FRegistroK990) return;
  ++FRegistroK990->QTD_LIN_K;
  Add(LFill("K990") + LFill(FRegistroK990->QTD_LIN_K, 0));
}

}  // namespace sped
