// Block C outside the invoice branch: consumer-sale summaries, fiscal-printer
// days, utility bills and SAT coupons (C300 to C897), and a file with a
// register of every block.
#include <gtest/gtest.h>

#include <algorithm>

#include "efd_blocos.h"
#include "platform/util/text/text.h"
#include "efd_fixture.h"

namespace {

using namespace sped;
using namespace efd_teste;
using V = TVAZaVersaoLeiauteSPEDFiscal;

// Writes block C on its own, without the rest of the file, and compares the resulting lines,
// counters and messages with literal text. The fixture joins the block to a hand-filled block 0,
// from which the tests vary layout version, state and profile, and to hook and check objects that
// the block reaches by pointer. Tests build a tree with the New methods, parent before child, call
// Escreve and read the lines; messages sent to the error callback gather in erros. Counters run on
// from one write to the next, while the top-level lists written here are emptied. The last test
// builds a whole file instead.
struct BlocoCResumos : ::testing::Test {
  BlocoCResumos() : c(&eventos, &checks) {
    Opcoes(c);
    c.Bloco_0 = &b0;
    b0.Registro0000New().COD_VER = V::vlVersao117;
    b0.Registro0000New().UF = "SP";
    b0.Registro0000New().IND_PERFIL = TVAZaIndPerfil::pfPerfilC;
    c.DT_INI = EncodeDate(2024, 1, 1);
    c.RegistroC001New().IND_MOV = TVAZaIndMov::imComDados;
    c.SetOnError([this](const std::string& m) { erros.push_back(m); });
    c.WriteRegistroC001();  // the opening line goes first; the tests read what follows it
    c.Conteudo().clear();
  }
  // The constructor has already written C001, and a second call does not repeat it, so index 0 of
  // the result is the first register below the opening line.
  std::vector<std::string> Escreve() {
    c.Conteudo().clear();
    c.WriteRegistroC001();
    return c.Conteudo();
  }
  // Exactly one occurrence is asked for, so a message reported twice fails just as a missing one
  // does.
  bool Achou(const std::string& m) const { return std::count(erros.begin(), erros.end(), m) == 1; }
  TBloco_0 b0;
  // Declared ahead of c because c takes the addresses of both objects in its constructor, and
  // members are built in declaration order.
  TEventsBloco_C eventos;
  TChecksBloco_C checks;
  TBloco_C c;
  std::vector<std::string> erros;
};

// Runs the same tree on both sides of October 2013. The counter 123 is written with six digits
// (000123) in September and with nine (000000123) in October, in C405 and, for document 77, in
// C460 as well.
TEST_F(BlocoCResumos, ReducaoZNaOrdemEComOCOOPorPeriodo) {
  struct Caso { int mes; const char* c405; };
  for (Caso k : {Caso{9, "|C405|05092013|001|000002|000123|10,00|5,50|"},
                 Caso{10, "|C405|05102013|001|000002|000000123|10,00|5,50|"}}) {
    // The start of the period picks the width. DT_DOC moves along with it here, but the hook test
    // further down leaves DT_DOC unset and still gets nine digits for 2024.
    c.DT_INI = EncodeDate(2013, k.mes, 1);
    c.RegistroC400New().ECF_FAB = "FAB1";
    TRegistroC405& z = c.RegistroC405New();
    z.DT_DOC = EncodeDate(2013, k.mes, 5);
    z.CRO = 1;
    z.CRZ = 2;
    z.NUM_COO_FIN = 123;
    z.GT_FIN = Currency::FromInt(10);
    // The raw form carries four decimals, so 55000 stands for 5,50.
    z.VL_BRT = Currency::FromRaw(55000);
    // The search is by the exact fabrication number: a difference in case alone finds nothing.
    EXPECT_TRUE(c.RegistroC001().RegistroC400.LocalizaRegistro("FAB1"));
    EXPECT_FALSE(c.RegistroC001().RegistroC400.LocalizaRegistro("fab1"));
    c.RegistroC460New().NUM_DOC = "77";
    c.RegistroC465New().CHV_CFE = "CHAVE";
    c.registroC470New().COD_ITEM = "IT";
    c.registroC480New().CST_ICMS = "060";
    auto l = Escreve();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[1], k.c405);
    std::vector<std::string> tipos;
    for (const std::string& s : l) tipos.push_back(s.substr(0, 6));
    EXPECT_EQ(tipos, (std::vector<std::string>{"|C400|", "|C405|", "|C460|", "|C465|", "|C470|", "|C480|"}));
    EXPECT_EQ(l[2], k.mes == 9 ? "|C460||00|000077|||||||" : "|C460||00|000000077|||||||");
    EXPECT_TRUE(c.RegistroC001().RegistroC400.Empty());  // a top-level list goes once written
  }
  // One C460 and one C480 per month: the counters add up over both passes, although the list
  // itself was emptied after the first.
  EXPECT_EQ(c.RegistroC460Count, 2);
  EXPECT_EQ(c.RegistroC480Count, 2);
}

