// The actions on a sent CT-e OS against the fake authority over TLS: service
// status, consultation, printing (read back by pdftotext), e-mail
// attachments, the cancellation event judged by the official schema and then
// the consultation's 101, voiding refused at layout 4.00, and the guards.
#include "cteos_envio_fixture.h"

#include <sstream>

#include "cte/support/ws_test_support.h"

using namespace issuing_test;

namespace {

class AcoesCTeOS : public EnvioCTeOSBase {
protected:
  // Row 1 sent and authorised through the fake authority.
  void Autorizado() {
    std::map<std::string, std::string> r{{kStatus, Ler(TFakeAuthority::DefaultAnswersFolder() + "/" + kStatus + ".xml")}};
    Autoridade(r);
    os->EnviarCTeOS(1);
    ASSERT_EQ(os->UltimoEnvio(), app::TDMCTeOS::TEnvio::Autorizado)
        << (viewer.empty() ? std::string() : viewer.back().completo);
    chave = Os("CHAVE");
    ai.registros.clear();
    impressoes = 0;
  }
  std::string chave;
};

TEST_F(AcoesCTeOS, ConsultPrintMailCancelAndVoid) {
  Autorizado();

  acoes->btnStatusClick();
  ASSERT_EQ(ai.registros.size(), 1u);
  EXPECT_EQ(ai.registros[0].tipo, "INFO2");
  EXPECT_EQ(ai.registros[0].texto.rfind("Operação Concluida :\r", 0), 0u) << ai.registros[0].texto;
  EXPECT_NE(ai.registros[0].detalhes.find("cStat: 107"), std::string::npos) << ai.registros[0].detalhes;

  acoes->btnConsultarClick(1);
  EXPECT_EQ(Ultima(), "INFO|Emissor de CTe-OS|100: Autorizado o uso do CT-e");
  EXPECT_EQ(Os("STATUS"), "100");

  acoes->btnImprimirClick(1);
  EXPECT_EQ(impressoes, 1);
  EXPECT_FALSE(dm->DACQR().Cancelada);
  EXPECT_EQ(dm->DACQR().Protocolo, Os("PROTOCOLO"));

  acoes->btnEmailClick(1);
  EXPECT_EQ(email, "tomador@example.com.br");
  ASSERT_EQ(anexos.size(), 2u);
  EXPECT_NE(anexos[0].find(chave + "-cte.xml"), std::string::npos);
  EXPECT_NE(anexos[1].find(chave + "-cte.pdf"), std::string::npos);

  // Cancelling takes the right to delete.
  direitos = "IA";
  ai.registros.clear();
  acoes->btnCancelarClick(1);
  EXPECT_EQ(Ultima(), "INFO|Murvalta - Permissões|Você não tem permissão para esta função");
  EXPECT_EQ(Os("STATUS"), "100");

  direitos = "IAE";
  const size_t antes = fake->Requests().size();
  ai.registros.clear();
  acoes->btnCancelarClick(1);
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.front().tipo + "|" + ai.registros.front().titulo + "|" + ai.registros.front().texto,
            "PERGUNTA|CANCELAMENTO - CTe-OS|Tem certeza que deseja cancelar este CTe-OS?");
  EXPECT_EQ(Ultima(), "INFO|Emissor de CTe-OS|101: Cancelamento de CT-e homologado");
  EXPECT_EQ(Os("STATUS") + "/" + Os("STATUS_TRANSMITIDA") + "/" + Os("STATUS_RECEBIDA"), "101/S/S");
  const auto pedidos = fake->Requests();
  ASSERT_EQ(pedidos.size(), antes + 2);  // the event, then the consultation
  const std::string evento = cte_ws_servicos_test::Corpo(pedidos[antes].Body, "eventoCTe");
  std::string saida;
  EXPECT_TRUE(cte_ws_test::ValidarXSD(evento, "eventoCTe_v4.00.xsd", saida)) << saida;
  EXPECT_NE(evento.find("<xJust>CTE-OS Emitida com erros</xJust>"), std::string::npos);
  EXPECT_NE(evento.find("<chCTe>" + chave + "</chCTe>"), std::string::npos);

  // Cancelled: not again, and the print says so.
  ai.registros.clear();
  acoes->btnCancelarClick(1);
  EXPECT_EQ(Ultima(), "INFO|Emissor de CTe|CTe-OS Não está autorizada");
  acoes->btnImprimirClick(1);
  EXPECT_TRUE(dm->DACQR().Cancelada);
  const std::string pdf = Acha(folder + "/docs", chave + "-cte.pdf");
  ASSERT_FALSE(pdf.empty());
  std::string texto = Saida("pdftotext " + dunel::test::ShellQuote(pdf) + " -");
  texto.erase(std::remove_if(texto.begin(), texto.end(), [](char ch) { return ch == ' ' || ch == '.'; }), texto.end());
  EXPECT_NE(texto.find(chave), std::string::npos);

