#pragma once
// Block C of the EFD ICMS/IPI file: goods documents. The writer can write its
// tree in several passes; each top-level list is emptied once written.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"
#include "sped/efd/eventos.h"

namespace sped {

class TRegistroC001 : public TOpenBlocos {};

class TRegistroC990 {
public:
  int QTD_LIN_C = 0;
};

class TBloco_C : public TVAZaSPED {
public:
  // The hook objects belong to the writer component and outlive the block.
  explicit TBloco_C(TEventsBloco_C* events = nullptr, TChecksBloco_C* checks = nullptr)
      : FEvents(events), FChecks(checks) {
    CriaRegistros();
  }
  ~TBloco_C() override { LiberaRegistros(); }

  TBloco_0* Bloco_0 = nullptr;

  TRegistroC001& RegistroC001() { return *FRegistroC001; }
  TRegistroC990& RegistroC990() { return *FRegistroC990; }
  TRegistroC001& RegistroC001New() { return RegistroC001(); }

  // Lines written per register type, in the order of block 9.
  std::vector<std::pair<std::string, int>> Contagens() const;

  void WriteRegistroC001();
  void WriteRegistroC990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  TEventsBloco_C* FEvents;
  TChecksBloco_C* FChecks;
  std::unique_ptr<TRegistroC001> FRegistroC001;
  std::unique_ptr<TRegistroC990> FRegistroC990;
};

}  // namespace sped
