// "Enviar" end to end: a seeded CT-e numbered, filled, signed, validated,
// sent over TLS with the test certificate to the fake authority, recorded,
// saved, printed and mailed; then the table of answers and the status repair.
// xmllint, xmlsec1 and pdftotext judge what was sent and kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "cte/conhecimentos.h"
#include "dfe/ssl/facade.h"
#include "cte/support/ws_servicos_test_support.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing_fixture.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/text/text.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/test_pki.h"
#include "support/sem_proxy.h"

namespace {

namespace pu = platform::util;
using namespace cte_ws_servicos_test;
using issuing_test::Banco;
namespace fs = std::filesystem;
using test_support::TFakeAuthority;

// Each name serves twice: Responder uses it for the answer file, as in
// "CTeRecepcaoSincV4_cteRecepcao.xml", and the fault strings start with it, as in
// "CTeRecepcaoSincV4_cteRecepcao:close".
const char* const kSinc = "CTeRecepcaoSincV4_cteRecepcao";
const char* const kConsulta = "CTeConsultaV4_cteConsultaCT";

// Fixture for one send against the fake authority. A test calls Iniciar first, since it creates
// the answers folder, the authority and envio. It then sets resposta and calls btnValidarClick.
// The answer can't be written beforehand, because it carries the key and digest of a document that
// is signed only during the send.
class Envio : public Banco {
public:
  // The outer return status is fixed at 100 and cStat goes into the protocol inside it, so a call
  // with 150 tests that the result follows the protocol. It is public because the lambdas of the
  // parameter table, outside the class, call it.
  static std::string Autorizado(int cStat, const std::string& chave, const std::string& dig) {
    return Envelope("cteRecepcaoResult",
                    RetSincrono("retCTe", 100, "Autorizado o uso do CT-e",
                                ProtCTe("4.00", chave, cStat, "Autorizado o uso do CT-e", dig)));
  }

protected:
  // Builds certificates, answers folder, authority, component settings and the sender, in that
  // order: the authority needs the certificate files, and the addresses need its BaseURL. The
  // faults are handed to the authority as they stand.
  void Iniciar(const std::vector<std::string>& faults = {}) {
    // The optional outlives an explicit TearDown and SetUp, so a test that calls Iniciar in a loop
    // keeps the first object instead of making another.
    if (!semProxy_) semProxy_.emplace();
    fs::create_directories(folder + "/pki");
    pki = test_support::TTestPki::Make(folder + "/pki", "server-only");
    respostas = folder + "/answers";
    fs::create_directories(respostas);
    // Both services start with a placeholder text; it stays in place for a test that sets no
    // resposta or writes no query answer.
    for (const char* k : {kSinc, kConsulta}) Responder(k, "-");
    test_support::TFakeAuthorityOptions o;
    o.WorkFolder = folder + "/fake";
    fs::create_directories(o.WorkFolder);
    o.ServerCert = pki.ServerCert;
    o.ServerKey = pki.ServerKey;
    o.ClientCA = dunel::test::PkiFile("ca.pem");
    o.Answers = respostas;
    o.Faults = faults;
    o.MaxSeconds = 90;
    o.MaxRequests = 20;
    fake = std::make_unique<TFakeAuthority>(o);
    Configurar(fake->BaseURL());
    dm->CTe().Configuracoes().WebServices().Params = TabelaCompleta(fake->BaseURL());
    // Generous, as a busy machine needs; short only where the authority is made late on purpose.
    const bool atrasada = std::any_of(faults.begin(), faults.end(),
                                      [](const std::string& f) { return f.find(":delay:") != std::string::npos; });
    // A fault such as "CTeRecepcaoSincV4_cteRecepcao:delay:6" selects 2000, so that the client
    // gives up before the late answer; ":close" or no fault keeps 30000.
    dm->CTe().Configuracoes().WebServices().SetTimeOut(atrasada ? 2000 : 30000);
    dm->CTe().SSL().CABundle = pki.CA;
    dm->CTe().SetMAIL(&mail);
    // The authority's answer names the document just signed.
    dm->CTe().OnStatusChange = [this](dfe::ZEVIrAZa&) {
      // Other status changes are ignored, and so is an empty resposta. The member is read at each
      // send, so a test can assign another function between two clicks without calling Iniciar
      // again.
      if (dm->CTe().Status() != cte::TStatusVAZaCTe::stCTeRecepcao || !resposta) return;
      auto& c = dm->CTe().Conhecimentos().Items(0);
      // At this status the document is already signed, so its key and digest can go into the
      // answer before the authority replies with it.
      Responder(kSinc, resposta(c.NumID(), c.CTe().signature.DigestValue));
    };
    envio = std::make_unique<app::TEnviarCte>(*dm, *funcoes);
    // With no parameter load here, the send works with the addresses, timeout and CA bundle set
    // above.
    envio->CarregaParametros = {};
  }
  // envio was built on *dm and *funcoes, so it goes before the base class tears down. Resetting an
  // empty pointer does nothing, which lets the looping tests call this before their first Iniciar.
  void TearDown() override {
    envio.reset();
    fake.reset();
    Banco::TearDown();
  }
  // Replaces the whole answer for one service. The temporary stream closes at the end of the
  // statement, so the text is on disk when the function returns.
  void Responder(const std::string& chave, const std::string& texto) {
    std::ofstream(respostas + "/" + chave + ".xml", std::ios::binary | std::ios::trunc) << texto;
  }
  // One message per line, for the text of a failed assertion.
  std::string Mostradas() {
    std::string t;
    for (const auto& m : ui.shown) t += m + "\n";
    return t;
  }
  // The company's number counter: 10 before the first send and 11 once number 10 is taken. With
  // the parameter row deleted it reads 0.
  int Numero() { return Valor("select NUMERO_INICIAL from PARAMETROS_CTE where COD_EMP = 1").AsInteger(); }
  // Three flags in one string, in the order transmitted, received, mailed. "SS-" is a CT-e
  // transmitted and received whose mail did not go. The coalesce matters because a single null
  // would make the whole concatenation null.
  std::string Linha() { return Texto("coalesce(ENVIO_STATUS_TRANSMITIDA, '-') || coalesce(ENVIO_STATUS_RECEBIDO, '-') || "
                                     "coalesce(ENVIO_STATUS_EMAIL, '-')"); }
  // Asks the program itself for the XML path of CT-e 1, so the tests look where the later actions
  // do. The query belongs to funcoes, so it is closed before the parameters change and again once
  // the path is taken.
  std::string Arquivo() {
    funcoes->QCTe().Close();
    funcoes->QCTe().ParamByName("cod_emp") = 1;
    funcoes->QCTe().ParamByName("cod") = 1;
    funcoes->QCTe().Open();
    const std::string a = funcoes->ArquivoXml(funcoes->QCTe());
    funcoes->QCTe().Close();
    return a;
  }

