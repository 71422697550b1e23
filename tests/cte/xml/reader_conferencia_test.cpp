// The reader's account of what it took into the model gives the same alerts
// as writing the model again and comparing its elements with the document's,
// for each document with one element twice or out of place, or one value changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "cte/support/writer_fixture.h"
#include "cte/xml/reader.h"
#include "cte/xml/writer.h"
#include "dfe/util.h"
#include "support/xml_variantes.h"

namespace {

// The alerts of the long check: the model written again, its elements
// counted against the document's, those read told from those without a place.
std::vector<std::string> PelaEscrita(const std::string& texto, cte::TCTe& c, const std::vector<size_t>& lidos) {
  try {
    cte::TCTeW w(c);
    w.GerarXml();
    return dfe::ConteudoNaoMantido(texto, w.Gerador.ArquivoFormatoXML, "infCte", {"idCSRT", "hashCSRT"}, &lidos);
  } catch (const std::exception&) {
    return {};
  }
}

class ConferenciaCTe : public ::testing::TestWithParam<const char*> {};

TEST_P(ConferenciaCTe, MesmosAlertasQueEscreverDeNovo) {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  const std::string original = cte_test::LerArquivo(std::string(s ? s : ".") + "/tests/fixtures/cte/" + GetParam());
  ASSERT_FALSE(original.empty());
  const auto variantes = test_support::VariantesComElementoAMais(original, "infCte");
  ASSERT_GT(variantes.size(), 50u);
  int comAlerta = 0;
  for (const auto& v : variantes) {
    cte::TCTe c;
    cte::TCTeR r(c);
    r.Leitor.Arquivo = v.texto;
    try {
      r.LerXml();
    } catch (const std::exception&) {
      continue;  // refused texts are not judged
    }
    EXPECT_EQ(r.Alertas, PelaEscrita(v.texto, c, r.Leitor.Lidos())) << v.descricao;
    comAlerta += r.Alertas.empty() ? 0 : 1;
  }
  // Most extra elements have no place.
  EXPECT_GT(comAlerta, static_cast<int>(variantes.size()) / 4);
}

INSTANTIATE_TEST_SUITE_P(Documentos, ConferenciaCTe,
                         ::testing::Values("cte_rodo_v400.xml", "cte_rodo_proc_v400.xml", "cteos_rodo_v400.xml",
                                           "gtve_v400.xml", "cte_comp_chaves_repetidas_v400.xml",
                                           // an authorised reader who is a party, which writing drops
                                           "cte_rodo_autxml_parte_v400.xml"));

}  // namespace
