// Block 0 tables: units, items and their children, fixed-asset goods, natures,
// notes, accounts and cost centres.
#include <gtest/gtest.h>

#include "efd_blocos.h"
#include "efd_fixture.h"

namespace {

using namespace sped;
using namespace efd_teste;

// Opens block 0 with data under layout vlVersao117 and gathers findings in erros. Tests add
// records, then either write 0001 once and read the whole sequence, or use Linhas to pick out one
// register. Writing leaves the lists of block 0 in place, so the same records can be written again
// after the date, the version or a field has changed. A child register attaches to the parent
// created last, so the order of the New calls is part of each test's data.
struct Tabelas : ::testing::Test {
  Tabelas() {
    Opcoes(b);
    b.Registro0001New().IND_MOV = TVAZaIndMov::imComDados;
    b.Registro0000New().COD_VER = TVAZaVersaoLeiauteSPEDFiscal::vlVersao117;
    b.Registro0000New().IND_ATIV = TVAZaIndAtiv::atOutros;
    b.DT_INI = EncodeDate(2024, 1, 1);
    b.SetOnError([this](const std::string& m) { erros.push_back(m); });
  }
  // The buffer is cleared first because writing appends to it. Without that, a second call would
  // also return the lines of the first, and size checks such as the one for 0221 would be wrong.
  std::vector<std::string> Linhas(const std::string& reg) {
    b.Conteudo().clear();
    b.WriteRegistro0001();
    return Filtra(b.Conteudo(), "|" + reg + "|");
  }
  TBloco_0 b;
  std::vector<std::string> erros;
};

TEST_F(Tabelas, ItemComFilhosEmOrdem) {
  b.Registro0190New().UNID = "UN";
  TRegistro0200& i = b.Registro0200New();
  i.COD_ITEM = "A1";
  i.TIPO_ITEM = TVAZaTipoItem::tiOutras;
  i.COD_GEN = "5";
  i.ALIQ_ICMS = 18.0;
  // This and the next four children belong to item A1, as it is the latest 0200 at this point. The
  // second item is created after them and gets none.
  b.Registro0205New().DESCR_ANT_ITEM = "ANTIGO";
  b.Registro0206New().COD_COMB = "910101001";
  b.Registro0210New().QTD_COMP = 1.5;
  b.Registro0220New().FAT_CONV = 12;
  b.Registro0221New().QTDE_CONTIDA = 2;
  b.Registro0200New().COD_GEN = "AB";
  b.WriteRegistro0001();
  // From the first item on (0001, 0005 and 0100 come before, then the unit).
  std::vector<std::string> l(b.Conteudo().begin() + 1, b.Conteudo().end());
  // Index 0 and 1 hold 0005 and 0100, which are written although the test creates neither.
  EXPECT_EQ(l[2], "|0190|UN||");
  EXPECT_EQ(l[3], "|0200|A1|||||99|||05||18,00||");
  // Writing pads the code in the record itself, not just in the line, so "5" reads "05"
  // afterwards. The reference i is still used after a second item was added, which requires the
  // list to keep its elements in place.
  EXPECT_EQ(i.COD_GEN, "05");
  EXPECT_EQ(l[4], "|0205|ANTIGO||||");
  EXPECT_EQ(l[5], "|0206|910101001|");
  EXPECT_EQ(l[6], "|0210||1,500000|0,0000|");
  EXPECT_EQ(l[7], "|0220||12,000000||");
  EXPECT_EQ(l[8], "|0221||2,000000|");
  EXPECT_EQ(l[9], "|0200||||||00|||AB||||");  // unset rate: empty field
  EXPECT_EQ(b.Registro0200Count, 2);
  EXPECT_EQ(b.Registro0221Count, 1);
  // A code that is not a number is reported but written unchanged, as the AB in the line above
  // shows.
  EXPECT_EQ(erros.back(), "(0-0200) O código do gênero \"AB\" digitado é inválido! Produto  ");
  EXPECT_TRUE(b.Registro0001().Registro0200.LocalizaRegistro("A1"));
  // The lookup by code is case sensitive.
  EXPECT_FALSE(b.Registro0001().Registro0200.LocalizaRegistro("a1"));
}

TEST_F(Tabelas, CamposPorVersaoEPeriodo) {
  b.Registro0200New();
  b.Registro0220New().COD_BARRA = "789";
  b.Registro0221New();
  // The records stay the same from here on, and only the start date and the version change. Both
  // are read at write time: in December 2016 with vlVersao114 the 0200 has 12 fields, the 0220
  // drops its bar code and 0221 is left out. In January 2017 with vlVersao116 they have 13 and 4
  // fields, and 0221 appears.
  b.DT_INI = EncodeDate(2016, 12, 1);
  b.Registro0000New().COD_VER = TVAZaVersaoLeiauteSPEDFiscal::vlVersao114;
  EXPECT_EQ(Campos(Linhas("0200")[0]), 12u);  // REG included
  EXPECT_EQ(Campos(Linhas("0220")[0]), 3u);
  EXPECT_TRUE(Linhas("0221").empty());
  // The counter follows the written lines, not the records held in the list.
  EXPECT_EQ(b.Registro0221Count, 0);
  b.DT_INI = EncodeDate(2017, 1, 1);
  b.Registro0000New().COD_VER = TVAZaVersaoLeiauteSPEDFiscal::vlVersao116;
  EXPECT_EQ(Campos(Linhas("0200")[0]), 13u);
  EXPECT_EQ(Linhas("0220")[0], "|0220||0,000000|789|");
  EXPECT_EQ(Linhas("0221").size(), 1u);
}

TEST_F(Tabelas, BensNaturezasContasECentros) {
  TRegistro0300& bem = b.Registro0300New();
  bem.COD_IND_BEM = "B1";
  bem.IDENT_MERC = 1;
  bem.NR_PARC = 48;
  b.Registro0305New().COD_CCUS = "CC";  // FUNC empty: no 0305
  b.Registro0400New().COD_NAT = "N1";
  b.Registro0450New().TXT = "primeira";
  TRegistro0450& inf = b.Registro0450New();
  inf.COD_INF = "I2";
  inf.TXT = "segunda";
  TRegistro0500& c = b.Registro0500New();
  c.COD_NAT_CC = "1";
  c.IND_CTA = "X";
  c.COD_CTA = "1.01";
  b.Registro0600New().CCUS = "ADM";
  EXPECT_EQ(Linhas("0300"), (std::vector<std::string>{"|0300|B1|1||||48|"}));
  EXPECT_TRUE(Linhas("0305").empty());
  EXPECT_EQ(b.Registro0305Count, 0);
  EXPECT_EQ(Linhas("0500"), (std::vector<std::string>{"|0500||01|X||1.01||"}));
  EXPECT_EQ(erros.back(), "(0-0500) O indicador \"X\" do tipo de conta, deve ser informado  S ou A!");
  EXPECT_EQ(Linhas("0600"), (std::vector<std::string>{"|0600|||ADM|"}));
  // The flag chooses the field searched: true compares the text, false the code. The result is the
  // one-based position as a string, so the second record gives "2" both ways, and an unknown text
  // gives an empty string.
  EXPECT_EQ(b.Registro0001().Registro0450.LocalizaRegistro("segunda", true), "2");
  EXPECT_EQ(b.Registro0001().Registro0450.LocalizaRegistro("I2", false), "2");
  EXPECT_EQ(b.Registro0001().Registro0450.LocalizaRegistro("nada", true), "");
  EXPECT_TRUE(b.Registro0001().Registro0400.LocalizaRegistro("N1"));
  // This reaches the 0305 the good already has, as the CC set earlier is still in the line.
  // Filling FUNC is what makes the register appear.
  b.Registro0305New().FUNC = "USO";
  EXPECT_EQ(Linhas("0305"), (std::vector<std::string>{"|0305|CC|USO|0|"}));
}

TEST_F(Tabelas, FilhosSemPai) {
  // The same empty block serves all the cases, so none of the failing calls may leave an item
  // behind for the next one.
  TBloco_0 v;
  for (auto [f, reg] : std::initializer_list<std::pair<std::function<void()>, const char*>>{
           {[&] { v.Registro0205New(); }, "0205"}, {[&] { v.Registro0206New(); }, "0206"},
           {[&] { v.Registro0210New(); }, "0210"}, {[&] { v.Registro0220New(); }, "0220"},
           {[&] { v.Registro0221New(); }, "0221"}})
    EXPECT_EQ(Falha(f), std::string("O registro ") + reg + " deve ser filho do registro 0200, e não existe nenhum 0200 pai!");
  EXPECT_EQ(Falha([&] { v.Registro0305New(); }),
            "O registro 0305 deve ser filho do registro 0300, e não existe nenhum 0300 pai!");
}

// The hook runs once per item even when the item has no 0206, which gives code a place to insert
// lines of its own.
TEST_F(Tabelas, Gancho0206UmaVezPorItem) {
  int vezes = 0;
  b.OnBeforeWriteRegistro0206 = [&](std::string&) { ++vezes; };
  for (int i = 0; i < 3; ++i) b.Registro0200New();
  b.WriteRegistro0001();
  EXPECT_EQ(vezes, 3);
}

// The block 9 list of 0300, 0305, 0500 and 0600 follows the lines the writer
// wrote, also for the second half of 2010, where the block-9 rule of 2011
// would leave written registers out of the count.
TEST_F(EFDTeste, TabelasDe2010ContadasComoEscritas) {
  struct Caso { int mes; bool bens; };
  // June and July 2010 lie on either side of the month from which 0300, 0305 and 0500 are written.
  // 0600 does not depend on it and is listed in both.
  for (Caso c : {Caso{6, false}, Caso{7, true}}) {
    SCOPED_TRACE(c.mes);
    Periodo(2010, c.mes);
    Entidade();
    TBloco_0& b = efd.Bloco_0();
    b.Registro0001New().IND_MOV = TVAZaIndMov::imComDados;
    b.Registro0300New().COD_IND_BEM = "B1";
    TRegistro0305& u = b.Registro0305New();
    u.COD_CCUS = "CC";
    u.FUNC = "USO";
    TRegistro0500& conta = b.Registro0500New();
    conta.COD_NAT_CC = "01";
    conta.IND_CTA = "A";
    b.Registro0600New().CCUS = "ADM";
    auto linhas = Gera();
    // When the register is not written, its 9900 entry must be missing altogether rather than show
    // a zero.
    EXPECT_EQ(Filtra(linhas, "|9900|0300|").size(), c.bens ? 1u : 0u);
    EXPECT_EQ(Filtra(linhas, "|9900|0305|").size(), c.bens ? 1u : 0u);
    EXPECT_EQ(Filtra(linhas, "|9900|0500|").size(), c.bens ? 1u : 0u);
    EXPECT_EQ(Filtra(linhas, "|9900|0600|"), (std::vector<std::string>{"|9900|0600|1|"}));
  }
}

}  // namespace
