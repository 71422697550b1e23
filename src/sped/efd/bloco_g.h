/*
 * Declares the block G registers as nested lists, from G110 down to G140, and TBloco_G, which owns
 * them. Callers fill the tree with the New methods, parent before child, since a new register
 * joins the last parent added. They then write G001, which brings its children along, and finally
 * G990.
 */
#pragma once
// Block G of the EFD ICMS/IPI file: the CIAP control of the ICMS credit on
// fixed assets.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"

namespace sped {

class TRegistroG126 {
public:
  // Written only in layouts after version 102.
  TDateTime DT_INI, DT_FIN;
  int NUM_PARC = 0;
  Currency VL_PARC_PASS, VL_TRIB_OC, VL_TOTAL;
  double IND_PER_SAI = 0;
  Currency VL_PARC_APROP;
};

class TRegistroG140 {
public:
  std::string NUM_ITEM, COD_ITEM;
  // From here down the fields reach the file only from version 113 on; before that a G140 line
  // ends at COD_ITEM.
  double QTDE = 0;
  std::string UNID;
  double VL_ICMS_OP_APLICADO = 0, VL_ICMS_ST_APLICADO = 0, VL_ICMS_FRT_APLICADO = 0, VL_ICMS_DIF_APLICADO = 0;
};

class TRegistroG130 {
public:
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  std::string COD_PART, COD_MOD, SERIE, NUM_DOC, CHV_NFE_CTE;
  TDateTime DT_DOC;
  // Added at the end of the G130 line from version 113 on.
  std::string NUM_DA;
  TObjectList<TRegistroG140> RegistroG140;
};

class TRegistroG125 {
public:
  std::string COD_IND_BEM;
  TDateTime DT_MOV;
  TVAZaMovimentoBens TIPO_MOV = TVAZaMovimentoBens::mbcSI;
  Currency VL_IMOB_ICMS_OP, VL_IMOB_ICMS_ST, VL_IMOB_ICMS_FRT, VL_IMOB_ICMS_DIF;
  int NUM_PARC = 0;
  // VL_PARC_APROP is written only up to version 102; later layouts take the field of the same name
  // in G126.
  Currency VL_PARC_PASS, VL_PARC_APROP;
  TObjectList<TRegistroG130> RegistroG130;
  // Declared after RegistroG130 but written before it.
  TObjectList<TRegistroG126> RegistroG126;
};

class TRegistroG110 {
public:
  TDateTime DT_INI, DT_FIN;
  // MODO_CIAP and SALDO_FN_ICMS are written only up to version 102.
  std::string MODO_CIAP;
  Currency SALDO_IN_ICMS, SALDO_FN_ICMS, SOM_PARC, VL_TRIB_EXP, VL_TOTAL;
  double IND_PER_SAI = 0;
  Currency ICMS_APROP, SOM_ICMS_OC;
  TObjectList<TRegistroG125> RegistroG125;
};

class TRegistroG001 : public TOpenBlocos {
public:
  TObjectList<TRegistroG110> RegistroG110;
};

class TRegistroG990 {
public:
  int QTD_LIN_G = 0;
};

class TBloco_G : public TVAZaSPED {
public:
  TBloco_G() { CriaRegistros(); }
  ~TBloco_G() override { LiberaRegistros(); }

  // Not owned, and null until linked. It supplies the layout version and the item list that G140
  // is checked against.
  TBloco_0* Bloco_0 = nullptr;

  TRegistroG001& RegistroG001() { return *FRegistroG001; }
  TRegistroG990& RegistroG990() { return *FRegistroG990; }

  // Raised only for accepted lines, and set back to zero by CriaRegistros.
  int RegistroG110Count = 0, RegistroG125Count = 0, RegistroG130Count = 0, RegistroG140Count = 0,
      RegistroG126Count = 0;

  // Lines written per register type, in the order of block 9.
  std::vector<std::pair<std::string, int>> Contagens() const {
    return {{"G110", RegistroG110Count}, {"G125", RegistroG125Count}, {"G126", RegistroG126Count},
            {"G130", RegistroG130Count}, {"G140", RegistroG140Count}};
  }

  TRegistroG001& RegistroG001New() { return RegistroG001(); }
  // Needs no parent check, because G001 exists from construction on.
  TRegistroG110& RegistroG110New() { return RegistroG001().RegistroG110.New(); }
  TRegistroG125& RegistroG125New();
  TRegistroG126& RegistroG126New();
  TRegistroG130& RegistroG130New();
  TRegistroG140& RegistroG140New();

  void WriteRegistroG001();
  void WriteRegistroG990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  // False when the line was refused; callers then leave their type counter alone.
  bool Linha(std::string linha);
  TRegistroG125& UltimoG125(const char* filho);
  void WriteRegistroG110(TRegistroG001& g001);
  void WriteRegistroG125(TRegistroG110& g110);
  void WriteRegistroG130(TRegistroG125& g125);
  void WriteRegistroG140(TRegistroG130& g130);

  std::unique_ptr<TRegistroG001> FRegistroG001;
  std::unique_ptr<TRegistroG990> FRegistroG990;
};

}  // namespace sped
