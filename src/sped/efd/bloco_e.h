#pragma once
// Block E of the EFD ICMS/IPI file.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"

namespace sped {

class TRegistroE001 : public TOpenBlocos {};

class TRegistroE990 {
public:
  int QTD_LIN_E = 0;
};

class TBloco_E : public TVAZaSPED {
public:
  TBloco_E() { CriaRegistros(); }
  ~TBloco_E() override { LiberaRegistros(); }

  TBloco_0* Bloco_0 = nullptr;
  TWriteRegistroEvent OnBeforeWriteRegistroE990, OnWriteRegistroE990, OnAfterWriteRegistroE990;

  TRegistroE001& RegistroE001() { return *FRegistroE001; }
  TRegistroE990& RegistroE990() { return *FRegistroE990; }
  TRegistroE001& RegistroE001New() { return RegistroE001(); }

  // Lines written per register type, in the order of block 9.
  std::vector<std::pair<std::string, int>> Contagens() const { return {}; }

  void WriteRegistroE001();
  // True when the line reached the buffer (a hook may have emptied it).
  bool WriteRegistroE990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  std::unique_ptr<TRegistroE001> FRegistroE001;
  std::unique_ptr<TRegistroE990> FRegistroE990;
};

}  // namespace sped
