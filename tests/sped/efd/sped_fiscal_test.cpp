// The writer component: block order, date gates, the count table, the file's
// name and its life cycle.
#include "sped/efd/sped_fiscal.h"

#include <gtest/gtest.h>

#include "efd_fixture.h"

namespace {

using namespace efd_teste;

// The complete file for January 2019 with the fixture's entity and empty trees. Block 0 has 3
// lines and the eight blocks from B to 1 have 2 each, which makes 19. Block 9 adds 9001, 23 lines
// of 9900, 9990 and 9999, 26 in all, for a total of 45. The 9900 table has one entry for each of
// the 19 registers plus 9001, 9900, 9990 and 9999, and 9990 includes the 9999 line.
std::vector<std::string> Esperado2019() {
  return {"|0000|018|0|01012019|31012019|TRANSPORTES TESTE LTDA|11222333000181||SP|110042490114|3550308|||A|1|",
          "|0001|1|", "|0990|3|",
          "|B001|1|", "|B990|2|", "|C001|1|", "|C990|2|", "|D001|1|", "|D990|2|", "|E001|1|", "|E990|2|",
          "|G001|1|", "|G990|2|", "|H001|1|", "|H990|2|", "|K001|1|", "|K990|2|", "|1001|1|", "|1990|2|",
          "|9001|0|",
          "|9900|0000|1|", "|9900|0001|1|", "|9900|0990|1|", "|9900|B001|1|", "|9900|B990|1|", "|9900|C001|1|",
          "|9900|C990|1|", "|9900|D001|1|", "|9900|D990|1|", "|9900|E001|1|", "|9900|E990|1|", "|9900|G001|1|",
          "|9900|G990|1|", "|9900|H001|1|", "|9900|H990|1|", "|9900|K001|1|", "|9900|K990|1|", "|9900|1001|1|",
          "|9900|1990|1|", "|9900|9001|1|", "|9900|9900|23|", "|9900|9990|1|", "|9900|9999|1|",
          "|9990|26|", "|9999|45|"};
}

TEST_F(EFDTeste, ArvoreVaziaDeJaneiro2019TemTodosOsBlocos) {
  Periodo(2019, 1);
  EXPECT_EQ(Gera(), Esperado2019());
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(erros.empty()) << erros.front();
  // The trees are fresh again and the temporary name is gone.
  EXPECT_EQ(efd.Bloco_9().Registro9900().Count(), 0);
  EXPECT_FALSE(platform::util::FileExists(efd.ArquivoFinal() + ".tmp"));
}

TEST_F(EFDTeste, PortasDeData) {
  struct Caso { int ano, mes; bool B, G, K; int total; };
  // A block that is switched off takes four lines with it, its opening, its closing and their two
  // 9900 entries. That is why the totals step down by four: 45, 41, 37 and 33.
  for (Caso c : {Caso{2019, 1, true, true, true, 45}, Caso{2018, 12, false, true, true, 41},
                 Caso{2015, 6, false, true, false, 37}, Caso{2010, 12, false, false, false, 33}}) {
    SCOPED_TRACE(std::to_string(c.ano) + "-" + std::to_string(c.mes));
    Periodo(c.ano, c.mes);
    // The previous round emptied the trees, so register 0000 has to be filled again.
    Entidade();
    auto linhas = Gera();
    EXPECT_EQ(Filtra(linhas, "|B").size(), c.B ? 2u : 0u);
    EXPECT_EQ(Filtra(linhas, "|G").size(), c.G ? 2u : 0u);
    EXPECT_EQ(Filtra(linhas, "|K").size(), c.K ? 2u : 0u);
    EXPECT_EQ(Filtra(linhas, "|9900|B001|").size(), c.B ? 1u : 0u);
    EXPECT_EQ(Filtra(linhas, "|9900|K990|").size(), c.K ? 1u : 0u);
    EXPECT_EQ(linhas.back(), "|9999|" + std::to_string(c.total) + "|");
  }
  Periodo(2015, 6);
  auto linhas = Gera();
  EXPECT_EQ(Filtra(linhas, "|G"), (std::vector<std::string>{"|G001|1|", "|G990|2|"}));
  // Without B and K four entries leave the table: 23 becomes 19 here, and the 26 of 9990 becomes
  // 22.
  EXPECT_EQ(Filtra(linhas, "|9900|9900|"), (std::vector<std::string>{"|9900|9900|19|"}));
  EXPECT_EQ(Filtra(linhas, "|9990|"), (std::vector<std::string>{"|9990|22|"}));
}

TEST_F(EFDTeste, ArquivoExistenteESubstituidoNuncaAcrescido) {
  Periodo(2019, 1);
  // The old text must be gone from the result. The second Gera below then writes over a real file
  // from the first, where appending would double the lines.
  dir.Write("efd.txt", "conteudo antigo\r\n");
  EXPECT_EQ(Gera(), Esperado2019());
  Entidade();
  Periodo(2019, 1);
  EXPECT_EQ(Gera(), Esperado2019());
}

TEST_F(EFDTeste, FalhaNoMeioNaoDeixaArquivoComCaraDePronto) {
  Periodo(2019, 1);
  efd.SetLinhasBuffer(2);  // block 0 already on disk when block D fails
  // Block D is marked as having data so that the writer gets to D100 and its hook.
  efd.Bloco_D().RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_D().RegistroD100New();
  efd.EventsBloco_D().OnWriteRegistroD100 = [](std::string&) { throw std::runtime_error("falha do gancho"); };
  // The hook's exception reaches the caller with its own type, not wrapped in the component's.
  EXPECT_THROW(efd.SaveFileTXT(), std::runtime_error);
  EXPECT_FALSE(platform::util::FileExists(efd.ArquivoFinal()));
  EXPECT_FALSE(platform::util::FileExists(efd.ArquivoFinal() + ".tmp"));
  EXPECT_EQ(efd.Bloco_D().RegistroD001().RegistroD100.Count(), 0);  // trees emptied
  // The component is ready for the next file.
  efd.EventsBloco_D().OnWriteRegistroD100 = nullptr;
  Entidade();
  Periodo(2019, 1);
  EXPECT_EQ(Gera(), Esperado2019());
}

TEST_F(EFDTeste, InicioRecusadoComAMensagem) {
  struct Caso { double ini, fin; std::string arquivo, mensagem; };
  double jan = EncodeDate(2019, 1, 1), fim = EncodeDate(2019, 1, 31);
  // A date of 0 stands for one that was not given, and a name made only of spaces counts as
  // missing. Each case uses its own component, so neither the fixture's settings nor an earlier
  // case can fill the gap.
  for (const Caso& c : {Caso{0, fim, "a.txt", "Informe a data inicial das informações contidas no arquivo!"},
                        Caso{jan, 0, "a.txt", "Informe a data final das informações contidas no arquivo!"},
                        Caso{jan, fim, "  ", "Caminho ou nome do arquivo não informado!"}}) {
    TVAZaSPEDFiscal e;
    e.SetPath(dir.path);
    e.SetArquivo(c.arquivo);
    e.SetDT_INI(c.ini);
    e.SetDT_FIN(c.fin);
    try {
      e.SaveFileTXT();
      // Reached only if the save was accepted; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.mensagem;
    } catch (const EVAZaSPEDFiscalException& ex) {
      EXPECT_EQ(ex.what(), c.mensagem);
    }
  }
  // The block writers do not start a generation by themselves: calling one before IniciaGeracao
  // throws.
  TVAZaSPEDFiscal e;
  try {
    e.WriteBloco_0();
    ADD_FAILURE();
  } catch (const EVAZaSPEDFiscalException& ex) {
    EXPECT_STREQ(ex.what(), "Métodos \"IniciaGeracao\" não foi executado");
  }
}

TEST_F(EFDTeste, ChecagensIniciaisSoInformam) {
  // This pair breaks three rules at once: the 15th is not the first day, the 10th comes before the
  // 15th, and the 10th is not the last day. The file still comes out with its 45 lines.
  efd.SetDT_INI(EncodeDate(2019, 1, 15));
  efd.SetDT_FIN(EncodeDate(2019, 1, 10));
  auto linhas = Gera();
  EXPECT_EQ(linhas.size(), 45u);
  EXPECT_EQ(erros, (std::vector<std::string>{
                       "CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!",
                       "CHECAGEM INICIAL: A data final deve se maior que a data inicial!",
                       "CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!"}));
}

TEST_F(EFDTeste, Configuracoes) {
  // Catches only the component's own exception, so another type would escape and fail the test.
  auto mensagem = [](auto f) {
    try {
      f();
    } catch (const EVAZaSPEDFiscalException& e) {
      return std::string(e.what());
    }
    return std::string("sem exceção");
  };
  EXPECT_EQ(mensagem([&] { efd.SetDelimitador(""); }), "Campo não pode ser vazio!");
  EXPECT_EQ(mensagem([&] { efd.SetCurMascara(""); }), "Campo não pode ser vazio! Para deixar sem mascara digite #");
  EXPECT_EQ(mensagem([&] { efd.SetPath(""); }), "Campo não pode ser vazio!");
  // A refused value leaves the earlier setting in place, in the component and in the blocks that
  // share it.
  EXPECT_EQ(efd.Delimitador(), "|");
  EXPECT_EQ(efd.Bloco_K().CurMascara(), "#0.00");
  // The folder is stored with a closing slash even when given without one.
  efd.SetPath("/tmp/pasta");
  EXPECT_EQ(efd.Path(), "/tmp/pasta/");
  // A name that includes a folder is split: the folder replaces the path set before and only the
  // file name is kept.
  efd.SetArquivo("/var/outra/arq.txt");
  EXPECT_EQ(efd.Path(), "/var/outra/");
  EXPECT_EQ(efd.Arquivo(), "arq.txt");
  efd.SetDT_INI(EncodeDate(2024, 2, 1));
  // The period set on the component is passed on to the blocks and to register 0000.
  EXPECT_EQ(efd.Bloco_D().DT_INI, EncodeDate(2024, 2, 1));
  EXPECT_EQ(efd.Bloco_0().Registro0000().DT_INI, EncodeDate(2024, 2, 1));
  TVAZaSPEDFiscal novo;
  EXPECT_EQ(novo.Path(), platform::util::ApplicationPath());
  EXPECT_EQ(novo.LinhasBuffer(), 1000);
  EXPECT_TRUE(novo.Bloco_C().TrimString());
}

TEST_F(EFDTeste, SemBufferEEmPassos) {
  Periodo(2019, 1);
  // With no buffering the lines reach the temporary file as they are written, so it can be read
  // between steps.
  efd.SetLinhasBuffer(0);
  efd.IniciaGeracao();
  efd.WriteBloco_D();  // writes 0, B and C first
  // Three lines of block 0 and two each of B, C and D.
  EXPECT_EQ(Linhas(efd.ArquivoTemporario()).size(), 9u);
  efd.IniciaGeracao();  // already started: nothing deleted
  EXPECT_EQ(Linhas(efd.ArquivoTemporario()).size(), 9u);
  EXPECT_FALSE(platform::util::FileExists(efd.ArquivoFinal()));
  // Writes the blocks still pending before block 9 and gives the file its final name, which did
  // not exist until now.
  efd.WriteBloco_9();
  ChecaArquivo(efd.ArquivoFinal());
  EXPECT_EQ(Linhas(efd.ArquivoFinal()), Esperado2019());
  efd.CancelaGeracao();
}

}  // namespace

