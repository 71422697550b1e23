// The component's document operations through its service set: one
// submission end to end against the fake authority over TLS, the others with
// the transmit handler standing in for the send.
#include "cte/ws/servicos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "cte/conhecimentos.h"
#include "cte/support/ws_test_support.h"
#include "dfe/ssl/facade.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/test_pki.h"

namespace {

using namespace cte;
using namespace cte_ws_test;
namespace fs = std::filesystem;

// Turns an outcome into text, so that one comparison covers both cases: a call that raises nothing
// gives "(nada)", which differs from the messages expected here.
std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nada)";
}

// The component with a transmit handler that answers from a list.
struct Ambiente {
  // Declared before the component so that it is destroyed after it.
  TempDir dir;
  TVAZaCTe comp;
  std::vector<std::string> enviados;
  std::vector<std::string> acoes;
  std::vector<std::string> respostas;  // one per call; the last one repeats

  explicit Ambiente(TVersaoCTe versao = TVersaoCTe::ve400) {
    // The address only fills in the configuration, because the handler below takes the place of
    // the send.
    Configurar(comp, dir.path, versao, "https://127.0.0.1:9");
    auto& params = comp.Configuracoes().WebServices().Params;
    for (const char* s : {"RecepcaoEvento", "CTeConsultaProtocolo", "CTeInutilizacao"})
      for (const char* v : {"_3.00=", "_4.00="})
        params.insert(params.begin() + 1, std::string(s) + v + "https://127.0.0.1:9/ws/" + s);
    comp.Configuracoes().WebServices().AguardarConsultaRet = 0;
    comp.Configuracoes().Arquivos().PathEvento = dir.path + "/evento";
    // The handler captures this, so an Ambiente has to stay where it was built and must not be
    // copied or moved.
    comp.OnTransmit = [this](const std::string& Dados, const std::string&, const std::string& SoapAction,
                             const std::string&, std::string& Resposta, int& HTTPResultCode, int& InternalErrorCode) {
      // Taken before the message is recorded, so the first call has index 0.
      const size_t n = enviados.size();
      enviados.push_back(Dados);
      acoes.push_back(SoapAction);
      // With two answers, calls 0, 1 and 2 get answers 0, 1 and 1. The empty list is handled
      // apart, because size() - 1 would wrap around.
      Resposta = respostas.empty() ? std::string() : respostas[std::min(n, respostas.size() - 1)];
      // The transport always succeeds, so a failure in these tests comes from the component's own
      // checks or from the answer's content.
      HTTPResultCode = 200;
      InternalErrorCode = 0;
    };
    // Receipt polling goes on without real pauses.
    comp.WebServices().Retorno().Aguardar = [](uint32_t) {};
  }

  // The document is filled in but neither generated nor signed; a test that needs its XML calls
  // GerarXML or Assinar itself.
  Conhecimento& Documento() {
    auto& c = comp.Conhecimentos().Add();
    cte_test::PreencherCTeRodo(c.CTe());
    return c;
  }
};

// Event type and sequence are fixed, so this answers a first cancellation. nProt is used twice, in
// the Id and as the protocol.
std::string RespostaEvento(const std::string& chave, int cStat, const std::string& nProt) {
  return Envelope("cteRecepcaoEventoResult",
                  "<retEventoCTe versao=\"4.00\" xmlns=\"" + Ns() + "\"><infEvento Id=\"ID" + nProt +
                      "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic><cOrgao>35</cOrgao><cStat>" +
                      std::to_string(cStat) + "</cStat><xMotivo>Motivo " + std::to_string(cStat) +
                      "</xMotivo><chCTe>" + chave +
                      "</chCTe><tpEvento>110111</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>1</nSeqEvento>"
                      "<dhRegEvento>2026-12-16T10:31:05-03:00</dhRegEvento><nProt>" + nProt +
                      "</nProt></infEvento></retEventoCTe>");
}

