/*
 * Models block K as plain records nested by ownership: K001 holds K010 and the K100 periods, and a
 * period holds its stock, production and correction records with their own children. TBloco_K owns
 * that tree and the closing K990. The New methods add to it, parents first, and the Write methods
 * then read it, K001 before K990. The records check nothing themselves; their rules are applied
 * while writing.
 */
#pragma once
// Block K of the EFD ICMS/IPI file: production and stock control. Its checks
// raise: a failing register stops the block, and no K line reaches the file.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"

namespace sped {

class TRegistroK010 {
public:
  // The default matters: after layout vlVersao116, a block whose K010 is never set is written in
  // the reduced form, without K210, K235, K255, K260, K275, K292 or K302. Set itlCompleto before
  // writing to get them.
  TVAZaIndTipoLeiaute IND_TIPO_LEIAUTE = TVAZaIndTipoLeiaute::itlSimplificado;
};
class TRegistroK200 {
public:
  std::string COD_ITEM, COD_PART;
  // Must equal DT_FIN of the owning K100.
  TDateTime DT_EST;
  TVAZaIndEstoque IND_EST = TVAZaIndEstoque::estPropInformantePoder;
  double QTD = 0;
};
class TRegistroK215 {
public:
  std::string COD_ITEM_DES;
  double QTD_DES = 0;
};
class TRegistroK210 {
public:
  // An order is optional here, but once COD_DOC_OS or either date is filled the writer demands the
  // code and the start date.
  TDateTime DT_INI_OS, DT_FIN_OS;
  std::string COD_DOC_OS, COD_ITEM_ORI;
  double QTD_ORI = 0;
  TObjectList<TRegistroK215> RegistroK215;
};
class TRegistroK220 {
public:
  std::string COD_ITEM_DEST, COD_ITEM_ORI;
  TDateTime DT_MOV;
  // QTD_DEST reaches the line only for files that carry the 2018 field; before that its value is
  // ignored.
  double QTD = 0, QTD_DEST = 0;
};
class TRegistroK235 {
public:
  std::string COD_INS_SUBST, COD_ITEM;
  TDateTime DT_SAIDA;
  double QTD = 0;
};
class TRegistroK230 {
public:
  std::string COD_DOC_OP, COD_ITEM;
  // DT_FIN_OP may stay empty for an order still open; DT_INI_OP may not once COD_DOC_OP is filled.
  TDateTime DT_FIN_OP, DT_INI_OP;
  double QTD_ENC = 0;
  TObjectList<TRegistroK235> RegistroK235;
};
class TRegistroK255 {
public:
  std::string COD_INS_SUBST, COD_ITEM;
  TDateTime DT_CONS;
  double QTD = 0;
};
class TRegistroK250 {
public:
  std::string COD_ITEM;
  TDateTime DT_PROD;
  double QTD = 0;
  TObjectList<TRegistroK255> RegistroK255;
};
class TRegistroK265 {
public:
  std::string COD_ITEM;
  double QTD_CONS = 0, QTD_RET = 0;
};
class TRegistroK260 {
public:
  // Dropped with its K265 children in the reduced layout, whatever is filled in.
  std::string COD_OP_OS, COD_ITEM;
  TDateTime DT_SAIDA;
  double QTD_SAIDA = 0;
  TDateTime DT_RET;
  double QTD_RET = 0;
  TObjectList<TRegistroK265> RegistroK265;
};
class TRegistroK275 {
public:
  std::string COD_ITEM;
  double QTD_COR_POS = 0, QTD_COR_NEG = 0;
  std::string COD_INS_SUBST;
};
class TRegistroK270 {
public:
  TDateTime DT_INI_AP, DT_FIN_AP;
  std::string COD_OP_OS, COD_ITEM;
  // The two directions have separate fields, and one left at 0 is written as an empty field.
  double QTD_COR_POS = 0, QTD_COR_NEG = 0;
  std::string ORIGEM;
  TObjectList<TRegistroK275> RegistroK275;
};
class TRegistroK280 {
public:
  // Must lie before DT_INI of the owning K100, the opposite of K200, whose date closes the period.
  TDateTime DT_EST;
  std::string COD_ITEM;
  double QTD_COR_POS = 0, QTD_COR_NEG = 0;
  TVAZaIndEstoque IND_EST = TVAZaIndEstoque::estPropInformantePoder;
  std::string COD_PART;
};
// The four names below are aliases of this one type. The compiler therefore cannot tell a K291
// from a K292, overloads on them would clash, and a field added here appears in all four.
class TRegistroKItem {  // K291, K292, K301, K302
public:
  std::string COD_ITEM;
  double QTD = 0;
};
using TRegistroK291 = TRegistroKItem;
using TRegistroK292 = TRegistroKItem;
using TRegistroK301 = TRegistroKItem;
using TRegistroK302 = TRegistroKItem;
class TRegistroK290 {
public:
  TDateTime DT_INI_OP, DT_FIN_OP;
  std::string COD_DOC_OP;
  TObjectList<TRegistroK291> RegistroK291;
  TObjectList<TRegistroK292> RegistroK292;
};
class TRegistroK300 {
public:
  TDateTime DT_PROD;
  TObjectList<TRegistroK301> RegistroK301;
  TObjectList<TRegistroK302> RegistroK302;
};

class TRegistroK100 {
public:
  // These two dates bound the checks of the children, so they must be set before writing.
  TDateTime DT_FIN, DT_INI;
  TObjectList<TRegistroK200> RegistroK200;
  TObjectList<TRegistroK210> RegistroK210;
  TObjectList<TRegistroK220> RegistroK220;
  TObjectList<TRegistroK230> RegistroK230;
  TObjectList<TRegistroK250> RegistroK250;
  TObjectList<TRegistroK260> RegistroK260;
  TObjectList<TRegistroK270> RegistroK270;
  TObjectList<TRegistroK280> RegistroK280;
  TObjectList<TRegistroK290> RegistroK290;
  TObjectList<TRegistroK300> RegistroK300;
};

class TRegistroK001 : public TOpenBlocos {
public:
  TRegistroK010 RegistroK010;
  TObjectList<TRegistroK100> RegistroK100;
};

class TRegistroK990 {
public:
  // Raised by Linha for each accepted line, and once more for K990 itself.
  int QTD_LIN_K = 0;
};

class TBloco_K : public TVAZaSPED {
public:
  TBloco_K() { CriaRegistros(); }
  ~TBloco_K() override { LiberaRegistros(); }

