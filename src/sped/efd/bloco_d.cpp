/*
 * Turns the block D records held in memory into text lines, one per record, walking from parent to
 * child so that children follow their parent. CriaRegistros has to run first, since it builds the
 * D001 tree and the D990 closing record and zeroes the counters. WriteRegistroD001 then starts the
 * walk, and its sections pass their lines through Linha, which keeps the running total of lines.
 * WriteRegistroD990 comes last because it prints that total. Contagens reports how many lines of
 * each record type were accepted. The layout depends on the start of the period, on the layout
 * version and on the profile held in Bloco_0.
 */
#include "sped/efd/bloco_d.h"

#include "platform/util/text/text.h"

namespace sped {

namespace {
// Zero-padded to `largura` digits; a longer number keeps all its digits.
std::string Zeros(int n, size_t largura) {
  // Text is needed here because leading zeros would be lost in a number. With width 3, 7 gives
  // "007", while 1234 stays "1234".
  std::string s = std::to_string(n);
  // The size test must guard the subtraction: both sides are unsigned, so a text longer than the
  // width would wrap round to a huge count of zeros.
  return s.size() < largura ? std::string(largura - s.size(), '0') + s : s;
}
// Four situations count as having no amounts. D100 and D500 hand the result to LFill as its last
// argument, which decides how a zero amount is printed; any other situation gives false.
bool SituacaoSemValores(TVAZaCodSit sit) {
  return sit == TVAZaCodSit::sdCancelado || sit == TVAZaCodSit::sdCanceladoExtemp ||
         sit == TVAZaCodSit::sdDoctoDenegado || sit == TVAZaCodSit::sdDoctoNumInutilizada;
}
}  // namespace

// Keeps the code without punctuation, so "5.353" and "5-353" are both stored as "5353". Only the
// listed characters are dropped; length and digits are not checked.
void TRegistroD190::SetCFOP(const std::string& Value) {
  // The comparison is with the stored, already stripped text, so "5.353" set twice goes through
  // the loop both times and ends with the same result.
  if (Value == FCFOP) return;
  std::string v;
  // The result is built in a separate string, so the old code stays whole until the move replaces
  // it.
  for (char c : Value)
    if (std::string_view(" (),-./").find(c) == std::string_view::npos) v += c;
  FCFOP = std::move(v);
}

// Starts a fresh block. Calling it again destroys the earlier D001 and D990 with what they hold,
// and counting restarts from zero.
void TBloco_D::CriaRegistros() {
  FRegistroD001 = std::make_unique<TRegistroD001>();
  FRegistroD990 = std::make_unique<TRegistroD990>();
  // A new record type needs its counter both here and in Contagens. Left out here, it would carry
  // the previous run's count into the next one.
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

// Drops the records but leaves the counters alone, so Contagens can still be read afterwards.
// WriteRegistroD001 and WriteRegistroD990 then return without writing.
void TBloco_D::LiberaRegistros() {
  FRegistroD001.reset();
  FRegistroD990.reset();
}

// Pairs each record code with its counter, in ascending code order. Types that were not written
// appear with 0, and D001 and D990 are not in the list although their lines do count in the block
// total.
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

// The new record hangs on the D100 added last, so a D100 must be added before its D190 children.
// The reference points into that parent's list, for the caller to fill in.
TRegistroD190& TBloco_D::RegistroD190New() {
  return UltimoDe(RegistroD001().RegistroD100, "D190", "D100").RegistroD190.New();
}

// Sends one line on and reports whether it was accepted. Callers raise their own record counter
// only on true, so the counters and the block total leave out the same refused lines.
// FRegistroD990 must exist, because it is used without a test.
bool TBloco_D::Linha(std::string linha, const TWriteRegistroEvent* hook) {
  if (!AddRegistro(std::move(linha), hook)) return false;
  ++FRegistroD990->QTD_LIN_D;
  return true;
}

// Gives the freight code for the period being written. Two values have fixed codes and leave
// early, so the tables serve only the rest.
std::string TBloco_D::IndFrt(TVAZaIndFrt v) const {
  if (v == TVAZaIndFrt::tfNenhum) return "";
  if (v == TVAZaIndFrt::tfSemCobrancaFrete) return "9";
  // The codes were renumbered for periods from July 2012.
  static const char* const novo[] = {"0", "1", "2", "0", "1"};
  // Both tables are indexed by the ordinal of the enum, so reordering TVAZaIndFrt would silently
  // change the codes. Ordinal 0 gives "1" for a period starting in June 2012 and "0" for one
  // starting in July 2012.
  static const char* const antigo[] = {"1", "2", "0", "1", "2"};
  return IniciaEmOuApos(2012, 7, 1) ? novo[Ord(v)] : antigo[Ord(v)];
}

// Writes the opening line and then the sections in ascending record order. The order of the calls
// is the order of the output, so a new section belongs at its numeric place.
void TBloco_D::WriteRegistroD001() {
  if (!FRegistroD001) return;
  TRegistroD001& d001 = *FRegistroD001;
  Linha(LFill("D001") + LFill(Ord(d001.IND_MOV), 0));
  // Without movement the block has just its opening line here, even if the lists below D001 hold
  // records.
  if (d001.IND_MOV != TVAZaIndMov::imComDados) return;
  WriteRegistroD100(d001);
  WriteRegistroD300(d001);
  WriteRegistroD350(d001);
  WriteRegistroD400(d001);
  WriteRegistroD500(d001);
  WriteRegistroD600(d001);
  WriteRegistroD695(d001);
  WriteRegistroD700(d001);
  WriteRegistroD750(d001);
}

// D301 and D310 are siblings under D300: the cancelled numbers of one document range come first,
// then its split by municipality.
void TBloco_D::WriteRegistroD300(TRegistroD001& d001) {
  for (const TRegistroD300& r : d001.RegistroD300) {
    if (Linha(LFill("D300") + LFill(r.COD_MOD) + LFill(r.SER) + LFill(r.SUB) + LFill(r.NUM_DOC_INI) +
              LFill(r.NUM_DOC_FIN) + LFill(r.CST_ICMS) + LFill(r.CFOP) + LFill(r.ALIQ_ICMS) + LFill(r.DT_DOC) +
              LFill(r.VL_OPR) + LFill(r.VL_DESC) + LFill(r.VL_SERV) + LFill(r.VL_SEG) + LFill(r.VL_OUT_DESP) +
              LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_RED_BC) + LFill(r.COD_OBS) + LFill(r.COD_CTA)))
      ++RegistroD300Count;
    for (const TRegistroD301& c : r.RegistroD301)
      if (Linha(LFill("D301") + LFill(c.NUM_DOC_CANC))) ++RegistroD301Count;
    for (const TRegistroD310& m : r.RegistroD310)
      if (Linha(LFill("D310") + LFill(m.COD_MUN_ORIG) + LFill(m.VL_SERV) + LFill(m.VL_BC_ICMS) + LFill(m.VL_ICMS)))
        ++RegistroD310Count;
  }
}

// Four levels deep: D350 holds D355, which holds D360, D365 and D390, and D370 sits below D365.
// The D370 lines must come out inside the D365 loop, or they would follow the wrong totalizer.
void TBloco_D::WriteRegistroD350(TRegistroD001& d001) {
  for (const TRegistroD350& r : d001.RegistroD350) {
    if (Linha(LFill("D350") + LFill(r.COD_MOD) + LFill(r.ECF_MOD) + LFill(r.ECF_FAB) + LFill(r.ECF_CX)))
      ++RegistroD350Count;
    for (const TRegistroD355& z : r.RegistroD355) {
      // The counters go through Zeros to get a fixed width: CRO 12 becomes "012" and CRZ 345
      // becomes "000345".
      if (Linha(LFill("D355") + LFill(z.DT_DOC) + LFill(Zeros(z.CRO, 3)) + LFill(Zeros(z.CRZ, 6)) +
                LFill(Zeros(z.NUM_COO_FIN, 6)) + LFill(z.GT_FIN) + LFill(z.VL_BRT)))
        ++RegistroD355Count;
      for (const TRegistroD360& p : z.RegistroD360)
        if (Linha(LFill("D360") + LFill(p.VL_PIS) + LFill(p.VL_COFINS))) ++RegistroD360Count;
      for (const TRegistroD365& t : z.RegistroD365) {
        if (Linha(LFill("D365") + LFill(t.COD_TOT_PAR) + LFill(t.VLR_ACUM_TOT) + LFill(t.NR_TOT) +
                  LFill(t.DESCR_NR_TOT)))
          ++RegistroD365Count;
        for (const TRegistroD370& m : t.RegistroD370)
          if (Linha(LFill("D370") + LFill(m.COD_MUN_ORIG) + LFill(m.VL_SERV) + LFill(m.QTD_BILH, 0) +
                    LFill(m.VL_BC_ICMS) + LFill(m.VL_ICMS)))
            ++RegistroD370Count;
      }
      for (const TRegistroD390& a : z.RegistroD390)
        if (Linha(LFill("D390") + LFill(a.CST_ICMS) + LFill(a.CFOP) + LFill(a.ALIQ_ICMS) + LFill(a.VL_OPR) +
                  LFill(a.VL_BC_ISSQN) + LFill(a.ALIQ_ISSQN) + LFill(a.VL_ISSQN) + LFill(a.VL_BC_ICMS) +
                  LFill(a.VL_ICMS) + LFill(a.COD_OBS)))
          ++RegistroD390Count;
    }
  }
}

// D411 belongs to one D410 and is written inside its loop, while D420 belongs to the D400 and
// waits until the last D410 is done.
void TBloco_D::WriteRegistroD400(TRegistroD001& d001) {
  for (const TRegistroD400& r : d001.RegistroD400) {
    if (Linha(LFill("D400") + LFill(r.COD_PART) + LFill(r.COD_MOD) + LFill(CodSitToStr(r.COD_SIT)) + LFill(r.SER) +
              LFill(r.SUB) + LFill(r.NUM_DOC) + LFill(r.DT_DOC) + LFill(r.VL_DOC) + LFill(r.VL_DESC) +
              LFill(r.VL_SERV) + LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_PIS) + LFill(r.VL_COFINS) +
              LFill(r.COD_CTA)))
      ++RegistroD400Count;
    for (const TRegistroD410& s : r.RegistroD410) {
      if (Linha(LFill("D410") + LFill(s.COD_MOD) + LFill(s.SER) + LFill(s.SUB) + LFill(s.NUM_DOC_INI) +
                LFill(s.NUM_DOC_FIN) + LFill(s.DT_DOC) + LFill(s.CST_ICMS) + LFill(s.CFOP) + LFill(s.ALIQ_ICMS) +
                LFill(s.VL_OPR) + LFill(s.VL_DESC) + LFill(s.VL_SERV) + LFill(s.VL_BC_ICMS) + LFill(s.VL_ICMS)))
        ++RegistroD410Count;
      for (const TRegistroD411& c : s.RegistroD411)
        if (Linha(LFill("D411") + LFill(c.NUM_DOC_CANC))) ++RegistroD411Count;
    }
    for (const TRegistroD420& m : r.RegistroD420)
      if (Linha(LFill("D420") + LFill(m.COD_MUN_ORIG) + LFill(m.VL_SERV) + LFill(m.VL_BC_ICMS) + LFill(m.VL_ICMS)))
        ++RegistroD420Count;
  }
}