  test_support::TTestPki pki;
  std::string respostas;
  std::optional<test_support::TSemProxy> semProxy_;  // from the first server to the end of the test
  std::unique_ptr<TFakeAuthority> fake;
  issuing_test::MailGravado mail;
  // Takes the key and the digest and returns the SOAP answer; while empty, the answer file is left
  // as it is.
  std::function<std::string(const std::string&, const std::string&)> resposta;
  std::unique_ptr<app::TEnviarCte> envio;
};

// A file that can't be read gives an empty string, so callers check for empty before judging the
// content.
std::string Ler(const std::string& p) {
  auto b = pu::ReadFileBytes(p);
  return b ? *b : std::string();
}

}  // namespace

// The full path for CT-e 1: the row, the request received, the files kept, the print and the mail
// are each checked against the same key. It ends with a second click on the now authorised row.
TEST_F(Envio, AutorizadoNumeraGravaImprimeEEnvia) {
  Iniciar();
  resposta = [](const std::string& k, const std::string& d) { return Autorizado(100, k, d); };
  std::string recebedorImpresso;
  // Stands in for the printer: counts the prints and keeps the recipient's name as it was when the
  // print was asked for.
  funcoes->ImprimirDACTE = [&](cte::Conhecimento& d) {
    ++impressoes;
    recebedorImpresso = d.CTe().dest.xNome;
  };
  envio->btnValidarClick(1);
  EXPECT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::Autorizado)
      << Mostradas() << (viewer.empty() ? std::string() : viewer[0].alertas + "\n" + viewer[0].erros + "\n" + viewer[0].completo);
  EXPECT_EQ(Numero(), 11);
  EXPECT_EQ(Texto("NUMERO"), "10");
  const std::string chave = Texto("ENVIO_CHAVE");
  ASSERT_EQ(chave.size(), 44u);
  // Offsets 25 to 33 of the 44-digit key hold the document number padded with zeros, so number 10
  // reads "000000010".
  EXPECT_EQ(chave.substr(25, 9), "000000010");
  EXPECT_EQ(Linha(), "SSS");
  EXPECT_EQ(Texto("PROTOCOLO"), "135260000012345");
  // The numeric code is eight digits of the key, kept in the row.
  EXPECT_EQ(pu::IntToStrZero(std::stoi(Texto("CT")), 8), chave.substr(35, 8));
  EXPECT_FALSE(Texto("ENVIO_DATA").empty());
  // A row made without the window gets the document's date for the list.
  EXPECT_EQ(Texto("cast(DH_EMI as date)"), Texto("ENVIO_DATA"));

  // What the authority received: schema-valid and signed by the company.
  const auto pedidos = fake->Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  // Undoes the transport layers from the outside in: cut the text out of the SOAP element, decode
  // the base64, then decompress the gzip.
  const std::string recebido = pu::GZipDecompress(pu::DecodeBase64(
      Entre(pedidos[0].Body, "<cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoSincV4\">",
            "</cteDadosMsg>")));
  std::string saida;
  EXPECT_TRUE(ValidarXSD(recebido, "cte_v4.00.xsd", saida)) << saida;
  EXPECT_TRUE(VerificarAssinatura(recebido, "infCte", saida)) << saida;

  // What was kept, where the later actions look.
  const std::string xml = Arquivo();
  EXPECT_EQ(pu::ExtractFileName(xml), chave + "-cte.xml");
  const std::string gravado = Ler(xml);
  ASSERT_FALSE(gravado.empty()) << xml;
  EXPECT_NE(gravado.find("<nProt>135260000012345</nProt>"), std::string::npos);
  // The kept file is checked against the procCTe schema, not the cte one used for the request,
  // because it wraps the signed document together with its protocol.
  EXPECT_TRUE(ValidarXSD(gravado, "procCTe_v4.00.xsd", saida)) << saida;
  EXPECT_TRUE(VerificarAssinatura(gravado, "infCte", saida)) << saida;
  const std::string pdf = pu::PathWithDelim(dm->DACQR().GetPathPDF()) + chave + "-cte.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  std::string texto;
  // Stops the test if pdftotext fails, since the checks on the text below would mean nothing.
  ASSERT_EQ(dunel::test::RunCommand("pdftotext -layout " + dunel::test::ShellQuote(pdf) + " -", &texto), 0);
  // Reducing the text to digits makes the search independent of any spaces between the groups of
  // the printed key.
  EXPECT_NE(pu::OnlyNumber(texto).find(chave), std::string::npos) << texto;
  EXPECT_EQ(impressoes, 1);
  // The DACTE shows what was authorised: in homologation the fixed name.
  EXPECT_EQ(recebedorImpresso, "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
  EXPECT_NE(gravado.find("<xNome>CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO"), std::string::npos);
  // The seeded recipient's real name must not reach the print either.
  EXPECT_EQ(texto.find("DESTINATARIO EXEMPLO"), std::string::npos) << texto;

  ASSERT_EQ(mail.enviadas.size(), 1u);
  EXPECT_EQ(mail.enviadas[0].para, std::vector<std::string>{"tomador@example.com.br"});
  // The order counts in this comparison: XML first, then PDF.
  EXPECT_EQ(mail.enviadas[0].anexos, (std::vector<std::string>{xml, pdf}));

  // A second "Enviar" only offers the repair.
  ui.shown.clear();
  // The list was cleared just before, so ui.shown[0] below is the first message of the second
  // click. The counter must still be 11 afterwards: the repair takes no new number.
  Responder(kConsulta, Envelope("cteConsultaCTResult", RetConsSit(217, "Rejeicao: CT-e nao consta na base")));
  envio->btnValidarClick(1);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown[0], "Emissor de CTe|CT-e Já Transmitido deseja Corrigir?");
  EXPECT_EQ(Numero(), 11);
}

