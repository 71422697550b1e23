// The component's operations end to end against the fake authority, over TLS
// with the company's client certificate: submission, rejection, events,
// situation query, open manifests, receipt polling, distribution and the
// generic send. Saved files are judged by xmllint with the official schemas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "dfe/ssl/facade.h"
#include "mdfe/manifestos.h"
#include "mdfe/ws/servicos.h"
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

// Each name is service_method and doubles as the name of an answer file. Responder can serve a
// service just when its name is listed here, because the files must exist before the server
// starts.
constexpr const char* kChaves[] = {
    "MDFeStatusServico_mdfeStatusServicoMDF", "MDFeRecepcaoSinc_mdfeRecepcao",
    "MDFeRetRecepcao_mdfeRetRecepcao",       "MDFeConsulta_mdfeConsultaMDF",
    "MDFeRecepcaoEvento_mdfeRecepcaoEvento", "MDFeConsNaoEnc_mdfeConsNaoEnc",
    "MDFeDistribuicaoDFe_mdfeDistDFeInteresse"};

const std::string kNS = kNameSpaceMDFe;

// Returns the text between the first a and the first b after it, without the markers: for
// "<x>12</x>" with "<x>" and "</x>" it gives "12". A missing marker gives an empty string, the
// same result as two markers side by side.
std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
  auto i = s.find(a);
  if (i == std::string::npos) return {};
  i += a.size();
  auto f = s.find(b, i);
  return f == std::string::npos ? std::string() : s.substr(i, f - i);
}

// Runs one server and one configured component per test, so request counts start at zero and no
// manifest carries over. Members are destroyed in reverse order: fake goes before dir, whose
// folder holds the server's keys, answers and work files, which is why dir is declared first.
struct ComponenteNaAutoridade : ::testing::Test {
  TempDir dir;
  std::unique_ptr<TFakeAuthority> fake;
  TVAZaMDFe mdfe;
  std::string respostas;

  void SetUp() override {
    // The requests must go straight to the local server; a proxy taken from the environment would
    // divert them.
    for (const char* v : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) unsetenv(v);
    fs::create_directories(dir.path + "/pki");
    const auto pki = test_support::TTestPki::Make(dir.path + "/pki", "server-only");
    respostas = dir.path + "/answers";
    // The server learns its answer files at start; their contents are read per request.
    for (const char* k : kChaves) dir.Write(std::string("answers/") + k + ".xml", "-");
    // The status service is the one with a usable answer from the start; the others hold "-" until
    // Responder replaces it. overwrite_existing is needed because the loop above has just written
    // a file of this name, and the copy would otherwise throw.
    fs::copy_file(TFakeAuthority::DefaultAnswersFolder() + "/MDFeStatusServico_mdfeStatusServicoMDF.xml",
                  respostas + "/MDFeStatusServico_mdfeStatusServicoMDF.xml", fs::copy_options::overwrite_existing);

    test_support::TFakeAuthorityOptions o;
    o.WorkFolder = dir.path + "/fake";
    fs::create_directories(o.WorkFolder);
    o.ServerCert = pki.ServerCert;
    o.ServerKey = pki.ServerKey;
    // Two authorities are in play. The server checks the company's client certificate against this
    // shared one, while the component checks the server through pki.CA, created for this run and
    // set at the end of SetUp.
    o.ClientCA = dunel::test::PkiFile("ca.pem");
    o.Answers = respostas;
    o.MaxSeconds = 60;
    o.MaxRequests = 40;
    fake = std::make_unique<TFakeAuthority>(o);

    // This comes before TimeZoneConf is filled below, because that line copies the process time
    // zone as it stands at that moment.
    FusoFixo();
    auto& cfg = mdfe.Configuracoes();
    cfg.Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
    cfg.Geral().SetSSLHttpLib(dfe::TSSLHttpLib::httpOpenSSL);
    cfg.Certificados().SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
    cfg.Certificados().SetSenha(dunel::test::kPkiPassword);
    cfg.Arquivos().SetPathSchemas(SchemaDir());
    cfg.Arquivos().SetPathSalvar(dir.path + "/log");
    cfg.Arquivos().PathMDFe = dir.path + "/mdfe";
    cfg.Arquivos().PathEvento = dir.path + "/evento";
    cfg.Arquivos().DownloadDFe.PathDownload = dir.path + "/down";
    // The rejection case relies on this setting when it expects no manifest file after a refusal.
    cfg.Arquivos().SalvarApenasMDFeProcessados = true;
    cfg.WebServices().SetUF("SP");
    cfg.WebServices().SetTimeOut(30000);  // generous: a busy machine must not fail a test that is not about time-outs
    cfg.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    cfg.WebServices().TimeZoneConf = pu::GetProcessTimeZone();
    // The address is known after the server object exists, so the service table has to be built
    // here and not with the other constants.
    const std::string base = fake->BaseURL() + "/ws/";
    // The section name follows the settings above, SP and the homologation environment, and would
    // no longer match if either changed. The keys are the component's service names plus version
    // and can differ from the path: MDFeConsultaProtocolo leads to MDFeConsulta.
    cfg.WebServices().Params = {
        "[MDFe_SP_H]",
        "MDFeStatusServico_3.00=" + base + "MDFeStatusServico/MDFeStatusServico.asmx",
        "MDFeRecepcaoSinc_3.00=" + base + "MDFeRecepcaoSinc/MDFeRecepcaoSinc.asmx",
        "MDFeRetRecepcao_3.00=" + base + "MDFeRetRecepcao/MDFeRetRecepcao.asmx",
        "MDFeConsultaProtocolo_3.00=" + base + "MDFeConsulta/MDFeConsulta.asmx",
        "RecepcaoEvento_3.00=" + base + "MDFeRecepcaoEvento/MDFeRecepcaoEvento.asmx",
        "MDFeConsNaoEnc_3.00=" + base + "MDFeConsNaoEnc/MDFeConsNaoEnc.asmx",
        "MDFeDistDFeInt_3.00=" + base + "MDFeDistribuicaoDFe/MDFeDistribuicaoDFe.asmx",
        "URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode"};
    mdfe.SSL().CABundle = pki.CA;
  }