// Carries no protocol, so it gives a status without authorising any document.
std::string RespostaConsulta(int cStat) {
  return Envelope("cteConsultaCTResult", "<retConsSitCTe versao=\"4.00\" xmlns=\"" + Ns() +
                                             "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic><cStat>" +
                                             std::to_string(cStat) + "</cStat><xMotivo>Situacao " +
                                             std::to_string(cStat) + "</xMotivo><cUF>35</cUF></retConsSitCTe>");
}

// A cancellation queued for `chave`, ready apart from what the component fills in.
evento::TInfEvento& Cancelamento(TVAZaCTe& comp, const std::string& chave = "") {
  // The reference points into the component's queue, which lets a test read back what sending
  // filled in.
  auto& ev = comp.EventoCTe().Evento.New().InfEvento;
  // Left empty, the key has to come from the loaded document.
  ev.chCTe = chave;
  ev.dhEvento = pu::EncodeDateTime(2026, 12, 16, 10, 30, 0);
  ev.tpEvento = dfe::TpcnTpEvento::teCancelamento;
  ev.detEvento.xJust = "Erro de digitacao no valor do frete";
  return ev;
}

// ---- Submission ------------------------------------------------------------------------------------

TEST(EnviarCTe, LimitesDoLote) {
  struct Caso {
    int documentos;
    bool sincrono;
    std::string mensagem;
  };
  // The counts sit just past each limit: 0, then 2 where one is allowed, then 51 where fifty are.
  const Caso casos[] = {
      {0, true, "ERRO: Nenhum CT-e adicionado ao Lote"},
      {2, true, "ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: 2"},
      {51, false, "ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: 51"},
  };
  for (const auto& c : casos) {
    Ambiente a;
    // The documents stay blank, since the count is refused before their content matters.
    for (int i = 0; i < c.documentos; ++i) a.comp.Conhecimentos().Add();
    // The limit follows the mode asked for and not the layout: this component is at 4.00, yet
    // asking for asynchronous gives the limit of 50.
    EXPECT_EQ(Mensagem([&] { a.comp.Enviar(int64_t{1}, false, c.sincrono); }), c.mensagem);
    EXPECT_TRUE(a.enviados.empty());
  }
}

TEST(EnviarCTe, FimAFimNaAutoridadeFicticia) {
  // This test does not use a fixture that clears the proxies, so it does so itself.
  for (const char* v : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) unsetenv(v);
  TempDir dir;
  fs::create_directories(dir.path + "/pki");
  const auto pki = test_support::TTestPki::Make(dir.path + "/pki", "server-only");
  fs::create_directories(dir.path + "/answers");
  const std::string arqResposta = dir.path + "/answers/CTeRecepcaoSincV4_cteRecepcao.xml";
  dir.Write("answers/CTeRecepcaoSincV4_cteRecepcao.xml", "-");  // written once the digest is known

  test_support::TFakeAuthorityOptions o;
  o.WorkFolder = dir.path + "/fake";
  fs::create_directories(o.WorkFolder);
  o.ServerCert = pki.ServerCert;
  o.ServerKey = pki.ServerKey;
  o.ClientCA = dunel::test::PkiFile("ca.pem");
  o.Answers = dir.path + "/answers";
  o.MaxSeconds = 40;
  o.MaxRequests = 5;
  // Started after the placeholder answer exists and before the component, which needs its URL.
  // Being declared earlier, it also outlives the component.
  test_support::TFakeAuthority fake(o);

  TVAZaCTe comp;
  Configurar(comp, dir.path, TVersaoCTe::ve400, fake.BaseURL());
  comp.SSL().CABundle = pki.CA;
  auto& c = comp.Conhecimentos().Add();
  cte_test::PreencherCTeRodo(c.CTe());
  // The digest the authority seals is that of the document as it will be sent.
  comp.Conhecimentos().Assinar();
  std::ofstream(arqResposta, std::ios::binary | std::ios::trunc)
      << Envelope("cteRecepcaoResult",
                  RetSincrono("retCTe", 100, "Autorizado o uso do CT-e",
                              ProtCTe("4.00", c.NumID(), 100, "Autorizado o uso do CT-e", c.CTe().signature.DigestValue)));

  // Asynchronous asked, synchronous at 4.00; printing asked with no printer linked.
  ASSERT_TRUE(comp.Enviar(int64_t{1}, true, false)) << comp.WebServices().Enviar().Msg();
  EXPECT_TRUE(c.Confirmado());
  EXPECT_EQ(comp.WebServices().Enviar().Protocolo, "135260000012345");
  // Even though asynchronous was asked for, one request is enough: a batch would have needed a
  // receipt query as well.
  ASSERT_EQ(fake.Requests().size(), 1u);

  const std::string nome = c.CalcularNomeArquivoCompleto();
  // Compared with the fixed key rather than with NumID(), so the calculation of the key is checked
  // as well.
  EXPECT_EQ(pu::ExtractFileName(nome), std::string(cte_test::kChaveRodo) + "-cte.xml");
  auto gravado = pu::ReadFileBytes(nome);
  ASSERT_TRUE(gravado.has_value()) << nome;
  std::string saida;
  EXPECT_TRUE(ValidarXSD(*gravado, "procCTe_v4.00.xsd", saida)) << saida;
  // Verifying the saved file shows that wrapping the document with its protocol left the signed
  // part unchanged.
  EXPECT_TRUE(VerificarAssinatura(*gravado, "infCte", saida)) << saida;
}