// One row of the answer table. faults and resposta say how the authority behaves, the rest what
// must be left behind. linha is compared with Linha(), and an empty mensagem means the last
// message is not checked.
struct CasoResposta {
  const char* nome;
  std::vector<std::string> faults;
  std::function<std::string(const std::string&, const std::string&)> resposta;
  app::TResultadoEnvio resultado;
  bool raises, temChave;
  std::string linha, mensagem;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// object's raw bytes.
void PrintTo(const CasoResposta& c, std::ostream* os) { *os << c.nome; }

class TabelaDeRespostas : public Envio, public ::testing::WithParamInterface<CasoResposta> {};

// One body for cases that raise and cases that don't, so the exception is caught and compared with
// caso.raises. In each case number 10 stays with the row and the counter moves to 11, whatever the
// authority answered.
TEST_P(TabelaDeRespostas, DeixaALinhaEOsArquivosComoDevem) {
  const auto& caso = GetParam();
  Iniciar(caso.faults);
  resposta = caso.resposta;
  bool levantou = false;
  try {
    envio->btnValidarClick(1);
  } catch (const std::exception&) {
    levantou = true;
  }
  EXPECT_EQ(levantou, caso.raises);
  EXPECT_EQ(funcoes->UltimoResultado(), caso.resultado);
  EXPECT_EQ(Numero(), 11);
  EXPECT_EQ(Texto("NUMERO"), "10");
  EXPECT_EQ(!Texto("ENVIO_CHAVE").empty(), caso.temChave);
  EXPECT_EQ(Linha(), caso.linha);
  if (!caso.mensagem.empty()) {
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back(), caso.mensagem);
  }
  // Without an authorisation there must be no mail and no protocol in the row.
  if (caso.resultado != app::TResultadoEnvio::Autorizado) {
    EXPECT_TRUE(mail.enviadas.empty());
    EXPECT_TRUE(Texto("PROTOCOLO").empty());
  }
}

