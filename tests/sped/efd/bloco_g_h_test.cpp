// Blocks G (CIAP) and H (inventory).
#include <gtest/gtest.h>

#include "efd_blocos.h"
#include "efd_fixture.h"

namespace {

using namespace sped;
using namespace efd_teste;

// G110 and G125 are created but no G001 is opened with data, so the block counts as empty. G001
// goes out with 1, the two children are neither written nor counted, and G990 gives 2, for G001
// and itself.
TEST(BlocoG, SemDadosIgnoraAArvore) {
  TBloco_0 b0;
  TBloco_G g;
  Opcoes(g);
  g.Bloco_0 = &b0;
  g.RegistroG110New();
  g.RegistroG125New();
  g.WriteRegistroG001();
  g.WriteRegistroG990();
  EXPECT_EQ(g.Conteudo(), (std::vector<std::string>{"|G001|1|", "|G990|2|"}));
  EXPECT_EQ(g.RegistroG110Count + g.RegistroG125Count, 0);
}

TEST(BlocoG, FormasPorVersaoEPaisAusentes) {
  TBloco_0 b0;
  // The writer takes the layout version from register 0000 of the block 0 it points to, so the
  // version is set there and not on G.
  b0.Registro0000New().COD_VER = TVAZaVersaoLeiauteSPEDFiscal::vlVersao102;
  TBloco_G g;
  Opcoes(g);
  g.Bloco_0 = &b0;
  std::vector<std::string> erros;
  g.SetOnError([&](const std::string& m) { erros.push_back(m); });
  g.RegistroG001New().IND_MOV = TVAZaIndMov::imComDados;
  // This field is written with eight decimals, 0.5 becoming 0,50000000, while the amounts around
  // it have two.
  g.RegistroG110New().IND_PER_SAI = 0.5;
  TRegistroG125& bem = g.RegistroG125New();
  // Padded to three digits, so 7 is written as 007.
  bem.NUM_PARC = 7;
  bem.TIPO_MOV = TVAZaMovimentoBens::mbcIM;
  g.RegistroG126New();
  g.RegistroG130New();
  // X9 has no 0200 in b0. The check reports this through the error hook and the G140 line is still
  // written, unlike the missing parents below, which throw.
  g.RegistroG140New().COD_ITEM = "X9";
  g.WriteRegistroG001();
  const auto& l = g.Conteudo();
  ASSERT_EQ(l.size(), 5u);  // no G126 at 1.02
  EXPECT_EQ(l[1], "|G110||||0,00|0,00|0,00|0,00|0,00|0,50000000|0,00|0,00|");
  EXPECT_EQ(l[2], "|G125|||IM|0,00|0,00|0,00|0,00|007|0,00|0,00|");
  EXPECT_EQ(l[3], "|G130|0|||||||");
  EXPECT_EQ(l[4], "|G140|000|X9|");
  EXPECT_EQ(erros, (std::vector<std::string>{"(G-G140) ITENS: O código do item \"X9\" não existe no registro 0200!"}));

  // A fresh block with no Bloco_0 is enough here, because the parent checks run in the New calls,
  // before anything is written. The message names the ancestor found missing, not always the
  // direct parent: G140 asks for G110 while the block is empty, and for G130 once G110 and G125
  // exist.
  TBloco_G v;
  EXPECT_EQ(Falha([&] { v.RegistroG125New(); }), "O registro G125 deve ser filho do registro G110, e não existe nenhum G110 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroG140New(); }), "O registro G140 deve ser filho do registro G110, e não existe nenhum G110 pai!");
  v.RegistroG110New();
  EXPECT_EQ(Falha([&] { v.RegistroG126New(); }), "O registro G126 deve ser filho do registro G125, e não existe nenhum G125 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroG130New(); }), "O registro G130 deve ser filho do registro G125, e não existe nenhum G125 pai!");
  v.RegistroG125New();
  EXPECT_EQ(Falha([&] { v.RegistroG140New(); }), "O registro G140 deve ser filho do registro G130, e não existe nenhum G130 pai!");
}

TEST_F(EFDTeste, ArvoreGNaVersao117) {
  Periodo(2024, 1);
  TBloco_G& g = efd.Bloco_G();
  g.RegistroG001New().IND_MOV = TVAZaIndMov::imComDados;
  g.RegistroG110New();
  g.RegistroG125New();
  g.RegistroG126New();
  g.RegistroG130New();
  // A New call attaches to the latest parent, so both G140 belong to the first G130. At version
  // 1.17 the line also carries the quantity and value fields that the 1.02 form above lacks.
  g.RegistroG140New().QTDE = 2;
  g.RegistroG140New();
  // This second G130 hangs from the same G125 and comes out after both G140 of the first, at index
  // 7 of the block.
  g.RegistroG130New().NUM_DA = "DA1";
  efd.Bloco_0().Registro0001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_0().Registro0200New().COD_ITEM = "";  // both G140 items are found
  auto linhas = Gera();
  auto blocoG = Filtra(linhas, "|G");
  ASSERT_EQ(blocoG.size(), 9u);
  EXPECT_EQ(blocoG[3].substr(0, 6), "|G126|");  // before the G130 lines
  EXPECT_EQ(blocoG[5], "|G140|000||2,00||0,00|0,00|0,00|0,00|");
  EXPECT_EQ(blocoG[7], "|G130|0|||||||DA1|");
  EXPECT_EQ(blocoG.back(), "|G990|9|");
  for (const char* e : {"|9900|G110|1|", "|9900|G125|1|", "|9900|G126|1|", "|9900|G130|2|", "|9900|G140|2|"})
    EXPECT_EQ(Filtra(linhas, e).size(), 1u) << e;
  // The list may hold other reports, so only this message is looked for instead of comparing the
  // whole list.
  EXPECT_TRUE(std::find(erros.begin(), erros.end(), "(G-G140) ITENS: O código do item \"\" não existe no registro 0200!") ==
              erros.end());
}

TEST_F(EFDTeste, ArvoreGDeOitoLinhas) {
  // One G110 with one G125, two G130, the first with two G140: eight lines.
  Periodo(2024, 1);
  TBloco_G& g = efd.Bloco_G();
  g.RegistroG001New().IND_MOV = TVAZaIndMov::imComDados;
  g.RegistroG110New();
  g.RegistroG125New();
  g.RegistroG130New();
  g.RegistroG140New();
  g.RegistroG140New();
  g.RegistroG130New();
  auto blocoG = Filtra(Gera(), "|G");
  // G001, G110, G125, two G130 and two G140 make seven, and G990 counts itself as the eighth.
  EXPECT_EQ(blocoG.back(), "|G990|8|");
}

// An H writer on its own, with a block 0 that supplies the version. b0 is declared before h, so it
// is destroyed after it and the pointer h holds stays valid throughout.
struct BlocoH : ::testing::Test {
  BlocoH() {
    Opcoes(h);
    h.Bloco_0 = &b0;
    b0.Registro0000New().COD_VER = TVAZaVersaoLeiauteSPEDFiscal::vlVersao117;
  }
  // Rewrites the same tree under another period and returns the writer's own line buffer, which
  // the next call clears; callers that need the lines longer copy them. The register counts are
  // not reset here, so they carry over from one write to the next.
  std::vector<std::string>& Escreve(int y1, int m1, int d1, int y2, int m2, int d2) {
    h.DT_INI = EncodeDate(y1, m1, d1);
    h.DT_FIN = EncodeDate(y2, m2, d2);
    h.Conteudo().clear();
    h.WriteRegistroH001();
    return h.Conteudo();
  }
  TBloco_0 b0;
  TBloco_H h;
};

TEST_F(BlocoH, InventarioDeFevereiro) {
  h.RegistroH001New().IND_MOV = TVAZaIndMov::imComDados;
  h.RegistroH005New().DT_INV = EncodeDate(2024, 2, 29);
  auto l = Escreve(2024, 2, 1, 2024, 2, 29);
  // H990 is not part of what WriteRegistroH001 writes, so it is asked for separately. Its 3 covers
  // H001, H005 and itself.
  h.WriteRegistroH990();
  EXPECT_EQ(h.Conteudo(), (std::vector<std::string>{"|H001|0|", "|H005|29022024|0,00|01|", "|H990|3|"}));
}

TEST_F(BlocoH, FormasDeH005EPortasDosFilhos) {
  h.RegistroH001New().IND_MOV = TVAZaIndMov::imComDados;
  h.RegistroH005New().MOT_INV = TVAZaMotInv::miControleMercadoriaSujeitaST;
  TRegistroH010& item = h.RegistroH010New();
  // The quantity gets three decimals and the unit value six: 1,500 and 2,000000.
  item.QTD = 1.5;
  item.VL_UNIT = 2;
  h.RegistroH011New();
  h.RegistroH020New();
  h.RegistroH020New();
  h.RegistroH030New();
  auto l = Escreve(2024, 1, 1, 2024, 1, 31);
  // H001, H005, H010, H011, two H020 and H030.
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[1], "|H005||0,00|06|");
  EXPECT_EQ(l[2], "|H010|||1,500|2,000000|0,00|0||||0,00|");
  EXPECT_EQ(l[3], "|H011||");
  EXPECT_EQ(l[4].substr(0, 6), "|H020|");
  EXPECT_EQ(l[5].substr(0, 6), "|H020|");
  EXPECT_EQ(l[6], "|H030|0,000000|0,000000|0,000000|0,000000|");
  EXPECT_EQ(h.RegistroH020Count, 2);

  l = Escreve(2012, 6, 1, 2012, 6, 30);  // before July 2012: no MOT_INV, no children
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1], "|H005||0,00|");
  EXPECT_EQ(Campos(l[2]), 10u);  // no VL_ITEM_IR before 2015
  EXPECT_EQ(h.RegistroH011Count, 1);  // from the first write only

