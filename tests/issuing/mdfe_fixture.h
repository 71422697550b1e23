/*
 * Seeds the database each test starts from, builds the MDF-e modules over it and, when a test
 * calls Iniciar, starts a local HTTPS authority and points the component at it. A test that sends
 * must call Iniciar first; one that only fills or numbers can do without. Answers travel through
 * files: Responder writes one per service into the folder the server reads, and the status hook
 * writes the answer to a send at the last moment, from what `protocolo` returns. Results are read
 * back from the table, the recorded messages and viewer entries, and the requests the server kept.
 */
#pragma once
// What the MDF-e tests share: the issuing database with a vehicle, an outside
// owner's vehicle, a driver, two authorised CT-e and one MDF-e row (CODIGO 1)
// ready to send; the MDF-e component configured for the fake authority over
// TLS with the test certificate, and the answers it gives, named after the
// document just signed.
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "cte/support/ws_test_support.h"
#include "dfe/ssl/facade.h"
#include "issuing/mdfe/acoes_mdfe.h"
#include "issuing/mdfe/funcoes_mdfe.h"
#include "issuing_fixture.h"
#include "mdfe/manifestos.h"
#include "mdfe/support/test_support.h"
#include "mdfe/ws/servicos.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/test_pki.h"
#include "support/pki/pki.h"
#include "support/sem_proxy.h"

namespace issuing_test {

// Answers use it as it stands for their content and, with /wsdl/ and the service name added, for
// the element around it. Pedido and Pedidos look for that second form in the requests.
inline const std::string kNSMDFe = "http://www.portalfiscal.inf.br/mdfe";

class MDFeBanco : public Banco {
protected:
  // Banco::SetUp comes first: the seeding and both modules need its database and `dm`.
  void SetUp() override {
    Banco::SetUp();
    mdfe_test::FusoFixo();
    SemearMDFe();
    funcoesMDFe = std::make_unique<app::TDMFuncoesMDFe>(*dm);
    funcoesMDFe->CarregaParametros = {};
    // Takes the place of the error window. Each call adds an entry, so a test can check both the
    // text and that the clerk saw it exactly once.
    funcoesMDFe->MostraErrosValidacao = [this](const std::string& a, const std::string& e, const std::string& c) {
      viewer.push_back({a, e, c});
    };
    // Counts the print and still writes the PDF, which the tests then read.
    funcoesMDFe->ImprimirDAMDFE = [this](mdfe::TManifesto& m) {
      ++impressoes;
      m.ImprimirPDF();
    };
    acoes = std::make_unique<app::TAcoesMDFe>(*dm);
    acoes->CarregaParametros = {};
    // The right is looked up as a substring: with "IAE", the requests "I", "A" and "E" pass and
    // "X" does not. Any screen other than MDF is refused.
    acoes->Acesso = [this](const std::string& f, const std::string& t) {
      return f == "MDF" && direitosMDFe.find(t) != std::string::npos;
    };
  }
  // The two modules were built on *dm, so they go before the base class takes down what they use.
  void TearDown() override {
    acoes.reset();
    funcoesMDFe.reset();
    fake.reset();
    Banco::TearDown();
  }

  // The same n always gives the same key, so a test can name a seeded CT-e without reading it
  // back. For n = 11 the number is 11 and the numeric code 10203051; 57 is the CT-e model.
  static std::string ChaveCTe(int n) {
    return dfe::GerarChaveAcesso(35, platform::util::EncodeDate(2026, 12, 1), "12345678000195", 1, n, 1,
                                 10203040 + n, 57);
  }

