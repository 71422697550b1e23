/*
 * Drives the generation of the whole file: it spreads the settings over ten block writers and runs
 * them in the order 0, B, C, D, E, G, H, K, 1, 9. Each writer first runs the one before it if that
 * is not yet marked Gravado, so asking for a late block pulls in the earlier ones, but
 * IniciaGeracao must have run first. Along the way each register type written is noted as a 9900
 * entry in block 9, which therefore has to come last. SaveFileTXT performs the full sequence and
 * empties the register trees whether it succeeds or fails.
 */
#include "sped/efd/sped_fiscal.h"

#include <cstdio>

#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace sped {

namespace util = platform::util;

namespace {
// Inclusive: a period starting exactly on the date already counts.
bool ApartirDe(TDateTime dt, int y, int m, int d) { return dt >= util::EncodeDate(y, m, d); }
}  // namespace

// All blocks are built in the initializer list because the body's setters walk every one of them.
// Block C takes the addresses of its event and check members, so those must stay in place as long
// as the block does.
TVAZaSPEDFiscal::TVAZaSPEDFiscal()
    : FBloco_0(std::make_unique<TBloco_0>()),
      FBloco_1(std::make_unique<TBloco_1>()),
      FBloco_B(std::make_unique<TBloco_B>()),
      FBloco_C(std::make_unique<TBloco_C>(&FEventsBloco_C, &FChecksBloco_C)),
      FBloco_D(std::make_unique<TBloco_D>()),
      FBloco_E(std::make_unique<TBloco_E>()),
      FBloco_G(std::make_unique<TBloco_G>()),
      FBloco_H(std::make_unique<TBloco_H>()),
      FBloco_K(std::make_unique<TBloco_K>()),
      FBloco_9(std::make_unique<TBloco_9>()) {
  // Set on FTXT only; InicializaBloco copies it to the blocks when a generation starts.
  FTXT.SetLinhasBuffer(1000);
  // Borrowed pointers: block 0 stays owned by FBloco_0, and the other blocks only look at it.
  // Block 9 gets none.
  FBloco_1->Bloco_0 = FBloco_B->Bloco_0 = FBloco_C->Bloco_0 = FBloco_D->Bloco_0 = FBloco_0.get();
  FBloco_E->Bloco_0 = FBloco_G->Bloco_0 = FBloco_H->Bloco_0 = FBloco_K->Bloco_0 = FBloco_0.get();
  FPath = util::ApplicationPath();
  // Goes through the setters, not the fields, so that each default also reaches the blocks.
  SetDelimitador("|");
  SetReplaceDelimitador(false);
  SetCurMascara("#0.00");
  SetTrimString(true);
  // Each of these is bound to an existing block by reference, so the blocks must be built first.
  FEventsBloco_0 = std::make_unique<TEventsBloco_0>(*FBloco_0);
  FEventsBloco_D = std::make_unique<TEventsBloco_D>(*FBloco_D);
  FEventsBloco_E = std::make_unique<TEventsBloco_E>(*FBloco_E);
}

TVAZaSPEDFiscal::~TVAZaSPEDFiscal() = default;

template <class F>
void TVAZaSPEDFiscal::ParaCadaBloco(F f) {
  // This is not the writing order (block 1 comes second), so it suits only work in which no block
  // depends on another.
  for (TVAZaSPED* b : std::initializer_list<TVAZaSPED*>{FBloco_0.get(), FBloco_1.get(), FBloco_B.get(), FBloco_C.get(),
                                                        FBloco_D.get(), FBloco_E.get(), FBloco_G.get(), FBloco_H.get(),
                                                        FBloco_K.get(), FBloco_9.get()})
    f(*b);
}

// ---- settings ------------------------------------------------------------------

void TVAZaSPEDFiscal::SetPath(const std::string& Value) {
  if (Value.empty()) throw EVAZaSPEDFiscalException("Campo não pode ser vazio!");
  FPath = util::PathWithDelim(Value);
}

void TVAZaSPEDFiscal::SetArquivo(const std::string& Value) {
  // FArquivo holds a bare name, so a value with a folder never matches here and its folder is
  // applied even when the name is unchanged.
  if (Value == FArquivo) return;
  std::string pasta = util::ExtractFilePath(Value);
  FArquivo = util::ExtractFileName(Value);
  // Given "/tmp/efd.txt", the name becomes "efd.txt" and the path "/tmp/". A bare "efd.txt" leaves
  // the current path alone, which also avoids SetPath's exception for an empty value.
  if (!pasta.empty()) SetPath(pasta);
}

