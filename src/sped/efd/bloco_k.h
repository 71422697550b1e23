#pragma once
// Block K of the EFD ICMS/IPI file.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"

namespace sped {

class TRegistroK001 : public TOpenBlocos {};

class TRegistroK990 {
public:
  int QTD_LIN_K = 0;
};

class TBloco_K : public TVAZaSPED {
public:
  TBloco_K() { CriaRegistros(); }
  ~TBloco_K() override { LiberaRegistros(); }

  TBloco_0* Bloco_0 = nullptr;

  TRegistroK001& RegistroK001() { return *FRegistroK001; }
  TRegistroK990& RegistroK990() { return *FRegistroK990; }
  TRegistroK001& RegistroK001New() { return RegistroK001(); }

  // Lines written per register type, in the order of block 9.
  std::vector<std::pair<std::string, int>> Contagens() const { return {}; }

  void WriteRegistroK001();
  void WriteRegistroK990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  std::unique_ptr<TRegistroK001> FRegistroK001;
  std::unique_ptr<TRegistroK990> FRegistroK990;
};

}  // namespace sped
