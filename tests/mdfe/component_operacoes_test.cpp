// The component's operations around the services: list checks before any
// send, the defaults an event takes from the loaded manifest, when a
// protocol is looked up, and what a failure reports. The component's
// transmit handler answers in place of the authority.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "dfe/ssl/facade.h"
#include "mdfe/manifestos.h"
#include "mdfe/ws/servicos.h"
#include "mdfe/support/test_support.h"
#include "platform/mail/mail.h"
#include "platform/util/files/files.h"
#include "support/pki/pki.h"

namespace {

using namespace mdfe_test;
using dfe::TpcnTpEvento;

// Held as a std::string so that the literal + kNS expressions below concatenate; two plain
// character pointers could not be added.
const std::string kNS = kNameSpaceMDFe;

// Each test starts from a fresh component, configured in SetUp, with no manifests, no events and
// no prepared answers. A test fills respostas, calls the component, then reads acoes and enviados
// to see which services were reached and in what order.
struct Operacoes : ::testing::Test {
  TempDir dir;
  TVAZaMDFe mdfe;
  std::vector<std::string> acoes;       // SOAP actions sent, in order
  std::vector<std::string> enviados;    // envelopes sent
  // Keyed by the same text that goes into acoes, for example "mdfeConsultaMDF". An answer stays
  // until it is overwritten, so one entry serves repeated calls.
  std::map<std::string, std::string> respostas;  // last action segment -> answer body
  std::vector<std::string> log;

  // Paths for saved files all hang from this test's own temporary directory. The time zone is read
  // from the process after FusoFixo() has run, so that order matters.
  void SetUp() override {
    FusoFixo();
    auto& cfg = mdfe.Configuracoes();
    cfg.Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
    cfg.Geral().SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
    cfg.Certificados().SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
    cfg.Certificados().SetSenha(dunel::test::kPkiPassword);
    cfg.Arquivos().SetPathSchemas(SchemaDir());
    cfg.Arquivos().SetPathSalvar(dir.path + "/log");
    cfg.Arquivos().PathMDFe = dir.path + "/mdfe";
    cfg.Arquivos().PathEvento = dir.path + "/evento";
    cfg.WebServices().SetUF("SP");
    cfg.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    cfg.WebServices().TimeZoneConf = pu::GetProcessTimeZone();
    mdfe.OnGerarLog = [this](const std::string& linha, bool&) { log.push_back(linha); };
    // Stands where the HTTP post would be: it records the request, wraps the prepared body in a
    // SOAP envelope and reports status 200 with no internal error. Refusals in these tests
    // therefore come from the answer's cStat or from the component, not from the transport.
    mdfe.OnTransmit = [this](const std::string& Dados, const std::string&, const std::string& SoapAction,
                             const std::string&, std::string& Resposta, int& HTTPResultCode, int& InternalErrorCode) {
      enviados.push_back(Dados);
      // Keeps what follows the last slash, so an action ending in "/mdfeRecepcaoEvento" is
      // recorded as "mdfeRecepcaoEvento". With no slash, rfind gives npos, npos + 1 wraps to 0 and
      // the whole action is kept.
      acoes.push_back(SoapAction.substr(SoapAction.rfind('/') + 1));
      // operator[] inserts an empty body for an action nobody prepared. Such a call still gets a
      // well-formed envelope, and it shows up in acoes, where the tests compare the exact list.
      const std::string& corpo = respostas[acoes.back()];
      Resposta = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><x" +
                 acoes.back() + "Result>" + corpo + "</x" + acoes.back() + "Result></soap:Body></soap:Envelope>";
      // The services look for their own result element.
      Resposta = pu::ReplaceAll(Resposta, "xmdfeRecepcaoResult", "mdfeRecepcaoResult");
      // The wrapper was built as "x" + action + "Result", and each replacement mends both its
      // opening and closing tag. The names do not overlap: "xmdfeRecepcaoResult" is not contained
      // in "xmdfeRecepcaoEventoResult", so the order of the three is free.
      Resposta = pu::ReplaceAll(Resposta, "xmdfeRecepcaoEventoResult", "mdfeRecepcaoEventoResult");
      Resposta = pu::ReplaceAll(Resposta, "xmdfeConsultaMDFResult", "mdfeConsultaMDFResult");
      HTTPResultCode = 200;
      InternalErrorCode = 0;
    };
  }