// A rejection clears the key, as the authority refused the document. A closed connection or a
// timeout raises and keeps the key, because the authority may have received the document and the
// later query needs the key to find out.
INSTANTIATE_TEST_SUITE_P(
    Respostas, TabelaDeRespostas,
    ::testing::Values(
        CasoResposta{"autorizado_150", {}, [](auto& k, auto& d) { return Envio::Autorizado(150, k, d); },
                     app::TResultadoEnvio::Autorizado, false, true, "SSS", ""},
        CasoResposta{"rejeitado", {},
                     [](auto&, auto&) {
                       return Envelope("cteRecepcaoResult",
                                       RetSincrono("retCTe", 225, "Rejeicao: Falha no Schema XML do CT-e"));
                     },
                     app::TResultadoEnvio::Rejeitado, false, false, "---",
                     "Envio de Cte|225: Rejeicao: Falha no Schema XML do CT-e|"},
        CasoResposta{"sem_resposta", {std::string(kSinc) + ":close"}, {}, app::TResultadoEnvio::SemResposta, true,
                     true, "---", ""},
        CasoResposta{"tempo_esgotado", {std::string(kSinc) + ":delay:6"}, {}, app::TResultadoEnvio::SemResposta, true,
                     true, "---", ""}),
    [](const ::testing::TestParamInfo<CasoResposta>& i) { return std::string(i.param.nome); });

