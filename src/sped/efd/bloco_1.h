#pragma once
// Block 1 of the EFD ICMS/IPI file (other information): the opening 1001,
// the obligation indicators 1010, the other registers and the closing 1990.
#include <string>

#include "sped/efd/bloco_0.h"

namespace sped {

class TRegistro1010 {
public:
  std::string IND_EXP, IND_CCRF, IND_COMB, IND_USINA, IND_VA, IND_EE, IND_CART, IND_FORM, IND_AER, IND_GIAF1,
      IND_GIAF3, IND_GIAF4, IND_REST_RESSARC_COMPL_ICMS;
};
using TRegistro1010List = TObjectList<TRegistro1010>;

class TRegistro1001 : public TOpenBlocos {
public:
  TRegistro1010List Registro1010;
};

class TRegistro1990 {
public:
  int QTD_LIN_1 = 0;
};

class TBloco_1 : public TVAZaSPED {
public:
  TBloco_1() { CriaRegistros(); }
  ~TBloco_1() override { LiberaRegistros(); }

  TBloco_0* Bloco_0 = nullptr;

  TRegistro1001& Registro1001() { return *FRegistro1001; }
  TRegistro1990& Registro1990() { return *FRegistro1990; }

  int Registro1010Count = 0, Registro1100Count = 0, Registro1105Count = 0, Registro1110Count = 0,
      Registro1200Count = 0, Registro1210Count = 0, Registro1250Count = 0, Registro1255Count = 0,
      Registro1300Count = 0, Registro1310Count = 0, Registro1320Count = 0, Registro1350Count = 0,
      Registro1360Count = 0, Registro1370Count = 0, Registro1390Count = 0, Registro1391Count = 0,
      Registro1400Count = 0, Registro1500Count = 0, Registro1510Count = 0, Registro1600Count = 0,
      Registro1601Count = 0, Registro1700Count = 0, Registro1710Count = 0, Registro1800Count = 0,
      Registro1900Count = 0, Registro1910Count = 0, Registro1920Count = 0, Registro1921Count = 0,
      Registro1922Count = 0, Registro1923Count = 0, Registro1925Count = 0, Registro1926Count = 0,
      Registro1960Count = 0, Registro1970Count = 0, Registro1975Count = 0, Registro1980Count = 0;

  TRegistro1001& Registro1001New() { return Registro1001(); }
  TRegistro1010& Registro1010New() { return Registro1001().Registro1010.New(); }

  void WriteRegistro1001();
  void WriteRegistro1990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  int Versao() const;
  bool Linha(std::string linha);
  void WriteRegistro1010(TRegistro1001& reg1001);

  std::unique_ptr<TRegistro1001> FRegistro1001;
  std::unique_ptr<TRegistro1990> FRegistro1990;
};

}  // namespace sped
