/*
 * Builds the lines of block 1 from the tree of records under register 1001. The New methods grow
 * that tree, attaching a child to the latest parent, so records must be added in the order in
 * which they nest. WriteRegistro1001 then writes the opening line and, if the block has data,
 * calls one writer per group of registers; each goes depth first, a parent's line before its
 * children's. Linha keeps the block's line total, the writers keep a count per register, and
 * WriteRegistro1990 closes the block with the total, so it must run last. The layout version and
 * the state come from block 0.
 */
#include "sped/efd/bloco_1.h"

#include "platform/util/text/text.h"

namespace sped {

// Starts the block afresh. Calling it again destroys the former records with their whole tree, so
// references obtained from the New methods end there.
void TBloco_1::CriaRegistros() {
  FRegistro1001 = std::make_unique<TRegistro1001>();
  FRegistro1990 = std::make_unique<TRegistro1990>();
  // Walks over the addresses of the counters to zero them in one loop. A counter for a new
  // register must be added to this list, or it would carry the total of one run into the next.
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

// Leaves both pointers null; the writers of 1001 and 1990 then return without writing. The two
// records are created and released together, which Linha relies on when it counts in the 1990
// after a line written for the 1001.
void TBloco_1::LiberaRegistros() {
  FRegistro1001.reset();
  FRegistro1990.reset();
}

// The layout as an ordinal, so that the writers can compare it with >=. The ordinal is not the
// layout's printed number: 12 stands for "013". Without a block 0, the newest layout applies.
int TBloco_1::Versao() const { return Ord(VersaoDoBloco_0(Bloco_0)); }

namespace {
// Surrounding blanks are ignored, so " 123 " passes and "12A" does not. Only the test works on the
// trimmed copy; the caller still writes the value as it was given.
bool SoDigitos(const std::string& v) {
  std::string t = platform::util::Trim(v);
  return platform::util::IsAllDigits(t);
}
}  // namespace

// The codes passed to UltimoDe are the child being added and then the parent whose list is
// searched. The same pattern serves the other registers that sit one level below a list of 1001.
TRegistro1105& TBloco_1::Registro1105New() { return UltimoDe(Registro1001().Registro1100, "1105", "1100").Registro1105.New(); }
TRegistro1110& TBloco_1::Registro1110New() {
  // Goes down two levels, from the last 1100 to the last 1105 inside it. If export A has a 1105
  // and export B is then added, a 1110 is looked for under B alone, so B needs its own 1105 first.
  return UltimoDe(UltimoDe(Registro1001().Registro1100, "1110", "1100").Registro1105, "1110", "1105").Registro1110.New();
}
TRegistro1210& TBloco_1::Registro1210New() { return UltimoDe(Registro1001().Registro1200, "1210", "1200").Registro1210.New(); }
TRegistro1255& TBloco_1::Registro1255New() { return UltimoDe(Registro1001().Registro1250, "1255", "1250").Registro1255.New(); }
TRegistro1310& TBloco_1::Registro1310New() { return UltimoDe(Registro1001().Registro1300, "1310", "1300").Registro1310.New(); }
TRegistro1320& TBloco_1::Registro1320New() {
  return UltimoDe(UltimoDe(Registro1001().Registro1300, "1320", "1300").Registro1310, "1320", "1310").Registro1320.New();
}
// 1360 and 1370 are siblings under the same 1350 and can be added in any order; the writer puts
// the 1360 lines first.
TRegistro1360& TBloco_1::Registro1360New() { return UltimoDe(Registro1001().Registro1350, "1360", "1350").Registro1360.New(); }
TRegistro1370& TBloco_1::Registro1370New() { return UltimoDe(Registro1001().Registro1350, "1370", "1350").Registro1370.New(); }
TRegistro1391& TBloco_1::Registro1391New() { return UltimoDe(Registro1001().Registro1390, "1391", "1390").Registro1391.New(); }
TRegistro1510& TBloco_1::Registro1510New() { return UltimoDe(Registro1001().Registro1500, "1510", "1500").Registro1510.New(); }
TRegistro1710& TBloco_1::Registro1710New() { return UltimoDe(Registro1001().Registro1700, "1710", "1700").Registro1710.New(); }
TRegistro1910& TBloco_1::Registro1910New() { return UltimoDe(Registro1001().Registro1900, "1910", "1900").Registro1910.New(); }
// Common path to the last 1920 for the registers below it. filho travels through all three
// lookups, so each carries the code of the register being added and not that of an intermediate
// level.
TRegistro1920& TBloco_1::Ultimo1920(const char* filho) {
  auto& r1910 = UltimoDe(UltimoDe(Registro1001().Registro1900, filho, "1900").Registro1910, filho, "1910");
  return UltimoDe(r1910.Registro1920, filho, "1920");
}
// Stops at the last 1910 and adds to its list. Ultimo1920 would not do here, as it looks for a
// 1920 that is already there.
TRegistro1920& TBloco_1::Registro1920New() {
  return UltimoDe(UltimoDe(Registro1001().Registro1900, "1920", "1900").Registro1910, "1920", "1910").Registro1920.New();
}
// One level deeper than Ultimo1920, for 1922 and 1923, which detail a single 1921 adjustment.
TRegistro1921& TBloco_1::Ultimo1921(const char* filho) { return UltimoDe(Ultimo1920(filho).Registro1921, filho, "1921"); }
TRegistro1921& TBloco_1::Registro1921New() { return Ultimo1920("1921").Registro1921.New(); }
TRegistro1922& TBloco_1::Registro1922New() { return Ultimo1921("1922").Registro1922.New(); }
TRegistro1923& TBloco_1::Registro1923New() { return Ultimo1921("1923").Registro1923.New(); }
// 1925 and 1926 hang from the 1920 itself, beside the 1921 entries, so they need no 1921 to exist.
TRegistro1925& TBloco_1::Registro1925New() { return Ultimo1920("1925").Registro1925.New(); }
TRegistro1926& TBloco_1::Registro1926New() { return Ultimo1920("1926").Registro1926.New(); }
TRegistro1975& TBloco_1::Registro1975New() { return UltimoDe(Registro1001().Registro1970, "1975", "1970").Registro1975.New(); }

// The way into the buffer for each line of the block except the closing one. The result tells the
// caller whether to raise its own register counter, which keeps those counters and the block total
// in step.
bool TBloco_1::Linha(std::string linha) {
  // A line that AddRegistro turns down is not counted, so QTD_LIN_1 holds only lines that were
  // accepted.
  if (!AddRegistro(std::move(linha))) return false;
  ++FRegistro1990->QTD_LIN_1;
  return true;
}

// The opening line is written whether or not the block has data.
void TBloco_1::WriteRegistro1001() {
  if (!FRegistro1001) return;
  TRegistro1001& r = *FRegistro1001;
  Linha(LFill("1001") + LFill(Ord(r.IND_MOV), 0));
  // With any other indicator the block consists of its opening and closing lines, and records that
  // were filled in under 1001 are left out.
  if (r.IND_MOV != TVAZaIndMov::imComDados) return;
  // The calls follow ascending register codes, from 1010 up to 1980. A new register belongs in the
  // writer that matches its place in that sequence.
  WriteRegistro1010(r);
  WriteExportacoes(r);
  WriteCreditos(r);
  WriteCombustiveis(r);
  WriteUsinas(r);
  WriteEnergia(r);
  WriteCartoesEFormularios(r);
  WriteSubApuracoes(r);
  // The GIAF tables exist only for Pernambuco, from layout "013".
  if (Versao() >= 12 && Bloco_0 && Bloco_0->Registro0000().UF == "PE") WriteGIAF(r);
}

// The number of fields depends on the layout: nine indicators below ordinal 12, twelve at 12 and
// thirteen from 13 on.
void TBloco_1::WriteRegistro1010(TRegistro1001& reg1001) {
  int versao = Versao();
  for (const TRegistro1010& r : reg1001.Registro1010) {
    std::string linha = LFill("1010") + LFill(r.IND_EXP) + LFill(r.IND_CCRF) + LFill(r.IND_COMB) + LFill(r.IND_USINA) +
                        LFill(r.IND_VA) + LFill(r.IND_EE) + LFill(r.IND_CART) + LFill(r.IND_FORM) + LFill(r.IND_AER);
    // Fields are known by their position in the line, so later additions go at the end and the two
    // conditions must stay in this order.
    if (versao >= 12) linha += LFill(r.IND_GIAF1) + LFill(r.IND_GIAF3) + LFill(r.IND_GIAF4);
    if (versao >= 13) linha += LFill(r.IND_REST_RESSARC_COMPL_ICMS);
    if (Linha(std::move(linha))) ++Registro1010Count;
  }
}

void TBloco_1::WriteExportacoes(TRegistro1001& r) {
  // Indexed by the ordinal of TP_CHC. The codes have gaps, so the ordinal cannot be written
  // directly: 3 gives "04", 4 gives "06" and 18 gives "91". The enumeration must keep this order
  // and stay within the 22 entries, 0 to 21.
  static const char* const tp[] = {"01", "02", "03", "04", "06", "07", "08", "09", "10", "11", "12",
                                   "13", "14", "16", "17", "18", "19", "20", "91", "92", "93", "99"};
  for (const TRegistro1100& e : r.Registro1100) {
    if (Linha(LFill("1100") + LFill(Ord(e.IND_DOC), 0) + LFill(e.NRO_DE) + LFill(e.DT_DE) + LFill(Ord(e.NAT_EXP), 0) +
              LFill(e.NRO_RE) + LFill(e.DT_RE) + LFill(e.CHC_EMB) + LFill(e.DT_CHC) + LFill(e.DT_AVB) +
              LFill(tp[Ord(e.TP_CHC)]) + LFill(e.PAIS)))
      ++Registro1100Count;
    // A 1105 line carries no key of its 1100; only its place after that line ties the two
    // together. The children must therefore be written before the next 1100 starts.
    for (const TRegistro1105& d : e.Registro1105) {
      if (Linha(LFill("1105") + LFill(d.COD_MOD) + LFill(d.SERIE) + LFill(d.NUM_DOC) + LFill(d.CHV_NFE) +
                LFill(d.DT_DOC) + LFill(d.COD_ITEM)))
        ++Registro1105Count;
      for (const TRegistro1110& m : d.Registro1110)
        if (Linha(LFill("1110") + LFill(m.COD_PART) + LFill(m.COD_MOD) + LFill(m.SER) + LFill(m.NUM_DOC) +
                  LFill(m.DT_DOC) + LFill(m.CHV_NFE) + LFill(m.NR_MEMO) + DFill(m.QTD, 3) + LFill(m.UNID)))
          ++Registro1110Count;
    }
  }
}

// Writes two independent trees, 1200 with its 1210 entries and 1250 with its 1255 entries.
void TBloco_1::WriteCreditos(TRegistro1001& r) {
  for (const TRegistro1200& c : r.Registro1200) {
    if (Linha(LFill("1200") + LFill(c.COD_AJ_APUR) + LFill(c.SLD_CRED) + LFill(c.CRED_APR) + LFill(c.CRED_RECEB) +
              LFill(c.CRED_UTIL) + LFill(c.SLD_CRED_FIM)))
      ++Registro1200Count;
    for (const TRegistro1210& u : c.Registro1210)
      if (Linha(LFill("1210") + LFill(u.TIPO_UTIL) + LFill(u.NR_DOC) + LFill(u.VL_CRED_UTIL) + LFill(u.CHV_DOCe)))
        ++Registro1210Count;
  }
  // The 1255 lines split the same five amounts by reason code. The 1250 totals are written as they
  // were filled in, not summed from the 1255 entries, so whoever fills them must make them agree.
  for (const TRegistro1250& c : r.Registro1250) {
    if (Linha(LFill("1250") + LFill(c.VL_CREDITO_ICMS_OP) + LFill(c.VL_ICMS_ST_REST) + LFill(c.VL_FCP_ST_REST) +
              LFill(c.VL_ICMS_ST_COMPL) + LFill(c.VL_FCP_ST_COMPL)))
      ++Registro1250Count;
    for (const TRegistro1255& m : c.Registro1255)
      if (Linha(LFill("1255") + LFill(m.COD_MOT_REST_COMPL) + LFill(m.VL_CREDITO_ICMS_OP_MOT) +
                LFill(m.VL_ICMS_ST_REST_MOT) + LFill(m.VL_FCP_ST_REST_MOT) + LFill(m.VL_ICMS_ST_COMPL_MOT) +
                LFill(m.VL_FCP_ST_COMPL_MOT)))
        ++Registro1255Count;
  }
}

void TBloco_1::WriteCombustiveis(TRegistro1001& r) {
  // The eight volume fields shared by 1300 and 1310, in the order both lines need. The generic
  // parameter accepts either record, as long as both keep the same member names.
  auto volumes = [this](const auto& v) {
    return DFill(v.ESTQ_ABERT, 3) + DFill(v.VOL_ENTR, 3) + DFill(v.VOL_DISP, 3) + DFill(v.VOL_SAIDAS, 3) +
           DFill(v.ESTQ_ESCR, 3) + DFill(v.VAL_AJ_PERDA, 3) + DFill(v.VAL_AJ_GANHO, 3) + DFill(v.FECH_FISICO, 3);
  };
  for (const TRegistro1300& c : r.Registro1300) {
    if (Linha(LFill("1300") + LFill(c.COD_ITEM) + LFill(c.DT_FECH) + volumes(c))) ++Registro1300Count;
    // The figures of each tank are written as given; the 1300 line above is not computed from
    // them.
    for (const TRegistro1310& t : c.Registro1310) {
      if (Linha(LFill("1310") + LFill(t.NUM_TANQUE) + volumes(t))) ++Registro1310Count;
      // VAL_FECHA goes out before VAL_ABERT, the reverse of the volumes above, where the opening
      // stock comes first.
      for (const TRegistro1320& b : t.Registro1320)
        if (Linha(LFill("1320") + LFill(b.NUM_BICO) + LFill(b.NR_INTERV) + LFill(b.MOT_INTERV) + LFill(b.NOM_INTERV) +
                  LFill(b.CNPJ_INTERV) + LFill(b.CPF_INTERV) + DFill(b.VAL_FECHA, 3) + DFill(b.VAL_ABERT, 3) +
                  DFill(b.VOL_AFERI, 3) + DFill(b.VOL_VENDAS, 3)))
          ++Registro1320Count;
    }
  }
  // A second tree, separate from the 1300 one. Its 1370 entries name an item and a tank again, and
  // those values are taken from the record without a lookup in 1300 or 1310.
  for (const TRegistro1350& b : r.Registro1350) {
    if (Linha(LFill("1350") + LFill(b.SERIE) + LFill(b.FABRICANTE) + LFill(b.MODELO) + LFill(Ord(b.TIPO_MEDICAO), 0)))
      ++Registro1350Count;
    for (const TRegistro1360& l : b.Registro1360)
      if (Linha(LFill("1360") + LFill(l.NUM_LACRE) + LFill(l.DT_APLICACAO))) ++Registro1360Count;
    for (const TRegistro1370& l : b.Registro1370)
      if (Linha(LFill("1370") + LFill(l.NUM_BICO) + LFill(l.COD_ITEM) + LFill(l.NUM_TANQUE))) ++Registro1370Count;
  }
}

// Writes the 1390 tree and then the flat 1400 list, which has no link to it.
void TBloco_1::WriteUsinas(TRegistro1001& r) {
  const int versao = Versao();
  for (const TRegistro1390& u : r.Registro1390) {
    if (Linha(LFill("1390") + LFill(u.COD_PROD))) ++Registro1390Count;
    for (const TRegistro1391& p : u.Registro1391) {
      std::string l = LFill("1391") + LFill(p.DT_REGISTRO) + LFill(p.QTD_MOID) + LFill(p.ESTQ_INI) +
                      LFill(p.QTD_PRODUZ) + LFill(p.ENT_ANID_HID) + LFill(p.OUTR_ENTR) + LFill(p.PERDA) +
                      LFill(p.CONS) + LFill(p.SAI_ANI_HID) + LFill(p.SAIDAS) + LFill(p.ESTQ_FIN) +
                      LFill(p.ESTQ_INI_MEL) + LFill(p.PROD_DIA_MEL) + LFill(p.UTIL_MEL) + LFill(p.PROD_ALC_MEL) +
                      LFill(p.OBS);
      // The line grows with the layout: 16 fields after the register code, 19 from ordinal 13 and
      // 22 from 17. Since 17 also passes the first test, the last three always follow the three
      // added here.
      if (versao >= 13) l += LFill(p.COD_ITEM) + LFill(p.TP_RESIDUO, 2) + LFill(p.QTD_RESIDUO, 0);
      if (versao >= 17) l += LFill(p.QTD_RESIDUO_DDG, 0) + LFill(p.QTD_RESIDUO_WDG, 0) + LFill(p.QTD_RESIDUO_CANA, 0);
      if (Linha(std::move(l))) ++Registro1391Count;
    }
  }
  for (const TRegistro1400& v : r.Registro1400) {
    // COD_ITEM_IPM takes precedence, and COD_ITEM steps in when it is empty or blank: "  " with
    // "A1 " gives "A1". If both are blank, the line still goes out, with an empty item.
    std::string item = platform::util::Trim(v.COD_ITEM_IPM);
    if (item.empty()) item = platform::util::Trim(v.COD_ITEM);
    if (Linha(LFill("1400") + LFill(item) + LFill(platform::util::Trim(v.MUN)) + LFill(v.VALOR))) ++Registro1400Count;
  }
}

void TBloco_1::WriteEnergia(TRegistro1001& r) {
  for (const TRegistro1500& e : r.Registro1500) {
    // Two-phase and three-phase connections are picked out by name; any other value falls to "1".
    std::string ligacao = e.TP_LIGACAO == TVAZaTpLigacao::tlBifasico    ? "2"
                          : e.TP_LIGACAO == TVAZaTpLigacao::tlTrifasico ? "3"
                                                                        : "1";
    // The COD_CONS codes start at 1 while the ordinal starts at 0, hence the + 1: the first
    // enumerator is written as 1. COD_SIT and COD_GRUPO_TENSAO go through conversion functions
    // instead of their ordinals.
    if (Linha(LFill("1500") + LFill(e.IND_OPER) + LFill(e.IND_EMIT) + LFill(e.COD_PART) + LFill(e.COD_MOD) +
              LFill(CodSitToStr(e.COD_SIT)) + LFill(e.SER) + LFill(e.SUB) + LFill(Ord(e.COD_CONS) + 1, 2) +
              LFill(e.NUM_DOC) + LFill(e.DT_DOC) + LFill(e.DT_E_S) + LFill(e.VL_DOC) + LFill(e.VL_DESC) +
              LFill(e.VL_FORN) + LFill(e.VL_SERV_NT) + LFill(e.VL_TERC) + LFill(e.VL_DA) + LFill(e.VL_BC_ICMS) +
              LFill(e.VL_ICMS) + LFill(e.VL_BC_ICMS_ST) + LFill(e.VL_ICMS_ST) + LFill(e.COD_INF) + LFill(e.VL_PIS) +
              LFill(e.VL_COFINS) + LFill(ligacao) + LFill(GrupoTensaoToStr(e.COD_GRUPO_TENSAO))))
      ++Registro1500Count;
    // Here IND_REC is written as its plain ordinal, so the order of its enumerators is part of the
    // file format.
    for (const TRegistro1510& i : e.Registro1510)
      if (Linha(LFill("1510") + LFill(i.NUM_ITEM) + LFill(i.COD_ITEM) + LFill(i.COD_CLASS) + DFill(i.QTD, 3) +
                LFill(i.UNID) + LFill(i.VL_ITEM) + LFill(i.VL_DESC) + LFill(i.CST_ICMS, 3) + LFill(i.CFOP, 4) +
                LFill(i.VL_BC_ICMS) + LFill(i.ALIQ_ICMS) + LFill(i.VL_ICMS) + LFill(i.VL_BC_ICMS_ST) +
                LFill(i.ALIQ_ST) + LFill(i.VL_ICMS_ST) + LFill(Ord(i.IND_REC), 0) + LFill(i.COD_PART) +
                LFill(i.VL_PIS) + LFill(i.VL_COFINS) + LFill(i.COD_CTA)))
        ++Registro1510Count;
  }
}

void TBloco_1::WriteCartoesEFormularios(TRegistro1001& r) {
  // 1600 and 1601 are each written whenever their list has entries. No layout test chooses between
  // them, so the choice lies with whoever fills the lists.
  for (const TRegistro1600& c : r.Registro1600)
    if (Linha(LFill("1600") + LFill(c.COD_PART) + LFill(c.TOT_CREDITO) + LFill(c.TOT_DEBITO))) ++Registro1600Count;
  for (const TRegistro1601& c : r.Registro1601)
    if (Linha(LFill("1601") + LFill(c.COD_PART_IP) + LFill(c.COD_PART_IT) + LFill(c.TOT_VS) + LFill(c.TOT_ISS) +
              LFill(c.TOT_OUTROS)))
      ++Registro1601Count;
  for (const TRegistro1700& f : r.Registro1700) {
    // The three numbers are tested before their line is built, and each message quotes the value
    // that failed.
    Check(SoDigitos(f.NUM_DOC_INI), "(1-1700) Documento Fiscal: Numeração incorreta \"%s\" para Documento Inicial", {f.NUM_DOC_INI});
    Check(SoDigitos(f.NUM_DOC_FIN), "(1-1700) Documento Fiscal: Numeração incorreta \"%s\" para Documento Final", {f.NUM_DOC_FIN});
    Check(SoDigitos(f.NUM_AUT), "(1-1700) Documento Fiscal: Numeração incorreta \"%s\" para Número Autorização", {f.NUM_AUT});
    if (Linha(LFill("1700") + LFill(Ord(f.COD_DISP), 2) + LFill(f.COD_MOD, 2) + LFill(f.SER, 4) + LFill(f.SUB, 3) +
              LFill(f.NUM_DOC_INI, 12) + LFill(f.NUM_DOC_FIN, 12) + LFill(f.NUM_AUT, 60)))
      ++Registro1700Count;
    // Cancelled ranges inside the 1700 just written. Their numbers get the same digit test, with
    // messages that name 1710 so that the two levels can be told apart.
    for (const TRegistro1710& c : f.Registro1710) {
      Check(SoDigitos(c.NUM_DOC_INI), "(1-1710) Documento Fiscal Cancelado: Numeração incorreta \"%s\" para Documento Inicial",
            {c.NUM_DOC_INI});
      Check(SoDigitos(c.NUM_DOC_FIN), "(1-1710) Documento Fiscal Cancelado: Numeração incorreta \"%s\" para Documento Final",
            {c.NUM_DOC_FIN});
      if (Linha(LFill("1710") + LFill(c.NUM_DOC_INI, 12) + LFill(c.NUM_DOC_FIN, 12))) ++Registro1710Count;
    }
  }
  for (const TRegistro1800& a : r.Registro1800) {
    // Gives the nine values of a 1800 line identical formatting arguments. IND_RAT passes through
    // it too and so is formatted like the amounts.
    auto v = [this](Currency c) { return LFill(c, 0, 2, true); };
    if (Linha(LFill("1800") + v(a.VL_CARGA) + v(a.VL_PASS) + v(a.VL_FAT) + v(a.IND_RAT) + v(a.VL_ICMS_ANT) +
              v(a.VL_BC_ICMS) + v(a.VL_ICMS_APUR) + v(a.VL_BC_ICMS_APUR) + v(a.VL_DIF)))
      ++Registro1800Count;
  }
}

// The deepest tree of the block, five levels from 1900 down to 1922 and 1923. A 1920 with two 1921
// entries, the first holding one 1922, and one 1925 gives the sequence 1920, 1921, 1922, 1921,
// 1925.
void TBloco_1::WriteSubApuracoes(TRegistro1001& r) {
  for (const TRegistro1900& s : r.Registro1900) {
    if (Linha(LFill("1900") + LFill(s.IND_APUR_ICMS, 1) + LFill(s.DESCR_COMPL_OUT_APUR))) ++Registro1900Count;
    for (const TRegistro1910& p : s.Registro1910) {
      if (Linha(LFill("1910") + LFill(p.DT_INI) + LFill(p.DT_FIN))) ++Registro1910Count;
      for (const TRegistro1920& a : p.Registro1920) {
        // The twelve totals are copied from the record; none is worked out from the 1921
        // adjustments below.
        if (Linha(LFill("1920") + LFill(a.VL_TOT_TRANSF_DEBITOS_OA) + LFill(a.VL_TOT_AJ_DEBITOS_OA) +
                  LFill(a.VL_ESTORNOS_CRED_OA) + LFill(a.VL_TOT_TRANSF_CREDITOS_OA) + LFill(a.VL_TOT_AJ_CREDITOS_OA) +
                  LFill(a.VL_ESTORNOS_DEB_OA) + LFill(a.VL_SLD_CREDOR_ANT_OA) + LFill(a.VL_SLD_APURADO_OA) +
                  LFill(a.VL_TOT_DED) + LFill(a.VL_ICMS_RECOLHER_OA) + LFill(a.VL_SLD_CREDOR_TRANSP_OA) +
                  LFill(a.DEB_ESP_OA)))
          ++Registro1920Count;
        for (const TRegistro1921& j : a.Registro1921) {
          if (Linha(LFill("1921") + LFill(j.COD_AJ_APUR) + LFill(j.DESCR_COMPL_AJ) + LFill(j.VL_AJ_APUR)))
            ++Registro1921Count;
          // Written inside the loop over 1921, so each supporting document follows the adjustment
          // it explains and precedes the next one.
          for (const TRegistro1922& d : j.Registro1922)
            if (Linha(LFill("1922") + LFill(d.NUM_DA) + LFill(d.NUM_PROC) + LFill(d.IND_PROC) + LFill(d.PROC) +
                      LFill(d.TXT_COMPL)))
              ++Registro1922Count;
          for (const TRegistro1923& d : j.Registro1923)
            if (Linha(LFill("1923") + LFill(d.COD_PART) + LFill(d.COD_MOD) + LFill(d.SER) + LFill(d.SUB) +
                      LFill(d.NUM_DOC) + LFill(d.DT_DOC) + LFill(d.COD_ITEM) + LFill(d.VL_AJ_ITEM) + LFill(d.CHV_DOCe)))
              ++Registro1923Count;
        }
        // Comes after the whole 1921 loop, because these entries belong to the 1920 and not to one
        // of its adjustments.
        for (const TRegistro1925& i : a.Registro1925)
          if (Linha(LFill("1925") + LFill(i.COD_INF_ADIC) + LFill(i.VL_INF_ADIC) + LFill(i.DESCR_COMPL_AJ)))
            ++Registro1925Count;
        for (const TRegistro1926& o : a.Registro1926)
          if (Linha(LFill("1926") + LFill(o.COD_OR) + LFill(o.VL_OR) + LFill(o.DT_VCTO) + LFill(o.COD_REC) +
                    LFill(o.NUM_PROC) + LFill(o.IND_PROC) + LFill(o.PROC) + LFill(o.TXT_COMPL) + LFill(o.MES_REF)))
            ++Registro1926Count;
      }
    }
  }
}

// Makes no test of state or layout itself: it depends on WriteRegistro1001 to call it only when
// both apply.
void TBloco_1::WriteGIAF(TRegistro1001& r) {
  for (const TRegistro1960& g : r.Registro1960)
    if (Linha(LFill("1960") + LFill(g.IND_AP) + LFill(g.G1_01) + LFill(g.G1_02) + LFill(g.G1_03) + LFill(g.G1_04) +
              LFill(g.G1_05) + LFill(g.G1_06) + LFill(g.G1_07) + LFill(g.G1_08) + LFill(g.G1_09) + LFill(g.G1_10) +
              LFill(g.G1_11)))
      ++Registro1960Count;
  // G3_T stands between G3_07 and G3_08 in the line, so the fields do not run in plain numeric
  // order.
  for (const TRegistro1970& g : r.Registro1970) {
    if (Linha(LFill("1970") + LFill(g.IND_AP) + LFill(g.G3_01) + LFill(g.G3_02) + LFill(g.G3_03) + LFill(g.G3_04) +
              LFill(g.G3_05) + LFill(g.G3_06) + LFill(g.G3_07) + LFill(g.G3_T) + LFill(g.G3_08) + LFill(g.G3_09)))
      ++Registro1970Count;
    // Continues the G3 numbering with 10 to 12, repeated for each ALIQ_IMP_BASE under its 1970.
    for (const TRegistro1975& a : g.Registro1975)
      if (Linha(LFill("1975") + LFill(a.ALIQ_IMP_BASE) + LFill(a.G3_10) + LFill(a.G3_11) + LFill(a.G3_12)))
        ++Registro1975Count;
  }
  for (const TRegistro1980& g : r.Registro1980)
    if (Linha(LFill("1980") + LFill(g.IND_AP) + LFill(g.G4_01) + LFill(g.G4_02) + LFill(g.G4_03) + LFill(g.G4_04) +
              LFill(g.G4_05) + LFill(g.G4_06) + LFill(g.G4_07) + LFill(g.G4_08) + LFill(g.G4_09) + LFill(g.G4_10) +
              LFill(g.G4_11) + LFill(g.G4_12)))
      ++Registro1980Count;
}

// Must be the last write of the block, and be called once: a second call would add another closing
// line and count it as well.
void TBloco_1::WriteRegistro1990() {
  if (!FRegistro1990) return;
  // The closing line counts itself, so the total goes up before the text is built. With one 1001
  // and two 1010 lines the total is 3, becomes 4, and the line shows 4. Linha would raise it only
  // after the text was fixed.
  ++FRegistro1990->QTD_LIN_1;
  // If the line is turned down, the early increment is taken back, so the total again equals the
  // lines accepted.
  if (!AddRegistro(LFill("1990") + LFill(FRegistro1990->QTD_LIN_1, 0))) --FRegistro1990->QTD_LIN_1;
}

}  // namespace sped