// Compares whole lines, so a field that is dropped, swapped or formatted another way shows up.
// Codes are filled with zeros on the left: model 6 becomes 06, CST 00 becomes 000 and coupon 123
// becomes 000123.
TEST_F(BlocoCResumos, FormasDasLinhas) {
  TRegistroC600& d = c.RegistroC600New();
  d.COD_MOD = "6";
  TRegistroC690& a = c.RegistroC690New();
  a.CST_ICMS = "00";
  a.CFOP = "5101";
  // Three different amounts, 1, 2 and 3, so that two exchanged columns cannot pass unnoticed in
  // the C690 line.
  a.VL_RED_BC = Currency::FromInt(1);
  a.VL_BC_ICMS_ST = Currency::FromInt(2);
  a.VL_ICMS_ST = Currency::FromInt(3);
  a.COD_OBS = "OBS1";
  TRegistroC800& s = c.RegistroC800New();
  s.COD_MOD = "59";
  s.COD_SIT = TVAZaCodSit::sdCancelado;
  s.NUM_CFE = "123";
  s.NR_SAT = "900001234";
  s.CHV_CFE = "CFE";
  s.VL_PIS = 1.0;
  TRegistroC810& vazio = c.RegistroC810New();
  vazio.NUM_ITEM = "1";
  vazio.COD_ITEM = "X";
  // C815 is a member of C810, not a list, so it has no New call and one line follows each C810
  // even when nothing in it was set.
  TRegistroC815& r = c.RegistroC810New().RegistroC815;
  r.VL_UNIT_ICMS_NA_OPERACAO_CONV = 1.5;
  r.VL_UNIT_ICMS_ST_CONV_REST = 1.5;
  auto l = Escreve();
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], "|C600|06|0000000|0000|000|00|0,00|0,00||0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|");
  EXPECT_EQ(l[1], "|C690|000|5101|0,00|0,00|0,00|0,00|1,00|2,00|3,00|OBS1|");
  EXPECT_EQ(l[2], "|C800|59|02|000123||||||900001234|CFE|||||||");
  // The cancelled document's PIS (the 7th field), given as 1,00, is written
  // empty: the register itself is freed once written, so only its line tells.
  size_t pis = 0;
  // Each turn steps past one more bar, and the line starts with a bar, so after seven turns pis is
  // the start of the 7th field, counting the register code as the first.
  for (int i = 0; i < 7; ++i) pis = l[2].find('|', pis) + 1;
  EXPECT_EQ(l[2].substr(pis, l[2].find('|', pis) - pis), "");
  EXPECT_EQ(l[3], "|C810|1|X|0,00||0,00|||");
  EXPECT_EQ(l[4], "|C815||0,00||0,00||||||||||");
  // The same 1.5 is written with two decimals in one field and six in the other; the unit values
  // left unset stay empty instead of becoming zero.
  EXPECT_EQ(l[6], "|C815||0,00||0,00|1,50|||||1,500000||||");
  EXPECT_EQ(c.RegistroC810Count, 2);
  EXPECT_EQ(c.RegistroC990().QTD_LIN_C, 1 + 7);  // C001, and the C815 lines count in the block
}