// A document of layout 3.00 as a batch carries it; signing is not the point here.
void Lote(Conhecimento& c) {
  c.CTe().ide.cUF = 35;
  c.CTe().infCTe.versao = 3.00;
  // The text is handed over ready made, without key or signature, so tests built on it can check
  // the batch traffic but not the confirmation of a document.
  c.SetXMLOriginal("<CTe xmlns=\"" + Ns() + "\"><infCte versao=\"3.00\"/></CTe>");
}

// Counts what the component asks of its printer.
class TDACTEContador : public TVAZaCTeDACTEClass {
public:
  dfe::TpcnTipoImpressao GetTipoDACTE() const override { return dfe::TpcnTipoImpressao::tiRetrato; }
  std::string GetPathPDF() const override { return {}; }
  std::string GetArquivoPDF() const override { return {}; }
  // A null document is recorded as "lista", which tells a request for the whole list from one for
  // a single document.
  void ImprimirDACTe(TCTe* c) override { impressos.push_back(c ? c->infCTe.Id : "lista"); }
  // The remaining print calls leave no record, so impressos reflects ImprimirDACTe alone.
  void ImprimirDACTePDF(TCTe*) override {}
  void ImprimirDACTePDF(std::string&, TCTe*) override {}
  void ImprimirEVENTO(TCTe*) override {}
  void ImprimirEVENTOPDF(TCTe*) override {}
  void ImprimirINUTILIZACAO(TCTe*) override {}
  void ImprimirINUTILIZACAOPDF(TCTe*) override {}
  std::vector<std::string> impressos;
};

TEST(EnviarCTe, ModeloCTeOSUsaARecepcaoOSEImprimeOConfirmado) {
  Ambiente a;
  a.comp.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
  TDACTEContador dacte;
  // The component keeps using this local object until it is detached at the end of the test.
  a.comp.SetDACTE(&dacte);
  auto& c = a.comp.Conhecimentos().Add();
  cte_test::PreencherCTeRodo(c.CTe());
  cte_test::OSPassageiros(c.CTe());
  a.comp.Conhecimentos().Assinar();
  // Built after signing, for the digest that goes into the protocol.
  a.respostas = {Envelope("cteRecepcaoOSResult",
                          RetSincrono("retCTeOS", 100, "Autorizado o uso do CT-e",
                                      ProtCTe("4.00", c.NumID(), 100, "Autorizado o uso do CT-e",
                                              c.CTe().signature.DigestValue)))};
  ASSERT_TRUE(a.comp.Enviar(int64_t{1}, true, false)) << a.comp.WebServices().Enviar().Msg();
  ASSERT_EQ(a.acoes.size(), 1u);
  // The SOAP action shows which service was chosen: the configured model led to the CT-e OS
  // reception.
  EXPECT_NE(a.acoes[0].find("CTeRecepcaoOSV4"), std::string::npos) << a.acoes[0];
  EXPECT_TRUE(c.Confirmado());
  // Exactly one print, asked for by document. A request for the whole list would have recorded
  // "lista" instead.
  EXPECT_EQ(dacte.impressos, std::vector<std::string>{c.CTe().infCTe.Id});
  // The printer is destroyed before the component, being declared after it, so the component must
  // let go of the pointer first.
  a.comp.SetDACTE(nullptr);
}