  // Company in São Paulo; CT-e 1 SP→RJ and CT-e 2 SP→PR, both authorised.
  void SemearMDFe() {
    // This is an update, as are those of PARAMETROS_CTE and of CT-e 1 below: the rows must already
    // be there from Banco, for an update of a missing row changes nothing and raises no error.
    Exec("update EMPRESA set CODIGO_MUNICIPIO = '3550308', CEP_EMP = '01310-100', END_EMP = 'AV PAULISTA', "
         "NUMERO_EMP = '1000', BAI_EMP = 'BELA VISTA', CID_EMP = 'SAO PAULO', EST_EMP = 'SP', "
         "FANTASIA_EMP = 'TESTE' where COD_EMP = 1");
    // 41 is the last number used, so the first manifest of a test gets 42.
    Exec("update PARAMETROS_CTE set MDFE_SERIE = 1, MDFE_NUMERO = 41, MDFE_HAMBIENTE = 1, RNTRC = '1234567' "
         "where COD_EMP = 1");
    // The plate stored in lower case, as a box without a mask let it be typed:
    // the manifest writes it in capitals.
    Exec("insert into VEICULOS (COD, COD_EMP, RENAVAM, PLACA, TARA_KG, CAPACIDADE_KG, CAPACIDADE_M3, "
         "PROPRIEDADE_VEIC, TIPO_RODADO, TIPO_CARROCERIA, UF_LICENCIADO) values (1, 1, '123456789', 'abc1d23', "
         "8500.4, 30000, 89.6, 'P', 2, 2, 'SP')");
    // The outside owner has a CNPJ and no CPF; a test that needs both adds the CPF itself.
    Exec("insert into VEICULOS (COD, COD_EMP, RENAVAM, PLACA, TARA_KG, CAPACIDADE_KG, CAPACIDADE_M3, "
         "PROPRIEDADE_VEIC, TIPO_RODADO, TIPO_CARROCERIA, UF_LICENCIADO, P_CNPJ, P_RNTRC, P_NOME, P_IE, P_UF, "
         "P_TIPO) values (2, 1, '987654321', 'XYZ9A88', 7000, 20000, 60, 'T', 1, 0, 'PR', '60701190000104', "
         "7654321, 'AGREGADO LTDA', '1234567890', 'PR', 2)");
    Exec("insert into FUNCIONARIO (COD_FUN, NOME_FUN, CPF_FUN) values (1, 'MOTORISTA UM', '111.444.777-35')");
    Exec("update CTE set ENVIO_CHAVE = '" + ChaveCTe(10) + "', ENVIO_STATUS_TRANSMITIDA = 'S', PROTOCOLO = "
         "'135260000000010', CARGA_VALOR = 100.10 where COD = 1 and COD_EMP = 1");
    // Number 11 matches ChaveCTe(11). This CT-e is not linked to row 1: a test that wants it in a
    // manifest inserts the link.
    Exec("insert into CTE (COD, COD_EMP, SERIE, NUMERO, INI_IBGE, FIM_IBGE, ENVIO_CHAVE, ENVIO_STATUS_TRANSMITIDA, "
         "PROTOCOLO, CARGA_VALOR, TOTAL_MECADORIA) values (2, 1, 1, 11, 3550308, 4106902, '" + ChaveCTe(11) +
         "', 'S', '135260000000011', 200.20, 200.20)");
    // SERIE, NUMERO and RET_CHAVE are left out, so the row counts as not yet numbered.
    // CARREGAMENTO_CMUN differs on purpose from the municipality where the CT-e start, so that a
    // result shows which of the two was used.
    Exec("insert into MDFE_NEW (CODIGO, COD_EMP, TP_EMI, MODELO, DH_EMI, UF_INI, UF_FIM, CARGA_VALOR, CARGA_UNID, "
         "CARGA_QUANT, INFO_ADD, COD_VEIC, COD_COND, MODULO, STATUS_GERAL, CARREGAMENTO_CMUN, PRODPRED_TPCARGA, "
         "PRODPRED_XPROD, PRODPRED_CEPCARGA, PRODPRED_CEPDESCARGA) values (1, 1, 0, 58, '2026-12-17 08:00:00', "
         "'SP', 'RJ', 100.10, 1, 1500, 'CARGA LACRADA', 1, 1, 1, 0, 3509502, 5, 'DIVERSOS', '01310100', "
         "'20000000')");
    Exec("insert into MDFE_NEW_CTE (COD_CTE, CHAVE, ORDEM) values (1, '" + ChaveCTe(10) + "', 1)");
    Exec("insert into MDFE_NEW_PERCURSO (COD_MDFE, ORDEM, UF) values (1, 1, 'MG')");
    Exec("insert into MDFE_NEW_CIOT (ID_MDFE, ORDEM, COD_EMP, CNPJ_RESPONSAVEL_CIOT, REGISTRO_CIOT) values "
         "(1, 1, 1, '12345678000195', '123456789012')");
  }

