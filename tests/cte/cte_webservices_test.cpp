// The CT-e services with the component's transmit handler standing in for
// the HTTPS send: what each one puts in the envelope and how it reads the
// authority's answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "cte/cte_conhecimentos.h"
#include "cte/cte_webservices.h"
#include "cte_ws_test_support.h"
#include "dfe/ssl.h"
#include "platform/util/files.h"

namespace {

using namespace cte;
using namespace cte_ws_test;
namespace fs = std::filesystem;

// Wires a component to in-memory recorders, so a test can queue answers, run a service and then
// inspect what was sent, logged and signalled. The handlers capture `this`, so an instance must
// stay where it was built and not be copied or moved.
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
      // Taken before the push, so it is the zero-based number of this call. With two answers
      // queued, calls 0, 1 and 2 receive answers 0, 1 and 1; with none queued the answer is an
      // empty text.
      const size_t n = enviados.size();
      enviados.push_back(Dados);
      acoes.push_back(SoapAction);
      Resposta = respostas.empty() ? std::string() : respostas[std::min(n, respostas.size() - 1)];
      // 200 together with internal error 0 reports a successful transmission, so the service goes
      // on to read `Resposta`.
      HTTPResultCode = 200;
      InternalErrorCode = 0;
    };
    comp.OnGerarLog = [this](const std::string& l, bool&) { log.push_back(l); };
    // Stores the status the component has at the moment of each notification, which gives the
    // tests the sequence of stages.
    comp.OnStatusChange = [this](dfe::ZEVIrAZa&) { estagios.push_back(comp.Status()); };
  }
  // Compares whole log entries, not parts of them, so the expected text must match down to spaces
  // and line ends.
  bool Logou(const std::string& texto) const { return std::find(log.begin(), log.end(), texto) != log.end(); }
};

// ---- Status ------------------------------------------------------------------------------------------

TEST(StatusServicoCTe, EnvelopePorLayoutERespostaPorStatus) {
  // The status code decides the result: 107 and 113 give true, 108 gives false. The 3.00 row also
  // checks the other spelling of the root element, "Cte" instead of "CTe".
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
    // A new environment per case keeps the recorders empty, which the check for exactly one
    // envelope depends on.
    Ambiente a(caso.versao);
    const std::string v = caso.versao == TVersaoCTe::ve400 ? "4.00" : "3.00";
    // The reason is written with numeric character references, so `&#231;` has to come back as "ç"
    // in the UTF-8 text compared below.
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
    // The sequence is the same for 108, where `Executar` returns false: a refused status still
    // brings the component back to idle.
    EXPECT_EQ(a.estagios, (std::vector<TStatusVAZaCTe>{TStatusVAZaCTe::stCTeStatusServico, TStatusVAZaCTe::stCTeIdle}));

    // Fatal because the lines below index the first envelope and action.
    ASSERT_EQ(a.enviados.size(), 1u);
    const std::string& env = a.enviados[0];
    std::string saida;
    if (caso.versao == TVersaoCTe::ve400) {
      // Layout 4.00 sends no SOAP header; the state code goes in the message body instead, as
      // `cUF`.
      EXPECT_EQ(env.find(":Header"), std::string::npos) << env;
      EXPECT_EQ(a.acoes[0], "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT");
      EXPECT_EQ(s.DadosMsg(), "<consStatServCTe xmlns=\"" + Ns() +
                                  "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ>"
                                  "</consStatServCTe>");
      EXPECT_TRUE(ValidarXSD(s.DadosMsg(), "consStatServCTe_v4.00.xsd", saida)) << saida;
    } else {
      // In layout 3.00 the state code and the data version travel in the SOAP header, and the body
      // compared below has no `cUF`.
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
  // With this flag on, the average time in the answer sets the wait before a query: `tMed` 3
  // becomes 3000 in `AguardarConsultaRet`.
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
  // The log shows values converted for reading: state 35 appears as SP, and
  // 2026-12-16T10:00:00-03:00 as 16/12/2026 10:00:00. The answer has no return time and no remark,
  // so those two labels stay with nothing after them.
  EXPECT_TRUE(a.Logou("Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SP-CTe-2026 \r\n"
                      "Status Código: 107\r\nStatus Descrição: Servico em Operacao\r\nUF: SP\r\n"
                      "Recebimento: 16/12/2026 10:00:00\r\nTempo Médio: 3\r\nRetorno: \r\nObservação: \r\n"))
      << (a.log.empty() ? "" : a.log.back());
}

TEST(StatusServicoCTe, FalhaDeTransmissaoLevaOTextoDoServicoEVoltaAoOcioso) {
  Ambiente a;
  // Replaces the recording handler from the constructor with one that reports a failed send: HTTP
  // code 0 and a non-zero internal error.
  a.comp.OnTransmit = [](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&, int& http, int& interno) {
    http = 0;
    interno = 7;
  };
  TCTeStatusServico s(a.comp);
  try {
    s.Executar();
    // Reached only if `Executar` returns. `FAIL` then records the failure and leaves the test, so
    // the status check at the end is skipped.
    FAIL() << "no exception";
  } catch (const dfe::EVAZaDFeException& e) {
    // Checks just the beginning of the message, which names the service and says it is inactive;
    // what follows is not compared.
    EXPECT_EQ(std::string(e.what()).rfind("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente "
                                          "novamente.\r\n",
                                          0),
              0u)
        << e.what();
  }
  // The exception must not leave the component in the status stage.
  EXPECT_EQ(a.comp.Status(), TStatusVAZaCTe::stCTeIdle);
}

}  // namespace