// The first half fixes how many fields C500 has in each layout: 27, then 33 from vlVersao113, then
// 40 from vlVersao115. The second half fixes which consumption classes each model accepts.
TEST_F(BlocoCResumos, ContaDeEnergiaPorVersaoEModelo) {
  struct Caso { V versao; const char* modelo; size_t campos; const char* fin; };
  for (Caso k : {Caso{V::vlVersao112, "06", 27, nullptr}, Caso{V::vlVersao113, "06", 33, ""},
                 Caso{V::vlVersao114, "06", 33, ""}, Caso{V::vlVersao115, "06", 40, ""},
                 Caso{V::vlVersao115, "66", 40, "1"}}) {
    SCOPED_TRACE(CodVerToStr(k.versao) + " " + k.modelo);
    b0.Registro0000().COD_VER = k.versao;
    TRegistroC500& r = c.RegistroC500New();
    r.COD_MOD = k.modelo;
    r.COD_CONS = "01";
    r.FIN_DOCe = TVAZaFinalidadeEmissaoDocumentoEletronico::fedcNormal;
    c.RegistroC590New();
    c.RegistroC591New();
    auto l = Escreve();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(Campos(l[0]), k.campos);
    // A null fin skips the check, because position 29 lies beyond the 27 fields of vlVersao112.
    // FIN_DOCe is set in every case but is written only for model 66, as 1; model 06 leaves the
    // field empty.
    if (k.fin) {
      EXPECT_EQ(platform::util::Split(l[0], '|').at(29), k.fin);
    }
  }
  // Class 01 is accepted for 06 and 66 alike, so the first half must report nothing.
  EXPECT_TRUE(erros.empty());
  const std::string classe =
      "Registro C500 : Se o modelo for 06 (energia elétrica) ou 28 (gás canalizado), os valores válidos são \"[01, 02, "
      "03, 04, 05, 06, 07, 08]\". Se o modelo for 29 (água canalizada), o valor deve constar da Tabela 4.4.2 do Ato "
      "COTEPE/ICMS nº 09, de 18 de abril de 2008. !";
  // The accepted classes depend on the model: 10 is refused and 20 accepted for 29, while 06
  // refuses 09 and 28 accepts 08. A model outside the list, such as 01, gets the model message
  // alone, without a second one about its class 77.
  for (auto [modelo, cons, achado] : {std::tuple{"29", "10", true}, {"29", "20", false}, {"06", "09", true},
                                      {"28", "08", false}, {"01", "77", false}}) {
    SCOPED_TRACE(std::string(modelo) + "/" + cons);
    erros.clear();
    TRegistroC500& r = c.RegistroC500New();
    r.COD_MOD = modelo;
    r.COD_CONS = cons;
    Escreve();
    EXPECT_EQ(std::count(erros.begin(), erros.end(), classe), achado ? 1 : 0);
    EXPECT_EQ(Achou("Registro C500 : O código do modelo \"01\" não está na lista de valores válidos \"[06, 28, 29, 66]\" !"),
              std::string(modelo) == "01");
  }
}

// The same tree is written under two neighbouring layouts. Only the vlVersao116 pass may add to
// the adjustment counters, so they end at 1 while C800, written both times, ends at 2.
TEST_F(BlocoCResumos, AjustesDoSATSoDesdeOLeiaute017) {
  for (V versao : {V::vlVersao115, V::vlVersao116}) {
    b0.Registro0000().COD_VER = versao;
    c.RegistroC800New();
    c.RegistroC855New();
    c.RegistroC857New();
    c.RegistroC860New();
    c.RegistroC895New();
    c.RegistroC897New();
    Escreve();
  }
  EXPECT_EQ(c.RegistroC855Count, 1);
  EXPECT_EQ(c.RegistroC857Count, 1);
  EXPECT_EQ(c.RegistroC895Count, 1);
  EXPECT_EQ(c.RegistroC897Count, 1);
  // This also shows that the first tree was gone before the second pass; had it stayed, C800 would
  // have been counted 1 + 2 = 3 times.
  EXPECT_EQ(c.RegistroC800Count, 2);
}

