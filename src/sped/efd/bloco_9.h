#pragma once
// Block 9 of the EFD ICMS/IPI file: the opening 9001, one 9900 line per
// register type with its number of lines, the block's closing 9990 and the
// file's closing 9999. The writer component fills the 9900 list and 9999.
#include <string>

#include "sped/efd/sped_base.h"

namespace sped {

class TRegistro9001 : public TOpenBlocos {
public:
  TRegistro9001() : TOpenBlocos(TVAZaIndMov::imComDados) {}
};

class TRegistro9900 {
public:
  std::string REG_BLC;
  int QTD_REG_BLC = 0;
};
using TRegistro9900List = platform::util::TObjectList<TRegistro9900>;

class TRegistro9990 {
public:
  int QTD_LIN_9 = 0;
};
class TRegistro9999 {
public:
  int QTD_LIN = 0;
};

class TBloco_9 : public TVAZaSPED {
public:
  TBloco_9() { CriaRegistros(); }
  ~TBloco_9() override { LiberaRegistros(); }

  TRegistro9001& Registro9001() { return *FRegistro9001; }
  TRegistro9900List& Registro9900() { return *FRegistro9900; }
  TRegistro9990& Registro9990() { return *FRegistro9990; }
  TRegistro9999& Registro9999() { return *FRegistro9999; }

  void WriteRegistro9001();
  void WriteRegistro9900();
  void WriteRegistro9990();
  void WriteRegistro9999();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  std::unique_ptr<TRegistro9001> FRegistro9001;
  std::unique_ptr<TRegistro9900List> FRegistro9900;
  std::unique_ptr<TRegistro9990> FRegistro9990;
  std::unique_ptr<TRegistro9999> FRegistro9999;
};

}  // namespace sped
