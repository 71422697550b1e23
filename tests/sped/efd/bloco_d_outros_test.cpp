// Block D registers below D100 other than D190, and D300 to D761.
#include <gtest/gtest.h>

#include "efd_blocos.h"
#include "efd_fixture.h"

namespace {

using namespace sped;
using namespace efd_teste;
using V = TVAZaVersaoLeiauteSPEDFiscal;

// Writes block D on its own, then inside a whole file, and checks the order, form and counters of
// its registers. The fixture ties the block to a hand-filled block 0, from which the tests switch
// version and profile, and collects reported messages in erros. Unlike what reaches that callback,
// a refused D600 comes out as a failure that ends the write. The D100 and D600 trees outlive a
// write, so writing twice repeats their lines and doubles their counters, while the D700 list is
// emptied once written. Children must be created after their parent.
struct BlocoDOutros : ::testing::Test {
  BlocoDOutros() {
    Opcoes(d);
    d.Bloco_0 = &b0;
    b0.Registro0000New().COD_VER = V::vlVersao117;
    b0.Registro0000New().IND_PERFIL = TVAZaIndPerfil::pfPerfilB;
    d.DT_INI = EncodeDate(2024, 1, 1);
    d.RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
    d.SetOnError([this](const std::string& m) { erros.push_back(m); });
  }
  // D001 is written again on each call, and the copy leaves out that first line. Index 0 is
  // therefore the first register below it, and an empty result means that D001 stood alone.
  std::vector<std::string> Escreve() {
    d.Conteudo().clear();
    d.WriteRegistroD001();
    return std::vector<std::string>(d.Conteudo().begin() + 1, d.Conteudo().end());
  }
  // Takes the four characters after the first bar. It performs a full write to get them, so
  // calling it moves the counters too.
  std::vector<std::string> Codigos() {
    std::vector<std::string> r;
    for (const auto& l : Escreve()) r.push_back(l.substr(1, 4));
    return r;
  }
  TBloco_0 b0;
  TBloco_D d;
  std::vector<std::string> erros;
};

// The children are created out of order on purpose, D195 before D190 and D101 after D120, to show
// that the output follows the register numbers. Children go under the latest D100, so the second
// document starts a group of its own.
TEST_F(BlocoDOutros, FilhosDeD100EmOrdemEFormas) {
  d.RegistroD100New();
  d.RegistroD195New();
  d.RegistroD197New().ALIQ_ICMS = Currency::FromInt(12);
  d.RegistroD190New();
  TRegistroD110& item = d.RegistroD110New();
  item.NUN_ITEM = 7;
  item.COD_ITEM = "SRV1";
  item.VL_SERV = Currency::FromInt(100);
  d.RegistroD120New();
  d.RegistroD120New();
  d.RegistroD101New();
  // The none value leaves the field empty, while the other-kind values of D150 and D161 below are
  // written as 9.
  d.RegistroD130New().IND_FRT_RED = TVAZaTipoFreteRedespacho::frNenhum;
  d.RegistroD140New();
  d.RegistroD150New().IND_TFA = TVAZaTipoTarifa::tipOutra;
  d.RegistroD160New();
  d.RegistroD161New().IND_CARGA = TVAZaTipoTransporte::ttOutros;
  d.RegistroD162New();
  d.RegistroD170New();
  d.RegistroD180New();
  d.RegistroD100New();
  d.RegistroD110New().NUN_ITEM = 1234;
  d.RegistroD195New();
  d.RegistroD197New();
  EXPECT_EQ(Codigos(), (std::vector<std::string>{"D100", "D101", "D110", "D120", "D120", "D130", "D140", "D150", "D160",
                                                 "D161", "D162", "D170", "D180", "D190", "D195", "D197", "D100", "D110",
                                                 "D195", "D197"}));
  auto l = Escreve();
  EXPECT_EQ(l[2], "|D110|007|SRV1|100,00|0,00|");
  EXPECT_EQ(l[5], "|D130|||||||0,00|0,00|0,00|0,00|0,00|0,00||");
  EXPECT_EQ(l[7].substr(0, 12), "|D150|||||9|");
  EXPECT_EQ(l[9], "|D161|9|||||||");
  EXPECT_EQ(l[10], "|D162|||||0,00|0,00|0|0,00|0,00|");
  EXPECT_EQ(Campos(l[11]), 14u);
  EXPECT_EQ(l[15], "|D197||||0,00|12,00|0,00|0,00|");
  // Three digits is a minimum width, not a limit: item 7 becomes 007, but 1234 keeps all four
  // digits.
  EXPECT_EQ(l[17].substr(0, 11), "|D110|1234|");
  // Written twice above: the counters add up over both writes.
  EXPECT_EQ(d.RegistroD110Count, 4);
  EXPECT_EQ(d.RegistroD120Count, 4);
  EXPECT_EQ(d.RegistroD197Count, 4);
}

// Covers the zero filling and the enumerated codes of the remaining services. The D355 counters
// take 3, 6 and 6 digits, so 5, 12 and 345 become 005, 000012 and 000345, even in 2024, when C405
// uses nine for the last one.
TEST_F(BlocoDOutros, ServicosDePassageirosEComunicacao) {
  d.RegistroD300New();
  d.RegistroD301New();
  d.RegistroD310New();
  d.RegistroD350New();
  TRegistroD355& z = d.RegistroD355New();
  z.CRO = 5;
  z.CRZ = 12;
  z.NUM_COO_FIN = 345;
  TRegistroD500& c = d.RegistroD500New();
  c.COD_SIT = TVAZaCodSit::sdCancelado;
  TRegistroD510& i = d.RegistroD510New();
  i.IND_REC = TVAZaIndReceita::recTerceiroOutras;
  i.CST_ICMS = "0";
  i.CFOP = "5307";
  TRegistroD500& r = d.RegistroD500New();
  r.TP_ASSINANTE = TVAZaTpAssinante::assResidencial;
  d.RegistroD695New().NRO_ORD_INI = 42;
  d.RegistroD696New();
  d.RegistroD697New().UF = "S";
  auto l = Escreve();
  EXPECT_EQ(Filtra(l, "|D355|")[0], "|D355||005|000012|000345|0,00|0,00|");
  // A cancelled document has its amounts left empty; the regular one below writes the same fields
  // as 0,00.
  EXPECT_EQ(Filtra(l, "|D500|")[0], "|D500|0|0|||02|||||||||||||||||||");
  EXPECT_EQ(Filtra(l, "|D500|")[1], "|D500|0|0|||00||||||0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|||||3|");
  EXPECT_NE(Filtra(l, "|D510|")[0].find("|000|5307|"), std::string::npos);
  EXPECT_NE(Filtra(l, "|D510|")[0].find("|0,00|9||"), std::string::npos);
  EXPECT_EQ(Filtra(l, "|D695|")[0].substr(0, 24), "|D695|||000000042|000000");
  // The state code is filled to two characters with a zero on the left, so S becomes 0S.
  EXPECT_EQ(Filtra(l, "|D697|")[0], "|D697|0S|0,00|0,00|");
}

// Profile B writes the registers and profile A refuses them, over the same tree. The refusal comes
// out of the write itself and does not pass through the error callback.
TEST_F(BlocoDOutros, PerfilARecusaD600) {
  d.RegistroD600New();
  d.RegistroD610New();
  EXPECT_EQ(Filtra(Escreve(), "|D6"), (std::vector<std::string>{"|D600|", "|D610|"}));
  b0.Registro0000New().IND_PERFIL = TVAZaIndPerfil::pfPerfilA;
  EXPECT_EQ(Falha([&] { Escreve(); }), "O RegistroD600, não deve ser gerado em movimentações de entrada nem saída, no PerfilA");
  // The refused tree is still in place, so the list has to be cleared before the block can be
  // written again; only D001 is then left.
  d.RegistroD001().RegistroD600.Clear();
  EXPECT_EQ(Escreve().size(), 0u);
}

// Below vlVersao116 the D700 tree is neither written nor thrown away, which is why the second pass
// still finds it. From that version on it is written and then emptied.
TEST_F(BlocoDOutros, FaturaDeComunicacaoPorVersao) {
  TRegistroD700& f = d.RegistroD700New();
  f.COD_MOD = "21";
  f.COD_SIT = TVAZaCodSit::sdCancelado;
  d.RegistroD730New();
  d.RegistroD731New();
  d.RegistroD750New();
  b0.Registro0000New().COD_VER = V::vlVersao115;
  EXPECT_TRUE(Escreve().empty());
  EXPECT_EQ(d.RegistroD001().RegistroD700.Count(), 1);
  b0.Registro0000New().COD_VER = V::vlVersao116;
  auto l = Escreve();
  EXPECT_EQ(Campos(Filtra(l, "|D700|")[0]), 31u);
  EXPECT_EQ(Filtra(l, "|D730|").size(), 1u);
  EXPECT_EQ(d.RegistroD700Count, 1);
  EXPECT_EQ(d.RegistroD750Count, 1);
  EXPECT_TRUE(d.RegistroD001().RegistroD700.Empty());
  // Each message appears once, so the skipped pass did not check the register either. The findings
  // do not hold back the line, which was counted above.
  EXPECT_EQ(erros, (std::vector<std::string>{
                       "Registro D700: O código do modelo \"21\" não está na lista de valores válidos \"[62]\"!",
                       "Registro D700: O código da situação do documento fiscal \"02\" não está na lista de valores "
                       "válidos \"[00, 08]\"!"}));
}

// As in block C, the highest missing ancestor is named, so D120 asks for D100 first and for D110
// only when D100 exists.
TEST_F(BlocoDOutros, PaisAusentes) {
  TBloco_D v;
  EXPECT_EQ(Falha([&] { v.RegistroD120New(); }), "O registro D120 deve ser filho do registro D100, e não existe nenhum D100 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroD370New(); }), "O registro D370 deve ser filho do registro D350, e não existe nenhum D350 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroD761New(); }), "O registro D761 deve ser filho do registro D750, e não existe nenhum D750 pai!");
  v.RegistroD100New();
  EXPECT_EQ(Falha([&] { v.RegistroD120New(); }), "O registro D120 deve ser filho do registro D110, e não existe nenhum D110 pai!");
  v.RegistroD350New();
  EXPECT_EQ(Falha([&] { v.RegistroD370New(); }), "O registro D370 deve ser filho do registro D355, e não existe nenhum D355 pai!");
}

