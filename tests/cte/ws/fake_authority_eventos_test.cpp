// End to end against the fake authority over TLS with the company's client
// certificate: cancellation and correction letter, the situation query of an
// authorised, a cancelled and an unknown CT-e, and the number voiding, refused
// at layout 4.00 and signed at 3.00. What the authority received and what was
// kept are judged by xmllint and xmlsec1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "cte/model/inut.h"
#include "cte/ws/consulta.h"
#include "cte/ws/evento.h"
#include "cte/ws/inutilizacao.h"
#include "cte/support/ws_servicos_test_support.h"
#include "dfe/ssl/facade.h"
#include "platform/util/files/files.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/test_pki.h"
#include "support/pki/pki.h"

namespace {

using namespace cte;
using namespace cte_ws_servicos_test;
using dfe::TpcnTpEvento;
using test_support::TFakeAuthority;
namespace fs = std::filesystem;

// Each test gets its own server, started by SetUp once the certificates and answer files are in
// place. Componente builds a component that points at it, Responder replaces the file for one
// action, and Executar then makes a real connection. Responder must therefore run before the call
// it serves, while Requests is read afterwards. The server lives for the whole test, so its list
// grows from case to case, whereas each case has its own component and output folder.
class AutoridadeFicticiaEventosCTe : public ::testing::Test {
protected:
  void SetUp() override {
    // With a proxy set, the connection to the local server could be routed elsewhere. The
    // variables are removed for the whole process, so later tests do not see them either.
    for (const char* v : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) unsetenv(v);
    fs::create_directories(dir.path + "/pki");
    pki = test_support::TTestPki::Make(dir.path + "/pki", "server-only");
    respostas = dir.path + "/answers";
    fs::create_directories(respostas);
    // The fake knows the answers present when it starts; each test fills its own before the call.
    for (const char* chave : {"CTeRecepcaoEventoV4_cteRecepcaoEvento", "CTeConsultaV4_cteConsultaCT",
                              "CteInutilizacao_cteInutilizacaoCT"})
      dir.Write(std::string("answers/") + chave + ".xml", "-");
    test_support::TFakeAuthorityOptions o;
    o.WorkFolder = dir.path + "/fake";
    fs::create_directories(o.WorkFolder);
    o.ServerCert = pki.ServerCert;
    o.ServerKey = pki.ServerKey;
    // Two chains are in use: the server presents a certificate made for this test, while the
    // client's is checked against the fixed test CA that also serves to verify the signatures.
    o.ClientCA = dunel::test::PkiFile("ca.pem");
    o.Answers = respostas;
    o.MaxSeconds = 60;
    // No test here sends more than three requests, so this limit is not reached.
    o.MaxRequests = 20;
    fake = std::make_unique<TFakeAuthority>(o);
  }

  // A component as the data module configures it, every service on the fake server.
  std::unique_ptr<TVAZaCTe> Componente(TVersaoCTe versao, const std::string& pasta) {
    cte::RegistrarEventosCTe();
    auto comp = std::make_unique<TVAZaCTe>();
    Configurar(*comp, pasta, versao, fake->BaseURL());
    auto& conf = comp->Configuracoes();
    // Configurar has just filled in a shorter table without the event, query and voiding services,
    // so this assignment has to come after it.
    conf.WebServices().Params = TabelaCompleta(fake->BaseURL());
    conf.Arquivos().PathEvento = pasta + "/evento";
    conf.Arquivos().PathInu = pasta + "/inu";
    conf.Arquivos().Salvar = true;
    // The server's certificate comes from the CA made in SetUp, so the component has to be given
    // that CA to be able to verify it.
    comp->SSL().CABundle = pki.CA;
    return comp;
  }

