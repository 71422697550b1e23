#include "sped/efd/bloco_e.h"

namespace sped {

void TBloco_E::CriaRegistros() {
  FRegistroE001 = std::make_unique<TRegistroE001>();
  FRegistroE990 = std::make_unique<TRegistroE990>();
}

void TBloco_E::LiberaRegistros() {
  FRegistroE001.reset();
  FRegistroE990.reset();
}

void TBloco_E::WriteRegistroE001() {
  if (!FRegistroE001) return;
  Add(LFill("E001") + LFill(Ord(FRegistroE001->IND_MOV), 0));
  ++FRegistroE990->QTD_LIN_E;
}

bool TBloco_E::WriteRegistroE990() {
  if (!FRegistroE990) return false;
  LinhaDeGancho(OnBeforeWriteRegistroE990);
  ++FRegistroE990->QTD_LIN_E;
  bool gravada = AddRegistro(LFill("E990") + LFill(FRegistroE990->QTD_LIN_E, 0), &OnWriteRegistroE990);
  if (!gravada) --FRegistroE990->QTD_LIN_E;
  LinhaDeGancho(OnAfterWriteRegistroE990);
  return gravada;
}

}  // namespace sped
