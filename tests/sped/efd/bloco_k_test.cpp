// Block K: production and stock control, its layout forms and its checks.
#include <gtest/gtest.h>

#include "efd_blocos.h"
#include "efd_fixture.h"

namespace {

using namespace sped;
using namespace efd_teste;

// A K writer on its own, set to January 2024 at version 1.17 with K001 already open, so a test
// only adds registers from K100 down. b0 is declared before k and so outlives the pointer k holds
// to it.
struct BlocoK : ::testing::Test {
  BlocoK() {
    Opcoes(k);
    k.Bloco_0 = &b0;
    Versao(TVAZaVersaoLeiauteSPEDFiscal::vlVersao117);
    // No component spreads the period here, so block 0 and block K are both given it by hand.
    b0.DT_INI = k.DT_INI = EncodeDate(2024, 1, 1);
    b0.DT_FIN = k.DT_FIN = EncodeDate(2024, 1, 31);
    k.RegistroK001New().IND_MOV = TVAZaIndMov::imComDados;
  }
  // Can be called again in the middle of a test to write the same tree under another version.
  void Versao(TVAZaVersaoLeiauteSPEDFiscal v) { b0.Registro0000New().COD_VER = v; }
  // Opens a K100 that covers exactly the fixture's month and becomes the parent of the registers
  // created next. The reference lets a test spoil one of its dates afterwards.
  TRegistroK100& Periodo() {
    TRegistroK100& p = k.RegistroK100New();
    p.DT_INI = EncodeDate(2024, 1, 1);
    p.DT_FIN = EncodeDate(2024, 1, 31);
    return p;
  }
  // Every register kind once, with valid data.
  void Completo() {
    // Must come first: the New calls below throw when there is no K100.
    Periodo();
    // Has to equal DT_FIN of K100, or the write throws.
    k.RegistroK200New().DT_EST = EncodeDate(2024, 1, 31);
    k.RegistroK210New();
    k.RegistroK215New();
    k.RegistroK220New().DT_MOV = EncodeDate(2024, 1, 5);
    // Left blank on purpose: the start date and the document code are demanded only once a related
    // field is filled.
    k.RegistroK230New();
    k.RegistroK235New();
    TRegistroK250& p = k.RegistroK250New();
    p.DT_PROD = EncodeDate(2024, 1, 9);
    p.QTD = 1.5;
    k.RegistroK255New();
    k.RegistroK260New();
    k.RegistroK265New();
    k.RegistroK270New().QTD_COR_NEG = 2.5;
    k.RegistroK275New();
    // A corrected stock must be dated before K100 starts, so the last day of 2023 is the latest
    // valid date.
    k.RegistroK280New().DT_EST = EncodeDate(2023, 12, 31);
    k.RegistroK290New();
    // Zero is refused in K291 and K301, so the quantities are set explicitly.
    k.RegistroK291New().QTD = 1;
    k.RegistroK292New().QTD = 1;
    k.RegistroK300New().DT_PROD = EncodeDate(2024, 1, 9);
    k.RegistroK301New().QTD = 1;
    k.RegistroK302New().QTD = 1;
  }
  // The first line of that register from the latest write. With no such line, at(0) throws and the
  // test fails there.
  std::string Linha(const std::string& reg) { return Filtra(k.Conteudo(), "|" + reg + "|").at(0); }
  // Writes the block afresh and returns the register codes in order, the four characters after the
  // opening delimiter. The full lines stay in k.Conteudo() for Linha and for access by index.
  // Counts are not reset here.
  std::vector<std::string> Registros() {
    k.Conteudo().clear();
    k.WriteRegistroK001();
    std::vector<std::string> r;
    for (const auto& l : k.Conteudo()) r.push_back(l.substr(1, 4));
    return r;
  }
  TBloco_0 b0;
  TBloco_K k;
};

TEST_F(BlocoK, LeiauteSimplificadoDeixaDeFora) {
  Completo();
  // The test creates no K010, yet the writer puts one in with 0, the simplified layout. Of the 20
  // registers made by Completo 11 are written, which with K001 and K010 gives 13 lines.
  EXPECT_EQ(Registros(), (std::vector<std::string>{"K001", "K010", "K100", "K200", "K220", "K230", "K250", "K270",
                                                   "K280", "K290", "K291", "K300", "K301"}));
  EXPECT_EQ(k.Conteudo()[1], "|K010|0|");
  EXPECT_EQ(k.Conteudo()[6], "|K250|09012024||1,500000|");
  EXPECT_EQ(k.Conteudo()[7], "|K270||||||2,500000||");
  // Registers the layout leaves out are not counted either, so the count table will not list lines
  // that are absent.
  EXPECT_EQ(k.RegistroK210Count + k.RegistroK215Count + k.RegistroK260Count + k.RegistroK265Count, 0);
  EXPECT_EQ(k.RegistroK270Count, 1);
  // Empties the tree and zeroes the counts, so K001 and everything below it must be created again.
  k.LimpaRegistros();
  EXPECT_EQ(k.RegistroK270Count, 0);
  k.RegistroK001New().IND_MOV = TVAZaIndMov::imComDados;
  k.RegistroK010New().IND_TIPO_LEIAUTE = TVAZaIndTipoLeiaute::itlCompleto;
  Completo();
  // The 20 registers of Completo plus K001 and K010.
  EXPECT_EQ(Registros().size(), 22u);
}

TEST_F(BlocoK, VersoesAnteriores) {
  Versao(TVAZaVersaoLeiauteSPEDFiscal::vlVersao115);
  Completo();
  auto regs = Registros();
  EXPECT_EQ(regs.size(), 21u);  // everything, no K010
  EXPECT_EQ(regs[1], "K100");
  // The tree is not rebuilt; only the version changes. K250 now has three decimals where 1.17
  // wrote six.
  Versao(TVAZaVersaoLeiauteSPEDFiscal::vlVersao111);
  Registros();
  EXPECT_EQ(Linha("K250"), "|K250|09012024||1,500|");
  EXPECT_EQ(Linha("K200"), "|K200|31012024||0,000|0||");  // always three decimals
  EXPECT_EQ(Campos(Linha("K220")), 6u);
  // Only the start moves back. DT_FIN remains 31 January 2024, so the K100 dates still lie inside
  // the wider period and the checks pass while K220 takes its older form.
  k.DT_INI = EncodeDate(2017, 12, 1);
  Registros();
  EXPECT_EQ(Campos(Linha("K220")), 5u);  // four fields after REG before 2018
}

// Each case builds a tree with one fault and expects the write to throw exactly its message. These
// checks stop the writing, unlike those that only report through the error hook.
TEST_F(BlocoK, ChecagensComAsMensagens) {
  using Prepara = std::function<void()>;
  struct Caso { Prepara prepara; std::string mensagem; };
  // A lambda with a deduced return type would return a copy of the K100, and the cases would
  // change that copy instead of the register in the tree. std::ref keeps the reference, hence the
  // get() calls.
  auto k100 = [this] { return std::ref(Periodo()); };
  std::vector<Caso> casos = {
      {[&] { k100().get().DT_INI = EncodeDate(2023, 12, 31); }, "A data inicial está fora do periodo do EFD!"},
      {[&] { k100().get().DT_FIN = EncodeDate(2024, 2, 1); }, "A data final está fora do periodo do EFD!"},
      {[&] { k100(); k.RegistroK200New().DT_EST = EncodeDate(2024, 1, 30); },
       "A data do estoque deve ser igual à data final do período de apuração – campo DT_FIN do Registro K100"},
      {[&] {
         k100();
         TRegistroK200& e = k.RegistroK200New();
         e.DT_EST = EncodeDate(2024, 1, 31);
         e.IND_EST = TVAZaIndEstoque::estPropTerceirosInformante;
         // Spaces alone count as not filled, so this stock type still lacks its participant.
         e.COD_PART = "  ";
       },
       "O campo COD_PART será obrigatório conforme informação do campo IND_EST"},
      {[&] { k100(); k.RegistroK220New(); },
       "A data deve estar compreendida no período informado nos campos DT_INI e DT_FIN do Registro K100"},
      {[&] { k100(); k.RegistroK230New().COD_DOC_OP = "OP1"; },
       "O campo DT_INI_OS será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP"},
      {[&] { k100(); k.RegistroK230New().DT_INI_OP = EncodeDate(2024, 1, 2); },
       "O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OS ou DT_FIN_OS"},
      {[&] { k100(); k.RegistroK280New().DT_EST = EncodeDate(2024, 1, 1); },
       "A data do estoque que está sendo corrigido deve ser anterior à data informada no campo DT_INI do Registro K100"},
      {[&] { k100(); k.RegistroK290New().DT_FIN_OP = EncodeDate(2024, 1, 2); },
       "O campo DT_INI_OP será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP"},
      {[&] { k100(); k.RegistroK290New(); k.RegistroK291New(); },
       "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K291"},
      {[&] { k100(); k.RegistroK300New().DT_PROD = EncodeDate(2024, 1, 2); k.RegistroK301New().QTD = -1; },
       "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K301"},
  };
  for (const Caso& c : casos) {
    // Clears what the previous case left behind. K001 goes too and has to be opened again before
    // the case adds its registers.
    k.LimpaRegistros();
    k.RegistroK001New().IND_MOV = TVAZaIndMov::imComDados;
    // Runs outside Falha, so the compared message can only come from the write.
    c.prepara();
    EXPECT_EQ(Falha([&] { k.WriteRegistroK001(); }), c.mensagem);
  }
}

TEST_F(BlocoK, ChecagensDeK210NaOrdem) {
  // K210 is written only in the complete layout, so the default simplified one would not serve
  // here.
  k.RegistroK010New().IND_TIPO_LEIAUTE = TVAZaIndTipoLeiaute::itlCompleto;
  struct Caso { double ini, fin; std::string doc, mensagem; };
  double d5 = EncodeDate(2024, 1, 5), d9 = EncodeDate(2024, 1, 9), fev = EncodeDate(2024, 2, 2);
  // A date of 0 means not filled. The order of the checks matters: in the third case 2 February
  // puts both dates after the end of K100, and the start date is the one reported. In the fourth
  // the start is fine, and the empty end date is treated as outside the period.
  for (const Caso& c : {Caso{0, d9, "", "O campo DT_INI_OS será obrigatório quando informado o campo COD_DOC_OS ou DT_FIN_OS"},
                        Caso{d5, d9, "", "O campo COD_DOC_OS será obrigatório quando informado o campo DT_INI_OS."},
                        Caso{fev, fev, "OS", "O campo DT_INI_OS deve ser menor ou igual a DT_FIN do registro K100."},
                        Caso{d5, 0, "OS", "O campo DT_FIN_OS deve estar compreendido no período de apuração do Registro K100"},
                        Caso{d9, d5, "OS", "O campo DT_INI_OS não pode ser maior do que o campo DT_FIN_OS"}}) {
    // Only the K100 list is emptied. LimpaRegistros would also drop K010 and with it the complete
    // layout.
    k.RegistroK001().RegistroK100.Clear();
    Periodo();
    TRegistroK210& os = k.RegistroK210New();
    os.DT_INI_OS = c.ini;
    os.DT_FIN_OS = c.fin;
    os.COD_DOC_OS = c.doc;
    EXPECT_EQ(Falha([&] { k.WriteRegistroK001(); }), c.mensagem);
  }
}

TEST_F(BlocoK, PaisAusentes) {
  EXPECT_EQ(Falha([&] { k.RegistroK200New(); }), "O registro K200 deve ser filho do registro K100, e não existe nenhum K100 pai!");
  EXPECT_EQ(Falha([&] { k.RegistroK215New(); }), "O registro K215 deve ser filho do registro K100, e não existe nenhum K100 pai!");
  Periodo();
  // Same call as before, but now that a K100 exists the message moves one level down, to K210.
  EXPECT_EQ(Falha([&] { k.RegistroK215New(); }), "O registro K215 deve ser filho do registro K210, e não existe nenhum K210 pai!");
  EXPECT_EQ(Falha([&] { k.RegistroK302New(); }), "O registro K302 deve ser filho do registro K300, e não existe nenhum K300 pai!");
}

TEST_F(EFDTeste, ChecagemDeKParaOArquivoSemDeixarLinhaK) {
  Periodo(2024, 1);
  efd.Bloco_K().RegistroK001New().IND_MOV = TVAZaIndMov::imComDados;
  TRegistroK100& p = efd.Bloco_K().RegistroK100New();
  p.DT_INI = EncodeDate(2024, 1, 1);
  p.DT_FIN = EncodeDate(2024, 1, 31);
  // One day short of DT_FIN of K100, so the block K check throws while the file is being written,
  // after the earlier blocks.
  efd.Bloco_K().RegistroK200New().DT_EST = EncodeDate(2024, 1, 30);
  EXPECT_EQ(Falha([&] { efd.SaveFileTXT(); }),
            "A data do estoque deve ser igual à data final do período de apuração – campo DT_FIN do Registro K100");
  EXPECT_FALSE(platform::util::FileExists(efd.ArquivoFinal()));
  EXPECT_FALSE(platform::util::FileExists(efd.ArquivoFinal() + ".tmp"));

  // The failed attempt emptied the trees, so the entity and the period are given again before the
  // second try.
  Entidade();
  Periodo(2024, 1);
  efd.Bloco_K().RegistroK001New().IND_MOV = TVAZaIndMov::imComDados;
  TRegistroK100& q = efd.Bloco_K().RegistroK100New();
  q.DT_INI = EncodeDate(2024, 1, 1);
  q.DT_FIN = EncodeDate(2024, 1, 31);
  auto linhas = Gera();
  // K010 is added by the writer without being created here, which makes K990 count four lines.
  EXPECT_EQ(Filtra(linhas, "|K"), (std::vector<std::string>{"|K001|0|", "|K010|0|", "|K100|01012024|31012024|", "|K990|4|"}));
  // There is no K200 entry: nothing of the failed attempt reaches the count table of the next
  // file.
  EXPECT_EQ(Filtra(linhas, "|9900|K"),
            (std::vector<std::string>{"|9900|K001|1|", "|9900|K010|1|", "|9900|K100|1|", "|9900|K990|1|"}));
}

}  // namespace