  // Wraps corpo in a SOAP 1.2 envelope and overwrites the service's answer file, which takes
  // effect from the next request on. The namespace comes from the part of chave before the
  // underscore: "MDFeConsulta_mdfeConsultaMDF" gives ".../wsdl/MDFeConsulta". Calling it again for
  // the same service replaces the earlier answer.
  void Responder(const std::string& chave, const std::string& elemento, const std::string& corpo) {
    const std::string servico = chave.substr(0, chave.find('_'));
    dir.Write("answers/" + chave + ".xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" + elemento + " xmlns=\"" + kNS +
                  "/wsdl/" + servico + "\">" + corpo + "</" + elemento + "></soap:Body></soap:Envelope>");
  }

  // The manifest belongs to the component's list, so the reference must not be used after
  // Manifestos().Clear(). The issuer number is the one PastaEvento passes on, which keeps the
  // expected event folders in step with the manifest.
  TManifesto& Novo(int nMDF = 1234) {
    auto& m = mdfe.Manifestos().Add();
    PreencherRodoviario(m.MDFe());
    m.MDFe().Ide.nMDF = nMDF;
    m.MDFe().emit.CNPJCPF = "12345678000195";
    return m;
  }

  // Builds the protocol from the manifest's own key and signature digest, so it has to be called
  // after Assinar; before that there is no digest to repeat. The receipt number and times are
  // fixed, and the tests compare against that same number.
  static std::string ProtMDFe(TManifesto& m, int cStat, const std::string& motivo) {
    return "<protMDFe versao=\"3.00\"><infProt Id=\"MDFe935260000012345\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00"
           "</verAplic><chMDFe>" + m.NumID() + "</chMDFe><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto>"
           "<nProt>935260000012345</nProt><digVal>" + m.MDFe().signature.DigestValue + "</digVal><cStat>" +
           std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protMDFe>";
  }

  // There are two status levels here. The outer one stays at 100, while cStatProt goes into the
  // manifest's protocol. With 539 inside and 100 outside the send must still fail, which shows
  // that the inner status decides.
  void RespostaSinc(TManifesto& m, int cStatProt, const std::string& motivo) {
    Responder("MDFeRecepcaoSinc_mdfeRecepcao", "mdfeRecepcaoResult",
              "<retMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>FAKE-3.00"
              "</verAplic><cStat>100</cStat><xMotivo>Lote processado</xMotivo>" + ProtMDFe(m, cStatProt, motivo) +
              "</retMDFe>");
  }

