// The component's rules: schema names of documents and events, status sets,
// QR-code address and the status-change event.
#include <gtest/gtest.h>

#include "dfe/ssl/facade.h"
#include "mdfe/component.h"
#include "mdfe/support/test_support.h"
#include "platform/util/files/files.h"
#include "support/pki/pki.h"

namespace {

using namespace mdfe_test;
using dfe::TpcnTpEvento;

// The type code sits between two blanks, so every event case also requires the identification to
// cope with blanks around the value: " 110111 " has to be read as 110111.
std::string Evento(const std::string& tp) {
  return "<eventoMDFe><infEvento Id=\"x\"><tpEvento> " + tp + " </tpEvento></infEvento></eventoMDFe>";
}

TEST(ComponenteMDFe, CadaEventoNoSeuEsquema) {
  TVAZaMDFe c;
  // The first row holds tpEvento with a cancellation code inside infMDFe and still expects the
  // manifest schema, so the code alone does not make an event. The second row shows the fallback:
  // an unknown root gives schMDFe, not schErro.
  struct Caso { std::string xml; TSchemaMDFe esperado; } casos[] = {
      {"<MDFe><infMDFe Id=\"1\"><tpEvento>110111</tpEvento></infMDFe></MDFe>", TSchemaMDFe::schMDFe},
      {"<outro/>", TSchemaMDFe::schMDFe},
      {Evento("110111"), TSchemaMDFe::schevCancMDFe},
      {Evento("110112"), TSchemaMDFe::schevEncMDFe},
      {Evento("110114"), TSchemaMDFe::schevIncCondutorMDFe},
      {Evento("110115"), TSchemaMDFe::schevInclusaoDFeMDFe},
      {Evento("110116"), TSchemaMDFe::schevPagtoOperMDFe},
      {Evento("110117"), TSchemaMDFe::schevConfirmaServMDFe},
      {Evento("110118"), TSchemaMDFe::schevAlteracaoPagtoServMDFe},
  };
  c.Configuracoes().Arquivos().SetPathSchemas(SchemaDir());
  for (const auto& caso : casos) {
    EXPECT_EQ(c.IdentificaSchema(caso.xml), caso.esperado) << caso.xml;
    if (caso.xml.find("<infEvento") == std::string::npos) continue;
    // Each event names a schema file that exists.
    const std::string arq = c.GerarNomeArqSchemaEvento(caso.esperado, 3.0);
    EXPECT_TRUE(pu::FileExists(arq)) << arq;
  }
  // The same text that IdentificaSchema resolves to schevCancMDFe gives schErro here, so the two
  // methods are not interchangeable for a whole eventoMDFe.
  EXPECT_EQ(c.IdentificaSchemaEvento(Evento("110111")), TSchemaMDFe::schErro);
}

TEST(ComponenteMDFe, ModalENomesDeEsquema) {
  TVAZaMDFe c;
  c.Configuracoes().Arquivos().SetPathSchemas(SchemaDir());
  struct Caso { std::string modal; TSchemaMDFe esperado; } casos[] = {
      {"<rodo>", TSchemaMDFe::schmdfeModalRodoviario}, {"<aereo>", TSchemaMDFe::schmdfeModalAereo},
      {"<aquav>", TSchemaMDFe::schmdfeModalAquaviario}, {"<ferrov>", TSchemaMDFe::schmdfeModalFerroviario},
      {"<outro>", TSchemaMDFe::schErro}};
  // The modal tag is left unclosed inside infModal, so the identification has to work on text that
  // is not well-formed XML. Unlike IdentificaSchema, an unknown modal gives schErro.
  for (const auto& caso : casos)
    EXPECT_EQ(c.IdentificaSchemaModal("<infModal versaoModal=\"3.00\">" + caso.modal + "</infModal>"), caso.esperado);
  const std::string rodo = "<infModal versaoModal=\"3.00\"><rodo></rodo></infModal>";
  // The version is written with two decimals, 3.0 becoming _v3.00. Version zero, on the next line,
  // gives an empty name instead of a file ending in _v0.00.xsd.
  EXPECT_EQ(c.GerarNomeArqSchemaModal(rodo, 3.0), pu::PathWithDelim(SchemaDir()) + "mdfeModalRodoviario_v3.00.xsd");
  EXPECT_EQ(c.GerarNomeArqSchemaModal(rodo, 0), "");
  EXPECT_TRUE(pu::FileExists(c.GerarNomeArqSchema(TLayOutMDFe::LayMDFeRecepcao, 3.0)));
  EXPECT_TRUE(pu::FileExists(c.GerarNomeArqSchema(TLayOutMDFe::LayMDFeConsulta, 3.0)));
  EXPECT_EQ(c.NomeServicoToNomeSchema("MDFeConsNaoEnc"), "consMDFeNaoEnc");
  // A name no MDF-e service bears has no schema, as with the CT-e component.
  EXPECT_EQ(c.NomeServicoToNomeSchema("desconhecido"), "");
  TMDFe m;
  EXPECT_EQ(c.GerarChaveContingencia(m), "");
}

TEST(ComponenteMDFe, ConjuntosDeStatus) {
  // The sets overlap in part: 150 is confirmed and processed, 110 is processed but not confirmed,
  // 155 is cancelled and in neither of the others, and 132 and 217 belong to none.
  for (int s : {100, 101, 110, 132, 150, 151, 155, 301, 302, 217}) {
    EXPECT_EQ(TVAZaMDFe::cStatConfirmado(s), s == 100 || s == 150) << s;
    EXPECT_EQ(TVAZaMDFe::cStatProcessado(s), s == 100 || s == 110 || s == 150 || s == 301 || s == 302) << s;
    EXPECT_EQ(TVAZaMDFe::cStatCancelado(s), s == 101 || s == 151 || s == 155) << s;
  }
}

TEST(ComponenteMDFe, EnderecoDoQRCode) {
  TVAZaMDFe c;
  auto& cfg = c.Configuracoes();
  cfg.Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
  cfg.Certificados().SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
  cfg.Certificados().SetSenha(dunel::test::kPkiPassword);
  cfg.Arquivos().SetPathSchemas(SchemaDir());
  const std::string chave = "35261212345678000195580010000012341314159262";
  const std::string base = "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + chave + "&tpAmb=2";
  // Neither emission type adds a signature, and the "MDFe" prefix of the identifier must be
  // dropped, since base carries the bare 44 digits.
  for (auto tp : {dfe::TpcnTipoEmissao::teNormal, dfe::TpcnTipoEmissao::teSVCAN})
    EXPECT_EQ(c.GetURLQRCode(35, dfe::TpcnTipoAmbiente::taHomologacao, tp, "MDFe" + chave, 3.0), base);
  const std::string cont =
      c.GetURLQRCode(35, dfe::TpcnTipoAmbiente::taHomologacao, dfe::TpcnTipoEmissao::teContingencia, chave, 3.0);
  // This has to stop the test on failure: the substr below starts six characters after base, the
  // length of "&sign=", and would throw on a shorter address.
  ASSERT_EQ(cont.rfind(base + "&sign=", 0), 0u) << cont;

  // The signature is over the key digits with SHA-1: openssl agrees.
  TempDir dir;
  const std::string sig = dir.Write("sig.b64", cont.substr(base.size() + 6) + "\n");
  const std::string dados = dir.Write("dados.txt", chave);
  std::string saida;
  // The steps are joined by &&, so the first one that fails decides the exit code. The signature
  // is taken from the address as plain base64; percent-encoded characters would make the decoding
  // fail.
  const std::string cmd = "base64 -d " + sig + " > " + dir.path + "/sig.bin && openssl x509 -in " +
                          dunel::test::ShellQuote(dunel::test::PkiFile("empresa.pem")) + " -pubkey -noout > " +
                          dir.path + "/pub.pem && openssl dgst -sha1 -verify " + dir.path + "/pub.pem -signature " +
                          dir.path + "/sig.bin " + dados;
  EXPECT_EQ(dunel::test::RunCommand(cmd, &saida), 0) << saida;
}

TEST(ComponenteMDFe, MudancaDeEstagioAvisaUmaVez) {
  TVAZaMDFe c;
  std::vector<TStatusVAZaMDFe> vistos;
  // The handler reads the stage from the component itself, so the new value must be stored before
  // the event is raised. Four calls give two notices: the component already starts idle, and the
  // second stMDFeConsulta changes nothing.
  c.OnStatusChange = [&](dfe::ZEVIrAZa& s) { vistos.push_back(static_cast<TVAZaMDFe&>(s).Status()); };
  c.SetStatus(TStatusVAZaMDFe::stMDFeIdle);
  c.SetStatus(TStatusVAZaMDFe::stMDFeConsulta);
  c.SetStatus(TStatusVAZaMDFe::stMDFeConsulta);
  c.SetStatus(TStatusVAZaMDFe::stMDFeIdle);
  EXPECT_EQ(vistos, (std::vector<TStatusVAZaMDFe>{TStatusVAZaMDFe::stMDFeConsulta, TStatusVAZaMDFe::stMDFeIdle}));
  EXPECT_EQ(c.GetNomeModeloDFe(), "MDFe");
}

}  // namespace
