/*
 * Builds, looks up and writes the block of tax assessments. Records sit in a tree under E001; the
 * lookup functions find the newest parent for a child being added, and the writing functions walk
 * the tree depth first, so a parent's line comes before its children's. Lines other than the
 * closing one pass through Linha, which keeps the block total in E990, and each type's own counter
 * rises just when its line was accepted. Layout version and period decide which fields and records
 * appear. WriteRegistroE990 must come last, because it states the total.
 */
#include "sped/efd/bloco_e.h"

namespace sped {

using V = TVAZaVersaoLeiauteSPEDFiscal;

// Starts the block afresh: assigning the new objects destroys an earlier tree, so references into
// it become invalid. The counters are cleared in the same step, as they would otherwise carry over
// lines of the previous run. A new record type needs its counter added to this list.
void TBloco_E::CriaRegistros() {
  FRegistroE001 = std::make_unique<TRegistroE001>();
  FRegistroE990 = std::make_unique<TRegistroE990>();
  for (int* c : {&RegistroE100Count, &RegistroE110Count, &RegistroE111Count, &RegistroE112Count, &RegistroE113Count,
                 &RegistroE115Count, &RegistroE116Count, &RegistroE200Count, &RegistroE210Count, &RegistroE220Count,
                 &RegistroE230Count, &RegistroE240Count, &RegistroE250Count, &RegistroE300Count, &RegistroE310Count,
                 &RegistroE311Count, &RegistroE312Count, &RegistroE313Count, &RegistroE316Count, &RegistroE500Count,
                 &RegistroE510Count, &RegistroE520Count, &RegistroE530Count, &RegistroE531Count})
    *c = 0;
}

// Leaves both pointers null, a state that WriteRegistroE001 and WriteRegistroE990 test for and
// answer by writing nothing. The counters keep their values.
void TBloco_E::LiberaRegistros() {
  FRegistroE001.reset();
  FRegistroE990.reset();
}

// Returns copies of the counters at the time of the call, so it is useful after writing. Types
// without lines stay in the result with a count of 0.
std::vector<std::pair<std::string, int>> TBloco_E::Contagens() const {
  return {{"E111", RegistroE111Count}, {"E112", RegistroE112Count}, {"E113", RegistroE113Count},
          {"E115", RegistroE115Count}, {"E116", RegistroE116Count}, {"E200", RegistroE200Count},
          {"E210", RegistroE210Count}, {"E220", RegistroE220Count}, {"E230", RegistroE230Count},
          {"E240", RegistroE240Count}, {"E250", RegistroE250Count}, {"E300", RegistroE300Count},
          {"E310", RegistroE310Count}, {"E311", RegistroE311Count}, {"E312", RegistroE312Count},
          {"E313", RegistroE313Count}, {"E316", RegistroE316Count}, {"E500", RegistroE500Count},
          {"E510", RegistroE510Count}, {"E520", RegistroE520Count}, {"E530", RegistroE530Count},
          {"E531", RegistroE531Count}};
}

// ---- the last register on the way down ------------------------------------------

TRegistroE100& TBloco_E::UltimoE100(const char* filho, const char* pai) {
  return UltimoDe(RegistroE001().RegistroE100, filho, pai);
}
// E110 is a single member of E100 and not a list, so the walk steps through it without a lookup
// and goes from the last E100 straight to its E111 list.
TRegistroE111& TBloco_E::UltimoE111(const char* filho) {
  return UltimoDe(UltimoE100(filho, "E111").RegistroE110.RegistroE111, filho, "E111");
}
TRegistroE210& TBloco_E::RegistroE210New() { return UltimoDe(RegistroE001().RegistroE200, "E210", "E200").RegistroE210.New(); }
// Takes the last E200 and then the last E210 inside it. An E210 in an earlier E200 is not
// considered.
TRegistroE210& TBloco_E::UltimoE210(const char* filho) {
  return UltimoDe(UltimoDe(RegistroE001().RegistroE200, filho, "E200").RegistroE210, filho, "E210");
}
// Builds on UltimoE210, so an E230 or E240 that uses this depends on three earlier records: E200,
// E210 and E220.
TRegistroE220& TBloco_E::UltimoE220(const char* filho) { return UltimoDe(UltimoE210(filho).RegistroE220, filho, "E220"); }
TRegistroE310& TBloco_E::RegistroE310New() { return UltimoDe(RegistroE001().RegistroE300, "E310", "E300").RegistroE310.New(); }
TRegistroE310& TBloco_E::UltimoE310(const char* filho) {
  return UltimoDe(UltimoDe(RegistroE001().RegistroE300, filho, "E300").RegistroE310, filho, "E310");
}
TRegistroE311& TBloco_E::UltimoE311(const char* filho) { return UltimoDe(UltimoE310(filho).RegistroE311, filho, "E311"); }
TRegistroE500& TBloco_E::UltimoE500(const char* filho) { return UltimoDe(RegistroE001().RegistroE500, filho, "E500"); }
TRegistroE530& TBloco_E::RegistroE530New() {
  return UltimoDe(UltimoE500("E530").RegistroE520, "E530", "E520").RegistroE530.New();
}
// The deepest path of the block: last E500, last E520, last E530, and then a new E531. The three
// parents must have been added in that order.
TRegistroE531& TBloco_E::RegistroE531New() {
  return UltimoDe(UltimoDe(UltimoE500("E531").RegistroE520, "E531", "E520").RegistroE530, "E531", "E530").RegistroE531.New();
}

// ---- writing ----------------------------------------------------------------------

bool TBloco_E::Linha(std::string linha) {
  if (!AddRegistro(std::move(linha))) return false;
  ++FRegistroE990->QTD_LIN_E;
  return true;
}

// Gives the layout as the position of its enum value, so versions can be compared with < and >.
// The comparisons depend on the enum staying in chronological order.
int TBloco_E::Versao() const { return Ord(VersaoDoBloco_0(Bloco_0)); }

// Positions 0 to 3 become the matching digit and anything above becomes "9". Position 2 gives "2"
// and position 4 gives "9", so opNenhum also yields a digit here.
std::string TBloco_E::Processo(TVAZaOrigemProcesso v) const {
  static const char* const k[] = {"0", "1", "2", "3"};
  return Ord(v) <= 3 ? k[Ord(v)] : "9";
}

// Differs from Processo in one case: opNenhum gives an empty field. Obligation lines use this one,
// while the lines built by LinhaE112 use Processo directly.
std::string TBloco_E::ProcessoObrigacao(TVAZaOrigemProcesso v) const {
  if (v == TVAZaOrigemProcesso::opNenhum) return "";
  return Processo(v);
}

// Common form of the adjustment lines E111, E220 and E311. A change to the field order here alters
// all three.
std::string TBloco_E::Ajuste(const std::string& reg, const std::string& cod, const std::string& descr, Currency vl) const {
  return LFill(reg) + LFill(cod) + LFill(descr) + LFill(vl);
}

// Also builds the E230 and E312 lines, which have the same fields. The name in the first field
// comes from reg, so the caller must pass the one that matches its list.
std::string TBloco_E::LinhaE112(const std::string& reg, const TRegistroE112& r) const {
  return LFill(reg) + LFill(r.NUM_DA) + LFill(r.NUM_PROC) + LFill(Processo(r.IND_PROC)) + LFill(r.PROC) +
         LFill(r.TXT_COMPL);
}

// Writes the obligation lines of E116, E250 and E316. The counter comes in by reference, so the
// lines are counted under the type the caller names in reg.
void TBloco_E::WriteObrigacoes(const std::string& reg, const TObjectList<TRegistroE116>& lista, int& contador) {
  const int versao = Versao();
  // Layouts before "003" have no form of these lines.
  if (versao < Ord(V::vlVersao102)) return;
  for (const TRegistroE116& r : lista) {
    std::string l = LFill(reg) + LFill(r.COD_OR) + LFill(r.VL_OR) + LFill(r.DT_VCTO) + LFill(r.COD_REC) +
                    LFill(r.NUM_PROC) + LFill(ProcessoObrigacao(r.IND_PROC)) + LFill(r.PROC) + LFill(r.TXT_COMPL);
    // The reference month is the tenth field, counting the record name. With vlVersao102 an E116
    // or E250 line ends after nine fields; from vlVersao103 on it has ten. E316 carries the month
    // whatever the version.
    if (versao >= Ord(V::vlVersao103) || reg == "E316") l += LFill(r.MES_REF);
    if (Linha(std::move(l))) ++contador;
  }
}

void TBloco_E::WriteRegistroE001() {
  if (!FRegistroE001) return;
  TRegistroE001& e001 = *FRegistroE001;
  // The opening line is written even for a block without data. Records present in the lists are
  // skipped unless IND_MOV is imComDados.
  Linha(LFill("E001") + LFill(Ord(e001.IND_MOV), 0));
  if (e001.IND_MOV != TVAZaIndMov::imComDados) return;
  WriteRegistroE100(e001);
  WriteRegistroE200(e001);
  // Position 8 itself is still excluded, so E300 and its children first appear at position 9.
  if (Versao() > 8) WriteRegistroE300(e001);
  WriteRegistroE500(e001);
}

void TBloco_E::WriteRegistroE100(TRegistroE001& e001) {
  const int versao = Versao();
  for (TRegistroE100& r : e001.RegistroE100) {
    if (Linha(LFill("E100") + LFill(r.DT_INI) + LFill(r.DT_FIN))) ++RegistroE100Count;
    // Each period has exactly one E110, written right after its E100 even when its amounts were
    // not filled.
    const TRegistroE110& a = r.RegistroE110;
    if (Linha(LFill("E110") + LFill(a.VL_TOT_DEBITOS) + LFill(a.VL_AJ_DEBITOS) + LFill(a.VL_TOT_AJ_DEBITOS) +
              LFill(a.VL_ESTORNOS_CRED) + LFill(a.VL_TOT_CREDITOS) + LFill(a.VL_AJ_CREDITOS) +
              LFill(a.VL_TOT_AJ_CREDITOS) + LFill(a.VL_ESTORNOS_DEB) + LFill(a.VL_SLD_CREDOR_ANT) +
              LFill(a.VL_SLD_APURADO) + LFill(a.VL_TOT_DED) + LFill(a.VL_ICMS_RECOLHER) +
              LFill(a.VL_SLD_CREDOR_TRANSPORTAR) + LFill(a.DEB_ESP)))
      ++RegistroE110Count;
    for (const TRegistroE111& j : a.RegistroE111) {
      if (Linha(Ajuste("E111", j.COD_AJ_APUR, j.DESCR_COMPL_AJ, j.VL_AJ_APUR))) ++RegistroE111Count;
      for (const TRegistroE112& p : j.RegistroE112)
        if (Linha(LinhaE112("E112", p))) ++RegistroE112Count;
      for (const TRegistroE113& d : j.RegistroE113) {
        std::string l = LFill("E113") + LFill(d.COD_PART) + LFill(d.COD_MOD) + LFill(d.SER) + LFill(d.SUB) +
                        LFill(d.NUM_DOC) + LFill(d.DT_DOC);
        // The position of the document key depends on the layout. With vlVersao102 it comes before
        // the item code. Otherwise the item code and amount follow the date, and the key is added
        // at the end just when the 2017 date test holds, so the shorter line has no key field at
        // all.
        if (versao == Ord(V::vlVersao102)) {
          l += LFill(d.CHV_NFE) + LFill(d.COD_ITEM) + LFill(d.VL_AJ_ITEM);
        } else {
          l += LFill(d.COD_ITEM) + LFill(d.VL_AJ_ITEM);
          if (IniciaEmOuApos(2017, 1, 1)) l += LFill(d.CHV_NFE);
        }
        if (Linha(std::move(l))) ++RegistroE113Count;
      }
    }
    for (const TRegistroE115& i : a.RegistroE115)
      if (Linha(LFill("E115") + LFill(i.COD_INF_ADIC) + LFill(i.VL_INF_ADIC) + LFill(i.DESCR_COMPL_AJ)))
        ++RegistroE115Count;
    // Layout "002" has no E116.
    if (versao != Ord(V::vlVersao101)) WriteObrigacoes("E116", a.RegistroE116, RegistroE116Count);
  }
}

void TBloco_E::WriteRegistroE200(TRegistroE001& e001) {
  const int versao = Versao();
  for (TRegistroE200& r : e001.RegistroE200) {
    if (Linha(LFill("E200") + LFill(r.UF) + LFill(r.DT_INI) + LFill(r.DT_FIN))) ++RegistroE200Count;
    // Unlike the single E110 of a period, an E200 has a list of E210 records, and its children are
    // written before the next E210 starts.
    for (const TRegistroE210& a : r.RegistroE210) {
      if (Linha(LFill("E210") + LFill(Ord(a.IND_MOV_ST), 0) + LFill(a.VL_SLD_CRED_ANT_ST) + LFill(a.VL_DEVOL_ST) +
                LFill(a.VL_RESSARC_ST) + LFill(a.VL_OUT_CRED_ST) + LFill(a.VL_AJ_CREDITOS_ST) + LFill(a.VL_RETENCAO_ST) +
                LFill(a.VL_OUT_DEB_ST) + LFill(a.VL_AJ_DEBITOS_ST) + LFill(a.VL_SLD_DEV_ANT_ST) +
                LFill(a.VL_DEDUCOES_ST) + LFill(a.VL_ICMS_RECOL_ST) + LFill(a.VL_SLD_CRED_ST_TRANSPORTAR) +
                LFill(a.DEB_ESP_ST)))
        ++RegistroE210Count;
      for (const TRegistroE220& j : a.RegistroE220) {
        if (Linha(Ajuste("E220", j.COD_AJ_APUR, j.DESCR_COMPL_AJ, j.VL_AJ_APUR))) ++RegistroE220Count;
        for (const TRegistroE230& p : j.RegistroE230)
          if (Linha(LinhaE112("E230", p))) ++RegistroE230Count;
        for (const TRegistroE240& d : j.RegistroE240) {
          std::string l = LFill("E240") + LFill(d.COD_PART) + LFill(d.COD_MOD) + LFill(d.SER) + LFill(d.SUB) +
                          LFill(d.NUM_DOC) + LFill(d.DT_DOC) + LFill(d.COD_ITEM) + LFill(d.VL_AJ_ITEM);
          // Here the key depends on the layout version and not on a date, as it does for E113.
          // Before vlVersao104 the field is left out, not written empty.
          if (versao >= Ord(V::vlVersao104)) l += LFill(d.CHV_NFE);
          if (Linha(std::move(l))) ++RegistroE240Count;
        }
      }
      WriteObrigacoes("E250", a.RegistroE250, RegistroE250Count);
    }
  }
}

void TBloco_E::WriteRegistroE300(TRegistroE001& e001) {
  // Uses the DT_FIN of the block and not that of a single E300, so one file has one form of E310.
  // An end date of 31 December 2016 still takes the old form; 1 January 2017 takes the new one.
  const bool ate2016 = DT_FIN <= platform::util::EncodeDate(2016, 12, 31);
  for (TRegistroE300& r : e001.RegistroE300) {
    if (Linha(LFill("E300") + LFill(r.UF) + LFill(r.DT_INI) + LFill(r.DT_FIN))) ++RegistroE300Count;
    for (const TRegistroE310& a : r.RegistroE310) {
      std::string l = LFill("E310") + LFill(Ord(a.IND_MOV_DIFAL), 0);
      // The old form has 12 amounts with the FCP totals mixed in; the new one has 20, ten for
      // DIFAL and then ten for FCP. They also read different fields: VL_RECOL and
      // VL_SLD_CRED_TRANSPORTAR up to 2016, VL_RECOL_DIFAL and VL_SLD_CRED_TRANSPORTAR_DIFAL after
      // it. Filling code must set the ones for its period.
      if (ate2016)
        l += LFill(a.VL_SLD_CRED_ANT_DIF) + LFill(a.VL_TOT_DEBITOS_DIFAL) + LFill(a.VL_OUT_DEB_DIFAL) +
             LFill(a.VL_TOT_DEB_FCP) + LFill(a.VL_TOT_CREDITOS_DIFAL) + LFill(a.VL_TOT_CRED_FCP) +
             LFill(a.VL_OUT_CRED_DIFAL) + LFill(a.VL_SLD_DEV_ANT_DIFAL) + LFill(a.VL_DEDUCOES_DIFAL) +
             LFill(a.VL_RECOL) + LFill(a.VL_SLD_CRED_TRANSPORTAR) + LFill(a.DEB_ESP_DIFAL);
      else
        l += LFill(a.VL_SLD_CRED_ANT_DIF) + LFill(a.VL_TOT_DEBITOS_DIFAL) + LFill(a.VL_OUT_DEB_DIFAL) +
             LFill(a.VL_TOT_CREDITOS_DIFAL) + LFill(a.VL_OUT_CRED_DIFAL) + LFill(a.VL_SLD_DEV_ANT_DIFAL) +
             LFill(a.VL_DEDUCOES_DIFAL) + LFill(a.VL_RECOL_DIFAL) + LFill(a.VL_SLD_CRED_TRANSPORTAR_DIFAL) +
             LFill(a.DEB_ESP_DIFAL) + LFill(a.VL_SLD_CRED_ANT_FCP) + LFill(a.VL_TOT_DEB_FCP) + LFill(a.VL_OUT_DEB_FCP) +
             LFill(a.VL_TOT_CRED_FCP) + LFill(a.VL_OUT_CRED_FCP) + LFill(a.VL_SLD_DEV_ANT_FCP) +
             LFill(a.VL_DEDUCOES_FCP) + LFill(a.VL_RECOL_FCP) + LFill(a.VL_SLD_CRED_TRANSPORTAR_FCP) +
             LFill(a.DEB_ESP_FCP);
      if (Linha(std::move(l))) ++RegistroE310Count;
      for (const TRegistroE311& j : a.RegistroE311) {
        if (Linha(Ajuste("E311", j.COD_AJ_APUR, j.DESCR_COMPL_AJ, j.VL_AJ_APUR))) ++RegistroE311Count;
        for (const TRegistroE312& p : j.RegistroE312)
          if (Linha(LinhaE112("E312", p))) ++RegistroE312Count;
        for (const TRegistroE313& d : j.RegistroE313)
          if (Linha(LFill("E313") + LFill(d.COD_PART) + LFill(d.COD_MOD) + LFill(d.SER) + LFill(d.SUB) +
                    LFill(d.NUM_DOC) + LFill(d.CHV_DOCe) + LFill(d.DT_DOC) + LFill(d.COD_ITEM) + LFill(d.VL_AJ_ITEM)))
            ++RegistroE313Count;
      }
      WriteObrigacoes("E316", a.RegistroE316, RegistroE316Count);
    }
  }
}

// Makes no layout check, so these records are written in the same form for any version.
void TBloco_E::WriteRegistroE500(TRegistroE001& e001) {
  for (TRegistroE500& r : e001.RegistroE500) {
    if (Linha(LFill("E500") + LFill(Ord(r.IND_APUR), 0) + LFill(r.DT_INI) + LFill(r.DT_FIN))) ++RegistroE500Count;
    for (const TRegistroE510& c : r.RegistroE510)
      if (Linha(LFill("E510") + LFill(c.CFOP, 4) + LFill(c.CST_IPI) + LFill(c.VL_CONT_IPI) + LFill(c.VL_BC_IPI) +
                LFill(c.VL_IPI)))
        ++RegistroE510Count;
    for (const TRegistroE520& a : r.RegistroE520) {
      if (Linha(LFill("E520") + LFill(a.VL_SD_ANT_IPI) + LFill(a.VL_DEB_IPI) + LFill(a.VL_CRED_IPI) +
                LFill(a.VL_OD_IPI) + LFill(a.VL_OC_IPI) + LFill(a.VL_SC_IPI) + LFill(a.VL_SD_IPI)))
        ++RegistroE520Count;
      for (const TRegistroE530& j : a.RegistroE530) {
        // Same rule as Processo, for a different enum: positions 0 to 3 give their digit and
        // higher ones give "9".
        static const char* const doc[] = {"0", "1", "2", "3"};
        if (Linha(LFill("E530") + LFill(Ord(j.IND_AJ), 0) + LFill(j.VL_AJ) + LFill(j.COD_AJ) +
                  LFill(Ord(j.IND_DOC) <= 3 ? doc[Ord(j.IND_DOC)] : "9") + LFill(j.NUM_DOC) + LFill(j.DESCR_AJ)))
          ++RegistroE530Count;
        for (const TRegistroE531& d : j.RegistroE531)
          if (Linha(LFill("E531") + LFill(d.COD_PART) + LFill(d.COD_MOD) + LFill(d.SER) + LFill(d.SUB) +
                    LFill(d.NUM_DOC) + LFill(d.DT_DOC) + LFill(d.COD_ITEM) + LFill(d.VL_AJ_ITEM) + LFill(d.CHV_NFE)))
            ++RegistroE531Count;
      }
    }
  }
}

bool TBloco_E::WriteRegistroE990() {
  if (!FRegistroE990) return false;
  LinhaDeGancho(OnBeforeWriteRegistroE990);
  // The closing line counts itself, so the total is raised before its text is built: after 41
  // lines it states 42. Linha cannot be used here because it counts after writing and passes no
  // hook.
  ++FRegistroE990->QTD_LIN_E;
  bool gravada = AddRegistro(LFill("E990") + LFill(FRegistroE990->QTD_LIN_E, 0), &OnWriteRegistroE990);
  // Takes the closing line out of the total again if it was not written, so QTD_LIN_E stays equal
  // to the lines accepted.
  if (!gravada) --FRegistroE990->QTD_LIN_E;
  LinhaDeGancho(OnAfterWriteRegistroE990);
  return gravada;
}

}  // namespace sped
