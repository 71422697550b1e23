#pragma once
// Block H of the EFD ICMS/IPI file.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"

namespace sped {

class TRegistroH001 : public TOpenBlocos {};

class TRegistroH990 {
public:
  int QTD_LIN_H = 0;
};

class TBloco_H : public TVAZaSPED {
public:
  TBloco_H() { CriaRegistros(); }
  ~TBloco_H() override { LiberaRegistros(); }

  TBloco_0* Bloco_0 = nullptr;

  TRegistroH001& RegistroH001() { return *FRegistroH001; }
  TRegistroH990& RegistroH990() { return *FRegistroH990; }
  TRegistroH001& RegistroH001New() { return RegistroH001(); }

  // Lines written per register type, in the order of block 9.
  std::vector<std::pair<std::string, int>> Contagens() const { return {}; }

  void WriteRegistroH001();
  void WriteRegistroH990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  std::unique_ptr<TRegistroH001> FRegistroH001;
  std::unique_ptr<TRegistroH990> FRegistroH990;
};

}  // namespace sped