  // Signs and sends one manifest as the issuing screens do: batch 1, synchronous, no print.
  TManifesto& Autorizado() {
    auto& m = Novo();
    // Signing comes before the answer is prepared because the protocol repeats the digest that
    // signing produces.
    mdfe.Manifestos().Assinar();
    RespostaSinc(m, 100, "Autorizado o uso do MDF-e");
    // An ASSERT cannot be used in a function that returns a value, so a failed send is recorded
    // and the caller goes on with an unauthorised manifest.
    EXPECT_TRUE(mdfe.Enviar(1, false, true));
    return m;
  }

  // The answer always reports sequence 1, in line with the "01" that ends the event part of the
  // expected file names. The caller must pass the same event type it is about to send.
  void RespostaEvento(const std::string& chave, const std::string& tp, int cStat) {
    Responder("MDFeRecepcaoEvento_mdfeRecepcaoEvento", "mdfeRecepcaoEventoResult",
              "<retEventoMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><infEvento Id=\"ID935260000000777\"><tpAmb>2"
              "</tpAmb><verAplic>FAKE-3.00</verAplic><cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) +
              "</cStat><xMotivo>Evento registrado e vinculado a MDF-e</xMotivo><chMDFe>" + chave +
              "</chMDFe><tpEvento>" + tp + "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>1</nSeqEvento>"
              "<dhRegEvento>2026-12-17T08:00:05-03:00</dhRegEvento><nProt>935260000000777</nProt></infEvento>"
              "</retEventoMDFe>");
  }

  // The request XML inside the body wrapper of the n-th request received.
  std::string Pedido(size_t n, const std::string& servico) {
    // n counts from zero over everything the server has received in this test. Too large an index
    // gives an empty string, as does a body without the exact wrapper for servico, so asking for
    // the wrong service also shows up as an empty request.
    const auto pedidos = fake->Requests();
    if (n >= pedidos.size()) return {};
    return Entre(pedidos[n].Body, "<mdfeDadosMsg xmlns=\"" + kNS + "/wsdl/" + servico + "\">", "</mdfeDadosMsg>");
  }

  // The folder is asked of the component's own settings, so tests that use it check the file name
  // and its contents, not how the folder is composed. The trailing delimiter lets a name be
  // appended directly.
  std::string PastaEvento(dfe::TpcnTpEvento tp) {
    return pu::PathWithDelim(mdfe.Configuracoes().Arquivos().GetPathEvento(tp, "12345678000195"));
  }
};