  // Adds a filled but neither generated nor signed manifest. The returned reference points into
  // the component's list, so it must not be used after Manifestos().Clear(). The issuer set here
  // is the one the event test expects to find copied into the event.
  TManifesto& Novo(int nMDF = 1234) {
    auto& m = mdfe.Manifestos().Add();
    PreencherRodoviario(m.MDFe());
    m.MDFe().Ide.nMDF = nMDF;
    m.MDFe().emit.CNPJCPF = "12345678000195";
    return m;
  }

  // Fills the fields of both a closing (date, state, city) and a cancellation (justification), so
  // one helper serves either type. Key, issuer, sequence and protocol are left alone on purpose:
  // the tests check how the component completes them.
  TInfEvento& NovoEvento(TpcnTpEvento tipo) {
    auto& ev = mdfe.EventoMDFe().Evento.New().InfEvento;
    ev.dhEvento = pu::EncodeDateTime(2026, 12, 17, 8, 0, 0);
    ev.tpEvento = tipo;
    ev.detEvento.dtEnc = pu::EncodeDate(2026, 12, 17);
    ev.detEvento.cUF = 41;
    ev.detEvento.cMun = 4106902;
    ev.detEvento.xJust = "Manifesto emitido com erro de digitacao";
    return ev;
  }

  // Prepares the answer to the next event submissions; nothing is sent here. The type and sequence
  // in it are fixed, and only key, status and reason vary: 135 is used for a registered event, 218
  // for a refused one.
  void RespostaEvento(const std::string& chave, int cStat, const std::string& motivo) {
    respostas["mdfeRecepcaoEvento"] =
        "<retEventoMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><infEvento><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>"
        "<cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo +
        "</xMotivo><chMDFe>" + chave + "</chMDFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
        "<dhRegEvento>2026-12-17T08:00:05-03:00</dhRegEvento><nProt>935260000000777</nProt></infEvento>"
        "</retEventoMDFe>";
  }

  // Prepares an authorised situation for the key. Its protocol, 935260000054321, differs from the
  // 935260000000777 of the event answer, so a test can tell which of the two reached
  // detEvento.nProt.
  void RespostaConsulta(const std::string& chave) {
    respostas["mdfeConsultaMDF"] =
        "<retConsSitMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic><cStat>100"
        "</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo><cUF>35</cUF><protMDFe versao=\"3.00\"><infProt>"
        "<tpAmb>2</tpAmb><verAplic>SVRS</verAplic><chMDFe>" + chave + "</chMDFe><dhRecbto>2026-12-16T10:31:02-03:00"
        "</dhRecbto><nProt>935260000054321</nProt><cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo>"
        "</infProt></protMDFe></retConsSitMDFe>";
  }
};

// Refusals before anything is sent, in the system's own words.
TEST_F(Operacoes, ListasConferidasAntesDeEnviar) {
  // preparar builds the lists, chamar makes the refused call, and mensagem is the exact exception
  // text. To add a case, add a row; the loop empties both lists first, so rows do not depend on
  // each other.
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::function<void()> chamar;
    std::string mensagem;
  } casos[] = {
      {"sem manifesto", [] {}, [this] { mdfe.Enviar(1, false, true); }, "ERRO: Nenhum MDF-e adicionado ao Lote"},
      {"dois manifestos, assíncrono", [this] { Novo(1); Novo(2); }, [this] { mdfe.Enviar("1", false, false); },
       "ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: 2"},
      {"sem evento", [] {}, [this] { mdfe.EnviarEvento(1); }, "ERRO: Nenhum Evento adicionado ao Lote"},
      {"dois eventos",
       [this] { NovoEvento(TpcnTpEvento::teEncerramento); NovoEvento(TpcnTpEvento::teEncerramento); },
       [this] { mdfe.EnviarEvento(1); },
       "ERRO: Conjunto de Eventos transmitidos (máximo de 1) excedido. Quantidade atual: 2"},
      {"evento de outra chave",
       [this] {
         // The key in the event carries manifest number 000009999, while Novo() numbers its
         // manifest 1234, so the event can match nothing in the list.
         Novo().GerarXML();
         NovoEvento(TpcnTpEvento::teEncerramento).chMDFe = "35261212345678000195580010000099991314159260";
       },
       [this] { mdfe.EnviarEvento(1); },
       "Não existe MDFe com a chave [35261212345678000195580010000099991314159260] carregado"},
      {"consulta sem nada", [] {}, [this] { mdfe.Consultar(); }, "ERRO: Nenhum MDF-e ou Chave Informada!"},
      {"cancelamento sem manifesto", [] {}, [this] { mdfe.Cancelamento("Justificativa com quinze letras", 1); },
       "ERRO: Nenhum MDF-e Informado!"},
      {"distribuição por chave", [] {},
       [this] { mdfe.DistribuicaoDFePorChaveMDFe("12345678000195", "3526"); },
       "Aguardando a SEFAZ implementar esse recurso já existente para a NF-e."},
  };
  for (auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    mdfe.Manifestos().Clear();
    mdfe.EventoMDFe().Evento.Clear();
    // Only the log is emptied between rows. enviados is left to accumulate, so a send in one row
    // also fails the check in the rows after it.
    log.clear();
    caso.preparar();
    try {
      caso.chamar();
      ADD_FAILURE() << "no error";
    } catch (const dfe::EVAZaDFeException& e) {
      EXPECT_EQ(e.what(), caso.mensagem);
    }
    EXPECT_TRUE(enviados.empty());
    ASSERT_FALSE(log.empty());
    // The log adds its own "ERRO: " to the message. Rows whose text already begins with it are
    // logged with the prefix twice, as in "ERRO: ERRO: Nenhum Evento adicionado ao Lote".
    EXPECT_EQ(log.back(), "ERRO: " + caso.mensagem);
  }
}

