// Block C goods documents C100 to C197, the write hooks and the C100 check.
#include <gtest/gtest.h>

#include "efd_blocos.h"
#include "efd_fixture.h"

namespace {

using namespace sped;
using namespace efd_teste;
using V = TVAZaVersaoLeiauteSPEDFiscal;

// Drives block C from notes to lines with an event object and a check object attached. Nota
// creates a C100, later New calls hang their children on the latest parent, and Escreve writes
// what has gathered. A write empties the note list, so each pass yields only notes added since the
// previous one. Counters run on across passes, and C001 appears in the first pass only. Version
// and state come from b0 and the period from DT_INI, all read at write time.
struct BlocoCDocumentos : ::testing::Test {
  BlocoCDocumentos() : c(&eventos, &checks) {
    Opcoes(c);
    c.Bloco_0 = &b0;
    b0.Registro0000New().COD_VER = V::vlVersao117;
    b0.Registro0000New().UF = "SP";
    c.DT_INI = EncodeDate(2024, 1, 1);
    c.RegistroC001New().IND_MOV = TVAZaIndMov::imComDados;
    c.SetOnError([this](const std::string& m) { erros.push_back(m); });
  }
  // Returns a copy of one pass, so the lines outlast the next clearing. C001 takes index 0 in the
  // first call only, and later calls have to find their lines with Filtra.
  std::vector<std::string> Escreve() {
    c.Conteudo().clear();
    c.WriteRegistroC001();
    return c.Conteudo();
  }
  // Leaves the key CHV_NFE empty, which is reported on writing. Tests that count or compare
  // findings set a key to keep that message out.
  TRegistroC100& Nota(const std::string& num = "1") {
    TRegistroC100& n = c.RegistroC100New();
    n.COD_MOD = "55";
    n.NUM_DOC = num;
    n.SER = "1";
    n.DT_DOC = EncodeDate(2024, 1, 10);
    return n;
  }
  TBloco_0 b0;
  // Declared before c, which receives the addresses of both objects. Members are built in this
  // order and destroyed in reverse, so c never outlives them.
  TEventsBloco_C eventos;
  TChecksBloco_C checks;
  TBloco_C c;
  std::vector<std::string> erros;
};

TEST_F(BlocoCDocumentos, NotaComItemEAnaliseEmPassos) {
  Nota();
  TRegistroC170& item = c.RegistroC170New();
  item.QTD = 1.5;
  c.RegistroC190New();
  c.RegistroC191New();
  // The first pass writes the note with its children and empties the list. The second then adds
  // only note 2, and the closing counts seven lines over both.
  c.WriteRegistroC001();
  Nota("2");
  c.WriteRegistroC001();  // a second pass: no second C001
  c.WriteRegistroC990();
  std::vector<std::string> regs;
  for (const auto& l : c.Conteudo()) regs.push_back(l.substr(1, 4));
  EXPECT_EQ(regs, (std::vector<std::string>{"C001", "C100", "C170", "C190", "C191", "C100", "C990"}));
  // The quantity is written with five decimals, so 1.5 becomes 1,50000.
  EXPECT_EQ(c.Conteudo()[2].substr(0, 21), "|C170||||1,50000||0,0");
  EXPECT_EQ(c.Conteudo().back(), "|C990|7|");
  EXPECT_EQ(c.RegistroC100Count, 2);
  EXPECT_TRUE(c.RegistroC001().RegistroC100.Empty());
  ASSERT_EQ(erros.size(), 2u);  // both notes lack their key
  EXPECT_EQ(erros[0],
            "(C-C100) Nota: 1\r\n         Série: 1\r\n         Emitida no dia: 10/01/2024\r\n         Modelo: 55\r\n"
            "         ChaveNF: \r\n");
}

TEST_F(BlocoCDocumentos, SituacaoModeloEPeriodo) {
  TRegistroC100& n = Nota();
  // An unused number keeps only the identifying fields up to the document number. The date and the
  // freight set here are dropped, and the empty key is not reported.
  n.COD_SIT = TVAZaCodSit::sdDoctoNumInutilizada;
  n.IND_FRT = TVAZaIndFrt::tfPorContaDestinatario;
  auto l = Escreve();
  EXPECT_EQ(l[1], "|C100|0|0||55|05|1|1||||||||||||||||||||||");
  EXPECT_TRUE(erros.empty());
  TRegistroC100& nfce = Nota();
  // For this model the participant, the second date and the last amounts stay empty, although a
  // model 55 note may carry them.
  nfce.COD_MOD = "65";
  nfce.CHV_NFE = "X";
  EXPECT_EQ(Filtra(Escreve(), "|C100|").at(0), "|C100|0|0||65|00|1|1|X|10012024||0,00|0|0,00|0,00|0,00|0|0,00|0,00|0,00|0,00|0,00||||||||");
  struct Caso { int y, m; std::string codigo; };
  // The code for the sender's own transport depends on the start date: 1 in December 2011, 0 in
  // January 2012 and 3 in January 2018. Each round adds a new note because the previous write
  // emptied the list.
  for (Caso k : {Caso{2011, 12, "1"}, Caso{2012, 1, "0"}, Caso{2018, 1, "3"}}) {
    c.DT_INI = EncodeDate(k.y, k.m, 1);
    Nota().IND_FRT = TVAZaIndFrt::tfProprioPorContaRemetente;
    auto linha = Filtra(Escreve(), "|C100|").at(0);
    std::vector<std::string> campos;
    size_t p = 0;
    for (size_t q; (q = linha.find('|', p + 1)) != std::string::npos; p = q) campos.push_back(linha.substr(p + 1, q - p - 1));
    EXPECT_EQ(campos[16], k.codigo) << linha;
  }
}

TEST_F(BlocoCDocumentos, FormasPorVersaoEAchados) {
  TRegistroC100& n = Nota();
  n.CHV_NFE = "K";
  // The outgoing operation is what makes C120 and C180 raise the two messages expected at the end.
  // They are still written.
  n.IND_OPER = TVAZaIndOper::tpSaidaPrestacao;
  c.RegistroC110New();
  c.RegistroC113New();
  c.RegistroC120New();
  c.RegistroC170New();
  c.RegistroC176New();
  c.RegistroC177New();
  c.RegistroC180New();
  b0.Registro0000New().COD_VER = V::vlVersao111;
  c.DT_INI = EncodeDate(2016, 12, 1);
  auto l = Escreve();
  EXPECT_EQ(Campos(Filtra(l, "|C113|")[0]), 10u);  // CHV_DOCe from layout "011"
  EXPECT_EQ(Campos(Filtra(l, "|C176|")[0]), 9u);
  EXPECT_TRUE(Filtra(l, "|C177|").empty());  // only in Pernambuco
  EXPECT_EQ(Campos(Filtra(l, "|C170|")[0]), 37u);  // ends at COD_CTA
  b0.Registro0000New().COD_VER = V::vlVersao109;
  Nota().CHV_NFE = "K";
  c.RegistroC110New();
  c.RegistroC113New();
  c.RegistroC170New();
  // The version goes down from vlVersao111 to vlVersao109, yet C176 grows from 9 to 26 fields, so
  // the date decides this step. The 27th field below comes with vlVersao112 at the same date, so
  // there the version decides.
  c.DT_INI = EncodeDate(2017, 1, 1);
  c.RegistroC176New();
  l = Escreve();
  EXPECT_EQ(Campos(Filtra(l, "|C113|")[0]), 9u);  // layout "010": ends after DT_DOC
  EXPECT_EQ(Campos(Filtra(l, "|C176|")[0]), 26u);
  // Goes with the January 2017 start date set above. Together they give C170 its 38th field, one
  // more than in the first pass.
  b0.Registro0000New().COD_VER = V::vlVersao112;
  Nota().CHV_NFE = "K";
  c.RegistroC170New();
  c.RegistroC176New();
  l = Escreve();
  EXPECT_EQ(Campos(Filtra(l, "|C176|")[0]), 27u);
  EXPECT_EQ(Campos(Filtra(l, "|C170|")[0]), 38u);
  // Keeps the first two findings, which come from the first pass. If there were fewer, the padding
  // with empty strings would make the comparison fail.
  erros.resize(2);
  EXPECT_EQ(erros, (std::vector<std::string>{
                       "O RegistroC120, não deve ser gerado em movimentações de saída, no PerfilA e no PerfilB, "
                       "conforme ATO COTEPE 09/08",
                       "O RegistroC180, não deve ser gerado em movimentações de saída ou PerfilC, conforme ATO COTEPE 09/08"}));
}

TEST_F(BlocoCDocumentos, GanchosEChecagemDeC100) {
  for (const char* num : {"1", "2", "3"}) Nota(num).CHV_NFE = "K";
  eventos.OnBeforeWriteRegistroC170 = [](std::string& l) { l = "|ANTES"; };
  eventos.OnWriteRegistroC111 = [](std::string& l) { l += "|MAIS"; };
  // Attaches to note 3, the last one created. The check rejects note 2, so this C110 and its C111
  // are still written.
  c.RegistroC110New();
  c.RegistroC111New();
  int chamada = 0;
  // Assigns the flag on each call: true for the second note, false again for the third. Notes 1
  // and 3 are written.
  checks.OnCheckRegistroC100 = [&](const void*, bool& abortar) { abortar = ++chamada == 2; };
  auto l = Escreve();
  EXPECT_EQ(Filtra(l, "|C100|").size(), 2u);  // the second is skipped
  EXPECT_EQ(c.RegistroC100Count, 2);
  EXPECT_EQ(Filtra(l, "|ANTES|").size(), 2u);  // once per written C100, also without items
  EXPECT_EQ(Filtra(l, "|C111|"), (std::vector<std::string>{"|C111||0|MAIS|"}));
  chamada = 0;
  // The flag is shared by the notes of a pass and not cleared between them. Here it becomes true
  // at note 2 and is left alone at note 3, so that one is skipped as well. A handler has to set it
  // both ways.
  checks.OnCheckRegistroC100 = [&](const void*, bool& abortar) {
    if (++chamada == 2) abortar = true;
  };
  for (const char* num : {"1", "2", "3"}) Nota(num).CHV_NFE = "K";
  EXPECT_EQ(Filtra(Escreve(), "|C100|").size(), 1u);  // never reset: only the first
}

TEST_F(BlocoCDocumentos, PaisAusentes) {
  TBloco_C v;
  EXPECT_EQ(Falha([&] { v.RegistroC105New(); }), "O registro C105 deve ser filho do registro C100, e não existe nenhum C100 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroC110New(); }), "O registro C110 deve ser filho do registro C100, e não existe nenhum C100 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroC111New(); }), "O registro C111 deve ser filho do registro C100, e não existe nenhum C100 pai!");
  v.RegistroC100New();
  // With a C100 in place the message moves down to the level that is now missing. The call for
  // C111 first names C100 and then C110.
  EXPECT_EQ(Falha([&] { v.RegistroC111New(); }), "O registro C111 deve ser filho do registro C110, e não existe nenhum C110 pai!");
  EXPECT_EQ(Falha([&] { v.RegistroC176New(); }), "O registro C176 deve ser filho do registro C170, e não existe nenhum C170 pai!");
}

