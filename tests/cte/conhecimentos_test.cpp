// The CT-e document list: splitting texts of several documents, the file
// names it keeps and the list-wide checks.
#include "cte/conhecimentos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "cte/component.h"
#include "cte/support/writer_fixture.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "support/temp_dir.h"

namespace {

using namespace cte;
namespace pu = platform::util;

// Runs `f` and gives back the `what()` text of the `std::exception` it throws. A normal return
// gives "(nada)", so comparing with an expected message also fails when nothing was thrown.
std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nada)";
}

// GoogleTest builds a new fixture for each test, so the list starts empty. `dir` is declared
// before `comp` and therefore outlives it: members are destroyed in reverse order.
struct ListaTest : ::testing::Test {
  void SetUp() override {
    comp.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve400);
    // Points the component's CT-e folder at the temporary directory, so the files `GravarXML`
    // writes do not land in the source tree.
    comp.Configuracoes().Arquivos().PathCTe = dir.path;
  }

  // The XML of a road CT-e numbered `nCT`; `modelo` 67 or 64 makes it a
  // CT-e OS or a GTV-e; `processado` wraps it with its authorisation.
  std::string Documento(int nCT, int modelo = 57, bool processado = false) {
    // A second component builds the text, so producing a document leaves the list under test
    // untouched.
    TVAZaCTe outro;
    outro.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve400);
    auto& c = outro.Conhecimentos().Add();
    cte_test::PreencherCTeRodo(c.CTe());
    if (modelo == 67) cte_test::OSPassageiros(c.CTe());
    if (modelo == 64) cte_test::GTVe(c.CTe());
    // Set after the fillers, which could otherwise overwrite it, and before `GerarXML`, which
    // writes it into the text.
    c.CTe().ide.nCT = nCT;
    if (processado) cte_test::Processado(c.CTe());
    // The tests join these texts, and an XML declaration is legal only at the very start of a
    // document, so it is removed from each one.
    return pu::RemoverDeclaracaoXML(c.GerarXML());
  }

  // Returns the numbers in list order, so one comparison with the expected vector checks count,
  // order and identity together.
  std::vector<int> Numeros() {
    std::vector<int> n;
    for (int i = 0; i < lista().Count(); ++i) n.push_back(lista().Items(i).CTe().ide.nCT);
    return n;
  }
  TConhecimentos& lista() { return comp.Conhecimentos(); }

  test_support::TempDir dir;
  TVAZaCTe comp;
};

TEST_F(ListaTest, SeparaOsDocumentosDeUmTexto) {
  // The portal's wrapper names differ from ours; the test swaps them in.
  auto portal = [](std::string s, const std::string& nosso, const std::string& dele) {
    // The opening tag is matched without its ">" so that any attributes after the name survive the
    // swap. The closing tag has none and is matched whole.
    s = pu::ReplaceAll(s, "<" + nosso, "<" + dele);
    return pu::ReplaceAll(s, "</" + nosso + ">", "</" + dele + ">");
  };
  struct Caso {
    const char* nome;
    std::function<std::string()> texto;
    std::vector<int> numeros;
  };
  // An empty `numeros` marks a text that must be refused. The texts are lambdas, so each document
  // is generated only when the loop below calls it, while the fixture they capture is alive.
  const Caso casos[] = {
      {"dois autorizados", [&] { return Documento(1, 57, true) + "\r\n" + Documento(2, 57, true); }, {1, 2}},
      {"com declaração UTF-8",
       [&] { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Documento(7, 57, true); },
       {7}},
      // The model is decided once: the CT-e beside a CT-e OS is not split off.
      {"CT-e OS e CT-e", [&] { return Documento(3, 67) + Documento(4); }, {3}},
      {"dois GTV-e do portal",
       [&] { return portal(Documento(5, 64, true), "GTVeProc", "procGTVe") +
                    portal(Documento(6, 64, true), "GTVeProc", "procGTVe"); },
       {5, 6}},
      // A bare document before an authorised one must not swallow it.
      {"simples e autorizado", [&] { return Documento(8) + Documento(9, 57, true); }, {8, 9}},
      {"sem documento", [] { return std::string("<retConsSitCTe/>"); }, {}},
  };
  for (const auto& caso : casos) {
    // Loading adds to what the list already holds, as the file test below shows, so without this
    // the numbers of earlier cases would still be there.
    lista().Clear();
    const bool ok = lista().LoadFromString(caso.texto());
    // The expected result is derived from the numbers: {1, 2} wants true, {} wants false.
    EXPECT_EQ(ok, !caso.numeros.empty()) << caso.nome;
    EXPECT_EQ(Numeros(), caso.numeros) << caso.nome;
  }
}