// Profile findings are reported once for a list, however many registers it holds, whereas an
// unknown item is reported once per C425. None of them stops the writing.
TEST_F(BlocoCResumos, AchadosDePerfilUmaVezPorLista) {
  b0.Registro0000().IND_PERFIL = TVAZaIndPerfil::pfPerfilA;
  b0.Registro0000().UF = "BA";
  c.RegistroC300New();
  c.RegistroC300New();
  c.RegistroC320New();
  c.RegistroC600New();
  c.RegistroC400New();
  c.RegistroC405New();
  c.RegistroC420New();
  // Block 0 has no 0200 register here, so both lines point at an item that does not exist.
  c.RegistroC425New().COD_ITEM = "SEM0200";
  c.RegistroC425New().COD_ITEM = "SEM0200";
  c.RegistroC495New();
  auto l = Escreve();
  EXPECT_EQ(l.size(), 10u);  // the lines are written all the same
  EXPECT_TRUE(Achou("O RegistroC300, não deve ser gerado em movimentações de saída, no PerfilA, conforme ATO COTEPE 09/08"));
  EXPECT_TRUE(Achou("O RegistroC320, não deve ser gerado em movimentações de saída, no PerfilA, conforme ATO COTEPE 09/08"));
  EXPECT_TRUE(Achou("O RegistroC600, não deve ser gerado em movimentações de entrada nem saída, no PerfilA , conforme "
                    "ATO COTEPE 09/08"));
  EXPECT_TRUE(Achou("O RegistroC425, não é obrigatório no PerfilA."));
  EXPECT_EQ(std::count(erros.begin(), erros.end(), "(C-C425) ITENS: O código do item \"SEM0200\" não existe no registro 0200!"), 2);
  EXPECT_TRUE(Achou("A partir de 01/01/2014, os contribuintes situados na Bahia obrigados a este registro devem "
                    "apresentar o registro C425."));
  // Three messages for C300, C320 and C600, one for C425 in this profile, two for the item and one
  // for Bahia; the total rules out any further message.
  EXPECT_EQ(erros.size(), 7u);
}

// The two hooks act differently. The write hook gets the line itself and can cancel it by emptying
// it; the before hook supplies an extra line that goes ahead of the register.
TEST_F(BlocoCResumos, GanchoQueEsvaziaALinhaNaoConta) {
  eventos.OnWriteRegistroC460 = [](std::string& linha) { linha.clear(); };
  eventos.OnBeforeWriteRegistroC465 = [](std::string& linha) { linha = "|ANTES|"; };
  c.RegistroC400New();
  c.RegistroC405New();
  c.RegistroC460New();
  c.RegistroC465New();
  auto l = Escreve();
  // Emptying C460 does not take its child along: C465 is still written.
  EXPECT_EQ(l, (std::vector<std::string>{"|C400|||||", "|C405||000|000000|000000000|0,00|0,00|", "|ANTES||",
                                         "|C465|||"}));
  EXPECT_EQ(c.RegistroC460Count, 0);
  EXPECT_EQ(c.RegistroC465Count, 1);
  // C001, C400, C405 and C465 make four. The line added by the hook stands in the output but stays
  // out of the block total.
  EXPECT_EQ(c.RegistroC990().QTD_LIN_C, 1 + 3);
}

// The message names the highest missing ancestor, so the order matters: each New call that
// succeeds moves the next refusal one level down. No fixture is used because the tree must start
// empty.
TEST(BlocoCResumosPais, PaisAusentes) {
  TBloco_C v;
  EXPECT_EQ(Falha([&] { v.RegistroC310New(); }), "O registro C310 deve ser filho do registro C300, e não existe nenhum C300 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroC320New(); }), "O registro C320 deve ser filho do registro C300, e não existe nenhum C300 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroC321New(); }),
            "O registro C321 deve ser filho de um registro C320 filho de um registro C300, e não existe nenhum C300 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroC330New(); }),
            "O registro C330 deve ser filho de um registro C321 filho de um registro C320 filho de um registro C300, e não "
            "existe nenhum C300 pai!");
  v.RegistroC300New();
  EXPECT_EQ(Falha([&] { v.RegistroC321New(); }), "O registro C321 deve ser filho do registro C320, e não existe nenhum C320 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroC330New(); }),
            "O registro C330 deve ser filho do registro C321 filho de um registro C320, e não existe nenhum C320 pai!");
  v.RegistroC320New();
  EXPECT_EQ(Falha([&] { v.RegistroC330New(); }), "O registro C330 deve ser filho do registro C321, e não existe nenhum C321 pai!");
  // The levels without a message of their own name the missing level the same way.
  EXPECT_EQ(Falha([&] { v.registroC480New(); }), "O registro C480 deve ser filho do registro C400, e não existe nenhum C400 pai!");
  v.RegistroC400New();
  EXPECT_EQ(Falha([&] { v.registroC480New(); }), "O registro C480 deve ser filho do registro C405, e não existe nenhum C405 pai!");
  EXPECT_EQ(Falha([&] { v.registroC791New(); }), "O registro C791 deve ser filho do registro C700, e não existe nenhum C700 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroC857New(); }), "O registro C857 deve ser filho do registro C800, e não existe nenhum C800 pai!");
  v.RegistroC800New();
  EXPECT_EQ(Falha([&] { v.RegistroC857New(); }), "O registro C857 deve ser filho do registro C855, e não existe nenhum C855 pai!");
}