void TVAZaSPEDFiscal::SetDelimitador(const std::string& Value) {
  // Checked before anything is stored, so a rejected value leaves this object and all blocks on
  // the old delimiter.
  if (Value.empty()) throw EVAZaSPEDFiscalException("Campo não pode ser vazio!");
  FDelimitador = Value;
  ParaCadaBloco([&](TVAZaSPED& b) { b.SetDelimitador(Value); });
}

void TVAZaSPEDFiscal::SetReplaceDelimitador(bool Value) {
  FReplaceDelimitador = Value;
  ParaCadaBloco([&](TVAZaSPED& b) { b.SetReplaceDelimitador(Value); });
}

void TVAZaSPEDFiscal::SetTrimString(bool Value) {
  FTrimString = Value;
  ParaCadaBloco([&](TVAZaSPED& b) { b.SetTrimString(Value); });
}

void TVAZaSPEDFiscal::SetCurMascara(const std::string& Value) {
  if (Value.empty()) throw EVAZaSPEDFiscalException("Campo não pode ser vazio! Para deixar sem mascara digite #");
  FCurMascara = Value;
  ParaCadaBloco([&](TVAZaSPED& b) { b.SetCurMascara(Value); });
}

void TVAZaSPEDFiscal::SetOnError(TErrorEvent Value) {
  FOnError = Value;
  // FTXT needs the handler too, since the period checks of IniciaGeracao run on it and not on a
  // block.
  FTXT.SetOnError(Value);
  ParaCadaBloco([&](TVAZaSPED& b) { b.SetOnError(Value); });
}

void TVAZaSPEDFiscal::SetDT_INI(TDateTime Value) {
  FDT_INI = Value;
  // The date lives in three places: here for the start checks and block cut-offs, in each block
  // for its own layout tests, and in register 0000 for output. Setting only one of them would let
  // them disagree.
  ParaCadaBloco([&](TVAZaSPED& b) { b.DT_INI = Value; });
  FBloco_0->Registro0000().DT_INI = Value;
}

void TVAZaSPEDFiscal::SetDT_FIN(TDateTime Value) {
  FDT_FIN = Value;
  ParaCadaBloco([&](TVAZaSPED& b) { b.DT_FIN = Value; });
  FBloco_0->Registro0000().DT_FIN = Value;
}

// ---- generation ------------------------------------------------------------------

void TVAZaSPEDFiscal::InicializaBloco(TVAZaSPED& bloco) {
  // Name and buffer size are taken from FTXT, so this must run after FTXT has received the
  // temporary name; otherwise the blocks would write elsewhere.
  bloco.SetNomeArquivo(FTXT.NomeArquivo());
  bloco.SetLinhasBuffer(FTXT.LinhasBuffer());
  // Lets the same object generate again: with the flag still set, the block's writer would return
  // at once. The register tree is kept, as it holds the data about to be written.
  bloco.Gravado = false;
  bloco.Conteudo().clear();
}

