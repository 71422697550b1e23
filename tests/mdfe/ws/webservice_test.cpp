// The status service and the synchronous reception, with the component's
// transmit handler standing in for the HTTPS send.
#include <gtest/gtest.h>

#include "dfe/ssl/facade.h"
#include "mdfe/manifestos.h"
#include "mdfe/ws/consulta.h"
#include "mdfe/ws/evento.h"
#include "mdfe/ws/nao_encerrados.h"
#include "mdfe/ws/recepcao.h"
#include "mdfe/ws/webservice.h"
#include "mdfe/support/test_support.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "support/pki/pki.h"

namespace {

using namespace mdfe_test;

// Gives a test its own component, folder and recorded traffic. A body must be put in resposta
// before a service runs. The transmit handler captures this, so an Ambiente must stay where it was
// built: a copy's handler would still write to the original. dir is declared before mdfe and
// therefore outlives it, which keeps the folder there while the component is torn down.
struct Ambiente {
  TempDir dir;
  TVAZaMDFe mdfe;
  std::vector<std::string> enviados;  // envelopes, in order
  // Filled together with enviados, so the same index in both belongs to the same call.
  std::vector<std::string> acoes;
  std::string resposta;               // the answer body for every call

  Ambiente() {
    // Comes first because the process's time zone is copied into TimeZoneConf below.
    FusoFixo();
    auto& cfg = mdfe.Configuracoes();
    cfg.Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
    cfg.Geral().SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
    // Accents must reach the XML untouched: a reception test looks for "SÃO JOSÉ" in what was
    // sent.
    cfg.Geral().RetirarAcentos = false;
    cfg.Certificados().SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
    cfg.Certificados().SetSenha(dunel::test::kPkiPassword);
    cfg.Arquivos().SetPathSchemas(SchemaDir());
    cfg.Arquivos().SetPathSalvar(dir.path + "/log");
    cfg.Arquivos().PathMDFe = dir.path + "/mdfe";
    cfg.Arquivos().SalvarApenasMDFeProcessados = true;
    cfg.WebServices().SetUF("SP");
    cfg.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    cfg.WebServices().TimeZoneConf = pu::GetProcessTimeZone();
    // Takes the place of the network. The body is read from resposta at the moment of the call, so
    // a test may change it between two calls. The HTTP result is 200 with no internal error every
    // time, so a failure in these tests comes from the answer's content or from a check made
    // before sending.
    mdfe.OnTransmit = [this](const std::string& Dados, const std::string& /*URL*/, const std::string& SoapAction,
                             const std::string& /*MimeType*/, std::string& Resposta, int& HTTPResultCode,
                             int& InternalErrorCode) {
      enviados.push_back(Dados);
      acoes.push_back(SoapAction);
      Resposta = resposta;
      HTTPResultCode = 200;
      InternalErrorCode = 0;
    };
  }
  // Wraps corpo in a SOAP 1.2 envelope under the given result element. corpo is inserted as it
  // stands, so it must be well-formed and carry no XML declaration of its own. The wrapper's
  // namespace ends in "x" whatever the service, so the tests rely on the result being found
  // without its exact namespace.
  void Responder(const std::string& elemento, const std::string& corpo) {
    resposta = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" + elemento +
               " xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/x\">" + corpo + "</" + elemento +
               "></soap:Body></soap:Envelope>";
  }
};

// Cuts out what lies between the first a and the next b, or gives an empty string if either is
// absent. The tests pass the full opening tag with its namespace as a, so a wrong namespace in the
// request yields "" and makes the checks on the content fail.
std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
  auto i = s.find(a);
  if (i == std::string::npos) return {};
  i += a.size();
  auto f = s.find(b, i);
  return f == std::string::npos ? std::string() : s.substr(i, f - i);
}

