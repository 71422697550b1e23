/*
 * Describes block B as one opening record whose lists hold the entries, and declares the class
 * that fills and writes them. B020, B030 and B500 are parents: their B025, B035 and B510 children
 * go under the latest one, so the parent must be created first. Writing runs from
 * WriteRegistroB001 to WriteRegistroB990, and entries are written only with a linked block 0 that
 * gives the Distrito Federal as the state.
 */
#pragma once
// Block B of the EFD ICMS/IPI file: the municipal service tax (ISS) of
// taxpayers of the Distrito Federal.
#include <string>

#include "sped/efd/bloco_0.h"

namespace sped {

// Amounts for one service code, used under B020 and, through the alias below, under B030. A new
// field lands in both registers, and Servico must be extended to print it.
class TRegistroB025 {
public:
  Currency VL_CONT_P, VL_BC_ISS_P, ALIQ_ISS, VL_ISS_P, VL_ISNT_ISS_P;
  std::string COD_SERV;
};
using TRegistroB025List = TObjectList<TRegistroB025>;
using TRegistroB035 = TRegistroB025;  // the same fields
using TRegistroB035List = TObjectList<TRegistroB035>;

class TRegistroB020 {
public:
  TVAZaIndOper IND_OPER = TVAZaIndOper::tpEntradaAquisicao;
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  std::string COD_PART, COD_MOD;
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string SER, NUM_DOC, CHV_NFE;
  TDateTime DT_DOC;
  std::string COD_MUN_SERV;
  Currency VL_CONT, VL_MAT_TERC, VL_SUB, VL_ISNT_ISS, VL_DED_BC, VL_BC_ISS, VL_BC_ISS_RT, VL_ISS_RT, VL_ISS;
  std::string COD_INF_OBS;
  TRegistroB025List RegistroB025;
};
using TRegistroB020List = TObjectList<TRegistroB020>;

class TRegistroB030 {
public:
  std::string COD_MOD, SER, NUM_DOC_INI, NUM_DOC_FIN;
  TDateTime DT_DOC;
  // QTD_CANC is a count but is stored as Currency like the amounts beside it; QTD_OCOR in B350 and
  // QTD_PROF in B500 do the same.
  Currency QTD_CANC, VL_CONT, VL_ISNT_ISS, VL_BC_ISS, VL_ISS;
  std::string COD_INF_OBS;
  TRegistroB035List RegistroB035;
};
using TRegistroB030List = TObjectList<TRegistroB030>;

class TRegistroB350 {
public:
  std::string COD_CTD, CTA_ISS, CTA_COSIF;
  Currency QTD_OCOR;
  std::string COD_SERV;
  Currency VL_CONT, VL_BC_ISS, ALIQ_ISS, VL_ISS;
  std::string COD_INF_OBS;
};
class TRegistroB420 {
public:
  Currency VL_CONT, VL_BC_ISS, ALIQ_ISS, VL_ISNT_ISS, VL_ISS;
  std::string COD_SERV;
};
class TRegistroB440 {
public:
  TVAZaIndOper IND_OPER = TVAZaIndOper::tpEntradaAquisicao;
  std::string COD_PART;
  Currency VL_CONT_RT, VL_BC_ISS_RT, VL_ISS_RT;
};
class TRegistroB460 {
public:
  // The three enum defaults are printed as codes like any other value, so a deduction whose kind
  // was never set goes out as tidCompensacaoISS.
  TVAZaIndicadorDeducao IND_DED = TVAZaIndicadorDeducao::tidCompensacaoISS;
  Currency VL_DED;
  std::string NUM_PROC;
  TVAZaIndicadorProcesso IND_PROC = TVAZaIndicadorProcesso::tipSefin;
  std::string PROC, COD_INF_OBS;
  TVAZaIndicadorObrigacao IND_OBR = TVAZaIndicadorObrigacao::tioISSProprio;
};
class TRegistroB470 {
public:
  Currency VL_CONT, VL_MAT_TERC, VL_MAT_PROP, VL_SUB, VL_ISNT, VL_DED_BC, VL_BC_ISS, VL_BC_ISS_RT, VL_ISS, VL_ISS_RT,
      VL_DED, VL_ISS_REC, VL_ISS_ST, VL_ISS_REC_UNI;
};
class TRegistroB510 {
public:
  std::string IND_PROF, IND_ESC, IND_SOC, CPF, NOME;
};
using TRegistroB510List = TObjectList<TRegistroB510>;
class TRegistroB500 {
public:
  Currency VL_REC, QTD_PROF, VL_OR;
  TRegistroB510List RegistroB510;
};

// Holds its eight lists by value, so it owns the whole tree. The inherited IND_MOV decides whether
// they are written: anything but imComDados leaves just the opening line.
class TRegistroB001 : public TOpenBlocos {
public:
  TRegistroB020List RegistroB020;
  TRegistroB030List RegistroB030;
  TObjectList<TRegistroB350> RegistroB350;
  TObjectList<TRegistroB420> RegistroB420;
  TObjectList<TRegistroB440> RegistroB440;
  TObjectList<TRegistroB460> RegistroB460;
  TObjectList<TRegistroB470> RegistroB470;
  TObjectList<TRegistroB500> RegistroB500;
};

class TRegistroB990 {
public:
  int QTD_LIN_B = 0;
};

class TBloco_B : public TVAZaSPED {
public:
  // Virtual dispatch in a constructor stops at this class, so an override of CriaRegistros in a
  // derived class is not called from here.
  TBloco_B() { CriaRegistros(); }
  ~TBloco_B() override { LiberaRegistros(); }