void TVAZaSPEDFiscal::IniciaGeracao() {
  // A second call during a generation does nothing, so a caller may start it before SaveFileTXT
  // calls it again.
  if (FInicializado) return;
  // The dates and the name are tested before any file is touched, so a missing setting leaves an
  // existing file as it was.
  if (FDT_INI.IsZero()) throw EVAZaSPEDFiscalException("Informe a data inicial das informações contidas no arquivo!");
  if (FDT_FIN.IsZero()) throw EVAZaSPEDFiscalException("Informe a data final das informações contidas no arquivo!");
  if (util::Trim(FArquivo).empty() || util::Trim(FPath).empty())
    throw EVAZaSPEDFiscalException("Caminho ou nome do arquivo não informado!");

  // An old file of the name goes at once; the new one grows under a
  // temporary name and takes the final name only when it is complete.
  FTXT.SetNomeArquivo(ArquivoFinal());
  FTXT.Reset();
  // The second Reset clears what an interrupted run may have left under the temporary name.
  FTXT.SetNomeArquivo(ArquivoFinal() + ".tmp");
  FTXT.Reset();
  for (TVAZaSPED* b : std::initializer_list<TVAZaSPED*>{FBloco_0.get(), FBloco_B.get(), FBloco_C.get(), FBloco_D.get(),
                                                        FBloco_E.get(), FBloco_G.get(), FBloco_H.get(), FBloco_K.get(),
                                                        FBloco_1.get(), FBloco_9.get()})
    InicializaBloco(*b);

  util::TDateTimeParts ini = util::DecodeDateTime(FDT_INI);
  util::TDateTimeParts fin = util::DecodeDateTime(FDT_FIN);
  // The three checks compare whole dates and the day of the month. For example, 1 to 28 February
  // 2024 fails the third, since that month has 29 days.
  FTXT.Check(ini.Day == 1, "CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!");
  FTXT.Check(FDT_FIN >= FDT_INI, "CHECAGEM INICIAL: A data final deve se maior que a data inicial!");
  FTXT.Check(fin.Day == util::DaysInMonth(fin.Year, fin.Month),
             "CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!");

  // Line counts from an earlier generation would otherwise carry over into the closing registers
  // and the 9999 total, which is built with +=.
  FBloco_0->Registro0990().QTD_LIN_0 = 0;
  FBloco_1->Registro1990().QTD_LIN_1 = 0;
  FBloco_B->RegistroB990().QTD_LIN_B = 0;
  FBloco_C->RegistroC990().QTD_LIN_C = 0;
  FBloco_D->RegistroD990().QTD_LIN_D = 0;
  FBloco_E->RegistroE990().QTD_LIN_E = 0;
  FBloco_G->RegistroG990().QTD_LIN_G = 0;
  FBloco_K->RegistroK990().QTD_LIN_K = 0;
  FBloco_H->RegistroH990().QTD_LIN_H = 0;
  FBloco_9->Registro9990().QTD_LIN_9 = 0;
  FBloco_9->Registro9999().QTD_LIN = 0;
  // The entries are only ever appended, so old ones would be listed again.
  FBloco_9->Registro9900().Clear();
  // Set last, so an exception anywhere above leaves the generation marked as not started.
  FInicializado = true;
}

void TVAZaSPEDFiscal::LimpaRegistros() {
  ParaCadaBloco([](TVAZaSPED& b) { b.LimpaRegistros(); });
}

void TVAZaSPEDFiscal::CancelaGeracao() {
  LimpaRegistros();
  // FTXT is sure to carry the temporary name only once IniciaGeracao has finished, hence the
  // condition. The blocks' Gravado flags are left alone here; the next IniciaGeracao clears them.
  if (FInicializado) FTXT.Reset();  // the unfinished file under its temporary name
  FInicializado = false;
}

void TVAZaSPEDFiscal::SaveFileTXT() {
  try {
    IniciaGeracao();
    WriteBloco_0();
    WriteBloco_B();
    // True closes the block in one pass; a false here would leave C990 and the C entries
    // unwritten.
    WriteBloco_C(true);
    WriteBloco_D();
    WriteBloco_E();
    WriteBloco_G();
    WriteBloco_H();
    WriteBloco_K();
    WriteBloco_1();
    WriteBloco_9();
  } catch (...) {
    // Drops the partial file and the register trees, then passes the original exception on. The
    // caller has to fill the registers again before another attempt.
    CancelaGeracao();
    FTXT.Conteudo().clear();
    throw;
  }
  // The data goes after a success as well, so the next period starts from empty trees.
  LimpaRegistros();
  FTXT.Conteudo().clear();
  FInicializado = false;
}

void TVAZaSPEDFiscal::Entrada(const std::string& registro, int quantidade) {
  // Adds a new entry on each call without looking for an existing one, so a type must be reported
  // once with its full count.
  TRegistro9900& e = FBloco_9->Registro9900().New();
  e.REG_BLC = registro;
  e.QTD_REG_BLC = quantidade;
}

void TVAZaSPEDFiscal::Contagens(const std::vector<std::pair<std::string, int>>& contagens) {
  // Types with no lines are skipped: {"0150", 3} and {"0175", 0} produce a single entry, for 0150.
  for (const auto& [registro, quantidade] : contagens)
    if (quantidade > 0) Entrada(registro, quantidade);
}

void TVAZaSPEDFiscal::GravaBloco(TVAZaSPED& bloco) {
  // The order matters: the lines go out, then the buffer is emptied so they cannot go out twice,
  // and the flag is set last, so a failed write leaves the block unmarked.
  bloco.WriteBuffer();
  bloco.Conteudo().clear();
  bloco.Gravado = true;
}

