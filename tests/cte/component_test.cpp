// The CT-e component: its rules, its link to the printer and the document
// road through it; xmllint and xmlsec1 judge what it writes.
#include "cte/component.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "cte/conhecimentos.h"
#include "cte/support/writer_fixture.h"
#include "dfe/ssl/facade.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"
#include "print/dfe_printers.h"
#include "support/pki/pki.h"
#include "support/temp_dir.h"

namespace {

using namespace cte;
using dunel::test::RunCommand;
using dunel::test::ShellQuote;
namespace pu = platform::util;

// Without DUNEL_SOURCE_DIR the schemas are looked for under the current directory, so the tests
// must then be started from the root of the source tree.
std::string Schemas() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(s ? s : ".") + "/resources/SchemasCTe";
}

// A component as the data module configures it, with the test certificate.
void Configurar(TVAZaCTe& comp, const std::string& pasta) {
  // conf is a reference into the component, so these calls change comp itself. Only the tests that
  // sign something call this function; the others start from a bare component and set just what
  // they check.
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

// Takes one document through the list's methods in the order sign, validate, save. The file on
// disk is then checked, not the text in memory, so a fault in saving shows up as well.
TEST(ComponenteCTe, AssinaValidaESalvaPelaLista) {
  test_support::TempDir dir;
  TVAZaCTe comp;
  Configurar(comp, dir.path);
  auto& item = comp.Conhecimentos().Add();
  cte_test::PreencherCTeRodo(item.CTe());

  comp.Conhecimentos().Assinar();
  // item is the reference Add returned, so the document's own error text is at hand here; it is
  // read only when the check fails.
  ASSERT_NO_THROW(comp.Conhecimentos().Validar()) << item.ErroValidacaoCompleto();
  ASSERT_TRUE(comp.Conhecimentos().GravarXML());

  const std::string arquivo = item.NomeArq;
  ASSERT_TRUE(pu::FileExists(arquivo)) << arquivo;
  EXPECT_EQ(pu::ExtractFileName(arquivo), std::string(cte_test::kChaveRodo) + "-cte.xml");
  std::string out;
  // With --nonet xmllint may not fetch anything, so the schemas that cte_v4.00.xsd includes must
  // be found on disk too.
  EXPECT_EQ(RunCommand("xmllint --noout --nonet --schema " + ShellQuote(Schemas() + "/cte_v4.00.xsd") + " " +
                           ShellQuote(arquivo),
                       &out),
            0)
      << out;
  // No DTD says which attribute is an identifier, so --id-attr names Id on infCte; without it the
  // signature's reference to that element cannot be resolved. The signing certificate must also
  // chain up to ca.pem.
  EXPECT_EQ(RunCommand("xmlsec1 --verify --id-attr:Id infCte --trusted-pem " +
                           ShellQuote(dunel::test::PkiFile("ca.pem")) + " " + ShellQuote(arquivo),
                       &out),
            0)
      << out;
}

using dfe::TpcnTipoAmbiente;
using dfe::TpcnTipoEmissao;

// Checks which section serves a form of issue. teDPEC depends on the state: SP and MT go to
// SVC-RS, RS and DF to SVC-SP. teSVCAN and teSVCSP name their section whatever the state in these
// rows, and teNormal and teFSDA keep the state's own.
TEST(RegrasCTe, SecaoDaFormaDeEmissao) {
  struct Caso {
    TpcnTipoEmissao forma;
    const char* uf;
    const char* secao;
  };
  const Caso casos[] = {
      {TpcnTipoEmissao::teDPEC, "SP", "SVC-RS"},   {TpcnTipoEmissao::teDPEC, "RS", "SVC-SP"},
      {TpcnTipoEmissao::teDPEC, "MT", "SVC-RS"},   {TpcnTipoEmissao::teDPEC, "DF", "SVC-SP"},
      {TpcnTipoEmissao::teSVCAN, "SP", "SVC-AN"},  {TpcnTipoEmissao::teSVCSP, "PR", "SVC-SP"},
      {TpcnTipoEmissao::teNormal, "PR", "PR"},     {TpcnTipoEmissao::teFSDA, "MG", "MG"},
  };
  // One component serves all the rows, so each row sets both the form and the state; otherwise it
  // would inherit them from the row before.
  TVAZaCTe comp;
  for (const auto& c : casos) {
    comp.Configuracoes().Geral().SetFormaEmissao(c.forma);
    comp.Configuracoes().WebServices().SetUF(c.uf);
    EXPECT_EQ(comp.GetUFFormaEmissao(), c.secao) << c.uf;
  }
}

// The test certificate's public key, for openssl to check a signature.
std::string ChavePublica(const std::string& pasta) {
  const std::string pem = pasta + "/pub.pem";
  std::string out;
  // The first openssl takes only the holder's certificate out of the PFX, with no private key, and
  // the second writes its public key. EXPECT_EQ is used because the ASSERT macros return without a
  // value, which a function returning a string does not allow.
  EXPECT_EQ(RunCommand("openssl pkcs12 -in " + ShellQuote(dunel::test::PkiFile("empresa.pfx")) +
                           " -nokeys -clcerts -passin pass:" + dunel::test::kPkiPassword +
                           " | openssl x509 -pubkey -noout > " + ShellQuote(pem),
                       &out),
            0)
      << out;
  return pem;
}

TEST(RegrasCTe, EnderecoDoQRCode) {
  test_support::TempDir dir;
  TVAZaCTe comp;
  Configurar(comp, dir.path);
  // Sections are named by state or contingency service, with P for production and H for the test
  // environment. One address already ends in a question mark, and the expected result holds a
  // single one, so the mark is added only where it is missing.
  comp.Configuracoes().WebServices().Params = {
      "[CTe_PR_P]", "URL-QRCode=https://pr.example/qr",      "[CTe_PR_H]", "URL-QRCode=https://pr.example/hqr",
      "[CTe_SVC-SP_H]", "URL-QRCode=https://svcsp.example/qr?", "[CTe_SP_H]", "URL-QRCode=https://sp.example/qr"};
  const std::string chave = cte_test::kChaveRodo;
  struct Caso {
    int cUF;
    TpcnTipoAmbiente amb;
    TpcnTipoEmissao forma;
    std::string esperado;
  };
  // State codes 41 and 35 lead to the PR and SP sections. The first two rows differ only in the
  // environment: production stays with PR, while the test environment moves to SVC-SP. The offline
  // form stays with SP and gets no sign parameter.
  const Caso casos[] = {
      // Production keeps the state's own section even for SVC-SP.
      {41, TpcnTipoAmbiente::taProducao, TpcnTipoEmissao::teSVCSP, "https://pr.example/qr?chCTe=" + chave + "&tpAmb=1"},
      {41, TpcnTipoAmbiente::taHomologacao, TpcnTipoEmissao::teSVCSP,
       "https://svcsp.example/qr?chCTe=" + chave + "&tpAmb=2"},
      {41, TpcnTipoAmbiente::taHomologacao, TpcnTipoEmissao::teNormal,
       "https://pr.example/hqr?chCTe=" + chave + "&tpAmb=2"},
      {35, TpcnTipoAmbiente::taHomologacao, TpcnTipoEmissao::teOffLine,
       "https://sp.example/qr?chCTe=" + chave + "&tpAmb=2"},
  };
  for (const auto& c : casos) {
    // The form is given twice, in the settings and as an argument, and both have to agree for the
    // row to mean what it says.
    comp.Configuracoes().Geral().SetFormaEmissao(c.forma);
    // The identifier goes in with its CTe prefix, and the address must carry the bare key.
    EXPECT_EQ(comp.GetURLQRCode(c.cUF, c.amb, c.forma, "CTe" + chave, 4.00), c.esperado);
  }

  // Security paper: the key's digits signed with the certificate, checked by openssl.
  const std::string url =
      comp.GetURLQRCode(35, TpcnTipoAmbiente::taHomologacao, TpcnTipoEmissao::teFSDA, "CTe" + chave, 4.00);
  const std::string prefixo = "https://sp.example/qr?chCTe=" + chave + "&tpAmb=2&sign=";
  // This must stop the test on failure: substr below throws when the address is shorter than the
  // prefix, and what follows would not be a signature.
  ASSERT_EQ(url.substr(0, prefixo.size()), prefixo);
  // The file holds the key and nothing else; even a line break at the end would change the digest
  // and make openssl refuse the signature.
  ASSERT_TRUE(pu::WriteFileAtomic(dir.path + "/chave.txt", chave));
  // The address carries the signature in Base64, while openssl dgst wants the raw bytes.
  ASSERT_TRUE(pu::WriteFileAtomic(dir.path + "/sig.bin", pu::DecodeBase64(url.substr(prefixo.size()))));
  std::string out;
  EXPECT_EQ(RunCommand("openssl dgst -sha1 -verify " + ShellQuote(ChavePublica(dir.path)) + " -signature " +
                           ShellQuote(dir.path + "/sig.bin") + " " + ShellQuote(dir.path + "/chave.txt"),
                       &out),
            0)
      << out;
}

TEST(RegrasCTe, SchemasDosTextos) {
  TVAZaCTe comp;
  // The blanks around the code are there on purpose: the cases below expect 110111 to be
  // recognised, so the code has to be trimmed before it is compared.
  auto evento = [](const char* tp) { return std::string("<infEvento><tpEvento> ") + tp + " </tpEvento>"; };
  struct Caso {
    TModeloCTe modelo;
    std::string xml;
    TSchemaCTe schema;
  };
  // The first three rows pair an infCte with a model and a root of its own. The others stay with
  // moCTe, where an inutilization request and two event codes are recognised, and a text that is
  // none of these gives schErro.
  const Caso casos[] = {
      {TModeloCTe::moCTe, "<CTe><infCte Id=\"x\">", TSchemaCTe::schCTe},
      {TModeloCTe::moCTeOS, "<CTeOS><infCte Id=\"x\">", TSchemaCTe::schCTeOS},
      {TModeloCTe::moGTVe, "<GTVe><infCte>", TSchemaCTe::schGTVe},
      {TModeloCTe::moCTe, "<inutCTe><infInut>", TSchemaCTe::schInutCTe},
      {TModeloCTe::moCTe, evento("110111"), TSchemaCTe::schEventoCTe},
      {TModeloCTe::moCTe, evento("610111"), TSchemaCTe::schEventoCTe},
      // Delivery failure and unknown codes have no event schema here.
      {TModeloCTe::moCTe, evento("110190"), TSchemaCTe::schErro},
      {TModeloCTe::moCTe, evento("999999"), TSchemaCTe::schErro},
      {TModeloCTe::moCTe, "<retConsSitCTe/>", TSchemaCTe::schErro},
  };
  for (const auto& c : casos) {
    comp.Configuracoes().Geral().SetModeloDF(c.modelo);
    EXPECT_EQ(comp.IdentificaSchema(c.xml), c.schema) << c.xml;
  }
  // Both rodo and aereo are present and rodo wins. Neither is closed, so the lookup must work on
  // text that is not well-formed XML.
  EXPECT_EQ(comp.IdentificaSchemaModal("<infModal versaoModal=\"4.00\"><rodo><aereo></infModal>"),
            TSchemaCTe::schcteModalRodoviario);
  // The very fragment that IdentificaSchema takes for an event gives schErro here, so the two
  // lookups cannot stand in for each other.
  EXPECT_EQ(comp.IdentificaSchemaEvento(evento("110111")), TSchemaCTe::schErro);

  comp.Configuracoes().Arquivos().SetPathSchemas(Schemas());
  const std::string modal = "<infModal><rodo><RNTRC>1</RNTRC></rodo></infModal>";
  // Version 0 gives an empty name, not an exception. With 4.00 the same text gives the road
  // modal's file, with the version written as _v4.00.
  EXPECT_EQ(comp.GerarNomeArqSchemaModal(modal, 0), "");
  EXPECT_EQ(comp.GerarNomeArqSchemaModal(modal, 4.00), Schemas() + "/cteModalRodoviario_v4.00.xsd");
  EXPECT_EQ(comp.GerarNomeArqSchemaEvento(TSchemaCTe::schEventoCTe, 4.00), Schemas() + "/EventoCTe_v4.00.xsd");
  EXPECT_TRUE(pu::FileExists(comp.GerarNomeArqSchema(TLayOutCTe::LayCTeRecepcaoSinc, 4.00)));
  // An unknown service also gives an empty string, so a caller has to test for it.
  EXPECT_EQ(comp.NomeServicoToNomeSchema("NaoExiste"), "");
  EXPECT_EQ(comp.NomeServicoToNomeSchema("CTeStatusServico"), "consStatServCTe");

  // Processed is wider than confirmed: 301 is a final answer that does not authorise the document,
  // while 150 authorises it.
  EXPECT_TRUE(TVAZaCTe::cStatProcessado(301));
  EXPECT_FALSE(TVAZaCTe::cStatConfirmado(301));
  EXPECT_TRUE(TVAZaCTe::cStatConfirmado(150));
  EXPECT_TRUE(TVAZaCTe::cStatCancelado(155));
}

// Follows the security form's key part by part, changing the taker between the checks. c is a
// reference to the same document throughout, so each change stays in force until it is set back.
TEST(RegrasCTe, ChaveDoFormularioDeSeguranca) {
  TVAZaCTe comp;
  auto& item = comp.Conhecimentos().Add();
  TCTe& c = item.CTe();
  cte_test::PreencherCTeRodo(c);
  c.ide.tpEmis = TpcnTipoEmissao::teFSDA;
  // toma03 picks whose data enter the key: with tmRemetente it is the CNPJ and address of rem, set
  // in the next lines.
  c.ide.toma03.Toma = TpcteTomador::tmRemetente;
  c.rem.CNPJCPF = "11222333000181";
  c.rem.enderReme.cMun = 3550308;
  c.rem.enderReme.UF = "SP";
  c.vPrest.vTPrest = cte_test::Valor(1234.5);
  // Own ICMS above zero gives flag 1, and the empty ICMS of the other state gives flag 2. They
  // stand side by side in the key, just before the day of issue.
  c.imp.ICMS.ICMS00.vICMS = cte_test::Valor(10);
  c.imp.ICMS.ICMSOutraUF.vICMSOutraUF = {};
  c.ide.dhEmi = pu::EncodeDateTime(2024, 3, 7, 10, 0, 0);

  // Check digits worked out by hand (weights 4,3,2,9..2, modulo 11): remainder 9 gives 2.
  std::string chave = comp.GerarChaveContingencia(c);
  // The parts are state 35, form 5, the CNPJ, 1234.50 in cents padded to fourteen digits, flags 1
  // and 2, day 07 and the check digit. The weighted sum is 295; 295 modulo 11 is 9, and 11 less 9
  // is 2.
  EXPECT_EQ(chave, "35" "5" "11222333000181" "00000000123450" "1" "2" "07" "2");

  // Abroad: "99" and fourteen zeros.
  c.rem.enderReme.UF = "EX";
  chave = comp.GerarChaveContingencia(c);
  // Seventeen characters cover the state, the form and the CNPJ. rem still holds a CNPJ, yet a
  // foreign address puts zeros in its place.
  EXPECT_EQ(chave.substr(0, 17), "99" "5" "00000000000000");

  // No taker: a short text and check digit 0.
  c.ide.toma03.Toma = TpcteTomador::tmOutros;
  chave = comp.GerarChaveContingencia(c);
  // State and CNPJ are left out, not padded, so the text has 20 characters where a full key has
  // 36.
  EXPECT_EQ(chave, "5" "00000000123450" "1" "2" "07" "0");

  // A sum whose remainder is 1 gives 0: taker CNPJ 00000000000003, worked by hand.
  c.ide.toma03.Toma = TpcteTomador::tmRemetente;
  c.rem.enderReme.UF = "SP";
  c.rem.CNPJCPF = "00000000000003";
  // The weighted sum is 177 and 177 modulo 11 is 1; 11 less 1 would take two digits, so the check
  // digit becomes 0.
  EXPECT_EQ(comp.GerarChaveContingencia(c), "35" "5" "00000000000003" "00000000123450" "1" "2" "07" "0");
}

TEST(ComponenteCTe, StatusSoAvisaQuandoMuda) {
  TVAZaCTe comp;
  std::vector<TStatusVAZaCTe> avisos;
  // The handler reads the status from the component, so the new value must be in place before the
  // notice goes out.
  comp.OnStatusChange = [&](dfe::ZEVIrAZa& s) { avisos.push_back(static_cast<TVAZaCTe&>(s).Status()); };
  EXPECT_EQ(comp.Status(), TStatusVAZaCTe::stCTeIdle);
  comp.SetStatus(TStatusVAZaCTe::stCTeIdle);
  comp.SetStatus(TStatusVAZaCTe::stCTeConsulta);
  comp.SetStatus(TStatusVAZaCTe::stCTeConsulta);
  comp.SetStatus(TStatusVAZaCTe::stCTeIdle);
  // Four calls give two notices: the first idle and the second query repeat the current status and
  // stay silent.
  EXPECT_EQ(avisos, (std::vector<TStatusVAZaCTe>{TStatusVAZaCTe::stCTeConsulta, TStatusVAZaCTe::stCTeIdle}));
  EXPECT_EQ(comp.GetNomeModeloDFe(), "CTe");
  comp.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
  EXPECT_EQ(comp.GetNomeModeloDFe(), "CTeOS");
  EXPECT_EQ(comp.GetNameSpaceURI(), std::string(kNameSpaceCTe));
}

TEST(ComponenteCTe, LigacaoComOImpressorNosDoisSentidos) {
  TVAZaCTe comp;
  // The printers live on the stack and are linked by address, so the component must never delete
  // the one it holds.
  print::TVAZaCTeDACTEClass a, b;
  comp.SetDACTE(&a);
  EXPECT_EQ(a.VAZaCTE(), &comp);
  // Moving to another printer lets the first go and keeps the second.
  comp.SetDACTE(&b);
  EXPECT_EQ(comp.DACTE(), &b);
  EXPECT_EQ(b.VAZaCTE(), &comp);
  EXPECT_EQ(a.VAZaCTE(), nullptr);
  // From the printer's side too.
  a.SetVAZaCTE(&comp);
  // Linking from the printer's side must also drop b, the component's printer until now; otherwise
  // b would keep pointing at a component that no longer knows it.
  EXPECT_EQ(comp.DACTE(), &a);
  EXPECT_EQ(b.VAZaCTE(), nullptr);
  {
    auto c = std::make_unique<print::TVAZaCTeDACTEClass>();
    // c dies at the end of this block while still linked, so its destruction has to clear the
    // component's pointer, as the check after the block shows.
    comp.SetDACTE(c.get());
    EXPECT_EQ(a.VAZaCTE(), nullptr);
  }
  EXPECT_EQ(comp.DACTE(), nullptr);
  // The printer outlives the component.
  auto outro = std::make_unique<TVAZaCTe>();
  outro->SetDACTE(&a);
  // The reverse case: the component dies first and must clear the pointer held by a, which lives
  // on to the end of the test.
  outro.reset();
  EXPECT_EQ(a.VAZaCTE(), nullptr);
}

TEST(ComponenteCTe, EmailVoltaAoRepousoMesmoComFalha) {
  TVAZaCTe comp;
  std::vector<TStatusVAZaCTe> avisos;
  comp.OnStatusChange = [&](dfe::ZEVIrAZa&) { avisos.push_back(comp.Status()); };
  // No mailer has been given to the component, so sending throws. The status must still return to
  // idle, or the component would look busy for good.
  EXPECT_THROW(comp.EnviarEmail("a@b.com.br", "CT-e"), dfe::EVAZaDFeException);
  EXPECT_EQ(avisos, (std::vector<TStatusVAZaCTe>{TStatusVAZaCTe::stCTeEmail, TStatusVAZaCTe::stCTeIdle}));
}

TEST(ComponenteCTe, DistribuicaoPorChaveAindaNaoExiste) {
  TVAZaCTe comp;
  const std::string chave = cte_test::kChaveRodo;
  // Each entry pairs a call with the exact text it must raise. The two texts differ, so a check on
  // the exception's type alone would not tell the entries apart.
  const std::pair<std::function<void()>, const char*> casos[] = {
      {[&] { comp.DistribuicaoDFe(35, "12345678000195", "0", "", chave); },
       "Aguardando a SEFAZ implementar consulta pela chave, já existente para a NF-e."},
      {[&] { comp.DistribuicaoDFePorChaveCTe(35, "12345678000195", chave); },
       "Aguardando a SEFAZ implementar esse recurso já existente para a NF-e."},
  };
  for (const auto& [chamada, mensagem] : casos) {
    try {
      chamada();
      // ADD_FAILURE records the miss and lets the loop go on to the next call, where FAIL would
      // leave the test.
      ADD_FAILURE() << "nada levantado";
    } catch (const dfe::EVAZaDFeException& e) {
      EXPECT_STREQ(e.what(), mensagem);
    }
  }
  // A log handler that takes the failure lets the call end with false.
  comp.OnGerarLog = [](const std::string&, bool& Tratado) { Tratado = true; };
  EXPECT_FALSE(comp.DistribuicaoDFePorChaveCTe(35, "12345678000195", chave));
}

TEST(ComponenteCTe, ImpressoesSemImpressor) {
  TVAZaCTe comp;
  // No printer was linked, so all four calls must fail with the component's own message and not
  // reach a null pointer.
  const std::function<void()> chamadas[] = {[&] { comp.ImprimirEvento(); }, [&] { comp.ImprimirEventoPDF(); },
                                             [&] { comp.ImprimirInutilizacao(); },
                                             [&] { comp.ImprimirInutilizacaoPDF(); }};
  for (const auto& f : chamadas) {
    try {
      f();
      ADD_FAILURE() << "nada levantado";
    } catch (const EVAZaCTeException& e) {
      EXPECT_STREQ(e.what(), "Componente DACTE não associado.");
    }
  }
}

}  // namespace