  // `campo` goes into the SQL as it is, so an expression works too: coalesce(RET_CHAVE, '-') makes
  // a null visible as a value.
  std::string MDFe(const std::string& campo, int cod = 1) {
    return Valor("select " + campo + " from MDFE_NEW where CODIGO = " + std::to_string(cod)).AsString();
  }

  // The fake authority (with `faults`, see fake_authority.py) and the component pointed at it.
  void Iniciar(const std::vector<std::string>& faults = {}) {
    namespace fs = std::filesystem;
    // Created once, so that a second Iniciar in the same test keeps the first one.
    if (!semProxy_) semProxy_.emplace();
    fs::create_directories(folder + "/pki");
    pki = test_support::TTestPki::Make(folder + "/pki", "server-only");
    respostas = folder + "/answers";
    fs::create_directories(respostas);
    // Each service starts with a file that holds no real answer, so a test must provide what it
    // expects to be read. The status service alone gets a usable one, just below.
    for (const char* k : {kSinc, kConsulta, kEvento, kStatus}) Responder(k, "-");
    // overwrite_existing is needed because the line above has just created this very file; without
    // it the copy would fail.
    fs::copy_file(test_support::TFakeAuthority::DefaultAnswersFolder() + "/" + kStatus + ".xml",
                  respostas + "/" + kStatus + ".xml", fs::copy_options::overwrite_existing);
    test_support::TFakeAuthorityOptions o;
    o.WorkFolder = folder + "/fake";
    fs::create_directories(o.WorkFolder);
    o.ServerCert = pki.ServerCert;
    o.ServerKey = pki.ServerKey;
    // Two authorities are at work: this CA vouches for the company's certificate that the
    // component presents, while the server's certificate comes from `pki`, whose CA the component
    // is told to trust further down.
    o.ClientCA = dunel::test::PkiFile("ca.pem");
    o.Answers = respostas;
    o.Faults = faults;
    // A test that needs more than 40 requests or two minutes has to raise these limits.
    o.MaxSeconds = 120;
    o.MaxRequests = 40;
    // The server must be running before the configuration below, which builds the service
    // addresses from its BaseURL.
    fake = std::make_unique<test_support::TFakeAuthority>(o);

    auto& comp = dm->MDFe();
    auto& cfg = comp.Configuracoes();
    cfg.Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
    cfg.Geral().SetSSLHttpLib(dfe::TSSLHttpLib::httpOpenSSL);
    cfg.Geral().SetVersaoDF(mdfe::TVersaoMDFe::ve300);
    cfg.Geral().SetFormatoAlerta(mdfe_test::kFormatoAlerta);
    cfg.Certificados().SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
    cfg.Certificados().SetSenha(dunel::test::kPkiPassword);
    auto& arq = cfg.Arquivos();
    arq.SetPathSchemas(mdfe_test::SchemaDir());
    arq.SetPathSalvar(folder + "/mdfe/Logs");
    arq.PathMDFe = folder + "/mdfe/Transmitidas";
    arq.PathEvento = folder + "/mdfe/Eventos";
    arq.SepararPorCNPJ = false;
    arq.SepararPorModelo = true;
    // Gives the folder per month that the send test looks for in the path of the saved file.
    arq.SetSepararPorMes(true);
    auto& ws = cfg.WebServices();
    ws.SetUF("SP");
    ws.SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    ws.TimeZoneConf = platform::util::GetProcessTimeZone();
    ws.SetTimeOut(30000);  // generous: a busy machine must not fail a test that is not about time-outs
    const std::string base = fake->BaseURL() + "/ws/";
    // The section name has to agree with the state and environment set above, as the component
    // looks its addresses up by them. The version in each key must likewise match ve300.
    ws.Params = {"[MDFe_SP_H]",
                 "MDFeStatusServico_3.00=" + base + "MDFeStatusServico/MDFeStatusServico.asmx",
                 "MDFeRecepcaoSinc_3.00=" + base + "MDFeRecepcaoSinc/MDFeRecepcaoSinc.asmx",
                 "MDFeRetRecepcao_3.00=" + base + "MDFeRetRecepcao/MDFeRetRecepcao.asmx",
                 "MDFeConsultaProtocolo_3.00=" + base + "MDFeConsulta/MDFeConsulta.asmx",
                 "RecepcaoEvento_3.00=" + base + "MDFeRecepcaoEvento/MDFeRecepcaoEvento.asmx",
                 "URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode"};
    comp.SSL().CABundle = pki.CA;
    dm->MDFeDAMDFE().SetPathPDF(folder + "/mdfe/PDFs");
    // The status window keeps its binding; the answer names the document.
    auto janela = comp.OnStatusChange;
    // The assignment replaces the handler, so the earlier one was copied first and is called from
    // inside the new one.
    comp.OnStatusChange = [this, janela](dfe::ZEVIrAZa& c) {
      if (janela) janela(c);
      // The component reports many stages, and the answer is due only when the manifest is about
      // to be sent. Without `protocolo` the file is left alone, as the test of the HTTP failure
      // wants.
      if (dm->MDFe().Status() != mdfe::TStatusVAZaMDFe::stMDFeRecepcao || !protocolo) return;
      // The answer has to carry the key and the digest of the signed document. The key contains a
      // random code, so neither can be known before this moment, and the file must be on disk
      // before the request is served.
      auto& m = dm->MDFe().Manifestos().Items(0);
      RespostaSinc(m.NumID(), m.MDFe().signature.DigestValue, protocolo);
    };
  }

  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // anything else runs. `respostas` is set by Iniciar, which must come first.
  void Responder(const std::string& chave, const std::string& texto) {
    std::ofstream(respostas + "/" + chave + ".xml", std::ios::binary | std::ios::trunc) << texto;
  }
  void Envelope(const std::string& chave, const std::string& elemento, const std::string& corpo) {
    // The service is the part before the first underscore: MDFeConsulta_mdfeConsultaMDF gives
    // MDFeConsulta.
    const std::string servico = chave.substr(0, chave.find('_'));
    Responder(chave, "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/"
                     "05/soap-envelope\"><soap:Body><" + elemento + " xmlns=\"" + kNSMDFe + "/wsdl/" + servico +
                     "\">" + corpo + "</" + elemento + "></soap:Body></soap:Envelope>");
  }
  // The protocol number is fixed, and the tests compare the saved row with it. `motivo` goes into
  // the XML unescaped, so it must not contain an ampersand or a less-than sign.
  static std::string Prot(const std::string& chave, const std::string& dig, int cStat, const std::string& motivo) {
    return "<protMDFe versao=\"3.00\"><infProt Id=\"MDFe935260000012345\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00"
           "</verAplic><chMDFe>" + chave + "</chMDFe><dhRecbto>2026-12-17T08:31:02-03:00</dhRecbto>"
           "<nProt>935260000012345</nProt><digVal>" + dig + "</digVal><cStat>" + std::to_string(cStat) +
           "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protMDFe>";
  }
  // `protocolo` gives the status and reason of the answer to the next send.
  std::function<std::pair<int, std::string>()> protocolo;
  void RespostaSinc(const std::string& chave, const std::string& dig,
                    const std::function<std::pair<int, std::string>()>& p) {
    const auto [cStat, motivo] = p();
    // These statuses concern the manifest itself and arrive inside a protocol, under an outer 100.
    // So 150 becomes an outer 100 with 150 within, while 611 is given as the outer status, with
    // its reason and no protocol at all.
    const bool lote = cStat == 100 || cStat == 150 || cStat == 110 || cStat == 301 || cStat == 302;
    Envelope(kSinc, "mdfeRecepcaoResult",
             "<retMDFe versao=\"3.00\" xmlns=\"" + kNSMDFe + "\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>FAKE-3.00"
             "</verAplic><cStat>" + std::string(lote ? "100" : std::to_string(cStat)) + "</cStat><xMotivo>" +
                 (lote ? std::string("Lote processado") : motivo) + "</xMotivo>" +
                 (lote ? Prot(chave, dig, cStat, motivo) : std::string()) + "</retMDFe>");
  }
  // `prot` is usually the text made by Prot; left empty, the answer says that the authority has no
  // protocol to show.
  void RespostaConsulta(int cStat, const std::string& motivo, const std::string& prot = {}) {
    Envelope(kConsulta, "mdfeConsultaMDFResult",
             "<retConsSitMDFe versao=\"3.00\" xmlns=\"" + kNSMDFe + "\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00"
             "</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><cUF>35"
             "</cUF>" + prot + "</retConsSitMDFe>");
  }
  // The reason, the sequence and the protocol number are the same for any `cStat`, so a test of a
  // refused event can rely only on the status.
  void RespostaEvento(const std::string& chave, const std::string& tp, int cStat) {
    Envelope(kEvento, "mdfeRecepcaoEventoResult",
             "<retEventoMDFe versao=\"3.00\" xmlns=\"" + kNSMDFe + "\"><infEvento Id=\"ID935260000000777\"><tpAmb>2"
             "</tpAmb><verAplic>FAKE-3.00</verAplic><cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) +
             "</cStat><xMotivo>Evento registrado e vinculado a MDF-e</xMotivo><chMDFe>" + chave +
             "</chMDFe><tpEvento>" + tp + "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>1</nSeqEvento>"
             "<dhRegEvento>2026-12-17T09:00:05-03:00</dhRegEvento><nProt>935260000000777</nProt></infEvento>"
             "</retEventoMDFe>");
  }
  // The request XML of the n-th request received by a service.
  std::string Pedido(const std::string& servico, int n = -1) {
    std::vector<std::string> corpos;
    for (const auto& r : fake->Requests()) {
      // The whole opening tag is searched for, so what is cut out below is exactly the content
      // between it and the closing tag. Requests to other services are passed over.
      const std::string a = "<mdfeDadosMsg xmlns=\"" + kNSMDFe + "/wsdl/" + servico + "\">";
      const auto i = r.Body.find(a);
      if (i == std::string::npos) continue;
      const auto f = r.Body.find("</mdfeDadosMsg>", i);
      corpos.push_back(r.Body.substr(i + a.size(), f - i - a.size()));
    }
    if (corpos.empty()) return {};
    // n counts from 0 and a negative one means the latest. With no request at all the result is
    // empty, but an n beyond those received throws.
    return n < 0 ? corpos.back() : corpos.at(static_cast<size_t>(n));
  }
  size_t Pedidos(const std::string& servico) {
    size_t n = 0;
    // The closing quote belongs to the search: without it, MDFeRecepcao would also count the
    // requests to MDFeRecepcaoSinc.
    for (const auto& r : fake->Requests())
      n += r.Body.find("/wsdl/" + servico + "\"") != std::string::npos ? 1 : 0;
    return n;
  }
  std::string Mostradas() {
    std::string t;
    for (const auto& m : ui.shown) t += m + "\n";
    return t;
  }
  // Sends row 1 authorised; its key.
  std::string Autorizar() {
    // The setting stays after the call, so later sends in the same test are authorised too until
    // the test changes it.
    protocolo = [] { return std::make_pair(100, std::string("Autorizado o uso do MDF-e")); };
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. After a
    // failed send the key returned may be empty, so callers check its length.
    EXPECT_TRUE(funcoesMDFe->EnviaMDFe(1)) << Mostradas() << (viewer.empty() ? "" : viewer[0].completo);
    return MDFe("RET_CHAVE");
  }

  // Each of these names serves three ends: the answer's file name, the start of a fault given to
  // Iniciar and, up to the underscore, the service in the envelope.
  static constexpr const char* kSinc = "MDFeRecepcaoSinc_mdfeRecepcao";
  static constexpr const char* kConsulta = "MDFeConsulta_mdfeConsultaMDF";
  static constexpr const char* kEvento = "MDFeRecepcaoEvento_mdfeRecepcaoEvento";
  static constexpr const char* kStatus = "MDFeStatusServico_mdfeStatusServicoMDF";

  test_support::TTestPki pki;
  std::string respostas;
  std::optional<test_support::TSemProxy> semProxy_;  // from the first server to the end of the test
  std::unique_ptr<test_support::TFakeAuthority> fake;
  std::unique_ptr<app::TDMFuncoesMDFe> funcoesMDFe;
  std::unique_ptr<app::TAcoesMDFe> acoes;
  std::string direitosMDFe = "IAE";  // the user's rights on the MDF-e screen
};

}  // namespace issuing_test