TEST(EnviarCTe, LoteAbaixoDe400ConsultaORecibo) {
  const std::string recibo = "351000000012345";
  // Every answer carries a receipt number whatever its code, so the code alone has to decide
  // whether the receipt is queried.
  auto lote = [&](int cStat) {
    return Envelope("cteRecepcaoLoteResult",
                    "<retEnviCte versao=\"3.00\" xmlns=\"" + Ns() + "\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                    "<verAplic>SP-CTe-2026</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>Lote " +
                    std::to_string(cStat) + "</xMotivo><infRec><nRec>" + recibo +
                    "</nRec><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto><tMed>1</tMed></infRec></retEnviCte>");
  };
  const std::string processado =
      Envelope("cteRetRecepcaoResult", "<retConsReciCTe versao=\"3.00\" xmlns=\"" + Ns() +
                                           "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic><nRec>" + recibo +
                                           "</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
                                           "<cUF>35</cUF></retConsReciCTe>");
  {
    Ambiente a(TVersaoCTe::ve300);
    Lote(a.comp.Conhecimentos().Add());
    // Served in call order: the batch gets 103, the receipt query gets 104.
    a.respostas = {lote(103), processado};
    // No document ends confirmed: the receipt's answer is the failure raised.
    EXPECT_EQ(Mensagem([&] { a.comp.WebServices().Envia(int64_t{7}, false); }),
              a.comp.WebServices().Retorno().Msg());
    ASSERT_EQ(a.enviados.size(), 2u);
    EXPECT_NE(a.enviados[1].find("<nRec>" + recibo + "</nRec>"), std::string::npos);
    // Stays at the batch's 104, since the answer holds no protocol whose code could take its
    // place.
    EXPECT_EQ(a.comp.WebServices().Retorno().cStat, 104);
  }
  {
    Ambiente a(TVersaoCTe::ve300);
    Lote(a.comp.Conhecimentos().Add());
    a.respostas = {lote(999)};
    EXPECT_EQ(Mensagem([&] { a.comp.WebServices().Envia(int64_t{7}, false); }), "Lote 999");
    // The refused batch ends there. The single answer would have repeated for a receipt query,
    // which would show here as a second message.
    EXPECT_EQ(a.enviados.size(), 1u);
  }
}

TEST(EnviarCTe, InutilizaRecusaCNPJInvalidoSemEnviar) {
  Ambiente a;
  // The CNPJ has 13 digits, one short. The component is at 4.00, yet the message is about the
  // CNPJ, so that check comes before the refusal of voiding at this layout.
  EXPECT_EQ(Mensagem([&] {
              a.comp.WebServices().Inutiliza("1234567800019", "Numeracao pulada por erro do sistema", 26, 57, 1, 10,
                                             12);
            }),
            "CNPJ: 1234567800019, inválido.");
  EXPECT_TRUE(a.enviados.empty());
}

// ---- Events --------------------------------------------------------------------------------------

TEST(EventoCTe, LimitesEChaves) {
  {
    Ambiente a;
    EXPECT_EQ(Mensagem([&] { a.comp.EnviarEvento(1); }), "ERRO: Nenhum Evento adicionado ao Lote");
    // One event over the limit of 20. They have no keys, and the message is still about the count,
    // so the count is checked first.
    for (int i = 0; i < 21; ++i) Cancelamento(a.comp);
    EXPECT_EQ(Mensagem([&] { a.comp.EnviarEvento(1); }),
              "ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21");
    EXPECT_TRUE(a.enviados.empty());
  }
  {
    Ambiente a;
    a.Documento();
    // Number 999 gives a key different from that of the loaded document.
    const std::string outra = cte_test::Chave(57, 999, "12345678000195");
    // The key is given with its CTe prefix and the message shows it without, so the prefix is
    // removed before the lookup.
    Cancelamento(a.comp, "CTe" + outra);
    EXPECT_EQ(Mensagem([&] { a.comp.EnviarEvento(1); }), "Não existe CTe com a chave [" + outra + "] carregado");
    EXPECT_TRUE(a.enviados.empty());
  }
}

