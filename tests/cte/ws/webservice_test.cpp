// The CT-e services with the component's transmit handler standing in for
// the HTTPS send: what each one puts in the envelope and how it reads the
// authority's answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "cte/conhecimentos.h"
#include "cte/ws/webservice.h"
#include "cte/ws/recepcao.h"
#include "cte/support/ws_test_support.h"
#include "dfe/ssl/facade.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"

namespace {

using namespace cte;
using namespace cte_ws_test;
namespace fs = std::filesystem;

// Stands in for the network around one component. The constructor routes the component's sends,
// log lines and status changes into the vectors below. A test fills respostas, runs a service on
// comp, then compares enviados, acoes, log and estagios with what it expects. The handlers capture
// this, so an Ambiente has to stay where it was built: a copy would carry handlers that still
// write into the first one.
struct Ambiente {
  TempDir dir;
  TVAZaCTe comp;
  std::vector<std::string> enviados;  // envelopes, in order
  std::vector<std::string> acoes;
  std::vector<std::string> respostas;  // one per call; the last one repeats
  std::vector<std::string> log;
  std::vector<TStatusVAZaCTe> estagios;

  explicit Ambiente(TVersaoCTe versao = TVersaoCTe::ve400) {
    Configurar(comp, dir.path, versao, "https://127.0.0.1:9");
    comp.OnTransmit = [this](const std::string& Dados, const std::string& /*URL*/, const std::string& SoapAction,
                             const std::string& /*MimeType*/, std::string& Resposta, int& HTTPResultCode,
                             int& InternalErrorCode) {
      // Taken before the push, so n is the zero-based index of this call. With two answers, calls
      // 0 and 1 get their own and call 2 gets min(2, 1) = 1, the last one again.
      const size_t n = enviados.size();
      enviados.push_back(Dados);
      acoes.push_back(SoapAction);
      // The empty test must come first: size() - 1 on an empty vector would wrap to a huge index.
      // With no answers set, the service receives an empty body.
      Resposta = respostas.empty() ? std::string() : respostas[std::min(n, respostas.size() - 1)];
      // The transport reports success here, so what a service makes of the call depends on the
      // body alone. A test of a failed send has to install its own handler.
      HTTPResultCode = 200;
      InternalErrorCode = 0;
    };
    comp.OnGerarLog = [this](const std::string& l, bool&) { log.push_back(l); };
    // The handler's argument is ignored. The stage is read back from the component, so the list
    // holds the value it has at the moment of the notification.
    comp.OnStatusChange = [this](dfe::ZEVIrAZa&) { estagios.push_back(comp.Status()); };
  }
  // Compares whole entries, not parts of them, so the expected text must match one log call to the
  // last space and line break.
  bool Logou(const std::string& texto) const { return std::find(log.begin(), log.end(), texto) != log.end(); }
};

// ---- Status ------------------------------------------------------------------------------------------

TEST(StatusServicoCTe, EnvelopePorLayoutERespostaPorStatus) {
  // Status 107 and 113 count as success and 108 does not. The 3.00 row spells the root with a
  // lower-case "te" at the end, so the reader has to accept both spellings.
  struct Caso {
    TVersaoCTe versao;
    int cStat;
    const char* raiz;  // as the authority spells it
    bool ok;
  } casos[] = {
      {TVersaoCTe::ve400, 107, "retConsStatServCTe", true},
      {TVersaoCTe::ve400, 108, "retConsStatServCTe", false},
      {TVersaoCTe::ve400, 113, "retConsStatServCTe", true},
      {TVersaoCTe::ve300, 107, "retConsStatServCte", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.cStat);
    Ambiente a(caso.versao);
    const std::string v = caso.versao == TVersaoCTe::ve400 ? "4.00" : "3.00";
    // The reason is written with numeric character references: &#231; is ç and &#227; is ã. The
    // xMotivo check below passes if the reader decodes them to UTF-8.
    a.respostas = {Envelope("cteStatusServicoCTResult",
                            std::string("<") + caso.raiz + " versao=\"" + v + "\" xmlns=\"" + Ns() +
                                "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic><cStat>" +
                                std::to_string(caso.cStat) +
                                "</cStat><xMotivo>Servi&#231;o em Opera&#231;&#227;o</xMotivo><cUF>35</cUF>"
                                "<dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto><tMed>3</tMed></" +
                                caso.raiz + ">")};
    TCTeStatusServico s(a.comp);
    EXPECT_EQ(s.Executar(), caso.ok);
    EXPECT_EQ(s.cStat, caso.cStat);
    EXPECT_EQ(s.xMotivo, "Serviço em Operação");
    EXPECT_EQ(s.versao, v);
    EXPECT_EQ(s.TMed, 3);
    // One working stage, then idle. This holds for the 108 row too, so a negative answer also has
    // to bring the component back to idle.
    EXPECT_EQ(a.estagios, (std::vector<TStatusVAZaCTe>{TStatusVAZaCTe::stCTeStatusServico, TStatusVAZaCTe::stCTeIdle}));

    // Fatal on purpose of safety for the next line: indexing enviados[0] is undefined when nothing
    // was sent.
    ASSERT_EQ(a.enviados.size(), 1u);
    const std::string& env = a.enviados[0];
    std::string saida;
    if (caso.versao == TVersaoCTe::ve400) {
      EXPECT_EQ(env.find(":Header"), std::string::npos) << env;
      EXPECT_EQ(a.acoes[0], "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT");
      // In 4.00 the state code travels inside the request, because there is no SOAP header. In
      // 3.00 it is the header that carries cUF and the request body leaves it out.
      EXPECT_EQ(s.DadosMsg(), "<consStatServCTe xmlns=\"" + Ns() +
                                  "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ>"
                                  "</consStatServCTe>");
      EXPECT_TRUE(ValidarXSD(s.DadosMsg(), "consStatServCTe_v4.00.xsd", saida)) << saida;
    } else {
      EXPECT_NE(env.find("<soap12:Header><cteCabecMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/"
                         "CteStatusServico\"><cUF>35</cUF><versaoDados>3.00</versaoDados></cteCabecMsg>"),
                std::string::npos)
          << env;
      EXPECT_EQ(a.acoes[0], "http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico/cteStatusServicoCT");
      EXPECT_EQ(s.DadosMsg(), "<consStatServCte xmlns=\"" + Ns() +
                                  "\" versao=\"3.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCte>");
    }
  }
}

TEST(StatusServicoCTe, TextoDoLogEEsperaDaConsulta) {
  Ambiente a;
  // With this on, a status answer also sets the wait before a receipt query. The answer's tMed is
  // in seconds and the setting in milliseconds, so a tMed of 3 must become 3000.
  a.comp.Configuracoes().WebServices().AjustaAguardaConsultaRet = true;
  a.respostas = {Envelope("cteStatusServicoCTResult",
                          "<retConsStatServCTe versao=\"4.00\" xmlns=\"" + Ns() +
                              "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic><cStat>107</cStat>"
                              "<xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
                              "<dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto><tMed>3</tMed></retConsStatServCTe>")};
  TCTeStatusServico s(a.comp);
  ASSERT_TRUE(s.Executar());
  EXPECT_EQ(a.comp.Configuracoes().WebServices().AguardarConsultaRet, 3000u);
  EXPECT_EQ(s.Msg(), "Servico em Operacao\r\n");
  // The log shows converted values: cUF 35 becomes SP and the ISO date becomes day/month/year
  // without its offset. Retorno and Observação are absent from the answer, yet their labels stay,
  // with nothing after them.
  EXPECT_TRUE(a.Logou("Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SP-CTe-2026 \r\n"
                      "Status Código: 107\r\nStatus Descrição: Servico em Operacao\r\nUF: SP\r\n"
                      "Recebimento: 16/12/2026 10:00:00\r\nTempo Médio: 3\r\nRetorno: \r\nObservação: \r\n"))
      << (a.log.empty() ? "" : a.log.back());
}

// A SOAP Fault in place of the status answer: the call fails with the Fault's
// reason, never as an answer of status 0.
TEST(StatusServicoCTe, SoapFaultLevaOMotivo) {
  Ambiente a;
  // The Fault arrives with HTTP code 200 from the handler, so the service has to recognise it from
  // the body and not from the transport result.
  a.respostas = {"<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
                 "<soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code><soap:Reason><soap:Text "
                 "xml:lang=\"pt-BR\">Certificado do transmissor não autorizado</soap:Text></soap:Reason>"
                 "</soap:Fault></soap:Body></soap:Envelope>"};
  TCTeStatusServico s(a.comp);
  try {
    s.Executar();
    FAIL() << "no exception";
  } catch (const dfe::EVAZaDFeException& e) {
    // The message is fixed text followed by the Fault's reason, compared whole so that neither
    // part can go missing.
    EXPECT_EQ(std::string(e.what()), "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente "
                                     "novamente.\r\nCertificado do transmissor não autorizado");
  }
  // The status stays at its zero start while xMotivo takes the reason, so a caller that catches
  // the exception can still read the cause from the service object.
  EXPECT_EQ(s.cStat, 0);
  EXPECT_EQ(s.xMotivo, "Certificado do transmissor não autorizado");
  EXPECT_EQ(a.comp.Status(), TStatusVAZaCTe::stCTeIdle);
}

TEST(StatusServicoCTe, FalhaDeTransmissaoLevaOTextoDoServicoEVoltaAoOcioso) {
  Ambiente a;
  // Replaces the handler set by Ambiente, so this call is not recorded in enviados. HTTP code 0
  // with a non-zero internal code reports a send that got no answer.
  a.comp.OnTransmit = [](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&, int& http, int& interno) {
    http = 0;
    interno = 7;
  };
  TCTeStatusServico s(a.comp);
  try {
    s.Executar();
    FAIL() << "no exception";
  } catch (const dfe::EVAZaDFeException& e) {
    // rfind with position 0 tests for a prefix. The text after the fixed opening is left open, and
    // is printed if the check fails.
    EXPECT_EQ(std::string(e.what()).rfind("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente "
                                          "novamente.\r\n",
                                          0),
              0u)
        << e.what();
  }
  // The exception must not leave the component in its working stage.
  EXPECT_EQ(a.comp.Status(), TStatusVAZaCTe::stCTeIdle);
}

// ---- Synchronous submission ----------------------------------------------------------------------

struct SubmissaoCTe : ::testing::Test {
  // One filled, signed and validated CT-e for each test. The component's collection owns the
  // document and c merely points into it, so c has to be set again after the collection is
  // cleared.
  Ambiente a;
  Conhecimento* c = nullptr;
  void SetUp() override {
    c = &a.comp.Conhecimentos().Add();
    cte_test::PreencherCTeRodo(c->CTe());
    // Signing comes before validation and before any use of Resposta, which takes the document's
    // DigestValue as the digest the authority would return.
    a.comp.Conhecimentos().Assinar();
    a.comp.Conhecimentos().Validar();
  }
  // Builds a synchronous answer with two levels of status. Resposta(104, 204) says "Resposta 104"
  // outside and "Motivo 204" in the protocol, so a test can tell which one was used. A cStatProt
  // of 0 leaves the protocol out, and an empty digVal stands for the document's own digest.
  std::string Resposta(int cStat, int cStatProt, const std::string& digVal = "") {
    const std::string prot =
        cStatProt == 0 ? std::string()
                       : ProtCTe("4.00", c->NumID(), cStatProt, "Motivo " + std::to_string(cStatProt),
                                 digVal.empty() ? c->CTe().signature.DigestValue : digVal);
    return Envelope("cteRecepcaoResult", RetSincrono("retCTe", cStat, "Resposta " + std::to_string(cStat), prot));
  }
  bool Gravado() { return pu::FileExists(c->CalcularNomeArquivoCompleto()); }
};

TEST_F(SubmissaoCTe, ProtocoloDecideSucessoConfirmacaoEArquivo) {
  // When a protocol is present its status and reason replace those of the answer: 104 with 204
  // inside ends as 204. Without one, as for 225, the answer's own are kept. The 110 row succeeds
  // and is saved but does not count as confirmed.
  struct Caso {
    int cStat, cStatProt;
    bool ok, confirmado, gravado;
    int cStatFinal;
    const char* motivo;
  } casos[] = {
      {100, 100, true, true, true, 100, "Motivo 100"},
      {110, 110, true, false, true, 110, "Motivo 110"},
      {104, 204, false, false, false, 204, "Motivo 204"},
      {225, 0, false, false, false, 225, "Resposta 225"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.cStat);
    // The rows share one document. Without clearing the protocol and the folder, the 204 row would
    // still find the file saved by the 110 row.
    c->CTe().procCTe = {};
    std::error_code ec;
    fs::remove_all(a.dir.path + "/cte", ec);
    a.respostas = {Resposta(caso.cStat, caso.cStatProt)};
    TCTeRecepcao envio(a.comp, a.comp.Conhecimentos());
    envio.SetLote("1");
    EXPECT_EQ(envio.Executar(), caso.ok);
    EXPECT_EQ(envio.cStat, caso.cStatFinal);
    EXPECT_EQ(envio.xMotivo, caso.motivo);
    EXPECT_EQ(envio.Msg(), caso.motivo);
    EXPECT_EQ(c->Confirmado(), caso.confirmado);
    EXPECT_EQ(Gravado(), caso.gravado);
    // The protocol number is exposed on success alone; the 204 row has a protocol in its answer
    // and still leaves this empty.
    EXPECT_EQ(envio.Protocolo, caso.ok ? "135260000012345" : "");
  }
}

TEST_F(SubmissaoCTe, AutorizadoEnviaCompactadoSemCabecalhoEGravaCteProc) {
  a.respostas = {Resposta(100, 100)};
  TCTeRecepcao envio(a.comp, a.comp.Conhecimentos());
  envio.SetLote("1");
  envio.Sincrono = false;  // layout 4.00 has no batch: sent synchronously all the same
  ASSERT_TRUE(envio.Executar()) << envio.Msg();
  EXPECT_TRUE(envio.Sincrono);

  ASSERT_EQ(a.enviados.size(), 1u);
  const std::string& env = a.enviados[0];
  EXPECT_EQ(env.find(":Header"), std::string::npos);
  EXPECT_EQ(a.acoes[0], "http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoSincV4/cteRecepcao");
  // The opening tag is matched with its namespace, which must be that of the service, the same one
  // that begins the SOAP action above.
  const std::string corpo =
      Entre(env, "<cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoSincV4\">", "</cteDadosMsg>");
  // In 4.00 the body is gzip data in Base64. Undoing both steps must give back exactly the text
  // the service keeps in MsgUnZip.
  const std::string enviado = pu::GZipDecompress(pu::DecodeBase64(corpo));
  EXPECT_EQ(enviado, envio.MsgUnZip);
  // The text must start at the CTe element itself, with neither an XML declaration nor a batch
  // element before it.
  EXPECT_EQ(enviado.rfind("<CTe xmlns=", 0), 0u) << enviado.substr(0, 60);
  std::string saida;
  // Verified on the unpacked text and not on the model, so a change made to the signed part while
  // packing it would show up here.
  EXPECT_TRUE(VerificarAssinatura(enviado, "infCte", saida)) << saida;

  const std::string nome = c->CalcularNomeArquivoCompleto();
  EXPECT_EQ(pu::ExtractFileName(nome), std::string(cte_test::kChaveRodo) + "-cte.xml");
  auto gravado = pu::ReadFileBytes(nome);
  ASSERT_TRUE(gravado.has_value()) << nome;
  // After authorisation XMLOriginal holds the document joined with its protocol, no longer the
  // bare CTe that was sent. It must equal the saved file byte for byte and satisfy the procCTe
  // schema.
  EXPECT_EQ(*gravado, c->XMLOriginal());
  EXPECT_TRUE(ValidarXSD(*gravado, "procCTe_v4.00.xsd", saida)) << saida;
  EXPECT_EQ(c->CTe().procCTe.nProt, "135260000012345");
  EXPECT_EQ(c->CTe().procCTe.verAplic, "SP-CTe-2026");

  // Batch 1: request and answer files under the batch number.
  EXPECT_TRUE(pu::FileExists(a.dir.path + "/log/1-env-lot.xml"));
  EXPECT_TRUE(pu::FileExists(a.dir.path + "/log/1-pro-lot.xml"));
  EXPECT_EQ(a.estagios, (std::vector<TStatusVAZaCTe>{TStatusVAZaCTe::stCTeRecepcao, TStatusVAZaCTe::stCTeIdle}));
  EXPECT_TRUE(a.Logou("Versão Layout: 4.00 \r\nAmbiente: 2 \r\nVersão Aplicativo: SP-CTe-2026 \r\n"
                      "Status Código: 100 \r\nStatus Descrição: Motivo 100 \r\nUF: SP \r\n"
                      "dhRecbto: 16/12/2026 10:31:02 \r\nchCTe: " + c->NumID() + " \r\n"))
      << (a.log.empty() ? "" : a.log.back());
}

TEST_F(SubmissaoCTe, DigestDiferenteFalhaENaoTocaODocumento) {
  // The protocol says 100 and carries the right key, but its digest is not the document's, so the
  // answer must not be accepted for it.
  a.respostas = {Resposta(100, 100, "AAAAAAAAAAAAAAAAAAAAAAAAAAA=")};
  TCTeRecepcao envio(a.comp, a.comp.Conhecimentos());
  envio.SetLote("1");
  try {
    envio.Executar();
    FAIL() << "no exception";
  } catch (const dfe::EVAZaDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("DigestValue do documento " + c->NumID() + " não confere."),
              std::string::npos)
        << e.what();
  }
  // The digest is compared before the document is updated: its status is still 0 and no file was
  // written.
  EXPECT_EQ(c->cStat(), 0);
  EXPECT_FALSE(Gravado());
}

