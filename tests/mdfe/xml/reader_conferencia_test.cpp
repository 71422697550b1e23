// The reader's account of what it took into the model gives the same alerts
// as writing the model again and comparing its elements with the manifest's,
// for each manifest with one element twice or out of place, or one value changed.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "dfe/util.h"
#include "mdfe/support/test_support.h"
#include "mdfe/xml/reader.h"
#include "mdfe/xml/writer.h"
#include "support/xml_variantes.h"

namespace mdfe_test {
namespace {

// The alerts of the long check: the model written again, its elements
// counted against the document's, those read told from those without a place.
std::vector<std::string> PelaEscrita(const std::string& texto, TMDFe& m, const std::vector<size_t>& lidos) {
  try {
    TMDFeW w(m);
    w.GerarXml();
    return dfe::ConteudoNaoMantido(texto, w.Gerador.ArquivoFormatoXML, "infMDFe", {"idCSRT", "hashCSRT"}, &lidos);
  } catch (const std::exception&) {
    return {};
  }
}

struct CasoModal {
  const char* nome;
  std::function<void(TMDFe&)> preencher;
};

void PrintTo(const CasoModal& c, std::ostream* os) { *os << c.nome; }

class ConferenciaMDFe : public ::testing::TestWithParam<CasoModal> {};

TEST_P(ConferenciaMDFe, MesmosAlertasQueEscreverDeNovo) {
  FusoFixo();
  TMDFe m;
  GetParam().preencher(m);
  AssinarFicticio(m);
  Autorizar(m);
  const auto variantes = test_support::VariantesComElementoAMais(Gerar(m), "infMDFe");
  ASSERT_GT(variantes.size(), 50u);
  int comAlerta = 0;
  for (const auto& v : variantes) {
    TMDFe lido;
    TMDFeR r(lido);
    r.Leitor.Arquivo = v.texto;
    try {
      r.LerXml();
    } catch (const std::exception&) {
      continue;  // refused texts are not judged
    }
    EXPECT_EQ(r.Alertas, PelaEscrita(v.texto, lido, r.Leitor.Lidos())) << v.descricao;
    comAlerta += r.Alertas.empty() ? 0 : 1;
  }
  // Most extra elements have no place.
  EXPECT_GT(comAlerta, static_cast<int>(variantes.size()) / 4);
}

INSTANTIATE_TEST_SUITE_P(Modais, ConferenciaMDFe,
                         ::testing::Values(CasoModal{"rodoviario", PreencherRodoviario},
                                           CasoModal{"aereo", PreencherAereo},
                                           CasoModal{"aquaviario", PreencherAquaviario},
                                           CasoModal{"ferroviario", PreencherFerroviario}),
                         [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace mdfe_test
