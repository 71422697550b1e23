// Golden documents of the writer, kept for the write-read-write checks of the
// reader. The same models pass the official schemas in the schema tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "cte/xml/writer.h"
#include "cte/support/writer_fixture.h"

namespace {

using namespace cte_test;

std::string Fixture(const std::string& nome) {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return LerArquivo(std::string(s ? s : ".") + "/tests/fixtures/cte/" + nome);
}

struct Golden {
  const char* arquivo;
  std::function<void(cte::TCTe&)> ajustar;
};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.arquivo; }

class GoldenTest : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenTest, OutputMatchesTheKeptDocument) {
  pu::TTimeZoneConf tz;
  tz.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzPCN);
  pu::SetProcessTimeZone(tz);
  cte::TCTe c;
  PreencherCTeRodo(c);
  if (GetParam().ajustar) GetParam().ajustar(c);
  cte::TCTeW w(c);
  w.GerarXml();
  const std::string esperado = Fixture(GetParam().arquivo);
  // Outside the source tree only: a folder named by the developer to look at a new output.
  if (const char* saida = std::getenv("DUNEL_GOLDEN_OUT"))
    std::ofstream(std::string(saida) + "/" + GetParam().arquivo, std::ios::binary) << w.Gerador.ArquivoFormatoXML;
  EXPECT_EQ(w.Gerador.ArquivoFormatoXML, esperado);
}

INSTANTIATE_TEST_SUITE_P(Cte, GoldenTest,
                         ::testing::Values(Golden{"cte_rodo_v400.xml", nullptr},
                                           Golden{"cte_rodo_proc_v400.xml", Processado},
                                           Golden{"cteos_rodo_v400.xml", OSPassageiros},
                                           Golden{"gtve_v400.xml", GTVe}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