// Builds the fields after the record code, so the caller adds "D590" or "D696" in front. A change
// to the columns here alters both records.
std::string TBloco_D::Analise(const TRegistroD590& r) const {
  return LFill(r.CST_ICMS, 3) + LFill(r.CFOP, 4) + LFill(r.ALIQ_ICMS, 6, 2) + LFill(r.VL_OPR) + LFill(r.VL_BC_ICMS) +
         LFill(r.VL_ICMS) + LFill(r.VL_BC_ICMS_UF) + LFill(r.VL_ICMS_UF) + LFill(r.VL_RED_BC) + LFill(r.COD_OBS);
}

void TBloco_D::WriteRegistroD500(TRegistroD001& d001) {
  // These tables turn an enum ordinal into the printed code. They are needed because the last code
  // jumps to 9: ordinal 6 of IND_REC prints 9, and so does ordinal 5 of IND_SERV.
  static const int receita[] = {0, 1, 2, 3, 4, 5, 9};
  static const int servico[] = {0, 1, 2, 3, 4, 9};
  for (const TRegistroD500& r : d001.RegistroD500) {
    const bool vazio = SituacaoSemValores(r.COD_SIT);
    std::string l = LFill("D500") + LFill(Ord(r.IND_OPER), 0) + LFill(Ord(r.IND_EMIT), 0) + LFill(r.COD_PART) +
                    LFill(r.COD_MOD) + LFill(CodSitToStr(r.COD_SIT)) + LFill(r.SER) + LFill(r.SUB) + LFill(r.NUM_DOC) +
                    LFill(r.DT_DOC) + LFill(r.DT_A_P);
    // These eight amounts share the same format and the same flag for zeros. Their order in the
    // list is the column order of the line.
    for (Currency v : {r.VL_DOC, r.VL_DESC, r.VL_SERV, r.VL_SERV_NT, r.VL_TERC, r.VL_DA, r.VL_BC_ICMS, r.VL_ICMS})
      l += LFill(v, 0, 2, vazio);
    // PIS and COFINS pass true whatever the situation, unlike the amounts above. A subscriber type
    // of assNenhum gives an empty field in place of its ordinal.
    l += LFill(r.COD_INF) + LFill(r.VL_PIS, 0, 2, true) + LFill(r.VL_COFINS, 0, 2, true) + LFill(r.COD_CTA) +
         (r.TP_ASSINANTE == TVAZaTpAssinante::assNenhum ? LFill("") : LFill(Ord(r.TP_ASSINANTE), 0));
    if (Linha(std::move(l))) ++RegistroD500Count;
    // This hook point and the one after the items are reached once per D500, even when it has no
    // D510.
    LinhaDeGancho(OnBeforeWriteRegistroD510);
    for (const TRegistroD510& i : r.RegistroD510)
      if (Linha(LFill("D510") + LFill(i.NUM_ITEM) + LFill(i.COD_ITEM) + LFill(i.COD_CLASS) + DFill(i.QTD, 3) +
                    LFill(i.UNID) + LFill(i.VL_ITEM) + LFill(i.VL_DESC) + LFill(i.CST_ICMS, 3) + LFill(i.CFOP, 4) +
                    LFill(i.VL_BC_ICMS) + LFill(i.ALIQ_ICMS) + LFill(i.VL_ICMS) + LFill(i.VL_BC_ICMS_UF) +
                    LFill(i.VL_ICMS_UF) + LFill(receita[Ord(i.IND_REC)], 0) + LFill(i.COD_PART) + LFill(i.VL_PIS) +
                    LFill(i.VL_COFINS) + LFill(i.COD_CTA),
                &OnWriteRegistroD510))
        ++RegistroD510Count;
    LinhaDeGancho(OnAfterWriteRegistroD510);
    for (const TRegistroD530& t : r.RegistroD530)
      if (Linha(LFill("D530") + LFill(servico[Ord(t.IND_SERV)], 0) + LFill(t.DT_INI_SERV) + LFill(t.DT_FIN_SERV) +
                LFill(t.PER_FISCAL) + LFill(t.COD_AREA) + LFill(t.TERMINAL)))
        ++RegistroD530Count;
    for (const TRegistroD590& a : r.RegistroD590)
      if (Linha(LFill("D590") + Analise(a))) ++RegistroD590Count;
  }
}

