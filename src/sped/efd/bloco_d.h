#pragma once
// Block D of the EFD ICMS/IPI file: service documents (transport documents,
// tickets, communication bills). This system fills D001, one D100 per CT-e or
// CT-e OS and one D190 per D100 with a tax analysis.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"

namespace sped {

class TRegistroD190 {
public:
  std::string CST_ICMS;
  const std::string& CFOP() const { return FCFOP; }
  // Stores the code without blanks and punctuation: "5.353" becomes "5353".
  void SetCFOP(const std::string& Value);
  Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_RED_BC;
  std::string COD_OBS;

private:
  std::string FCFOP;
};
using TRegistroD190List = TObjectList<TRegistroD190>;

class TRegistroD100 {
public:
  TVAZaIndOper IND_OPER = TVAZaIndOper::tpEntradaAquisicao;
  TVAZaIndEmit IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  std::string COD_PART, COD_MOD;
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string SER, SUB, NUM_DOC, CHV_CTE;
  TDateTime DT_DOC, DT_A_P;
  std::string TP_CT_e, CHV_CTE_REF;
  Currency VL_DOC, VL_DESC;
  TVAZaIndFrt IND_FRT = TVAZaIndFrt::tfPorContaEmitente;
  Currency VL_SERV, VL_BC_ICMS, VL_ICMS, VL_NT;
  std::string COD_INF, COD_CTA, COD_MUN_ORIG, COD_MUN_DEST;

  TRegistroD190List RegistroD190;
};
using TRegistroD100List = TObjectList<TRegistroD100>;

class TRegistroD001 : public TOpenBlocos {
public:
  TRegistroD100List RegistroD100;
};

class TRegistroD990 {
public:
  int QTD_LIN_D = 0;
};

class TBloco_D : public TVAZaSPED {
public:
  TBloco_D() { CriaRegistros(); }
  ~TBloco_D() override { LiberaRegistros(); }

  TWriteRegistroEvent OnBeforeWriteRegistroD100, OnBeforeWriteRegistroD110, OnBeforeWriteRegistroD510;
  TWriteRegistroEvent OnWriteRegistroD100, OnWriteRegistroD110, OnWriteRegistroD510;
  TWriteRegistroEvent OnAfterWriteRegistroD100, OnAfterWriteRegistroD110, OnAfterWriteRegistroD510;

  TBloco_0* Bloco_0 = nullptr;

  TRegistroD001& RegistroD001() { return *FRegistroD001; }
  TRegistroD990& RegistroD990() { return *FRegistroD990; }

  int RegistroD100Count = 0, RegistroD101Count = 0, RegistroD110Count = 0, RegistroD120Count = 0,
      RegistroD130Count = 0, RegistroD140Count = 0, RegistroD150Count = 0, RegistroD160Count = 0,
      RegistroD161Count = 0, RegistroD162Count = 0, RegistroD170Count = 0, RegistroD180Count = 0,
      RegistroD190Count = 0, RegistroD195Count = 0, RegistroD197Count = 0, RegistroD300Count = 0,
      RegistroD301Count = 0, RegistroD310Count = 0, RegistroD350Count = 0, RegistroD355Count = 0,
      RegistroD360Count = 0, RegistroD365Count = 0, RegistroD370Count = 0, RegistroD390Count = 0,
      RegistroD400Count = 0, RegistroD410Count = 0, RegistroD411Count = 0, RegistroD420Count = 0,
      RegistroD500Count = 0, RegistroD510Count = 0, RegistroD530Count = 0, RegistroD590Count = 0,
      RegistroD600Count = 0, RegistroD610Count = 0, RegistroD690Count = 0, RegistroD695Count = 0,
      RegistroD696Count = 0, RegistroD697Count = 0, RegistroD700Count = 0, RegistroD730Count = 0,
      RegistroD731Count = 0, RegistroD735Count = 0, RegistroD737Count = 0, RegistroD750Count = 0,
      RegistroD760Count = 0, RegistroD761Count = 0;

  // Lines written per register type, in the order of block 9.
  std::vector<std::pair<std::string, int>> Contagens() const;

  TRegistroD001& RegistroD001New() { return RegistroD001(); }
  TRegistroD100& RegistroD100New() { return RegistroD001().RegistroD100.New(); }
  TRegistroD190& RegistroD190New();

  void WriteRegistroD001();
  void WriteRegistroD990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  bool Linha(std::string linha, const TWriteRegistroEvent* hook = nullptr);
  // The last register of a list, or the missing-parent message.
  template <class L>
  static auto& Ultimo(L& lista, std::string_view registro, std::string_view pai) {
    if (lista.Empty()) RaiseSemPai(registro, pai);
    return lista.Last();
  }
  void WriteRegistroD100(TRegistroD001& d001);
  void WriteRegistroD190(TRegistroD100& d100);
  std::string IndFrt(TVAZaIndFrt v) const;

  std::unique_ptr<TRegistroD001> FRegistroD001;
  std::unique_ptr<TRegistroD990> FRegistroD990;
};

}  // namespace sped