// The first click is rejected with 539 and leaves no sending date; the second is authorised. The
// row keeps number 10 and the counter stays at 11, so a retry does not use up another number.
TEST_F(Envio, RejeitadoVoltaAEnviarComOMesmoNumero) {
  Iniciar();
  resposta = [](auto&, auto&) {
    return Envelope("cteRecepcaoResult", RetSincrono("retCTe", 539, "Rejeicao: Duplicidade de CT-e"));
  };
  envio->btnValidarClick(1);
  EXPECT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::Rejeitado);
  EXPECT_TRUE(Texto("ENVIO_DATA").empty());
  resposta = [](const std::string& k, const std::string& d) { return Autorizado(100, k, d); };
  envio->btnValidarClick(1);
  EXPECT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::Autorizado);
  EXPECT_EQ(Texto("NUMERO"), "10");
  EXPECT_EQ(Numero(), 11);
  EXPECT_EQ(Linha(), "SSS");
}

// CFOP 9999 fails the validation, so the viewer opens once and the authority receives no request.
// Key, date, numeric code and status flags must all remain unset.
TEST_F(Envio, ValidacaoFalhaAbreOVisualizadorENadaGrava) {
  Iniciar();
  Exec("update CTE set CFOP = 9999 where COD = 1");
  envio->btnValidarClick(1);
  EXPECT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::ErroValidacao);
  ASSERT_EQ(viewer.size(), 1u);
  EXPECT_NE(viewer[0].alertas.find("|"), std::string::npos) << viewer[0].alertas;
  EXPECT_FALSE(viewer[0].completo.empty());
  EXPECT_TRUE(fake->Requests().empty());
  EXPECT_TRUE(Texto("ENVIO_CHAVE").empty());
  EXPECT_TRUE(Texto("ENVIO_DATA").empty());
  EXPECT_TRUE(Texto("CT").empty());
  EXPECT_EQ(Linha(), "---");
}

// Cases in which the numbering stops before a number is given. The row keeps no number, the
// counter stays as the case set it and the authority receives nothing. With 9 as the last number
// used, a counter of 12 is a gap that the user declines, and a counter of 9 is a duplicate.
TEST_F(Envio, NumeracaoRecusadaOuInterrompida) {
  Iniciar();
  struct Caso {
    const char* nome;
    std::string sql;
    // Scripted replies to the yes/no questions; false declines to go on.
    std::deque<bool> sim;
    std::string mensagem;
    int numero;
  } casos[] = {
      {"salto recusado", "update PARAMETROS_CTE set NUMERO_INICIAL = 12", {false},
       "Cte|Atenção! Existe um pulo de sequência no CTe!\rÚltimo número: 9       Número Atual: 12\rDeseja continuar "
       "com essa emissão de Cte?",
       12},
      {"numero existente", "update PARAMETROS_CTE set NUMERO_INICIAL = 9", {},
       "CTe|Já existe CTe com o número 9.\rFavor revisar o número da CTe no cadastro da empresa.|", 9},
      {"sem parametros", "delete from PARAMETROS_CTE", {},
       "Murvalta - Erros|Parametros não cadastrados|Cadastre os parametros em configurações do CTe", 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Puts the counter back to 10 for each case. The case that deletes the parameter row has to
    // stay last, since this update would then find no row to restore.
    Exec("update PARAMETROS_CTE set NUMERO_INICIAL = 10");
    Exec(caso.sql);
    ui.shown.clear();
    ui.sim = caso.sim;
    envio->btnValidarClick(1);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back(), caso.mensagem);
    EXPECT_TRUE(Texto("NUMERO").empty());
    EXPECT_EQ(Numero(), caso.numero);
    EXPECT_TRUE(fake->Requests().empty());
  }
}