// Throws when records exist and the profile is A. An empty list passes, and so does a missing
// Bloco_0, since the profile is then unknown.
void TBloco_D::RecusaNoPerfilA(bool vazia, const char* registro) const {
  if (vazia || !Bloco_0 || Bloco_0->Registro0000().IND_PERFIL != TVAZaIndPerfil::pfPerfilA) return;
  throw EVAZaSPEDFiscalException(std::string("O Registro") + registro +
                                 ", não deve ser gerado em movimentações de entrada nem saída, no PerfilA");
}

void TBloco_D::WriteRegistroD600(TRegistroD001& d001) {
  // Checked before the loop, so under profile A the exception comes before a D600 line is written.
  // Lines from earlier sections have already gone out by then.
  RecusaNoPerfilA(d001.RegistroD600.Empty(), "D600");
  for (const TRegistroD600& r : d001.RegistroD600) {
    if (Linha(LFill("D600"))) ++RegistroD600Count;
    RecusaNoPerfilA(r.RegistroD610.Empty(), "D610");
    for (int i = 0; i < r.RegistroD610.Count(); ++i)
      if (Linha(LFill("D610"))) ++RegistroD610Count;
    RecusaNoPerfilA(r.RegistroD690.Empty(), "D690");
    for (int i = 0; i < r.RegistroD690.Count(); ++i)
      if (Linha(LFill("D690"))) ++RegistroD690Count;
  }
}

