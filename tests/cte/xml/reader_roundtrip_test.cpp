// Write, read, write: the writer's kept documents read back into a fresh
// model and written again give the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cte/xml/reader.h"
#include "cte/xml/writer.h"
#include "cte/support/writer_fixture.h"

namespace {

class IdaEVolta : public ::testing::TestWithParam<const char*> {};

TEST_P(IdaEVolta, LerEEscreverDeNovoDaOMesmoTexto) {
  platform::util::TTimeZoneConf tz;
  tz.SetModoDeteccao(platform::util::TTimeZoneModoDeteccao::tzPCN);
  platform::util::SetProcessTimeZone(tz);
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  const std::string original =
      cte_test::LerArquivo(std::string(s ? s : ".") + "/tests/fixtures/cte/" + GetParam());
  ASSERT_FALSE(original.empty());

  cte::TCTe c;
  cte::TCTeR r(c);
  r.Leitor.Arquivo = original;
  ASSERT_TRUE(r.LerXml());
  cte::TCTeW w(c);
  w.GerarXml();
  EXPECT_EQ(w.Gerador.ArquivoFormatoXML, original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IdaEVolta,
                         ::testing::Values("cte_rodo_v400.xml", "cte_rodo_proc_v400.xml", "cteos_rodo_v400.xml",
                                           "gtve_v400.xml"),
                         [](const auto& info) { return std::to_string(info.index); });

// Older layouts: the writer's own text of each is read back and written again.
TEST(IdaEVoltaVersoes, LayoutsAnteriores) {
  platform::util::TTimeZoneConf tz;
  tz.SetModoDeteccao(platform::util::TTimeZoneModoDeteccao::tzPCN);
  platform::util::SetProcessTimeZone(tz);
  for (double versao : {2.00, 3.00}) {
    for (bool processado : {false, true}) {
      SCOPED_TRACE(std::to_string(versao) + (processado ? " cteProc" : " CTe"));
      cte::TCTe origem;
      cte_test::PreencherCTeRodo(origem);
      origem.infCTe.versao = versao;
      if (processado) cte_test::Processado(origem);
      cte::TCTeW w1(origem);
      w1.GerarXml();
      const std::string texto = w1.Gerador.ArquivoFormatoXML;
      EXPECT_NE(texto.find(versao == 2.00 ? "versao=\"2.00\"" : "versao=\"3.00\""), std::string::npos);

      cte::TCTe lido;
      cte::TCTeR r(lido);
      r.Leitor.Arquivo = texto;
      ASSERT_TRUE(r.LerXml());
      EXPECT_EQ(r.VersaoDF, versao == 2.00 ? cte::TVersaoCTe::ve200 : cte::TVersaoCTe::ve300);
      EXPECT_EQ(lido.procCTe.nProt, processado ? "135240000000001" : "");
      cte::TCTeW w2(lido);
      w2.GerarXml();
      EXPECT_EQ(w2.Gerador.ArquivoFormatoXML, texto);
    }
  }
}

}  // namespace