// A document holding a group the layout allows once, twice: it is loaded with
// what could be read, and the item's alerts name what was left out.
TEST_F(ListaTest, DocumentoComGrupoSemLugarCarregaComAlerta) {
  std::string texto = Documento(1);
  // `b` is the position just past the closing tag, 7 being the length of "</emit>", so `b - a`
  // spans the whole group.
  const size_t a = texto.find("<emit>"), b = texto.find("</emit>") + 7;
  // Inserts a copy of the group straight after the original. Its first name gets the prefix
  // "SEGUNDO ", which tells the two apart in the last check on this item.
  texto.insert(b, pu::ReplaceFirst(texto.substr(a, b - a), "<xNome>", "<xNome>SEGUNDO "));
  EXPECT_TRUE(lista().LoadFromString(texto));
  ASSERT_EQ(lista().Count(), 1);
  EXPECT_NE(lista().Items(0).Alertas().find("Conteúdo não lido: 1 de 2 ocorrência(s) de <emit> sem lugar no documento"),
            std::string::npos)
      << lista().Items(0).Alertas();
  // `rfind` with position 0 looks only at the start of the string. Not finding the prefix there
  // means the name of the first group was kept and the copy did not replace it.
  EXPECT_EQ(lista().Items(0).CTe().emit.xNome.rfind("SEGUNDO", 0), std::string::npos);

  lista().Clear();
  EXPECT_TRUE(lista().LoadFromString(Documento(2)));
  // A well-formed document loaded afterwards has no alert, so the text from the previous load is
  // not carried over.
  EXPECT_EQ(lista().Items(0).Alertas(), "");
}

TEST_F(ListaTest, DocumentoAutorizadoVemComProtocolo) {
  ASSERT_TRUE(lista().LoadFromString(Documento(1, 57, true) + Documento(2, 57, true)));
  ASSERT_EQ(lista().Count(), 2);
  EXPECT_EQ(lista().Items(1).CTe().procCTe.nProt, "135240000000001");
  EXPECT_TRUE(lista().Items(1).Confirmado());
  // The second item's text is its own document only.
  EXPECT_EQ(pu::FindText(lista().Items(1).XMLOriginal(), "<nCT>1</nCT>"), std::string::npos);
}

TEST_F(ListaTest, LoadFromFileDaONomeSoAosNovos) {
  // An item already in the list, with a name of its own, shows both that the load appends and that
  // it leaves the names of existing items alone.
  lista().Add().NomeArq = "anterior.xml";
  const std::string arquivo = dir.path + "/um.xml";
  ASSERT_TRUE(pu::WriteFileAtomic(arquivo, Documento(1, 57, true)));
  ASSERT_TRUE(lista().LoadFromFile(arquivo));
  ASSERT_EQ(lista().Count(), 2);
  EXPECT_EQ(lista().Items(0).NomeArq, "anterior.xml");
  EXPECT_EQ(lista().Items(1).NomeArq, arquivo);
}

TEST_F(ListaTest, GravarXMLSemNomeUsaONomeDeCadaUm) {
  ASSERT_TRUE(lista().LoadFromString(Documento(1) + Documento(2)));
  ASSERT_TRUE(lista().GravarXML());
  for (int i = 0; i < 2; ++i) {
    const auto& item = lista().Items(i);
    // `GravarXML` without a name also records in each item the path it wrote, built from that
    // item's `NumID()`.
    EXPECT_EQ(pu::ExtractFileName(item.NomeArq), item.NumID() + "-cte.xml");
    EXPECT_TRUE(pu::FileExists(item.NomeArq));
  }
  // The two documents differ in `nCT`; equal names would mean the second file had overwritten the
  // first.
  EXPECT_NE(lista().Items(0).NomeArq, lista().Items(1).NomeArq);
  lista().Clear();
  // With no items there is nothing to write, and that counts as success.
  EXPECT_TRUE(lista().GravarXML());
}