// Each case first makes a send that gets no answer, then clicks again so that the status query
// repairs the row. 100 and 101 mark it transmitted and received, 217 clears the key, and 999
// leaves key and flags alone.
TEST_F(Envio, CorrigePelaConsulta) {
  struct Caso {
    const char* nome;
    int cStat;
    std::string linha, mensagem;
    bool chave, arquivoComProtocolo;
    // The cancelled flag before and after the repair: the SPED file leaves
    // out the values of a cancelled CT-e by it.
    const char* canceladoAntes;
    std::string cancelado;
  } casos[] = {
      {"autorizado", 100, "SS-", "Emissor de CTe|100: Autorizado o uso do CT-e|", true, true, "'S'", "-"},
      {"cancelado", 101, "SS-", "Emissor de CTe|CT-e consta como cancelada!\rCancelamento homologado|", true, false,
       "null", "S"},
      {"nao consta", 217, "---", "Emissor de CTe|CT-e não consta na base de dados da SEFAZ|", false, false, "'S'",
       "-"},
      {"outro", 999, "---", "Emissor de CTe|999: Rejeicao: Erro nao catalogado|", true, false, "'S'", "S"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Gives each case a fresh installation. The framework's own SetUp is undone in the first
    // round, and its final TearDown closes the last one.
    TearDown();
    SetUp();
    Iniciar({std::string(kSinc) + ":close"});
    // A send without answer leaves the key and the unprocessed document.
    EXPECT_THROW(envio->btnValidarClick(1), std::exception);
    const std::string chave = Texto("ENVIO_CHAVE");
    ASSERT_EQ(chave.size(), 44u);
    auto& c = dm->CTe().Conhecimentos().Items(0);
    // The digest comes from the document still loaded after the failed send, so that the protocol
    // in the query's answer matches it.
    const std::string dig = c.CTe().signature.DigestValue;
    std::string resto;
    std::string motivo = caso.cStat == 100 ? "Autorizado o uso do CT-e"
                         : caso.cStat == 101 ? "Cancelamento homologado"
                                            : "Rejeicao: Erro nao catalogado";
    // A cancelled CT-e was authorised first, so 101 carries the 100 protocol and then the
    // cancellation event; 217 and 999 carry neither.
    if (caso.cStat == 100 || caso.cStat == 101) resto = ProtCTe("4.00", chave, 100, "Autorizado o uso do CT-e", dig);
    if (caso.cStat == 101) resto += ProcEventoCancelamento(chave, "135260000000777");
    Responder(kConsulta, Envelope("cteConsultaCTResult", RetConsSit(caso.cStat, motivo, resto)));
    // canceladoAntes is pasted in as SQL, which is why the table holds 'S' with its quotes, or
    // null. Starting from the opposite value shows that 100 and 217 clear the flag and 101 sets
    // it.
    Exec(std::string("update CTE set ENVIO_STATUS_CANCELADO = ") + caso.canceladoAntes + " where COD = 1");
    envio->btnValidarClick(1);  // "Já tem chave...": yes
    // rfind with position 0 matches only at the start, so this tests the beginning of the message.
    EXPECT_EQ(ui.shown.front().rfind("Emissor de CTe|CT-e Já tem chave", 0), 0u);
    EXPECT_EQ(ui.shown.back(), caso.mensagem);
    EXPECT_EQ(Linha(), caso.linha);
    EXPECT_EQ(Texto("coalesce(ENVIO_STATUS_CANCELADO, '-')"), caso.cancelado);
    EXPECT_EQ(!Texto("ENVIO_CHAVE").empty(), caso.chave);
    if (caso.cStat == 101) {
      EXPECT_EQ(Texto("JUSTIFICA_CANCEL"), "Sem Justificativa");
    }
    if (caso.arquivoComProtocolo) {
      EXPECT_EQ(Texto("PROTOCOLO"), "135260000012345");
      const std::string gravado = Ler(Arquivo());
      ASSERT_FALSE(gravado.empty()) << Arquivo();
      std::string saida;
      EXPECT_TRUE(ValidarXSD(gravado, "procCTe_v4.00.xsd", saida)) << saida;
    }
    EXPECT_EQ(Numero(), 11);
  }
}

// The company's account on the web-mail provider: the mail goes to the
// outside sender (a fake program answering as told), and ENVIO_STATUS_EMAIL
// follows its answer; without the program, the download window is offered.
TEST_F(Envio, EmailPeloEnvioExternoMarcaSoQuandoSaiu) {
  // In each case the CT-e is authorised; only the mail mark and the download offer differ.
  struct Caso {
    const char* nome;
    std::string modo;  // what the fake sender answers; "" = no sender at all
    std::string email;
    bool baixar;
  } casos[] = {
      {"enviado", "ok", "S", false},
      {"erro", "erro", "-", false},
      {"sem resposta", "nada", "-", false},
      {"sem o programa", "", "-", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TearDown();
    SetUp();
    Iniciar();
    resposta = [](const std::string& k, const std::string& d) { return Autorizado(100, k, d); };
    dm->GravaIni("zerivuzozav.ini", "ServicosExternos", "WebmailDominio", "@webmail.test");
    dm->GravaIni("zerivuzozav.ini", "ServicosExternos", "WebmailHost", "smtp.webmail");
    dm->GravaIni("zerivuzozav.ini", "ServicosExternos", "SendEmailURL", "https://127.0.0.1:9/sendemail/SendEmail.zip");
    // The sender's address ends in the configured domain and the host begins with the configured
    // host text, which sends the mail by the outside program.
    Exec("update PARAMETROS set SMTP_EMAIL = 'emissor@webmail.test', SMTP_HOST = 'smtp.webmail.test' "
         "where COD_EMP = 1");
    const std::string pasta = folder + "/SendEmail/";
    if (!caso.modo.empty()) {
      fs::create_directories(pasta);
      // The fake sender keeps a copy of the job as visto.mail, then creates the job's name plus
      // "Ok" or "Erro" as the file modo says. With "nada" it creates neither, which is the case
      // without an answer.
      std::ofstream(pasta + "Halvorin_Send_Email") << "#!/bin/sh\ncd \"$(dirname \"$0\")\"\ncp \"$1\" visto.mail\n"
                                                      "case \"$(cat modo)\" in ok) : > \"${1}Ok\" ;; erro) : > "
                                                      "\"${1}Erro\" ;; esac\n";
      // A file written by a stream is not executable, so the script needs this permission before
      // it can be started.
      fs::permissions(pasta + "Halvorin_Send_Email", fs::perms::owner_all);
      std::ofstream(pasta + "modo") << caso.modo;
    }
    std::vector<std::string> baixados;
    funcoes->AbreDownload = [&](const std::string& link, const std::string& msg) { baixados.push_back(link + "|" + msg); };
    // 40 checks with a wait of 25 ms bound the case without an answer at about one second.
    funcoes->OpcoesEnvioExterno.verificacoes = 40;
    funcoes->OpcoesEnvioExterno.espera = [] { std::this_thread::sleep_for(std::chrono::milliseconds(25)); };
    envio->btnValidarClick(1);
    ASSERT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::Autorizado) << Mostradas();
    EXPECT_TRUE(mail.enviadas.empty());  // never through SMTP
    EXPECT_EQ(Texto("coalesce(ENVIO_STATUS_EMAIL, '-')"), caso.email) << Mostradas();
    EXPECT_EQ(baixados, caso.baixar ? std::vector<std::string>{"https://127.0.0.1:9/sendemail/SendEmail.zip|Arquivo "
                                                               "de envio de email não encontrado e sera baixado."}
                                    : std::vector<std::string>{});
    if (!caso.modo.empty()) {
      const std::string job = Ler(pasta + "visto.mail");
      const std::string chave = Texto("ENVIO_CHAVE");
      EXPECT_NE(job.find("Destino=tomador@example.com.br\r\n"), std::string::npos) << job;
      EXPECT_NE(job.find("Arquivo1=" + Arquivo() + "\r\n"), std::string::npos) << job;
      // The PDF is the last attachment, followed directly by the total of two.
      EXPECT_NE(job.find(chave + "-cte.pdf\r\nTotal=2\r\n"), std::string::npos) << job;
    }
  }
}

// A mail failure comes after the authorisation and does not undo it: the result stays Autorizado,
// the flags read "SS-" and the error is the last message shown.
TEST_F(Envio, EmailQueFalhaNaoMarca) {
  Iniciar();
  resposta = [](const std::string& k, const std::string& d) { return Autorizado(100, k, d); };
  mail.falhar = true;
  envio->btnValidarClick(1);
  EXPECT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::Autorizado);
  EXPECT_EQ(Linha(), "SS-");
  EXPECT_EQ(ui.shown.back(), "Envio de Cte|Erro ao enviar o e-mail do CT-e|SMTP indisponível");
}
