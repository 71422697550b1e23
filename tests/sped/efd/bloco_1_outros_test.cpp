// Block 1 registers of other information.
#include <gtest/gtest.h>

#include "efd_blocos.h"
#include "efd_fixture.h"

namespace {

using namespace sped;
using namespace efd_teste;
using V = TVAZaVersaoLeiauteSPEDFiscal;

// Sets up a block 1 that reads version and state from a separate block 0. A test fills registers,
// changes b0 where the layout matters, and calls Linhas, which writes the block again and returns
// the lines of one register. The records survive a write, so one set can be compared under several
// versions. Findings pile up in erros across these writes.
struct Bloco1Outros : ::testing::Test {
  Bloco1Outros() {
    Opcoes(b);
    // The block keeps this pointer and looks at b0 when writing, so a change to b0 takes effect on
    // the next write without touching the registers.
    b.Bloco_0 = &b0;
    b0.Registro0000New().COD_VER = V::vlVersao117;
    b.Registro1001New().IND_MOV = TVAZaIndMov::imComDados;
    b.SetOnError([this](const std::string& m) { erros.push_back(m); });
  }
  std::vector<std::string> Linhas(const std::string& reg) {
    b.Conteudo().clear();
    b.WriteRegistro1001();
    return Filtra(b.Conteudo(), "|" + reg + "|");
  }
  TBloco_0 b0;
  TBloco_1 b;
  std::vector<std::string> erros;
};

TEST_F(Bloco1Outros, UsinaPorVersao) {
  // 1391 is a child of 1390, so the parent has to be created first.
  b.Registro1390New();
  TRegistro1391& p = b.Registro1391New();
  p.TP_RESIDUO = 1;
  b0.Registro0000New().COD_VER = V::vlVersao112;
  EXPECT_EQ(Campos(Linhas("1391")[0]), 17u);  // REG and 16 fields
  // Each step adds three fields: 17 for vlVersao112, 20 for vlVersao116 and 23 for vlVersao117.
  // The residue type 1 is padded to 01.
  b0.Registro0000New().COD_VER = V::vlVersao116;
  EXPECT_EQ(Campos(Linhas("1391")[0]), 20u);
  EXPECT_NE(Linhas("1391")[0].find("||01|0,00|"), std::string::npos);
  b0.Registro0000New().COD_VER = V::vlVersao117;
  EXPECT_EQ(Campos(Linhas("1391")[0]), 23u);
}

TEST_F(Bloco1Outros, EnergiaFormulariosEAereo) {
  b.Registro1500New().COD_GRUPO_TENSAO = TVAZaGrupoTensao::gtA1;
  TRegistro1500& e = b.Registro1500New();
  e.TP_LIGACAO = TVAZaTpLigacao::tlTrifasico;
  e.COD_CONS = TVAZaClasseConsumo::ccServicoPublico;
  auto l = Linhas("1500");
  ASSERT_EQ(l.size(), 2u);
  // The first record leaves the connection type at its default, which writes 1. The second leaves
  // the voltage group unset, which writes an empty field.
  EXPECT_EQ(l[0].substr(l[0].size() - 6), "|1|01|");
  EXPECT_EQ(l[1].substr(l[1].size() - 4), "|3||");
  EXPECT_NE(l[1].find("|||08|"), std::string::npos);

  TRegistro1700& f = b.Registro1700New();
  f.NUM_DOC_INI = "1";
  f.NUM_DOC_FIN = "99";
  f.NUM_AUT = " 12A4 ";
  // Document numbers are padded to 12 digits. The authorisation number is trimmed and then padded
  // to 60 characters, so the four of 12A4 follow 56 zeros.
  EXPECT_EQ(Linhas("1700")[0],
            "|1700|00|00|0000|000|000000000001|000000000099|" + std::string(56, '0') + "12A4|");
  // Must come before the next call to Linhas, which would write the 1700 again and report it a
  // second time. The message quotes the value as entered, with its spaces.
  EXPECT_EQ(erros, (std::vector<std::string>{"(1-1700) Documento Fiscal: Numeração incorreta \" 12A4 \" para Número Autorização"}));

  b.Registro1800New();
  EXPECT_EQ(Linhas("1800")[0], "|1800||||||||||");
  TRegistro1400& m = b.Registro1400New();
  m.COD_ITEM = " A1 ";
  // Spaces around the item code and the municipality are removed on writing.
  m.MUN = " 3550308";
  EXPECT_EQ(Linhas("1400")[0], "|1400|A1|3550308|0,00|");
}

TEST_F(Bloco1Outros, GIAFSoEmPernambuco) {
  b.Registro1960New();
  b.Registro1970New();
  b.Registro1975New();
  b.Registro1980New();
  b0.Registro0000New().UF = "SP";
  EXPECT_TRUE(Linhas("1960").empty());
  b0.Registro0000New().UF = "PE";
  EXPECT_EQ(Linhas("1975").size(), 1u);
  // The state is still PE, so here the older layout alone keeps 1980 out.
  b0.Registro0000New().COD_VER = V::vlVersao111;
  EXPECT_TRUE(Linhas("1980").empty());
}

TEST_F(Bloco1Outros, SubApuracaoEPaisAusentes) {
  TBloco_1 v;
  EXPECT_EQ(Falha([&] { v.Registro1105New(); }), "O registro 1105 deve ser filho do registro 1100, e não existe nenhum 1100 pai!");
  // With nothing created, the message names the top of the chain, 1100 or 1900. Once that exists,
  // as for 1920 and 1320 below, it names the next missing level.
  EXPECT_EQ(Falha([&] { v.Registro1110New(); }), "O registro 1110 deve ser filho do registro 1100, e não existe nenhum 1100 pai!");
  EXPECT_EQ(Falha([&] { v.Registro1921New(); }), "O registro 1921 deve ser filho do registro 1900, e não existe nenhum 1900 pai!");
  v.Registro1900New();
  EXPECT_EQ(Falha([&] { v.Registro1920New(); }), "O registro 1920 deve ser filho do registro 1910, e não existe nenhum 1910 pai!");
  v.Registro1300New();
  EXPECT_EQ(Falha([&] { v.Registro1320New(); }), "O registro 1320 deve ser filho do registro 1310, e não existe nenhum 1310 pai!");

  b.Registro1900New().IND_APUR_ICMS = "3";
  TRegistro1910& p = b.Registro1910New();
  p.DT_INI = EncodeDate(2024, 1, 1);
  p.DT_FIN = EncodeDate(2024, 1, 31);
  b.Registro1920New();
  b.Registro1921New();
  b.Registro1922New();
  b.Registro1923New();
  b.Registro1925New();
  b.Registro1926New();
  b.Conteudo().clear();
  b.WriteRegistro1001();
  std::vector<std::string> regs;
  // Skips the leading bar and takes the four characters of the register name, so the comparison
  // covers order and nesting but not contents.
  for (const auto& l : b.Conteudo()) regs.push_back(l.substr(1, 4));
  EXPECT_EQ(regs, (std::vector<std::string>{"1001", "1900", "1910", "1920", "1921", "1922", "1923", "1925", "1926"}));
  EXPECT_EQ(b.Conteudo()[2], "|1910|01012024|31012024|");
}

TEST_F(EFDTeste, Bloco1ComUmRegistroDeCadaEspecie) {
  Periodo(2024, 1);
  Entidade();
  // The registers from 1960 to 1980 are written only for this state. With another one the file
  // would have four lines fewer.
  efd.Bloco_0().Registro0000New().UF = "PE";
  efd.Bloco_0().Registro0000New().IE = "";
  TBloco_1& b = efd.Bloco_1();
  b.Registro1001New().IND_MOV = TVAZaIndMov::imComDados;
  b.Registro1010New();
  b.Registro1100New(); b.Registro1105New(); b.Registro1110New();
  b.Registro1200New(); b.Registro1210New();
  b.Registro1250New(); b.Registro1255New();
  b.Registro1300New(); b.Registro1310New(); b.Registro1320New();
  b.Registro1350New(); b.Registro1360New(); b.Registro1370New();
  b.Registro1390New(); b.Registro1391New();
  b.Registro1400New();
  b.Registro1500New(); b.Registro1510New();
  b.Registro1600New(); b.Registro1601New();
  b.Registro1700New(); b.Registro1710New();
  b.Registro1800New();
  b.Registro1900New(); b.Registro1910New(); b.Registro1920New(); b.Registro1921New(); b.Registro1922New();
  b.Registro1923New(); b.Registro1925New(); b.Registro1926New();
  b.Registro1960New(); b.Registro1970New(); b.Registro1975New(); b.Registro1980New();
  auto linhas = Gera();
  // 36 registers are created below 1001, and with 1001 and 1990 that makes 38. A new register
  // added to the test changes both this number and the one in 1990.
  EXPECT_EQ(Filtra(linhas, "|1").size(), 38u);
  EXPECT_EQ(Filtra(linhas, "|1990|"), (std::vector<std::string>{"|1990|38|"}));
}

}  // namespace