// One file with registers in every block, C300 to C897 among them: the
// independent checker agrees with its counts.
TEST_F(EFDTeste, UmRegistroDeCadaBlocoNoArquivo) {
  Periodo(2024, 1);
  efd.Bloco_0().Registro0000New().UF = "DF";
  efd.Bloco_0().Registro0001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_0().Registro0150New().COD_PART = "P1";
  // The C425 further down uses this same code; without it the item check seen above would report
  // it as missing.
  efd.Bloco_0().Registro0200New().COD_ITEM = "IT";

  efd.Bloco_B().RegistroB001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_B().RegistroB020New();

  TBloco_C& c = efd.Bloco_C();
  c.RegistroC001New().IND_MOV = TVAZaIndMov::imComDados;
  c.RegistroC100New().CHV_NFE = "K";
  c.RegistroC190New();
  c.RegistroC300New(); c.RegistroC310New(); c.RegistroC320New(); c.RegistroC321New(); c.RegistroC330New();
  c.RegistroC350New(); c.RegistroC370New(); c.RegistroC380New(); c.RegistroC390New();
  c.RegistroC400New(); c.RegistroC405New(); c.RegistroC410New(); c.RegistroC420New();
  c.RegistroC425New().COD_ITEM = "IT";
  c.RegistroC430New(); c.RegistroC460New(); c.RegistroC465New(); c.registroC470New(); c.registroC480New();
  c.RegistroC490New(); c.RegistroC495New();
  c.RegistroC500New().COD_MOD = "06"; c.RegistroC510New(); c.RegistroC590New(); c.RegistroC591New();
  c.RegistroC595New(); c.RegistroC597New();
  c.RegistroC600New(); c.RegistroC601New(); c.RegistroC610New(); c.RegistroC690New();
  c.RegistroC700New(); c.RegistroC790New(); c.registroC791New();
  c.RegistroC800New(); c.RegistroC810New(); c.RegistroC850New(); c.RegistroC855New(); c.RegistroC857New();
  // C870 is added straight to the list of the new C860, and its C880 comes with it without a call,
  // as C815 does with C810.
  c.RegistroC860New().RegistroC870.New(); c.RegistroC890New(); c.RegistroC895New(); c.RegistroC897New();

  efd.Bloco_D().RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_D().RegistroD100New();
  efd.Bloco_D().RegistroD190New();
  efd.Bloco_E().RegistroE001New().IND_MOV = TVAZaIndMov::imComDados;
  TRegistroE100& e = efd.Bloco_E().RegistroE100New();
  e.DT_INI = EncodeDate(2024, 1, 1);
  e.DT_FIN = EncodeDate(2024, 1, 31);
  efd.Bloco_G().RegistroG001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_G().RegistroG110New();
  efd.Bloco_H().RegistroH001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_H().RegistroH005New().DT_INV = EncodeDate(2023, 12, 31);
  efd.Bloco_K().RegistroK001New().IND_MOV = TVAZaIndMov::imComDados;
  TRegistroK100& k = efd.Bloco_K().RegistroK100New();
  k.DT_INI = EncodeDate(2024, 1, 1);
  k.DT_FIN = EncodeDate(2024, 1, 31);
  efd.Bloco_1().Registro1001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_1().Registro1010New();

  auto linhas = Gera();
  // The codes also occur inside the 9900 lines, so Filtra has to match at the start of the line
  // for each count to be 1. E110 is expected although only E100 was created.
  for (const char* bloco : {"|0150|", "|B020|", "|C300|", "|C330|", "|C480|", "|C597|", "|C690|", "|C791|", "|C815|",
                            "|C857|", "|C880|", "|C897|", "|D100|", "|E110|", "|G110|", "|H005|", "|K100|", "|1010|"})
    EXPECT_EQ(Filtra(linhas, bloco).size(), 1u) << bloco;
  for (const char* conta : {"|9900|C815|1|", "|9900|C880|1|", "|9900|C330|1|", "|9900|C897|1|"})
    EXPECT_EQ(Filtra(linhas, conta).size(), 1u) << conta;
  // The 47 New calls on this block, C001 included, plus the implied C815 and C880 and the C990
  // line itself give 50.
  EXPECT_EQ(Filtra(linhas, "|C990|"), (std::vector<std::string>{"|C990|50|"}));
}

}  // namespace