  b0.Registro0000New().COD_VER = TVAZaVersaoLeiauteSPEDFiscal::vlVersao103;
  b0.Registro0000New().IND_PERFIL = TVAZaIndPerfil::pfPerfilD;
  // The MOT_INV that gave 06 at version 1.17 is written as 05 with version 1.03 and profile D.
  EXPECT_EQ(Escreve(2024, 1, 1, 2024, 1, 31)[1], "|H005||0,00|05|");
  // The two sides of the VL_ITEM_IR gate: ten fields in December 2014 and eleven in January 2015
  // under the same version, so the period decides and not the layout.
  EXPECT_EQ(Campos(Escreve(2014, 12, 1, 2014, 12, 31)[2]), 10u);
  EXPECT_EQ(Campos(Escreve(2015, 1, 1, 2015, 1, 31)[2]), 11u);
}

TEST_F(BlocoH, PaisAusentes) {
  EXPECT_EQ(Falha([&] { h.RegistroH010New(); }), "O registro H010 deve ser filho do registro H005, e não existe nenhum H005 pai!");
  EXPECT_EQ(Falha([&] { h.RegistroH020New(); }), "O registro H020 deve ser filho do registro H005, e não existe nenhum H005 pai!");
  h.RegistroH005New();
  // With an H005 in place the missing parent is now H010, even for H020, which named H005 just
  // above.
  for (const char* r : {"H011", "H020", "H030"}) {
    std::string m = Falha([&] {
      if (std::string(r) == "H011") h.RegistroH011New();
      else if (std::string(r) == "H020") h.RegistroH020New();
      else h.RegistroH030New();
    });
    EXPECT_EQ(m, std::string("O registro ") + r + " deve ser filho do registro H010, e não existe nenhum H010 pai!");
  }
}

}  // namespace