  // Voiding: the library refuses the service at layout 4.00, before sending.
  const size_t agora = fake->Requests().size();
  ai.registros.clear();
  try {
    acoes->btnInutilizarClick(1);
    ADD_FAILURE() << "voiding went on";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado.");
  }
  EXPECT_EQ(Ultima(), "PERGUNTA|Inutilizaçao|Tem certeza de que deseja inutilizar o número 1?");
  EXPECT_EQ(Os("STATUS"), "101");
  EXPECT_EQ(fake->Requests().size(), agora);

  // No answer at all: the failure reaches the error box and the row stays cancelled.
  fake.reset();
  EXPECT_THROW(acoes->btnConsultarClick(1), std::exception);
  EXPECT_EQ(Os("STATUS"), "101");
}

// The DACTE-OS printed on authorisation and its reprint both come from the
// authorised file: the TAF it carries and no state registration it lacks,
// the CFOP's text and the protocol time as authorised.
TEST_F(AcoesCTeOS, FirstPrintAndReprintShowTheAuthorisedDocument) {
  Autorizado();
  const std::string pdf = Acha(folder + "/docs", chave + "-cte.pdf");
  ASSERT_FALSE(pdf.empty());
  // The page without the moment of printing.
  auto pagina = [&] {
    std::string t = Saida("pdftotext -layout " + dunel::test::ShellQuote(pdf) + " -");
    std::string r, linha;
    std::istringstream in(t);
    while (std::getline(in, linha))
      if (linha.find("IMPRESSÃO:") == std::string::npos) r += linha + "\n";
    return r;
  };
  const std::string primeira = pagina();
  EXPECT_NE(primeira.find("123456789012"), std::string::npos);
  EXPECT_EQ(primeira.find(std::string(22, '0') + "123"), std::string::npos) << primeira;
  fs::remove(pdf);
  acoes->btnImprimirClick(1);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(pagina(), primeira);
}

TEST_F(AcoesCTeOS, GuardsWithoutKeyFileOrRight) {
  Configurar("https://127.0.0.1:9");
  acoes = std::make_unique<app::TAcoesCTeOS>(*dm, *os, ai);
  acoes->CarregaParametros = {};
  acoes->Acesso = os->Acesso;
  acoes->AbrirEmail = [this](const std::string& para, const std::vector<std::string>&) { email = para; };
  const std::string semArquivo = "update CTE_OS set CHAVE = '" + std::string(44, '3') + "', STATUS = 100, NUMERO = 7";
  struct Caso {
    const char* nome;
    std::string sql, direitos;
    std::function<void()> acao;
    std::string mensagem;
  } casos[] = {
      {"consult without key", "", "IAE", [&] { acoes->btnConsultarClick(1); },
       "INFO|Emissor de CTe|CTe-OS sem chave de acesso!"},
      {"mail without key", "", "IAE", [&] { acoes->btnEmailClick(1); },
       "INFO|Emissor de CTe|CTe-OS sem chave de acesso!"},
      {"cancel not authorised", "", "IAE", [&] { acoes->btnCancelarClick(1); },
       "INFO|Emissor de CTe|CTe-OS Não está autorizada"},
      {"consult without file", semArquivo, "IAE", [&] { acoes->btnConsultarClick(1); },
       "ERRO|Emissao de CTe-OS|Arquivo não Encontrado"},
      {"print without file", semArquivo, "IAE", [&] { acoes->btnImprimirClick(1); },
       "ERRO|Emissao de CTe-OS|Arquivo não Encontrado"},
      {"void without right", semArquivo, "IA", [&] { acoes->btnInutilizarClick(1); },
       "INFO|Murvalta - Permissões|Você não tem permissão para esta função"},
      {"void without number", "", "IAE", [&] { acoes->btnInutilizarClick(1); }, "(nada)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec("delete from CTE_OS");
    Linha(1);
    if (!c.sql.empty()) Exec(c.sql);
    direitos = c.direitos;
    ai.registros.clear();
    c.acao();
    EXPECT_EQ(Ultima(), c.mensagem);
    EXPECT_LE(ai.registros.size(), 1u);
    if (c.mensagem.find("Arquivo") != std::string::npos) {
      EXPECT_NE(ai.registros.back().detalhes.find("/CTe/" + std::string(44, '3') + "-cte.xml"), std::string::npos)
          << ai.registros.back().detalhes;
    }
  }
  EXPECT_TRUE(email.empty());
}

}  // namespace
