#pragma once
// Block G of the EFD ICMS/IPI file.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"

namespace sped {

class TRegistroG001 : public TOpenBlocos {};

class TRegistroG990 {
public:
  int QTD_LIN_G = 0;
};

class TBloco_G : public TVAZaSPED {
public:
  TBloco_G() { CriaRegistros(); }
  ~TBloco_G() override { LiberaRegistros(); }

  TBloco_0* Bloco_0 = nullptr;

  TRegistroG001& RegistroG001() { return *FRegistroG001; }
  TRegistroG990& RegistroG990() { return *FRegistroG990; }
  TRegistroG001& RegistroG001New() { return RegistroG001(); }

  // Lines written per register type, in the order of block 9.
  std::vector<std::pair<std::string, int>> Contagens() const { return {}; }

  void WriteRegistroG001();
  void WriteRegistroG990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  std::unique_ptr<TRegistroG001> FRegistroG001;
  std::unique_ptr<TRegistroG990> FRegistroG990;
};

}  // namespace sped