// Replaces the fixture's log handler with one that marks the error as handled. The same two
// refusals that throw in the table above then come back as a false result, so callers using such a
// handler must check the return value.
TEST_F(Operacoes, UmErroTratadoNoLogNaoLevanta) {
  mdfe.OnGerarLog = [](const std::string&, bool& Tratado) { Tratado = true; };
  EXPECT_FALSE(mdfe.EnviarEvento(1));
  EXPECT_FALSE(mdfe.DistribuicaoDFePorChaveMDFe("12345678000195", "3526"));
}

// The event takes key, issuer, sequence and environment from the loaded
// manifest; only a cancellation without protocol asks the authority for one
// (a closing without one is left to the schema, which refuses it unsent).
TEST_F(Operacoes, EventoCompletadoPeloManifesto) {
  // acoes does double duty: it is the exact sequence of services expected, and an empty list also
  // means that the submission must fail.
  struct Caso { TpcnTpEvento tipo; std::vector<std::string> acoes; std::string nProt; } casos[] = {
      {TpcnTpEvento::teEncerramento, {}, ""},
      {TpcnTpEvento::teCancelamento, {"mdfeConsultaMDF", "mdfeRecepcaoEvento"}, "935260000054321"}};
  for (const auto& caso : casos) {
    mdfe.Manifestos().Clear();
    mdfe.EventoMDFe().Evento.Clear();
    acoes.clear();
    enviados.clear();
    auto& m = Novo();
    m.GerarXML();
    // Both answers are prepared for the closing too. Its empty action list then shows that the
    // component chose not to ask, not that it had nothing to hear.
    RespostaConsulta(m.NumID());
    RespostaEvento(m.NumID(), 135, "Evento registrado e vinculado a MDF-e");
    auto& ev = NovoEvento(caso.tipo);
    ev.tpAmb = dfe::TpcnTipoAmbiente::taProducao;  // the configured environment wins
    bool ok = false;
    try {
      ok = mdfe.EnviarEvento(7);
    } catch (const EVAZaMDFeException& e) {
      // rfind with position 0 can match only at the start, so this is a "begins with" test that
      // leaves the schema's own detail free to vary. A cancellation that threw would leave ok
      // false and fail just below.
      EXPECT_EQ(std::string(e.what()).rfind("Falha na validação dos dados do Evento: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(ok, !caso.acoes.empty());
    EXPECT_EQ(acoes, caso.acoes);
    // ev still refers to the event in the component's list, so these checks read what EnviarEvento
    // wrote there. They hold for the closing as well: the defaults are filled in before the schema
    // refuses it.
    EXPECT_EQ(ev.chMDFe, m.NumID());
    EXPECT_EQ(ev.CNPJCPF, "12345678000195");
    EXPECT_EQ(ev.nSeqEvento, 1);
    EXPECT_EQ(ev.detEvento.nProt, caso.nProt);
    // The closing sent nothing, so enviados is empty and back() on it would be undefined.
    if (!ok) continue;
    EXPECT_NE(enviados.back().find("<tpAmb>2</tpAmb>"), std::string::npos);
    // The 7 is the lot number given to EnviarEvento, and the folder is the PathSalvar set in
    // SetUp.
    EXPECT_TRUE(pu::FileExists(dir.path + "/log/7-ped-eve.xml"));
  }
}

// A cancellation reports the authority's reason; a failure before any answer
// keeps its own message rather than an empty one.
TEST_F(Operacoes, CancelamentoRelataOMotivo) {
  auto& m = Novo();
  m.GerarXML();
  RespostaConsulta(m.NumID());
  RespostaEvento(m.NumID(), 218, "Rejeição: MDF-e já está cancelado");
  try {
    mdfe.Cancelamento("Manifesto emitido com erro de digitacao", 1);
    ADD_FAILURE();
  } catch (const EVAZaMDFeException& e) {
    EXPECT_STREQ(e.what(), "Rejeição: MDF-e já está cancelado");
  }
  // The refused event stays in the list, which lets the protocol found by the lookup be read after
  // the exception.
  ASSERT_EQ(mdfe.EventoMDFe().Evento.Count(), 1);
  const auto& ev = mdfe.EventoMDFe().Evento.Items(0).InfEvento;
  EXPECT_EQ(ev.detEvento.nProt, "935260000054321");
  EXPECT_EQ(ev.cOrgao(), 35);

  acoes.clear();
  try {
    mdfe.Cancelamento("curta", 1);  // below the 15 letters the schema asks for
    ADD_FAILURE();
  } catch (const EVAZaMDFeException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Falha na validação dos dados do Evento: ", 0), 0u) << e.what();
  }
  // The protocol is looked up again, then validation stops the five-letter justification before
  // the event goes out. The order is therefore lookup, schema check, send.
  EXPECT_EQ(acoes, std::vector<std::string>{"mdfeConsultaMDF"});
}

// The reception is always synchronous and brings no receipt: asking for a
// batch submission does not poll with an empty receipt after the authorisation.
TEST_F(Operacoes, EnvioAssincronoNaoConsultaReciboVazio) {
  auto& m = Novo();
  // Signing must come before the answer is built, because the answer repeats the manifest's
  // DigestValue as digVal.
  mdfe.Manifestos().Assinar();
  respostas["mdfeRecepcao"] =
      "<retMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SVRS</verAplic>"
      "<cStat>100</cStat><xMotivo>Lote processado</xMotivo><protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb>"
      "<verAplic>SVRS</verAplic><chMDFe>" + m.NumID() + "</chMDFe><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto>"
      "<nProt>935260000012345</nProt><digVal>" + m.MDFe().signature.DigestValue + "</digVal><cStat>100</cStat>"
      "<xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe></retMDFe>";
  ASSERT_TRUE(mdfe.Enviar(1, false, false));
  // Comparing the whole list, not just its first entry, is what proves that no receipt query
  // followed.
  EXPECT_EQ(acoes, std::vector<std::string>{"mdfeRecepcao"});
  EXPECT_TRUE(m.Confirmado());
  EXPECT_EQ(mdfe.WebServices().Retorno().Protocolo, "935260000012345");
  EXPECT_EQ(mdfe.Status(), TStatusVAZaMDFe::stMDFeIdle);
}

// A printer of the kind the print library offers, recording what it was asked.
struct ImpressoraDeTeste : pu::TComponent, TVAZaMDFeDAMDFeClass {
  pu::TComponent* componente = nullptr;
  std::vector<std::string> chamadas;
  std::string GetPathPDF() const override { return "/pdf/"; }
  std::string GetArquivoPDF() const override { return "/pdf/x.pdf"; }
  pu::TComponent* VAZaMDFe() const override { return componente; }
  // Keeps both ends of the link in step. componente is changed before either SetDAMDFE call, so a
  // call back into this method with the same component stops at the first test instead of
  // recursing. The old component is cleared only while it still points here, or a printer that had
  // already replaced this one would be dropped.
  void SetVAZaMDFe(pu::TComponent* c) override {
    if (c == componente) return;
    auto* antigo = dynamic_cast<TVAZaMDFe*>(componente);
    componente = c;
    if (antigo && antigo->DAMDFE() == this) antigo->SetDAMDFE(nullptr);
    if (auto* novo = dynamic_cast<TVAZaMDFe*>(c)) novo->SetDAMDFE(this);
  }
  // A null manifest means the whole list and is recorded as "DAMDFe *"; otherwise the number is
  // kept, as in "DAMDFe 1234".
  void ImprimirDAMDFe(TMDFe* m) override { chamadas.push_back(m ? "DAMDFe " + std::to_string(m->Ide.nMDF) : "DAMDFe *"); }
  void ImprimirDAMDFePDF(TMDFe*) override { chamadas.push_back("DAMDFePDF"); }
  // Hands the PDF back through s and records nothing, so chamadas does not show this overload
  // being used.
  void ImprimirDAMDFePDF(std::string& s, TMDFe*) override { s = "%PDF"; }
  void ImprimirEVENTO(TMDFe* m) override { chamadas.push_back(m ? "EVENTO doc" : "EVENTO"); }
  void ImprimirEVENTOPDF(TMDFe*) override { chamadas.push_back("EVENTOPDF"); }
};

TEST_F(Operacoes, ImpressoraLigadaNosDoisSentidos) {
  const std::string sem = "Componente DAMDFE não associado.";
  auto& m = Novo();
  // With no printer attached, printing from the component, from a single manifest and from the
  // list must all give the same message.
  for (const auto& chamar : std::vector<std::function<void()>>{[this] { mdfe.ImprimirEvento(); },
                                                               [this] { mdfe.ImprimirEventoPDF(); },
                                                               [&m] { m.Imprimir(); },
                                                               [this] { mdfe.Manifestos().ImprimirPDF(); }}) {
    try {
      chamar();
      ADD_FAILURE();
    } catch (const EVAZaMDFeException& e) {
      EXPECT_EQ(e.what(), sem);
    }
  }

  ImpressoraDeTeste p;
  {
    // Lives only inside this block and is the attached printer when the block ends, so its
    // destruction happens while the component still points to it.
    ImpressoraDeTeste outra;
    mdfe.SetDAMDFE(&outra);
    EXPECT_EQ(outra.VAZaMDFe(), &mdfe);
    mdfe.SetDAMDFE(&p);
    EXPECT_EQ(outra.VAZaMDFe(), nullptr);
    EXPECT_EQ(p.VAZaMDFe(), &mdfe);
    outra.SetVAZaMDFe(&mdfe);  // from the printer's side
    EXPECT_EQ(mdfe.DAMDFE(), &outra);
    EXPECT_EQ(p.VAZaMDFe(), nullptr);
  }
  EXPECT_EQ(mdfe.DAMDFE(), nullptr);  // the printer went away
  // p lost its link when outra took over, so it has to be attached again.
  mdfe.SetDAMDFE(&p);

  // Only a confirmed manifest is printed after the submission, and only when asked.
  mdfe.Manifestos().Assinar();
  respostas["mdfeRecepcao"] =
      "<retMDFe versao=\"3.00\" xmlns=\"" + kNS + "\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SVRS</verAplic>"
      "<cStat>100</cStat><xMotivo>Lote processado</xMotivo><protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb>"
      "<verAplic>SVRS</verAplic><chMDFe>" + m.NumID() + "</chMDFe><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto>"
      "<nProt>935260000012345</nProt><digVal>" + m.MDFe().signature.DigestValue + "</digVal><cStat>100</cStat>"
      "<xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe></retMDFe>";
  ASSERT_TRUE(mdfe.Enviar(1, false, true));
  EXPECT_TRUE(p.chamadas.empty());
  // Sends the same manifest again with the same prepared answer; only the second argument, which
  // asks for printing, differs from the call before.
  ASSERT_TRUE(mdfe.Enviar(1, true, true));
  EXPECT_EQ(p.chamadas, std::vector<std::string>{"DAMDFe 1234"});
  mdfe.ImprimirEventoPDF();
  mdfe.Manifestos().Imprimir();
  EXPECT_EQ(p.chamadas, (std::vector<std::string>{"DAMDFe 1234", "EVENTOPDF", "DAMDFe *"}));
  // Starts with other content to show that the PDF replaces the string rather than being appended
  // to it.
  std::string pdf = "lixo";
  EXPECT_TRUE(m.ImprimirPDF(pdf));
  EXPECT_EQ(pdf, "%PDF");
}

// A mail component that keeps the message it was given.
struct CorreioDeTeste : platform::mail::TVAZaMail {
  // Attachments are kept apart by how they arrive: arquivos holds paths in the order added, anexos
  // holds contents by file name.
  std::vector<std::string> para, cc, arquivos;
  std::map<std::string, std::string> anexos;
  std::string assunto, corpo;
  int enviados = 0;
  // Also resets the send counter, so enviados counts the messages since the last Clear, not since
  // the object was created.
  void Clear() override {
    para.clear();
    cc.clear();
    arquivos.clear();
    anexos.clear();
    assunto.clear();
    corpo.clear();
    enviados = 0;
  }
  void AddAddress(const std::string& a, const std::string&) override { para.push_back(a); }
  void AddCC(const std::string& a) override { cc.push_back(a); }
  void AddBCC(const std::string&) override {}
  void AddReplyTo(const std::string&) override {}
  void SetSubject(const std::string& a) override { assunto = a; }
  void SetBody(const std::string& c) override { corpo = c; }
  void SetAltBody(const std::string&) override {}
  void ClearAttachments() override { anexos.clear(); arquivos.clear(); }
  void AddAttachment(const std::string& dados, const std::string& nome) override { anexos[nome] = dados; }
  void AddAttachmentFile(const std::string& caminho) override { arquivos.push_back(caminho); }
  void Send() override { ++enviados; }
};

TEST_F(Operacoes, EmailDoManifestoLevaOXmlEOPdf) {
  auto& m = Novo();
  try {
    m.EnviarEmail("fiscal@cliente.com.br", "MDF-e", {"Segue o manifesto"}, true);
    ADD_FAILURE() << "sent without a mail component";
  } catch (const EVAZaMDFeException& e) {
    EXPECT_STREQ(e.what(), "Componente VAZaMail não associado");
  }

  CorreioDeTeste correio;
  mdfe.SetMAIL(&correio);
  // Generated first because the attachment's name is built from the manifest's key and its content
  // is compared with XMLOriginal().
  m.GerarXML();
  const std::string xml = m.NumID() + "-mdfe.xml";
  // Without a printer the PDF is left out, as it is when it is not asked for.
  m.EnviarEmail("fiscal@cliente.com.br", "MDF-e", {"Segue o manifesto"}, true);
  EXPECT_EQ(correio.enviados, 1);
  EXPECT_EQ(correio.para, std::vector<std::string>{"fiscal@cliente.com.br"});
  EXPECT_EQ(correio.assunto, "MDF-e");
  EXPECT_EQ(correio.corpo, "Segue o manifesto");
  ASSERT_EQ(correio.anexos.count(xml), 1u);
  EXPECT_EQ(correio.anexos[xml], m.XMLOriginal());
  EXPECT_TRUE(correio.arquivos.empty());

  ImpressoraDeTeste p;
  mdfe.SetDAMDFE(&p);
  const std::vector<std::string> cc{"copia@cliente.com.br"}, outros{dir.path + "/contrato.pdf"};
  m.EnviarEmail("fiscal@cliente.com.br", "MDF-e", {"Segue"}, false, &cc, &outros);
  // A printer is now attached but the PDF was not asked for, so it must not be called at all.
  EXPECT_TRUE(p.chamadas.empty());
  EXPECT_EQ(correio.arquivos, outros);
  EXPECT_EQ(correio.cc, cc);
  m.EnviarEmail("fiscal@cliente.com.br", "MDF-e", {"Segue"}, true, nullptr, &outros);
  EXPECT_EQ(p.chamadas, std::vector<std::string>{"DAMDFePDF"});
  // The caller's files come first and the PDF last. Its path is the printer's GetPathPDF() plus
  // the key and "-mdfe.pdf", not the "/pdf/x.pdf" of GetArquivoPDF().
  EXPECT_EQ(correio.arquivos, (std::vector<std::string>{outros[0], "/pdf/" + m.NumID() + "-mdfe.pdf"}));
  EXPECT_EQ(correio.anexos.count(xml), 1u);
  // Three messages have gone out by now; the count is 1 because the component clears the mail
  // before composing each one. Without that, recipients and attachments would pile up from call to
  // call.
  EXPECT_EQ(correio.enviados, 1);  // one message per call
  // correio is local and is destroyed before the fixture's component, so the component must let go
  // of it here.
  mdfe.SetMAIL(nullptr);
}

}  // namespace
