/*
 * Turns the record tree of block C into text lines, a parent followed by its children.
 * WriteRegistroC001 writes the opening line and hands the root to one writer per register family;
 * the C100 writer goes on through its items down to C181. Register lines pass through Linha, which
 * keeps QTD_LIN_C, while the calling method raises the counter of its own register. The layout
 * version and the start of the period decide which columns and code tables apply. FChecks and
 * FEvents are optional and tested before use. WriteRegistroC990 comes last, because it prints the
 * total.
 */
#include "sped/efd/bloco_c.h"

#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"
#include "sped/efd/internal/validacao.h"

namespace sped {

using V = TVAZaVersaoLeiauteSPEDFiscal;

namespace {
// The four statuses of a document that keeps its identification but has no dates or amounts to
// report. WriteRegistroC100 uses the answer to clear fields and to choose how amounts are printed.
bool SemValores(TVAZaCodSit sit) {
  return sit == TVAZaCodSit::sdCancelado || sit == TVAZaCodSit::sdCanceladoExtemp ||
         sit == TVAZaCodSit::sdDoctoDenegado || sit == TVAZaCodSit::sdDoctoNumInutilizada;
}
}  // namespace

void TBloco_C::CriaRegistros() {
  FRegistroC001 = std::make_unique<TRegistroC001>();
  FRegistroC990 = std::make_unique<TRegistroC990>();
  // Walks the addresses of the counters to set them to zero, so the order in the list does not
  // matter. A new register needs its counter here and in Contagens; left out here, it would carry
  // its old count into the next run.
  for (int* c : {&RegistroC100Count, &RegistroC101Count, &RegistroC110Count, &RegistroC105Count, &RegistroC112Count, &RegistroC113Count, &RegistroC114Count, &RegistroC115Count, &RegistroC116Count, &RegistroC111Count, &RegistroC120Count, &RegistroC130Count, &RegistroC140Count, &RegistroC141Count, &RegistroC160Count, &RegistroC165Count, &RegistroC170Count, &RegistroC171Count, &RegistroC172Count, &RegistroC173Count, &RegistroC174Count, &RegistroC175Count, &RegistroC176Count, &RegistroC177Count, &RegistroC178Count, &RegistroC179Count, &RegistroC180Count, &RegistroC181Count, &RegistroC185Count, &RegistroC186Count, &RegistroC190Count, &RegistroC191Count, &RegistroC195Count, &RegistroC197Count, &RegistroC300Count, &RegistroC310Count, &RegistroC320Count, &RegistroC321Count, &RegistroC330Count, &RegistroC350Count, &RegistroC370Count, &RegistroC380Count, &RegistroC390Count, &RegistroC400Count, &RegistroC405Count, &RegistroC410Count, &RegistroC420Count, &RegistroC425Count, &RegistroC430Count, &RegistroC460Count, &RegistroC465Count, &RegistroC470Count, &RegistroC480Count, &RegistroC490Count, &RegistroC495Count, &RegistroC500Count, &RegistroC510Count, &RegistroC590Count, &RegistroC591Count, &RegistroC595Count, &RegistroC597Count, &RegistroC600Count, &RegistroC601Count, &RegistroC610Count, &RegistroC690Count, &RegistroC700Count, &RegistroC790Count, &RegistroC791Count, &RegistroC800Count, &RegistroC810Count, &RegistroC850Count, &RegistroC855Count, &RegistroC857Count, &RegistroC860Count, &RegistroC870Count, &RegistroC890Count, &RegistroC895Count, &RegistroC897Count})
    *c = 0;
}

// The two public write methods return at once when their pointer is null. Linha has no such test
// and dereferences FRegistroC990, so it must not be called until CriaRegistros has run again.
void TBloco_C::LiberaRegistros() {
  FRegistroC001.reset();
  FRegistroC990.reset();
}

// Pairs each register code with its number of lines, in ascending order of code. Registers that
// were not written are listed too, with zero. For the paired registers one counter is reported
// twice: three C810 lines give 3 for C810 and 3 for C815.
std::vector<std::pair<std::string, int>> TBloco_C::Contagens() const {
  // C815 and C880 come one per C810 and C870.
  return {{"C100", RegistroC100Count}, {"C101", RegistroC101Count}, {"C105", RegistroC105Count}, {"C110", RegistroC110Count}, {"C111", RegistroC111Count}, {"C112", RegistroC112Count}, {"C113", RegistroC113Count}, {"C114", RegistroC114Count}, {"C115", RegistroC115Count}, {"C116", RegistroC116Count}, {"C120", RegistroC120Count}, {"C130", RegistroC130Count}, {"C140", RegistroC140Count}, {"C141", RegistroC141Count}, {"C160", RegistroC160Count}, {"C165", RegistroC165Count}, {"C170", RegistroC170Count}, {"C171", RegistroC171Count}, {"C172", RegistroC172Count}, {"C173", RegistroC173Count}, {"C174", RegistroC174Count}, {"C175", RegistroC175Count}, {"C176", RegistroC176Count}, {"C177", RegistroC177Count}, {"C178", RegistroC178Count}, {"C179", RegistroC179Count}, {"C180", RegistroC180Count}, {"C181", RegistroC181Count}, {"C185", RegistroC185Count}, {"C186", RegistroC186Count}, {"C190", RegistroC190Count}, {"C191", RegistroC191Count}, {"C195", RegistroC195Count}, {"C197", RegistroC197Count}, {"C300", RegistroC300Count}, {"C310", RegistroC310Count}, {"C320", RegistroC320Count}, {"C321", RegistroC321Count}, {"C330", RegistroC330Count}, {"C350", RegistroC350Count}, {"C370", RegistroC370Count}, {"C380", RegistroC380Count}, {"C390", RegistroC390Count}, {"C400", RegistroC400Count}, {"C405", RegistroC405Count}, {"C410", RegistroC410Count}, {"C420", RegistroC420Count}, {"C425", RegistroC425Count}, {"C430", RegistroC430Count}, {"C460", RegistroC460Count}, {"C465", RegistroC465Count}, {"C470", RegistroC470Count}, {"C480", RegistroC480Count}, {"C490", RegistroC490Count}, {"C495", RegistroC495Count}, {"C500", RegistroC500Count}, {"C510", RegistroC510Count}, {"C590", RegistroC590Count}, {"C591", RegistroC591Count}, {"C595", RegistroC595Count}, {"C597", RegistroC597Count}, {"C600", RegistroC600Count}, {"C601", RegistroC601Count}, {"C610", RegistroC610Count}, {"C690", RegistroC690Count}, {"C700", RegistroC700Count}, {"C790", RegistroC790Count}, {"C791", RegistroC791Count}, {"C800", RegistroC800Count}, {"C810", RegistroC810Count}, {"C815", RegistroC810Count}, {"C850", RegistroC850Count}, {"C855", RegistroC855Count}, {"C857", RegistroC857Count}, {"C860", RegistroC860Count}, {"C870", RegistroC870Count}, {"C880", RegistroC870Count}, {"C890", RegistroC890Count}, {"C895", RegistroC895Count}, {"C897", RegistroC897Count}};
}

// The one place where register lines enter the block total. When AddRegistro refuses the line, the
// total stays as it was and the false result keeps the caller from raising its own counter. The
// hook is optional, and callers pass null when no events object is set.
bool TBloco_C::Linha(std::string linha, const TWriteRegistroEvent* hook) {
  if (!AddRegistro(std::move(linha), hook)) return false;
  ++FRegistroC990->QTD_LIN_C;
  return true;
}

// Gives the layout version as an ordinal so that it can be compared with >= and >. This relies on
// the enum listing the versions from oldest to newest.
int TBloco_C::Versao() const { return Ord(VersaoDoBloco_0(Bloco_0)); }

// Reports a register that does not belong in this kind of document. Both flags must hold: lista
// says there are records, condicao says they are out of place. An empty list stays silent whatever
// the direction of the note. The method returns nothing, so the caller goes on to write the
// records unless Check itself stops the run.
void TBloco_C::Achado(bool lista, bool condicao, std::string_view msg, std::initializer_list<std::string_view> fmt) {
  if (lista && condicao) Check(false, msg, fmt);
}

void TBloco_C::WriteRegistroC001() {
  if (!FRegistroC001) return;
  // The opening line only on the first pass.
  if (FRegistroC990->QTD_LIN_C == 0) {
    // Add is called directly here, so the line must be counted by hand. That count also makes
    // QTD_LIN_C differ from zero, which is what keeps the next pass from opening the block again.
    Add(LFill("C001") + LFill(Ord(FRegistroC001->IND_MOV), 0));
    ++FRegistroC990->QTD_LIN_C;
  }
  // Without data the block consists of its opening and closing lines, and the lists are not looked
  // at.
  if (FRegistroC001->IND_MOV != TVAZaIndMov::imComDados) return;
  // The order of these calls is the order of the registers in the file, so a new family must be
  // inserted by its number.
  WriteRegistroC100(*FRegistroC001);
  WriteRegistroC300(*FRegistroC001);
  WriteRegistroC350(*FRegistroC001);
  WriteRegistroC400(*FRegistroC001);
  WriteRegistroC495(*FRegistroC001);
  WriteRegistroC500(*FRegistroC001);
  WriteRegistroC600(*FRegistroC001);
  WriteRegistroC700(*FRegistroC001);
  WriteRegistroC800(*FRegistroC001);
  WriteRegistroC860(*FRegistroC001);
}

void TBloco_C::WriteRegistroC100(TRegistroC001& c001) {
  // Code tables indexed by the ordinal of the enum, one per period, because the meaning of the
  // printed codes changed over time. The two payment tables agree on ordinals 0 and 1 and part
  // after that. For freight, ordinal 4 is printed as "2" before 2012, as "1" from 2012 and as "4"
  // from 2018. Reordering the enum or adding a value to it means changing these tables too.
  static const char* const pgAntigo[] = {"0", "1", "", "9", ""};
  static const char* const pgNovo[] = {"0", "1", "2", "", ""};
  static const char* const frt2011[] = {"1", "2", "0", "1", "2", "9", ""};
  static const char* const frt2012[] = {"0", "1", "2", "0", "1", "9", ""};
  static const char* const frt2018[] = {"0", "1", "2", "3", "4", "9", ""};
  // The latest date is tested first, since a period starting in 2018 also passes the test for 2012
  // and would otherwise get the older table. A file that starts in 2015 fails the first test,
  // passes the second and uses frt2012.
  const char* const* frete = IniciaEmOuApos(2018, 1, 1) ? frt2018 : IniciaEmOuApos(2012, 1, 1) ? frt2012 : frt2011;
  const char* const* pagamento = IniciaEmOuApos(2012, 7, 1) ? pgNovo : pgAntigo;
  bool abortar = false;
  for (TRegistroC100& r : c001.RegistroC100) {
    if (FChecks && FChecks->OnCheckRegistroC100) FChecks->OnCheckRegistroC100(&r, abortar);
    // A note the check turns down loses its whole branch: no C100 line, no children and no count.
    if (abortar) continue;
    // A model 55 note needs its access key unless its number was voided; the other three statuses
    // of SemValores still need one. Trim makes a key of nothing but spaces count as missing.
    if (r.COD_MOD == "55" && r.COD_SIT != TVAZaCodSit::sdDoctoNumInutilizada && platform::util::Trim(r.CHV_NFE).empty())
      Check(false, "(C-C100) Nota: %s\r\n         Série: %s\r\n         Emitida no dia: %s\r\n         Modelo: %s\r\n         ChaveNF: %s\r\n",
            {r.NUM_DOC, r.SER, platform::util::FormatDateTime("dd/mm/yyyy", r.DT_DOC), r.COD_MOD, r.CHV_NFE});
    const bool vazio = SemValores(r.COD_SIT);
    if (vazio) {
      // The record itself is changed, and this has to happen before the line is built, because
      // LFill below reads these fields. Anyone reading the record afterwards sees the cleared
      // values as well.
      r.DT_DOC = r.DT_E_S = 0.0;
      r.IND_FRT = TVAZaIndFrt::tfNenhum;
      r.IND_PGTO = TVAZaIndPgto::tpNenhum;
    }
    const bool nfce = r.COD_MOD == "65";
    // Two ways to print an amount, which differ in the fourth argument of LFill. v switches it on
    // just for the statuses of SemValores, z in every case. The PIS and COFINS columns use z
    // whatever the model.
    auto v = [&](Currency c) { return LFill(c, 0, 2, vazio); };
    auto z = [&](Currency c) { return LFill(c, 0, 2, true); };
    std::string l = LFill("C100") + LFill(Ord(r.IND_OPER), 0) + LFill(Ord(r.IND_EMIT), 0) + LFill(r.COD_PART) +
                    LFill(r.COD_MOD) + LFill(CodSitToStr(r.COD_SIT)) + LFill(r.SER) + LFill(r.NUM_DOC) +
                    LFill(r.CHV_NFE) + LFill(r.DT_DOC) + LFill(r.DT_E_S) + v(r.VL_DOC) +
                    LFill(pagamento[Ord(r.IND_PGTO)]) + v(r.VL_DESC) + v(r.VL_ABAT_NT) + v(r.VL_MERC) +
                    LFill(frete[Ord(r.IND_FRT)]) + v(r.VL_FRT) + v(r.VL_SEG) + v(r.VL_OUT_DA) + v(r.VL_BC_ICMS) +
                    v(r.VL_ICMS);
    // Model 65 gives the ST and IPI columns the z treatment even for a regular document, where
    // other models would use v. The number and order of columns are the same in both branches.
    if (nfce)
      l += z(r.VL_BC_ICMS_ST) + z(r.VL_ICMS_ST) + z(r.VL_IPI);
    else
      l += v(r.VL_BC_ICMS_ST) + v(r.VL_ICMS_ST) + v(r.VL_IPI);
    l += z(r.VL_PIS) + z(r.VL_COFINS) + z(r.VL_PIS_ST) + z(r.VL_COFINS_ST);
    // l is moved from here and must not be read afterwards. The C100 line has to go out before the
    // children, which carry no reference to their note and belong to it by position alone.
    if (Linha(std::move(l))) ++RegistroC100Count;
    WriteFilhosC100(r);
  }
  // Written once: a later pass starts from an empty list.
  c001.RegistroC100.Clear();
}

// Writes what hangs under one C100. The order of the loops is the order in the file, and
// grandchildren are written inside the loop of their parent, as C141 under C140. saida feeds the
// tests for registers that fit just one direction of movement.
void TBloco_C::WriteFilhosC100(TRegistroC100& c) {
  const bool saida = c.IND_OPER == TVAZaIndOper::tpSaidaPrestacao;
  for (const TRegistroC101& r : c.RegistroC101)
    if (Linha(LFill("C101") + LFill(r.VL_FCP_UF_DEST) + LFill(r.VL_ICMS_UF_DEST) + LFill(r.VL_ICMS_UF_REM)))
      ++RegistroC101Count;
  for (const TRegistroC105& r : c.RegistroC105) {
    // Tested for each record before its line is built, so the message quotes the very UF that
    // would be written.
    Check(internal::UFValida(r.UF), "(C-C105) UF DESTINO: A UF \"%s\" informada é inválida!", {r.UF});
    if (Linha(LFill("C105") + LFill(IndTipoOperacaoStToStr(r.OPER)) + LFill(r.UF))) ++RegistroC105Count;
  }
  WriteRegistroC110(c);
  // C120 is out of place on an outgoing note. For C130, C160 and C165 further down it is the other
  // way round, hence !saida there.
  Achado(!c.RegistroC120.Empty(), saida,
         "O RegistroC120, não deve ser gerado em movimentações de saída, no %s e no %s, conforme ATO COTEPE 09/08",
         {"PerfilA", "PerfilB"});
  // The before and after hooks stand outside the loop: they run once per C100, even when there is
  // no C120 at all. The hook inside the loop runs with each line.
  if (FEvents) LinhaDeGancho(FEvents->OnBeforeWriteRegistroC120);
  for (const TRegistroC120& r : c.RegistroC120)
    if (Linha(LFill("C120") + LFill(Ord(r.COD_DOC_IMP), 0) + LFill(r.NUM_DOC__IMP) + LFill(r.PIS_IMP) +
                  LFill(r.COFINS_IMP) + LFill(r.NUM_ACDRAW),
              FEvents ? &FEvents->OnWriteRegistroC120 : nullptr))
      ++RegistroC120Count;
  if (FEvents) LinhaDeGancho(FEvents->OnAfterWriteRegistroC120);
  Achado(!c.RegistroC130.Empty(), !saida,
         "O RegistroC130, não deve ser gerado em movimentações de entrada, no %s e no %s, conforme ATO COTEPE 09/08",
         {"PerfilA", "PerfilB"});
  for (const TRegistroC130& r : c.RegistroC130)
    if (Linha(LFill("C130") + LFill(r.VL_SERV_NT, 2, 0) + LFill(r.VL_BC_ISSQN, 2, 0) + LFill(r.VL_ISSQN, 2, 0) +
              LFill(r.VL_BC_IRRF, 2, 0) + LFill(r.VL_IRRF, 2, 0) + LFill(r.VL_BC_PREV, 2, 0) + LFill(r.VL_PREV, 2, 0)))
      ++RegistroC130Count;
  // The first four ordinals print as themselves in two digits and the fifth becomes "99", so the
  // ordinal cannot be printed directly.
  static const char* const titulo[] = {"00", "01", "02", "03", "99"};
  for (const TRegistroC140& r : c.RegistroC140) {
    if (Linha(LFill("C140") + LFill(Ord(r.IND_EMIT), 0) + LFill(titulo[Ord(r.IND_TIT)]) + LFill(r.DESC_TIT) +
              LFill(r.NUM_TIT) + LFill(r.QTD_PARC, 2) + LFill(r.VL_TIT)))
      ++RegistroC140Count;
    for (const TRegistroC141& p : r.RegistroC141)
      if (Linha(LFill("C141") + LFill(p.NUM_PARC) + LFill(p.DT_VCTO) + LFill(p.VL_PARC))) ++RegistroC141Count;
  }
  Achado(!c.RegistroC160.Empty(), !saida,
         "O RegistroC160, não deve ser gerado em movimentações de entrada, no %s e no %s, conforme ATO COTEPE 09/08",
         {"PerfilA", "PerfilB"});
  for (const TRegistroC160& r : c.RegistroC160)
    if (Linha(LFill("C160") + LFill(r.COD_PART) + LFill(r.VEIC_ID) + LFill(r.QTD_VOL, 0) + LFill(r.PESO_BRT) +
              LFill(r.PESO_LIQ) + LFill(r.UF_ID)))
      ++RegistroC160Count;
  Achado(!c.RegistroC165.Empty(), !saida,
         "O RegistroC165, não deve ser gerado em movimentações de entrada, no %s e no %s, conforme ATO COTEPE 09/08",
         {"PerfilA", "PerfilB"});
  for (const TRegistroC165& r : c.RegistroC165)
    if (Linha(LFill("C165") + LFill(r.COD_PART) + LFill(r.VEIC_ID) + LFill(r.COD_AUT) + LFill(r.NR_PASSE) +
              LFill(r.HORA) + LFill(r.TEMPER) + LFill(r.QTD_VOL, 0) + LFill(r.PESO_BRT) + LFill(r.PESO_LIQ) +
              LFill(r.NOM_MOT) + LFill(r.CPF) + LFill(r.UF_ID)))
      ++RegistroC165Count;
  // The items come between C165 and C185 and bring their own subtree, from C171 to C181, before
  // this method goes on.
  WriteRegistroC170(c);
  for (const TRegistroC185& r : c.RegistroC185)
    if (Linha(LFill("C185") + LFill(r.NUM_ITEM) + LFill(r.COD_ITEM) + LFill(r.CST_ICMS) + LFill(r.CFOP) +
              LFill(r.COD_MOT_REST_COMPL) + DFill(r.QUANT_CONV, 6) + LFill(r.UNID) + DFill(r.VL_UNIT_CONV, 6) +
              VDFill(r.VL_UNIT_ICMS_NA_OPERACAO_CONV, 6) + VDFill(r.VL_UNIT_ICMS_OP_CONV, 6) +
              VDFill(r.VL_UNIT_ICMS_OP_ESTOQUE_CONV, 6) + VDFill(r.VL_UNIT_ICMS_ST_ESTOQUE_CONV, 6) +
              VDFill(r.VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV, 6) + VDFill(r.VL_UNIT_ICMS_ST_CONV_REST, 6) +
              VDFill(r.VL_UNIT_FCP_ST_CONV_REST, 6) + VDFill(r.VL_UNIT_ICMS_ST_CONV_COMPL, 6) +
              VDFill(r.VL_UNIT_FCP_ST_CONV_COMPL, 6)))
      ++RegistroC185Count;
  for (const TRegistroC186& r : c.RegistroC186)
    if (Linha(LFill("C186") + LFill(r.NUM_ITEM) + LFill(r.COD_ITEM) + LFill(r.CST_ICMS) + LFill(r.CFOP) +
              LFill(r.COD_MOT_REST_COMPL) + DFill(r.QUANT_CONV, 6) + LFill(r.UNID) + LFill(r.COD_MOD_ENTRADA) +
              LFill(r.SERIE_ENTRADA) + LFill(r.NUM_DOC_ENTRADA) + LFill(r.CHV_DFE_ENTRADA) + LFill(r.DT_DOC_ENTRADA) +
              LFill(r.NUM_ITEM_ENTRADA) + DFill(r.VL_UNIT_CONV_ENTRADA, 6) + DFill(r.VL_UNIT_ICMS_OP_CONV_ENTRADA, 6) +
              DFill(r.VL_UNIT_BC_ICMS_ST_CONV_ENTRADA, 6) + DFill(r.VL_UNIT_ICMS_ST_CONV_ENTRADA, 6) +
              DFill(r.VL_UNIT_FCP_ST_CONV_ENTRADA, 6)))
      ++RegistroC186Count;
  for (const TRegistroC190& r : c.RegistroC190) {
    if (Linha(LFill("C190") + LFill(r.CST_ICMS, 3) + LFill(r.CFOP, 4) + LFill(r.ALIQ_ICMS, 6) + LFill(r.VL_OPR) +
              LFill(r.VL_BC_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_BC_ICMS_ST) + LFill(r.VL_ICMS_ST) +
              LFill(r.VL_RED_BC) + LFill(r.VL_IPI) + LFill(r.COD_OBS)))
      ++RegistroC190Count;
    // C191 exists from layout 112 on. With an older layout the records stay in the tree and are
    // neither written nor counted. The test sits inside the loop so that each C191 follows its own
    // C190.
    if (Versao() >= Ord(V::vlVersao112))
      for (const TRegistroC191& f : r.RegistroC191)
        if (Linha(LFill("C191") + LFill(f.VL_FCP_OP) + LFill(f.VL_FCP_ST) + LFill(f.VL_FCP_RET))) ++RegistroC191Count;
  }
  for (const TRegistroC195& r : c.RegistroC195) {
    if (Linha(LFill("C195") + LFill(r.COD_OBS) + LFill(r.TXT_COMPL))) ++RegistroC195Count;
    for (const TRegistroC197& a : r.RegistroC197)
      if (Linha(LFill("C197") + LFill(a.COD_AJ) + LFill(a.DESCR_COMPL_AJ) + LFill(a.COD_ITEM) + LFill(a.VL_BC_ICMS) +
                LFill(a.ALIQ_ICMS, 6) + LFill(a.VL_ICMS) + LFill(a.VL_OUTROS)))
        ++RegistroC197Count;
  }
}

void TBloco_C::WriteRegistroC110(TRegistroC100& c) {
  // Maps the ordinal of IND_CARGA to its code: 0 to 5 stay as they are, and ordinal 6 becomes 9.
  static const int carga[] = {0, 1, 2, 3, 4, 5, 9};
  for (const TRegistroC110& r : c.RegistroC110) {
    if (Linha(LFill("C110") + LFill(r.COD_INF) + LFill(r.TXT_COMPL))) ++RegistroC110Count;
    // Runs once per C110, also when that C110 has no C111 records; the matching after hook behaves
    // the same way.
    if (FEvents) LinhaDeGancho(FEvents->OnBeforeWriteRegistroC111);
    for (const TRegistroC111& p : r.RegistroC111) {
      // Ordinals 0 to 2 are printed unchanged and anything higher becomes 9, so an enum value
      // added at the end would also come out as 9.
      int proc = Ord(p.IND_PROC) <= 2 ? Ord(p.IND_PROC) : 9;
      if (Linha(LFill("C111") + LFill(p.NUM_PROC) + LFill(proc, 0), FEvents ? &FEvents->OnWriteRegistroC111 : nullptr))
        ++RegistroC111Count;
    }
    if (FEvents) LinhaDeGancho(FEvents->OnAfterWriteRegistroC111);
    for (const TRegistroC112& d : r.RegistroC112)
      if (Linha(LFill("C112") + LFill(Ord(d.COD_DA), 0) + LFill(d.UF) + LFill(d.NUM_DA) + LFill(d.COD_AUT) +
                LFill(d.VL_DA) + LFill(d.DT_VCTO) + LFill(d.DT_PGTO)))
        ++RegistroC112Count;
    for (const TRegistroC113& d : r.RegistroC113) {
      std::string l = LFill("C113") + LFill(Ord(d.IND_OPER), 0) + LFill(Ord(d.IND_EMIT), 0) + LFill(d.COD_PART) +
                      LFill(d.COD_MOD) + LFill(d.SER) + LFill(d.SUB) + LFill(d.NUM_DOC) + LFill(d.DT_DOC);
      // The key is the last column, added from layout 110 on. Appending it leaves the position of
      // the older columns unchanged, so one string serves both layouts.
      if (Versao() >= Ord(V::vlVersao110)) l += LFill(d.CHV_DOCe);
      if (Linha(std::move(l))) ++RegistroC113Count;
    }
    for (const TRegistroC114& d : r.RegistroC114)
      if (Linha(LFill("C114") + LFill(d.COD_MOD) + LFill(d.ECF_FAB) + LFill(d.ECF_CX) + LFill(d.NUM_DOC) +
                LFill(d.DT_DOC)))
        ++RegistroC114Count;
    for (const TRegistroC115& d : r.RegistroC115)
      if (Linha(LFill("C115") + LFill(carga[Ord(d.IND_CARGA)], 0) + LFill(d.CNPJ_COL) + LFill(d.IE_COL) +
                LFill(d.CPF_COL) + LFill(d.COD_MUN_COL) + LFill(d.CNPJ_ENTG) + LFill(d.IE_ENTG) + LFill(d.CPF_ENTG) +
                LFill(d.COD_MUN_ENTG)))
        ++RegistroC115Count;
    for (const TRegistroC116& d : r.RegistroC116)
      if (Linha(LFill("C116") + LFill(d.COD_MOD) + LFill(d.NR_SAT) + LFill(d.CHV_CFE) + LFill(d.NUM_CFE) +
                LFill(d.DT_DOC)))
        ++RegistroC116Count;
  }
}

void TBloco_C::WriteRegistroC170(TRegistroC100& c) {
  const bool desde2012 = IniciaEmOuApos(2012, 1, 1);
  // Number pattern for the two percentage rates, ALIQ_PIS_PERC and ALIQ_COFINS_PERC. A rate of
  // 1.65 is printed with four decimals in periods from 2012 on and with two before that. The other
  // rates and quantities of the line do not depend on the date.
  const char* aliq = desde2012 ? "#0.0000" : "#0.00";
  static const char* const apur[] = {"0", "1", ""};
  // Runs once per note and before the first item, even for a note without items.
  if (FEvents) LinhaDeGancho(FEvents->OnBeforeWriteRegistroC170);
  for (TRegistroC170& r : c.RegistroC170) {
    // The line is positional: the place of a value is its meaning, so columns may be added at the
    // end but not moved. Quantities carry their own patterns, five decimals for QTD and three for
    // the PIS and COFINS bases, while money amounts use the two-decimal form.
    std::string l = LFill("C170") + LFill(r.NUM_ITEM) + LFill(r.COD_ITEM) + LFill(r.DESCR_COMPL) +
                    LFill(r.QTD, 0, 2, false, '0', "#0.00000") + LFill(r.UNID) + LFill(r.VL_ITEM) + LFill(r.VL_DESC) +
                    LFill(Ord(r.IND_MOV), 0) + LFill(r.CST_ICMS, 3) + LFill(r.CFOP, 4) + LFill(r.COD_NAT) +
                    LFill(r.VL_BC_ICMS) + LFill(r.ALIQ_ICMS) + LFill(r.VL_ICMS) + LFill(r.VL_BC_ICMS_ST) +
                    LFill(r.ALIQ_ST) + LFill(r.VL_ICMS_ST) + LFill(apur[Ord(r.IND_APUR)]) + LFill(r.CST_IPI, 2, true) +
                    LFill(r.COD_ENQ) + LFill(r.VL_BC_IPI) + LFill(r.ALIQ_IPI) + LFill(r.VL_IPI) +
                    LFill(r.CST_PIS, 2, true) + LFill(r.VL_BC_PIS, 0, 2, true) +
                    LFill(r.ALIQ_PIS_PERC, 0, 2, true, '0', aliq) + LFill(r.QUANT_BC_PIS, 0, 2, true, '0', "#0.000") +
                    LFill(r.ALIQ_PIS_R, 0, 2, true, '0', "#0.0000") + LFill(r.VL_PIS, 0, 2, true) +
                    LFill(r.CST_COFINS, 2, true) + LFill(r.VL_BC_COFINS, 0, 2, true) +
                    LFill(r.ALIQ_COFINS_PERC, 0, 2, true, '0', aliq) +
                    LFill(r.QUANT_BC_COFINS, 0, 2, true, '0', "#0.000") +
                    LFill(r.ALIQ_COFINS_R, 0, 2, true, '0', "#0.0000") + LFill(r.VL_COFINS, 0, 2, true) +
                    LFill(r.COD_CTA);
    // Goes after COD_CTA, the last column of the older layouts, which must end without it.
    if (Versao() >= Ord(V::vlVersao112)) l += LFill(r.VL_ABAT_NT, 0, 2, true);
    if (Linha(std::move(l), FEvents ? &FEvents->OnWriteRegistroC170 : nullptr)) ++RegistroC170Count;
    // Called right after the item's line, because C171 to C181 belong to the item written just
    // before them.
    WriteFilhosC170(c, r);
  }
  if (FEvents) LinhaDeGancho(FEvents->OnAfterWriteRegistroC170);
}

// c is the item whose lists are written. c100 is its note and serves for one thing, the direction
// of movement in the tests for C180 and C181.
void TBloco_C::WriteFilhosC170(TRegistroC100& c100, TRegistroC170& c) {
  for (const TRegistroC171& r : c.RegistroC171)
    if (Linha(LFill("C171") + LFill(r.NUM_TANQUE, 3) + DFill(r.QTDE, 3))) ++RegistroC171Count;
  for (const TRegistroC172& r : c.RegistroC172)
    if (Linha(LFill("C172") + LFill(r.VL_BC_ISSQN) + LFill(r.ALIQ_ISSQN) + LFill(r.VL_ISSQN))) ++RegistroC172Count;
  for (const TRegistroC173& r : c.RegistroC173)
    if (Linha(LFill("C173") + LFill(r.LOTE_MED) + DFill(r.QTD_ITEM, 3) + LFill(r.DT_FAB) + LFill(r.DT_VAL) +
              LFill(Ord(r.IND_MED), 0) + LFill(Ord(r.TP_PROD), 0) + LFill(r.VL_TAB_MAX)))
      ++RegistroC173Count;
  for (const TRegistroC174& r : c.RegistroC174)
    if (Linha(LFill("C174") + LFill(Ord(r.IND_ARM), 0) + LFill(r.NUM_ARM) + LFill(r.DESCR_COMPL))) ++RegistroC174Count;
  for (const TRegistroC175& r : c.RegistroC175) {
    // Same scheme as for C111, with a different limit: ordinals 0 to 3 are kept and higher ones
    // become 9.
    int oper = Ord(r.IND_VEIC_OPER) <= 3 ? Ord(r.IND_VEIC_OPER) : 9;
    if (Linha(LFill("C175") + LFill(oper, 0) + LFill(r.CNPJ) + LFill(r.UF) + LFill(r.CHASSI_VEIC))) ++RegistroC175Count;
  }
  for (const TRegistroC176& r : c.RegistroC176) {
    std::string l = LFill("C176") + LFill(r.COD_MOD_ULT_E) + LFill(r.NUM_DOC_ULT_E) + LFill(r.SER_ULT_E) +
                    LFill(r.DT_ULT_E) + LFill(r.COD_PART_ULT_E) + DFill(r.QUANT_ULT_E, 3) + DFill(r.VL_UNIT_ULT_E, 3) +
                    DFill(r.VL_UNIT_BC_ST, 3);
    // Two conditions extend this line. Periods from 2017 on get the columns from CHAVE_NFE_ULT_E
    // to NUM_DA, and within them layout 112 adds VL_UNIT_RES_FCP_ST. The version test is nested on
    // purpose of position: the last column makes sense only after the 2017 ones, so a 2016 period
    // never gets it.
    if (IniciaEmOuApos(2017, 1, 1)) {
      l += LFill(r.CHAVE_NFE_ULT_E) + LFill(r.NUM_ITEM_ULT_E) + DFill(r.VL_UNIT_BC_ICMS_ULT_E, 2, true) +
           DFill(r.ALIQ_ICMS_ULT_E, 2, true) + DFill(r.VL_UNIT_LIMITE_BC_ICMS_ULT_E, 2, true) +
           DFill(r.VL_UNIT_ICMS_ULT_E, 3, true) + DFill(r.ALIQ_ST_ULT_E, 2, true) + DFill(r.VL_UNIT_RES, 3, true) +
           LFill(r.COD_RESP_RET) + LFill(MotivoRessarcimentoToStr(r.COD_MOT_RES)) + LFill(r.CHAVE_NFE_RET) +
           LFill(r.COD_PART_NFE_RET) + LFill(r.SER_NFE_RET) + LFill(r.NUM_NFE_RET) + LFill(r.ITEM_NFE_RET) +
           LFill(r.COD_DA) + LFill(r.NUM_DA);
      if (Versao() >= Ord(V::vlVersao112)) l += LFill(r.VL_UNIT_RES_FCP_ST, 0, 3);
    }
    if (Linha(std::move(l))) ++RegistroC176Count;
  }
  // C177 is written for the state of PE alone. With another state, or with no block 0 linked, the
  // records are passed over without a message and their counter stays at zero.
  if (Bloco_0 && Bloco_0->Registro0000().UF == "PE")
    for (const TRegistroC177& r : c.RegistroC177) {
      std::string l = LFill("C177");
      // The register changed its content and not just its length: layouts after 111 have the
      // single column COD_INF_ITEM, while 111 and earlier have COD_SELO_IPI and QT_SELO_IPI
      // instead.
      if (Versao() > Ord(V::vlVersao111)) l += LFill(r.COD_INF_ITEM);
      else l += LFill(r.COD_SELO_IPI) + LFill(r.QT_SELO_IPI, 0, 0);
      if (Linha(std::move(l))) ++RegistroC177Count;
    }
  for (const TRegistroC178& r : c.RegistroC178)
    if (Linha(LFill("C178") + LFill(r.CL_ENQ) + LFill(r.VL_UNID) + DFill(r.QUANT_PAD, 3))) ++RegistroC178Count;
  for (const TRegistroC179& r : c.RegistroC179)
    if (Linha(LFill("C179") + LFill(r.BC_ST_ORIG_DEST) + LFill(r.ICMS_ST_REP) + LFill(r.ICMS_ST_COMPL) +
              LFill(r.BC_RET) + LFill(r.ICMS_RET)))
      ++RegistroC179Count;
  // True for outgoing notes and for profile C. The pointer test guards the second half, so without
  // a block 0 the direction alone decides.
  const bool saidaOuC = c100.IND_OPER == TVAZaIndOper::tpSaidaPrestacao ||
                        (Bloco_0 && Bloco_0->Registro0000().IND_PERFIL == TVAZaIndPerfil::pfPerfilC);
  // This method runs once per item, so a note with three items that each hold a misplaced C180
  // reports it three times.
  Achado(!c.RegistroC180.Empty(), saidaOuC,
         "O RegistroC180, não deve ser gerado em movimentações de saída ou %s, conforme ATO COTEPE 09/08", {"PerfilC"});
  for (const TRegistroC180& r : c.RegistroC180)
    if (Linha(LFill("C180") + LFill(r.COD_RESP_RET) + DFill(r.QUANT_CONV, 6) + LFill(r.UNID) + DFill(r.VL_UNIT_CONV, 6) +
              DFill(r.VL_UNIT_ICMS_OP_CONV, 6) + DFill(r.VL_UNIT_BC_ICMS_ST_CONV, 6) +
              DFill(r.VL_UNIT_ICMS_ST_CONV, 6) + DFill(r.VL_UNIT_FCP_ST_CONV, 6) + LFill(r.COD_DA) + LFill(r.NUM_DA)))
      ++RegistroC180Count;
  Achado(!c.RegistroC181.Empty(), saidaOuC,
         "O RegistroC181, não deve ser gerado em movimentações de saída ou %s, conforme ATO COTEPE 09/08", {"PerfilC"});
  // Unlike C180 above, this record describes the outgoing document too, so the SAIDA columns
  // identify that document and its item before the unit values begin.
  for (const TRegistroC181& r : c.RegistroC181)
    if (Linha(LFill("C181") + LFill(r.COD_MOT_REST_COMPL) + LFill(r.QUANT_CONV, 0, 6) + LFill(r.UNID) +
              LFill(r.COD_MOD_SAIDA) + LFill(r.SERIE_SAIDA) + LFill(r.ECF_FAB_SAIDA) + LFill(r.NUM_DOC_SAIDA) +
              LFill(r.CHV_DFE_SAIDA) + LFill(r.DT_DOC_SAIDA) + LFill(r.NUM_ITEM_SAIDA) +
              DFill(r.VL_UNIT_CONV_SAIDA, 6, true) + VDFill(r.VL_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA, 6) +
              VDFill(r.VL_UNIT_ICMS_ST_ESTOQUE_CONV_SAIDA, 6) + VDFill(r.VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV_SAIDA, 6) +
              VDFill(r.VL_UNIT_ICMS_NA_OPERACAO_CONV_SAIDA, 6) + VDFill(r.VL_UNIT_ICMS_OP_CONV_SAIDA, 6) +
              VDFill(r.VL_UNIT_ICMS_ST_CONV_REST, 6) + VDFill(r.VL_UNIT_FCP_ST_CONV_REST, 6) +
              VDFill(r.VL_UNIT_ICMS_ST_CONV_COMPL, 6) + VDFill(r.VL_UNIT_FCP_ST_CONV_COMPL, 6)))
      ++RegistroC181Count;
}

// The closing line is part of the total, so the count is raised before it is printed: after 41
// lines it shows 42. Add is used directly, which is why the increment is done by hand. Call this
// once, after WriteRegistroC001, since each call raises the total again.
void TBloco_C::WriteRegistroC990() {
  if (!FRegistroC990) return;
  ++FRegistroC990->QTD_LIN_C;
  Add(LFill("C990") + LFill(FRegistroC990->QTD_LIN_C, 0));
}

}  // namespace sped
