#include "sped/efd/bloco_c.h"

namespace sped {

void TBloco_C::CriaRegistros() {
  FRegistroC001 = std::make_unique<TRegistroC001>();
  FRegistroC990 = std::make_unique<TRegistroC990>();
}

void TBloco_C::LiberaRegistros() {
  FRegistroC001.reset();
  FRegistroC990.reset();
}

std::vector<std::pair<std::string, int>> TBloco_C::Contagens() const { return {}; }

void TBloco_C::WriteRegistroC001() {
  if (!FRegistroC001) return;
  // The opening line only on the first pass.
  if (FRegistroC990->QTD_LIN_C == 0) {
    Add(LFill("C001") + LFill(Ord(FRegistroC001->IND_MOV), 0));
    ++FRegistroC990->QTD_LIN_C;
  }
}

void TBloco_C::WriteRegistroC990() {
  if (!FRegistroC990) return;
  ++FRegistroC990->QTD_LIN_C;
  Add(LFill("C990") + LFill(FRegistroC990->QTD_LIN_C, 0));
}

}  // namespace sped