TEST_F(SubmissaoCTe, RecusasAntesDeEnviar) {
  struct Caso {
    const char* nome;
    // Runs after the document has been rebuilt and receives the fixture, so a row can alter the
    // document or add another one to the collection.
    std::function<void(SubmissaoCTe&)> preparar;
    std::string mensagem;
  } casos[] = {
      {"dois documentos", [](SubmissaoCTe& t) { cte_test::PreencherCTeRodo(t.a.comp.Conhecimentos().Add().CTe()); },
       "ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: 2"},
      {"ambiente", [](SubmissaoCTe& t) { t.c->CTe().ide.tpAmb = dfe::TpcnTipoAmbiente::taProducao; },
       "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    SetUp();  // a fresh single document each time
    // Clearing destroys the document c points to, so c is assigned again on the next line before
    // it is used.
    a.comp.Conhecimentos().Clear();
    c = &a.comp.Conhecimentos().Add();
    cte_test::PreencherCTeRodo(c->CTe());
    // Signed before the row's change. In the "ambiente" row the production tpAmb is therefore set
    // on a document that is already signed, and the send is still refused.
    c->Assinar();
    caso.preparar(*this);
    TCTeRecepcao envio(a.comp, a.comp.Conhecimentos());
    envio.SetLote("1");
    a.enviados.clear();
    try {
      envio.Executar();
      // Non-fatal, unlike FAIL, so the remaining rows still run.
      ADD_FAILURE() << "no exception";
    } catch (const dfe::EVAZaDFeException& e) {
      EXPECT_EQ(e.what(), caso.mensagem);
    }
    // Both refusals have to happen before the transmit handler is reached.
    EXPECT_TRUE(a.enviados.empty());
  }
}

// A signed-looking CT-e OS of exactly `tamanho` characters, for the size rule.
std::string CTeOSDeTamanho(size_t tamanho) {
  const std::string ini = "<CTeOS xmlns=\"" + Ns() + "\" versao=\"3.00\"><Signature/>";
  const std::string fim = "</CTeOS>";
  // The filler makes up the difference, so the result has exactly tamanho characters. tamanho must
  // be at least the length of ini plus fim, since the subtraction is unsigned and would wrap below
  // that.
  return ini + std::string(tamanho - ini.size() - fim.size(), 'x') + fim;
}

TEST(SubmissaoCTeOS, Layout300EnviaXMLSimplesComCabecalhoELimita500K) {
  // The limit is 500 * 1024 = 512000 and is inclusive: that size is sent, and one character more
  // is refused.
  for (size_t tamanho : {size_t{512000}, size_t{512001}}) {
    SCOPED_TRACE(tamanho);
    Ambiente a(TVersaoCTe::ve300);
    a.comp.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
    auto& c = a.comp.Conhecimentos().Add();
    c.CTe().ide.cUF = 35;
    c.SetXMLOriginal(CTeOSDeTamanho(tamanho));
    // An answer with no protocol. The call returns false with status 999, which shows that the
    // document got through the size rule and was sent.
    a.respostas = {Envelope("cteRecepcaoOSResult", RetSincrono("retCTeOS", 999, "Rejeicao: Erro nao catalogado"))};
    TCTeRecepcao envio(a.comp, a.comp.Conhecimentos());
    envio.SetLote("1");
    if (tamanho == 512000) {
      EXPECT_FALSE(envio.Executar());
      EXPECT_EQ(envio.cStat, 999);
      ASSERT_EQ(a.enviados.size(), 1u);
      EXPECT_EQ(a.acoes[0], "http://www.portalfiscal.inf.br/cte/wsdl/CteRecepcaoOS/cteOSRecepcao");
      EXPECT_NE(a.enviados[0].find("<cteCabecMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CteRecepcaoOS\">"
                                   "<cUF>35</cUF><versaoDados>3.00</versaoDados></cteCabecMsg>"),
                std::string::npos);
      // The document follows the opening tag directly as plain XML, neither compressed nor escaped
      // as it is in layout 4.00.
      EXPECT_NE(a.enviados[0].find("\"><CTeOS xmlns="), std::string::npos);
    } else {
      try {
        envio.Executar();
        ADD_FAILURE() << "no exception";
      } catch (const dfe::EVAZaDFeException& e) {
        // The reported size is in whole Kbytes, so the one character in excess is not visible:
        // 512001 / 1024 is just over 500 and is shown as 500.
        EXPECT_STREQ(e.what(), "Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: 500 Kbytes");
      }
      EXPECT_TRUE(a.enviados.empty());
    }
  }
}

// A GTV-e below 4.00 sent without Sincrono keeps its answer as a batch does:
// the batch number and "rec", as CT-e batches; the CT-e OS is always "pro-lot".
TEST(SubmissaoGTVe, Layout300SemSincronoGravaRespostaComoRec) {
  struct Caso {
    TModeloCTe modelo;
    const char *raiz, *elemento, *resposta;
  } casos[] = {
      {TModeloCTe::moGTVe, "GTVe", "CTeRecepcaoGTVeResult", "/log/1-rec.xml"},
      {TModeloCTe::moCTeOS, "CTeOS", "cteRecepcaoOSResult", "/log/1-pro-lot.xml"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.raiz);
    Ambiente a(TVersaoCTe::ve300);
    a.comp.Configuracoes().Geral().SetModeloDF(caso.modelo);
    auto& c = a.comp.Conhecimentos().Add();
    c.CTe().ide.cUF = 35;
    c.SetXMLOriginal(std::string("<") + caso.raiz + " xmlns=\"" + Ns() + "\"><infCte/></" + caso.raiz + ">");
    a.respostas = {Envelope(caso.elemento, RetSincrono(std::string("ret") + caso.raiz, 999, "Rejeicao"))};
    TCTeRecepcao envio(a.comp, a.comp.Conhecimentos());
    envio.SetLote("1");
    envio.Sincrono = false;
    EXPECT_FALSE(envio.Executar());
    EXPECT_EQ(envio.cStat, 999);
    EXPECT_TRUE(pu::FileExists(a.dir.path + "/log/1-env-lot.xml"));
    EXPECT_TRUE(pu::FileExists(a.dir.path + caso.resposta));
    // Looks for the name the other row uses, so an answer saved under both names fails as well.
    EXPECT_FALSE(pu::FileExists(a.dir.path + (caso.modelo == TModeloCTe::moGTVe ? "/log/1-pro-lot.xml" : "/log/1-rec.xml")));
  }
}

// ---- Batch submission and receipt polling, below layout 4.00 ---------------------------------------------

// A signed-looking CT-e of layout 3.00 with its key and digest in the model.
void DocumentoLote(Conhecimento& c, const std::string& chave, int nCT, const std::string& digest) {
  // The model and the text are filled separately and must agree on key, number and digest, because
  // protocols are matched to documents by key and then checked by digest.
  c.CTe().infCTe.Id = "CTe" + chave;
  c.CTe().ide.nCT = nCT;
  c.CTe().ide.cUF = 35;
  c.CTe().signature.DigestValue = digest;
  c.SetXMLOriginal("<CTe xmlns=\"" + Ns() + "\"><infCte Id=\"CTe" + chave + "\" versao=\"3.00\"><ide><nCT>" +
                   std::to_string(nCT) + "</nCT></ide></infCte><Signature><DigestValue>" + digest +
                   "</DigestValue></Signature></CTe>");
}

// Two documents in layout 3.00, numbered 123 and 124, with different keys and digests, so that an
// answer can settle one and leave the other. The receipt is fixed, and Recibo and Retorno must use
// the same one.
struct LoteCTe : ::testing::Test {
  Ambiente a{TVersaoCTe::ve300};
  std::string chave1 = cte_test::Chave(57, 123, "12345678000195");
  std::string chave2 = cte_test::Chave(57, 124, "12345678000195");
  std::vector<uint32_t> esperas;
  void SetUp() override {
    DocumentoLote(a.comp.Conhecimentos().Add(), chave1, 123, "ZGlnZXN0MQ==");
    DocumentoLote(a.comp.Conhecimentos().Add(), chave2, 124, "ZGlnZXN0Mg==");
  }
  // prots goes inside the answer after cUF. Left empty, it gives a batch answer that settles no
  // document, which is what the polling tests need.
  static std::string Recibo(int cStat, const std::string& prots = "") {
    return Envelope("cteRetRecepcaoResult", "<retConsReciCTe versao=\"3.00\" xmlns=\"" + Ns() +
                                                "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic>"
                                                "<nRec>351000000012345</nRec><cStat>" + std::to_string(cStat) +
                                                "</cStat><xMotivo>Lote " + std::to_string(cStat) +
                                                "</xMotivo><cUF>35</cUF>" + prots + "</retConsReciCTe>");
  }
  std::unique_ptr<TCTeRetRecepcao> Retorno() {
    auto r = std::make_unique<TCTeRetRecepcao>(a.comp, a.comp.Conhecimentos());
    // Replaces the real wait, so polling runs at once and the requested milliseconds are kept in
    // order. The lambda captures the fixture, so the returned object must not outlive it.
    r->Aguardar = [this](uint32_t ms) { esperas.push_back(ms); };
    r->SetRecibo("351000000012345");
    return r;
  }
};

TEST_F(LoteCTe, EnvioDoLoteDevolveRecibo) {
  for (int cStat : {103, 999}) {
    SCOPED_TRACE(cStat);
    // Both passes share one Ambiente, so without this the second would find two envelopes.
    a.enviados.clear();
    a.respostas = {Envelope("cteRecepcaoLoteResult",
                            "<retEnviCte versao=\"3.00\" xmlns=\"" + Ns() + "\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                            "<verAplic>SP-CTe-2026</verAplic><cStat>" + std::to_string(cStat) +
                            "</cStat><xMotivo>Lote " + std::to_string(cStat) + "</xMotivo><infRec>"
                            "<nRec>351000000012345</nRec><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto>"
                            "<tMed>2</tMed></infRec></retEnviCte>")};
    TCTeRecepcao envio(a.comp, a.comp.Conhecimentos());
    envio.SetLote("7");
    // 103 is the status that means success here. With 999 the call fails, yet the receipt number
    // and the mean time are still read from the answer, as the next checks show.
    EXPECT_EQ(envio.Executar(), cStat == 103);
    EXPECT_EQ(envio.Msg(), "Lote " + std::to_string(cStat));
    EXPECT_EQ(envio.Recibo(), "351000000012345");
    EXPECT_EQ(envio.TMed, 2);
    ASSERT_EQ(a.enviados.size(), 1u);
    EXPECT_EQ(a.acoes[0], "http://www.portalfiscal.inf.br/cte/wsdl/CteRecepcao/cteRecepcaoLote");
    EXPECT_NE(a.enviados[0].find("<cteCabecMsg "), std::string::npos);
    const std::string lote = envio.DadosMsg();
    // The documents are placed straight after idLote, with no XML declaration between them. The
    // lot number 7 also names the request file checked below.
    EXPECT_EQ(lote.rfind("<enviCTe xmlns=\"" + Ns() + "\" versao=\"3.00\"><idLote>7</idLote><CTe xmlns=", 0), 0u)
        << lote;
    EXPECT_NE(lote.find(chave2), std::string::npos);
    EXPECT_TRUE(pu::FileExists(a.dir.path + "/log/7-env-lot.xml"));
  }
}

TEST_F(LoteCTe, TentativasEIntervalos) {
  // While the answer stays 105, there is one first request plus tentativas more: 5 tries give 6
  // requests. An interval of 0 comes out as 1000 ms. A non-zero aguardar adds one wait before the
  // first request, so the second row waits 3000 and then 2500 twice for its 3 requests. An answer
  // of 104 ends the polling at once.
  struct Caso {
    int tentativas;
    uint32_t intervalo, aguardar;
    std::vector<int> respostas;
    size_t pedidos;
    std::vector<uint32_t> esperas;
  } casos[] = {
      {5, 0, 0, {105}, 6, {1000, 1000, 1000, 1000, 1000}},
      {2, 2500, 3000, {105}, 3, {3000, 2500, 2500}},
      {5, 0, 0, {105, 105, 104}, 3, {1000, 1000}},
      {5, 0, 0, {104}, 1, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.pedidos);
    auto& ws = a.comp.Configuracoes().WebServices();
    ws.SetTentativas(caso.tentativas);
    ws.SetIntervaloTentativas(caso.intervalo);
    ws.AguardarConsultaRet = caso.aguardar;
    // The fixture serves all four rows, so the recorded calls, stages, waits and answers are
    // emptied before each one.
    a.enviados.clear();
    a.estagios.clear();
    esperas.clear();
    a.respostas.clear();
    for (int s : caso.respostas) a.respostas.push_back(Recibo(s));
    auto r = Retorno();
    EXPECT_FALSE(r->Executar());  // nothing confirmed in any of these
    EXPECT_EQ(a.enviados.size(), caso.pedidos);
    EXPECT_EQ(esperas, caso.esperas);
    // When the tries run out the last answer's 105 remains, so a caller can tell a batch still in
    // process from one that was processed.
    EXPECT_EQ(r->cStat, caso.respostas.back());
    // The stage changes once for the whole polling, not once for each request.
    EXPECT_EQ(a.estagios, (std::vector<TStatusVAZaCTe>{TStatusVAZaCTe::stCTeRetRecepcao, TStatusVAZaCTe::stCTeIdle}));
  }
  EXPECT_NE(a.enviados[0].find("<consReciCTe xmlns=\"" + Ns() +
                               "\" versao=\"3.00\"><tpAmb>2</tpAmb><nRec>351000000012345</nRec></consReciCTe>"),
            std::string::npos)
      << a.enviados[0];
  EXPECT_EQ(a.acoes[0], "http://www.portalfiscal.inf.br/cte/wsdl/CteRetRecepcao/cteRetRecepcao");
}

TEST_F(LoteCTe, ProcessadoConfirmaUmERelacionaONaoConfirmado) {
  // The digests are those given to the documents in SetUp, so both protocols pass the digest check
  // and differ in status alone.
  a.respostas = {Recibo(104, ProtCTe("3.00", chave1, 100, "Autorizado o uso do CT-e", "ZGlnZXN0MQ==", "135260000000001") +
                                 ProtCTe("3.00", chave2, 204, "Rejeicao: Duplicidade de CT-e", "ZGlnZXN0Mg==",
                                         "135260000000002"))};
  auto r = Retorno();
  // One confirmed document is enough for success, so a true result does not mean the whole batch
  // was authorised.
  ASSERT_TRUE(r->Executar());
  auto& c1 = a.comp.Conhecimentos().Items(0);
  auto& c2 = a.comp.Conhecimentos().Items(1);
  EXPECT_TRUE(c1.Confirmado());
  EXPECT_EQ(c1.XMLOriginal(), *pu::ReadFileBytes(c1.CalcularNomeArquivoCompleto()));
  EXPECT_NE(c1.XMLOriginal().find("<cteProc versao=\"3.00\""), std::string::npos);
  EXPECT_FALSE(c2.Confirmado());
  EXPECT_EQ(c2.cStat(), 204);
  // The rejected document still receives its protocol in the model, but no file is written for it.
  EXPECT_EQ(c2.CTe().procCTe.nProt, "135260000000002");
  EXPECT_FALSE(pu::FileExists(c2.CalcularNomeArquivoCompleto()));
  // Lists the document by its nCT, then status and reason. The confirmed one, 123, does not
  // appear.
  EXPECT_EQ(r->Msg(), "Conhecimento(s) não confirmados:\r\n124->204-Rejeicao: Duplicidade de CT-e\r\n");
  EXPECT_EQ(r->ChaveCTe, chave1);
  EXPECT_EQ(r->Protocolo, "135260000000001");
  // The result fields describe the confirmed document: neither the batch status 104 nor the 204
  // that comes last in the answer replaces its 100.
  EXPECT_EQ(r->cStat, 100);

  // The next run no longer holds these protocols for the documents.
  r->Clear();
  // Clear reaches into the documents of the collection, not just the fields of r, so their status
  // has to be read before calling it.
  EXPECT_EQ(c1.cStat(), 0);
  EXPECT_EQ(c2.cStat(), 0);
}

TEST_F(LoteCTe, DigestDiferenteFalha) {
  a.respostas = {Recibo(104, ProtCTe("3.00", chave2, 100, "Autorizado o uso do CT-e", "b3V0cm8="))};
  auto r = Retorno();
  try {
    r->Executar();
    FAIL() << "no exception";
  } catch (const EVAZaCTeException& e) {
    // Here the text is compared whole, so it has to come without the service's introduction.
    EXPECT_EQ(std::string(e.what()), "DigestValue do documento " + chave2 + " não confere.");
  }
  EXPECT_EQ(a.comp.Status(), TStatusVAZaCTe::stCTeIdle);
  EXPECT_EQ(a.comp.Conhecimentos().Items(1).cStat(), 0);
}

TEST_F(LoteCTe, ReciboDaRespostaNaoSaiDaPastaDosArquivos) {
  a.respostas = {Recibo(104)};
  auto r = Retorno();
  // Replaces the receipt set by Retorno. The receipt becomes part of the names of the request and
  // answer files, so its path separators must not lead out of the folder.
  r->SetRecibo("../../fora");
  // A 104 that brings no protocols confirms no document, so the call returns false.
  EXPECT_FALSE(r->Executar());
  // Request and answer, both in the configured folder.
  int dentro = 0;
  for (const auto& e : fs::recursive_directory_iterator(a.dir.path)) {
    // Looks for the receipt's last part in the file name, which works whatever the separators were
    // turned into.
    if (e.path().filename().string().find("fora") == std::string::npos) continue;
    EXPECT_EQ(e.path().parent_path(), fs::path(a.dir.path + "/log")) << e.path();
    ++dentro;
  }
  // The walk covers the test folder alone, so a file written elsewhere would show up as a count
  // below 2.
  EXPECT_EQ(dentro, 2);
}

TEST(ReciboCTe, UmaConsultaSoInforma) {
  // A single query reports the batch status: 104 gives true even with no protocol and no document,
  // where the polling class returns false. 105 gives false without a further try.
  for (int cStat : {104, 105}) {
    Ambiente a(TVersaoCTe::ve300);
    a.respostas = {Envelope("cteRetRecepcaoResult",
                            "<retConsReciCTe versao=\"3.00\" xmlns=\"" + Ns() +
                                "\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><nRec>351000000012345</nRec><cStat>" +
                                std::to_string(cStat) + "</cStat><xMotivo>Lote</xMotivo><cUF>35</cUF>"
                                "</retConsReciCTe>")};
    TCTeRecibo recibo(a.comp, a.comp.Conhecimentos());
    recibo.Recibo = "351000000012345";
    EXPECT_EQ(recibo.Executar(), cStat == 104);
    EXPECT_EQ(recibo.cStat, cStat);
    EXPECT_EQ(a.estagios, (std::vector<TStatusVAZaCTe>{TStatusVAZaCTe::stCTeRecibo, TStatusVAZaCTe::stCTeIdle}));
  }
}

}  // namespace