void TBloco_D::WriteRegistroD695(TRegistroD001& d001) {
  for (const TRegistroD695& r : d001.RegistroD695) {
    // Order numbers are padded to nine digits, so 1500 is printed as "000001500".
    if (Linha(LFill("D695") + LFill(r.COD_MOD) + LFill(r.SER) + LFill(Zeros(r.NRO_ORD_INI, 9)) +
              LFill(Zeros(r.NRO_ORD_FIN, 9)) + LFill(r.DT_DOC_INI) + LFill(r.DT_DOC_FIN) + LFill(r.NOM_MEST) +
              LFill(r.CHV_COD_DIG)))
      ++RegistroD695Count;
    for (const TRegistroD696& a : r.RegistroD696) {
      // D696 has the same columns as D590 and reuses that overload of Analise; its D697 lines per
      // state follow directly.
      if (Linha(LFill("D696") + Analise(a))) ++RegistroD696Count;
      for (const TRegistroD697& u : a.RegistroD697)
        if (Linha(LFill("D697") + LFill(u.UF, 2) + LFill(u.VL_BC_ICMS) + LFill(u.VL_ICMS))) ++RegistroD697Count;
    }
  }
}

// Differs from the D590 version in having no VL_BC_ICMS_UF and VL_ICMS_UF columns, so the
// overloads are not interchangeable.
std::string TBloco_D::Analise(const TRegistroD730& r) const {
  return LFill(r.CST_ICMS, 3) + LFill(r.CFOP, 4) + LFill(r.ALIQ_ICMS, 6, 2) + LFill(r.VL_OPR) + LFill(r.VL_BC_ICMS) +
         LFill(r.VL_ICMS) + LFill(r.VL_RED_BC) + LFill(r.COD_OBS);
}

