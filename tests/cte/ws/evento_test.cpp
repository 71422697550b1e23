// The event service with the transmit handler standing in for the authority:
// the envelope of its own, the signed event and its detail checked by the
// published schemas, and which answers register which queued event.
#include <gtest/gtest.h>

#include <filesystem>

#include "cte/ws/evento.h"
#include "cte/support/evento_test_support.h"
#include "cte/support/ws_servicos_test_support.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"

namespace {

using namespace cte;
using namespace cte_ws_servicos_test;
using dfe::TpcnTpEvento;
namespace fs = std::filesystem;

// Events are queued in the component and sent by TCTeEnvEvento, and the authority's result is read
// back from RetInfEvento of the queued item. Cancelamento queues a complete event and returns a
// reference to it, so a test changes only the field it is about; CartaCorrecao builds on it, and
// Resposta shapes the answer. The queue and the answer must both be filled before Executar. kChave
// is the key used on both sides, so an answer matches its event unless a test passes another key.
const std::string kChave = cte_test::kChaveRodo;

// Each call appends another event to the queue. The reference returned is to the queued event
// itself, so changes made through it are what gets sent.
evento::TInfEvento& Cancelamento(TVAZaCTe& comp, const std::string& chave = kChave) {
  auto& ev = comp.EventoCTe().Evento.New().InfEvento;
  ev.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  ev.CNPJ = "12345678000195";
  ev.chCTe = chave;
  ev.dhEvento = pu::EncodeDateTime(2026, 12, 16, 10, 59, 0);
  ev.tpEvento = TpcnTpEvento::teCancelamento;
  ev.nSeqEvento = 1;
  ev.detEvento.nProt = "135260000012345";
  ev.detEvento.xJust = "Servico nao foi prestado";
  return ev;
}

// Starts from a cancellation, so its protocol number and justification stay filled in. The type
// decides which detail is written, and the schema check on evCCeCTe would reject those leftovers.
evento::TInfEvento& CartaCorrecao(TVAZaCTe& comp) {
  auto& ev = Cancelamento(comp);
  ev.tpEvento = TpcnTpEvento::teCCe;
  ev.detEvento.SetxCondUso("");
  for (const char* campo : {"xObs", "xCaracAd"}) {
    auto& c = ev.detEvento.infCorrecao.New();
    c.grupoAlterado = "compl";
    c.campoAlterado = campo;
    c.valorAlterado = "Texto corrigido";
  }
  return ev;
}

std::string Resposta(const std::string& chave, int cStat, const std::string& tpEvento) {
  return Envelope("cteRecepcaoEventoResult", RetEvento(chave, cStat, tpEvento));
}

TEST(EventoCTe, CancelamentoRegistradoGuardaOEventoProcessado) {
  Ambiente a;
  a.comp.Configuracoes().Arquivos().Salvar = true;
  // The ampersand has to be escaped on its way out and must still be escaped in the file that is
  // kept.
  Cancelamento(a.comp).detEvento.xJust = "Frete & carga nao embarcados";
  // The event description comes with its accented letters as numeric references, &#231; for ç and
  // &#227; for ã, to see what form they take in memory.
  a.respostas = {pu::ReplaceFirst(Resposta(kChave, 135, "110111"), "<xEvento>Evento", "<xEvento>Cancela&#231;&#227;o")};
  TCTeEnvEvento s(a.comp, a.comp.EventoCTe());
  s.idLote = 1;
  ASSERT_TRUE(s.Executar()) << s.Msg();

  // Its own envelope: SOAP 1.2, no header, the event service of layout 4.00.
  ASSERT_EQ(a.enviados.size(), 1u);
  const std::string& env = a.enviados[0];
  // The envelope's position equals the length of the XML declaration, so it has to follow the
  // declaration directly, without even a line break.
  EXPECT_EQ(env.find("<soap12:Envelope"), std::string(pu::kDeclaracaoUTF8).size()) << env;
  EXPECT_EQ(env.find("Header"), std::string::npos);
  EXPECT_TRUE(pu::EndsStr("/wsdl/CTeRecepcaoEventoV4/cteRecepcaoEvento", a.acoes[0])) << a.acoes[0];

  const auto& ret = a.comp.EventoCTe().Evento.Items(0).RetInfEvento;
  EXPECT_EQ(ret.nProt, "135260000000999");
  EXPECT_EQ(ret.cStat, 135);
  EXPECT_EQ(pu::ExtractFileName(ret.NomeArquivo), "110111" + kChave + "001-procEventoCTe.xml");
  const auto gravado = pu::ReadFileBytes(ret.NomeArquivo);
  // Stops here if the file could not be read, because the lines below dereference the optional.
  ASSERT_TRUE(gravado.has_value()) << ret.NomeArquivo;
  std::string saida;
  EXPECT_TRUE(ValidarXSD(*gravado, "procEventoCTe_v4.00.xsd", saida)) << saida << *gravado;
  EXPECT_TRUE(VerificarAssinatura(*gravado, "infEvento", saida)) << saida;
  // Kept in memory with its characters, and still XML.
  EXPECT_NE(ret.XML.find("<retEventoCTe versao=\"4.00\"><infEvento"), std::string::npos);
  EXPECT_NE(ret.XML.find("<xEvento>Cancelação</xEvento>"), std::string::npos);
  // The references were decoded, but the ampersand of the justification must not be: decoding
  // everything would leave a bare "&", and this check would fail on it.
  EXPECT_TRUE(ValidarXSD(ret.XML, "procEventoCTe_v4.00.xsd", saida)) << saida << ret.XML;
}

TEST(EventoCTe, CartaDeCorrecaoComDoisItensValidaSeuDetalhe) {
  Ambiente a;
  CartaCorrecao(a.comp);
  a.respostas = {Resposta(kChave, 135, "110110")};
  TCTeEnvEvento s(a.comp, a.comp.EventoCTe());
  ASSERT_TRUE(s.Executar()) << s.Msg();
  ASSERT_EQ(a.enviados.size(), 1u);
  const std::string evento = Corpo(a.enviados[0], "eventoCTe");
  std::string saida;
  EXPECT_TRUE(ValidarXSD(evento, "eventoCTe_v4.00.xsd", saida)) << saida;
  // The detail is cut out and checked against its own schema, separately from the event around it.
  const std::string detalhe = cte_evento_test::Detalhe(evento, "evCCeCTe");
  EXPECT_TRUE(ValidarXSD(detalhe, "evCCeCTe_v4.00.xsd", saida)) << saida << detalhe;
  // A single piece after splitting at line breaks means that the detail was written on one line.
  EXPECT_EQ(pu::Split(detalhe, '\n').size(), 1u);
  EXPECT_NE(detalhe.find("<campoAlterado>xCaracAd</campoAlterado>"), std::string::npos);
}

TEST(EventoCTe, SoOEventoEnviadoComRespostaDaSuaChaveContaComoRegistrado) {
  struct Caso {
    const char* nome;
    int filas;           // events queued
    std::string chave;   // key of the answer's result
    int cStat;
    bool resultado;
  };
  // A valid key that differs from the queued event's, so status 135 arrives for a document nobody
  // asked about.
  const std::string outra = cte_test::Chave(57, 999, "12345678000195");
  const Caso casos[] = {
      {"rejeitado", 1, kChave, 580, false},
      {"resposta de outra chave", 1, outra, 135, false},
      {"dois na fila", 2, kChave, 135, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Ambiente a;
    a.comp.Configuracoes().Arquivos().Salvar = true;
    // The sequence numbers run from 1, so two queued events for the same key remain distinct.
    for (int i = 0; i < caso.filas; ++i) Cancelamento(a.comp).nSeqEvento = i + 1;
    a.respostas = {Resposta(caso.chave, caso.cStat, "110111")};
    TCTeEnvEvento s(a.comp, a.comp.EventoCTe());
    EXPECT_EQ(s.Executar(), caso.resultado);
    // The answer's status is reported even when the event does not count as registered: the case
    // with another key still shows 135 here.
    EXPECT_EQ(s.cStat, caso.cStat);
    EXPECT_FALSE(s.Msg().empty());

    ASSERT_EQ(a.enviados.size(), 1u);
    const std::string& env = a.enviados[0];
    EXPECT_EQ(env.find("<eventoCTe"), env.rfind("<eventoCTe")) << "one event per message";

    auto& fila = a.comp.EventoCTe().Evento;
    // The protocol number is filled in exactly when the call succeeds; a rejection or an answer
    // for another key leaves it empty.
    EXPECT_EQ(fila.Items(0).RetInfEvento.nProt.empty(), !caso.resultado);
    for (int i = 1; i < fila.Count(); ++i) {
      EXPECT_TRUE(fila.Items(i).RetInfEvento.nProt.empty()) << "event " << i << " was never sent";
      EXPECT_EQ(fila.Items(i).RetInfEvento.cStat, 0);
    }
    // The folder is tested first because the iterator throws when it is missing. Only regular
    // files count, so a folder that was created but left empty still means that nothing was kept.
    const bool algum = fs::exists(a.dir.path + "/evento") &&
                       std::any_of(fs::recursive_directory_iterator(a.dir.path + "/evento"),
                                   fs::recursive_directory_iterator(),
                                   [](const fs::directory_entry& e) { return e.is_regular_file(); });
    EXPECT_EQ(algum, caso.resultado);
  }
}

TEST(EventoCTe, EnvelopeSoapParaMatoGrossoEEPECNoServicoNacional) {
  {
    Ambiente a;
    a.comp.Configuracoes().WebServices().SetUF("MT");
    auto& params = a.comp.Configuracoes().WebServices().Params;
    // Mato Grosso borrows São Paulo's addresses, so the state changes the form of the envelope
    // without needing a table of its own.
    params.insert(params.end(), {"[CTe_MT_H]", "Usar=CTe_SP_H"});
    Cancelamento(a.comp);
    a.respostas = {Resposta(kChave, 135, "110111")};
    TCTeEnvEvento s(a.comp, a.comp.EventoCTe());
    ASSERT_TRUE(s.Executar()) << s.Msg();
    const std::string& env = a.enviados[0];
    EXPECT_NE(env.find("<soap:Envelope"), std::string::npos) << env;
    EXPECT_NE(env.find("xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos);
    EXPECT_NE(env.find("<soap:Body><cteDadosMsg xmlns=\""), std::string::npos);
  }
  {
    Ambiente a;
    Cancelamento(a.comp).tpEvento = TpcnTpEvento::teEPEC;
    TCTeEnvEvento s(a.comp, a.comp.EventoCTe());
    // An EPEC without its values fails its schema before anything is sent; the address was chosen first.
    EXPECT_THROW(s.Executar(), EVAZaCTeException);
    EXPECT_TRUE(a.enviados.empty());
    // The configuration is still that of São Paulo, but the event type alone sends an EPEC to the
    // national service.
    EXPECT_TRUE(pu::EndsStr("/ws/RecepcaoEventoAN.asmx", s.URL())) << s.URL();
  }
}

}  // namespace
