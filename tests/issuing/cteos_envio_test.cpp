// Sending a CT-e OS row: what the document says for the row's data (read
// back from the generated XML by xmllint), the refusals before anything is
// sent (a schema refusal in the clerk's words among them), and the whole road
// over TLS to the fake authority: a rejection kept and sent again under the
// same number and key, then the authorisation, the saved XML judged by the
// official schema and xmlsec1, and the printed PDF.
#include "cteos_envio_fixture.h"

#include "cte/support/ws_test_support.h"
#include "issuing/cte/erros_validacao.h"

using namespace issuing_test;

namespace {

class EnvioCTeOS : public EnvioCTeOSBase {
protected:
  // The row's XML as the fill leaves it, in a file for xmllint.
  std::string Gerado(int cod = 1) {
    viewer.clear();
    ui.shown.clear();
    if (!os->PreencheCTeOS(cod)) return {};
    dm->CTe().Conhecimentos().GerarCTe();
    const std::string arquivo = folder + "/gerado.xml";
    std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << dm->CTe().Conhecimentos().Items(0).XMLOriginal();
    return arquivo;
  }
};

std::string L(const char* nome) { return std::string("//*[local-name()='") + nome + "']"; }

TEST_F(EnvioCTeOS, TheDocumentSaysWhatTheRowHolds) {
  Configurar("https://127.0.0.1:9");
  struct Caso {
    const char* nome;
    std::string sql;  // applied to row 1 before the fill
    std::string caminho, esperado;
  } casos[] = {
      {"company taker pays ICMS", "", L("indIEToma"), "1"},
      {"company taker retains INSS", "", L("infTribFed") + "/*[local-name()='vINSS']", "110.00"},
      {"person taker", "TOMADOR = 3", L("indIEToma"), "9"},
      {"person taker retains no INSS", "TOMADOR = 3", "count(" + L("vINSS") + "[. > 0])", "0"},
      {"approximate taxes", "", L("vTotTrib"), "170.00"},
      // The component writes the text without accents.
      {"approximate taxes text", "", L("infAdFisco"),
       "Lei da Transparencia: O valor aproximado de tributos incidentes sobre o preco deste servico e de R$ 170 "
       "(17,00%) Fonte: IBPT"},
      // Money in cents, in the XML and in the text.
      {"approximate taxes in cents", "VALOR_PREST = 2350.5", L("vTotTrib"), "399.59"},
      {"approximate taxes text in cents", "VALOR_PREST = 2350.5", L("infAdFisco"),
       "Lei da Transparencia: O valor aproximado de tributos incidentes sobre o preco deste servico e de R$ 399,59 "
       "(17,00%) Fonte: IBPT"},
      {"retained INSS in cents", "VALOR_PREST = 2350.5", L("infTribFed") + "/*[local-name()='vINSS']", "258.56"},
      {"observation with INSS", "", L("xObs"), "VIAGEM DE TURISMO;RET. INSS %: 11"},
      {"CST 00", "", L("ICMS00") + "/*[local-name()='vICMS']", "120.00"},
      {"CST sn", "IMP_CST = 'sn'", "count(" + L("ICMSSN") + ")", "1"},
      {"CST empty", "IMP_CST = ''", "count(" + L("ICMSSN") + ")", "1"},
      {"CST 90", "IMP_CST = '90', IMP_PREDBC = 10", L("ICMSOutraUF") + "/*[local-name()='pRedBCOutraUF']", "10.00"},
      {"TAF between states", "", L("rodoOS") + "/*[local-name()='TAF']", "123456789012"},
      {"no TAF in one state", "MUN_FIM = 3509502", "count(" + L("rodoOS") + "/*[local-name()='TAF'][. != ''])", "0"},
      // Within one state the registration goes in the TAF's place.
      {"registration padded", "MUN_FIM = 3509502", L("rodoOS") + "/*[local-name()='NroRegEstadual']",
       std::string(22, '0') + "123"},
      {"plate", "", L("placa"), "ABC1D23"},
      {"plate cleaned", "VEICULO = 4", L("placa"), "AB1"},
      {"passenger transport", "", L("tpServ"), "6"},
      {"model", "", L("mod"), "67"},
      {"normal document", "", L("tpCTe"), "0"},
      {"complement", "CTE_COMPLEMENTO = 1, CHAVE_REF = '" + std::string(44, '5') + "'", L("tpCTe"), "1"},
      {"complemented key", "CTE_COMPLEMENTO = 1, CHAVE_REF = '" + std::string(44, '5') + "'",
       L("infCteComp") + "/*[local-name()='chCTe']", std::string(44, '5')},
      {"blank service description", "DESC_SERVICO = ''", L("xDescServ"), "TRANSPORTE DE PESSOAS"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec("delete from CTE_OS");
    Linha(1);
    if (!c.sql.empty()) Exec("update CTE_OS set " + c.sql + " where COD = 1");
    const std::string xml = Gerado();
    ASSERT_FALSE(xml.empty()) << (ui.shown.empty() ? "" : ui.shown.back());
    EXPECT_EQ(XPath(xml, c.caminho), c.esperado);
  }
}

TEST_F(EnvioCTeOS, RefusalsBeforeAnythingIsSent) {
  Configurar("https://127.0.0.1:9");
  struct Caso {
    const char* nome;
    std::string sql;
    std::string direitos;
    std::deque<bool> respostas;
    std::vector<std::string> mensagens, visor;
    std::string numero;
  } casos[] = {
      {"no right to change", "", "IE", {}, {"Murvalta - Permissões|Você não tem permissão para esta função|"}, {},
       "<null>"},
      {"no taker", "update CTE_OS set TOMADOR = null", "A", {}, {}, {"CTe-OS Sem tomador informado!"}, "<null>"},
      {"no vehicle", "update CTE_OS set VEICULO = null", "A", {}, {}, {"CTe-OS Sem veículo informado!"}, "<null>"},
      {"authorised", "update CTE_OS set STATUS = 100", "A", {}, {"Emissor de CTe|CTe-OS já foi transmitida!|"}, {},
       "<null>"},
      {"cancelled", "update CTE_OS set STATUS = 101", "A", {}, {"Emissor de CTe|CTe-OS já foi transmitida!|"}, {},
       "<null>"},
      {"gap refused",
       "update PARAMETROS_CTE set CTEOS_NUMERO = 15",
       "A",
       {false},
       {"Cte-OS|Atenção! Existe um pulo de sequência no CTe-OS!\rÚltimo número: 12       Número Atual: 15\rDeseja "
        "continuar com essa emissão de Cte-OS?"},
       {},
       "<null>"},
      {"other state without TAF", "update CTE_OS set RODOOS_TAF = null", "A", {},
       {"CTe-OS|Transporte para outro estado, por favor informe o TAF.|"}, {}, "1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec("delete from CTE_OS");
    Exec("update PARAMETROS_CTE set CTEOS_NUMERO = 1 where COD_EMP = 1");
    Linha(1);
    if (std::string(c.nome) == "gap refused")
      for (int i = 1; i <= 12; ++i)
        Exec("insert into CTE_OS (COD, COD_EMP, SERIE, NUMERO, CT) values (" + std::to_string(100 + i) + ", 1, 1, " +
             std::to_string(i) + ", 12345678)");
    if (!c.sql.empty()) Exec(c.sql);
    direitos = c.direitos;
    ui.shown.clear();
    ui.sim = c.respostas;
    viewer.clear();
    os->EnviarCTeOS(1);
    EXPECT_EQ(os->UltimoEnvio(), app::TDMCTeOS::TEnvio::NaoEnviado);
    EXPECT_EQ(ui.shown, c.mensagens);
    std::vector<std::string> visor;
    for (const auto& v : viewer) visor.push_back(v.completo);
    EXPECT_EQ(visor, c.visor);
    EXPECT_EQ(Os("NUMERO"), c.numero);
    EXPECT_EQ(Os("CHAVE"), "<null>");
  }
}

TEST_F(EnvioCTeOS, RejectedThenSentAgainAndAuthorisedOverTls) {
  using namespace cte_ws_servicos_test;
  Autoridade({{"CTeRecepcaoOSV4_cteRecepcaoOS",
               Envelope("cteRecepcaoOSResult", RetSincrono("retCTeOS", 539, "Rejeicao: Duplicidade de CT-e"))}});
  os->EnviarCTeOS(1);
  EXPECT_EQ(os->UltimoEnvio(), app::TDMCTeOS::TEnvio::Rejeitado);
  ASSERT_EQ(viewer.size(), 1u);
  // The service's message and the reason, as the authority gave them.
  EXPECT_EQ(viewer.back().completo, "Rejeicao: Duplicidade de CT-e\nRejeicao: Duplicidade de CT-e");
  EXPECT_EQ(Os("STATUS"), "539");
  EXPECT_EQ(Os("STATUS_TRANSMITIDA"), "<null>");
  EXPECT_EQ(Os("NUMERO"), "1");
  const std::string chave = Os("CHAVE");
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(chave.find_first_not_of("0123456789"), std::string::npos);
  // The key carries model 67, series 1, number 1 and the row's own code.
  EXPECT_EQ(chave.substr(20, 2), "67");
  EXPECT_EQ(chave.substr(22, 3), "001");
  EXPECT_EQ(chave.substr(25, 9), "000000001");
  EXPECT_EQ(std::stoi(chave.substr(35, 8)), std::stoi(Os("CT")));

  // Corrected and sent again: the same number and key, now authorised.
  viewer.clear();
  Autoridade();
  int transmissoes = 0;
  os->Transmitir = [&](const std::string&, const std::function<void()>& rede) {
    ++transmissoes;
    rede();
  };
  os->EnviarCTeOS(1);
  EXPECT_EQ(transmissoes, 1);
  ASSERT_EQ(os->UltimoEnvio(), app::TDMCTeOS::TEnvio::Autorizado)
      << (viewer.empty() ? std::string() : viewer.back().completo) << fake->BaseURL();
  EXPECT_TRUE(viewer.empty());
  EXPECT_EQ(Os("CHAVE"), chave);
  EXPECT_EQ(Os("NUMERO"), "1");
  EXPECT_EQ(Valor("select CTEOS_NUMERO from PARAMETROS_CTE where COD_EMP = 1").AsInteger(), 2);
  EXPECT_EQ(Os("STATUS") + "/" + Os("STATUS_TRANSMITIDA") + "/" + Os("STATUS_RECEBIDA"), "100/S/S");
  const std::string protocolo = Os("PROTOCOLO");
  EXPECT_EQ(protocolo.size(), 15u);
  const auto pedidos = fake->Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_NE(pedidos[0].Meta.find("CTeRecepcaoOSV4_cteRecepcaoOS"), std::string::npos);

  // The saved document: authorised, schema-valid, signed by the company.
  std::string procurado;
  const std::string arquivo = app::ArquivoCTeOS(*dm, chave, QDate::currentDate(), &procurado);
  ASSERT_FALSE(arquivo.empty()) << procurado;
  const std::string xml = Ler(arquivo);
  std::string saida;
  EXPECT_TRUE(cte_ws_test::ValidarXSD(xml, "procCTeOS_v4.00.xsd", saida)) << saida;
  EXPECT_TRUE(cte_ws_test::VerificarAssinatura(xml, "infCte", saida)) << saida;
  EXPECT_EQ(XPath(arquivo, L("protCTe") + "//*[local-name()='nProt']"), protocolo);
  EXPECT_EQ(XPath(arquivo, L("protCTe") + "//*[local-name()='cStat']"), "100");

  // Printed once, and its PDF names the key.
  EXPECT_EQ(impressoes, 1);
  const std::string pdf = Acha(folder + "/docs", chave + "-cte.pdf");
  ASSERT_FALSE(pdf.empty());
  std::string texto = Saida("pdftotext " + dunel::test::ShellQuote(pdf) + " -");
  texto.erase(std::remove_if(texto.begin(), texto.end(), [](char ch) { return ch == ' ' || ch == '.'; }), texto.end());
  EXPECT_NE(texto.find(chave), std::string::npos) << texto.substr(0, 600);

  // Authorised rows are never sent again.
  ui.shown.clear();
  os->EnviarCTeOS(1);
  EXPECT_EQ(ui.shown, std::vector<std::string>{"Emissor de CTe|CTe-OS já foi transmitida!|"});
  EXPECT_EQ(fake->Requests().size(), 1u);
}

TEST_F(EnvioCTeOS, DeniedIsKeptAsTransmittedAndNeverSentAgain) {
  using namespace cte_ws_servicos_test;
  // A first rejection gives the row its number and key, which the denial names.
  Autoridade({{"CTeRecepcaoOSV4_cteRecepcaoOS",
               Envelope("cteRecepcaoOSResult", RetSincrono("retCTeOS", 539, "Rejeicao: Duplicidade de CT-e"))}});
  os->EnviarCTeOS(1);
  ASSERT_EQ(os->UltimoEnvio(), app::TDMCTeOS::TEnvio::Rejeitado);
  const std::string chave = Os("CHAVE");
  ASSERT_EQ(chave.size(), 44u);

  viewer.clear();
  const std::string motivo = "Uso Denegado: Irregularidade fiscal do emitente";
  Autoridade({{"CTeRecepcaoOSV4_cteRecepcaoOS",
               Envelope("cteRecepcaoOSResult",
                        RetSincrono("retCTeOS", 110, motivo, cte_ws_test::ProtCTe("4.00", chave, 110, motivo, "")))}});
  os->EnviarCTeOS(1);
  EXPECT_EQ(os->UltimoEnvio(), app::TDMCTeOS::TEnvio::Denegado);
  // The number is spent: the row counts as transmitted, not as authorised.
  EXPECT_EQ(Os("STATUS") + "/" + Os("STATUS_TRANSMITIDA") + "/" + Os("STATUS_RECEBIDA"), "110/S/<null>");
  EXPECT_EQ(Os("CHAVE"), chave);
  EXPECT_EQ(Os("NUMERO"), "1");
  ASSERT_EQ(viewer.size(), 1u);
  EXPECT_NE(viewer.back().completo.find(motivo), std::string::npos) << viewer.back().completo;
  EXPECT_EQ(impressoes, 0);

  ui.shown.clear();
  os->EnviarCTeOS(1);
  EXPECT_EQ(ui.shown, std::vector<std::string>{"Emissor de CTe|CTe-OS já foi transmitida!|"});
  EXPECT_EQ(fake->Requests().size(), 1u);
}

// Refused by the schema, the CT-e OS was never sent: no signed file of it
// lies among the sent ones, where a restore would count its number.
TEST_F(EnvioCTeOS, RefusedBySchemaKeepsNoFileAmongTheSent) {
  Autoridade();
  Exec("update CTE_OS set CFOP = 9999 where COD = 1");
  os->EnviarCTeOS(1);
  EXPECT_EQ(os->UltimoEnvio(), app::TDMCTeOS::TEnvio::Falhou);
  ASSERT_EQ(viewer.size(), 1u);
  EXPECT_TRUE(fake->Requests().empty());
  EXPECT_EQ(Os("NUMERO"), "1");
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder + "/docs", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    EXPECT_FALSE(platform::util::EndsStr("-cte.xml", it->path().filename().string())) << it->path();
}

}  // namespace

namespace {

// The schema's refusal of a plate no layout form takes (stored short before
// the box took only those forms) reaches the viewer in the clerk's words: the
// field, its value and the vehicle's registration to mend it in.
TEST_F(EnvioCTeOS, PlacaRecusadaPeloSchemaNomeiaCampoValorEOndeCorrigir) {
  Configurar("https://127.0.0.1:9");
  Exec("update VEICULOS set PLACA = 'abc12' where COD = 3");
  os->EnviarCTeOS(1);
  ASSERT_EQ(viewer.size(), 1u);
  const app::TErrosValidacao v(viewer[0].alertas, viewer[0].completo);
  bool achou = false;
  for (const auto& e : v.Lista())
    achou = achou || (e.NomeCampo == "Placa do Veículo" &&
                      e.Mensagem == "O valor \"ABC12\" não está no formato exigido. Corrija no cadastro do veículo.");
  EXPECT_TRUE(achou) << viewer[0].alertas;
  EXPECT_EQ(Os("CHAVE"), "<null>");
}

}  // namespace