std::string TBloco_D::Analise(const TRegistroD760& r) const {
  return LFill(r.CST_ICMS, 3) + LFill(r.CFOP, 4) + LFill(r.ALIQ_ICMS, 6, 2) + LFill(r.VL_OPR) + LFill(r.VL_BC_ICMS) +
         LFill(r.VL_ICMS) + LFill(r.VL_RED_BC) + LFill(r.COD_OBS);
}

// Needs Bloco_0 for the layout version. With no Bloco_0 or an older layout it returns before
// writing and leaves the list as it was.
void TBloco_D::WriteRegistroD700(TRegistroD001& d001) {
  // The electronic communication invoice exists from layout "017".
  if (!Bloco_0 || Bloco_0->Registro0000().COD_VER < TVAZaVersaoLeiauteSPEDFiscal::vlVersao116) return;
  for (const TRegistroD700& r : d001.RegistroD700) {
    // Converted once, because the same text is checked, quoted in the message and printed.
    const std::string sit = CodSitToStr(r.COD_SIT);
    Check(platform::util::SameText(r.COD_MOD, "62"),
          "Registro D700: O código do modelo \"%s\" não está na lista de valores válidos \"%s\"!", {r.COD_MOD, "[62]"});
    // Both checks come before the line is built. This one accepts just "00" and "08", a narrower
    // set than the situations handled for D100 and D500.
    Check(sit == "00" || sit == "08",
          "Registro D700: O código da situação do documento fiscal \"%s\" não está na lista de valores válidos \"%s\"!",
          {sit, "[00, 08]"});
    if (Linha(LFill("D700") + LFill(IndOperToStr(r.IND_OPER)) + LFill(IndEmitToStr(r.IND_EMIT)) + LFill(r.COD_PART) +
              LFill(r.COD_MOD, 2) + LFill(sit) + LFill(r.SER) + LFill(r.NUM_DOC, 9) + LFill(r.DT_DOC) +
              LFill(r.DT_E_S) + LFill(r.VL_DOC) + LFill(r.VL_DESC) + LFill(r.VL_SERV) + LFill(r.VL_SERV_NT) +
              LFill(r.VL_TERC) + LFill(r.VL_DA) + LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) + LFill(r.COD_INF) +
              LFill(r.VL_PIS, 0, 2, true) + LFill(r.VL_COFINS, 0, 2, true) + LFill(r.CHV_DOCe) +
              LFill(FinEmissaoFatEletToStr(r.FIN_DOCe)) + LFill(TipoFaturamentoDOCeToStr(r.TIP_FAT)) +
              LFill(r.COD_MOD_DOC_REF) + LFill(r.CHV_DOCe_REF) + LFill(r.HASH_DOC_REF) + LFill(r.SER_DOC_REF) +
              LFill(r.NUM_DOC_REF) + LFill(r.MES_DOC_REF) + LFill(r.COD_MUN_DEST)))
      ++RegistroD700Count;
    // Each D730 is followed by its own D731 lines, and the D735 group starts only after the last
    // D730.
    for (const TRegistroD730& a : r.RegistroD730) {
      if (Linha(LFill("D730") + Analise(a))) ++RegistroD730Count;
      for (const TRegistroD731& f : a.RegistroD731)
        if (Linha(LFill("D731") + LFill(f.VL_FCP_OP))) ++RegistroD731Count;
    }
    for (const TRegistroD735& o : r.RegistroD735) {
      if (Linha(LFill("D735") + LFill(o.COD_OBS) + LFill(o.TXT_COMPL))) ++RegistroD735Count;
      for (const TRegistroD737& j : o.RegistroD737)
        if (Linha(LFill("D737") + LFill(j.COD_AJ) + LFill(j.DESCR_COMPL_AJ) + LFill(j.COD_ITEM) + LFill(j.VL_BC_ICMS) +
                  LFill(j.ALIQ_ICMS, 6, 2) + LFill(j.VL_ICMS) + LFill(j.VL_OUTROS)))
          ++RegistroD737Count;
    }
  }
  // The records are dropped once written, so a second call adds no D700 lines. Anything that needs
  // them must read them before this point; the counters keep their values.
  d001.RegistroD700.Clear();
}