namespace {

using namespace efd_teste;

TEST_F(EFDTeste, GanchosDosObjetosDeEventos) {
  Periodo(2019, 1);
  // A before hook supplies a line of its own. The writer adds the closing delimiter, so the text
  // ends without one.
  efd.EventsBloco_0().OnBeforeWriteRegistro0000 = [](std::string& l) { l = "|ANTES|0000"; };
  // This kind of hook receives the register's line before it is closed: |0990|3 becomes |0990|3|X
  // and is then closed.
  efd.EventsBloco_0().OnWriteRegistro0990 = [](std::string& l) { l += "|X"; };
  efd.EventsBloco_E().OnWriteRegistroE990 = [](std::string& l) { l += "|Y"; };
  // No D100 is created in this test, yet the after hook still adds its line.
  efd.EventsBloco_D().OnAfterWriteRegistroD100 = [](std::string& l) { l = "|EXTRA|x"; };
  EXPECT_TRUE(static_cast<bool>(efd.EventsBloco_D().OnAfterWriteRegistroD100));
  // The hook set on the event object is visible on the block as well.
  EXPECT_TRUE(static_cast<bool>(efd.Bloco_D().OnAfterWriteRegistroD100));
  efd.Bloco_D().RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
  // Gera would apply the whole-file count rules, which the two added lines break, so the file is
  // saved and checked by hand.
  efd.SaveFileTXT();
  // Lines that before and after hooks add are, as the writer promises, left
  // out of every count: only the line form holds for this file.
  ChecaArquivo(efd.ArquivoFinal(), false);
  auto linhas = Linhas(efd.ArquivoFinal());
  EXPECT_EQ(linhas[0], "|ANTES|0000|");
  // At index 3 instead of 2, because the added line now comes first.
  EXPECT_EQ(linhas[3], "|0990|3|X|");
  EXPECT_EQ(Filtra(linhas, "|D"), (std::vector<std::string>{"|D001|0|", "|D990|2|"}));
  EXPECT_EQ(Filtra(linhas, "|EXTRA|"), (std::vector<std::string>{"|EXTRA|x|"}));
  EXPECT_EQ(Filtra(linhas, "|E990|"), (std::vector<std::string>{"|E990|2|Y|"}));
  EXPECT_EQ(linhas.back(), "|9999|45|");
  // Two lines more than 9999 declares: the one before 0000 and the one from block D.
  EXPECT_EQ(linhas.size(), 47u);
  // Cleared hooks: the file is the one without them.
  efd.EventsBloco_0().OnBeforeWriteRegistro0000 = nullptr;
  efd.EventsBloco_0().OnWriteRegistro0990 = nullptr;
  efd.EventsBloco_E().OnWriteRegistroE990 = nullptr;
  efd.EventsBloco_D().OnAfterWriteRegistroD100 = nullptr;
  Entidade();
  Periodo(2019, 1);
  EXPECT_EQ(Gera(), Esperado2019());
}

}  // namespace
