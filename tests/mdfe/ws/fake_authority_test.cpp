// End to end against the fake authority over TLS with the company's client
// certificate: the status service and the synchronous submission of a signed
// road manifest, then its closing. What the authority received is decoded and checked by
// xmllint and xmlsec1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dfe/ssl/facade.h"
#include "mdfe/manifestos.h"
#include "mdfe/ws/consulta.h"
#include "mdfe/ws/evento.h"
#include "mdfe/ws/nao_encerrados.h"
#include "mdfe/ws/recepcao.h"
#include "mdfe/ws/webservice.h"
#include "mdfe/support/test_support.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/process.h"
#include "support/fake_authority/test_pki.h"
#include "support/pki/pki.h"

namespace {

using namespace mdfe_test;
using test_support::TFakeAuthority;

// Returns the text strictly between the first a and the first b after it. The search for b starts
// where a ends, so an earlier b is ignored. A missing marker gives an empty string, which can't be
// told from an empty element. Example: for "<x>7</x>" with "<x>" and "</x>", i goes from 0 to 3, f
// is 4, and substr(3, 1) gives "7".
std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
  auto i = s.find(a);
  if (i == std::string::npos) return {};
  i += a.size();
  auto f = s.find(b, i);
  return f == std::string::npos ? std::string() : s.substr(i, f - i);
}