  // Not owned: LiberaRegistros leaves it alone, so it must outlive the writing. When null, the
  // block uses its own period, leaves out K010, writes the full set of registers and uses 3
  // decimals.
  TBloco_0* Bloco_0 = nullptr;

  TRegistroK001& RegistroK001() { return *FRegistroK001; }
  TRegistroK990& RegistroK990() { return *FRegistroK990; }

  // Raised as lines are accepted, not as records are added, so they stay at 0 until writing and
  // leave out held-back registers.
  int RegistroK100Count = 0, RegistroK200Count = 0, RegistroK210Count = 0, RegistroK215Count = 0,
      RegistroK220Count = 0, RegistroK230Count = 0, RegistroK235Count = 0, RegistroK250Count = 0,
      RegistroK255Count = 0, RegistroK260Count = 0, RegistroK265Count = 0, RegistroK270Count = 0,
      RegistroK275Count = 0, RegistroK280Count = 0, RegistroK290Count = 0, RegistroK291Count = 0,
      RegistroK292Count = 0, RegistroK300Count = 0, RegistroK301Count = 0, RegistroK302Count = 0;

  // Lines written per register type, in the order of block 9 (K010 is the
  // component's: one line when written).
  std::vector<std::pair<std::string, int>> Contagens() const;
  // True when the K010 line is part of the layout version.
  bool EscreveK010() const;

  // K001 and K010 exist once per block; these two return the existing record instead of appending
  // one.
  TRegistroK001& RegistroK001New() { return RegistroK001(); }
  TRegistroK010& RegistroK010New() { return RegistroK001().RegistroK010; }
  TRegistroK100& RegistroK100New() { return RegistroK001().RegistroK100.New(); }
  // The child goes under the K100 that UltimoK100 returns, so add the K100 first.
  TRegistroK200& RegistroK200New() { return UltimoK100("K200").RegistroK200.New(); }
  TRegistroK210& RegistroK210New() { return UltimoK100("K210").RegistroK210.New(); }
  TRegistroK220& RegistroK220New() { return UltimoK100("K220").RegistroK220.New(); }
  TRegistroK230& RegistroK230New() { return UltimoK100("K230").RegistroK230.New(); }
  TRegistroK250& RegistroK250New() { return UltimoK100("K250").RegistroK250.New(); }
  TRegistroK260& RegistroK260New() { return UltimoK100("K260").RegistroK260.New(); }
  TRegistroK270& RegistroK270New() { return UltimoK100("K270").RegistroK270.New(); }
  TRegistroK280& RegistroK280New() { return UltimoK100("K280").RegistroK280.New(); }
  TRegistroK290& RegistroK290New() { return UltimoK100("K290").RegistroK290.New(); }
  TRegistroK300& RegistroK300New() { return UltimoK100("K300").RegistroK300.New(); }
  TRegistroK215& RegistroK215New();
  TRegistroK235& RegistroK235New();
  TRegistroK255& RegistroK255New();
  TRegistroK265& RegistroK265New();
  TRegistroK275& RegistroK275New();
  TRegistroK291& RegistroK291New();
  TRegistroK292& RegistroK292New();
  TRegistroK301& RegistroK301New();
  TRegistroK302& RegistroK302New();

  void WriteRegistroK001();
  void WriteRegistroK990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  TRegistroK100& UltimoK100(const char* filho);
  bool Linha(std::string linha);
  TVAZaIndTipoLeiaute TipoLeiaute() const;
  bool ValidacaoVersaoeLeiaute() const;
  int Decimais() const;
  // Leaves out the third argument of DFill, which the K270, K275 and K280 corrections set to true
  // to blank a zero.
  std::string Q(double v, int decimais) const { return DFill(v, decimais); }
  void WriteRegistroK100(TRegistroK001& k001);
  void WriteFilhosK100(TRegistroK100& k100);

  std::unique_ptr<TRegistroK001> FRegistroK001;
  std::unique_ptr<TRegistroK990> FRegistroK990;
};

}  // namespace sped
