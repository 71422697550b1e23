#include "sped/efd/bloco_1.h"

namespace sped {

void TBloco_1::CriaRegistros() {
  FRegistro1001 = std::make_unique<TRegistro1001>();
  FRegistro1990 = std::make_unique<TRegistro1990>();
  for (int* c : {&Registro1010Count, &Registro1100Count, &Registro1105Count, &Registro1110Count, &Registro1200Count,
                 &Registro1210Count, &Registro1250Count, &Registro1255Count, &Registro1300Count, &Registro1310Count,
                 &Registro1320Count, &Registro1350Count, &Registro1360Count, &Registro1370Count, &Registro1390Count,
                 &Registro1391Count, &Registro1400Count, &Registro1500Count, &Registro1510Count, &Registro1600Count,
                 &Registro1601Count, &Registro1700Count, &Registro1710Count, &Registro1800Count, &Registro1900Count,
                 &Registro1910Count, &Registro1920Count, &Registro1921Count, &Registro1922Count, &Registro1923Count,
                 &Registro1925Count, &Registro1926Count, &Registro1960Count, &Registro1970Count, &Registro1975Count,
                 &Registro1980Count})
    *c = 0;
}

void TBloco_1::LiberaRegistros() {
  FRegistro1001.reset();
  FRegistro1990.reset();
}

int TBloco_1::Versao() const { return Bloco_0 ? Ord(Bloco_0->Registro0000().COD_VER) : Ord(TVAZaVersaoLeiauteSPEDFiscal::vlVersao117); }

bool TBloco_1::Linha(std::string linha) {
  if (!AddRegistro(std::move(linha))) return false;
  ++FRegistro1990->QTD_LIN_1;
  return true;
}

void TBloco_1::WriteRegistro1001() {
  if (!FRegistro1001) return;
  TRegistro1001& r = *FRegistro1001;
  Linha(LFill("1001") + LFill(Ord(r.IND_MOV), 0));
  if (r.IND_MOV != TVAZaIndMov::imComDados) return;
  WriteRegistro1010(r);
}

void TBloco_1::WriteRegistro1010(TRegistro1001& reg1001) {
  int versao = Versao();
  for (const TRegistro1010& r : reg1001.Registro1010) {
    std::string linha = LFill("1010") + LFill(r.IND_EXP) + LFill(r.IND_CCRF) + LFill(r.IND_COMB) + LFill(r.IND_USINA) +
                        LFill(r.IND_VA) + LFill(r.IND_EE) + LFill(r.IND_CART) + LFill(r.IND_FORM) + LFill(r.IND_AER);
    if (versao >= 12) linha += LFill(r.IND_GIAF1) + LFill(r.IND_GIAF3) + LFill(r.IND_GIAF4);
    if (versao >= 13) linha += LFill(r.IND_REST_RESSARC_COMPL_ICMS);
    if (Linha(std::move(linha))) ++Registro1010Count;
  }
}

void TBloco_1::WriteRegistro1990() {
  if (!FRegistro1990) return;
  ++FRegistro1990->QTD_LIN_1;
  if (!AddRegistro(LFill("1990") + LFill(FRegistro1990->QTD_LIN_1, 0))) --FRegistro1990->QTD_LIN_1;
}

}  // namespace sped