  // Not owned. While it is null, WriteRegistroB001 sets the block to "no data" and writes no
  // entries.
  TBloco_0* Bloco_0 = nullptr;

  // No null test: valid only while the records exist.
  TRegistroB001& RegistroB001() { return *FRegistroB001; }
  TRegistroB990& RegistroB990() { return *FRegistroB990; }

  // Lines accepted, not records held: WriteRegistroB001 raises them, the New methods do not.
  int RegistroB020Count = 0, RegistroB025Count = 0, RegistroB030Count = 0, RegistroB035Count = 0,
      RegistroB350Count = 0, RegistroB420Count = 0, RegistroB440Count = 0, RegistroB460Count = 0,
      RegistroB470Count = 0, RegistroB500Count = 0, RegistroB510Count = 0;

  TRegistroB001& RegistroB001New() { return RegistroB001(); }
  TRegistroB020& RegistroB020New() { return RegistroB001().RegistroB020.New(); }
  TRegistroB030& RegistroB030New() { return RegistroB001().RegistroB030.New(); }
  TRegistroB350& RegistroB350New() { return RegistroB001().RegistroB350.New(); }
  TRegistroB420& RegistroB420New() { return RegistroB001().RegistroB420.New(); }
  TRegistroB440& RegistroB440New() { return RegistroB001().RegistroB440.New(); }
  TRegistroB460& RegistroB460New() { return RegistroB001().RegistroB460.New(); }
  TRegistroB470& RegistroB470New() { return RegistroB001().RegistroB470.New(); }
  TRegistroB500& RegistroB500New() { return RegistroB001().RegistroB500.New(); }
  // These three raise an error through RaiseSemPai when the parent list is empty.
  TRegistroB025& RegistroB025New();
  TRegistroB035& RegistroB035New();
  TRegistroB510& RegistroB510New();

  void WriteRegistroB001();
  void WriteRegistroB990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  bool Linha(std::string linha);
  std::string Servico(const TRegistroB025& r) const;

  std::unique_ptr<TRegistroB001> FRegistroB001;
  std::unique_ptr<TRegistroB990> FRegistroB990;
};

}  // namespace sped