TEST_F(EFDTeste, BlocoCComNotasNoArquivo) {
  Periodo(2024, 1);
  TBloco_C& c = efd.Bloco_C();
  c.RegistroC001New().IND_MOV = TVAZaIndMov::imComDados;
  c.RegistroC100New().CHV_NFE = "K";
  // Parents come before their children in these lines, such as C110 before C111 and C170 before
  // C171, because a child without its parent throws.
  c.RegistroC101New(); c.RegistroC105New(); c.RegistroC110New(); c.RegistroC111New(); c.RegistroC112New();
  c.RegistroC113New(); c.RegistroC114New(); c.RegistroC115New(); c.RegistroC116New(); c.RegistroC120New();
  c.RegistroC130New(); c.RegistroC140New(); c.RegistroC141New(); c.RegistroC160New(); c.RegistroC165New();
  c.RegistroC170New(); c.RegistroC171New(); c.RegistroC172New(); c.RegistroC173New(); c.RegistroC174New();
  c.RegistroC175New(); c.RegistroC176New(); c.RegistroC178New(); c.RegistroC179New(); c.RegistroC180New();
  c.RegistroC181New(); c.RegistroC185New(); c.RegistroC186New(); c.RegistroC190New(); c.RegistroC191New();
  c.RegistroC195New(); c.RegistroC197New();
  efd.IniciaGeracao();
  efd.WriteBloco_C(false);  // block C stays open for a second pass
  // The first pass emptied the list, so this is the only note of the second pass, and 9900 has to
  // report both together.
  c.RegistroC100New().CHV_NFE = "K";
  efd.WriteBloco_C(true);
  efd.WriteBloco_9();
  ChecaArquivo(efd.ArquivoFinal());
  auto linhas = Linhas(efd.ArquivoFinal());
  EXPECT_EQ(Filtra(linhas, "|C001|").size(), 1u);
  EXPECT_EQ(Filtra(linhas, "|9900|C100|"), (std::vector<std::string>{"|9900|C100|2|"}));
  // 36 is C001, two C100, the 32 child registers created above and C990.
  EXPECT_EQ(Filtra(linhas, "|C990|"), (std::vector<std::string>{"|C990|36|"}));
  // Comes last, after the lines have been read from the generated file.
  efd.CancelaGeracao();
}

}  // namespace
