/*
 * Holds the stock inventory as a tree in memory: H001 lists H005 inventories, each of these lists
 * H010 items, and an item carries its H011, H020 and H030 details. The New methods fill it from
 * the top down, because a detail is attached to an H010 already in the tree. WriteRegistroH001 and
 * WriteRegistroH990 are the public way to the output.
 */
#pragma once
// Block H of the EFD ICMS/IPI file: the stock inventory.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"

namespace sped {

class TRegistroH011 {
public:
  std::string CNPJ;
};
class TRegistroH020 {
public:
  std::string CST_ICMS;
  Currency BC_ICMS, VL_ICMS;
};
// These amounts are double where H020 uses Currency, so a value copied between the two changes
// type.
class TRegistroH030 {
public:
  double VL_ICMS_OP = 0, VL_BC_ICMS_ST = 0, VL_ICMS_ST = 0, VL_FCP = 0;
};

class TRegistroH010 {
public:
  std::string COD_ITEM, UNID;
  double QTD = 0, VL_UNIT = 0;
  Currency VL_ITEM;
  TVAZaIndProp IND_PROP = TVAZaIndProp::piInformante;
  std::string COD_PART, TXT_COMPL, COD_CTA;
  double VL_ITEM_IR = 0;
  TObjectList<TRegistroH011> RegistroH011;
  TObjectList<TRegistroH020> RegistroH020;
  TObjectList<TRegistroH030> RegistroH030;
};
class TRegistroH010List : public TObjectList<TRegistroH010> {
public:
  bool LocalizaRegistro(const std::string& pCOD_ITEM) const;
};

class TRegistroH005 {
public:
  TDateTime DT_INV;
  Currency VL_INV;
  TVAZaMotInv MOT_INV = TVAZaMotInv::miFinalPeriodo;
  TRegistroH010List RegistroH010;
};

class TRegistroH001 : public TOpenBlocos {
public:
  TObjectList<TRegistroH005> RegistroH005;
};

class TRegistroH990 {
public:
  int QTD_LIN_H = 0;
};

class TBloco_H : public TVAZaSPED {
public:
  TBloco_H() { CriaRegistros(); }
  // In a destructor the virtual call runs this class's own LiberaRegistros, not the override of a
  // derived class.
  ~TBloco_H() override { LiberaRegistros(); }

  // Starts null and is a plain pointer; the unique_ptr members hold just H001 and H990.
  TBloco_0* Bloco_0 = nullptr;

  TRegistroH001& RegistroH001() { return *FRegistroH001; }
  TRegistroH990& RegistroH990() { return *FRegistroH990; }

  int RegistroH005Count = 0, RegistroH010Count = 0, RegistroH020Count = 0, RegistroH011Count = 0,
      RegistroH030Count = 0;

  // Lines written per register type, in the order of block 9.
  std::vector<std::pair<std::string, int>> Contagens() const {
    // H011 stands before H020 here, unlike in the counter declaration. H001 and H990 have no
    // counter and are left out.
    return {{"H005", RegistroH005Count}, {"H010", RegistroH010Count}, {"H011", RegistroH011Count},
            {"H020", RegistroH020Count}, {"H030", RegistroH030Count}};
  }

  // Adds nothing: two calls return the same H001, whereas the other New methods append a record.
  TRegistroH001& RegistroH001New() { return RegistroH001(); }
  TRegistroH005& RegistroH005New() { return RegistroH001().RegistroH005.New(); }
  TRegistroH010& RegistroH010New();
  TRegistroH011& RegistroH011New() { return UltimoH010("H011").RegistroH011.New(); }
  TRegistroH020& RegistroH020New() { return UltimoH010("H020").RegistroH020.New(); }
  TRegistroH030& RegistroH030New() { return UltimoH010("H030").RegistroH030.New(); }

  void WriteRegistroH001();
  void WriteRegistroH990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  bool Linha(std::string linha);
  TRegistroH010& UltimoH010(const char* filho);
  void WriteRegistroH005(TRegistroH001& h001);
  void WriteRegistroH010(TRegistroH005& h005);

  std::unique_ptr<TRegistroH001> FRegistroH001;
  std::unique_ptr<TRegistroH990> FRegistroH990;
};

}  // namespace sped