TEST(EventoCTe, CancelamentoPreenchidoPeloDocumentoCarregado) {
  Ambiente a;
  auto& doc = a.Documento();
  doc.GerarXML();
  // Gives the document its authorisation protocol, 135240000000001, which the event is expected to
  // take over.
  cte_test::Processado(doc.CTe());
  auto& ev = Cancelamento(a.comp);
  // The authority's protocol for the event ends in 777, distinct from the document's own, so the
  // checks below can tell the two apart.
  a.respostas = {RespostaEvento(doc.NumID(), 135, "135260000000777")};
  ASSERT_TRUE(a.comp.EnviarEvento(1)) << a.comp.WebServices().EnvEvento().Msg();
  EXPECT_EQ(ev.CNPJ, "12345678000195");
  EXPECT_EQ(ev.chCTe, doc.NumID());
  EXPECT_EQ(ev.detEvento.nProt, "135240000000001");
  EXPECT_EQ(ev.nSeqEvento, 1);
  // The protocol came from the document: no situation query was made.
  ASSERT_EQ(a.enviados.size(), 1u);
  EXPECT_NE(a.enviados[0].find("<eventoCTe"), std::string::npos);
  // The event's own registration is kept in RetInfEvento, while detEvento.nProt still holds the
  // protocol being cancelled.
  EXPECT_EQ(a.comp.EventoCTe().Evento.Items(0).RetInfEvento.nProt, "135260000000777");
}

TEST(EventoCTe, ListaVaziaSoNumeraEPoeOAmbiente) {
  Ambiente a;
  const std::string chave = cte_test::Chave(57, 5, "12345678000195");
  auto& ev = Cancelamento(a.comp, chave);
  // With no document loaded there is nothing to take these from, so CNPJ and protocol are given by
  // hand.
  ev.CNPJ = "12345678000195";
  ev.detEvento.nProt = "135260000000001";
  a.respostas = {RespostaEvento(chave, 135, "135260000000778")};
  // An empty list is accepted, whereas a loaded list without the key is refused, as LimitesEChaves
  // shows.
  ASSERT_TRUE(a.comp.EnviarEvento(1));
  EXPECT_EQ(ev.nSeqEvento, 1);
  // The environment comes from the component's configuration, not from the event.
  EXPECT_EQ(ev.tpAmb, dfe::TpcnTipoAmbiente::taHomologacao);
  EXPECT_EQ(ev.chCTe, chave);
}