// The frame of the blocks after C: the opening register with the registers
// below it (`abre` answers whether the block is with data), the 9900 entries
// of the opening, of each register type written when it is with data (`conta`)
// and of the closing (`fecha` answers whether its line was written), then the
// block's lines to the file. A block the period's layout does not have yet
// (`noLeiaute` false) writes no line and no entry, and is done all the same.
void TVAZaSPEDFiscal::EscreveBloco(TVAZaSPED& bloco, const std::string& letra, bool noLeiaute,
                                   const std::function<TVAZaIndMov()>& abre, const std::function<void()>& conta,
                                   const std::function<bool()>& fecha) {
  if (!noLeiaute) {
    // Marking it done lets the next block's writer go on. Its line count stays at the zero set by
    // IniciaGeracao, so the 9999 total is unaffected.
    bloco.Conteudo().clear();
    bloco.Gravado = true;
    return;
  }
  // Must run before `conta`, whose counters are filled while the registers are written. The
  // entries come out in file order: B001, then B020 and the rest, then B990.
  const bool comDados = abre() == TVAZaIndMov::imComDados;
  Entrada(letra + "001", 1);
  if (comDados) conta();
  if (fecha()) Entrada(letra + "990", 1);
  GravaBloco(bloco);
}

void TVAZaSPEDFiscal::WriteBloco_0() {
  if (FBloco_0->Gravado) return;
  // Tested only here, because the other writers reach block 0 through the chain of predecessors.
  if (!FInicializado) throw EVAZaSPEDFiscalException("Métodos \"IniciaGeracao\" não foi executado");
  TBloco_0& b = *FBloco_0;
  // Block 0 does not use EscreveBloco: 0000 precedes its opening register, and 0002 is listed
  // whether or not the block has data.
  if (b.WriteRegistro0000()) Entrada("0000", 1);
  b.WriteRegistro0001();
  Entrada("0001", 1);
  if (b.Escreve0002()) Entrada("0002", 1);
  if (b.Registro0001().IND_MOV == TVAZaIndMov::imComDados) {
    Contagens({{"0005", b.Registro0005Count}, {"0015", b.Registro0015Count}});
    // Listed with a fixed count of one when the block has data, not from a counter.
    Entrada("0100", 1);
    // 0300, 0305, 0500 and 0600 are listed whenever they were written, so the
    // table always matches the lines of the file.
    Contagens({{"0150", b.Registro0150Count}, {"0175", b.Registro0175Count}, {"0190", b.Registro0190Count},
               {"0200", b.Registro0200Count}, {"0205", b.Registro0205Count}, {"0206", b.Registro0206Count},
               {"0210", b.Registro0210Count}, {"0220", b.Registro0220Count}, {"0221", b.Registro0221Count},
               {"0300", b.Registro0300Count}, {"0305", b.Registro0305Count}, {"0400", b.Registro0400Count},
               {"0450", b.Registro0450Count}, {"0460", b.Registro0460Count}, {"0500", b.Registro0500Count},
               {"0600", b.Registro0600Count}});
  }
  if (b.WriteRegistro0990()) Entrada("0990", 1);
  GravaBloco(b);
}

void TVAZaSPEDFiscal::WriteBloco_B() {
  if (FBloco_B->Gravado) return;
  if (!FBloco_0->Gravado) WriteBloco_0();
  TBloco_B& b = *FBloco_B;
  // Block B exists from January 2019: a period starting on 1 December 2018 gets neither B001 nor
  // B990.
  EscreveBloco(b, "B", ApartirDe(FDT_INI, 2019, 1, 1),
      [&] { b.WriteRegistroB001(); return b.RegistroB001().IND_MOV; },
      [&] {
        Contagens({{"B020", b.RegistroB020Count}, {"B025", b.RegistroB025Count}, {"B030", b.RegistroB030Count},
                   {"B035", b.RegistroB035Count}, {"B350", b.RegistroB350Count}, {"B420", b.RegistroB420Count},
                   {"B440", b.RegistroB440Count}, {"B460", b.RegistroB460Count}, {"B470", b.RegistroB470Count},
                   {"B500", b.RegistroB500Count}, {"B510", b.RegistroB510Count}});
      },
      [&] { b.WriteRegistroB990(); return true; });
}