// Follows the same version rule as D700 and also empties its list at the end, but runs no checks
// on model or situation.
void TBloco_D::WriteRegistroD750(TRegistroD001& d001) {
  if (!Bloco_0 || Bloco_0->Registro0000().COD_VER < TVAZaVersaoLeiauteSPEDFiscal::vlVersao116) return;
  for (const TRegistroD750& r : d001.RegistroD750) {
    if (Linha(LFill("D750") + LFill(r.COD_MOD, 2) + LFill(r.SER) + LFill(r.DT_DOC) + LFill(r.QTD_CONS) +
              LFill(IndFormaPagtoToStr(r.IND_PREPAGO)) + LFill(r.VL_DOC) + LFill(r.VL_SERV) + LFill(r.VL_SERV_NT) +
              LFill(r.VL_TERC) + LFill(r.VL_DESC) + LFill(r.VL_DA) + LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) +
              LFill(r.VL_PIS, 0, 2, true) + LFill(r.VL_COFINS, 0, 2, true)))
      ++RegistroD750Count;
    for (const TRegistroD760& a : r.RegistroD760) {
      if (Linha(LFill("D760") + Analise(a))) ++RegistroD760Count;
      for (const TRegistroD761& f : a.RegistroD761)
        if (Linha(LFill("D761") + LFill(f.VL_FCP_OP))) ++RegistroD761Count;
    }
  }
  d001.RegistroD750.Clear();
}

// Writes each D100 followed at once by its children, because WriteFilhosD100 runs inside the loop.
// The two hook points surround the whole group, not each document.
void TBloco_D::WriteRegistroD100(TRegistroD001& d001) {
  LinhaDeGancho(OnBeforeWriteRegistroD100);
  // The period is the same for the whole block, so this is worked out once. Periods starting in
  // 2018 or later get two more fields at the end; one starting in December 2017 ends at COD_CTA.
  const bool municipios = IniciaEmOuApos(2018, 1, 1);
  for (TRegistroD100& r : d001.RegistroD100) {
    const std::string sit = CodSitToStr(r.COD_SIT);
    // Cancelled, denied and voided documents leave zero amounts empty.
    const bool vazio = SituacaoSemValores(r.COD_SIT);
    // Situation "05" leaves the key field empty even when CHV_CTE is filled; the field itself
    // stays, so later columns do not shift.
    std::string linha = LFill("D100") + LFill(Ord(r.IND_OPER), 0) + LFill(Ord(r.IND_EMIT), 0) + LFill(r.COD_PART) +
                        LFill(r.COD_MOD) + LFill(sit) + LFill(r.SER) + LFill(r.SUB) + LFill(r.NUM_DOC) +
                        LFill(sit == "05" ? std::string() : r.CHV_CTE) + LFill(r.DT_DOC) + LFill(r.DT_A_P) +
                        LFill(r.TP_CT_e) + LFill(r.CHV_CTE_REF) + LFill(r.VL_DOC, 0, 2, vazio) +
                        LFill(r.VL_DESC, 0, 2, vazio) + LFill(IndFrt(r.IND_FRT)) + LFill(r.VL_SERV, 0, 2, vazio) +
                        LFill(r.VL_BC_ICMS, 0, 2, vazio) + LFill(r.VL_ICMS, 0, 2, vazio) +
                        LFill(r.VL_NT, 0, 2, vazio) + LFill(r.COD_INF) + LFill(r.COD_CTA);
    if (municipios) linha += LFill(r.COD_MUN_ORIG) + LFill(r.COD_MUN_DEST);
    // The line is moved away here, so the municipality fields have to be appended before this
    // call.
    if (Linha(std::move(linha), &OnWriteRegistroD100)) ++RegistroD100Count;
    WriteFilhosD100(r);
  }
  LinhaDeGancho(OnAfterWriteRegistroD100);
}