TEST(StatusServicoMDFe, EnvelopeRespostaEEspera) {
  // The answer's tMed is 3 in each row. With ajusta on, the first row expects it as a wait of
  // 3000, that is 3 times 1000; with it off the wait stays 0. Status 107 counts as success and 108
  // as failure, though both are well-formed answers.
  struct Caso { int cStat; bool ajusta; bool ok; uint32_t espera; } casos[] = {
      {107, true, true, 3000}, {107, false, true, 0}, {108, false, false, 0}};
  for (const auto& caso : casos) {
    // A fresh one for each case, since the counts of envelopes and log files below, as well as the
    // wait, would otherwise carry over.
    Ambiente a;
    a.mdfe.Configuracoes().WebServices().AjustaAguardaConsultaRet = caso.ajusta;
    // The reason is written with character references, &#231; for ç and &#227; for ã, so the check
    // on xMotivo also proves that they are decoded.
    a.Responder("mdfeStatusServicoMDFResult",
                std::string("<retConsStatServMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe +
                    "\"><tpAmb>2</tpAmb><verAplic>SVRS1</verAplic><cStat>" + std::to_string(caso.cStat) +
                    "</cStat><xMotivo>Servi&#231;o em Opera&#231;&#227;o</xMotivo><cUF>35</cUF>"
                    "<dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto><tMed>3</tMed></retConsStatServMDFe>");
    TMDFeStatusServico s(a.mdfe);
    std::vector<TStatusVAZaMDFe> estagios;
    // Installed before Executar to catch the stages in order. The expected pair shows the
    // component going back to idle after the refused case as well.
    a.mdfe.OnStatusChange = [&](dfe::ZEVIrAZa&) { estagios.push_back(a.mdfe.Status()); };
    EXPECT_EQ(s.Executar(), caso.ok);
    EXPECT_EQ(s.cStat, caso.cStat);
    EXPECT_EQ(s.xMotivo, "Serviço em Operação");
    EXPECT_EQ(s.TMed, 3);
    EXPECT_EQ(a.mdfe.Configuracoes().WebServices().AguardarConsultaRet, caso.espera);
    EXPECT_EQ(estagios, (std::vector<TStatusVAZaMDFe>{TStatusVAZaMDFe::stMDFeStatusServico,
                                                      TStatusVAZaMDFe::stMDFeIdle}));
    ASSERT_EQ(a.enviados.size(), 1u);
    const std::string& env = a.enviados[0];
    EXPECT_NE(env.find("<mdfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico\">"
                       "<cUF>35</cUF><versaoDados>3.00</versaoDados></mdfeCabecMsg>"),
              std::string::npos)
        << env;
    EXPECT_EQ(a.acoes[0], "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico/mdfeStatusServicoMDF");
    std::string saida;
    EXPECT_TRUE(ValidarXSD(s.DadosMsg(), "consStatServMDFe_v3.00.xsd", saida)) << saida << s.DadosMsg();
    // The request and the answer went to the configured folder.
    size_t arquivos = 0;
    // Looks at the folder's top level only and counts regular files, so subfolders add nothing to
    // the total.
    for (const auto& e : fs::directory_iterator(a.dir.path + "/log")) arquivos += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(arquivos, 2u);
  }
}

// A SOAP Fault (1.2 and 1.1) is no answer with status 0: the call fails and
// the Fault's reason is the failure's text.
TEST(StatusServicoMDFe, SoapFaultLevaOMotivo) {
  // SOAP 1.2 carries the reason in Reason/Text.
  const std::string soap12 =
      "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
      "<env:Fault><env:Code><env:Value>env:Receiver</env:Value></env:Code><env:Reason><env:Text xml:lang=\"pt\">"
      "Servidor indisponível para manutenção</env:Text></env:Reason></env:Fault></env:Body></env:Envelope>";
  // SOAP 1.1 carries it in an unqualified faultstring. The prefix differs too, s here and env
  // above, so the reading can't hang on a fixed prefix.
  const std::string soap11 =
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Server"
      "</faultcode><faultstring>Servidor indisponível para manutenção</faultstring></s:Fault></s:Body>"
      "</s:Envelope>";
  for (const std::string* falha : {&soap12, &soap11}) {
    Ambiente a;
    // Set directly, not through Responder, because the Fault is already a whole envelope. The
    // handler still reports HTTP 200, so the failure must be recognised from the body.
    a.resposta = *falha;
    TMDFeStatusServico s(a.mdfe);
    try {
      s.Executar();
      // Reached only if nothing was thrown. ADD_FAILURE doesn't end the test, so the checks after
      // the try block still run.
      ADD_FAILURE() << "no exception";
    } catch (const dfe::EVAZaDFeException& e) {
      EXPECT_EQ(std::string(e.what()), "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente "
                                       "novamente.\r\nServidor indisponível para manutenção");
    }
    // The object stays readable after the exception: status 0 marks that no service answer came,
    // and the reason is kept apart from the longer text of the exception.
    EXPECT_EQ(s.cStat, 0);
    EXPECT_EQ(s.xMotivo, "Servidor indisponível para manutenção");
  }
}

// Starts each test with one filled, signed and validated manifest in the component's list. The
// consultation tests derive from it to reuse both the manifest and the protocol answer.
struct Recepcao : ::testing::Test {
  Ambiente a;
  // Borrowed from the component's list, which owns the manifest; valid while the list keeps it.
  TManifesto* m = nullptr;
  void SetUp() override {
    m = &a.mdfe.Manifestos().Add();
    PreencherRodoviario(m->MDFe());
    m->MDFe().emit.CNPJCPF = "12345678000195";
    // Accented text put in before signing, so that any change of encoding on the way out would
    // show in the byte comparison or break the signature.
    m->MDFe().infAdic.infCpl = "ENTREGA EM SÃO JOSÉ DOS CAMPOS, ÀS 8H";
    a.mdfe.Manifestos().Assinar();
    a.mdfe.Manifestos().Validar();
  }
  // Builds an answer with two statuses, cStat for the submission and cStatProt for the protocol
  // inside it. The protocol's text follows cStatProt: 100 gives the authorisation and any other
  // value the duplicate rejection. So (100, 204) reads "Lote processado" outside and "Rejeicao:
  // Duplicidade de MDF-e" inside. It quotes the key and digest of m, so m must be signed first.
  std::string RespostaSinc(int cStat, int cStatProt) {
    const std::string chave = m->NumID();
    return std::string("<retMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe +
           "\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SVRS2026</verAplic><cStat>" + std::to_string(cStat) +
           "</cStat><xMotivo>Lote processado</xMotivo><protMDFe versao=\"3.00\"><infProt Id=\"MDFe935260000012345\">"
           "<tpAmb>2</tpAmb><verAplic>SVRS2026</verAplic><chMDFe>" + chave +
           "</chMDFe><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto><nProt>935260000012345</nProt><digVal>" +
           m->MDFe().signature.DigestValue + "</digVal><cStat>" + std::to_string(cStatProt) +
           "</cStat><xMotivo>" + (cStatProt == 100 ? "Autorizado o uso do MDF-e" : "Rejeicao: Duplicidade de MDF-e") +
           "</xMotivo></infProt></protMDFe></retMDFe>";
  }
};

// Follows one authorised manifest from the sent envelope to the saved file. The answer carries the
// right key and digest, and both of its statuses are 100.
TEST_F(Recepcao, AutorizadoGravaMdfeProc) {
  a.Responder("mdfeRecepcaoResult", RespostaSinc(100, 100));
  TMDFeRecepcao r(a.mdfe, a.mdfe.Manifestos());
  r.SetLote("1");
  ASSERT_TRUE(r.Executar()) << r.Msg();
  EXPECT_EQ(r.Protocolo, "935260000012345");
  EXPECT_EQ(r.cStat, 100);

  // What went out: the signed manifest byte for byte, gzip and Base64.
  ASSERT_EQ(a.enviados.size(), 1u);
  EXPECT_EQ(a.acoes[0], "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoSinc/mdfeRecepcao");
  const std::string corpo = Entre(a.enviados[0], "<mdfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoSinc\">", "</mdfeDadosMsg>");
  // The reverse of how the body was packed: Base64 is removed first, then gzip. The result must
  // equal MsgUnZip, the text the service held before packing.
  const std::string enviado = pu::GZipDecompress(pu::DecodeBase64(corpo));
  EXPECT_EQ(enviado, r.MsgUnZip);
  EXPECT_NE(enviado.find("SÃO JOSÉ"), std::string::npos);
  std::string saida;
  EXPECT_TRUE(ValidarXSD(enviado, "mdfe_v3.00.xsd", saida)) << saida;
  const std::string arqEnv = a.dir.Write("enviado.xml", enviado);
  // --id-attr tells xmlsec1 that Id on infMDFe is an identifier, without which the signature's
  // reference can't be resolved. Checking with an outside tool keeps the component from vouching
  // for its own signature.
  EXPECT_EQ(dunel::test::RunCommand("xmlsec1 --verify --trusted-pem " +
                                        dunel::test::ShellQuote(dunel::test::PkiFile("ca.pem")) + " --id-attr:Id " +
                                        std::string(kNameSpaceMDFe) + ":infMDFe " + dunel::test::ShellQuote(arqEnv),
                                    &saida),
            0)
      << saida;

  // What was kept: the mdfeProc under the key's name, valid.
  const std::string arq = m->CalcularNomeArquivoCompleto();
  EXPECT_EQ(pu::ExtractFileName(arq), m->NumID() + "-mdfe.xml");
  auto gravado = pu::ReadFileBytes(arq);
  ASSERT_TRUE(gravado.has_value()) << arq;
  // After authorisation the manifest in memory holds the processed document, not just the signed
  // one, and the file is the same text byte for byte.
  EXPECT_EQ(*gravado, m->XMLOriginal());
  EXPECT_TRUE(ValidarXSD(*gravado, "procMDFe_v3.00.xsd", saida)) << saida;
  EXPECT_TRUE(m->Confirmado());
  EXPECT_EQ(m->MDFe().procMDFe.nProt, "935260000012345");
  // Request and answer files are named by the batch.
  EXPECT_TRUE(pu::FileExists(a.dir.path + "/log/1-env-lot.xml"));
  EXPECT_TRUE(pu::FileExists(a.dir.path + "/log/1-pro-lot.xml"));
}

TEST_F(Recepcao, RejeicaoNaoGravaNada) {
  // The first row is accepted as a whole but refused in its protocol, so the protocol's 204 and
  // its text are reported. In the second the protocol's status is 0 and doesn't count, so the
  // outer 225 and "Lote processado" are reported.
  struct Caso { int raiz, prot; } casos[] = {{100, 204}, {225, 0}};
  for (const auto& caso : casos) {
    a.Responder("mdfeRecepcaoResult", RespostaSinc(caso.raiz, caso.prot));
    // The same manifest goes out in both rounds; a refusal leaves it unconfirmed.
    TMDFeRecepcao r(a.mdfe, a.mdfe.Manifestos());
    r.SetLote("1");
    EXPECT_FALSE(r.Executar());
    EXPECT_EQ(r.cStat, caso.prot > 0 ? caso.prot : caso.raiz);
    EXPECT_EQ(r.Msg(), caso.prot > 0 ? "Rejeicao: Duplicidade de MDF-e" : "Lote processado");
    EXPECT_FALSE(pu::FileExists(m->CalcularNomeArquivoCompleto()));
    EXPECT_FALSE(m->Confirmado());
  }
}

TEST_F(Recepcao, AmbienteDiferenteEDigestDiferente) {
  a.Responder("mdfeRecepcaoResult", RespostaSinc(100, 100));
  {
    TMDFeRecepcao r(a.mdfe, a.mdfe.Manifestos());
    std::string resp = a.resposta;
    // The tag is part of the searched text, so the change is confined to digVal. The closing tag
    // stays, and the answer is still well-formed XML with a digest that doesn't match the signed
    // manifest.
    a.resposta = pu::ReplaceAll(resp, "<digVal>" + m->MDFe().signature.DigestValue, "<digVal>AAAA");
    try {
      r.Executar();
      ADD_FAILURE();
    } catch (const std::exception& e) {
      // Searches inside the message because only this part of the text is of interest here.
      EXPECT_NE(std::string(e.what()).find("DigestValue do documento " + m->NumID() + " não confere."),
                std::string::npos)
          << e.what();
    }
    // The answer said 100, yet a digest that doesn't match must keep the manifest from being
    // marked as authorised.
    EXPECT_FALSE(m->Confirmado());
  }
  // Only the configuration moves to production; the manifest was filled and signed earlier and
  // stays as it was. The mismatch has to be found before anything is sent.
  a.mdfe.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taProducao);
  TMDFeRecepcao r(a.mdfe, a.mdfe.Manifestos());
  // The first part did send its envelope, so the list is emptied to make the check below speak of
  // this call alone.
  a.enviados.clear();
  EXPECT_THROW(r.Executar(), EVAZaMDFeException);
  EXPECT_TRUE(a.enviados.empty());
}

}  // namespace