// Each event goes in a message of its own and counts as registered only by
// the authority's answer to it.
TEST(EventoCTe, VariosEventosUmPorMensagem) {
  Ambiente a;
  const std::string k1 = cte_test::Chave(57, 5, "12345678000195");
  const std::string k2 = cte_test::Chave(57, 6, "12345678000195");
  for (const auto& k : {k1, k2}) {
    auto& ev = Cancelamento(a.comp, k);
    ev.CNPJ = "12345678000195";
    ev.detEvento.nProt = "135260000000001";
  }
  {
    // Answers are matched by position, so the first goes to k1 and the second to k2.
    a.respostas = {RespostaEvento(k1, 135, "135260000000781"), RespostaEvento(k2, 135, "135260000000782")};
    ASSERT_TRUE(a.comp.EnviarEvento(1));
    ASSERT_EQ(a.enviados.size(), 2u);
    EXPECT_NE(a.enviados[0].find(k1), std::string::npos);
    // Together with the next check, this shows that the first message carries k1 without k2.
    EXPECT_EQ(a.enviados[0].find(k2), std::string::npos);
    EXPECT_NE(a.enviados[1].find(k2), std::string::npos);
    auto& eventos = a.comp.EventoCTe().Evento;
    ASSERT_EQ(eventos.Count(), 2);
    EXPECT_EQ(eventos.Items(0).RetInfEvento.nProt, "135260000000781");
    EXPECT_EQ(eventos.Items(1).RetInfEvento.nProt, "135260000000782");
  }
  {
    // The second is refused: it raises and stays unregistered, the queue kept whole.
    a.enviados.clear();
    // Wipes the registrations of the first part, so that a protocol found below can only come from
    // this run.
    for (auto& e : a.comp.EventoCTe().Evento) e.RetInfEvento = {};
    // The handler counts by enviados, which was just emptied, so these answers start from the
    // first again. Without that the index would begin at 2 and both events would get the refusal.
    a.respostas = {RespostaEvento(k1, 135, "135260000000783"), RespostaEvento(k2, 573, "0")};
    EXPECT_EQ(Mensagem([&] { a.comp.EnviarEvento(1); }), "Motivo 573");
    auto& eventos = a.comp.EventoCTe().Evento;
    ASSERT_EQ(eventos.Count(), 2);
    EXPECT_EQ(eventos.Items(0).InfEvento.chCTe, k1);
    // The event accepted before the failure keeps its registration.
    EXPECT_EQ(eventos.Items(0).RetInfEvento.nProt, "135260000000783");
    EXPECT_EQ(eventos.Items(1).InfEvento.chCTe, k2);
    EXPECT_NE(eventos.Items(1).RetInfEvento.cStat, 135);
    // The refusal carried "0" as its protocol, and even that must not be stored.
    EXPECT_TRUE(eventos.Items(1).RetInfEvento.nProt.empty());
  }
}

// ---- Situation query and cancellation ---------------------------------------------------------------

TEST(ConsultarCTe, ResultadoSegueOStatusDaResposta) {
  Ambiente a;
  // Nothing loaded and no key given: refused before any query.
  EXPECT_EQ(Mensagem([&] { a.comp.Consultar(); }), "ERRO: Nenhum CT-e ou Chave Informada!");
  a.Documento().GerarXML();
  a.respostas = {RespostaConsulta(217)};
  // The key's own query empties the list, even when it fails.
  EXPECT_FALSE(a.comp.Consultar(cte_test::kChaveRodo));
  EXPECT_EQ(a.comp.Conhecimentos().Count(), 0);
  EXPECT_EQ(a.comp.WebServices().Consulta().cStat, 217);

  // The query by key emptied the list, so a document is loaded again.
  a.Documento().GerarXML();
  a.respostas = {RespostaConsulta(217)};
  EXPECT_FALSE(a.comp.Consultar());
  // Without a key the query works from the loaded documents, and a failure leaves them in place.
  EXPECT_EQ(a.comp.Conhecimentos().Count(), 1);
}

TEST(ConsultarCTe, CancelamentoLevantaAMensagemDaConsulta) {
  Ambiente a;
  EXPECT_EQ(Mensagem([&] { a.comp.Cancelamento("Erro de digitacao no valor do frete"); }),
            "ERRO: Nenhum CT-e Informado!");
  a.Documento().GerarXML();
  a.respostas = {RespostaConsulta(217)};
  // Mensagem would lose the exception's class, which matters here. Handlers are tried in order, so
  // the component's own class is caught and reported before the more general handler can accept
  // it.
  try {
    a.comp.Cancelamento("Erro de digitacao no valor do frete");
    ADD_FAILURE() << "nada levantado";
  } catch (const EVAZaCTeException&) {
    ADD_FAILURE() << "a classe do componente";
  } catch (const dfe::EVAZaDFeException& e) {
    EXPECT_EQ(std::string(e.what()), a.comp.WebServices().Consulta().Msg());
  }
  // The one message is the situation query; its failure stops the cancellation before an event is
  // queued or sent.
  EXPECT_EQ(a.enviados.size(), 1u);
  EXPECT_EQ(a.comp.EventoCTe().Evento.Count(), 0);
}

}  // namespace
