// Blocks B, C (frame) and D.
#include <gtest/gtest.h>

#include "efd_blocos.h"
#include "platform/util/dates/datetime.h"

namespace {

using namespace sped;
using namespace efd_teste;
using platform::util::EncodeDate;

// Writes block B against a separate block 0, whose state decides whether anything below B001 is
// produced: only DF yields the detail registers. The tests for blocks C and D further down follow
// the same path of opening, details and closing. In these blocks a repeated opening call adds no
// second opening line, and the closing line counts what was written, including itself.
struct BlocoB : ::testing::Test {
  BlocoB() {
    Opcoes(b);
    b.Bloco_0 = &b0;
  }
  std::vector<std::string>& Escreve() {
    b.WriteRegistroB001();
    b.WriteRegistroB990();
    return b.Conteudo();
  }
  TBloco_0 b0;
  TBloco_B b;
};

// Without a call to RegistroB001New the opening falls back to no data, and the closing counts just
// the two lines.
TEST_F(BlocoB, PadraoSemDados) {
  EXPECT_EQ(Escreve(), (std::vector<std::string>{"|B001|1|", "|B990|2|"}));
}

TEST_F(BlocoB, ForaDoDistritoFederalNadaAbaixoDeB001) {
  b0.Registro0000New().UF = "SP";
  b.RegistroB001New().IND_MOV = TVAZaIndMov::imComDados;
  b.RegistroB020New();
  EXPECT_EQ(Escreve(), (std::vector<std::string>{"|B001|0|", "|B990|2|"}));
  EXPECT_EQ(b.RegistroB020Count, 0);
  // Writing resets this field for a state other than DF, although the line already went out with
  // 0. Afterwards the record no longer tells what the file says.
  EXPECT_EQ(b.RegistroB001().IND_MOV, TVAZaIndMov::imSemDados);
}

TEST_F(BlocoB, DistritoFederalEscreveEConta) {
  b0.Registro0000New().UF = "DF";
  b.RegistroB001New().IND_MOV = TVAZaIndMov::imComDados;
  b.RegistroB020New().VL_CONT = Currency::FromInt(100);
  b.RegistroB025New();
  b.RegistroB025New();
  TRegistroB030& s = b.RegistroB030New();
  s.COD_MOD = "03";
  b.RegistroB035New();
  TRegistroB350& f = b.RegistroB350New();
  f.CTA_COSIF = "123";
  f.COD_SERV = "7";
  b.WriteRegistroB001();
  // The lists of B020 and B030 are emptied as they are written, so this pass repeats nothing from
  // them. B350 keeps its list and comes out twice, which gives nine lines: B001, B020, two B025,
  // B030, B035, two B350 and B990.
  b.WriteRegistroB001();  // a second pass writes no second B001
  b.WriteRegistroB990();
  auto& l = b.Conteudo();
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[1].substr(0, 6), "|B020|");
  EXPECT_EQ(l[2].substr(0, 6), "|B025|");
  EXPECT_EQ(l[4], "|B030|03|||||0,00||||||");
  // The account is padded to eight digits and the service code to four.
  EXPECT_EQ(l[6], "|B350|||00000123|0,00|0007|0,00|0,00|0,00|0,00||");
  EXPECT_EQ(l[7], l[6]);
  EXPECT_EQ(l.back(), "|B990|9|");
  EXPECT_EQ(b.RegistroB020Count, 1);
  EXPECT_EQ(b.RegistroB025Count, 2);
  EXPECT_EQ(b.RegistroB030Count, 1);
  EXPECT_EQ(b.RegistroB035Count, 1);
  EXPECT_EQ(b.RegistroB350Count, 2);  // the list is kept, so the second pass wrote it again
  EXPECT_TRUE(b.RegistroB001().RegistroB020.Empty());
  EXPECT_EQ(Falha([] { TBloco_B v; v.RegistroB510New(); }),
            "O registro B510 deve ser filho do registro B500, e não existe nenhum B500 pai!");
}

TEST(BlocoC, AberturaEEncerramento) {
  TBloco_C c;
  Opcoes(c);
  c.WriteRegistroC001();
  c.WriteRegistroC990();
  EXPECT_EQ(c.Conteudo(), (std::vector<std::string>{"|C001|1|", "|C990|2|"}));
  // Clearing also forgets that C001 was written. Without it the next opening call would add no
  // line.
  c.LimpaRegistros();
  c.RegistroC001New().IND_MOV = TVAZaIndMov::imComDados;
  c.WriteRegistroC001();
  c.WriteRegistroC001();
  c.WriteRegistroC990();
  EXPECT_EQ(c.Conteudo(), (std::vector<std::string>{"|C001|0|", "|C990|2|"}));
}