  // The answer the fake gives to one SOAP action (service name and operation).
  void Responder(const std::string& servico, const std::string& operacao, const std::string& envelope) {
    // The name must be one of those SetUp created. Truncating drops the previous answer, and the
    // temporary stream is closed at the end of the statement, so the file is complete before the
    // next call.
    std::ofstream(respostas + "/" + servico + "_" + operacao + ".xml", std::ios::binary | std::ios::trunc) << envelope;
  }

  // Members are destroyed in reverse order: the server goes first, while the folder it works in
  // still exists, and the folder goes last.
  test_support::TempDir dir;
  test_support::TTestPki pki;
  std::string respostas;
  std::unique_ptr<TFakeAuthority> fake;
};

bool Verifica(const std::string& xml, const std::string& elemento, std::string& saida) {
  return VerificarAssinatura(xml, elemento, saida);
}

TEST_F(AutoridadeFicticiaEventosCTe, CancelamentoECartaDeCorrecaoRegistrados) {
  const std::string chave = cte_test::kChaveRodo;
  struct Caso {
    TpcnTpEvento tipo;
    const char* codigo;
    const char* detalhe;
  };
  const Caso casos[] = {{TpcnTpEvento::teCancelamento, "110111", "evCancCTe"},
                        {TpcnTpEvento::teCCe, "110110", "evCCeCTe"}};
  // Counts requests across the cases, since both use the same server: its list must hold one entry
  // after the cancellation and two after the letter.
  size_t pedidos = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.codigo);
    // Each event type has its own folder, so the files of one case cannot be taken for those of
    // the other.
    auto comp = Componente(TVersaoCTe::ve400, dir.path + "/" + caso.codigo);
    auto& ev = comp->EventoCTe().Evento.New().InfEvento;
    ev.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
    ev.CNPJ = "12345678000195";
    ev.chCTe = chave;
    ev.dhEvento = pu::EncodeDateTime(2026, 12, 16, 10, 59, 0);
    ev.tpEvento = caso.tipo;
    ev.nSeqEvento = 1;
    if (caso.tipo == TpcnTpEvento::teCancelamento) {
      ev.detEvento.nProt = "135260000012345";
      ev.detEvento.xJust = "Servico nao foi prestado";
    } else {
      ev.detEvento.SetxCondUso("");
      auto& c = ev.detEvento.infCorrecao.New();
      c.grupoAlterado = "compl";
      c.campoAlterado = "xObs";
      c.valorAlterado = "Entrega no periodo da tarde";
    }
    // The answer repeats the key and type of the event just queued. An answer for another key
    // would not count as registered, and Executar would return false.
    Responder("CTeRecepcaoEventoV4", "cteRecepcaoEvento",
              Envelope("cteRecepcaoEventoResult", RetEvento(chave, 135, caso.codigo)));

    TCTeEnvEvento s(*comp, comp->EventoCTe());
    s.idLote = 1;
    ASSERT_TRUE(s.Executar()) << s.Msg();

    const auto& ret = comp->EventoCTe().Evento.Items(0).RetInfEvento;
    EXPECT_EQ(ret.nProt, "135260000000999");
    EXPECT_EQ(pu::ExtractFileName(ret.NomeArquivo), std::string(caso.codigo) + chave + "001-procEventoCTe.xml");
    const auto gravado = pu::ReadFileBytes(ret.NomeArquivo);
    ASSERT_TRUE(gravado.has_value()) << ret.NomeArquivo;
    std::string saida;
    EXPECT_TRUE(ValidarXSD(*gravado, "procEventoCTe_v4.00.xsd", saida)) << saida;
    // The kept file wraps the event together with the answer, so verifying it shows that the
    // signed part was not altered on the way.
    EXPECT_TRUE(Verifica(*gravado, "infEvento", saida)) << saida;