TEST(AutoridadeFicticiaMDFe, StatusSubmissaoEEncerramento) {
  // A proxy set in the environment could draw the requests away from the fake server. unsetenv
  // acts on the whole process, so tests that run later in it lose these variables too.
  for (const char* v : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) unsetenv(v);
  TempDir dir;
  fs::create_directories(dir.path + "/pki");
  const auto pki = test_support::TTestPki::Make(dir.path + "/pki", "server-only");
  const std::string respostas = dir.path + "/answers";
  fs::create_directories(respostas);
  // The status answer doesn't depend on the manifest, so the stock file will do. The other two
  // quote the access key and are written by the test itself.
  fs::copy_file(TFakeAuthority::DefaultAnswersFolder() + "/MDFeStatusServico_mdfeStatusServicoMDF.xml",
                respostas + "/MDFeStatusServico_mdfeStatusServicoMDF.xml");
  const std::string arqSinc = respostas + "/MDFeRecepcaoSinc_mdfeRecepcao.xml";
  dir.Write("answers/MDFeRecepcaoSinc_mdfeRecepcao.xml", "-");  // filled once the key is known
  const std::string arqEvento = respostas + "/MDFeRecepcaoEvento_mdfeRecepcaoEvento.xml";
  dir.Write("answers/MDFeRecepcaoEvento_mdfeRecepcaoEvento.xml", "-");

  test_support::TFakeAuthorityOptions o;
  o.WorkFolder = dir.path + "/fake";
  fs::create_directories(o.WorkFolder);
  o.ServerCert = pki.ServerCert;
  o.ServerKey = pki.ServerKey;
  // Two separate authorities are in play. The client certificate is checked against this ca.pem,
  // while the server's own certificate comes from the PKI made above and is trusted through
  // CABundle below.
  o.ClientCA = dunel::test::PkiFile("ca.pem");
  o.Answers = respostas;
  o.MaxSeconds = 40;
  // The test sends three requests: status, submission and closing.
  o.MaxRequests = 10;
  TFakeAuthority fake(o);

  // Runs before the process's time zone is copied into TimeZoneConf further down.
  FusoFixo();
  TVAZaMDFe mdfe;
  auto& cfg = mdfe.Configuracoes();
  cfg.Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
  cfg.Geral().SetSSLHttpLib(dfe::TSSLHttpLib::httpOpenSSL);
  cfg.Certificados().SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
  cfg.Certificados().SetSenha(dunel::test::kPkiPassword);
  cfg.Arquivos().SetPathSchemas(SchemaDir());
  cfg.Arquivos().SetPathSalvar(dir.path + "/log");
  cfg.Arquivos().PathMDFe = dir.path + "/mdfe";
  cfg.Arquivos().SalvarApenasMDFeProcessados = true;
  cfg.WebServices().SetUF("SP");
  cfg.WebServices().SetTimeOut(30000);  // generous: a busy machine must not fail a test that is not about time-outs
  cfg.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  cfg.WebServices().TimeZoneConf = pu::GetProcessTimeZone();
  // The service table of this test: every address on the fake server.
  const std::string base = fake.BaseURL();
  // The section name repeats SP, the UF configured above, so the two are to be changed together.
  cfg.WebServices().Params = {
      "[MDFe_SP_H]",
      "MDFeStatusServico_3.00=" + base + "/ws/MDFeStatusServico/MDFeStatusServico.asmx",
      "MDFeRecepcaoSinc_3.00=" + base + "/ws/MDFeRecepcaoSinc/MDFeRecepcaoSinc.asmx",
      "RecepcaoEvento_3.00=" + base + "/ws/MDFeRecepcaoEvento/MDFeRecepcaoEvento.asmx",
      "URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode"};
  mdfe.SSL().CABundle = pki.CA;

  TMDFeStatusServico status(mdfe);
  // An assertion, not an expectation: the submission is later read as the second request, which
  // holds only if this one went out.
  ASSERT_TRUE(status.Executar()) << status.Msg();
  EXPECT_EQ(status.cStat, 107);

  auto& m = mdfe.Manifestos().Add();
  PreencherRodoviario(m.MDFe());
  // Set before Assinar, since a change to the content after signing would no longer match the
  // digest.
  m.MDFe().emit.CNPJCPF = "12345678000195";
  mdfe.Manifestos().Assinar();
  mdfe.Manifestos().Validar();
  {
    // Built after signing because it quotes the manifest's key and DigestValue; an answer with
    // another digest makes the reception throw. Status 100 appears twice, once for the submission
    // and once inside the protocol.
    const std::string resp =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap:Body><mdfeRecepcaoResult xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoSinc\">"
        "<retMDFe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><tpAmb>2</tpAmb><cUF>35</cUF>"
        "<verAplic>FAKE-3.00</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo>"
        "<protMDFe versao=\"3.00\"><infProt Id=\"MDFe935260000012345\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00</verAplic>"
        "<chMDFe>" + m.NumID() + "</chMDFe><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto>"
        "<nProt>935260000012345</nProt><digVal>" + m.MDFe().signature.DigestValue +
        "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe></retMDFe>"
        "</mdfeRecepcaoResult></soap:Body></soap:Envelope>";
    // The temporary stream closes at the end of this statement, so the answer is complete on disk
    // before the request is sent.
    std::ofstream(arqSinc, std::ios::binary | std::ios::trunc) << resp;
  }
  TMDFeRecepcao envio(mdfe, mdfe.Manifestos());
  envio.SetLote("1");
  ASSERT_TRUE(envio.Executar()) << envio.Msg();

  // What the authority received: the signed manifest, schema-valid, verifying.
  const auto pedidos = fake.Requests();
  // Index 0 is the status query and index 1 the submission. The list is taken before the closing
  // is sent, hence two and not three.
  ASSERT_EQ(pedidos.size(), 2u);
  const std::string corpo = Entre(pedidos[1].Body,
                                 "<mdfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoSinc\">",
                                 "</mdfeDadosMsg>");
  // Undoes the transport wrapping from the outside in: Base64 first, then gzip.
  const std::string recebido = pu::GZipDecompress(pu::DecodeBase64(corpo));
  std::string saida;
  EXPECT_TRUE(ValidarXSD(recebido, "mdfe_v3.00.xsd", saida)) << saida;
  const std::string arq = dir.Write("recebido.xml", recebido);
  // The signature refers to the signed element by its Id. Without a DTD xmlsec1 doesn't know that
  // attribute is an identifier, so --id-attr names it for infMDFe. Exit code 0 means the signature
  // verified.
  EXPECT_EQ(dunel::test::RunCommand("xmlsec1 --verify --trusted-pem " +
                                        dunel::test::ShellQuote(dunel::test::PkiFile("ca.pem")) + " --id-attr:Id " +
                                        std::string(kNameSpaceMDFe) + ":infMDFe " + dunel::test::ShellQuote(arq),
                                    &saida),
            0)
      << saida;
  // The CNPJ is looked for in what was recorded beside the request, not in the body, where the
  // manifest would carry it anyway.
  EXPECT_NE(pedidos[1].Meta.find("12345678000195"), std::string::npos) << pedidos[1].Meta;

  // What was kept: the mdfeProc under the key's name.
  auto gravado = pu::ReadFileBytes(m.CalcularNomeArquivoCompleto());
  ASSERT_TRUE(gravado.has_value());
  EXPECT_EQ(pu::ExtractFileName(m.CalcularNomeArquivoCompleto()), m.NumID() + "-mdfe.xml");
  EXPECT_TRUE(ValidarXSD(*gravado, "procMDFe_v3.00.xsd", saida)) << saida;

  // Closing it: the processed event is kept under the event's digits.
  cfg.Arquivos().PathEvento = dir.path + "/evento";
  // The answer repeats the manifest's key, event type 110112 and sequence 1, the same values the
  // event below is filled with.
  std::ofstream(arqEvento, std::ios::binary | std::ios::trunc)
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><mdfeRecepcaoEventoResult "
         "xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoEvento\"><retEventoMDFe versao=\"3.00\" "
         "xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infEvento Id=\"ID935260000000777\"><tpAmb>2</tpAmb>"
         "<verAplic>FAKE-3.00</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e "
         "vinculado a MDF-e</xMotivo><chMDFe>"
      << m.NumID()
      << "</chMDFe><tpEvento>110112</tpEvento><xEvento>Encerramento</xEvento><nSeqEvento>1</nSeqEvento>"
         "<dhRegEvento>2026-12-17T08:00:05-03:00</dhRegEvento><nProt>935260000000777</nProt></infEvento>"
         "</retEventoMDFe></mdfeRecepcaoEventoResult></soap:Body></soap:Envelope>";
  auto& ev = mdfe.EventoMDFe().Evento.New().InfEvento;
  ev.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  ev.CNPJCPF = "12345678000195";
  ev.chMDFe = m.NumID();
  ev.dhEvento = pu::EncodeDateTime(2026, 12, 17, 8, 0, 0);
  ev.tpEvento = dfe::TpcnTpEvento::teEncerramento;
  ev.nSeqEvento = 1;
  ev.detEvento.nProt = "935260000012345";
  ev.detEvento.dtEnc = pu::EncodeDate(2026, 12, 17);
  ev.detEvento.cUF = 41;
  // The municipality code begins with its state's code, 41. The closing thus takes place outside
  // state 35, where the manifest was authorised.
  ev.detEvento.cMun = 4106902;
  TMDFeEnvEvento evento(mdfe, mdfe.EventoMDFe());
  evento.idLote = 1;
  ASSERT_TRUE(evento.Executar()) << evento.Msg();
  const std::string nome = mdfe.EventoMDFe().Evento.Items(0).RetInfEvento.NomeArquivo;
  // The name joins event type, key and sequence; nSeqEvento 1 is padded to "01".
  EXPECT_EQ(pu::ExtractFileName(nome), "110112" + m.NumID() + "01-procEventoMDFe.xml");
  auto proc = pu::ReadFileBytes(nome);
  ASSERT_TRUE(proc.has_value()) << nome;
  EXPECT_TRUE(ValidarXSD(*proc, "procEventoMDFe_v3.00.xsd", saida)) << saida;
}

}  // namespace
