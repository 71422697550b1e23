/*
 * Writes block 9 and keeps its line count on the way: 9001 adds one, the 9900 step adds its list
 * plus the two closing lines, so both must run before 9990 prints the total.
 */
#include "sped/efd/bloco_9.h"

namespace sped {

void TBloco_9::CriaRegistros() {
  FRegistro9001 = std::make_unique<TRegistro9001>();
  FRegistro9900 = std::make_unique<TRegistro9900List>();
  FRegistro9990 = std::make_unique<TRegistro9990>();
  FRegistro9999 = std::make_unique<TRegistro9999>();
}

void TBloco_9::LiberaRegistros() {
  FRegistro9001.reset();
  FRegistro9900.reset();
  FRegistro9990.reset();
  FRegistro9999.reset();
}

void TBloco_9::WriteRegistro9001() {
  if (!FRegistro9001) return;
  Add(LFill("9001") + LFill(Ord(FRegistro9001->IND_MOV), 0));
  ++FRegistro9990->QTD_LIN_9;
}

// With five 9900 records after the opening line, the total becomes 1 + 5 + 2 = 8.
void TBloco_9::WriteRegistro9900() {
  if (!FRegistro9900) return;
  for (const TRegistro9900& r : *FRegistro9900) Add(LFill("9900") + LFill(r.REG_BLC) + LFill(r.QTD_REG_BLC, 0));
  // The 2 stands for the 9990 and 9999 lines, counted in advance.
  FRegistro9990->QTD_LIN_9 += FRegistro9900->Count() + 2;
}

void TBloco_9::WriteRegistro9990() {
  if (!FRegistro9990) return;
  Add(LFill("9990") + LFill(FRegistro9990->QTD_LIN_9, 0));
}

void TBloco_9::WriteRegistro9999() {
  if (!FRegistro9999) return;
  Add(LFill("9999") + LFill(FRegistro9999->QTD_LIN, 0));
}

}  // namespace sped