TEST_F(ListaTest, ListaVaziaEFaltas) {
  // Starts non-empty so that the comparison below proves the message replaces the old text instead
  // of being appended to it.
  std::string erros = "x";
  EXPECT_FALSE(lista().VerificarAssinatura(erros));
  EXPECT_EQ(erros, "Nenhum CTe carregado");
  // The business rules accept an empty list, while the signature check above refuses it.
  EXPECT_TRUE(lista().ValidarRegrasdeNegocios(erros));
  EXPECT_EQ(lista().GerarIni(), "");

  dfe::ZEVIrAZa* naoCTe = nullptr;
  EXPECT_EQ(Mensagem([&] { TConhecimentos l(naoCTe); }), "AOwner deve ser do tipo TVAZaCTe");
  std::string pdf;
  // No DACTE printer is attached to this component, so each of the three print calls has to stop
  // with the same message.
  for (const auto& f : std::vector<std::function<void()>>{[&] { lista().Imprimir(); }, [&] { lista().ImprimirPDF(); },
                                                           [&] { lista().ImprimirPDF(pdf); }})
    EXPECT_EQ(Mensagem(f), "Componente DACTE não associado.");
}

TEST_F(ListaTest, VerificarAssinaturaJuntaOsErrosDeCadaItem) {
  ASSERT_TRUE(lista().LoadFromString(Documento(1) + Documento(2)));
  std::string erros;
  EXPECT_FALSE(lista().VerificarAssinatura(erros));
  // The documents were never signed, so both items fail. The joined text keeps list order and puts
  // a line break after each error, the last one included.
  EXPECT_EQ(erros, lista().Items(0).ErroValidacao() + "\n" + lista().Items(1).ErroValidacao() + "\n");
}

}  // namespace

namespace {

// Falls back to the current directory when the variable is not set, so the tests then have to be
// started from the source root.
std::string FixtureCTe(const std::string& nome) {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(s ? s : ".") + "/tests/fixtures/cte/" + nome;
}

}  // namespace

// A text that adds no document says why; a UTF-16 file is read in its encoding.
TEST_F(ListaTest, TextoSemDocumentoDizPorQueEUtf16ELido) {
  EXPECT_FALSE(lista().LoadFromString(""));
  EXPECT_EQ(lista().MsgErro(), "XML vazio");
  EXPECT_FALSE(lista().LoadFromString("  \r\n"));
  EXPECT_EQ(lista().MsgErro(), "XML vazio");
  EXPECT_FALSE(lista().LoadFromFile(FixtureCTe("cte_truncado.xml")));
  // Only the prefix is compared, as the rest is detail about the failure; `rfind` returning 0
  // means the message starts with it.
  EXPECT_EQ(lista().MsgErro().rfind("XML incompleto ou mal formado: ", 0), 0u) << lista().MsgErro();
  EXPECT_FALSE(lista().LoadFromString("<outro/>"));
  EXPECT_EQ(lista().MsgErro(), "Nenhum documento encontrado no XML (falta </CTe>)");
  // None of the refused texts above may leave a partly loaded item behind.
  EXPECT_EQ(lista().Count(), 0);

  ASSERT_TRUE(lista().LoadFromFile(FixtureCTe("cte_rodo_v400_utf16le.xml")));
  // A successful load also clears the message left by the failed load before it.
  EXPECT_TRUE(lista().MsgErro().empty());
  ASSERT_EQ(lista().Count(), 1);
  EXPECT_EQ(lista().Items(0).CTe().ide.nCT, 123);
  EXPECT_EQ(lista().Items(0).CTe().ide.natOp, "PRESTACAO DE SERVICO DE TRANSPORTE");
}