TEST_F(ComponenteNaAutoridade, StatusEnvioRejeicaoEEnvioGenerico) {
  // This needs no Responder call, as SetUp has already installed the answer with 107. It exercises
  // the TLS connection and the client certificate before anything is signed.
  auto& status = mdfe.WebServices().StatusServico();
  ASSERT_TRUE(status.Executar()) << status.Msg();
  EXPECT_EQ(status.cStat, 107);

  // Authorised: the mdfeProc is kept under the key's name, and the polling
  // service reports the reception's answer.
  auto& m = Autorizado();
  const std::string arq = m.CalcularNomeArquivoCompleto();
  EXPECT_EQ(pu::ExtractFileName(arq), m.NumID() + "-mdfe.xml");
  auto gravado = pu::ReadFileBytes(arq);
  ASSERT_TRUE(gravado.has_value()) << arq;
  std::string saida;
  EXPECT_TRUE(ValidarXSD(*gravado, "procMDFe_v3.00.xsd", saida)) << saida;
  const auto& ret = mdfe.WebServices().Retorno();
  EXPECT_EQ(ret.cStat, 100);
  EXPECT_EQ(ret.Protocolo, "935260000012345");
  EXPECT_EQ(ret.Msg(), "Autorizado o uso do MDF-e");

  // Rejected: the authority's reason is the error, nothing is saved.
  mdfe.Manifestos().Clear();
  // A new number gives a new key and so a new file name. With 1234 again, the file saved by the
  // authorised send would still be there and the check that nothing was saved would fail.
  auto& r = Novo(1235);
  mdfe.Manifestos().Assinar();
  RespostaSinc(r, 539, "Rejeição: Duplicidade de MDF-e, com diferença na Chave de Acesso");
  // The exception is caught by hand because its text matters: it must equal the authority's reason
  // exactly, with no prefix added.
  try {
    mdfe.Enviar(1, false, true);
    ADD_FAILURE() << "a rejection must raise";
  } catch (const dfe::EVAZaDFeException& e) {
    EXPECT_STREQ(e.what(), "Rejeição: Duplicidade de MDF-e, com diferença na Chave de Acesso");
  }
  // The answer stays readable after the exception, so a caller can still find out which status
  // caused it.
  EXPECT_EQ(mdfe.WebServices().Retorno().cStat, 539);
  EXPECT_FALSE(pu::FileExists(r.CalcularNomeArquivoCompleto()));
  EXPECT_FALSE(r.Confirmado());

  // The generic send: the caller's XML goes out as given, the header version from its attribute.
  auto& envio = mdfe.WebServices().EnvioWebService();
  // Content, address and action all come from the caller; the table of services in Params is not
  // needed for this send.
  envio.XMLEnvio = "<consStatServMDFe xmlns=\"" + kNS + "\" versao=\"3.00\"><tpAmb>2</tpAmb>"
                   "<xServ>STATUS</xServ></consStatServMDFe>";
  envio.URLEnvio = fake->BaseURL() + "/ws/MDFeStatusServico/MDFeStatusServico.asmx";
  envio.SoapActionEnvio = kNS + "/wsdl/MDFeStatusServico/mdfeStatusServicoMDF";
  // The server has already counted the earlier requests of this test, so the check is made on the
  // difference: one call to Executar must produce exactly one request.
  const size_t antes = fake->Requests().size();
  ASSERT_TRUE(envio.Executar()) << envio.Msg();
  EXPECT_EQ(envio.Versao(), "3.00");
  EXPECT_NE(envio.RetWS().find("<cStat>107</cStat>"), std::string::npos) << envio.RetWS();
  const auto pedidos = fake->Requests();
  ASSERT_EQ(pedidos.size(), antes + 1);
  EXPECT_NE(pedidos.back().Body.find("<versaoDados>3.00</versaoDados>"), std::string::npos);
  // The whole text is searched for as one piece, so any reformatting or added declaration inside
  // it would fail here.
  EXPECT_NE(pedidos.back().Body.find(envio.XMLEnvio), std::string::npos);
  EXPECT_EQ(ValidarXSD(envio.XMLEnvio, "consStatServMDFe_v3.00.xsd", saida), true) << saida;
}