// The document dates stay in January 2024 while Periodo moves only the block's start date, on
// which the freight code and the number of fields depend. Escreve returns a reference to the
// block's buffer, not a copy.
struct BlocoD : ::testing::Test {
  BlocoD() {
    Opcoes(d);
    d.Bloco_0 = &b0;
    Periodo(2024, 1, 1);
  }
  void Periodo(int y, int m, int dia) { d.DT_INI = EncodeDate(y, m, dia); }
  std::vector<std::string>& Escreve() {
    d.WriteRegistroD001();
    d.WriteRegistroD990();
    return d.Conteudo();
  }
  // Fills a complete D100, with a 44-digit key, so a test varies one property at a time. The
  // reference points into the block and can be changed until the write.
  TRegistroD100& Documento(TVAZaCodSit sit = TVAZaCodSit::sdRegular) {
    TRegistroD100& r = d.RegistroD100New();
    r.IND_OPER = TVAZaIndOper::tpSaidaPrestacao;
    r.COD_PART = "12";
    r.COD_MOD = "57";
    r.COD_SIT = sit;
    r.SER = "1";
    r.NUM_DOC = "123";
    r.CHV_CTE = "35240111222333000181570010000001231000001230";
    r.DT_DOC = EncodeDate(2024, 1, 15);
    r.DT_A_P = EncodeDate(2024, 1, 15);
    r.TP_CT_e = "0";
    r.IND_FRT = TVAZaIndFrt::tfPorContaTerceiros;
    r.COD_MUN_ORIG = "3550308";
    r.COD_MUN_DEST = "3304557";
    return r;
  }
  TBloco_0 b0;
  TBloco_D d;
};

TEST_F(BlocoD, VazioEComDadosSemRegistros) {
  EXPECT_EQ(Escreve(), (std::vector<std::string>{"|D001|1|", "|D990|2|"}));
  d.LimpaRegistros();
  d.RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
  // The indicator is written as it was set. It is not corrected to no data when the block turns
  // out to have no documents.
  EXPECT_EQ(Escreve(), (std::vector<std::string>{"|D001|0|", "|D990|2|"}));
  EXPECT_EQ(d.RegistroD100Count, 0);
}

TEST_F(BlocoD, DocumentosComSuasAnalisesEmOrdem) {
  d.RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
  Documento();
  TRegistroD190& a = d.RegistroD190New();
  a.CST_ICMS = "000";
  a.SetCFOP("5.353");
  a.ALIQ_ICMS = Currency::FromInt(12);
  a.VL_OPR = a.VL_BC_ICMS = Currency::FromInt(1500);
  a.VL_ICMS = Currency::FromInt(180);
  // Also belongs to the first document, since a D190 goes to the D100 created last. That makes
  // seven lines: D001, D100 with two D190, D100 with one, and D990.
  d.RegistroD190New();
  Documento().NUM_DOC = "124";
  d.RegistroD190New().CST_ICMS = "040";  // goes to the second D100
  auto& l = Escreve();
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[1], "|D100|1|0|12|57|00|1||123|35240111222333000181570010000001231000001230|15012024|15012024|0||"
                  "0,00|0,00|2|0,00|0,00|0,00|0,00|||3550308|3304557|");
  // The CFOP was set as 5.353 and is written without its dot.
  EXPECT_EQ(l[2], "|D190|000|5353|12,00|1500,00|1500,00|180,00|0,00||");
  EXPECT_EQ(l[3].substr(0, 6), "|D190|");
  EXPECT_EQ(l[4].substr(0, 25), "|D100|1|0|12|57|00|1||124");
  EXPECT_EQ(l[5].substr(0, 10), "|D190|040|");
  EXPECT_EQ(l[6], "|D990|7|");
  EXPECT_EQ(d.RegistroD100Count, 2);
  EXPECT_EQ(d.RegistroD190Count, 3);
  // l refers to the buffer cleared here, so it must not be indexed after this line.
  d.LimpaRegistros();
  // None of the three can be negative, so a sum of zero means that each was reset.
  EXPECT_EQ(d.RegistroD100Count + d.RegistroD190Count + d.RegistroD990().QTD_LIN_D, 0);
  EXPECT_EQ(d.RegistroD001().IND_MOV, TVAZaIndMov::imSemDados);
  EXPECT_TRUE(d.Conteudo().empty());
}

TEST_F(BlocoD, SituacaoDecideValoresVaziosEChave) {
  struct Caso { TVAZaCodSit sit; std::string valores, chave; };
  // A regular or complementary document keeps amounts and key. A cancelled or denied one loses its
  // amounts but keeps the key, and an unused number loses both. The 2 in the middle is the freight
  // code, which remains in all five.
  for (const Caso& c : {Caso{TVAZaCodSit::sdRegular, "0,00|0,00|2|0,00|0,00|0,00|0,00", "35240111222333000181570010000001231000001230"},
                        Caso{TVAZaCodSit::sdCancelado, "||2||||", "35240111222333000181570010000001231000001230"},
                        Caso{TVAZaCodSit::sdDoctoDenegado, "||2||||", "35240111222333000181570010000001231000001230"},
                        Caso{TVAZaCodSit::sdDoctoNumInutilizada, "||2||||", ""},
                        Caso{TVAZaCodSit::sdFiscalCompl, "0,00|0,00|2|0,00|0,00|0,00|0,00", "35240111222333000181570010000001231000001230"}}) {
    // Needed in each round: otherwise index 1 would still hold the document of the previous case.
    d.LimpaRegistros();
    d.RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
    Documento(c.sit);
    auto& l = Escreve();
    // The key is matched together with the date after it, so an empty key has to show up as two
    // bars directly before the date.
    EXPECT_NE(l[1].find("|" + c.chave + "|15012024|"), std::string::npos) << l[1];
    EXPECT_NE(l[1].find("|0||" + c.valores + "|||"), std::string::npos) << l[1];
  }
}

