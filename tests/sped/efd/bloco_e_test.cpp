// Block E: the assessment of the period, its version and date forms.
#include <gtest/gtest.h>

#include "efd_blocos.h"
#include "efd_fixture.h"

namespace {

using namespace sped;
using namespace efd_teste;
using V = TVAZaVersaoLeiauteSPEDFiscal;

// Writes block E on its own and checks how its lines change with the layout version and the dates
// of the period, then puts it into a whole file to check the totals. The fixture keeps a minimal
// block 0 for the version and opens E001 with data. The trees outlive a write, so a test can build
// one once, change the version or a date, and write again to see another form of the same
// registers.
struct BlocoE : ::testing::Test {
  BlocoE() {
    Opcoes(e);
    e.Bloco_0 = &b0;
    Versao(V::vlVersao117);
    e.DT_INI = EncodeDate(2024, 1, 1);
    e.DT_FIN = EncodeDate(2024, 1, 31);
    e.RegistroE001New().IND_MOV = TVAZaIndMov::imComDados;
  }
  // Block E reads the version from block 0 when it writes, so a change here takes effect at the
  // next write.
  void Versao(V v) { b0.Registro0000New().COD_VER = v; }
  // Writes the entire block each time but returns only the lines of one register; an empty result
  // means that the version does not have it.
  std::vector<std::string> Escreve(const std::string& reg) {
    e.Conteudo().clear();
    e.WriteRegistroE001();
    return Filtra(e.Conteudo(), "|" + reg + "|");
  }
  TBloco_0 b0;
  TBloco_E e;
};

TEST_F(BlocoE, ApuracaoDoSistema) {
  TRegistroE100& a = e.RegistroE100New();
  a.DT_INI = e.DT_INI;
  a.DT_FIN = e.DT_FIN;
  e.RegistroE110New().VL_TOT_DEBITOS = Currency::FromInt(180);
  TRegistroE116& o = e.RegistroE116New();
  o.COD_OR = "000";
  o.COD_REC = "046-2";
  o.MES_REF = "012024";
  // In E116 the none value leaves the field empty. E112 in the test below writes the same value as
  // 9.
  o.IND_PROC = TVAZaOrigemProcesso::opNenhum;
  e.WriteRegistroE001();
  e.WriteRegistroE990();
  EXPECT_EQ(e.Conteudo(),
            (std::vector<std::string>{"|E001|0|", "|E100|01012024|31012024|",
                                      "|E110|180,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
                                      "|E116|000|0,00||046-2|||||012024|", "|E990|5|"}));
  EXPECT_EQ(e.RegistroE110Count, 1);
}

// With no data declared, only the opening and closing lines remain, whatever the tree holds, hence
// the total of 2.
TEST_F(BlocoE, SemDadosIgnoraAArvore) {
  e.RegistroE001New().IND_MOV = TVAZaIndMov::imSemDados;
  e.RegistroE100New();
  e.WriteRegistroE001();
  e.WriteRegistroE990();
  EXPECT_EQ(e.Conteudo(), (std::vector<std::string>{"|E001|1|", "|E990|2|"}));
}

// Some forms hang on the version and others on a date. The steps build on each other, since
// version, dates and tree carry over from one to the next.
TEST_F(BlocoE, FormasPorVersaoEData) {
  e.RegistroE300New();
  e.RegistroE310New();
  Versao(V::vlVersao108);  // "009"
  EXPECT_TRUE(Escreve("E300").empty());
  Versao(V::vlVersao109);  // "010"
  EXPECT_EQ(Escreve("E300").size(), 1u);
  e.DT_FIN = EncodeDate(2016, 12, 31);
  EXPECT_EQ(Campos(Escreve("E310")[0]), 14u);
  // The version stays the same, so it is the end of the period, from 2017 on, that takes E310 from
  // 14 to 22 fields.
  e.DT_FIN = EncodeDate(2017, 1, 31);
  EXPECT_EQ(Campos(Escreve("E310")[0]), 22u);

  e.RegistroE100New();
  e.RegistroE111New();
  e.RegistroE112New().IND_PROC = TVAZaOrigemProcesso::opNenhum;
  e.RegistroE113New().CHV_NFE = "CHAVE";
  e.RegistroE116New().IND_PROC = TVAZaOrigemProcesso::opOutros;
  EXPECT_EQ(Escreve("E112")[0], "|E112|||9|||");
  EXPECT_EQ(Escreve("E116")[0], "|E116||0,00||||9||||");
  EXPECT_EQ(Escreve("E113")[0], "|E113||||||||0,00|CHAVE|");
  // DT_FIN is already in 2017 here, so it is the start date that removes the document key from
  // E113. The older layout set next has the key again, but in the middle of the line.
  e.DT_INI = EncodeDate(2016, 12, 1);
  EXPECT_EQ(Escreve("E113")[0], "|E113||||||||0,00|");
  Versao(V::vlVersao102);
  EXPECT_EQ(Escreve("E113")[0], "|E113|||||||CHAVE||0,00|");
  // The E116 line above has 10 fields with the register code counted; one less leaves 9.
  EXPECT_EQ(Campos(Escreve("E116")[0]), 9u);  // no MES_REF at "003"
  Versao(V::vlVersao101);
  EXPECT_TRUE(Escreve("E116").empty());

  e.RegistroE500New().IND_APUR = TVAZaApuracaoIPI::iaDecendial;
  // A CFOP is filled to four digits, so 535 becomes 0535.
  e.RegistroE510New().CFOP = "535";
  e.RegistroE520New();
  e.RegistroE530New().IND_DOC = TVAZaOrigemDocto::odOutros;
  e.RegistroE531New();
  EXPECT_EQ(Escreve("E500")[0], "|E500|1|||");
  EXPECT_EQ(Escreve("E510")[0], "|E510|0535||0,00|0,00|0,00|");
  EXPECT_EQ(Escreve("E530")[0], "|E530|0|0,00||9|||");
}

// All six calls share one empty block, since a refused call adds nothing to it.
TEST_F(BlocoE, PaisAusentes) {
  TBloco_E v;
  struct Caso { std::function<void()> f; std::string msg; };
  for (const Caso& c : std::vector<Caso>{
           {[&] { v.RegistroE111New(); }, "O registro E111 deve ser filho do registro E110, e não existe nenhum E110 pai!"},
           {[&] { v.RegistroE116New(); }, "O registro E116 deve ser filho do registro E110, e não existe nenhum E110 pai!"},
           {[&] { v.RegistroE210New(); }, "O registro E210 deve ser filho do registro E200, e não existe nenhum E200 pai!"},
           {[&] { v.RegistroE230New(); }, "O registro E230 deve ser filho do registro E200, e não existe nenhum E200 pai!"},
           {[&] { v.RegistroE313New(); }, "O registro E313 deve ser filho do registro E300, e não existe nenhum E300 pai!"},
           {[&] { v.RegistroE531New(); }, "O registro E531 deve ser filho do registro E500, e não existe nenhum E500 pai!"}})
    EXPECT_EQ(Falha(c.f), c.msg);
  v.RegistroE100New();
  // E100 alone is enough to get past E110, which comes with it; the next level missing is E111.
  EXPECT_EQ(Falha([&] { v.RegistroE112New(); }), "O registro E112 deve ser filho do registro E111, e não existe nenhum E111 pai!");
  v.RegistroE200New();
  v.RegistroE210New();
  EXPECT_EQ(Falha([&] { v.RegistroE240New(); }), "O registro E240 deve ser filho do registro E220, e não existe nenhum E220 pai!");
  v.RegistroE500New();
  v.RegistroE520New();
  EXPECT_EQ(Falha([&] { v.RegistroE531New(); }), "O registro E531 deve ser filho do registro E530, e não existe nenhum E530 pai!");
}

TEST_F(EFDTeste, BlocoEComTodasAsApuracoesNoArquivo) {
  Periodo(2024, 1);
  TBloco_E& e = efd.Bloco_E();
  e.RegistroE001New().IND_MOV = TVAZaIndMov::imComDados;
  e.RegistroE100New();
  e.RegistroE111New();
  e.RegistroE112New();
  e.RegistroE116New();
  e.RegistroE200New();
  e.RegistroE210New();
  e.RegistroE220New();
  e.RegistroE240New();
  e.RegistroE250New();
  e.RegistroE300New();
  e.RegistroE310New();
  e.RegistroE311New();
  e.RegistroE313New();
  e.RegistroE316New();
  e.RegistroE500New();
  e.RegistroE520New();
  e.RegistroE530New();
  e.RegistroE531New();
  // A line a hook empties is neither written nor counted anywhere.
  efd.Bloco_D().RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_D().RegistroD100New();
  efd.Bloco_D().RegistroD190New();
  // A line of blanks counts as empty, and the D190 below the dropped D100 is still written.
  efd.EventsBloco_D().OnWriteRegistroD100 = [](std::string& l) { l = " "; };
  auto linhas = Gera();
  // The 19 New calls on this block, E001 included, plus the E110 that comes with E100 and the E990
  // line give 21.
  EXPECT_EQ(Filtra(linhas, "|E").size(), 21u);
  EXPECT_EQ(Filtra(linhas, "|E990|"), (std::vector<std::string>{"|E990|21|"}));
  EXPECT_EQ(Filtra(linhas, "|D"), (std::vector<std::string>{"|D001|0|", "|D190|||0,00|0,00|0,00|0,00|0,00||", "|D990|3|"}));
  EXPECT_TRUE(Filtra(linhas, "|9900|D100|").empty());
  EXPECT_EQ(Filtra(linhas, "|9900|E110|"), (std::vector<std::string>{"|9900|E110|1|"}));
}

}  // namespace