TEST_F(ComponenteNaAutoridade, EncerramentoCancelamentoEInclusaoDeCondutor) {
  auto& m = Autorizado();
  const std::string chave = m.NumID();
  std::string saida;

  // Closing: key, issuer and sequence come from the loaded manifest.
  {
    // The event list belongs to the component and outlives a send, so it is emptied first to make
    // this closing event the one that goes out.
    mdfe.EventoMDFe().Evento.Clear();
    auto& ev = mdfe.EventoMDFe().Evento.New().InfEvento;
    ev.dhEvento = pu::EncodeDateTime(2026, 12, 17, 8, 0, 0);
    ev.tpEvento = dfe::TpcnTpEvento::teEncerramento;
    // This number was put in the manifest by the synchronous answer, so the closing event depends
    // on Autorizado having succeeded.
    ev.detEvento.nProt = m.MDFe().procMDFe.nProt;
    ev.detEvento.dtEnc = pu::EncodeDate(2026, 12, 17);
    // The place of closing is independent of the issuer's state, which is 35 in the answers. The
    // two codes agree with each other: 4106902 begins with 41.
    ev.detEvento.cUF = 41;
    ev.detEvento.cMun = 4106902;
    RespostaEvento(chave, "110112", 135);
    ASSERT_TRUE(mdfe.EnviarEvento(1));
    // The name is event type, key and two-digit sequence: 110112, the 44 digits, then 01 for the
    // first event.
    const std::string nome = PastaEvento(dfe::TpcnTpEvento::teEncerramento) + "110112" + chave +
                             "01-procEventoMDFe.xml";
    EXPECT_EQ(mdfe.EventoMDFe().Evento.Items(0).RetInfEvento.NomeArquivo, nome);
    auto proc = pu::ReadFileBytes(nome);
    ASSERT_TRUE(proc.has_value()) << nome;
    EXPECT_TRUE(ValidarXSD(*proc, "procEventoMDFe_v3.00.xsd", saida)) << saida;
  }

  // Cancellation: the protocol comes from a situation query first.
  {
    // Both answers must be in place beforehand, because the single Cancelamento call makes the
    // query and the event request without returning in between.
    Responder("MDFeConsulta_mdfeConsultaMDF", "mdfeConsultaMDFResult",
              "<retConsSitMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00</verAplic>"
              "<cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo><cUF>35</cUF>" +
                  ProtMDFe(m, 100, "Autorizado o uso do MDF-e") + "</retConsSitMDFe>");
    RespostaEvento(chave, "110111", 135);
    const size_t antes = fake->Requests().size();
    ASSERT_TRUE(mdfe.Cancelamento("Manifesto emitido com erro de digitacao", 2));
    // Two requests are expected: the query at index antes and the cancellation at antes + 1, the
    // index read below. Stopping here keeps a wrong count from showing up as an empty request.
    ASSERT_EQ(fake->Requests().size(), antes + 2);
    const std::string pedido = Pedido(antes + 1, "MDFeRecepcaoEvento");
    // Searching for both elements as one string also checks their order and that nothing stands
    // between them.
    EXPECT_NE(pedido.find("<nProt>935260000012345</nProt><xJust>Manifesto emitido com erro de digitacao</xJust>"),
              std::string::npos)
        << pedido;
    const std::string nome = PastaEvento(dfe::TpcnTpEvento::teCancelamento) + "110111" + chave +
                             "01-procEventoMDFe.xml";
    auto proc = pu::ReadFileBytes(nome);
    ASSERT_TRUE(proc.has_value()) << nome;
    EXPECT_TRUE(ValidarXSD(*proc, "procEventoMDFe_v3.00.xsd", saida)) << saida;
  }

  // Driver inclusion: what goes out satisfies the driver event's own schema;
  // a driver that fails it stops the send.
  mdfe.EventoMDFe().Evento.Clear();
  auto& ev = mdfe.EventoMDFe().Evento.New().InfEvento;
  ev.chMDFe = chave;
  ev.dhEvento = pu::EncodeDateTime(2026, 12, 17, 9, 0, 0);
  ev.tpEvento = dfe::TpcnTpEvento::teInclusaoCondutor;
  ev.detEvento.xNome = "JOSÉ DA SILVA";
  // Three digits break the schema's rule for this field while the rest of the event is valid, so
  // the refusal can be put down to this value.
  ev.detEvento.CPF = "123";
  RespostaEvento(chave, "110114", 135);
  const size_t antes = fake->Requests().size();
  try {
    mdfe.EnviarEvento(3);
    ADD_FAILURE() << "an invalid driver must be refused";
  } catch (const EVAZaMDFeException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Falha na validação dos dados do Evento: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(fake->Requests().size(), antes);
  // The refused event is still in the list and ev still refers to it, so correcting the field and
  // sending again is enough.
  ev.detEvento.CPF = kCPF;
  ASSERT_TRUE(mdfe.EnviarEvento(3));
  // The refused attempt sent nothing, so the corrected event is the request at index antes.
  const std::string pedido = Pedido(antes, "MDFeRecepcaoEvento");
  const std::string detalhe = Entre(pedido, "<evIncCondutorMDFe>", "</evIncCondutorMDFe>");
  ASSERT_FALSE(detalhe.empty()) << pedido;
  // Entre removes the outer tags, and with them the namespace inherited from the parent elements.
  // It has to be declared again here, or the schema would not recognise the element.
  EXPECT_TRUE(ValidarXSD("<evIncCondutorMDFe xmlns=\"" + kNS + "\">" + detalhe + "</evIncCondutorMDFe>",
                         "evIncCondutorMDFe_v3.00.xsd", saida))
      << saida;
  EXPECT_TRUE(pu::FileExists(PastaEvento(dfe::TpcnTpEvento::teInclusaoCondutor) + "110114" + chave +
                             "01-procEventoMDFe.xml"));
}

TEST_F(ComponenteNaAutoridade, ConsultaReparaEListaNaoEncerrados) {
  // Sent, but the answer was lost: the situation query completes it.
  auto& m = Novo();
  // The manifest is signed but not sent, which leaves it with a key and a digest and no protocol,
  // the state after a lost answer.
  mdfe.Manifestos().Assinar();
  Responder("MDFeConsulta_mdfeConsultaMDF", "mdfeConsultaMDFResult",
            "<retConsSitMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00</verAplic>"
            "<cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo><cUF>35</cUF>" +
                ProtMDFe(m, 100, "Autorizado o uso do MDF-e") + "</retConsSitMDFe>");
  // No key is passed: the query works on the manifest in the list and writes the protocol back
  // into it, then saves it as a normal authorisation would.
  ASSERT_TRUE(mdfe.Consultar());
  EXPECT_TRUE(m.Confirmado());
  EXPECT_EQ(m.MDFe().procMDFe.nProt, "935260000012345");
  std::string saida;
  EXPECT_TRUE(ValidarXSD(Pedido(0, "MDFeConsulta"), "consSitMDFe_v3.00.xsd", saida)) << saida;
  auto gravado = pu::ReadFileBytes(m.CalcularNomeArquivoCompleto());
  ASSERT_TRUE(gravado.has_value());
  EXPECT_TRUE(ValidarXSD(*gravado, "procMDFe_v3.00.xsd", saida)) << saida;

  // A second valid key, with document number 1200, makes the two entries distinguishable, so the
  // checks below also prove that the order of the answer is kept.
  const std::string outra =
      dfe::GerarChaveAcesso(35, pu::EncodeDate(2026, 12, 15), "12345678000195", 1, 1200, 1, 27182818, 58);
  Responder("MDFeConsNaoEnc_mdfeConsNaoEnc", "mdfeConsNaoEncResult",
            "<retConsMDFeNaoEnc versao=\"3.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00"
            "</verAplic><cStat>111</cStat><xMotivo>Consulta localizou MDF-e</xMotivo><cUF>35</cUF><infMDFe><chMDFe>" +
                m.NumID() + "</chMDFe><nProt>935260000012345</nProt></infMDFe><infMDFe><chMDFe>" + outra +
                "</chMDFe><nProt>935260000011111</nProt></infMDFe></retConsMDFeNaoEnc>");
  ASSERT_TRUE(mdfe.ConsultarMDFeNaoEnc("12345678000195"));
  auto& lista = mdfe.WebServices().ConsMDFeNaoEnc().InfMDFe();
  ASSERT_EQ(lista.Count(), 2);
  EXPECT_EQ(lista.Items(0).chMDFe, m.NumID());
  EXPECT_EQ(lista.Items(1).chMDFe, outra);
  EXPECT_EQ(lista.Items(1).nProt, "935260000011111");
  // Index 1, because the situation query above was request 0 of this server.
  EXPECT_TRUE(ValidarXSD(Pedido(1, "MDFeConsNaoEnc"), "consMDFeNaoEnc_v3.00.xsd", saida)) << saida;

  // The same service now answers with a refusal. The call has to raise, with the reason alone as
  // the message, instead of returning false or an empty list.
  Responder("MDFeConsNaoEnc_mdfeConsNaoEnc", "mdfeConsNaoEncResult",
            "<retConsMDFeNaoEnc versao=\"3.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00"
            "</verAplic><cStat>215</cStat><xMotivo>Rejeição: Falha no schema XML</xMotivo><cUF>35</cUF>"
            "</retConsMDFeNaoEnc>");
  try {
    mdfe.ConsultarMDFeNaoEnc("12345678000195");
    ADD_FAILURE();
  } catch (const dfe::EVAZaDFeException& e) {
    EXPECT_STREQ(e.what(), "Rejeição: Falha no schema XML");
  }
}

TEST_F(ComponenteNaAutoridade, PollingDoReciboAte104) {
  auto& m = Novo();
  mdfe.Manifestos().Assinar();
  const std::string emProcessamento =
      "<retConsReciMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00</verAplic>"
      "<nRec>351000000012345</nRec><cStat>105</cStat><xMotivo>Lote em processamento</xMotivo><cUF>35</cUF>"
      "</retConsReciMDFe>";
  // Here 104 says that the batch is done, and the 100 inside the protocol says that the manifest
  // was authorised. Polling ends on the first and the manifest is confirmed by the second.
  const std::string processado =
      "<retConsReciMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00</verAplic>"
      "<nRec>351000000012345</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>" +
      ProtMDFe(m, 100, "Autorizado o uso do MDF-e") + "</retConsReciMDFe>";

  // processadoNa counts waits from 1, so 0 never matches and the batch stays at 105. First row:
  // waits 1 and 2 bring 105, wait 3 brings 104, giving 3 requests. Second row: 2 + 1 = 3 requests
  // without success. The order matters, as the check after the loop needs the failing poll to come
  // last.
  struct Caso { int tentativas; int processadoNa; size_t pedidos; bool ok; } casos[] = {
      {5, 3, 3, true},     // 105, 105, 104
      {2, 0, 3, false}};   // never processed: Tentativas + 1 requests
  auto& cfg = mdfe.Configuracoes().WebServices();
  cfg.AguardarConsultaRet = 250;
  cfg.SetIntervaloTentativas(0);  // at least a second between queries
  for (const auto& caso : casos) {
    cfg.SetTentativas(caso.tentativas);
    auto& ret = mdfe.WebServices().Retorno();
    std::vector<uint32_t> esperas;
    // Each wait comes right before a request: the answer to it is put in place then.
    ret.Dormir = [&](uint32_t ms) {
      esperas.push_back(ms);
      const bool fim = static_cast<int>(esperas.size()) == caso.processadoNa;
      Responder("MDFeRetRecepcao_mdfeRetRecepcao", "mdfeRetRecepcaoResult", fim ? processado : emProcessamento);
    };
    const size_t antes = fake->Requests().size();
    ret.SetRecibo("351000000012345");
    EXPECT_EQ(ret.Executar(), caso.ok) << ret.Msg();
    EXPECT_EQ(fake->Requests().size() - antes, caso.pedidos);
    // The first wait is AguardarConsultaRet as given; the later ones come from the interval, where
    // 0 is raised to 1000. For 3 requests the list is 250, 1000, 1000.
    std::vector<uint32_t> esperado{250};
    while (esperado.size() < caso.pedidos) esperado.push_back(1000);
    EXPECT_EQ(esperas, esperado);
    // The component must be idle again after an exhausted poll too, not just after a successful
    // one.
    EXPECT_EQ(mdfe.Status(), TStatusVAZaMDFe::stMDFeIdle);
    std::string saida;
    EXPECT_TRUE(ValidarXSD(Pedido(antes, "MDFeRetRecepcao"), "consReciMDFe_v3.00.xsd", saida)) << saida;
    if (caso.ok) {
      EXPECT_EQ(ret.Protocolo, "935260000012345");
      EXPECT_EQ(ret.ChaveMDFe, m.NumID());
      EXPECT_TRUE(m.Confirmado());
      auto gravado = pu::ReadFileBytes(m.CalcularNomeArquivoCompleto());
      ASSERT_TRUE(gravado.has_value());
      EXPECT_TRUE(ValidarXSD(*gravado, "procMDFe_v3.00.xsd", saida)) << saida;
      // The request files are named by the receipt.
      EXPECT_TRUE(pu::FileExists(dir.path + "/log/351000000012345-ped-rec.xml"));
    } else {
      // After giving up, the service still shows the last status received, so a caller can tell a
      // batch in progress from a refusal.
      EXPECT_EQ(ret.cStat, 105);
    }
  }
  // A new poll takes back what the previous answer had given the manifest.
  EXPECT_FALSE(m.Confirmado());
}

// Compression comes first and base64 second, the order the receiving side has to undo for a docZip
// element.
std::string Compactado(const std::string& xml) { return pu::EncodeBase64(pu::GZipCompress(xml)); }

TEST_F(ComponenteNaAutoridade, DistribuicaoGravaOsDocumentosComNomesSeguros) {
  auto& m = Autorizado();
  // Both texts are copied before the Clear below, which removes the manifest that m refers to.
  // After authorisation XMLOriginal holds the full mdfeProc, protocol included.
  const std::string mdfeProc = m.XMLOriginal();
  const std::string chave = m.NumID();
  mdfe.Manifestos().Clear();

  // The identifier is "ID", type, key and sequence. The expected file name further down consists
  // of these same parts without the "ID".
  const std::string evento =
      "<procEventoMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><eventoMDFe versao=\"3.00\"><infEvento Id=\"ID110112" +
      chave + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chMDFe>" + chave +
      "</chMDFe><dhEvento>2026-12-17T08:00:00-03:00</dhEvento><tpEvento>110112</tpEvento><nSeqEvento>1</nSeqEvento>"
      "</infEvento></eventoMDFe></procEventoMDFe>";
  // A document whose identifier tries to climb out of the download folder
  // (one level only, so a fault would still land inside the test's folder).
  const std::string hostil = "<mdfeProc versao=\"3.00\" xmlns=\"" + kNS + "\"><MDFe><infMDFe Id=\"MDFe../evil" +
                             std::string(37, '0') +
                             "\" versao=\"3.00\"><emit><CNPJ>12345678000195</CNPJ></emit></infMDFe></MDFe></mdfeProc>";
  const std::string resumo = "<resMDFe xmlns=\"" + kNS + "\"><chMDFe>" + chave + "</chMDFe></resMDFe>";
  Responder("MDFeDistribuicaoDFe_mdfeDistDFeInteresse", "mdfeDistDFeInteresseResult",
            "<retDistDFeInt versao=\"1.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><verAplic>FAKE</verAplic>"
            "<cStat>138</cStat><xMotivo>Documento localizado</xMotivo><dhResp>2026-12-17T09:00:00-03:00</dhResp>"
            "<ultNSU>000000000000004</ultNSU><maxNSU>000000000000004</maxNSU><loteDistDFeInt>"
            "<docZip NSU=\"000000000000001\" schema=\"procMDFe_v3.00.xsd\">" + Compactado(mdfeProc) + "</docZip>"
            "<docZip NSU=\"000000000000002\" schema=\"procEventoMDFe_v3.00.xsd\">" + Compactado(evento) + "</docZip>"
            "<docZip NSU=\"000000000000003\" schema=\"resMDFe_v3.00.xsd\">" + Compactado(resumo) + "</docZip>"
            "<docZip NSU=\"000000000000004\" schema=\"procMDFe_v3.00.xsd\">" + Compactado(hostil) + "</docZip>"
            "</loteDistDFeInt></retDistDFeInt>");
  // The caller's "0" must go out padded to 15 digits, as the request check below shows.
  ASSERT_TRUE(mdfe.DistribuicaoDFePorUltNSU("12345678000195", "0"));
  const std::string pedido = Pedido(fake->Requests().size() - 1, "MDFeDistribuicaoDFe");
  EXPECT_NE(pedido.find("<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"), std::string::npos) << pedido;

  auto& dist = mdfe.WebServices().DistribuicaoDFe();
  // Four documents give three names: the summary gets none, and the one with the odd identifier is
  // still saved, inside the folder. The names follow the order of the docZip elements.
  ASSERT_EQ(dist.ListaArqs().size(), 3u);
  EXPECT_EQ(dist.ListaArqs()[0], chave + "-mdfe.xml");
  EXPECT_EQ(dist.ListaArqs()[1], "110112" + chave + "01-procEventoMDFe.xml");
  // Everything written lies inside the download folder, with plain names.
  std::vector<std::string> gravados;
  // The search covers the whole temporary folder, because a name with "../" would land beside the
  // download folder and not in it.
  for (const auto& e : fs::recursive_directory_iterator(dir.path))
    if (e.is_regular_file() && e.path().string().find("/down/") == std::string::npos &&
        e.path().filename().string().find("evil") != std::string::npos)
      gravados.push_back(e.path().string());
  // The message part is evaluated just when the check fails, so gravados[0] is not read from an
  // empty list.
  EXPECT_TRUE(gravados.empty()) << gravados[0];
  size_t naPasta = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path + "/down")) naPasta += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(naPasta, 3u);
  // The dated or otherwise composed subfolder is taken from the component's result, so the test
  // does not depend on how the download path is built.
  const std::string pasta = pu::ExtractFilePath(dist.retDistDFeInt().docZip.Items(0).NomeArq);
  auto baixado = pu::ReadFileBytes(pasta + chave + "-mdfe.xml");
  ASSERT_TRUE(baixado.has_value());
  std::string saida;
  EXPECT_TRUE(ValidarXSD(*baixado, "procMDFe_v3.00.xsd", saida)) << saida;
  // Index 2 is the third document, the summary: its NomeArq stops at the folder, which is why it
  // ends in a slash.
  EXPECT_TRUE(dist.retDistDFeInt().docZip.Items(2).NomeArq.back() == '/');  // a summary gets no name
}

}  // namespace