    // What the authority got: one signed event over TLS from the company's certificate.
    const auto recebidos = fake->Requests();
    ASSERT_EQ(recebidos.size(), ++pedidos);
    const std::string evento = Corpo(recebidos.back().Body, "eventoCTe");
    EXPECT_TRUE(ValidarXSD(evento, "eventoCTe_v4.00.xsd", saida)) << saida;
    EXPECT_TRUE(Verifica(evento, "infEvento", saida)) << saida;
    EXPECT_NE(evento.find(std::string("<") + caso.detalhe + ">"), std::string::npos);
    // The CNPJ is looked for in Meta because the body contains it anyway, as the event's author,
    // and would prove nothing about the certificate.
    EXPECT_NE(recebidos.back().Meta.find("12345678000195"), std::string::npos) << recebidos.back().Meta;
  }
}

TEST_F(AutoridadeFicticiaEventosCTe, ConsultaReparaAutorizadoECanceladoENaoMexeNoDesconhecido) {
  // reparado is also the result expected from Executar, because here the answers that succeed are
  // exactly those that repair. protocoloEsperado shows which number wins: for the cancelled CT-e
  // it is the cancellation's 135260000000777, not the authorisation's 135260000012345.
  struct Caso {
    const char* nome;
    int cStat;
    bool protocolo, cancelamento, reparado;
    const char* protocoloEsperado;
  };
  const Caso casos[] = {
      {"autorizado", 100, true, false, true, "135260000012345"},
      {"cancelado", 101, true, true, true, "135260000000777"},
      {"não consta", 217, false, false, false, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The status names the folder, so the cases write to /100, /101 and /217 and the file expected
    // to be absent cannot come from an earlier case.
    const std::string pasta = dir.path + "/" + std::to_string(caso.cStat);
    auto comp = Componente(TVersaoCTe::ve400, pasta);
    auto& doc = DocumentoAssinado(*comp);
    const std::string assinado = doc.XMLOriginal();
    std::string resto;
    // The digest has to be the one of the document just signed, so the answer can only be built
    // after DocumentoAssinado.
    if (caso.protocolo) resto += ProtCTe("4.00", doc.NumID(), 100, "Autorizado o uso do CT-e", doc.CTe().signature.DigestValue);
    if (caso.cancelamento) resto += ProcEventoCancelamento(doc.NumID(), "135260000000777");
    Responder("CTeConsultaV4", "cteConsultaCT",
              Envelope("cteConsultaCTResult", RetConsSit(caso.cStat, "Situacao do CT-e", resto)));

    TCTeConsulta c(*comp, comp->Conhecimentos());
    c.SetCTeChave(doc.NumID());
    EXPECT_EQ(c.Executar(), caso.reparado);
    EXPECT_EQ(c.Protocolo, caso.protocoloEsperado);

    // The same path serves both outcomes: the repaired document must be there, and for the unknown
    // one nothing may be.
    const std::string arquivo = doc.CalcularNomeArquivoCompleto();
    std::string saida;
    if (caso.reparado) {
      EXPECT_EQ(doc.CTe().procCTe.cStat, 100);
      const auto gravado = pu::ReadFileBytes(arquivo);
      ASSERT_TRUE(gravado.has_value()) << arquivo;
      EXPECT_EQ(pu::ExtractFileName(arquivo), doc.NumID() + "-cte.xml");
      EXPECT_TRUE(ValidarXSD(*gravado, "procCTe_v4.00.xsd", saida)) << saida;
      // The signature must still verify after the document has been joined to its protocol, which
      // fails if the repair changes the signed content.
      EXPECT_TRUE(Verifica(*gravado, "infCte", saida)) << saida;
    } else {
      EXPECT_EQ(doc.XMLOriginal(), assinado);
      // The status stays at zero, so nothing from the answer was copied into the protocol fields.
      EXPECT_EQ(doc.CTe().procCTe.cStat, 0);
      EXPECT_FALSE(fs::exists(arquivo));
    }
    const std::string pedido = Corpo(fake->Requests().back().Body, "consSitCTe");
    EXPECT_TRUE(ValidarXSD(pedido, "consSitCTe_v4.00.xsd", saida)) << saida;
  }
}

TEST_F(AutoridadeFicticiaEventosCTe, InutilizacaoRecusadaEm400EAssinadaEm300) {
  // Both versions are given the same data, so the different outcome can only come from the layout.
  auto preencher = [](TCTeInutilizacao& s) {
    s.CNPJ = "12345678000195";
    s.Modelo = 57;
    s.Serie = 1;
    s.Ano = 2026;
    s.NumeroInicial = 10;
    s.NumeroFinal = 15;
    s.SetJustificativa("Numeracao pulada por falha no sistema");
  };
  {
    auto comp = Componente(TVersaoCTe::ve400, dir.path + "/v4");
    TCTeInutilizacao s(*comp);
    preencher(s);
    try {
      s.Executar();
      // ADD_FAILURE lets the test go on, unlike FAIL, so the check that nothing was sent runs in
      // either case.
      ADD_FAILURE() << "a 4.00 aceitou a inutilização";
    } catch (const EVAZaCTeException& e) {
      EXPECT_STREQ(e.what(), "A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado.");
    }
    // The refusal comes before any connection: the server has seen no request at all.
    EXPECT_TRUE(fake->Requests().empty());
  }

  auto comp = Componente(TVersaoCTe::ve300, dir.path + "/v3");
  // The answer mirrors the data of preencher, with the year 2026 as 26 and the range from 10 to
  // 15, and adds the protocol number.
  Responder("CteInutilizacao", "cteInutilizacaoCT",
            Envelope("cteInutilizacaoCTResult",
                     "<retInutCTe versao=\"3.00\" xmlns=\"" + Ns() + "\"><infInut Id=\"ID135260000000321\">"
                     "<tpAmb>2</tpAmb><verAplic>SP-1</verAplic><cStat>102</cStat><xMotivo>Inutilizacao de numero "
                     "homologado</xMotivo><cUF>35</cUF><ano>26</ano><CNPJ>12345678000195</CNPJ><mod>57</mod>"
                     "<serie>1</serie><nCTIni>10</nCTIni><nCTFin>15</nCTFin><dhRecbto>2026-12-16T10:31:02-03:00"
                     "</dhRecbto><nProt>135260000000321</nProt></infInut></retInutCTe>"));
  TCTeInutilizacao s(*comp);
  preencher(s);
  ASSERT_TRUE(s.Executar()) << s.Msg();
  EXPECT_EQ(s.Protocolo, "135260000000321");

  const auto recebidos = fake->Requests();
  ASSERT_EQ(recebidos.size(), 1u);
  EXPECT_NE(recebidos[0].Body.find("<soap12:Header><cteCabecMsg"), std::string::npos) << "a header below 4.00";
  const std::string pedido = Corpo(recebidos[0].Body, "inutCTe");
  std::string saida;
  EXPECT_TRUE(Verifica(pedido, "infInut", saida)) << saida << pedido;
  // Only the 4.00 schema ships; the 3.00 request has its shape under another version number.
  EXPECT_TRUE(ValidarXSD(pu::ReplaceFirst(pedido, "versao=\"3.00\"", "versao=\"4.00\""), "inutCTe_v4.00.xsd", saida))
      << saida;

  // Only the digits of the identifier go into the file name, so its letters are dropped.
  EXPECT_EQ(pu::ExtractFileName(s.NomeArquivo), pu::OnlyNumber(s.ID) + "-procInutCTe.xml");
  // Reading the file back shows that it holds both halves: the identifier comes from the request,
  // the protocol number and the final number 15 from the answer.
  TinutCTe lido;
  ASSERT_TRUE(lido.LerXML(s.NomeArquivo));
  EXPECT_EQ(lido.ID, s.ID);
  EXPECT_EQ(lido.RetInutCTe.nProt, "135260000000321");
  EXPECT_EQ(lido.RetInutCTe.nCTFin, 15);
}

}  // namespace