void TVAZaSPEDFiscal::WriteRegistroC990() {
  TBloco_C& b = *FBloco_C;
  // The C001 entry is made at closing, unlike in the other blocks, because WriteBloco_C may be
  // called several times before the block closes and each entry must appear once.
  Entrada("C001", 1);
  if (b.RegistroC001().IND_MOV == TVAZaIndMov::imComDados) Contagens(b.Contagens());
  Entrada("C990", 1);
  b.WriteRegistroC990();
}

void TVAZaSPEDFiscal::WriteBloco_C(bool FechaBloco) {
  if (FBloco_C->Gravado) return;
  if (!FBloco_B->Gravado) WriteBloco_B();
  TBloco_C& b = *FBloco_C;
  b.WriteRegistroC001();
  // With no data there is nothing further to add, so the block closes even if the caller asked to
  // keep it open.
  if (b.RegistroC001().IND_MOV == TVAZaIndMov::imSemDados) FechaBloco = true;
  if (FechaBloco) WriteRegistroC990();
  // Written out on every call, closed or not, so a block produced in parts does not pile up in
  // memory.
  b.WriteBuffer();
  b.Conteudo().clear();
  // While this is false the next call continues with block C, and WriteBloco_D would close it
  // first.
  b.Gravado = FechaBloco;
}

void TVAZaSPEDFiscal::WriteBloco_D() {
  if (FBloco_D->Gravado) return;
  if (!FBloco_C->Gravado) WriteBloco_C(true);
  TBloco_D& b = *FBloco_D;
  EscreveBloco(b, "D", true,
      [&] { b.WriteRegistroD001(); return b.RegistroD001().IND_MOV; },
      [&] { Contagens(b.Contagens()); },
      [&] { b.WriteRegistroD990(); return true; });
}

void TVAZaSPEDFiscal::WriteBloco_E() {
  if (FBloco_E->Gravado) return;
  if (!FBloco_D->Gravado) WriteBloco_D();
  TBloco_E& b = *FBloco_E;
  EscreveBloco(b, "E", true,
      [&] { b.WriteRegistroE001(); return b.RegistroE001().IND_MOV; },
      [&] {
        // E100 and E110 are listed like every other type: only when written, as a
        // 9900 line of no lines would not match the file.
        Contagens({{"E100", b.RegistroE100Count}, {"E110", b.RegistroE110Count}});
        // Adds the types that the block lists itself; E100 and E110 come from the separate
        // counters above, which keeps them first.
        Contagens(b.Contagens());
      },
      [&] { return b.WriteRegistroE990(); });
}

void TVAZaSPEDFiscal::WriteBloco_G() {
  if (FBloco_G->Gravado) return;
  if (!FBloco_E->Gravado) WriteBloco_E();
  TBloco_G& b = *FBloco_G;
  // Periods starting before 2011 have no block G and pass straight on to H.
  EscreveBloco(b, "G", ApartirDe(FDT_INI, 2011, 1, 1),
      [&] { b.WriteRegistroG001(); return b.RegistroG001().IND_MOV; },
      [&] { Contagens(b.Contagens()); },
      [&] { b.WriteRegistroG990(); return true; });
}

void TVAZaSPEDFiscal::WriteBloco_H() {
  if (FBloco_H->Gravado) return;
  if (!FBloco_G->Gravado) WriteBloco_G();
  TBloco_H& b = *FBloco_H;
  EscreveBloco(b, "H", true,
      [&] { b.WriteRegistroH001(); return b.RegistroH001().IND_MOV; },
      [&] { Contagens(b.Contagens()); },
      [&] { b.WriteRegistroH990(); return true; });
}

void TVAZaSPEDFiscal::WriteBloco_K() {
  if (FBloco_K->Gravado) return;
  if (!FBloco_H->Gravado) WriteBloco_H();
  TBloco_K& b = *FBloco_K;
  EscreveBloco(b, "K", ApartirDe(FDT_INI, 2016, 1, 1),
      [&] { b.WriteRegistroK001(); return b.RegistroK001().IND_MOV; },
      [&] {
        // Whether K010 is listed depends on the block's own answer, with a count of one, while the
        // remaining K types come from counters.
        if (b.EscreveK010()) Entrada("K010", 1);
        Contagens(b.Contagens());
      },
      [&] { b.WriteRegistroK990(); return true; });
}