TEST_F(BlocoD, FreteECamposPorPeriodo) {
  struct Caso { TVAZaIndFrt frt; int y, m, dia; std::string codigo; size_t campos; };
  // The same freight value gets different codes by period. Third parties go from 0 to 2 on 1 July
  // 2012, and the issuer from 1 in June 2012 to 0 later. The record grows from 23 to 25 fields on
  // 1 January 2018, which is why the last day of 2017 is a case too.
  for (const Caso& c : {Caso{TVAZaIndFrt::tfSemCobrancaFrete, 2010, 1, 1, "9", 23},
                        Caso{TVAZaIndFrt::tfNenhum, 2024, 1, 1, "", 25},
                        Caso{TVAZaIndFrt::tfPorContaTerceiros, 2012, 6, 1, "0", 23},
                        Caso{TVAZaIndFrt::tfPorContaTerceiros, 2012, 7, 1, "2", 23},
                        Caso{TVAZaIndFrt::tfPorContaEmitente, 2012, 6, 1, "1", 23},
                        Caso{TVAZaIndFrt::tfProprioPorContaDestinatario, 2012, 7, 1, "1", 23},
                        Caso{TVAZaIndFrt::tfPorContaEmitente, 2017, 12, 31, "0", 23},
                        Caso{TVAZaIndFrt::tfPorContaEmitente, 2018, 1, 1, "0", 25}}) {
    d.LimpaRegistros();
    Periodo(c.y, c.m, c.dia);
    d.RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
    Documento().IND_FRT = c.frt;
    auto& l = Escreve();
    std::vector<std::string> campos;
    size_t p = 0;
    // p stands on the bar before a field and q on the bar after it. Empty fields are kept, so
    // |A||B| gives A, an empty string and B, and the positions stay true to the layout.
    for (size_t q; (q = l[1].find('|', p + 1)) != std::string::npos; p = q) campos.push_back(l[1].substr(p + 1, q - p - 1));
    ASSERT_EQ(campos.size(), c.campos) << l[1];
    // Position 16 counts from the register name at 0. The assertion above guarantees that it
    // exists.
    EXPECT_EQ(campos[16], c.codigo) << l[1];
  }
}

TEST_F(BlocoD, CFOPSemPontuacaoEPaiAusente) {
  TRegistroD190 r;
  r.SetCFOP("5.353");
  EXPECT_EQ(r.CFOP(), "5353");
  r.SetCFOP("(6-932/ ,)");
  EXPECT_EQ(r.CFOP(), "6932");
  EXPECT_EQ(Falha([&] { d.RegistroD190New(); }),
            "O registro D190 deve ser filho do registro D100, e não existe nenhum D100 pai!");
  // The failed call must not have created an empty D100 as a side effect.
  EXPECT_TRUE(d.RegistroD001().RegistroD100.Empty());
}

TEST_F(BlocoD, GanchosDeD100) {
  d.RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
  Documento();
  d.RegistroD190New();
  Documento();
  // The before and after hooks run once around the whole group, not per document, and after comes
  // behind the children of the last D100. Their lines gain a closing bar but are not counted.
  d.OnBeforeWriteRegistroD100 = [](std::string& l) { l = "|ANTES|x"; };
  d.OnAfterWriteRegistroD100 = [](std::string& l) { l = "|EXTRA|x"; };
  int n = 0;
  // This one runs for each D100 and may alter its line. The first gets one more field, and the
  // second is reduced to blanks and vanishes from both the output and RegistroD100Count.
  d.OnWriteRegistroD100 = [&](std::string& l) {
    if (n++ == 0) l += "|MAIS";
    else l = "  ";  // emptied: neither written nor counted
  };
  auto& linhas = Escreve();
  ASSERT_EQ(linhas.size(), 6u);
  EXPECT_EQ(linhas[1], "|ANTES|x|");
  EXPECT_EQ(linhas[2].substr(linhas[2].size() - 6), "|MAIS|");
  EXPECT_EQ(linhas[3].substr(0, 6), "|D190|");
  EXPECT_EQ(linhas[4], "|EXTRA|x|");
  EXPECT_EQ(linhas[5], "|D990|4|");  // D001, D100, D190 and D990
  EXPECT_EQ(d.RegistroD100Count, 1);
}

}  // namespace