// Writes the children of one D100 in ascending record order, D101 to D197, with grandchildren
// directly below their parent.
void TBloco_D::WriteFilhosD100(TRegistroD100& d) {
  for (const TRegistroD101& r : d.RegistroD101)
    if (Linha(LFill("D101") + LFill(r.VL_FCP_UF_DEST) + LFill(r.VL_ICMS_UF_DEST) + LFill(r.VL_ICMS_UF_REM)))
      ++RegistroD101Count;
  // Reached once per D100, even when it has no D110 items.
  LinhaDeGancho(OnBeforeWriteRegistroD110);
  for (const TRegistroD110& r : d.RegistroD110) {
    if (Linha(LFill("D110") + LFill(Zeros(r.NUN_ITEM, 3)) + LFill(r.COD_ITEM) + LFill(r.VL_SERV) + LFill(r.VL_OUT),
              &OnWriteRegistroD110))
      ++RegistroD110Count;
    for (const TRegistroD120& m : r.RegistroD120)
      if (Linha(LFill("D120") + LFill(m.COD_MUN_ORIG) + LFill(m.COD_MUN_DEST) + LFill(m.VEIC_ID) + LFill(m.UF_ID)))
        ++RegistroD120Count;
  }
  LinhaDeGancho(OnAfterWriteRegistroD110);
  // Indexed by the ordinal of IND_FRT_RED. Ordinal 3 prints "9", and ordinal 4 gives an empty
  // field, which is why this table holds text and not numbers.
  static const char* const redespacho[] = {"0", "1", "2", "9", ""};
  for (const TRegistroD130& r : d.RegistroD130)
    if (Linha(LFill("D130") + LFill(r.COD_PART_CONSG) + LFill(r.COD_PART_RED) + LFill(redespacho[Ord(r.IND_FRT_RED)]) +
              LFill(r.COD_MUN_ORIG) + LFill(r.COD_MUN_DEST) + LFill(r.VEIC_ID) + LFill(r.VL_LIQ_FRT) +
              LFill(r.VL_SEC_CAT) + LFill(r.VL_DESP) + LFill(r.VL_PEDG) + LFill(r.VL_OUT) + LFill(r.VL_FRT) +
              LFill(r.UF_ID)))
      ++RegistroD130Count;
  for (const TRegistroD140& r : d.RegistroD140)
    if (Linha(LFill("D140") + LFill(r.COD_PART_CONSG) + LFill(r.COD_MUN_ORIG) + LFill(r.COD_MUN_DEST) +
              LFill(Ord(r.IND_VEIC), 0) + LFill(r.VEIC_ID) + LFill(Ord(r.IND_NAV), 0) + LFill(r.VIAGEM) +
              LFill(r.VL_FRT_LIQ) + LFill(r.VL_DESP_PORT) + LFill(r.VL_DESP_CAR_DESC) + LFill(r.VL_OUT) +
              LFill(r.VL_FRT_BRT) + LFill(r.VL_FRT_MM)))
      ++RegistroD140Count;
  // Ordinals 0 to 2 print as they are and ordinal 3 prints 9, so Ord alone would give the wrong
  // code for the last value.
  static const int tarifa[] = {0, 1, 2, 9};
  for (const TRegistroD150& r : d.RegistroD150)
    if (Linha(LFill("D150") + LFill(r.COD_MUN_ORIG) + LFill(r.COD_MUN_DEST) + LFill(r.VEIC_ID) + LFill(r.VIAGEM) +
              LFill(tarifa[Ord(r.IND_TFA)], 0) + LFill(r.VL_PESO_TX) + LFill(r.VL_TX_TERR) + LFill(r.VL_TX_RED) +
              LFill(r.VL_OUT) + LFill(r.VL_TX_ADV)))
      ++RegistroD150Count;
  // The same mapping for the D161 cargo type: ordinals 0 to 5 are unchanged and ordinal 6 prints
  // 9.
  static const int carga[] = {0, 1, 2, 3, 4, 5, 9};
  for (const TRegistroD160& r : d.RegistroD160) {
    if (Linha(LFill("D160") + LFill(r.DESPACHO) + LFill(r.CNPJ_CPF_REM) + LFill(r.IE_REM) + LFill(r.COD_MUN_ORI) +
              LFill(r.CNPJ_CPF_DEST) + LFill(r.IE_DEST) + LFill(r.COD_MUN_DEST)))
      ++RegistroD160Count;
    for (const TRegistroD161& c : r.RegistroD161)
      if (Linha(LFill("D161") + LFill(carga[Ord(c.IND_CARGA)], 0) + LFill(c.CNPJ_COL) + LFill(c.IE_COL) +
                LFill(c.COD_MUN_COL) + LFill(c.CNPJ_ENTG) + LFill(c.IE_ENTG) + LFill(c.COD_MUN_ENTG)))
        ++RegistroD161Count;
    for (const TRegistroD162& c : r.RegistroD162)
      if (Linha(LFill("D162") + LFill(c.COD_MOD) + LFill(c.SER) + LFill(c.NUM_DOC) + LFill(c.DT_DOC) + LFill(c.VL_DOC) +
                LFill(c.VL_MERC) + LFill(c.QTD_VOL, 0) + LFill(c.PESO_BRT) + LFill(c.PESO_LIQ)))
        ++RegistroD162Count;
  }
  for (const TRegistroD170& r : d.RegistroD170)
    if (Linha(LFill("D170") + LFill(r.COD_PART_CONSG) + LFill(r.COD_PART_RED) + LFill(r.COD_MUN_ORIG) +
              LFill(r.COD_MUN_DEST) + LFill(r.OTM) + LFill(Ord(r.IND_NAT_FRT), 0) + LFill(r.VL_LIQ_FRT) +
              LFill(r.VL_GRIS) + LFill(r.VL_PDG) + LFill(r.VL_OUT) + LFill(r.VL_FRT) + LFill(r.VEIC_ID) + LFill(r.UF_ID)))
      ++RegistroD170Count;
  for (const TRegistroD180& r : d.RegistroD180)
    if (Linha(LFill("D180") + LFill(r.NUM_SEQ) + LFill(Ord(r.IND_EMIT), 0) + LFill(r.CNPJ_EMIT) + LFill(r.UF_EMIT) +
              LFill(r.IE_EMIT) + LFill(r.COD_MUN_ORIG) + LFill(r.CNPJ_CPF_TOM) + LFill(r.UF_TOM) + LFill(r.IE_TOM) +
              LFill(r.COD_MUN_DEST) + LFill(r.COD_MOD) + LFill(r.SER) + LFill(r.SUB) + LFill(r.NUM_DOC) +
              LFill(r.DT_DOC) + LFill(r.VL_DOC)))
      ++RegistroD180Count;
  // Called at this point to keep D190 between D180 and D195 in the output.
  WriteRegistroD190(d);
  for (const TRegistroD195& r : d.RegistroD195) {
    if (Linha(LFill("D195") + LFill(r.COD_OBS) + LFill(r.TXT_COMPL))) ++RegistroD195Count;
    for (const TRegistroD197& a : r.RegistroD197)
      if (Linha(LFill("D197") + LFill(a.COD_AJ) + LFill(a.DESCR_COMPL_AJ) + LFill(a.COD_ITEM) + LFill(a.VL_BC_ICMS) +
                LFill(a.ALIQ_ICMS, 6, 2) + LFill(a.VL_ICMS) + LFill(a.VL_OUTROS)))
        ++RegistroD197Count;
  }
}

void TBloco_D::WriteRegistroD190(TRegistroD100& d100) {
  for (const TRegistroD190& r : d100.RegistroD190) {
    // The CFOP comes through its getter, so it is printed in the stripped form that SetCFOP
    // stored.
    if (Linha(LFill("D190") + LFill(r.CST_ICMS) + LFill(r.CFOP()) + LFill(r.ALIQ_ICMS) + LFill(r.VL_OPR) +
              LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_RED_BC) + LFill(r.COD_OBS)))
      ++RegistroD190Count;
  }
}

// Must be called once, after the last line of the block, since later lines would be missing from
// the printed total and a second call would raise it again.
void TBloco_D::WriteRegistroD990() {
  if (!FRegistroD990) return;
  // The closing line counts itself: after 10 accepted lines it prints 11. It goes out through Add
  // and not Linha, which would count it a second time.
  ++FRegistroD990->QTD_LIN_D;
  Add(LFill("D990") + LFill(FRegistroD990->QTD_LIN_D, 0));
}

}  // namespace sped