void TVAZaSPEDFiscal::WriteBloco_1() {
  if (FBloco_1->Gravado) return;
  // Block 1 follows K and not block 0, in spite of its number.
  if (!FBloco_K->Gravado) WriteBloco_K();
  TBloco_1& b = *FBloco_1;
  EscreveBloco(b, "1", true,
      [&] { b.WriteRegistro1001(); return b.Registro1001().IND_MOV; },
      [&] {
        // A type written but absent from this table would have lines in the file and no 9900
        // entry, so a new register needs a pair here.
        Contagens({{"1010", b.Registro1010Count}, {"1100", b.Registro1100Count}, {"1105", b.Registro1105Count},
                   {"1110", b.Registro1110Count}, {"1200", b.Registro1200Count}, {"1210", b.Registro1210Count},
                   {"1250", b.Registro1250Count}, {"1255", b.Registro1255Count}, {"1300", b.Registro1300Count},
                   {"1310", b.Registro1310Count}, {"1320", b.Registro1320Count}, {"1350", b.Registro1350Count},
                   {"1360", b.Registro1360Count}, {"1370", b.Registro1370Count}, {"1390", b.Registro1390Count},
                   {"1391", b.Registro1391Count}, {"1400", b.Registro1400Count}, {"1500", b.Registro1500Count},
                   {"1510", b.Registro1510Count}, {"1600", b.Registro1600Count}, {"1601", b.Registro1601Count},
                   {"1700", b.Registro1700Count}, {"1710", b.Registro1710Count}, {"1800", b.Registro1800Count},
                   {"1900", b.Registro1900Count}, {"1910", b.Registro1910Count}, {"1920", b.Registro1920Count},
                   {"1921", b.Registro1921Count}, {"1922", b.Registro1922Count}, {"1923", b.Registro1923Count},
                   {"1925", b.Registro1925Count}, {"1926", b.Registro1926Count}, {"1960", b.Registro1960Count},
                   {"1970", b.Registro1970Count}, {"1975", b.Registro1975Count}, {"1980", b.Registro1980Count}});
      },
      [&] { b.WriteRegistro1990(); return true; });
}

void TVAZaSPEDFiscal::WriteBloco_9() {
  if (FBloco_9->Gravado) return;
  if (!FBloco_1->Gravado) WriteBloco_1();
  TBloco_9& b = *FBloco_9;
  // Entered before the 9900 count below is taken, so that the count includes it.
  Entrada("9001", 1);
  b.WriteRegistro9001();
  // 9900 counts its own lines: the entries so far, itself, 9990 and 9999.
  Entrada("9900", b.Registro9900().Count() + 1 + 2);
  // These are the two entries the count above allowed for: with 40 entries so far it says 43, and
  // after these there are exactly 43.
  Entrada("9990", 1);
  Entrada("9999", 1);
  // Written only now that the list is complete; an entry added later would not reach the file.
  b.WriteRegistro9900();
  b.WriteRegistro9990();
  // Needs 9990 written first, as block 9's own line count is part of the sum. Blocks left out of
  // the period's layout add zero.
  b.Registro9999().QTD_LIN += FBloco_0->Registro0990().QTD_LIN_0 + FBloco_1->Registro1990().QTD_LIN_1 +
                              FBloco_B->RegistroB990().QTD_LIN_B + FBloco_C->RegistroC990().QTD_LIN_C +
                              FBloco_D->RegistroD990().QTD_LIN_D + FBloco_E->RegistroE990().QTD_LIN_E +
                              FBloco_G->RegistroG990().QTD_LIN_G + FBloco_H->RegistroH990().QTD_LIN_H +
                              FBloco_K->RegistroK990().QTD_LIN_K + b.Registro9990().QTD_LIN_9;
  b.WriteRegistro9999();
  // Puts the last lines in the temporary file before it is renamed. If the rename fails, the
  // exception leads SaveFileTXT to discard that file.
  GravaBloco(b);
  // Complete: the file takes its final name, replacing any file of that name.
  if (std::rename(FTXT.NomeArquivo().c_str(), ArquivoFinal().c_str()) != 0)
    throw EVAZaTXTClassErro("Não foi possível gravar o arquivo \"" + ArquivoFinal() + "\"");
}

}  // namespace sped