namespace {

// Sends events for an access key alone; no manifest is loaded into the component. Novo queues the
// event, Responder prepares the matching answer, and Arquivo gives the path where the processed
// event is expected.
struct EnvioEvento : ::testing::Test {
  Ambiente a;
  const std::string chave =
      dfe::GerarChaveAcesso(35, pu::EncodeDate(2026, 12, 16), "12345678000195", 1, 1234, 1, 31415926, 58);
  void SetUp() override { a.mdfe.Configuracoes().Arquivos().PathEvento = a.dir.path + "/evento"; }
  // Empties the list before adding, so the new event is at index 0, where Arquivo and the tests
  // look for it. The reference returned belongs to that list and must not be used after the next
  // call. The caller still has to fill the details that depend on the type.
  TInfEvento& Novo(dfe::TpcnTpEvento tipo) {
    auto& e = a.mdfe.EventoMDFe();
    e.Evento.Clear();
    auto& ev = e.Evento.New().InfEvento;
    ev.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
    ev.CNPJCPF = "12345678000195";
    ev.chMDFe = chave;
    ev.dhEvento = pu::EncodeDateTime(2026, 12, 17, 8, 0, 0);
    ev.tpEvento = tipo;
    ev.nSeqEvento = 1;
    ev.detEvento.nProt = "935260000012345";
    return ev;
  }
  // The key and sequence 1 are the ones Novo uses; tp must be the code of the event that was
  // queued. The reason's text is the same for any cStat, so a refusal shows only in the number.
  void Responder(int cStat, const std::string& tp) {
    a.Responder("mdfeRecepcaoEventoResult",
                std::string("<retEventoMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe +
                    "\"><infEvento Id=\"ID935260000000777\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>"
                    "<cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) +
                    "</cStat><xMotivo>Evento registrado e vinculado a MDF-e</xMotivo><chMDFe>" + chave +
                    "</chMDFe><tpEvento>" + tp + "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>1</nSeqEvento>"
                    "<dhRegEvento>2026-12-17T08:00:05-03:00</dhRegEvento><nProt>935260000000777</nProt>"
                    "</infEvento></retEventoMDFe>");
  }
  // Reads the type of the event at index 0 to find the folder, so Novo must have run. The "01" is
  // nSeqEvento 1 in two digits; an event with another sequence would have another name.
  std::string Arquivo(const std::string& tp) {
    return pu::PathWithDelim(a.mdfe.Configuracoes().Arquivos().GetPathEvento(
               a.mdfe.EventoMDFe().Evento.Items(0).InfEvento.tpEvento, "12345678000195")) +
           tp + chave + "01-procEventoMDFe.xml";
  }
};

TEST_F(EnvioEvento, EncerramentoECancelamentoGravamProcEvento) {
  // Both 135 and 136 have to count as registered: each row expects success and a saved file.
  struct Caso { dfe::TpcnTpEvento tipo; std::string tp; int cStat; } casos[] = {
      {dfe::TpcnTpEvento::teEncerramento, "110112", 135},
      {dfe::TpcnTpEvento::teCancelamento, "110111", 136},
      {dfe::TpcnTpEvento::teInclusaoCondutor, "110114", 135}};
  for (const auto& caso : casos) {
    auto& ev = Novo(caso.tipo);
    // The details of the three types are filled together so that one loop body serves every row:
    // dtEnc, cUF and cMun for the closing, xJust for the cancellation, xNome and CPF for the
    // driver.
    ev.detEvento.dtEnc = pu::EncodeDate(2026, 12, 17);
    ev.detEvento.cUF = 41;
    ev.detEvento.cMun = 4106902;
    ev.detEvento.xJust = "Manifesto emitido com erro de digitacao";
    ev.detEvento.xNome = "JOSÉ DA SILVA";
    ev.detEvento.CPF = kCPF;
    Responder(caso.cStat, caso.tp);
    TMDFeEnvEvento s(a.mdfe, a.mdfe.EventoMDFe());
    s.idLote = 1;
    ASSERT_TRUE(s.Executar()) << s.Msg();
    const auto& r = a.mdfe.EventoMDFe().Evento.Items(0).RetInfEvento;
    EXPECT_EQ(r.nProt, "935260000000777");
    const std::string arq = Arquivo(caso.tp);
    // The service reports where it saved the event, and that must agree with the path worked out
    // independently by Arquivo.
    EXPECT_EQ(r.NomeArquivo, arq);
    auto xml = pu::ReadFileBytes(arq);
    ASSERT_TRUE(xml.has_value()) << arq;
    std::string saida;
    EXPECT_TRUE(ValidarXSD(*xml, "procEventoMDFe_v3.00.xsd", saida)) << saida << *xml;
    // The request's signed part is carried unchanged: xmlsec1 verifies it.
    const std::string arqVer = a.dir.Write("ev.xml", *xml);
    EXPECT_EQ(dunel::test::RunCommand("xmlsec1 --verify --trusted-pem " +
                                          dunel::test::ShellQuote(dunel::test::PkiFile("ca.pem")) + " --id-attr:Id " +
                                          std::string(kNameSpaceMDFe) + ":infEvento " +
                                          dunel::test::ShellQuote(arqVer),
                                      &saida),
              0)
        << saida;
    // The authority's half is kept as well: its protocol number stands at the very end of the
    // saved return, as it did in the answer.
    EXPECT_NE(xml->find("<nProt>935260000000777</nProt></infEvento></retEventoMDFe>"), std::string::npos);
  }
}

// Two ways to fail. Bad details raise an exception before anything is sent; a refusal by the
// authority is an ordinary false result with its status, and leaves no file.
TEST_F(EnvioEvento, DetalheInvalidoOuRejeicao) {
  auto& ev = Novo(dfe::TpcnTpEvento::teInclusaoCondutor);
  ev.detEvento.xNome = "JOSE";
  ev.detEvento.CPF = "123";  // the driver's own schema asks for 11 digits
  Responder(135, "110114");
  {
    TMDFeEnvEvento s(a.mdfe, a.mdfe.EventoMDFe());
    try {
      s.Executar();
      ADD_FAILURE();
    } catch (const EVAZaMDFeException& e) {
      // rfind with position 0 can match only at the start, so 0 means the message begins with this
      // text; what follows it is left open.
      EXPECT_EQ(std::string(e.what()).rfind("Falha na validação dos dados do Evento: ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(a.enviados.empty());
    // The exception must not leave the component showing that it is still busy sending.
    EXPECT_EQ(a.mdfe.Status(), TStatusVAZaMDFe::stMDFeIdle);
  }
  // ev is still the queued event, since Novo hasn't been called again. Correcting the CPF is
  // enough to let the same event through validation.
  ev.detEvento.CPF = kCPF;
  Responder(573, "110114");
  TMDFeEnvEvento s(a.mdfe, a.mdfe.EventoMDFe());
  EXPECT_FALSE(s.Executar());
  EXPECT_EQ(s.cStat, 573);
  EXPECT_FALSE(pu::FileExists(Arquivo("110114")));
}

}  // namespace

namespace {

// Adds situation answers to the signed manifest of Recepcao, with or without the events registered
// for it.
struct Consulta : Recepcao {
  // Builds one closing event with its answer. seq goes as given into the Id, nSeqEvento and the
  // answer's protocol number: "100" makes 93526000000 + 100 + 9 = 935260000001009. No namespace is
  // declared here, because the element inherits it from the answer it is placed in.
  std::string ProcEvento(const std::string& seq) {
    const std::string chave = m->NumID();
    return "<procEventoMDFe versao=\"3.00\"><eventoMDFe versao=\"3.00\"><infEvento Id=\"ID110112" + chave + seq +
           "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chMDFe>" + chave +
           "</chMDFe><dhEvento>2026-12-17T08:00:00-03:00</dhEvento><tpEvento>110112</tpEvento><nSeqEvento>" + seq +
           "</nSeqEvento><detEvento versaoEvento=\"3.00\"></detEvento></infEvento></eventoMDFe>"
           "<retEventoMDFe versao=\"3.00\"><infEvento><tpAmb>2</tpAmb><cStat>135</cStat><xMotivo>Encerrado</xMotivo>"
           "<tpEvento>110112</tpEvento><dhRegEvento>2026-12-17T08:00:05-03:00</dhRegEvento><nProt>93526000000" +
           seq + "9</nProt></infEvento></retEventoMDFe></procEventoMDFe>";
  }
  // Turns the reception answer into a situation answer. The status is replaced together with the
  // text "Lote processado", which occurs only in the outer part, so the protocol inside keeps its
  // 100. The events follow the protocol as its siblings.
  std::string RespostaSit(int cStat, const std::string& eventos) {
    std::string r = RespostaSinc(100, 100);
    r = pu::ReplaceAll(r, "retMDFe", "retConsSitMDFe");
    r = pu::ReplaceFirst(r, "<cStat>100</cStat><xMotivo>Lote processado</xMotivo>",
                         "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>Situacao</xMotivo>");
    return pu::ReplaceFirst(r, "</protMDFe>", "</protMDFe>" + eventos);
  }
};

TEST_F(Consulta, AutorizadoReparaOManifestoESalvaEventos) {
  a.mdfe.Configuracoes().Arquivos().PathEvento = a.dir.path + "/evento";
  a.mdfe.Configuracoes().Arquivos().SalvarApenasMDFeProcessados = false;  // a closed one is not "processed"
  // Sequence "01" has the usual two digits and "100" has three, to show that a longer one isn't
  // cut.
  a.Responder("mdfeConsultaMDFResult", RespostaSit(132, ProcEvento("01") + ProcEvento("100")));
  TMDFeConsulta c(a.mdfe, a.mdfe.Manifestos());
  c.SetMDFeChave(m->NumID());
  c.ExtrairEventos = true;
  ASSERT_TRUE(c.Executar()) << c.Msg();
  EXPECT_EQ(c.Protocolo, "935260000001009");  // the last closing's answer
  // The text comes from the event, not from the outer answer, whose reason is "Situacao".
  EXPECT_EQ(c.Msg(), "Encerrado");
  EXPECT_NE(a.enviados[0].find("<mdfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeConsulta\">"
                               "<cUF>35</cUF><versaoDados>3.00</versaoDados>"),
            std::string::npos);
  std::string saida;
  const std::string pedido = Entre(a.enviados[0], "<mdfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeConsulta\">", "</mdfeDadosMsg>");
  EXPECT_TRUE(ValidarXSD(pedido, "consSitMDFe_v3.00.xsd", saida)) << saida;

  // The manifest takes the outer status, 132, although its protocol still says 100.
  EXPECT_EQ(m->cStat(), 132);
  auto gravado = pu::ReadFileBytes(m->CalcularNomeArquivoCompleto());
  ASSERT_TRUE(gravado.has_value());
  EXPECT_TRUE(ValidarXSD(*gravado, "procMDFe_v3.00.xsd", saida)) << saida;
  // The file name is appended directly to the folder, which relies on ExtractFilePath keeping the
  // final separator.
  EXPECT_TRUE(pu::FileExists(pu::ExtractFilePath(m->CalcularNomeArquivoCompleto()) + m->NumID() + "-MDFeDFe.xml"));
  const std::string pasta =
      pu::PathWithDelim(a.mdfe.Configuracoes().Arquivos().GetPathEvento(dfe::TpcnTpEvento::teEncerramento,
                                                                        "12345678000195"));
  // Both sequences keep every digit of their identifiers.
  for (const std::string seq : {"01", "100"}) {
    auto ev = pu::ReadFileBytes(pasta + "110112" + m->NumID() + seq + "-procEventoMDFe.xml");
    ASSERT_TRUE(ev.has_value()) << seq;
    EXPECT_NE(ev->find("<nSeqEvento>" + seq + "</nSeqEvento>"), std::string::npos);
    // Found at exactly the declaration's length, the root element must follow it with nothing
    // between. It also has the namespace written out, which the event only inherited inside the
    // answer and would lose when saved on its own.
    EXPECT_EQ(ev->find("<procEventoMDFe versao=\"3.00\" xmlns=\"" + std::string(kNameSpaceMDFe) + "\">"), std::string(pu::kDeclaracaoUTF8).size());
  }
}

TEST_F(Consulta, CanceladoRejeitadoEChaveInvalida) {
  // Kept for comparison: learning of a cancellation changes the manifest's status but must leave
  // its XML as it was.
  const std::string antes = m->XMLOriginal();
  a.Responder("mdfeConsultaMDFResult", RespostaSit(101, ""));
  TMDFeConsulta c(a.mdfe, a.mdfe.Manifestos());
  c.SetMDFeChave(m->NumID());
  ASSERT_TRUE(c.Executar());
  EXPECT_EQ(m->cStat(), 101);
  EXPECT_TRUE(m->Cancelado());
  EXPECT_EQ(m->XMLOriginal(), antes);

  // The same object is used again and keeps its key. The answer still contains a protocol with
  // status 100, so the false result shows that the outer 217 decides.
  a.Responder("mdfeConsultaMDFResult", RespostaSit(217, ""));
  EXPECT_FALSE(c.Executar());
  EXPECT_EQ(c.cStat, 217);
  // Checked after both queries, so it covers the cancelled answer too: neither may write the
  // manifest's file.
  EXPECT_FALSE(pu::FileExists(m->CalcularNomeArquivoCompleto()));

  try {
    // The setter itself rejects the key, so a bad one is caught before any query is made.
    c.SetMDFeChave("3526");
    ADD_FAILURE();
  } catch (const EVAZaMDFeException& e) {
    EXPECT_STREQ(e.what(), "Chave \"3526\" inválida.");
  }
}

}  // namespace

namespace {

// Lists the open manifests of one company, first with a hit and then with a refusal on the same
// object.
TEST(ConsultaNaoEncerrados, ListaOsAbertos) {
  Ambiente a;
  const std::string chave =
      dfe::GerarChaveAcesso(35, pu::EncodeDate(2026, 12, 16), "12345678000195", 1, 1234, 1, 31415926, 58);
  a.Responder("mdfeConsNaoEncResult",
              std::string("<retConsMDFeNaoEnc versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe +
                  "\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic><cStat>111</cStat><xMotivo>Consulta localizou "
                  "MDF-e</xMotivo><cUF>35</cUF><infMDFe><chMDFe>" + chave +
                  "</chMDFe><nProt>935260000012345</nProt></infMDFe></retConsMDFeNaoEnc>");
  TMDFeConsultaMDFeNaoEnc c(a.mdfe);
  // Given with punctuation on purpose; the request must carry the digits alone, 12345678000195, as
  // checked below.
  c.CNPJCPF = "12.345.678/0001-95";
  ASSERT_TRUE(c.Executar()) << c.Msg();
  ASSERT_EQ(c.InfMDFe().Count(), 1);
  EXPECT_EQ(c.InfMDFe().Items(0).chMDFe, chave);
  EXPECT_EQ(c.InfMDFe().Items(0).nProt, "935260000012345");
  const std::string pedido = Entre(a.enviados[0],
                                   "<mdfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeConsNaoEnc\">",
                                   "</mdfeDadosMsg>");
  std::string saida;
  EXPECT_TRUE(ValidarXSD(pedido, "consMDFeNaoEnc_v3.00.xsd", saida)) << saida << pedido;
  // The service name has to go out with its accent, next to the cleaned CNPJ.
  EXPECT_NE(pedido.find("<xServ>CONSULTAR NÃO ENCERRADOS</xServ><CNPJ>12345678000195</CNPJ>"), std::string::npos);

  a.Responder("mdfeConsNaoEncResult", std::string("<retConsMDFeNaoEnc versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe +
                                          "\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic><cStat>215</cStat>"
                                          "<xMotivo>Rejeicao</xMotivo><cUF>35</cUF></retConsMDFeNaoEnc>");
  EXPECT_FALSE(c.Executar());
  // The first call left one entry. Zero here proves that a new query empties the list even when it
  // is refused, so old results aren't taken for new ones.
  EXPECT_EQ(c.InfMDFe().Count(), 0);
  EXPECT_EQ(c.Msg(), "Rejeicao");
}

}  // namespace
