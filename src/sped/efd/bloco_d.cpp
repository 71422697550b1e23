#include "sped/efd/bloco_d.h"

namespace sped {

void TRegistroD190::SetCFOP(const std::string& Value) {
  if (Value == FCFOP) return;
  std::string v;
  for (char c : Value)
    if (std::string_view(" (),-./").find(c) == std::string_view::npos) v += c;
  FCFOP = std::move(v);
}

void TBloco_D::CriaRegistros() {
  FRegistroD001 = std::make_unique<TRegistroD001>();
  FRegistroD990 = std::make_unique<TRegistroD990>();
  for (int* c : {&RegistroD100Count, &RegistroD101Count, &RegistroD110Count, &RegistroD120Count, &RegistroD130Count,
                 &RegistroD140Count, &RegistroD150Count, &RegistroD160Count, &RegistroD161Count, &RegistroD162Count,
                 &RegistroD170Count, &RegistroD180Count, &RegistroD190Count, &RegistroD195Count, &RegistroD197Count,
                 &RegistroD300Count, &RegistroD301Count, &RegistroD310Count, &RegistroD350Count, &RegistroD355Count,
                 &RegistroD360Count, &RegistroD365Count, &RegistroD370Count, &RegistroD390Count, &RegistroD400Count,
                 &RegistroD410Count, &RegistroD411Count, &RegistroD420Count, &RegistroD500Count, &RegistroD510Count,
                 &RegistroD530Count, &RegistroD590Count, &RegistroD600Count, &RegistroD610Count, &RegistroD690Count,
                 &RegistroD695Count, &RegistroD696Count, &RegistroD697Count, &RegistroD700Count, &RegistroD730Count,
                 &RegistroD731Count, &RegistroD735Count, &RegistroD737Count, &RegistroD750Count, &RegistroD760Count,
                 &RegistroD761Count})
    *c = 0;
}

void TBloco_D::LiberaRegistros() {
  FRegistroD001.reset();
  FRegistroD990.reset();
}

std::vector<std::pair<std::string, int>> TBloco_D::Contagens() const {
  return {{"D100", RegistroD100Count}, {"D101", RegistroD101Count}, {"D110", RegistroD110Count},
          {"D120", RegistroD120Count}, {"D130", RegistroD130Count}, {"D140", RegistroD140Count},
          {"D150", RegistroD150Count}, {"D160", RegistroD160Count}, {"D161", RegistroD161Count},
          {"D162", RegistroD162Count}, {"D170", RegistroD170Count}, {"D180", RegistroD180Count},
          {"D190", RegistroD190Count}, {"D195", RegistroD195Count}, {"D197", RegistroD197Count},
          {"D300", RegistroD300Count}, {"D301", RegistroD301Count}, {"D310", RegistroD310Count},
          {"D350", RegistroD350Count}, {"D355", RegistroD355Count}, {"D360", RegistroD360Count},
          {"D365", RegistroD365Count}, {"D370", RegistroD370Count}, {"D390", RegistroD390Count},
          {"D400", RegistroD400Count}, {"D410", RegistroD410Count}, {"D411", RegistroD411Count},
          {"D420", RegistroD420Count}, {"D500", RegistroD500Count}, {"D510", RegistroD510Count},
          {"D530", RegistroD530Count}, {"D590", RegistroD590Count}, {"D600", RegistroD600Count},
          {"D610", RegistroD610Count}, {"D690", RegistroD690Count}, {"D695", RegistroD695Count},
          {"D696", RegistroD696Count}, {"D697", RegistroD697Count}, {"D700", RegistroD700Count},
          {"D730", RegistroD730Count}, {"D731", RegistroD731Count}, {"D735", RegistroD735Count},
          {"D737", RegistroD737Count}, {"D750", RegistroD750Count}, {"D760", RegistroD760Count},
          {"D761", RegistroD761Count}};
}

TRegistroD190& TBloco_D::RegistroD190New() {
  return Ultimo(RegistroD001().RegistroD100, "D190", "D100").RegistroD190.New();
}

bool TBloco_D::Linha(std::string linha, const TWriteRegistroEvent* hook) {
  if (!AddRegistro(std::move(linha), hook)) return false;
  ++FRegistroD990->QTD_LIN_D;
  return true;
}

std::string TBloco_D::IndFrt(TVAZaIndFrt v) const {
  if (v == TVAZaIndFrt::tfNenhum) return "";
  if (v == TVAZaIndFrt::tfSemCobrancaFrete) return "9";
  // The codes were renumbered for periods from July 2012.
  static const char* const novo[] = {"0", "1", "2", "0", "1"};
  static const char* const antigo[] = {"1", "2", "0", "1", "2"};
  return IniciaEmOuApos(2012, 7, 1) ? novo[Ord(v)] : antigo[Ord(v)];
}

void TBloco_D::WriteRegistroD001() {
  if (!FRegistroD001) return;
  TRegistroD001& d001 = *FRegistroD001;
  Linha(LFill("D001") + LFill(Ord(d001.IND_MOV), 0));
  if (d001.IND_MOV != TVAZaIndMov::imComDados) return;
  WriteRegistroD100(d001);
}

void TBloco_D::WriteRegistroD100(TRegistroD001& d001) {
  LinhaDeGancho(OnBeforeWriteRegistroD100);
  const bool municipios = IniciaEmOuApos(2018, 1, 1);
  for (TRegistroD100& r : d001.RegistroD100) {
    const std::string sit = CodSitToStr(r.COD_SIT);
    // Cancelled, denied and voided documents leave zero amounts empty.
    const bool vazio = sit == "02" || sit == "03" || sit == "04" || sit == "05";
    std::string linha = LFill("D100") + LFill(Ord(r.IND_OPER), 0) + LFill(Ord(r.IND_EMIT), 0) + LFill(r.COD_PART) +
                        LFill(r.COD_MOD) + LFill(sit) + LFill(r.SER) + LFill(r.SUB) + LFill(r.NUM_DOC) +
                        LFill(sit == "05" ? std::string() : r.CHV_CTE) + LFill(r.DT_DOC) + LFill(r.DT_A_P) +
                        LFill(r.TP_CT_e) + LFill(r.CHV_CTE_REF) + LFill(r.VL_DOC, 0, 2, vazio) +
                        LFill(r.VL_DESC, 0, 2, vazio) + LFill(IndFrt(r.IND_FRT)) + LFill(r.VL_SERV, 0, 2, vazio) +
                        LFill(r.VL_BC_ICMS, 0, 2, vazio) + LFill(r.VL_ICMS, 0, 2, vazio) +
                        LFill(r.VL_NT, 0, 2, vazio) + LFill(r.COD_INF) + LFill(r.COD_CTA);
    if (municipios) linha += LFill(r.COD_MUN_ORIG) + LFill(r.COD_MUN_DEST);
    if (Linha(std::move(linha), &OnWriteRegistroD100)) ++RegistroD100Count;
    WriteRegistroD190(r);
  }
  LinhaDeGancho(OnAfterWriteRegistroD100);
}

void TBloco_D::WriteRegistroD190(TRegistroD100& d100) {
  for (const TRegistroD190& r : d100.RegistroD190) {
    if (Linha(LFill("D190") + LFill(r.CST_ICMS) + LFill(r.CFOP()) + LFill(r.ALIQ_ICMS) + LFill(r.VL_OPR) +
              LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_RED_BC) + LFill(r.COD_OBS)))
      ++RegistroD190Count;
  }
}

void TBloco_D::WriteRegistroD990() {
  if (!FRegistroD990) return;
  ++FRegistroD990->QTD_LIN_D;
  Add(LFill("D990") + LFill(FRegistroD990->QTD_LIN_D, 0));
}

}  // namespace sped
