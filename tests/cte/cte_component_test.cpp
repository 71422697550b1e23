// The CT-e component: its rules, its link to the printer and the document
// road through it; xmllint and xmlsec1 judge what it writes.
#include "cte/cte_component.h"

#include <gtest/gtest.h>

#include "cte/cte_conhecimentos.h"
#include "cte_writer_fixture.h"
#include "dfe/ssl.h"
#include "platform/util/files.h"
#include "support/pki/pki.h"
#include "support/temp_dir.h"

namespace {

using namespace cte;
using dunel::test::RunCommand;
using dunel::test::ShellQuote;
namespace pu = platform::util;

// Without the variable the path is relative, so the schemas are found only when the test runs from
// the source root.
std::string Schemas() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(s ? s : ".") + "/resources/SchemasCTe";
}

// A component as the data module configures it, with the test certificate.
void Configurar(TVAZaCTe& comp, const std::string& pasta) {
  auto& conf = comp.Configuracoes();
  conf.Geral().SetVersaoDF(TVersaoCTe::ve400);
  conf.Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
  conf.Certificados().SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
  conf.Certificados().SetSenha(dunel::test::kPkiPassword);
  conf.Arquivos().SetPathSchemas(Schemas());
  conf.Arquivos().PathCTe = pasta;
  conf.WebServices().SetUF("SP");
  conf.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
}

TEST(ComponenteCTe, AssinaValidaESalvaPelaLista) {
  test_support::TempDir dir;
  TVAZaCTe comp;
  Configurar(comp, dir.path);
  auto& item = comp.Conhecimentos().Add();
  cte_test::PreencherCTeRodo(item.CTe());

  // Signing comes first because validation and saving work on the signed document. On failure the
  // item's full validation text is printed with the assertion.
  comp.Conhecimentos().Assinar();
  ASSERT_NO_THROW(comp.Conhecimentos().Validar()) << item.ErroValidacaoCompleto();
  ASSERT_TRUE(comp.Conhecimentos().GravarXML());

  // Read only after `GravarXML`, which fills in the name of the file it wrote.
  const std::string arquivo = item.NomeArq;
  // Fatal on purpose: without the file both tools below would fail for a reason unrelated to the
  // schema or the signature.
  ASSERT_TRUE(pu::FileExists(arquivo)) << arquivo;
  EXPECT_EQ(pu::ExtractFileName(arquivo), std::string(cte_test::kChaveRodo) + "-cte.xml");
  std::string out;
  // `--nonet` keeps xmllint from fetching anything over the network, so the included schemas must
  // be in the local folder. Exit code 0 means the file is valid.
  EXPECT_EQ(RunCommand("xmllint --noout --nonet --schema " + ShellQuote(Schemas() + "/cte_v4.00.xsd") + " " +
                           ShellQuote(arquivo),
                       &out),
            0)
      << out;
  // xmlsec1 reads no schema, so it has to be told that `Id` on `infCte` is an ID attribute;
  // otherwise the signature's reference to that element cannot be resolved. The test CA is given
  // as the trust root for the signing certificate.
  EXPECT_EQ(RunCommand("xmlsec1 --verify --id-attr:Id infCte --trusted-pem " +
                           ShellQuote(dunel::test::PkiFile("ca.pem")) + " " + ShellQuote(arquivo),
                       &out),
            0)
      << out;
}

}  // namespace