// A register refused in the middle of block D stops the file with its message.
TEST_F(EFDTeste, D600NoPerfilAParaOArquivo) {
  Periodo(2024, 1);
  efd.Bloco_D().RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_D().RegistroD100New();
  efd.Bloco_D().RegistroD600New();
  EXPECT_EQ(Falha([&] { efd.SaveFileTXT(); }),
            "O RegistroD600, não deve ser gerado em movimentações de entrada nem saída, no PerfilA");
  // A refused write must leave neither the finished file nor one with the .tmp suffix behind.
  EXPECT_FALSE(platform::util::FileExists(efd.ArquivoFinal()));
  EXPECT_FALSE(platform::util::FileExists(efd.ArquivoFinal() + ".tmp"));
}

TEST_F(EFDTeste, BlocoDComUmRegistroDeCadaEspecie) {
  Periodo(2024, 1);
  Entidade();
  // Under profile A the D600 further down would stop the file, as in the test above.
  efd.Bloco_0().Registro0000New().IND_PERFIL = TVAZaIndPerfil::pfPerfilB;
  TBloco_D& d = efd.Bloco_D();
  d.RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
  d.RegistroD100New();
  d.RegistroD101New(); d.RegistroD110New(); d.RegistroD120New(); d.RegistroD130New(); d.RegistroD140New();
  d.RegistroD150New(); d.RegistroD160New(); d.RegistroD161New(); d.RegistroD162New(); d.RegistroD170New();
  d.RegistroD180New(); d.RegistroD190New(); d.RegistroD195New(); d.RegistroD197New();
  d.RegistroD300New(); d.RegistroD301New(); d.RegistroD310New();
  d.RegistroD350New(); d.RegistroD355New(); d.RegistroD360New(); d.RegistroD365New(); d.RegistroD370New();
  d.RegistroD390New();
  d.RegistroD400New(); d.RegistroD410New(); d.RegistroD411New(); d.RegistroD420New();
  d.RegistroD500New(); d.RegistroD510New(); d.RegistroD530New(); d.RegistroD590New();
  d.RegistroD600New(); d.RegistroD610New(); d.RegistroD690New();
  d.RegistroD695New(); d.RegistroD696New(); d.RegistroD697New();
  // 62 is the one model that the D700 check accepts.
  d.RegistroD700New().COD_MOD = "62";
  d.RegistroD730New(); d.RegistroD731New(); d.RegistroD735New(); d.RegistroD737New();
  d.RegistroD750New(); d.RegistroD760New(); d.RegistroD761New();
  auto linhas = Gera();
  // One line for each of the 47 registers created here, D001 included, plus D990.
  EXPECT_EQ(Filtra(linhas, "|D").size(), 48u);
  // The 9900 lines count kinds of register, not lines; with a single line of each kind both totals
  // are 48.
  EXPECT_EQ(Filtra(linhas, "|9900|D").size(), 48u);
}

}  // namespace
